// The handoff to the performer app: the transfer's fields, its JSON with sorted keys, and the
// URL carrying it in base64url.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/library/KelmBackingTransfer.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {
namespace {

using Adjustment = KelmBackingTransfer::Adjustment;
using Steps = std::vector<std::optional<int64_t>>;

// Division and length keep their defaults, which the tests below expect to come out as division 16
// and sixteen steps. Each test changes its own copy.
SequencePattern defaultPattern() {
    SequencePattern p;
    p.id = "nolve.seq.test";
    p.name = "Night run";
    p.category = "TEST";
    p.bpm = 124.0f;
    p.swing = 0.1f;
    p.steps = Patch::defaultSteps();
    return p;
}

// Written separately from the encoder so that a mistake there cannot cancel itself out. Each
// character adds 6 bits, and a byte is taken as soon as 8 are waiting; leftover bits are dropped.
// For "Zg" the values 25 and 32 give 25 x 64 + 32 = 1632, and 1632 >> 4 = 102, which is "f".
std::string decodeBase64url(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const std::size_t v = alphabet.find(c);
        EXPECT_NE(v, std::string::npos) << c;
        // At most 12 bits are ever waiting, so older bits may fall off the top of the 32-bit
        // buffer without harm.
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

TEST(HandoffTest, Base64urlWithoutPadding) {
    // Lengths 1 to 6 cover every remainder modulo 3, where ordinary base64 would add "=" for
    // remainders 1 and 2. The last case splits into the values 62, 63, 62, 63, the two places
    // where the URL alphabet differs from "+" and "/".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "-_-_"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(base64url(bytes), expected);
}

TEST(HandoffTest, RootAndScaleLimits) {
    const SequencePattern p = defaultPattern();
    // 35 and 73 lie just outside the accepted roots 36 to 72, and -1 and 5 just outside the scales
    // 0 to 4; both ends are inclusive.
    for (int64_t root : {35, 73, -1000}) EXPECT_THROW(KelmBackingTransfer(p, root, 0), PatchError) << root;
    for (int64_t scale : {-1, 5}) EXPECT_THROW(KelmBackingTransfer(p, 48, scale), PatchError) << scale;
    for (int64_t root : {36, 72}) {
        for (int64_t scale : {0, 4}) EXPECT_NO_THROW(KelmBackingTransfer(p, root, scale));
    }
    // Root and scale are valid here, so the exception must come from the pattern's own swing.
    SequencePattern invalid = p;
    invalid.swing = 0.7f;
    EXPECT_THROW(KelmBackingTransfer(invalid, 48, 0), PatchError);
}

TEST(HandoffTest, DefaultStepsChromaticAndMajor) {
    const KelmBackingTransfer chromatic(defaultPattern(), 48, 0);
    EXPECT_EQ(chromatic.version, 1);
    EXPECT_EQ(chromatic.name, "Night run");
    EXPECT_EQ(chromatic.tempo, 124.0f);
    EXPECT_EQ(chromatic.swing, 0.1f);
    EXPECT_EQ(chromatic.division, 16);
    EXPECT_EQ(chromatic.gate, 0.65f);
    // Steps are semitones above the root, not absolute notes: the root is 48, yet the first step
    // is 0.
    EXPECT_EQ(chromatic.steps, (Steps{0, 0, 7, 12, 0, 3, 7, 10, 0, 0, 7, 15, 12, 7, 3, 7}));
    EXPECT_TRUE(chromatic.adjustments.empty());

    const KelmBackingTransfer major(defaultPattern(), 48, 1);
    // Notes outside the major scale move down to the scale note below: 3 becomes 2, 10 becomes 9,
    // and 15, an octave above 3, becomes 14. Notes already in the scale stay put.
    EXPECT_EQ(major.steps, (Steps{0, 0, 7, 12, 0, 2, 7, 9, 0, 0, 7, 14, 12, 7, 2, 7}));
}

TEST(HandoffTest, DivisionLengthAndInactiveSteps) {
    SequencePattern p = defaultPattern();
    // The pattern stores an index while the transfer holds the note value: 0 gives 8 and 2 gives
    // 32.
    p.division = 0;
    EXPECT_EQ(KelmBackingTransfer(p, 48, 0).division, 8);
    p.division = 2;
    p.length = 4;
    p.steps[1].enabled = false;
    p.steps[1].gate = 0.05f;  // an inactive step counts toward neither gate nor adjustments
    p.steps[1].velocity = 0.3f;
    const KelmBackingTransfer t(p, 48, 0);
    EXPECT_EQ(t.division, 32);
    // An inactive step keeps its place as an empty entry, so later steps do not move forward. The
    // three active gates average 0.65; counting the 0.05 as well would pull the mean down to 0.5.
    EXPECT_EQ(t.steps, (Steps{0, std::nullopt, 7, 12}));
    EXPECT_EQ(t.gate, 0.65f);
    EXPECT_TRUE(t.adjustments.empty());

    for (auto& step : p.steps) step.enabled = false;
    const KelmBackingTransfer silent(p, 48, 0);
    // With no active step there is no mean to take, so a fixed gate of 0.72 is used.
    EXPECT_EQ(silent.gate, 0.72f);
    EXPECT_EQ(silent.steps, Steps(4, std::nullopt));
    EXPECT_TRUE(silent.adjustments.empty());
}

TEST(HandoffTest, GateIsTheMeanOfActiveSteps) {
    SequencePattern p = defaultPattern();
    p.length = 2;
    p.steps[0].gate = 0.5f;
    p.steps[1].gate = 1.0f;
    const KelmBackingTransfer t(p, 48, 0);
    // (0.5 + 1.0) / 2 = 0.75, and all three values are exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(t.gate, 0.75f);
    EXPECT_EQ(t.adjustments, std::vector<Adjustment>{Adjustment::stepGate});
    // A step that never sounds (probability 0) is not active either.
    p.steps[1].probability = 0.0f;
    EXPECT_EQ(KelmBackingTransfer(p, 48, 0).gate, 0.5f);
}

// The change is a plain function pointer, so the lambdas in the table must not capture anything.
struct AdjustmentCase {
    const char* what;
    void (*change)(SequenceStep&);
    std::vector<Adjustment> expected;
};

class HandoffAdjustmentTest : public ::testing::TestWithParam<AdjustmentCase> {};

TEST_P(HandoffAdjustmentTest, OneFeatureOneAdjustment) {
    const AdjustmentCase& c = GetParam();
    SequencePattern p = defaultPattern();
    // Step 5 is active in the default pattern, so one altered step out of sixteen must be enough
    // to report the adjustment.
    c.change(p.steps[5]);
    EXPECT_EQ(KelmBackingTransfer(p, 48, 0).adjustments, c.expected) << c.what;
}

// Cases are named by index because the descriptions contain spaces, which GoogleTest does not
// allow in test names. Accent and velocity share one adjustment, as do tie and slide.
INSTANTIATE_TEST_SUITE_P(
    Rules, HandoffAdjustmentTest,
    ::testing::Values(
        AdjustmentCase{"accent", [](SequenceStep& s) { s.accent = true; }, {Adjustment::stepVelocity}},
        AdjustmentCase{"velocity 0.7", [](SequenceStep& s) { s.velocity = 0.7f; }, {Adjustment::stepVelocity}},
        AdjustmentCase{"gate", [](SequenceStep& s) { s.gate = 0.3f; }, {Adjustment::stepGate}},
        AdjustmentCase{"probability", [](SequenceStep& s) { s.probability = 0.5f; }, {Adjustment::probability}},
        AdjustmentCase{"ratchets", [](SequenceStep& s) { s.ratchets = 2; }, {Adjustment::ratchets}},
        AdjustmentCase{"delay", [](SequenceStep& s) { s.delay = 0.1f; }, {Adjustment::stepDelay}},
        AdjustmentCase{"tie", [](SequenceStep& s) { s.tie = true; }, {Adjustment::articulation}},
        AdjustmentCase{"slide", [](SequenceStep& s) { s.slide = true; }, {Adjustment::articulation}},
        AdjustmentCase{"cutoff lock", [](SequenceStep& s) { s.cutoffLock = -0.5f; }, {Adjustment::filterLocks}},
        AdjustmentCase{"velocity 0 makes the step inactive",
                       [](SequenceStep& s) {
                           // The ratchets would be reported on an active step, so the empty list
                           // shows that zero velocity takes the whole step out.
                           s.velocity = 0.0f;
                           s.ratchets = 3;
                       },
                       {}},
        AdjustmentCase{"all at once, in case order",
                       [](SequenceStep& s) {
                           // The fields are set in the reverse of the expected order, so the
                           // result cannot simply follow the order of assignment.
                           s.cutoffLock = 1.0f;
                           s.slide = true;
                           s.delay = 0.2f;
                           s.ratchets = 4;
                           s.probability = 0.9f;
                           s.gate = 1.0f;
                           s.velocity = 1.0f;
                       },
                       {Adjustment::stepVelocity, Adjustment::stepGate, Adjustment::probability, Adjustment::ratchets,
                        Adjustment::stepDelay, Adjustment::articulation, Adjustment::filterLocks}}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

TEST(HandoffTest, AdjustmentRawValues) {
    const std::vector<std::string> names{"stepVelocity", "stepGate",     "probability", "ratchets",
                                         "stepDelay",    "articulation", "filterLocks"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The names must stand in enumerator order, since the index is cast straight to the enum.
        const auto a = static_cast<Adjustment>(i);
        EXPECT_EQ(KelmBackingTransfer::rawValue(a), names[i]);
        EXPECT_EQ(KelmBackingTransfer::adjustment(names[i]), a);
    }
    EXPECT_FALSE(KelmBackingTransfer::adjustment("StepVelocity").has_value());
    EXPECT_FALSE(KelmBackingTransfer::adjustment("").has_value());
}

TEST(HandoffTest, NamesAreCleaned) {
    // Control and format characters become spaces, then blanks are trimmed from both ends. A name
    // with nothing left gets the default, and double spaces inside a name stay.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Night\nrun", "Night run"},
        {" \t Night\u200Brun \u3000", "Night run"},  // U+200B is a format character
        {"\n\t \r\u00A0", "Nolve Pattern"},
        {"\u2028Lines", "\u2028Lines"},  // a line separator is neither a control nor a space
        {"A  B", "A  B"},
    };
    for (const auto& [name, expected] : cases) {
        SequencePattern p = defaultPattern();
        p.name = name;
        EXPECT_EQ(KelmBackingTransfer(p, 48, 0).name, expected) << name;
    }
}

TEST(HandoffTest, JsonKeysSortedAndValuesReadBack) {
    SequencePattern p = defaultPattern();
    p.length = 3;
    p.steps[1].enabled = false;
    p.steps[2].ratchets = 2;
    const std::string json = KelmBackingTransfer(p, 48, 0).encoded();
    // Floats must be written in their short form: 0.65f widened to double would print as
    // 0.6499999761581421. Reading the values back below shows that the short form loses nothing.
    EXPECT_EQ(json, R"({"adjustments":["ratchets"],"division":16,"gate":0.65,"name":"Night run","steps":[0,null,7],)"
                    R"("swing":0.1,"tempo":124,"version":1})");
    const json::Value v = json::parse(json);
    EXPECT_EQ(json::readFloat(v["gate"], "gate"), 0.65f);
    EXPECT_EQ(json::readFloat(v["swing"], "swing"), 0.1f);
}

TEST(HandoffTest, UrlCarriesTheJsonInBase64url) {
    SequencePattern p = defaultPattern();
    p.name = "Need ?padding/+";  // characters whose base64 has "+" and "/" somewhere
    for (int64_t root = 36; root <= 72; root += 6) {
        const KelmBackingTransfer t(p, root, 2);
        const std::string url = t.handoffURL();
        const std::string prefix = "kelm-performer://backing?phrase=";
        // This must stop the test on a mismatch, because the substr below throws if the URL is
        // shorter than the prefix.
        ASSERT_EQ(url.substr(0, prefix.size()), prefix);
        const std::string phrase = url.substr(prefix.size());
        EXPECT_EQ(phrase.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(decodeBase64url(phrase), t.encoded());
    }
}

}  // namespace
}  // namespace nolve
