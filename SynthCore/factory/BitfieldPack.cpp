// Bitfield: chiptune pulse leads, triangle and pulse basses, noise drums, chord arps and effects.

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {
namespace {

using P = Parameter;

// The spec is a function-local static, so it is filled on the first call and not at program start.
// Its fields are set by position: two neighbouring strings could trade places and still compile,
// so keep the order when editing.
const PackSpec& bitfieldSpec() {
    // The tempo range in the description is plain text. Nothing ties it to the tempos in the
    // tables below, which run from 150 to 170, so a change to one does not reach the other.
    static const PackSpec spec{
        "bit",
        "Bitfield",
        "Chiptune",
        "CHIPTUNE",
        "Pulse widths, triangle bass, noise drums and arpeggiated chords. Explore at 140–180 BPM.",
        "chiptune",
        {},
        0.0f,
        "nolve.pack.bitfield",
    };
    // Only bitfield() asks for this, while its own static is still being built. The spec therefore
    // finishes construction first and is destroyed after the pack at exit.
    return spec;
}

// Shared by every sound beneath its own values: open, dry, steady and gated like a sound chip.
const std::vector<ParameterValue>& bitfieldBase() {
    // A value here reaches each sound that does not name the same parameter. Cutoff 12000, for
    // example, is replaced only by Noise snare (800), Bit bass (6000) and Crush pad (9000).
    // Resonance, drift, spread and keyTrack are not set by any sound, so these zeros are their
    // only source in this pack. Master is not listed, so a sound that omits it gets nothing from
    // here.
    static const std::vector<ParameterValue> base{
        {P::cutoff, 12000.0f}, {P::resonance, 0.0f}, {P::drive, 0.0f},        {P::drift, 0.0f},
        {P::spread, 0.0f},     {P::keyTrack, 0.0f},  {P::ampAttack, 0.001f},  {P::ampDecay, 0.1f},
        {P::ampSustain, 0.8f}, {P::ampRelease, 0.03f},
    };
    // Handing out a reference lets the loop in sounds() use one list for all twelve sounds without
    // building it again.
    return base;
}

// Builds the recipes in two passes: the table first holds only what makes each sound different,
// then the loop puts the shared base beneath it. Each recipe names a sequence and an arp by string
// id, such as "castle" and "power-up". The compiler cannot check these, so renaming an id in
// sequences() or arps() means changing it here too.
std::vector<SoundRecipe> sounds() {
    // Values are floats, so enum choices are cast, while bare numbers such as osc1WarpMode 4 would
    // not follow a renumbering. The drums set ampSustain to 0 so that a held key still dies away;
    // the base's 0.8 would keep the noise sounding. Laser blip and Coin bell both bend pitch with
    // an aux envelope that decays to 0, so both settle on the played note: amount 1.0 starts above
    // it and falls, -0.3 starts below it and rises.
    std::vector<SoundRecipe> table{
        {"Square lead", "50% PULSE", "square-lead", 160.0f, 72, PackBuilder::leadPhrase(72, true), false,
         {"lead", "square", "driving"}, "stage-one", "chip-octave",
         "A 50% square lead with a quick chip vibrato from LFO 2.",
         "Play MIDI 60–96 fast lines. The vibrato starts immediately; Brightness does little by design.",
         {{P::master, 0.31f}, {P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f},
          {P::osc1Level, 0.7f}, {P::lfo2Rate, 6.0f}, {P::mod3Source, float(ModSource::lfo2)},
          {P::mod3Destination, float(ModDestination::pitch)}, {P::mod3Amount, 0.02f}}},
        {"Pulse lead 25", "25% PULSE", "pulse-lead-25", 165.0f, 72, PackBuilder::leadPhrase(72, false), false,
         {"lead", "pulse", "driving"}, "castle", "chip-octave", "A 25% pulse lead, thinner and more nasal.",
         "Play MIDI 60–96. Classic for melodies over a square bass.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.25f}, {P::osc1Level, 0.7f},
          {P::lfo2Rate, 6.0f}, {P::mod3Source, float(ModSource::lfo2)},
          {P::mod3Destination, float(ModDestination::pitch)}, {P::mod3Amount, 0.015f}}},
        {"Pulse lead 12", "12% PULSE", "pulse-lead-12", 170.0f, 84, PackBuilder::leadPhrase(84, true), false,
         {"lead", "pulse", "driving"}, "level-clear", "power-up", "A 12.5% pulse lead, the thinnest chip voice.",
         "Play MIDI 60–96. Good for counter-melodies and echoes.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.125f},
          {P::osc1Level, 0.75f}}},
        {"Triangle bass", "TRIANGLE BASS", "triangle-bass", 170.0f, 48, PackBuilder::bassPhrase(48, true), false,
         {"bass", "triangle", "driving"}, "boss-bass", "chip-octave",
         "The soft triangle bass with no filter and no release.",
         "Play MIDI 36–60 octave patterns. Pair with Boss bass.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::triangle)}, {P::osc1Level, 0.85f},
          {P::ampSustain, 1.0f}, {P::ampRelease, 0.02f}}},
        {"Noise drum", "NOISE DRUM", "noise-drum", 160.0f, 60, PackBuilder::hitPhrase(60, true), false,
         {"drum", "noise", "driving"}, "chip-drums", "chip-octave", "A short white-noise burst for kicks and hats.",
         "Play MIDI 60–72. Shorter notes are hats; longer ones are snares.",
         {{P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Wave, float(Waveform::noise)}, {P::osc1Level, 0.9f},
          {P::ampDecay, 0.08f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.02f}, {P::drive, 0.33f}}},
        {"Noise snare", "NOISE SNARE", "noise-snare", 160.0f, 62, PackBuilder::hitPhrase(62, false), false,
         {"drum", "snare", "driving"}, "chip-drums", "chip-octave",
         "Noise with a square body and a high-pass for a chip snare.", "Play MIDI 60–72 on two and four.",
         {{P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Wave, float(Waveform::noise)}, {P::osc1Level, 0.5f},
          {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.5f}, {P::osc2Level, 0.2f},
          {P::filterType, float(FilterModel::highPass)}, {P::cutoff, 800.0f}, {P::ampDecay, 0.15f},
          {P::ampSustain, 0.0f}, {P::ampRelease, 0.03f}}},
        {"Arp chord", "ARP VOICE", "arp-chord", 160.0f, 60, PackBuilder::brokenChordPhrase(60, true), false,
         {"chord", "square", "driving"}, "bonus-arp", "chip-chord",
         "A square voice built for the three-step Chip chord arp.",
         "Hold MIDI 60–72 triads with the arp on. Raise the tempo for the classic chord blur.",
         {{P::master, 0.32f}, {P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f},
          {P::osc1Level, 0.65f}, {P::ampRelease, 0.02f}}},
        {"PWM lead", "PWM", "pwm-lead", 150.0f, 72, PackBuilder::leadPhrase(72, true), false,
         {"lead", "pwm", "mid"}, "stage-one", "power-up", "A square lead whose width is swept by LFO 1.",
         "Play MIDI 60–84. Motion sets the sweep depth; LFO 1 rate the speed.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.65f},
          {P::lfo1Rate, 1.2f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::pulseWidth)}, {P::mod1Amount, 0.5f}}},
        {"Bit bass", "PULSE BASS", "bit-bass", 165.0f, 36, PackBuilder::bassPhrase(36, true), false,
         {"bass", "pulse", "driving"}, "boss-bass", "chip-octave",
         "A 25% pulse bass with a short decay for driving eighths.", "Play MIDI 36–55. Add a little Edge for crunch.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.25f}, {P::osc1Level, 0.75f},
          {P::cutoff, 6000.0f}, {P::ampDecay, 0.15f}, {P::ampSustain, 0.5f}, {P::drive, 0.2f}}},
        {"Crush pad", "CRUSH PAD", "crush-pad", 150.0f, 60, PackBuilder::padPhrase(60, false), false,
         {"pad", "crush", "calm", "wavetable"}, "castle", "power-up",
         "A quantize-warped wavetable and a detuned square with a chip echo.",
         "Hold MIDI 48–72 chords. The echo is an eighth; Space adds a little room.",
         {{P::master, 0.15f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 0.0f}, {P::osc1TableB, 0.0f},
          {P::osc1Position, 0.6f}, {P::osc1WarpMode, 4.0f /* quantise */}, {P::osc1WarpAmount, 0.6f},
          {P::osc1Level, 0.5f}, {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.5f}, {P::osc2Fine, 10.0f},
          {P::osc2Level, 0.35f}, {P::cutoff, 9000.0f}, {P::ampAttack, 0.3f}, {P::ampSustain, 1.0f},
          {P::ampRelease, 0.5f}, {P::delayMix, 0.25f}, {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.3f},
          {P::roomMix, 0.15f}}},
        {"Laser blip", "LASER", "laser-blip", 160.0f, 84, PackBuilder::hitPhrase(84, true), false,
         {"fx", "laser", "driving"}, "chip-drums", "power-up", "A square dive from an octave above with a sixteenth echo.",
         "Play MIDI 72–96. Every note is a shot.",
         {{P::polyphony, 4.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.6f},
          {P::auxAttack, 0.001f}, {P::auxDecay, 0.08f}, {P::auxSustain, 0.0f},
          {P::mod3Source, float(ModSource::auxEnvelope)}, {P::mod3Destination, float(ModDestination::pitch)},
          {P::mod3Amount, 1.0f}, {P::ampDecay, 0.12f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.03f},
          {P::delayMix, 0.3f}, {P::delayDivision, 0.0f /* 1/16 */}, {P::delayFeedback, 0.4f}}},
        {"Coin bell", "COIN", "coin-bell", 160.0f, 84, PackBuilder::hitPhrase(84, false), false,
         {"fx", "coin", "mid"}, "level-clear", "power-up",
         "Two squares an octave apart that rise into pitch, like a collected coin.",
         "Play MIDI 84–96. Each note starts low and snaps up.",
         {{P::polyphony, 4.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.5f}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.3f},
          {P::auxAttack, 0.001f}, {P::auxDecay, 0.02f}, {P::auxSustain, 0.0f},
          {P::mod3Source, float(ModSource::auxEnvelope)}, {P::mod3Destination, float(ModDestination::pitch)},
          {P::mod3Amount, -0.3f}, {P::ampDecay, 0.5f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.2f},
          {P::delayMix, 0.2f}, {P::delayDivision, 3.0f /* 1/8 */}}},
    };
    // The reference is needed so the merged list lands in the table and not in a copy. The base
    // goes first and the sound second, so the sound's values win: Triangle bass ends with
    // ampSustain 1.0 instead of 0.8 but keeps the base cutoff of 12000.
    for (SoundRecipe& sound : table) sound.overrides = mergedOverrides(bitfieldBase(), sound.overrides);
    // Returning the local by name lets the compiler move or elide it, so the recipes are not
    // copied.
    return table;
}

