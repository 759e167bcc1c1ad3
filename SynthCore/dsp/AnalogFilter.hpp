#pragma once
// Character filter of a voice channel: a saturating four-stage ladder (24 or 12 dB) and a
// trapezoidal state-variable filter (low, high, band, notch and two overdriven "bite" outputs).

#include <cmath>
#include <cstdint>

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

// A plain copyable value: the voice copies whole filters (state and coefficients) to keep the
// outgoing model running through a model crossfade. It runs at twice the base sample rate.
struct AnalogFilter {
    float z1 = 0.0f, z2 = 0.0f, z3 = 0.0f, z4 = 0.0f;  // ladder stage outputs (models 0, 1)
    float ic1 = 0.0f, ic2 = 0.0f;                      // state-variable integrators; ic2 is the low-pass state
    float alpha = 0.1f;                                // one-pole coefficient of each ladder stage
    float g = 0.1f;                                    // state-variable integrator gain
    float k = 1.0f;                                    // state-variable damping
    float feedback = 0.0f;                             // ladder resonance, also the bite models' drive term
    int32_t model = 0;                                 // `FilterModel` raw value

    static constexpr int32_t ladder24 = 0, ladder12 = 1, lowPass = 2, highPass = 3, bandPass = 4,
                             notch = 5, biteLow = 6, biteHigh = 7;

    // Sets the model and the coefficients for twice `sampleRate`; runs once per control block,
    // so the transcendental functions live here. A model outside 0...7 is held to that range.
    void configure(int32_t model, float cutoff, float resonance, float sampleRate) noexcept;

    // One oversampled value in, one out. A non-finite input or result clears the state and
    // gives 0, so a runaway filter restarts from silence.
    float process(float x) noexcept;

    // Odd soft clip: slope 1 at 0, s(+-3) = +-1, flat beyond; a NaN counts as -3.
    static float saturate(float v) noexcept {
        const float w = clampOr(v, -3.0f, 3.0f, -3.0f);
        const float w2 = w * w;
        return w * (27.0f + w2) / (27.0f + 9.0f * w2);
    }

    void clearState() noexcept {
        z1 = z2 = z3 = z4 = 0.0f;
        ic1 = ic2 = 0.0f;
    }
};

inline float AnalogFilter::process(float x) noexcept {
    if (!std::isfinite(x)) {
        // Checked first: the saturation would otherwise turn an infinity into a full-scale push.
        clearState();
        return 0.0f;
    }
    float y;
    if (model < lowPass) {
        const float u = x - feedback * z4;
        z1 += alpha * (saturate(u) - saturate(z1));
        z2 += alpha * (saturate(z1) - saturate(z2));
        z3 += alpha * (saturate(z2) - saturate(z3));
        z4 += alpha * (saturate(z3) - saturate(z4));
        // All four stages always run, so the 12 dB output keeps the four-stage resonance loop.
        y = (model == ladder12 ? z2 : z4) * (1.0f + 0.15f * feedback);
    } else {
        const bool bite = model >= biteLow;
        const float in = bite ? saturate(1.5f * x - 0.12f * feedback * saturate(ic2)) : x;
        const float band = (g * (in - ic2) + ic1) / (1.0f + g * (g + k));
        const float low = ic2 + g * band;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        const float high = in - k * band - low;
        switch (model) {
            case lowPass: y = low; break;
            case highPass: y = high; break;
            case bandPass: y = band; break;
            case notch: y = low + high; break;
            case biteLow: y = low; break;
            default: y = high; break;  // biteHigh
        }
        if (bite) {
            // Tested before the output saturation, which would hide a runaway state as +-1.
            if (!std::isfinite(y)) {
                clearState();
                return 0.0f;
            }
            return saturate(1.6f * y);
        }
    }
    if (!std::isfinite(y)) {
        clearState();
        return 0.0f;
    }
    return y;
}

}  // namespace nolve
