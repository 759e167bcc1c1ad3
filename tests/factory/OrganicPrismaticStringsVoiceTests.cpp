// The Organic Orbit, Prismatic Mind, Strings, Brass & Winds and Voice & Choir packs: identity,
// shape and validity, the first and last row of every table, and the facts each pack states.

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

namespace nolve {

// googletest finds PrintTo by argument-dependent lookup, so this one has to sit in the namespace
// of PreviewNote and not in the unnamed namespace below. A failed phrase comparison then lists
// readable notes: beat 1.5, duration 0.35 and velocity 0.8 end as "@1.5 for 0.35 v0.8)". It is
// inline so that the same definition in another test source does not clash at link time.
inline void PrintTo(const PreviewNote& n, std::ostream* os) {
    *os << "(" << n.note << " @" << n.beat << " for " << n.duration << " v" << n.velocity << ")";
}

namespace {

using P = Parameter;
using Accents = std::optional<std::set<int64_t>>;
// Marks a rest in the step tables. It converts to an empty optional, so a row can mix plain
// numbers and rests; Orbit roll opens with two of them, and its steps 0 and 1 are checked as
// disabled further down.
constexpr std::nullopt_t _ = std::nullopt;

using namespace packlookups;

// --- Helpers shared by the pack checks ---

std::vector<int64_t> octavesUp(const std::set<std::size_t>& steps) {
    // Sixteen zeros first, so a step that is not named keeps its octave. {4} gives a 1 at index 4
    // and 0 elsewhere. The indices are used unchecked and must stay below 16, and the only shift
    // this can express is 1; a lane that needs 2 is written out by hand.
    std::vector<int64_t> out(16, 0);
    for (std::size_t i : steps) out[i] = 1;
    return out;
}

// Collects the sixteen motion step values in order, so a test can compare the lane with one
// literal row. It adds i to motionStep1, which works only while the sixteen step parameters are
// consecutive in Parameter and the values array is indexed by parameter.
std::vector<float> laneOf(const Patch& patch) {
    std::vector<float> out;
    for (int32_t i = 0; i < 16; ++i) out.push_back(patch.values[std::size_t(P::motionStep1 + i)]);
    return out;
}

// --- What these four packs state beyond the pack table ---

struct PackRow {
    // Becomes the last part of the generated test name, so it has to be unique among the rows and
    // made of letters, digits or underscores.
    const char* label;
    // A function pointer and not a reference to the pack: the table is filled during static
    // initialisation, while the pack is only fetched when a test body calls this.
    const SoundPack& (*pack)();
    // The pack's segment in its ids, as "orbit" in "nolve.sound.orbit.bamboo". Sounds, sequences
    // and arps of one pack share it.
    std::string code;
};

// Shows a row by its label when googletest prints the parameter. Without an overload it would fall
// back to a dump of the struct's bytes.
void PrintTo(const PackRow& row, std::ostream* os) { *os << row.label; }

// Each row here runs through both parameterised tests below, so adding a pack to this table
// subjects it to the echo, wavetable, swing and slug rules at once.
const PackRow secondSetRows[] = {
    {"OrganicOrbit", &FactorySoundPacks::organicOrbit, "orbit"},
    {"PrismaticMind", &FactorySoundPacks::prismaticMind, "psy"},
    {"StringsBrassWinds", &FactorySoundPacks::stringsBrassWinds, "orch"},
    {"VoiceAndChoir", &FactorySoundPacks::voiceAndChoir, "voice"},
};

// The one stated exception to the unswung sequences of these packs.
const std::set<std::string> swungSequences{"nolve.seq.orbit.orbit-roll"};

// Holds no state of its own; it only carries the PackRow that GetParam returns.
class OrganicPrismaticStringsVoicePacks : public ::testing::TestWithParam<PackRow> {};

// Checks the rules that hold across the packs, so a failure names the sound or sequence id next to
// the pack label in the test name.
TEST_P(OrganicPrismaticStringsVoicePacks, SyncedEchoNoWavetableAndOneSwungSequence) {
    const SoundPack& pack = GetParam().pack();
    for (const PackSound& s : pack.sounds) {
        // Parameters are stored as floats, so a switch reads as 1.0f or 0.0f. Exact comparison is
        // right here because the value is a set constant and not the result of arithmetic.
        EXPECT_EQ(s.preset.patch[P::delaySync], 1.0f) << s.id();
        EXPECT_FALSE(s.preset.patch.importedWavetable.has_value()) << s.id();
    }
    for (const SequencePattern& q : pack.sequences) {
        // Compares two truths, so it fails both ways: a listed sequence with zero swing and an
        // unlisted one with some swing. Orbit roll passes as true == true with its swing of 0.15.
        EXPECT_EQ(q.swing != 0.0f, swungSequences.count(q.id) > 0) << q.id;
    }
}

// All four packs derive every slug from the name: lower case, spaces as "-".
TEST_P(OrganicPrismaticStringsVoicePacks, SlugsAreTheNamesLowerCasedWithDashes) {
    // Kept beside the pack because the row's code goes into the expected ids, while the names come
    // from the pack itself.
    const PackRow& row = GetParam();
    const SoundPack& pack = row.pack();
    for (const PackSound& s : pack.sounds) {
        // Rebuilds the id from the display name: "Cosmic texture" in the orbit pack must give
        // "nolve.sound.orbit.cosmic-texture". Renaming a sound therefore changes its expected id,
        // and with it the literal ids used in the tests below.
        EXPECT_EQ(s.id(), "nolve.sound." + row.code + "." + slugOf(s.preset.patch.name));
    }
    for (const SequencePattern& q : pack.sequences) EXPECT_EQ(q.id, "nolve.seq." + row.code + "." + slugOf(q.name));
    for (const ArpPattern& a : pack.arps) EXPECT_EQ(a.id, "nolve.arp." + row.code + "." + slugOf(a.name));
}

INSTANTIATE_TEST_SUITE_P(Packs, OrganicPrismaticStringsVoicePacks, ::testing::ValuesIn(secondSetRows),
                         [](const ::testing::TestParamInfo<PackRow>& packInfo) { return packInfo.param.label; });

// --- Organic Orbit ---

TEST(OrganicOrbit, FirstAndLastRowsOfEachTable) {
    // Rows are taken by position with front and back. Adding a row at either end of a table, or
    // reordering it, means updating the expectations here even if no value changed.
    const SoundPack& pack = FactorySoundPacks::organicOrbit();
    const PackSound& orbit = pack.sounds.front();
    // Compares the patch as a whole against the named overrides on top of the helper's starting
    // patch. A parameter changed in the pack but not listed here makes the test fail, as does one
    // listed with another value.
    EXPECT_EQ(orbit.preset.patch, expectedPatch("PSYCHILL", "Orbit bass", "ROUND BASS", 100.0f,
                                                {{P::polyphony, 1},
                                                 {P::glide, 0.03f},
                                                 {P::osc1Wave, 2},
                                                 {P::osc1Level, 0.7f},
                                                 {P::osc2Wave, 1},
                                                 {P::osc2Width, 0.4f},
                                                 {P::osc2Level, 0.3f},
                                                 {P::cutoff, 380},
                                                 {P::filterEnvelope, 2},
                                                 {P::filterDecay, 0.25f},
                                                 {P::filterSustain, 0},
                                                 {P::drive, 0.2f},
                                                 {P::ampAttack, 0.004f},
                                                 {P::ampDecay, 0.3f},
                                                 {P::ampSustain, 0.6f},
                                                 {P::ampRelease, 0.12f}}));
    EXPECT_EQ(orbit.bpm, 100.0f);
    EXPECT_EQ(orbit.root, 36);
    EXPECT_FALSE(orbit.motion);
    // Written out note by note on root 36: 43 is 7 semitones up and 46 is 10 up. The last note
    // starts at beat 3.5 and lasts 0.3, so the phrase ends at 3.8, inside a bar of four beats.
    EXPECT_EQ(orbit.phrase,
              (std::vector<PreviewNote>{
                  {36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}}));
    // The same phrase must also come from the generator. Together with the literal above, this
    // pins the generator's output as well as the pack's use of it, so a change to bassPhrase shows
    // up here.
    EXPECT_EQ(orbit.phrase, PackBuilder::bassPhrase(36, false));
    EXPECT_EQ(orbit.summary, "A triangle-and-pulse bass with a soft ladder envelope and a little glide.");
    EXPECT_EQ(orbit.playingTip, "Play MIDI 36–48 on the offbeats. Keep Space low; let the pad carry the room.");

    const PackSound& cosmic = pack.sounds.back();
    EXPECT_EQ(cosmic.id(), "nolve.sound.orbit.cosmic-texture");
    // Order and repeats count in this comparison: "texture" is expected twice in a row, so a step
    // that removed duplicate tags would fail the test.
    EXPECT_EQ(cosmic.preset.tags, (std::vector<std::string>{"psychill", "texture", "texture", "calm", "wavetable"}));
    EXPECT_EQ(
        cosmic.preset.patch,
        expectedPatch("PSYCHILL", "Cosmic texture", "TEXTURE", 96.0f,
                      {{P::master, 1},        {P::polyphony, 2},        {P::osc1Wave, 4},   {P::osc1Level, 0.45f},
                       {P::osc2Mode, 1},      {P::osc2TableA, 3},       {P::osc2TableB, 3}, {P::osc2Position, 0.7f},
                       {P::osc2Level, 0.38f}, {P::filterType, 4},       {P::cutoff, 2000},  {P::resonance, 0.5f},
                       {P::lfo1Shape, 3},     {P::lfo1Rate, 2.5f},      {P::mod1Source, 1}, {P::mod1Destination, 1},
                       {P::mod1Amount, 0.3f}, {P::ampAttack, 1},        {P::ampRelease, 2}, {P::delayMix, 0.3f},
                       {P::delayDivision, 2}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.5f}, {P::roomSize, 0.9f},
                       {P::drive, 0.33f}}));
    EXPECT_EQ(cosmic.bpm, 96.0f);
    EXPECT_EQ(cosmic.root, 72);
    // A single held note on the sound's own root, 3.5 beats long, in place of a generated phrase.
    // The held sounds of the voice pack are expected to have the same shape.
    EXPECT_EQ(cosmic.phrase, (std::vector<PreviewNote>{{72, 0.0f, 3.5f, 0.85f}}));
    // Sounds refer to their sequence and arp by full id and not by index. This id is that of the
    // pack's last sequence, checked below, so a renamed sequence has to be changed in both places.
    EXPECT_EQ(cosmic.sequenceID, "nolve.seq.orbit.nebula-tones");
    EXPECT_EQ(cosmic.arpID, "nolve.arp.orbit.orbit-spread");
    EXPECT_EQ(cosmic.summary, "Noise and a glass table through a bandpass that jumps with a sample-and-hold LFO.");
    EXPECT_EQ(cosmic.playingTip, "Hold MIDI 60–84 behind a groove. Motion sets how far the filter jumps.");

