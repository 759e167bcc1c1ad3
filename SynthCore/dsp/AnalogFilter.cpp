#include "SynthCore/dsp/AnalogFilter.hpp"

namespace nolve {

void AnalogFilter::configure(int32_t model, float cutoff, float resonance, float sampleRate) noexcept {
    const int32_t m = clampInt(model, ladder24, biteHigh);
    const bool enteringLadder = m < lowPass;
    if (enteringLadder != (this->model < lowPass)) {
        // Only the family being entered starts from zero; the other keeps its state for a
        // later switch back.
        if (enteringLadder) {
            z1 = z2 = z3 = z4 = 0.0f;
        } else {
            ic1 = ic2 = 0.0f;
        }
    }
    this->model = m;

    const float upper = 0.4f * sampleRate < 20000.0f ? 0.4f * sampleRate : 20000.0f;
    float c = clampOr(cutoff, 20.0f, 20000.0f, 20.0f);
    if (c > upper) c = upper;  // the upper bound wins when it lies below 20 Hz

    const float oversampledRate = 2.0f * sampleRate;
    alpha = 1.0f - std::exp(-6.283185f * c / oversampledRate);
    g = std::tan(c * 3.1415925f / oversampledRate);
    k = 2.0f - 1.94f * clampOr(resonance, 0.0f, 1.0f, 0.0f);
    feedback = resonance * (m >= biteLow ? 3.8f : 3.9f);
}

}  // namespace nolve
