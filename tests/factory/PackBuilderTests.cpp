/*
 * Pins down how PackBuilder, mergedOverrides and buildPack turn compact recipe tables into steps,
 * arps, phrases, patches and whole packs. The small builders are tested first, and the buildPack
 * tests then reuse makeStep, makeArp, makePatch and bassPhrase to state what they expect, so a
 * change in a builder shows up in its own test before it confuses a pack test. dubSpec feeds the
 * arp, patch and pack tests, while subBass, dubOne and dubArp are the recipes that the pack tests
 * copy and alter. Floats are compared exactly, because values are expected to be stored as given.
 * Inputs that break a rule must end the process with a telling message, which the death tests
 * match.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {

// gtest finds this overload by argument-dependent lookup, so it has to sit in nolve beside the
// note type and not in the unnamed namespace below. It makes a failed phrase comparison list
// readable notes.
inline void PrintTo(const PreviewNote& n, std::ostream* os) {
    *os << "(" << n.note << " @" << n.beat << " for " << n.duration << " v" << n.velocity << ")";
}

namespace {

using Accents = std::optional<std::set<int64_t>>;

// The fields are filled by position, so a new field in PackSpec shifts them. Later tests trace
// these values: "Echo Chamber" becomes the arp and sequence category in capitals, "DUB" starts the
// patch category, "pilot" ends the tag list, and 1.0 is the macro profile.
PackSpec dubSpec() {
    return PackSpec{"dub", "Echo Chamber",           "Dub", "DUB", "Echo and sub.", "dub", {"pilot"},
                    1.0f,  "nolve.pack.echo-chamber"};
}

// --- makeStep ---

struct StepCase {
    const char* what;
    int64_t index;
    // nullopt stands for a rest, which must come out as note 0 with the step disabled.
    std::optional<int64_t> note;
    // Three states matter here: nullopt asks for the default accent rule, a filled set replaces
    // that rule, and an empty set means no accents at all.
    Accents accents;
    // Serves as both the input and the expected output, so any clamping inside makeStep would fail
    // the case with 1.5.
    float gate;
    // Expected result only; it is never passed to makeStep. Accented steps give 0.9 and the others
    // 0.7.
    float velocity;
};

// Labels a failing case with its description. It lives in the unnamed namespace because lookup
// follows the type it prints.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class MakeStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(MakeStep, SetsNoteEnabledAndVelocityAndNothingElse) {
    const StepCase& c = GetParam();
    const SequenceStep step = PackBuilder::makeStep(c.index, c.note, c.accents, c.gate);
    // The whole step is spelled out so that a stray change to any field fails. After the enabled
    // flag come probability 1, one ratchet, no delay, three flags off and a cutoff lock of 0.
    const SequenceStep expected{
        c.note.value_or(0), c.velocity, c.gate, c.note.has_value(), 1.0f, 1, 0.0f, false, false, false, 0.0f};
    EXPECT_EQ(step, expected);
}

// The accent decides the velocity whether or not the step sounds: the rest at index 5 has 5 % 4 ==
// 1 and still gets 0.9. With the set {0, 8} the same index drops to 0.7, because a given set is
// not added to the default rule. Index 13 also has remainder 1, hence 0.9 beside the unclamped
// gate of 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeStep,
    ::testing::Values(StepCase{"rest on a default accent position", 5, std::nullopt, std::nullopt, 0.5f, 0.9f},
                      StepCase{"default accents are index % 4 == 1", 1, 3, std::nullopt, 0.4f, 0.9f},
                      StepCase{"step 0 is not a default accent", 0, 7, std::nullopt, 0.4f, 0.7f},
                      StepCase{"step 4 is not a default accent", 4, 7, std::nullopt, 0.4f, 0.7f},
                      StepCase{"a given set accents its steps", 0, 7, std::set<int64_t>{0, 8}, 0.8f, 0.9f},
                      StepCase{"a given set replaces the default", 5, 7, std::set<int64_t>{0, 8}, 0.8f, 0.7f},
                      StepCase{"an empty set accents nothing", 0, 7, std::set<int64_t>{}, 0.8f, 0.7f},
                      StepCase{"an empty set accents no default step", 1, 7, std::set<int64_t>{}, 0.8f, 0.7f},
                      StepCase{"negative notes and an unchecked gate", 13, -24, std::nullopt, 1.5f, 0.9f}));

// --- makeArp ---

std::vector<std::optional<int64_t>> ascending() {
    // Yields 0, 1, 2, 3 four times over. makeArp stops unless it gets exactly 16 entries, so the
    // count here has to stay 16.
    std::vector<std::optional<int64_t>> steps;
    for (int64_t i = 0; i < 16; ++i) steps.push_back(i % 4);
    return steps;
}

TEST(MakeArp, IdNameCategoryAndLengthComeFromTheSpecAndArguments) {
    const PackBuilder builder{dubSpec()};
    // The trailing arguments are the octave-up set, the octave list and the accent set; here the
    // first is empty and the other two are absent.
    const ArpPattern p = builder.makeArp("tape-up", "Tape up", ascending(), 3, 0.5f, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(p.id, "nolve.arp.dub.tape-up");
    EXPECT_EQ(p.name, "Tape up");
    EXPECT_EQ(p.category, "ECHO CHAMBER");
    EXPECT_EQ(p.length, 3);  // stored as given, all 16 steps still built
    // ASSERT rather than EXPECT, since the loop below would read out of bounds if there were fewer
    // steps.
    ASSERT_EQ(p.steps.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(p.steps[i].noteIndex, int64_t(i % 4));
        EXPECT_TRUE(p.steps[i].enabled);
        EXPECT_EQ(p.steps[i].gate, 0.5f);
    }
}

// Arps keep their own accent rule, apart from makeStep: the default falls on 0, 4, 8 and 12, and
// the velocities are 0.95 and 0.68 instead of 0.9 and 0.7.
TEST(MakeArp, AbsentAccentsUseEveryFourthStepAndAnEmptySetAccentsNone) {
    const PackBuilder builder{dubSpec()};
    const ArpPattern byDefault = builder.makeArp("a", "A", ascending(), 16, 0.5f, {}, std::nullopt, std::nullopt);
    const ArpPattern none = builder.makeArp("a", "A", ascending(), 16, 0.5f, {}, std::nullopt, std::set<int64_t>{});
    // Steps 1 and 7 are both off the default grid, so this also shows that step 0 loses its accent
    // once a set is given.
    const ArpPattern given =
        builder.makeArp("a", "A", ascending(), 16, 0.5f, {}, std::nullopt, std::set<int64_t>{1, 7});
    for (int64_t i = 0; i < 16; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        EXPECT_EQ(byDefault.steps[at].velocity, i % 4 == 0 ? 0.95f : 0.68f) << i;
        EXPECT_EQ(none.steps[at].velocity, 0.68f) << i;
        EXPECT_EQ(given.steps[at].velocity, i == 1 || i == 7 ? 0.95f : 0.68f) << i;
    }
}

TEST(MakeArp, AnOctaveListOverridesTheOctaveUpSet) {
    const PackBuilder builder{dubSpec()};
    // Membership in the set raises a step by one octave; the remaining steps stay at 0.
    const ArpPattern fromSet = builder.makeArp("a", "A", ascending(), 16, 0.5f, {2, 7}, std::nullopt, std::nullopt);
    std::vector<int64_t> octaves{3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 9};  // entries past 16 unused
    // Step 7 proves the override: it is in the set, which alone would give 1, but the list holds 0
    // there and 0 must win. Step 2 cannot tell the two apart, as both give 1.
    const ArpPattern fromList = builder.makeArp("a", "A", ascending(), 16, 0.5f, {2, 7}, octaves, std::nullopt);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(fromSet.steps[i].octave, i == 2 || i == 7 ? 1 : 0) << i;
        EXPECT_EQ(fromList.steps[i].octave, octaves[i]) << i;
    }
}

TEST(MakeArp, RestsAreDisabledWithNoteIndexZero) {
    const PackBuilder builder{dubSpec()};
    std::vector<std::optional<int64_t>> steps(16, std::nullopt);
    steps[0] = 5;
    const ArpPattern p = builder.makeArp("a", "A", steps, 16, 0.5f, {}, std::nullopt, std::nullopt);
    // The extra parentheses stop the preprocessor from splitting the braced list at its commas.
    // The order is note index, octave, velocity, gate, enabled.
    EXPECT_EQ(p.steps[0], (ArpStep{5, 0, 0.95f, 0.5f, true}));
    // Rests keep their gate and accent velocity, so step 4 is disabled but still carries 0.95.
    for (std::size_t i = 1; i < 16; ++i)
        EXPECT_EQ(p.steps[i], (ArpStep{0, 0, i % 4 == 0 ? 0.95f : 0.68f, 0.5f, false}));
}

TEST(MakeArpDeathTest, WrongStepCountOrShortOctaveListStops) {
    // In this style gtest starts the test binary afresh for each death statement instead of only
    // forking, which holds up better when threads exist. gtest restores its flags after each test,
    // so every death test sets it again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PackBuilder builder{dubSpec()};
    std::vector<std::optional<int64_t>> fifteen(15, 0);
    std::vector<std::optional<int64_t>> seventeen(17, 0);
    // The step count must be exactly 16, so one below and one above are both tried. The octave
    // list is looser: 17 entries pass in the test above, and only a short list stops. The last
    // argument is a pattern looked for in what the dying process writes to stderr.
    EXPECT_DEATH(builder.makeArp("a", "A", fifteen, 16, 0.5f, {}, std::nullopt, std::nullopt), "16 step entries");
    EXPECT_DEATH(builder.makeArp("a", "A", seventeen, 16, 0.5f, {}, std::nullopt, std::nullopt), "16 step entries");
    EXPECT_DEATH(builder.makeArp("a", "A", ascending(), 16, 0.5f, {}, std::vector<int64_t>(15, 0), std::nullopt),
                 "octave list");
}

// --- Phrase generators ---

struct PhraseCase {
    const char* what;
    // Held as a function so that the phrase is generated while its case runs, not while the table
    // of cases is being built.
    std::function<std::vector<PreviewNote>()> make;
    std::vector<PreviewNote> expected;
};

void PrintTo(const PhraseCase& c, std::ostream* os) { *os << c.what; }

// Zips parallel columns; a column of one entry holds for every note.
std::vector<PreviewNote> zipped(std::vector<int64_t> notes, std::vector<float> beats, std::vector<float> durations,
                                std::vector<float> velocities) {
    std::vector<PreviewNote> out;
    // Indexing is unchecked, so a column must hold either one entry or at least as many as there
    // are notes.
    auto at = [](const auto& column, std::size_t i) { return column.size() == 1 ? column[0] : column[i]; };
    for (std::size_t i = 0; i < notes.size(); ++i) {
        out.emplace_back(notes[i], at(beats, i), at(durations, i), at(velocities, i));
    }
    return out;
}

class Phrases : public ::testing::TestWithParam<PhraseCase> {};

// Vector equality covers count, order and all compared fields, so the notes of a chord that share
// a beat must also come in the listed order, from low to high.
TEST_P(Phrases, GiveTheirNotesInOrder) { EXPECT_EQ(GetParam().make(), GetParam().expected); }

// Pitches are the root plus fixed offsets, with a third of 4 for major and 3 for minor. Straight
// bass on 36 adds 0, 7, 0, 10, giving 36, 43, 36, 46. A pad starts an octave below its root: 5
// minor gives -7, 5, 8, 12, 17. A major lead on 120 reaches 130 and 132. These last two cases show
// that notes are not clamped to 0..127. The stab plays four notes on each of six beats, hence 24
// entries, with the louder 0.95 on beats 0 and 2.5.
INSTANTIATE_TEST_SUITE_P(
    Generators, Phrases,
    ::testing::Values(
        PhraseCase{"bass offbeat 36", [] { return PackBuilder::bassPhrase(36, true); },
                   zipped({36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 43},
                          {0.25f, 0.5f, 0.75f, 1.25f, 1.5f, 1.75f, 2.25f, 2.5f, 2.75f, 3.25f, 3.5f, 3.75f}, {0.14f},
                          {0.9f, 0.65f, 0.65f, 0.9f, 0.65f, 0.65f, 0.9f, 0.65f, 0.65f, 0.9f, 0.65f, 0.65f})},
        PhraseCase{"bass straight 36", [] { return PackBuilder::bassPhrase(36, false); },
                   zipped({36, 43, 36, 46}, {0.0f, 1.5f, 2.25f, 3.5f}, {0.7f, 0.35f, 0.5f, 0.3f}, {0.8f})},
        PhraseCase{"bass straight 48", [] { return PackBuilder::bassPhrase(48, false); },
                   zipped({48, 55, 48, 58}, {0.0f, 1.5f, 2.25f, 3.5f}, {0.7f, 0.35f, 0.5f, 0.3f}, {0.8f})},
        PhraseCase{"pluck 60", [] { return PackBuilder::pluckPhrase(60); },
                   zipped({60, 67, 72, 63, 70, 67, 75, 72}, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}, {0.28f},
                          {0.85f, 0.65f, 0.85f, 0.65f, 0.85f, 0.65f, 0.85f, 0.65f})},
        PhraseCase{"chord short minor 48", [] { return PackBuilder::chordPhrase(48, false, false); },
                   zipped({48, 51, 55, 48, 51, 55, 48, 51, 55, 48, 51, 55},
                          {0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f, 2.5f, 2.5f, 2.5f, 3.5f, 3.5f, 3.5f}, {0.16f}, {0.8f})},
        PhraseCase{"chord sustained major 60", [] { return PackBuilder::chordPhrase(60, true, true); },
                   zipped({60, 64, 67}, {0.0f}, {3.0f}, {0.8f})},
        PhraseCase{"broken chord major 60", [] { return PackBuilder::brokenChordPhrase(60, true); },
                   zipped({60, 64, 67, 72, 67, 64, 60, 55}, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}, {0.9f},
                          {0.9f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f})},
        PhraseCase{"broken chord minor 60", [] { return PackBuilder::brokenChordPhrase(60, false); },
                   zipped({60, 63, 67, 72, 67, 63, 60, 55}, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}, {0.9f},
                          {0.9f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f})},
        PhraseCase{
            "stab major 48", [] { return PackBuilder::stabPhrase(48, true); },
            zipped({48, 52, 55, 60, 48, 52, 55, 60, 48, 52, 55, 60, 48, 52, 55, 60, 48, 52, 55, 60, 48, 52, 55, 60},
                   {0.0f, 0.0f, 0.0f, 0.0f, 0.75f, 0.75f, 0.75f, 0.75f, 1.5f, 1.5f, 1.5f, 1.5f,
                    2.5f, 2.5f, 2.5f, 2.5f, 3.0f,  3.0f,  3.0f,  3.0f,  3.5f, 3.5f, 3.5f, 3.5f},
                   {0.2f}, {0.95f, 0.95f, 0.95f, 0.95f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f,
                            0.95f, 0.95f, 0.95f, 0.95f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f})},
        PhraseCase{"pad major 60", [] { return PackBuilder::padPhrase(60, true); },
                   zipped({48, 60, 64, 67, 72}, {0.0f}, {3.5f}, {0.8f})},
        PhraseCase{"pad minor below note 0", [] { return PackBuilder::padPhrase(5, false); },
                   zipped({-7, 5, 8, 12, 17}, {0.0f}, {3.5f}, {0.8f})},
        PhraseCase{"lead minor 67", [] { return PackBuilder::leadPhrase(67, false); },
                   zipped({67, 70, 74, 77, 74, 70, 79, 74}, {0.0f, 0.5f, 1.0f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f},
                          {0.45f, 0.45f, 0.7f, 0.2f, 0.45f, 0.45f, 0.45f, 0.45f},
                          {0.9f, 0.7f, 0.7f, 0.7f, 0.9f, 0.7f, 0.7f, 0.7f})},
        PhraseCase{"lead major above note 127", [] { return PackBuilder::leadPhrase(120, true); },
                   zipped({120, 124, 127, 130, 127, 124, 132, 127}, {0.0f, 0.5f, 1.0f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f},
                          {0.45f, 0.45f, 0.7f, 0.2f, 0.45f, 0.45f, 0.45f, 0.45f},
                          {0.9f, 0.7f, 0.7f, 0.7f, 0.9f, 0.7f, 0.7f, 0.7f})},
        PhraseCase{"hits quarters 84", [] { return PackBuilder::hitPhrase(84, false); },
                   zipped({84, 84, 84, 84}, {0.0f, 1.0f, 2.0f, 3.0f}, {0.1f}, {1.0f, 0.6f, 1.0f, 0.6f})},
        PhraseCase{"hits eighths 60", [] { return PackBuilder::hitPhrase(60, true); },
                   zipped({60, 60, 60, 60, 60, 60, 60, 60}, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}, {0.1f},
                          {1.0f, 0.6f, 1.0f, 0.6f, 1.0f, 0.6f, 1.0f, 0.6f})}));

TEST(PhrasesDeathTest, AnOverflowingNoteStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The roots themselves fit in int64_t, so it is the added offset that has to be caught. Signed
    // overflow is undefined behaviour in C++, so the sum cannot simply be left to wrap.
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    // The straight bass adds 7 to the root, which passes the maximum.
    EXPECT_DEATH(PackBuilder::bassPhrase(top, false), "overflows");
    // The pad's first note is the root minus 12, which falls below the minimum.
    EXPECT_DEATH(PackBuilder::padPhrase(bottom, true), "overflows");
    EXPECT_DEATH(PackBuilder::brokenChordPhrase(bottom + 4, true), "overflows");  // the -5 below the root
    EXPECT_EQ(PackBuilder::hitPhrase(top, false).front().note, top);              // offset 0 never overflows
}

// --- makePatch ---

TEST(MakePatch, WritesTheEighteenHouseValuesOverInit) {
    const PackBuilder builder{dubSpec()};
    const Patch patch = builder.makePatch("Foundation", "SUB BASS", 76.0f);
    EXPECT_EQ(patch.name, "Foundation");
    // The spec's short upper-case name and the given category are joined by a middle dot, a
    // non-ASCII character, so source and library must agree on its encoding.
    EXPECT_EQ(patch.category, "DUB · SUB BASS");
    EXPECT_EQ(patch.steps, Patch::defaultSteps());
    EXPECT_FALSE(patch.importedWavetable.has_value());
    // Must hold before the patch is indexed by parameter further down.
    ASSERT_EQ(patch.values.size(), std::size_t(Parameter::count));

    // The tempo comes from the makePatch argument and the macro profile from the spec; the other
    // sixteen are constants of makePatch.
    const std::vector<ParameterValue> house{
        {Parameter::master, 0.5f},         {Parameter::polyphony, 8.0f},     {Parameter::bpm, 76.0f},
        {Parameter::osc2Level, 0.0f},      {Parameter::osc3Level, 0.0f},     {Parameter::osc1Pan, 0.0f},
        {Parameter::osc2Pan, 0.0f},        {Parameter::osc2Fine, 0.0f},      {Parameter::drift, 0.03f},
        {Parameter::filterEnvelope, 0.0f}, {Parameter::mod1Amount, 0.0f},    {Parameter::mod2Destination, 1.0f},
        {Parameter::mod2Amount, 0.28f},    {Parameter::delayMix, 0.0f},      {Parameter::roomMix, 0.0f},
        {Parameter::delaySync, 1.0f},      {Parameter::delayDivision, 3.0f}, {Parameter::macroProfile, 1.0f},
    };
    // Starts from the Init value of every parameter and then overwrites by raw value, which relies
    // on allCases() listing parameters in raw-value order. Comparing the full vector also catches
    // a value changed beyond the eighteen.
    std::vector<float> expected;
    for (Parameter p : Parameter::allCases()) expected.push_back(p.initValue());
    for (const ParameterValue& v : house) expected[std::size_t(v.parameter.rawValue())] = v.value;
    EXPECT_EQ(patch.values, expected);

    // The eight house values that differ from Init really change something.
    EXPECT_EQ(Parameter(Parameter::osc2Level).initValue(), 0.3f);
    EXPECT_EQ(Parameter(Parameter::roomMix).initValue(), 0.12f);
    // Everything else stays at Init, e.g. osc1Level and cutoff.
    EXPECT_EQ(patch[Parameter::osc1Level], 0.65f);
    EXPECT_EQ(patch[Parameter::cutoff], 2600.0f);
}

TEST(MakePatch, StoresTheTempoAndProfileUnclamped) {
    PackSpec spec = dubSpec();
    // Changed on a copy, so the profile is seen to come from the spec and not from a constant.
    spec.macroProfile = 7.0f;
    const Patch patch = PackBuilder{spec}.makePatch("Fast", "LEAD", 999.0f);
    EXPECT_EQ(patch[Parameter::bpm], 999.0f);
    EXPECT_EQ(patch[Parameter::macroProfile], 7.0f);
}

// --- mergedOverrides ---

TEST(MergedOverrides, KeepsBaseOrderReplacesSharedParametersAndAppendsTheRest) {
    // ampSustain is in both lists: the 1.0 from the second list replaces 0.8 but keeps position 1.
    // polyphony is only in the second list, so it lands at the end.
    const std::vector<ParameterValue> base{{Parameter::cutoff, 12000.0f}, {Parameter::ampSustain, 0.8f}};
    const std::vector<ParameterValue> own{{Parameter::polyphony, 1.0f}, {Parameter::ampSustain, 1.0f}};
    const std::vector<ParameterValue> merged = mergedOverrides(base, own);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].parameter, Parameter::cutoff);
    EXPECT_EQ(merged[0].value, 12000.0f);
    EXPECT_EQ(merged[1].parameter, Parameter::ampSustain);
    EXPECT_EQ(merged[1].value, 1.0f);
    EXPECT_EQ(merged[2].parameter, Parameter::polyphony);
}

// --- buildPack ---

SoundRecipe subBass() {
    // The short names "dub-one" and "dub-arp" match the recipes below, and buildPack expands them
    // to full ids. The root 36 is given twice, once as a field and once to build the phrase, so
    // both must be changed together. Of the overrides, master replaces a house value of makePatch,
    // and the cutoff is deliberately out of range.
    return SoundRecipe{"Foundation",
                       "SUB BASS",
                       "foundation",
                       76.0f,
                       36,
                       PackBuilder::bassPhrase(36, false),
                       false,
                       {},
                       "dub-one",
                       "dub-arp",
                       "A sub.",
                       "Play low.",
                       {{Parameter::master, 0.9f}, {Parameter::cutoff, 99999.0f}, {Parameter::osc1Wave, 3.0f}}};
}

SequenceRecipe dubOne() {
    using F = StepEdit::Field;
    // After the name come tempo, swing, division, length, gate, accents, the 16 notes and the
    // edits. Edit values are all floats, so flags are written as 1 or 0. Step 1 starts as a rest
    // and has nine fields edited; step 2 covers the remaining two, probability and ratchets.
    return SequenceRecipe{"dub-one",
                          "Dub one",
                          76.0f,
                          0.1f,
                          0,
                          7,
                          0.5f,
                          std::nullopt,
                          {0, std::nullopt, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
                          {{1, F::enabled, 1.0f},
                           {1, F::note, -5.0f},
                           {1, F::tie, 1.0f},
                           {1, F::slide, 1.0f},
                           {1, F::accent, 1.0f},
                           {1, F::cutoffLock, -1.5f},
                           {1, F::delay, 0.25f},
                           {1, F::velocity, 0.33f},
                           {1, F::gate, 0.2f},
                           {2, F::probability, 0.5f},
                           {2, F::ratchets, 4.0f},
                           {2, F::probability, 0.25f},  // a later edit of the same field wins
                           {15, F::enabled, 0.0f}}};
}

ArpRecipe dubArp() {
    // Here length 5 and gate 0.6 precede the steps, whereas makeArp takes the steps first. The
    // closing values are the octave-up set, the octave list and the accents.
    return ArpRecipe{"dub-arp", "Dub arp",    5,           0.6f, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
                     {1},       std::nullopt, std::nullopt};
}

TEST(BuildPack, EchoChamberSoundGetsTagsIdsAndItsOverrides) {
    const SoundPack pack = buildPack(dubSpec(), {subBass()}, {dubOne()}, {dubArp()});
    EXPECT_EQ(pack.id, "nolve.pack.echo-chamber");
    EXPECT_EQ(pack.name, "Echo Chamber");
    EXPECT_EQ(pack.genre, "Dub");
    EXPECT_EQ(pack.summary, "Echo and sub.");
    ASSERT_EQ(pack.sounds.size(), 1u);

    const PackSound& sound = pack.sounds[0];
    EXPECT_EQ(sound.id(), "nolve.sound.dub.foundation");
    EXPECT_EQ(sound.preset.version, 1);
    // The category is lower-cased for the tag, and the spec's suffix tags come last.
    EXPECT_EQ(sound.preset.tags, (std::vector<std::string>{"dub", "sub bass", "pilot"}));
    EXPECT_EQ(sound.sequenceID, "nolve.seq.dub.dub-one");
    EXPECT_EQ(sound.arpID, "nolve.arp.dub.dub-arp");
    EXPECT_EQ(sound.summary, "A sub.");
    EXPECT_EQ(sound.playingTip, "Play low.");
    EXPECT_EQ(sound.bpm, 76.0f);
    EXPECT_EQ(sound.root, 36);
    EXPECT_EQ(sound.phrase, PackBuilder::bassPhrase(36, false));
    EXPECT_FALSE(sound.motion);

    // Overrides go on top of the house values, so master ends at 0.9 and not 0.5. Comparing the
    // whole patch shows that nothing else moved.
    Patch expected = PackBuilder{dubSpec()}.makePatch("Foundation", "SUB BASS", 76.0f);
    expected[Parameter::master] = 0.9f;
    expected[Parameter::cutoff] = 99999.0f;  // out of range, stored as given
    expected[Parameter::osc1Wave] = 3.0f;
    EXPECT_EQ(sound.preset.patch, expected);
}

TEST(BuildPack, StaticTagsComeBetweenCategoryAndSuffixAndRepeatsStay) {
    SoundRecipe stab = subBass();
    stab.category = "STAB";
    stab.tags = {"chord", "stab"};
    // The sound still names a sequence and an arp although none are passed in, so buildPack must
    // accept ids that have no match in the pack.
    const SoundPack pack = buildPack(dubSpec(), {stab}, {}, {});
    // "stab" appears twice, once from the category and once from the static tags; removing
    // duplicates would break this order.
    EXPECT_EQ(pack.sounds[0].preset.tags, (std::vector<std::string>{"dub", "stab", "chord", "stab", "pilot"}));
}

TEST(BuildPack, SequencesUseMakeStepThenTheEditsInOrder) {
    const SoundPack pack = buildPack(dubSpec(), {}, {dubOne()}, {dubArp()});
    ASSERT_EQ(pack.sequences.size(), 1u);
    const SequencePattern& seq = pack.sequences[0];
    EXPECT_EQ(seq.id, "nolve.seq.dub.dub-one");
    EXPECT_EQ(seq.name, "Dub one");
    EXPECT_EQ(seq.category, "ECHO CHAMBER");
    EXPECT_EQ(seq.bpm, 76.0f);
    EXPECT_EQ(seq.swing, 0.1f);
    EXPECT_EQ(seq.division, 0);
    EXPECT_EQ(seq.length, std::optional<int64_t>(7));
    // Length 7 does not cut the steps: all 16 are kept, and later lines read up to step 15.
    ASSERT_EQ(seq.steps.size(), 16u);

    // Step 1 was a rest on a default accent with velocity 0.9 and gate 0.5. The edits enable it
    // and replace note, velocity and gate, while probability and ratchets keep the 1 from
    // makeStep.
    const SequenceStep edited{-5, 0.33f, 0.2f, true, 1.0f, 1, 0.25f, true, true, true, -1.5f};
    EXPECT_EQ(seq.steps[1], edited);
    SequenceStep two = PackBuilder::makeStep(2, 3, std::nullopt, 0.5f);
    // The recipe sets 0.5 first and 0.25 later, so this value depends on edits being applied in
    // list order.
    two.probability = 0.25f;
    two.ratchets = 4;
    EXPECT_EQ(seq.steps[2], two);
    SequenceStep last = PackBuilder::makeStep(15, 7, std::nullopt, 0.5f);
    // Disabling by edit leaves note 7 in place, unlike a rest, whose note becomes 0.
    last.enabled = false;
    EXPECT_EQ(seq.steps[15], last);
    // A sample of steps without edits; 5 and 13 fall on default accents, the others do not.
    for (int64_t i : {0, 3, 4, 5, 13, 14})
        EXPECT_EQ(seq.steps[std::size_t(i)], PackBuilder::makeStep(i, 0, std::nullopt, 0.5f));
    // The edited pattern must come through validated() unchanged, including the negative note and
    // cutoff lock.
    EXPECT_EQ(seq.validated(), seq);

    ASSERT_EQ(pack.arps.size(), 1u);
    EXPECT_EQ(pack.arps[0],
              PackBuilder{dubSpec()}.makeArp("dub-arp", "Dub arp", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 5,
                                             0.6f, {1}, std::nullopt, std::nullopt));
}

TEST(BuildPackDeathTest, ProgrammingErrorsInTheTablesStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SoundRecipe twice = subBass();
    // The recipe already overrides master, so this makes a second entry in the same list.
    // Overriding a house value once is allowed, as the sound test above shows.
    twice.overrides.push_back({Parameter::master, 0.2f});
    EXPECT_DEATH(buildPack(dubSpec(), {twice}, {}, {}), "names a parameter twice");

    using F = StepEdit::Field;
    SequenceRecipe beyond = dubOne();
    // Valid step indexes are 0 to 15, so 16 is the first one past the end. The value 2 is whole,
    // which leaves the index as the only cause.
    beyond.edits = {{16, F::ratchets, 2.0f}};
    EXPECT_DEATH(buildPack(dubSpec(), {}, {beyond}, {}), "beyond");
    SequenceRecipe fractional = dubOne();
    // Ratchets are a count stored from a float, so 2.5 must stop rather than be rounded.
    fractional.edits = {{3, F::ratchets, 2.5f}};
    EXPECT_DEATH(buildPack(dubSpec(), {}, {fractional}, {}), "whole value");

    // A parameter may occur once in each list, where the second list wins, but not twice within
    // one list.
    EXPECT_DEATH(mergedOverrides({{Parameter::cutoff, 1.0f}, {Parameter::cutoff, 2.0f}}, {}), "twice");
}

}  // namespace
}  // namespace nolve
