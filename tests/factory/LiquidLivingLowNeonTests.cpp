// The Liquid Circuit, Living Materials, Low Theory and Neon Grid factory packs: identity, the
// recipe's ids, categories and tags, validity, the first and last rows of each table and every
// rule a pack states of its own.

#include <gtest/gtest.h>

#include "factory/PackExpectations.hpp"
#include "factory/PackLookups.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
// The acid-bass base, defined beside its pack.
const std::vector<ParameterValue>& liquidCircuitBase();
}  // namespace nolve::FactorySoundPacks

namespace nolve {
namespace {

using P = Parameter;
// A name that starts with an underscore is reserved in the global namespace, so this rest marker
// has to stay inside a namespace.
constexpr std::nullopt_t _ = std::nullopt;

using namespace packlookups;

// --- Helpers shared by the pack checks ---

std::vector<float> arpAccents(const std::set<std::size_t>& accented) {
    // Builds a velocity row from accent positions counted from 0: listed steps get 0.95, the
    // others 0.68. The set {0, 7, 11} raises three steps, and an empty set gives a flat row.
    // Positions are not range-checked, so they must be below 16.
    std::vector<float> out(16, 0.68f);
    for (std::size_t i : accented) out[i] = 0.95f;
    return out;
}

std::string slugIn(const std::string& id, const std::string& head) {
    // A reverse search that starts at position 0 can only match at the very start, so this is a
    // prefix test. A mismatch is recorded but does not stop the function. The cut below is then
    // made at the same length anyway, and an ID shorter than the prefix makes substr throw, which
    // GoogleTest reports as a failure of the test.
    EXPECT_EQ(id.rfind(head, 0), 0u) << id;
    return id.substr(head.size());
}

// Every slug of the pack is its name's, except the sounds listed with their own.
void expectSlugsFromNames(const SoundPack& pack, const std::string& code,
                          const std::vector<std::pair<std::string, std::string>>& ownSlugs) {
    for (const PackSound& s : pack.sounds) {
        // Starts from the slug of the display name and replaces it when the sound is listed with
        // one of its own. A listed name that matches no sound has no effect, so an outdated entry
        // goes unnoticed.
        std::string expected = slugOf(s.preset.patch.name);
        for (const auto& [name, slug] : ownSlugs) {
            if (name == s.preset.patch.name) expected = slug;
        }
        EXPECT_EQ(slugIn(s.id(), "nolve.sound." + code + "."), expected);
    }
    // The exceptions apply to sounds only; sequences and arps have to follow their names without
    // exception. For "Half acid" with code "acid" the remainder after "nolve.seq.acid." must be
    // "half-acid".
    for (const SequencePattern& q : pack.sequences) EXPECT_EQ(slugIn(q.id, "nolve.seq." + code + "."), slugOf(q.name));
    for (const ArpPattern& a : pack.arps) EXPECT_EQ(slugIn(a.id, "nolve.arp." + code + "."), slugOf(a.name));
}

// Collects the swing of each sequence in pack order. Comparing the result with a literal list
// checks the number of sequences and their order along with the values.
std::vector<float> swings(const SoundPack& pack) {
    std::vector<float> out;
    for (const SequencePattern& q : pack.sequences) out.push_back(q.swing);
    return out;
}

// --- One row per pack ---

// The recipe's house echo and no wavetable hold for every sound of these packs.
TEST(SecondPacksA, EverySoundKeepsTheSyncedEchoAndHasNoWavetable) {
    // These are the same two rules that the first three packs are held to. The acid sounds matter
    // most here, because their shared base says nothing about delaySync and must not disturb it.
    for (const SoundPack* pack : {&FactorySoundPacks::liquidCircuit(), &FactorySoundPacks::livingMaterials(),
                                  &FactorySoundPacks::lowTheory(), &FactorySoundPacks::neonGrid()}) {
        for (const PackSound& s : pack->sounds) {
            EXPECT_EQ(s.preset.patch[P::delaySync], 1.0f) << s.id();
            EXPECT_FALSE(s.preset.patch.importedWavetable.has_value()) << s.id();
        }
    }
}

// --- Liquid Circuit ---

const std::vector<ParameterValue> acidBase{
    {P::polyphony, 1},       {P::legato, 1},         {P::ampAttack, 0.002f}, {P::ampDecay, 0.3f},
    {P::ampSustain, 0.5f},   {P::ampRelease, 0.08f}, {P::filterSustain, 0},  {P::mod3Source, 5},
    {P::mod3Destination, 1}, {P::mod3Amount, 0.35f},
};

// acidBase is a copy written out by hand of the list the pack itself uses. The next test compares
// the two entry by entry, so this one can rely on it and still state its numbers independently of
// the pack.
TEST(LiquidCircuit, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::liquidCircuit();
    const PackSound& squelch = pack.sounds.front();
    // The two lists have no parameter in common, so this patch is simply their union: the
    // envelope, legato and modulation values come from the base, and the filter, glide and level
    // values are the sound's own.
    EXPECT_EQ(squelch.preset.patch, expectedPatch("ACID", "Squelch", "ACID BASS", 130.0f,
                                                  {acidBase,
                                                   {{P::master, 1},
                                                    {P::glide, 0.07f},
                                                    {P::osc1Level, 0.8f},
                                                    {P::cutoff, 300},
                                                    {P::resonance, 0.72f},
                                                    {P::filterEnvelope, 3.8f},
                                                    {P::filterDecay, 0.2f},
                                                    {P::drive, 0.3f}}}));
    EXPECT_EQ(squelch.bpm, 130.0f);
    EXPECT_EQ(squelch.root, 36);
    EXPECT_EQ(squelch.phrase, PackBuilder::bassPhrase(36, true));
    EXPECT_EQ(squelch.summary, "The classic saw through a 24 dB ladder with a short resonant envelope and slides.");
    EXPECT_EQ(squelch.playingTip,
              "Play MIDI 36–55. Overlap notes to slide; hit harder for accents; the wheel opens the filter.");

    const PackSound& tape = pack.sounds.back();
    EXPECT_EQ(tape.id(), "nolve.sound.acid.tape-acid");
    // The first two tags repeat the labels "ACID" and "ACID BASS" in lower case. The order of the
    // rest is part of the expectation as well.
    EXPECT_EQ(tape.preset.tags,
              (std::vector<std::string>{"acid", "acid bass", "bass", "driving", "wavetable", "velocity"}));
    EXPECT_EQ(tape.preset.patch, expectedPatch("ACID", "Tape acid", "ACID BASS", 130.0f,
                                               {acidBase,
                                                {{P::master, 1},
                                                 {P::glide, 0.06f},
                                                 {P::osc1Mode, 1},
                                                 {P::osc1TableA, 0},
                                                 {P::osc1TableB, 0},
                                                 {P::osc1Position, 0.9f},
                                                 {P::osc1WarpMode, 4},
                                                 {P::osc1WarpAmount, 0.35f},
                                                 {P::osc1Level, 0.75f},
                                                 {P::cutoff, 380},
                                                 {P::resonance, 0.7f},
                                                 {P::filterEnvelope, 3.6f},
                                                 {P::filterDecay, 0.22f},
                                                 {P::drive, 0.4f},
                                                 {P::delayMix, 0.15f},
                                                 {P::delayDivision, 0}}}));
    EXPECT_EQ(tape.sequenceID, "nolve.seq.acid.acid-line-b");
    EXPECT_EQ(tape.arpID, "nolve.arp.acid.three-oh-three");
    EXPECT_EQ(tape.phrase, PackBuilder::bassPhrase(36, true));
    EXPECT_EQ(tape.playingTip, "Play MIDI 36–55. The crunch is in the oscillator, not the drive.");

    // The number after the tempo is the swing, an argument the sequences of the first three packs
    // are built without. Note entries may be negative: the last step is -2, below the starting
    // note.
    SequencePattern lineA =
        expectedSequence("nolve.seq.acid.acid-line-a", "Acid line A", "LIQUID CIRCUIT", 130.0f, 0.1f, 1, 16, 0.5f,
                         std::set<int64_t>{0, 3, 9, 12}, {0, _, 0, 12, 0, _, 3, _, 0, 12, _, 0, 10, _, 0, -2});
    // A sequence is built with one gate for all its steps, so the two long notes are set
    // afterwards. Steps 3 and 12 rise from 0.5 to 0.95. Both are accented, but accent and gate are
    // independent: step 9 is accented too and keeps 0.5.
    lineA.steps[3].gate = 0.95f;
    lineA.steps[12].gate = 0.95f;
    EXPECT_EQ(pack.sequences.front(), lineA);
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.acid.half-acid", "Half acid", "LIQUID CIRCUIT", 126.0f, 0.0f, 1, 16, 0.7f,
                               std::set<int64_t>{0, 10}, {0, _, _, _, _, _, 0, _, _, _, 3, _, _, _, -2, _}));

