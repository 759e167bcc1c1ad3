/*
 * Checks the built-in preset list as one fixed index layout, then the pack sounds appended behind
 * it. Most tests reach a patch through a bounds-checked lookup by index and compare it with
 * literals, with the Init values, or with the core patch it derives from. The index constants tie
 * the tests together: a row inserted or moved shifts the patches behind it, so names, spot values
 * and core-to-variation pairing fail together. Float comparisons are exact, because the list is
 * expected to hold the table literals unchanged.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve {
namespace {

// Layout of the built-in part: 0 to 5 hand-made, 6 to 29 core, 30 to 78 variations, 79 Init. The
// counts add up as 6 + 24 + 49 + 1 = 80, and pack sounds start at index 80.
constexpr std::size_t handMadeCount = 6;
constexpr std::size_t firstCore = 6;
constexpr std::size_t coreCount = 24;
constexpr std::size_t firstVariation = 30;
// Two variations for each of the 24 core patches make 48, and "Clean slate" at index 78 is the odd
// one that brings the total to 49.
constexpr std::size_t variationCount = 49;
constexpr std::size_t initIndex = 79;
constexpr std::size_t builtInCount = 80;

// at() throws when the index is past the end, so a list that is too short fails the running test
// instead of reading beyond the vector. The reference points into the shared list and is not a
// copy.
const Patch& preset(std::size_t index) { return FactoryPresets::all().at(index); }

// Takes the raw parameter number, which must be below the number of parameters because operator[]
// does not check it.
float initValue(std::size_t raw) { return Parameter::allCases()[raw].initValue(); }

// The values at which two patches differ.
std::vector<std::size_t> differingValues(const Patch& a, const Patch& b) {
    // Only the indices both vectors have are compared, so a difference in length goes unreported
    // here. The comparison is exact: the smallest change in a float counts as a difference.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i) {
        if (a.values[i] != b.values[i]) out.push_back(i);
    }
    return out;
}

TEST(FactoryPresets, BuiltInPartsHaveTheirCountsAndBoundaries) {
    const std::vector<Patch>& all = FactoryPresets::all();
    // Has to be fatal: the entries below are read with the unchecked operator[] up to index 79.
    ASSERT_GE(all.size(), builtInCount);
    // The start indices are written as plain numbers, so these three lines prove that they agree
    // with the counts: 6, then 6 + 24 = 30, then 30 + 49 = 79.
    EXPECT_EQ(firstCore, handMadeCount);
    EXPECT_EQ(firstVariation, firstCore + coreCount);
    EXPECT_EQ(initIndex, firstVariation + variationCount);

    struct Entry {
        std::size_t index;
        const char* name;
        const char* category;
    };
    // The rows sit mostly at the edges of the groups, such as 5 and 6, 29 and 30, or 77 to 79,
    // where an extra or missing row shows first. The ones in between catch a swap inside a group.
    const Entry entries[] = {
        {0, "Velvet architecture", "POLY · WARM"},
        {4, "After hours", "SEQUENCE · MOTION"},
        {5, "Golden hour", "POLY · BRASS"},
        {6, "Sub current", "BASS · DEEP"},
        {27, "White snap", "PERC · NOISE"},
        {28, "Dust shaker", "PERC · NOISE"},
        {29, "Radio bloom", "TEXTURE · NOISE"},
        {30, "Sub current · round", "BASS · SUB"},
        {32, "Rubber circuit · clipped", "BASS · PULSE"},
        {33, "Rubber circuit · wide", "BASS · PULSE"},
        {49, "Copper flare · ensemble", "POLY · BRASS"},
        {56, "Rust veil · wind", "TEXTURE · NOISE"},
        {77, "Radio bloom · signal", "TEXTURE · TONE"},
        {78, "Clean slate", "INIT · SINE"},
        {79, "Init · a new beginning", "INIT"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        // Byte comparison: the separator must be exactly space, U+00B7, space.
        EXPECT_EQ(all[e.index].name, std::string(e.name));
        EXPECT_EQ(all[e.index].category, std::string(e.category));
    }
}

TEST(FactoryPresets, PackSoundsFollowInCatalogueOrder) {
    const std::vector<Patch>& all = FactoryPresets::all();
    // The expected tail is rebuilt by walking packs and their sounds in catalogue order, so a list
    // sorted in another way fails even if it holds the same patches.
    std::vector<Patch> packPatches;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) packPatches.push_back(sound.preset.patch);
    }
    // Equality rather than a minimum: nothing may follow the last pack sound. It also keeps the
    // index builtInCount + i in range below.
    ASSERT_EQ(all.size(), builtInCount + packPatches.size());
    for (std::size_t i = 0; i < packPatches.size(); ++i) {
        EXPECT_EQ(all[builtInCount + i], packPatches[i]) << i;
        EXPECT_EQ(all[builtInCount + i].name, packPatches[i].name);
    }
}

TEST(FactoryPresets, InitEntryIsAFreshInitPatch) {
    // Built from name and category alone, so its values and steps are whatever the constructor
    // supplies. The entry in the list must not set anything on top of that.
    const Patch fresh("Init · a new beginning", "INIT");
    EXPECT_EQ(preset(initIndex), fresh);
    EXPECT_EQ(preset(initIndex).values, fresh.values);
    EXPECT_EQ(preset(initIndex).steps, fresh.steps);
    EXPECT_FALSE(preset(initIndex).importedWavetable.has_value());
}

TEST(FactoryPresets, EveryReadGivesTheSameList) {
    const std::vector<Patch>& first = FactoryPresets::all();
    const std::vector<Patch>& second = FactoryPresets::all();
    // Compares addresses, not contents. Both calls must hand out the same vector, which is what
    // lets preset() return references that tests keep across later calls.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, second);
}

TEST(FactoryPresets, MasterLevelAndPolyphonyFollowTheirFamilies) {
    for (std::size_t i = 0; i < builtInCount; ++i) {
        SCOPED_TRACE(preset(i).name);
        // Hand-made patches and Init expect 0.65, core patches and variations 0.55. "Clean slate"
        // at 78 sits next to Init but belongs to the second group, since it starts from a core
        // patch.
        const float expected = (i < firstCore || i == initIndex) ? 0.65f : 0.55f;
        EXPECT_EQ(preset(i)[Parameter::master], expected);
    }
    // Polyphony stays at the Init 16 unless a row sets it.
    const std::set<std::size_t> mono = {1, 2};
    // count() on a set gives 0 or 1, so it works as a condition: indices 1 and 2 expect one voice,
    // the other four expect 16.
    for (std::size_t i = 0; i < handMadeCount; ++i) {
        EXPECT_EQ(preset(i)[Parameter::polyphony], mono.count(i) ? 1.0f : 16.0f) << preset(i).name;
    }
    // Position k stands for index 6 + k. The first ten, indices 6 to 15, have one voice; k = 20
    // and 21 are indices 26 and 27 with 4 voices, k = 22 is index 28 with 6, and the last is back
    // at 16.
    const std::vector<float> corePolyphony = {1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 16, 16,
                                              16, 16, 16, 16, 16, 16, 16, 16, 4, 4, 6,  16};
    for (std::size_t k = 0; k < coreCount; ++k) {
        EXPECT_EQ(preset(firstCore + k)[Parameter::polyphony], corePolyphony[k]) << preset(firstCore + k).name;
    }
}

// Sequencer steps, motion lane, macros, wavetable and Living Materials settings are never written.
TEST(FactoryPresets, BuiltInsKeepInitBeyondTheirRows) {
    const std::vector<SequenceStep>& defaultSteps = Patch::defaultSteps();
    for (std::size_t i = 0; i < builtInCount; ++i) {
        const Patch& p = preset(i);
        SCOPED_TRACE(p.name);
        // Fatal, because the loop below uses a position in values as a raw parameter number, which
        // holds only when there is one value per parameter.
        ASSERT_EQ(p.values.size(), static_cast<std::size_t>(Parameter::count));
        // Relies on the order of the parameter numbering: everything from sequenceLength to the
        // end must be something no built-in row sets. A parameter added in that stretch is covered
        // without a change here, while moving a row parameter into it would make this fail.
        for (std::size_t raw = Parameter::sequenceLength; raw < p.values.size(); ++raw) {
            EXPECT_EQ(p.values[raw], initValue(raw)) << Parameter::allCases()[raw].name();
        }
        // These three switches are checked by name against zero, so the result does not depend on
        // their place in the numbering or on their Init values.
        EXPECT_EQ(p[Parameter::sequencerOn], 0.0f);
        EXPECT_EQ(p[Parameter::arpOn], 0.0f);
        EXPECT_EQ(p[Parameter::motionOn], 0.0f);
        EXPECT_EQ(p.steps, defaultSteps);
        EXPECT_FALSE(p.importedWavetable.has_value());
    }
}

TEST(FactoryPresets, VariationsAreCopiesOfTheirCorePatch) {
    // The bound v + 1 < variationCount stops before the last variation, "Clean slate", which has
    // no partner and is handled after the loop.
    for (std::size_t v = 0; v + 1 < variationCount; ++v) {
        const Patch& variation = preset(firstVariation + v);
        // Integer division pairs the variations: v = 0 and 1 both give core index 6, and v = 47
        // gives 6 + 23 = 29, so preset 77 belongs to "Radio bloom".
        const Patch& base = preset(firstCore + v / 2);
        SCOPED_TRACE(variation.name);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // name starts with the core name and the separator.
        EXPECT_EQ(variation.name.rfind(base.name + " · ", 0), 0u);
        // An upper limit rather than an exact count, since a variation may write a value its core
        // patch already has, and that is not a difference.
        EXPECT_LE(differingValues(variation, base).size(), 4u);
        EXPECT_EQ(variation.steps, base.steps);
    }
    const Patch& cleanSlate = preset(initIndex - 1);
    const Patch& subCurrent = preset(firstCore);
    // Ten values are written, but osc1Wave, delayMix and roomMix already have the same values in
    // "Sub current", so at most seven can really differ.
    EXPECT_LE(differingValues(cleanSlate, subCurrent).size(), 10u);
}

TEST(FactoryPresets, CleanSlateIsADrySineOverSubCurrent) {
    const Patch& p = preset(78);
    ASSERT_EQ(p.name, "Clean slate");
    // Inherited from "Sub current", not from the Init patch.
    EXPECT_EQ(p[Parameter::master], 0.55f);
    // One voice is the clearest sign of the base: a patch started from Init would have 16.
    EXPECT_EQ(p[Parameter::polyphony], 1.0f);
    EXPECT_EQ(p[Parameter::osc2Wave], 3.0f);
    EXPECT_EQ(p[Parameter::osc2Coarse], -12.0f);
    EXPECT_EQ(p[Parameter::ampSustain], 0.8f);
    EXPECT_EQ(p[Parameter::ampRelease], 0.08f);
    EXPECT_EQ(p[Parameter::filterDecay], 0.18f);
    // Its ten changes.
    EXPECT_EQ(p[Parameter::osc1Wave], 3.0f);
    EXPECT_EQ(p[Parameter::osc1Level], 0.65f);
    EXPECT_EQ(p[Parameter::cutoff], 20000.0f);
    // Ties the literal to the parameter: 20000 must stay the upper end of the cutoff range, so a
    // changed range shows up here.
    EXPECT_EQ(p[Parameter::cutoff], Parameter(Parameter::cutoff).range().upper);
    // The loop variable is a Parameter, not a bare enumerator, so that name() is available for the
    // failure message.
    for (Parameter zero : {Parameter::osc2Level, Parameter::filterEnvelope, Parameter::drive, Parameter::delayMix,
                           Parameter::roomMix, Parameter::drift, Parameter::spread}) {
        EXPECT_EQ(p[zero], 0.0f) << zero.name();
    }
}

// A zero in a row has to replace a non-zero value underneath it. If zero were treated as "not
// set", index 39 would keep the glide of 0.16 and index 68 the delay mix of 0.25 from their core
// patches.
TEST(FactoryPresets, ZeroChangesAreWrittenLikeAnyOther) {
    EXPECT_EQ(preset(10)[Parameter::glide], 0.16f);  // "Dusk pulse"
    EXPECT_EQ(preset(39).name, "Dusk pulse · plucked");
    EXPECT_EQ(preset(39)[Parameter::glide], 0.0f);
    EXPECT_EQ(preset(25)[Parameter::delayMix], 0.25f);  // "Paper lantern"
    EXPECT_EQ(preset(68).name, "Paper lantern · dry");
    EXPECT_EQ(preset(68)[Parameter::delayMix], 0.0f);
    // "Sub current" is fully dry although the Init patch is not.
    EXPECT_EQ(initValue(Parameter::delayMix), 0.12f);
    EXPECT_EQ(initValue(Parameter::roomMix), 0.12f);
    EXPECT_EQ(preset(6)[Parameter::delayMix], 0.0f);
    EXPECT_EQ(preset(6)[Parameter::roomMix], 0.0f);
}

TEST(FactoryPresets, AfterHoursCarriesTempoAndSwingButNoSequencer) {
    const Patch& p = preset(4);
    ASSERT_EQ(p.name, "After hours");
    EXPECT_EQ(p[Parameter::bpm], 118.0f);
    EXPECT_EQ(p[Parameter::swing], 0.12f);
    // The tempo and swing are stored even though nothing plays by itself: the category says
    // "SEQUENCE", yet the switch stays off.
    EXPECT_EQ(p[Parameter::sequencerOn], 0.0f);
}

// One expected value of one patch. The index counts from the start of the whole list, so the rows
// that use it depend on the layout constants above.
struct SpotValue {
    std::size_t index;
    Parameter parameter;
    float value;
};

// Values read off the factory tables; discrete values by number, so a wrong case also shows.
const SpotValue spotValues[] = {
    // "Velvet architecture": the whole first hand-made row.
    {0, Parameter::osc2Wave, 1},
    {0, Parameter::osc2Level, 0.5f},
    {0, Parameter::ampAttack, 0.32f},
    {0, Parameter::ampRelease, 1.8f},
    {0, Parameter::filterAttack, 0.7f},
    {0, Parameter::cutoff, 1700},
    {0, Parameter::roomMix, 0.3f},
    {0, Parameter::mod3Source, 2},
    {0, Parameter::mod3Destination, 2},
    {0, Parameter::mod3Amount, 0.15f},
    // "Monolith", "Voltage teeth", "Glass satellites".
    {1, Parameter::osc2Fine, 3},
    {1, Parameter::filterEnvelope, 4.2f},
    {1, Parameter::glide, 0.08f},
    {2, Parameter::filterType, 6},
    {2, Parameter::osc1Wave, 1},
    {2, Parameter::filterDecay, 0.18f},
    {3, Parameter::osc2Wave, 2},
    {3, Parameter::cutoff, 7500},
    {3, Parameter::roomMix, 0.4f},
    // "Golden hour": the whole last hand-made row.
    {5, Parameter::osc2Fine, -9},
    {5, Parameter::osc2Level, 0.65f},
    {5, Parameter::cutoff, 1200},
    {5, Parameter::filterAttack, 0.06f},
    {5, Parameter::filterDecay, 0.5f},
    {5, Parameter::filterSustain, 0.45f},
    {5, Parameter::ampAttack, 0.025f},
    {5, Parameter::ampRelease, 0.35f},
    // "Sub current": the whole first core row.
    {6, Parameter::polyphony, 1},
    {6, Parameter::osc1Wave, 3},
    {6, Parameter::osc2Wave, 3},
    {6, Parameter::osc2Coarse, -12},
    {6, Parameter::osc2Level, 0.48f},
    {6, Parameter::osc1Pan, 0},
    {6, Parameter::osc2Pan, 0},
    {6, Parameter::cutoff, 520},
    {6, Parameter::filterEnvelope, 1.5f},
    {6, Parameter::filterDecay, 0.18f},
    {6, Parameter::ampDecay, 0.18f},
    {6, Parameter::ampSustain, 0.8f},
    {6, Parameter::ampRelease, 0.08f},
    {6, Parameter::drive, 0.25f},
    // "Rubber circuit", "Dusk pulse", "Tinsel line", "Rust veil", "Chrome bell", "Soft impact".
    {7, Parameter::filterType, 1},
    {7, Parameter::mod1Destination, 2},
    {7, Parameter::mod1Amount, 0.2f},
    {10, Parameter::legato, 1},
    {10, Parameter::osc1Width, 0.42f},
    {10, Parameter::delayMix, 0.07f},
    {13, Parameter::filterType, 3},
    {13, Parameter::filterEnvelope, -1.2f},
    {13, Parameter::roomMix, 0.21f},
    {19, Parameter::osc2Wave, 4},
    {19, Parameter::filterType, 6},
    {19, Parameter::mod1Amount, 0.24f},
    {23, Parameter::osc2Coarse, 19},
    {23, Parameter::ampDecay, 2.3f},
    {23, Parameter::ampSustain, 0},
    {26, Parameter::polyphony, 4},
    {26, Parameter::mod3Source, 4},
    {26, Parameter::mod3Destination, 0},
    {26, Parameter::mod3Amount, 0.36f},
    {26, Parameter::auxAttack, 0.001f},
    {26, Parameter::auxDecay, 0.06f},
    {26, Parameter::auxSustain, 0},
    {26, Parameter::roomMix, 0.06f},
    // "Radio bloom": the whole last core row.
    {29, Parameter::osc1Wave, 4},
    {29, Parameter::osc1Level, 0.18f},
    {29, Parameter::osc2Wave, 1},
    {29, Parameter::osc2Level, 0.5f},
    {29, Parameter::filterType, 4},
    {29, Parameter::cutoff, 1600},
    {29, Parameter::resonance, 0.6f},
    {29, Parameter::ampAttack, 0.9f},
    {29, Parameter::ampRelease, 2.8f},
    {29, Parameter::filterEnvelope, 1.1f},
    {29, Parameter::delayMix, 0.3f},
    {29, Parameter::roomMix, 0.42f},
    // "Sub current · round": the first variation.
    {30, Parameter::osc1Level, 0.8f},
    {30, Parameter::osc2Level, 0.22f},
    {30, Parameter::cutoff, 320},
    {30, Parameter::drive, 0.08f},
    // "Wire bass · acid", "Copper flare · ensemble", "Prism keys · orbit", "White snap · tight".
    {36, Parameter::filterType, 0},
    {36, Parameter::resonance, 0.82f},
    {36, Parameter::filterDecay, 0.11f},
    {36, Parameter::osc2Coarse, 12},
    {49, Parameter::polyphony, 12},
    {49, Parameter::osc2Fine, -15},
    {49, Parameter::ampAttack, 0.06f},
    {49, Parameter::roomMix, 0.28f},
    {61, Parameter::osc2Coarse, 19},
    {61, Parameter::delayMix, 0.42f},
    {61, Parameter::delayFeedback, 0.5f},
    {61, Parameter::roomMix, 0.53f},
    {72, Parameter::cutoff, 4400},
    {72, Parameter::ampDecay, 0.055f},
    {72, Parameter::ampRelease, 0.02f},
    {72, Parameter::roomMix, 0},
    // "Radio bloom · signal": the last of the paired variations.
    {77, Parameter::osc1Level, 0.05f},
    {77, Parameter::osc2Level, 0.63f},
    {77, Parameter::cutoff, 2600},
    {77, Parameter::roomMix, 0.28f},
};

TEST(FactoryPresets, TableValuesAreWrittenExactly) {
    for (const SpotValue& s : spotValues) {
        // Exact equality works because both sides come from the same float literal. A value that
        // went through arithmetic, scaling or a rounded conversion on its way into the patch could
        // fail here.
        EXPECT_EQ(preset(s.index)[s.parameter], s.value) << preset(s.index).name << " " << s.parameter.name();
    }
}

// Guards against a variation being written into its core patch instead of into a copy. The core
// values would then show the variation's numbers, for example a cutoff of 320 from "Sub current ·
// round" in place of 520.
TEST(FactoryPresets, VariationsLeaveTheirCorePatchesAlone) {
    // "Sub current" keeps its own values under the three variations that change them.
    const Patch& subCurrent = preset(6);
    EXPECT_EQ(subCurrent[Parameter::cutoff], 520.0f);
    EXPECT_EQ(subCurrent[Parameter::drive], 0.25f);
    EXPECT_EQ(subCurrent[Parameter::osc2Level], 0.48f);
    // "Sub current · round" sets this one to 0.8, while the core row does not mention it, so the
    // Init value must still be there.
    EXPECT_EQ(subCurrent[Parameter::osc1Level], initValue(Parameter::osc1Level));
    EXPECT_EQ(subCurrent[Parameter::filterEnvelope], 1.5f);
    EXPECT_EQ(subCurrent.name, "Sub current");
    EXPECT_EQ(subCurrent.category, "BASS · DEEP");
    EXPECT_EQ(preset(15)[Parameter::polyphony], 1.0f);  // "Copper flare", whose ensemble variation has 12
}

TEST(FactoryPresets, NamesAndBuiltInSlugsAreDistinct) {
    std::set<std::string> names;
    // insert() reports false in second when the name is already in the set. Pack sounds are
    // included, so a pack sound may not reuse a built-in name.
    for (const Patch& p : FactoryPresets::all()) EXPECT_TRUE(names.insert(p.name).second) << p.name;

    // The sound-id slug: lower-cased, every scalar that is not a letter, mark or number becomes "-".
    std::set<std::string> slugs;
    // Distinct names do not guarantee distinct slugs, because different separators collapse to the
    // same mark: "A · b" and "A - b" would both become "a---b". Only the built-in part is checked
    // here.
    for (std::size_t i = 0; i < builtInCount; ++i) {
        std::u32string slug;
        // Works on Unicode scalars, not bytes. In UTF-8 the middle dot takes two bytes, which
        // would give two dashes instead of one.
        for (char32_t c : text::toScalars(text::lowercased(preset(i).name))) {
            slug.push_back(text::isLetterMarkOrNumber(c) ? c : U'-');
        }
        EXPECT_TRUE(slugs.insert(text::fromScalars(slug)).second) << preset(i).name;
    }
}

TEST(FactoryPresets, EveryPatchPassesItsOwnValidation) {
    const std::vector<Patch>& all = FactoryPresets::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        Patch expected = all[i];
        // Loading never starts the sequencer or the motion lane; nothing else may change.
        expected[Parameter::sequencerOn] = 0.0f;
        expected[Parameter::motionOn] = 0.0f;
        // A built-in patch already has both switches at zero, so clearing them must not change it.
        // Pack patches are left out of this check because they may be stored with either switch
        // on.
        if (i < builtInCount) {
            EXPECT_EQ(expected, all[i]);
        }
        const Patch validated = all[i].validated();
        // For a pack patch the comparison is with the copy whose switches are cleared, so
        // validation may alter those two values but may not clamp or repair any other.
        EXPECT_EQ(validated, expected);
        EXPECT_EQ(validated.values, expected.values);
    }
}

}  // namespace
}  // namespace nolve
