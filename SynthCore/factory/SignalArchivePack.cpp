// Signal Archive: eight sound families from modular pulses and funk basses to rave stabs and
// small electronic plucks.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

#include "SynthCore/factory/ArchiveRecipe.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {
namespace {

using namespace archive;
using P = Parameter;

// Base values for the eight sounds. Five of them set polyphony to 1 in their overrides; Skyline
// Brass, Warehouse Siren and Tiny Signals name none and rely on the 8 given here, so lowering it
// affects those three. Delay sync is on for the whole pack, so no row writes delaySync. The
// octaveUp list is empty, which means an arp that gives no steps of its own stays in one octave.
// Sequence length is fixed at 16, matching the 16 entries in every sequence row.
const ArchiveSettings& pilotSettings() {
    static const ArchiveSettings settings{
        .master = 0.48f,
        .polyphony = 8.0f,
        .spread = 0.2f,
        .syncedDelay = true,
        .tags = {"iconic pilot", "audition"},
        .raisedStep = 0,
        .raisedVelocity = 0.94f,
        .otherVelocity = 0.68f,
        .sequenceLength = 16,
        .arpFirstVelocity = 0.96f,
        .arpOtherVelocity = 0.7f,
        .octaveUp = {},
    };
    return settings;
}

// Three-note minor chords, one at each beat.
std::vector<PreviewNote> minorTriads(int64_t root, std::initializer_list<float> beats, float duration) {
    // Offsets 0, 3 and 7 are the root, minor third and fifth. For Skyline Brass, root 48 with
    // beats 0 and 2 gives 48, 51, 55 at beat 0 and the same three at beat 2, six notes in all. An
    // empty beat list gives an empty phrase.
    std::vector<PreviewNote> out;
    for (float beat : beats) {
        // The three notes share one start and one duration, so they sound as a chord. Nothing here
        // stops chords from overlapping: the duration must stay below the distance between beats.
        // Skyline Brass uses 1.6 against 2, which leaves 0.4 beat of silence after each chord.
        for (int64_t offset : {0, 3, 7}) out.emplace_back(root + offset, beat, duration, 0.8f);
    }
    return out;
}

// One note per step, the first of each four louder.
std::vector<PreviewNote> steppedPhrase(int64_t root, std::initializer_list<int64_t> offsets, float step,
                                       float duration) {
    // Offsets are plain integers, so every entry plays and a rest cannot be written; phrases with
    // uneven gaps, such as Funk Lantern's, are listed note by note instead. The offset count and
    // step together set the phrase length: 8 steps of 0.5 and 16 steps of 0.25 both fill four
    // beats.
    std::vector<PreviewNote> out;
    int64_t i = 0;
    for (int64_t offset : offsets) {
        // Start times come from the index, not from a running sum, so rounding errors do not build
        // up. In Midnight Motor, index 3 with offset 7 gives note 43 at beat 1.5 with velocity
        // 0.7, and index 4 gives 36 at beat 2 with 0.88. The louder notes follow the index and not
        // the beat: at a step of 0.5 they come every two beats, at 0.25 on every beat.
        out.emplace_back(root + offset, float(i) * step, duration, i % 4 == 0 ? 0.88f : 0.7f);
        ++i;
    }
    return out;
}

// Slugs tie each sound to rows in sequences() and arps(), and several rows are shared. Neon March
// serves Skyline Brass at 116 BPM and Clockwork Low at 130; Runway Eight serves Runway Relay at
// 154 and Warehouse Siren at 140. A sequence's own bpm therefore matches only one of its two
// sounds. City Motion is used by three sounds, so test Runway Relay, Clockwork Low and Warehouse
// Siren after changing it.
std::vector<ArchiveSound> sounds() {
    // A modulation route takes three writes: source, destination and amount. In Warehouse Siren
    // the aux envelope drives pitch, with an attack of 0.001, a decay of 0.075 and a sustain of 0,
    // so the bend dies away and a held note settles at its played pitch; any other sustain would
    // leave it off pitch. Reese Current gets its beating from osc2Fine at -17 against an undetuned
    // first oscillator, so bringing the two into tune would remove it. Tiny Signals has an amp
    // sustain of 0, so even held keys fade out and leave room for the echoes.
    return {
        {
            .name = "Midnight Motor",
            .slug = "midnight-motor",
            .category = "SIGNAL ARCHIVE · DISCO BASS",
            .family = "DISCO BASS",
            .bpm = 120.0f,
            .root = 36,
            .sequenceSlug = "motor-eight",
            .arpSlug = "disco-ladder",
            .phrase = steppedPhrase(36, {0, 0, 0, 7, 0, 0, 3, 7}, 0.5f, 0.28f),
            .summary = "A focused modular-style pulse with a dry low end and a small stereo echo.",
            .playingTip = "Play MIDI 36–48. Keep notes clipped; the pulse should stay clear beneath a kick.",
            .overrides =
                {
                    {P::master, 0.65f}, {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)},
                    {P::osc1Level, 0.7f}, {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.48f},
                    {P::osc2Level, 0.3f}, {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 1100.0f},
                    {P::resonance, 0.16f}, {P::filterEnvelope, 1.4f}, {P::filterDecay, 0.15f},
                    {P::filterSustain, 0.08f}, {P::ampAttack, 0.003f}, {P::ampDecay, 0.18f},
                    {P::ampSustain, 0.52f}, {P::ampRelease, 0.07f}, {P::drive, 0.12f}, {P::delayMix, 0.11f},
                    {P::delayFeedback, 0.16f},
                },
        },
        {
            .name = "Funk Lantern",
            .slug = "funk-lantern",
            .category = "SIGNAL ARCHIVE · FUNK BASS",
            .family = "FUNK BASS",
            .bpm = 110.0f,
            .root = 36,
            .sequenceSlug = "funk-reply",
            .arpSlug = "funk-skip",
            .phrase = {{36, 0.0f, 0.45f, 0.8f}, {43, 0.75f, 0.22f, 0.8f}, {46, 1.25f, 0.3f, 0.8f},
                       {36, 2.0f, 0.5f, 0.8f}, {39, 2.75f, 0.22f, 0.8f}, {43, 3.25f, 0.3f, 0.8f}},
            .summary = "Round two-oscillator bass with a playful, vocal filter attack.",
            .playingTip = "Play MIDI 36–48 with varied velocity. Overlap notes for gentle mono glide.",
            .overrides =
                {
                    {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.74f},
                    {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.43f},
                    {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 290.0f}, {P::resonance, 0.28f},
                    {P::filterEnvelope, 3.8f}, {P::filterDecay, 0.34f}, {P::filterSustain, 0.11f},
                    {P::keyTrack, 0.32f}, {P::ampAttack, 0.007f}, {P::ampDecay, 0.3f}, {P::ampSustain, 0.76f},
                    {P::ampRelease, 0.13f}, {P::drive, 0.25f}, {P::glide, 0.055f},
                },
        },
        {
            .name = "Runway Relay",
            .slug = "runway-relay",
            .category = "SIGNAL ARCHIVE · SEQUENCED LEAD",
            .family = "SEQUENCED LEAD",
            .bpm = 154.0f,
            .root = 48,
            .sequenceSlug = "runway-eight",
            .arpSlug = "city-motion",
            .phrase = steppedPhrase(48, {0, 7, 10, 12, 7, 3, 10, 7, 0, 7, 10, 12, 15, 12, 7, 3}, 0.25f, 0.16f),
            .summary = "A restless eight-step analog pulse with live filter-sweep range.",
            .playingTip = "Play MIDI 48–72 or load Runway Eight. Move Brightness or the mod wheel during the loop.",
            .overrides =
                {
                    {P::master, 0.58f}, {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)},
                    {P::osc1Level, 0.68f}, {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.36f},
                    {P::osc2Level, 0.18f}, {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 1150.0f},
                    {P::resonance, 0.49f}, {P::filterEnvelope, 1.7f}, {P::filterDecay, 0.12f},
                    {P::filterSustain, 0.2f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.16f}, {P::ampSustain, 0.45f},
                    {P::ampRelease, 0.08f}, {P::mod2Source, caseValue(ModSource::wheel)},
                    {P::mod2Destination, caseValue(ModDestination::cutoff)}, {P::mod2Amount, 0.52f},
                    {P::delayMix, 0.12f}, {P::delayFeedback, 0.2f},
                },
        },
        {
            .name = "Skyline Brass",
            .slug = "skyline-brass",
            .category = "SIGNAL ARCHIVE · ANALOG BRASS",
            .family = "ANALOG BRASS",
            .bpm = 116.0f,
            .root = 48,
            .sequenceSlug = "neon-march",
            .arpSlug = "disco-ladder",
            .phrase = minorTriads(48, {0.0f, 2.0f}, 1.6f),
            .summary = "Wide, direct polysynth brass with a softened attack and strong chord center.",
            .playingTip = "Play MIDI 48–72 triads. Strike full chords and hold them through the filter bloom.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.63f},
                    {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -8.0f}, {P::osc2Level, 0.48f},
                    {P::osc1Pan, -0.17f}, {P::osc2Pan, 0.17f}, {P::filterType, caseValue(FilterModel::ladder12)},
                    {P::cutoff, 2100.0f}, {P::resonance, 0.16f}, {P::filterEnvelope, 2.2f},
                    {P::filterAttack, 0.08f}, {P::filterDecay, 0.53f}, {P::filterSustain, 0.58f},
                    {P::ampAttack, 0.018f}, {P::ampDecay, 0.58f}, {P::ampSustain, 0.85f}, {P::ampRelease, 0.24f},
                    {P::roomMix, 0.09f},
                },
        },
        {
            .name = "Clockwork Low",
            .slug = "clockwork-low",
            .category = "SIGNAL ARCHIVE · SYNTH BASS",
            .family = "SYNTH BASS",
            .bpm = 130.0f,
            .root = 36,
            .sequenceSlug = "neon-march",
            .arpSlug = "city-motion",
            .phrase = steppedPhrase(36, {0, 0, 7, 0, 0, 3, 7, 0}, 0.5f, 0.27f),
            .summary = "Clipped, rounded mono notes with a precise repeated-note attack.",
            .playingTip = "Play MIDI 36–48. Use Neon March at low swing; keep the patch nearly dry.",
            .overrides =
                {
                    {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.48f},
                    {P::osc1Level, 0.78f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, -12.0f},
                    {P::osc2Level, 0.22f}, {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 410.0f},
                    {P::resonance, 0.22f}, {P::filterEnvelope, 1.9f}, {P::filterDecay, 0.14f},
                    {P::filterSustain, 0.08f}, {P::ampAttack, 0.003f}, {P::ampDecay, 0.22f}, {P::ampSustain, 0.6f},
                    {P::ampRelease, 0.06f}, {P::drive, 0.16f},
                },
        },
        {
            .name = "Reese Current",
            .slug = "reese-current",
            .category = "SIGNAL ARCHIVE · JUNGLE BASS",
            .family = "JUNGLE BASS",
            .bpm = 164.0f,
            .root = 36,
            .sequenceSlug = "reese-drift",
            .arpSlug = "night-window",
            .phrase = {{36, 0.0f, 1.2f, 0.8f}, {39, 1.5f, 0.9f, 0.8f}, {43, 2.75f, 1.1f, 0.8f}},
            .summary = "Detuned, slowly beating bass with a centered low foundation.",
            .playingTip = "Hold MIDI 36–48 notes. Try the sound in mono and keep the filter motion subtle.",
            .overrides =
                {
                    {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.5f},
                    {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -17.0f}, {P::osc2Level, 0.47f},
                    {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, -12.0f}, {P::osc3Level, 0.15f},
                    {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 820.0f}, {P::resonance, 0.16f},
                    {P::drive, 0.29f}, {P::ampAttack, 0.013f}, {P::ampDecay, 0.5f}, {P::ampSustain, 0.83f},
                    {P::ampRelease, 0.16f}, {P::lfo1Rate, 0.35f}, {P::mod1Source, caseValue(ModSource::lfo1)},
                    {P::mod1Destination, caseValue(ModDestination::cutoff)}, {P::mod1Amount, 0.1f},
                    {P::unisonCount, 2.0f}, {P::unisonDetune, 13.0f}, {P::unisonWidth, 0.24f},
                },
        },
        {
            .name = "Warehouse Siren",
            .slug = "warehouse-siren",
            .category = "SIGNAL ARCHIVE · RAVE STAB",
            .family = "RAVE STAB",
            .bpm = 140.0f,
            .root = 48,
            .sequenceSlug = "runway-eight",
            .arpSlug = "city-motion",
            .phrase = steppedPhrase(48, {0, 12, 7, 0, 3, 15, 7, 0}, 0.5f, 0.24f),
            .summary = "A nasal, stacked stab with a fast pitch bend and hard edge.",
            .playingTip = "Play short MIDI 48–72 stabs. Try octave jumps and leave space after each hit.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.32f}, {P::osc1Level, 0.68f},
                    {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 11.0f}, {P::osc2Level, 0.46f},
                    {P::filterType, caseValue(FilterModel::biteLow)}, {P::cutoff, 1250.0f}, {P::resonance, 0.42f},
                    {P::filterEnvelope, 1.8f}, {P::filterDecay, 0.21f}, {P::filterSustain, 0.24f},
                    {P::ampAttack, 0.003f}, {P::ampDecay, 0.25f}, {P::ampSustain, 0.42f}, {P::ampRelease, 0.13f},
                    {P::auxAttack, 0.001f}, {P::auxDecay, 0.075f}, {P::auxSustain, 0.0f},
                    {P::mod3Source, caseValue(ModSource::auxEnvelope)},
                    {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.34f},
                    {P::drive, 0.35f}, {P::unisonCount, 2.0f}, {P::unisonDetune, 18.0f},
                },
        },
        {
            .name = "Tiny Signals",
            .slug = "tiny-signals",
            .category = "SIGNAL ARCHIVE · ELECTRONIC PLUCK",
            .family = "ELECTRONIC PLUCK",
            .bpm = 108.0f,
            .root = 60,
            .sequenceSlug = "signal-steps",
            .arpSlug = "night-window",
            .phrase = steppedPhrase(60, {0, 7, 12, 7, 3, 10, 15, 10}, 0.5f, 0.13f),
            .summary = "Small, rounded electronic notes with clear stereo repeats.",
            .playingTip = "Play MIDI 60–84. Short taps leave room for the synced echoes.",
            // delayDivision repeats the base value on purpose.
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.68f},
                    {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.46f}, {P::osc2Coarse, 12.0f},
                    {P::osc2Level, 0.1f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 3500.0f},
                    {P::resonance, 0.08f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.12f}, {P::ampSustain, 0.0f},
                    {P::ampRelease, 0.09f}, {P::delayMix, 0.29f}, {P::delayDivision, 3.0f},
                    {P::delayFeedback, 0.37f}, {P::roomMix, 0.08f},
                },
        },
    };
}

