// The Echo Chamber and Keys & Mallets packs: identity, shape, validity, and the built values read
// against the packs' own tables and against the values they were written from.

#include <gtest/gtest.h>

#include "factory/PackLookups.hpp"

#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
// The literal sound tables, defined beside each pack.
std::vector<SoundRecipe> echoChamberSounds();
std::vector<SoundRecipe> keysAndMalletsSounds();
}  // namespace nolve::FactorySoundPacks

namespace nolve {
namespace {

using namespace packlookups;

using P = Parameter;

// One row of expectations per pack. PackTest runs once for each row and rebuilds, from the pack's
// recipe table and the strings here, what the built pack should hold. The pack pointer returns a
// reference to the built pack, while the table pointer returns its recipes by value.
struct PackFacts {
    const char* label;
    const SoundPack& (*pack)();
    std::vector<SoundRecipe> (*table)();
    // Third part of the sound, sequence and arpeggio IDs: "dub" with the slug "harbour-mist" gives
    // "nolve.sound.dub.harbour-mist".
    std::string code;
    std::string categoryPrefix;
    // Expected as the first tag of each sound. It can differ from the ID code: Keys & Mallets uses
    // "keys" in its IDs but "instrument" as its tag.
    std::string tag;
    // Expected after the recipe's own tags, so these end the tag list.
    std::vector<std::string> suffixTags;
    float macroProfile;
    // Number of parameter overrides in each recipe, in table order: the first recipe in Keys &
    // Mallets has 24, the last 14. Adding, removing or moving a sound there means editing this
    // list too.
    std::vector<std::size_t> pairCounts;  // empty where the pack states none
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so a failure shows the pack label instead of a dump of the struct's bytes.
void PrintTo(const PackFacts& f, std::ostream* os) { *os << f.label; }

// The list is built on the first call and kept for the whole run, so it is ready whenever the
// suite instantiation asks for its values.
const std::vector<PackFacts>& packFacts() {
    static const std::vector<PackFacts> facts{
        {"EchoChamber",
         &FactorySoundPacks::echoChamber,
         &FactorySoundPacks::echoChamberSounds,
         "dub",
         "DUB",
         "dub",
         {"pilot"},
         1.0f,
         {}},
        {"KeysAndMallets",
         &FactorySoundPacks::keysAndMallets,
         &FactorySoundPacks::keysAndMalletsSounds,
         "keys",
         "KEYS",
         "instrument",
         {},
         0.0f,
         {24, 23, 23, 22, 21, 20, 17, 16, 15, 14, 18, 14}},
    };
    return facts;
}

// Lowers the letters A to Z and leaves other bytes alone, so multi-byte UTF-8 characters pass
// through intact. PackTest uses it to derive a tag from the recipe's category: "SPACE PAD" becomes
// "space pad".
std::string asciiLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Reads disabled steps as well, so comparing the result also pins the velocity stored under a
// rest.
std::vector<float> velocities(const SequencePattern& s) {
    std::vector<float> out;
    for (const SequenceStep& step : s.steps) out.push_back(step.velocity);
    return out;
}

std::vector<float> velocities(const ArpPattern& a) {
    std::vector<float> out;
    for (const ArpStep& step : a.steps) out.push_back(step.velocity);
    return out;
}

// Velocities of 16 steps: `high` on the given steps, `low` elsewhere.
std::vector<float> accented(const std::set<int>& steps, float high, float low) {
    // Step numbers count from 0 and must lie in 0 to 15, as they index this 16-element vector
    // directly. For example, steps {2, 10} with 0.9 and 0.7 give 0.9 at indices 2 and 10 and 0.7
    // at the other fourteen.
    std::vector<float> out(16, low);
    for (int i : steps) out[static_cast<std::size_t>(i)] = high;
    return out;
}

// Notes of the 16 steps, none where a step is disabled.
std::vector<std::optional<int64_t>> notes(const SequencePattern& s) {
    std::vector<std::optional<int64_t>> out;
    for (const SequenceStep& step : s.steps) {
        // A rest needs a value of its own because 0 and negative numbers are real notes in these
        // patterns. The explicit optional gives both branches a common type; a plain int64_t and
        // nullopt have none. The note stored in a disabled step is dropped, so these comparisons
        // say nothing about it.
        out.push_back(step.enabled ? std::optional<int64_t>(step.note) : std::nullopt);
    }
    return out;
}

std::vector<std::optional<int64_t>> noteIndices(const ArpPattern& a) {
    std::vector<std::optional<int64_t>> out;
    for (const ArpStep& step : a.steps) {
        // Index 0 is a playable note index, so a disabled step becomes nullopt here too, rather
        // than 0.
        out.push_back(step.enabled ? std::optional<int64_t>(step.noteIndex) : std::nullopt);
    }
    return out;
}

// Unlike noteIndices, this keeps the octave of disabled steps, so the expected lists need a value
// for all 16 steps.
std::vector<int64_t> octaves(const ArpPattern& a) {
    std::vector<int64_t> out;
    for (const ArpStep& step : a.steps) out.push_back(step.octave);
    return out;
}

// Drops timing and velocity, for tests that check just the order of pitches in a phrase.
std::vector<int64_t> pitches(const std::vector<PreviewNote>& phrase) {
    std::vector<int64_t> out;
    for (const PreviewNote& n : phrase) out.push_back(n.note);
    return out;
}

// Lets the expected patterns below be written as a readable row of numbers and rests; nullopt
// converts to an empty optional inside the braces.
constexpr std::nullopt_t rest = std::nullopt;

class PackTest : public ::testing::TestWithParam<PackFacts> {};

// Rebuilds each sound's expected fields from its recipe and compares them with the built pack. It
// proves that pack and table agree, not that the table's numbers are the intended ones; the tests
// with literal values further down pin those.
TEST_P(PackTest, SoundsFollowTheirTable) {
    const PackFacts& f = GetParam();
    const SoundPack& pack = f.pack();
    const std::vector<SoundRecipe> table = f.table();
    // Sounds and recipes are paired by index below, so the sizes must match before the loop
    // starts. An ASSERT ends the test here rather than letting the loop read past the shorter
    // list.
    ASSERT_EQ(table.size(), pack.sounds.size());
    if (!f.pairCounts.empty()) {
        // The loop reads pairCounts[i] for each recipe, so a list of another length has to stop
        // the test first.
        ASSERT_EQ(f.pairCounts.size(), table.size());
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SoundRecipe& r = table[i];
        const PackSound& s = pack.sounds[i];
        const Patch& patch = s.preset.patch;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(patch.name, r.name);
        EXPECT_EQ(patch.category, f.categoryPrefix + " · " + r.category);
        EXPECT_EQ(s.id(), "nolve.sound." + f.code + "." + r.slug);
        EXPECT_EQ(s.preset.version, 1);
        // The order matters, since the vectors are compared element by element: pack tag,
        // lower-cased category, the recipe's own tags, then the pack's suffix tags. Harbour mist,
        // in the category SPACE PAD, comes out as "dub", "space pad", "pilot". Repeated tags are
        // kept.
        std::vector<std::string> tags{f.tag, asciiLower(r.category)};
        tags.insert(tags.end(), r.tags.begin(), r.tags.end());
        tags.insert(tags.end(), f.suffixTags.begin(), f.suffixTags.end());
        EXPECT_EQ(s.preset.tags, tags);
        // The recipe names its patterns by slug, and the built sound must carry the full ID. The
        // same pack code is used for both, so a sound points at patterns with its own pack's
        // prefix.
        EXPECT_EQ(s.sequenceID, "nolve.seq." + f.code + "." + r.sequenceSlug);
        EXPECT_EQ(s.arpID, "nolve.arp." + f.code + "." + r.arpSlug);
        EXPECT_EQ(s.summary, r.summary);
        EXPECT_EQ(s.playingTip, r.playingTip);
        EXPECT_EQ(s.bpm, r.bpm);
        // The tempo is stored twice, on the sound and as a patch parameter, and the two must
        // agree.
        EXPECT_EQ(patch[P::bpm], r.bpm);
        EXPECT_EQ(s.root, r.root);
        EXPECT_EQ(s.phrase, r.phrase);
        // Sounds in these packs carry no motion, and the patch switch for it must be off as well.
        EXPECT_FALSE(s.motion);
        EXPECT_EQ(patch[P::motionOn], 0.0f);
        EXPECT_EQ(patch[P::macroProfile], f.macroProfile);
        // A patch holds one value for each parameter, not just the ones its recipe overrides.
        EXPECT_EQ(patch.values.size(), static_cast<std::size_t>(Parameter::count));
        if (!f.pairCounts.empty()) {
            // The override loop below can check just the pairs still present in the table. This
            // count notices a pair that was dropped or added there.
            EXPECT_EQ(r.overrides.size(), f.pairCounts[i]);
        }
        // Compares exactly, so an override has to reach the patch without being clamped or
        // rounded. A recipe that listed one parameter twice with different values would fail,
        // since the patch can match just one of them.
        for (const ParameterValue& pv : r.overrides) {
            EXPECT_EQ(patch[pv.parameter], pv.value) << pv.parameter.name();
        }
    }
}

// The label becomes the last part of the test name, as in
// Packs/PackTest.SoundsFollowTheirTable/EchoChamber. GoogleTest accepts letters, digits and
// underscores there and needs each name to be unique, so a label must not contain spaces.
INSTANTIATE_TEST_SUITE_P(Packs, PackTest, ::testing::ValuesIn(packFacts()),
                         [](const ::testing::TestParamInfo<PackFacts>& row) { return row.param.label; });

// --- Echo Chamber ---

TEST(EchoChamberPack, HouseValuesAndMonoBasses) {
    // These values are written out here instead of being read from the recipes, so a change made
    // in the table alone, which PackTest would accept, still fails here.
    for (const PackSound& s : FactorySoundPacks::echoChamber().sounds) {
        const Patch& patch = s.preset.patch;
        SCOPED_TRACE(patch.name);
        EXPECT_EQ(patch[P::macroProfile], 1.0f);
        EXPECT_EQ(patch[P::master], 0.5f);
        EXPECT_EQ(patch[P::delaySync], 1.0f);
        EXPECT_EQ(s.preset.tags.back(), "pilot");
        // The two basses are recognised by name and must have a polyphony of 1; the other sounds
        // must have 8. Renaming a bass or adding another single-voice sound means changing this
        // condition.
        const bool bass = patch.name == "Foundation" || patch.name == "Cedar weight";
        EXPECT_EQ(patch[P::polyphony], bass ? 1.0f : 8.0f);
    }
}

// Taking front() and back() pins the order of the pack as well as the values: a sound added at
// either end breaks this test.
TEST(EchoChamberPack, FirstAndLastSoundValues) {
    const SoundPack& pack = FactorySoundPacks::echoChamber();
    const Patch& foundation = pack.sounds.front().preset.patch;
    EXPECT_EQ(foundation.name, "Foundation");
    EXPECT_EQ(pack.sounds.front().bpm, 76.0f);
    EXPECT_EQ(pack.sounds.front().root, 36);
    EXPECT_EQ(foundation[P::osc1Wave], 3.0f);
    // The f suffix matters for exact comparison: 0.9 as a double differs from 0.9f, so leaving it
    // off would make a correct value fail.
    EXPECT_EQ(foundation[P::osc1Level], 0.9f);
    EXPECT_EQ(foundation[P::osc2Wave], 2.0f);
    EXPECT_EQ(foundation[P::osc2Level], 0.18f);
    EXPECT_EQ(foundation[P::cutoff], 420.0f);
    EXPECT_EQ(foundation[P::filterEnvelope], 0.5f);
    EXPECT_EQ(foundation[P::ampRelease], 0.14f);
    EXPECT_EQ(foundation[P::delayMix], 0.0f);

    const PackSound& mist = pack.sounds.back();
    const Patch& patch = mist.preset.patch;
    EXPECT_EQ(patch.name, "Harbour mist");
    EXPECT_EQ(patch.category, "DUB · SPACE PAD");
    EXPECT_EQ(mist.id(), "nolve.sound.dub.harbour-mist");
    EXPECT_EQ(mist.sequenceID, "nolve.seq.dub.harbour-walk");
    EXPECT_EQ(mist.arpID, "nolve.arp.dub.yard-space");
    // This is the sound's own tempo. The sequence it names, harbour-walk, is stored at 78, as
    // checked in the sequence test below, so the two need not match.
    EXPECT_EQ(mist.bpm, 72.0f);
    EXPECT_EQ(mist.root, 48);
    // Its recipe adds no tags of its own, which leaves the pack tag, the category tag and the
    // suffix tag.
    EXPECT_EQ(mist.preset.tags, (std::vector<std::string>{"dub", "space pad", "pilot"}));
    EXPECT_EQ(mist.playingTip,
              "Hold MIDI 48–72 chords. Tone opens the top; Space adds room without raising echo feedback.");
    EXPECT_EQ(patch[P::osc1Wave], 2.0f);
    EXPECT_EQ(patch[P::osc2Wave], 1.0f);
    EXPECT_EQ(patch[P::osc2Fine], -7.0f);
    EXPECT_EQ(patch[P::osc1Pan], -0.3f);
    EXPECT_EQ(patch[P::osc2Pan], 0.3f);
    EXPECT_EQ(patch[P::ampAttack], 0.85f);
    EXPECT_EQ(patch[P::filterAttack], 1.4f);
    EXPECT_EQ(patch[P::delayDivision], 5.0f);
    EXPECT_EQ(patch[P::roomMix], 0.3f);
    EXPECT_EQ(patch[P::osc1Level], 0.65f) << "not in its table: the Init value";
    // The pitches are the root 48 plus 0, 3 and 7, a minor triad.
    EXPECT_EQ(pitches(mist.phrase), (std::vector<int64_t>{48, 51, 55}));
    EXPECT_EQ(mist.phrase.front().duration, 3.0f);

    // Looked up by name because it is neither the first nor the last sound.
    const Patch& spring = soundNamed(pack, "Spring drop").preset.patch;
    EXPECT_EQ(spring[P::osc2Wave], 4.0f);
    EXPECT_EQ(spring[P::osc2Level], 0.035f);
    EXPECT_EQ(spring[P::mod3Source], 4.0f);
    EXPECT_EQ(spring[P::mod3Destination], 0.0f);
    EXPECT_EQ(spring[P::mod3Amount], 0.7f);
}

TEST(EchoChamberPack, BassesCarryLiteralPhrases) {
    const SoundPack& pack = FactorySoundPacks::echoChamber();
    // Whole notes are compared here, timing and velocity included. The pitches are the root 36
    // plus 0, 7, 0 and 10, the same steps as in the foundation-step sequence below.
    EXPECT_EQ(soundNamed(pack, "Foundation").phrase,
              (std::vector<PreviewNote>{
                  {36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}}));
    // Cedar weight keeps root 36 while its phrase is built on 38.
    const PackSound& cedar = soundNamed(pack, "Cedar weight");
    EXPECT_EQ(cedar.root, 36);
    // Foundation's phrase moved up by two, with the same timing and velocities. Working the
    // pitches out from the root would give 36, 43, 36, 46 and break this.
    EXPECT_EQ(cedar.phrase,
              (std::vector<PreviewNote>{
                  {38, 0.0f, 0.7f, 0.8f}, {45, 1.5f, 0.35f, 0.8f}, {38, 2.25f, 0.5f, 0.8f}, {48, 3.5f, 0.3f, 0.8f}}));
}

TEST(EchoChamberPack, FirstAndLastSequences) {
    const SoundPack& pack = FactorySoundPacks::echoChamber();
    // The accents sit on steps 1, 5, 9 and 13 counted from 0, that is the second step of each
    // group of four. Both sequences checked in full below share them.
    const std::vector<float> defaultAccents = accented({1, 5, 9, 13}, 0.9f, 0.7f);

    const SequencePattern& first = pack.sequences.front();
    EXPECT_EQ(first.id, "nolve.seq.dub.foundation-step");
    EXPECT_EQ(first.name, "Foundation step");
    EXPECT_EQ(first.bpm, 76.0f);
    EXPECT_EQ(first.swing, 0.0f);
    EXPECT_EQ(first.division, 1);
    EXPECT_EQ(first.length, 16);
    EXPECT_EQ(notes(first), (std::vector<std::optional<int64_t>>{0, rest, rest, rest, rest, rest, 7, rest, 0, rest,
                                                                 rest, rest, rest, rest, 10, rest}));
    EXPECT_EQ(velocities(first), defaultAccents);
    for (const SequenceStep& step : first.steps) EXPECT_EQ(step.gate, 0.9f);

    // A sequence from inside the list, found by its ID, to pin a swing other than 0.
    const SequencePattern& walk = sequenceWithID(pack, "nolve.seq.dub.harbour-walk");
    EXPECT_EQ(walk.swing, 0.12f);
    EXPECT_EQ(walk.bpm, 78.0f);

    const SequencePattern& rim = pack.sequences.back();
    EXPECT_EQ(rim.id, "nolve.seq.dub.rim-islands");
    EXPECT_EQ(rim.name, "Rim islands");
    EXPECT_EQ(rim.bpm, 80.0f);
    EXPECT_EQ(rim.swing, 0.08f);
    EXPECT_EQ(notes(rim), (std::vector<std::optional<int64_t>>{rest, rest, 0, rest, rest, rest, rest, 7, rest, rest, 0,
                                                               rest, rest, 12, rest, rest}));
    EXPECT_EQ(velocities(rim), defaultAccents);
    // Steps are counted from 0. The loop checks that the two special values sit on the intended
    // steps and that their neighbours keep the defaults: step 7, which plays note 7, has a
    // probability of 0.65, and step 13, which plays note 12, has a delay of 0.15.
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rim.steps[i].gate, 0.22f);
        EXPECT_EQ(rim.steps[i].probability, i == 7 ? 0.65f : 1.0f);
        EXPECT_EQ(rim.steps[i].delay, i == 13 ? 0.15f : 0.0f);
        EXPECT_EQ(rim.steps[i].ratchets, 1);
    }
}

TEST(EchoChamberPack, ArpeggioPatterns) {
    const SoundPack& pack = FactorySoundPacks::echoChamber();
    // Arpeggios have other defaults than sequences: the accents fall on steps 0, 4, 8 and 12, with
    // levels 0.95 and 0.68 instead of 0.9 and 0.7.
    const std::vector<float> defaultAccents = accented({0, 4, 8, 12}, 0.95f, 0.68f);

    const ArpPattern& yard = pack.arps.front();
    EXPECT_EQ(yard.id, "nolve.arp.dub.yard-space");
    EXPECT_EQ(yard.name, "Yard space");
    EXPECT_EQ(noteIndices(yard), (std::vector<std::optional<int64_t>>{rest, rest, 0, rest, rest, rest, 1, rest, rest,
                                                                      rest, 2, rest, rest, rest, 1, rest}));
    // The parentheses are needed: they make sixteen zeros, while braces would make a vector
    // holding the two numbers 16 and 0.
    EXPECT_EQ(octaves(yard), std::vector<int64_t>(16, 0));
    EXPECT_EQ(velocities(yard), defaultAccents);
    for (const ArpStep& step : yard.steps) EXPECT_EQ(step.gate, 0.35f);

    const ArpPattern& tape = pack.arps.back();
    EXPECT_EQ(tape.id, "nolve.arp.dub.tape-scatter");
    EXPECT_EQ(tape.name, "Tape scatter");
    EXPECT_EQ(noteIndices(tape), (std::vector<std::optional<int64_t>>{0, rest, rest, 2, rest, rest, 1, rest, rest, 2,
                                                                      rest, rest, 0, rest, rest, rest}));
    // The raised octave falls on steps 3 and 9, the two steps that play note index 2.
    EXPECT_EQ(octaves(tape), (std::vector<int64_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(velocities(tape), defaultAccents);
    for (const ArpStep& step : tape.steps) EXPECT_EQ(step.gate, 0.28f);
}

// --- Keys & Mallets ---

TEST(KeysAndMalletsPack, DuplicateTagsStay) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    // Here the category tag "reed piano" and the recipe's "electric piano" differ, so both stand
    // side by side without a repeat.
    EXPECT_EQ(soundNamed(pack, "Reed garden").preset.tags,
              (std::vector<std::string>{"instrument", "reed piano", "keys", "electric piano", "mid", "velocity"}));
    // The first "kalimba" comes from the lower-cased category and the second from the recipe's own
    // tags. Removing duplicates, or storing tags in a set, would leave four tags and fail.
    EXPECT_EQ(soundNamed(pack, "Thumb wire").preset.tags,
              (std::vector<std::string>{"instrument", "kalimba", "mallet", "kalimba", "calm"}));
}

TEST(KeysAndMalletsPack, SlugsAreNamesLowerCasedWithDashes) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    // Turns a display name into the last part of an ID: "Velvet tines" becomes "velvet-tines".
    // Other than lower-casing, just spaces are changed.
    const auto slug = [](const std::string& name) {
        std::string out = text::lowercased(name);
        for (char& c : out) {
            if (c == ' ') c = '-';
        }
        return out;
    };
    // PackTest checks IDs against the recipe's slug; this checks them against the display name.
    // Renaming a sound, sequence or arpeggio without its slug, or the reverse, therefore fails
    // here.
    for (const PackSound& s : pack.sounds) EXPECT_EQ(s.id(), "nolve.sound.keys." + slug(s.preset.patch.name));
    for (const SequencePattern& s : pack.sequences) EXPECT_EQ(s.id, "nolve.seq.keys." + slug(s.name));
    for (const ArpPattern& a : pack.arps) EXPECT_EQ(a.id, "nolve.arp.keys." + slug(a.name));
}

TEST(KeysAndMalletsPack, FirstAndLastSoundValues) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    const PackSound& velvet = pack.sounds.front();
    const Patch& first = velvet.preset.patch;
    EXPECT_EQ(first.name, "Velvet tines");
    EXPECT_EQ(velvet.bpm, 92.0f);
    EXPECT_EQ(velvet.root, 60);
    // Half the master level of 0.5 that the Echo Chamber sounds use.
    EXPECT_EQ(first[P::master], 0.25f);
    EXPECT_EQ(first[P::osc1Wave], 3.0f);
    EXPECT_EQ(first[P::osc2Coarse], 24.0f);
    EXPECT_EQ(first[P::osc3Wave], 2.0f);
    EXPECT_EQ(first[P::filterType], 2.0f);
    EXPECT_EQ(first[P::cutoff], 1500.0f);
    EXPECT_EQ(first[P::ampDecay], 2.6f);
    EXPECT_EQ(first[P::mod3Source], 5.0f);
    EXPECT_EQ(first[P::mod3Destination], 1.0f);
    EXPECT_EQ(first[P::mod3Amount], 0.38f);
    EXPECT_EQ(first[P::roomMix], 0.16f);
    EXPECT_EQ(first[P::polyphony], 8.0f);
    // The phrase climbs from the root 60 to the octave at 72, returns, and ends at 55, below the
    // root.
    EXPECT_EQ(pitches(velvet.phrase), (std::vector<int64_t>{60, 64, 67, 72, 67, 64, 60, 55}));

