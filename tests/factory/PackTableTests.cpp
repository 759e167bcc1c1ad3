// Every factory pack, one row each: its description, counts and first sound, the recipe's ids,
// categories and tags, references that resolve, and records that pass their own validation.
// The packs' own tables and stated facts are checked beside each pack.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {
namespace {

using P = Parameter;
using PackGetter = const SoundPack& (*)();

// One row states what a pack should hold, and each parameterized test below reads its own part of
// it. Rows are filled by position, so the order of the fields matters: a new field belongs at the
// end with a default value, or all the existing rows must change with it.
struct PackRow {
    const char* label;
    // A function pointer, not the pack itself, so filling the table builds no pack. A test obtains
    // the pack by calling row.pack().
    PackGetter pack;
    // The segment after the kind in the pack's ids: "dub" gives "nolve.sound.dub.",
    // "nolve.seq.dub." and "nolve.arp.dub.". It need not be unique, as the three archive rows
    // share "archive", and it may hold a hyphen, as in "living-materials".
    std::string code;
    std::string id;
    std::string name;
    std::string genre;
    std::string summary;
    // The part of a sound's category before " · ". It is given separately because it can differ
    // from the pack's name: Drums & Percussion uses "PERC", and Concrete uses "TECHNO".
    std::string categoryPrefix;
    // The tag that must come first in each sound of the pack. It cannot be derived from the
    // prefix: the KEYS, PERC, ORCHESTRAL and VOICE rows all expect "instrument", and the MATERIALS
    // row expects "modal".
    std::string tag;
    std::size_t sounds, sequences, arps;
    // This and the other "first" fields describe pack.sounds.front(), so moving another sound to
    // the front of a pack means updating all of them.
    std::string firstSoundID;
    std::string firstCategory;
    // The complete tag list of the first sound, compared in order and with repeats: the
    // KeysAndMallets row lists "electric piano" twice.
    std::vector<std::string> firstTags;
    // The sequence that the first sound refers to, which is not necessarily the first entry in the
    // pack's own list of sequences. firstArpID works the same way.
    std::string firstSequenceID;
    std::string firstArpID;
    // Expected in all sounds of the pack, not just the first one. EchoChamber is the row that sets
    // it to 1; the others keep or write 0.
    float macroProfile = 0.0f;
    // The category of the pack's sequences and arpeggio patterns; empty: the upper-cased name.
    std::string patternCategory = {};
    // Whether the pack's sequences carry an explicit length. The check is for all or none: with
    // false, a single sequence that has a length fails the test.
    bool sequencesHaveLength = true;
    // The packs whose patterns a sound may name; empty: only its own.
    std::vector<PackGetter> sharedPatterns = {};
    // Patterns of the pack that no sound plays.
    std::set<std::string> unplayed = {};
    // Every patch plays the modal voice (livingMaterialsVersion 1); in other packs none does.
    bool livingMaterials = false;
};

// GoogleTest finds this overload through the type's namespace and uses it when it prints the
// parameter of a test. Without it, a failure would show the raw bytes of the row in place of its
// label.
void PrintTo(const PackRow& row, std::ostream* os) { *os << row.label; }

// The archive rows copy this list when packRows() first runs, so it has to be initialized by then.
// It must name all three packs, because a row that sets sharedPatterns looks up patterns in the
// listed packs and nowhere else, its own pack included.
const std::vector<PackGetter> archivePacks{&IconicPilot::pack, &IconicArticulation::pack, &IconicCompletion::pack};

// Shared by the parameterized tests and the catalogue test at the end, so both work from the same
// rows. The table is built on the first call and the reference stays valid for the rest of the
// run.
const std::vector<PackRow>& packRows() {
    // Values are matched to fields by position and cannot be skipped. To reach unplayed, the
    // Cinema row therefore writes out the defaults before it: 0.0f, "", true and {}. Rows that end
    // early take the defaults for what is left, as KeysAndMallets does after its firstArpID.
    static const std::vector<PackRow> rows{
        {"EchoChamber",
         &FactorySoundPacks::echoChamber,
         "dub",
         "nolve.pack.echo-chamber",
         "Echo Chamber",
         "Dub",
         "Round bass, offbeat chords and echoes with room to breathe. Explore at 68–82 BPM.",
         "DUB",
         "dub",
         6,
         4,
         2,
         "nolve.sound.dub.foundation",
         "DUB · SUB BASS",
         {"dub", "sub bass", "pilot"},
         "nolve.seq.dub.foundation-step",
         "nolve.arp.dub.yard-space",
         1.0f,
         "ECHO CHAMBER"},
        {"KeysAndMallets",
         &FactorySoundPacks::keysAndMallets,
         "keys",
         "nolve.pack.keys-and-mallets",
         "Keys & Mallets",
         "Instruments",
         "Electric pianos, organs, clav and tuned percussion that answer to velocity. Play 60–84.",
         "KEYS",
         "instrument",
         12,
         6,
         3,
         "nolve.sound.keys.velvet-tines",
         "KEYS · ELECTRIC PIANO",
         {"instrument", "electric piano", "keys", "electric piano", "calm", "velocity"},
         "nolve.seq.keys.tine-walk",
         "nolve.arp.keys.tine-spread"},
        {"DrumsAndPercussion",
         &FactorySoundPacks::drumsAndPercussion,
         "drums",
         "nolve.pack.drums-and-percussion",
         "Drums & Percussion",
         "Instruments",
         "Kicks, snares, hats and metal from pitch envelopes and noise. One sound per track; tune by root.",
         "PERC",
         "instrument",
         12,
         6,
         3,
         "nolve.sound.drums.boom-808",
         "PERC · 808 KICK",
         {"instrument", "808 kick", "drum", "kick", "808", "driving"},
         "nolve.seq.drums.trap-hats",
         "nolve.arp.drums.tom-tumble"},
        {"Concrete",
         &FactorySoundPacks::concrete,
         "concrete",
         "nolve.pack.concrete",
         "Concrete",
         "Techno & House",
         "Rumbling subs, organ bass, piano and Detroit stabs, hoovers and sweeps. Explore at 120–135 BPM.",
         "TECHNO",
         "techno",
         12,
         6,
         3,
         "nolve.sound.concrete.rumble-sub",
         "TECHNO · SUB BASS",
         {"techno", "sub bass", "bass", "sub", "driving"},
         "nolve.seq.concrete.rumble",
         "nolve.arp.concrete.loop-eights"},
        {"Bitfield",
         &FactorySoundPacks::bitfield,
         "bit",
         "nolve.pack.bitfield",
         "Bitfield",
         "Chiptune",
         "Pulse widths, triangle bass, noise drums and arpeggiated chords. Explore at 140–180 BPM.",
         "CHIPTUNE",
         "chiptune",
         12,
         6,
         3,
         "nolve.sound.bit.square-lead",
         "CHIPTUNE · 50% PULSE",
         {"chiptune", "50% pulse", "lead", "square", "driving"},
         "nolve.seq.bit.stage-one",
         "nolve.arp.bit.chip-octave"},
        {"Breakline",
         &FactorySoundPacks::breakline,
         "break",
         "nolve.pack.breakline",
         "Breakline",
         "Drum & Bass and Dubstep",
         "Reese, wobble, neuro growl and liquid pads. Explore at 170–176 BPM, or 140 for half time.",
         "BASS MUSIC",
         "bass music",
         12,
         6,
         3,
         "nolve.sound.break.reese",
         "BASS MUSIC · REESE BASS",
         {"bass music", "reese bass", "bass", "reese", "driving", "unison"},
         "nolve.seq.break.roller",
         "nolve.arp.break.roller-arp"},
        {"BerlinDawn",
         &FactorySoundPacks::berlinDawn,
         "berlin",
         "nolve.pack.berlin-dawn",
         "Berlin Dawn",
         "Berlin School",
         "Sequencer basses and plucks, long resonant pads and tape choirs. Explore at 100–130 BPM with odd lengths.",
         "BERLIN SCHOOL",
         "berlin school",
         12,
         6,
         3,
         "nolve.sound.berlin.modular-seq",
         "BERLIN SCHOOL · SEQUENCE PLUCK",
         {"berlin school", "sequence pluck", "bass", "sequence", "driving"},
         "nolve.seq.berlin.berlin-sixteen",
         "nolve.arp.berlin.sequence-up"},
        {"Cinema",
         &FactorySoundPacks::cinemaPack,
         "cinema",
         "nolve.pack.cinema",
         "Cinema",
         "Cinematic",
         "Braams, risers, impacts, drones and ostinato plucks for scoring. Explore at 60–100 BPM.",
         "CINEMATIC",
         "cinematic",
         12,
         6,
         3,
         "nolve.sound.cinema.braam",
         "CINEMATIC · BRAAM",
         {"cinematic", "braam", "brass", "braam", "driving", "unison"},
         "nolve.seq.cinema.trailer-hits",
         "nolve.arp.cinema.trailer-rise",
         0.0f,
         "",
         true,
         {},
         {"nolve.seq.cinema.ticking"}},
        {"OrganicOrbit",
         &FactorySoundPacks::organicOrbit,
         "orbit",
         "nolve.pack.organic-orbit",
         "Organic Orbit",
         "Psychill",
         "Round basses, glassy plucks, breathing drones and watery echoes. Explore at 90–110 BPM.",
         "PSYCHILL",
         "psychill",
         12,
         6,
         3,
         "nolve.sound.orbit.orbit-bass",
         "PSYCHILL · ROUND BASS",
         {"psychill", "round bass", "bass", "mid"},
         "nolve.seq.orbit.orbit-roll",
         "nolve.arp.orbit.orbit-spread"},
        {"PrismaticMind",
         &FactorySoundPacks::prismaticMind,
         "psy",
         "nolve.pack.prismatic-mind",
         "Prismatic Mind",
         "Psychedelic",
         "Rolling low end, resonant motion and bright fragments. Explore at 138–145 BPM.",
         "PSYCHEDELIC",
         "psychedelic",
         6,
         4,
         2,
         "nolve.sound.psy.spore-drive",
         "PSYCHEDELIC · ROLLING BASS",
         {"psychedelic", "rolling bass", "pilot"},
         "nolve.seq.psy.spore-roll",
         "nolve.arp.psy.prism-lattice"},
        {"StringsBrassWinds",
         &FactorySoundPacks::stringsBrassWinds,
         "orch",
         "nolve.pack.strings-brass-winds",
         "Strings, Brass & Winds",
         "Instruments",
         "Sections and soloists built from unison, formants and breath pressure. Play 48–84.",
         "ORCHESTRAL",
         "instrument",
         12,
         6,
         3,
         "nolve.sound.orch.velour-section",
         "ORCHESTRAL · STRING ENSEMBLE",
         {"instrument", "string ensemble", "chorus", "strings", "ensemble", "calm", "unison"},
         "nolve.seq.orch.ostinato",
         "nolve.arp.orch.bowed-rise",
         0.0f,
         "",
         true,
         {},
         {"nolve.seq.orch.section-stabs"}},
        {"VoiceAndChoir",
         &FactorySoundPacks::voiceAndChoir,
         "voice",
         "nolve.pack.voice-and-choir",
         "Voice & Choir",
         "Instruments",
         "Formant wavetables, unison and moving vowels: choirs, vowel leads and breath. Play 48–72.",
         "VOICE",
         "instrument",
         12,
         6,
         3,
         "nolve.sound.voice.aether-choir",
         "VOICE · CHOIR",
         {"instrument", "choir", "chorus", "choir", "calm", "wavetable", "unison"},
         "nolve.seq.voice.choral-walk",
         "nolve.arp.voice.choral-rise"},
        {"LiquidCircuit",
         &FactorySoundPacks::liquidCircuit,
         "acid",
         "nolve.pack.liquid-circuit",
         "Liquid Circuit",
         "Acid",
         "Resonant ladder lines with slides and accents. Explore at 125–135 BPM.",
         "ACID",
         "acid",
         12,
         6,
         3,
         "nolve.sound.acid.squelch",
         "ACID · ACID BASS",
         {"acid", "acid bass", "bass", "driving", "velocity"},
         "nolve.seq.acid.acid-line-a",
         "nolve.arp.acid.three-oh-three"},
        {"LivingMaterials",
         &FactorySoundPacks::livingMaterials,
         "living-materials",
         "nolve.pack.living-materials",
         "Living Materials",
         "Modal instruments",
         "Strike or sustain six resonant modes. Material, Attack, Motion and Space shape the body.",
         "MATERIALS",
         "modal",
         4,
         1,
         1,
         "nolve.sound.living-materials.warm-cedar",
         "MATERIALS · KEYS",
         {"modal", "keys"},
         "nolve.seq.living-materials.body-study",
         "nolve.arp.living-materials.resonance",
         0.0f,
         "",
         true,
         {},
         {},
         true},
        {"LowTheory",
         &FactorySoundPacks::lowTheory,
         "low",
         "nolve.pack.low-theory",
         "Low Theory",
         "Hip-hop & Lofi",
         "Sliding 808s, dusty keys, bells and half-time space. Explore at 70–95 BPM, or 140 half time.",
         "HIP-HOP",
         "hip-hop",
         12,
         6,
         3,
         "nolve.sound.low.glide-808",
         "HIP-HOP · 808 BASS",
         {"hip-hop", "808 bass", "bass", "808", "driving"},
         "nolve.seq.low.slide-eight",
         "nolve.arp.low.trap-triplet"},
        {"NeonGrid",
         &FactorySoundPacks::neonGrid,
         "neon",
         "nolve.pack.neon-grid",
         "Neon Grid",
         "Synthwave",
         "Octave basses, unison brass, gated pads and crystal bells. Explore at 84–118 BPM.",
         "SYNTHWAVE",
         "synthwave",
         12,
         6,
         3,
         "nolve.sound.neon.chrome-bass",
         "SYNTHWAVE · OCTAVE BASS",
         {"synthwave", "octave bass", "bass", "driving"},
         "nolve.seq.neon.night-runner",
         "nolve.arp.neon.octave-drive"},
        // The three Signal Archive packs share one id space and one pattern category.
        {"SignalArchive",
         &IconicPilot::pack,
         "archive",
         "nolve.pack.signal-archive",
         "Signal Archive",
         "1970s–2000s",
         "Eight research-led sound families, from modular pulses to small electronic signals.",
         "SIGNAL ARCHIVE",
         "signal archive",
         8,
         6,
         4,
         "nolve.sound.archive.midnight-motor",
         "SIGNAL ARCHIVE · DISCO BASS",
         {"signal archive", "disco bass", "iconic pilot", "audition"},
         "nolve.seq.archive.motor-eight",
         "nolve.arp.archive.disco-ladder",
         0.0f,
         "SIGNAL ARCHIVE",
         true,
         archivePacks},
        {"SignalArchiveMotion",
         &IconicArticulation::pack,
         "archive",
         "nolve.pack.signal-archive-articulation",
         "Signal Archive: Motion",
         "1970s–2000s",
         "Four expressive sound families with acid articulation, ensemble strings, trance unison and electro motion.",
         "SIGNAL ARCHIVE",
         "signal archive",
         4,
         4,
         3,
         "nolve.sound.archive.silver-squelch",
         "SIGNAL ARCHIVE · ACID BASS",
         {"signal archive", "acid bass", "articulation", "audition"},
         "nolve.seq.archive.acid-lantern",
         "nolve.arp.archive.acid-spiral",
         0.0f,
         "SIGNAL ARCHIVE",
         false,
         archivePacks},
        {"SignalArchiveSpectrum",
         &IconicCompletion::pack,
         "archive",
         "nolve.pack.signal-archive-spectrum",
         "Signal Archive: Spectrum",
         "1980s–2000s",
         "Six original FM, modelled piano, harmonic organ and expressive analog candidates.",
         "SIGNAL ARCHIVE",
         "signal archive",
         6,
         2,
         1,
         "nolve.sound.archive.glass-electric",
         "SIGNAL ARCHIVE · FM KEYS",
         {"signal archive", "fm keys", "audition"},
         "nolve.seq.archive.signal-steps",
         "nolve.arp.archive.glass-rail",
         0.0f,
         "SIGNAL ARCHIVE",
         false,
         archivePacks},
    };
    return rows;
}

// Gives the packs in which a row's references are looked up. An empty list means the row's own
// pack alone; a filled list replaces that default and does not add to it, so it has to include the
// row's own pack.
std::vector<PackGetter> patternPacks(const PackRow& row) {
    return row.sharedPatterns.empty() ? std::vector<PackGetter>{row.pack} : row.sharedPatterns;
}

// The fixture keeps no state. It only ties the TEST_P bodies to a PackRow, which each of them
// reads through GetParam().
class PackTable : public ::testing::TestWithParam<PackRow> {};

TEST_P(PackTable, DescriptionCountsAndFirstSound) {
    const PackRow& row = GetParam();
    const SoundPack& pack = row.pack();
    // Compares addresses, not contents: two calls of the getter must return the same object. A
    // getter that built a new pack on each call would fail here even if the contents were equal.
    EXPECT_EQ(&pack, &row.pack()) << "built once";
    EXPECT_EQ(pack.id, row.id);
    EXPECT_EQ(pack.name, row.name);
    EXPECT_EQ(pack.genre, row.genre);
    EXPECT_EQ(pack.summary, row.summary);
    // ASSERT and not EXPECT, because front() below is undefined on an empty vector. All rows
    // expect at least four sounds, so passing this check also proves the pack is not empty.
    ASSERT_EQ(pack.sounds.size(), row.sounds);
    EXPECT_EQ(pack.sequences.size(), row.sequences);
    EXPECT_EQ(pack.arps.size(), row.arps);

    // Exact values are compared for this one sound. The remaining sounds are held to the general
    // rules in EveryRecordFollowsTheRecipe.
    const PackSound& first = pack.sounds.front();
    EXPECT_EQ(first.id(), row.firstSoundID);
    EXPECT_EQ(first.preset.patch.category, row.firstCategory);
    EXPECT_EQ(first.preset.tags, row.firstTags);
    EXPECT_EQ(first.sequenceID, row.firstSequenceID);
    EXPECT_EQ(first.arpID, row.firstArpID);
}

TEST_P(PackTable, EveryRecordFollowsTheRecipe) {
    const PackRow& row = GetParam();
    const SoundPack& pack = row.pack();
    // Sequences and arpeggio patterns carry the pack's name in capitals: "Low Theory" becomes "LOW
    // THEORY". The archive rows set the category themselves, since "Signal Archive: Motion" would
    // otherwise give "SIGNAL ARCHIVE: MOTION" where the shared "SIGNAL ARCHIVE" is expected.
    const std::string patternCategory = row.patternCategory.empty() ? text::uppercased(row.name) : row.patternCategory;
    // The separator is part of head, so once the prefix check has passed, cutting off head.size()
    // bytes leaves just the sound's own part. The size counts bytes, not characters, which matters
    // because the middle dot takes two bytes in UTF-8.
    const std::string head = row.categoryPrefix + " · ";
    for (const PackSound& s : pack.sounds) {
        SCOPED_TRACE(s.id());
        const Patch& patch = s.preset.patch;
        EXPECT_EQ(s.preset.version, 1);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The closing dot makes the code a whole segment: "nolve.sound.bitter.x" would not pass
        // for the code "bit".
        EXPECT_EQ(s.id().rfind("nolve.sound." + row.code + ".", 0), 0u);
        // Must hold before the substr below, which throws std::out_of_range when head is longer
        // than the category. A failed ASSERT leaves the whole test for this pack, so later sounds
        // and the pattern checks are not reached.
        ASSERT_EQ(patch.category.rfind(head, 0), 0u) << patch.category;
        // Guards the reads of tags[0] and tags[1] that follow.
        ASSERT_GE(s.preset.tags.size(), 2u);
        EXPECT_EQ(s.preset.tags[0], row.tag);
        // The second tag repeats the category without its prefix, in lower case: "DUB · SUB BASS"
        // loses "DUB · " and gives "sub bass". Renaming a category therefore means changing this
        // tag too.
        EXPECT_EQ(s.preset.tags[1], text::lowercased(patch.category.substr(head.size())));
        for (const std::string& t : s.preset.tags) EXPECT_EQ(t, text::lowercased(t));
        // The tempo is held twice, in the patch and in the sound record, and the two must be
        // exactly equal; there is no tolerance.
        EXPECT_EQ(patch[P::bpm], s.bpm);
        EXPECT_EQ(patch[P::macroProfile], row.macroProfile);
        // Motion and the sequencer start switched off in the patch, although each sound also names
        // a sequence and an arpeggio pattern.
        EXPECT_EQ(patch[P::motionOn], 0.0f);
        EXPECT_EQ(patch[P::sequencerOn], 0.0f);
        EXPECT_EQ(patch[P::livingMaterialsVersion], row.livingMaterials ? 1.0f : 0.0f);
        // A patch must hold a value for the full set of parameters, so adding a parameter to the
        // enum also raises the size expected here.
        EXPECT_EQ(patch.values.size(), static_cast<std::size_t>(Parameter::count));
        // The patch's own steps stay at the default. A pack's note patterns live in its sequences
        // and arps, which the sounds refer to by id.
        EXPECT_EQ(patch.steps, Patch::defaultSteps());
        EXPECT_FALSE(s.phrase.empty());
    }
    // These sets are filled as the loops run: insert().second is false when the id is already
    // present, so the second of two equal ids is the one reported. They start empty for each row,
    // which makes this a check within a single pack.
    std::set<std::string> sequenceIDs, arpIDs, soundIDs;
    for (const PackSound& s : pack.sounds) EXPECT_TRUE(soundIDs.insert(s.id()).second) << s.id();
    for (const SequencePattern& q : pack.sequences) {
        EXPECT_EQ(q.id.rfind("nolve.seq." + row.code + ".", 0), 0u) << q.id;
        EXPECT_TRUE(sequenceIDs.insert(q.id).second) << q.id;
        EXPECT_EQ(q.category, patternCategory) << q.id;
        // Compares presence only; the value of the length is not looked at here.
        EXPECT_EQ(q.length.has_value(), row.sequencesHaveLength) << q.id;
        // Sixteen steps are required whatever the length says, so a sequence with a shorter length
        // still stores the full row of steps.
        EXPECT_EQ(q.steps.size(), 16u) << q.id;
    }
    for (const ArpPattern& a : pack.arps) {
        EXPECT_EQ(a.id.rfind("nolve.arp." + row.code + ".", 0), 0u) << a.id;
        EXPECT_TRUE(arpIDs.insert(a.id).second) << a.id;
        EXPECT_EQ(a.category, patternCategory) << a.id;
        EXPECT_EQ(a.steps.size(), 16u) << a.id;
    }
}

TEST_P(PackTable, ReferencesResolveAndEveryPatternIsPlayed) {
    const PackRow& row = GetParam();
    // The first two sets collect the ids that exist, the last two the ids that sounds refer to.
    // Both kinds are gathered from all packs of patternPacks(row) before anything is checked,
    // because an archive sound may name a pattern from a sister pack.
    std::set<std::string> sequenceIDs, arpIDs, namedSequences, namedArps;
    for (PackGetter get : patternPacks(row)) {
        const SoundPack& p = get();
        for (const SequencePattern& q : p.sequences) sequenceIDs.insert(q.id);
        for (const ArpPattern& a : p.arps) arpIDs.insert(a.id);
        for (const PackSound& s : p.sounds) {
            namedSequences.insert(s.sequenceID);
            namedArps.insert(s.arpID);
        }
    }
    // Only this row's sounds are checked against the pooled ids; the sister packs' sounds are
    // checked in their own rows. A set holds an id at most once, so count is 1 for a known id and
    // 0 for an unknown one.
    for (const PackSound& s : row.pack().sounds) {
        EXPECT_EQ(sequenceIDs.count(s.sequenceID), 1u) << s.id() << " -> " << s.sequenceID;
        EXPECT_EQ(arpIDs.count(s.arpID), 1u) << s.id() << " -> " << s.arpID;
    }
    // Sequences and arpeggio patterns can share one set because their ids begin differently,
    // "nolve.seq." and "nolve.arp.". A pattern counts as played if a sound in any of the pooled
    // packs names it, not just one in its own pack.
    std::set<std::string> unplayed;
    for (const SequencePattern& q : row.pack().sequences) {
        if (namedSequences.count(q.id) == 0) unplayed.insert(q.id);
    }
    for (const ArpPattern& a : row.pack().arps) {
        if (namedArps.count(a.id) == 0) unplayed.insert(a.id);
    }
    // Equality works in both directions. A pattern that loses its last sound must be added to the
    // row, and one that gains a sound must be taken out: if a Cinema sound began to use
    // "nolve.seq.cinema.ticking", this would fail until the row's list was emptied.
    EXPECT_EQ(unplayed, row.unplayed);
}

// Compares each record with the result of its own validated(). A difference means validation would
// alter the stored data, so the pack's tables must already hold values that validation leaves as
// they are.
TEST_P(PackTable, EveryRecordPassesItsValidationUnchanged) {
    const SoundPack& pack = GetParam().pack();
    for (const PackSound& s : pack.sounds) {
        SCOPED_TRACE(s.id());
        EXPECT_EQ(s.preset.patch.validated(), s.preset.patch);
        EXPECT_EQ(s.preset.validated(), s.preset);
    }
    for (const SequencePattern& q : pack.sequences) EXPECT_EQ(q.validated(), q) << q.id;
    for (const ArpPattern& a : pack.arps) EXPECT_EQ(a.validated(), a) << a.id;
}

// Runs each TEST_P once per row and uses the label as the last part of the test name, as in
// "Packs/PackTable.ReferencesResolveAndEveryPatternIsPlayed/Cinema". GoogleTest accepts only
// letters, digits and underscores there and needs the names to differ, so a new row needs a unique
// label without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Packs, PackTable, ::testing::ValuesIn(packRows()),
                         [](const ::testing::TestParamInfo<PackRow>& row) { return std::string(row.param.label); });

// The table covers the whole catalogue.
TEST(PackTable, HasARowForEveryCataloguedPack) {
    // Collected as a set, so two rows with the same pack id count once and the size comparison
    // below comes out short.
    std::set<std::string> rows;
    for (const PackRow& row : packRows()) rows.insert(row.id);
    // Finds catalogued packs that have no row and names them in the failure message.
    for (const SoundPack& pack : FactorySoundPacks::all()) EXPECT_EQ(rows.count(pack.id), 1u) << pack.id;
    // Covers the other direction: once each catalogued id has been found, equal sizes leave no
    // room for a row whose pack is not in the catalogue. With the 19 rows above, the catalogue
    // must hold 19 packs.
    EXPECT_EQ(rows.size(), FactorySoundPacks::all().size());
}

}  // namespace
}  // namespace nolve
