#include "SynthCore/dsp/Oscillator.hpp"

namespace nolve {

namespace {

// The jump a waveform makes at a restart from position g to 0, and the part `s` of it that
// the next call's own correction at phase 0 already supplies.
struct SyncStep {
    float jump;
    float own;
};

SyncStep syncStep(int32_t waveform, float g, float width) noexcept {
    switch (waveform) {
    case rawValue(Waveform::saw): return {-1.0f - (2.0f * g - 1.0f), -2.0f};
    case rawValue(Waveform::pulse): return {1.0f - (g < width ? 1.0f : -1.0f), 2.0f};
    case rawValue(Waveform::sine): return {0.0f - std::sin(twoPiSixDigits * g), 0.0f};
    default: return {0.0f, 0.0f};  // triangle and noise restart without a correction
    }
}

}  // namespace

float Oscillator::hardSync(float fraction, float width) noexcept {
    const float a = clampOr(fraction, 0.0f, 1.0f, 0.0f);
    const float w = clampOr(width, 0.05f, 0.95f, 0.05f);
    float g = phase - dt * a;
    if (g < 0.0f) g += 1.0f;

    const SyncStep sa = syncStep(wave, g, w);
    const SyncStep sb = syncStep(waveB, g, w);
    const float m = morph;
    const float jump = sa.jump + (sb.jump - sa.jump) * m;
    const float own = sa.own + (sb.own - sa.own) * m;

    phase = dt * a;
    const float rest = 1.0f - a;
    syncResidual = -0.5f * (jump - own) * (rest * rest);
    return 0.5f * jump * (a * a);
}

}  // namespace nolve
