// Berlin Dawn: sequencer basses and plucks, tape strings and choir, pads, a drone and leads.

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {
namespace {

using P = Parameter;

// The pack's identity and shared texts, kept apart from the tables so that buildPack receives them
// as one record. The initialiser is positional: a field inserted in the middle of PackSpec would
// shift the strings after it, and as several neighbours are plain strings the compiler might not
// object. The function-local static is built on the first call, so it does not depend on the order
// in which other files' globals are initialised, and the returned reference stays valid until the
// program's statics are destroyed.
const PackSpec& berlinDawnSpec() {
    static const PackSpec spec{
        "berlin",
        "Berlin Dawn",
        "Berlin School",
        "BERLIN SCHOOL",
        "Sequencer basses and plucks, long resonant pads and tape choirs. Explore at 100–130 BPM with odd lengths.",
        "berlin school",
        {},
        0.0f,
        "nolve.pack.berlin-dawn",
    };
    return spec;
}

// One row for each sound: names and slug, tempo, root note, preview phrase, tags, the slugs of its
// sequence and arpeggio, two texts, then the parameters it sets. The two slugs have to match rows
// of sequences() and arps() letter for letter, as they are plain strings the compiler cannot
// check. The root is written twice, once as a field and once in the phrase, so transposing a sound
// means changing both: "Bell seq" has 72 and pluckPhrase(72). The tempo is the sound's own and may
// differ from its sequence's, as with "Ratio pluck" at 124 and "ricochet" at 126.
std::vector<SoundRecipe> sounds() {
    // Parameters are stored as floats, so choices are numbers too. Those cast from an enum follow
    // it if it is reordered; bare ones such as 4.0f for a dotted eighth do not. The texts quote
    // these values and must change with them: an LFO rate of 0.05 gives the twenty-second cycle of
    // "Noise wind", since 1 / 0.05 = 20. Coarse tuning counts semitones, so 7 is the fifth of
    // "Ratio pluck", and 19 in "Bell seq" is an octave and a fifth, a ratio of about 2.997, close
    // to the third harmonic.
    return {
        {"Modular seq", "SEQUENCE PLUCK", "modular-seq", 120.0f, 48, PackBuilder::bassPhrase(48, true), false,
         {"bass", "sequence", "driving"}, "berlin-sixteen", "sequence-up",
         "A saw-and-pulse sequence voice with a tight ladder snap and the classic dotted echo.",
         "Pair with Berlin sixteen at MIDI 36–55 and let it run.",
         {{P::polyphony, 1.0f}, {P::osc1Level, 0.7f}, {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.4f},
          {P::osc2Fine, 4.0f}, {P::osc2Level, 0.3f}, {P::cutoff, 500.0f}, {P::filterEnvelope, 2.6f},
          {P::filterDecay, 0.14f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.2f},
          {P::ampSustain, 0.1f}, {P::ampRelease, 0.08f}, {P::delayMix, 0.3f}, {P::delayDivision, 4.0f /* 1/8 D */},
          {P::delayFeedback, 0.45f}}},
        {"Dawn bass seq", "SEQUENCE BASS", "dawn-bass-seq", 110.0f, 36, PackBuilder::bassPhrase(36, true), false,
         {"bass", "sequence", "mid"}, "dawn-eight", "sequence-up",
         "A square and sub-saw sequence bass with a 12 dB ladder and eighth echoes.",
         "Play MIDI 36–48 with Dawn eight. Edge adds grit.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.45f},
          {P::osc2Wave, float(Waveform::saw)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.4f},
          {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 420.0f}, {P::filterEnvelope, 2.0f},
          {P::filterDecay, 0.2f}, {P::filterSustain, 0.0f}, {P::drive, 0.25f}, {P::ampAttack, 0.002f},
          {P::ampDecay, 0.25f}, {P::ampSustain, 0.3f}, {P::ampRelease, 0.1f}, {P::delayMix, 0.2f},
          {P::delayDivision, 3.0f /* 1/8 */}, {P::delayFeedback, 0.35f}}},
        {"Ratio pluck", "SYNC PLUCK", "ratio-pluck", 124.0f, 60, PackBuilder::pluckPhrase(60), false,
         {"pluck", "driving", "sync"}, "ricochet", "berlin-cross",
         "A hard-sync pluck a fifth up with triplet echoes that cross the straight grid.",
         "Play MIDI 48–72 sixteenths. The triplet echo makes the polyrhythm.",
         {{P::master, 0.73f}, {P::polyphony, 4.0f}, {P::osc1Level, 0.5f}, {P::osc2Wave, float(Waveform::saw)},
          {P::osc2Coarse, 7.0f}, {P::osc2Level, 0.5f}, {P::sync, 1.0f}, {P::cutoff, 1500.0f},
          {P::filterEnvelope, 2.0f}, {P::filterDecay, 0.12f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f},
          {P::ampDecay, 0.3f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.2f}, {P::delayMix, 0.3f},
          {P::delayDivision, 2.0f /* 1/8 T */}, {P::delayFeedback, 0.5f}, {P::roomMix, 0.15f}}},
        {"Tape strings", "TAPE STRINGS", "tape-strings", 104.0f, 60, PackBuilder::padPhrase(60, false), false,
         {"strings", "tape", "calm"}, "slow-lift", "thirteen",
         "A single-layer string with tape hiss, drift and wow, no unison.",
         "Hold MIDI 48–72 chords. The wobble is intentional; Space adds the hall.",
         {{P::master, 0.32f}, {P::osc1Level, 0.45f}, {P::osc2Wave, float(Waveform::saw)}, {P::osc2Coarse, 12.0f},
          {P::osc2Level, 0.2f}, {P::osc3Wave, float(Waveform::noise)}, {P::osc3Level, 0.02f},
          {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 1400.0f}, {P::drift, 0.25f},
          {P::ampAttack, 0.25f}, {P::ampRelease, 0.9f}, {P::lfo1Rate, 0.6f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::pitch)}, {P::mod1Amount, 0.004f}, {P::roomMix, 0.3f}}},
        {"Tape choir", "TAPE CHOIR", "tape-choir", 100.0f, 60, PackBuilder::padPhrase(60, true), false,
         {"choir", "tape", "calm", "wavetable"}, "slow-lift", "thirteen",
         "A formant-to-glass morph with drift and a sine sub, like a worn choir tape.",
         "Hold MIDI 48–72 chords under a sequence. Keep Brightness near centre.",
         {{P::osc1Mode, 1.0f}, {P::osc1TableA, 2.0f /* Formant */}, {P::osc1TableB, 3.0f /* Glass */},
          {P::osc1Position, 0.5f}, {P::osc1Morph, 0.25f}, {P::osc1Level, 0.55f}, {P::osc2Wave, float(Waveform::sine)},
          {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.2f}, {P::drift, 0.3f},
          {P::filterType, float(FilterModel::ladder12)}, {P::cutoff, 1800.0f}, {P::ampAttack, 0.3f},
          {P::ampRelease, 1.0f}, {P::roomMix, 0.35f}}},
        {"Portamento lead", "LEAD", "portamento-lead", 112.0f, 67, PackBuilder::leadPhrase(67, false), false,
         {"lead", "mid"}, "dawn-eight", "berlin-cross",
         "A resonant saw lead with a long portamento, vibrato and quarter-note echoes.",
         "Play MIDI 55–79 legato and leave big intervals for the slide.",
         {{P::master, 0.82f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.2f}, {P::osc1Level, 0.6f},
          {P::osc2Wave, float(Waveform::pulse)}, {P::osc2Width, 0.3f}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.2f},
          {P::cutoff, 1800.0f}, {P::resonance, 0.4f}, {P::ampAttack, 0.02f}, {P::ampRelease, 0.3f},
          {P::lfo2Rate, 5.5f}, {P::mod3Source, float(ModSource::lfo2)},
          {P::mod3Destination, float(ModDestination::pitch)}, {P::mod3Amount, 0.012f}, {P::delayMix, 0.35f},
          {P::delayDivision, 5.0f /* 1/4 */}, {P::delayFeedback, 0.45f}, {P::roomMix, 0.25f}}},
        {"Resonant sweep pad", "SWEEP PAD", "resonant-sweep-pad", 100.0f, 55, PackBuilder::padPhrase(55, false),
         false, {"pad", "calm"}, "slow-lift", "thirteen",
         "A detuned pad whose resonant ladder takes four seconds to open and four to settle.",
         "Hold MIDI 48–60 chords for eight bars. Brightness sets the ceiling.",
         {{P::polyphony, 6.0f}, {P::osc1Level, 0.5f}, {P::osc2Wave, float(Waveform::saw)}, {P::osc2Fine, 6.0f},
          {P::osc2Level, 0.4f}, {P::cutoff, 500.0f}, {P::resonance, 0.55f}, {P::filterAttack, 4.0f},
          {P::filterDecay, 4.0f}, {P::filterSustain, 0.6f}, {P::filterEnvelope, 2.5f}, {P::ampAttack, 1.5f},
          {P::ampRelease, 3.0f}, {P::delayMix, 0.25f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::roomMix, 0.4f}}},
        {"Phase drone", "DRONE", "phase-drone", 100.0f, 36, {PreviewNote(36, 0.0f, 3.5f, 0.85f)}, false,
         {"drone", "calm", "unison"}, "slow-lift", "thirteen",
         "Four barely detuned saws drifting across the stereo field with a slow filter.",
         "Hold MIDI 36–48 for a minute. Motion widens the stereo drift.",
         {{P::master, 1.0f}, {P::polyphony, 2.0f}, {P::osc1Level, 0.83f}, {P::osc2Wave, float(Waveform::triangle)},
          {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.45f}, {P::unisonCount, 4.0f}, {P::unisonDetune, 6.0f},
          {P::unisonWidth, 1.0f}, {P::cutoff, 900.0f}, {P::lfo1Rate, 0.07f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::pan)}, {P::mod1Amount, 0.6f}, {P::lfo2Rate, 0.11f},
          {P::mod3Source, float(ModSource::lfo2)}, {P::mod3Destination, float(ModDestination::cutoff)},
          {P::mod3Amount, 0.25f}, {P::ampAttack, 2.0f}, {P::ampRelease, 3.0f}, {P::roomMix, 0.45f},
          {P::drive, 0.33f}}},
        {"Bell seq", "BELL SEQUENCE", "bell-seq", 124.0f, 72, PackBuilder::pluckPhrase(72), false,
         {"keys", "bell", "mid"}, "five-dawn", "sequence-up",
         "A sine-and-triangle bell with a long feeding dotted echo for cascading sequences.",
         "Pair with Five dawn at MIDI 60–84; the echo turns five steps into a cloud.",
         {{P::polyphony, 6.0f}, {P::osc1Wave, float(Waveform::sine)}, {P::osc1Level, 0.6f},
          {P::osc2Wave, float(Waveform::triangle)}, {P::osc2Coarse, 19.0f}, {P::osc2Level, 0.3f},
          {P::cutoff, 6000.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.4f}, {P::ampSustain, 0.0f},
          {P::ampRelease, 0.3f}, {P::delayMix, 0.4f}, {P::delayDivision, 4.0f /* 1/8 D */}, {P::delayFeedback, 0.55f},
          {P::roomMix, 0.3f}}},
        {"Noise wind", "WIND", "noise-wind", 100.0f, 60, {PreviewNote(60, 0.0f, 3.0f, 0.85f)}, false,
         {"texture", "wind", "calm"}, "slow-lift", "thirteen",
         "Noise through a resonant Bite high-pass that rises and falls over twenty seconds.",
         "Hold MIDI 60 under a drone. Motion sets the sweep range.",
         {{P::polyphony, 2.0f}, {P::osc1Wave, float(Waveform::noise)}, {P::osc1Level, 0.5f},
          {P::filterType, float(FilterModel::biteHigh)}, {P::cutoff, 1200.0f}, {P::resonance, 0.6f},
          {P::lfo1Shape, 1.0f /* triangle */}, {P::lfo1Rate, 0.05f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::cutoff)}, {P::mod1Amount, 0.5f}, {P::ampAttack, 3.0f},
          {P::ampRelease, 4.0f}, {P::roomMix, 0.5f}, {P::roomSize, 0.9f}}},
        {"Square seq", "SQUARE SEQUENCE", "square-seq", 118.0f, 48, PackBuilder::bassPhrase(48, true), false,
         {"bass", "sequence", "driving"}, "twelve-dawn", "sequence-up",
         "A square sequence voice with a sine sub and a dotted-sixteenth echo.",
         "Pair with Twelve dawn at MIDI 36–60.",
         {{P::polyphony, 1.0f}, {P::osc1Wave, float(Waveform::pulse)}, {P::osc1Width, 0.5f}, {P::osc1Level, 0.7f},
          {P::osc3Wave, float(Waveform::sine)}, {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.25f}, {P::cutoff, 700.0f},
          {P::filterEnvelope, 1.8f}, {P::filterDecay, 0.1f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f},
          {P::ampDecay, 0.15f}, {P::ampSustain, 0.3f}, {P::ampRelease, 0.06f}, {P::delayMix, 0.25f},
          {P::delayDivision, 1.0f /* 1/16 D */}, {P::delayFeedback, 0.4f}}},
        {"Timeline lead", "WAVETABLE LEAD", "timeline-lead", 108.0f, 72, PackBuilder::leadPhrase(72, false), false,
         {"lead", "mid", "wavetable"}, "ricochet", "berlin-cross",
         "A spectral-table lead whose phase warp is swept by LFO 1, with a saw beneath.",
         "Play MIDI 60–84 legato. Motion sets the warp sweep; the echo is a quarter note.",
         {{P::master, 1.0f}, {P::polyphony, 1.0f}, {P::glide, 0.06f}, {P::osc1Mode, 1.0f},
          {P::osc1TableA, 1.0f /* Spectral */}, {P::osc1TableB, 1.0f /* Spectral */}, {P::osc1Position, 0.5f},
          {P::osc1WarpMode, 3.0f /* sine bend */}, {P::osc1WarpAmount, 0.3f}, {P::osc1Level, 0.83f},
          {P::osc2Wave, float(Waveform::saw)}, {P::osc2Fine, -7.0f}, {P::osc2Level, 0.45f}, {P::cutoff, 2600.0f},
          {P::lfo1Rate, 0.3f}, {P::mod1Source, float(ModSource::lfo1)},
          {P::mod1Destination, float(ModDestination::osc1Warp)}, {P::mod1Amount, 0.4f}, {P::ampAttack, 0.01f},
          {P::ampRelease, 0.3f}, {P::delayMix, 0.3f}, {P::delayDivision, 5.0f /* 1/4 */}, {P::delayFeedback, 0.4f},
          {P::roomMix, 0.25f}}},
    };
}