    // The note indices run 0, 1, 2 over sixteen steps, so the cycle does not divide the loop
    // evenly and step 15 begins a sixth round that the restart cuts short.
    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.acid.acid-climb", "Acid climb", "LIQUID CIRCUIT", 16,
                          arpSteps({0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0},
                                   {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0}, everyFourthAccent, 0.4f)}));
    EXPECT_EQ(pack.arps.back(),
              (ArpPattern{"nolve.arp.acid.three-oh-three", "Three-oh-three", "LIQUID CIRCUIT", 16,
                          arpSteps({0, 0, 2, 0, 1, 0, 0, 2, 0, 0, 1, 2, 0, 2, 0, 1},
                                   {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0}, everyFourthAccent, 0.5f)}));
}

TEST(LiquidCircuit, FiveBassesAreMergedOverTheAcidBase) {
    // This accessor is declared at the top of this source and not taken from an include, so its
    // signature there has to be kept in step with the definition by hand.
    const std::vector<ParameterValue>& base = FactorySoundPacks::liquidCircuitBase();
    // An assertion that ends the test, not a plain expectation, because the loop below indexes
    // both lists with the same counter and would read past the end of the shorter one.
    ASSERT_EQ(base.size(), acidBase.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        // Entries are compared by position, so reordering the base fails even when it holds the
        // same values.
        EXPECT_EQ(base[i].parameter, acidBase[i].parameter) << i;
        EXPECT_EQ(base[i].value, acidBase[i].value) << i;
    }

    const SoundPack& pack = FactorySoundPacks::liquidCircuit();
    const std::set<std::string> merged{"Squelch", "Square acid", "Rubber line", "Bite acid", "Tape acid"};
    // These two sounds have legato without being built on the base. They share no name with the
    // merged set, so the sum of the two counts further down is 0 or 1.
    const std::set<std::string> ownLegato{"Hoover lite", "Resonant lead"};
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        SCOPED_TRACE(p.name);
        if (merged.count(p.name) > 0) {
            // No merged sound sets a base parameter of its own, so every base value shows through.
            for (const ParameterValue& v : acidBase) EXPECT_EQ(p[v.parameter], v.value) << v.parameter.rawValue();
        } else {
            // The other direction of the rule: a sound outside the merged set must have neither
            // velocity as its third modulation source nor the base's amount of 0.35. This catches
            // a sound that was given the base by mistake.
            EXPECT_NE(p[P::mod3Source], float(ModSource::velocity));
            EXPECT_NE(p[P::mod3Amount], 0.35f);
        }
        // The addition and the comparison are evaluated before the conditional, so the sum is what
        // gets tested. Squelch gives 1 + 0 and expects 1.0, Acid stab gives 0 + 0 and expects 0.
        EXPECT_EQ(p[P::legato], merged.count(p.name) + ownLegato.count(p.name) > 0 ? 1.0f : 0.0f);
        EXPECT_FALSE(s.motion);
    }

    const Patch& squelch = soundNamed(pack, "Squelch").preset.patch;
    EXPECT_EQ(squelch[P::cutoff], 300.0f);
    // delaySync is in neither the base nor the sound's own list, so this shows that merging leaves
    // other starting values in place.
    EXPECT_EQ(squelch[P::delaySync], 1.0f);
    // A counterexample from the same pack: Acid stab has four voices, no legato and a third
    // modulation source of 0, where the base would have given 1, 1 and 5.
    const Patch& stab = soundNamed(pack, "Acid stab").preset.patch;
    EXPECT_EQ(stab[P::legato], 0.0f);
    EXPECT_EQ(stab[P::polyphony], 4.0f);
    EXPECT_EQ(stab[P::mod3Source], 0.0f);
    // A full comparison for a row inside the table. It differs from the first row in tempo, 126
    // against 130, and sets a filterType that Squelch leaves alone.
    EXPECT_EQ(soundNamed(pack, "Rubber line").preset.patch, expectedPatch("ACID", "Rubber line", "ACID BASS", 126.0f,
                                                                          {acidBase,
                                                                           {{P::master, 0.87f},
                                                                            {P::glide, 0.1f},
                                                                            {P::osc1Level, 0.8f},
                                                                            {P::filterType, 1},
                                                                            {P::cutoff, 400},
                                                                            {P::resonance, 0.6f},
                                                                            {P::filterEnvelope, 3},
                                                                            {P::filterDecay, 0.15f},
                                                                            {P::drive, 0.25f}}}));
}