    // After the category come tempo, swing, division, length, gate, accented steps and the sixteen
    // notes. Here that is 100 bpm, swing 0.15, division 1, sixteen steps, gate 0.5, and accents on
    // steps 2, 7 and 12, which all sound. Notes are offsets, so -2 on step 15 lies below the root.
    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.orbit.orbit-roll", "Orbit roll", "ORGANIC ORBIT", 100.0f, 0.15f, 1, 16, 0.5f,
                               std::set<int64_t>{2, 7, 12}, {_, _, 0, _, 0, _, _, 0, _, _, 3, _, 0, _, _, -2}));
    // Division 0 with a gate of 1.0: three notes at steps 0, 8 and 12 are all that sounds, and
    // only step 0 is in the accent set.
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.orbit.nebula-tones", "Nebula tones", "ORGANIC ORBIT", 90.0f, 0.0f, 0, 16,
                               1.0f, std::set<int64_t>{0}, {0, _, _, _, _, _, _, _, 3, _, _, _, 7, _, _, _}));

    // The octave lane is spelled out because step 14 rises by 2, which octavesUp cannot produce.
    // Both lanes are read by column: step 6 takes value 2 with octave 1, step 14 takes value 2
    // with octave 2.
    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.orbit.orbit-spread", "Orbit spread", "ORGANIC ORBIT", 16,
                          arpSteps({0, _, _, 1, _, _, 2, _, _, 0, _, _, 1, _, 2, _},
                                   {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 2, 0}, everyFourthAccent, 0.9f)}));
    // A cycle of seven steps still fills a table of sixteen; the steps from 7 on are rests. Within
    // the cycle only step 4 is raised an octave, and steps 0 and 4 carry the stronger accent.
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.orbit.cycle-seven", "Cycle seven", "ORGANIC ORBIT", 7,
                                            arpSteps({0, 1, 2, _, 1, 2, _, _, _, _, _, _, _, _, _, _}, octavesUp({4}),
                                                     accented({0, 4}, 0.95f, 0.68f), 0.6f)}));
}

