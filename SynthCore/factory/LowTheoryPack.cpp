// Low Theory: the hip-hop and lofi pack of sliding 808s, tape-wobbling keys, bells, flute, organ,
// a chopped choir and two subs.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using P = Parameter;
using Accents = std::set<int64_t>;
using Octaves = std::vector<int64_t>;
using Field = StepEdit::Field;

// Builds the Low Theory pack on the first call to lowTheory() and hands out the same const object
// from then on. The spec carries the pack's identity, three table functions return the rows for
// sounds, sequences and arps, and buildPack turns the four into one SoundPack. Slugs join the
// tables: a sound row names one sequence and one arp, so Glide 808 points at slide-eight and
// trap-triplet, both defined further down. The compiler sees these links only as strings, so a
// slug renamed in one table must be renamed in the others too.
const PackSpec& lowTheorySpec() {
    // Being static, the spec is filled in on the first call and reused after that. Designated
    // initialisers must follow the order in which PackSpec declares its fields, so moving a line
    // here can stop the build, while leaving one out compiles quietly and gives that field its
    // default. The tempo range in the summary is plain text and does not bind the bpm columns
    // below: Plucky lead, for one, runs at 142.
    static const PackSpec spec{
        .code = "low",
        .name = "Low Theory",
        .genre = "Hip-hop & Lofi",
        .categoryPrefix = "HIP-HOP",
        .summary = "Sliding 808s, dusty keys, bells and half-time space. Explore at 70–95 BPM, or 140 half time.",
        .tag = "hip-hop",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.low-theory",
    };
    // Returning a reference is valid only because spec has static storage and outlives the call.
    // If the static keyword were dropped, the caller would be left with a reference to a destroyed
    // local.
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // Rows are positional, so swapping two neighbouring strings, such as category and slug, still
    // compiles. The root column and the phrase's first argument are separate numbers that agree in
    // every row here; transposing a sound means changing both. A parameter absent from a row is
    // not set by it: Trap lead and Boom bap stab give no osc1Wave and rely on the default. A
    // modulation route takes three entries, source, destination and amount. In Glide 808 the aux
    // envelope drives pitch by 0.6 and decays in 0.03 to a sustain of 0, so the note starts
    // displaced and settles on the played pitch.
    return {
        {"Glide 808", "808 BASS", "glide-808", 140.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/false), false,
         {"bass", "808", "driving"}, "slide-eight", "trap-triplet",
         "A saturated sine 808 with a long tail and legato slides between notes.",
         "Play MIDI 24–43. Overlap notes to slide; Edge pushes the distortion.",
         {
             {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.12f}, {P::osc1Wave, caseValue(Waveform::sine)},
             {P::osc1Level, 0.95f}, {P::cutoff, 500.0f}, {P::drive, 0.4f}, {P::auxAttack, 0.001f},
             {P::auxDecay, 0.03f}, {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.6f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 2.0f}, {P::ampSustain, 0.4f}, {P::ampRelease, 0.3f},
         }},
        {"Lofi keys", "LOFI KEYS", "lofi-keys", 82.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/false), false,
         {"keys", "electric piano", "calm", "velocity"}, "lofi-walk", "lofi-drift",
         "A tine piano with tape wow from drift, a little hiss and velocity brightness.",
         "Play MIDI 48–72 chords. The wobble is the drift control; Space adds the room.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.6f},
             {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.2f},
             {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.015f}, {P::drift, 0.35f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1500.0f}, {P::ampAttack, 0.003f},
             {P::ampDecay, 1.5f}, {P::ampSustain, 0.25f}, {P::ampRelease, 0.5f},
             {P::mod3Source, caseValue(ModSource::velocity)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
             {P::mod3Amount, 0.3f}, {P::lfo1Rate, 0.9f}, {P::mod1Source, caseValue(ModSource::lfo1)},
             {P::mod1Destination, caseValue(ModDestination::pitch)}, {P::mod1Amount, 0.006f}, {P::roomMix, 0.3f},
         }},
        {"Dusty pad", "DUSTY PAD", "dusty-pad", 78.0f, 60,
         PackBuilder::padPhrase(60, /*major=*/false), false,
         {"pad", "calm", "wavetable"}, "dusty-melody", "lofi-drift",
         "A quantize-warped wavetable pad with a pulse layer, hiss and tape wobble.",
         "Hold MIDI 48–72 chords. Brightness is intentionally dark; Space adds the room.",
         {
             {P::master, 0.27f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 0.0f}, {P::osc1TableB, 0.0f},
             {P::osc1Position, 0.35f}, {P::osc1WarpMode, 4.0f}, {P::osc1WarpAmount, 0.3f}, {P::osc1Level, 0.45f},
             {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.4f}, {P::osc2Fine, -8.0f},
             {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.03f},
             {P::cutoff, 900.0f}, {P::drift, 0.3f}, {P::lfo1Rate, 0.35f}, {P::mod1Source, caseValue(ModSource::lfo1)},
             {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.15f}, {P::ampAttack, 0.8f},
             {P::ampRelease, 1.5f}, {P::roomMix, 0.4f},
         }},
        {"Bell lead", "BELL", "bell-lead", 140.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/false), false,
         {"keys", "bell", "mid"}, "bell-drip", "bell-cascade",
         "Three sine partials for a trap bell with a dotted echo.",
         "Play MIDI 72–96 sparse melodies. Let the echo answer each note.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 19.0f}, {P::osc2Level, 0.3f}, {P::osc3Wave, caseValue(Waveform::sine)},
             {P::osc3Coarse, 24.0f}, {P::osc3Level, 0.15f}, {P::cutoff, 6000.0f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 1.0f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.8f}, {P::delayMix, 0.3f},
             {P::delayDivision, 4.0f}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.35f},
         }},
        {"Plucky lead", "PLUCK", "plucky-lead", 142.0f, 72,
         PackBuilder::pluckPhrase(72), false,
         {"pluck", "mid"}, "bell-drip", "bell-cascade",
         "A rounded triangle-and-sine pluck with a soft filter snap and dotted echoes.",
         "Play MIDI 60–84. Short notes at 140 leave room for the echo.",
         {
             {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.6f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.3f},
             {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 3200.0f}, {P::filterEnvelope, 2.0f},
             {P::filterDecay, 0.06f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.4f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.3f}, {P::delayMix, 0.3f}, {P::delayDivision, 4.0f},
             {P::delayFeedback, 0.45f}, {P::roomMix, 0.25f},
         }},
        {"Lofi flute", "FLUTE", "lofi-flute", 84.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/false), false,
         {"winds", "flute", "calm"}, "dusty-melody", "lofi-drift",
         "A triangle flute with hiss, heavy drift and a slow pitch wobble.",
         "Play MIDI 60–84 single lines. The wobble is LFO 2; Space adds the room.",
         {
             {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.6f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Level, 0.2f}, {P::osc3Wave, caseValue(Waveform::noise)},
             {P::osc3Level, 0.03f}, {P::drift, 0.3f}, {P::cutoff, 2800.0f}, {P::ampAttack, 0.05f},
             {P::ampRelease, 0.3f}, {P::lfo2Rate, 0.6f}, {P::mod3Source, caseValue(ModSource::lfo2)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.01f}, {P::roomMix, 0.35f},
             {P::delayMix, 0.2f}, {P::delayDivision, 4.0f},
         }},
        {"Warm sub", "SUB", "warm-sub", 90.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/false), false,
         {"bass", "sub", "calm"}, "boom-bap", "trap-triplet",
         "A plain sine sub for boom-bap bass lines.",
         "Play MIDI 24–43. Nothing to tweak; it is meant to be invisible.",
         {
             {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.9f}, {P::cutoff, 300.0f},
             {P::drive, 0.05f}, {P::ampRelease, 0.15f},
         }},
        {"Vinyl organ", "ORGAN", "vinyl-organ", 88.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/false), false,
         {"keys", "organ", "calm"}, "lofi-walk", "lofi-drift",
         "A sine-stack organ with drift and a slow pitch flutter.",
         "Play MIDI 48–72 chords on the two and four.",
         {
             {P::master, 0.33f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.5f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.35f},
             {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, 19.0f}, {P::osc3Level, 0.2f}, {P::drift, 0.25f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 2000.0f}, {P::lfo1Rate, 0.7f},
             {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::pitch)},
             {P::mod1Amount, 0.005f}, {P::ampAttack, 0.004f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.15f},
             {P::roomMix, 0.25f},
         }},
        {"Boom bap stab", "STAB", "boom-bap-stab", 90.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/false), false,
         {"chord", "stab", "mid"}, "boom-bap", "trap-triplet",
         "A sampled-sounding saw chord stab with drive and drift.",
         "Play MIDI 48–72 one chord per bar. Pair with Boom bap.",
         {
             {P::polyphony, 6.0f}, {P::osc1Level, 0.45f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 8.0f},
             {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, -12.0f},
             {P::osc3Level, 0.25f}, {P::cutoff, 900.0f}, {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.2f},
             {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.5f}, {P::ampSustain, 0.0f},
             {P::ampRelease, 0.2f}, {P::drive, 0.3f}, {P::drift, 0.2f}, {P::roomMix, 0.2f},
         }},
        {"Trap lead", "LEAD", "trap-lead", 140.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/false), false,
         {"lead", "driving", "unison"}, "bell-drip", "bell-cascade",
         "A detuned unison saw lead with glide, vibrato and long echoes.",
         "Play MIDI 60–84 legato. The wheel brightens the top.",
         {
             {P::master, 0.76f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.08f}, {P::osc1Level, 0.5f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 12.0f}, {P::osc2Level, 0.45f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 10.0f}, {P::unisonWidth, 0.6f}, {P::cutoff, 2400.0f},
             {P::ampAttack, 0.01f}, {P::ampRelease, 0.3f}, {P::lfo2Rate, 5.5f},
             {P::mod3Source, caseValue(ModSource::lfo2)}, {P::mod3Destination, caseValue(ModDestination::pitch)},
             {P::mod3Amount, 0.01f}, {P::delayMix, 0.3f}, {P::delayDivision, 4.0f}, {P::delayFeedback, 0.45f},
             {P::roomMix, 0.25f},
         }},
        {"Choir chop", "CHOIR CHOP", "choir-chop", 86.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/false), false,
         {"choir", "chop", "mid", "wavetable"}, "lofi-walk", "lofi-drift",
         "Two formant tables with a fast attack and drift, like a chopped vocal sample.",
         "Play MIDI 48–72 chords in short stabs. Space adds the room.",
         {
             {P::master, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f}, {P::osc1TableB, 2.0f},
             {P::osc1Position, 0.4f}, {P::osc1Level, 0.5f}, {P::osc2Mode, 1.0f}, {P::osc2TableA, 2.0f},
             {P::osc2TableB, 2.0f}, {P::osc2Position, 0.6f}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.2f},
             {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1600.0f}, {P::resonance, 0.3f},
             {P::drift, 0.25f}, {P::ampAttack, 0.01f}, {P::ampDecay, 0.4f}, {P::ampSustain, 0.3f},
             {P::ampRelease, 0.2f}, {P::delayMix, 0.25f}, {P::delayDivision, 4.0f}, {P::delayFeedback, 0.35f},
             {P::roomMix, 0.3f},
         }},
        {"Crunch bass", "CRUNCH BASS", "crunch-bass", 140.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/false), false,
         {"bass", "driving", "wavetable"}, "trap-half", "trap-triplet",
         "A bit-reduced wavetable saw over a sine sub with heavy drive.",
         "Play MIDI 36–48. The crunch comes from the quantize warp.",
         {
             {P::polyphony, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 0.0f}, {P::osc1TableB, 0.0f},
             {P::osc1Position, 1.0f}, {P::osc1WarpMode, 4.0f}, {P::osc1WarpAmount, 0.5f}, {P::osc1Level, 0.7f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.4f},
             {P::cutoff, 600.0f}, {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.15f}, {P::filterSustain, 0.0f},
             {P::drive, 0.5f}, {P::ampRelease, 0.1f},
         }},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps, notes of steps 0-15,