TEST(LiquidCircuit, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::liquidCircuit();
    // Drone circuit is the one exception to the naming rule in this pack. Its ID ends in
    // "drone-303", and a correction to match the name would change an ID that is pinned again just
    // below.
    expectSlugsFromNames(pack, "acid", {{"Drone circuit", "drone-303"}});

    const PackSound& drone = soundNamed(pack, "Drone circuit");
    EXPECT_EQ(drone.id(), "nolve.sound.acid.drone-303");
    EXPECT_EQ(drone.sequenceID, "nolve.seq.acid.half-acid");
    EXPECT_EQ(drone.arpID, "nolve.arp.acid.squelch-skip");
    EXPECT_EQ(drone.phrase, (std::vector<PreviewNote>{PreviewNote(36, 0.0f, 3.5f, 0.85f)}));
    // "drone" is expected twice, as the label and as a further tag, so duplicates are not removed.
    EXPECT_EQ(drone.preset.tags, (std::vector<std::string>{"acid", "drone", "drone", "calm"}));

    // Square acid previews from D while its root stays C.
    const PackSound& square = soundNamed(pack, "Square acid");
    EXPECT_EQ(square.root, 36);
    EXPECT_EQ(square.phrase, PackBuilder::bassPhrase(38, true));
    // Written as literal notes, not through PackBuilder, so a change in the phrase builder shows
    // up here. Relative to the first note the line goes 0, +7, 0, +10, at beats 0, 1.5, 2.25 and
    // 3.5.
    const std::vector<PreviewNote> straight{PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f),
                                            PreviewNote(36, 2.25f, 0.5f, 0.8f), PreviewNote(46, 3.5f, 0.3f, 0.8f)};
    EXPECT_EQ(soundNamed(pack, "Rubber line").phrase, straight);
    EXPECT_EQ(soundNamed(pack, "Sub glue").phrase, straight);
    // The same line twelve semitones higher: 48, 55, 48 and 58 keep the steps of +7 and +10, and
    // the beats, durations and velocities do not change.
    EXPECT_EQ(soundNamed(pack, "Hoover lite").phrase,
              (std::vector<PreviewNote>{PreviewNote(48, 0.0f, 0.7f, 0.8f), PreviewNote(55, 1.5f, 0.35f, 0.8f),
                                        PreviewNote(48, 2.25f, 0.5f, 0.8f), PreviewNote(58, 3.5f, 0.3f, 0.8f)}));

    // Only the first sequence, Acid line A, is swung. The list has six entries, so adding a
    // sequence to the pack means extending it even when the new one has no swing.
    EXPECT_EQ(swings(pack), (std::vector<float>{0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    for (const SequencePattern& q : pack.sequences) {
        // The length is an optional, so wrapping the expected number makes an unset length fail
        // instead of being read. Seven acid is the single short pattern.
        EXPECT_EQ(q.length, std::optional<int64_t>(q.name == "Seven acid" ? 7 : 16)) << q.name;
        EXPECT_EQ(q.division, 1) << q.name;
    }
    const SequencePattern& seven = sequenceWithID(pack, "nolve.seq.acid.seven-acid");
    // The seven-step loop never reaches these nine positions, but they are stored, and they must
    // be rests.
    for (std::size_t i = 7; i < 16; ++i) EXPECT_FALSE(seven.steps[i].enabled) << i;

    const SequencePattern& ratchet = sequenceNamed(pack, "Ratchet acid");
    for (std::size_t i = 0; i < 16; ++i) {
        // Step 4 has a ratchet count of 2 and step 13 of 3. The chance below 1 is on a different
        // step, 7, so the two features do not overlap in this pattern.
        EXPECT_EQ(ratchet.steps[i].ratchets, i == 4 ? 2 : i == 13 ? 3 : 1) << i;
        EXPECT_EQ(ratchet.steps[i].probability, i == 7 ? 0.6f : 1.0f) << i;
    }
    const SequencePattern& lineB = sequenceNamed(pack, "Acid line B");
    EXPECT_EQ(lineB.steps[11].note, 3);
    // The raised velocity does not come with the accent flag: the loop below expects accent to be
    // false on all steps of this pattern, including this one.
    EXPECT_EQ(lineB.steps[11].velocity, 0.9f);
    EXPECT_EQ(lineB.steps[11].probability, 0.7f);
    EXPECT_EQ(lineB.steps[14].note, 15);
    EXPECT_EQ(lineB.steps[14].gate, 0.95f);
    // Step 14 is left out because its long gate of 0.95 has just been checked. The other fifteen
    // share 0.45, rests among them.
    for (std::size_t i = 0; i < 16; ++i) {
        if (i != 14) {
            EXPECT_EQ(lineB.steps[i].gate, 0.45f) << i;
        }
        EXPECT_FALSE(lineB.steps[i].accent) << i;
    }

    const ArpPattern& three = arpNamed(pack, "Three-oh-three");
    // The fields are note index, octave, velocity, gate and enabled. Step 0 is an accented first
    // note, and step 2 is note 2 lifted by one octave without an accent, as the note and octave
    // rows in the earlier test give it.
    EXPECT_EQ(three.steps[0], (ArpStep{0, 0, 0.95f, 0.5f, true}));
    EXPECT_EQ(three.steps[2], (ArpStep{2, 1, 0.68f, 0.5f, true}));
    // The three accents, at 0, 7 and 11, all fall on sounding steps that play note index 0, which
    // leaves the other notes of the chord quieter.
    EXPECT_EQ(arpNamed(pack, "Squelch skip"),
              (ArpPattern{"nolve.arp.acid.squelch-skip", "Squelch skip", "LIQUID CIRCUIT", 16,
                          arpSteps({0, _, 0, _, 1, _, _, 0, _, 2, _, 0, _, _, 1, _}, std::vector<int64_t>(16, 0),
                                   arpAccents({0, 7, 11}), 0.45f)}));
}

// --- Living Materials ---

TEST(LivingMaterials, EveryRowOfEachTable) {
    // This pack has four sounds that differ in the same few values, so each one is checked in full
    // from a table where other packs have only their end rows compared.
    const SoundPack& pack = FactorySoundPacks::livingMaterials();
    struct Body {
        const char* name;
        const char* slug;
        const char* category;
        int64_t root;
        std::vector<PreviewNote> phrase;
        // These four feed the macro parameters in this order: material goes to macroBrightness,
        // attack to macroEdge, motion to macroMotion and space to macroSpace.
        float material, attack, motion, space;
    };
    // The rows are filled by position. Swapping two of the four numbers, or reordering the fields
    // of the struct, still compiles and only shows up as a wrong macro value. The root is also
    // repeated inside the phrase call, so both have to be changed together.
    const Body bodies[] = {
        {"Warm Cedar", "warm-cedar", "KEYS", 60, PackBuilder::brokenChordPhrase(60, true), 0.06f, 0.42f, 0.16f, 0.23f},
        {"Hammered Alloy", "hammered-alloy", "MALLET", 60, PackBuilder::hitPhrase(60, true), 0.49f, 0.83f, 0.19f,
         0.38f},
        {"Bowed Glass", "bowed-glass", "PAD", 55, PackBuilder::padPhrase(55, false), 0.91f, 0.35f, 0.82f, 0.77f},
        {"Ceramic Bloom", "ceramic-bloom", "KEYS", 57, PackBuilder::brokenChordPhrase(57, false), 0.72f, 0.61f, 0.42f,
         0.6f},
    };
    // Ends the test if the count differs, since the loop indexes the table and the pack side by
    // side and would otherwise run past the end of a shorter pack.
    ASSERT_EQ(pack.sounds.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Body& b = bodies[i];
        const PackSound& s = pack.sounds[i];
        SCOPED_TRACE(b.name);
        // The first part is made a std::string because two character pointers cannot be added. The
        // row for Bowed Glass gives "nolve.sound.living-materials.bowed-glass".
        EXPECT_EQ(s.id(), std::string("nolve.sound.living-materials.") + b.slug);
        // The tags are built differently from the other packs: the first is a fixed "modal", not
        // the lower-case "MATERIALS" heading, and the second is the category, so "PAD" becomes
        // "pad".
        EXPECT_EQ(s.preset.tags, (std::vector<std::string>{"modal", text::lowercased(b.category)}));
        // Only six values are listed. Master is 0.75 for all four sounds, and what sets one body
        // apart from another is the four macros alone.
        EXPECT_EQ(s.preset.patch, expectedPatch("MATERIALS", b.name, b.category, 108.0f,
                                                {{{P::livingMaterialsVersion, 1},
                                                  {P::master, 0.75f},
                                                  {P::macroBrightness, b.material},
                                                  {P::macroEdge, b.attack},
                                                  {P::macroMotion, b.motion},
                                                  {P::macroSpace, b.space}}}));
        EXPECT_EQ(s.bpm, 108.0f);
        EXPECT_EQ(s.root, b.root);
        EXPECT_EQ(s.phrase, b.phrase);
        EXPECT_EQ(s.sequenceID, "nolve.seq.living-materials.body-study");
        EXPECT_EQ(s.arpID, "nolve.arp.living-materials.resonance");
        // The motion flag stays off even though each sound has a macroMotion above zero, up to
        // 0.82 for Bowed Glass. The macro and the flag are unrelated.
        EXPECT_FALSE(s.motion);
        // Polyphony is not among the listed values, so this states the voice count that the full
        // comparison only implies.
        EXPECT_EQ(s.preset.patch[P::polyphony], 8.0f);
    }
    EXPECT_EQ(pack.sounds.front().summary, "A rounded wooden body with a short strike.");
    EXPECT_EQ(pack.sounds.back().playingTip, "Try short arpeggios and raise Space to lengthen the body decay.");

    // No accent set: the step default accents 1, 5, 9 and 13, rests included.
    EXPECT_EQ(
        pack.sequences.front(),
        expectedSequence("nolve.seq.living-materials.body-study", "Body Study", "LIVING MATERIALS", 108.0f, 0.0f, 1, 16,
                         0.65f, std::set<int64_t>{1, 5, 9, 13}, {0, _, 7, _, 12, _, 10, 7, 3, _, 7, _, 15, _, 12, _}));
    // Velocity is stored for rests as well. Step 1 is an accented position, so it has 0.9 although
    // the next check shows that it does not sound.
    EXPECT_EQ(pack.sequences.front().steps[1].velocity, 0.9f);
    EXPECT_FALSE(pack.sequences.front().steps[1].enabled);

    const ArpPattern& resonance = pack.arps.front();
    // Because whole steps are compared in the loop below, the accents must repeat after eight
    // steps just as the notes 0, 2, 1, rest, 2, 1, 0, rest do. An edit to one half of the table
    // has to be made in the other half too.
    EXPECT_EQ(resonance, (ArpPattern{"nolve.arp.living-materials.resonance", "Resonance", "LIVING MATERIALS", 8,
                                     arpSteps({0, 2, 1, _, 2, 1, 0, _, 0, 2, 1, _, 2, 1, 0, _},
                                              std::vector<int64_t>(16, 0), everyFourthAccent, 0.72f)}));
    // An 8-step loop over 16 built steps; the second half repeats the first.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(resonance.steps[i + 8], resonance.steps[i]) << i;
}

// --- Low Theory ---

TEST(LowTheory, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::lowTheory();
    const PackSound& glide = pack.sounds.front();
    // The expectation combines a third modulation of 0.6 with an aux envelope that has a 0.03
    // decay and no sustain. These values are compared together with the amplifier's much longer
    // decay of 2, so the short and the long envelope cannot be exchanged unnoticed.
    EXPECT_EQ(glide.preset.patch, expectedPatch("HIP-HOP", "Glide 808", "808 BASS", 140.0f,
                                                {{{P::polyphony, 1},
                                                  {P::legato, 1},
                                                  {P::glide, 0.12f},
                                                  {P::osc1Wave, 3},
                                                  {P::osc1Level, 0.95f},
                                                  {P::cutoff, 500},
                                                  {P::drive, 0.4f},
                                                  {P::auxAttack, 0.001f},
                                                  {P::auxDecay, 0.03f},
                                                  {P::auxSustain, 0},
                                                  {P::mod3Source, 4},
                                                  {P::mod3Destination, 0},
                                                  {P::mod3Amount, 0.6f},
                                                  {P::ampAttack, 0.001f},
                                                  {P::ampDecay, 2},
                                                  {P::ampSustain, 0.4f},
                                                  {P::ampRelease, 0.3f}}}));
    EXPECT_EQ(glide.bpm, 140.0f);
    EXPECT_EQ(glide.root, 36);
    EXPECT_EQ(glide.summary, "A saturated sine 808 with a long tail and legato slides between notes.");
    EXPECT_EQ(glide.playingTip, "Play MIDI 24–43. Overlap notes to slide; Edge pushes the distortion.");

    const PackSound& crunch = pack.sounds.back();
    EXPECT_EQ(crunch.id(), "nolve.sound.low.crunch-bass");
    // Five tags in a fixed order, where the first two are the labels "HIP-HOP" and "CRUNCH BASS"
    // in lower case with the hyphen kept.
    EXPECT_EQ(crunch.preset.tags, (std::vector<std::string>{"hip-hop", "crunch bass", "bass", "driving", "wavetable"}));
    EXPECT_EQ(crunch.preset.patch, expectedPatch("HIP-HOP", "Crunch bass", "CRUNCH BASS", 140.0f,
                                                 {{{P::polyphony, 1},
                                                   {P::osc1Mode, 1},
                                                   {P::osc1TableA, 0},
                                                   {P::osc1TableB, 0},
                                                   {P::osc1Position, 1},
                                                   {P::osc1WarpMode, 4},
                                                   {P::osc1WarpAmount, 0.5f},
                                                   {P::osc1Level, 0.7f},
                                                   {P::osc2Wave, 3},
                                                   {P::osc2Coarse, -12},
                                                   {P::osc2Level, 0.4f},
                                                   {P::cutoff, 600},
                                                   {P::filterEnvelope, 1.5f},
                                                   {P::filterDecay, 0.15f},
                                                   {P::filterSustain, 0},
                                                   {P::drive, 0.5f},
                                                   {P::ampRelease, 0.1f}}}));
    EXPECT_EQ(crunch.sequenceID, "nolve.seq.low.trap-half");
    EXPECT_EQ(crunch.arpID, "nolve.arp.low.trap-triplet");
    EXPECT_EQ(crunch.playingTip, "Play MIDI 36–48. The crunch comes from the quantize warp.");

    // Swing is 0.25, the highest of this pack. The accents at 0, 6 and 12 are three of the six
    // sounding steps; the hits at 3, 10 and 14 stay at the lower velocity.
    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.low.boom-bap", "Boom bap", "LOW THEORY", 90.0f, 0.25f, 1, 16, 0.6f,
                               std::set<int64_t>{0, 6, 12}, {0, _, _, 0, _, _, 0, _, _, _, 3, _, 0, _, -2, _}));
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.low.dusty-melody", "Dusty melody", "LOW THEORY", 76.0f, 0.1f, 1, 16, 0.8f,
                               std::set<int64_t>{0, 6}, {0, _, -2, _, 0, _, 3, _, _, 2, _, 0, _, -5, _, _}));

    // The loop is three steps long with its accent on the first, so the accent returns every three
    // steps. The thirteen rests behind it only fill the row to sixteen.
    EXPECT_EQ(pack.arps.front(), (ArpPattern{"nolve.arp.low.trap-triplet", "Trap triplet", "LOW THEORY", 3,
                                             arpSteps({0, 1, 2, _, _, _, _, _, _, _, _, _, _, _, _, _},
                                                      std::vector<int64_t>(16, 0), arpAccents({0}), 0.5f)}));
    // The chord is played downwards, 3, 2, 1, 0, on the even steps, and twice in the loop. Only
    // the first two notes are an octave up, so the second descent starts lower than the first.
    EXPECT_EQ(pack.arps.back(),
              (ArpPattern{"nolve.arp.low.bell-cascade", "Bell cascade", "LOW THEORY", 16,
                          arpSteps({3, _, 2, _, 1, _, 0, _, 3, _, 2, _, 1, _, 0, _},
                                   {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, everyFourthAccent, 0.6f)}));
}