// Zero is a played step, so silence needs a separate value. This must stand above sequences() and
// arps(), which both use it.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// Step lists are written as sixteen entries even when the pattern is shorter, with rests filling
// the tail. Numbers are semitone offsets, so 12 is an octave up, as in the alternating 0, 12 of
// Boss bass.
std::vector<SequenceRecipe> sequences() {
    using F = StepEdit::Field;
    // Step positions count from 0. The edit {14, ratchets, 2} in Chip drums therefore hits the
    // fifteenth entry, which is played; counted from 1 it would fall on a rest. Castle has length
    // 12, so its last four rests are only padding.
    return {
        {"stage-one", "Stage one", 160.0f, 0.0f, 1, 16, 0.5f, std::set<int64_t>{0, 8},
         {0, _, 4, 7, _, 12, _, 7, 9, _, 7, _, 4, _, 2, _}, {}},
        {"boss-bass", "Boss bass", 170.0f, 0.0f, 1, 16, 0.45f, std::set<int64_t>{0, 4, 8, 12},
         {0, 12, 0, 12, 0, 12, 0, 12, -2, 10, -2, 10, -4, 8, -4, 8}, {}},
        {"bonus-arp", "Bonus arp", 150.0f, 0.0f, 2, 16, 0.9f, std::set<int64_t>{0, 8},
         {0, 4, 7, 12, 0, 4, 7, 12, 0, 3, 7, 10, 0, 3, 7, 10}, {}},
        {"chip-drums", "Chip drums", 160.0f, 0.0f, 1, 16, 0.2f, std::set<int64_t>{0, 4, 8, 12},
         {0, _, 0, _, 0, _, _, 0, 0, _, 0, _, 0, _, 0, 0}, {{14, F::ratchets, 2.0f}}},
        {"level-clear", "Level clear", 170.0f, 0.0f, 1, 16, 0.6f, std::set<int64_t>{0, 6},
         {0, 4, 7, 12, 16, 19, 24, _, 19, 16, 12, 7, 4, 0, _, _}, {}},
        {"castle", "Castle", 165.0f, 0.0f, 1, 12, 0.55f, std::set<int64_t>{0, 4, 8},
         {0, _, 3, _, 7, _, 8, _, 7, _, 3, _, _, _, _, _}, {}},
    };
}