// Keeps the sixteen-column rows below readable. It converts to an empty optional, which is
// different from 0: in these tables 0 is a step that sounds, so replacing a rest by 0 would add a
// note.
constexpr std::nullopt_t _ = std::nullopt;  // a rest

// The note rows that the sounds name by slug. Each row writes out sixteen entries whatever its
// length, and the rows shorter than sixteen fill the tail with rests: "five-dawn" has five notes
// and eleven rests, "twelve-dawn" twelve and four. Lengthening such a pattern therefore needs both
// a new length and real notes in the tail, or the added steps are silent. The set before the notes
// holds step indices counted from 0, and in these rows each index is below the length and falls on
// a step with a note.
std::vector<SequenceRecipe> sequences() {
    using F = StepEdit::Field;
    // Odd lengths shift a pattern against its surroundings: five steps restart at 0, 5, 10 and 15,
    // and meet a sixteen-step pattern of the same step size again only after 80 steps. The edits
    // at the end of "ricochet" also address steps by index from 0. They target steps 2 and 11,
    // both note 12, for ratchets of 2 and 3, and steps 5 and 13, both note 7, for probabilities of
    // 0.6 and 0.7. Moving a note in that row means moving its edit too, or the edit lands on
    // another note or on a rest.
    return {
        {"berlin-sixteen", "Berlin sixteen", 120.0f, 0.0f, 1, 16, 0.4f, std::set<int64_t>{0, 4, 8, 12},
         {0, 0, 12, 0, 7, 0, 12, 3, 0, 0, 12, 0, 10, 0, 7, 3}, {}},
        {"dawn-eight", "Dawn eight", 110.0f, 0.0f, 0, 8, 0.45f, std::set<int64_t>{0, 4},
         {0, 12, 0, 7, 3, 12, 0, 10, _, _, _, _, _, _, _, _}, {}},
        {"five-dawn", "Five dawn", 124.0f, 0.0f, 1, 5, 0.4f, std::set<int64_t>{0},
         {0, 7, 12, 3, 10, _, _, _, _, _, _, _, _, _, _, _}, {}},
        {"twelve-dawn", "Twelve dawn", 118.0f, 0.0f, 1, 12, 0.4f, std::set<int64_t>{0, 4, 8},
         {0, 0, 7, 0, 3, 0, 12, 0, 0, 10, 7, 0, _, _, _, _}, {}},
        {"ricochet", "Ricochet", 126.0f, 0.0f, 1, 16, 0.35f, std::set<int64_t>{0, 7, 11},
         {0, _, 12, 0, _, 7, _, 0, 3, _, 0, 12, _, 7, 0, _},
         {{2, F::ratchets, 2.0f}, {11, F::ratchets, 3.0f}, {5, F::probability, 0.6f}, {13, F::probability, 0.7f}}},
        {"slow-lift", "Slow lift", 100.0f, 0.0f, 0, 16, 1.0f, std::set<int64_t>{0},
         {0, _, _, _, 3, _, _, _, 7, _, _, _, 10, _, _, _}, {}},
    };
}