TEST(LowTheory, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::lowTheory();
    // The empty list means no exceptions: each sound of this pack must have the slug of its name.
    expectSlugsFromNames(pack, "low", {});

    EXPECT_EQ(soundNamed(pack, "Warm sub").preset.patch, expectedPatch("HIP-HOP", "Warm sub", "SUB", 90.0f,
                                                                       {{{P::polyphony, 1},
                                                                         {P::osc1Wave, 3},
                                                                         {P::osc1Level, 0.9f},
                                                                         {P::cutoff, 300},
                                                                         {P::drive, 0.05f},
                                                                         {P::ampRelease, 0.15f}}}));
    // Master is not in the list of six values above, so this spells out the level that the full
    // comparison takes as given.
    EXPECT_EQ(soundNamed(pack, "Warm sub").preset.patch[P::master], 0.5f);
    // Notes are placed in beats, not seconds, so sounds with different tempos can share one
    // literal phrase: Glide 808 is at 140 and Warm sub at 90.
    const std::vector<PreviewNote> straight{PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f),
                                            PreviewNote(36, 2.25f, 0.5f, 0.8f), PreviewNote(46, 3.5f, 0.3f, 0.8f)};
    for (const char* name : {"Glide 808", "Warm sub", "Crunch bass"}) {
        EXPECT_EQ(soundNamed(pack, name).phrase, straight) << name;
    }
    for (const PackSound& s : pack.sounds) EXPECT_FALSE(s.motion) << s.id();

    // The order is that of the pack, so the first value belongs to Boom bap and the last to Dusty
    // melody, in agreement with the swing passed for each of them in the previous test.
    EXPECT_EQ(swings(pack), (std::vector<float>{0.25f, 0.0f, 0.2f, 0.0f, 0.0f, 0.1f}));
    for (const SequencePattern& q : pack.sequences) {
        EXPECT_EQ(q.length, std::optional<int64_t>(16)) << q.name;
        EXPECT_EQ(q.division, 1) << q.name;
        for (std::size_t i = 0; i < 16; ++i) {
            // The logical condition is evaluated before the conditional operator, so 3 is expected
            // for exactly one step of one sequence and 1 for the rest. The ratcheted step has to
            // stay at index 14.
            EXPECT_EQ(q.steps[i].ratchets, q.name == "Trap half" && i == 14 ? 3 : 1) << q.name << " " << i;
        }
    }
    EXPECT_EQ(sequenceNamed(pack, "Trap half").steps[14].note, 3);
    const SequencePattern& slide = sequenceNamed(pack, "Slide eight");
    // Long gates are the rule in this pattern: 0.95 everywhere but on two steps, where 0.3 and 0.5
    // cut the note short. The values are compared exactly, which works because both sides come
    // from the same float literals.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(slide.steps[i].gate, i == 5 ? 0.3f : i == 13 ? 0.5f : 0.95f) << i;

    const ArpPattern& triplet = arpWithID(pack, "nolve.arp.low.trap-triplet");
    EXPECT_EQ(triplet.length, 3);
    EXPECT_EQ(triplet.steps[0].velocity, 0.95f);
    EXPECT_EQ(triplet.steps[1].velocity, 0.68f);
    EXPECT_EQ(triplet.steps[2].velocity, 0.68f);
    for (std::size_t i = 3; i < 16; ++i) EXPECT_FALSE(triplet.steps[i].enabled) << i;
    // Looked up by ID, so the check survives a change of display name but not a change of ID. The
    // full gate of 1.0 is expected on rests too, and step 7 is the only one in a higher octave.
    const ArpPattern& drift = arpWithID(pack, "nolve.arp.low.lofi-drift");
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(drift.steps[i].gate, 1.0f) << i;
        EXPECT_EQ(drift.steps[i].octave, i == 7 ? 1 : 0) << i;
    }
    const ArpPattern& cascade = arpNamed(pack, "Bell cascade");
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(cascade.steps[i].octave, i == 0 || i == 2 ? 1 : 0) << i;
}

