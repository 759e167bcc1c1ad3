#pragma once
// Analog-style oscillator: two band-limited waveforms blended by a morph, a 5 ms crossfade
// on waveform changes and a hard-sync restart with its band-limiting correction.

#include <cmath>
#include <cstdint>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

// A plain value owned by its voice layer; `next` runs up to 21 times per voice and sample,
// so it lives here to be inlined. The four fields every call writes come first, so that a
// reader of several layers at once writes each layer's as one run of 16 bytes.
struct Oscillator {
    float phase = 0.0f;      // position in the cycle, [0, 1)
    float triangle = 0.0f;   // leaky integrator of a band-limited square
    float dt = 0.0f;         // phase increment of the last call
    bool wrapped = false;    // the last call wrapped the phase (the hard-sync source flag)
    NoiseGenerator noise{};  // source of the noise waveform
    int32_t wave = -1;       // waveform A of the last call (-1: none yet)
    int32_t waveB = -1;      // waveform B of the last call
    int32_t fromWave = 0;    // pair being faded out
    int32_t fromWaveB = 0;
    float fade = 0.0f;          // weight of the faded-out pair; fading while above 0
    float morph = 0.0f;         // A-to-B blend of the last call, [0, 1]
    float syncResidual = 0.0f;  // hard-sync correction owed to the next sample

    // One sample of the pair (wave, waveB) blended by morph, then the phase advances.
    // Waveforms are `Waveform` raw values; any other number plays silence.
    float next(int32_t wave, int32_t waveB, float frequency, float sampleRate, float morph, float width) noexcept;

    // Restarts the phase for a sync event `fraction` of a sample period ago; returns the
    // correction for the sample `next` produced in this period and leaves the rest of the
    // step to the next call. Called after `next` in the same sample.
    float hardSync(float fraction, float width) noexcept;

    // What a voice restart does: forget the waveforms, the fade and the owed correction while
    // phase, triangle and noise run on.
    void restart() noexcept {
        wave = -1;
        waveB = -1;
        fade = 0.0f;
        syncResidual = 0.0f;
    }

    // Two-sample polynomial step correction around a discontinuity at position 0.
    static float blep(float x, float dt) noexcept {
        if (x < dt) {
            const float u = x / dt;
            return 2.0f * u - u * u - 1.0f;
        }
        if (x > 1.0f - dt) {
            const float u = (x - 1.0f) / dt;
            return u * u + 2.0f * u + 1.0f;
        }
        return 0.0f;
    }

    // Wraps y in (-1, 1) into [0, 1).
    static float wrapUnit(float y) noexcept { return y < 0.0f ? y + 1.0f : y; }

    static float waveValue(int32_t waveform, float t, float dt, float width, float triangle,
                           float noiseValue) noexcept {
        switch (waveform) {
        case rawValue(Waveform::saw): return 2.0f * t - 1.0f - blep(t, dt);
        case rawValue(Waveform::pulse): return (t < width ? 1.0f : -1.0f) + blep(t, dt) - blep(wrapUnit(t - width), dt);
        case rawValue(Waveform::triangle): return triangle;
        case rawValue(Waveform::sine): return std::sin(twoPiSixDigits * t);
        case rawValue(Waveform::noise): return noiseValue;
        default: return 0.0f;
        }
    }
};

inline float Oscillator::next(int32_t newWave, int32_t newWaveB, float frequency, float sampleRate, float newMorph,
                              float width) noexcept {
    constexpr int32_t noiseWave = rawValue(Waveform::noise);
    if (newWave != wave || newWaveB != waveB) {
        // A fresh or restarted oscillator (-1) starts straight on the new pair.
        if (wave >= 0) {
            fromWave = wave;
            fromWaveB = waveB;
            fade = 1.0f;
        }
        wave = newWave;
        waveB = newWaveB;
    }
    dt = clampOr(frequency / sampleRate, 1e-6f, 0.45f, 1e-6f);
    morph = clampOr(newMorph, 0.0f, 1.0f, 0.0f);
    const float w = clampOr(width, 0.05f, 0.95f, 0.05f);
    const float t = phase;

    // The integrator always runs, so switching to the triangle continues its running state.
    const float square = (t < 0.5f ? 1.0f : -1.0f) + blep(t, dt) - blep(wrapUnit(t - 0.5f), dt);
    triangle = (triangle + 4.0f * dt * square) * (1.0f - dt);

    const bool fading = fade > 0.0f;
    float noiseValue = 0.0f;
    if (wave == noiseWave || waveB == noiseWave || (fading && (fromWave == noiseWave || fromWaveB == noiseWave))) {
        noiseValue = noise.next();
    }

    const float m = morph;
    float out = waveValue(wave, t, dt, w, triangle, noiseValue);
    if (m > 0.0f) out = out + (waveValue(waveB, t, dt, w, triangle, noiseValue) - out) * m;
    if (fading) {
        float old = waveValue(fromWave, t, dt, w, triangle, noiseValue);
        if (m > 0.0f) old = old + (waveValue(fromWaveB, t, dt, w, triangle, noiseValue) - old) * m;
        out = out + (old - out) * fade;
        fade -= 200.0f / sampleRate;
    }

    const float r = syncResidual;
    syncResidual = 0.0f;
    phase += dt;
    wrapped = phase >= 1.0f;
    if (wrapped) phase -= 1.0f;
    return out + r;
}

}  // namespace nolve
