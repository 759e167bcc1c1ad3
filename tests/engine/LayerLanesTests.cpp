// The unison layers in vector lanes against renderLayers, their scalar definition: the same sums
// and the same state, bit for bit, sample after sample, on every instruction set the run-time
// dispatch can choose; and the samples the lanes leave to the scalar code change nothing.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "SynthCore/engine/LayerLanes.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

constexpr int layers = unisonLayerCount;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Comparing bits lets a NaN match an identical NaN and tells 0.0 from -0.0, neither of which ==
// would do; some cases below feed NaN in on purpose.
uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

// One voice's layers, with the state a voice reaches: phases anywhere (some next to a
// discontinuity), running triangles, owed sync corrections, levels gliding.
struct Voicing {
    std::array<std::array<Oscillator, layers>, 3> osc{};
    std::array<std::array<WavetableOscillator, layers>, 2> wav{};
    UnisonLayers::Values level{}, ratio{};
    std::array<UnisonLayers::Values, 3> gainL{}, gainR{};
    UnisonLayers::Values ringL{}, ringR{};
    int span = layers;

    // The seed fixes the whole state. All draws come from one generator in sequence, so adding or
    // moving one changes the values after it.
    explicit Voicing(uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (auto& slot : osc) {
            for (Oscillator& o : slot) {
                const float pick = unit(random);
                // A pick below 0.2 puts the phase just after 0 (under 0.01), one from 0.2 to 0.4
                // puts it within 0.01 of 1, and the rest land anywhere in the cycle.
                o.phase = pick < 0.2f ? 0.999f * unit(random) * 0.01f
                                      : (pick < 0.4f ? 1.0f - 0.01f * unit(random) : unit(random));
                o.triangle = 2.0f * unit(random) - 1.0f;
                o.dt = 0.01f * unit(random);
                o.morph = unit(random);
                o.syncResidual = unit(random) < 0.2f ? 0.3f * unit(random) - 0.15f : 0.0f;
                o.noise.state = 1u + static_cast<uint32_t>(random());
                // Zero and a slightly negative fade both mean no crossfade is running: lane cases
                // start with either and still expect the lanes to take every sample, while the
                // case that sets 2.0 expects them to decline.
                o.fade = unit(random) < 0.5f ? 0.0f : -0.001f;
            }
        }
        for (auto& slot : wav) {
            for (WavetableOscillator& w : slot) w.phase = unit(random);
        }
        for (int k = 0; k < layers; ++k) {
            const auto i = static_cast<std::size_t>(k);
            // Levels start between 0 and 0.3, on both sides of the base target of 1/7 (about
            // 0.143), so some glide up and others down.
            level[i] = unit(random) * 0.3f;
            ratio[i] = std::exp2((2.0f * unit(random) - 1.0f) * 0.03f);
            for (std::size_t c = 0; c < 3; ++c) {
                gainL[c][i] = unit(random);
                gainR[c][i] = unit(random);
            }
            ringL[i] = unit(random);
            ringR[i] = unit(random);
        }
    }

    // The oscillators are on the sample's waveforms already, as after a first sample on them.
    void keep(const LayerSample& s) {
        // A wave of -1 marks an oscillator no case has touched. Left alone it would differ from
        // the sample and count as a waveform change, which the lanes decline. Run this after the
        // case's setUp, when the sample's waveforms are final.
        for (std::size_t c = 0; c < 3; ++c) {
            for (Oscillator& o : osc[c]) {
                if (o.wave != -1) continue;  // set by the case
                o.wave = s.wave[c];
                o.waveB = s.waveB[c];
            }
        }
    }

    UnisonLayers view() {
        // The view points into this object, span included, so rendering through it changes this
        // Voicing. Make it from the copy to be rendered; a view taken before copying would still
        // point at the original.
        return UnisonLayers{{&osc[0], &osc[1], &osc[2]},
                            {&wav[0], &wav[1]},
                            &level,
                            &ratio,
                            {&gainL[0], &gainL[1], &gainL[2]},
                            {&gainR[0], &gainR[1], &gainR[2]},
                            &ringL,
                            &ringR,
                            &span};
    }
};

