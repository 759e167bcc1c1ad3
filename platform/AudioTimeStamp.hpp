#pragma once
// The time of a render call: its first frame's sample time and host time, with validity flags.

#include <cstdint>

namespace nolve {

namespace audio_time_stamp_flags {
inline constexpr std::uint32_t sampleTimeValid = 1u << 0;
inline constexpr std::uint32_t hostTimeValid = 1u << 1;
}  // namespace audio_time_stamp_flags

// A plain record the host fills. Only the fields whose flag is set carry meaning.
struct AudioTimeStamp {
    double sampleTime = 0.0;
    std::uint64_t hostTime = 0;
    std::uint32_t flags = 0;

    constexpr bool sampleTimeIsValid() const noexcept { return (flags & audio_time_stamp_flags::sampleTimeValid) != 0; }
};

}  // namespace nolve
