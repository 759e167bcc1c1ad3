// Prismatic Mind: the psychedelic pack of rolling saw and pulse basses, a bandpass lead, a
// hard-sync pluck and moving pulse and notch textures for fast tempos.

#include <cstdint>
#include <optional>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {
namespace {

using P = Parameter;
using F = StepEdit::Field;
// Converts to an empty optional in the step rows below. A rest needs its own mark because 0 is a
// real entry there: Spore roll has rests on steps 0, 4, 8 and 12 but plays note 0 on steps 1 to 3.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// Built on the first call and kept for the rest of the run, so buildPack can take it by reference.
// The designated initialisers must stay in the order in which PackSpec declares its fields, or the
// code will not compile.
const PackSpec& prismaticMindSpec() {
    static const PackSpec spec{
        .code = "psy",
        .name = "Prismatic Mind",
        .genre = "Psychedelic",
        .categoryPrefix = "PSYCHEDELIC",
        .summary = "Rolling low end, resonant motion and bright fragments. Explore at 138–145 BPM.",
        .tag = "psychedelic",
        .suffixTags = {"pilot"},
        .macroProfile = 0.0f,
        .id = "nolve.pack.prismatic-mind",
    };
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // Rows are positional, so a new value must go in its exact column. The two slugs after the
    // tags name rows in sequences() and arps(), and a renamed slug must change in both places.
    // Patterns are shared: mycelium serves Phase root at 140 BPM and Kaleido current at 138, so an
    // edit to it reaches both. The first three sounds set polyphony to 1 for single lines; the two
    // chord textures leave it alone, because one voice could not hold a chord. No override list
    // names a parameter twice, a repeat that writeValues rejects.
    return {
        {"Spore drive", "ROLLING BASS", "spore-drive", 142.0f, 36, PackBuilder::bassPhrase(36, /*offbeat=*/true), false,
         {}, "spore-roll", "prism-lattice",
         "A dry, quick saw bass that leaves space for a kick.",
         "Play MIDI 36–48. Raise Brightness for a sharper attack; keep Space low.",
         {{P::polyphony, 1.0f}, {P::osc1Level, 0.85f}, {P::cutoff, 240.0f}, {P::filterEnvelope, 3.7f},
          {P::filterDecay, 0.085f}, {P::filterSustain, 0.0f}, {P::resonance, 0.24f}, {P::drive, 0.28f},
          {P::ampAttack, 0.003f}, {P::ampDecay, 0.13f}, {P::ampSustain, 0.08f}, {P::ampRelease, 0.045f}}},
        {"Phase root", "PULSE BASS", "phase-root", 140.0f, 36, PackBuilder::bassPhrase(38, /*offbeat=*/true), false,
         {}, "mycelium", "prism-lattice",
         "Hollow pulse bass with a narrow, rubbery attack.",
         "Play MIDI 36–48. The mod wheel opens the filter; Edge adds bite.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.27f}, {P::osc1Level, 0.8f},
          {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 320.0f}, {P::resonance, 0.42f},
          {P::filterEnvelope, 3.2f}, {P::filterDecay, 0.11f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.003f},
          {P::ampDecay, 0.16f}, {P::ampSustain, 0.15f}, {P::ampRelease, 0.05f}}},
        {"Prism tongue", "RESONANT LEAD", "prism-tongue", 142.0f, 60, PackBuilder::pluckPhrase(60), false,
         {}, "spiral-seven", "spiral-door",
         "A biting bandpass lead with wheel-controlled sweeps.",
         "Play MIDI 60–84. Sweep the mod wheel slowly; Edge increases resonance.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.22f}, {P::osc2Level, 0.32f},
          {P::osc2Coarse, 7.0f}, {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1300.0f},
          {P::resonance, 0.58f}, {P::filterEnvelope, 1.7f}, {P::ampRelease, 0.17f}, {P::glide, 0.045f},
          {P::delayMix, 0.2f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.36f}, {P::roomMix, 0.08f}}},
        {"Chitin glass", "SYNC PLUCK", "chitin-glass", 144.0f, 60, PackBuilder::pluckPhrase(60), false,
         {}, "crystal-trail", "prism-lattice",
         "A bright hard-sync pluck with dotted echoes.",
         "Play MIDI 60–84. Short notes reveal the echo; try Prism lattice with a minor triad.",
         {{P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.35f}, {P::osc2Level, 0.6f}, {P::osc2Coarse, 19.0f},
          {P::sync, 1.0f}, {P::cutoff, 4100.0f}, {P::filterEnvelope, 1.3f}, {P::filterDecay, 0.12f},
          {P::resonance, 0.22f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.2f}, {P::ampSustain, 0.0f},
          {P::ampRelease, 0.1f}, {P::delayMix, 0.25f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.38f},
          {P::roomMix, 0.1f}}},
        {"Kaleido current", "MOVING PULSE", "kaleido-current", 138.0f, 48,
         PackBuilder::chordPhrase(48, /*sustained=*/true, /*major=*/false), false,
         {}, "mycelium", "spiral-door",
         "A stereo pulse texture animated by width modulation.",
         "Hold MIDI 48–72 chords. Motion controls the pulse animation; wheel opens the filter.",
         {{P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.35f}, {P::osc2Wave, caseValue(Waveform::pulse)},
          {P::osc2Level, 0.38f}, {P::osc2Fine, -8.0f}, {P::osc1Pan, -0.35f}, {P::osc2Pan, 0.35f}, {P::cutoff, 1800.0f},
          {P::resonance, 0.3f}, {P::ampAttack, 0.08f}, {P::ampRelease, 0.65f}, {P::lfo1Rate, 2.3f},
          {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::pulseWidth)},
          {P::mod1Amount, 0.24f}, {P::delayMix, 0.18f}, {P::delayDivision, 2.0f /* 1/8 T */}, {P::roomMix, 0.16f}}},
        {"Violet horizon", "SWEEP PAD", "violet-horizon", 138.0f, 48,
         PackBuilder::chordPhrase(48, /*sustained=*/true, /*major=*/false), false,
         {}, "crystal-trail", "spiral-door",
         "A slowly opening notch-filter pad with restrained noise.",
         "Hold MIDI 48–72 chords. Let the attack unfold; Space adds a longer wash.",
         {{P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Level, 0.32f},
          {P::osc2Fine, 9.0f}, {P::osc3Wave, caseValue(Waveform::noise)}, {P::osc3Level, 0.025f},
          {P::filterType, caseValue(FilterModel::notch)}, {P::cutoff, 1500.0f}, {P::resonance, 0.36f},
          {P::ampAttack, 1.1f}, {P::ampRelease, 1.7f}, {P::filterAttack, 2.0f}, {P::filterEnvelope, 2.0f},
          {P::lfo1Rate, 0.17f}, {P::mod1Source, caseValue(ModSource::lfo1)},
          {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.16f}, {P::delayMix, 0.12f},
          {P::delayDivision, 5.0f /* 1/4 */}, {P::roomMix, 0.28f}, {P::roomSize, 0.65f}}},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
