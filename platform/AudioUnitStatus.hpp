#pragma once
// The status a render call returns, and the codes a unit uses for its failures.

#include <cstdint>

namespace nolve {

using AudioUnitStatus = std::int32_t;

namespace audio_unit_status {
inline constexpr AudioUnitStatus noError = 0;
// Rendered before render resources were allocated (or after they were deallocated).
inline constexpr AudioUnitStatus uninitialized = -10867;
// The output buffer layout or a bus format is one the unit cannot produce.
inline constexpr AudioUnitStatus formatNotSupported = -10868;
// The frame count is 0 or above maximumFramesToRender.
inline constexpr AudioUnitStatus tooManyFramesToProcess = -10874;
}  // namespace audio_unit_status

}  // namespace nolve
