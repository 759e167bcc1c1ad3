#pragma once
// The stream format of a bus: sample rate, channel count, sample type and layout.

#include <cstdint>

namespace nolve {

enum class CommonFormat : std::uint32_t {
    otherFormat = 0,
    float32 = 1,
    float64 = 2,
    int16 = 3,
    int32 = 4,
};

// A plain value. Any combination can be written down; isValid() says whether a bus can carry it.
struct AudioFormat {
    double sampleRate = 0.0;
    std::uint32_t channelCount = 0;
    CommonFormat commonFormat = CommonFormat::float32;
    bool interleaved = false;

    // 32-bit float, one buffer per channel.
    static constexpr AudioFormat standard(double sampleRate, std::uint32_t channelCount) noexcept {
        return AudioFormat{sampleRate, channelCount, CommonFormat::float32, false};
    }

    // A finite positive sample rate, at least one channel and a known sample type.
    bool isValid() const noexcept;
    // A standard format: 32-bit float and not interleaved.
    bool isStandard() const noexcept { return commonFormat == CommonFormat::float32 && !interleaved; }

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

}  // namespace nolve
