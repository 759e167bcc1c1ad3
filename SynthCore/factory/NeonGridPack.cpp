// Neon Grid: the synthwave pack of octave basses, unison leads and brass, gated and wavetable
// pads, glassy bells, plucks and synth toms.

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

// Assembles the Neon Grid pack from static tables and keeps the result for the life of the
// program. Control enters through neonGrid(), whose first call fetches the spec and the sound,
// sequence and arp rows and passes them to buildPack; later calls skip all of that. Sound rows
// refer to sequences and arps by slug, and several share one: Laser lead, Crystal bells and Outrun
// lead all name sunset-melody. Editing a shared pattern therefore changes what each of those
// sounds is paired with. The tables hold no state and do not depend on one another's order of
// construction.
const PackSpec& neonGridSpec() {
    // The fields are named, but C++ still requires them in PackSpec's declaration order. The tempo
    // range in the summary matches the sound rows exactly: Horizon pad is the slowest at 84 and
    // Gated pad the fastest at 118, and the sequences stay between them. Nothing computes that
    // text, so a new row outside the range calls for a new summary. The empty suffixTags list is
    // written out, which makes it plain that this pack supplies none.
    static const PackSpec spec{
        .code = "neon",
        .name = "Neon Grid",
        .genre = "Synthwave",
        .categoryPrefix = "SYNTHWAVE",
        .summary = "Octave basses, unison brass, gated pads and crystal bells. Explore at 84–118 BPM.",
        .tag = "synthwave",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.neon-grid",
    };
    // Hands back the one static instance without copying it. The object is const, so the pack's
    // name, tag and id cannot drift between the first read and any later one.
    return spec;
}

// Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
// playing tip, overrides.
std::vector<SoundRecipe> sounds() {
    // Static tags are written by hand and mirror the overrides: rows tagged unison set
    // unisonCount, rows tagged chorus set chorusMix, and rows tagged wavetable set osc1Mode to 1.
    // Adding or removing such a layer means editing both places. Gated pad routes the motion lane
    // to amplitude with amount 1.0; its lane steps count from 1, unlike sequence steps, and -0.9
    // pulls the level down on steps 2, 4, 5, 7, 10, 12 and 15 while 0.0 leaves the other nine
    // open. Outrun lead is the only row whose tables A and B differ, which gives its osc1Morph of
    // 0.2 something to blend.
    return {
        {"Chrome bass", "OCTAVE BASS", "chrome-bass", 110.0f, 36,
         PackBuilder::bassPhrase(36, /*offbeat=*/true), false,
         {"bass", "driving"}, "night-runner", "octave-drive",
         "A saw-and-pulse bass with a snappy ladder envelope for sixteenth-note octaves.",
         "Play MIDI 36–48. Pair with Night runner; keep Space low.",
         {
             {P::master, 0.85f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::pulse)},
             {P::osc2Width, 0.4f}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.4f}, {P::cutoff, 420.0f},
             {P::filterEnvelope, 2.5f}, {P::filterDecay, 0.2f}, {P::filterSustain, 0.0f}, {P::ampAttack, 0.002f},
             {P::ampDecay, 0.3f}, {P::ampSustain, 0.6f}, {P::ampRelease, 0.1f}, {P::drive, 0.3f}, {P::delayMix, 0.08f},
         }},
        // Previews its line from D while its root stays C.
        {"Octave runner", "PLUCK BASS", "octave-runner", 116.0f, 36,
         PackBuilder::bassPhrase(38, /*offbeat=*/true), false,
         {"bass", "driving"}, "drive-home", "octave-drive",
         "A tighter, brighter bass pluck for fast alternating octaves.",
         "Play MIDI 36–55 sixteenths. Brightness opens the pluck.",
         {
             {P::master, 0.72f}, {P::polyphony, 1.0f}, {P::osc1Level, 0.7f}, {P::osc2Wave, caseValue(Waveform::saw)},
             {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.3f}, {P::cutoff, 900.0f}, {P::filterEnvelope, 2.0f},
             {P::filterDecay, 0.12f}, {P::filterSustain, 0.1f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.15f},
             {P::ampSustain, 0.3f}, {P::ampRelease, 0.06f}, {P::drive, 0.2f},
         }},
        {"Laser lead", "LEAD", "laser-lead", 104.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/false), false,
         {"lead", "driving", "unison"}, "sunset-melody", "chrome-pulse",
         "A detuned two-layer saw lead with legato glide, vibrato and dotted echoes.",
         "Play MIDI 60–84 legato. The wheel brightens; LFO 2 is the vibrato.",
         {
             {P::master, 0.74f}, {P::polyphony, 1.0f}, {P::legato, 1.0f}, {P::glide, 0.06f}, {P::osc1Level, 0.55f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 9.0f}, {P::osc2Level, 0.45f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 12.0f}, {P::unisonWidth, 0.4f}, {P::cutoff, 2800.0f},
             {P::ampAttack, 0.01f}, {P::ampRelease, 0.3f}, {P::lfo2Rate, 5.8f},
             {P::mod3Source, caseValue(ModSource::lfo2)}, {P::mod3Destination, caseValue(ModDestination::pitch)},
             {P::mod3Amount, 0.012f}, {P::delayMix, 0.3f}, {P::delayDivision, 4.0f}, {P::delayFeedback, 0.4f},
             {P::roomMix, 0.2f},
         }},
        {"Sunset brass", "SYNTH BRASS", "sunset-brass", 96.0f, 60,
         PackBuilder::stabPhrase(60, /*major=*/true), false,
         {"chorus", "brass", "chord", "mid", "unison"}, "pulse-grid", "chrome-pulse",
         "Three-voice unison brass with a slow filter bloom.",
         "Play MIDI 48–72 chords. Edge adds grit; Space adds the skyline.",
         {
             {P::chorusMix, 0.2f}, {P::chorusRate, 0.5f}, {P::chorusDepth, 0.4f}, {P::master, 0.34f},
             {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -7.0f}, {P::osc2Level, 0.4f},
             {P::osc3Wave, caseValue(Waveform::saw)}, {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.2f},
             {P::unisonCount, 3.0f}, {P::unisonDetune, 11.0f}, {P::unisonWidth, 0.7f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1500.0f}, {P::filterAttack, 0.05f},
             {P::filterDecay, 0.6f}, {P::filterSustain, 0.5f}, {P::filterEnvelope, 1.8f}, {P::ampAttack, 0.03f},
             {P::ampRelease, 0.4f}, {P::drive, 0.2f}, {P::roomMix, 0.25f}, {P::delayMix, 0.15f},
         }},
        {"Crystal bells", "BELLS", "crystal-bells", 90.0f, 72,
         PackBuilder::brokenChordPhrase(72, /*major=*/true), false,
         {"keys", "bell", "calm"}, "sunset-melody", "crystal-spread",
         "Sine bells with bright partials and long dotted echoes.",
         "Play MIDI 60–96 sparse lines. Let the echoes fill the bar.",
         {
             {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.6f}, {P::osc2Wave, caseValue(Waveform::sine)},
             {P::osc2Coarse, 24.0f}, {P::osc2Level, 0.35f}, {P::osc3Wave, caseValue(Waveform::triangle)},
             {P::osc3Coarse, 19.0f}, {P::osc3Level, 0.15f}, {P::cutoff, 7000.0f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 1.6f}, {P::ampSustain, 0.0f}, {P::ampRelease, 1.2f}, {P::delayMix, 0.3f},
             {P::delayDivision, 4.0f}, {P::delayFeedback, 0.45f}, {P::roomMix, 0.35f},
         }},
        // The motion lane gates the amplitude every sixteenth; the preview turns the lane on.
        {"Gated pad", "GATED PAD", "gated-pad", 118.0f, 60,
         PackBuilder::chordPhrase(60, /*sustained=*/true, /*major=*/false), true,
         {"pad", "gate", "driving", "unison", "motion"}, "gate-sixteen", "chrome-pulse",
         "A unison saw pad chopped by the motion lane every sixteenth.",
         "Hold MIDI 48–72 chords with Motion on. The lane is the trance gate; Motion sets LFO depth only.",
         {
             {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 8.0f}, {P::osc2Level, 0.4f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 9.0f}, {P::unisonWidth, 0.7f}, {P::cutoff, 2000.0f},
             {P::ampAttack, 0.05f}, {P::ampRelease, 0.4f}, {P::mod3Source, caseValue(ModSource::motion)},
             {P::mod3Destination, caseValue(ModDestination::amplitude)}, {P::mod3Amount, 1.0f},
             {P::motionDivision, 1.0f}, {P::motionStep1, 0.0f}, {P::motionStep2, -0.9f}, {P::motionStep3, 0.0f},
             {P::motionStep4, -0.9f}, {P::motionStep5, -0.9f}, {P::motionStep6, 0.0f}, {P::motionStep7, -0.9f},
             {P::motionStep8, 0.0f}, {P::motionStep9, 0.0f}, {P::motionStep10, -0.9f}, {P::motionStep11, 0.0f},
             {P::motionStep12, -0.9f}, {P::motionStep13, 0.0f}, {P::motionStep14, 0.0f}, {P::motionStep15, -0.9f},
             {P::motionStep16, 0.0f}, {P::delayMix, 0.2f}, {P::delayDivision, 3.0f}, {P::delayFeedback, 0.35f},
             {P::roomMix, 0.2f},
         }},
        {"Neon strings", "STRINGS", "neon-strings", 92.0f, 60,
         PackBuilder::padPhrase(60, /*major=*/false), false,
         {"chorus", "pad", "strings", "calm", "unison"}, "pulse-grid", "crystal-spread",
         "Four-voice unison strings with a pulse layer and a slow filter wave.",
         "Hold MIDI 48–72 chords. Motion sets the slow filter movement.",
         {
             {P::chorusMix, 0.3f}, {P::chorusRate, 0.7f}, {P::chorusDepth, 0.5f}, {P::osc1Level, 0.5f},
             {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.3f}, {P::osc2Fine, -9.0f},
             {P::osc2Level, 0.35f}, {P::unisonCount, 4.0f}, {P::unisonDetune, 14.0f}, {P::unisonWidth, 0.9f},
             {P::cutoff, 2400.0f}, {P::ampAttack, 0.5f}, {P::ampRelease, 1.4f}, {P::lfo1Rate, 0.4f},
             {P::mod1Source, caseValue(ModSource::lfo1)}, {P::mod1Destination, caseValue(ModDestination::cutoff)},
             {P::mod1Amount, 0.1f}, {P::roomMix, 0.35f}, {P::delayMix, 0.18f},
         }},
        {"Arcade pluck", "PLUCK", "arcade-pluck", 112.0f, 72,
         PackBuilder::pluckPhrase(72), false,
         {"pluck", "driving"}, "neon-arps", "octave-drive",
         "A pulse pluck with a fast filter snap and sixteenth echoes.",
         "Play MIDI 60–84 patterns. Try Neon arps; the echo doubles the speed.",
         {
             {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.25f}, {P::osc1Level, 0.6f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.2f},
             {P::cutoff, 1500.0f}, {P::filterEnvelope, 2.5f}, {P::filterDecay, 0.1f}, {P::filterSustain, 0.0f},
             {P::ampAttack, 0.001f}, {P::ampDecay, 0.25f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.2f},
             {P::delayMix, 0.3f}, {P::delayDivision, 0.0f}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.15f},
         }},
        {"Grid stab", "CHORD STAB", "grid-stab", 108.0f, 60,
         PackBuilder::stabPhrase(60, /*major=*/false), false,
         {"chord", "stab", "driving", "unison"}, "pulse-grid", "chrome-pulse",
         "A detuned saw chord stab with a short filter bite.",
         "Play MIDI 48–72 triads on the offbeats. Pair with Pulse grid.",
         {
             {P::osc1Level, 0.5f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 7.0f}, {P::osc2Level, 0.4f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 10.0f}, {P::unisonWidth, 0.6f},
             {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1000.0f}, {P::filterEnvelope, 2.2f},
             {P::filterAttack, 0.005f}, {P::filterDecay, 0.18f}, {P::filterSustain, 0.1f}, {P::ampAttack, 0.002f},
             {P::ampDecay, 0.3f}, {P::ampSustain, 0.2f}, {P::ampRelease, 0.15f}, {P::delayMix, 0.25f},
             {P::delayDivision, 3.0f},
         }},
        {"Electric toms", "SYNTH TOMS", "electric-toms", 100.0f, 60,
         PackBuilder::pluckPhrase(60), false,
         {"drum", "tom", "mid"}, "drive-home", "octave-drive",
         "Sine toms with a slow pitch fall and ping-pong echoes.",
         "Play MIDI 48–72 fills. Each hit bounces across the stereo field.",
         {
             {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.8f},
             {P::cutoff, 2000.0f}, {P::drive, 0.2f}, {P::auxAttack, 0.001f}, {P::auxDecay, 0.18f},
             {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
             {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.5f}, {P::ampAttack, 0.001f},
             {P::ampDecay, 0.4f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.1f}, {P::delayMix, 0.3f},
             {P::delayDivision, 4.0f}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.1f},
         }},
        {"Horizon pad", "WAVETABLE PAD", "horizon-pad", 84.0f, 60,
         PackBuilder::padPhrase(60, /*major=*/true), false,
         {"chorus", "pad", "calm", "wavetable", "unison"}, "gate-sixteen", "crystal-spread",
         "A glass wavetable drifting against detuned saws under a long filter rise.",
         "Hold MIDI 48–72 chords. The table position moves on its own; Space adds the horizon.",
         {
             {P::chorusMix, 0.25f}, {P::chorusRate, 0.4f}, {P::chorusDepth, 0.6f}, {P::osc1Mode, 1.0f},
             {P::osc1TableA, 3.0f}, {P::osc1TableB, 3.0f}, {P::osc1Position, 0.4f}, {P::osc1Level, 0.45f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -6.0f}, {P::osc2Level, 0.35f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 8.0f}, {P::unisonWidth, 0.7f}, {P::cutoff, 1600.0f},
             {P::filterAttack, 1.5f}, {P::filterEnvelope, 1.2f}, {P::ampAttack, 1.2f}, {P::ampRelease, 2.5f},
             {P::lfo1Rate, 0.12f}, {P::mod1Source, caseValue(ModSource::lfo1)},
             {P::mod1Destination, caseValue(ModDestination::osc1Position)}, {P::mod1Amount, 0.3f}, {P::roomMix, 0.45f},
             {P::delayMix, 0.22f}, {P::delayDivision, 4.0f},
         }},
        {"Outrun lead", "WAVETABLE LEAD", "outrun-lead", 100.0f, 72,
         PackBuilder::leadPhrase(72, /*major=*/true), false,
         {"lead", "driving", "wavetable", "unison"}, "sunset-melody", "chrome-pulse",
         "A bright classic-table lead morphing toward spectral, with glide and echo.",
         "Play MIDI 60–84 legato. The wheel opens the filter; Edge adds drive.",
         {
             {P::polyphony, 1.0f}, {P::glide, 0.05f}, {P::osc1Mode, 1.0f}, {P::osc1TableA, 0.0f},
             {P::osc1TableB, 1.0f}, {P::osc1Position, 0.8f}, {P::osc1Morph, 0.2f}, {P::osc1Level, 0.55f},
             {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -10.0f}, {P::osc2Level, 0.35f},
             {P::unisonCount, 2.0f}, {P::unisonDetune, 8.0f}, {P::unisonWidth, 0.5f}, {P::cutoff, 3200.0f},
             {P::drive, 0.25f}, {P::ampAttack, 0.01f}, {P::ampRelease, 0.3f}, {P::delayMix, 0.3f},
             {P::delayDivision, 4.0f}, {P::delayFeedback, 0.4f}, {P::roomMix, 0.2f},
         }},
    };
}

