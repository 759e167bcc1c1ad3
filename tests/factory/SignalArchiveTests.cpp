/*
 * Checks the records of three sound packs against tables written out by hand. Helper functions
 * rebuild the expected patches, sequences and arpeggio patterns from a base plus overrides, or
 * from notes plus a velocity rule, and the tests compare these with what the packs hold. A
 * parameterised test applies the shared rules to every sound, sequence and pattern, one run per
 * pack, and another test checks ids across the packs. The remaining tests take each pack in turn:
 * first and last rows in full, then single facts about records found by name. The packs are read
 * through const references, so the tests need no order between them.
 */
#include <gtest/gtest.h>

#include "factory/PackLookups.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {

// GoogleTest finds PrintTo by argument-dependent lookup, so this one sits directly in nolve and
// not in the unnamed namespace below. Without it, a failed comparison of phrases would be much
// harder to read.
inline void PrintTo(const PreviewNote& n, std::ostream* os) {
    *os << "(" << n.note << " @" << n.beat << " for " << n.duration << " v" << n.velocity << ")";
}

namespace {

using namespace packlookups;
using P = Parameter;
using Notes = std::vector<std::optional<int64_t>>;
// A rest in the note tables. It converts to an empty optional, which keeps it apart from 0, since
// 0 is a real note value there.
constexpr std::nullopt_t _ = std::nullopt;

const SoundPack& motion() { return IconicArticulation::pack(); }
const SoundPack& spectrum() { return IconicCompletion::pack(); }
const SoundPack& pilot() { return IconicPilot::pack(); }

// Built on the first call, not during static initialisation, so the packs are not asked for before
// a test needs them.
const std::vector<const SoundPack*>& archivePacks() {
    static const std::vector<const SoundPack*> packs{&pilot(), &motion(), &spectrum()};
    return packs;
}

// --- What a pack's patches, sequences and patterns should be, written out from the tables ---

struct Base {
    // Starting values that differ between the packs. A sound's own list is applied later and may
    // replace any of them.
    float master, polyphony, spread;
    bool syncedDelay;
};
constexpr Base motionBase{0.48f, 6, 0.2f, false};
constexpr Base spectrumBase{0.5f, 8, 0.18f, false};
constexpr Base pilotBase{0.48f, 8, 0.2f, true};

// Rebuilds a whole patch in layers: the Patch constructor's defaults, the values common to the
// three packs, the pack's base, then the sound's overrides. A parameter named in none of the lists
// keeps its constructor default, so a test that compares the result also notices a value the pack
// wrote but the table leaves out.
Patch expectedPatch(const Base& base, const std::string& name, const std::string& family, float bpm,
                    const std::vector<ParameterValue>& overrides) {
    // The recipe test cuts this same prefix off again to derive the family tag, so the two
    // spellings have to match byte for byte, including the spaces around the dot.
    Patch patch(name, "SIGNAL ARCHIVE · " + family);
    // Order is the rule here: later entries win. Silver Squelch, for instance, starts with
    // osc1Level 0.7 and master 0.48 from this list and ends with 0.77 and 0.72 from its overrides.
    std::vector<ParameterValue> values{
        {P::master, base.master},
        {P::polyphony, base.polyphony},
        {P::bpm, bpm},
        {P::osc1Level, 0.7f},
        {P::osc2Level, 0},
        {P::osc3Level, 0},
        {P::osc1Pan, 0},
        {P::osc2Pan, 0},
        {P::osc2Fine, 0},
        {P::drift, 0.02f},
        {P::spread, base.spread},
        {P::filterEnvelope, 0},
        {P::mod1Amount, 0},
        {P::mod2Amount, 0},
        {P::delayMix, 0},
        {P::roomMix, 0},
    };
    // Goes in before the overrides, so that a sound on a synced base could still choose another
    // division.
    if (base.syncedDelay) values.insert(values.end(), {{P::delaySync, 1}, {P::delayDivision, 3}});
    values.insert(values.end(), overrides.begin(), overrides.end());
    // Duplicates are expected and harmless, because each write replaces the one before it. Sorting
    // the list or dropping repeats from the wrong end would change the result.
    for (const ParameterValue& v : values) patch[v.parameter] = v.value;
    return patch;
}

// Expands one table row into 16 steps with no swing and division 1. The length is stored as given
// and doesn't shorten the step list; an empty length stays empty. Both notes and velocities need
// at least 16 entries, as the indexing is unchecked.
SequencePattern expectedSequence(const std::string& slug, const std::string& name, float bpm, float gate,
                                 std::optional<int64_t> length, const std::vector<float>& velocities,
                                 const Notes& notes) {
    SequencePattern out{"nolve.seq.archive." + slug, name, "SIGNAL ARCHIVE", bpm, 0.0f, 1, length, {}};
    // A rest still receives the velocity and gate of its position. An empty note at index 4 with
    // beatVelocities(0, 0.94, 0.7) gives a disabled step at velocity 0.94.
    for (std::size_t i = 0; i < 16; ++i) out.steps.push_back(SequenceStep::plain(notes[i], velocities[i], gate));
    return out;
}

// Builds 16 steps where positions 0, 4, 8 and 12 take the velocity `first` and the rest take
// `other`. Notes and octaves must each have at least 16 entries.
ArpPattern expectedArp(const std::string& slug, const std::string& name, float gate, const Notes& notes,
                       const std::vector<int64_t>& octaves, float first, float other) {
    ArpPattern out{"nolve.arp.archive." + slug, name, "SIGNAL ARCHIVE", 16, {}};
    for (std::size_t i = 0; i < 16; ++i) {
        // A rest is stored as note 0 with enabled false and keeps its octave, velocity and gate.
        // Index 9 of Halo Orbit thus becomes note 0, octave 1, velocity 0.72, gate 0.9, disabled.
        out.steps.push_back(
            ArpStep{notes[i].value_or(0), octaves[i], i % 4 == 0 ? first : other, gate, notes[i].has_value()});
    }
    return out;
}

// Velocities of a 16-step sequence: `raised` where i % 4 == at, else `other`.
std::vector<float> beatVelocities(int64_t at, float raised, float other) {
    // With at = 0 the raised steps are 0, 4, 8 and 12; with at = 1 they are 1, 5, 9 and 13. A
    // value outside 0 to 3 matches no step, so every velocity would be `other`.
    std::vector<float> out;
    for (int64_t i = 0; i < 16; ++i) out.push_back(i % 4 == at ? raised : other);
    return out;
}

// The octave rises by one for steps 8 to 15, so the second half of a pattern sounds higher than
// the first.
const std::vector<int64_t> upperHalf{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
// The parentheses matter: they make sixteen zeros, while braces would make a list of the two
// numbers 16 and 0.
const std::vector<int64_t> noOctaves(16, 0);

// Spaces the notes evenly, half a beat apart: eight notes start at beats 0, 0.5 and so on up to
// 3.5. The velocities need at least one entry per note; extra ones are ignored. Phrases with
// chords or uneven timing are written out in full instead.
std::vector<PreviewNote> halfBeatNotes(const std::vector<int64_t>& notes, float duration,
                                       const std::vector<float>& velocities) {
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < notes.size(); ++i) out.emplace_back(notes[i], float(i) * 0.5f, duration, velocities[i]);
    return out;
}

// --- One row per pack, in the shape of the first packs' rows ---

// The archive rules that differ from the common recipe; the pack table holds the rest.
struct ArchiveRow {
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters, digits or underscores.
    const char* label;
    // A function pointer, so filling the table does not call pack(); the call happens inside the
    // running test.
    const SoundPack& (*pack)();
    std::vector<std::string> packTags;  // after "signal archive" and the family tag
    bool syncedDelay;                   // every patch has delaySync 1 and delayDivision 3
};

// Lives in the same unnamed namespace as ArchiveRow so that argument-dependent lookup finds it. It
// makes GoogleTest show the label instead of a dump of the struct's bytes.
void PrintTo(const ArchiveRow& row, std::ostream* os) { *os << row.label; }

// Each row turns into one run of the recipe test. The tag order in a row is significant, because
// the test compares whole tag lists.
const ArchiveRow archiveRows[] = {
    {"SignalArchive", &IconicPilot::pack, {"iconic pilot", "audition"}, true},
    {"Motion", &IconicArticulation::pack, {"articulation", "audition"}, false},
    {"Spectrum", &IconicCompletion::pack, {"audition"}, false},
};

class ArchivePacks : public ::testing::TestWithParam<ArchiveRow> {};

// Unlike the common recipe: a sound has exactly the family tag and the pack's tags; sequences have
// division 1; only the Signal Archive base syncs the delay; only "Organ Spark" carries a wavetable.
TEST_P(ArchivePacks, EveryRecordFollowsTheArchiveRecipe) {
    const ArchiveRow& row = GetParam();
    const SoundPack& pack = row.pack();
    for (const PackSound& s : pack.sounds) {
        // Adds the sound's id to every failure reported in this pass of the loop, which the bare
        // comparisons below would not show.
        SCOPED_TRACE(s.id());
        const Patch& patch = s.preset.patch;
        EXPECT_EQ(s.preset.version, 1);
        const std::string head = "SIGNAL ARCHIVE · ";
        // Searching backwards from position 0 can match at the start and nowhere else, so this is
        // a prefix test. It is an ASSERT because substr below would throw on a category shorter
        // than the prefix; a failure ends the run for this pack.
        ASSERT_EQ(patch.category.rfind(head, 0), 0u);
        // Derives the family tag from the category: "SIGNAL ARCHIVE · FM KEYS" gives "fm keys".
        // The size counts bytes, which fits substr even though the dot takes more than one byte in
        // UTF-8.
        std::vector<std::string> tags{"signal archive", text::lowercased(patch.category.substr(head.size()))};
        tags.insert(tags.end(), row.packTags.begin(), row.packTags.end());
        EXPECT_EQ(s.preset.tags, tags);
        // The tempo is held twice, in the patch and beside it, and the two must agree.
        EXPECT_EQ(patch[P::bpm], s.bpm);
        EXPECT_EQ(patch[P::drift], 0.02f);
        EXPECT_EQ(patch[P::delayTime], 0.375f);  // written by neither the base nor a sound
        EXPECT_EQ(patch[P::macroProfile], 0.0f);
        EXPECT_EQ(patch[P::motionOn], 0.0f);
        // A pack without the synced base isn't checked here, since one of its sounds may turn the
        // sync on itself, as Sunburst Stack does.
        if (row.syncedDelay) {
            EXPECT_EQ(patch[P::delaySync], 1.0f);
            EXPECT_EQ(patch[P::delayDivision], 3.0f);
        }
        EXPECT_EQ(patch.steps, Patch::defaultSteps());
        // Compares two booleans, so it fails both when Organ Spark lacks a table and when another
        // sound has one.
        EXPECT_EQ(patch.importedWavetable.has_value(), patch.name == "Organ Spark");
        EXPECT_FALSE(s.phrase.empty());
        EXPECT_FALSE(s.motion);
        // MIDI notes 36, 48 and 60 are the same note, C, in three neighbouring octaves.
        EXPECT_TRUE(s.root == 36 || s.root == 48 || s.root == 60) << s.root;
    }
    for (const SequencePattern& q : pack.sequences) {
        // A missing length is allowed, as in the Motion and Spectrum tables; one that is present
        // has to be 16.
        if (q.length) {
            EXPECT_EQ(q.length, std::optional<int64_t>(16)) << q.id;
        }
        EXPECT_EQ(q.swing, 0.0f);
        EXPECT_EQ(q.division, 1);
    }
    for (const ArpPattern& a : pack.arps) EXPECT_EQ(a.length, 16) << a.id;
}

// The three packs share one id space, so their ids are distinct across all of them.
TEST(ArchiveIds, AreDistinctAcrossTheThreePacks) {
    // Declared outside the loop so that ids pile up over all the packs. Each kind has its own set,
    // so a clash is looked for among sequences, among patterns and among sounds, but not between
    // kinds.
    std::set<std::string> sequenceIDs, arpIDs, soundIDs;
    for (const SoundPack* p : archivePacks()) {
        // insert reports false in `second` when the id is already there, so the failure names the
        // second holder of a repeated id.
        for (const SequencePattern& q : p->sequences) EXPECT_TRUE(sequenceIDs.insert(q.id).second) << q.id;
        for (const ArpPattern& a : p->arps) EXPECT_TRUE(arpIDs.insert(a.id).second) << a.id;
        for (const PackSound& s : p->sounds) EXPECT_TRUE(soundIDs.insert(s.id()).second) << s.id();
    }
}

// The generator builds names such as Packs/ArchivePacks.EveryRecordFollowsTheArchiveRecipe/Motion,
// which lets one pack be picked with a filter instead of by a row number.
INSTANTIATE_TEST_SUITE_P(Packs, ArchivePacks, ::testing::ValuesIn(archiveRows),
                         [](const ::testing::TestParamInfo<ArchiveRow>& row) { return row.param.label; });

// --- Signal Archive: Motion ---

TEST(ArchiveMotion, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = motion();
    const PackSound& squelch = pack.sounds.front();
    // Compares the patch as a whole. The overrides replace the base master and polyphony, while
    // values such as drift and spread come from the layers beneath and must still match.
    EXPECT_EQ(
        squelch.preset.patch,
        expectedPatch(
            motionBase, "Silver Squelch", "ACID BASS", 124,
            {{P::master, 0.72f},     {P::polyphony, 1},         {P::osc1Wave, 0},          {P::osc1Level, 0.77f},
             {P::osc2Wave, 1},       {P::osc2Width, 0.39f},     {P::osc2Level, 0.18f},     {P::filterType, 0},
             {P::cutoff, 410},       {P::resonance, 0.76f},     {P::filterEnvelope, 4.3f}, {P::filterDecay, 0.22f},
             {P::filterSustain, 0},  {P::filterRelease, 0.08f}, {P::ampAttack, 0.002f},    {P::ampDecay, 0.18f},
             {P::ampSustain, 0.68f}, {P::ampRelease, 0.06f},    {P::drive, 0.28f},         {P::glide, 0}}));
    EXPECT_EQ(squelch.bpm, 124.0f);
    EXPECT_EQ(squelch.root, 36);
    // Written out note by note because the spacing is uneven: there is a gap of a whole beat
    // between the starts at 1.5 and 2.5, which halfBeatNotes can't express.
    EXPECT_EQ(squelch.phrase, (std::vector<PreviewNote>{{36, 0, 0.25f, 0.8f},
                                                        {48, 0.5f, 0.42f, 0.8f},
                                                        {43, 1, 0.24f, 0.8f},
                                                        {36, 1.5f, 0.5f, 0.8f},
                                                        {39, 2.5f, 0.25f, 0.8f},
                                                        {48, 3, 0.42f, 0.8f}}));
    EXPECT_EQ(squelch.summary, "A resonant saw and pulse bass with step accents, ties and slides.");
    EXPECT_EQ(squelch.playingTip,
              "Load Acid Lantern, then raise Resonance and sweep Brightness. Tie a step into a "
              "Slide for a connected phrase.");

    const PackSound& chrome = pack.sounds.back();
    EXPECT_EQ(chrome.id(), "nolve.sound.archive.chrome-pressure");
    EXPECT_EQ(chrome.preset.tags,
              (std::vector<std::string>{"signal archive", "electro bass", "articulation", "audition"}));
    // No master in the list, so the base value 0.48 is expected, while the base polyphony of 6 is
    // replaced by 1.
    EXPECT_EQ(
        chrome.preset.patch,
        expectedPatch(
            motionBase, "Chrome Pressure", "ELECTRO BASS", 128,
            {{P::polyphony, 1},      {P::osc1Wave, 0},          {P::osc1Level, 0.71f},   {P::osc2Wave, 1},
             {P::osc2Width, 0.38f},  {P::osc2Coarse, -12},      {P::osc2Level, 0.23f},   {P::osc3Wave, 3},
             {P::osc3Coarse, -12},   {P::osc3Level, 0.2f},      {P::filterType, 6},      {P::cutoff, 920},
             {P::resonance, 0.28f},  {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.13f}, {P::filterSustain, 0.12f},
             {P::ampAttack, 0.003f}, {P::ampDecay, 0.22f},      {P::ampSustain, 0.66f},  {P::ampRelease, 0.08f},
             {P::drive, 0.57f},      {P::duckDepth, 0.52f}}));
    EXPECT_EQ(chrome.sequenceID, "nolve.seq.archive.chrome-grid");
    EXPECT_EQ(chrome.arpID, squelch.arpID);  // the same pattern as Silver Squelch
    EXPECT_EQ(chrome.phrase, halfBeatNotes({36, 36, 36, 43, 36, 36, 36, 43}, 0.34f, std::vector<float>(8, 0.8f)));
    EXPECT_EQ(chrome.playingTip,
              "Play short MIDI 36–48 notes or load Chrome Grid. Duck Depth sets the club-style "
              "pulse.");

    // Starts from the plain rule, then receives the same hand edits as the pack's first sequence.
    // Steps 4 and 12 are rests and stay as the rule made them, at the raised velocity 0.94.
    SequencePattern lantern =
        expectedSequence("acid-lantern", "Acid Lantern", 124, 0.62f, std::nullopt, beatVelocities(0, 0.94f, 0.7f),
                         {0, 12, 7, 0, _, 3, 12, 7, 0, 0, 10, 7, _, 3, 12, 0});
    // Must follow the rule, since it replaces the velocity: steps 0 and 8 go from 0.94 to 0.98,
    // steps 5 and 13 from 0.7 to 0.98.
    for (std::size_t i : {0, 5, 8, 13}) {
        lantern.steps[i].accent = true;
        lantern.steps[i].velocity = 0.98f;
        lantern.steps[i].cutoffLock = 0.55f;
    }
    // Each of these steps comes right after a tied one, so the pairs 0 and 1, 5 and 6, 13 and 14
    // form tie-into-slide phrases. The velocity is left at 0.7.
    for (std::size_t i : {1, 6, 14}) {
        lantern.steps[i].slide = true;
        lantern.steps[i].cutoffLock = 0.28f;
    }
    for (std::size_t i : {0, 5, 13}) lantern.steps[i].tie = true;
    // The three groups that set cutoffLock share no step, so the order of these loops doesn't
    // affect the locks. These two steps get a negative lock and no accent.
    for (std::size_t i : {3, 9}) lantern.steps[i].cutoffLock = -0.42f;
    EXPECT_EQ(pack.sequences.front(), lantern);
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("chrome-grid", "Chrome Grid", 128, 0.58f, std::nullopt, beatVelocities(0, 0.94f, 0.7f),
                               {0, _, 0, 7, 0, _, 0, 7, 0, _, 3, 7, 0, _, 0, 10}));

