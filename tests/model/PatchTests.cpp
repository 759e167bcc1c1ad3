/*
 * Tests the life of a patch: building it, changing values, validating it, and writing and reading
 * it as JSON. Reading and validation are separate stages with separate errors. The reader throws
 * JsonError for bad syntax or wrong types but accepts odd counts and out-of-range numbers, and
 * validated() then throws PatchError or returns a corrected copy. Steps follow the same limits in
 * Patch and SequencePattern, which the step tests check side by side. Most cases start from a
 * valid patch and change one thing, so a failure points at that change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/SequencePattern.hpp"

namespace nolve {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

Patch initPatch() { return Patch("Init · a new beginning", "INIT"); }

// A patch of `count` values, each at its parameter's upper bound, so padded entries stand out.
Patch patchWithValues(std::size_t count) {
    Patch p = initPatch();
    p.values.assign(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries from 140 on belong to no parameter and get a plain 1.0, so oversized patches can
        // be built without indexing past the parameter table.
        p.values[i] = i < 140 ? Parameter::allCases()[i].range().upper : 1.0f;
    }
    return p;
}

// A table that validation accepts: 8 frames of 1024 samples. Each call draws a new random id, so
// tables from two calls differ in it.
Wavetable validTable() {
    Wavetable t;
    t.name = "Glassy";
    t.frames.assign(8, std::vector<float>(1024, 0.25f));
    // A sample beyond -1 to 1 is still accepted, and gives the table one value that stands out in
    // round trips.
    t.frames[3][17] = -2.0f;
    t.id = Uuid::random();
    return t;
}

TEST(PatchInit, HoldsInitValuesAndDefaultSteps) {
    const Patch p = initPatch();
    EXPECT_EQ(p.name, "Init · a new beginning");
    EXPECT_EQ(p.category, "INIT");
    ASSERT_EQ(p.values.size(), 140u);
    for (Parameter param : Parameter::allCases()) {
        EXPECT_EQ(p[param], param.initValue()) << param.name();
    }
    EXPECT_EQ(p[Parameter::osc1Level], 0.65f);
    EXPECT_EQ(p[Parameter::osc1Pan], -0.12f);
    EXPECT_EQ(p[Parameter::polyphony], 16.0f);
    EXPECT_EQ(p[Parameter::cutoff], 2600.0f);
    EXPECT_EQ(p[Parameter::fmRatio], 2.0f);
    EXPECT_FALSE(p.importedWavetable.has_value());

    const int64_t notes[16] = {0, 0, 7, 12, 0, 3, 7, 10, 0, 0, 7, 15, 12, 7, 3, 7};
    ASSERT_EQ(p.steps.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        // The fields after enabled are probability, ratchets, delay, tie, slide, accent and
        // cutoffLock; these defaults also apply when a JSON step leaves them out.
        const SequenceStep expected{notes[i], 0.8f, 0.65f, true, 1.0f, 1, 0.0f, false, false, false, 0.0f};
        EXPECT_EQ(p.steps[i], expected) << "step " << i;
    }
}

TEST(PatchSubscript, StoresValuesUnchanged) {
    Patch p = initPatch();
    p[Parameter::cutoff] = 30000.0f;
    p[Parameter::polyphony] = 2.5f;
    EXPECT_EQ(p.values[19], 30000.0f);
    EXPECT_EQ(p[Parameter::polyphony], 2.5f);
}

// With 73 values the last usable index is 72, mod4Amount. Going past it must end the program for
// reads and writes alike; EXPECT_DEATH runs the statement in a child process and looks for
// "beyond" in its error output.
TEST(PatchSubscriptDeathTest, IndexBeyondValuesStopsTheProgram) {
    Patch p = initPatch();
    p.values.resize(73);
    EXPECT_EQ(p[Parameter::mod4Amount], 0.0f);
    EXPECT_DEATH((void)p[Parameter::legato], "beyond");
    EXPECT_DEATH(p[Parameter::livingMaterialsVersion] = 1.0f, "beyond");
}

// --- validated(): value counts ---

class AcceptedValueCount : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AcceptedValueCount, PadsFromTheInitColumn) {
    const std::size_t count = GetParam();
    const Patch out = patchWithValues(count).validated();
    ASSERT_EQ(out.values.size(), 140u);
    for (Parameter param : Parameter::allCases()) {
        const auto i = static_cast<std::size_t>(param.rawValue());
        // With a count of 100, entries 0 to 99 keep their upper bound and 100 to 139 take their
        // init values.
        float expected = i < count ? param.range().upper : param.initValue();
        // Validation switches these two off whatever was stored, so neither the stored upper bound
        // nor the padding decides their result.
        if (param == Parameter::sequencerOn || param == Parameter::motionOn) expected = 0.0f;
        EXPECT_EQ(out[param], expected) << param.name();
    }
}

// 73 is the legacy size and 140 the full one; counts in between are padded as well.
INSTANTIATE_TEST_SUITE_P(Patch, AcceptedValueCount, ::testing::Values(73u, 74u, 100u, 139u, 140u));

TEST(PatchValidated, LegacyPatchGetsTheLaterInitValues) {
    Patch p = initPatch();
    p.values.resize(73);
    const Patch out = p.validated();
    ASSERT_EQ(out.values.size(), 140u);
    EXPECT_EQ(out[Parameter::sequenceLength], 16.0f);
    EXPECT_EQ(out[Parameter::sequenceRoot], 48.0f);
    EXPECT_EQ(out[Parameter::fmRatio], 2.0f);
    EXPECT_EQ(out[Parameter::livingMaterialsVersion], 0.0f);
    // Equality holds because the padding supplies the very init values that were cut off, and
    // sequencerOn and motionOn are 0 by default.
    EXPECT_EQ(out, initPatch());
}

class RefusedValueCount : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RefusedValueCount, FailsWithInvalidData) {
    const Patch p = patchWithValues(GetParam());
    EXPECT_THROW((void)p.validated(), PatchError);
}

// 72 and 141 lie directly outside the accepted range of 73 to 140.
INSTANTIATE_TEST_SUITE_P(Patch, RefusedValueCount, ::testing::Values(0u, 1u, 72u, 141u, 100000u));

// --- validated(): non-finite values ---

struct NonFiniteCase {
    std::size_t count;
    // Must be below count, since the test stores at this position without a check.
    std::size_t index;
    float value;
};

class NonFiniteValue : public ::testing::TestWithParam<NonFiniteCase> {};

// Normalising would turn an infinite cutoff into 20000 and NaN into the lower bound. The check for
// finite values therefore has to run on the stored values first, or broken data would pass as
// plausible settings.
TEST_P(NonFiniteValue, FailsEvenWhereClampingWouldHideIt) {
    const auto c = GetParam();
    Patch p = patchWithValues(c.count);
    p.values[c.index] = c.value;
    EXPECT_THROW((void)p.validated(), PatchError);
}

// Indexes 139, 72 and 99 are the last entries of their patches, so the check must reach the end of
// shorter value lists too.
INSTANTIATE_TEST_SUITE_P(Patch, NonFiniteValue,
                         ::testing::Values(NonFiniteCase{140, 0, nan}, NonFiniteCase{140, 19, inf},
                                           NonFiniteCase{140, 19, -inf}, NonFiniteCase{140, 56, nan},
                                           NonFiniteCase{140, 139, nan}, NonFiniteCase{73, 72, -inf},
                                           NonFiniteCase{100, 99, nan}));

// --- validated(): steps, shared with SequencePattern ---

struct StepCase {
    const char* what;
    // Applied to one step of a patch and one step of a pattern, so both see exactly the same edit.
    std::function<void(SequenceStep&)> change;
    bool valid;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. It makes failures show the case's text.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class StepLimits : public ::testing::TestWithParam<StepCase> {};

SequencePattern patternWithDefaultSteps() {
    return SequencePattern{"nolve.seq.test", "Test", "TEST", 120.0f, 0.0f, 1, std::nullopt, Patch::defaultSteps()};
}

TEST_P(StepLimits, PatchAndSequencePatternAgree) {
    const auto& c = GetParam();
    Patch p = initPatch();
    c.change(p.steps[5]);
    SequencePattern s = patternWithDefaultSteps();
    // The patch is changed at step 5 and the pattern at its last step, so checking just the first
    // step would not be enough in either type.
    c.change(s.steps[15]);
    EXPECT_EQ(p.steps[5].isWithinLimits(), c.valid);
    if (c.valid) {
        // Valid steps pass through unchanged: validation refuses a bad step but does not clamp it,
        // unlike parameter values.
        EXPECT_EQ(p.validated().steps, p.steps);
        EXPECT_EQ(s.validated(), s);
    } else {
        EXPECT_THROW((void)p.validated(), PatchError);
        EXPECT_THROW((void)s.validated(), PatchError);
    }
}

// Both ends of a range are allowed: note -24 to 24, velocity and probability 0 to 1, gate 0.05 to
// 1, ratchets 1 to 4, delay 0 to 0.5, cutoffLock -2 to 2. Negative zero passes because it compares
// equal to zero. NaN must fail although each comparison with it is false, so testing just for
// "below" or "above" would let it through. The int64 maximum would become -1 if narrowed to 32
// bits, and so look valid.
INSTANTIATE_TEST_SUITE_P(
    Step, StepLimits,
    ::
        testing::
            Values(
                StepCase{"note 24", [](SequenceStep& s) { s.note = 24; }, true},
                StepCase{"note 25", [](SequenceStep& s) { s.note = 25; }, false},
                StepCase{"note -24", [](SequenceStep& s) { s.note = -24; }, true},
                StepCase{"note -25", [](SequenceStep& s) { s.note = -25; }, false},
                StepCase{"note int64 max", [](SequenceStep& s) { s.note = INT64_MAX; }, false},
                StepCase{"velocity 1", [](SequenceStep& s) { s.velocity = 1.0f; }, true},
                StepCase{"velocity -0", [](SequenceStep& s) { s.velocity = -0.0f; }, true},
                StepCase{"velocity 1.0001", [](SequenceStep& s) { s.velocity = 1.0001f; }, false},
                StepCase{"velocity inf", [](SequenceStep& s) { s.velocity = inf; }, false},
                StepCase{"gate 0.05", [](SequenceStep& s) { s.gate = 0.05f; }, true},
                StepCase{"gate 0.049", [](SequenceStep& s) { s.gate = 0.049f; }, false},
                StepCase{"gate 1", [](SequenceStep& s) { s.gate = 1.0f; }, true},
                StepCase{"gate NaN", [](SequenceStep& s) { s.gate = nan; }, false},
                StepCase{"probability 0", [](SequenceStep& s) { s.probability = -0.0f; }, true},
                StepCase{"probability NaN", [](SequenceStep& s) { s.probability = nan; }, false},
                StepCase{"probability 1.01", [](SequenceStep& s) { s.probability = 1.01f; }, false},
                StepCase{"ratchets 0", [](SequenceStep& s) { s.ratchets = 0; }, false},
                StepCase{"ratchets 1", [](SequenceStep& s) { s.ratchets = 1; }, true},
                StepCase{"ratchets 4", [](SequenceStep& s) { s.ratchets = 4; }, true},
                StepCase{"ratchets 5", [](SequenceStep& s) { s.ratchets = 5; }, false},
                StepCase{"delay 0.5", [](SequenceStep& s) { s.delay = 0.5f; }, true},
                StepCase{"delay -0", [](SequenceStep& s) { s.delay = -0.0f; }, true},
                StepCase{"delay 0.51", [](SequenceStep& s) { s.delay = 0.51f; }, false},
                StepCase{"delay -0.01", [](SequenceStep& s) { s.delay = -0.01f; }, false},
                StepCase{"cutoffLock -2", [](SequenceStep& s) { s.cutoffLock = -2.0f; }, true},
                StepCase{"cutoffLock 2", [](SequenceStep& s) { s.cutoffLock = 2.0f; }, true},
                StepCase{"cutoffLock 2.0001", [](SequenceStep& s) { s.cutoffLock = 2.0001f; }, false},
                StepCase{"cutoffLock -inf", [](SequenceStep& s) { s.cutoffLock = -inf; }, false},
                StepCase{
                    "flags are not checked",
                    [](SequenceStep& s) {
                        // Any combination of the flags is accepted, even tie, slide and accent on
                        // a step that is disabled.
                        s.enabled = false;
                        s.tie = s.slide = s.accent = true;
                    },
                    true}));

TEST(PatchValidated, NeedsExactlySixteenSteps) {
    for (std::size_t count : {0u, 15u, 17u}) {
        Patch p = initPatch();
        // Growing to 17 adds a copy of a valid step, so the count alone is what makes the patch
        // fail.
        p.steps.resize(count, Patch::defaultSteps()[0]);
        EXPECT_THROW((void)p.validated(), PatchError) << count << " steps";
    }
}

TEST(PatchValidated, ImportedWavetableMustBeValid) {
    Patch p = initPatch();
    p.importedWavetable = validTable();
    EXPECT_EQ(p.validated().importedWavetable, p.importedWavetable);
    // Leaves 7 frames of the 8, which is enough to make the whole patch invalid.
    p.importedWavetable->frames.pop_back();
    EXPECT_THROW((void)p.validated(), PatchError);
}

// All three switches are set, to show that validation clears sequencerOn and motionOn but leaves
// arpOn as stored.
TEST(PatchValidated, SwitchesSequencerAndMotionLaneOff) {
    Patch p = initPatch();
    p[Parameter::sequencerOn] = 1.0f;
    p[Parameter::motionOn] = 1.0f;
    p[Parameter::arpOn] = 1.0f;
    const Patch out = p.validated();
    EXPECT_EQ(out[Parameter::sequencerOn], 0.0f);
    EXPECT_EQ(out[Parameter::motionOn], 0.0f);
    EXPECT_EQ(out[Parameter::arpOn], 1.0f);
    EXPECT_EQ(p[Parameter::sequencerOn], 1.0f);  // the original is untouched
}

struct NormaliseCase {
    Parameter::Case parameter;
    float in;
    float out;
};

class Normalisation : public ::testing::TestWithParam<NormaliseCase> {};

// The subscript stores the raw number, so the change seen afterwards comes from validated() alone.
TEST_P(Normalisation, ClampsAndRoundsDiscreteValues) {
    const auto c = GetParam();
    Patch p = initPatch();
    p[c.parameter] = c.in;
    EXPECT_EQ(p.validated()[c.parameter], c.out);
}

// Discrete values are clamped and then rounded, with halves going up: arpMode 2.5 gives 3 and
// osc1Wave 7 gives 4. Continuous ones are just clamped, so bpm 127.3 stays while 39.9 rises to 40.
INSTANTIATE_TEST_SUITE_P(
    Patch, Normalisation,
    ::testing::Values(NormaliseCase{Parameter::cutoff, 30000.0f, 20000.0f},
                      NormaliseCase{Parameter::cutoff, -5.0f, 20.0f}, NormaliseCase{Parameter::polyphony, 0.0f, 1.0f},
                      NormaliseCase{Parameter::polyphony, 3.6f, 4.0f}, NormaliseCase{Parameter::arpMode, 2.5f, 3.0f},
                      NormaliseCase{Parameter::arpMode, 0.49999997f, 0.0f},
                      NormaliseCase{Parameter::osc1Wave, 7.0f, 4.0f}, NormaliseCase{Parameter::bpm, 39.9f, 40.0f},
                      NormaliseCase{Parameter::bpm, 127.3f, 127.3f},
                      NormaliseCase{Parameter::motionStep1, -0.7f, -0.7f},
                      NormaliseCase{Parameter::livingMaterialsVersion, 0.5f, 1.0f}));

TEST(PatchValidated, KeepsTextAndStepsAndIsStable) {
    Patch p("Broken Glass", "KEYS · BELL");
    p.steps[2].note = -24;
    p.steps[2].ratchets = 4;
    // Far above the range, so the first pass has something to correct, down to 20000.
    p[Parameter::cutoff] = 1.0e9f;
    const Patch once = p.validated();
    EXPECT_EQ(once.name, p.name);
    EXPECT_EQ(once.category, p.category);
    EXPECT_EQ(once.steps, p.steps);
    // A second pass must change nothing, so code may validate a patch again without altering it.
    EXPECT_EQ(once.validated(), once);
}

TEST(PatchEquality, TextUnderCanonicalEquivalenceValuesAsFloats) {
    Patch a("Caf\u00e9", "KEYS");
    // The same word in two encodings: one character for the accented letter, or a plain e followed
    // by a combining accent. The bytes differ, but the names must compare equal.
    Patch b("Cafe\u0301", "KEYS");
    EXPECT_EQ(a, b);
    b.values.pop_back();
    EXPECT_NE(a, b);
    b = a;
    // Values compare by float rules and not by their bits, so -0.0 equals 0.0.
    b[Parameter::master] = -0.0f;
    a[Parameter::master] = 0.0f;
    EXPECT_EQ(a, b);
    // NaN is not equal to itself, so a patch that holds one is not even equal to itself. Code that
    // looks for changes by comparing patches has to expect this.
    a[Parameter::master] = nan;
    EXPECT_NE(a, a);
    b = Patch("Cafe\u0301", "KEYS");
    b.importedWavetable = validTable();
    EXPECT_NE(Patch("Cafe\u0301", "KEYS"), b);
}

// --- JSON ---

TEST(PatchJson, WritesKeysInFieldOrderAndShortFloats) {
    const std::string text = initPatch().toJsonText();
    // Searching backwards from position 0 can match just at the start, so this is a "begins with"
    // check. Floats appear in a short form, 0.65 and not the longer digits of its nearest binary
    // value.
    EXPECT_EQ(
        text.rfind("{\"name\":\"Init · a new beginning\",\"category\":\"INIT\",\"values\":[0,0.65,0,0,0.5,-0.12,0,0.3,",
                   0),
        0u)
        << text.substr(0, 120);
    EXPECT_NE(text.find("],\"steps\":[{\"note\":0,\"velocity\":0.8,\"gate\":0.65,\"enabled\":true,\"probability\":1,"
                        "\"ratchets\":1,\"delay\":0,\"tie\":false,\"slide\":false,\"accent\":false,\"cutoffLock\":0}"),
              std::string::npos);
    // A patch without a table leaves the key out instead of writing null; the reader accepts both.
    EXPECT_EQ(text.find("importedWavetable"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

struct WrittenCountCase {
    std::size_t count;
    float livingMaterials;
    std::size_t written;
};

class WrittenValueCount : public ::testing::TestWithParam<WrittenCountCase> {};

// The last value is left out of the JSON just when all 140 are present and it is zero, negative
// zero included. A patch of 139, 73 or 141 values keeps its final zero, because dropping it would
// lose a value that belongs to another parameter or change the count.
TEST_P(WrittenValueCount, DropsOnlyATrailingZeroOfTheFullForm) {
    const auto c = GetParam();
    Patch p = initPatch();
    p.values.resize(c.count);
    // Sets whichever value is last; it is livingMaterialsVersion just for a count of 140.
    p.values.back() = c.livingMaterials;
    const json::Value j = p.toJson();
    EXPECT_EQ(j.at("values").size(), c.written);
    EXPECT_EQ(p.values.size(), c.count);  // the patch itself keeps every value
}

INSTANTIATE_TEST_SUITE_P(Patch, WrittenValueCount,
                         ::testing::Values(WrittenCountCase{140, 0.0f, 139}, WrittenCountCase{140, -0.0f, 139},
                                           WrittenCountCase{140, 1.0f, 140}, WrittenCountCase{140, 0.5f, 140},
                                           WrittenCountCase{139, 0.0f, 139}, WrittenCountCase{73, 0.0f, 73},
                                           WrittenCountCase{141, 0.0f, 141}));

// Uses non-ASCII text, floats with many digits and steps at the ends of their limits, so a loss in
// writing or reading shows up.
Patch unusualPatch() {
    Patch p("Ünïcode ✨ Bass", "BASS · SUB");
    p[Parameter::cutoff] = 123.456f;
    p[Parameter::osc1Pan] = -0.33333334f;
    // Must not be zero, or the writer would drop it and the patch read back would have 139 values
    // and differ.
    p[Parameter::livingMaterialsVersion] = 1.0f;
    p.steps[0] = SequenceStep{-24, 0.0f, 0.05f, false, 0.125f, 4, 0.5f, true, true, true, -2.0f};
    p.steps[15] = SequenceStep{24, 1.0f, 1.0f, true, 0.0f, 3, 0.1f, false, true, false, 1.7f};
    p.importedWavetable = validTable();
    return p;
}

TEST(PatchJson, RoundTripGivesAnEqualPatch) {
    const Patch p = unusualPatch();
    const Patch back = Patch::fromJsonText(p.toJsonText());
    // Exact equality works because the written digits are enough to get the same float back, as
    // with 123.456f.
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.importedWavetable->id, p.importedWavetable->id);
}

// The dropped zero is not restored by the reader, so the patches differ in size. Validation pads
// entry 139 with its init value 0, which makes them equal again; compare validated copies when the
// source may be a file.
TEST(PatchJson, FullPatchWithoutLivingMaterialsComesBackWith139Values) {
    Patch p = unusualPatch();
    p[Parameter::livingMaterialsVersion] = 0.0f;
    const Patch back = Patch::fromJsonText(p.toJsonText());
    EXPECT_EQ(back.values.size(), 139u);
    EXPECT_NE(back, p);
    EXPECT_EQ(back.validated(), p.validated());
}

TEST(PatchJson, AbsentOrNullWavetableReadsAsNone) {
    // A patch without a table has no such key here; the second half of the test then adds it as
    // null.
    json::Value j = initPatch().toJson();
    EXPECT_FALSE(Patch::fromJson(j).importedWavetable.has_value());
    j["importedWavetable"] = nullptr;
    EXPECT_FALSE(Patch::fromJson(j).importedWavetable.has_value());
}

// The reader takes three values and no steps without complaint, since counts are a matter for
// validated(). Code that loads a patch must therefore validate it before indexing into it.
TEST(PatchJson, ReadsAnyValueCountUntilValidated) {
    json::Value j = initPatch().toJson();
    j["values"] = json::Value::array({1, 2.5, -3});
    j["steps"] = json::Value::array();
    const Patch p = Patch::fromJson(j);
    EXPECT_EQ(p.values, (std::vector<float>{1.0f, 2.5f, -3.0f}));
    EXPECT_TRUE(p.steps.empty());
    EXPECT_THROW((void)p.validated(), PatchError);
}

TEST(SequenceStepJson, OptionalKeysTakeTheirDefaults) {
    // The first text leaves out the optional keys and the second sets them to null; both must give
    // the same defaults, such as probability 1 and ratchets 1.
    const char* texts[] = {
        R"({"note":3,"velocity":0.5,"gate":0.25,"enabled":true})",
        R"({"note":3,"velocity":0.5,"gate":0.25,"enabled":true,"probability":null,"ratchets":null,)"
        R"("delay":null,"tie":null,"slide":null,"accent":null,"cutoffLock":null})",
    };
    for (const char* text : texts) {
        const SequenceStep s = SequenceStep::fromJson(json::parse(text));
        EXPECT_EQ(s, (SequenceStep{3, 0.5f, 0.25f, true, 1.0f, 1, 0.0f, false, false, false, 0.0f})) << text;
    }
}

TEST(SequenceStepJson, RoundTripsEveryField) {
    const SequenceStep s{-7, 0.33f, 0.9f, false, 0.4f, 3, 0.2f, true, false, true, -1.25f};
    const std::string text = json::write(s.toJson());
    // Pins the key order and number format as well as the values, because the text is compared as
    // a whole.
    EXPECT_EQ(text, R"({"note":-7,"velocity":0.33,"gate":0.9,"enabled":false,"probability":0.4,"ratchets":3,)"
                    R"("delay":0.2,"tie":true,"slide":false,"accent":true,"cutoffLock":-1.25})");
    EXPECT_EQ(SequenceStep::fromJson(json::parse(text)), s);
}

struct BadJsonCase {
    const char* what;
    // Edits the JSON of a valid patch in place; the result must break the reader and not merely a
    // limit.
    std::function<void(json::Value&)> change;
};

void PrintTo(const BadJsonCase& c, std::ostream* os) { *os << c.what; }

class PatchShapeError : public ::testing::TestWithParam<BadJsonCase> {};

TEST_P(PatchShapeError, FailsWithTheReadersError) {
    // Starts from the patch with a wavetable, because one of the cases removes that table's
    // frames.
    json::Value j = unusualPatch().toJson();
    GetParam().change(j);
    EXPECT_THROW((void)Patch::fromJson(j), json::JsonError);
}

// Types are strict: 1 is not a boolean, "3" is not a number, and null does not stand in for a
// required key. Integer fields refuse fractions, and 1.2e19 is refused because int64 ends near
// 9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Patch, PatchShapeError,
    ::testing::Values(BadJsonCase{"not an object", [](json::Value& j) { j = json::Value::array(); }},
                      BadJsonCase{"missing name", [](json::Value& j) { j.erase("name"); }},
                      BadJsonCase{"null category", [](json::Value& j) { j["category"] = nullptr; }},
                      BadJsonCase{"missing values", [](json::Value& j) { j.erase("values"); }},
                      BadJsonCase{"missing steps", [](json::Value& j) { j.erase("steps"); }},
                      BadJsonCase{"name is a number", [](json::Value& j) { j["name"] = 5; }},
                      BadJsonCase{"values is an object", [](json::Value& j) { j["values"] = json::Value::object(); }},
                      BadJsonCase{"a value is a string", [](json::Value& j) { j["values"][3] = "0.5"; }},
                      BadJsonCase{"a value is null", [](json::Value& j) { j["values"][3] = nullptr; }},
                      BadJsonCase{"a step is an array", [](json::Value& j) { j["steps"][0] = json::Value::array(); }},
                      BadJsonCase{"step without enabled", [](json::Value& j) { j["steps"][0].erase("enabled"); }},
                      BadJsonCase{"step without note", [](json::Value& j) { j["steps"][1].erase("note"); }},
                      BadJsonCase{"fractional note", [](json::Value& j) { j["steps"][0]["note"] = 1.5; }},
                      BadJsonCase{"note as text", [](json::Value& j) { j["steps"][0]["note"] = "3"; }},
                      BadJsonCase{"fractional ratchets", [](json::Value& j) { j["steps"][0]["ratchets"] = 2.5; }},
                      BadJsonCase{"note beyond int64", [](json::Value& j) { j["steps"][0]["note"] = 1.2e19; }},
                      BadJsonCase{"enabled as number", [](json::Value& j) { j["steps"][0]["enabled"] = 1; }},
                      BadJsonCase{"tie as text", [](json::Value& j) { j["steps"][0]["tie"] = "true"; }},
                      BadJsonCase{"wavetable is a number", [](json::Value& j) { j["importedWavetable"] = 3; }},
                      BadJsonCase{"wavetable without frames",
                                  [](json::Value& j) { j["importedWavetable"].erase("frames"); }}));

// JSON has no literal for NaN or infinity, so writing one throws instead of producing text that
// could not be read back. The patch is rebuilt for each part, so there is one bad number at a
// time, in the values, a step or the wavetable.
TEST(PatchJson, NonFiniteNumbersHaveNoWrittenForm) {
    Patch p = initPatch();
    p[Parameter::cutoff] = nan;
    EXPECT_THROW((void)p.toJson(), json::JsonError);
    EXPECT_THROW((void)p.toJsonText(), json::JsonError);
    p = initPatch();
    p.steps[7].gate = inf;
    EXPECT_THROW((void)p.toJsonText(), json::JsonError);
    p = initPatch();
    p.importedWavetable = validTable();
    p.importedWavetable->frames[0][0] = -inf;
    EXPECT_THROW((void)p.toJsonText(), json::JsonError);
}

// --- hostile input ---

std::string initText() { return initPatch().toJsonText(); }

// Changes just the first match, so a pattern like "note":0 hits step 0. A missing pattern fails
// the test; otherwise the unchanged, valid text would be used without notice.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Without this guard, replace would throw out_of_range at npos and hide the message above.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PatchHostileInput, MalformedTextIsRefusedByTheReader) {
    const std::string full = initText();
    // Covers cut-off text, trailing text, bad encodings and integers outside int64. The last entry
    // nests arrays 10000 deep, which has to end in an ordinary JsonError and not in an exhausted
    // stack.
    const std::string texts[] = {
        "",
        "{",
        "null",
        full.substr(0, full.size() / 2),
        full + "x",
        replaced(full, "\"values\":[", "\"values\":[,"),
        replaced(full, "\"INIT\"", "\"IN\xFF\xFEIT\""),                   // invalid UTF-8 bytes
        replaced(full, "\"INIT\"", "\"IN\xC0\xAFIT\""),                   // overlong encoding
        replaced(full, "\"values\":[0,", "\"values\":[NaN,"),             // no such JSON literal
        replaced(full, "\"note\":0", "\"note\":1180591620717411303424"),  // 2^70
        replaced(full, "\"note\":0", "\"note\":-1180591620717411303424"),
        replaced(full, "\"note\":0", "\"note\":9223372036854775808"),  // 2^63
        replaced(full, "\"note\":0", "\"note\":0.5"),
        replaced(full, "\"values\":[0,", "\"values\":[" + std::string(10000, '[') + std::string(10000, ']') + ","),
    };
    // The nested text is over 20000 characters long, so the message shows just its first 80.
    for (const std::string& text : texts) {
        EXPECT_THROW((void)Patch::fromJsonText(text), json::JsonError) << text.substr(0, 80);
    }
}

TEST(PatchHostileInput, HugeNumbersReadButNeverValidate) {
    const std::string full = initText();
    // These fit in a double but not in a float, whose largest value is about 3.4e38. They are read
    // as infinity, and it is left to validation to refuse them.
    for (const char* value : {"1e300", "-1e300", "3.5e38"}) {
        const Patch p =
            Patch::fromJsonText(replaced(full, "\"values\":[0,", std::string("\"values\":[") + value + ","));
        EXPECT_TRUE(std::isinf(p.values[0])) << value;
        EXPECT_THROW((void)p.validated(), PatchError) << value;
    }
    // The same applies to step fields: the gate of step 0 is read, then fails its limit.
    const Patch gate = Patch::fromJsonText(replaced(full, "\"gate\":0.65", "\"gate\":1e300"));
    EXPECT_THROW((void)gate.validated(), PatchError);
}

TEST(PatchHostileInput, OversizedArraysAreRefusedByValidation) {
    std::string values = "[0";
    for (int i = 1; i < 100000; ++i) values += ",0.5";
    values += "]";
    const std::string full = initText();
    // The searched text has 10 characters, so adding 9 lands on its opening bracket. The values
    // are plain numbers, so the next closing bracket ends the array, and adding 1 takes the cut
    // past it.
    const auto from = full.find("\"values\":[") + 9;
    const auto to = full.find(']', from) + 1;
    const std::string text = full.substr(0, from) + values + full.substr(to);
    const Patch p = Patch::fromJsonText(text);
    EXPECT_EQ(p.values.size(), 100000u);
    EXPECT_THROW((void)p.validated(), PatchError);
}

TEST(PatchHostileInput, LargeIntegerStepFieldsReadButNeverValidate) {
    const Patch p = Patch::fromJsonText(replaced(initText(), "\"ratchets\":1", "\"ratchets\":9223372036854775807"));
    // 2^63 - 1 has to arrive exactly. Passing through a double would round it to 2^63, which int64
    // cannot hold.
    EXPECT_EQ(p.steps[0].ratchets, INT64_MAX);
    EXPECT_THROW((void)p.validated(), PatchError);
}

}  // namespace
}  // namespace nolve
