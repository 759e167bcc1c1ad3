/*
 * Checks the validation, JSON form and equality of SoundPreset, then two small pack records. Most
 * tests alter a copy of one valid preset and look at what validated(), the writer or the reader
 * makes of it. Reading checks the shape, while validated() checks limits and also swaps the patch
 * for its own validated copy, which may differ from what went in. For that reason some comparisons
 * are made between validated copies and not between the presets themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/model/SoundPreset.hpp"

namespace nolve {
namespace {

// One character to a reader, but five code points and 18 UTF-8 bytes. Forty of them make a legal
// tag of 720 bytes, so the limits must count whole characters.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Needs at least two tags and one patch step, since table rows change tags[1] and patch.steps[0].
SoundPreset squareLead() {
    Patch patch("Square Lead", "BITFIELD · LEAD");
    // This is the first entry of the value list, so the JSON test finds it as the 1 that opens
    // "values".
    patch[Parameter::osc1Wave] = 1.0f;
    return SoundPreset("nolve.sound.bit.square-lead", {"bitfield", "lead", "chip"}, patch, 1);
}

// The change runs on a fresh preset, and valid says whether validated() must accept the result.
struct PresetCase {
    const char* what;
    std::function<void(SoundPreset&)> change;
    bool valid;
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.what; }

class PresetValidation : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetValidation, ChecksTextThenThePatch) {
    SoundPreset p = squareLead();
    GetParam().change(p);
    if (GetParam().valid) {
        // Equality can hold because the accepted rows change only ids, tags and the patch
        // category. A row that altered patch values could be accepted and still come back
        // different, as the test after the table shows.
        EXPECT_EQ(p.validated(), p);
    } else {
        EXPECT_THROW((void)p.validated(), PatchError);
    }
}

// Version must be exactly 1. Up to 12 tags are allowed, repeats included, each 1 to 40 characters
// long, while the id and the patch name take 1 to 80. A patch of 72 values is refused, whereas the
// next test has one cut to 73 accepted.
INSTANTIATE_TEST_SUITE_P(
    Preset, PresetValidation,
    ::testing::Values(
        PresetCase{"factory preset", [](SoundPreset&) {}, true},
        PresetCase{"version 2", [](SoundPreset& p) { p.version = 2; }, false},
        PresetCase{"version 0", [](SoundPreset& p) { p.version = 0; }, false},
        PresetCase{"empty id", [](SoundPreset& p) { p.id.clear(); }, false},
        PresetCase{"id of 80 emoji", [](SoundPreset& p) { p.id = repeated(family, 80); }, true},
        PresetCase{"id of 81 emoji", [](SoundPreset& p) { p.id = repeated(family, 81); }, false},
        PresetCase{"no tags", [](SoundPreset& p) { p.tags.clear(); }, true},
        PresetCase{"12 tags", [](SoundPreset& p) { p.tags.assign(12, "tag"); }, true},
        PresetCase{"13 tags", [](SoundPreset& p) { p.tags.assign(13, "tag"); }, false},
        PresetCase{"empty tag", [](SoundPreset& p) { p.tags[1].clear(); }, false},
        PresetCase{"tag of 40", [](SoundPreset& p) { p.tags[1] = std::string(40, 't'); }, true},
        PresetCase{"tag of 41", [](SoundPreset& p) { p.tags[1] = std::string(41, 't'); }, false},
        PresetCase{"tag of 40 emoji", [](SoundPreset& p) { p.tags[1] = repeated(family, 40); }, true},
        PresetCase{"tag of 41 emoji", [](SoundPreset& p) { p.tags[1] = repeated(family, 41); }, false},
        PresetCase{"empty patch name", [](SoundPreset& p) { p.patch.name.clear(); }, false},
        PresetCase{"patch name of 81", [](SoundPreset& p) { p.patch.name = std::string(81, 'n'); }, false},
        PresetCase{"empty patch category", [](SoundPreset& p) { p.patch.category.clear(); }, true},
        PresetCase{"patch category of 81", [](SoundPreset& p) { p.patch.category = std::string(81, 'C'); }, false},
        PresetCase{"patch of 72 values", [](SoundPreset& p) { p.patch.values.resize(72); }, false},
        PresetCase{"patch step out of range", [](SoundPreset& p) { p.patch.steps[0].ratchets = 0; }, false}));

TEST(SoundPresetValidated, ReplacesThePatchByItsValidatedCopy) {
    SoundPreset p = squareLead();
    // The cut comes before the two writes, so it cannot drop a value they have just set.
    p.patch.values.resize(73);
    p.patch[Parameter::sequencerOn] = 1.0f;
    p.patch[Parameter::polyphony] = 40.0f;
    const SoundPreset out = p.validated();
    // The list must have grown back to 140 before single values are read from it. Then
    // sequencerOn, sent as 1, is 0, and polyphony 40 is limited to 24.
    ASSERT_EQ(out.patch.values.size(), 140u);
    EXPECT_EQ(out.patch[Parameter::sequencerOn], 0.0f);
    EXPECT_EQ(out.patch[Parameter::motionOn], 0.0f);
    EXPECT_EQ(out.patch[Parameter::polyphony], 24.0f);
    EXPECT_EQ(out.patch[Parameter::sequenceRoot], 48.0f);
    EXPECT_EQ(out.id, p.id);
    EXPECT_EQ(out.tags, p.tags);
    // The preset was given no name or category of its own; both come from the patch.
    EXPECT_EQ(out.name(), "Square Lead");
    EXPECT_EQ(out.category(), "BITFIELD · LEAD");
}

TEST(SoundPresetJson, WritesFieldOrderAndRoundTrips) {
    const SoundPreset p = squareLead();
    const std::string text = p.toJsonText();
    EXPECT_EQ(text.rfind(R"({"version":1,"id":"nolve.sound.bit.square-lead","tags":["bitfield","lead","chip"],)"
                         R"("patch":{"name":"Square Lead","category":"BITFIELD · LEAD","values":[1,0.65,)",
                         0),
              0u)
        << text.substr(0, 160);
    const SoundPreset back = SoundPreset::fromJsonText(text);
    EXPECT_EQ(back.patch.values.size(), 139u);  // livingMaterialsVersion 0 is not written
    // The list read back is one value short, so the comparison is made after validated(), which
    // fills it up again.
    EXPECT_EQ(back.validated(), p.validated());

    SoundPreset modal = squareLead();
    // A non-zero value here is written out, so this preset can be compared directly after the
    // round trip. It also shows that an empty tag list survives, though a missing one is an error.
    modal.patch[Parameter::livingMaterialsVersion] = 1.0f;
    modal.tags.clear();
    EXPECT_EQ(SoundPreset::fromJsonText(modal.toJsonText()), modal);
}

TEST(SoundPresetJson, ShapeErrorsFailWithTheReadersError) {
    const std::vector<std::pair<const char*, std::function<void(json::Value&)>>> cases = {
        {"missing version", [](json::Value& j) { j.erase("version"); }},
        {"missing id", [](json::Value& j) { j.erase("id"); }},
        {"missing tags", [](json::Value& j) { j.erase("tags"); }},
        {"missing patch", [](json::Value& j) { j.erase("patch"); }},
        {"fractional version", [](json::Value& j) { j["version"] = 1.5; }},
        {"version as text", [](json::Value& j) { j["version"] = "1"; }},
        {"tag as number", [](json::Value& j) { j["tags"][0] = 7; }},
        {"tags as text", [](json::Value& j) { j["tags"] = "lead"; }},
        {"patch without values", [](json::Value& j) { j["patch"].erase("values"); }},
    };
    for (const auto& [what, change] : cases) {
        // A fresh object for each row keeps the errors apart.
        json::Value j = squareLead().toJson();
        change(j);
        EXPECT_THROW((void)SoundPreset::fromJson(j), json::JsonError) << what;
    }
}

TEST(SoundPresetEquality, TagsCompareCanonicallyAndInOrder) {
    SoundPreset a = squareLead();
    SoundPreset b = squareLead();
    a.tags = {"caf\u00e9", "lead"};
    // The accent is a combining mark here and part of the letter in the line above, so the bytes
    // differ but the tags are equal. Swapping the order or dropping a tag makes the presets
    // unequal.
    b.tags = {"cafe\u0301", "lead"};
    EXPECT_EQ(a, b);
    b.tags = {"lead", "cafe\u0301"};
    EXPECT_NE(a, b);
    b.tags = {"cafe\u0301"};
    EXPECT_NE(a, b);
    b = a;
    b.version = 2;
    EXPECT_NE(a, b);
}

TEST(PackRecords, PreviewNoteKeepsItsArgumentsInOrder) {
    // Being constexpr, this compiles only if the constructor can run at compile time. The four
    // values differ, so swapped arguments would show.
    constexpr PreviewNote n(60, 1.5f, 0.25f, 0.8f);
    EXPECT_EQ(n.note, 60);
    EXPECT_EQ(n.beat, 1.5f);
    EXPECT_EQ(n.duration, 0.25f);
    EXPECT_EQ(n.velocity, 0.8f);
}

TEST(PackRecords, PackSoundIdIsItsPresetsId) {
    const PackSound a{
        squareLead(), "Hollow square",           "Play high",           128.0f,
        60,           "nolve.seq.bit.stage-one", "nolve.arp.bit.climb", {PreviewNote(60, 0.0f, 0.5f, 0.9f)},
        false};
    // The second sound shares only the preset id; its patch name and the remaining arguments
    // differ, so equal ids prove that none of these takes part.
    SoundPreset other = squareLead();
    other.patch.name = "Another";
    const PackSound b{other, "", "", 90.0f, 48, "", "", {}, true};
    EXPECT_EQ(a.id(), "nolve.sound.bit.square-lead");
    EXPECT_EQ(a.id(), b.id());
}

}  // namespace
}  // namespace nolve
