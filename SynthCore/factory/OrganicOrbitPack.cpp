// Organic Orbit: the psychill pack of round basses, glassy plucks, breathing drones and watery
// echoes.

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
// Marks a gap in the step tables of sequences() and arps(), one character wide so that the sixteen
// columns can be counted by eye. The two kinds of table treat a gap differently. In a sequence,
// makeStep still gives the step a velocity and a gate and passes the empty note on. In an
// arpeggio, makeArp stores note index 0 and sets enabled to false. A 0 in either table is
// therefore a real entry and not a gap. The name has to stay inside a namespace, because C++
// reserves names that begin with an underscore at global scope.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// Supplies the values shared by the whole pack, from which buildPack derives ids, categories and
// tags. The code goes between prefix and slug, so the bamboo row gets the id
// nolve.sound.orbit.bamboo, and its sequence reference becomes nolve.seq.orbit.pentatonic-drift.
// Changing the code changes the id of each sound, sequence and arpeggio at once, while the pack's
// own id is written out in full and stays as it is. The prefix turns WOOD FLUTE into PSYCHILL ·
// WOOD FLUTE, and the upper-cased name, ORGANIC ORBIT, becomes the category of the sequences and
// arpeggios.
const PackSpec& organicOrbitSpec() {
    // Built on the first call and kept until the program ends; C++ makes this initialisation
    // happen once even when threads arrive together. The designated initialisers have to follow
    // the order in which PackSpec declares its fields, so a new field goes in at its declared
    // place. With suffixTags empty, a sound's tag list ends with the row's own tags. The macro
    // profile is not kept for the pack as a whole: makePatch writes it into each patch, where a
    // row could still override it.
    static const PackSpec spec{
        .code = "orbit",
        .name = "Organic Orbit",
        .genre = "Psychill",
        .categoryPrefix = "PSYCHILL",
        .summary = "Round basses, glassy plucks, breathing drones and watery echoes. Explore at 90–110 BPM.",
        .tag = "psychill",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.organic-orbit",
    };
    // The reference stays valid after the call because the object is static. buildPack copies the
    // spec into its PackBuilder and the strings into the pack, so the finished pack does not refer
    // back to this object.
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // Each row is laid over the house values of makePatch, so a parameter left out keeps its value
    // from there: Water drops sets no osc2Level and keeps 0. A parameter named twice in one row
    // stops the program. The root stands in its own column and again in the phrase, as in 72 and
    // pluckPhrase(72), and the two have to change together. The slugs for sequence and arpeggio
    // must match rows of sequences() and arps(), since buildPack only joins them into ids. In Dub
    // pulse, sixteen motion steps of an eighth last 16 × 0.5 = 8 beats, hence two bars.
    return {
        {"Orbit bass", "ROUND BASS", "orbit-bass", 100.0f, 36,
         {PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f),
          PreviewNote(36, 2.25f, 0.5f, 0.8f), PreviewNote(46, 3.5f, 0.3f, 0.8f)},
         false,
         {"bass", "mid"}, "orbit-roll", "orbit-spread",
         "A triangle-and-pulse bass with a soft ladder envelope and a little glide.",
         "Play MIDI 36–48 on the offbeats. Keep Space low; let the pad carry the room.",
         {{P::polyphony, 1.0f}, {P::glide, 0.03f}, {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.7f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.4f}, {P::osc2Level, 0.3f}, {P::cutoff, 380.0f},
          {P::filterEnvelope, 2.0f}, {P::filterDecay, 0.25f}, {P::filterSustain, 0.0f}, {P::drive, 0.2f},
          {P::ampAttack, 0.004f}, {P::ampDecay, 0.3f}, {P::ampSustain, 0.6f}, {P::ampRelease, 0.12f}}},
        {"Tide bass", "SWEEP BASS", "tide-bass", 94.0f, 36, {PreviewNote(36, 0.0f, 3.5f, 0.85f)}, false,
         {"synced lfo", "bass", "calm"}, "half-moon", "orbit-spread",
         "A saw-and-sine bass whose filter breathes slowly under LFO 1.",
         "Hold MIDI 36–48 long notes. Motion sets how far the tide moves.",
         {{P::lfo1Sync, 1.0f}, {P::lfo1Division, 1.0f /* 2 BARS */}, {P::polyphony, 1.0f}, {P::legato, 1.0f},
          {P::glide, 0.1f}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f},
          {P::osc2Level, 0.45f}, {P::cutoff, 300.0f}, {P::resonance, 0.3f}, {P::lfo1Rate, 0.2f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::cutoff)},
          {P::mod1Amount, 0.2f}, {P::ampAttack, 0.02f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.3f}}},
        {"Spore pluck", "GLASS PLUCK", "spore-pluck", 104.0f, 72, PackBuilder::pluckPhrase(72), false,
         {"pluck", "mid", "wavetable"}, "spore-drip", "drip-arp",
         "A glass wavetable pluck with a filter snap and dotted echoes.",
         "Play MIDI 60–84 sparse patterns. Try Spore drip; the echoes fill in.",
         {{P::master, 0.71f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 3.0f /* Glass */}, {P::osc1TableB, 3.0f /* Glass */},
          {P::osc1Position, 0.6f}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::sine)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.15f}, {P::cutoff, 2000.0f}, {P::filterEnvelope, 2.0f},
          {P::filterDecay, 0.15f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.5f},
          {P::ampSustain, 0.0f}, {P::ampRelease, 0.4f}, {P::delayMix, 0.3f}, {P::delayDivision, 4.0f /* 1/8 D */},
          {P::delayFeedback, 0.45f}, {P::roomMix, 0.3f}}},
        {"Resin lead", "SYNC LEAD", "resin-lead", 102.0f, 67, PackBuilder::leadPhrase(67, /*major=*/false), false,
         {"lead", "mid", "sync"}, "pentatonic-drift", "cycle-seven",
         "A buzzing hard-sync lead with a touch of noise and triplet echoes.",
         "Play MIDI 55–79 legato. The wheel brightens; Edge adds resonance.",
         {{P::master, 0.9f}, {P::polyphony, 1.0f}, {P::glide, 0.04f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.5f}, {P::sync, 1.0f},
          {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.02f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1800.0f}, {P::resonance, 0.4f},
          {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.3f}, {P::filterSustain, 0.2f}, {P::ampAttack, 0.01f},
          {P::ampRelease, 0.25f}, {P::delayMix, 0.25f}, {P::delayDivision, 2.0f /* 1/8 T */}, {P::delayFeedback, 0.4f},
          {P::roomMix, 0.25f}}},
        {"Bamboo", "WOOD FLUTE", "bamboo", 98.0f, 72, PackBuilder::leadPhrase(72, /*major=*/true), false,
         {"winds", "flute", "calm", "wavetable"}, "pentatonic-drift", "drip-arp",
         "A spectral-table flute with a noisy chiff, slow vibrato and quarter-note echoes.",
         "Play MIDI 60–84 pentatonic lines with gaps for the echo.",
         {{P::polyphony, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 1.0f /* Spectral */},
          {P::osc1TableB, 1.0f /* Spectral */}, {P::osc1Position, 0.15f}, {P::osc1Level, 0.6f},
          {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Level, 0.3f}, {P::osc3Wave, caseValue(Waveform::noise)},
          {P::osc3Level, 0.04f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 3000.0f},
          {P::ampAttack, 0.08f}, {P::ampRelease, 0.3f}, {P::auxAttack, 0.001f}, {P::auxDecay, 0.05f},
          {P::auxSustain, 0.0f}, {P::mod1Source, caseValue(ModSource::auxEnvelope)},
          {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.3f}, {P::lfo2Rate, 4.5f},
          {P::mod3Source, caseValue(ModSource::lfo2)}, {P::mod3Destination, caseValue(ModDestination::pitch)},
          {P::mod3Amount, 0.01f}, {P::delayMix, 0.3f}, {P::delayDivision, 5.0f /* 1/4 */}, {P::delayFeedback, 0.4f},
          {P::roomMix, 0.35f}}},
        {"Mushroom keys", "GLASS KEYS", "mushroom-keys", 96.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/false), false,
         {"keys", "calm", "wavetable", "velocity"}, "nebula-tones", "orbit-spread",
         "Soft glass-table keys with a sine octave and velocity brightness.",
         "Play MIDI 48–72 chords. Harder notes open the filter; the echo is a dotted eighth.",
         {{P::osc1Mode, 1.0f}, {P::osc1TableA, 3.0f /* Glass */}, {P::osc1TableB, 3.0f /* Glass */},
          {P::osc1Position, 0.2f}, {P::osc1Level, 0.55f}, {P::osc2Wave, caseValue(Waveform::sine)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.25f}, {P::filterType, caseValue(FilterModel::ladder12)},
          {P::cutoff, 1600.0f}, {P::ampAttack, 0.003f}, {P::ampDecay, 1.4f}, {P::ampSustain, 0.2f},
          {P::ampRelease, 0.6f}, {P::mod3Source, caseValue(ModSource::velocity)},
          {P::mod3Destination, caseValue(ModDestination::cutoff)}, {P::mod3Amount, 0.3f}, {P::delayMix, 0.25f},
          {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.3f}}},
        {"Nebula pad", "MORPH PAD", "nebula-pad", 90.0f, 60, PackBuilder::padPhrase(60, /*major=*/false), false,
         {"chorus", "pad", "calm", "wavetable", "unison"}, "nebula-tones", "orbit-spread",
         "A spectral-to-glass morphing pad in three-voice unison with a wide slow room.",
         "Hold MIDI 48–72 chords for a bar or more. Motion sets the morph depth.",
         {{P::chorusMix, 0.25f}, {P::chorusRate, 0.35f}, {P::chorusDepth, 0.6f}, {P::osc1Mode, 1.0f},
          {P::osc1TableA, 1.0f /* Spectral */}, {P::osc1TableB, 3.0f /* Glass */}, {P::osc1Position, 0.5f},
          {P::osc1Morph, 0.5f}, {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -5.0f},
          {P::osc2Level, 0.3f}, {P::unisonCount, 3.0f}, {P::unisonDetune, 8.0f}, {P::unisonWidth, 0.9f},
          {P::cutoff, 2000.0f}, {P::lfo1Rate, 0.1f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::osc1Morph)}, {P::mod1Amount, 0.4f}, {P::ampAttack, 1.5f},
          {P::ampRelease, 2.5f}, {P::roomMix, 0.45f}, {P::roomSize, 0.85f}, {P::delayMix, 0.2f},
          {P::delayDivision, 5.0f /* 1/4 */}}},
        {"Dub pulse", "CHOPPED PAD", "dub-pulse", 100.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/true, /*major=*/false), true,
         {"pad", "chop", "mid", "motion"}, "orbit-roll", "drip-arp",
         "A pulse pad chopped into a dub rhythm by the motion lane in eighths.",
         "Hold MIDI 48–72 chords with Motion on. The chop pattern repeats every two bars.",
         {{P::master, 0.34f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.3f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.5f}, {P::osc2Coarse, -12.0f},
          {P::osc2Level, 0.3f}, {P::cutoff, 1200.0f}, {P::ampAttack, 0.05f}, {P::ampRelease, 0.4f},
          {P::mod3Source, caseValue(ModSource::motion)}, {P::mod3Destination, caseValue(ModDestination::amplitude)},
          {P::mod3Amount, 1.0f}, {P::motionDivision, 0.0f /* eighths */}, {P::motionStep1, 0.0f},
          {P::motionStep2, -0.9f}, {P::motionStep3, 0.0f}, {P::motionStep4, 0.0f}, {P::motionStep5, -0.9f},
          {P::motionStep6, 0.0f}, {P::motionStep7, -0.9f}, {P::motionStep8, 0.0f}, {P::motionStep9, 0.0f},
          {P::motionStep10, -0.9f}, {P::motionStep11, 0.0f}, {P::motionStep12, -0.9f}, {P::motionStep13, 0.0f},
          {P::motionStep14, 0.0f}, {P::motionStep15, -0.9f}, {P::motionStep16, -0.9f}, {P::delayMix, 0.3f},
          {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.5f}, {P::roomMix, 0.25f}}},
        {"Didgeridoo", "DRONE", "didgeridoo", 90.0f, 36, {PreviewNote(36, 0.0f, 3.5f, 0.85f)}, false,
         {"drone", "didgeridoo", "calm", "wavetable"}, "half-moon", "cycle-seven",
         "A low formant drone with a slow vowel and a circular-breathing throb from LFO 2.",
         "Hold MIDI 36–43 for a long time. Brightness changes the overtone focus.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */},
          {P::osc1TableB, 2.0f /* Formant */}, {P::osc1Position, 0.15f}, {P::osc1Level, 0.9f},
          {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.45f},
          {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.3f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 600.0f}, {P::resonance, 0.45f},
          {P::lfo1Rate, 0.5f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::osc1Position)}, {P::mod1Amount, 0.35f}, {P::lfo2Rate, 4.0f},
          {P::mod3Source, caseValue(ModSource::lfo2)}, {P::mod3Destination, caseValue(ModDestination::amplitude)},
          {P::mod3Amount, 0.15f}, {P::ampAttack, 0.2f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.5f},
          {P::roomMix, 0.3f}}},
        {"Water drops", "DROPS", "water-drops", 104.0f, 72, PackBuilder::pluckPhrase(72), false,
         {"pluck", "drops", "calm"}, "spore-drip", "drip-arp",
         "A sine drop that flicks up into pitch, scattered across the stereo field by a random LFO.",
         "Play MIDI 60–96 scattered notes. The dotted echo multiplies them.",
         {{P::polyphony, 6.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.7f}, {P::cutoff, 6000.0f},
          {P::auxAttack, 0.001f}, {P::auxDecay, 0.03f}, {P::auxSustain, 0.0f},
          {P::mod3Source, caseValue(ModSource::auxEnvelope)}, {P::mod3Destination, caseValue(ModDestination::pitch)},
          {P::mod3Amount, -0.4f}, {P::lfo2Shape, 3.0f /* sample and hold */}, {P::lfo2Rate, 7.0f},
          {P::mod4Source, caseValue(ModSource::lfo2)}, {P::mod4Destination, caseValue(ModDestination::pan)},
          {P::mod4Amount, 0.8f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.25f}, {P::ampSustain, 0.0f},
          {P::ampRelease, 0.2f}, {P::delayMix, 0.35f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.5f},
          {P::roomMix, 0.4f}}},
        {"Tabla hit", "HAND DRUM", "tabla-hit", 100.0f, 55, PackBuilder::hitPhrase(55, /*eighths=*/true), false,
         {"perc", "tabla", "mid"}, "tabla-cycle", "cycle-seven",
         "A pitched sine drum through a resonant bandpass with a short pitch bend.",
         "Play MIDI 48–67. Lower notes are the bayan, higher ones the dayan.",
         {{P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.95f},
          {P::osc2Wave, caseValue(Waveform::noise)}, {P::osc2Level, 0.08f}, {P::auxAttack, 0.001f},
          {P::auxDecay, 0.08f}, {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
          {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.5f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 900.0f}, {P::resonance, 0.5f},
          {P::filterEnvelope, 1.5f}, {P::filterAttack, 0.001f}, {P::filterDecay, 0.04f}, {P::filterSustain, 0.0f},
          {P::ampAttack, 0.001f}, {P::ampDecay, 0.3f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.1f},
          {P::delayMix, 0.15f}, {P::delayDivision, 2.0f /* 1/8 T */}, {P::roomMix, 0.15f}}},
        {"Cosmic texture", "TEXTURE", "cosmic-texture", 96.0f, 72, {PreviewNote(72, 0.0f, 3.5f, 0.85f)}, false,
         {"texture", "calm", "wavetable"}, "nebula-tones", "orbit-spread",
         "Noise and a glass table through a bandpass that jumps with a sample-and-hold LFO.",
         "Hold MIDI 60–84 behind a groove. Motion sets how far the filter jumps.",
         {{P::master, 1.0f}, {P::polyphony, 2.0f}, {P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.45f},
          {P::osc2Mode, 1.0f}, {P::osc2TableA, 3.0f /* Glass */}, {P::osc2TableB, 3.0f /* Glass */},
          {P::osc2Position, 0.7f}, {P::osc2Level, 0.38f}, {P::filterType, caseValue(FilterModel::bandPass)},
          {P::cutoff, 2000.0f}, {P::resonance, 0.5f}, {P::lfo1Shape, 3.0f /* sample and hold */}, {P::lfo1Rate, 2.5f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::cutoff)},
          {P::mod1Amount, 0.3f}, {P::ampAttack, 1.0f}, {P::ampRelease, 2.0f}, {P::delayMix, 0.3f},
          {P::delayDivision, 2.0f /* 1/8 T */}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.5f}, {P::roomSize, 0.9f},
          {P::drive, 0.33f}}},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps, notes of steps 0-15,