TEST(OrganicOrbit, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::organicOrbit();
    EXPECT_EQ(soundNamed(pack, "Tide bass").preset.tags,
              (std::vector<std::string>{"psychill", "sweep bass", "synced lfo", "bass", "calm"}));
    // Ids are stated literally here, apart from the slug rule above, so they stay fixed even if
    // the name and the slug were to change together.
    EXPECT_EQ(soundNamed(pack, "Bamboo").id(), "nolve.sound.orbit.bamboo");
    EXPECT_EQ(soundNamed(pack, "Didgeridoo").id(), "nolve.sound.orbit.didgeridoo");
    EXPECT_EQ(soundNamed(pack, "Tide bass").phrase, (std::vector<PreviewNote>{{36, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(soundNamed(pack, "Didgeridoo").phrase, (std::vector<PreviewNote>{{36, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(soundNamed(pack, "Tabla hit").phrase, PackBuilder::hitPhrase(55, true));

    for (const PackSound& s : pack.sounds) {
        // Adds the sound's id to each failure in this pass of the loop, so the checks inside need
        // no message of their own.
        SCOPED_TRACE(s.id());
        const std::string& name = s.preset.patch.name;
        const bool dub = name == "Dub pulse";
        // Dub pulse is the one sound of this pack with the motion flag set. The flag and the tag
        // are tested side by side so that they cannot drift apart.
        EXPECT_EQ(s.motion, dub);
        // Counts and does not just search: the tag must appear exactly once on Dub pulse and not
        // at all elsewhere.
        EXPECT_EQ(std::count(s.preset.tags.begin(), s.preset.tags.end(), "motion"), dub ? 1 : 0);
        if (name == "Resin lead") {
            EXPECT_EQ(s.root, 67);
        } else if (name == "Tabla hit") {
            EXPECT_EQ(s.root, 55);
        } else {
            // Resin lead and Tabla hit are handled above with their own roots; the rest may use
            // any of three octaves of C. The root is streamed because a failed EXPECT_TRUE on a
            // combined condition would not show it.
            EXPECT_TRUE(s.root == 36 || s.root == 60 || s.root == 72) << s.root;
        }
    }

    // Dub pulse: the lane chops the amplitude in eighths over two bars; the patch leaves it off.
    const Patch& dub = soundNamed(pack, "Dub pulse").preset.patch;
    // The slot holds the source as a number, so the enum value is cast to float before comparing.
    // Source, destination and amount belong together: with one of them wrong the lane would not
    // reach the amplitude as stated.
    EXPECT_EQ(dub[P::mod3Source], float(ModSource::motion));
    EXPECT_EQ(dub[P::mod3Destination], float(ModDestination::amplitude));
    EXPECT_EQ(dub[P::mod3Amount], 1.0f);
    // Division 0 means eighths for the lane, so its sixteen steps last two bars of four beats.
    // Vocoder chord in the voice pack uses 1, for sixteenths, and its lane fits one bar.
    EXPECT_EQ(dub[P::motionDivision], 0.0f);
    EXPECT_EQ(dub[P::motionOn], 0.0f);
    // The lane has two levels, 0 and -0.9. The dips fall on steps 1, 4, 6, 9, 11, 14 and 15, so
    // the last two steps form the only double-length dip.
    EXPECT_EQ(laneOf(dub),
              (std::vector<float>{0, -0.9f, 0, 0, -0.9f, 0, -0.9f, 0, 0, -0.9f, 0, -0.9f, 0, 0, -0.9f, -0.9f}));

    const SequencePattern& tabla = sequenceNamed(pack, "Tabla cycle");
    // The length is optional, so the expected value is wrapped as well. A sequence without a
    // length then fails the comparison and is not dereferenced.
    EXPECT_EQ(tabla.length, std::optional<int64_t>(7));
    // Neighbouring steps show the accent range of this pattern: 0.9 on step 4 and 0.5 on step 5,
    // below the 0.7 that unaccented steps have in other sequences of these packs.
    EXPECT_EQ(tabla.steps[4].velocity, 0.9f);
    EXPECT_EQ(tabla.steps[5].velocity, 0.5f);
    EXPECT_EQ(tabla.steps[5].note, 7);
    EXPECT_EQ(tabla.steps[1].ratchets, 2);
    // The step array has sixteen entries whatever the length, so the nine past the seven-step
    // cycle must be disabled.
    for (std::size_t i = 7; i < 16; ++i) EXPECT_FALSE(tabla.steps[i].enabled) << i;

    const SequencePattern& roll = sequenceNamed(pack, "Orbit roll");
    // The pattern leaves its first two steps silent, so its first note is the accented one on step
    // 2.
    EXPECT_FALSE(roll.steps[0].enabled);
    EXPECT_FALSE(roll.steps[1].enabled);
    EXPECT_TRUE(roll.steps[2].enabled);
    EXPECT_EQ(roll.steps[2].velocity, 0.9f);

    const SequencePattern& nebula = sequenceNamed(pack, "Nebula tones");
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(nebula.steps[i].enabled, i == 0 || i == 8 || i == 12) << i;
        // The gate is expected on rests too, so a step that is switched on later already has the
        // full length.
        EXPECT_EQ(nebula.steps[i].gate, 1.0f) << i;
    }

    const SequencePattern& drip = sequenceNamed(pack, "Spore drip");
    // Goes through each step of each sequence in the pack, not just Spore drip, so that the
    // exceptions named below are proved to be the only ones.
    for (const SequencePattern& q : pack.sequences) {
        for (std::size_t i = 0; i < 16; ++i) {
            const SequenceStep& step = q.steps[i];
            // Compares addresses, which relies on sequenceNamed returning a reference into this
            // same pack. A returned copy would have another address, and Spore drip's own steps
            // would then be held to the plain values.
            const bool isDrip = &q == &drip;
            // Read as a chain: 0.7 on step 3 of Spore drip, 0.6 on its step 13, and 1.0, meaning
            // it plays each time, for everything else.
            EXPECT_EQ(step.probability, isDrip && i == 3 ? 0.7f : isDrip && i == 13 ? 0.6f : 1.0f) << q.name << i;
            EXPECT_EQ(step.delay, isDrip && i == 6 ? 0.2f : 0.0f) << q.name << i;
            // The one doubled step of the pack is step 1 of Tabla cycle; a plain step counts as 1
            // and not 0.
            EXPECT_EQ(step.ratchets, q.name == "Tabla cycle" && i == 1 ? 2 : 1) << q.name << i;
        }
    }

    const ArpPattern& dripArp = arpNamed(pack, "Drip arp");
    // The raised steps 8 and 13 both sound, with values 2 and 1. Step 8 is also accented, so it is
    // both higher and louder than the steps around it.
    EXPECT_EQ(dripArp, (ArpPattern{"nolve.arp.orbit.drip-arp", "Drip arp", "ORGANIC ORBIT", 16,
                                   arpSteps({0, _, 2, _, _, 1, _, _, 2, _, _, 0, _, 1, _, _}, octavesUp({8, 13}),
                                            accented({0, 8}, 0.95f, 0.68f), 0.4f)}));
}

// --- Prismatic Mind ---

TEST(PrismaticMind, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::prismaticMind();
    const PackSound& spore = pack.sounds.front();
    EXPECT_EQ(spore.preset.patch, expectedPatch("PSYCHEDELIC", "Spore drive", "ROLLING BASS", 142.0f,
                                                {{P::polyphony, 1},
                                                 {P::osc1Level, 0.85f},
                                                 {P::cutoff, 240},
                                                 {P::filterEnvelope, 3.7f},
                                                 {P::filterDecay, 0.085f},
                                                 {P::filterSustain, 0},
                                                 {P::resonance, 0.24f},
                                                 {P::drive, 0.28f},
                                                 {P::ampAttack, 0.003f},
                                                 {P::ampDecay, 0.13f},
                                                 {P::ampSustain, 0.08f},
                                                 {P::ampRelease, 0.045f}}));
    EXPECT_EQ(spore.bpm, 142.0f);
    EXPECT_EQ(spore.root, 36);
    // Only the generator call is compared here. The second argument is true, unlike Orbit bass,
    // whose phrase is written out in full in the Organic Orbit test.
    EXPECT_EQ(spore.phrase, PackBuilder::bassPhrase(36, true));
    EXPECT_EQ(spore.summary, "A dry, quick saw bass that leaves space for a kick.");
    EXPECT_EQ(spore.playingTip, "Play MIDI 36–48. Raise Brightness for a sharper attack; keep Space low.");

    const PackSound& violet = pack.sounds.back();
    EXPECT_EQ(violet.id(), "nolve.sound.psy.violet-horizon");
    // Three tags with "pilot" at the end, the shape StatedFacts requires of each sound in this
    // pack.
    EXPECT_EQ(violet.preset.tags, (std::vector<std::string>{"psychedelic", "sweep pad", "pilot"}));
    EXPECT_EQ(
        violet.preset.patch,
        expectedPatch("PSYCHEDELIC", "Violet horizon", "SWEEP PAD", 138.0f,
                      {{P::osc1Wave, 2},       {P::osc2Wave, 0},       {P::osc2Level, 0.32f}, {P::osc2Fine, 9},
                       {P::osc3Wave, 4},       {P::osc3Level, 0.025f}, {P::filterType, 5},    {P::cutoff, 1500},
                       {P::resonance, 0.36f},  {P::ampAttack, 1.1f},   {P::ampRelease, 1.7f}, {P::filterAttack, 2},
                       {P::filterEnvelope, 2}, {P::lfo1Rate, 0.17f},   {P::mod1Source, 1},    {P::mod1Destination, 1},
                       {P::mod1Amount, 0.16f}, {P::delayMix, 0.12f},   {P::delayDivision, 5}, {P::roomMix, 0.28f},
                       {P::roomSize, 0.65f}}));
    EXPECT_EQ(violet.bpm, 138.0f);
    EXPECT_EQ(violet.root, 48);
    EXPECT_EQ(violet.phrase, PackBuilder::chordPhrase(48, true, false));
    EXPECT_EQ(violet.sequenceID, "nolve.seq.psy.crystal-trail");
    EXPECT_EQ(violet.arpID, "nolve.arp.psy.spiral-door");
    EXPECT_EQ(violet.summary, "A slowly opening notch-filter pad with restrained noise.");
    EXPECT_EQ(violet.playingTip, "Hold MIDI 48–72 chords. Let the attack unfold; Space adds a longer wash.");

    // The missing accent set asks for the default accents, not for none. As the strings test
    // shows, these give 0.9 on step 1 and 0.7 on step 0. The rests here fall on steps 0, 4, 8 and
    // 12, the start of each group of four.
    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.psy.spore-roll", "Spore roll", "PRISMATIC MIND", 142.0f, 0.0f, 1, 16, 0.48f,
                               std::nullopt, {_, 0, 0, 0, _, 0, 0, 0, _, 0, 0, 7, _, 0, 3, 0}));
    // Taken by value because the note table can only say which steps sound and at what pitch.
    // Ratchets and probability are set on the copy afterwards, and the finished copy is compared
    // with the pack's sequence.
    SequencePattern trail =
        expectedSequence("nolve.seq.psy.crystal-trail", "Crystal trail", "PRISMATIC MIND", 144.0f, 0.0f, 1, 16, 0.34f,
                         std::nullopt, {0, _, 12, _, 7, 15, _, _, 10, _, 19, _, 12, _, 7, _});
    // Step 5 holds note 15 and plays twice. Step 10, set next, holds note 19, the highest of the
    // row, and plays three times in four on average.
    trail.steps[5].ratchets = 2;
    trail.steps[10].probability = 0.75f;
    EXPECT_EQ(pack.sequences.back(), trail);

    // No rests: sixteen values in a row, with the last step of each group of four an octave up.
    // Steps 3 and 11 raise value 1, steps 7 and 15 raise value 2.
    EXPECT_EQ(pack.arps.front(), (ArpPattern{"nolve.arp.psy.prism-lattice", "Prism lattice", "PRISMATIC MIND", 16,
                                             arpSteps({0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 2},
                                                      octavesUp({3, 7, 11, 15}), everyFourthAccent, 0.43f)}));
    // Six notes over seven steps, the rest being step 3. The raised steps 1, 4 and 6 all sound, so
    // no octave shift is spent on a rest.
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.psy.spiral-door", "Spiral door", "PRISMATIC MIND", 7,
                                            arpSteps({0, 2, 1, _, 2, 0, 1, _, _, _, _, _, _, _, _, _},
                                                     octavesUp({1, 4, 6}), everyFourthAccent, 0.62f)}));
}

TEST(PrismaticMind, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::prismaticMind();
    for (const PackSound& s : pack.sounds) {
        // The exact size together with the last tag rules out additions such as the "motion" or
        // "wavetable" tags that sounds in the other packs carry.
        EXPECT_EQ(s.preset.tags.size(), 3u) << s.id();
        EXPECT_EQ(s.preset.tags.back(), "pilot") << s.id();
        EXPECT_FALSE(s.motion) << s.id();
    }

    // Rooted on 36, previewed on 38.
    const PackSound& phase = soundNamed(pack, "Phase root");
    EXPECT_EQ(phase.root, 36);
    EXPECT_EQ(phase.phrase, PackBuilder::bassPhrase(38, true));
    // Makes the difference from the root concrete: the phrase starts on 38, two semitones above
    // the stored root, so replacing it with a phrase on s.root would be caught.
    EXPECT_EQ(phase.phrase.front().note, 38);

    // Mycelium turns its step-6 rest on at even odds and doubles step 14.
    SequencePattern mycelium =
        expectedSequence("nolve.seq.psy.mycelium", "Mycelium", "PRISMATIC MIND", 140.0f, 0.0f, 1, 16, 0.4f,
                         std::nullopt, {0, _, 0, 7, 0, 3, _, 0, 0, _, 10, 7, 0, 3, 7, _});
    // The row has a rest at step 6, so the step starts out disabled and has to be switched on
    // before its probability means anything. Writing 0 in the row would hide that the note is a
    // rest turned on.
    mycelium.steps[6].enabled = true;
    mycelium.steps[6].probability = 0.5f;
    mycelium.steps[14].ratchets = 2;
    // The whole sequence is compared first; the single values after it do not depend on how
    // expectedSequence fills in a rest.
    EXPECT_EQ(sequenceNamed(pack, "Mycelium"), mycelium);
    const SequenceStep& six = sequenceNamed(pack, "Mycelium").steps[6];
    EXPECT_TRUE(six.enabled);
    // Note 0, velocity 0.7 and gate 0.4 are what the rest carried before it was enabled: no
    // offset, the unaccented velocity and the gate of the whole sequence.
    EXPECT_EQ(six.note, 0);
    EXPECT_EQ(six.velocity, 0.7f);
    EXPECT_EQ(six.probability, 0.5f);
    EXPECT_EQ(six.gate, 0.4f);
    EXPECT_EQ(sequenceNamed(pack, "Mycelium").steps[14].note, 7);

    const SequencePattern& spiral = sequenceNamed(pack, "Spiral seven");
    EXPECT_EQ(spiral.length, std::optional<int64_t>(7));
    // States both halves in one go: steps 0 to 6 must sound without a gap, and steps 7 to 15 must
    // be off.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(spiral.steps[i].enabled, i < 7) << i;

    const ArpPattern& door = arpNamed(pack, "Spiral door");
    EXPECT_EQ(door.length, 7);
    // Checks the octave lane as plain numbers, without octavesUp, so an error in that helper
    // cannot cancel itself out in the table test.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(door.steps[i].octave, i == 1 || i == 4 || i == 6 ? 1 : 0) << i;
}

// --- Strings, Brass & Winds ---

TEST(StringsBrassWinds, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::stringsBrassWinds();
    const PackSound& velour = pack.sounds.front();
    // As in the other packs, the list holds overrides only and the comparison covers the entire
    // patch. The unison count of 4 is the "Four detuned saw layers" of the summary checked below,
    // so the two have to be changed together.
    EXPECT_EQ(velour.preset.patch,
              expectedPatch(
                  "ORCHESTRAL", "Velour section", "STRING ENSEMBLE", 96.0f,
                  {{P::chorusMix, 0.35f}, {P::chorusRate, 0.6f},  {P::chorusDepth, 0.5f},  {P::osc1Level, 0.5f},
                   {P::osc2Wave, 0},      {P::osc2Fine, -6},      {P::osc2Level, 0.4f},    {P::unisonCount, 4},
                   {P::unisonDetune, 12}, {P::unisonWidth, 0.8f}, {P::filterType, 1},      {P::cutoff, 1800},
                   {P::ampAttack, 0.45f}, {P::ampRelease, 1.2f},  {P::filterAttack, 0.6f}, {P::filterEnvelope, 0.6f},
                   {P::lfo2Rate, 5.5f},   {P::mod3Source, 2},     {P::mod3Destination, 0}, {P::mod3Amount, 0.012f},
                   {P::roomMix, 0.35f}}));
    EXPECT_EQ(velour.bpm, 96.0f);
    EXPECT_EQ(velour.root, 60);
    EXPECT_EQ(velour.phrase, PackBuilder::padPhrase(60, false));
    EXPECT_EQ(velour.summary, "Four detuned saw layers with slow bowing and a gentle vibrato.");
    EXPECT_EQ(velour.playingTip, "Hold MIDI 48–72 chords. Brightness opens the section; the wheel adds presence.");

    const PackSound& swell = pack.sounds.back();
    EXPECT_EQ(swell.id(), "nolve.sound.orch.orchestral-swell");
    EXPECT_EQ(swell.preset.tags,
              (std::vector<std::string>{"instrument", "swell pad", "pad", "orchestra", "calm", "unison"}));
    EXPECT_EQ(swell.preset.patch, expectedPatch("ORCHESTRAL", "Orchestral swell", "SWELL PAD", 76.0f,
                                                {{P::osc1Level, 0.45f},
                                                 {P::osc2Wave, 0},
                                                 {P::osc2Coarse, -12},
                                                 {P::osc2Level, 0.35f},
                                                 {P::osc3Wave, 2},
                                                 {P::osc3Coarse, 12},
                                                 {P::osc3Level, 0.15f},
                                                 {P::unisonCount, 3},
                                                 {P::unisonDetune, 10},
                                                 {P::unisonWidth, 0.7f},
                                                 {P::cutoff, 500},
                                                 {P::ampAttack, 1.6f},
                                                 {P::ampRelease, 2},
                                                 {P::filterAttack, 2.2f},
                                                 {P::filterEnvelope, 2.5f},
                                                 {P::roomMix, 0.45f},
                                                 {P::roomSize, 0.8f}}));
    EXPECT_EQ(swell.bpm, 76.0f);
    EXPECT_EQ(swell.root, 48);
    EXPECT_EQ(swell.phrase, PackBuilder::padPhrase(48, false));
    // The swell refers to the last sequence and the first arp of its pack, both pinned at the end
    // of this test.
    EXPECT_EQ(swell.sequenceID, "nolve.seq.orch.processional");
    EXPECT_EQ(swell.arpID, "nolve.arp.orch.bowed-rise");
    EXPECT_EQ(swell.summary, "A three-layer unison swell that opens over two seconds.");
    EXPECT_EQ(swell.playingTip, "Hold MIDI 36–60 chords for a bar. Brightness sets where the swell lands.");

    // Shared by the sequences and arps below, which must carry exactly this text, comma and
    // ampersand included.
    const std::string category = "STRINGS, BRASS & WINDS";
    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.orch.pizzicato-walk", "Pizzicato walk", category, 112.0f, 0.0f, 1, 16, 0.4f,
                               std::set<int64_t>{0, 8}, {0, _, 7, _, 0, _, 10, 7, 3, _, 7, _, -2, _, 0, _}));
    // A slow descent: 0 at step 0, -5 at step 6, -7 at step 8 and -12, a full octave down, at step
    // 14.
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.orch.processional", "Processional", category, 84.0f, 0.0f, 0, 16, 0.95f,
                               std::nullopt, {0, _, _, _, _, _, -5, _, -7, _, _, _, _, _, -12, _}));

    // Values 0 to 3 enter on steps 0, 4, 8 and 12, and the last one is also an octave up. The gate
    // of 1.0 is checked again step by step in StatedFacts.
    EXPECT_EQ(pack.arps.front(), (ArpPattern{"nolve.arp.orch.bowed-rise", "Bowed rise", category, 16,
                                             arpSteps({0, _, _, _, 1, _, _, _, 2, _, _, _, 3, _, _, _}, octavesUp({12}),
                                                      everyFourthAccent, 1.0f)}));
    // The raised steps 2, 7 and 14 carry values 2, 3 and 1, so the octave shift is not tied to one
    // value. The gate of 0.3 keeps each note short.
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.orch.pizzicato-scatter", "Pizzicato scatter", category, 16,
                                            arpSteps({0, _, 2, _, _, 1, _, 3, _, 0, _, _, 2, _, 1, _},
                                                     octavesUp({2, 7, 14}), everyFourthAccent, 0.3f)}));
}

