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

    static constexpr int32_t ladder24 = 0, ladder12 = 1, lowPass = 2, highPass = 3, bandPass = 4, notch = 5,
                             biteLow = 6, biteHigh = 7;

    // Sets the model and the coefficients for twice `sampleRate`; runs once per control block,
    // so the transcendental functions live here. A model outside 0...7 is held to that range.
    void configure(int32_t model, float cutoff, float resonance, float sampleRate) noexcept;
    // configure in two steps around its transcendental functions, for callers that evaluate them
    // for many filters at once: the arguments of exp and tan, then the settings from their values.
    static void configureArguments(float cutoff, float sampleRate, float& expArgument, float& tanArgument) noexcept;
    void finishConfigure(int32_t model, float resonance, float expValue, float tanValue) noexcept;

    // The same as configure with the arguments `other` was last configured with: the model and
    // coefficients are copied, so the transcendental functions run once for a pair of channels.
    void configureLike(const AnalogFilter& other) noexcept;

    // One oversampled value in, one out. A non-finite input or result clears the state and
    // gives 0, so a runaway filter restarts from silence. The step itself is written once, in
    // AnalogFilterStep-inl.hpp, for this scalar path and the lane kernels alike.
    float process(float x) noexcept;

    // Odd soft clip: slope 1 at 0, s(+-3) = +-1, flat beyond; a NaN counts as -3.
    static float saturate(float v) noexcept {
        const float w = clampOr(v, -3.0f, 3.0f, -3.0f);
        const float w2 = w * w;
        return w * (27.0f + w2) / (27.0f + 9.0f * w2);
    }

    // Sets the model, zeroing the state of the family being entered.
    void enterModel(int32_t m) noexcept;

    void clearState() noexcept {
        z1 = z2 = z3 = z4 = 0.0f;
        ic1 = ic2 = 0.0f;
    }
};

}  // namespace nolve