    const PackSound& toy = pack.sounds.back();
    const Patch& last = toy.preset.patch;
    EXPECT_EQ(last.name, "Tin toy");
    EXPECT_EQ(last.category, "KEYS · TOY PIANO");
    // "toy piano" appears twice, once from the category and once from the recipe, as in
    // DuplicateTagsStay.
    EXPECT_EQ(toy.preset.tags, (std::vector<std::string>{"instrument", "toy piano", "keys", "toy piano", "mid"}));
    EXPECT_EQ(toy.sequenceID, "nolve.seq.keys.box-waltz");
    EXPECT_EQ(toy.arpID, "nolve.arp.keys.comping");
    // The box-waltz sequence this sound names is stored at 80; the sound keeps its own 100.
    EXPECT_EQ(toy.bpm, 100.0f);
    EXPECT_EQ(toy.root, 72);
    EXPECT_EQ(toy.summary, "A detuned toy piano with a bright inharmonic overtone and wobble.");
    EXPECT_EQ(last[P::osc1Wave], 1.0f);
    EXPECT_EQ(last[P::osc1Width], 0.3f);
    EXPECT_EQ(last[P::osc2Fine], 18.0f);
    EXPECT_EQ(last[P::ampDecay], 0.8f);
    EXPECT_EQ(last[P::drift], 0.1f);
    EXPECT_EQ(last[P::roomMix], 0.2f);
    EXPECT_EQ(last[P::macroProfile], 0.0f);
    EXPECT_EQ(pitches(toy.phrase), (std::vector<int64_t>{72, 76, 79, 82, 79, 76, 84, 79}));