TEST(StringsBrassWinds, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::stringsBrassWinds();
    const PackSound& pizzicato = soundNamed(pack, "Pizzicato");
    // The category joins the pack's group and the sound's role with a middle dot. The dot is not
    // ASCII, so the source has to keep its encoding for the strings to match.
    EXPECT_EQ(pizzicato.preset.patch.category, "ORCHESTRAL · PIZZICATO");
    // "pizzicato" stands both as the role and as a descriptive tag, and both places are expected.
    EXPECT_EQ(pizzicato.preset.tags,
              (std::vector<std::string>{"instrument", "pizzicato", "strings", "pizzicato", "mid"}));

    // No sound of the pack points at this sequence, so checks that follow a sound's sequenceID
    // would not reach it. That is why it is compared in full right after.
    EXPECT_EQ(soundsUsingSequence(pack, "nolve.seq.orch.section-stabs"), 0u);
    EXPECT_EQ(
        sequenceNamed(pack, "Section stabs"),
        expectedSequence("nolve.seq.orch.section-stabs", "Section stabs", "STRINGS, BRASS & WINDS", 100.0f, 0.0f, 1, 16,
                         0.3f, std::set<int64_t>{2, 12}, {_, _, 0, _, _, _, 0, _, _, 3, _, _, 7, _, _, _}));

    for (const SequenceStep& step : sequenceNamed(pack, "Ostinato").steps) EXPECT_TRUE(step.enabled);
    for (const SequencePattern& q : pack.sequences) {
        // Holds both ways: the two named sequences must have division 0, and no other sequence in
        // the pack may.
        EXPECT_EQ(q.division == 0, q.name == "Reed lament" || q.name == "Processional") << q.name;
        EXPECT_EQ(q.length, std::optional<int64_t>(16)) << q.name;
        for (std::size_t i = 0; i < 16; ++i) {
            // Fanfare doubles its step 2; each other step in the pack plays once, and the next
            // check allows no step to be left to chance.
            EXPECT_EQ(q.steps[i].ratchets, q.name == "Fanfare" && i == 2 ? 2 : 1) << q.name << " " << i;
            EXPECT_EQ(q.steps[i].probability, 1.0f) << q.name << " " << i;
        }
    }
    // The default accents fall on the odd quarter positions, rests included.
    EXPECT_EQ(sequenceNamed(pack, "Reed lament").steps[1].velocity, 0.9f);
    EXPECT_EQ(sequenceNamed(pack, "Reed lament").steps[0].velocity, 0.7f);

    const ArpPattern& bowed = arpNamed(pack, "Bowed rise");
    // Includes the rests between the four notes, so the full gate belongs to the pattern and not
    // just to its sounding steps.
    for (const ArpStep& step : bowed.steps) EXPECT_EQ(step.gate, 1.0f);
    EXPECT_EQ(arpNamed(pack, "Fanfare arp"),
              (ArpPattern{"nolve.arp.orch.fanfare-arp", "Fanfare arp", "STRINGS, BRASS & WINDS", 16,
                          arpSteps({0, _, 0, 1, _, 2, _, 3, _, _, 2, _, 1, _, 0, _}, octavesUp({7}),
                                   accented({0, 7}, 0.95f, 0.68f), 0.5f)}));

    // Every phrase is a generator call on the sound's own root.
    using PB = PackBuilder;
    // Listed in pack order, since the loop below pairs the entries by index. The first argument is
    // the root of the phrase, such as 48 for Cello solo and 67 for Double reed.
    const std::vector<std::pair<std::string, std::vector<PreviewNote>>> phrases{
        {"Velour section", PB::padPhrase(60, false)}, {"Cello solo", PB::leadPhrase(48, false)},
        {"Pizzicato", PB::pluckPhrase(60)},           {"Brass section", PB::stabPhrase(60, true)},
        {"Brass solo", PB::leadPhrase(60, true)},     {"Horn chamber", PB::padPhrase(55, true)},
        {"Silver flute", PB::leadPhrase(72, true)},   {"Double reed", PB::leadPhrase(67, false)},
        {"Chalumeau", PB::leadPhrase(55, false)},     {"Reed pipes", PB::pluckPhrase(72)},
        {"Breath lead", PB::leadPhrase(72, false)},   {"Orchestral swell", PB::padPhrase(48, false)},
    };
    // Has to stop the test and not just record a failure, because the loop indexes pack.sounds by
    // the size of this table and a shorter pack would be read past its end.
    ASSERT_EQ(pack.sounds.size(), phrases.size());
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const PackSound& s = pack.sounds[i];
        // Comparing the name first shows whether a phrase failure comes from a changed phrase or
        // from a reordered pack.
        EXPECT_EQ(s.preset.patch.name, phrases[i].first);
        EXPECT_EQ(s.phrase, phrases[i].second) << s.id();
        EXPECT_FALSE(s.motion) << s.id();
    }
    EXPECT_EQ(pack.sounds.front().preset.tags.size(), 7u);
}

