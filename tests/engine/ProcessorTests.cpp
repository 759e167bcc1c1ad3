/*
 * Drives a whole processor through EngineRig and checks its behaviour from outside: creation,
 * command timing, telemetry, smoothing, output and wavetable banks. Commands reach it by two
 * routes, the ring (rig.set and rig.push) and the event list handed to rig.render, and many tests
 * fix which frame or call each one takes effect in. Access reads or plants inner state where the
 * output alone would not show the result. Render calls carry state forward, so the order and
 * length of the calls within a test are part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "SynthCore/factory/FactoryArps.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

// First frame whose left output is not exactly 0, or -1.
int64_t firstSound(const std::vector<float>& samples) {
    // A negative zero equals 0 and so counts as silence, while a NaN differs from 0 and counts as
    // sound.
    const auto it = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
    return it == samples.end() ? -1 : it - samples.begin();
}

// The frame at which a voice started within a call of `frames` frames: a voice counts its
// rendered samples in its transient age during its first 85 ms.
int64_t startFrame(const Voice& voice, int64_t frames) {
    if (!voice.active) return -1;
    // With 512 frames rendered and an age of 256, the voice started at frame 256. This holds only
    // for a voice started in the latest call, since an older one has also counted the frames of
    // earlier calls.
    return frames - voice.transientAge;
}

TEST(ProcessorCreation, RefusesRatesOutsideTheRange) {
    // The first two values lie just outside the limits, and the next test loop accepts the limits
    // themselves. NaN needs its own case because every ordered comparison with it is false, so a
    // plain "too low or too high" check would let it through.
    for (float rate : {7999.0f, 384001.0f, 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(SynthProcessor::create(rate), nullptr) << rate;
    }
    for (float rate : {8000.0f, 44100.0f, 384000.0f}) {
        const auto processor = SynthProcessor::create(rate);
        ASSERT_NE(processor, nullptr) << rate;
        EXPECT_EQ(processor->sampleRate(), rate);
    }
}

TEST(ProcessorCreation, StartsWithTheInitPatchAndTheFirstFactoryPattern) {
    EngineRig rig;
    SynthProcessor& sp = rig.sp();
    for (Parameter p : Parameter::allCases()) {
        // Current and target values both equal the Init value, so a new processor has no glide
        // under way.
        EXPECT_EQ(Access::current(sp, p), p.initValue()) << p.name();
        EXPECT_EQ(Access::target(sp, p), p.initValue()) << p.name();
    }
    EXPECT_EQ(Access::step(sp, 2).note, 7);
    EXPECT_EQ(Access::step(sp, 11).note, 15);
    const ArpPattern& first = FactoryArps::all().front();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Access::arpStep(sp, i), first.steps[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Access::arpLength(sp), 16);
    EXPECT_EQ(synth_telemetry_step(sp.bridge()), -1);
    EXPECT_NE(synth_bridge_get_bank(sp.bridge()), nullptr);
    EXPECT_EQ(rig.activeVoices(), 0);
    // This is 1 - exp(-1/384): a glide covers about 63 percent of its way in 384 frames, which is
    // 8 ms at 48 kHz.
    EXPECT_NEAR(Access::smoothing(sp), 0.0026008f, 1e-7f);
}

TEST(ProcessorCreation, ExactlyTheNinetyOneContinuousParametersGlide) {
    std::set<int> expected;
    // Each pair is an inclusive run of raw parameter numbers, so {1, 5} adds five and {60, 60}
    // adds one. The size check below guards the table itself: an overlap would shrink the set
    // below 91.
    const std::pair<int, int> runs[] = {{1, 5},     {7, 11},    {13, 17},   {19, 35},   {37, 38},  {40, 45},
                                        {48, 54},   {60, 60},   {63, 63},   {66, 66},   {69, 69},  {72, 72},
                                        {76, 79},   {87, 87},   {89, 89},   {91, 91},   {93, 94},  {98, 98},
                                        {100, 100}, {104, 104}, {106, 106}, {109, 124}, {129, 138}};
    for (const auto& [from, to] : runs) {
        for (int i = from; i <= to; ++i) expected.insert(i);
    }
    ASSERT_EQ(expected.size(), 91u);
    EngineRig rig;
    const auto& rates = Access::glideRates(rig.sp());
    for (int i = 0; i < Parameter::count; ++i) {
        // The comparison works both ways: a discrete parameter that gained a glide rate fails just
        // as a continuous one that lost it does.
        EXPECT_EQ(rates[static_cast<std::size_t>(i)] > 0.0f, expected.count(i) == 1) << i;
    }
}

// Of 600 commands the first call applies numbers 0 to 511, so the target reads 611. The other 88
// stay in the ring, not in the processor's own queue, hence the queued count of 0, and the second
// call brings the target to 699.
TEST(ProcessorQueue, AppliesAtMost512RingCommandsPerCall) {
    EngineRig rig;
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(rig.set(P::cutoff, 100.0f + static_cast<float>(i)));
    rig.render(1);
    EXPECT_EQ(Access::target(rig.sp(), P::cutoff), 100.0f + 511.0f);
    EXPECT_EQ(Access::queuedCount(rig.sp()), 0);
    rig.render(1);
    EXPECT_EQ(Access::target(rig.sp(), P::cutoff), 100.0f + 599.0f);
}

// Both commands are due at frame 0 and the later one wins, so a target of 0.9 shows that the event
// was applied second.
TEST(ProcessorQueue, RingCommandsComeBeforeTheEventsOfFrameZero) {
    EngineRig rig;
    rig.set(P::master, 0.3f);
    rig.render(4, {parameter(0, P::master, 0.9f)});
    EXPECT_EQ(Access::target(rig.sp(), P::master), 0.9f);
}

// Two calls 1000 host ticks apart span 512 frames, so a command at tick t of that window belongs
// to frame t * 512 / 1000, rounded down. Tick 500 gives frame 256, and tick 900 gives 460.8, so
// 460.
class HostTimePlacement : public ::testing::Test {
protected:
    static constexpr uint64_t start = 1'000'000;
    void SetUp() override { rig.render(512, {}, start); }  // opens the window
    void renderSecond() { rig.render(512, {}, start + 1000); }
    EngineRig rig;
};

TEST_F(HostTimePlacement, ACommandInsideTheWindowLandsOnItsFrame) {
    rig.push(CommandKind::noteOn, 60, 0.9f, 0, 0, 0, start + 500);
    renderSecond();
    EXPECT_EQ(startFrame(rig.voice(0), 512), 256);
}

TEST_F(HostTimePlacement, ACommandFarBeyondTheWindowIsDueAtOnce) {
    rig.push(CommandKind::noteOn, 60, 0.9f, 0, 0, 0, start + 70000);
    renderSecond();
    EXPECT_EQ(startFrame(rig.voice(0), 512), 0);
}

// The second note's own time would give frame 51, but it is held to the frame of the command ahead
// of it. Keeping queue order matters for pairs such as a note on and its note off.
TEST_F(HostTimePlacement, ACommandNeverOvertakesOneQueuedAheadOfIt) {
    rig.push(CommandKind::noteOn, 60, 0.9f, 0, 0, 0, start + 900);  // frame 460
    rig.push(CommandKind::noteOn, 67, 0.9f, 0, 0, 0, start + 100);  // frame 51, but queued behind
    renderSecond();
    EXPECT_EQ(startFrame(rig.voice(0), 512), 460);
    EXPECT_EQ(startFrame(rig.voice(1), 512), 460);
    EXPECT_EQ(firstSound(rig.left) >= 460, true);
}

TEST_F(HostTimePlacement, ACommandDueAfterThisCallWaitsForTheNext) {
    rig.push(CommandKind::noteOn, 60, 0.9f, 0, 0, 0, start + 1500);  // beyond this window
    renderSecond();
    EXPECT_EQ(firstSound(rig.left), -1);
    // The command has left the ring and is held in the processor's queue until its window comes.
    EXPECT_EQ(Access::queuedCount(rig.sp()), 1);
    rig.render(512, {}, start + 2000);  // now 500 into the window: frame 256
    EXPECT_EQ(startFrame(rig.voice(0), 512), 256);
}

TEST(ProcessorEvents, TakeEffectAtTheirFrames) {
    EngineRig rig;
    rig.render(256, {noteOn(100, 60)});
    EXPECT_EQ(startFrame(rig.voice(0), 256), 100);
    // Only a lower bound, because a note's first samples may still be exactly 0; the voice's age
    // above gives the exact start.
    EXPECT_GE(firstSound(rig.left), 100);
}

// Events are taken in list order and not sorted, so the note for frame 3 starts at frame 5, behind
// the one listed before it.
TEST(ProcessorEvents, AnEarlierFrameBehindALaterOneWaitsForIt) {
    EngineRig rig;
    rig.render(64, {noteOn(5, 60), noteOn(3, 64)});
    EXPECT_EQ(startFrame(rig.voice(0), 64), 5);
    EXPECT_EQ(startFrame(rig.voice(1), 64), 5);
}

// In a call of 64 frames the last is 63, so an event at 64 is dropped. The second call shows that
// it was not carried over either.
TEST(ProcessorEvents, NegativeFramesApplyAtZeroAndFramesAtTheEndNever) {
    EngineRig rig;
    rig.render(64, {noteOn(-7, 60), noteOn(64, 67)});
    EXPECT_EQ(startFrame(rig.voice(0), 64), 0);
    EXPECT_EQ(rig.activeVoices(), 1);
    rig.render(64);
    EXPECT_EQ(rig.activeVoices(), 1);
    EXPECT_TRUE(rig.voice(0).active);
    EXPECT_EQ(rig.voice(0).note, 60);
}

TEST(ProcessorTelemetry, EmptyCallsWriteTelemetryAndKeepPoppedCommandsWaiting) {
    for (int64_t frames : {int64_t{0}, int64_t{-5}}) {
        SCOPED_TRACE(frames);
        EngineRig rig;
        // Leaves a nonzero peak behind, so that the zeros read later prove the empty call wrote
        // them.
        rig.render(4800, {noteOn(0, 60, 1.0f)});
        ASSERT_GT(synth_telemetry_left(rig.sp().bridge()), 0.0f);
        rig.push(CommandKind::noteOn, 64, 1.0f);
        rig.render(frames);
        EXPECT_EQ(synth_telemetry_left(rig.sp().bridge()), 0.0f);
        EXPECT_EQ(synth_telemetry_right(rig.sp().bridge()), 0.0f);
        EXPECT_EQ(synth_telemetry_voices(rig.sp().bridge()), 1);
        EXPECT_EQ(Access::queuedCount(rig.sp()), 1);
        rig.render(1);
        EXPECT_EQ(synth_telemetry_voices(rig.sp().bridge()), 2);
    }
}

TEST(ProcessorTelemetry, ReportsPeaksVoicesAndTheStepOnlyWhileTheSequencerRuns) {
    EngineRig rig;
    rig.render(2400, {noteOn(0, 48, 1.0f), noteOn(0, 55, 1.0f)});
    float peakL = 0.0f, peakR = 0.0f;
    for (std::size_t i = 0; i < rig.left.size(); ++i) {
        peakL = std::max(peakL, std::fabs(rig.left[i]));
        peakR = std::max(peakR, std::fabs(rig.right[i]));
    }
    EXPECT_EQ(synth_telemetry_left(rig.sp().bridge()), peakL);
    EXPECT_EQ(synth_telemetry_right(rig.sp().bridge()), peakR);
    EXPECT_EQ(synth_telemetry_voices(rig.sp().bridge()), 2);

    Access::stepIndex(rig.sp()) = 5;
    rig.render(1);
    EXPECT_EQ(synth_telemetry_step(rig.sp().bridge()), -1);
    rig.set(P::sequencerOn, 1.0f);
    rig.render(1);
    // Written again after the frame that turns the sequencer on, so the check does not depend on
    // what that does to the index.
    Access::stepIndex(rig.sp()) = 5;
    rig.render(1);
    EXPECT_EQ(synth_telemetry_step(rig.sp().bridge()), 5);
}

TEST(ProcessorSmoothing, ContinuousParametersGlideAndDiscreteOnesJump) {
    EngineRig rig;
    const float from = Access::current(rig.sp(), P::cutoff);
    rig.render(384, {parameter(0, P::cutoff, 12000.0f), parameter(0, P::filterType, 3.0f)});
    EXPECT_EQ(Access::target(rig.sp(), P::cutoff), 12000.0f);
    const float covered = (Access::current(rig.sp(), P::cutoff) - from) / (12000.0f - from);
    EXPECT_NEAR(covered, 1.0f - std::exp(-1.0f), 0.002f);
    EXPECT_EQ(Access::current(rig.sp(), P::filterType), 3.0f);

    // The glide comes to rest on (or next to) its target and then stays put.
    rig.render(48000);
    const float rested = Access::current(rig.sp(), P::cutoff);
    // The tolerance allows for float rounding: near 12000 neighbouring floats are about 0.001
    // apart, so steps of 0.0026 of the remaining distance can vanish some 0.2 short of the target.
    EXPECT_NEAR(rested, 12000.0f, 0.5f);
    rig.render(480);
    EXPECT_EQ(Access::current(rig.sp(), P::cutoff), rested);
}

TEST(ProcessorOutput, StaysFiniteAndWithinUnity) {
    EngineRig rig;
    std::vector<RenderCommand> loud;
    const std::pair<Parameter, float> settings[] = {
        {P::master, 1.0f},     {P::osc1Level, 1.0f},    {P::osc2Level, 1.0f},   {P::osc3Level, 1.0f},
        {P::resonance, 1.0f},  {P::drive, 1.0f},        {P::unisonCount, 7.0f}, {P::polyphony, 24.0f},
        {P::fmMix, 0.5f},      {P::transientMix, 1.0f}, {P::ringMix, 0.5f},     {P::filterType, 6.0f},
        {P::cutoff, 20000.0f}, {P::osc1Wave, 1.0f},     {P::osc2Wave, 4.0f},    {P::ampAttack, 0.001f},
    };
    for (const auto& [p, v] : settings) loud.push_back(parameter(0, p, v));
    // Notes 24 to 116 fill all 24 voices, each with seven unison parts.
    for (int n = 0; n < 24; ++n) loud.push_back(noteOn(0, 24 + 4 * n, 1.0f));
    rig.render(48000, loud);
    for (std::size_t i = 0; i < rig.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(rig.left[i]) && std::isfinite(rig.right[i])) << i;
        ASSERT_LE(std::fabs(rig.left[i]), 1.0f);
        ASSERT_LE(std::fabs(rig.right[i]), 1.0f);
    }
    EXPECT_GT(synth_telemetry_left(rig.sp().bridge()), 0.1f);
}

TEST(ProcessorOutput, ANonFiniteSampleDoesNotMuteTheInstrument) {
    EngineRig rig;
    rig.render(2400, {noteOn(0, 60, 1.0f)});
    Voice& voice = rig.voice(0);
    ASSERT_TRUE(voice.active);
    voice.transitionL = std::numeric_limits<float>::quiet_NaN();
    voice.crossfade = 8;
    rig.render(16);
    for (float v : rig.left) EXPECT_TRUE(std::isfinite(v));
    rig.render(64);
    EXPECT_TRUE(std::any_of(rig.left.begin(), rig.left.end(), [](float v) { return v != 0.0f; }));

    // Infinity is now planted in the output stage, past the voices. The affected frame must come
    // out as 0, and sound must be back by the end of the same call.
    Access::dcOutputLeft(rig.sp()) = std::numeric_limits<float>::infinity();
    rig.render(64);
    EXPECT_EQ(rig.left[0], 0.0f);
    EXPECT_TRUE(std::all_of(rig.left.begin(), rig.left.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_NE(rig.left[63], 0.0f);
}

// The voices play the same samples, bit for bit, on every instruction set the dispatch can choose.
TEST(ProcessorOutput, EveryInstructionSetPlaysTheSameSamples) {
    const std::vector<int64_t> targets = everyTarget();
    ASSERT_FALSE(targets.empty());
    std::vector<std::unique_ptr<EngineRig>> rigs;
    // One rig per instruction set, kept for all blocks, so a difference in carried state would
    // also surface in later blocks.
    for (std::size_t t = 0; t < targets.size(); ++t) rigs.push_back(std::make_unique<EngineRig>());
    std::vector<RenderCommand> start{
        parameter(0, P::polyphony, 24.0f),   parameter(0, P::unisonCount, 4.0f), parameter(0, P::osc1Mode, 1.0f),
        parameter(0, P::sync, 1.0f),         parameter(0, P::fmMix, 0.3f),       parameter(0, P::ringMix, 0.3f),
        parameter(0, P::transientMix, 0.5f), parameter(0, P::osc3Level, 0.4f),   parameter(0, P::resonance, 0.8f)};
    for (int n = 0; n < 20; ++n) start.push_back(noteOn(n, 36 + 3 * n, 0.9f));
    for (int block = 0; block < 60; ++block) {
        std::vector<RenderCommand> events = block == 0 ? start : std::vector<RenderCommand>{};
        // The type cycles through 0 to 7. In block 0 this event stands behind the note at frame 19
        // and so waits for it; later blocks apply it at frame 7.
        events.push_back(parameter(7, P::filterType, static_cast<float>(block % 8)));
        if (block % 10 == 5) events.push_back(noteOn(100, 40 + block, 1.0f));
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const TargetScope scope(targets[t]);
            // Confirms that the dispatch really switched; otherwise the rigs could run the same
            // code and agree trivially.
            ASSERT_EQ(filterLanesTarget(), targets[t]);
            rigs[t]->render(512, events);
        }
        for (std::size_t t = 1; t < targets.size(); ++t) {
            SCOPED_TRACE(hwy::TargetName(targets[t]));
            for (std::size_t i = 0; i < rigs[0]->left.size(); ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(rigs[0]->left[i]), std::bit_cast<uint32_t>(rigs[t]->left[i]))
                    << block << " " << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(rigs[0]->right[i]), std::bit_cast<uint32_t>(rigs[t]->right[i]));
            }
        }
    }
    EXPECT_GT(synth_telemetry_left(rigs[0]->sp().bridge()), 0.0f);
}

TEST(ProcessorWavetables, InstallingPublishesANewBank) {
    EngineRig rig;
    void* first = synth_bridge_get_bank(rig.sp().bridge());
    rig.sp().installWavetable(std::nullopt);
    void* second = synth_bridge_get_bank(rig.sp().bridge());
    EXPECT_NE(second, nullptr);
    // The old bank is compared by address only and never read through after the replacement.
    EXPECT_NE(second, first);
    EXPECT_EQ(static_cast<WavetableBank*>(second)->tableCount(), 4);
    rig.render(480, {parameter(0, P::osc1Mode, 1.0f), noteOn(0, 60)});
    EXPECT_NE(firstSound(rig.left), -1);
}

}  // namespace
}  // namespace nolve
