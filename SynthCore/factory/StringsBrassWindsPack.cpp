// Strings, Brass & Winds: string sections and soloists, brass, winds and an orchestral swell,
// built from unison layers, formant tables and breath pressure.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {
namespace {

using P = Parameter;
using F = StepEdit::Field;
using Accents = std::set<int64_t>;
using Octaves = std::vector<int64_t>;
// As std::nullopt converts to an empty optional, the step rows below can mix numbers and gaps in
// one list. A gap has to be written this way, because 0 is a real value there: the root in a
// sequence and the first chord note in an arp. The name is short so that sixteen steps fit on a
// line and can be counted by eye. Accent and octave columns spell out std::nullopt instead, since
// there it means that the whole column is left to its default.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// The pack's identity and the labels its sounds share are kept apart from the sound rows, so they
// are written once. The object is a function-local static: it is created on the first call, and
// the const reference stays valid for the rest of the run.
const PackSpec& stringsBrassWindsSpec() {
    // The members are named but must still appear in the order PackSpec declares them; a swapped
    // pair does not compile. The tags that differ from sound to sound sit in the rows of sounds(),
    // while the single tag here belongs to the pack as a whole, and the empty suffixTags adds
    // none.
    static const PackSpec spec{
        .code = "orch",
        .name = "Strings, Brass & Winds",
        .genre = "Instruments",
        .categoryPrefix = "ORCHESTRAL",
        .summary = "Sections and soloists built from unison, formants and breath pressure. Play 48–84.",
        .tag = "instrument",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.strings-brass-winds",
    };
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // The columns are positional, so neighbouring strings such as the sequence and arp slugs can
    // be swapped without a compile error. The root column and the phrase argument must agree: Horn
    // chamber has 55 in both. Each slug must match a row of sequences() or arps() below. Solo
    // voices such as Cello solo set polyphony to 1, and vibrato is lfo2 routed to pitch at a small
    // amount. It sits in slot 4 where slot 3 already carries pressure, so a new route needs a free
    // slot or it replaces one.
    return {
        {"Velour section", "STRING ENSEMBLE", "velour-section", 96.0f, 60,
         PackBuilder::padPhrase(60, /*major=*/false), false,
         {"chorus", "strings", "ensemble", "calm", "unison"}, "ostinato", "bowed-rise",
         "Four detuned saw layers with slow bowing and a gentle vibrato.",
         "Hold MIDI 48–72 chords. Brightness opens the section; the wheel adds presence.",
         {{P::chorusMix, 0.35f}, {P::chorusRate, 0.6f}, {P::chorusDepth, 0.5f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -6.0f}, {P::osc2Level, 0.4f}, {P::unisonCount, 4.0f},
          {P::unisonDetune, 12.0f}, {P::unisonWidth, 0.8f}, {P::filterType, caseValue(FilterModel::ladder12)},
          {P::cutoff, 1800.0f}, {P::ampAttack, 0.45f}, {P::ampRelease, 1.2f}, {P::filterAttack, 0.6f},
          {P::filterEnvelope, 0.6f}, {P::lfo2Rate, 5.5f}, {P::mod3Source, caseValue(ModSource::lfo2)},
          {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.012f}, {P::roomMix, 0.35f}}},
        {"Cello solo", "SOLO STRING", "cello-solo", 84.0f, 48, PackBuilder::leadPhrase(48, /*major=*/false), false,
         {"strings", "cello", "calm", "pressure"}, "processional", "bowed-rise",
         "A legato solo string with pressure-driven bow weight and vibrato.",
         "Play MIDI 36–60 one note at a time. Press into the key for bow weight; slides are legato.",
         {{P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.05f}, {P::osc1Level, 0.6f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.4f}, {P::osc2Fine, 5.0f}, {P::osc2Level, 0.25f},
          {P::cutoff, 900.0f}, {P::resonance, 0.3f}, {P::keyTrack, 0.5f}, {P::ampAttack, 0.12f}, {P::ampRelease, 0.35f},
          {P::mod3Source, caseValue(ModSource::pressure)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.3f}, {P::lfo2Rate, 5.0f}, {P::mod4Source, caseValue(ModSource::lfo2)},
          {P::mod4Destination, caseValue(ModDestination::pitch)}, {P::mod4Amount, 0.015f}, {P::roomMix, 0.25f}}},
        {"Pizzicato", "PIZZICATO", "pizzicato", 112.0f, 60, PackBuilder::pluckPhrase(60), false,
         {"strings", "pizzicato", "mid"}, "pizzicato-walk", "pizzicato-scatter",
         "A short plucked string with a woody filter snap.",
         "Play MIDI 48–72 rhythmic lines. Space turns the stage into a hall.",
         {{P::master, 0.86f}, {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.6f},
          {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Level, 0.3f}, {P::cutoff, 1600.0f},
          {P::filterEnvelope, 2.0f}, {P::filterDecay, 0.1f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f},
          {P::ampDecay, 0.25f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.2f}, {P::roomMix, 0.2f}}},
        {"Brass section", "BRASS SECTION", "brass-section", 120.0f, 60,
         PackBuilder::stabPhrase(60, /*major=*/true), false,
         {"brass", "section", "driving", "unison", "velocity"}, "fanfare", "fanfare-arp",
         "Three saws with a slow brassy filter bloom and velocity bite.",
         "Play MIDI 48–72 stabs and swells. Harder notes bite; Edge adds grit.",
         {{P::master, 0.35f}, {P::osc1Level, 0.55f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -8.0f},
          {P::osc2Level, 0.45f}, {P::osc3Wave, caseValue(Waveform::saw)}, {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.2f},
          {P::unisonCount, 2.0f}, {P::unisonDetune, 9.0f}, {P::unisonWidth, 0.5f}, {P::cutoff, 1100.0f},
          {P::filterAttack, 0.08f}, {P::filterDecay, 0.5f}, {P::filterSustain, 0.5f}, {P::filterEnvelope, 2.5f},
          {P::ampAttack, 0.04f}, {P::ampRelease, 0.3f}, {P::drive, 0.25f},
          {P::mod3Source, caseValue(ModSource::velocity)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.3f}, {P::roomMix, 0.2f}}},
        {"Brass solo", "SOLO BRASS", "brass-solo", 110.0f, 60, PackBuilder::leadPhrase(60, /*major=*/true), false,
         {"brass", "trumpet", "driving", "pressure"}, "fanfare", "fanfare-arp",
         "A mono trumpet-style lead with pressure swells and a fast vibrato.",
         "Play MIDI 55–79 legato. Press for a crescendo; the wheel opens the bell.",
         {{P::master, 0.79f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.03f}, {P::osc1Level, 0.7f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.35f}, {P::osc2Level, 0.2f}, {P::cutoff, 1500.0f},
          {P::filterAttack, 0.05f}, {P::filterDecay, 0.3f}, {P::filterSustain, 0.6f}, {P::filterEnvelope, 2.2f},
          {P::ampAttack, 0.03f}, {P::ampRelease, 0.2f}, {P::drive, 0.3f},
          {P::mod3Source, caseValue(ModSource::pressure)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.4f}, {P::lfo2Rate, 5.5f}, {P::mod4Source, caseValue(ModSource::lfo2)},
          {P::mod4Destination, caseValue(ModDestination::pitch)}, {P::mod4Amount, 0.01f}, {P::roomMix, 0.15f}}},
        {"Horn chamber", "HORN PAD", "horn-chamber", 80.0f, 55, PackBuilder::padPhrase(55, /*major=*/true), false,
         {"brass", "horn", "calm", "unison"}, "processional", "bowed-rise",
         "A soft horn-section pad with a dark filter and a chamber room.",
         "Hold MIDI 43–67 chords. Let the attack bloom; Space widens the chamber.",
         {{P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)},
          {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.3f}, {P::unisonCount, 2.0f}, {P::unisonDetune, 6.0f},
          {P::unisonWidth, 0.5f}, {P::cutoff, 900.0f}, {P::ampAttack, 0.3f}, {P::ampRelease, 0.8f},
          {P::filterAttack, 0.4f}, {P::filterEnvelope, 1.0f}, {P::roomMix, 0.4f}}},
        {"Silver flute", "FLUTE", "silver-flute", 92.0f, 72, PackBuilder::leadPhrase(72, /*major=*/true), false,
         {"winds", "flute", "calm", "pressure"}, "reed-lament", "pizzicato-scatter",
         "A breathy sine flute with a chiff on each attack and a slow vibrato.",
         "Play MIDI 60–84 one note at a time. Press for breath; short gaps restore the chiff.",
         {{P::master, 0.29f}, {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.7f},
          {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Level, 0.2f}, {P::osc3Wave, caseValue(Waveform::noise)},
          {P::osc3Level, 0.03f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 3500.0f},
          {P::ampAttack, 0.06f}, {P::ampRelease, 0.2f}, {P::auxAttack, 0.001f}, {P::auxDecay, 0.04f},
          {P::auxSustain, 0.0f}, {P::mod1Source, caseValue(ModSource::auxEnvelope)},
          {P::mod1Destination, caseValue(ModDestination::pitch)}, {P::mod1Amount, 0.03f},
          {P::mod3Source, caseValue(ModSource::pressure)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.3f}, {P::lfo2Rate, 5.0f}, {P::mod4Source, caseValue(ModSource::lfo2)},
          {P::mod4Destination, caseValue(ModDestination::pitch)}, {P::mod4Amount, 0.008f}, {P::roomMix, 0.25f}}},
        {"Double reed", "OBOE", "double-reed", 88.0f, 67, PackBuilder::leadPhrase(67, /*major=*/false), false,
         {"winds", "oboe", "calm", "wavetable", "pressure"}, "reed-lament", "bowed-rise",
         "A formant wavetable through a bandpass, with pressure moving the reed vowel.",
         "Play MIDI 55–79 single lines. Pressure changes the vowel; the wheel opens the bore.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.45f}, {P::osc1Level, 0.95f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1400.0f}, {P::resonance, 0.4f},
          {P::keyTrack, 0.5f}, {P::ampAttack, 0.05f}, {P::ampRelease, 0.2f},
          {P::mod3Source, caseValue(ModSource::pressure)},
          {P::mod3Destination, caseValue(ModDestination::osc1Position)}, {P::mod3Amount, 0.3f}, {P::lfo2Rate, 5.2f},
          {P::mod4Source, caseValue(ModSource::lfo2)}, {P::mod4Destination, caseValue(ModDestination::pitch)},
          {P::mod4Amount, 0.01f}, {P::roomMix, 0.2f}, {P::drive, 0.33f}}},
        {"Chalumeau", "CLARINET", "chalumeau", 90.0f, 55, PackBuilder::leadPhrase(55, /*major=*/false), false,
         {"winds", "clarinet", "calm", "pressure"}, "reed-lament", "pizzicato-scatter",
         "A hollow square-wave clarinet in its low register.",
         "Play MIDI 48–72 legato. Pressure adds air; keep the wheel low for the woody tone.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.6f},
          {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.015f},
          {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 2200.0f}, {P::keyTrack, 0.4f},
          {P::ampAttack, 0.05f}, {P::ampRelease, 0.18f}, {P::mod3Source, caseValue(ModSource::pressure)},
          {P::mod3Destination, caseValue(ModDestination::cutoff)}, {P::mod3Amount, 0.35f}, {P::roomMix, 0.2f}}},
        {"Reed pipes", "PAN FLUTE", "reed-pipes", 100.0f, 72, PackBuilder::pluckPhrase(72), false,
         {"winds", "pan flute", "mid"}, "pizzicato-walk", "pizzicato-scatter",
         "Triangle pipes with a noisy chiff and a dotted echo.",
         "Play MIDI 60–84 short phrases. The chiff needs a gap between notes; Space adds the valley.",
         {{P::master, 1.0f}, {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.9f},
          {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.08f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 2600.0f}, {P::resonance, 0.3f},
          {P::filterEnvelope, 1.2f}, {P::filterAttack, 0.001f}, {P::filterDecay, 0.06f}, {P::filterSustain, 0.0f},
          {P::ampAttack, 0.03f}, {P::ampDecay, 0.3f}, {P::ampSustain, 0.7f}, {P::ampRelease, 0.25f},
          {P::delayMix, 0.2f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.3f}, {P::roomMix, 0.3f}}},
        {"Breath lead", "BREATH LEAD", "breath-lead", 104.0f, 72, PackBuilder::leadPhrase(72, /*major=*/false), false,
         {"lead", "breath", "mid", "wavetable", "pressure"}, "ostinato", "fanfare-arp",
         "A spectral-to-glass wavetable lead whose colour follows channel pressure.",
         "Play MIDI 60–84 legato. Pressure sweeps the table; the wheel brightens.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.04f}, {P::osc1Mode, 1.0f},
          {P::osc1TableA, 1.0f /* Spectral */}, {P::osc1TableB, 3.0f /* Glass */}, {P::osc1Position, 0.3f},
          {P::osc1Morph, 0.3f}, {P::osc1Level, 0.9f}, {P::cutoff, 2400.0f}, {P::ampAttack, 0.04f},
          {P::ampRelease, 0.3f}, {P::mod3Source, caseValue(ModSource::pressure)},
          {P::mod3Destination, caseValue(ModDestination::osc1Position)}, {P::mod3Amount, 0.5f}, {P::lfo2Rate, 5.3f},
          {P::mod4Source, caseValue(ModSource::lfo2)}, {P::mod4Destination, caseValue(ModDestination::pitch)},
          {P::mod4Amount, 0.01f}, {P::delayMix, 0.18f}, {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.3f},
          {P::roomMix, 0.2f}, {P::drive, 0.33f}}},
        {"Orchestral swell", "SWELL PAD", "orchestral-swell", 76.0f, 48,
         PackBuilder::padPhrase(48, /*major=*/false), false,
         {"pad", "orchestra", "calm", "unison"}, "processional", "bowed-rise",
         "A three-layer unison swell that opens over two seconds.",
         "Hold MIDI 36–60 chords for a bar. Brightness sets where the swell lands.",
         {{P::osc1Level, 0.45f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, -12.0f},
          {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::triangle)}, {P::osc3Coarse, 12.0f},
          {P::osc3Level, 0.15f}, {P::unisonCount, 3.0f}, {P::unisonDetune, 10.0f}, {P::unisonWidth, 0.7f},
          {P::cutoff, 500.0f}, {P::ampAttack, 1.6f}, {P::ampRelease, 2.0f}, {P::filterAttack, 2.2f},
          {P::filterEnvelope, 2.5f}, {P::roomMix, 0.45f}, {P::roomSize, 0.8f}}},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
