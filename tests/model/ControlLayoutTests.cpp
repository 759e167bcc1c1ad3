/*
 * Checks how a patch and an arpeggio pattern are stored in the numbered float slots of a
 * synth_controls block. The tests write through HostControlLayout or put raw floats straight into
 * slots, then compare either the raw slots or the records decoded from them. Step data lies in two
 * places, a group of seven slots per step and a later pair for articulation, so several tests also
 * check that neighbouring slots stay at zero. Out-of-range indices and short records must be
 * refused before anything is stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SynthCore/bridge/synth_controls.h"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {
namespace {

using L = HostControlLayout;

// Makes unique_ptr release the block through the bridge's own destroy function, since a block from
// synth_controls_create must not go through plain delete.
struct BlockDeleter {
    void operator()(synth_controls* b) const noexcept { synth_controls_destroy(b); }
};
using Block = std::unique_ptr<synth_controls, BlockDeleter>;

// googletest builds a new fixture for each test, so no test sees slots written by another. The
// checks that untouched slots read 0.0f depend on this.
class ControlLayout : public ::testing::Test {
protected:
    Block block{synth_controls_create()};

    float slot(uint32_t n) const { return synth_controls_get(block.get(), n); }
    void set(uint32_t n, float v) { synth_controls_set(block.get(), n, v); }

    // The fields repeat with different periods (2, 3, 4 and 5), so swapped fields or steps show up
    // as mismatches. For i = 15 this gives note 8, ratchets 1 + 15 % 4 = 4, enabled false, tie and
    // slide true.
    static SequenceStep sampleStep(int64_t i) {
        SequenceStep s;
        s.note = -7 + i;
        s.velocity = 0.25f + 0.01f * static_cast<float>(i);
        s.gate = 0.6f;
        s.enabled = i % 2 == 0;
        s.probability = 0.75f;
        s.ratchets = 1 + i % 4;
        s.delay = 0.125f;
        s.tie = i % 3 == 0;
        s.slide = i % 5 == 0;
        s.accent = true;
        s.cutoffLock = -1.5f + 0.1f * static_cast<float>(i);
        return s;
    }

    // Index 15 gives note index 15 % 8 = 7, octave 15 % 4 = 3 and enabled false, because 15 is
    // divisible by 3.
    static ArpStep sampleArpStep(int64_t i) {
        return ArpStep{i % 8, i % 4, 0.5f + 0.02f * static_cast<float>(i), 0.3f, i % 3 != 0};
    }

    static Patch samplePatch() {
        Patch p;
        p.values.resize(Parameter::count);
        // Rises by 0.5 from 1.0 to 70.5, so no two entries are equal, none is zero and each is
        // exact as a float. A shifted or skipped slot cannot go unnoticed.
        for (int32_t i = 0; i < Parameter::count; ++i) p.values[static_cast<std::size_t>(i)] = 1.0f + 0.5f * i;
        for (int64_t i = 0; i < L::stepCount; ++i) p.steps.push_back(sampleStep(i));
        return p;
    }

    static ArpPattern samplePattern() {
        ArpPattern arp;
        arp.id = "nolve.arp.test";
        arp.name = "Test";
        arp.category = "TEST";
        arp.length = 11;
        for (int64_t i = 0; i < L::stepCount; ++i) arp.steps.push_back(sampleArpStep(i));
        return arp;
    }

    // Covers the gap between the parameters and the step group, and the slots from capacity up to
    // 511.
    void expectUnusedSlotsZero() const {
        for (uint32_t n = 140; n < 160; ++n) EXPECT_EQ(slot(n), 0.0f) << "slot " << n;
        for (uint32_t n = 385; n < 512; ++n) EXPECT_EQ(slot(n), 0.0f) << "slot " << n;
    }
};

TEST_F(ControlLayout, Constants) {
    EXPECT_EQ(L::stepBase, 160);
    EXPECT_EQ(L::stepStride, 7);
    EXPECT_EQ(L::arpBase, 272);
    EXPECT_EQ(L::arpStride, 5);
    EXPECT_EQ(L::count, 352);
    EXPECT_EQ(L::articulationBase, 353);
    EXPECT_EQ(L::capacity, 385);
    // The groups tile the used slots exactly.
    EXPECT_EQ(L::stepBase + L::stepStride * L::stepCount, L::arpBase);
    // 272 + 5 * 16 = 352. Slot 352 itself holds the arpeggio length, so the articulation pairs
    // start one later, at 353, and end before 353 + 2 * 16 = 385.
    EXPECT_EQ(L::arpBase + L::arpStride * L::stepCount, L::count);
    EXPECT_EQ(L::articulationBase + 2 * L::stepCount, L::capacity);
}

// Step 15 starts at 160 + 7 * 15 = 265, and its articulation pair at 353 + 2 * 15 = 383. An error
// in either stride would be largest here.
TEST_F(ControlLayout, LastStepUsesTheLastSlotsOfItsGroups) {
    SequenceStep s = sampleStep(15);
    // Replaces the sample's note 8 with a negative one, so the sign has to survive storage as a
    // float.
    s.note = -7;
    ASSERT_TRUE(L::writeSequenceStep(block.get(), s, 15));
    EXPECT_EQ(slot(265), -7.0f);
    EXPECT_EQ(slot(266), s.velocity);
    EXPECT_EQ(slot(267), 0.6f);
    EXPECT_EQ(slot(268), 0.0f);  // step 15 is disabled
    EXPECT_EQ(slot(269), 0.75f);
    EXPECT_EQ(slot(270), 4.0f);
    EXPECT_EQ(slot(271), 0.125f);
    EXPECT_EQ(slot(383), 7.0f);  // tie (15 % 3 == 0), slide (15 % 5 == 0) and accent
    EXPECT_EQ(slot(384), s.cutoffLock);
    // Nothing else is touched.
    for (uint32_t n = 0; n < 512; ++n) {
        if ((n >= 265 && n <= 271) || n == 383 || n == 384) continue;
        EXPECT_EQ(slot(n), 0.0f) << "slot " << n;
    }
    // 272 + 5 * 15 = 347 for the first field; enabled is the last of the five, at offset 4.
    EXPECT_EQ(L::arpStepSlot(15, L::ArpField::noteIndex), 347u);
    EXPECT_EQ(L::arpStepSlot(15, L::ArpField::enabled), 351u);
}

TEST_F(ControlLayout, ArticulationFlagsEncodeTieSlideAccent) {
    SequenceStep s = sampleStep(0);
    s.tie = true;
    s.slide = false;
    s.accent = true;
    ASSERT_TRUE(L::writeSequenceStep(block.get(), s, 3));
    // Tie counts 1, slide 2 and accent 4, so tie with accent gives 5. The slot is 353 + 2 * 3 =
    // 359.
    EXPECT_EQ(slot(359), 5.0f);
    const auto back = L::readSequenceStep(block.get(), 3);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->tie);
    EXPECT_FALSE(back->slide);
    EXPECT_TRUE(back->accent);
}

TEST_F(ControlLayout, FlagsSlotDecodesByTruncation) {
    struct Case {
        float flags;
        bool tie, slide, accent;
    };
    // The float is cut to an integer and its three lowest bits are read. 9 is 8 + 1, so just tie
    // remains; NaN and infinity count as no flags.
    const Case cases[] = {
        {0.0f, false, false, false},
        {5.0f, true, false, true},
        {6.9f, false, true, true},  // truncated to 6
        {7.0f, true, true, true},
        {0.99f, false, false, false},
        {9.0f, true, false, false},  // bits above the third are ignored
        {std::numeric_limits<float>::quiet_NaN(), false, false, false},
        {std::numeric_limits<float>::infinity(), false, false, false},
    };
    for (const Case& c : cases) {
        set(L::articulationFlagsSlot(2), c.flags);
        const auto s = L::readSequenceStep(block.get(), 2);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->tie, c.tie) << c.flags;
        EXPECT_EQ(s->slide, c.slide) << c.flags;
        EXPECT_EQ(s->accent, c.accent) << c.flags;
    }
}

TEST_F(ControlLayout, IntegerAndBooleanSlotsDecode) {
    struct Case {
        float stored;
        int64_t integer;
        bool boolean;
    };
    // Integers are cut towards zero (-6.5 gives -6), non-finite input gives 0, and 1e30 saturates
    // at the int64 maximum. A boolean is true just when the float is greater than 0.5, so exactly
    // 0.5 and NaN are false while infinity is true.
    const Case cases[] = {
        {-7.0f, -7, false},
        {-6.5f, -6, false},
        {3.99f, 3, true},
        {0.5f, 0, false},
        {0.51f, 0, true},
        {std::numeric_limits<float>::quiet_NaN(), 0, false},
        {std::numeric_limits<float>::infinity(), 0, true},
        {-std::numeric_limits<float>::infinity(), 0, false},
        {1e30f, std::numeric_limits<int64_t>::max(), true},
    };
    // The same float goes into two integer slots and a boolean one. Ratchets of -7 come back as
    // -7, so reading does not apply the limits that validation sets for a step.
    for (const Case& c : cases) {
        set(L::stepSlot(4, L::StepField::note), c.stored);
        set(L::stepSlot(4, L::StepField::ratchets), c.stored);
        set(L::stepSlot(4, L::StepField::enabled), c.stored);
        const auto s = L::readSequenceStep(block.get(), 4);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->note, c.integer) << c.stored;
        EXPECT_EQ(s->ratchets, c.integer) << c.stored;
        EXPECT_EQ(s->enabled, c.boolean) << c.stored;
    }
}

TEST_F(ControlLayout, StepsRoundTrip) {
    // All steps are written before the first is read back, so a step that overlapped another's
    // slots would spoil the comparison.
    for (int64_t i = 0; i < L::stepCount; ++i) ASSERT_TRUE(L::writeSequenceStep(block.get(), sampleStep(i), i));
    for (int64_t i = 0; i < L::stepCount; ++i) {
        const auto s = L::readSequenceStep(block.get(), i);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, sampleStep(i)) << "step " << i;
    }
    expectUnusedSlotsZero();
}

TEST_F(ControlLayout, StepIndicesOutsideTheSequenceAreRejected) {
    // The low 32 bits of 2^40 are zero, so an index narrowed before the range check would pass as
    // step 0. The int64 minimum would overflow if it were multiplied by the stride before being
    // checked.
    for (const int64_t index : {int64_t{-1}, int64_t{16}, std::numeric_limits<int64_t>::min(), int64_t{1} << 40}) {
        EXPECT_FALSE(L::writeSequenceStep(block.get(), sampleStep(1), index)) << index;
        EXPECT_FALSE(L::readSequenceStep(block.get(), index).has_value()) << index;
    }
    for (uint32_t n = 0; n < 512; ++n) ASSERT_EQ(slot(n), 0.0f) << "slot " << n;
}

TEST_F(ControlLayout, WritePatchFillsEveryGroup) {
    const Patch patch = samplePatch();
    const ArpPattern arp = samplePattern();
    ASSERT_TRUE(L::writePatch(block.get(), patch, arp));

    // Values are stored as they are, without clamping: cutoff, entry 19, arrives as 10.5 although
    // its range starts at 20.
    for (uint32_t n = 0; n < 140; ++n) EXPECT_EQ(slot(n), 1.0f + 0.5f * static_cast<float>(n));
    for (int64_t i = 0; i < L::stepCount; ++i) {
        EXPECT_EQ(L::readSequenceStep(block.get(), i), patch.steps[static_cast<std::size_t>(i)]);
    }
    // Arpeggio step 15 at 347...351.
    const ArpStep last = sampleArpStep(15);
    EXPECT_EQ(slot(347), 7.0f);
    EXPECT_EQ(slot(348), 3.0f);
    EXPECT_EQ(slot(349), last.velocity);
    EXPECT_EQ(slot(350), 0.3f);
    EXPECT_EQ(slot(351), 0.0f);
    EXPECT_EQ(slot(352), 11.0f);
    expectUnusedSlotsZero();

    // The slots hold just numbers, so id, name and category come back empty. All 16 steps return
    // even though the length is 11.
    const ArpPattern back = L::readArpPattern(block.get());
    EXPECT_EQ(back.length, 11);
    EXPECT_TRUE(back.id.empty());
    EXPECT_TRUE(back.name.empty());
    EXPECT_TRUE(back.category.empty());
    ASSERT_EQ(back.steps.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(back.steps[i], arp.steps[i]) << "arp step " << i;
}

// Each record is one entry short of 140 values, 16 steps or 16 arpeggio steps. The sizes of all
// three have to be checked before the first store, or the zero check at the end would fail.
TEST_F(ControlLayout, WritePatchRejectsShortRecordsWithoutWriting) {
    Patch fewValues = samplePatch();
    fewValues.values.pop_back();
    Patch fewSteps = samplePatch();
    fewSteps.steps.pop_back();
    ArpPattern fewArpSteps = samplePattern();
    fewArpSteps.steps.pop_back();

    EXPECT_FALSE(L::writePatch(block.get(), fewValues, samplePattern()));
    EXPECT_FALSE(L::writePatch(block.get(), fewSteps, samplePattern()));
    EXPECT_FALSE(L::writePatch(block.get(), samplePatch(), fewArpSteps));
    for (uint32_t n = 0; n < 512; ++n) ASSERT_EQ(slot(n), 0.0f) << "slot " << n;
}

TEST_F(ControlLayout, ArpPatternDecodesIntegersAndBooleans) {
    set(L::arpLengthSlot, 9.9f);
    set(L::arpStepSlot(0, L::ArpField::noteIndex), 2.7f);
    set(L::arpStepSlot(0, L::ArpField::octave), std::numeric_limits<float>::quiet_NaN());
    set(L::arpStepSlot(0, L::ArpField::enabled), 0.5f);
    set(L::arpStepSlot(1, L::ArpField::enabled), 0.51f);
    // Follows the same decoding rules as sequence steps: 9.9 becomes 9, 2.7 becomes 2, NaN becomes
    // 0, and a boolean needs more than 0.5.
    const ArpPattern arp = L::readArpPattern(block.get());
    EXPECT_EQ(arp.length, 9);
    EXPECT_EQ(arp.steps[0].noteIndex, 2);
    EXPECT_EQ(arp.steps[0].octave, 0);
    EXPECT_FALSE(arp.steps[0].enabled);
    EXPECT_TRUE(arp.steps[1].enabled);

    set(L::arpLengthSlot, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(L::readArpPattern(block.get()).length, 0);
}

}  // namespace
}  // namespace nolve
