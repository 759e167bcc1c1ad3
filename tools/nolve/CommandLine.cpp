/*
 * Turns command-line text into checked values and loads input files whole, reporting every refusal
 * it detects by throwing. readSoundOption matches one option name, pulls its value through
 * ArgumentReader::value and stores the result in SoundOptions, with numbers going through the two
 * strict parsers. Bad arguments end in UsageError, while readFile throws InputError, so a caller
 * can tell the two kinds apart.
 */
#include "tools/nolve/CommandLine.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "SynthCore/base/Numeric.hpp"

namespace nolve::cli {

namespace {

[[noreturn]] void badValue(std::string_view what, std::string_view text, std::string_view expected) {
    throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not " + std::string(expected));
}

}  // namespace

std::int64_t parseInteger(std::string_view text, std::string_view what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with ptr at the x
    // and is refused. A leading space or plus sign and a value beyond 64 bits fail too.
    if (text.empty() || ec != std::errc{} || ptr != end) badValue(what, text, "an integer");
    return value;
}

double parseNumber(std::string_view text, std::string_view what) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", hence the extra finiteness test.
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        badValue(what, text, "a finite number");
    }
    return value;
}

bool SoundOptions::setsParameter(std::string_view identifier) const {
    for (const auto& [name, value] : sets) {
        if (name == identifier) return true;
    }
    return false;
}

std::string_view ArgumentReader::value(std::string_view option) {
    // take() does no bounds check, so done() must come first. The next argument is taken even if
    // it looks like an option.
    if (done()) throw UsageError(std::string(option) + " needs a value");
    return take();
}

// A false return leaves the reader where it was, so the caller can try the option elsewhere.
// Repeating --set adds entries in order; repeating another option replaces its earlier value.
bool readSoundOption(std::string_view option, ArgumentReader& reader, SoundOptions& sound) {
    if (option == "--preset") {
        sound.preset = parseInteger(reader.value(option), "--preset");
    } else if (option == "--patch") {
        sound.patchFile = std::string(reader.value(option));
    } else if (option == "--arp") {
        sound.arpFile = std::string(reader.value(option));
    } else if (option == "--set") {
        const std::string_view assignment = reader.value(option);
        const std::size_t equals = assignment.find('=');
        // The first '=' splits the text, so "=1" is refused here and "x=" fails later in
        // parseNumber.
        if (equals == std::string_view::npos || equals == 0) {
            throw UsageError("--set: '" + std::string(assignment) + "' is not NAME=VALUE");
        }
        const std::string name(assignment.substr(0, equals));
        const double value = parseNumber(assignment.substr(equals + 1), "--set " + name);
        const float single = toFloat(value);
        // A finite double can still exceed a float: 1e39 is past the maximum of about 3.4e38.
        if (!std::isfinite(single)) throw UsageError("--set " + name + ": value is beyond the float range");
        sound.sets.emplace_back(name, single);
    } else {
        return false;
    }
    return true;
}

std::string readFile(const std::string& path) {
    // Non-blocking, so a FIFO with no writer cannot stall the open; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw InputError("cannot read '" + path + "': " + std::strerror(errno));
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // The file's own description, not its name, so what is checked is what is read.
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw InputError("cannot read '" + path + "': " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw InputError("cannot read '" + path + "': not a regular file");
    const auto tooLarge = [&path] {
        return InputError("cannot read '" + path + "': larger than " + std::to_string(maxInputFileBytes >> 20) +
                          " MiB");
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxInputFileBytes) throw tooLarge();

    // Read until the end, but never past the limit, in case the file grows while it is read.
    std::string content;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InputError("cannot read '" + path + "': " + std::strerror(errno));
        }
        if (got == 0) break;
        // Tested before appending, so content never exceeds the limit; a file of exactly that size
        // passes.
        if (content.size() + static_cast<std::size_t>(got) > maxInputFileBytes) throw tooLarge();
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

}  // namespace nolve::cli
