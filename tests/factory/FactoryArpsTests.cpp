/*
 * Checks the arp pattern catalogue against a hand-written table and against the sound packs. A
 * parameterised test pairs each built-in pattern with the table row at the same index, splits the
 * row's strings into one token per step and compares them field by field. The remaining tests walk
 * the whole catalogue: its order, its match with the packs' patterns, and that validation leaves
 * every pattern equal to itself. Position links everything here, so reordering the catalogue means
 * reordering the rows and the fixed indices 8, 17 and 23 too.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"

namespace nolve {
namespace {

// The built-in rows as the pattern list is written down: notes with "-" for a rest,
// octaves as "all 0" or one per step.
struct Row {
    const char* id;
    const char* name;
    const char* category;
    // May be below 16 while the strings still list 16 steps: Pendulum has length 6 and a note in
    // every step.
    int64_t length;
    // One value for the whole pattern; the test expects it on all 16 steps, rests included.
    float gate;
    const char* steps;
    const char* octaves;
};

// Order matters: the row index is the catalogue index. The lookup is unchecked, so there must be
// at least builtInCount rows.
const Row rows[] = {
    {"nolve.arp.eight-up", "Eight up", "CLASSIC", 8, 0.75f, "0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3", "all 0"},
    {"nolve.arp.eight-down", "Eight down", "CLASSIC", 8, 0.75f, "3 2 1 0 3 2 1 0 3 2 1 0 3 2 1 0", "all 0"},
    {"nolve.arp.pendulum", "Pendulum", "CLASSIC", 6, 0.75f, "0 1 2 3 2 1 0 1 2 3 2 1 0 1 2 3", "all 0"},
    {"nolve.arp.late-train", "Late train", "RHYTHMIC", 16, 0.42f, "0 - 1 2 - 3 1 - 0 - 2 3 - 1 2 -", "all 0"},
    {"nolve.arp.high-low", "High low", "RHYTHMIC", 16, 0.52f, "3 0 2 0 3 1 2 1 3 0 2 0 3 1 2 1", "all 0"},
    {"nolve.arp.broken-chord", "Broken chord", "MELODIC", 16, 0.75f, "0 2 1 3 1 2 0 3 0 2 1 3 1 2 0 3", "all 0"},
    {"nolve.arp.double-back", "Double back", "MELODIC", 16, 0.75f, "0 1 2 1 3 2 1 0 0 1 2 1 3 2 1 0", "all 0"},
    {"nolve.arp.skyline", "Skyline", "OCTAVES", 16, 0.75f, "0 1 2 3 0 1 2 3 3 2 1 0 3 2 1 0",
     "0 0 0 0 1 1 1 1 2 2 2 2 1 1 1 1"},
    {"nolve.arp.stars", "Stars", "OCTAVES", 16, 0.75f, "0 - 2 1 3 - 1 2 0 - 2 1 3 - 1 2",
     "0 0 1 0 2 0 1 0 0 0 1 0 2 0 1 0"},
    {"nolve.arp.halftime", "Half time", "SPARSE", 16, 0.95f, "0 - 2 - 1 - 3 - 0 - 2 - 1 - 3 -", "all 0"},
    {"nolve.arp.ghost-notes", "Ghost notes", "SPARSE", 16, 0.48f, "0 - 1 - 2 3 - - 0 - 1 - 2 3 - -", "all 0"},
    {"nolve.arp.spark", "Spark", "FAST", 16, 0.26f, "0 1 2 3 0 2 1 3 0 1 2 3 0 2 1 3", "all 0"},
    {"nolve.arp.tilt", "Tilt", "FAST", 16, 0.36f, "0 2 1 3 0 3 1 2 0 2 1 3 0 3 1 2", "all 0"},
    {"nolve.arp.echoes", "Echoes", "AMBIENT", 16, 1.0f, "0 - - 2 - 1 - 3 0 - - 2 - 1 - 3", "all 0"},
    {"nolve.arp.rising-tide", "Rising tide", "OCTAVES", 16, 0.75f, "0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3",
     "0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3"},
    {"nolve.arp.blink", "Blink", "RHYTHMIC", 16, 0.25f, "0 - 3 1 - 2 3 - 0 - 3 1 - 2 3 -", "all 0"},
    {"nolve.arp.sevens", "Sevens", "ODD LENGTH", 7, 0.75f, "0 2 1 3 2 0 1 - - - - - - - - -", "all 0"},
    {"nolve.arp.fives", "Fives", "ODD LENGTH", 5, 0.75f, "0 3 1 2 1 - - - - - - - - - - -", "all 0"},
    {"nolve.arp.ripple", "Ripple", "MELODIC", 16, 0.58f, "0 1 0 2 1 3 2 3 0 1 0 2 1 3 2 3", "all 0"},
    {"nolve.arp.northern", "Northern", "OCTAVES", 16, 0.75f, "0 - 1 2 - 3 2 1 0 - 1 2 - 3 2 1",
     "0 0 0 1 0 1 2 1 0 0 0 1 0 1 2 1"},
    {"nolve.arp.low-high", "Low high", "OCTAVES", 16, 0.75f, "0 3 1 2 0 3 1 2 0 3 1 2 0 3 1 2",
     "0 2 0 1 0 2 0 1 0 2 0 1 0 2 0 1"},
    {"nolve.arp.traces", "Traces", "AMBIENT", 16, 0.92f, "0 - - 1 - 2 - - 3 - - 2 - 1 - -", "all 0"},
    {"nolve.arp.city-grid", "City grid", "RHYTHMIC", 16, 0.4f, "0 2 - 1 3 - 1 2 0 2 - 1 3 - 1 2", "all 0"},
    {"nolve.arp.orbit", "Orbit", "OCTAVES", 16, 0.63f, "0 1 2 3 2 1 0 3 0 1 2 3 2 1 0 3",
     "0 0 1 1 2 2 1 0 0 0 1 1 2 2 1 0"},
};

// Splits on any run of whitespace, so "0 - 2" gives three tokens and an empty text gives none.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class BuiltInArp : public ::testing::TestWithParam<int> {};

TEST_P(BuiltInArp, MatchesItsRow) {
    const int index = GetParam();
    const Row& row = rows[index];
    // at() throws if the catalogue is too short, which fails this case instead of reading past the
    // end.
    const ArpPattern& pattern = FactoryArps::all().at(static_cast<std::size_t>(index));
    EXPECT_EQ(pattern.id, row.id);
    EXPECT_EQ(pattern.name, row.name);
    EXPECT_EQ(pattern.category, row.category);
    EXPECT_EQ(pattern.length, row.length);
    // Fatal, because the loop below indexes all 16 steps.
    ASSERT_EQ(pattern.steps.size(), 16u);

    const std::vector<std::string> notes = words(row.steps);
    const std::vector<std::string> octaves = words(row.octaves);
    ASSERT_EQ(notes.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const ArpStep& step = pattern.steps[i];
        // Tested before any conversion, since std::stoll throws on "-". A rest must also carry
        // note index 0.
        if (notes[i] == "-") {
            EXPECT_FALSE(step.enabled);
            EXPECT_EQ(step.noteIndex, 0);
        } else {
            EXPECT_TRUE(step.enabled);
            EXPECT_EQ(step.noteIndex, std::stoll(notes[i]));
        }
        // "all 0" splits into two tokens, not 16, and so gives octave 0 for each step.
        const int64_t octave = octaves.size() == 16 ? std::stoll(octaves[i]) : 0;
        EXPECT_EQ(step.octave, octave);
        // Steps 0, 4, 8 and 12 are accented, whether they sound or rest.
        EXPECT_EQ(step.velocity, i % 4 == 0 ? 1.0f : 0.72f);
        EXPECT_EQ(step.gate, row.gate);
    }
}

// The range excludes its end. The index is also the suffix of the test name, so case 8 is Stars.
INSTANTIATE_TEST_SUITE_P(FactoryArps, BuiltInArp, ::testing::Range(0, FactoryArps::builtInCount));

TEST(FactoryArps, StartsWithTheBuiltInRowsAndKeepsEveryPackPattern) {
    const auto& all = FactoryArps::all();
    ASSERT_GE(all.size(), static_cast<std::size_t>(FactoryArps::builtInCount));
    EXPECT_EQ(all.front().id, "nolve.arp.eight-up");
    EXPECT_EQ(all[23].id, "nolve.arp.orbit");
    // Compares addresses: both calls must return the same object, not an equal copy.
    EXPECT_EQ(&all, &FactoryArps::all());  // built once
    EXPECT_EQ(FactoryArps::first(), all.front());

    // Then every pack's patterns, pack by pack in catalogue order.
    std::size_t at = FactoryArps::builtInCount;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const ArpPattern& pattern : pack.arps) {
            // Stops before indexing past the end when the packs hold more patterns than the
            // catalogue.
            ASSERT_LT(at, all.size());
            EXPECT_EQ(all[at].id, pattern.id);
            ++at;
        }
    }
    // Catches surplus patterns after the last pack's.
    EXPECT_EQ(at, all.size());
}

// Covers the pack patterns as well, which have no row in the table.
TEST(FactoryArps, EveryPatternPassesItsValidationUnchanged) {
    for (const ArpPattern& pattern : FactoryArps::all()) {
        SCOPED_TRACE(pattern.id);
        EXPECT_EQ(pattern.validated(), pattern);
    }
}

TEST(FactoryArps, StatedFacts) {
    const auto& all = FactoryArps::all();
    const ArpPattern& fives = all[17];
    EXPECT_EQ(fives.length, 5);
    for (std::size_t i = 5; i < 16; ++i) {
        EXPECT_FALSE(fives.steps[i].enabled);
        EXPECT_EQ(fives.steps[i].noteIndex, 0);
        EXPECT_EQ(fives.steps[i].octave, 0);
        EXPECT_EQ(fives.steps[i].gate, 0.75f);
    }
    // Accents continue past the pattern's length of 5, on steps that are rests.
    EXPECT_EQ(fives.steps[8].velocity, 1.0f);
    EXPECT_EQ(fives.steps[12].velocity, 1.0f);

    const ArpPattern& stars = all[8];
    EXPECT_FALSE(stars.steps[1].enabled);
    EXPECT_EQ(stars.steps[1].octave, 0);
    // Fifth token of each Stars string: note 3, octave 2.
    EXPECT_EQ(stars.steps[4].noteIndex, 3);
    EXPECT_EQ(stars.steps[4].octave, 2);
}

}  // namespace
}  // namespace nolve