    // Step 8 is both the start of a group of four and the start of the upper half, so it has
    // velocity 0.95 and octave 1.
    EXPECT_EQ(pack.arps.front(),
              expectedArp("acid-spiral", "Acid Spiral", 0.44f, {0, 1, 0, 2, 0, _, 1, 2, 0, 1, 0, 2, 1, 0, 2, _},
                          upperHalf, 0.95f, 0.72f));
    EXPECT_EQ(pack.arps.back(), expectedArp("halo-orbit", "Halo Orbit", 0.9f,
                                            {0, _, 1, _, 2, _, 1, _, 0, _, 1, _, 2, _, 1, _}, upperHalf, 0.95f, 0.72f));
}

// Looks at records and single steps that the comparison of first and last rows would miss or
// report as one large difference.
TEST(ArchiveMotion, StatedFacts) {
    const SoundPack& pack = motion();
    // Reads by position on purpose, which pins the order of the records as well as their names.
    EXPECT_EQ(pack.sequences[1].name, "Oxygen Drift");
    EXPECT_EQ(pack.sequences[2].name, "Trance Ascent");
    EXPECT_EQ(pack.arps[1].name, "Euphoric Rise");

    const SequencePattern& lantern = sequenceNamed(pack, "Acid Lantern");
    // The three booleans ahead of the final lock value are accent, slide and tie, in that order.
    // Step 0 is accented and tied but does not slide.
    EXPECT_EQ(lantern.steps[0], (SequenceStep{0, 0.98f, 0.62f, true, 1, 1, 0, true, false, true, 0.55f}));
    EXPECT_EQ(lantern.steps[4], SequenceStep::plain(std::nullopt, 0.94f, 0.62f));  // a rest on a raised step
    // The slide edit leaves the velocity alone, so the 0.7 of an unraised step survives, and the
    // accent and tie flags stay false.
    EXPECT_EQ(lantern.steps[1], (SequenceStep{12, 0.7f, 0.62f, true, 1, 1, 0, false, true, false, 0.28f}));
    EXPECT_EQ(lantern.steps[3].cutoffLock, -0.42f);
    EXPECT_FALSE(lantern.steps[3].accent);
    // Only Acid Lantern is edited after the rule.
    for (const SequencePattern& q : pack.sequences) {
        if (q.name == "Acid Lantern") continue;
        for (const SequenceStep& step : q.steps) {
            // Rebuilds each step from its own note, velocity and gate. Those values match by
            // construction, so what the comparison really tests is that accents, ties, slides and
            // locks are at their plain values. A rest is rebuilt from an empty note.
            EXPECT_EQ(step, SequenceStep::plain(step.enabled ? std::optional<int64_t>(step.note) : std::nullopt,
                                                step.velocity, step.gate))
                << q.name;
        }
    }

    const SequencePattern& drift = sequenceNamed(pack, "Oxygen Drift");
    for (std::size_t i = 0; i < 16; ++i) {
        // Notes fall on steps 0, 4, 8 and 12, while the full gate is expected on the rests between
        // them too.
        EXPECT_EQ(drift.steps[i].enabled, i % 4 == 0) << i;
        EXPECT_EQ(drift.steps[i].gate, 1.0f);
        if (i % 4 == 0) {
            EXPECT_EQ(drift.steps[i].velocity, 0.94f);
        }
    }
    EXPECT_EQ(sequenceNamed(pack, "Trance Ascent").steps[15].note, 24);

    const ArpPattern& halo = arpNamed(pack, "Halo Orbit");
    // Two neighbouring steps of the upper half: 8 starts a group of four and sounds at 0.95, while
    // 9 is a rest that still carries octave 1 and velocity 0.72.
    EXPECT_EQ(halo.steps[8], (ArpStep{0, 1, 0.95f, 0.9f, true}));
    EXPECT_EQ(halo.steps[9], (ArpStep{0, 1, 0.72f, 0.9f, false}));

    const PackSound& sunburst = soundNamed(pack, "Sunburst Stack");
    EXPECT_EQ(sunburst.preset.tags,
              (std::vector<std::string>{"signal archive", "trance lead", "articulation", "audition"}));
    // Spread 0.2 and osc3Level 0 equal the base values; master 0.39, polyphony 4 and osc1Level
    // 0.78 differ from the base and so have to come from the sound.
    const Patch& stack = sunburst.preset.patch;
    EXPECT_EQ(stack[P::master], 0.39f);
    EXPECT_EQ(stack[P::polyphony], 4.0f);
    EXPECT_EQ(stack[P::spread], 0.2f);
    EXPECT_EQ(stack[P::osc1Level], 0.78f);
    EXPECT_EQ(stack[P::osc3Level], 0.0f);
    EXPECT_EQ(stack[P::unisonCount], 7.0f);
    // Two three-note chords, at beats 0 and 2. Each lasts 1.7 beats, which leaves 0.3 of a beat of
    // silence before the next.
    EXPECT_EQ(sunburst.phrase, (std::vector<PreviewNote>{{60, 0, 1.7f, 0.8f},
                                                         {63, 0, 1.7f, 0.8f},
                                                         {67, 0, 1.7f, 0.8f},
                                                         {60, 2, 1.7f, 0.8f},
                                                         {65, 2, 1.7f, 0.8f},
                                                         {69, 2, 1.7f, 0.8f}}));

    // The base polyphony and master hold unless a sound writes its own.
    EXPECT_EQ(soundNamed(pack, "Silver Squelch").preset.patch[P::master], 0.72f);
    EXPECT_EQ(soundNamed(pack, "Oxygen Halo").preset.patch[P::master], 0.48f);
    EXPECT_EQ(soundNamed(pack, "Oxygen Halo").preset.patch[P::polyphony], 6.0f);
    EXPECT_EQ(soundNamed(pack, "Oxygen Halo").phrase.size(), 4u);
    // Motion and Spectrum patches leave the delay unsynced unless a sound syncs it.
    for (const PackSound& s : pack.sounds) {
        EXPECT_EQ(s.preset.patch[P::delaySync], s.preset.patch.name == "Sunburst Stack" ? 1.0f : 0.0f) << s.id();
    }
}

