// Liquid Circuit: the acid pack of resonant ladder lines with slides and accents, with stabs,
// leads, a pad, a blip and a drone around them.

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

// Supplies the description that liquidCircuit() passes to buildPack as its first argument. The
// same function shape appears in the other packs, and the unnamed namespace keeps the private
// names of each apart.
const PackSpec& liquidCircuitSpec() {
    // The code is "acid" while the id ends in "liquid-circuit", so neither can be derived from the
    // other. The static is const, which means every reader sees the values written here and a
    // change has to be made in this initialiser.
    static const PackSpec spec{
        .code = "acid",
        .name = "Liquid Circuit",
        .genre = "Acid",
        .categoryPrefix = "ACID",
        .summary = "Resonant ladder lines with slides and accents. Explore at 125–135 BPM.",
        .tag = "acid",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.liquid-circuit",
    };
    // The object outlives the call, so the reference stays good after the function returns.
    return spec;
}

}  // namespace

// The mono, legato, velocity-to-cutoff voice the acid basses are written over. Visible beyond
// this file so the tests can check the merged values against it.
const std::vector<ParameterValue>& liquidCircuitBase() {
    // A change here reaches five sounds at once: Squelch, Square acid, Rubber line, Bite acid and
    // Tape acid. The "velocity" tag on those rows is true only because of the mod3 route in this
    // list, so removing the route would make five tags wrong. The list also occupies modulation
    // slot 3, so an acid bass that needs another route should take a different slot. Master,
    // glide, cutoff, resonance and drive are absent, and each of the five rows gives its own.
    static const std::vector<ParameterValue> base{
        {P::polyphony, 1.0f},
        {P::legato, 1.0f},
        {P::ampAttack, 0.002f},
        {P::ampDecay, 0.3f},
        {P::ampSustain, 0.5f},
        {P::ampRelease, 0.08f},
        {P::filterSustain, 0.0f},
        {P::mod3Source, caseValue(ModSource::velocity)},
        {P::mod3Destination, caseValue(ModDestination::cutoff)},
        {P::mod3Amount, 0.35f},
    };
    // Handing out the shared list by const reference lets tests and overBase() read the same
    // values without a copy, and keeps either from altering them.
    return base;
}