// Columns: slug, name, bpm, swing, division, length, gate, accent steps, notes of steps 0-15,
// per-step edits.
std::vector<SequenceRecipe> sequences() {
    // Each row lists sixteen notes to match its length of 16, and no row uses swing or per-step
    // edits. Accents often mark where the harmony moves, so they should follow the notes if those
    // are shifted: Gate sixteen holds 0 for steps 0 to 7, -2 for 8 to 11 and 3 for 12 to 15, with
    // accents on 0, 8 and 12. Neon arps works in groups of four: 0, 7, 12, 7 becomes 3, 10, 15, 10
    // when raised by 3, then -2, 5, 10, 5, and the last group ends on 19 instead of falling back
    // to 7.
    return {
        {"night-runner", "Night runner", 110.0f, 0.0f, 1, 16, 0.45f, Accents{0, 4, 8, 12},
         {0, 12, 0, 12, 0, 12, 0, 12, 3, 15, 3, 15, -2, 10, -2, 10},
         {}},
        {"pulse-grid", "Pulse grid", 100.0f, 0.0f, 1, 16, 0.4f, Accents{0, 8},
         {0, rest, 0, rest, 0, rest, 0, rest, 3, rest, 3, rest, -2, rest, -2, rest},
         {}},
        {"gate-sixteen", "Gate sixteen", 118.0f, 0.0f, 1, 16, 0.95f, Accents{0, 8, 12},
         {0, 0, 0, 0, 0, 0, 0, 0, -2, -2, -2, -2, 3, 3, 3, 3},
         {}},
        {"sunset-melody", "Sunset melody", 96.0f, 0.0f, 1, 16, 0.8f, Accents{0, 6},
         {0, rest, 4, rest, 7, rest, 12, rest, 11, rest, 7, rest, 4, rest, 2, rest},
         {}},
        {"drive-home", "Drive home", 104.0f, 0.0f, 1, 16, 0.4f, Accents{0, 7, 12},
         {0, rest, 0, 7, rest, 0, rest, 10, rest, 0, rest, 7, 3, rest, -2, rest},
         {}},
        {"neon-arps", "Neon arps", 112.0f, 0.0f, 1, 16, 0.35f, Accents{0, 4, 8, 12},
         {0, 7, 12, 7, 3, 10, 15, 10, -2, 5, 10, 5, 0, 7, 12, 19},
         {}},
    };
}

// Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
// accent steps (none: the arpeggio default).
std::vector<ArpRecipe> arps() {
    // The octave vector runs parallel to the note list, so the two must be edited together. Octave
    // drive repeats each index and alternates octaves 0 and 1, so steps 0 and 1 play index 0 at
    // base and then an octave up. Crystal spread places its shifts on sounding steps: index 2
    // rises by one octave at step 6 and by two at step 12. Chrome pulse accents steps 0, 5 and 10,
    // exactly where index 0 plays; the gaps are five, five and then six steps as the pattern
    // wraps. A nullopt accent set differs from an empty one, which would be a value in its own
    // right.
    return {
        {"octave-drive", "Octave drive", 16, 0.4f,
         {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 2, 2},
         {}, Octaves{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, std::nullopt},
        {"crystal-spread", "Crystal spread", 16, 0.95f,
         {0, rest, rest, 1, rest, rest, 2, rest, rest, 0, rest, rest, 2, rest, 1, rest},
         {}, Octaves{0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 1, 0}, std::nullopt},
        {"chrome-pulse", "Chrome pulse", 16, 0.45f,
         {0, rest, 1, 2, rest, 0, rest, 2, 1, rest, 0, 2, rest, 1, rest, 2},
         {}, std::nullopt, Accents{0, 5, 10}},
    };
}

}  // namespace

// Entry point for the pack, placed after the unnamed namespace closes so that other source files
// can link to it. The work is put off until someone asks for the pack, which also means it does
// not depend on the order in which globals in different source files are initialised. The first
// caller bears the whole cost of building the tables, and later callers pay only for a check that
// the pack exists.
const SoundPack& neonGrid() {
    // C++ does not fix the order in which the four arguments are evaluated. That is harmless here
    // because none of the functions reads what another produces; a table that came to depend on
    // another would need it built in an earlier statement. If building throws, pack counts as
    // uninitialised, the exception reaches the caller, and the next call tries again from the
    // start, so a half-built pack is never returned.
    static const SoundPack pack = buildPack(neonGridSpec(), sounds(), sequences(), arps());
    // Control gets here only once pack is complete, so there is no null or empty case to signal
    // and a reference is enough. A caller that stores the result with plain auto makes its own
    // copy of the SoundPack, while const auto& keeps using the shared one.
    return pack;
}

}  // namespace nolve::FactorySoundPacks
