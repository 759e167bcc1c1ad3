// Breakline: drum and bass and dubstep basses, stabs, liquid pads and keys, leads and textures.

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {
namespace {

using P = Parameter;

// Built on first use and then shared, like the other local statics here. The fields are
// positional, so a new or moved entry shifts the meaning of all that follow it, and since many are
// strings the compiler may not notice.
const PackSpec& breaklineSpec() {
    // The description mentions two tempo areas, and the tables follow them: Wobble and Sub drop
    // are set at 140, as are the sequences they point to, while the other sounds lie between 170
    // and 174. The text is not derived from those numbers, so moving a sound to another tempo
    // means checking this sentence by hand.
    static const PackSpec spec{
        "break",
        "Breakline",
        "Drum & Bass and Dubstep",
        "BASS MUSIC",
        "Reese, wobble, neuro growl and liquid pads. Explore at 170–176 BPM, or 140 for half time.",
        "bass music",
        {},
        0.0f,
        "nolve.pack.breakline",
    };
    // The static lives until exit, so the reference does not dangle. It is completed while
    // breakline() is still building its pack, which also means it is destroyed later than that
    // pack.
    return spec;
}

// There is no shared base in this pack: each override list goes to buildPack exactly as written,
// with no merge step. A parameter a sound leaves out is decided by the defaults, not by this
// table. Eight of the twelve sounds omit osc1Wave, Reese and Jump lead among them, yet are
// described as saws, so a different default waveform would change them without any edit here. To
// set something for the whole pack, add it to each sound.
std::vector<SoundRecipe> sounds() {
    // Bare numbers are indexes whose meaning depends on the parameter: delayDivision 3 is an
    // eighth and 4 a dotted eighth, but motionDivision 0 is also an eighth. Descriptions repeat
    // values in words, such as the quarter second of Sub drop (auxDecay 0.25) or the four layers
    // of Rave hoover (unisonCount 4), so change both together. Reese, Neuro growl and Sub drop
    // each hold their own copy of one preview phrase, 36, 43, 36, 46, and Rave hoover has it
    // twelve higher; editing one copy leaves the rest alone.
    return {
        {"Reese", "REESE BASS", "reese", 174.0f, 36,
         {PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f), PreviewNote(36, 2.25f, 0.5f, 0.8f),
          PreviewNote(46, 3.5f, 0.3f, 0.8f)},
         false, {"bass", "reese", "driving", "unison"}, "roller", "roller-arp",
         "Two detuned saws in unison through a dark ladder, with legato slides.",
         "Play MIDI 24–43 long notes. The beating is the point; Edge adds grit.",
         {{P::master, 0.84f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.05f}, {P::osc1Level, 0.55f},
          {P::osc2Wave, float(Waveform::saw)}, {P::osc2Fine, 14.0f}, {P::osc2Level, 0.5f}, {P::unisonCount, 2.0f},
          {P::unisonDetune, 16.0f}, {P::unisonWidth, 0.3f}, {P::cutoff, 500.0f}, {P::resonance, 0.2f},
          {P::drive, 0.35f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.1f}}},
        // The preview runs the motion lane for this one; the patch itself leaves motionOn at 0.
        {"Wobble", "WOBBLE BASS", "wobble", 140.0f, 36, {PreviewNote(36, 0.0f, 3.5f, 0.85f)}, true,
         {"bass", "wobble", "driving", "motion"}, "wobble-half", "half-wobble",
         "A saw and sub bass whose ladder cutoff follows the motion lane in eighths.",
         "Hold MIDI 36–43 with Motion on. Change the lane's division for faster wobbles.",
         {{P::master, 0.96f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.6f}, {P::osc2Wave, float(Waveform::pulse)},
          {P::osc2Width, 0.3f}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.4f}, {P::cutoff, 350.0f},
          {P::resonance, 0.45f}, {P::drive, 0.4f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.1f},
          {P::mod3Source, float(ModSource::motion)}, {P::mod3Destination, float(ModDestination::cutoff)},
          {P::mod3Amount, 0.35f}, {P::motionDivision, 0.0f /* eighths */}, {P::motionStep1, 1.0f},
          {P::motionStep2, 0.5f}, {P::motionStep3, 0.0f}, {P::motionStep4, -0.5f}, {P::motionStep5, -1.0f},
          {P::motionStep6, -0.5f}, {P::motionStep7, 0.0f}, {P::motionStep8, 0.5f}, {P::motionStep9, 1.0f},
          {P::motionStep10, 0.0f}, {P::motionStep11, -1.0f}, {P::motionStep12, 0.0f}, {P::motionStep13, 1.0f},
          {P::motionStep14, 0.5f}, {P::motionStep15, -0.5f}, {P::motionStep16, -1.0f}}},
        {"Neuro growl", "NEURO BASS", "neuro-growl", 174.0f, 36,
         {PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f), PreviewNote(36, 2.25f, 0.5f, 0.8f),
          PreviewNote(46, 3.5f, 0.3f, 0.8f)},
         false, {"bass", "neuro", "driving", "wavetable"}, "two-step", "roller-arp",
         "A saw against a formant table swept by a fast LFO, through the Bite filter.",
         "Play MIDI 36–48. Motion sets how far the formant moves; Edge adds drive.",
         {{P::master, 0.27f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.5f}, {P::osc2Mode, 1.0f}, {P::osc2TableA, 2.0f},
          {P::osc2TableB, 2.0f}, {P::osc2Position, 0.5f}, {P::osc2Fine, 8.0f}, {P::osc2Level, 0.5f},
          {P::filterType, float(FilterModel::biteLow)}, {P::cutoff, 700.0f}, {P::resonance, 0.55f},
          {P::drive, 0.55f}, {P::lfo1Rate, 2.5f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::osc2Position)}, {P::mod1Amount, 0.4f}, {P::ampRelease, 0.1f}}},
        {"Sub drop", "SUB DROP", "sub-drop", 140.0f, 36,
         {PreviewNote(36, 0.0f, 0.7f, 0.8f), PreviewNote(43, 1.5f, 0.35f, 0.8f), PreviewNote(36, 2.25f, 0.5f, 0.8f),
          PreviewNote(46, 3.5f, 0.3f, 0.8f)},
         false, {"bass", "sub", "calm"}, "drop-eight", "half-wobble",
         "A sine sub that falls into pitch over a quarter second.",
         "Play MIDI 24–43 on the one. Longer notes let the tail sit under everything.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::sine)}, {P::osc1Level, 0.95f}, {P::cutoff, 300.0f},
          {P::auxAttack, 0.001f}, {P::auxDecay, 0.25f}, {P::auxSustain, 0.0f},
          {P::mod3Source, float(ModSource::auxEnvelope)}, {P::mod3Destination, float(ModDestination::pitch)},
          {P::mod3Amount, 0.35f}, {P::ampRelease, 0.2f}}},
        {"Amen stab", "STAB", "amen-stab", 172.0f, 60, PackBuilder::chordPhrase(60, false, false), false,
         {"chord", "stab", "driving"}, "jungle-stabs", "roller-arp",
         "A short saw stab with a sub layer, noise and a fast filter snap.",
         "Play MIDI 48–72 offbeat chords at 170. Pair with Jungle stabs.",
         {{P::polyphony, 4.0f}, {P::osc1Level, 0.5f}, {P::osc2Wave, float(Waveform::saw)}, {P::osc2Coarse, -12.0f},
          {P::osc2Level, 0.3f}, {P::osc3Wave, float(Waveform::noise)}, {P::osc3Level, 0.04f},
          {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 1300.0f}, {P::filterEnvelope, 2.0f},
          {P::filterDecay, 0.1f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.2f},
          {P::ampSustain, 0.0f}, {P::ampRelease, 0.08f}, {P::drive, 0.3f}, {P::delayMix, 0.15f},
          {P::delayDivision, 3.0f /* 1/8 */}}},
        {"Liquid pad", "LIQUID PAD", "liquid-pad", 174.0f, 60, PackBuilder::padPhrase(60, false), false,
         {"synced lfo", "chorus", "pad", "liquid", "calm", "unison"}, "liquid-chords", "liquid-spread",
         "Three-voice unison saws with a slow filter wave and dotted echoes.",
         "Hold MIDI 48–72 chords. Motion sets the slow filter movement.",
         {{P::chorusMix, 0.3f}, {P::chorusRate, 0.5f}, {P::chorusDepth, 0.5f}, {P::lfo1Sync, 1.0f},
          {P::lfo1Division, 1.0f /* 2 BARS */}, {P::osc1Level, 0.45f}, {P::osc2Wave, float(Waveform::saw)},
          {P::osc2Fine, -7.0f}, {P::osc2Level, 0.4f}, {P::unisonCount, 3.0f}, {P::unisonDetune, 9.0f},
          {P::unisonWidth, 0.8f}, {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 1800.0f},
          {P::ampAttack, 0.7f}, {P::ampRelease, 1.5f}, {P::lfo1Rate, 0.2f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::cutoff)}, {P::mod1Amount, 0.15f}, {P::delayMix, 0.25f},
          {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.4f}}},
        {"Liquid keys", "KEYS", "liquid-keys", 172.0f, 60, PackBuilder::brokenChordPhrase(60, false), false,
         {"keys", "electric piano", "calm", "velocity"}, "liquid-chords", "liquid-spread",
         "A soft tine piano with velocity brightness and long dotted echoes.",
         "Play MIDI 48–72 chords. Harder notes brighten; the echo rolls.",
         {{P::osc1Wave, float(Waveform::sine)}, {P::osc1Level, 0.6f}, {P::osc2Wave, float(Waveform::triangle)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.25f}, {P::cutoff, 2200.0f}, {P::ampAttack, 0.002f},
          {P::ampDecay, 1.2f}, {P::ampSustain, 0.2f}, {P::ampRelease, 0.4f}, {P::mod3Source, float(ModSource::velocity)},
          {P::mod3Destination, float(ModDestination::cutoff)}, {P::mod3Amount, 0.3f}, {P::delayMix, 0.3f},
          {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.45f}, {P::roomMix, 0.3f}}},
        {"Jump lead", "LEAD", "jump-lead", 174.0f, 72, PackBuilder::leadPhrase(72, false), false,
         {"lead", "driving", "unison"}, "roller", "roller-arp",
         "A three-voice unison saw lead with a filter snap and a short glide.",
         "Play MIDI 60–84 legato. Brightness opens it; Edge adds drive.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::glide, 0.03f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, float(Waveform::saw)}, {P::osc2Fine, 10.0f}, {P::osc2Level, 0.45f}, {P::unisonCount, 3.0f},
          {P::unisonDetune, 14.0f}, {P::unisonWidth, 0.6f}, {P::cutoff, 2600.0f}, {P::filterEnvelope, 1.5f},
          {P::filterAttack, 0.005f}, {P::filterDecay, 0.2f}, {P::filterSustain, 0.2f}, {P::ampAttack, 0.005f},
          {P::ampDecay, 0.3f}, {P::ampSustain, 0.6f}, {P::ampRelease, 0.2f}, {P::delayMix, 0.25f},
          {P::delayDivision, 3.0f /* 1/8 */}}},
        {"Siren stab", "SIREN", "siren-stab", 170.0f, 67, {PreviewNote(67, 0.0f, 2.0f, 0.85f)}, false,
         {"fx", "siren", "driving"}, "jungle-stabs", "liquid-spread",
         "A jungle siren: a saw with a fast triangle LFO on pitch and a feeding echo.",
         "Hold MIDI 60–72 for two beats. Motion sets the siren depth.",
         {{P::polyphony, 1.0f}, {P::osc1Level, 0.6f}, {P::cutoff, 2000.0f}, {P::lfo1Shape, 1.0f /* triangle */},
          {P::lfo1Rate, 3.0f}, {P::mod1Source, float(ModSource::lfo1)}, {P::mod1Destination, float(ModDestination::pitch)},
          {P::mod1Amount, 0.12f}, {P::ampAttack, 0.01f}, {P::ampSustain, 1.0f}, {P::ampRelease, 0.2f},
          {P::delayMix, 0.3f}, {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.5f}}},
        {"Darkstep bass", "DARK BASS", "darkstep-bass", 174.0f, 36, PackBuilder::bassPhrase(36, true), false,
         {"bass", "driving"}, "two-step", "roller-arp",
         "A narrow pulse and sub saw through the Bite filter with heavy drive.",
         "Play MIDI 36–48 short notes. Keep Brightness centred; it is loud.",
         {{P::master, 0.24f}, {P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.3f},
          {P::osc1Level, 0.7f}, {P::osc2Wave, float(Waveform::saw)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.35f},
          {P::filterType, float(FilterModel::biteLow)}, {P::cutoff, 450.0f}, {P::resonance, 0.5f},
          {P::filterEnvelope, 1.8f}, {P::filterDecay, 0.12f}, {P::filterSustain, 0.0f}, {P::drive, 0.5f},
          {P::ampRelease, 0.08f}}},
        {"Rave hoover", "HOOVER", "rave-hoover", 172.0f, 48,
         {PreviewNote(48, 0.0f, 0.7f, 0.8f), PreviewNote(55, 1.5f, 0.35f, 0.8f), PreviewNote(48, 2.25f, 0.5f, 0.8f),
          PreviewNote(58, 3.5f, 0.3f, 0.8f)},
         false, {"lead", "hoover", "driving", "unison"}, "jungle-stabs", "liquid-spread",
         "Four-layer unison saw and pulse with a long glide and a filter sweep.",
         "Play MIDI 36–60 one or two notes. Slide between them for the classic rise.",
         {{P::master, 0.79f}, {P::polyphony, 2.0f}, {P::legato, 1.0f}, {P::glide, 0.25f}, {P::osc1Level, 0.5f},
          {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.35f}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.35f},
          {P::unisonCount, 4.0f}, {P::unisonDetune, 28.0f}, {P::unisonWidth, 0.9f},
          {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 1100.0f}, {P::filterEnvelope, 1.5f},
          {P::filterAttack, 0.01f}, {P::filterDecay, 0.5f}, {P::filterSustain, 0.2f}, {P::ampAttack, 0.01f},
          {P::ampRelease, 0.2f}, {P::drive, 0.35f}}},
        {"Rain texture", "TEXTURE", "rain-texture", 170.0f, 72, {PreviewNote(72, 0.0f, 3.5f, 0.85f)}, false,
         {"texture", "rain", "calm", "wavetable"}, "liquid-chords", "liquid-spread",
         "Noise and a glass table through a wandering bandpass, panning slowly.",
         "Hold MIDI 60–84 behind a liquid section. Space adds the sky.",
         {{P::master, 1.0f}, {P::polyphony, 2.0f}, {P::osc1Wave, float(Waveform::noise)}, {P::osc1Level, 0.38f},
          {P::osc2Mode, 1.0f}, {P::osc2TableA, 3.0f}, {P::osc2TableB, 3.0f}, {P::osc2Position, 0.5f},
          {P::osc2Level, 0.45f}, {P::filterType, float(FilterModel::bandPass)}, {P::cutoff, 2500.0f},
          {P::resonance, 0.4f}, {P::lfo1Rate, 0.3f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::cutoff)}, {P::mod1Amount, 0.3f}, {P::lfo2Rate, 0.25f},
          {P::mod3Source, float(ModSource::lfo2)}, {P::mod3Destination, float(ModDestination::pan)},
          {P::mod3Amount, 0.6f}, {P::ampAttack, 1.0f}, {P::ampRelease, 2.0f}, {P::roomMix, 0.5f}, {P::roomSize, 0.8f},
          {P::drive, 0.33f}}},
    };
}