    // Nave and Quill are picked by name to cover settings the first and last sounds don't check
    // here, such as a negative coarse tuning, two unison voices and oscillator sync.
    const Patch& nave = soundNamed(pack, "Nave").preset.patch;
    EXPECT_EQ(nave[P::osc2Coarse], -12.0f);
    EXPECT_EQ(nave[P::unisonCount], 2.0f);
    EXPECT_EQ(nave[P::roomSize], 0.88f);
    EXPECT_EQ(pitches(soundNamed(pack, "Nave").phrase), (std::vector<int64_t>{36, 48, 52, 55, 60}));

    const Patch& quill = soundNamed(pack, "Quill").preset.patch;
    EXPECT_EQ(quill[P::sync], 1.0f);
    EXPECT_EQ(quill[P::osc1Wave], 0.0f);
    EXPECT_EQ(quill[P::filterType], 1.0f);
}

TEST(KeysAndMalletsPack, SequenceTempoSwingDivisionAndGate) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    // The rows below are filled by position, so the order of these fields must stay in step with
    // them: bpm, swing, division, length, gate.
    struct Row {
        const char* slug;
        float bpm, swing;
        int64_t division, length;
        float gate;
    };
    const std::vector<Row> rows{
        {"tine-walk", 92.0f, 0.1f, 1, 16, 0.8f},     {"rosewood-roll", 104.0f, 0.0f, 1, 16, 0.45f},
        {"box-waltz", 80.0f, 0.0f, 0, 12, 0.9f},     {"clav-funk", 102.0f, 0.18f, 1, 16, 0.35f},
        {"drawbar-comp", 118.0f, 0.0f, 1, 16, 0.3f}, {"nave-hymn", 72.0f, 0.0f, 0, 16, 1.0f},
    };
    // Rows and sequences are matched by index, so the counts must agree first. The order of the
    // rows is also the expected order of the pack's sequences.
    ASSERT_EQ(pack.sequences.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SequencePattern& s = pack.sequences[i];
        SCOPED_TRACE(rows[i].slug);
        // The std::string wrapper is needed because two C strings can't be joined with +.
        EXPECT_EQ(s.id, std::string("nolve.seq.keys.") + rows[i].slug);
        EXPECT_EQ(s.bpm, rows[i].bpm);
        EXPECT_EQ(s.swing, rows[i].swing);
        EXPECT_EQ(s.division, rows[i].division);
        EXPECT_EQ(s.length, rows[i].length);
        // One gate applies to the whole stored pattern, including rests. For box-waltz that covers
        // the four steps past its length of 12.
        for (const SequenceStep& step : s.steps) EXPECT_EQ(step.gate, rows[i].gate);
    }
}