// slug, name, bpm, gate, notes (offsets, rest), edits
std::vector<ArchiveSequence> sequences() {
    // Because offsets are relative, one row can serve different registers: offset 10 in Neon March
    // is 58 from Skyline Brass's root of 48 and 46 from Clockwork Low's root of 36. Previews are
    // written separately: Runway Relay's phrase equals Runway Eight for the first eleven steps,
    // then plays 12 where the sequence has 15. Reese Drift has notes only on steps 0, 6, 8 and 12,
    // and its gate of 1 gives them the longest gate in this table. No row here needs step edits.
    return {
        {"motor-eight", "Motor Eight", 120.0f, 0.42f, {0, 0, 0, 7, 0, 0, 3, 7, 0, 0, 0, 10, 0, 3, 7, 0}, nullptr},
        {"funk-reply", "Funk Reply", 110.0f, 0.56f,
         {0, rest, 7, rest, 10, 0, rest, 3, 0, rest, 7, 3, rest, 10, 7, rest}, nullptr},
        {"runway-eight", "Runway Eight", 154.0f, 0.38f, {0, 7, 10, 12, 7, 3, 10, 7, 0, 7, 10, 15, 12, 7, 3, 10},
         nullptr},
        {"neon-march", "Neon March", 130.0f, 0.45f, {0, rest, 0, 7, 0, rest, 3, 7, 0, rest, 0, 10, 0, 3, rest, 7},
         nullptr},
        {"reese-drift", "Reese Drift", 164.0f, 1.0f,
         {0, rest, rest, rest, rest, rest, 3, rest, 7, rest, rest, rest, 3, rest, rest, rest}, nullptr},
        {"signal-steps", "Signal Steps", 108.0f, 0.28f,
         {0, rest, 7, 12, rest, 7, 3, rest, 0, rest, 10, 15, rest, 10, 7, rest}, nullptr},
    };
}