// Ratios and gains are not compared. The checks are EXPECTs, so one call reports each differing
// field and the caller decides whether to go on.
void expectSame(const Voicing& a, const Voicing& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(a.span, b.span);
    for (std::size_t k = 0; k < static_cast<std::size_t>(layers); ++k) {
        SCOPED_TRACE("layer " + std::to_string(k));
        EXPECT_EQ(bitsOf(a.level[k]), bitsOf(b.level[k]));
        for (std::size_t c = 0; c < 3; ++c) {
            const Oscillator& x = a.osc[c][k];
            const Oscillator& y = b.osc[c][k];
            EXPECT_EQ(bitsOf(x.phase), bitsOf(y.phase)) << "slot " << c;
            EXPECT_EQ(bitsOf(x.triangle), bitsOf(y.triangle)) << "slot " << c;
            EXPECT_EQ(bitsOf(x.dt), bitsOf(y.dt)) << "slot " << c;
            EXPECT_EQ(x.wrapped, y.wrapped) << "slot " << c;
            EXPECT_EQ(x.noise, y.noise) << "slot " << c;
            EXPECT_EQ(x.wave, y.wave) << "slot " << c;
            EXPECT_EQ(x.waveB, y.waveB) << "slot " << c;
            EXPECT_EQ(x.fromWave, y.fromWave) << "slot " << c;
            EXPECT_EQ(x.fromWaveB, y.fromWaveB) << "slot " << c;
            EXPECT_EQ(bitsOf(x.fade), bitsOf(y.fade)) << "slot " << c;
            EXPECT_EQ(bitsOf(x.morph), bitsOf(y.morph)) << "slot " << c;
            EXPECT_EQ(bitsOf(x.syncResidual), bitsOf(y.syncResidual)) << "slot " << c;
        }
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(bitsOf(a.wav[c][k].phase), bitsOf(b.wav[c][k].phase)) << "table slot " << c;
            EXPECT_EQ(a.wav[c][k].wrapped, b.wav[c][k].wrapped) << "table slot " << c;
        }
    }
}

struct Case {
    std::string name;
    std::function<void(LayerSample&, Voicing&)> setUp;
    bool inLanes = true;  // false: the lanes leave every sample to the scalar code
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

LayerSample baseSample() {
    LayerSample s;
    s.sampleRate = 48000.0f;
    s.unison = 7;
    s.layerTarget = 1.0f / 7.0f;
    s.layerRate = 200.0f / 48000.0f;
    s.wave = {0, 0, 0};
    s.waveB = {1, 2, 3};
    s.morph = {0.0f, 0.5f, 0.0f};
    s.width = {0.5f, 0.3f, 0.5f};
    s.level = {1.0f, 1.0f, 0.5f};
    s.base = {440.0f, 443.0f, 220.0f};
    s.tableA = {0, 2};
    s.tableB = {1, 3};
    s.position = {0.3f, 0.8f};
    s.tableMorph = {0.4f, 0.0f};
    return s;
}

// A function-local static is built on first use, so the list is ready for the suite instantiation
// whatever the order of static initialisation.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"SawsAndAMorphToTriangle", [](LayerSample&, Voicing&) {}},
        {"EveryWaveformAndMorph",
         [](LayerSample& s, Voicing&) {
             s.wave = {1, 2, 3};
             s.waveB = {3, 1, 7};
             s.morph = {0.25f, 1.0f, 0.6f};
             s.width = {0.1f, 0.9f, 0.5f};
         }},
        {"HeldSettings",
         [](LayerSample& s, Voicing&) {
             s.wave = {1, 1, -1};
             s.morph = {nan, 2.0f, -1.0f};
             s.width = {nan, 1.5f, -0.2f};
             s.base = {40.0f, 30000.0f, 0.001f};
         }},
        {"HighNotesNearTheEdges",
         [](LayerSample& s, Voicing&) {
             // Base over sample rate gives steps of about 0.19, 0.29 and 0.42 of a cycle, so an
             // edge comes round every few samples.
             s.wave = {1, 0, 1};
             s.base = {9000.0f, 14000.0f, 20000.0f};
         }},
        {"RingModulation", [](LayerSample& s, Voicing&) { s.ringMix = 0.5f; }},
        {"WavetableSlotOne",
         [](LayerSample& s, Voicing&) {
             s.blend1 = 1.0f;
             s.analog1 = false;
             s.table1 = true;
             s.ringMix = 0.5f;
         }},
        {"ModeCrossfadesWithEveryWarp",
         [](LayerSample& s, Voicing&) {
             s.blend1 = 0.4f;
             s.blend2 = 0.7f;
             s.table1 = s.table2 = true;
             s.warp = {1, 3};
             s.warpAmount = {0.6f, 0.3f};
         }},
        {"MirrorAndQuantiseWarps",
         [](LayerSample& s, Voicing&) {
             s.blend1 = s.blend2 = 1.0f;
             s.analog1 = s.analog2 = false;
             s.table1 = s.table2 = true;
             s.warp = {2, 4};
             s.warpAmount = {0.5f, 0.8f};
             s.tableA = {3, 9};
             s.tableB = {3, -2};
         }},
        {"TableSettingsOutOfRange",
         [](LayerSample& s, Voicing& v) {
             s.blend1 = s.blend2 = 1.0f;
             s.analog1 = s.analog2 = false;
             s.table1 = s.table2 = true;
             s.position = {nan, 1.7f};
             s.warp = {4, 2};
             s.warpAmount = {7.0f, nan};
             s.base = {60000.0f, 0.2f, 220.0f};
             v.wav[0][2].phase = nan;
             // 5.0e9 lies outside the range of a 32-bit integer, where scalar and vector
             // float-to-integer conversions can give different results.
             v.wav[1][4].phase = 5.0e9f;
         }},
        {"FewerLayersFadingOut",
         [](LayerSample& s, Voicing& v) {
             // Three layers are wanted while seven are still in the span. Layer 3 is audible at
             // 0.2 among nearly or fully silent ones, so one vector can hold layers to render
             // beside layers to leave alone.
             s.unison = 3;
             s.layerTarget = 1.0f / 3.0f;
             v.level[3] = 0.2f;
             v.level[4] = 5e-5f;  // silent: skipped
             v.level[5] = 0.0f;
             v.level[6] = 3e-5f;
             v.span = 7;
         }},
        {"OneLayer",
         [](LayerSample& s, Voicing& v) {
             // The layers past the span keep their random levels and phases, so any difference in
             // how the two paths treat them shows in the comparison.
             s.unison = 1;
             s.layerTarget = 1.0f;
             v.span = 1;
         }},
        {"SyncStaysScalar", [](LayerSample& s, Voicing&) { s.sync = true; }, false},
        {"NoiseStaysScalar", [](LayerSample& s, Voicing&) { s.waveB[1] = 4; }, false},
        {"ChangingWaveformsStayScalar",
         [](LayerSample&, Voicing& v) {
             // One layer out of step is enough to decline: slot 0's layer 5 holds waves 2 and 1
             // where the sample asks for 0 and 1, and keep leaves it alone because its wave is no
             // longer -1.
             v.osc[0][5].wave = 2;
             v.osc[0][5].waveB = 1;
         },
         false},
        {"CrossfadingWaveformsStayScalar", [](LayerSample&, Voicing& v) { v.osc[2][3].fade = 2.0f; }, false},
    };
    return all;
}

