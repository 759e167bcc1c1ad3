/*
 * Filters one value at a time through a ladder or a state-variable filter, chosen by model number,
 * using the shared step templates with a single lane. Settings are worked out beforehand:
 * configure turns cutoff into exp and tan arguments and passes the results to finishConfigure,
 * while configureLike copies them from another filter. Both ways go through enterModel, which
 * decides whether old state survives; process then only reads the settings and advances the state.
 */
#include "SynthCore/dsp/AnalogFilter.hpp"

#include <hwy/highway.h>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/dsp/AnalogFilterStep-inl.hpp"

namespace nolve {

float AnalogFilter::process(float x) noexcept {
    using L = HWY_NAMESPACE::ScalarLanes;
    bool cleared = false;
    float y;
    if (model < lowPass) {
        // The saturated stage values are not stored between calls, so they are rebuilt from z1 to
        // z4 as ladderSteps expects.
        HWY_NAMESPACE::LadderState<L> s{z1, z2, z3, z4, saturate(z1), saturate(z2), saturate(z3), saturate(z4)};
        const HWY_NAMESPACE::LadderSettings<L> c{alpha, feedback, 1.0f + 0.15f * feedback, model == ladder12};
        HWY_NAMESPACE::ladderSteps<L, 1>(&s, &c, &x, &y, &cleared);
        z1 = s.z1;
        z2 = s.z2;
        z3 = s.z3;
        z4 = s.z4;
    } else {
        HWY_NAMESPACE::StateVariableState<L> s{ic1, ic2};
        // Notch sets none of the four masks and so falls through to the last choice; biteLow sets
        // bite and low, biteHigh bite and high.
        const HWY_NAMESPACE::StateVariableSettings<L> c{g,
                                                        k,
                                                        0.12f * feedback,
                                                        1.0f + g * (g + k),
                                                        model >= biteLow,
                                                        model == lowPass || model == biteLow,
                                                        model == highPass || model >= biteHigh,
                                                        model == bandPass};
        HWY_NAMESPACE::stateVariableSteps<L, 1>(&s, &c, &x, &y, &cleared);
        ic1 = s.ic1;
        ic2 = s.ic2;
    }
    // The running family's state is already zero; the other family's goes too.
    if (cleared) clearState();
    return y;
}

void AnalogFilter::enterModel(int32_t m) noexcept {
    const bool enteringLadder = m < lowPass;
    if (enteringLadder != (model < lowPass)) {
        // Only the family being entered starts from zero; the other keeps its state for a
        // later switch back.
        if (enteringLadder) {
            z1 = z2 = z3 = z4 = 0.0f;
        } else {
            ic1 = ic2 = 0.0f;
        }
    }
    model = m;
}

void AnalogFilter::configureLike(const AnalogFilter& other) noexcept {
    enterModel(other.model);
    alpha = other.alpha;
    g = other.g;
    k = other.k;
    feedback = other.feedback;
}

void AnalogFilter::configure(int32_t newModel, float cutoff, float resonance, float sampleRate) noexcept {
    float e;
    float t;
    configureArguments(cutoff, sampleRate, e, t);
    finishConfigure(newModel, resonance, std::exp(e), std::tan(t));
}

void AnalogFilter::configureArguments(float cutoff, float sampleRate, float& expArgument, float& tanArgument) noexcept {
    // At 44100 Hz the limit is 17640 Hz; from 50000 Hz up it stays at 20000.
    const float upper = 0.4f * sampleRate < 20000.0f ? 0.4f * sampleRate : 20000.0f;
    float c = clampOr(cutoff, 20.0f, 20000.0f, 20.0f);
    if (c > upper) c = upper;  // the upper bound wins when it lies below 20 Hz

    const float oversampledRate = 2.0f * sampleRate;
    expArgument = -twoPiSixDigits * c / oversampledRate;
    // With c at most 0.4 of sampleRate the argument stays near 0.63 or below, well short of the
    // pole of tan at about 1.57.
    tanArgument = c * 3.1415925f / oversampledRate;
}

void AnalogFilter::finishConfigure(int32_t newModel, float resonance, float expValue, float tanValue) noexcept {
    const int32_t m = clampInt(newModel, ladder24, biteHigh);
    enterModel(m);
    alpha = 1.0f - expValue;
    g = tanValue;
    // Damping runs from 2 at no resonance to 0.06 at full, so it never reaches zero.
    k = 2.0f - 1.94f * clampOr(resonance, 0.0f, 1.0f, 0.0f);
    feedback = resonance * (m >= biteLow ? 3.8f : 3.9f);
}

}  // namespace nolve