// --- Signal Archive: Spectrum ---

TEST(ArchiveSpectrum, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = spectrum();
    const PackSound& glass = pack.sounds.front();
    // Neither master nor polyphony is listed, so this row also checks the Spectrum base values 0.5
    // and 8.
    EXPECT_EQ(
        glass.preset.patch,
        expectedPatch(spectrumBase, "Glass Electric", "FM KEYS", 108,
                      {{P::osc1Wave, 3},      {P::osc1Level, 0.28f},  {P::osc2Wave, 3},       {P::osc2Coarse, 12},
                       {P::osc2Level, 0.08f}, {P::fmMix, 0.82f},      {P::fmRatio, 7.03f},    {P::fmIndex, 4.7f},
                       {P::filterType, 2},    {P::cutoff, 9000},      {P::resonance, 0.05f},  {P::auxAttack, 0.001f},
                       {P::auxDecay, 0.33f},  {P::auxSustain, 0},     {P::auxRelease, 0.06f}, {P::ampAttack, 0.002f},
                       {P::ampDecay, 1.55f},  {P::ampSustain, 0.18f}, {P::ampRelease, 0.64f}, {P::ensembleMix, 0.16f},
                       {P::roomMix, 0.11f}}));
    EXPECT_EQ(glass.bpm, 108.0f);
    EXPECT_EQ(glass.root, 60);
    // This sequence is the last one of the pilot pack, so a sound may refer to a record outside
    // its own pack. Renaming that id there breaks the reference here.
    EXPECT_EQ(glass.sequenceID, "nolve.seq.archive.signal-steps");
    EXPECT_EQ(glass.arpID, "nolve.arp.archive.glass-rail");
    // At half-beat spacing, indices 0 and 4 fall on beats 0 and 2, so the louder notes land on
    // every second beat.
    const std::vector<float> firstOfFour{0.9f, 0.72f, 0.72f, 0.72f, 0.9f, 0.72f, 0.72f, 0.72f};
    EXPECT_EQ(glass.phrase, halfBeatNotes({60, 67, 72, 63, 70, 67, 75, 72}, 0.43f, firstOfFour));
    EXPECT_EQ(glass.summary, "Decaying two-operator FM tine over a soft sine body.");

    const PackSound& neon = pack.sounds.back();
    EXPECT_EQ(neon.id(), "nolve.sound.archive.neon-playground");
    EXPECT_EQ(neon.preset.tags, (std::vector<std::string>{"signal archive", "indie lead", "audition"}));
    EXPECT_EQ(neon.preset.patch, expectedPatch(spectrumBase, "Neon Playground", "INDIE LEAD", 105,
                                               {{P::osc1Wave, 1},
                                                {P::osc1Width, 0.41f},
                                                {P::osc1Level, 0.68f},
                                                {P::osc2Wave, 0},
                                                {P::osc2Coarse, -12},
                                                {P::osc2Level, 0.34f},
                                                {P::filterType, 2},
                                                {P::cutoff, 2800},
                                                {P::resonance, 0.16f},
                                                {P::filterEnvelope, 0.7f},
                                                {P::filterDecay, 0.26f},
                                                {P::ampAttack, 0.006f},
                                                {P::ampDecay, 0.34f},
                                                {P::ampSustain, 0.62f},
                                                {P::ampRelease, 0.15f},
                                                {P::drive, 0.2f},
                                                {P::ensembleMix, 0.11f}}));
    EXPECT_EQ(neon.sequenceID, "nolve.seq.archive.signal-steps");
    EXPECT_EQ(neon.arpID, "nolve.arp.archive.city-motion");
    EXPECT_EQ(neon.phrase, halfBeatNotes({60, 67, 63, 72, 70, 67, 75, 72}, 0.29f, firstOfFour));
    EXPECT_EQ(neon.playingTip,
              "Play MIDI 60–84 single-note hooks or load Signal Steps; transpose the original "
              "motif freely.");

    // Raises steps 1, 5, 9 and 13 instead of the first of each four. Some of them are rests, such
    // as step 5 of Organ Answer, and the raised velocity is expected there as well.
    const std::vector<float> offbeat = beatVelocities(1, 0.95f, 0.72f);
    EXPECT_EQ(pack.sequences.front(), expectedSequence("organ-answer", "Organ Answer", 122, 0.52f, std::nullopt,
                                                       offbeat, {_, 0, _, 7, 0, _, 3, _, _, 0, _, 10, 7, _, 3, _}));
    EXPECT_EQ(pack.sequences.back(), expectedSequence("house-hands", "House Hands", 124, 0.42f, std::nullopt, offbeat,
                                                      {0, _, _, 7, _, 3, _, _, 0, _, 10, _, 7, _, 3, _}));
    EXPECT_EQ(pack.arps.front(),
              expectedArp("glass-rail", "Glass Rail", 0.48f, {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 2},
                          upperHalf, 0.89f, 0.69f));
}