namespace {

// Turns a row's own short list into the full list for an acid bass, so that the rows in sounds()
// show only what sets them apart. Squelch, for example, writes eight values and joins them with
// the ten of the base. The other seven sounds do not pass through here and must state their own
// polyphony, envelopes and routes where they need them.
std::vector<ParameterValue> overBase(const std::vector<ParameterValue>& own) {
    // The base goes in first and the row's values second. No acid bass repeats a parameter of the
    // base at present, so a clash never arises in this table; check how mergedOverrides settles
    // one before adding such a row. The result is a new vector, and the shared base stays as it
    // was.
    return mergedOverrides(liquidCircuitBase(), own);
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides (the acid basses over the base).
std::vector<SoundRecipe> sounds() {
    // Tags mirror settings, so edit them together: "synced lfo" marks the two sounds with lfo1Sync
    // at 1, "unison" the one with a unisonCount, and "wavetable" the one with osc1Mode at 1.
    // Master runs from 0.27 in Bite acid to 1.0 in Squelch, so a value copied between rows can
    // change loudness greatly. Delay division 0 is the sixteenth echo named in Acid stab's
    // summary, about 0.117 seconds at 128 BPM. Drone circuit writes its phrase inline as a single
    // event on its root, 36, instead of calling a PackBuilder phrase.
    return {
        {"Squelch", "ACID BASS", "squelch", 130.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/true), false,
         {"bass", "driving", "velocity"}, "acid-line-a", "three-oh-three",
         "The classic saw through a 24 dB ladder with a short resonant envelope and slides.",
         "Play MIDI 36–55. Overlap notes to slide; hit harder for accents; the wheel opens the filter.",
         overBase({
             {P::master, 1.0f}, {P::glide, 0.07f}, {P::osc1Level, 0.8f}, {P::cutoff, 300.0f}, {P::resonance, 0.72f},
             {P::filterEnvelope, 3.8f}, {P::filterDecay, 0.2f}, {P::drive, 0.3f},
         })},
        // Previews its line from D while its root stays C.
        {"Square acid", "ACID BASS", "square-acid", 132.0f, 36,
         PackBuilder::bassPhrase(38, /*offbeat=*/true), false,
         {"bass", "driving", "velocity"}, "acid-line-b", "three-oh-three",
         "A hollow square-wave acid line with deeper resonance and more drive.",
         "Play MIDI 36–55. Edge pushes the ladder into self-oscillation.",
         overBase({
             {P::master, 0.76f}, {P::glide, 0.07f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.5f},
             {P::osc1Level, 0.8f}, {P::cutoff, 260.0f}, {P::resonance, 0.78f}, {P::filterEnvelope, 4.0f},
             {P::filterDecay, 0.25f}, {P::drive, 0.4f},
         })},
        {"Rubber line", "ACID BASS", "rubber-line", 126.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/false), false,
         {"bass", "mid", "velocity"}, "half-acid", "squelch-skip",
         "A softer 12 dB ladder acid with longer slides.",
         "Play MIDI 36–55. Longer glide suits slower sequences.",
         overBase({
             {P::master, 0.87f}, {P::glide, 0.1f}, {P::osc1Level, 0.8f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 400.0f}, {P::resonance, 0.6f},
             {P::filterEnvelope, 3.0f}, {P::filterDecay, 0.15f}, {P::drive, 0.25f},
         })},
        {"Acid stab", "STAB", "acid-stab", 128.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/false, /*major=*/false), false,
         {"chord", "stab", "driving"}, "offbeat-squelch", "acid-climb",
         "A four-voice resonant stab with a sixteenth echo.",
         "Play MIDI 48–72 short chords on the offbeats.",
         {
             {P::master, 0.9f}, {P::polyphony, 4.0f}, {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::pulse)},
             {P::osc2Width, 0.3f}, {P::osc2Level, 0.35f}, {P::cutoff, 700.0f}, {P::resonance, 0.55f},
             {P::filterEnvelope, 2.8f}, {P::filterDecay, 0.12f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f},
             {P::ampDecay, 0.2f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.1f}, {P::delayMix, 0.2f},
             {P::delayDivision, 0.0f}, {P::delayFeedback, 0.35f},
         }},
        {"Hoover lite", "HOOVER", "hoover-lite", 130.0f, 48,
         PackBuilder::bassPhrase(48, /*offbeat=*/false), false,
         {"lead", "hoover", "driving", "unison"}, "half-acid", "acid-climb",
         "Four detuned layers with a slow glide and a filter swoop.",
         "Play MIDI 36–60 one note at a time. The slide between notes is the sound.",
         {
             {P::master, 0.99f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.15f}, {P::osc1Level, 0.5f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.3f},
             {P::unisonCount, 4.0f}, {P::unisonDetune, 25.0f}, {P::unisonWidth, 0.8f}, {P::cutoff, 1200.0f},
             {P::filterEnvelope, 1.5f}, {P::filterAttack, 0.01f}, {P::filterDecay, 0.4f}, {P::filterSustain, 0.2f},
             {P::ampAttack, 0.01f}, {P::ampRelease, 0.2f}, {P::drive, 0.3f},
         }},
        {"Resonant lead", "LEAD", "resonant-lead", 130.0f, 60,
         PackBuilder::pluckPhrase(60), false,
         {"synced lfo", "lead", "driving"}, "seven-acid", "squelch-skip",
         "A mono lead with a slow LFO breathing the resonant ladder.",
         "Play MIDI 55–79 legato. Motion sets how far the filter breathes.",
         {
             {P::lfo1Sync, 1.0f}, {P::lfo1Division, 3.0f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.04f},
             {P::osc1Level, 0.7f}, {P::cutoff, 1200.0f}, {P::resonance, 0.7f}, {P::lfo1Rate, 0.6f},
             {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::cutoff)},
             {P::mod1Amount, 0.15f}, {P::ampRelease, 0.15f}, {P::delayMix, 0.25f}, {P::delayDivision, 3.0f},
             {P::delayFeedback, 0.35f},
         }},
        {"Bite acid", "ACID BASS", "bite-acid", 134.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/true), false,
         {"bass", "driving", "velocity"}, "ratchet-acid", "three-oh-three",
         "The aggressive Bite low-pass with heavy drive for a harsher line.",
         "Play MIDI 36–55. Keep Brightness near center or it gets loud.",
         overBase({
             {P::master, 0.27f}, {P::glide, 0.06f}, {P::osc1Level, 0.75f},
             {P::filterType, caseValue(FilterModel::biteLow)}, {P::cutoff, 350.0f}, {P::resonance, 0.7f},
             {P::filterEnvelope, 3.5f}, {P::filterDecay, 0.18f}, {P::drive, 0.55f},
         })},
        {"Sub glue", "SUB", "sub-glue", 130.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/false), false,
         {"bass", "sub", "calm"}, "half-acid", "squelch-skip",
         "A sine with a sub-octave and a plucked envelope, to sit under a resonant line on another track.",
         "Play MIDI 24–43 the same notes as the acid line, or just the roots.",
         {
             {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.85f},
             {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.3f},
             {P::cutoff, 260.0f}, {P::resonance, 0.0f}, {P::keyTrack, 0.0f}, {P::drive, 0.15f}, {P::ampAttack, 0.004f},
             {P::ampDecay, 0.5f}, {P::ampSustain, 0.6f}, {P::ampRelease, 0.1f},
         }},
        {"Chord washer", "ACID PAD", "chord-washer", 128.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/true, /*major=*/false), false,
         {"synced lfo", "pad", "mid"}, "offbeat-squelch", "acid-climb",
         "A detuned saw pad with a slow resonant LFO sweep.",
         "Hold MIDI 48–72 chords. Motion sets the sweep depth.",
         {
             {P::lfo1Sync, 1.0f}, {P::lfo1Division, 2.0f}, {P::master, 0.33f}, {P::osc1Level, 0.5f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 9.0f}, {P::osc2Level, 0.4f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 900.0f}, {P::resonance, 0.5f},
             {P::lfo1Rate, 0.25f}, {P::mod1Source, caseValue(ModSource::lfo1)},
             {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.3f}, {P::ampAttack, 0.4f},
             {P::ampRelease, 1.0f}, {P::delayMix, 0.25f}, {P::delayDivision, 3.0f}, {P::roomMix, 0.3f},
         }},
        {"Percussive blip", "BLIP", "percussive-blip", 132.0f, 72,
         PackBuilder::pluckPhrase(72), false,
         {"pluck", "blip", "driving"}, "ratchet-acid", "acid-climb",
         "A narrow pulse blip with a resonant tick and feeding-back sixteenths.",
         "Play MIDI 60–84 sparse notes. The echo makes the pattern.",
         {
             {P::master, 1.0f}, {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.2f},
             {P::osc1Level, 0.95f}, {P::cutoff, 2500.0f}, {P::resonance, 0.6f}, {P::filterEnvelope, 3.0f},
             {P::filterDecay, 0.05f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.08f},
             {P::ampSustain, 0.0f}, {P::ampRelease, 0.05f}, {P::delayMix, 0.3f}, {P::delayDivision, 0.0f},
             {P::delayFeedback, 0.5f},
         }},
        // The one slug not taken from the name.
        {"Drone circuit", "DRONE", "drone-303", 125.0f, 36,
         {{36, 0.0f, 3.5f, 0.85f}}, false,
         {"drone", "calm"}, "half-acid", "squelch-skip",
         "A sustained resonant drone with LFO 2 slowly opening the filter.",
         "Hold MIDI 36–48. Let it run; the wheel adds a second sweep.",
         {
             {P::master, 0.74f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::saw)},
             {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.4f}, {P::cutoff, 500.0f}, {P::resonance, 0.65f},
             {P::lfo2Rate, 0.1f}, {P::mod3Source, caseValue(ModSource::lfo2)},
             {P::mod3Destination, caseValue(ModDestination::cutoff)}, {P::mod3Amount, 0.3f}, {P::ampAttack, 0.05f},
             {P::ampSustain, 1.0f}, {P::ampRelease, 0.3f}, {P::delayMix, 0.2f}, {P::delayDivision, 3.0f},
         }},
        {"Tape acid", "ACID BASS", "tape-acid", 130.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/true), false,
         {"bass", "driving", "wavetable", "velocity"}, "acid-line-b", "three-oh-three",
         "A quantize-warped wavetable saw for a gritty, lo-fi acid line.",
         "Play MIDI 36–55. The crunch is in the oscillator, not the drive.",
         overBase({
             {P::master, 1.0f}, {P::glide, 0.06f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 0.0f}, {P::osc1TableB, 0.0f},
             {P::osc1Position, 0.9f}, {P::osc1WarpMode, 4.0f}, {P::osc1WarpAmount, 0.35f}, {P::osc1Level, 0.75f},
             {P::cutoff, 380.0f}, {P::resonance, 0.7f}, {P::filterEnvelope, 3.6f}, {P::filterDecay, 0.22f},
             {P::drive, 0.4f}, {P::delayMix, 0.15f}, {P::delayDivision, 0.0f},
         })},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps, notes of steps 0-15,
