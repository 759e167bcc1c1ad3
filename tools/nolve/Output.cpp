/*
 * Carries bytes to files and to standard output so that a lost write is noticed, with writeAll as
 * the common loop under both. An OutputFile is constructed, written any number of times and then
 * committed; every failure goes through fail, which cleans up before it throws. StandardOutput
 * takes over the buffer of std::cout, keeps the first error number and reports it from finish.
 * keepStandardDescriptors has to run before either of them opens or writes anything.
 */
#include "tools/nolve/Output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "tools/nolve/CommandLine.hpp"

namespace nolve::cli {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// Writes all of `size` bytes, across short writes; the errno of a failure, else 0.
int writeAll(int fd, const char* data, std::size_t size) noexcept {
    // A short write moves on by what was taken: with 10 bytes to write and 4 accepted, the next
    // call offers the remaining 6.
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            // A signal interrupted the call before any byte was written, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this a write that accepts nothing would repeat forever.
        if (put == 0) return EIO;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

// Temporary names are unique within the process by the counter and across processes by the id;
// the open is exclusive all the same.
std::atomic<unsigned> temporarySerial{0};

}  // namespace

// A constructor that throws does not get its destructor run, so each error exit here relies on
// fail to release what was opened.
OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) fail("no file name");
    // "out/a.wav" splits into "out/" and "a.wav", and a bare "a.wav" has an empty folder. "out/"
    // leaves an empty name, which is refused as a directory.
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);

    struct stat info {};
    // lstat looks at a link itself, not at its target, so a link takes the temporary file route
    // below.
    const bool exists = ::lstat(path_.c_str(), &info) == 0;
    if (name.empty() || name == "." || name == ".." || (exists && S_ISDIR(info.st_mode))) fail("a directory");
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        // temporary_ stays empty on this path, which tells commit to close without renaming and
        // discard to leave the device alone.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(reasonOf(errno));
        return;
    }

    // Hidden beside the target, so the rename stays within one file system; the name is cut so
    // that a long target name still leaves room for the suffix.
    const std::string stem = folder + "." + name.substr(0, 128) + ".part-" + std::to_string(::getpid()) + "-";
    // Only a name already taken leads to another attempt, with the next serial number; any other
    // error would just repeat.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(temporarySerial.fetch_add(1));
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            // Recorded only after the exclusive open succeeded, so discard can never unlink a file
            // that this object did not create.
            temporary_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) fail(reasonOf(errno));
    }
    fail("no free temporary name beside it");
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) fail("already closed");
    if (const int error = writeAll(fd_, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        fail(reasonOf(error));
    }
}

void OutputFile::commit() {
    if (fd_ < 0) fail("already closed");
    const int fd = fd_;
    // Cleared before the close, so that the discard inside fail does not close the number a second
    // time; by then another thread may have been given it for its own file.
    fd_ = -1;
    if (::close(fd) != 0) fail(reasonOf(errno));
    if (!temporary_.empty()) {
        // If the rename fails, temporary_ is still set and fail removes the file.
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail(reasonOf(errno));
        temporary_.clear();
    }
}

void OutputFile::fail(const std::string& reason) {
    discard();
    throw InputError("cannot write '" + path_ + "': " + reason);
}

// Resets both members, so a second call, such as the destructor's after fail or commit, does
// nothing.
void OutputFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    OutputFile file(path);
    file.write(bytes);
    file.commit();
}

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf()) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    std::cout.rdbuf(this);
}

StandardOutput::~StandardOutput() {
    if (!finished_) drain();
    std::cout.rdbuf(previous_);
}

// The range is noted before setp empties the buffer. The buffer is emptied even after an earlier
// failure, so later output is dropped and does not pile up.
bool StandardOutput::drain() noexcept {
    const char* begin = pbase();
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (error_ != 0) return false;  // after a failure nothing more is written
    error_ = writeAll(STDOUT_FILENO, begin, size);
    return error_ == 0;
}

// Called when the buffer is full. A successful drain leaves it empty, so there is room for the
// character that did not fit.
StandardOutput::int_type StandardOutput::overflow(int_type ch) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

std::string StandardOutput::finish() {
    // A second call repeats the first answer without closing descriptor 1 again.
    if (finished_) return error_ != 0 ? reasonOf(error_) : std::string();
    finished_ = true;
    std::cout.flush();
    // Called directly as well, because the flush may do nothing once std::cout is in a failed
    // state.
    drain();
    // A file system may report a lost write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    return error_ != 0 ? reasonOf(error_) : std::string();
}

void keepStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD changes nothing and fails with EBADF exactly when the descriptor is not open.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open returns the lowest free number. As the loop goes upwards, that is normally fd
        // itself, and the copy below covers any other result.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace nolve::cli