TEST(ArchiveSpectrum, StatedFacts) {
    const SoundPack& pack = spectrum();
    // Returns both references of a sound as a pair, so one comparison covers the two. If the name
    // is missing, the lookup records a failure and the pair comes from the first sound.
    const auto refs = [&](const char* name) {
        const PackSound& s = soundNamed(pack, name);
        return std::make_pair(s.sequenceID, s.arpID);
    };
    // The expected texts are wrapped in std::string so that both sides are pairs of strings; bare
    // literals would give a pair of pointers. The pattern halo-orbit is the last one in the Motion
    // pack, another reference across packs.
    EXPECT_EQ(refs("Rain City"), std::make_pair(std::string("nolve.seq.archive.oxygen-drift"),
                                                std::string("nolve.arp.archive.halo-orbit")));
    EXPECT_EQ(refs("Northern Signal"), std::make_pair(std::string("nolve.seq.archive.runway-eight"),
                                                      std::string("nolve.arp.archive.euphoric-rise")));
    EXPECT_EQ(refs("Organ Spark"), std::make_pair(std::string("nolve.seq.archive.organ-answer"),
                                                  std::string("nolve.arp.archive.funk-skip")));
    EXPECT_EQ(refs("House Hammer"), std::make_pair(std::string("nolve.seq.archive.house-hands"),
                                                   std::string("nolve.arp.archive.glass-rail")));

    // Three chords of three notes at beats 0, 1.5 and 2.5. Notes of a chord share the same start,
    // so the phrase is ordered by beat and then by pitch.
    EXPECT_EQ(soundNamed(pack, "House Hammer").phrase, (std::vector<PreviewNote>{{48, 0, 0.46f, 0.8f},
                                                                                 {51, 0, 0.46f, 0.8f},
                                                                                 {55, 0, 0.46f, 0.8f},
                                                                                 {53, 1.5f, 0.46f, 0.8f},
                                                                                 {56, 1.5f, 0.46f, 0.8f},
                                                                                 {60, 1.5f, 0.46f, 0.8f},
                                                                                 {55, 2.5f, 0.46f, 0.8f},
                                                                                 {58, 2.5f, 0.46f, 0.8f},
                                                                                 {62, 2.5f, 0.46f, 0.8f}}));
    EXPECT_EQ(soundNamed(pack, "Rain City").phrase, (std::vector<PreviewNote>{{48, 0, 2.8f, 0.8f},
                                                                              {51, 0, 2.8f, 0.8f},
                                                                              {55, 0, 2.8f, 0.8f},
                                                                              {53, 3, 2.4f, 0.8f},
                                                                              {56, 3, 2.4f, 0.8f},
                                                                              {60, 3, 2.4f, 0.8f}}));
    EXPECT_EQ(
        soundNamed(pack, "Organ Spark").phrase,
        halfBeatNotes({48, 48, 55, 48, 51, 55, 48, 58}, 0.3f, {0.9f, 0.72f, 0.72f, 0.72f, 0.9f, 0.72f, 0.72f, 0.72f}));
    EXPECT_EQ(soundNamed(pack, "Northern Signal").phrase.front(), PreviewNote(60, 0, 0.17f, 0.9f));

    const Patch& rain = soundNamed(pack, "Rain City").preset.patch;
    // Parameters hold floats, so an enumerator is cast before it is compared. Reordering either
    // enum would change the number stored in a patch.
    EXPECT_EQ(rain[P::mod3Source], float(ModSource::polyPressure));
    EXPECT_EQ(rain[P::mod4Destination], float(ModDestination::pitch));
    EXPECT_EQ(rain[P::mod4Amount], 0.085f);

    const SequencePattern& answer = sequenceNamed(pack, "Organ Answer");
    EXPECT_EQ(answer.steps[0], SequenceStep::plain(std::nullopt, 0.72f, 0.52f));
    EXPECT_EQ(answer.steps[1], SequenceStep::plain(0, 0.95f, 0.52f));
    for (std::size_t i : {1, 5, 9, 13}) EXPECT_EQ(sequenceNamed(pack, "House Hands").steps[i].velocity, 0.95f) << i;
    EXPECT_EQ(sequenceNamed(pack, "House Hands").steps[0].velocity, 0.72f);

    const ArpPattern& rail = arpNamed(pack, "Glass Rail");
    EXPECT_EQ(rail.steps[8], (ArpStep{0, 1, 0.89f, 0.48f, true}));
    for (const ArpStep& step : rail.steps) EXPECT_TRUE(step.enabled);
}

