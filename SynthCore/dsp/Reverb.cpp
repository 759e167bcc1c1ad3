/*
 * Lays the eight feedback lines end to end in one buffer at construction, and derives their loop
 * gains from the room size when process sees it change.
 */
#include "SynthCore/dsp/Reverb.hpp"

#include "SynthCore/base/AudioConstants.hpp"

#include <cmath>

namespace nolve {

Reverb::Reverb(float sampleRate_)
    : dampCoefficient(1.0f - std::exp(-37699.11f / sampleRate_)),  // a 6 kHz one-pole
      sampleRate(sampleRate_) {
    NOLVE_CHECK(isSupportedSampleRate(sampleRate_), "Reverb needs a sample rate of 8000 to 384000 Hz");
    std::size_t total = 0;
    for (std::size_t i = 0; i < lineCount; ++i) {
        // At most 73.1 ms at 384 kHz each, so every offset fits the 32-bit lanes of the step.
        lineStart[i] = static_cast<std::int32_t>(total);
        total += DelayLine::lengthFor(lineMilliseconds[i], sampleRate_);
        lineEnd[i] = static_cast<std::int32_t>(total);
    }
    position = lineStart;
    lineBuffer.assign(total, 0.0f);
    for (std::size_t i = 0; i < diffusers.size(); ++i) {
        diffusers[i] = Allpass(diffuserMilliseconds[i], sampleRate_);
    }
}

void Reverb::setSize(float size) noexcept {
    currentSize = size;
    const float decaySamples = decaySeconds(size) * sampleRate;
    for (std::size_t i = 0; i < lineCount; ++i) {
        const float length = static_cast<float>(lineLength(i));
        // A value passes line i decaySamples / length times within the decay time, so its gains
        // multiply to 10^-3, which is -60 dB; a length of a tenth of decaySamples gives 10^-0.3,
        // about 0.5 per pass.
        gains[i] = std::pow(10.0f, -3.0f * length / decaySamples);
    }
}

}  // namespace nolve