// Position in a step list is time, so a silent step has to be written out. Jungle stabs opens with
// two of these to put its first hit on step 2; deleting them would pull the whole pattern forward.
// The unnamed namespace gives this file its own constant, so it does not clash with the one of the
// same name in the Bitfield source, and the same holds for sounds(), sequences() and arps().
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// The first string of each entry is the id that the sounds refer to. Some ids look alike across
// the two tables: "wobble-half" is a sequence and "half-wobble" an arp, "roller" a sequence and
// "roller-arp" an arp. In a sound recipe the sequence id comes first, and swapping the two would
// still compile.
std::vector<SequenceRecipe> sequences() {
    using F = StepEdit::Field;
    // Offsets are semitones from the played key, and negative ones go below it: with key 36, the
    // -5 at step 12 of Drop eight gives 31. The sets and the edits at the end both use positions
    // counted from 0, and each position named here holds a played step. When moving notes, move
    // these with them. In Jungle stabs, step 7 gets a ratchet of 2 and step 14 a probability of
    // 0.7; both are floats because one edit type carries either kind of value.
    return {
        {"two-step", "Two step", 174.0f, 0.0f, 1, 16, 0.6f, std::set<int64_t>{0, 10},
         {0, _, _, _, _, _, 0, _, _, _, 0, _, _, _, 3, _}, {}},
        {"roller", "Roller", 172.0f, 0.0f, 1, 16, 0.4f, std::set<int64_t>{0, 7, 12},
         {0, 0, _, 0, 0, _, 0, 3, _, 0, 0, _, 0, _, -2, 0}, {{15, F::probability, 0.6f}}},
        {"wobble-half", "Wobble half", 140.0f, 0.0f, 1, 16, 0.95f, std::set<int64_t>{0, 8},
         {0, _, _, _, _, _, _, _, 0, _, _, _, _, _, -2, _}, {}},
        {"drop-eight", "Drop eight", 140.0f, 0.0f, 1, 16, 0.9f, std::set<int64_t>{0},
         {0, _, _, _, _, _, _, _, _, _, _, _, -5, _, _, _}, {}},
        {"liquid-chords", "Liquid chords", 174.0f, 0.0f, 1, 16, 1.0f, std::set<int64_t>{0, 8},
         {0, _, _, _, 3, _, _, _, 7, _, _, _, 10, _, _, _}, {}},
        {"jungle-stabs", "Jungle stabs", 170.0f, 0.0f, 1, 16, 0.3f, std::set<int64_t>{2, 10},
         {_, _, 0, _, _, _, 0, 0, _, _, 3, _, _, _, 0, _}, {{7, F::ratchets, 2.0f}, {14, F::probability, 0.7f}}},
    };
}

