/*
 * Drives the step sequencer, the external clock and the motion lane frame by frame and checks on
 * which exact frame steps, notes, releases and retunes fall. The tests send commands through one
 * Timeline, which counts frames in now and collects the note starts, releases and retunes it sees.
 * Applying commands renders one frame, the one the commands act on, while setNow changes a value
 * without moving time, so many run lengths here are one frame short or one over. The external
 * clock and motion lane fixtures build on the plain sequencer fixture and its cleared steps. Some
 * tests also write the processor's internal state through Feature to reach a situation directly.
 * Frame counts assume 48000 frames a second, so a sixteenth at 120 BPM is 6000 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/FeatureRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

// A processor at 120 BPM whose 16 steps are all disabled, plain (probability 1, one ratchet,
// no delay, no articulation) and at offset 0 from the root (48).
class Sequencer : public ::testing::Test {
protected:
    void SetUp() override {
        tl.setNow(P::bpm, 120.0f);
        std::vector<RenderCommand> clear;
        for (int i = 0; i < 16; ++i) {
            clear.push_back(sequenceStep(i, 0.0f, 0.8f, 0.5f, false));
            clear.push_back(stepTiming(i, 1.0f, 1.0f, 0.0f));
            clear.push_back(articulation(i, 0));
        }
        // This renders a frame, so now is past 0 when a test body begins. Frames are therefore
        // compared with a recorded starting frame, not with absolute numbers.
        tl.apply(clear);
    }

    // The frame of the first step: the sequencer starts on the frame it is switched on.
    int64_t start() {
        // Read before the command is applied, because applying it renders the frame and moves now
        // one on. After start() the first step has already been played, and running 5999 more
        // frames stops just short of the second.
        const int64_t at = tl.now;
        tl.apply({parameter(0, P::sequencerOn, 1.0f)});
        return at;
    }

    // Renders `frames` frames and returns the frames on which the clock stepped.
    std::vector<int64_t> stepFrames(int64_t frames) {
        std::vector<int64_t> out;
        // Rendering a single frame at a time ties a change of the tick count to one frame. By the
        // time the change is seen now has moved past that frame, hence the minus 1.
        for (int64_t k = 0; k < frames; ++k) {
            const int64_t before = Feature::tickCount(tl.sp());
            tl.run(1);
            if (Feature::tickCount(tl.sp()) != before) out.push_back(tl.now - 1);
        }
        return out;
    }

    Timeline tl;
};

// The gaps follow from the tempo: a beat is 48000 * 60 / bpm frames, and divisions 0, 1 and 2 give
// a half, a quarter and an eighth of it. Swing lengthens every other step by its fraction and
// shortens the next by as much: 3000 frames with swing 0.25 become 3750 and 2250, so a pair keeps
// its total.
struct LengthCase {
    float bpm;
    float division;
    float swing;
    std::vector<int64_t> gaps;  // frames between successive steps
};

class StepLength : public Sequencer, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StepLength, StepsFollowTempoDivisionAndSwing) {
    const LengthCase& c = GetParam();
    tl.setNow(P::bpm, c.bpm);
    tl.setNow(P::division, c.division);
    tl.setNow(P::swing, c.swing);
    const int64_t first = tl.now;
    tl.setNow(P::sequencerOn, 1.0f);
    int64_t total = 0;
    for (int64_t gap : c.gaps) total += gap;
    // The step that closes the last gap falls on the frame after the summed gaps, so one more
    // frame is needed: three gaps of 6000 put the fourth step on frame 18000, which is the 18001st
    // frame rendered.
    const std::vector<int64_t> frames = stepFrames(total + 1);
    ASSERT_EQ(frames.size(), c.gaps.size() + 1);
    EXPECT_EQ(frames[0], first);  // the first step falls on the first frame, with the long swing
    for (std::size_t i = 0; i < c.gaps.size(); ++i) EXPECT_EQ(frames[i + 1] - frames[i], c.gaps[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Sequencer, StepLength,
                         ::testing::Values(LengthCase{120.0f, 1.0f, 0.0f, {6000, 6000, 6000}},
                                           LengthCase{120.0f, 1.0f, 0.5f, {9000, 3000, 9000, 3000}},
                                           LengthCase{120.0f, 0.0f, 0.0f, {12000, 12000}},
                                           LengthCase{120.0f, 2.0f, 0.0f, {3000, 3000}},
                                           LengthCase{120.0f, 2.0f, 0.25f, {3750, 2250, 3750}},
                                           LengthCase{90.0f, 1.0f, 0.0f, {8000, 8000}},
                                           LengthCase{240.0f, 2.0f, 0.0f, {1500, 1500}}));

TEST_F(Sequencer, FractionalStepLengthsDoNotDrift) {
    tl.setNow(P::bpm, 112.0f);  // 6428.57... frames a sixteenth
    tl.setNow(P::sequencerOn, 1.0f);
    const double length = 48000.0 * 60.0 / 112.0 / 4.0;
    const std::vector<int64_t> frames = stepFrames(60 * 6429);
    // The 385740 frames rendered hold 61 steps, as step 60 is due at 385714.29. That is long
    // enough for a rounding error repeated at every step to add up.
    ASSERT_GE(frames.size(), 60u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const double ideal = static_cast<double>(k) * length;
        const double late = static_cast<double>(frames[k] - frames[0]) - ideal;
        // A step falls on the first whole frame at or after its ideal time. Step 1 is due at
        // 6428.57 and comes at 6429, 0.43 late. If the rounded length 6429 were added each time,
        // step 3 would already be 1.29 late and break the upper bound.
        EXPECT_GE(late, 0.0) << k;
        EXPECT_LT(late, 1.0) << k;
    }
}

TEST_F(Sequencer, LengthSetsTheStepsPlayedAndALowerLengthWrapsAtOnce) {
    tl.setNow(P::sequenceLength, 4.0f);
    start();
    std::vector<int64_t> indices{Feature::stepIndex(tl.sp())};
    for (int i = 0; i < 5; ++i) {
        // Step 0 was rendered by start(), so 6000 further frames take in exactly one more step
        // each time round.
        tl.run(6000);
        indices.push_back(Feature::stepIndex(tl.sp()));
        EXPECT_EQ(synth_telemetry_step(tl.sp().bridge()), indices.back());
    }
    EXPECT_EQ(indices, (std::vector<int64_t>{0, 1, 2, 3, 0, 1}));

    tl.setNow(P::sequenceLength, 16.0f);
    // Puts the position beyond the length about to be set. The next step must bring it into range
    // by the modulo, so it lands on 3 and neither runs on to 11 nor goes back to 0.
    Feature::stepIndex(tl.sp()) = 10;
    tl.apply({parameter(0, P::sequenceLength, 4.0f)});
    tl.run(6000);
    EXPECT_EQ(Feature::stepIndex(tl.sp()), 3);  // (10 + 1) mod 4
}

// The delay is a fraction of the step, and the ratchets share what is left of it evenly. With 4
// ratchets and a delay of 0.25 the first note comes at 1500, the other 4500 frames give a spacing
// of 1125, and the gate is a fraction of that spacing, not of the step.
struct RatchetCase {
    float ratchets;
    float delay;
    float gate;
    std::vector<int64_t> offsets;  // note starts after the step
    int64_t gateFrames;
};

class Ratchets : public Sequencer, public ::testing::WithParamInterface<RatchetCase> {};

TEST_P(Ratchets, NotesFollowTheDelayAtEvenSpacingWithGatesOfTheirSpacing) {
    const RatchetCase& c = GetParam();
    tl.apply({sequenceStep(0, 0.0f, 0.8f, c.gate, true), stepTiming(0, 1.0f, c.ratchets, c.delay)});
    const int64_t step = start();
    // Reaches the start of the next step, which is disabled, so even the latest release is
    // collected: a note at 4875 with a gate of 1125 lets go on frame 5999.
    tl.run(6000);
    ASSERT_EQ(tl.starts.size(), c.offsets.size());
    ASSERT_EQ(tl.releases.size(), c.offsets.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
        EXPECT_EQ(tl.starts[i].frame - step, c.offsets[i]) << i;
        EXPECT_EQ(tl.starts[i].gate, c.gateFrames) << i;
        EXPECT_EQ(tl.starts[i].origin, NoteOrigin::sequencer);
        EXPECT_EQ(tl.starts[i].note, 48);
        // The voice lets the note go in the last sample of its gate.
        EXPECT_EQ(tl.releases[i].frame - tl.starts[i].frame, c.gateFrames - 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequencer, Ratchets,
                         ::testing::Values(RatchetCase{3.0f, 0.5f, 0.65f, {3000, 4000, 5000}, 650},
                                           RatchetCase{1.0f, 0.0f, 0.5f, {0}, 3000},
                                           RatchetCase{2.0f, 0.0f, 0.05f, {0, 3000}, 150},
                                           RatchetCase{4.0f, 0.25f, 1.0f, {1500, 2625, 3750, 4875}, 1125}));

TEST_F(Sequencer, ATiedNoteHoldsIntoTheNextStep) {
    tl.apply({sequenceStep(0, 0.0f, 0.8f, 0.65f, true), articulation(0, 1)});
    const int64_t step = start();
    tl.run(12000);
    ASSERT_EQ(tl.starts.size(), 1u);
    // The tie adds a whole step to the gate: 6000 + 0.65 * 6000. Step 1 is disabled and does not
    // take the note over, so the gate runs out by itself.
    EXPECT_EQ(tl.starts[0].gate, 9900);  // 1.65 steps
    ASSERT_EQ(tl.releases.size(), 1u);
    EXPECT_EQ(tl.releases[0].frame - step, 9899);

    // A tie over several ratchets is no tie.
    tl.apply(
        {parameter(0, P::sequencerOn, 0.0f), sequenceStep(0, 0.0f, 0.8f, 0.5f, true), stepTiming(0, 1.0f, 2.0f, 0.0f)});
    tl.starts.clear();
    // Switching off and on again begins the sequence at step 0, whatever step it had reached. The
    // tie set earlier on step 0 is still in place here, with two ratchets now beside it.
    start();
    tl.run(100);
    ASSERT_EQ(tl.starts.size(), 1u);
    EXPECT_EQ(tl.starts[0].gate, 1500);  // half the 3000-frame spacing
    EXPECT_FALSE(Feature::sequenceTiePending(tl.sp()));
}

struct TieCase {
    bool slide;
};

class TiedInto : public Sequencer, public ::testing::WithParamInterface<TieCase> {};

TEST_P(TiedInto, TheNextStepRetunesTheVoiceGlidingOnlyWithSlide) {
    const bool slide = GetParam().slide;
    // The articulation number is a sum of flags: 1 ties into the next step, 2 slides and 4
    // accents, so 6 is a slide with an accent. The value after it is the cutoff lock, which both
    // cases set to 1.
    tl.apply({sequenceStep(0, 0.0f, 0.8f, 0.65f, true), articulation(0, 1), sequenceStep(1, 7.0f, 0.4f, 0.5f, true),
              articulation(1, slide ? 6 : 0, 1.0f)});
    const int64_t step = start();
    tl.run(5999);
    const Envelope::Stage before = tl.voice(0).amp.stage;
    // The attack must be over before the tied step arrives. Otherwise an unchanged stage
    // afterwards would not show that the envelope was left to run on.
    ASSERT_NE(before, Envelope::Stage::attack);
    tl.run(1);

    ASSERT_EQ(tl.starts.size(), 1u);  // no new note
    ASSERT_EQ(tl.retunes.size(), 1u);
    const NoteRetune& retune = tl.retunes[0];
    EXPECT_EQ(retune.frame - step, 6000);
    EXPECT_EQ(retune.voice, 0);
    EXPECT_EQ(retune.note, 55);
    Voice& voice = tl.voice(0);
    EXPECT_EQ(voice.amp.stage, before);  // no new attack
    EXPECT_EQ(voice.crossfade, 0);
    EXPECT_EQ(voice.velocity, 0.4f);
    EXPECT_EQ(voice.gateRemaining, 3000 - 1);  // the new step's gate, one sample into it
    EXPECT_EQ(voice.stepAccent, slide);
    EXPECT_EQ(voice.stepCutoff, 1.0f);
    if (slide) {
        EXPECT_EQ(retune.glide, 0.075f);
        // The glide moves in strides of 16 frames towards the target with a time constant of 0.075
        // s, or 3600 frames. The first stride covers about 0.44 % of the 7 semitones, so the pitch
        // recorded with the retune is about 48.03.
        const float coefficient = 1.0f - std::exp(-16.0f / (0.075f * 48000.0f));
        EXPECT_FLOAT_EQ(retune.pitch, 48.0f + 7.0f * coefficient);
        // After 12000 frames, 3.33 time constants, about 0.25 of the 7 semitones is left, which
        // puts the pitch near 54.75. The step's gate ends after 3000 frames, so the glide has to
        // carry on through the release.
        tl.run(48000 / 4);  // more than three time constants later
        EXPECT_GT(voice.pitch, 54.6f);
    } else {
        EXPECT_EQ(retune.glide, 0.0f);
        EXPECT_EQ(retune.pitch, 55.0f);  // a jump
    }
}

INSTANTIATE_TEST_SUITE_P(Sequencer, TiedInto, ::testing::Values(TieCase{false}, TieCase{true}),
                         [](const auto& row) { return row.param.slide ? "slide" : "jump"; });

TEST_F(Sequencer, ASlideAfterAReleasedNoteStartsAFreshOne) {
    tl.apply({sequenceStep(0, 0.0f, 0.8f, 0.5f, true), sequenceStep(1, 5.0f, 0.8f, 0.5f, true), articulation(1, 2)});
    start();
    tl.run(6001);
    // Step 0 is not tied and lets go after 3000 frames, so at frame 6000 there is no held note to
    // slide from. The slide flag then has no effect: a second note starts, with no glide.
    ASSERT_EQ(tl.starts.size(), 2u);
    EXPECT_TRUE(tl.retunes.empty());
    EXPECT_EQ(tl.voice(tl.starts[1].voice).sequenceGlide, 0.0f);
}

TEST_F(Sequencer, StepProbabilityDrawsFromItsOwnGeneratorOnlyForStepsLeftToChance) {
    for (int i = 0; i < 16; ++i) {
        tl.apply({sequenceStep(i, 0.0f, 0.8f, 0.05f, true), stepTiming(i, 0.5f, 1.0f, 0.0f)});
    }
    const int64_t first = start();
    // Together with the frame rendered by start() this is exactly 64 steps. One frame more would
    // play a 65th step, which would draw once more than the model.
    tl.run(64 * 6000 - 1);
    NoiseGenerator model{NoiseGenerator::defaultSeed};
    std::vector<int64_t> expected;
    for (int64_t k = 0; k < 64; ++k) {
        // The noise value is moved from -1..1 to 0..1 and the step plays when its probability is
        // strictly greater. A probability of 0 can therefore not win, even against a draw of 0.
        // The model draws once for every step, in step order.
        if (0.5f > (model.next() + 1.0f) / 2.0f) expected.push_back(first + k * 6000);
    }
    const std::vector<int64_t> played = tl.startFrames();
    EXPECT_EQ(played, expected);  // the same chances for every new processor
    EXPECT_GT(played.size(), 20u);
    EXPECT_LT(played.size(), 44u);

    // Certain steps and disabled steps leave the generator alone; an enabled step of
    // probability 0 draws (and never plays).
    tl.apply({parameter(0, P::sequencerOn, 0.0f)});
    for (int i = 0; i < 16; ++i) {
        // Three kinds of step take turns: enabled and certain, enabled with probability 0, and
        // disabled with probability 0.5.
        const float probability = i % 3 == 0 ? 1.0f : (i % 3 == 1 ? 0.0f : 0.5f);
        tl.apply({sequenceStep(i, 0.0f, 0.8f, 0.05f, i % 3 != 2), stepTiming(i, probability, 1.0f, 0.0f)});
    }
    // A copy of the state before the run, moved on by hand by the five draws expected. Comparing
    // whole generator states catches an extra or a missing draw even where it would not change
    // which notes play.
    NoiseGenerator after = Feature::sequenceNoise(tl.sp());
    for (int i = 1; i < 16; i += 3) after.next();  // steps 1, 4, 7, 10, 13
    tl.starts.clear();
    start();
    tl.run(16 * 6000 - 1);
    EXPECT_EQ(Feature::sequenceNoise(tl.sp()), after);
    EXPECT_EQ(tl.starts.size(), 6u);  // steps 0, 3, 6, 9, 12, 15
}

TEST_F(Sequencer, StepNotesAreBuiltOnTheRootAndMovedOntoTheScale) {
    struct Case {
        float root;
        float offset;
        float scale;
        int note;
    };
    // The note is root plus offset, then moved onto the scale: 48 + 6 = 54 goes down to 53 on
    // scale 1, and 49 goes down to 48. Scale 0 leaves the note as it is, as with 60 + 13 = 73.
    const Case cases[] = {{48, 1, 1, 48},  {48, 6, 1, 53},   {60, 13, 0, 73},
                          {72, 24, 0, 96}, {36, -24, 0, 12}, {48, 1, 3, 48}};
    for (const Case& c : cases) {
        tl.apply({parameter(0, P::sequencerOn, 0.0f), parameter(0, P::sequenceRoot, c.root),
                  parameter(0, P::sequenceScale, c.scale), sequenceStep(0, c.offset, 0.3f, 0.5f, true)});
        tl.starts.clear();
        // Step 0 plays on the very frame of the switch, so its note is there without running
        // further. Each case switches the sequencer off first to get this fresh first step.
        start();
        ASSERT_EQ(tl.starts.size(), 1u);
        EXPECT_EQ(tl.starts[0].note, c.note) << c.root << " " << c.offset << " " << c.scale;
        EXPECT_EQ(tl.starts[0].velocity, 0.3f);
    }
}

TEST_F(Sequencer, AccentAndCutoffLockGoToTheVoiceTheStepStarted) {
    // Swing makes step 0 long (9000 frames) and its tie holds the note for 14850 frames, so the
    // same note of step 2, at 12000 frames, starts while the older voice still holds it.
    tl.setNow(P::swing, 0.5f);
    tl.apply({sequenceStep(0, 0.0f, 0.8f, 0.65f, true), articulation(0, 1), sequenceStep(2, 0.0f, 0.8f, 0.5f, true),
              articulation(2, 4, 1.5f)});
    start();
    tl.run(12001);
    ASSERT_EQ(tl.starts.size(), 2u);
    const NoteStart& older = tl.starts[0];
    const NoteStart& newer = tl.starts[1];
    // Both notes are 48, so the note number cannot tell them apart. The accent and cutoff lock
    // have to be tied to the voice that the step started; a search by note could mark the older
    // one.
    ASSERT_NE(older.voice, newer.voice);
    EXPECT_TRUE(tl.voice(older.voice).active);
    EXPECT_FALSE(tl.voice(older.voice).released);
    EXPECT_EQ(tl.voice(older.voice).note, tl.voice(newer.voice).note);
    EXPECT_TRUE(newer.accent);
    EXPECT_EQ(newer.cutoffLock, 1.5f);
    EXPECT_FALSE(tl.voice(older.voice).stepAccent);
    EXPECT_EQ(tl.voice(older.voice).stepCutoff, 0.0f);
}

// Switching the arpeggiator on or off restarts the clock under a running sequencer: at 120 BPM
// in sixteenths the switch's frame is a step and the next falls 6000 frames later, not on the old
// grid.
TEST_F(Sequencer, SwitchingTheArpeggiatorRestartsTheStepGrid) {
    tl.apply({sequenceStep(0, 0.0f, 0.8f, 0.5f, true)});
    const int64_t first = start();
    for (const auto& [at, arp] : {std::pair<int64_t, float>{3000, 1.0f}, std::pair<int64_t, float>{10000, 0.0f}}) {
        // Renders up to, but not including, the frame of the switch. For the switch at 3000 this
        // is 2999 frames, as start() has already rendered the first.
        const std::vector<int64_t> before = stepFrames(first + at - tl.now);
        EXPECT_TRUE(before.empty() || before.back() < first + at);
        const int64_t ticks = Feature::tickCount(tl.sp());
        tl.apply({parameter(0, P::arpOn, arp)});
        EXPECT_EQ(Feature::tickCount(tl.sp()), ticks + 1) << "no step on the switch at " << at;
        // The range also covers the next point of the old grid, first + 6000 after the first
        // switch and first + 15000 after the second. A clock that kept its old grid would add that
        // frame to the list.
        EXPECT_EQ(stepFrames(6001), (std::vector<int64_t>{first + at + 6000})) << at;
    }
}

// ---------------------------------------------------------------- external clock

class ExternalClock : public Sequencer {
protected:
    void SetUp() override {
        // Must come first: it disables all steps, and would undo the enabling of step 0 if it ran
        // later.
        Sequencer::SetUp();
        tl.apply({parameter(0, P::clockSource, 1.0f), sequenceStep(0, 0.0f, 0.8f, 0.5f, true)});
    }
    // Sends `count` pulses `interval` frames apart, the first on the current frame, and returns
    // the frames of the clock steps they gave.
    std::vector<int64_t> pulses(int count, int64_t interval) {
        std::vector<int64_t> out;
        for (int n = 0; n < count; ++n) {
            const int64_t before = Feature::tickCount(tl.sp());
            // Returns the frame it began on, which is the frame of the pulse. That frame counts
            // towards the interval, so interval - 1 frames follow.
            const int64_t at = tl.run(1, {clockPulse()});
            if (Feature::tickCount(tl.sp()) != before) out.push_back(at);
            tl.run(interval - 1);
        }
        return out;
    }
};

class PulsesPerStep : public ExternalClock, public ::testing::WithParamInterface<std::pair<float, int>> {};

TEST_P(PulsesPerStep, AStepFallsOnTheFirstPulseAndThenEveryFewPulses) {
    const auto [division, perStep] = GetParam();
    tl.apply({parameter(0, P::division, division), parameter(0, P::sequencerOn, 1.0f)});
    // Longer than the longest internal step of the three cases, 12000 frames, so an internal clock
    // that was still running would have stepped by now.
    tl.run(20000);
    EXPECT_EQ(Feature::tickCount(tl.sp()), 0);  // the internal clock stands still
    const int64_t first = tl.now;
    // At 24 pulses a beat the divisions take 12, 6 and 3 pulses. The count is one over three full
    // steps, so the last pulse brings the fourth step.
    const std::vector<int64_t> steps = pulses(3 * perStep + 1, 100);
    ASSERT_EQ(steps.size(), 4u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i] - first, static_cast<int64_t>(i) * perStep * 100) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ExternalClock, PulsesPerStep,
                         ::testing::Values(std::pair{0.0f, 12}, std::pair{1.0f, 6}, std::pair{2.0f, 3}));

TEST_F(ExternalClock, StepLengthsComeFromTheSmoothedPulseInterval) {
    tl.setNow(P::swing, 0.5f);  // no swing on the external clock
    tl.apply({parameter(0, P::sequencerOn, 1.0f)});
    for (int i = 1; i < 16; ++i) tl.apply({sequenceStep(i, 0.0f, 0.8f, 0.5f, true)});
    // Thirteen pulses give steps on pulses 0, 6 and 12. The first comes before an interval can be
    // measured and falls back on the internal tempo for its gate.
    pulses(13, 500);
    ASSERT_EQ(tl.starts.size(), 3u);
    EXPECT_EQ(tl.starts[0].gate, 3000);  // nothing measured yet: half the internal 6000
    EXPECT_EQ(tl.starts[1].gate, 1500);  // half of 6 × 500, unswung
    EXPECT_EQ(tl.starts[2].gate, 1500);
    // The first interval measured is taken as it is; smoothing applies once there is an earlier
    // value to blend with.
    EXPECT_EQ(Feature::samplesPerClockPulse(tl.sp()), 500.0);
    EXPECT_FLOAT_EQ(Feature::beatLength(tl.sp()), 0.25f);  // 24 pulses of 500 frames

    Feature::samplesPerClockPulse(tl.sp()) = 1000.0;
    // Makes the coming pulse arrive 2000 frames after the last one. The new interval weighs 0.15
    // and the old one 0.85, which gives 1150.
    Feature::lastClockSample(tl.sp()) = Feature::sampleCounter(tl.sp()) - 2000;
    tl.apply({clockPulse()});
    EXPECT_DOUBLE_EQ(Feature::samplesPerClockPulse(tl.sp()), 0.15 * 2000.0 + 0.85 * 1000.0);
}

TEST_F(ExternalClock, APauseOfTwoSecondsOrMoreIsNoInterval) {
    tl.apply({clockPulse()});
    tl.run(999);
    tl.apply({clockPulse()});
    ASSERT_EQ(Feature::samplesPerClockPulse(tl.sp()), 1000.0);
    tl.run(95999);  // 96000 frames after the last pulse: ignored
    tl.apply({clockPulse()});
    EXPECT_EQ(Feature::samplesPerClockPulse(tl.sp()), 1000.0);
    // The ignored pulse still becomes the point to measure from. Otherwise this one would be
    // 191999 frames from the last counted pulse and would be ignored too. Measured, it gives
    // 15249.85.
    tl.run(95998);  // one frame less: measured
    tl.apply({clockPulse()});
    EXPECT_DOUBLE_EQ(Feature::samplesPerClockPulse(tl.sp()), 0.15 * 95999.0 + 0.85 * 1000.0);
}

TEST_F(ExternalClock, PulsesAreIgnoredOnTheInternalClock) {
    tl.apply({parameter(0, P::clockSource, 0.0f)});
    tl.apply({clockPulse()});
    tl.run(99);
    tl.apply({clockPulse()});
    EXPECT_EQ(Feature::clockPulseCount(tl.sp()), 0);
    // A last pulse of -1 means that none has been seen, and an interval of 0 that none has been
    // measured. Frame 0 could be a real pulse, so 0 would not do for the first.
    EXPECT_EQ(Feature::lastClockSample(tl.sp()), -1);
    EXPECT_EQ(Feature::samplesPerClockPulse(tl.sp()), 0.0);
}

TEST_F(ExternalClock, TransportStartRewindsAndStopDropsThePulseTiming) {
    tl.apply({parameter(0, P::sequencerOn, 1.0f), stepTiming(0, 1.0f, 3.0f, 0.5f)});
    pulses(8, 1000);  // steps at pulses 0 and 6
    ASSERT_EQ(Feature::stepIndex(tl.sp()), 1);
    Feature::motionIndex(tl.sp()) = 5;
    Feature::duckPhase(tl.sp()) = 0.5f;

    tl.apply({event(0, CommandKind::transportStop)});
    // With the count back at 0 the next pulse brings a step at once. Had it gone on from 8, the
    // next step would have waited for pulse 12.
    EXPECT_EQ(Feature::clockPulseCount(tl.sp()), 0);
    EXPECT_EQ(Feature::lastClockSample(tl.sp()), -1);
    EXPECT_EQ(Feature::samplesPerClockPulse(tl.sp()), 1000.0);  // the measured interval stays
    EXPECT_EQ(Feature::stepIndex(tl.sp()), 1);
    EXPECT_EQ(Feature::motionIndex(tl.sp()), 5);

    // Pending ratchets go with a stop: pulse 0 again plays step 2, whose three notes are dropped.
    tl.apply({sequenceStep(2, 0.0f, 0.8f, 0.5f, true), stepTiming(2, 1.0f, 3.0f, 0.5f)});
    tl.starts.clear();
    tl.apply({clockPulse()});
    ASSERT_EQ(Feature::stepIndex(tl.sp()), 2);
    // The delay of half a step holds back even the first of the three notes, so all of them are
    // still waiting when the stop arrives. The 6000 frames run next cover the whole step at 1000
    // frames a pulse.
    ASSERT_EQ(Feature::sequenceRepeats(tl.sp()), 3);
    tl.apply({event(0, CommandKind::transportStop)});
    tl.run(6000);
    EXPECT_TRUE(tl.starts.empty());

    tl.apply({event(0, CommandKind::transportStart)});
    // Before the first step the index is -1, so that the next pulse moves it to 0. Unlike a stop,
    // a start also clears the step position and the measured interval.
    EXPECT_EQ(Feature::stepIndex(tl.sp()), -1);
    EXPECT_EQ(Feature::tickCount(tl.sp()), 0);
    EXPECT_EQ(Feature::samplesPerClockPulse(tl.sp()), 0.0);
    EXPECT_EQ(Feature::motionIndex(tl.sp()), -1);
    EXPECT_EQ(Feature::duckPhase(tl.sp()), 0.0f + 1.0f / (0.5f * 48000.0f));  // reset, then one frame on
    tl.apply({clockPulse()});
    EXPECT_EQ(Feature::stepIndex(tl.sp()), 0);
}

// ---------------------------------------------------------------- motion lane

class MotionLane : public Sequencer {
protected:
    // Step k of the lane holds k / 16 - 0.5; the commands glide, the lane reads the targets.
    std::vector<RenderCommand> lane() {
        std::vector<RenderCommand> out;
        for (int k = 0; k < 16; ++k) {
            // Relies on the sixteen motion step parameters having consecutive numbers, as the step
            // is added to the number of the first.
            out.push_back(parameter(0, Parameter(static_cast<Parameter::Case>(P::motionStep1 + k)), value(k)));
        }
        return out;
    }
    // The remainder lets a test pass a running step count: value(17) is value(1), -0.4375. All
    // sixteen values differ, so a signal read from the wrong step shows.
    static float value(int64_t k) { return static_cast<float>(k % 16) / 16.0f - 0.5f; }
};

TEST_F(MotionLane, StepsOnItsOwnDivisionFromTheUnglidedValues) {
    tl.setNow(P::motionDivision, 0.0f);  // eighths: 12000 frames
    tl.setNow(P::swing, 0.6f);           // the lane has no swing
    std::vector<RenderCommand> events = lane();
    events.push_back(parameter(0, P::motionOn, 1.0f));
    tl.apply(events);
    EXPECT_EQ(Feature::motionIndex(tl.sp()), 0);
    EXPECT_EQ(Feature::motionSignal(tl.sp()), value(0));
    // Eighteen steps go past the end of the lane, so the wrap from step 15 to step 0 is covered.
    // Looking one frame before each boundary and again on it pins the step to its exact frame.
    for (int64_t k = 1; k <= 18; ++k) {
        tl.run(11999);
        EXPECT_EQ(Feature::motionIndex(tl.sp()), (k - 1) % 16) << k;
        tl.run(1);
        EXPECT_EQ(Feature::motionIndex(tl.sp()), k % 16) << k;
        EXPECT_EQ(Feature::motionSignal(tl.sp()), value(k)) << k;
    }
    EXPECT_EQ(Feature::tickCount(tl.sp()), 0);  // no sequencer or arpeggiator needed

    // The voices read the signal as modulation source 8.
    tl.apply({parameter(0, P::mod3Source, 8.0f), parameter(0, P::mod3Destination, 0.0f),
              event(0, CommandKind::noteOn, 60, 0.8f)});
    // Set at once, because a command would glide and the depth would not yet be full when the
    // voice is read.
    tl.setNow(P::mod3Amount, 1.0f);
    tl.run(16);
    // At an amount of 1 the signal spans 12 semitones of pitch. The lane stands on step 2 here, so
    // -0.375 becomes -4.5.
    EXPECT_FLOAT_EQ(tl.voice(0).pitchMod, Feature::motionSignal(tl.sp()) * 12.0f);

    tl.apply({parameter(0, P::motionOn, 0.0f)});
    EXPECT_EQ(Feature::motionIndex(tl.sp()), -1);
    // Switched off, the lane gives 0 and does not hold its last value, so a route from it no
    // longer moves its destination.
    EXPECT_EQ(Feature::motionSignal(tl.sp()), 0.0f);
}

TEST_F(MotionLane, FollowsTheExternalClockWhenItIsSelected) {
    std::vector<RenderCommand> events = lane();
    events.push_back(parameter(0, P::motionDivision, 2.0f));  // every 3 pulses
    events.push_back(parameter(0, P::clockSource, 1.0f));
    events.push_back(parameter(0, P::motionOn, 1.0f));
    tl.apply(events);
    // Ten internal steps of this division would fit in here. The lane waits at -1 until the first
    // pulse, which brings step 0.
    tl.run(30000);
    EXPECT_EQ(Feature::motionIndex(tl.sp()), -1);  // the internal lane stands still
    std::vector<int64_t> indices;
    for (int n = 0; n < 10; ++n) {
        tl.apply({clockPulse()});
        indices.push_back(Feature::motionIndex(tl.sp()));
        tl.run(99);
    }
    EXPECT_EQ(indices, (std::vector<int64_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(Feature::motionSignal(tl.sp()), value(3));
}

}  // namespace
}  // namespace nolve
