#include "SynthCore/dsp/Reverb.hpp"

#include "SynthCore/base/AudioConstants.hpp"

#include <cmath>

namespace nolve {

Reverb::Reverb(float sampleRate_)
    : dampCoefficient(1.0f - std::exp(-37699.11f / sampleRate_)),  // a 6 kHz one-pole
      sampleRate(sampleRate_) {
    NOLVE_CHECK(isSupportedSampleRate(sampleRate_), "Reverb needs a sample rate of 8000 to 384000 Hz");
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = DelayLine(lineMilliseconds[i], sampleRate_);
    for (std::size_t i = 0; i < diffusers.size(); ++i) {
        diffusers[i] = Allpass(diffuserMilliseconds[i], sampleRate_);
    }
}

void Reverb::setSize(float size) noexcept {
    currentSize = size;
    const float decaySamples = decaySeconds(size) * sampleRate;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float length = static_cast<float>(lines[i].buffer.size());
        gains[i] = std::pow(10.0f, -3.0f * length / decaySamples);
    }
}

}  // namespace nolve