TEST(KeysAndMalletsPack, SequenceNotesAccentsAndEdits) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    const SequencePattern& walk = pack.sequences.front();
    EXPECT_EQ(walk.name, "Tine walk");
    EXPECT_EQ(notes(walk), (std::vector<std::optional<int64_t>>{0, rest, 4, 7, rest, 12, rest, 7, rest, 4, rest, 0, -5,
                                                                rest, -1, rest}));
    EXPECT_EQ(velocities(walk), accented({1, 5, 9, 13}, 0.9f, 0.7f));

    // These two replace the default accent steps but keep the levels 0.9 and 0.7: rosewood-roll
    // accents 0, 4, 8 and 12, drawbar-comp just 2 and 10.
    EXPECT_EQ(velocities(sequenceWithID(pack, "nolve.seq.keys.rosewood-roll")), accented({0, 4, 8, 12}, 0.9f, 0.7f));
    EXPECT_EQ(velocities(sequenceWithID(pack, "nolve.seq.keys.drawbar-comp")), accented({2, 10}, 0.9f, 0.7f));

    // The waltz plays twelve eighths; its last four steps are stored as rests.
    const SequencePattern& waltz = sequenceWithID(pack, "nolve.seq.keys.box-waltz");
    EXPECT_EQ(notes(waltz), (std::vector<std::optional<int64_t>>{0, rest, 4, 7, rest, 12, rest, rest, 7, rest, 4, rest,
                                                                 rest, rest, rest, rest}));

    const SequencePattern& clav = sequenceWithID(pack, "nolve.seq.keys.clav-funk");
    EXPECT_EQ(notes(clav), (std::vector<std::optional<int64_t>>{0, rest, 0, rest, rest, 3, rest, 0, rest, rest, 5, rest,
                                                                7, rest, 3, rest}));
    EXPECT_EQ(velocities(clav), accented({0, 7, 12}, 0.9f, 0.7f));

    // Only clav-funk's two edited steps leave probability 1 and one ratchet.
    for (const SequencePattern& s : pack.sequences) {
        for (std::size_t i = 0; i < 16; ++i) {
            SCOPED_TRACE(s.id + " step " + std::to_string(i));
            // Compares addresses, so both s and clav must refer to elements inside the pack. If
            // either became a copy, clavFunk would be false for each sequence, and the checks on
            // steps 2 and 14 would fail.
            const bool clavFunk = &s == &clav;
            // && binds tighter than ?:, so this reads as (clavFunk && i == 2) ? 0.7 : 1.0. The
            // line below works the same way for step 14, which plays note 3 with two ratchets.
            EXPECT_EQ(s.steps[i].probability, clavFunk && i == 2 ? 0.7f : 1.0f);
            EXPECT_EQ(s.steps[i].ratchets, clavFunk && i == 14 ? 2 : 1);
            EXPECT_EQ(s.steps[i].delay, 0.0f);
            // The accents in these sequences are expressed through velocity alone; the separate
            // accent flag stays off even on steps at 0.9.
            EXPECT_FALSE(s.steps[i].accent);
        }
    }

    const SequencePattern& hymn = pack.sequences.back();
    EXPECT_EQ(hymn.name, "Nave hymn");
    EXPECT_EQ(notes(hymn), (std::vector<std::optional<int64_t>>{0, rest, rest, rest, -5, rest, rest, rest, -7, rest,
                                                                rest, rest, -12, rest, rest, rest}));
    EXPECT_EQ(velocities(hymn), accented({1, 5, 9, 13}, 0.9f, 0.7f));
}

