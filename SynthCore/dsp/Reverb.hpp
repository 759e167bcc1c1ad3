#pragma once
// A room: four all-pass diffusers into an eight-line damped feedback delay network.

#include <array>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/DelayLine.hpp"

namespace nolve {

class Reverb {
public:
    // Unrelated lengths keep the echoes of the eight lines from lining up on one period.
    static constexpr std::array<float, 8> lineMilliseconds{31.3f, 37.9f, 41.7f, 47.3f, 53.1f, 59.9f, 67.3f, 73.1f};
    static constexpr std::array<float, 4> diffuserMilliseconds{4.77f, 3.59f, 12.73f, 9.3f};
    // Each line gets the input with its own sign, so the two output sums decorrelate.
    static constexpr std::array<float, 8> inputSigns{1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f};

    std::array<DelayLine, 8> lines;
    std::array<Allpass, 4> diffusers;
    std::array<float, 8> gains{};
    std::array<float, 8> damped{};
    float dampCoefficient;
    float sampleRate;
    // The room size the gains belong to; -1 makes the first sample compute them.
    float currentSize = -1.0f;

    explicit Reverb(float sampleRate);

    // Decay time to -60 dB in seconds: 0.45 s at size 0 up to 3.45 s at size 1.
    static float decaySeconds(float roomSize) noexcept { return 3.0f * roomSize * roomSize * roomSize + 0.45f; }

    // Adds the room to the running frame (left, right). A size outside 0...1 is held at the
    // nearer end (NaN at 0): beyond them the loop gains would exceed 1.
    void process(float& left, float& right, float roomMix, float roomSize) noexcept {
        const float size = clampLow(roomSize, 0.0f, 1.0f);
        if (size != currentSize) setSize(size);

        float x = (left + right) * 0.15f;
        for (Allpass& diffuser : diffusers) x = diffuser.process(x);

        std::array<float, 8> taps;
        float sum = 0.0f;
        for (std::size_t i = 0; i < 8; ++i) {
            taps[i] = lines[i].oldest();
            damped[i] = flushRecirculating(damped[i] + (taps[i] - damped[i]) * dampCoefficient);
            sum += damped[i];
        }
        // Subtracting a quarter of the sum is the eight-channel Householder reflection:
        // lossless mixing, so the gains alone set the decay.
        const float reflected = 0.25f * sum;
        for (std::size_t i = 0; i < 8; ++i) {
            lines[i].push(flushRecirculating((damped[i] - reflected) * gains[i] + inputSigns[i] * x));
        }

        left += (taps[0] - taps[2] + taps[4] - taps[6]) * roomMix * 0.38f;
        right += (taps[1] - taps[3] + taps[5] - taps[7]) * roomMix * 0.38f;
    }

private:
    // Recomputes the eight loop gains so every line loses 60 dB over the decay time.
    void setSize(float size) noexcept;
};

}  // namespace nolve