// --- Neon Grid ---

TEST(NeonGrid, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::neonGrid();
    const PackSound& chrome = pack.sounds.front();
    // Seventeen values are listed, and parameters outside the list are compared as well, so a
    // stray setting in the pack fails here even though no line names it.
    EXPECT_EQ(chrome.preset.patch, expectedPatch("SYNTHWAVE", "Chrome bass", "OCTAVE BASS", 110.0f,
                                                 {{{P::master, 0.85f},
                                                   {P::polyphony, 1},
                                                   {P::osc1Level, 0.6f},
                                                   {P::osc2Wave, 1},
                                                   {P::osc2Width, 0.4f},
                                                   {P::osc2Coarse, -12},
                                                   {P::osc2Level, 0.4f},
                                                   {P::cutoff, 420},
                                                   {P::filterEnvelope, 2.5f},
                                                   {P::filterDecay, 0.2f},
                                                   {P::filterSustain, 0},
                                                   {P::ampAttack, 0.002f},
                                                   {P::ampDecay, 0.3f},
                                                   {P::ampSustain, 0.6f},
                                                   {P::ampRelease, 0.1f},
                                                   {P::drive, 0.3f},
                                                   {P::delayMix, 0.08f}}}));
    EXPECT_EQ(chrome.bpm, 110.0f);
    EXPECT_EQ(chrome.root, 36);
    EXPECT_EQ(chrome.phrase, PackBuilder::bassPhrase(36, true));
    EXPECT_EQ(chrome.summary, "A saw-and-pulse bass with a snappy ladder envelope for sixteenth-note octaves.");
    EXPECT_EQ(chrome.playingTip, "Play MIDI 36–48. Pair with Night runner; keep Space low.");

    const PackSound& outrun = pack.sounds.back();
    EXPECT_EQ(outrun.id(), "nolve.sound.neon.outrun-lead");
    // The last two tags agree with the patch compared below, which puts oscillator 1 in mode 1
    // with table numbers and sets two unison voices.
    EXPECT_EQ(outrun.preset.tags,
              (std::vector<std::string>{"synthwave", "wavetable lead", "lead", "driving", "wavetable", "unison"}));
    EXPECT_EQ(
        outrun.preset.patch,
        expectedPatch("SYNTHWAVE", "Outrun lead", "WAVETABLE LEAD", 100.0f,
                      {{{P::polyphony, 1},        {P::glide, 0.05f},       {P::osc1Mode, 1},      {P::osc1TableA, 0},
                        {P::osc1TableB, 1},       {P::osc1Position, 0.8f}, {P::osc1Morph, 0.2f},  {P::osc1Level, 0.55f},
                        {P::osc2Wave, 0},         {P::osc2Fine, -10},      {P::osc2Level, 0.35f}, {P::unisonCount, 2},
                        {P::unisonDetune, 8},     {P::unisonWidth, 0.5f},  {P::cutoff, 3200},     {P::drive, 0.25f},
                        {P::ampAttack, 0.01f},    {P::ampRelease, 0.3f},   {P::delayMix, 0.3f},   {P::delayDivision, 4},
                        {P::delayFeedback, 0.4f}, {P::roomMix, 0.2f}}}));
    EXPECT_EQ(outrun.sequenceID, "nolve.seq.neon.sunset-melody");
    EXPECT_EQ(outrun.arpID, "nolve.arp.neon.chrome-pulse");
    EXPECT_EQ(outrun.phrase, PackBuilder::leadPhrase(72, true));
    EXPECT_EQ(outrun.playingTip, "Play MIDI 60–84 legato. The wheel opens the filter; Edge adds drive.");

    // The line is a row of octave pairs: each odd step is the even step before it plus 12, from 0
    // and 12 through 3 and 15 to -2 and 10. Accents fall on every fourth step, so they always hit
    // the lower note.
    EXPECT_EQ(pack.sequences.front(), expectedSequence("nolve.seq.neon.night-runner", "Night runner", "NEON GRID",
                                                       110.0f, 0.0f, 1, 16, 0.45f, std::set<int64_t>{0, 4, 8, 12},
                                                       {0, 12, 0, 12, 0, 12, 0, 12, 3, 15, 3, 15, -2, 10, -2, 10}));
    // One four-note shape is moved about: 0, 7, 12, 7 becomes 3, 10, 15, 10 and then -2, 5, 10, 5.
    // The last group starts the same way but ends on 19, so it breaks the pattern on purpose of
    // the table and must not be evened out.
    EXPECT_EQ(pack.sequences.back(), expectedSequence("nolve.seq.neon.neon-arps", "Neon arps", "NEON GRID", 112.0f,
                                                      0.0f, 1, 16, 0.35f, std::set<int64_t>{0, 4, 8, 12},
                                                      {0, 7, 12, 7, 3, 10, 15, 10, -2, 5, 10, 5, 0, 7, 12, 19}));

    // Each note index is played twice in a row, first at octave 0 and then at 1. The two rows have
    // to be edited together, or a pair would lose its octave jump.
    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.neon.octave-drive", "Octave drive", "NEON GRID", 16,
                          arpSteps({0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 2, 2},
                                   {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, everyFourthAccent, 0.4f)}));
    // The three accents fall on steps 0, 5 and 10, the spots where note index 0 is played, so
    // moving that note means moving its accent.
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.neon.chrome-pulse", "Chrome pulse", "NEON GRID", 16,
                                            arpSteps({0, _, 1, 2, _, 0, _, 2, 1, _, 0, 2, _, 1, _, 2},
                                                     std::vector<int64_t>(16, 0), arpAccents({0, 5, 10}), 0.45f)}));
}

