/*
 * Checks a format field by field; otherFormat and enum values outside the list fail, while the
 * interleaved flag plays no part.
 */
#include "platform/AudioFormat.hpp"

#include <cmath>

namespace nolve {

bool AudioFormat::isValid() const noexcept {
    const bool knownType = commonFormat == CommonFormat::float32 || commonFormat == CommonFormat::float64 ||
                           commonFormat == CommonFormat::int16 || commonFormat == CommonFormat::int32;
    return std::isfinite(sampleRate) && sampleRate > 0.0 && channelCount >= 1 && knownType;
}

}  // namespace nolve
