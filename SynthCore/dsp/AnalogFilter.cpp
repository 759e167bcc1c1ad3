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
        HWY_NAMESPACE::LadderState<L> s{z1, z2, z3, z4, saturate(z1), saturate(z2), saturate(z3), saturate(z4)};
        const HWY_NAMESPACE::LadderSettings<L> c{alpha, feedback, 1.0f + 0.15f * feedback, model == ladder12};
        HWY_NAMESPACE::ladderSteps<L, 1>(&s, &c, &x, &y, &cleared);
        z1 = s.z1;
        z2 = s.z2;
        z3 = s.z3;
        z4 = s.z4;
    } else {
        HWY_NAMESPACE::StateVariableState<L> s{ic1, ic2};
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

void AnalogFilter::configure(int32_t newModel, float cutoff, float resonance, float sampleRate) noexcept {
    float e;
    float t;
    configureArguments(cutoff, sampleRate, e, t);
    finishConfigure(newModel, resonance, std::exp(e), std::tan(t));
}

}  // namespace nolve