TEST(NeonGrid, GatedPadIsTheOneMotionSound) {
    const SoundPack& pack = FactorySoundPacks::neonGrid();
    for (const PackSound& s : pack.sounds) {
        const bool gated = s.preset.patch.name == "Gated pad";
        EXPECT_EQ(s.motion, gated) << s.id();
        // The flag and the "motion" tag have to agree: the tag must be present on Gated pad and
        // absent elsewhere. Counting, not comparing the whole list, lets the other tags differ
        // from sound to sound.
        EXPECT_EQ(std::count(s.preset.tags.begin(), s.preset.tags.end(), "motion") > 0, gated) << s.id();
    }
    const PackSound& gated = soundNamed(pack, "Gated pad");
    EXPECT_EQ(gated.preset.tags,
              (std::vector<std::string>{"synthwave", "gated pad", "pad", "gate", "driving", "unison", "motion"}));
    const Patch& p = gated.preset.patch;
    EXPECT_EQ(p[P::mod3Source], float(ModSource::motion));
    EXPECT_EQ(p[P::mod3Destination], float(ModDestination::amplitude));
    EXPECT_EQ(p[P::mod3Amount], 1.0f);
    EXPECT_EQ(p[P::motionDivision], 1.0f);
    EXPECT_EQ(p[P::motionOn], 0.0f);  // the preview switches the lane on
    // The lane has only two levels, 0 and -0.9. Seven steps are at -0.9: 1, 3, 4, 6, 9, 11 and 14.
    // The spacing is uneven, so a shift by one step would be noticed.
    const float lane[16] = {0, -0.9f, 0, -0.9f, -0.9f, 0, -0.9f, 0, 0, -0.9f, 0, -0.9f, 0, 0, -0.9f, 0};
    // Reads the lane by adding to the first step parameter, so the sixteen parameters have to stay
    // next to each other and in order.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(p.values[std::size_t(P::motionStep1 + i)], lane[i]) << i;
    EXPECT_EQ(p[P::delayMix], 0.2f);
    EXPECT_EQ(p[P::roomMix], 0.2f);
}

