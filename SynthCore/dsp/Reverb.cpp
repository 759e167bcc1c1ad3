/*
 * Lays the delay lines end to end in one zeroed buffer and lets a silent room be skipped instead
 * of computed. atRest tells whether the stored state is all +0, and rest then moves the positions
 * on for a whole run of samples. rest writes no line or diffuser values, so it is only valid while
 * atRest holds. Both rest and the gains depend on the line bounds fixed in the constructor.
 */
#include "SynthCore/dsp/Reverb.hpp"

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// Whether every value's bits are 0 (+0), read as words.
bool holdsOnlyPositiveZero(const float* values, std::size_t n) noexcept {
    // ORing keeps any set bit, so a -0 (sign bit alone) counts as non-zero, which a float
    // comparison with 0 would miss.
    uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t pair = 0;
        std::memcpy(&pair, values + i, sizeof(pair));
        bits |= pair;
    }
    if (i < n) bits |= std::bit_cast<uint32_t>(values[i]);
    return bits == 0;
}

}  // namespace

bool Reverb::atRest(int64_t now) noexcept {
    if (quiet) return true;
    if (now < nextScan) return false;
    // Set before the scan, so a failed scan also waits out the interval.
    nextScan = now + scanInterval;
    bool zero = holdsOnlyPositiveZero(lineBuffer.data(), lineBuffer.size()) &&
                holdsOnlyPositiveZero(damped.data(), damped.size());
    for (const Allpass& diffuser : diffusers) {
        zero = zero && holdsOnlyPositiveZero(diffuser.line.buffer.data(), diffuser.line.buffer.size());
    }
    quiet = zero;
    return quiet;
}

void Reverb::rest(int64_t frames, float roomSize) noexcept {
    const float size = clampLow(roomSize, 0.0f, 1.0f);
    // Runs even for zero frames, so a size change is not lost.
    if (size != currentSize) setSize(size);
    if (frames <= 0) return;
    // Every value is +0, so the taps read next are +0 wherever the positions land.
    for (std::size_t i = 0; i < lineCount; ++i) {
        const int64_t length = lineEnd[i] - lineStart[i];
        // Reducing frames first keeps the sum below two lengths: length 1000, offset 900 and 2300
        // frames give (900 + 300) % 1000 = 200.
        position[i] = static_cast<std::int32_t>(lineStart[i] + (position[i] - lineStart[i] + frames % length) % length);
    }
    nextTaps.fill(0.0f);
    tapsRead = true;
    for (Allpass& diffuser : diffusers) {
        const auto length = static_cast<int64_t>(diffuser.line.buffer.size());
        diffuser.line.index = static_cast<std::size_t>((static_cast<int64_t>(diffuser.line.index) + frames) % length);
    }
}

void Reverb::setSize(float size) noexcept {
    currentSize = size;
    const float decaySamples = decaySeconds(size) * sampleRate;
    for (std::size_t i = 0; i < lineCount; ++i) {
        const float length = static_cast<float>(lineLength(i));
        // One pass takes length samples, so longer lines get smaller gains. At size 0 and 48 kHz
        // the decay is 21600 samples; a 2160-sample line gets 10^-0.3, about 0.501, and ten passes
        // reach 0.001.
        gains[i] = std::pow(10.0f, -3.0f * length / decaySamples);
    }
}

}  // namespace nolve
