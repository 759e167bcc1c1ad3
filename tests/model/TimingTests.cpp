/*
 * Pins the tempo and pitch functions to exact tables and edge values. The tests call static
 * functions and share no changing state, so they can run in any order. Timing rows pair a beat
 * length with a division, which is an index into the tables checked first. The pitch tests use
 * hand-worked rows, 64-bit extremes and a brute-force search over the scale notes in MIDI range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "SynthCore/model/DelayTiming.hpp"
#include "SynthCore/model/LFOTiming.hpp"
#include "SynthCore/model/SequencePitch.hpp"

namespace nolve {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(DelayTiming, TablesMatchTheDivisions) {
    const auto& labels = DelayTiming::labels();
    EXPECT_EQ(labels.front(), "1/16");
    EXPECT_EQ(labels[2], "1/8 T");
    EXPECT_EQ(labels.back(), "1/4");
    EXPECT_EQ(DelayTiming::factors()[2], 0.33333334f);
    EXPECT_EQ(DelayTiming::factors()[1], 0.375f);
}

TEST(DelayTiming, SecondsStayWithinTheDelayTimeRange) {
    struct Case {
        float beatSeconds;
        int64_t division;
        float expected;
    };
    // The expected time is beatSeconds times the division's factor, held between 0.04 and 1.5 s:
    // 0.5 at division 3 gives 0.5 * 0.5 = 0.25, while 10 at division 5 gives 10 and is capped. NaN
    // and negative beats land on the lower limit, infinity on the upper.
    const Case cases[] = {
        {0.5f, 3, 0.25f},  {0.5f, 5, 0.5f},
        {0.5f, 9, 0.25f},  // unknown division plays as 1/8
        {0.5f, -1, 0.25f}, {0.5f, 2, 0.5f * 0.33333334f},
        {10.0f, 5, 1.5f},  // capped at the longest time
        {0.1f, 0, 0.04f},  // 0.025 raised
        {nan, 3, 0.04f},   {-1.0f, 5, 0.04f},
        {inf, 0, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelayTiming::seconds(c.beatSeconds, c.division), c.expected)
            << "beatSeconds " << c.beatSeconds << " division " << c.division;
    }
}

TEST(LFOTiming, TablesMatchTheDivisions) {
    const auto& labels = LFOTiming::labels();
    const auto& beats = LFOTiming::beats();
    EXPECT_EQ(labels.front(), "4 BARS");
    EXPECT_EQ(labels[LFOTiming::defaultDivision], "1/4");
    EXPECT_EQ(labels.back(), "1/16");
    EXPECT_EQ(beats.front(), 16.0f);
    EXPECT_EQ(beats[7], 0.6666667f);
    EXPECT_EQ(beats[10], 0.33333334f);
    EXPECT_EQ(beats.back(), 0.25f);
    EXPECT_EQ(LFOTiming::defaultDivision, 5);
}

TEST(LFOTiming, HertzClampsDivisionBeatAndRate) {
    struct Case {
        float beatSeconds;
        int64_t division;
        float expected;
    };
    // The rate is 1 / (beatSeconds * beats): 0.5 s at division 0 is 16 beats, or 8 s, hence 0.125
    // Hz. A division outside 0 to 11 moves to the nearer end, unlike the delay, which falls back
    // to 1/8. A NaN beat counts as the shortest, 0.05 s, and so gives 20 Hz.
    const Case cases[] = {
        {0.5f, 5, 2.0f},   {0.5f, 0, 0.125f},  {0.5f, -3, 0.125f},  // treated as 0
        {0.5f, 40, 8.0f},                                           // treated as 11
        {0.01f, 5, 20.0f},                                          // beat raised to 0.05 s
        {nan, 5, 20.0f},   {100.0f, 0, 0.01f},                      // 0.000625 raised
        {inf, 3, 0.01f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LFOTiming::hertz(c.beatSeconds, c.division), c.expected)
            << "beatSeconds " << c.beatSeconds << " division " << c.division;
    }
}

TEST(SequencePitch, ScaleTables) {
    const auto& names = SequencePitch::scaleNames();
    EXPECT_EQ(names[0], "Chromatic");
    EXPECT_EQ(names[3], "Minor pentatonic");
    EXPECT_EQ(names[4], "Major pentatonic");
    const auto& intervals = SequencePitch::scaleIntervals();
    EXPECT_EQ(intervals[0].size(), 12u);
    ASSERT_EQ(intervals[2].size(), 7u);
    EXPECT_EQ(intervals[2][2], 3);
    EXPECT_EQ(intervals[2][6], 10);
    ASSERT_EQ(intervals[4].size(), 5u);
    EXPECT_EQ(intervals[4][3], 7);
}

TEST(SequencePitch, ResolvedNoteCases) {
    struct Case {
        int64_t root, offset, scale, expected;
    };
    // The target root + offset is held to 0..127 as well as snapped: 72 + 60 = 132 becomes 127,
    // which is 55 above the root, and 55 mod 12 = 7 is a step of the major scale.
    const Case cases[] = {
        {48, 1, 1, 48},                       // 48 and 50 tie: the lower wins
        {48, 6, 1, 53},                       // 53 and 55 tie
        {48, -1, 1, 47},                      // octave below the root
        {48, 1, 3, 48},    {48, 13, 0, 61},   // chromatic: no snapping
        {60, 5, 7, 65},                       // unknown scale
        {60, 5, -1, 65},   {72, 60, 1, 127},  // clamped to 127, a scale note of root 72
        {48, -60, 2, 0},                      // clamped to 0, a scale note of root 48
        {60, 200, 0, 127}, {48, 10, 4, 57},   // 58: 57 (the 9) is nearer than 60
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SequencePitch::resolvedNote(c.root, c.offset, c.scale), c.expected)
            << c.root << " + " << c.offset << " in scale " << c.scale;
    }
}

TEST(SequencePitch, ExtremeRootsSaturateInsteadOfOverflowing) {
    constexpr int64_t maxInt = std::numeric_limits<int64_t>::max();
    constexpr int64_t minInt = std::numeric_limits<int64_t>::min();
    // Adding 1 to the largest int64_t would be signed overflow, which is undefined, so the sum has
    // to stop at the limit instead.
    EXPECT_EQ(SequencePitch::resolvedNote(maxInt, 1, 0), 127);
    EXPECT_EQ(SequencePitch::resolvedNote(minInt, -1, 0), 0);
    for (int64_t scale = 1; scale <= 4; ++scale) {
        const int64_t high = SequencePitch::resolvedNote(maxInt, 1, scale);
        const int64_t low = SequencePitch::resolvedNote(minInt, -1, scale);
        // The snapped note depends on where the root falls in the octave, so the check accepts a
        // band of 28 notes at either end instead of one value.
        EXPECT_GE(high, 100);
        EXPECT_LE(high, 127);
        EXPECT_GE(low, 0);
        EXPECT_LE(low, 27);
    }
}

// Over the whole playable range: the result is a note of the scale built on the root, and
// no note of the scale in MIDI range is nearer to root + offset (ties go to the lower note).
TEST(SequencePitch, ResolvedNoteIsTheNearestScaleNote) {
    const auto inScale = [](int64_t note, int64_t root, int64_t scale) {
        // The C++ remainder keeps the dividend's sign, so 12 is added before the second one: note
        // 47 over root 48 gives -1, then 11.
        const int64_t position = ((note - root) % 12 + 12) % 12;
        for (const int64_t d : SequencePitch::scaleIntervals()[static_cast<std::size_t>(scale)]) {
            if (d == position) return true;
        }
        return false;
    };
    // Scale 0 is left out because chromatic notes are not snapped. The targets run from 36 - 30 =
    // 6 to 72 + 30 = 102.
    for (int64_t scale = 1; scale <= 4; ++scale) {
        for (int64_t root = 36; root <= 72; ++root) {
            for (int64_t offset = -30; offset <= 30; ++offset) {
                const int64_t n = std::min<int64_t>(127, std::max<int64_t>(0, root + offset));
                const int64_t result = SequencePitch::resolvedNote(root, offset, scale);
                ASSERT_TRUE(inScale(result, root, scale)) << root << " " << offset << " " << scale;
                const int64_t distance = std::llabs(result - n);
                for (int64_t other = 0; other <= 127; ++other) {
                    if (!inScale(other, root, scale)) continue;
                    const int64_t d = std::llabs(other - n);
                    // Fails on a closer scale note or an equally close lower one. For root 48,
                    // offset 1 and scale 1 the target is 49: 48 and 50 are both 1 away, so 48
                    // passes and 50 would not.
                    ASSERT_FALSE(d < distance || (d == distance && other < result))
                        << root << " " << offset << " " << scale << " gave " << result << ", " << other << " is nearer";
                }
            }
        }
    }
}

TEST(SequencePitch, RandomOffsets) {
    using Offsets = std::array<int64_t, 8>;
    // Scale 0 and unknown scales share this list, which differs from the one for scale 2 in its
    // sixth entry, 9 instead of 8.
    const Offsets fallback{0, 2, 3, 5, 7, 9, 10, 12};
    EXPECT_EQ(SequencePitch::randomOffsets(0), fallback);
    EXPECT_EQ(SequencePitch::randomOffsets(5), fallback);
    EXPECT_EQ(SequencePitch::randomOffsets(-4), fallback);
    // A list holds eight offsets, so a scale with fewer notes carries on into the next octave:
    // scale 3 has 0, 3, 5, 7, 10 and then 12, 15, 17.
    EXPECT_EQ(SequencePitch::randomOffsets(1), (Offsets{0, 2, 4, 5, 7, 9, 11, 12}));
    EXPECT_EQ(SequencePitch::randomOffsets(2), (Offsets{0, 2, 3, 5, 7, 8, 10, 12}));
    EXPECT_EQ(SequencePitch::randomOffsets(3), (Offsets{0, 3, 5, 7, 10, 12, 15, 17}));
    EXPECT_EQ(SequencePitch::randomOffsets(4), (Offsets{0, 2, 4, 7, 9, 12, 14, 16}));
    // One table, the same on every call.
    EXPECT_EQ(&SequencePitch::randomOffsets(3), &SequencePitch::randomOffsets(3));
}

}  // namespace
}  // namespace nolve