TEST(NeonGrid, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::neonGrid();
    expectSlugsFromNames(pack, "neon", {});

    const PackSound& runner = soundNamed(pack, "Octave runner");
    EXPECT_EQ(runner.root, 36);
    // The preview starts at 38 although the root is 36, so the phrase cannot be derived from the
    // root for this sound.
    EXPECT_EQ(runner.phrase, PackBuilder::bassPhrase(38, true));

    // Only the levels that differ from 0.5 are listed. Outrun lead is missing here because it
    // keeps 0.5, although it is in the set of single-voice sounds below.
    const std::vector<std::pair<std::string, float>> masters{
        {"Chrome bass", 0.85f}, {"Octave runner", 0.72f}, {"Laser lead", 0.74f}, {"Sunset brass", 0.34f}};
    const std::set<std::string> mono{"Chrome bass", "Octave runner", "Laser lead", "Outrun lead"};
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        float master = 0.5f;
        for (const auto& [name, value] : masters) {
            if (name == p.name) master = value;
        }
        EXPECT_EQ(p[P::master], master) << p.name;
        // Read from left to right: a name in the set expects one voice, Electric toms expects
        // four, and what remains expects eight.
        EXPECT_EQ(p[P::polyphony], mono.count(p.name) > 0 ? 1.0f : p.name == "Electric toms" ? 4.0f : 8.0f) << p.name;
    }

    // Parentheses build six zeros here. The comparison therefore also requires exactly six
    // sequences, all without swing.
    EXPECT_EQ(swings(pack), std::vector<float>(6, 0.0f));
    for (const SequencePattern& q : pack.sequences) {
        EXPECT_EQ(q.length, std::optional<int64_t>(16)) << q.name;
        EXPECT_EQ(q.division, 1) << q.name;
        for (std::size_t i = 0; i < 16; ++i) {
            // Two sequences must sound on the even steps and rest on the odd ones, and the two
            // named further down must have no rest at all. Sequences outside both pairs are held
            // only to the plain ratchet and probability.
            const bool restsOnOdd = q.name == "Pulse grid" || q.name == "Sunset melody";
            if (restsOnOdd) {
                EXPECT_EQ(q.steps[i].enabled, i % 2 == 0) << q.name << " " << i;
            }
            if (q.name == "Gate sixteen" || q.name == "Neon arps") {
                EXPECT_TRUE(q.steps[i].enabled) << q.name << " " << i;
            }
            EXPECT_EQ(q.steps[i].ratchets, 1);
            EXPECT_EQ(q.steps[i].probability, 1.0f);
        }
    }

    // The notes come every three steps, at 0, 3, 6, 9 and 12, with a last one at 14 that closes
    // the bar early. Raised octaves are entered only at sounding steps: 1 at 6, 9 and 14, and 2 at
    // step 12.
    const ArpPattern& spread = arpNamed(pack, "Crystal spread");
    EXPECT_EQ(spread,
              (ArpPattern{"nolve.arp.neon.crystal-spread", "Crystal spread", "NEON GRID", 16,
                          arpSteps({0, _, _, 1, _, _, 2, _, _, 0, _, _, 2, _, 1, _},
                                   {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 1, 0}, everyFourthAccent, 0.95f)}));
    // Rests are included, so the octave must be 0 even on steps that make no sound.
    for (const ArpStep& step : arpNamed(pack, "Chrome pulse").steps) EXPECT_EQ(step.octave, 0);
}

}  // namespace
}  // namespace nolve