// notes of steps 0-15, per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Each row fills all 16 step slots, even when its length is shorter: Spiral seven has length
    // 7, so its last nine entries are padding. Against a 16-step pattern it lines up again only
    // after 112 steps. The edits address steps by zero-based index. In Crystal trail, step 5 (note
    // 15) gets two ratchets and step 10 (note 19) gets a 0.75 probability. Moving a note in the
    // row therefore means moving its edit too, or the edit lands on another step.
    return {
        {"spore-roll", "Spore roll", 142.0f, 0.0f, 1, 16, 0.48f, std::nullopt,
         {_, 0, 0, 0, _, 0, 0, 0, _, 0, 0, 7, _, 0, 3, 0}, {}},
        // Step 6 is a rest in the table that plays now and then.
        {"mycelium", "Mycelium", 140.0f, 0.0f, 1, 16, 0.4f, std::nullopt,
         {0, _, 0, 7, 0, 3, _, 0, 0, _, 10, 7, 0, 3, 7, _},
         {{6, F::enabled, 1.0f}, {6, F::probability, 0.5f}, {14, F::ratchets, 2.0f}}},
        {"spiral-seven", "Spiral seven", 142.0f, 0.0f, 1, 7, 0.53f, std::nullopt,
         {0, 7, 12, 3, 10, 7, 15, _, _, _, _, _, _, _, _, _}, {}},
        {"crystal-trail", "Crystal trail", 144.0f, 0.0f, 1, 16, 0.34f, std::nullopt,
         {0, _, 12, _, 7, 15, _, _, 10, _, 19, _, 12, _, 7, _}, {{5, F::ratchets, 2.0f}, {10, F::probability, 0.75f}}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Entries here are indices into the notes supplied to the arpeggio, not semitone offsets. With
    // 60, 63 and 67 indexed from the bottom, Prism lattice starts 60, 63, 67, and step 3 picks 63
    // and lifts it an octave to 75. Spiral door stops after 7 steps, and its octave-up steps 1, 4
    // and 6 all hold notes; step 3 is its rest. Keep octave-up steps within the length and off the
    // rests, where they would have no note to raise.
    return {
        {"prism-lattice", "Prism lattice", 16, 0.43f, {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 2}, {3, 7, 11, 15},
         std::nullopt, std::nullopt},
        {"spiral-door", "Spiral door", 7, 0.62f, {0, 2, 1, _, 2, 0, 1, _, _, _, _, _, _, _, _, _}, {1, 4, 6},
         std::nullopt, std::nullopt},
    };
}

}  // namespace

// The tables are turned into a pack on the first call only; later calls return the same object.
// The catalogue takes a copy of it, so pointers obtained through FactorySoundPacks::sound() do not
// point into this one.
const SoundPack& FactorySoundPacks::prismaticMind() {
    static const SoundPack pack = buildPack(prismaticMindSpec(), sounds(), sequences(), arps());
    return pack;
}

}  // namespace nolve