// Entries choose among the held notes by index, so 0 to 3 in Liquid spread walks up a four-note
// chord, one note every four steps. The last two fields are optional, and nullopt marks the one an
// arp does not use. In this table each arp fills just one of them: the list of sixteen numbers or
// the set of step positions.
std::vector<ArpRecipe> arps() {
    // Roller arp uses the positions 0, 7 and 12, the same as the Roller sequence, so a change to
    // one pattern's emphasis should be weighed against the other. In Liquid spread the second list
    // matters only where a note is played, at steps 0, 4, 8 and 12, giving 0, 0, 1, 1. Half wobble
    // has length 8 with a single note at the start, so it sounds once every eight steps and the
    // last eight rests are padding.
    return {
        {"roller-arp", "Roller arp", 16, 0.35f, {0, 0, _, 1, 0, _, 2, 0, _, 1, 0, _, 2, _, 1, 0}, {}, std::nullopt,
         std::set<int64_t>{0, 7, 12}},
        {"liquid-spread", "Liquid spread", 16, 1.0f, {0, _, _, _, 1, _, _, _, 2, _, _, _, 3, _, _, _}, {},
         std::vector<int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, std::nullopt},
        {"half-wobble", "Half wobble", 8, 0.95f, {0, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _}, {}, std::nullopt,
         std::set<int64_t>{0}},
    };
}

}  // namespace

// Callers reach the pack through this function alone, as the tables and the spec are hidden in the
// unnamed namespace. The first call pays for building everything; later calls only return the
// reference.
const SoundPack& FactorySoundPacks::breakline() {
    // If several threads make the first call together, C++ lets one run the initialiser and holds
    // the others until it is done. Should buildPack throw, the static counts as not built and the
    // next call tries again. The table functions return by value, so their vectors are temporaries
    // that end with this statement.
    static const SoundPack pack = buildPack(breaklineSpec(), sounds(), sequences(), arps());
    // The pack is const and shared by all callers, so a variation has to be made on a copy.
    return pack;
}

}  // namespace nolve
