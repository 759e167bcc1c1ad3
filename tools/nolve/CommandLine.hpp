#pragma once
// The command-line host's argument reading: failures by kind, strict number parsing and the
// options that set up a sound.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nolve::cli {

// Bad arguments: the message goes to stderr and the program exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An input file that cannot be read or holds no valid document, or an output that cannot be
// written: exit status 1.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int exitUsage = 2;
inline constexpr int exitInput = 1;

// The whole text must be the number; `what` names it in the error.
std::int64_t parseInteger(std::string_view text, std::string_view what);
double parseNumber(std::string_view text, std::string_view what);  // finite only

// The options shared by `state` and `render`, in the order their effects take place.
struct SoundOptions {
    std::optional<std::string> patchFile;
    std::optional<std::string> arpFile;
    std::optional<std::int64_t> preset;
    std::vector<std::pair<std::string, float>> sets;  // identifier, value

    bool setsParameter(std::string_view identifier) const;
};

// Walks argv[first...]; each option may take the next argument as its value.
class ArgumentReader {
public:
    ArgumentReader(int argc, char** argv, int first) : argc_(argc), argv_(argv), next_(first) {}

    bool done() const noexcept { return next_ >= argc_; }
    std::string_view take() { return argv_[next_++]; }
    // The arguments not yet taken, as given; the reader is then done.
    std::vector<char*> rest() {
        std::vector<char*> left(argv_ + next_, argv_ + (next_ < argc_ ? argc_ : next_));
        next_ = argc_;
        return left;
    }
    // The value of `option`; missing is a usage error.
    std::string_view value(std::string_view option);

private:
    int argc_;
    char** argv_;
    int next_;
};

// Consumes `option` if it is one of the sound options; false for any other.
bool readSoundOption(std::string_view option, ArgumentReader& reader, SoundOptions& sound);

// Input documents are small; anything larger than this is refused rather than read.
inline constexpr std::uint64_t maxInputFileBytes = std::uint64_t{64} << 20;

// The whole content of a regular file of at most maxInputFileBytes, or InputError (devices, FIFOs
// and directories are refused).
std::string readFile(const std::string& path);

}  // namespace nolve::cli