// --- Voice & Choir ---

TEST(VoiceAndChoir, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::voiceAndChoir();
    const PackSound& aether = pack.sounds.front();
    // Both oscillators use the same table on both sides, 2 and 2, but sit at positions 0.3 and
    // 0.7. The second is also tuned 7 down, so the two layers differ although their source is the
    // same.
    EXPECT_EQ(aether.preset.patch,
              expectedPatch(
                  "VOICE", "Aether choir", "CHOIR", 84.0f,
                  {{P::chorusMix, 0.3f},    {P::chorusRate, 0.45f}, {P::chorusDepth, 0.5f},  {P::osc1Mode, 1},
                   {P::osc1TableA, 2},      {P::osc1TableB, 2},     {P::osc1Position, 0.3f}, {P::osc1Level, 0.5f},
                   {P::osc2Mode, 1},        {P::osc2TableA, 2},     {P::osc2TableB, 2},      {P::osc2Position, 0.7f},
                   {P::osc2Fine, -7},       {P::osc2Level, 0.4f},   {P::unisonCount, 3},     {P::unisonDetune, 9},
                   {P::unisonWidth, 0.8f},  {P::filterType, 2},     {P::cutoff, 2600},       {P::resonance, 0.2f},
                   {P::ampAttack, 0.9f},    {P::ampRelease, 1.8f},  {P::lfo1Rate, 0.15f},    {P::mod1Source, 1},
                   {P::mod1Destination, 6}, {P::mod1Amount, 0.25f}, {P::roomMix, 0.4f},      {P::roomSize, 0.75f}}));
    EXPECT_EQ(aether.bpm, 84.0f);
    EXPECT_EQ(aether.root, 60);
    EXPECT_EQ(aether.phrase, PackBuilder::padPhrase(60, false));
    EXPECT_EQ(aether.summary, "Two formant tables in three-voice unison with a slowly drifting vowel.");
    EXPECT_EQ(aether.playingTip, "Hold MIDI 48–72 chords. Motion speeds the vowel drift; Space adds the nave.");

    const PackSound& chant = pack.sounds.back();
    EXPECT_EQ(chant.id(), "nolve.sound.voice.chant-pluck");
    // The last tag, "wavetable", goes with osc1Mode 1 in the patch below; the role "chant pluck"
    // is followed by its parts as separate tags.
    EXPECT_EQ(chant.preset.tags,
              (std::vector<std::string>{"instrument", "chant pluck", "pluck", "chant", "mid", "wavetable"}));
    EXPECT_EQ(
        chant.preset.patch,
        expectedPatch(
            "VOICE", "Chant pluck", "CHANT PLUCK", 108.0f,
            {{P::master, 1},           {P::osc1Mode, 1},      {P::osc1TableA, 2},        {P::osc1TableB, 2},
             {P::osc1Position, 0.35f}, {P::osc1Level, 0.9f},  {P::osc2Wave, 2},          {P::osc2Level, 0.3f},
             {P::filterType, 4},       {P::cutoff, 1800},     {P::resonance, 0.3f},      {P::filterEnvelope, 1.5f},
             {P::filterDecay, 0.12f},  {P::filterSustain, 0}, {P::ampAttack, 0.003f},    {P::ampDecay, 0.35f},
             {P::ampSustain, 0},       {P::ampRelease, 0.4f}, {P::auxAttack, 0.001f},    {P::auxDecay, 0.15f},
             {P::auxSustain, 0},       {P::mod3Source, 4},    {P::mod3Destination, 6},   {P::mod3Amount, 0.4f},
             {P::delayMix, 0.22f},     {P::delayDivision, 4}, {P::delayFeedback, 0.35f}, {P::roomMix, 0.25f},
             {P::drive, 0.33f}}));
    EXPECT_EQ(chant.bpm, 108.0f);
    EXPECT_EQ(chant.root, 67);
    EXPECT_EQ(chant.phrase, PackBuilder::pluckPhrase(67));
    // Points at the first sequence of the pack, pinned below. The arp on the next line is neither
    // first nor last in its table and is compared in full in StatedFacts.
    EXPECT_EQ(chant.sequenceID, "nolve.seq.voice.chant-line");
    EXPECT_EQ(chant.arpID, "nolve.arp.voice.vowel-bounce");
    EXPECT_EQ(chant.summary, "A short vowel pluck where the aux envelope flicks the formant on attack.");
    EXPECT_EQ(chant.playingTip, "Play MIDI 55–79 repeated notes. The dotted echo answers each pluck.");

    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.voice.chant-line", "Chant line", "VOICE & CHOIR", 92.0f, 0.0f, 1, 16, 0.85f,
                               std::set<int64_t>{0, 7}, {0, _, 3, _, 5, _, 3, 0, _, _, -2, _, 0, _, _, _}));
    // A copy again, since the row cannot hold the two extras: step 6, note 0, plays 60 times in
    // 100 on average, and step 13, note 3, plays twice.
    SequencePattern talk =
        expectedSequence("nolve.seq.voice.talk-pattern", "Talk pattern", "VOICE & CHOIR", 118.0f, 0.0f, 1, 16, 0.4f,
                         std::set<int64_t>{0, 8, 12}, {0, 0, _, 0, _, 0, 0, _, 3, _, 0, _, 5, 3, _, 0});
    talk.steps[6].probability = 0.6f;
    talk.steps[13].ratchets = 2;
    EXPECT_EQ(pack.sequences.back(), talk);

    // The first value has steps 0 to 7 to itself, the next enters on 8 and the last on 12, an
    // octave up, so the changes come closer together towards the end.
    EXPECT_EQ(pack.arps.front(), (ArpPattern{"nolve.arp.voice.choral-rise", "Choral rise", "VOICE & CHOIR", 16,
                                             arpSteps({0, _, _, _, _, _, _, _, 1, _, _, _, 2, _, _, _}, octavesUp({12}),
                                                      everyFourthAccent, 1.0f)}));
    // Seven steps with five notes, where step 3 takes value 2 an octave up. The nine trailing
    // rests only fill the table.
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.voice.chant-cycle", "Chant cycle", "VOICE & CHOIR", 7,
                                            arpSteps({0, 1, _, 2, 1, _, 0, _, _, _, _, _, _, _, _, _}, octavesUp({3}),
                                                     everyFourthAccent, 0.8f)}));
}

