// Sound roles in their rule order and the grouping of variations under their parent sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/SoundLibraryGrouping.hpp"
#include "SynthCore/library/SoundRole.hpp"
#include "SynthCore/model/SoundPreset.hpp"

namespace nolve {
namespace {

// Checks how SoundRole derives a role from a preset's category and tags, and how
// SoundLibraryGrouping folds presets named "Parent · Variation" into rows under the preset named
// "Parent". The two work on different data: roles ignore the name, and grouping goes by the name
// and ignores the id. preset builds the input, with an id made from the name unless one is given,
// and namesOf reduces a list of presets to names in their order.
SoundPreset preset(const std::string& name, const std::string& category = "", std::vector<std::string> tags = {},
                   const std::string& id = "") {
    return SoundPreset(id.empty() ? "id." + name : id, std::move(tags), Patch(name, category), 1);
}

std::vector<std::string> namesOf(const std::vector<SoundPreset>& presets) {
    std::vector<std::string> out;
    for (const SoundPreset& p : presets) out.push_back(p.patch.name);
    return out;
}

TEST(SoundRoleTest, RawValuesLabelsAndCases) {
    const std::vector<std::string> labels{"BASS",   "LEADS", "KEYS",     "CHORDS", "PADS",
                                          "PLUCKS", "DRUMS", "TEXTURES", "FX",     "OTHER"};
    // The loop indexes ten entries, so a shorter list has to stop the test here.
    ASSERT_EQ(SoundRole::allCases().size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        // A role's raw value equals its position in the list, so reordering the roles would change
        // the values.
        EXPECT_EQ(SoundRole::allCases()[static_cast<std::size_t>(i)].rawValue(), i);
        EXPECT_EQ(SoundRole::allCases()[static_cast<std::size_t>(i)].label(), labels[static_cast<std::size_t>(i)]);
        // Asserted because the next line reads the optional.
        ASSERT_TRUE(SoundRole::fromRawValue(i).has_value());
        EXPECT_EQ(SoundRole::fromRawValue(i)->rawValue(), i);
    }
    EXPECT_EQ(SoundRole::allCases().front(), SoundRole::bass);
    EXPECT_EQ(SoundRole::allCases().back(), SoundRole::other);
    // The values just outside 0...9 give no role instead of falling back to OTHER.
    EXPECT_FALSE(SoundRole::fromRawValue(10).has_value());
    EXPECT_FALSE(SoundRole::fromRawValue(-1).has_value());
}

struct RoleCase {
    const char* what;
    std::string category;
    std::vector<std::string> tags;
    SoundRole expected;
};

class SoundRoleClassifyTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(SoundRoleClassifyTest, FirstMatchingRuleDecides) {
    const RoleCase& c = GetParam();
    // Comparing labels makes a failure show readable role names.
    EXPECT_EQ(SoundRole::classify(preset("Any name", c.category, c.tags)).label(), c.expected.label()) << c.what;
}

// The order of the rules decides, not the order of the words: in "LEAD · RISER" the later part
// wins because the FX rule comes before the lead rule. A keyword may lie inside a longer word, as
// "bottom" shows, but may not span the separator, as "TALK · BOX" shows. Matching respects whole
// characters: an s with a combining accent is not an s, so that tag does not count as bass.
INSTANTIATE_TEST_SUITE_P(
    Rules, SoundRoleClassifyTest,
    ::testing::Values(RoleCase{"category part", "SIGNAL ARCHIVE · ACID BASS", {}, SoundRole::bass},
                      RoleCase{"drums before bass", "", {"deep 808", "kick"}, SoundRole::drums},
                      RoleCase{"drums before bass whatever the token order", "", {"kick", "808"}, SoundRole::drums},
                      RoleCase{"breath lead before breath", "", {"breath lead"}, SoundRole::lead},
                      RoleCase{"breath alone", "CALM", {"breath"}, SoundRole::textures},
                      RoleCase{"keyword inside a word", "CALM", {"bottom"}, SoundRole::drums},
                      RoleCase{"nothing at all", "", {}, SoundRole::other},
                      RoleCase{"letter case", "PADS", {}, SoundRole::pads},
                      RoleCase{"an earlier rule in a later token", "LEAD · RISER", {}, SoundRole::fx},
                      RoleCase{"keys before plucks", "KALIMBA · PLUCK", {}, SoundRole::keys},
                      RoleCase{"two-word keyword", "MUSIC BOX", {}, SoundRole::keys},
                      RoleCase{"no keyword across the separator", "TALK · BOX", {}, SoundRole::other},
                      RoleCase{"chords", "BRASS SECTION", {}, SoundRole::chords},
                      RoleCase{"full Unicode lower-casing: the Kelvin sign is k", "\u212AICK", {}, SoundRole::drums},
                      RoleCase{"category parts lower-cased", "ÉLAN · DRONE", {}, SoundRole::textures},
                      RoleCase{"a combining mark makes another letter",
                               "",
                               {"bas"
                                "s\u0301"},
                               SoundRole::other},
                      RoleCase{"a letter with a mark is no e", "", {"pe\u0301rc"}, SoundRole::other},
                      RoleCase{"decomposed text before a keyword", "", {"cafe\u0301 pad"}, SoundRole::pads}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

TEST(SoundRoleTest, NameIsNotUsed) {
    // The name holds three words that would decide a role if they stood in the category or tags.
    EXPECT_EQ(SoundRole::classify(preset("Kick bass lead", "", {})), SoundRole::other);
}

TEST(SoundLibraryGroupingTest, ParentName) {
    EXPECT_FALSE(SoundLibraryGrouping::parentName("Pad").has_value());
    // The separator is the dot with a space on both sides, and the text before it must not be
    // empty.
    EXPECT_FALSE(SoundLibraryGrouping::parentName(" · Soft").has_value());
    EXPECT_FALSE(SoundLibraryGrouping::parentName("Pad·Soft").has_value());
    EXPECT_FALSE(SoundLibraryGrouping::parentName("").has_value());
    EXPECT_EQ(SoundLibraryGrouping::parentName("Pad · Soft"), "Pad");
    // The first separator counts, so a name with several still has the part before the first one
    // as its parent.
    EXPECT_EQ(SoundLibraryGrouping::parentName("Pad · Soft · Wide"), "Pad");
    // Canonically equal spellings give the same parent.
    EXPECT_EQ(SoundLibraryGrouping::parentName("Cafe\u0301 · Noir"), "Caf\u00E9");
}

TEST(SoundLibraryGroupingTest, RowsFoldVariationsUnderTheirParent) {
    EXPECT_TRUE(SoundLibraryGrouping::rows({}).empty());

    // The variation stands before its parent in the list and is folded all the same, so parents
    // have to be known before rows are built. "Other · Dark" has no parent here and gets a row of
    // its own.
    const auto rows = SoundLibraryGrouping::rows({preset("Glass · Bright"), preset("Glass"), preset("Other · Dark")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sound.patch.name, "Glass");
    EXPECT_EQ(rows[0].id(), "id.Glass");
    EXPECT_EQ(namesOf(rows[0].variations), std::vector<std::string>{"Glass · Bright"});
    EXPECT_EQ(rows[1].sound.patch.name, "Other · Dark");
    EXPECT_TRUE(rows[1].variations.empty());
}

TEST(SoundLibraryGroupingTest, OneLevelByNameNotID) {
    // The parent of "A · B · C" is "A", even though "A · B" is in the list. "A · B" shares its id
    // with "A" and is still treated as a separate preset.
    const auto rows = SoundLibraryGrouping::rows(
        {preset("A"), preset("A · B · C"), preset("A · B", "", {}, "id.A"), preset("B · x", "", {}, "id.B")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sound.patch.name, "A");
    EXPECT_EQ(namesOf(rows[0].variations), (std::vector<std::string>{"A · B · C", "A · B"}));
    // No preset is named B, so B · x stays a row although a preset has the id "id.B".
    EXPECT_EQ(rows[1].sound.patch.name, "B · x");
}

TEST(SoundLibraryGroupingTest, SameNameTwiceCarriesEveryVariation) {
    // Both presets named "Glass" become rows, and neither is preferred: the two variations appear
    // under each, including the one listed before the second "Glass".
    const auto rows = SoundLibraryGrouping::rows({preset("Glass", "", {}, "one"), preset("Glass · Soft"),
                                                  preset("Glass", "", {}, "two"), preset("Glass · Hard")});
    ASSERT_EQ(rows.size(), 2u);
    for (const SoundRow& row : rows) {
        EXPECT_EQ(namesOf(row.variations), (std::vector<std::string>{"Glass · Soft", "Glass · Hard"}));
    }
    EXPECT_EQ(rows[0].id(), "one");
    EXPECT_EQ(rows[1].id(), "two");
}

TEST(SoundLibraryGroupingTest, FactorySoundsKeepEveryPresetOnce) {
    const std::vector<SoundPreset>& sounds = FactorySounds::all();
    const auto rows = SoundLibraryGrouping::rows(sounds);
    std::size_t total = 0;
    // Points into rows, which is const and lives to the end of the test.
    const SoundRow* subCurrent = nullptr;
    for (const SoundRow& row : rows) {
        // The sum matches the number of presets only while no parent name occurs twice. The test
        // above would give 2 x (1 + 2) = 6 for four presets.
        total += 1 + row.variations.size();
        if (row.sound.patch.name == "Sub current") subCurrent = &row;
    }
    EXPECT_EQ(total, sounds.size());
    // Without any folding the totals would agree too, so there also have to be fewer rows than
    // presets.
    EXPECT_LT(rows.size(), sounds.size());
    ASSERT_NE(subCurrent, nullptr);
    EXPECT_EQ(namesOf(subCurrent->variations), (std::vector<std::string>{"Sub current · round", "Sub current · grit"}));
    EXPECT_EQ(SoundRole::classify(subCurrent->sound), SoundRole::bass);
}

}  // namespace
}  // namespace nolve
