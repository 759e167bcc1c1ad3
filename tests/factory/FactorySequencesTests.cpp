/*
 * Checks the ready-made sequences at three levels: the order and size of the joined list, rules
 * that hold for whole groups, and exact rows from the built-in and core tables. Phrases are looked
 * up by their id rather than by position, so only the order test depends on indices. Both tables
 * shorten the gate on the last step of each four-step beat, but they set velocities differently,
 * and that is why they have separate constants and tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {
namespace {

// Linear search that returns the first match. A missing id is recorded as a failure without
// throwing, so the calling test keeps running and gets the placeholder below.
const SequencePattern& byId(const std::string& id) {
    for (const SequencePattern& s : FactorySequences::all()) {
        if (s.id == id) return s;
    }
    ADD_FAILURE() << "no sequence " << id;
    // Static so that the returned reference stays valid after the function ends.
    static const SequencePattern none{};
    return none;
}

// Collects the gates in step order, so that a whole pattern can be compared in one assertion.
std::vector<float> gates(const SequencePattern& s) {
    std::vector<float> out;
    for (const SequenceStep& step : s.steps) out.push_back(step.gate);
    return out;
}

std::vector<float> repeatedBeat(float g, float last) {
    std::vector<float> out;
    // The remainder 3 picks indices 3, 7, 11 and 15, the fourth step of each beat.
    // repeatedBeat(1.0f, 0.4f) therefore gives 1, 1, 1, 0.4 four times over.
    for (int i = 0; i < 16; ++i) out.push_back(i % 4 == 3 ? last : g);
    return out;
}

TEST(FactorySequences, BuiltInThenCoreThenEveryPackInCatalogueOrder) {
    const auto& all = FactorySequences::all();
    const auto& builtIn = FactorySequences::builtInSequences();
    const auto& core = FactorySequences::coreSequences();
    ASSERT_EQ(builtIn.size(), 24u);
    ASSERT_EQ(core.size(), 24u);

    // Starts as a copy of the built-in list and appends to it, so the shared lists stay untouched.
    std::vector<SequencePattern> expected(builtIn);
    expected.insert(expected.end(), core.begin(), core.end());
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        expected.insert(expected.end(), pack.sequences.begin(), pack.sequences.end());
    }
    EXPECT_EQ(all, expected);

    // Must be fatal, since index 47 is read below without a bounds check. The four ids mark both
    // ends of the two groups of 24: 0 and 23, then 24 and 47.
    ASSERT_GE(all.size(), 48u);
    EXPECT_EQ(all[0].id, "nolve.seq.night-drive");
    EXPECT_EQ(all[23].id, "nolve.seq.first-light");
    EXPECT_EQ(all[24].id, "nolve.seq.metro");
    EXPECT_EQ(all[47].id, "nolve.seq.six-steps");
    // Packs without sequences contribute nothing, so the entry at index 48 belongs to the first
    // pack that has some. The loop stops after that one, and checks nothing if no pack has any.
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        if (pack.sequences.empty()) continue;
        ASSERT_GT(all.size(), 48u);
        EXPECT_EQ(all[48], pack.sequences.front());
        break;
    }

    EXPECT_EQ(&FactorySequences::all(), &all);  // built once
}

TEST(FactorySequences, ShippedCatalogueGivesTheFullList) {
    // With fewer than 19 packs the total would be lower for a reason that has nothing to do with
    // this list, so the test is skipped rather than failed.
    if (FactorySoundPacks::all().size() < 19) GTEST_SKIP() << "the pack catalogue is not complete in this build";
    // 24 built-in and 24 core phrases make 48, which leaves 99 to come from the packs.
    EXPECT_EQ(FactorySequences::all().size(), 147u);
}

TEST(FactorySequences, IdsAreDistinctAndEveryPhraseIsValidAsIs) {
    std::set<std::string> ids;
    for (const SequencePattern& s : FactorySequences::all()) {
        EXPECT_TRUE(ids.insert(s.id).second) << "duplicate " << s.id;
        try {
            // The result must equal the input: a phrase that validation had to clamp or repair
            // counts as wrong, not only one that it rejects.
            EXPECT_EQ(s.validated(), s) << s.id;
        } catch (const PatchError&) {
            ADD_FAILURE() << s.id << " fails validation";
        }
    }
}

TEST(FactorySequences, EveryStepIsPlainAndOnlyCorePhrasesCarryALength) {
    // A fatal assertion inside the lambda leaves only the lambda. If the built-in list stops
    // early, the call for the core list still runs.
    const auto check = [](const std::vector<SequencePattern>& list, bool hasLength) {
        for (const SequencePattern& s : list) {
            // Built-in phrases must have no length at all, which is different from having a length
            // of 16. Core phrases must have one, even when it is the full 16, as in "Metro".
            EXPECT_EQ(s.length.has_value(), hasLength) << s.id;
            ASSERT_EQ(s.steps.size(), 16u) << s.id;
            for (const SequenceStep& step : s.steps) {
                EXPECT_EQ(step.probability, 1.0f) << s.id;
                EXPECT_EQ(step.ratchets, 1) << s.id;
                EXPECT_EQ(step.delay, 0.0f) << s.id;
                EXPECT_FALSE(step.tie || step.slide || step.accent) << s.id;
                EXPECT_EQ(step.cutoffLock, 0.0f) << s.id;
                // A rest must not carry a leftover pitch, because switching the step on later
                // would make that pitch audible.
                if (!step.enabled) {
                    EXPECT_EQ(step.note, 0) << s.id;
                }
            }
        }
    };
    check(FactorySequences::builtInSequences(), false);
    check(FactorySequences::coreSequences(), true);
}

// The first and last row of each table, field by field and step by step.
struct RowCase {
    // Expected content of one phrase, with the same 16 slots in each array. Slot i of notes,
    // velocities and gates describes the same step.
    std::string id, name, category;
    float bpm, swing;
    int64_t division;
    std::optional<int64_t> length;
    // An empty optional is a rest. Zero cannot serve for that, since 0 is a real note value in
    // these tables.
    std::array<std::optional<int64_t>, 16> notes;
    std::array<float, 16> velocities;
    std::array<float, 16> gates;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCase& row, std::ostream* os) { *os << row.id; }

// Default-constructed and therefore empty. It exists so that the note rows below read like a
// table.
constexpr std::optional<int64_t> rest;

class FactorySequenceRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(FactorySequenceRows, MatchTheTable) {
    const RowCase& row = GetParam();
    // The reference is to the shared list, or to the placeholder when the id is unknown. In that
    // case the comparisons below fail as well.
    const SequencePattern& s = byId(row.id);
    EXPECT_EQ(s.name, row.name);
    EXPECT_EQ(s.category, row.category);
    EXPECT_EQ(s.bpm, row.bpm);
    EXPECT_EQ(s.swing, row.swing);
    EXPECT_EQ(s.division, row.division);
    EXPECT_EQ(s.length, row.length);
    // Fatal, so that the loop never indexes past the end of a shorter step list.
    ASSERT_EQ(s.steps.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const SequenceStep& step = s.steps[i];
        EXPECT_EQ(step.enabled, row.notes[i].has_value()) << "step " << i + 1;
        // For a rest value_or gives 0, so this also demands that the disabled step stores note 0.
        // Messages count steps from 1, while the arrays count from 0.
        EXPECT_EQ(step.note, row.notes[i].value_or(0)) << "step " << i + 1;
        EXPECT_EQ(step.velocity, row.velocities[i]) << "step " << i + 1;
        EXPECT_EQ(step.gate, row.gates[i]) << "step " << i + 1;
    }
}

// In "Night drive" step 1 starts a beat and sounds, so it has 0.96; step 2 is a rest with 0.7;
// step 3 sounds off the beat with 0.68.
constexpr float A = 0.96f, U = 0.68f, R = 0.7f;      // built-in: accented note, other note, rest
// The four steps of a beat take C1, C2, C3, C2, whether they sound or not. Step 5 of "Metro" is a
// rest and still has 0.98, where a built-in rest would have 0.7.
constexpr float C1 = 0.98f, C2 = 0.58f, C3 = 0.78f;  // core: by position in the beat

// Covers both ends of both tables, so a row lost or shifted at an edge is noticed. The core rows
// state a length and the built-in ones do not. "Six steps" has length 6 but still lists 16 slots,
// because the step array keeps its full size.
INSTANTIATE_TEST_SUITE_P(FirstAndLast, FactorySequenceRows,
                         ::testing::Values(RowCase{"nolve.seq.night-drive",
                                                   "Night drive",
                                                   "BASS \u00B7 MINOR",
                                                   118.0f,
                                                   0.1f,
                                                   1,
                                                   std::nullopt,
                                                   {0, rest, 0, 7, 0, rest, 10, 7, 0, rest, 3, 7, 12, 10, 7, rest},
                                                   {A, R, U, U, A, R, U, U, A, R, U, U, A, U, U, R},
                                                   {0.65f, 0.65f, 0.65f, 0.4f, 0.65f, 0.65f, 0.65f, 0.4f, 0.65f, 0.65f,
                                                    0.65f, 0.4f, 0.65f, 0.65f, 0.65f, 0.4f}},
                                           RowCase{"nolve.seq.first-light",
                                                   "First light",
                                                   "MELODY \u00B7 MAJOR",
                                                   108.0f,
                                                   0.0f,
                                                   1,
                                                   std::nullopt,
                                                   {0, rest, 4, 7, 12, rest, 16, 12, 7, rest, 4, 0, 7, 12, rest, rest},
                                                   {A, R, U, U, A, R, U, U, A, R, U, U, A, U, R, R},
                                                   {0.72f, 0.72f, 0.72f, 0.4f, 0.72f, 0.72f, 0.72f, 0.4f, 0.72f, 0.72f,
                                                    0.72f, 0.4f, 0.72f, 0.72f, 0.72f, 0.4f}},
                                           RowCase{"nolve.seq.metro",
                                                   "Metro",
                                                   "BASS \u00B7 MINOR",
                                                   122.0f,
                                                   0.0f,
                                                   1,
                                                   16,
                                                   {0, rest, 0, 7, rest, 0, 3, rest, 0, rest, 10, 7, 0, 3, rest, 7},
                                                   {C1, C2, C3, C2, C1, C2, C3, C2, C1, C2, C3, C2, C1, C2, C3, C2},
                                                   {0.62f, 0.62f, 0.62f, 0.38f, 0.62f, 0.62f, 0.62f, 0.38f, 0.62f,
                                                    0.62f, 0.62f, 0.38f, 0.62f, 0.62f, 0.62f, 0.38f}},
                                           RowCase{"nolve.seq.six-steps",
                                                   "Six steps",
                                                   "ODD LENGTH",
                                                   120.0f,
                                                   0.0f,
                                                   1,
                                                   6,
                                                   {0, rest, 7, 3, rest, 10, rest, rest, rest, rest, rest, rest, rest,
                                                    rest, rest, rest},
                                                   {C1, C2, C3, C2, C1, C2, C3, C2, C1, C2, C3, C2, C1, C2, C3, C2},
                                                   {0.62f, 0.62f, 0.62f, 0.38f, 0.62f, 0.62f, 0.62f, 0.38f, 0.62f,
                                                    0.62f, 0.62f, 0.38f, 0.62f, 0.62f, 0.62f, 0.38f}}),
                         [](const ::testing::TestParamInfo<RowCase>& row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // common prefix with its dots is cut off and dashes are replaced:
                             // "nolve.seq.night-drive" becomes "night_drive". An id shorter than
                             // the prefix would make substr throw.
                             std::string name = row.param.id.substr(std::string("nolve.seq.").size());
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST(FactorySequences, BuiltInGatesAndRestVelocities) {
    // Below 0.4 the short last step of the beat changes nothing.
    const SequencePattern& oddHours = byId("nolve.seq.odd-hours");
    // The phrase gate here is 0.38. Taking the smaller of it and 0.4 for the last step of a beat
    // leaves 0.38, so all 16 gates are equal.
    EXPECT_EQ(gates(oddHours), std::vector<float>(16, 0.38f));
    EXPECT_FALSE(oddHours.steps[0].enabled);
    // The rest value wins over the accent: step 1 would have 0.96 if it sounded.
    EXPECT_EQ(oddHours.steps[0].velocity, 0.7f);  // a rest on an accent step

    // The opposite case: a full gate of 1.0 is cut to 0.4 on every fourth step.
    EXPECT_EQ(gates(byId("nolve.seq.blue-hour")), repeatedBeat(1.0f, 0.4f));

    const SequencePattern& satellite = byId("nolve.seq.satellite");
    // Notes are offsets that may exceed an octave upwards, as here with 22, or go below zero, as
    // with -12 further down.
    EXPECT_EQ(satellite.steps[13].note, 22);
    EXPECT_EQ(byId("nolve.seq.rain-check").division, 2);
    EXPECT_EQ(byId("nolve.seq.low-orbit").steps[0].note, -12);
}

TEST(FactorySequences, CoreGatesVelocitiesAndLengths) {
    const SequencePattern& afterglow = byId("nolve.seq.afterglow");
    // Core phrases shorten the last step to 0.38, not to the 0.4 of the built-in ones, so 0.98
    // becomes 0.98, 0.98, 0.98, 0.38 in each beat.
    EXPECT_EQ(gates(afterglow), repeatedBeat(0.98f, 0.38f));
    EXPECT_EQ(afterglow.division, 0);

    for (const char* id : {"nolve.seq.pulse-eight", "nolve.seq.pulse-thirtytwo", "nolve.seq.tremor"}) {
        const SequencePattern& s = byId(id);
        // Compares the whole pattern with its own first step, which proves that the gate is
        // uniform without naming its value.
        EXPECT_EQ(gates(s), std::vector<float>(16, s.steps[0].gate)) << id;
        // This is the reason for the uniform gate: the phrase value is already below 0.38, so the
        // shortened last step has no effect. "Tremor" with 0.3 is such a case.
        EXPECT_LT(s.steps[0].gate, 0.38f) << id;
    }
    const SequencePattern& tremor = byId("nolve.seq.tremor");
    EXPECT_EQ(tremor.steps[0].gate, 0.3f);
    EXPECT_EQ(tremor.division, 2);
    EXPECT_EQ(tremor.bpm, 135.0f);

    // Steps past the length are ordinary rests that keep the beat's velocity and gate.
    const SequencePattern& five = byId("nolve.seq.five-steps");
    EXPECT_EQ(five.length, 5);
    // Index 5 is step 6, the first one beyond the length. The steps from there on exist but are
    // switched off.
    for (std::size_t i = 5; i < 16; ++i) EXPECT_FALSE(five.steps[i].enabled) << i;
    // Index 8 opens the third beat and gets the first-step velocity of 0.98; index 7 closes the
    // second beat and gets the short gate. Both lie past the length of 5, so the beat pattern runs
    // through all 16 slots.
    EXPECT_EQ(five.steps[8].velocity, 0.98f);
    EXPECT_EQ(five.steps[7].gate, 0.38f);

    EXPECT_EQ(byId("nolve.seq.vertical").steps[7].note, 22);
    EXPECT_EQ(byId("nolve.seq.seven-steps").length, 7);
    EXPECT_EQ(byId("nolve.seq.twelve-steps").length, 12);
    EXPECT_EQ(byId("nolve.seq.pulse-thirtytwo").name, "Pulse thirty-two");
}

}  // namespace
}  // namespace nolve