// per-step edits.
std::vector<SequenceRecipe> sequences() {
    // A note's position in its row is its step index from 0, and accents and edits count the same
    // way. In Spore drip, note 12 is at step 3 and gets probability 0.7, note 7 at step 6 gets
    // delay 0.2, and note 15 at step 13 gets probability 0.6, so moving a note means moving its
    // edit and accent too. Tabla cycle has length 7 but still carries sixteen entries, with gaps
    // from step 7 on. Its edit at step 5 replaces the velocity 0.7 that makeStep gave with 0.5,
    // and the ratchet count at step 1 has to be a whole number.
    return {
        {"orbit-roll", "Orbit roll", 100.0f, 0.15f, 1, 16, 0.5f, Accents{2, 7, 12},
         {_, _, 0, _, 0, _, _, 0, _, _, 3, _, 0, _, _, -2}, {}},
        {"pentatonic-drift", "Pentatonic drift", 96.0f, 0.0f, 1, 16, 0.7f, Accents{0, 8},
         {0, _, 3, _, 5, _, 7, _, 10, _, 7, _, 5, _, 3, _}, {}},
        {"spore-drip", "Spore drip", 104.0f, 0.0f, 1, 16, 0.4f, Accents{0, 10},
         {0, _, _, 12, _, _, 7, _, _, _, 10, _, _, 15, _, _},
         {{3, F::probability, 0.7f}, {13, F::probability, 0.6f}, {6, F::delay, 0.2f}}},
        {"half-moon", "Half moon", 92.0f, 0.0f, 0, 16, 0.9f, Accents{0, 8},
         {0, _, _, _, _, _, _, _, -5, _, _, _, -2, _, _, _}, {}},
        {"tabla-cycle", "Tabla cycle", 100.0f, 0.0f, 1, 7, 0.4f, Accents{0, 4},
         {0, 0, 7, _, 0, 7, 0, _, _, _, _, _, _, _, _, _}, {{1, F::ratchets, 2.0f}, {5, F::velocity, 0.5f}}},
        {"nebula-tones", "Nebula tones", 90.0f, 0.0f, 0, 16, 1.0f, Accents{0},
         {0, _, _, _, _, _, _, _, 3, _, _, _, 7, _, _, _}, {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // A per-step octave list takes precedence over the octave-up set, so Orbit spread leaves the
    // set empty and its list alone puts steps 6, 9 and 12 one octave up and step 14 two. Drip arp
    // has no list, and its set raises steps 8 and 13 by one. Without accents, steps 0, 4, 8 and 12
    // get the higher velocity; in Orbit spread only 0 and 12 of these hold a note. Plain empty
    // braces in the accent column would also mean this default, whereas Accents{} would mean no
    // accent at all.
    return {
        {"orbit-spread", "Orbit spread", 16, 0.9f, {0, _, _, 1, _, _, 2, _, _, 0, _, _, 1, _, 2, _}, {},
         Octaves{0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 2, 0}, std::nullopt},
        {"drip-arp", "Drip arp", 16, 0.4f, {0, _, 2, _, _, 1, _, _, 2, _, _, 0, _, 1, _, _}, {8, 13}, std::nullopt,
         Accents{0, 8}},
        {"cycle-seven", "Cycle seven", 7, 0.6f, {0, 1, 2, _, 1, 2, _, _, _, _, _, _, _, _, _, _}, {4}, std::nullopt,
         Accents{0, 4}},
    };
}

}  // namespace

// The pack's entry point: the spec and the three tables have internal linkage, so code outside
// reaches them through this function. Nothing is built at program start. The first call creates
// the tables, runs the phrase generators and lets buildPack assemble the result, so a mistake in a
// table, such as a repeated parameter or an edit of step 16, stops the program at that call. Later
// calls do none of this work. Call it after static initialisation has finished, because buildPack
// reads string prefixes that are namespace-scope objects of another source file, and C++ does not
// order their construction across files.
const SoundPack& FactorySoundPacks::organicOrbit() {
    // The order in which the arguments are evaluated is unspecified, which does no harm because no
    // table reads another; they are tied together only by slugs. The three vectors are temporaries
    // that live until buildPack has returned, and the pack keeps its own copies of what it needs
    // from them. The result holds twelve sounds, six sequences and three arpeggios in table order,
    // so several sounds share a pattern by naming the same slug: Nebula pad, Mushroom keys and
    // Cosmic texture all use nebula-tones. As with the spec, the static is initialised once, and
    // threads that arrive meanwhile wait for it.
    static const SoundPack pack = buildPack(organicOrbitSpec(), sounds(), sequences(), arps());
    // Each call hands out the same object, so callers may keep the reference or its address until
    // the program's static objects are destroyed. It is const; a caller that wants to change a
    // patch has to copy it first.
    return pack;
}

}  // namespace nolve