TEST(ArchiveSpectrum, OrganSparkCarriesTheDrawbarTable) {
    const Patch& organ = soundNamed(spectrum(), "Organ Spark").preset.patch;
    // expectedPatch writes parameters and no wavetable, so the table is attached afterwards. The
    // lambda lets the finished patch be built inside the comparison.
    EXPECT_EQ(organ, [] {
        Patch p = expectedPatch(spectrumBase, "Organ Spark", "HOUSE ORGAN", 122,
                                {{P::osc1Mode, 1},
                                 {P::osc1TableA, 4},
                                 {P::osc1TableB, 4},
                                 {P::osc1Position, 0.55f},
                                 {P::osc1Level, 0.82f},
                                 {P::osc2Wave, 3},
                                 {P::osc2Coarse, -12},
                                 {P::osc2Level, 0.12f},
                                 {P::filterType, 2},
                                 {P::cutoff, 7000},
                                 {P::ampAttack, 0.002f},
                                 {P::ampDecay, 0.16f},
                                 {P::ampSustain, 0.78f},
                                 {P::ampRelease, 0.07f},
                                 {P::drive, 0.1f}});
        p.importedWavetable = IconicCompletion::archiveDrawbars();
        return p;
    }());

    const Wavetable& table = IconicCompletion::archiveDrawbars();
    EXPECT_EQ(&table, &IconicCompletion::archiveDrawbars());  // built once
    // Stops the test before the optional is dereferenced below. The ASSERTs on the frame count and
    // frame sizes guard the later indexing in the same way.
    ASSERT_TRUE(organ.importedWavetable.has_value());
    EXPECT_EQ(*organ.importedWavetable, table);
    EXPECT_EQ(table.name, "Archive Drawbars");
    EXPECT_EQ(table.id.text(), "9BC025A0-E326-4EA1-934E-F6BFF00D0A01");
    EXPECT_TRUE(table.isValid());
    ASSERT_EQ(table.frames.size(), 8u);

    // Largest absolute sample of a frame, so a negative peak counts as much as a positive one. An
    // empty frame would give 0.
    const auto peak = [](const std::vector<float>& frame) {
        float out = 0.0f;
        for (float v : frame) out = std::max(out, std::fabs(v));
        return out;
    };
    const std::vector<float>& soft = table.frames[0];
    const std::vector<float>& bright = table.frames[7];
    ASSERT_EQ(soft.size(), 1024u);
    ASSERT_EQ(bright.size(), 1024u);
    EXPECT_EQ(soft[0], 0.0f);
    // Indices 256 and 768 lie a quarter and three quarters of the way through the 1024 samples.
    // The values there are equal and opposite, as in a wave that is odd about its start.
    EXPECT_NEAR(soft[256], 0.3311f, 1e-4f);
    EXPECT_NEAR(soft[768], -0.3311f, 1e-4f);
    EXPECT_NEAR(peak(soft), 0.6664f, 1e-4f);
    // Smaller than the 0.3311 at the same index of the soft frame although the peak is higher. One
    // sample therefore says little about loudness, which is why the loop below compares peaks.
    EXPECT_NEAR(bright[256], 0.2956f, 1e-4f);
    EXPECT_NEAR(peak(bright), 0.8057f, 1e-4f);
    // The brighter frames only add upper harmonics: each frame is louder than the one before.
    for (std::size_t f = 1; f < 8; ++f) EXPECT_GT(peak(table.frames[f]), peak(table.frames[f - 1])) << f;
}

