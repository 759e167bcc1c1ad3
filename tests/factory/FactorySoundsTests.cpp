/*
 * Checks that the patch list becomes a preset list of the same size and order. A patch whose name
 * belongs to a pack sound must appear as that pack's own preset; the others get a preset whose id
 * and tags are derived from their name and category. The tests tell the two kinds apart with the
 * same lookup by name, so names must match between the lists. The rules for slugs and tags are
 * then tested on their own with small inputs.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {
namespace {

// Names are compared by canonical equivalence, so a composed and a decomposed accent count as the
// same name. The pointer leads into the shared list and is null when nothing matches.
const SoundPreset* byName(const std::string& name) {
    for (const SoundPreset& s : FactorySounds::all()) {
        if (text::canonicallyEqual(s.patch.name, name)) return &s;
    }
    return nullptr;
}

TEST(FactorySounds, OnePresetPerFactoryPatchInTheSameOrder) {
    const auto& patches = FactoryPresets::all();
    const auto& sounds = FactorySounds::all();
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(sounds.size(), patches.size());
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(sounds[i].patch.name, patches[i].name) << i;
    }
    EXPECT_EQ(&FactorySounds::all(), &sounds);  // built once
}

TEST(FactorySounds, ShippedLibraryHasTwoHundredSeventyPresets) {
    if (FactorySoundPacks::all().size() < 19) GTEST_SKIP() << "the pack catalogue is not complete in this build";
    // The 80 built-in patches give derived presets, which leaves 190 to come from the packs.
    EXPECT_EQ(FactorySounds::all().size(), 270u);
}

TEST(FactorySounds, PatchesWithoutAPackSoundGetDerivedPresets) {
    struct Row {
        std::string name, id;
        std::vector<std::string> tags;
    };
    // The tags are spelled out for three rows. An empty list in a row means "not checked here",
    // not "has no tags".
    const Row rows[] = {
        {"Init \u00B7 a new beginning", "nolve.sound.init---a-new-beginning", {"init"}},
        {"Velvet architecture", "nolve.sound.velvet-architecture", {"poly", "warm"}},
        {"After hours", "nolve.sound.after-hours", {"sequence", "motion"}},
        {"Sub current \u00B7 round", "nolve.sound.sub-current---round", {}},
    };
    for (const Row& row : rows) {
        const SoundPreset* s = byName(row.name);
        // Fatal, since the pointer is used right below.
        ASSERT_NE(s, nullptr) << row.name;
        EXPECT_EQ(s->id, row.id);
        if (!row.tags.empty()) {
            EXPECT_EQ(s->tags, row.tags) << row.name;
        }
        EXPECT_EQ(s->version, 1);
    }

    const auto& patches = FactoryPresets::all();
    const auto& sounds = FactorySounds::all();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // A non-null result means that a pack supplies this preset, so the derivation rules do not
        // apply to it.
        if (FactorySoundPacks::sound(patches[i].name)) continue;
        EXPECT_EQ(sounds[i].patch, patches[i]) << i;  // the patch itself, unchanged
        // Uses the functions under test to form the expected value, so this shows only that they
        // are applied. What they return is pinned by the literal tables at the end.
        EXPECT_EQ(sounds[i].id, "nolve.sound." + FactorySounds::slug(patches[i].name));
        EXPECT_EQ(sounds[i].tags, FactorySounds::tags(patches[i].category));
    }
}

TEST(FactorySounds, PackPatchesKeepTheirPackPresets) {
    const auto& patches = FactoryPresets::all();
    const auto& sounds = FactorySounds::all();
    // Counts the patches that resolve to a pack sound. Comparing the count with the catalogue
    // total shows that pack sounds did reach the list, which the loop alone would not: it skips
    // whatever it cannot find.
    std::size_t packSounds = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const PackSound* sound = FactorySoundPacks::sound(patches[i].name);
        if (!sound) continue;
        ++packSounds;
        EXPECT_EQ(sounds[i], sound->preset) << patches[i].name;
    }
    std::size_t catalogued = 0;
    for (const SoundPack& pack : FactorySoundPacks::all()) catalogued += pack.sounds.size();
    EXPECT_EQ(packSounds, catalogued);

    // Checked only when that sound is present, so a smaller catalogue does not fail. Its id has an
    // extra "berlin" part that the derivation from a name would not produce.
    if (const SoundPreset* modular = byName("Modular seq")) {
        EXPECT_EQ(modular->id, "nolve.sound.berlin.modular-seq");
    }
}

// The derived presets stay well inside the record's limits: ids of at most 36 characters
// and one or two tags of 3 to 8 characters; their ids are distinct.
TEST(FactorySounds, DerivedPresetsFitTheirLimits) {
    std::set<std::string> ids;
    std::size_t longest = 0;
    for (const SoundPreset& s : FactorySounds::all()) {
        if (FactorySoundPacks::sound(s.patch.name)) continue;
        EXPECT_TRUE(ids.insert(s.id).second) << "duplicate " << s.id;
        // Counts characters rather than bytes, so a letter outside ASCII counts once.
        const std::size_t length = text::characterCount(s.id);
        EXPECT_LE(length, 36u) << s.id;
        longest = std::max(longest, length);
        EXPECT_GE(s.tags.size(), 1u) << s.id;
        EXPECT_LE(s.tags.size(), 2u) << s.id;
        for (const std::string& tag : s.tags) {
            EXPECT_GE(text::characterCount(tag), 3u) << s.id << " " << tag;
            EXPECT_LE(text::characterCount(tag), 8u) << s.id << " " << tag;
        }
    }
    EXPECT_EQ(ids.size(), 80u);
    // Pins the longest id exactly. The prefix "nolve.sound." has 12 characters and
    // "rubber-circuit---clipped" has 24, together 36, so a longer name or prefix would break the
    // limit.
    EXPECT_EQ(longest, 36u);
}

TEST(FactorySounds, EveryPresetValidates) {
    for (const SoundPreset& s : FactorySounds::all()) {
        try {
            // Only id, tags and version are compared afterwards. The patch is left out because
            // validation may switch off its sequencer or motion lane.
            const SoundPreset v = s.validated();
            EXPECT_EQ(v.id, s.id);
            EXPECT_EQ(v.tags, s.tags);
            EXPECT_EQ(v.version, 1);
        } catch (const PatchError&) {
            ADD_FAILURE() << s.id << " fails validation";
        }
    }
}

TEST(FactorySounds, SlugRule) {
    struct Case {
        const char* name;
        const char* slug;
    };
    // Lower-casing comes first, then each scalar that is not a letter, mark or number is replaced
    // by one dash. A spaced middle dot therefore gives three dashes, as in "sub-current---round".
    const Case cases[] = {
        {"Init \u00B7 a new beginning", "init---a-new-beginning"},
        {"Clean slate", "clean-slate"},
        {"Sub current \u00B7 round", "sub-current---round"},
        {"TB-303 v2.1", "tb-303-v2-1"},                          // digits stay; "-" and "." become "-"
        {"  two  spaces ", "--two--spaces-"},                    // no collapsing, no trimming
        {"\u00C9T\u00C9 \u00DCBER", "\u00E9t\u00E9-\u00FCber"},  // letters outside ASCII, lower-cased
        {"Cafe\u0301", "cafe\u0301"},                            // a combining mark is kept
        {"\u0130", "i\u0307"},                                   // full lower-casing: I with dot gives i and a mark
        {"\u216B \u0663", "\u217B-\u0663"},                      // letter-like and other-script numbers stay
        {"\U0001F3B9 Keys!", "--keys-"},                         // an emoji is one scalar, one "-"
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FactorySounds::slug(c.name), c.slug) << c.name;
}

TEST(FactorySounds, TagsSplitTheCategoryAtTheSeparator) {
    struct Case {
        const char* category;
        std::vector<std::string> tags;
    };
    // The pieces are lower-cased and empty ones are kept: a lone separator gives two empty tags
    // and an empty category gives one. Spaces inside a piece stay, so "ACID BASS" is a single tag.
    const Case cases[] = {
        {"INIT", {"init"}},
        {"POLY \u00B7 WARM", {"poly", "warm"}},
        {"A \u00B7 B \u00B7 C", {"a", "b", "c"}},
        {"SIGNAL ARCHIVE \u00B7 ACID BASS", {"signal archive", "acid bass"}},
        {"A\u00B7B", {"a\u00B7b"}},  // only the spaced separator splits
        {" \u00B7 ", {"", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(FactorySounds::tags(c.category), c.tags) << c.category;
}

}  // namespace
}  // namespace nolve
