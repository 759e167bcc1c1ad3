// Echo Chamber: the dub pack of round basses, offbeat chords and tempo-synced echoes.

#include <optional>
#include <set>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using P = Parameter;
using Field = StepEdit::Field;

// Identity and shared settings of the pack, kept apart from the sound, sequence and arp tables so
// that echoChamber() can hand all four to buildPack(). The tempo range in the summary is plain
// text: the sounds below run from 72 to 80 BPM, so a new sound outside 68 to 82 needs the text
// changed as well.
const PackSpec& echoChamberSpec() {
    // Designated initializers must follow the member order of PackSpec, so a new entry has to go
    // in at its declared place. Members not named here take their defaults.
    static const PackSpec spec{
        .code = "dub",
        .name = "Echo Chamber",
        .genre = "Dub",
        .categoryPrefix = "DUB",
        .summary = "Round bass, offbeat chords and echoes with room to breathe. Explore at 68–82 BPM.",
        .tag = "dub",
        .suffixTags = {"pilot"},
        .macroProfile = 1.0f,
        .id = "nolve.pack.echo-chamber",
    };
    return spec;
}

}  // namespace

// Visible beyond this file so the tests can read the built pack against its table.
// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> echoChamberSounds() {
    // The sequence and arp columns hold slugs, each of which has its row in sequences() or arps()
    // below, so a rename must be made on both sides. Several sounds share a row: "offbeat-yard"
    // serves both Yard organ and Copper skank, and "yard-space" serves four sounds. Override
    // values are all floats, which is why waveforms, filter types and modulation choices go
    // through caseValue(). In Spring drop the falling pitch comes from modulation slot 3, which
    // sends the aux envelope to pitch; its decay of 0.055 is shorter than the amplitude decay of
    // 0.12, so the drop ends while the hit still sounds.
    return {
        {"Foundation", "SUB BASS", "foundation", 76.0f, 36,
         {{36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}}, false,
         {}, "foundation-step", "yard-space",
         "A centered sine/triangle bass with a gentle transient.",
         "Play MIDI 36–48. Tone adds definition; Echo is available for occasional throws.",
         {
             {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.9f},
             {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Level, 0.18f}, {P::cutoff, 420.0f}, {P::drive, 0.08f},
             {P::resonance, 0.12f}, {P::filterEnvelope, 0.5f}, {P::ampAttack, 0.012f}, {P::ampDecay, 0.3f},
             {P::ampSustain, 0.8f}, {P::ampRelease, 0.14f},
         }},
        {"Cedar weight", "WARM BASS", "cedar-weight", 78.0f, 36,
         {{38, 0.0f, 0.7f, 0.8f}, {45, 1.5f, 0.35f, 0.8f}, {38, 2.25f, 0.5f, 0.8f}, {48, 3.5f, 0.3f, 0.8f}}, false,
         {}, "harbour-walk", "yard-space",
         "A plucked triangle bass with a soft saw edge.",
         "Play MIDI 36–48. Use the wheel for brighter fills, then leave space between notes.",
         {
             {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.85f},
             {P::osc2Level, 0.14f}, {P::cutoff, 360.0f}, {P::filterEnvelope, 2.1f}, {P::filterDecay, 0.2f},
             {P::filterSustain, 0.0f}, {P::ampAttack, 0.008f}, {P::ampDecay, 0.4f}, {P::ampSustain, 0.2f},
             {P::ampRelease, 0.16f}, {P::drive, 0.17f},
         }},
        {"Yard organ", "ORGAN KEYS", "yard-organ", 76.0f, 48,
         PackBuilder::chordPhrase(48, /*sustained=*/false, /*major=*/false), false,
         {}, "offbeat-yard", "yard-space",
         "Sine harmonics make a mellow, fast organ chord.",
         "Play short MIDI 48–72 minor chords off the beat. Echo and Feedback shape the repeats.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.7f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::sine)},
             {P::osc3Coarse, 19.0f}, {P::osc3Level, 0.15f}, {P::cutoff, 4200.0f}, {P::drive, 0.08f},
             {P::ampAttack, 0.004f}, {P::ampDecay, 0.3f}, {P::ampSustain, 0.75f}, {P::ampRelease, 0.09f},
             {P::delayMix, 0.22f}, {P::delayDivision, 4.0f}, {P::delayFeedback, 0.38f}, {P::roomMix, 0.08f},
         }},
        {"Copper skank", "CHORD STAB", "copper-skank", 74.0f, 48,
         PackBuilder::chordPhrase(48, /*sustained=*/false, /*major=*/false), false,
         {}, "offbeat-yard", "tape-scatter",
         "A muted saw chord with a clipped envelope and dotted echo.",
         "Play MIDI 48–72 triads as short stabs. Turn Feedback up for a throw, then return it to center.",
         {
             {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Level, 0.32f}, {P::osc2Fine, -5.0f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 850.0f}, {P::filterEnvelope, 2.0f},
             {P::filterDecay, 0.1f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.003f}, {P::ampDecay, 0.14f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.08f}, {P::delayMix, 0.28f}, {P::delayDivision, 4.0f},
             {P::delayFeedback, 0.42f}, {P::roomMix, 0.14f},
         }},
        {"Spring drop", "PERCUSSION", "spring-drop", 80.0f, 60,
         PackBuilder::pluckPhrase(60), false,
         {}, "rim-islands", "tape-scatter",
         "A pitched drop with a short noise edge and stereo repeats.",
         "Tap MIDI 48–72. Use rests to hear the tail; Echo adds repeats without changing the dry hit.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.85f}, {P::osc2Wave, caseValue(Waveform::noise)},
             {P::osc2Level, 0.035f}, {P::cutoff, 3300.0f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.12f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.07f}, {P::auxAttack, 0.001f}, {P::auxDecay, 0.055f},
             {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.7f}, {P::delayMix, 0.3f},
             {P::delayDivision, 2.0f}, {P::delayFeedback, 0.43f}, {P::roomMix, 0.24f},
         }},
        {"Harbour mist", "SPACE PAD", "harbour-mist", 72.0f, 48,
         PackBuilder::chordPhrase(48, /*sustained=*/true, /*major=*/false), false,
         {}, "harbour-walk", "yard-space",
         "A dark, gently detuned pad behind the rhythm section.",
         "Hold MIDI 48–72 chords. Tone opens the top; Space adds room without raising echo feedback.",
         {
             {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Level, 0.28f},
             {P::osc2Fine, -7.0f}, {P::osc1Pan, -0.3f}, {P::osc2Pan, 0.3f}, {P::cutoff, 950.0f},
             {P::resonance, 0.18f}, {P::ampAttack, 0.85f}, {P::ampRelease, 1.6f}, {P::filterAttack, 1.4f},
             {P::filterEnvelope, 0.8f}, {P::delayMix, 0.14f}, {P::delayDivision, 5.0f}, {P::delayFeedback, 0.32f},
             {P::roomMix, 0.3f},
         }},
    };
}