// notes of steps 0-15, per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Notes are signed semitone offsets, so Processional steps down through -5 and -7 to -12.
    // Every row fills sixteen steps to match its length column; a dropped entry would shift all
    // later notes against the accents, which are given by step number. In Fanfare accent 7 falls
    // on the 12 and accent 12 on the 4, and the edit {2, ratchets, 2.0f} acts on step 2, the
    // second 0. Keep accents on steps that hold a note, as they are here. An empty Accents{} would
    // not equal std::nullopt: it is a set with no steps, not a request for the default.
    return {
        {"pizzicato-walk", "Pizzicato walk", 112.0f, 0.0f, 1, 16, 0.4f, Accents{0, 8},
         {0, _, 7, _, 0, _, 10, 7, 3, _, 7, _, -2, _, 0, _}, {}},
        {"fanfare", "Fanfare", 120.0f, 0.0f, 1, 16, 0.55f, Accents{0, 7, 12},
         {0, _, 0, _, 7, _, _, 12, _, _, 7, _, 4, _, 0, _}, {{2, F::ratchets, 2.0f}}},
        {"ostinato", "Ostinato", 128.0f, 0.0f, 1, 16, 0.5f, Accents{0, 4, 8, 12},
         {0, 0, 7, 0, 3, 0, 7, 0, 0, 0, 10, 0, 7, 0, 3, 0}, {}},
        {"reed-lament", "Reed lament", 76.0f, 0.0f, 0, 16, 0.95f, std::nullopt,
         {0, _, _, 3, _, _, 2, _, 0, _, _, -2, _, _, 0, _}, {}},
        // No sound of the pack names it; it is there for the sequence browser.
        {"section-stabs", "Section stabs", 100.0f, 0.0f, 1, 16, 0.3f, Accents{2, 12},
         {_, _, 0, _, _, _, 0, _, _, 3, _, _, 7, _, _, _}, {}},
        {"processional", "Processional", 84.0f, 0.0f, 0, 16, 0.95f, std::nullopt,
         {0, _, _, _, _, _, -5, _, -7, _, _, _, _, _, -12, _}, {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Octaves can be given in two ways, and each row uses one of them. The octave-up column lists
    // step numbers, so {7} in Fanfare arp lifts step 7, which plays chord note 3 and is accented
    // too. An Octaves list instead holds one value for each of the sixteen steps: in Bowed rise
    // the single 1 stands at step 12, where the last note of the climb starts. Pizzicato scatter
    // raises steps 2, 7 and 14, which all hold a note. When a note is moved to another step, its
    // octave and accent entries have to move with it.
    return {
        {"bowed-rise", "Bowed rise", 16, 1.0f, {0, _, _, _, 1, _, _, _, 2, _, _, _, 3, _, _, _}, {},
         Octaves{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, std::nullopt},
        {"fanfare-arp", "Fanfare arp", 16, 0.5f, {0, _, 0, 1, _, 2, _, 3, _, _, 2, _, 1, _, 0, _}, {7}, std::nullopt,
         Accents{0, 7}},
        {"pizzicato-scatter", "Pizzicato scatter", 16, 0.3f, {0, _, 2, _, _, 1, _, 3, _, 0, _, _, 2, _, 1, _}, {},
         Octaves{0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, std::nullopt},
    };
}

}  // namespace

// The four builders above come together only here: the spec labels the pack, and the sound rows
// point by slug to the sequence and arp rows passed in the same call. A renamed slug therefore has
// to change in the sounds and in its own table together. The function is outside the unnamed
// namespace because it is a class member that other code calls, while the tables stay private to
// this translation unit.
const SoundPack& FactorySoundPacks::stringsBrassWinds() {
    // The names sounds, sequences and arps are also used by the Signal Archive pack with other
    // return types. The unnamed namespace keeps the two sets apart, so both packs must stay in
    // separate translation units: in one unit the functions would differ by return type alone and
    // fail to compile. The static is built once, on the first call, even if several threads arrive
    // together. The temporary tables last until the end of this statement.
    static const SoundPack pack = buildPack(stringsBrassWindsSpec(), sounds(), sequences(), arps());
    // Callers share this one object and may keep the reference, since the static lives until the
    // program shuts down. It is const, so a caller that wants to alter a sound has to work on its
    // own copy.
    return pack;
}

}  // namespace nolve