TEST(KeysAndMalletsPack, ArpeggioPatterns) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    const std::vector<float> defaultAccents = accented({0, 4, 8, 12}, 0.95f, 0.68f);

    // The octave-up steps 6 and 14 of tine-spread are played steps (note index 3) an octave up.
    const ArpPattern& spread = pack.arps.front();
    EXPECT_EQ(spread.id, "nolve.arp.keys.tine-spread");
    EXPECT_EQ(noteIndices(spread), (std::vector<std::optional<int64_t>>{0, rest, 1, rest, 2, rest, 3, rest, 0, rest, 2,
                                                                        rest, 1, rest, 3, rest}));
    EXPECT_EQ(octaves(spread), (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(velocities(spread), defaultAccents);
    for (const ArpStep& step : spread.steps) EXPECT_EQ(step.gate, 0.95f);

    const ArpPattern& roll = arpWithID(pack, "nolve.arp.keys.mallet-roll");
    EXPECT_EQ(noteIndices(roll), (std::vector<std::optional<int64_t>>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
    // The note indices repeat 0 1 2 3 2 1 every six steps. The first pass, steps 0 to 5, stays at
    // octave 0, the second, steps 6 to 11, is one octave up, and the third returns to octave 0 and
    // is cut off after four steps.
    EXPECT_EQ(octaves(roll), (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(velocities(roll), defaultAccents);
    for (const ArpStep& step : roll.steps) EXPECT_EQ(step.gate, 0.3f);

    const ArpPattern& comping = pack.arps.back();
    EXPECT_EQ(comping.id, "nolve.arp.keys.comping");
    EXPECT_EQ(comping.name, "Comping");
    EXPECT_EQ(noteIndices(comping), (std::vector<std::optional<int64_t>>{rest, rest, 0, rest, rest, 1, rest, 2, rest,
                                                                         rest, 0, rest, rest, 2, rest, 1}));
    EXPECT_EQ(octaves(comping), std::vector<int64_t>(16, 0));
    // Comping has its own accents, on steps 2, 7 and 10, three of its six sounding steps, but
    // keeps the default levels.
    EXPECT_EQ(velocities(comping), accented({2, 7, 10}, 0.95f, 0.68f));
    for (const ArpStep& step : comping.steps) EXPECT_EQ(step.gate, 0.4f);
}

TEST(KeysAndMalletsPack, SharedPatterns) {
    const SoundPack& pack = FactorySoundPacks::keysAndMallets();
    // Counts the sounds that name this ID as their sequence or arpeggio; each true comparison adds
    // 1. The two kinds of ID have different prefixes, so one sound adds at most 1 per ID. Pointing
    // a sound at another pattern changes these totals.
    const auto users = [&](const std::string& id) {
        int n = 0;
        for (const PackSound& s : pack.sounds) n += (s.sequenceID == id) + (s.arpID == id);
        return n;
    };
    EXPECT_EQ(users("nolve.seq.keys.tine-walk"), 3);
    EXPECT_EQ(users("nolve.seq.keys.box-waltz"), 3);
    EXPECT_EQ(users("nolve.arp.keys.tine-spread"), 4);
    EXPECT_EQ(users("nolve.arp.keys.comping"), 4);
}

}  // namespace
}  // namespace nolve
