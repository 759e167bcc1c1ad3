#pragma once
// A named table of 8 single-cycle frames of 1024 samples, and its import from audio.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Uuid.hpp"

namespace nolve {

struct Wavetable {
    std::string name;
    std::vector<std::vector<float>> frames;  // [frame][sample]
    Uuid id;

    static constexpr int32_t frameCount = 8;
    static constexpr int32_t cycleSize = 1024;

    struct ImportError : std::exception {
        enum Code { invalidAudio, silentAudio };
        Code code;
        explicit ImportError(Code c) : code(c) {}
        const char* what() const noexcept override { return code == invalidAudio ? "invalidAudio" : "silentAudio"; }
        friend bool operator==(const ImportError& a, const ImportError& b) { return a.code == b.code; }
    };

    // At most 80 characters of name, exactly 8 frames of 1024 finite samples within ±2.
    bool isValid() const;

    // JSON form: {"name", "frames", "id"}; "id" may be absent or null on reading (a fresh UUID).
    json::Value toJson() const;
    static Wavetable fromJson(const json::Value& v);  // throws json::JsonError

    // Finds the recording's pitch period and cuts eight normalised, loop-ready cycles.
    // For non-real-time callers; throws ImportError.
    static Wavetable fromAudio(std::span<const float> samples, float sampleRate, std::string_view name);

    // Names compare under canonical equivalence; samples as floats.
    friend bool operator==(const Wavetable& a, const Wavetable& b);
};

}  // namespace nolve