// slug, name, gate, note indices (rest = disabled), octave-up steps (none: the pack's rule)
std::vector<ArchiveArp> arps() {
    // Only Disco Ladder gives octave-up steps; the others pass nullopt and get the pack's empty
    // list. On 48, 51 and 55 counted from the bottom, its steps 0 to 3 give 48, 51, 55, 51 and
    // steps 4 to 7 give 60, 63, 67, 63. Then the pattern repeats, so it jumps every four steps.
    // City Motion returns to index 0 on every odd step, which makes the first note a pedal under
    // the other two. Night Window sounds on just six of its 16 steps.
    return {
        {"disco-ladder", "Disco Ladder", 0.49f, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1},
         std::set<int64_t>{4, 5, 6, 7, 12, 13, 14, 15}},
        {"funk-skip", "Funk Skip", 0.37f, {0, rest, 2, 1, rest, 0, 1, 2, 0, rest, 2, 1, rest, 0, 1, 2}, std::nullopt},
        {"city-motion", "City Motion", 0.34f, {0, 0, 1, 0, 2, 0, 1, 0, 0, 0, 2, 0, 1, 0, 2, 0}, std::nullopt},
        {"night-window", "Night Window", 0.74f,
         {0, rest, rest, 1, rest, rest, 2, rest, 0, rest, rest, 2, rest, 1, rest, rest}, std::nullopt},
    };
}

// The count of eight in the summary is plain text and must follow the number of rows in sounds().
// The id differs from that of the Motion pack, which extends it with a suffix, so the two remain
// separate packs despite their shared name.
const ArchivePackInfo& pilotInfo() {
    static const ArchivePackInfo info{
        .id = "nolve.pack.signal-archive",
        .name = "Signal Archive",
        .genre = "1970s–2000s",
        .summary = "Eight research-led sound families, from modular pulses to small electronic signals.",
    };
    return info;
}

}  // namespace

// Initialisation of the static runs once, even if several threads make the first call together.
// The arguments are temporary tables, while the settings and info are long-lived statics. The
// catalogue lists this pack before the other Iconic packs, so if a patch name appears in more than
// one of them, lookup by name finds the one here.
const SoundPack& IconicPilot::pack() {
    static const SoundPack built = buildArchivePack(pilotInfo(), pilotSettings(), sounds(), sequences(), arps());
    return built;
}

}  // namespace nolve