// per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Seven acid loops after 7 steps, so its last nine entries only fill the row; against a
    // sixteen-step pattern the two line up again after 112 steps. A gate edit replaces the row's
    // gate for one step: Acid line A uses 0.5 throughout, but step 3, the high 12, holds for 0.95
    // and nearly reaches the 0 on step 4. Edits need not be in step order, as Acid line B lists 14
    // before 11. Every accent and edit here falls on a step with a note, which is worth rechecking
    // after moving one.
    return {
        {"acid-line-a", "Acid line A", 130.0f, 0.1f, 1, 16, 0.5f, Accents{0, 3, 9, 12},
         {0, rest, 0, 12, 0, rest, 3, rest, 0, 12, rest, 0, 10, rest, 0, -2},
         {{3, Field::gate, 0.95f}, {12, Field::gate, 0.95f}}},
        {"acid-line-b", "Acid line B", 132.0f, 0.0f, 1, 16, 0.45f, Accents{0, 6, 11, 14},
         {0, 0, rest, 0, rest, 0, 12, rest, 0, rest, 0, 3, rest, 0, 15, 12},
         {{14, Field::gate, 0.95f}, {11, Field::probability, 0.7f}}},
        {"offbeat-squelch", "Offbeat squelch", 128.0f, 0.0f, 1, 16, 0.4f, Accents{2, 10},
         {rest, rest, 0, rest, rest, rest, 0, rest, rest, rest, 3, rest, rest, rest, 0, 12},
         {}},
        {"ratchet-acid", "Ratchet acid", 132.0f, 0.0f, 1, 16, 0.4f, Accents{0, 4, 9},
         {0, rest, 0, rest, 12, rest, 0, 0, rest, 3, rest, 0, rest, 10, 0, rest},
         {{4, Field::ratchets, 2.0f}, {13, Field::ratchets, 3.0f}, {7, Field::probability, 0.6f}}},
        {"seven-acid", "Seven acid", 130.0f, 0.0f, 1, 7, 0.5f, Accents{0, 3},
         {0, 12, 0, 3, rest, 0, 10, rest, rest, rest, rest, rest, rest, rest, rest, rest},
         {}},
        {"half-acid", "Half acid", 126.0f, 0.0f, 1, 16, 0.7f, Accents{0, 10},
         {0, rest, rest, rest, rest, rest, 0, rest, rest, rest, 3, rest, rest, rest, -2, rest},
         {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // Acid climb repeats indices 0 1 2, which fits five times into sixteen steps with one step
    // left over for a final 0. Its octave list raises more of the figure as it goes: none of steps
    // 0-2, then step 3, then 6 and 7, then only 10, then all of 12-14, before step 15 drops back.
    // Three-oh-three raises steps 2, 7, 11 and 13, exactly where index 2 sounds, so changing its
    // notes means revising that list.
    return {
        {"acid-climb", "Acid climb", 16, 0.4f,
         {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0},
         {}, Octaves{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0}, std::nullopt},
        {"squelch-skip", "Squelch skip", 16, 0.45f,
         {0, rest, 0, rest, 1, rest, rest, 0, rest, 2, rest, 0, rest, rest, 1, rest},
         {}, std::nullopt, Accents{0, 7, 11}},
        {"three-oh-three", "Three-oh-three", 16, 0.5f,
         {0, 0, 2, 0, 1, 0, 0, 2, 0, 0, 1, 2, 0, 2, 0, 1},
         {2, 7, 11, 13}, std::nullopt, Accents{0, 4, 8, 12}},
    };
}

}  // namespace

// Ties the pack together: sounds() names patterns by slug, sequences() and arps() define them, and
// buildPack receives all three in one call. A slug renamed in one table has to be renamed in the
// others as well.
const SoundPack& liquidCircuit() {
    // Building the sounds also constructs liquidCircuitBase() on the way, through overBase(). That
    // nesting of statics is fine because the base never asks for the pack. The base and the
    // description are complete before the pack is, so at shutdown, when statics are destroyed in
    // reverse order, the pack goes first and both are still alive.
    static const SoundPack pack = buildPack(liquidCircuitSpec(), sounds(), sequences(), arps());
    // Every call yields the same address, so callers may hold on to the reference for as long as
    // the program runs, short of static destruction at exit.
    return pack;
}

}  // namespace nolve::FactorySoundPacks