// Arpeggio rows hold indices of notes, not pitches, so 0 to 3 pick among four notes and the result
// follows whatever is held. As in the sequences, sixteen entries are written out and the length
// says how many count: "thirteen" has its last note at step 11, a rest at step 12, and three
// filler rests after that.
std::vector<ArpRecipe> arps() {
    // The list of zeros and ones in "sequence-up" runs parallel to its steps, one entry for each
    // of the sixteen, so the two must be edited together. Its ones cover steps 4 to 7 and then
    // only 12 and 13, which makes the second half differ from the first although the note indices
    // repeat every four steps. The other two rows leave that list out and give a short list of
    // step numbers instead, each of which falls on a step with a note.
    return {
        {"sequence-up", "Sequence up", 16, 0.4f, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, {},
         std::vector<int64_t>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}, std::nullopt},
        {"berlin-cross", "Berlin cross", 16, 0.45f, {0, 2, 1, 3, 2, 0, 3, 1, 0, 2, 1, 3, 2, 0, 3, 1}, {3, 6, 11, 14},
         std::nullopt, std::nullopt},
        {"thirteen", "Thirteen", 13, 0.9f, {0, _, 1, _, 2, _, _, 3, _, 2, _, 1, _, _, _, _}, {7}, std::nullopt,
         std::nullopt},
    };
}

}  // namespace

// Joins the four parts into the finished pack on the first call and hands out the same object from
// then on, so callers can keep the reference and compare by address, but cannot change the pack.
// The first call carries the whole cost, including the allocations for every table, and so does
// not belong on a thread with a deadline such as the audio render thread.
const SoundPack& FactorySoundPacks::berlinDawn() {
    // C++ initialises a local static once even if several threads arrive together; the others wait
    // until it is done. If building throws, the next call tries again. The order in which the
    // table functions run is unspecified, which does no harm because none of them uses another's
    // result. The vectors they return are temporaries and are released when this statement ends.
    static const SoundPack pack = buildPack(berlinDawnSpec(), sounds(), sequences(), arps());
    return pack;
}

}  // namespace nolve
