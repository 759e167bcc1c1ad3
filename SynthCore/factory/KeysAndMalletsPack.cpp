// Keys & Mallets: electric and reed pianos, organs, clav, harpsichord and tuned percussion that
// answer to velocity.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using P = Parameter;
using Field = StepEdit::Field;

// Builds the pack's description on the first call and hands out the same object afterwards.
// Because it sits in an unnamed namespace, the name is private to this source, and
// keysAndMallets() is its one caller. Keeping it in a function rather than in a namespace-scope
// object means it is constructed when first asked for, so it cannot be read before its own
// initialisation, even if some other global's constructor asks for the pack.
const PackSpec& keysAndMalletsSpec() {
    // Designated initialisers have to follow the order in which PackSpec declares its members, so
    // a new field must be slotted in at its declared place or the code will not compile. The short
    // code "keys" and the longer id "nolve.pack.keys-and-mallets" are separate strings, and
    // editing one does not update the other. An empty suffixTags list is written out here, so this
    // pack adds no tags through that field.
    static const PackSpec spec{
        .code = "keys",
        .name = "Keys & Mallets",
        .genre = "Instruments",
        .categoryPrefix = "KEYS",
        .summary = "Electric pianos, organs, clav and tuned percussion that answer to velocity. Play 60–84.",
        .tag = "instrument",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.keys-and-mallets",
    };
    // Returning a reference is sound because the static lives until the program shuts down. With a
    // plain local the same return would dangle as soon as the function ended.
    return spec;
}

}  // namespace