// per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Notes are signed offsets, not MIDI numbers, which is why -5 is valid; 0 is a sounding note
    // and only rest is silent. Accents and edits count steps from 0, and in these rows each one
    // lands on a step that has a note, so moving a note means moving its accent or edit as well.
    // In Trap half the notes fall on steps 0, 7, 10 and 14, and the edit gives step 14, the one
    // holding 3, three ratchets. In Slide eight the row gate of 0.95 applies except on step 5, cut
    // to 0.3, and step 13, cut to 0.5.
    return {
        {"boom-bap", "Boom bap", 90.0f, 0.25f, 1, 16, 0.6f, Accents{0, 6, 12},
         {0, rest, rest, 0, rest, rest, 0, rest, rest, rest, 3, rest, 0, rest, -2, rest},
         {}},
        {"trap-half", "Trap half", 140.0f, 0.0f, 1, 16, 0.9f, Accents{0, 10},
         {0, rest, rest, rest, rest, rest, rest, 0, rest, rest, 0, rest, rest, rest, 3, rest},
         {{14, Field::ratchets, 3.0f}}},
        {"lofi-walk", "Lofi walk", 78.0f, 0.2f, 1, 16, 0.85f, Accents{0, 8},
         {0, rest, rest, 3, rest, rest, 7, rest, 10, rest, rest, 7, rest, rest, 3, rest},
         {}},
        {"bell-drip", "Bell drip", 140.0f, 0.0f, 1, 16, 0.4f, Accents{0, 8, 14},
         {0, rest, rest, 3, rest, 7, rest, rest, 10, rest, rest, 7, rest, rest, 12, rest},
         {}},
        {"slide-eight", "Slide eight", 140.0f, 0.0f, 1, 16, 0.95f, Accents{0, 8},
         {0, rest, rest, rest, 0, 0, rest, rest, -5, rest, rest, rest, rest, -2, 0, rest},
         {{5, Field::gate, 0.3f}, {13, Field::gate, 0.5f}}},
        {"dusty-melody", "Dusty melody", 76.0f, 0.1f, 1, 16, 0.8f, Accents{0, 6},
         {0, rest, -2, rest, 0, rest, 3, rest, rest, 2, rest, 0, rest, -5, rest, rest},
         {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Step values are zero-based indices into the held notes, not pitches. Trap triplet has a
    // length of 3, so its notes fill steps 0 to 2 and rests pad the list to sixteen entries.
    // Octaves can be raised in two ways, and no row uses both: Lofi drift lists step 7, where
    // index 2 plays, while Bell cascade gives a full vector with 1 at steps 0 and 2. Its first
    // descent therefore plays indices 3 and 2 an octave up and 1 and 0 at base, and the second
    // descent, from step 8, stays at base throughout.
    return {
        {"trap-triplet", "Trap triplet", 3, 0.5f,
         {0, 1, 2, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest},
         {}, std::nullopt, Accents{0}},
        {"lofi-drift", "Lofi drift", 16, 1.0f,
         {0, rest, rest, rest, 1, rest, rest, 2, rest, rest, rest, 1, rest, rest, rest, rest},
         {7}, std::nullopt, std::nullopt},
        {"bell-cascade", "Bell cascade", 16, 0.6f,
         {3, rest, 2, rest, 1, rest, 0, rest, 3, rest, 2, rest, 1, rest, 0, rest},
         {}, Octaves{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    };
}

}  // namespace

// Sole function of this pack with external linkage, since everything above sits in the unnamed
// namespace. That is what allows another pack in the same outer namespace to have its own
// sounds(), sequences() and arps() without a clash at link time. Callers get a const reference, so
// they share one pack and cannot alter it through this function.
const SoundPack& lowTheory() {
    // The initialiser runs once, when control first passes through here, and the language makes
    // other threads that arrive meanwhile wait until it finishes. This matters for cost as well as
    // consistency, because each call to sounds(), sequences() or arps() builds a new vector with
    // all its rows. The three vectors are temporaries that end with this statement, whereas the
    // spec stays alive. A change to a table takes effect only in a new run of the program, not on
    // a later call.
    static const SoundPack pack = buildPack(lowTheorySpec(), sounds(), sequences(), arps());
    // Repeated calls yield the same address, so callers may keep the reference for as long as the
    // program runs, up to the destruction of static objects at exit.
    return pack;
}

}  // namespace nolve::FactorySoundPacks
