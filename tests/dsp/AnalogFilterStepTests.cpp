// The ladder's two oversampled steps without their clamps and tests (`within`), against the steps
// with them: wherever heldWithin says a lane holds, its state and outputs have the same bits, for
// states and inputs inside the clamps' range, beyond it, infinite and NaN.

#include <gtest/gtest.h>
#include <hwy/highway.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "SynthCore/dsp/AnalogFilterStep-inl.hpp"

namespace nolve {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using L = HWY_NAMESPACE::VectorLanes<D>;
using V = L::V;
using M = L::M;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Inside the clamps' range, at its edges, beyond them, huge, infinite and NaN.
constexpr float values[] = {0.0f,  -0.0f, 0.4f,  -0.9f,  1.7f, -2.99f, 3.0f, -3.0f,
                            3.01f, -4.5f, 40.0f, -1e30f, inf,  -inf,   nan};
constexpr std::size_t valueCount = sizeof(values) / sizeof(values[0]);

// A small generator, so that every lane of every trial gets its own mix of values.
struct Pick {
    uint32_t state = 0x9e3779b9u;
    // Calm values stay well inside the range, as they do in a playing filter.
    float operator()(bool calm) {
        state = state * 1664525u + 1013904223u;
        return values[(state >> 12) % (calm ? 6 : valueCount)];
    }
};

V lanesOf(Pick& pick, bool calm) {
    const D d;
    std::vector<float> v(hn::Lanes(d));
    for (float& x : v) x = pick(calm);
    return hn::LoadU(d, v.data());
}

std::vector<uint32_t> bitsOf(V v) {
    const D d;
    std::vector<float> out(hn::Lanes(d));
    hn::StoreU(v, d, out.data());
    std::vector<uint32_t> bits;
    for (const float x : out) bits.push_back(std::bit_cast<uint32_t>(x));
    return bits;
}

TEST(LadderSteps, WithinHoldsOnlyWhereItGivesTheStepsBits) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    Pick pick;
    std::size_t held = 0, notHeld = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const bool calm = trial % 3 != 0;
        using S = HWY_NAMESPACE::LadderState<L>;
        const S start{lanesOf(pick, calm), lanesOf(pick, calm), lanesOf(pick, calm), lanesOf(pick, calm),
                      lanesOf(pick, calm), lanesOf(pick, calm), lanesOf(pick, calm), lanesOf(pick, calm)};
        const float feedback = trial % 2 == 0 ? 3.9f : 0.8f;
        const HWY_NAMESPACE::LadderSettings<L> c{hn::Set(d, trial % 5 == 0 ? 0.93f : 0.21f), hn::Set(d, feedback),
                                                 hn::Set(d, 1.0f + 0.15f * feedback),
                                                 trial % 4 == 1 ? hn::FirstN(d, lanes) : hn::FirstN(d, 0)};
        const V x[2] = {lanesOf(pick, calm), lanesOf(pick, calm)};

        S exact = start;
        V exactOut[2];
        M cleared = hn::FirstN(d, 0);
        HWY_NAMESPACE::ladderSteps<L, 1>(&exact, &c, &x[0], &exactOut[0], &cleared);
        HWY_NAMESPACE::ladderSteps<L, 1>(&exact, &c, &x[1], &exactOut[1], &cleared);

        S within = start;
        V out[2];
        M untouched = hn::FirstN(d, 0);
        V peak = hn::Zero(d);
        HWY_NAMESPACE::ladderSteps<L, 1, true>(&within, &c, &x[0], &out[0], &untouched, &peak);
        HWY_NAMESPACE::ladderSteps<L, 1, true>(&within, &c, &x[1], &out[1], &untouched, &peak);
        EXPECT_TRUE(hn::AllFalse(d, untouched));
        const M holds = HWY_NAMESPACE::heldWithin<L>(peak, within.z4, (out[0] - out[0]) + (out[1] - out[1]));

        const V pairs[][2] = {{exact.z1, within.z1}, {exact.z2, within.z2}, {exact.z3, within.z3},
                              {exact.z4, within.z4}, {exact.s1, within.s1}, {exact.s2, within.s2},
                              {exact.s3, within.s3}, {exact.s4, within.s4}, {exactOut[0], out[0]},
                              {exactOut[1], out[1]}};
        std::vector<float> holdsBits(lanes);
        hn::StoreU(hn::IfThenElseZero(holds, hn::Set(d, 1.0f)), d, holdsBits.data());
        for (std::size_t i = 0; i < lanes; ++i) {
            const bool laneHolds = holdsBits[i] == 1.0f;
            (laneHolds ? held : notHeld) += 1;
            if (!laneHolds) continue;
            for (const auto& pair : pairs) {
                ASSERT_EQ(bitsOf(pair[0])[i], bitsOf(pair[1])[i]) << "trial " << trial << " lane " << i;
            }
        }
    }
    // Both kinds of lane were met.
    EXPECT_GT(held, 1000u);
    EXPECT_GT(notHeld, 1000u);
}

}  // namespace
}  // namespace nolve