// Visible beyond this file so the tests can read the built pack against its table.
// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> keysAndMalletsSounds() {
    // Rows are positional, and neighbouring columns share a type: swapping name with category, or
    // the sequence slug with the arp slug, still compiles. Each of those two slugs must match a
    // row in sequences() or arps() below. Coarse tuning counts semitones, so 12, 19 and 24 land
    // near the second, third and fourth harmonics; Harbour drawbars stacks 0, 12 and 19, where
    // 2^(19/12) is about 2.997. The "velocity" tag appears exactly on the four sounds that route
    // ModSource::velocity, so change tag and route together. Sounds with ampSustain 0 die away
    // even under a held key.
    return {
        {"Velvet tines", "ELECTRIC PIANO", "velvet-tines", 92.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/true), false,
         {"keys", "electric piano", "calm", "velocity"}, "tine-walk", "tine-spread",
         "A sine-based tine piano with a soft bell overtone that opens with velocity.",
         "Play MIDI 48–84 chords and lines. Harder notes brighten; the wheel adds tremolo-free brightness.",
         {
             {P::master, 0.25f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.7f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 24.0f}, {P::osc2Level, 0.16f},
             {P::osc3Wave, caseValue(Waveform::triangle)}, {P::osc3Coarse, 12.0f}, {P::osc3Level, 0.1f},
             {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 1500.0f}, {P::filterEnvelope, 1.2f},
             {P::filterDecay, 0.3f}, {P::filterSustain, 0.0f}, {P::keyTrack, 0.5f}, {P::ampAttack, 0.003f},
             {P::ampDecay, 2.6f}, {P::ampSustain, 0.12f}, {P::ampRelease, 0.45f}, {P::drive, 0.1f},
             {P::mod3Source, caseValue(ModSource::velocity)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
             {P::mod3Amount, 0.38f}, {P::roomMix, 0.16f},
         }},
        {"Reed garden", "REED PIANO", "reed-garden", 96.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/false), false,
         {"keys", "electric piano", "mid", "velocity"}, "tine-walk", "comping",
         "A barking reed piano with a pulse edge and slow tremolo.",
         "Play MIDI 48–72. Dig in for bark; Edge pushes the drive further.",
         {
             {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.62f}, {P::osc2Wave, caseValue(Waveform::pulse)},
             {P::osc2Width, 0.3f}, {P::osc2Level, 0.26f}, {P::filterType, caseValue(FilterModel::ladder12)},
             {P::cutoff, 1300.0f}, {P::filterEnvelope, 0.9f}, {P::filterDecay, 0.25f}, {P::filterSustain, 0.0f},
             {P::ampAttack, 0.003f}, {P::ampDecay, 1.8f}, {P::ampSustain, 0.28f}, {P::ampRelease, 0.35f},
             {P::drive, 0.32f}, {P::mod3Source, caseValue(ModSource::velocity)},
             {P::mod3Destination, caseValue(ModDestination::cutoff)}, {P::mod3Amount, 0.4f}, {P::lfo2Rate, 5.4f},
             {P::mod4Source, caseValue(ModSource::lfo2)}, {P::mod4Destination, caseValue(ModDestination::amplitude)},
             {P::mod4Amount, 0.12f}, {P::roomMix, 0.12f},
         }},
        {"Harbour drawbars", "JAZZ ORGAN", "harbour-drawbars", 118.0f, 60,
         PackBuilder::stabPhrase(60, /*major=*/false), false,
         {"keys", "organ", "driving"}, "drawbar-comp", "comping",
         "A percussive drawbar organ with a key click and rotary-style vibrato.",
         "Play MIDI 48–84 clusters. Fast repeated notes keep the click; hold for the wobble.",
         {
             {P::master, 0.25f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.6f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.4f},
             {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, 19.0f}, {P::osc3Level, 0.3f},
             {P::cutoff, 2600.0f}, {P::filterEnvelope, 1.8f}, {P::filterAttack, 0.001f}, {P::filterDecay, 0.08f},
             {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.05f},
             {P::drive, 0.2f}, {P::lfo2Rate, 6.4f}, {P::mod3Source, caseValue(ModSource::lfo2)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.006f}, {P::roomMix, 0.1f},
         }},
        {"Nave", "PIPE ORGAN", "nave", 72.0f, 48,
         PackBuilder::padPhrase(48, /*major=*/true), false,
         {"keys", "organ", "calm", "unison"}, "nave-hymn", "tine-spread",
         "A square-wave pipe organ with a sub rank, a mixture and a long stone room.",
         "Hold MIDI 36–72 chords. Space turns the chapel into a cathedral.",
         {
             {P::master, 0.26f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.45f},
             {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.5f}, {P::osc2Coarse, -12.0f},
             {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, 24.0f},
             {P::osc3Level, 0.2f}, {P::cutoff, 3000.0f}, {P::resonance, 0.1f}, {P::ampAttack, 0.06f},
             {P::ampSustain, 1.0f}, {P::ampRelease, 0.6f}, {P::drive, 0.05f}, {P::unisonCount, 2.0f},
             {P::unisonDetune, 4.0f}, {P::unisonWidth, 0.6f}, {P::roomMix, 0.38f}, {P::roomSize, 0.88f},
         }},
        {"Rubber clav", "CLAVINET", "rubber-clav", 102.0f, 48,
         PackBuilder::pluckPhrase(48), false,
         {"keys", "clavinet", "driving", "velocity"}, "clav-funk", "comping",
         "A narrow-pulse clav with a snapping filter and key-tracked brightness.",
         "Play MIDI 36–72 staccato with rests. Velocity opens the snap; keep notes short.",
         {
             {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.18f}, {P::osc1Level, 0.7f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.18f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 2200.0f}, {P::filterEnvelope, 2.2f},
             {P::filterDecay, 0.12f}, {P::filterSustain, 0.0f}, {P::keyTrack, 0.6f}, {P::ampAttack, 0.002f},
             {P::ampDecay, 0.9f}, {P::ampSustain, 0.3f}, {P::ampRelease, 0.08f}, {P::drive, 0.34f},
             {P::mod3Source, caseValue(ModSource::velocity)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
             {P::mod3Amount, 0.45f}, {P::roomMix, 0.06f},
         }},
        {"Rosewood bars", "MARIMBA", "rosewood-bars", 104.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/true), false,
         {"mallet", "marimba", "mid", "velocity"}, "rosewood-roll", "mallet-roll",
         "Sine bars with a fourth-harmonic ping and a tiny pitch knock on attack.",
         "Play MIDI 48–84 rolls and octaves. Velocity drives the level; Space adds the hall.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.75f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 24.0f}, {P::osc2Level, 0.18f}, {P::cutoff, 4000.0f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 0.55f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.4f}, {P::auxAttack, 0.001f},
             {P::auxDecay, 0.05f}, {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.08f},
             {P::mod4Source, caseValue(ModSource::velocity)}, {P::mod4Destination, caseValue(ModDestination::amplitude)},
             {P::mod4Amount, 0.3f}, {P::roomMix, 0.18f},
         }},
        {"Thumb wire", "KALIMBA", "thumb-wire", 98.0f, 72,
         PackBuilder::brokenChordPhrase(72, /*major=*/true), false,
         {"mallet", "kalimba", "calm"}, "rosewood-roll", "mallet-roll",
         "A plucked triangle tine with a short bright plink and dotted echo.",
         "Play MIDI 60–84 patterns with repeats. The echo fills the gaps; Brightness sharpens the plink.",
         {
             {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.7f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 19.0f}, {P::osc2Level, 0.12f}, {P::cutoff, 2500.0f}, {P::filterEnvelope, 1.5f},
             {P::filterDecay, 0.06f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.9f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.5f}, {P::delayMix, 0.15f}, {P::delayDivision, 4.0f},
             {P::delayFeedback, 0.3f}, {P::roomMix, 0.14f},
         }},
        {"Silver vibes", "VIBRAPHONE", "silver-vibes", 84.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/false), false,
         {"mallet", "vibraphone", "calm"}, "tine-walk", "tine-spread",
         "A long sine bar with a motor tremolo from LFO 2.",
         "Hold MIDI 55–84 notes and chords. Motion changes nothing here; LFO 2 rate sets the motor speed.",
         {
             {P::master, 0.25f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.72f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 24.0f}, {P::osc2Level, 0.1f},
             {P::cutoff, 6000.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 3.5f}, {P::ampSustain, 0.0f},
             {P::ampRelease, 2.0f}, {P::lfo2Rate, 4.6f}, {P::mod3Source, caseValue(ModSource::lfo2)},
             {P::mod3Destination, caseValue(ModDestination::amplitude)}, {P::mod3Amount, 0.3f}, {P::roomMix, 0.3f},
         }},
        {"Paper music box", "MUSIC BOX", "paper-music-box", 80.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/true), false,
         {"mallet", "music box", "calm"}, "box-waltz", "tine-spread",
         "Tiny sine tines two octaves up with a long room.",
         "Play MIDI 72–96 single lines. Leave gaps so the room can ring.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 24.0f}, {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::triangle)},
             {P::osc3Coarse, 12.0f}, {P::osc3Level, 0.18f}, {P::cutoff, 8000.0f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 1.2f}, {P::ampSustain, 0.0f}, {P::ampRelease, 1.0f}, {P::roomMix, 0.4f},
             {P::roomSize, 0.7f},
         }},
        {"Starlit celesta", "CELESTA", "starlit-celesta", 90.0f, 72,
         PackBuilder::brokenChordPhrase(72, /*major=*/true), false,
         {"mallet", "celesta", "calm"}, "box-waltz", "mallet-roll",
         "A brighter triangle celesta with a synced echo.",
         "Play MIDI 60–96 arpeggios. The echo doubles the pattern a dotted eighth later.",
         {
             {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.55f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.4f}, {P::cutoff, 7000.0f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 1.6f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.9f}, {P::delayMix, 0.2f},
             {P::delayDivision, 4.0f}, {P::delayFeedback, 0.3f}, {P::roomMix, 0.22f},
         }},
        {"Quill", "HARPSICHORD", "quill", 108.0f, 60,
         PackBuilder::leadPhrase(60, /*major=*/false), false,
         {"keys", "harpsichord", "mid", "sync"}, "clav-funk", "mallet-roll",
         "A hard-sync plucked string with no velocity response, like a real quill.",
         "Play MIDI 48–84 ornaments. Every note is the same loudness; phrase with timing instead.",
         {
             {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)},
             {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.45f}, {P::sync, 1.0f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 3800.0f}, {P::filterEnvelope, 1.0f},
             {P::filterDecay, 0.2f}, {P::filterSustain, 0.0f}, {P::keyTrack, 0.5f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 0.9f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.15f}, {P::drive, 0.1f},
             {P::roomMix, 0.12f},
         }},
        {"Tin toy", "TOY PIANO", "tin-toy", 100.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/true), false,
         {"keys", "toy piano", "mid"}, "box-waltz", "comping",
         "A detuned toy piano with a bright inharmonic overtone and wobble.",
         "Play MIDI 60–84 simple tunes. The out-of-tune partial is intentional.",
         {
             {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.3f}, {P::osc1Level, 0.55f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 24.0f}, {P::osc2Fine, 18.0f},
             {P::osc2Level, 0.4f}, {P::cutoff, 5000.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.8f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.3f}, {P::drift, 0.1f}, {P::roomMix, 0.2f},
         }},
    };
}