class LayerLanesMatch : public ::testing::TestWithParam<Case> {};

// Two copies of one starting state run side by side, one through renderLayers and one through the
// lanes with the scalar code as fallback. Comparing sums and state after each sample catches a
// divergence where it arises, before it spreads.
TEST_P(LayerLanesMatch, TheScalarLayersOnEveryTarget) {
    const Case& test = GetParam();
    const WavetableBank bank;
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        for (const uint32_t seed : {1u, 2u, 3u}) {
            LayerSample s = baseSample();
            Voicing start(seed);
            test.setUp(s, start);
            start.keep(s);
            Voicing scalar = start;
            Voicing lanes = start;
            UnisonLayers scalarView = scalar.view();
            UnisonLayers laneView = lanes.view();
            int inLanes = 0;
            for (int sample = 0; sample < 200; ++sample) {
                float scalarL = 0.0f, scalarR = 0.0f, laneL = 0.0f, laneR = 0.0f;
                renderLayers(s, scalarView, bank, scalarL, scalarR);
                // Copied before the call because a declined sample must leave the state untouched;
                // otherwise the scalar call that follows would start from a half-advanced state.
                const Voicing before = lanes;
                if (renderLayersInLanes(s, laneView, bank, laneL, laneR)) {
                    ++inLanes;
                } else {
                    expectSame(lanes, before, "declined sample " + std::to_string(sample));
                    renderLayers(s, laneView, bank, laneL, laneR);
                }
                ASSERT_EQ(bitsOf(laneL), bitsOf(scalarL)) << "sample " << sample << " seed " << seed;
                ASSERT_EQ(bitsOf(laneR), bitsOf(scalarR)) << "sample " << sample << " seed " << seed;
                expectSame(lanes, scalar, "sample " + std::to_string(sample) + " seed " + std::to_string(seed));
                // expectSame does not stop the test itself, and once the states differ the
                // remaining samples would mostly repeat the same failure.
                if (HasFailure()) return;
            }
            // Without this count a case would pass even if the lanes declined everything, since
            // the fallback is the scalar code itself. One declined sample in a lane case is enough
            // to fail.
            EXPECT_EQ(inLanes, test.inLanes ? 200 : 0);
        }
    }
}

// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Layers, LayerLanesMatch, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
}  // namespace nolve
