/*
 * Checks the range rules, the JSON form and the equality of ArpPattern and SequencePattern. Each
 * of the two table-driven suites takes a known-good pattern, lets one row alter it, and expects
 * validated() either to return an equal copy or to throw PatchError. The JSON tests pin a split of
 * duties: reading refuses a wrong shape with json::JsonError but lets out-of-range values through,
 * and validated() refuses those later. Every test builds its own patterns, so tests and rows do
 * not depend on the order in which they run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/SequencePattern.hpp"

namespace nolve {
namespace {

// NaN compares false with every number, so a range check written as "v < low || v > high" would
// let it through. The NaN rows below catch such a check.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One user-perceived character made of five code points (man, ZWJ, woman, ZWJ, girl).
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// Zero or negative times gives an empty string. With family and 80 the result is 80 characters to
// a reader but 400 code points and 1440 UTF-8 bytes, so a limit that counts bytes or code points
// fails the rows that use it.
std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Must stay valid as it stands, because each row of the arp table changes one thing and blames the
// outcome on that change. Rows also index steps 0, 2, 3 and 15, so the list needs its 16 entries.
ArpPattern eightUp() {
    std::vector<ArpStep> steps;
    // The index runs through 0 to 7 twice, with the octave rising at the halfway point: i = 11
    // gives noteIndex 3, octave 1. Steps 0, 4, 8 and 12 get the louder 0.95.
    for (int64_t i = 0; i < 16; ++i) steps.push_back(ArpStep{i % 8, i / 8, i % 4 == 0 ? 0.95f : 0.68f, 0.55f, true});
    return ArpPattern{"nolve.arp.eight-up", "Eight Up", "CORE", 16, steps};
}

// The length of 12 is shorter than the step list, which must still hold 16 entries to pass
// validation. The JSON tests below look for these exact numbers in the written text.
SequencePattern stageOne() {
    return SequencePattern{"nolve.seq.bit.stage-one", "Stage One", "BITFIELD", 128.0f, 0.12f, 1, 12,
                           Patch::defaultSteps()};
}

// One table row, shared by both pattern types. The change runs on a fresh pattern inside the test,
// and valid says whether validated() must then accept it.
template <typename Record>
struct Case {
    // Not owned. The rows pass string literals, which live as long as the program.
    const char* what;
    std::function<void(Record&)> change;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be shown as a dump of raw bytes instead of its text.
template <typename Record>
void PrintTo(const Case<Record>& c, std::ostream* os) {
    *os << c.what;
}

// --- ArpPattern ---

using ArpCase = Case<ArpPattern>;
class ArpValidation : public ::testing::TestWithParam<ArpCase> {};

TEST_P(ArpValidation, ReturnsAnUnchangedCopyOrFails) {
    ArpPattern p = eightUp();
    GetParam().change(p);
    if (GetParam().valid) {
        // The comparison is with p after the change, so a validated() that adjusted an accepted
        // value would fail here, not only one that threw.
        EXPECT_EQ(p.validated(), p);
    } else {
        EXPECT_THROW((void)p.validated(), PatchError);
    }
}

// Rows sit on both sides of a limit where they can: length 1 to 16, noteIndex 0 to 7, octave 0 to
// 3, gate from 0.05, text up to 80 characters. Category may be empty, while id and name may not.
// Velocity -0 passes because -0.0f is not less than 0. There is no name generator, so test names
// end in the row's position and a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Arp, ArpValidation,
    ::testing::Values(ArpCase{"factory pattern", [](ArpPattern&) {}, true},
                      ArpCase{"length 0", [](ArpPattern& p) { p.length = 0; }, false},
                      ArpCase{"length 1", [](ArpPattern& p) { p.length = 1; }, true},
                      ArpCase{"length 17", [](ArpPattern& p) { p.length = 17; }, false},
                      ArpCase{"length -1", [](ArpPattern& p) { p.length = -1; }, false},
                      ArpCase{"15 steps", [](ArpPattern& p) { p.steps.pop_back(); }, false},
                      ArpCase{"17 steps", [](ArpPattern& p) { p.steps.push_back(p.steps[0]); }, false},
                      ArpCase{"noteIndex 7", [](ArpPattern& p) { p.steps[3].noteIndex = 7; }, true},
                      ArpCase{"noteIndex 8", [](ArpPattern& p) { p.steps[3].noteIndex = 8; }, false},
                      ArpCase{"noteIndex -1", [](ArpPattern& p) { p.steps[3].noteIndex = -1; }, false},
                      ArpCase{"octave 3", [](ArpPattern& p) { p.steps[3].octave = 3; }, true},
                      ArpCase{"octave -1", [](ArpPattern& p) { p.steps[3].octave = -1; }, false},
                      ArpCase{"octave 4", [](ArpPattern& p) { p.steps[3].octave = 4; }, false},
                      ArpCase{"gate 0.04", [](ArpPattern& p) { p.steps[15].gate = 0.04f; }, false},
                      ArpCase{"gate 0.05", [](ArpPattern& p) { p.steps[15].gate = 0.05f; }, true},
                      ArpCase{"gate 1.01", [](ArpPattern& p) { p.steps[15].gate = 1.01f; }, false},
                      ArpCase{"velocity NaN", [](ArpPattern& p) { p.steps[0].velocity = nan; }, false},
                      ArpCase{"velocity -0", [](ArpPattern& p) { p.steps[0].velocity = -0.0f; }, true},
                      ArpCase{"velocity 1.5", [](ArpPattern& p) { p.steps[0].velocity = 1.5f; }, false},
                      ArpCase{"disabled step in range",
                              [](ArpPattern& p) {
                                  // The four numbers are ends of their ranges: top noteIndex, top
                                  // octave, velocity 0 and gate 1. The row therefore shows that
                                  // these ends are inclusive, as well as that a disabled step is
                                  // accepted.
                                  p.steps[2] = ArpStep{7, 3, 0.0f, 1.0f, false};
                              },
                              true},
                      ArpCase{"empty category", [](ArpPattern& p) { p.category.clear(); }, true},
                      ArpCase{"empty name", [](ArpPattern& p) { p.name.clear(); }, false},
                      ArpCase{"empty id", [](ArpPattern& p) { p.id.clear(); }, false},
                      ArpCase{"id of 80", [](ArpPattern& p) { p.id = std::string(80, 'a'); }, true},
                      ArpCase{"id of 81", [](ArpPattern& p) { p.id = std::string(81, 'a'); }, false},
                      ArpCase{"id of 80 emoji", [](ArpPattern& p) { p.id = repeated(family, 80); }, true},
                      ArpCase{"id of 81 emoji", [](ArpPattern& p) { p.id = repeated(family, 81); }, false},
                      ArpCase{"name of 80 decomposed letters", [](ArpPattern& p) { p.name = repeated("e\u0301", 80); },
                              true},
                      ArpCase{"name of 81", [](ArpPattern& p) { p.name = std::string(81, 'n'); }, false},
                      ArpCase{"category of 80 emoji", [](ArpPattern& p) { p.category = repeated(family, 80); }, true},
                      ArpCase{"category of 81", [](ArpPattern& p) { p.category = std::string(81, 'C'); }, false}));

TEST(ArpPatternJson, WritesFieldOrderAndReadsBack) {
    ArpPattern p = eightUp();
    // Two steps keep the expected text short. The length stays 16, so this also shows that writing
    // does not validate.
    p.steps.resize(2);
    // Comparing the whole text fixes key order and number format. A float widened to double and
    // printed in full would give 0.949999988 and so on, not 0.95.
    EXPECT_EQ(p.toJsonText(), R"({"id":"nolve.arp.eight-up","name":"Eight Up","category":"CORE","length":16,"steps":[)"
                              R"({"noteIndex":0,"octave":0,"velocity":0.95,"gate":0.55,"enabled":true},)"
                              R"({"noteIndex":1,"octave":0,"velocity":0.68,"gate":0.55,"enabled":true}]})");
    EXPECT_EQ(ArpPattern::fromJsonText(p.toJsonText()), p);
    const ArpPattern full = eightUp();
    EXPECT_EQ(ArpPattern::fromJsonText(full.toJsonText()), full);
}

using ArpJsonCase = std::pair<const char*, std::function<void(json::Value&)>>;

TEST(ArpPatternJson, ShapeErrorsFailWithTheReadersError) {
    // The row with 2^70 is a whole number that a double holds exactly, yet it lies beyond the
    // int64_t limit of 2^63 - 1. A reader that tested only for a fraction would go on to a
    // conversion with undefined behaviour.
    const std::vector<ArpJsonCase> cases = {
        {"missing id", [](json::Value& j) { j.erase("id"); }},
        {"missing category", [](json::Value& j) { j.erase("category"); }},
        {"missing length", [](json::Value& j) { j.erase("length"); }},
        {"null steps", [](json::Value& j) { j["steps"] = nullptr; }},
        {"fractional length", [](json::Value& j) { j["length"] = 4.5; }},
        {"length as text", [](json::Value& j) { j["length"] = "4"; }},
        {"step without enabled", [](json::Value& j) { j["steps"][0].erase("enabled"); }},
        {"step without octave", [](json::Value& j) { j["steps"][0].erase("octave"); }},
        {"fractional noteIndex", [](json::Value& j) { j["steps"][0]["noteIndex"] = 0.25; }},
        {"noteIndex of 2^70", [](json::Value& j) { j["steps"][0]["noteIndex"] = 1180591620717411303424.0; }},
        {"gate as boolean", [](json::Value& j) { j["steps"][0]["gate"] = true; }},
    };
    for (const auto& [what, change] : cases) {
        // Built anew for each row, so that one row's damage cannot cause the error expected of the
        // next.
        json::Value j = eightUp().toJson();
        change(j);
        EXPECT_THROW((void)ArpPattern::fromJson(j), json::JsonError) << what;
    }
}

TEST(ArpPatternJson, ReadingChecksOnlyTheShape) {
    ArpPattern p = eightUp();
    p.length = 99;
    p.steps.resize(3);
    p.steps[1].octave = -5;
    // Three rules are broken at once here: length 99, three steps and octave -5. The text must
    // still read back equal to p, so reading may neither clamp nor fill in; only validated()
    // objects.
    const ArpPattern back = ArpPattern::fromJsonText(p.toJsonText());
    EXPECT_EQ(back, p);
    EXPECT_THROW((void)back.validated(), PatchError);
}

// JSON has no literal for NaN, so the writer must throw rather than put out text that could not be
// read back.
TEST(ArpPatternJson, NonFiniteVelocityHasNoWrittenForm) {
    ArpPattern p = eightUp();
    p.steps[4].velocity = nan;
    EXPECT_THROW((void)p.toJsonText(), json::JsonError);
}

TEST(ArpPatternEquality, ComparesTextCanonically) {
    ArpPattern a = eightUp();
    ArpPattern b = eightUp();
    // Here the accent is a separate combining mark after a plain "a"; the next line uses the
    // single code point U+00E1. The bytes differ, so a plain std::string comparison would call the
    // names unequal.
    a.name = "Ca\u0301mara";
    b.name = "C\u00e1mara";
    EXPECT_EQ(a, b);
    b.steps[9].enabled = false;
    EXPECT_NE(a, b);
    // Copying a back into b undoes the previous difference, so each check below rests on one
    // change alone. The last one shows that a trailing space in the id counts.
    b = a;
    b.steps.pop_back();
    EXPECT_NE(a, b);
    b = a;
    b.id += " ";
    EXPECT_NE(a, b);
}

// --- SequencePattern ---

using SeqCase = Case<SequencePattern>;
class SequenceValidation : public ::testing::TestWithParam<SeqCase> {};

TEST_P(SequenceValidation, ReturnsAnUnchangedCopyOrFails) {
    SequencePattern p = stageOne();
    GetParam().change(p);
    if (GetParam().valid) {
        EXPECT_EQ(p.validated(), p);
    } else {
        EXPECT_THROW((void)p.validated(), PatchError);
    }
}

// The accepted ranges are bpm 40 to 240, swing 0 to 0.65 and division 0 to 2, ends included.
// Length may be absent, but if present must be 1 to 16. The row with note 25 shows that validation
// goes down into the single steps.
INSTANTIATE_TEST_SUITE_P(
    Sequence, SequenceValidation,
    ::testing::Values(SeqCase{"factory sequence", [](SequencePattern&) {}, true},
                      SeqCase{"bpm 40", [](SequencePattern& p) { p.bpm = 40.0f; }, true},
                      SeqCase{"bpm 240", [](SequencePattern& p) { p.bpm = 240.0f; }, true},
                      SeqCase{"bpm 39.99", [](SequencePattern& p) { p.bpm = 39.99f; }, false},
                      SeqCase{"bpm 240.01", [](SequencePattern& p) { p.bpm = 240.01f; }, false},
                      SeqCase{"bpm NaN", [](SequencePattern& p) { p.bpm = nan; }, false},
                      SeqCase{"swing 0.65", [](SequencePattern& p) { p.swing = 0.65f; }, true},
                      SeqCase{"swing 0.66", [](SequencePattern& p) { p.swing = 0.66f; }, false},
                      SeqCase{"swing -0", [](SequencePattern& p) { p.swing = -0.0f; }, true},
                      SeqCase{"swing -0.01", [](SequencePattern& p) { p.swing = -0.01f; }, false},
                      SeqCase{"division 0", [](SequencePattern& p) { p.division = 0; }, true},
                      SeqCase{"division 2", [](SequencePattern& p) { p.division = 2; }, true},
                      SeqCase{"division 3", [](SequencePattern& p) { p.division = 3; }, false},
                      SeqCase{"division -1", [](SequencePattern& p) { p.division = -1; }, false},
                      SeqCase{"length none", [](SequencePattern& p) { p.length.reset(); }, true},
                      SeqCase{"length 0", [](SequencePattern& p) { p.length = 0; }, false},
                      SeqCase{"length 1", [](SequencePattern& p) { p.length = 1; }, true},
                      SeqCase{"length 16", [](SequencePattern& p) { p.length = 16; }, true},
                      SeqCase{"length 17", [](SequencePattern& p) { p.length = 17; }, false},
                      SeqCase{"15 steps", [](SequencePattern& p) { p.steps.pop_back(); }, false},
                      SeqCase{"17 steps", [](SequencePattern& p) { p.steps.push_back(p.steps[0]); }, false},
                      SeqCase{"step note 25", [](SequencePattern& p) { p.steps[0].note = 25; }, false},
                      SeqCase{"empty id", [](SequencePattern& p) { p.id.clear(); }, false},
                      SeqCase{"empty name", [](SequencePattern& p) { p.name.clear(); }, false},
                      SeqCase{"empty category", [](SequencePattern& p) { p.category.clear(); }, true},
                      SeqCase{"name of 80 emoji", [](SequencePattern& p) { p.name = repeated(family, 80); }, true},
                      SeqCase{"name of 81 emoji", [](SequencePattern& p) { p.name = repeated(family, 81); }, false},
                      SeqCase{"category of 81", [](SequencePattern& p) { p.category = std::string(81, 'c'); }, false}));

TEST(SequencePatternJson, AbsentLengthWritesNoKeyAndReadsBackAsNone) {
    SequencePattern p = stageOne();
    p.length.reset();
    const json::Value j = p.toJson();
    EXPECT_FALSE(j.contains("length"));
    const std::string text = p.toJsonText();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with" and anything else fails. The prefix goes from division straight to steps,
    // which is where length would stand.
    EXPECT_EQ(text.rfind(R"({"id":"nolve.seq.bit.stage-one","name":"Stage One","category":"BITFIELD",)"
                         R"("bpm":128,"swing":0.12,"division":1,"steps":[{"note":0,)",
                         0),
              0u)
        << text.substr(0, 160);
    const SequencePattern back = SequencePattern::fromJsonText(text);
    EXPECT_FALSE(back.length.has_value());
    EXPECT_EQ(back, p);

    json::Value withNull = j;
    // An explicit null reads the same as a missing key. This holds for the optional length only as
    // far as tested here; null steps in an arp pattern are an error.
    withNull["length"] = nullptr;
    EXPECT_FALSE(SequencePattern::fromJson(withNull).length.has_value());
}

TEST(SequencePatternJson, PresentLengthFollowsDivision) {
    const SequencePattern p = stageOne();
    const std::string text = p.toJsonText();
    // Matching the neighbours as well fixes the place of the key, between division and steps, and
    // not just its presence.
    EXPECT_NE(text.find(R"("division":1,"length":12,"steps":[)"), std::string::npos);
    EXPECT_EQ(SequencePattern::fromJsonText(text), p);
}

TEST(SequencePatternJson, ShapeErrorsFailWithTheReadersError) {
    // A missing length is not among these rows because it is legal. A length that is present must
    // still be a whole number, so 7.25 and true both fail.
    const std::vector<std::pair<const char*, std::function<void(json::Value&)>>> cases = {
        {"missing bpm", [](json::Value& j) { j.erase("bpm"); }},
        {"missing swing", [](json::Value& j) { j.erase("swing"); }},
        {"missing division", [](json::Value& j) { j.erase("division"); }},
        {"missing steps", [](json::Value& j) { j.erase("steps"); }},
        {"bpm as text", [](json::Value& j) { j["bpm"] = "120"; }},
        {"fractional division", [](json::Value& j) { j["division"] = 1.5; }},
        {"fractional length", [](json::Value& j) { j["length"] = 7.25; }},
        {"length as boolean", [](json::Value& j) { j["length"] = true; }},
        {"step without gate", [](json::Value& j) { j["steps"][4].erase("gate"); }},
    };
    for (const auto& [what, change] : cases) {
        json::Value j = stageOne().toJson();
        change(j);
        EXPECT_THROW((void)SequencePattern::fromJson(j), json::JsonError) << what;
    }
}

// An absent length and a length of 16 are different values even though a valid pattern has 16
// steps. Filling in 16 for none while reading would break the round trip tested above.
TEST(SequencePatternEquality, LengthNoneDiffersFromSixteen) {
    SequencePattern a = stageOne();
    SequencePattern b = stageOne();
    a.length.reset();
    b.length = 16;
    EXPECT_NE(a, b);
    b.length.reset();
    EXPECT_EQ(a, b);
    b.swing = 0.13f;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace nolve