// Pins every sample of the organ's table, taken from the code before its building was optimised.
TEST(ArchiveSpectrum, DrawbarFramesMatchTheirFingerprint) {
    uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the samples' bits
    for (const std::vector<float>& frame : IconicCompletion::archiveDrawbars().frames) {
        for (const float x : frame) {
            // Hashes the bit pattern and not the value, so even a change in the last bit, or 0.0
            // turning into -0.0, alters the result. A rewrite of the table's arithmetic that
            // rounds differently will fail here.
            uint32_t bits = std::bit_cast<uint32_t>(x);
            // Takes the lowest byte first by shifting, so the result doesn't depend on the byte
            // order of the machine.
            for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
                // FNV-1a mixes the byte in before it multiplies; swapping the two steps gives a
                // different hash. The product wraps modulo 2^64, which is well defined for
                // unsigned integers.
                hash ^= bits & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
    }
    // Frame boundaries do not enter the hash: the same samples split differently would give the
    // same number. The drawbar test covers the frame count and the size of the first and last
    // frames.
    EXPECT_EQ(hash, 0x31978ab98ba5c6bull) << "the table's samples changed";
}

TEST(ArchiveSpectrum, OrganSparkKeepsItsTableThroughJson) {
    const Patch& organ = soundNamed(spectrum(), "Organ Spark").preset.patch;
    const Patch back = Patch::fromJsonText(organ.toJsonText());
    ASSERT_TRUE(back.importedWavetable.has_value());
    // Compared before validated() is called, so the table has to survive the text form by itself,
    // with no help from validation.
    EXPECT_EQ(*back.importedWavetable, IconicCompletion::archiveDrawbars());  // every sample, name and id
    // Validation is applied to the parsed copy alone, so the round trip passes when that result
    // equals the patch as the pack holds it.
    EXPECT_EQ(back.validated(), organ);
}

// --- Signal Archive ---

TEST(ArchivePilot, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = pilot();
    const PackSound& motor = pack.sounds.front();
    // The pilot base also brings delaySync 1 and delayDivision 3, which are expected here without
    // being listed. The sound adds the echo's mix and feedback.
    EXPECT_EQ(
        motor.preset.patch,
        expectedPatch(
            pilotBase, "Midnight Motor", "DISCO BASS", 120,
            {{P::master, 0.65f},        {P::polyphony, 1},      {P::osc1Wave, 0},          {P::osc1Level, 0.7f},
             {P::osc2Wave, 1},          {P::osc2Width, 0.48f},  {P::osc2Level, 0.3f},      {P::filterType, 0},
             {P::cutoff, 1100},         {P::resonance, 0.16f},  {P::filterEnvelope, 1.4f}, {P::filterDecay, 0.15f},
             {P::filterSustain, 0.08f}, {P::ampAttack, 0.003f}, {P::ampDecay, 0.18f},      {P::ampSustain, 0.52f},
             {P::ampRelease, 0.07f},    {P::drive, 0.12f},      {P::delayMix, 0.11f},      {P::delayFeedback, 0.16f}}));
    EXPECT_EQ(motor.bpm, 120.0f);
    EXPECT_EQ(motor.root, 36);
    EXPECT_EQ(motor.phrase, halfBeatNotes({36, 36, 36, 43, 36, 36, 39, 43}, 0.28f,
                                          {0.88f, 0.7f, 0.7f, 0.7f, 0.88f, 0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(motor.summary, "A focused modular-style pulse with a dry low end and a small stereo echo.");
    EXPECT_EQ(motor.playingTip, "Play MIDI 36–48. Keep notes clipped; the pulse should stay clear beneath a kick.");

    const PackSound& tiny = pack.sounds.back();
    EXPECT_EQ(tiny.id(), "nolve.sound.archive.tiny-signals");
    EXPECT_EQ(tiny.preset.tags,
              (std::vector<std::string>{"signal archive", "electronic pluck", "iconic pilot", "audition"}));
    // delayDivision 3 repeats the base value, so that entry changes nothing in the result. Master
    // 0.48 and polyphony 8 come from the base.
    EXPECT_EQ(tiny.preset.patch, expectedPatch(pilotBase, "Tiny Signals", "ELECTRONIC PLUCK", 108,
                                               {{P::osc1Wave, 3},
                                                {P::osc1Level, 0.68f},
                                                {P::osc2Wave, 1},
                                                {P::osc2Width, 0.46f},
                                                {P::osc2Coarse, 12},
                                                {P::osc2Level, 0.1f},
                                                {P::filterType, 2},
                                                {P::cutoff, 3500},
                                                {P::resonance, 0.08f},
                                                {P::ampAttack, 0.002f},
                                                {P::ampDecay, 0.12f},
                                                {P::ampSustain, 0},
                                                {P::ampRelease, 0.09f},
                                                {P::delayMix, 0.29f},
                                                {P::delayDivision, 3},
                                                {P::delayFeedback, 0.37f},
                                                {P::roomMix, 0.08f}}));
    EXPECT_EQ(tiny.sequenceID, "nolve.seq.archive.signal-steps");
    EXPECT_EQ(tiny.arpID, "nolve.arp.archive.night-window");
    EXPECT_EQ(tiny.phrase, halfBeatNotes({60, 67, 72, 67, 63, 70, 75, 70}, 0.13f,
                                         {0.88f, 0.7f, 0.7f, 0.7f, 0.88f, 0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(tiny.playingTip, "Play MIDI 60–84. Short taps leave room for the synced echoes.");

    const std::vector<float> onTheBeat = beatVelocities(0, 0.94f, 0.68f);
    // This pack states its length of 16, where the other two leave it empty, so an empty length
    // here would be a mismatch.
    EXPECT_EQ(pack.sequences.front(), expectedSequence("motor-eight", "Motor Eight", 120, 0.42f, 16, onTheBeat,
                                                       {0, 0, 0, 7, 0, 0, 3, 7, 0, 0, 0, 10, 0, 3, 7, 0}));
    // Spectrum sounds such as Glass Electric and Neon Playground point to this sequence too, so a
    // change to it reaches beyond this pack.
    EXPECT_EQ(pack.sequences.back(), expectedSequence("signal-steps", "Signal Steps", 108, 0.28f, 16, onTheBeat,
                                                      {0, _, 7, 12, _, 7, 3, _, 0, _, 10, 15, _, 10, 7, _}));

    // Has its own octave table, which switches every four steps: up for 4 to 7, back down for 8 to
    // 11, then up again. The usual upper-half table would put steps 8 to 11 an octave too high.
    EXPECT_EQ(pack.arps.front(),
              expectedArp("disco-ladder", "Disco Ladder", 0.49f, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1},
                          {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, 0.96f, 0.7f));
    EXPECT_EQ(pack.arps.back(), expectedArp("night-window", "Night Window", 0.74f,
                                            {0, _, _, 1, _, _, 2, _, 0, _, _, 2, _, 1, _, _}, noOctaves, 0.96f, 0.7f));
}

TEST(ArchivePilot, StatedFacts) {
    const SoundPack& pack = pilot();
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        SCOPED_TRACE(p.name);
        // Two sounds write their own master; the others keep the base 0.48. A new sound with its
        // own level needs another case here.
        const float master = p.name == "Midnight Motor" ? 0.65f : p.name == "Runway Relay" ? 0.58f : 0.48f;
        EXPECT_EQ(p[P::master], master);
        // These three keep the base polyphony of 8, and the remaining sounds are expected to be
        // monophonic.
        const bool poly = p.name == "Skyline Brass" || p.name == "Warehouse Siren" || p.name == "Tiny Signals";
        EXPECT_EQ(p[P::polyphony], poly ? 8.0f : 1.0f);
        EXPECT_EQ(p[P::spread], 0.2f);
    }
    EXPECT_EQ(soundNamed(pack, "Runway Relay").preset.patch[P::mod2Amount], 0.52f);

    const std::vector<PreviewNote>& relay = soundNamed(pack, "Runway Relay").phrase;
    // Ends the test on a wrong size, because the loop and the checks after it index up to 15.
    ASSERT_EQ(relay.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        // Sixteen notes a quarter beat apart, the last at 3.75. Multiples of 0.25 are exact in a
        // float, so the comparison needs no tolerance.
        EXPECT_EQ(relay[i].beat, float(i) * 0.25f);
        EXPECT_EQ(relay[i].duration, 0.16f);
        EXPECT_EQ(relay[i].velocity, i % 4 == 0 ? 0.88f : 0.7f);
    }
    EXPECT_EQ(relay[0].note, 48);
    EXPECT_EQ(relay[3].note, 60);
    EXPECT_EQ(relay[15].note, 51);
    EXPECT_EQ(soundNamed(pack, "Skyline Brass").phrase, (std::vector<PreviewNote>{{48, 0, 1.6f, 0.8f},
                                                                                  {51, 0, 1.6f, 0.8f},
                                                                                  {55, 0, 1.6f, 0.8f},
                                                                                  {48, 2, 1.6f, 0.8f},
                                                                                  {51, 2, 1.6f, 0.8f},
                                                                                  {55, 2, 1.6f, 0.8f}}));
    EXPECT_EQ(soundNamed(pack, "Funk Lantern").phrase, (std::vector<PreviewNote>{{36, 0, 0.45f, 0.8f},
                                                                                 {43, 0.75f, 0.22f, 0.8f},
                                                                                 {46, 1.25f, 0.3f, 0.8f},
                                                                                 {36, 2, 0.5f, 0.8f},
                                                                                 {39, 2.75f, 0.22f, 0.8f},
                                                                                 {43, 3.25f, 0.3f, 0.8f}}));
    EXPECT_EQ(soundNamed(pack, "Reese Current").phrase,
              (std::vector<PreviewNote>{{36, 0, 1.2f, 0.8f}, {39, 1.5f, 0.9f, 0.8f}, {43, 2.75f, 1.1f, 0.8f}}));

    // Takes a pointer to member, so one loop serves both the sequence and the arpeggio references.
    // Names come out in pack order, which means the expected lists below depend on the order of
    // the sounds.
    const auto sharing = [&](auto field, const std::string& id) {
        std::vector<std::string> out;
        for (const PackSound& s : pack.sounds) {
            if (s.*field == id) out.push_back(s.preset.patch.name);
        }
        return out;
    };
    EXPECT_EQ(sharing(&PackSound::arpID, "nolve.arp.archive.city-motion"),
              (std::vector<std::string>{"Runway Relay", "Clockwork Low", "Warehouse Siren"}));
    EXPECT_EQ(sharing(&PackSound::sequenceID, "nolve.seq.archive.neon-march"),
              (std::vector<std::string>{"Skyline Brass", "Clockwork Low"}));

    for (const SequenceStep& step : sequenceNamed(pack, "Motor Eight").steps) EXPECT_TRUE(step.enabled);
    const SequencePattern& reese = sequenceNamed(pack, "Reese Drift");
    for (std::size_t i = 0; i < 16; ++i) {
        // The second note comes at step 6, not step 4, so this rhythm can't be written as every
        // fourth step. The gate of 1 is expected on the rests as well.
        EXPECT_EQ(reese.steps[i].enabled, i == 0 || i == 6 || i == 8 || i == 12) << i;
        EXPECT_EQ(reese.steps[i].gate, 1.0f);
    }

    const ArpPattern& ladder = arpNamed(pack, "Disco Ladder");
    // Steps 4 and 8 share note, velocity and gate and differ in the octave alone, which shows the
    // octave going up and coming back down.
    EXPECT_EQ(ladder.steps[4], (ArpStep{0, 1, 0.96f, 0.49f, true}));
    EXPECT_EQ(ladder.steps[8], (ArpStep{0, 0, 0.96f, 0.49f, true}));
    EXPECT_EQ(ladder.steps[12].octave, 1);
    EXPECT_EQ(arpNamed(pack, "Night Window").steps[1], (ArpStep{0, 0, 0.7f, 0.74f, false}));
    for (const ArpPattern& a : pack.arps) {
        // Disco Ladder is the one pattern allowed to change octave. The inner loop holds every
        // other pattern of the pack to octave 0, on rests too.
        if (a.name == "Disco Ladder") continue;
        for (const ArpStep& step : a.steps) EXPECT_EQ(step.octave, 0) << a.name;
    }
}

}  // namespace
}  // namespace nolve