TEST(VoiceAndChoir, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::voiceAndChoir();
    const PackSound& talkBox = soundNamed(pack, "Talk box lead");
    EXPECT_EQ(talkBox.id(), "nolve.sound.voice.talk-box-lead");
    EXPECT_EQ(talkBox.preset.tags,
              (std::vector<std::string>{"instrument", "talk box", "lead", "talk box", "driving", "wavetable"}));

    // Only the sounds that depart from a master of 1.0 are listed. A new sound with another level
    // has to be added here or the loop below fails on it.
    const std::vector<std::pair<std::string, float>> masters{{"Aether choir", 0.5f},    {"Vocoder chord", 0.5f},
                                                             {"Vowel morph pad", 0.5f}, {"Formant bass", 0.75f},
                                                             {"Breath texture", 0.88f}, {"Humming pad", 0.24f}};
    // These two sets name the sounds with one and with four voices; a sound in neither is expected
    // to have eight.
    const std::set<std::string> mono{"Vowel lead", "Formant bass", "Talk box lead"};
    const std::set<std::string> fourVoices{"Whisper", "Throat drone", "Breath texture"};
    std::size_t mostTags = 0;
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        SCOPED_TRACE(p.name);
        float master = 1.0f;
        // Searches the list by name and leaves the 1.0 set above in place when nothing matches, as
        // for "Chant pluck", whose patch in the first test also has master 1.
        for (const auto& [name, value] : masters) {
            if (name == p.name) master = value;
        }
        EXPECT_EQ(p[P::master], master);
        // The mono set is tested first, then the four-voice set. "Whisper" gives 4 and "Aah
        // stack", in neither, gives 8.
        EXPECT_EQ(p[P::polyphony], mono.count(p.name) ? 1.0f : fourVoices.count(p.name) ? 4.0f : 8.0f);
        // Vowel lead is the one legato sound, and the next line gives it the pack's only glide,
        // 0.05.
        EXPECT_EQ(p[P::legato] == 1.0f, p.name == "Vowel lead");
        EXPECT_EQ(p[P::glide], p.name == "Vowel lead" ? 0.05f : 0.0f);

        const bool vocoder = p.name == "Vocoder chord";
        EXPECT_EQ(s.motion, vocoder);
        EXPECT_EQ(std::count(s.preset.tags.begin(), s.preset.tags.end(), "motion"), vocoder ? 1 : 0);

        // Every sound sings from a wavetable: the formant table, but the spectral one for breath.
        const bool osc1Table = p[P::osc1Mode] == 1.0f;
        // Stops here if neither oscillator is in table mode, because the table number read below
        // would then say nothing about the sound.
        ASSERT_TRUE(osc1Table || p[P::osc2Mode] == 1.0f);
        // Oscillator 1 has precedence when both use tables, and only its A side is read.
        // Differences on the B side, as in Vowel morph pad, need the separate check after the
        // loop.
        const float table = osc1Table ? p[P::osc1TableA] : p[P::osc2TableA];
        EXPECT_EQ(table, p.name == "Breath texture" ? 1.0f : 2.0f);
        // Gathers the largest tag count over the pack, so the check below can say that no sound
        // has more tags than Aah stack.
        mostTags = std::max(mostTags, s.preset.tags.size());
    }
    EXPECT_EQ(soundNamed(pack, "Aah stack").preset.tags.size(), 8u);
    EXPECT_EQ(mostTags, 8u);
    const Patch& morph = soundNamed(pack, "Vowel morph pad").preset.patch;
    // The two sides differ here, 2 against 3, unlike Aether choir and Chant pluck, where A and B
    // are the same table. Moving the position therefore goes between two tables.
    EXPECT_EQ(morph[P::osc1TableA], 2.0f);
    EXPECT_EQ(morph[P::osc1TableB], 3.0f);

    // Vocoder chord: the lane steps oscillator 2's table position every sixteenth.
    const Patch& vocoder = soundNamed(pack, "Vocoder chord").preset.patch;
    EXPECT_EQ(vocoder[P::mod3Source], float(ModSource::motion));
    EXPECT_EQ(vocoder[P::mod3Destination], float(ModDestination::osc2Position));
    EXPECT_EQ(vocoder[P::mod3Amount], 0.5f);
    EXPECT_EQ(vocoder[P::motionDivision], 1.0f);
    EXPECT_EQ(vocoder[P::motionOn], 0.0f);
    // Values stay between -0.6 and 0.6 and go both ways from the set position, unlike the lane of
    // Dub pulse, which only lowers. Two steps, 6 and 13, leave the position where the patch puts
    // it.
    EXPECT_EQ(laneOf(vocoder), (std::vector<float>{-0.6f, 0.2f, 0.6f, -0.2f, 0.4f, -0.6f, 0, 0.6f, -0.4f, 0.2f, 0.6f,
                                                   -0.6f, 0.4f, 0, -0.2f, 0.6f}));

    // The mod wheel (the house slot 2) moves the vowel of the two leads.
    EXPECT_EQ(soundNamed(pack, "Vowel lead").preset.patch[P::mod2Destination], float(ModDestination::osc1Position));
    // The destination is oscillator 2 here and oscillator 1 for Vowel lead, so the slot cannot be
    // copied from one lead to the other unchanged.
    EXPECT_EQ(talkBox.preset.patch[P::mod2Destination], float(ModDestination::osc2Position));
    EXPECT_EQ(talkBox.preset.patch[P::mod2Source], float(ModSource::wheel));

    // The held note used by these sounds: 3.5 beats at velocity 0.85. Throat drone and Breath
    // texture repeat it on 36 and 72.
    const std::vector<PreviewNote> held60{{60, 0.0f, 3.5f, 0.85f}};
    EXPECT_EQ(soundNamed(pack, "Whisper").phrase, held60);
    EXPECT_EQ(soundNamed(pack, "Throat drone").phrase, (std::vector<PreviewNote>{{36, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(soundNamed(pack, "Breath texture").phrase, (std::vector<PreviewNote>{{72, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(soundNamed(pack, "Formant bass").phrase,
              (std::vector<PreviewNote>{
                  {36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}}));
    // Formant bass plays the same four notes as Orbit bass, so a change to the generator shows in
    // both packs.
    EXPECT_EQ(soundNamed(pack, "Formant bass").phrase, PackBuilder::bassPhrase(36, false));

    for (const SequencePattern& q : pack.sequences) {
        // Drone pulse and Choral walk are the two sequences with division 0, and the equality also
        // fails if a third one appears.
        EXPECT_EQ(q.division == 0, q.name == "Drone pulse" || q.name == "Choral walk") << q.name;
    }
    // A cycle of five steps with notes 0, 7 and 5 on steps 0, 2 and 3. Step 4 is a rest inside the
    // cycle; the eleven after it lie beyond the length.
    EXPECT_EQ(sequenceNamed(pack, "Breath cycle"),
              expectedSequence("nolve.seq.voice.breath-cycle", "Breath cycle", "VOICE & CHOIR", 110.0f, 0.0f, 1, 5,
                               0.95f, std::nullopt, {0, _, 7, 5, _, _, _, _, _, _, _, _, _, _, _, _}));
    const SequencePattern& breath = sequenceNamed(pack, "Breath cycle");
    // All the sounding steps have the unaccented velocity. The default accent on step 1 falls on a
    // rest in this pattern, so it is not heard.
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(breath.steps[i].velocity, 0.7f) << i;

    const SequencePattern& drone = sequenceNamed(pack, "Drone pulse");
    // The three notes miss the default accents as well, so the drone stays level at 0.7
    // throughout.
    for (std::size_t i : {0u, 8u, 12u}) {
        EXPECT_TRUE(drone.steps[i].enabled) << i;
        EXPECT_EQ(drone.steps[i].velocity, 0.7f) << i;
    }
    EXPECT_EQ(drone.steps[12].note, -5);

    const SequencePattern& line = sequenceNamed(pack, "Chant line");
    EXPECT_EQ(line.steps[10].note, -2);
    EXPECT_EQ(line.steps[0].velocity, 0.9f);
    // Step 7 is an offbeat accent on note 0, equal in strength to the one on step 0; both come
    // from the accent set {0, 7} given in the first test.
    EXPECT_EQ(line.steps[7].velocity, 0.9f);

    const SequencePattern& talk = sequenceNamed(pack, "Talk pattern");
    // The chance of 0.6 applies to a step that already sounds in the row, unlike step 6 of
    // Mycelium, which had to be enabled first.
    EXPECT_EQ(talk.steps[6].note, 0);
    EXPECT_EQ(talk.steps[6].probability, 0.6f);
    EXPECT_EQ(talk.steps[13].note, 3);
    EXPECT_EQ(talk.steps[13].ratchets, 2);
    // Covers rests as well as notes: each step outside the accent set {0, 8, 12} holds 0.7,
    // whether it is enabled or not.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(talk.steps[i].velocity, i == 0 || i == 8 || i == 12 ? 0.9f : 0.7f);

    const ArpPattern& rise = arpNamed(pack, "Choral rise");
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rise.steps[i].enabled, i == 0 || i == 8 || i == 12) << i;
    // The zero lane means no octave shift at all. Its parentheses matter: with braces the vector
    // would hold the two values 16 and 0 instead of sixteen zeros.
    EXPECT_EQ(arpNamed(pack, "Vowel bounce"),
              (ArpPattern{"nolve.arp.voice.vowel-bounce", "Vowel bounce", "VOICE & CHOIR", 16,
                          arpSteps({0, _, 2, _, 1, _, 2, _, 0, _, 2, 1, _, 2, _, _}, std::vector<int64_t>(16, 0),
                                   accented({0, 8}, 0.95f, 0.68f), 0.5f)}));
}

}  // namespace
}  // namespace nolve