namespace {

// Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
// notes of steps 0-15, per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Notes are offsets, not MIDI notes, and step numbers count from 0. "offbeat-yard" plays only
    // steps 2, 6, 10 and 14, the middle of each group of four, so nothing lands on the beat.
    // "harbour-walk" plays steps 0, 3, 6, 9, 12 and 14, a pattern of threes closed by two twos.
    // The edits of "rim-islands" address steps by number: 7 gets a probability of 0.65 and 13 a
    // delay of 0.15. Both hold notes, so if a note is moved its edit must be moved with it, or it
    // will apply to a rest.
    return {
        {"foundation-step", "Foundation step", 76.0f, 0.0f, 1, 16, 0.9f, std::nullopt,
         {0, rest, rest, rest, rest, rest, 7, rest, 0, rest, rest, rest, rest, rest, 10, rest},
         {}},
        {"harbour-walk", "Harbour walk", 78.0f, 0.12f, 1, 16, 0.7f, std::nullopt,
         {0, rest, rest, 0, rest, rest, 7, rest, rest, 3, rest, rest, 0, rest, 10, rest},
         {}},
        {"offbeat-yard", "Offbeat yard", 74.0f, 0.0f, 1, 16, 0.24f, std::nullopt,
         {rest, rest, 0, rest, rest, rest, 0, rest, rest, rest, 3, rest, rest, rest, 7, rest},
         {}},
        {"rim-islands", "Rim islands", 80.0f, 0.08f, 1, 16, 0.22f, std::nullopt,
         {rest, rest, 0, rest, rest, rest, rest, 7, rest, rest, 0, rest, rest, 12, rest, rest},
         {{7, Field::probability, 0.65f}, {13, Field::delay, 0.15f}}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // The numbers here choose a note of the held chord by index, unlike the pitch offsets in
    // sequences(). "yard-space" sounds on steps 2, 6, 10 and 14, the same offbeats as
    // "offbeat-yard". In "tape-scatter" the octave-up steps 3 and 9 are the two that play index 2,
    // so that column has to be kept in line with the indices whenever the rhythm changes. An empty
    // octave-up list raises no step.
    return {
        {"yard-space", "Yard space", 16, 0.35f,
         {rest, rest, 0, rest, rest, rest, 1, rest, rest, rest, 2, rest, rest, rest, 1, rest},
         {}, std::nullopt, std::nullopt},
        {"tape-scatter", "Tape scatter", 16, 0.28f,
         {0, rest, rest, 2, rest, rest, 1, rest, rest, 2, rest, rest, 0, rest, rest, rest},
         {3, 9}, std::nullopt, std::nullopt},
    };
}

}  // namespace

// The one entry point to the finished pack. The first call builds it from the spec and the three
// tables; concurrent first callers wait for that build, and later calls return the same object. If
// the build throws, nothing is stored and the next call tries again.
const SoundPack& echoChamber() {
    // The three tables are temporaries that are gone once this line has finished, while the spec
    // is a static that stays. The four arguments may be evaluated in any order, which is harmless
    // because none of these functions reads another's result.
    static const SoundPack pack = buildPack(echoChamberSpec(), echoChamberSounds(), sequences(), arps());
    return pack;
}

}  // namespace nolve::FactorySoundPacks
