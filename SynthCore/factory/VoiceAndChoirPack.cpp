// Voice & Choir: choirs and hums, vowel leads, whisper and breath textures, a throat drone, a
// vocoder-style chord, a talk-box lead, a formant bass and a chant pluck. The moving vowel is a
// wavetable position under modulation, mostly on the formant table.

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
// In the tables below, 0 is a real entry (the root in a sequence, the first note index in an
// arpeggio), so silence needs a value outside the integers. Writing std::nullopt in a cell makes
// that cell an empty optional, while a plain number makes a filled one. The bare underscore is
// allowed because it sits inside a namespace; names that begin with an underscore are reserved at
// global scope, so this constant must not move out there or into a header.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// Holds the pack's identity apart from its contents, so that voiceAndChoir() can hand it to
// buildPack next to the three tables. The spec is a function-local static: it is built on the
// first call, under the language's guarantee that concurrent first calls wait for one
// initialisation, and it needs no place in the start-up order of other globals. As the function
// sits in the unnamed namespace, code outside this source file can reach these values only through
// the pack that is built from them.
const PackSpec& voiceAndChoirSpec() {
    // Designated initialisers must follow the order in which PackSpec declares its members, so
    // moving a line here stops the build, while leaving one out compiles and silently takes that
    // member's default. The id is a separate string from the display name and the short code, so
    // changing the wording of the name leaves the id as it was. The empty suffixTags is written
    // out to show that this pack passes no such tags, and the tag field stands apart from the
    // static tags listed in each sound row.
    static const PackSpec spec{
        .code = "voice",
        .name = "Voice & Choir",
        .genre = "Instruments",
        .categoryPrefix = "VOICE",
        .summary = "Formant wavetables, unison and moving vowels: choirs, vowel leads and breath. Play 48–72.",
        .tag = "instrument",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.voice-and-choir",
    };
    // The reference stays good until static destruction at exit because the object is not on the
    // stack. It is const, so a caller cannot alter what a later call would see.
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // Each row is positional, so a value in the wrong column may still compile. The sequence and
    // arp columns are slugs that must match a row in sequences() or arps() exactly; "choral-walk",
    // for one, serves three pads. The phrase starts on the number in the root column, so change
    // both together. Overrides are floats throughout: enum choices go through caseValue, while
    // wavetables are literal numbers, 2.0f for Formant. "Vocoder chord" alone sets the motion
    // flag, and it alone routes ModSource::motion and fills the sixteen motion steps. Rows using
    // mod2 give a destination and an amount but no source.
    return {
        {"Aether choir", "CHOIR", "aether-choir", 84.0f, 60, PackBuilder::padPhrase(60, /*major=*/false), false,
         {"chorus", "choir", "calm", "wavetable", "unison"}, "choral-walk", "choral-rise",
         "Two formant tables in three-voice unison with a slowly drifting vowel.",
         "Hold MIDI 48–72 chords. Motion speeds the vowel drift; Space adds the nave.",
         {{P::chorusMix, 0.3f}, {P::chorusRate, 0.45f}, {P::chorusDepth, 0.5f}, {P::osc1Mode, 1.0f},
          {P::osc1TableA, 2.0f /* Formant */}, {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.3f},
          {P::osc1Level, 0.5f}, {P::osc2Mode, 1.0f}, {P::osc2TableA, 2.0f /* Formant */},
          {P::osc2TableB, 2.0f /* Formant */}, {P::osc2Position, 0.7f}, {P::osc2Fine, -7.0f}, {P::osc2Level, 0.4f},
          {P::unisonCount, 3.0f}, {P::unisonDetune, 9.0f}, {P::unisonWidth, 0.8f},
          {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 2600.0f}, {P::resonance, 0.2f},
          {P::ampAttack, 0.9f}, {P::ampRelease, 1.8f}, {P::lfo1Rate, 0.15f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::osc1Position)},
          {P::mod1Amount, 0.25f}, {P::roomMix, 0.4f}, {P::roomSize, 0.75f}}},
        {"Vowel lead", "VOWEL LEAD", "vowel-lead", 104.0f, 67, PackBuilder::leadPhrase(67, /*major=*/false), false,
         {"lead", "vowel", "mid", "wavetable", "pressure"}, "chant-line", "vowel-bounce",
         "A mono formant lead; the wheel moves the vowel and pressure opens the throat.",
         "Play MIDI 55–79 legato. Sweep the wheel from ooh to aah; press for volume.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.05f}, {P::osc1Mode, 1.0f},
          {P::osc1TableA, 2.0f /* Formant */}, {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.5f},
          {P::osc1Level, 0.95f}, {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1500.0f},
          {P::resonance, 0.35f}, {P::keyTrack, 0.6f}, {P::ampAttack, 0.03f}, {P::ampRelease, 0.25f},
          {P::mod2Destination, caseValue(ModDestination::osc1Position)}, {P::mod2Amount, 0.5f},
          {P::mod3Source, caseValue(ModSource::pressure)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.3f}, {P::delayMix, 0.2f}, {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.3f},
          {P::roomMix, 0.15f}, {P::drive, 0.33f}}},
        {"Whisper", "WHISPER", "whisper", 72.0f, 60, {PreviewNote(60, 0.0f, 3.5f, 0.85f)}, false,
         {"texture", "whisper", "calm", "wavetable"}, "drone-pulse", "choral-rise",
         "Filtered noise with a faint formant tone under a slow bandpass sweep.",
         "Hold MIDI 48–72 single notes. Motion sets the sweep depth; Space adds distance.",
         {{P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.52f},
          {P::osc2Mode, 1.0f}, {P::osc2TableA, 2.0f /* Formant */}, {P::osc2TableB, 2.0f /* Formant */},
          {P::osc2Position, 0.6f}, {P::osc2Level, 0.38f}, {P::filterType, caseValue(FilterModel::bandPass)},
          {P::cutoff, 1800.0f}, {P::resonance, 0.55f}, {P::lfo1Rate, 0.3f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.35f}, {P::ampAttack, 0.6f},
          {P::ampRelease, 1.5f}, {P::roomMix, 0.5f}}},
        {"Vocoder chord", "VOCODER", "vocoder-chord", 118.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/true, /*major=*/false), true,
         {"chord", "vocoder", "driving", "wavetable", "motion"}, "vowel-steps", "vowel-bounce",
         "A pulse chord whose formant position steps with the motion lane.",
         "Hold MIDI 48–72 chords with Motion on. The lane spells a vowel pattern every sixteenth.",
         {{P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.25f}, {P::osc1Level, 0.45f}, {P::osc2Mode, 1.0f},
          {P::osc2TableA, 2.0f /* Formant */}, {P::osc2TableB, 2.0f /* Formant */}, {P::osc2Position, 0.4f},
          {P::osc2Level, 0.45f}, {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1200.0f},
          {P::resonance, 0.5f}, {P::ampAttack, 0.02f}, {P::ampRelease, 0.3f},
          {P::mod3Source, caseValue(ModSource::motion)}, {P::mod3Destination, caseValue(ModDestination::osc2Position)},
          {P::mod3Amount, 0.5f}, {P::motionDivision, 1.0f /* sixteenths */}, {P::motionStep1, -0.6f},
          {P::motionStep2, 0.2f}, {P::motionStep3, 0.6f}, {P::motionStep4, -0.2f}, {P::motionStep5, 0.4f},
          {P::motionStep6, -0.6f}, {P::motionStep7, 0.0f}, {P::motionStep8, 0.6f}, {P::motionStep9, -0.4f},
          {P::motionStep10, 0.2f}, {P::motionStep11, 0.6f}, {P::motionStep12, -0.6f}, {P::motionStep13, 0.4f},
          {P::motionStep14, 0.0f}, {P::motionStep15, -0.2f}, {P::motionStep16, 0.6f}, {P::delayMix, 0.2f},
          {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.3f}}},
        {"Throat drone", "DRONE", "throat-drone", 60.0f, 36, {PreviewNote(36, 0.0f, 3.5f, 0.85f)}, false,
         {"drone", "throat", "calm", "wavetable"}, "drone-pulse", "chant-cycle",
         "A low formant drone over a sine sub with a very slow vowel.",
         "Hold MIDI 36–48 for a minute. Brightness brings out the overtones.",
         {{P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.1f}, {P::osc1Level, 0.9f},
          {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.6f},
          {P::osc3Wave, caseValue(Waveform::saw)}, {P::osc3Coarse, -24.0f}, {P::osc3Level, 0.12f}, {P::cutoff, 800.0f},
          {P::resonance, 0.3f}, {P::ampAttack, 1.2f}, {P::ampRelease, 2.0f}, {P::lfo1Rate, 0.08f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::osc1Position)},
          {P::mod1Amount, 0.3f}, {P::roomMix, 0.4f}, {P::roomSize, 0.9f}}},
        {"Vowel morph pad", "MORPH PAD", "vowel-morph-pad", 80.0f, 60,
         PackBuilder::padPhrase(60, /*major=*/true), false,
         {"pad", "vowel", "calm", "wavetable", "unison"}, "choral-walk", "choral-rise",
         "A pad that morphs between formant and glass tables under LFO 1.",
         "Hold MIDI 48–72 chords. Motion sets how far the morph travels.",
         {{P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */}, {P::osc1TableB, 3.0f /* Glass */},
          {P::osc1Morph, 0.3f}, {P::osc1Position, 0.4f}, {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)},
          {P::osc2Fine, 6.0f}, {P::osc2Level, 0.25f}, {P::unisonCount, 2.0f}, {P::unisonDetune, 7.0f},
          {P::unisonWidth, 0.7f}, {P::cutoff, 2200.0f}, {P::ampAttack, 1.4f}, {P::ampRelease, 2.2f},
          {P::lfo1Rate, 0.2f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::osc1Morph)}, {P::mod1Amount, 0.4f}, {P::roomMix, 0.4f}}},
        {"Formant bass", "FORMANT BASS", "formant-bass", 110.0f, 36,
         {PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f),
          PreviewNote(36, 2.25f, 0.5f, 0.8f), PreviewNote(46, 3.5f, 0.3f, 0.8f)},
         false,
         {"bass", "formant", "driving", "wavetable", "velocity"}, "talk-pattern", "chant-cycle",
         "A mono bass where velocity pushes the formant table toward the open vowel.",
         "Play MIDI 36–48. Hard notes say 'ah', soft notes say 'oo'.",
         {{P::master, 0.75f}, {P::polyphony, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.2f}, {P::osc1Level, 0.7f},
          {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.5f}, {P::cutoff, 500.0f},
          {P::filterEnvelope, 2.0f}, {P::filterDecay, 0.15f}, {P::filterSustain, 0.0f}, {P::drive, 0.3f},
          {P::ampRelease, 0.1f}, {P::mod3Source, caseValue(ModSource::velocity)},
          {P::mod3Destination, caseValue(ModDestination::osc1Position)}, {P::mod3Amount, 0.35f}}},
        {"Talk box lead", "TALK BOX", "talk-box-lead", 100.0f, 67, PackBuilder::pluckPhrase(67), false,
         {"lead", "talk box", "driving", "wavetable"}, "talk-pattern", "vowel-bounce",
         "A saw lead through a resonant formant with the wheel as the mouth.",
         "Play MIDI 55–79. Move the wheel while holding for the talking effect.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.75f}, {P::osc2Mode, 1.0f},
          {P::osc2TableA, 2.0f /* Formant */}, {P::osc2TableB, 2.0f /* Formant */}, {P::osc2Position, 0.5f},
          {P::osc2Level, 0.75f}, {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1100.0f},
          {P::resonance, 0.6f}, {P::filterEnvelope, 1.8f}, {P::filterAttack, 0.02f}, {P::filterDecay, 0.25f},
          {P::filterSustain, 0.3f}, {P::mod2Destination, caseValue(ModDestination::osc2Position)},
          {P::mod2Amount, 0.6f}, {P::drive, 0.35f}, {P::ampRelease, 0.15f}, {P::delayMix, 0.15f},
          {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.3f}}},
        {"Aah stack", "AAH STACK", "aah-stack", 96.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/true), false,
         {"choir", "aah", "mid", "wavetable", "unison", "velocity"}, "vowel-steps", "chant-cycle",
         "An open vowel in two octaves with a sine sub and velocity brightness.",
         "Play MIDI 48–72 chords with a quick attack. Harder notes open the top.",
         {{P::master, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.55f}, {P::osc1Level, 0.83f}, {P::osc2Mode, 1.0f},
          {P::osc2TableA, 2.0f /* Formant */}, {P::osc2TableB, 2.0f /* Formant */}, {P::osc2Position, 0.55f},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.3f}, {P::osc3Wave, caseValue(Waveform::sine)},
          {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.25f}, {P::unisonCount, 2.0f}, {P::unisonDetune, 5.0f},
          {P::unisonWidth, 0.6f}, {P::cutoff, 3000.0f}, {P::ampAttack, 0.25f}, {P::ampRelease, 1.0f},
          {P::mod3Source, caseValue(ModSource::velocity)}, {P::mod3Destination, caseValue(ModDestination::cutoff)},
          {P::mod3Amount, 0.3f}, {P::roomMix, 0.3f}, {P::drive, 0.33f}}},
        {"Breath texture", "BREATH", "breath-texture", 70.0f, 72, {PreviewNote(72, 0.0f, 3.5f, 0.85f)}, false,
         {"texture", "breath", "calm", "wavetable"}, "breath-cycle", "choral-rise",
         "High-passed noise and a spectral shimmer that drift across the stereo field.",
         "Hold MIDI 60–84. Space adds a long room; Motion widens the drift.",
         {{P::master, 0.88f}, {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.3f},
          {P::osc2Mode, 1.0f}, {P::osc2TableA, 1.0f /* Spectral */}, {P::osc2TableB, 1.0f /* Spectral */},
          {P::osc2Position, 0.5f}, {P::osc2Level, 0.15f}, {P::filterType, caseValue(FilterModel::highPass)},
          {P::cutoff, 1500.0f}, {P::resonance, 0.3f}, {P::lfo1Rate, 0.25f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.4f}, {P::lfo2Rate, 0.5f},
          {P::mod3Source, caseValue(ModSource::lfo2)}, {P::mod3Destination, caseValue(ModDestination::pan)},
          {P::mod3Amount, 0.5f}, {P::ampAttack, 1.0f}, {P::ampRelease, 2.0f}, {P::roomMix, 0.45f}}},
        {"Humming pad", "HUM", "humming-pad", 78.0f, 60, PackBuilder::padPhrase(60, /*major=*/false), false,
         {"pad", "hum", "calm", "wavetable"}, "choral-walk", "chant-cycle",
         "A closed-mouth hum from sine, triangle and a dark formant with a slow pulse.",
         "Hold MIDI 48–72 chords. Keep Brightness low; it is meant to sit behind things.",
         {{P::master, 0.24f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.5f}, {P::osc2Mode, 1.0f},
          {P::osc2TableA, 2.0f /* Formant */}, {P::osc2TableB, 2.0f /* Formant */}, {P::osc2Position, 0.05f},
          {P::osc2Level, 0.3f}, {P::osc3Wave, caseValue(Waveform::triangle)}, {P::osc3Fine, 5.0f}, {P::osc3Level, 0.3f},
          {P::cutoff, 1200.0f}, {P::ampAttack, 0.7f}, {P::ampRelease, 1.5f}, {P::lfo1Rate, 0.3f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::amplitude)},
          {P::mod1Amount, 0.08f}, {P::roomMix, 0.35f}}},
        {"Chant pluck", "CHANT PLUCK", "chant-pluck", 108.0f, 67, PackBuilder::pluckPhrase(67), false,
         {"pluck", "chant", "mid", "wavetable"}, "chant-line", "vowel-bounce",
         "A short vowel pluck where the aux envelope flicks the formant on attack.",
         "Play MIDI 55–79 repeated notes. The dotted echo answers each pluck.",
         {{P::master, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.35f}, {P::osc1Level, 0.9f},
          {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Level, 0.3f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1800.0f}, {P::resonance, 0.3f},
          {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.12f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.003f},
          {P::ampDecay, 0.35f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.4f}, {P::auxAttack, 0.001f},
          {P::auxDecay, 0.15f}, {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
          {P::mod3Destination, caseValue(ModDestination::osc1Position)}, {P::mod3Amount, 0.4f}, {P::delayMix, 0.22f},
          {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.35f}, {P::roomMix, 0.25f}, {P::drive, 0.33f}}},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
// notes of steps 0-15, per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Every row writes all sixteen cells, even when its length is shorter: "breath-cycle" has
    // length 5, so its phrase is the cells 0, rest, 7, 5, rest, and the eleven after them are
    // filler. Cells are offsets that may go below zero, as in "choral-walk", which steps down
    // through 0, -2, -4, -5 and -7. Step numbers in accents and edits count from 0 and here all
    // land on cells that hold a note: "talk-pattern" accents steps 0, 8 and 12, lowers the
    // probability of step 6 to 0.6 and gives step 13 two ratchets. Moving a note means moving its
    // accent or edit too.
    return {
        {"chant-line", "Chant line", 92.0f, 0.0f, 1, 16, 0.85f, Accents{0, 7},
         {0, _, 3, _, 5, _, 3, 0, _, _, -2, _, 0, _, _, _}, {}},
        {"vowel-steps", "Vowel steps", 104.0f, 0.0f, 1, 16, 0.9f, Accents{0, 8},
         {0, _, _, 7, _, _, 3, _, 0, _, _, 10, _, _, 7, _}, {}},
        {"drone-pulse", "Drone pulse", 70.0f, 0.0f, 0, 16, 1.0f, std::nullopt,
         {0, _, _, _, _, _, _, _, 0, _, _, _, -5, _, _, _}, {}},
        {"breath-cycle", "Breath cycle", 110.0f, 0.0f, 1, 5, 0.95f, std::nullopt,
         {0, _, 7, 5, _, _, _, _, _, _, _, _, _, _, _, _}, {}},
        {"choral-walk", "Choral walk", 84.0f, 0.0f, 0, 16, 1.0f, std::nullopt,
         {0, _, _, _, -2, _, _, _, -4, _, _, _, -5, _, -7, _}, {}},
        {"talk-pattern", "Talk pattern", 118.0f, 0.0f, 1, 16, 0.4f, Accents{0, 8, 12},
         {0, 0, _, 0, _, 0, 0, _, 3, _, 0, _, 5, 3, _, 0}, {{6, F::probability, 0.6f}, {13, F::ratchets, 2.0f}}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Cells pick a note by index instead of by pitch, so the same row fits whatever chord is held.
    // In "choral-rise" index 0 falls on step 0, index 1 on step 8 and index 2 on step 12, and the
    // set {12} lifts that last one by an octave. "chant-cycle" has length 7, so it spans the cells
    // 0, 1, rest, 2, 1, rest, 0, and its lift on step 3 belongs to index 2. The octave-up column
    // is a set, where {} means no lifted steps, while the two columns after it are optionals,
    // where std::nullopt means that nothing was given.
    return {
        {"choral-rise", "Choral rise", 16, 1.0f, {0, _, _, _, _, _, _, _, 1, _, _, _, 2, _, _, _}, {12}, std::nullopt,
         std::nullopt},
        {"vowel-bounce", "Vowel bounce", 16, 0.5f, {0, _, 2, _, 1, _, 2, _, 0, _, 2, 1, _, 2, _, _}, {}, std::nullopt,
         Accents{0, 8}},
        {"chant-cycle", "Chant cycle", 7, 0.8f, {0, 1, _, 2, 1, _, 0, _, _, _, _, _, _, _, _, _}, {3}, std::nullopt,
         std::nullopt},
    };
}

}  // namespace

// The single way into this source file: the spec and the three tables have internal linkage, and
// this function joins them into one SoundPack. Sounds refer to sequences and arpeggios by slug, so
// the three tables have to reach buildPack in the same call for those names to be matched against
// one another. A new sound therefore needs its slugs present in the tables here, and renaming a
// slug in one table means renaming it in each sound row that uses it.
const SoundPack& FactorySoundPacks::voiceAndChoir() {
    // The tables are evaluated only when this static is first initialised, so later calls skip the
    // work of building the vectors. The three vectors are temporaries that die at the end of this
    // statement, so the pack must not keep references or views into them; the spec is different,
    // being a static that lives on. C++ leaves the order in which the four arguments are evaluated
    // open, which does no harm as none of them depends on another. If the build throws, the static
    // stays uninitialised, the exception reaches the caller and the next call tries again.
    static const SoundPack pack = buildPack(voiceAndChoirSpec(), sounds(), sequences(), arps());
    // Each call returns the same object, so the address of the pack, and of the records inside it,
    // holds steady between calls. Binding the result to a reference avoids copying the whole pack
    // with its sounds and patterns.
    return pack;
}

}  // namespace nolve
