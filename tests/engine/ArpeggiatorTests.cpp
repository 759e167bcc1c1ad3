/*
 * Plays keys through a timeline and checks the notes the arpeggiator starts: pitch, frame,
 * velocity and gate. Each test sets parameters, presses keys, runs a number of frames and reads
 * the starts collected on the timeline, or the arpeggiator's own position. One step is the unit of
 * time throughout, so expected frames are multiples of 6000 counted from the first note. The modes
 * covered are up, down, up and down, random and a programmed pattern, along with latching and
 * sharing the clock with the sequencer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/FeatureRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

// The arpeggiator at 120 BPM, sixteenths: a step every 6000 frames.
class Arpeggiator : public ::testing::Test {
protected:
    void SetUp() override {
        // A beat at 120 BPM lasts 0.5 s and a sixteenth 0.125 s, so 6000 frames to a step means
        // 48000 frames a second.
        tl.setNow(P::bpm, 120.0f);
        tl.apply({parameter(0, P::arpOn, 1.0f), parameter(0, P::polyphony, 24.0f)});
    }

    // Presses the keys together and lets `steps` steps play; returns the frame of the first.
    int64_t play(const std::vector<int>& keys, int steps, float velocity = 0.8f) {
        std::vector<RenderCommand> press;
        for (int key : keys) press.push_back(noteOn(0, key, velocity));
        const int64_t first = tl.run(1, press);
        // The single frame above already contains the first step. Three steps therefore need 1 + 2
        // * 6000 frames, which ends right on the third start and lets no fourth one in.
        tl.run(static_cast<int64_t>(steps - 1) * 6000);
        return first;
    }

    Timeline tl;
};

struct ModeCase {
    const char* name;
    float mode;
    float octaves;
    std::vector<int> keys;
    std::vector<int> notes;
};

class ArpMode : public Arpeggiator, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ArpMode, PlaysTheHeldKeysInOrderOverItsOctaves) {
    const ModeCase& c = GetParam();
    tl.apply({parameter(0, P::arpMode, c.mode), parameter(0, P::arpOctaves, c.octaves)});
    // The number of steps played is the length of the expected list, so an extra or a missing
    // start shows up as a difference in the lists.
    const int64_t first = play(c.keys, static_cast<int>(c.notes.size()));
    EXPECT_EQ(tl.startNotes(), c.notes);
    for (std::size_t i = 0; i < tl.starts.size(); ++i) {
        const NoteStart& s = tl.starts[i];
        EXPECT_EQ(s.frame - first, static_cast<int64_t>(i) * 6000) << i;
        EXPECT_EQ(s.origin, NoteOrigin::arpeggiator);
        EXPECT_EQ(s.gate, 3600);  // arpGate 0.6 of the step
        EXPECT_EQ(s.velocity, 0.8f);
    }
}

// Going up and down does not repeat the ends: 60 64 72 76 is followed by 72 64 and then 60 again,
// a round of six. Keys are sorted, whatever order they were pressed in. Notes above 127 are held
// there and keep their place, so 120 and 124 an octave up give 127 twice.
INSTANTIATE_TEST_SUITE_P(Arpeggiator, ArpMode,
                         ::testing::Values(ModeCase{"up", 0, 2, {60, 64}, {60, 64, 72, 76, 60, 64, 72, 76}},
                                           ModeCase{"down", 1, 2, {60, 64}, {76, 72, 64, 60, 76, 72, 64, 60}},
                                           ModeCase{"upDown", 2, 2, {60, 64}, {60, 64, 72, 76, 72, 64, 60, 64, 72}},
                                           ModeCase{"upDownOneNote", 2, 1, {60}, {60, 60, 60}},
                                           ModeCase{"upThreeKeys", 0, 1, {67, 60, 64}, {60, 64, 67, 60}},
                                           ModeCase{"downThreeOctaves", 1, 3, {60}, {84, 72, 60, 84}},
                                           ModeCase{"upCappedAt127", 0, 2, {120, 124}, {120, 124, 127, 127, 120}},
                                           ModeCase{
                                               "upDownFourOctaves", 2, 4, {100}, {100, 112, 124, 127, 124, 112, 100}}),
                         [](const auto& row) { return row.param.name; });

TEST_F(Arpeggiator, RandomModeDrawsEachNoteFromItsGenerator) {
    tl.apply({parameter(0, P::arpMode, 3.0f), parameter(0, P::arpOctaves, 2.0f)});
    play({60, 64}, 32);
    // A second generator with the same seed predicts the draws, so the arpeggiator must take
    // exactly one number for each note.
    NoiseGenerator model{NoiseGenerator::defaultSeed};
    const int ladder[] = {60, 64, 72, 76};
    std::vector<int> expected;
    for (int i = 0; i < 32; ++i) {
        const float u = model.next();
        // A draw from -1 to 1 is spread over four places: 0.0 gives 4 * 0.5 = 2, which is 72. A
        // draw of exactly 1 would give 4, so the index is held to 3.
        const int n = std::min(static_cast<int>(4.0f * (u + 1.0f) / 2.0f), 3);
        expected.push_back(ladder[n]);
    }
    EXPECT_EQ(tl.startNotes(), expected);
    // All four notes must occur among the 32 draws; otherwise the comparison would say little
    // about the range.
    for (int note : ladder) EXPECT_NE(std::find(expected.begin(), expected.end(), note), expected.end()) << note;
}

TEST_F(Arpeggiator, PatternStepsPickKeyOctaveLevelAndLengthAndRestWhenDisabled) {
    tl.apply({parameter(0, P::arpMode, 4.0f), parameter(0, P::arpOctaves, 2.0f),
              event(0, CommandKind::setArpStep, 0, 5.0f, 0.0f, 0.5f, 0.5f),  // rank 5 mod 2 = 1
              event(0, CommandKind::setArpStep, 1, 0.0f, 0.0f, 1.0f, 1.0f),
              event(0, CommandKind::setArpStepEnabled, 1, 0.0f),             // a rest
              event(0, CommandKind::setArpStep, 2, 0.0f, 3.0f, 1.0f, 1.0f),  // octave 3, held to 1
              event(0, CommandKind::setArpLength, 0, 3.0f)});
    const int64_t first = play({60, 64}, 4);
    ASSERT_EQ(tl.starts.size(), 3u);
    // Step 0 picks the second key, 64. Step 1 rests, step 2 plays 60 one octave up as 72, and the
    // fourth step is pattern step 0 again.
    EXPECT_EQ(tl.startNotes(), (std::vector<int>{64, 72, 64}));
    EXPECT_EQ(tl.starts[0].frame - first, 0);
    EXPECT_EQ(tl.starts[1].frame - first, 12000);  // after the rest
    EXPECT_EQ(tl.starts[2].frame - first, 18000);  // the pattern starts again after three steps
    EXPECT_EQ(tl.starts[0].velocity, 0.5f * 0.8f);
    EXPECT_EQ(tl.starts[0].gate, 1800);  // 0.5 × 0.6 of the step
    EXPECT_EQ(tl.starts[1].velocity, 0.8f);
    EXPECT_EQ(tl.starts[1].gate, 3600);
    EXPECT_EQ(Feature::arpIndex(tl.sp()), 4);  // the rest moved the pattern on too
}

TEST_F(Arpeggiator, StandsStillWithoutKeysAndStopsWhenTheyAreLetGo) {
    // This is longer than three steps, yet neither the position nor the tick count moves, so the
    // clock itself waits for a key.
    tl.run(20000);
    EXPECT_EQ(Feature::arpIndex(tl.sp()), 0);
    EXPECT_EQ(Feature::tickCount(tl.sp()), 0);
    play({60}, 3);
    EXPECT_EQ(Feature::arpIndex(tl.sp()), 3);
    tl.apply({noteOff(0, 60)});
    // Five steps' worth of time passes after the release, and neither the notes nor the position
    // advance.
    tl.run(30000);
    EXPECT_EQ(tl.starts.size(), 3u);
    EXPECT_EQ(Feature::arpIndex(tl.sp()), 3);
}

TEST_F(Arpeggiator, LatchedKeysGoOnPlayingAfterRelease) {
    tl.apply({parameter(0, P::arpLatch, 1.0f)});
    play({60, 64}, 2);
    tl.apply({noteOff(0, 60), noteOff(0, 64)});
    // Two steps were played with the keys down. The three after the release continue with 72 and
    // 76 and then wrap to 60, so letting go does not restart the order.
    tl.run(3 * 6000);
    EXPECT_EQ(tl.startNotes(), (std::vector<int>{60, 64, 72, 76, 60}));
}

TEST_F(Arpeggiator, KeysVelocitiesCarryOverToTheirNotes) {
    tl.apply({noteOn(0, 60, 0.3f), noteOn(0, 64, 0.9f)});
    // One frame short of two full steps leaves room for the starts at 0 and 6000 but not for a
    // third.
    tl.run(2 * 6000 - 1);
    ASSERT_EQ(tl.starts.size(), 2u);
    EXPECT_EQ(tl.starts[0].velocity, 0.3f);
    EXPECT_EQ(tl.starts[1].velocity, 0.9f);
}

TEST_F(Arpeggiator, RunsOnTheSequencersClockAlongsideIt) {
    std::vector<RenderCommand> steps;
    // Just the first of the 16 steps is enabled, so the sequencer sounds once a round, every 16 *
    // 6000 = 96000 frames. The run is slightly longer than one round, which gives two sequencer
    // starts.
    for (int i = 0; i < 16; ++i) steps.push_back(sequenceStep(i, 0.0f, 0.8f, 0.5f, i == 0));
    tl.apply(steps);
    tl.apply({parameter(0, P::sequencerOn, 1.0f)});
    tl.run(2999);
    tl.apply({noteOn(0, 72, 0.8f)});  // a running sequencer keeps its grid: the first note waits
    tl.run(6000 * 16);
    std::vector<int64_t> arpFrames;
    std::vector<int64_t> sequencerFrames;
    for (const NoteStart& s : tl.starts) {
        (s.origin == NoteOrigin::arpeggiator ? arpFrames : sequencerFrames).push_back(s.frame);
    }
    ASSERT_EQ(sequencerFrames.size(), 2u);
    ASSERT_FALSE(arpFrames.empty());
    // The key arrives about halfway through the first step, and its note falls on the next grid
    // line at 6000 instead of at the press.
    EXPECT_EQ(arpFrames.front() - sequencerFrames.front(), 6000);
    for (int64_t frame : arpFrames) EXPECT_EQ((frame - sequencerFrames.front()) % 6000, 0) << frame;
}

}  // namespace
}  // namespace nolve