namespace {

// Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
// notes of steps 0-15, per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Each row spells out sixteen steps even when its length is shorter: Box waltz loops after 12,
    // and the rests in steps 12-15 only fill the row. Notes are offsets rather than MIDI numbers,
    // which is why they can be negative; in Tine walk 0, 4, 7 and 12 outline a major chord.
    // Accents and edits address steps from zero and here land on sounding steps: in Clav funk,
    // step 2 holds a 0 with probability 0.7 and step 14 holds a 3 with two ratchets. Moving a note
    // therefore means moving its accent or edit too.
    return {
        {"tine-walk", "Tine walk", 92.0f, 0.1f, 1, 16, 0.8f, std::nullopt,
         {0, rest, 4, 7, rest, 12, rest, 7, rest, 4, rest, 0, -5, rest, -1, rest},
         {}},
        {"rosewood-roll", "Rosewood roll", 104.0f, 0.0f, 1, 16, 0.45f, std::set<int64_t>{0, 4, 8, 12},
         {0, 2, 4, 7, 9, 7, 4, 2, 0, 2, 4, 7, 12, 9, 7, 4},
         {}},
        {"box-waltz", "Box waltz", 80.0f, 0.0f, 0, 12, 0.9f, std::nullopt,
         {0, rest, 4, 7, rest, 12, rest, rest, 7, rest, 4, rest, rest, rest, rest, rest},
         {}},
        {"clav-funk", "Clav funk", 102.0f, 0.18f, 1, 16, 0.35f, std::set<int64_t>{0, 7, 12},
         {0, rest, 0, rest, rest, 3, rest, 0, rest, rest, 5, rest, 7, rest, 3, rest},
         {{2, Field::probability, 0.7f}, {14, Field::ratchets, 2.0f}}},
        {"drawbar-comp", "Drawbar comp", 118.0f, 0.0f, 1, 16, 0.3f, std::set<int64_t>{2, 10},
         {rest, rest, 0, rest, rest, rest, 3, rest, rest, rest, 7, rest, rest, 10, rest, rest},
         {}},
        {"nave-hymn", "Nave hymn", 72.0f, 0.0f, 0, 16, 1.0f, std::nullopt,
         {0, rest, rest, rest, -5, rest, rest, rest, -7, rest, rest, rest, -12, rest, rest, rest},
         {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Numbers here are indices into a chord, not pitches, and they run from 0 to 3. Octave lifts
    // can be written in two ways, and no row uses both. Tine spread lists the steps to raise, 6
    // and 14, which are the two places where index 3 sounds. Mallet roll gives one octave per step
    // instead: its up-and-down figure 0 1 2 3 2 1 takes six steps, so steps 0-5 play it plain,
    // steps 6-11 play it an octave higher, and steps 12-15 start a third pass that the
    // sixteen-step length cuts short.
    return {
        {"tine-spread", "Tine spread", 16, 0.95f,
         {0, rest, 1, rest, 2, rest, 3, rest, 0, rest, 2, rest, 1, rest, 3, rest},
         {6, 14}, std::nullopt, std::nullopt},
        {"mallet-roll", "Mallet roll", 16, 0.3f,
         {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3},
         {}, std::vector<int64_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, std::nullopt},
        {"comping", "Comping", 16, 0.4f,
         {rest, rest, 0, rest, rest, 1, rest, 2, rest, rest, 0, rest, rest, 2, rest, 1},
         {}, std::nullopt, std::set<int64_t>{2, 7, 10}},
    };
}

}  // namespace

// The way in for the rest of the program, placed outside the unnamed namespace so that it has
// external linkage. The first call gathers the description and the three tables and passes them to
// buildPack; later calls skip all of that and return the finished pack. The cost of building is
// therefore paid by whichever caller comes first, which matters if that caller is on a thread with
// a deadline, such as one rendering audio.
const SoundPack& keysAndMallets() {
    // The language guarantees that this initialiser runs once even if several threads arrive
    // together, with the others waiting for it to finish. If it throws, the static stays unbuilt
    // and the next call tries again. Nothing reached from buildPack may call keysAndMallets(),
    // since re-entering a static's initialisation is undefined behaviour. The three tables are
    // temporaries that die at the end of this statement, so whatever the pack keeps from them has
    // to be copied or moved. C++ does not fix the order in which the arguments are evaluated, so
    // the table functions must stay independent of one another.
    static const SoundPack pack = buildPack(keysAndMalletsSpec(), keysAndMalletsSounds(), sequences(), arps());
    // Callers receive a const view of the one shared pack. Writing auto instead of const auto& at
    // the call site would copy the whole pack, and such a copy would no longer share its address
    // with the original.
    return pack;
}

}  // namespace nolve::FactorySoundPacks
