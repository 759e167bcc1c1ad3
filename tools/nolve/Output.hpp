#pragma once
// Where the command-line host's output goes: files that appear only once they are complete, and
// standard output with every write checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <streambuf>
#include <string>

namespace nolve::cli {

// A file that appears at its path only whole. The bytes go to a temporary file in the target's
// folder, which is renamed over the target once every write and the close succeeded; a failure,
// or destruction before commit, removes the temporary file, so an earlier file at the path stays
// whole and nothing partial is left. The rename replaces a symbolic link at the path instead of
// writing through it. A target that exists as neither a regular file nor a link (a device such as
// /dev/null, a FIFO) cannot be replaced and is written in place. Every failure is an InputError
// "cannot write 'PATH': REASON".
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open file, for writers that take a descriptor; they must not close it.
    int descriptor() const noexcept { return fd_; }
    const std::string& path() const noexcept { return path_; }

    void write(std::span<const std::uint8_t> bytes);
    // Closes the file and moves it into place.
    void commit();
    // Throws the InputError for `reason`, after removing the temporary file.
    [[noreturn]] void fail(const std::string& reason);

private:
    void discard() noexcept;

    std::string path_;
    std::string temporary_;  // empty when the target is written in place
    int fd_ = -1;
};

// The whole content of `path`, through OutputFile.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// std::cout for the life of the object goes through this buffer, which writes to descriptor 1
// and keeps the reason of the first write that fails; later output is dropped.
class StandardOutput : private std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Flushes and closes standard output; the reason when anything written was lost, else empty.
    std::string finish();

private:
    int_type overflow(int_type ch) override;
    int sync() override;
    bool drain() noexcept;

    std::streambuf* previous_;
    int error_ = 0;
    bool finished_ = false;
    std::array<char, 65536> buffer_{};
};

// Descriptors 0, 1 and 2 open, so no file the program opens takes one of their numbers; a missing
// one becomes /dev/null opened for reading, on which every write fails.
void keepStandardDescriptors() noexcept;

}  // namespace nolve::cli
