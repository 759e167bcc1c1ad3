#include "tools/nolve/CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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
    if (text.empty() || ec != std::errc{} || ptr != end) badValue(what, text, "an integer");
    return value;
}

double parseNumber(std::string_view text, std::string_view what) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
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
    if (done()) throw UsageError(std::string(option) + " needs a value");
    return take();
}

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
        if (equals == std::string_view::npos || equals == 0) {
            throw UsageError("--set: '" + std::string(assignment) + "' is not NAME=VALUE");
        }
        const std::string name(assignment.substr(0, equals));
        const double value = parseNumber(assignment.substr(equals + 1), "--set " + name);
        const float single = toFloat(value);
        if (!std::isfinite(single)) throw UsageError("--set " + name + ": value is beyond the float range");
        sound.sets.emplace_back(name, single);
    } else {
        return false;
    }
    return true;
}

std::string readFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw InputError("cannot read '" + path + "': a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError("cannot read '" + path + "'");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw InputError("cannot read '" + path + "'");
    return content.str();
}

}  // namespace nolve::cli
