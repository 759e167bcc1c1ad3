/*
 * Checks the processor's tempo-driven and macro-driven modulation: LFO rates, shapes and depths,
 * effect sends, synced delay time, beat length and ducking, and that the effects leave the voice
 * sum alone at mix 0. Small rules are tested by calling one internal step through Feature with a
 * beat length given by hand; whole paths are tested by rendering frames through an EngineRig and
 * reading the state left behind. Parameters go through setNow, which skips their smoothing, so
 * expected values hold from the next step on. Tests that need a known phase write it after the
 * parameters and just before stepping. Many comparisons are exact, so the reference formulas here
 * must round as the engine does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "SynthCore/model/DelayTiming.hpp"
#include "SynthCore/model/LFOTiming.hpp"
#include "engine/FeatureRig.hpp"

namespace nolve {
namespace {

using P = Parameter;
constexpr float sr = 48000.0f;

class Modulation : public ::testing::Test {
protected:
    void setNow(Parameter p, float v) { Feature::setNow(sp(), p, v); }
    SynthProcessor& sp() { return rig.sp(); }
    LFO& lfo1() { return Feature::lfo1(sp()); }
    LFO& lfo2() { return Feature::lfo2(sp()); }

    EngineRig rig;
};

// ---------------------------------------------------------------- LFOs

struct RateCase {
    // beatSeconds is handed straight to the LFO step, so these rows do not depend on bpm. freeRate
    // counts only when sync is 0.
    const char* name;
    float sync;
    float division;
    float freeRate;
    float beatSeconds;
    float hertz;
};

class LfoRate : public Modulation, public ::testing::WithParamInterface<RateCase> {};

TEST_P(LfoRate, FreeOrFollowingTheBeat) {
    const RateCase& c = GetParam();
    for (const auto& [sync, division, rate] : {std::tuple{P::lfo1Sync, P::lfo1Division, P::lfo1Rate},
                                               std::tuple{P::lfo2Sync, P::lfo2Division, P::lfo2Rate}}) {
        setNow(sync, c.sync);
        setNow(division, c.division);
        setNow(rate, c.freeRate);
    }
    // From phase 0, one step leaves the increment itself as the phase, so multiplying by the
    // sample rate gives the frequency: 30 Hz leaves 0.000625.
    lfo1().phase = 0.0f;
    lfo2().phase = 0.0f;
    Feature::stepLFOs(sp(), c.beatSeconds);
    EXPECT_FLOAT_EQ(lfo1().phase * sr, c.hertz);
    EXPECT_FLOAT_EQ(lfo2().phase * sr, c.hertz);
}

INSTANTIATE_TEST_SUITE_P(Modulation, LfoRate,
                         ::testing::Values(RateCase{"free", 0, 5, 0.45f, 0.5f, 0.45f},
                                           RateCase{"freeFast", 0, 0, 30.0f, 0.5f, 30.0f},
                                           RateCase{"quarterAt120", 1, 5, 0.45f, 0.5f, 2.0f},
                                           RateCase{"fourBarsAt30", 1, 0, 0.45f, 2.0f, 0.03125f},
                                           RateCase{"sixteenthAt240", 1, 11, 0.45f, 0.25f, 16.0f},
                                           RateCase{"quarterTripletAt120", 1, 7, 0.45f, 0.5f, 3.0f},
                                           RateCase{"heldAtOneHundredth", 1, 0, 0.45f, 100.0f, 0.01f},
                                           RateCase{"shortestBeat", 1, 5, 0.45f, 0.01f, 20.0f}),
                         [](const auto& row) { return row.param.name; });

TEST_F(Modulation, ASyncedLfoDrawsItsRandomValueAtEveryWrapOfTheBeat) {
    setNow(P::bpm, 120.0f);
    setNow(P::lfo1Sync, 1.0f);  // one cycle a beat: 2 Hz, a wrap every 24000 frames
    // 60000 frames are 2.5 cycles of LFO 1 and 6.5 of LFO 2. Stopping half a cycle from any wrap
    // keeps rounding in the phase from changing the number of draws.
    rig.render(60000);
    NoiseGenerator first{NoiseGenerator::defaultSeed};
    first.next();
    first.next();
    // Comparing the whole generator state checks the number of draws, so a missed or an extra draw
    // fails.
    EXPECT_EQ(lfo1().noise, first);
    NoiseGenerator second{0x98765432u};  // LFO 2 runs freely at 5.2 Hz: 6 wraps in 1.25 s
    for (int i = 0; i < 6; ++i) second.next();
    EXPECT_EQ(lfo2().noise, second);
}

struct ShapeCase {
    float shape;
    float phase;
    float value;
};

class LfoShape : public Modulation, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(LfoShape, ValueOfTheNewPhase) {
    const ShapeCase& c = GetParam();
    setNow(P::lfo1Shape, c.shape);
    // At 0.03 Hz one step moves the phase by about 0.0000006, so the value still matches the row's
    // phase within 1e-4.
    setNow(P::lfo1Rate, 0.03f);
    lfo1().phase = c.phase;
    const float value = Feature::stepLFOs(sp(), 0.5f)[0];
    const float phase = lfo1().phase;
    float exact = 0.0f;
    switch (static_cast<int>(c.shape)) {
    case 0: exact = std::sin(2.0f * 3.1415925f * phase); break;
    case 1: exact = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
    default: exact = phase < 0.5f ? 1.0f : -1.0f; break;
    }
    // Bit-exact against the phase after the step, which shows that the value is taken from the new
    // phase. It also needs the default depth and motion macro to scale by exactly 1.
    EXPECT_EQ(value, exact);
    EXPECT_NEAR(value, c.value, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modulation, LfoShape,
                         ::testing::Values(ShapeCase{0, 0.0f, 0.0f}, ShapeCase{0, 0.25f, 1.0f},
                                           ShapeCase{0, 0.75f, -1.0f}, ShapeCase{1, 0.0f, -1.0f},
                                           ShapeCase{1, 0.25f, 0.0f}, ShapeCase{1, 0.5f, 1.0f},
                                           ShapeCase{1, 0.75f, 0.0f}, ShapeCase{2, 0.2f, 1.0f},
                                           ShapeCase{2, 0.4999f, 1.0f}, ShapeCase{2, 0.5f, -1.0f},
                                           ShapeCase{2, 0.9f, -1.0f}));

TEST_F(Modulation, SampleAndHoldKeepsEachWrapsValueUntilTheNext) {
    setNow(P::lfo1Rate, 30.0f);
    setNow(P::lfo2Rate, 30.0f);
    setNow(P::lfo2Shape, 3.0f);
    // One step at 30 Hz adds 0.000625, so 0.9999 wraps at once and each LFO draws one value.
    lfo1().phase = 0.9999f;
    lfo2().phase = 0.9999f;
    Feature::stepLFOs(sp(), 0.5f);  // LFO 1 draws at its wrap even as a sine
    NoiseGenerator model1{NoiseGenerator::defaultSeed};
    NoiseGenerator model2{0x98765432u};
    const float drawn1 = model1.next();
    EXPECT_EQ(lfo1().random, drawn1);

    // Changing the shape after the wrap must not draw again: LFO 1 goes on with the value it drew
    // while it was a sine.
    setNow(P::lfo1Shape, 3.0f);
    const float drawn2 = model2.next();
    for (int n = 0; n < 1000; ++n) {  // 0.6 of a cycle: no wrap
        const auto values = Feature::stepLFOs(sp(), 0.5f);
        ASSERT_EQ(values[0], drawn1) << n;
        ASSERT_EQ(values[1], drawn2) << n;
    }
    // The phase goes from about 0.63 to 1.25, crossing exactly one wrap, so the next output is the
    // generator's second value.
    for (int n = 0; n < 1000; ++n) Feature::stepLFOs(sp(), 0.5f);
    EXPECT_EQ(Feature::stepLFOs(sp(), 0.5f)[0], model1.next());
}

// Under profile 0, LFO 1 is scaled by its depth times twice the motion macro: depth 0.5 at motion
// 1 gives 1, and depth 1 at motion 0.25 gives 0.5. Under profile 1 the macro has no effect. LFO 2
// follows its depth alone in every row.
struct ScaleCase {
    float profile;
    float motion;
    float depth1;
    float depth2;
    float lfo1;
    float lfo2;
};

class LfoScale : public Modulation, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(LfoScale, DepthsAndTheMotionMacroUnderProfileZero) {
    const ScaleCase& c = GetParam();
    setNow(P::macroProfile, c.profile);
    setNow(P::macroMotion, c.motion);
    setNow(P::lfo1Depth, c.depth1);
    setNow(P::lfo2Depth, c.depth2);
    setNow(P::lfo1Shape, 2.0f);
    setNow(P::lfo2Shape, 2.0f);
    lfo1().phase = 0.1f;  // square at +1
    lfo2().phase = 0.1f;
    const auto values = Feature::stepLFOs(sp(), 0.5f);
    EXPECT_FLOAT_EQ(values[0], c.lfo1);
    EXPECT_FLOAT_EQ(values[1], c.lfo2);
}

INSTANTIATE_TEST_SUITE_P(
    Modulation, LfoScale,
    ::testing::Values(ScaleCase{0, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f}, ScaleCase{0, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
                      ScaleCase{0, 1.0f, 0.5f, 0.25f, 1.0f, 0.25f}, ScaleCase{0, 0.25f, 1.0f, 0.5f, 0.5f, 0.5f},
                      ScaleCase{1, 0.0f, 0.7f, 1.0f, 0.7f, 1.0f}, ScaleCase{1, 1.0f, 0.7f, 0.0f, 0.7f, 0.0f}));

TEST_F(Modulation, VoicesGetTheScaledLfos) {
    setNow(P::lfo2Shape, 2.0f);
    setNow(P::lfo2Depth, 0.5f);
    rig.render(1, {parameter(0, P::mod3Source, 2.0f), parameter(0, P::mod3Destination, 0.0f), noteOn(0, 60)});
    setNow(P::mod3Amount, 1.0f);
    rig.render(16);
    // The phase is read after the voice used it, but 16 frames at 5.2 Hz move it by less than
    // 0.002 of a cycle, so the square has the same sign. At depth 0.5 the result is 6 or -6.
    const float square = lfo2().phase < 0.5f ? 1.0f : -1.0f;
    EXPECT_EQ(rig.voice(0).pitchMod, square * 0.5f * 12.0f);
}

TEST_F(Modulation, OnlyTempoSyncedLfosRestartWithTheSequencerAndTheTransport) {
    setNow(P::lfo1Sync, 1.0f);
    setNow(P::bpm, 120.0f);
    // Both LFOs are put at 0.4 before each event, so the second one is tested independently of the
    // first. The expected phases include one step, since the restart takes effect before the LFOs
    // advance in that frame.
    for (const RenderCommand& restart : {parameter(0, P::sequencerOn, 1.0f), event(0, CommandKind::transportStart)}) {
        lfo1().phase = 0.4f;
        lfo2().phase = 0.4f;
        rig.render(1, {restart});
        EXPECT_FLOAT_EQ(lfo1().phase, 2.0f / sr);         // from 0, one frame at 2 Hz
        EXPECT_FLOAT_EQ(lfo2().phase, 0.4f + 5.2f / sr);  // runs on
    }
}

// ---------------------------------------------------------------- sends, delay time, beat

struct SendCase {
    const char* name;
    float materials;
    float profile;
    float space;
    float edge;
    float motion;
    float delayMix;
    float delayFeedback;
    float roomMix;
    Sends expected;  // delayMix, delayTime (unused here), delayFeedback, roomMix
};

class EffectSends : public Modulation, public ::testing::WithParamInterface<SendCase> {};

TEST_P(EffectSends, MacrosShapeTheSendsUnlessLivingMaterialsTakesThem) {
    const SendCase& c = GetParam();
    setNow(P::livingMaterialsVersion, c.materials);
    setNow(P::macroProfile, c.profile);
    setNow(P::macroSpace, c.space);
    setNow(P::macroEdge, c.edge);
    setNow(P::macroMotion, c.motion);
    setNow(P::delayMix, c.delayMix);
    setNow(P::delayFeedback, c.delayFeedback);
    setNow(P::roomMix, c.roomMix);
    const Sends s = Feature::sends(sp(), 0.5f);
    EXPECT_FLOAT_EQ(s.delayMix, c.expected.delayMix);
    EXPECT_FLOAT_EQ(s.delayFeedback, c.expected.delayFeedback);
    EXPECT_FLOAT_EQ(s.roomMix, c.expected.roomMix);
}

// Under profile 0 the delay mix follows twice the space macro: 0.12 becomes 0.24 at full space,
// 0.8 stops at 1 and no space gives 0. The room send is not a plain doubling, as 0.12 becomes
// 0.33. Feedback ignores edge and motion there, but under profile 1 they move both delay mix and
// feedback. With living materials on, the sends keep their set values under either profile.
INSTANTIATE_TEST_SUITE_P(
    Modulation, EffectSends,
    ::testing::Values(SendCase{"neutralSpace", 0, 0, 0.5f, 0.5f, 0.5f, 0.12f, 0.32f, 0.12f, {0.12f, 0, 0.32f, 0.12f}},
                      SendCase{"fullSpace", 0, 0, 1.0f, 0.5f, 0.5f, 0.12f, 0.32f, 0.12f, {0.24f, 0, 0.32f, 0.33f}},
                      SendCase{"fullSpaceClamped", 0, 0, 1.0f, 0.5f, 0.5f, 0.8f, 0.32f, 0.7f, {1.0f, 0, 0.32f, 1.0f}},
                      SendCase{"noSpace", 0, 0, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, {0.0f, 0, 0.5f, 0.0f}},
                      SendCase{"profileOneUp", 0, 1, 0.5f, 1.0f, 1.0f, 0.5f, 0.8f, 0.12f, {0.9f, 0, 0.85f, 0.12f}},
                      SendCase{"profileOneDown", 0, 1, 1.0f, 0.0f, 0.0f, 0.2f, 0.3f, 0.12f, {0.0f, 0, 0.0f, 0.33f}},
                      SendCase{"livingMaterials", 1, 1, 1.0f, 1.0f, 1.0f, 0.3f, 0.5f, 0.4f, {0.3f, 0, 0.5f, 0.4f}},
                      SendCase{
                          "livingMaterialsNoSpace", 1, 0, 0.0f, 0.0f, 0.0f, 0.3f, 0.5f, 0.4f, {0.3f, 0, 0.5f, 0.4f}}),
    [](const auto& row) { return row.param.name; });

struct DelayTimeCase {
    float sync;
    float division;
    float beatSeconds;
    float seconds;
};

class SyncedDelay : public Modulation, public ::testing::WithParamInterface<DelayTimeCase> {};

TEST_P(SyncedDelay, TimeIsTheDivisionOfTheBeatWithinItsRange) {
    const DelayTimeCase& c = GetParam();
    setNow(P::delaySync, c.sync);
    setNow(P::delayDivision, c.division);
    setNow(P::delayTime, 0.375f);
    EXPECT_FLOAT_EQ(Feature::sends(sp(), c.beatSeconds).delayTime, c.seconds);
}

// The time is the beat times the division's share, held between 0.04 and 1.5 s. A dotted sixteenth
// at 120 BPM is 0.125 times 1.5, or 0.1875 s; a sixteenth of a 0.1 s beat would be 0.025 s and is
// raised to 0.04.
INSTANTIATE_TEST_SUITE_P(Modulation, SyncedDelay,
                         ::testing::Values(DelayTimeCase{0, 0, 0.25f, 0.375f},      // free
                                           DelayTimeCase{1, 0, 0.25f, 0.0625f},     // 1/16 at 240 BPM
                                           DelayTimeCase{1, 5, 2.0f, 1.5f},         // 1/4 at 30 BPM, held
                                           DelayTimeCase{1, 5, 1.5f, 1.5f},         // 1/4 at 40 BPM
                                           DelayTimeCase{1, 3, 0.5f, 0.25f},        // 1/8 at 120 BPM
                                           DelayTimeCase{1, 2, 0.5f, 0.5f / 3.0f},  // 1/8 T
                                           DelayTimeCase{1, 1, 0.5f, 0.1875f},      // 1/16 D
                                           DelayTimeCase{1, 0, 0.1f, 0.04f}));      // held at 40 ms

TEST_F(Modulation, TheSyncedDelayGlidesToItsTimeInTheEffects) {
    setNow(P::bpm, 240.0f);
    setNow(P::delaySync, 1.0f);
    setNow(P::delayDivision, 0.0f);
    // Ten seconds of frames give the glide time to settle on a sixteenth at 240 BPM, 0.0625 s or
    // 3000 samples.
    rig.render(480000);
    // The float one-pole comes to rest where its step falls below half a unit in the last
    // place: about 4 samples short of 3000.
    EXPECT_NEAR(Feature::effects(sp()).delaySamples, 0.0625f * sr, 4.1f);
}

TEST_F(Modulation, TheBeatComesFromTheTempoOrTheMeasuredPulses) {
    setNow(P::bpm, 100.0f);
    EXPECT_EQ(Feature::beatLength(sp()), 0.6f);
    Feature::samplesPerClockPulse(sp()) = 1000.0;
    EXPECT_EQ(Feature::beatLength(sp()), 0.6f);  // still the internal clock
    // Selecting the external clock clears the pulse length, so the beat falls back to the tempo
    // until one is measured. That is why the pulse length is written again below.
    setNow(P::clockSource, 1.0f);                // which resets the measurement
    EXPECT_EQ(Feature::beatLength(sp()), 0.6f);
    Feature::samplesPerClockPulse(sp()) = 1000.0;
    EXPECT_EQ(Feature::beatLength(sp()), 0.5f);  // 24 pulses of 1000 frames
}

// ---------------------------------------------------------------- duck

TEST_F(Modulation, DuckStartsEachBeatAtOneMinusDepthAndRecoversBySixtyTwoPercent) {
    setNow(P::duckDepth, 1.0f);
    Feature::duckPhase(sp()) = 0.0f;
    std::vector<float> gains;
    for (int n = 0; n < 48000; ++n) gains.push_back(Feature::duckGain(sp(), 0.5f));  // two beats
    EXPECT_EQ(gains[0], 0.0f);
    // Recovery takes 0.62 of the 24000-frame beat, 14880 frames. At frame 7440 half of it remains,
    // and the dip is the square of that: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(gains[7440], 0.75f, 1e-3f);  // a quarter of the way down at half the recovery
    for (int n = 1; n < 24000; ++n)
        ASSERT_GE(gains[static_cast<std::size_t>(n)], gains[static_cast<std::size_t>(n) - 1]);
    // The phase is a float sum of 1 / 24000 steps, so the next beat begins within a few frames
    // of 24000 (the float sum gains about two frames a beat).
    std::size_t next = 14881;
    while (next < gains.size() && gains[next] == 1.0f) ++next;
    EXPECT_NEAR(static_cast<double>(next), 24000.0, 4.0);
    EXPECT_LT(gains[next], 1e-3f);
    for (std::size_t n = 14881; n < next; ++n) ASSERT_EQ(gains[n], 1.0f) << n;

    setNow(P::duckDepth, 0.5f);
    Feature::duckPhase(sp()) = 0.0f;
    EXPECT_EQ(Feature::duckGain(sp(), 0.5f), 0.5f);
    setNow(P::duckDepth, 0.0f);
    // Exactly 1, not merely close, so that depth 0 leaves the signal's bits unchanged over a whole
    // beat.
    for (int n = 0; n < 24000; ++n) ASSERT_EQ(Feature::duckGain(sp(), 0.5f), 1.0f);
}

// The duck is the last stage before the DC blocker: with it, the frame reaching the blocker is
// the same frame without it times the gain of the beat's parabola.
TEST(Duck, ScalesTheFrameOnTheBeatThroughTheProcessor) {
    EngineRig ducked;
    EngineRig plain;
    for (EngineRig* rig : {&ducked, &plain}) {
        Feature::setNow(rig->sp(), P::bpm, 120.0f);
        Feature::setNow(rig->sp(), P::duckDepth, rig == &ducked ? 1.0f : 0.0f);
        Feature::setNow(rig->sp(), P::sequencerOn, 1.0f);  // the beat starts on the next frame
    }
    // This loop repeats the duck's float arithmetic, reading the gain before advancing the phase.
    // A mathematically equal but differently rounded form, such as computing the phase from n,
    // would break the exact comparison.
    float phase = 0.0f;
    std::vector<float> gains;
    for (int n = 0; n < 30000; ++n) {
        const float c = 1.0f - std::min(phase / 0.62f, 1.0f);
        const float gain = 1.0f - c * c;
        phase += 1.0f / std::max(0.5f * sr, 1.0f);
        if (phase >= 1.0f) phase -= 1.0f;
        for (EngineRig* rig : {&ducked, &plain}) rig->render(1);
        ASSERT_EQ(Feature::dcInputLeft(ducked.sp()), Feature::dcInputLeft(plain.sp()) * gain) << n;
        ASSERT_EQ(Feature::dcInputRight(ducked.sp()), Feature::dcInputRight(plain.sp()) * gain) << n;
        gains.push_back(gain);
    }
    EXPECT_EQ(gains[0], 0.0f);
    EXPECT_EQ(gains[16000], 1.0f);
    // The window of ten frames either side of 24000 allows for the rounding that builds up in the
    // summed phase.
    EXPECT_LT(*std::min_element(gains.begin() + 23990, gains.begin() + 24010), 1e-3f);  // the next beat
    // If both rigs were silent, the comparisons above would hold trivially as 0 equals 0.
    EXPECT_GT(synth_telemetry_voices(ducked.sp().bridge()), 0);                         // the sequencer played
}

// ---------------------------------------------------------------- the effects at mix 0

struct MixCase {
    const char* name;
    Parameter parameter;
    float value;
};

// With every mix at 0 (and the space macro at its middle) the frame reaching the DC blocker is
// the voice sum, bit for bit, however the effects are set; raising any one mix changes it.
TEST(EffectsAtMixZero, PassTheVoiceSumBitForBitThroughTheProcessor) {
    // The first row names master as a marker: it raises no effect, and the check after the loop
    // uses it to pick the one row that must match exactly.
    const MixCase raised[] = {{"none", P::master, 0.65f},         {"chorus", P::chorusMix, 0.5f},
                              {"delay", P::delayMix, 0.5f},       {"room", P::roomMix, 0.5f},
                              {"ensemble", P::ensembleMix, 0.5f}, {"duck", P::duckDepth, 0.5f},
                              {"space", P::macroSpace, 1.0f}};
    for (const MixCase& c : raised) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        SynthProcessor& sp = rig.sp();
        // Apart from the mixes, the effects are set strongly, so that anything leaking through at
        // mix 0 would show. A delay of 0.04 s is 1920 frames, so echoes arrive well within the
        // 12000 rendered.
        const std::pair<Parameter, float> settings[] = {
            {P::chorusMix, 0.0f},  {P::delayMix, 0.0f},    {P::roomMix, 0.0f},        {P::ensembleMix, 0.0f},
            {P::duckDepth, 0.0f},  {P::roomSize, 1.0f},    {P::delayFeedback, 0.85f}, {P::delayTime, 0.04f},
            {P::chorusRate, 5.0f}, {P::chorusDepth, 1.0f}, {P::unisonCount, 3.0f},    {P::osc3Level, 0.5f}};
        for (const auto& [p, v] : settings) Feature::setNow(sp, p, v);
        Feature::setNow(sp, c.parameter, c.value);
        Feature::effects(sp).delaySamples = 0.04f * 48000.0f;  // the delay line's time already glided
        rig.render(1, {noteOn(0, 48, 1.0f), noteOn(0, 55, 0.7f), noteOn(0, 62, 0.9f), noteOn(0, 67, 0.5f)});
        int differing = 0;
        for (int n = 0; n < 12000; ++n) {
            if (n == 6000)
                rig.render(1, {noteOff(0, 55)});
            else
                rig.render(1);
            // Float addition depends on order, so the voices are summed one by one from the first
            // to match the engine's sum to the bit. Rendering single frames keeps lastL and lastR
            // on the same frame as the blocker's input.
            float left = 0.0f, right = 0.0f;
            for (int v = 0; v < SynthProcessor::voiceCount; ++v) {
                left += rig.voice(v).lastL;
                right += rig.voice(v).lastR;
            }
            const bool same = std::bit_cast<uint32_t>(Feature::dcInputLeft(sp)) == std::bit_cast<uint32_t>(left) &&
                              std::bit_cast<uint32_t>(Feature::dcInputRight(sp)) == std::bit_cast<uint32_t>(right);
            differing += same ? 0 : 1;
        }
        if (c.parameter == P::master) {
            EXPECT_EQ(differing, 0);
        } else {
            // Asking for over 1000 of the 12000 frames means that a few stray rounding differences
            // do not count as an audible effect.
            EXPECT_GT(differing, 1000);
        }
    }
}

}  // namespace
}  // namespace nolve