// Arp steps pick notes of the held chord by index and are not semitone offsets as in sequences():
// 0, 1, 2 runs through a triad.
std::vector<ArpRecipe> arps() {
    // Chip chord has length 3, so only its first three entries count and the rests are filler. Its
    // last field is an empty set, which is a value, unlike the nullopt the others pass. In
    // Power-up the second list rises by one each time the three notes repeat, 0 to 3 over twelve
    // steps, then falls 2, 2, 1, 0.
    return {
        {"chip-chord", "Chip chord", 3, 0.95f, {0, 1, 2, _, _, _, _, _, _, _, _, _, _, _, _, _}, {}, std::nullopt,
         std::set<int64_t>{}},
        {"chip-octave", "Chip octave", 16, 0.4f, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1}, {},
         std::vector<int64_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, std::nullopt},
        {"power-up", "Power-up", 16, 0.4f, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, {},
         std::vector<int64_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 2, 1, 0}, std::nullopt},
    };
}

}  // namespace

// Joins the spec and the three tables into one pack on the first call; later calls return the same
// object.
const SoundPack& FactorySoundPacks::bitfield() {
    // C++ leaves the order in which these arguments are evaluated open, so none of the three table
    // functions may depend on another having run.
    static const SoundPack pack = buildPack(bitfieldSpec(), sounds(), sequences(), arps());
    // The reference stays valid until static objects are destroyed at exit, so callers need not
    // keep a copy.
    return pack;
}

}  // namespace nolve
