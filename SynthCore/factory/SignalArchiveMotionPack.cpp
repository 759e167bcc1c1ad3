// Signal Archive: Motion: acid bass with step articulation, ensemble strings, a seven-layer
// trance lead and a pumping electro bass.

#include <cstddef>
#include <vector>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/ArchiveRecipe.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {
namespace {

using namespace archive;
using P = Parameter;

// Pack-wide values passed to buildArchivePack beside the rows. A sound that needs something else
// says so in its overrides: Silver Squelch uses master 0.72 and polyphony 1 against 0.48 and 6
// here. Delay sync is off for the pack, which is why Sunburst Stack writes delaySync itself. The
// octaveUp steps are the second half of a 16-step arpeggio and apply to arps that give no steps of
// their own, so changing them changes all three arps below.
const ArchiveSettings& motionSettings() {
    static const ArchiveSettings settings{
        .master = 0.48f,
        .polyphony = 6.0f,
        .spread = 0.2f,
        .syncedDelay = false,
        .tags = {"articulation", "audition"},
        .raisedStep = 0,
        .raisedVelocity = 0.94f,
        .otherVelocity = 0.7f,
        .sequenceLength = std::nullopt,
        .arpFirstVelocity = 0.95f,
        .arpOtherVelocity = 0.72f,
        .octaveUp = {8, 9, 10, 11, 12, 13, 14, 15},
    };
    return settings;
}

// Eight notes every half beat, the fifth above on the fourth and the eighth.
std::vector<PreviewNote> chromePressurePhrase() {
    std::vector<PreviewNote> out;
    // The index starts at zero, so 3 and 7 are the fourth and eighth notes: they play 43, which is
    // 36 + 7, at beats 1.5 and 3.5. Each note lasts 0.34 of its 0.5 beat, leaving a gap before the
    // next one, and the last ends at 3.84, inside four beats.
    for (int64_t i = 0; i < 8; ++i) out.emplace_back(i == 3 || i == 7 ? 43 : 36, float(i) * 0.5f, 0.34f, 0.8f);
    return out;
}

// Each sound names its sequence and arp by slug, so those strings must match rows in the two
// tables below. Acid Spiral is used by both Silver Squelch and Chrome Pressure. Category repeats
// the family after the pack prefix, and the two texts have to be changed together. The bpm equals
// that of the named sequence in all four sounds, but it is written out twice, so a tempo change
// needs both edits.
std::vector<ArchiveSound> sounds() {
    // Polyphony has to cover the preview chords: Oxygen Halo starts four notes at once and allows
    // six, Sunburst Stack plays three and allows four. Sunburst Stack also runs seven unison
    // layers, so four voices already mean 28 layers; raising either number multiplies the load.
    // The two basses use one voice, and their preview notes do not overlap, so none is cut off by
    // the next.
    return {
        {
            .name = "Silver Squelch",
            .slug = "silver-squelch",
            .category = "SIGNAL ARCHIVE · ACID BASS",
            .family = "ACID BASS",
            .bpm = 124.0f,
            .root = 36,
            .sequenceSlug = "acid-lantern",
            .arpSlug = "acid-spiral",
            .phrase = {{36, 0.0f, 0.25f, 0.8f}, {48, 0.5f, 0.42f, 0.8f}, {43, 1.0f, 0.24f, 0.8f},
                       {36, 1.5f, 0.5f, 0.8f}, {39, 2.5f, 0.25f, 0.8f}, {48, 3.0f, 0.42f, 0.8f}},
            .summary = "A resonant saw and pulse bass with step accents, ties and slides.",
            .playingTip = "Load Acid Lantern, then raise Resonance and sweep Brightness. Tie a step into a Slide for "
                          "a connected phrase.",
            .overrides =
                {
                    {P::master, 0.72f}, {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)},
                    {P::osc1Level, 0.77f}, {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.39f},
                    {P::osc2Level, 0.18f}, {P::filterType, caseValue(FilterModel::ladder24)}, {P::cutoff, 410.0f},
                    {P::resonance, 0.76f}, {P::filterEnvelope, 4.3f}, {P::filterDecay, 0.22f},
                    {P::filterSustain, 0.0f}, {P::filterRelease, 0.08f}, {P::ampAttack, 0.002f},
                    {P::ampDecay, 0.18f}, {P::ampSustain, 0.68f}, {P::ampRelease, 0.06f}, {P::drive, 0.28f},
                    {P::glide, 0.0f},
                },
        },
        {
            .name = "Oxygen Halo",
            .slug = "oxygen-halo",
            .category = "SIGNAL ARCHIVE · ENSEMBLE STRINGS",
            .family = "ENSEMBLE STRINGS",
            .bpm = 78.0f,
            .root = 48,
            .sequenceSlug = "oxygen-drift",
            .arpSlug = "halo-orbit",
            .phrase = {{48, 0.0f, 3.6f, 0.8f}, {51, 0.0f, 3.6f, 0.8f}, {55, 0.0f, 3.6f, 0.8f}, {60, 0.0f, 3.6f, 0.8f}},
            .summary = "Soft saw strings with a slow moving stereo ensemble and long release.",
            .playingTip = "Hold MIDI 48–72 chords. Use Ensemble to adjust movement and Brightness for a slow opening.",
            .overrides =
                {
                    {P::polyphony, 6.0f}, {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.55f},
                    {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, 6.0f}, {P::osc2Level, 0.35f},
                    {P::osc1Pan, -0.2f}, {P::osc2Pan, 0.2f}, {P::unisonCount, 2.0f}, {P::unisonDetune, 9.0f},
                    {P::unisonWidth, 0.26f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 2700.0f},
                    {P::resonance, 0.13f}, {P::ampAttack, 0.32f}, {P::ampDecay, 1.4f}, {P::ampSustain, 0.77f},
                    {P::ampRelease, 2.4f}, {P::filterAttack, 0.7f}, {P::filterDecay, 2.2f},
                    {P::filterSustain, 0.54f}, {P::filterEnvelope, 0.8f}, {P::ensembleMix, 0.63f},
                    {P::roomMix, 0.22f},
                },
        },
        {
            .name = "Sunburst Stack",
            .slug = "sunburst-stack",
            .category = "SIGNAL ARCHIVE · TRANCE LEAD",
            .family = "TRANCE LEAD",
            .bpm = 138.0f,
            .root = 48,
            .sequenceSlug = "trance-ascent",
            .arpSlug = "euphoric-rise",
            .phrase = {{60, 0.0f, 1.7f, 0.8f}, {63, 0.0f, 1.7f, 0.8f}, {67, 0.0f, 1.7f, 0.8f},
                       {60, 2.0f, 1.7f, 0.8f}, {65, 2.0f, 1.7f, 0.8f}, {69, 2.0f, 1.7f, 0.8f}},
            .summary = "Seven detuned saw layers with a centered core, broad stereo edges and a filter bloom.",
            .playingTip = "Hold MIDI 48–72 chords or load Trance Ascent. Open Brightness gradually; use a modest "
                          "voice count on iPad.",
            .overrides =
                {
                    {P::master, 0.39f}, {P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::saw)},
                    {P::osc1Level, 0.78f}, {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Fine, -5.0f},
                    {P::osc2Level, 0.32f}, {P::unisonCount, 7.0f}, {P::unisonDetune, 23.0f},
                    {P::unisonWidth, 0.72f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 1900.0f},
                    {P::resonance, 0.1f}, {P::filterAttack, 0.31f}, {P::filterDecay, 0.9f},
                    {P::filterSustain, 0.68f}, {P::filterEnvelope, 0.95f}, {P::ampAttack, 0.026f},
                    {P::ampRelease, 0.5f}, {P::ensembleMix, 0.14f}, {P::delayMix, 0.16f}, {P::delaySync, 1.0f},
                    {P::delayDivision, 3.0f}, {P::delayFeedback, 0.2f}, {P::roomMix, 0.16f},
                },
        },
        {
            .name = "Chrome Pressure",
            .slug = "chrome-pressure",
            .category = "SIGNAL ARCHIVE · ELECTRO BASS",
            .family = "ELECTRO BASS",
            .bpm = 128.0f,
            .root = 36,
            .sequenceSlug = "chrome-grid",
            .arpSlug = "acid-spiral",
            .phrase = chromePressurePhrase(),
            .summary = "Buzzing mid-bass over a low sine foundation, with tempo-linked pumping.",
            .playingTip = "Play short MIDI 36–48 notes or load Chrome Grid. Duck Depth sets the club-style pulse.",
            .overrides =
                {
                    {P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.71f},
                    {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.38f}, {P::osc2Coarse, -12.0f},
                    {P::osc2Level, 0.23f}, {P::osc3Wave, caseValue(Waveform::sine)}, {P::osc3Coarse, -12.0f},
                    {P::osc3Level, 0.2f}, {P::filterType, caseValue(FilterModel::biteLow)}, {P::cutoff, 920.0f},
                    {P::resonance, 0.28f}, {P::filterEnvelope, 1.5f}, {P::filterDecay, 0.13f},
                    {P::filterSustain, 0.12f}, {P::ampAttack, 0.003f}, {P::ampDecay, 0.22f},
                    {P::ampSustain, 0.66f}, {P::ampRelease, 0.08f}, {P::drive, 0.57f}, {P::duckDepth, 0.52f},
                },
        },
    };
}

// Accented steps lock the cutoff up, slides and ties connect the line, two steps darken it.
// No field is written twice, so the order of the four edits does not matter.
void acidLanternEdits(std::vector<SequenceStep>& steps) {
    // The highest index used below is 14, so 15 steps are the minimum. The check must come before
    // the loops, because operator[] on a vector does not test its index. The Acid Lantern row
    // supplies 16 entries.
    NOLVE_CHECK(steps.size() >= 15, "acidLanternEdits needs 15 steps");
    // These steps hold offsets 0, 3, 0 and 3, so no accent falls on a rest. The velocity of 0.98
    // is above the pack's raisedVelocity of 0.94, which lets the accents stand out.
    for (std::size_t i : {0, 5, 8, 13}) {
        steps[i].accent = true;
        steps[i].velocity = 0.98f;
        steps[i].cutoffLock = 0.55f;
    }
    // Each slide step holds offset 12, the octave, and follows a tied step. The smaller cutoff
    // lock keeps it darker than an accent.
    for (std::size_t i : {1, 6, 14}) {
        steps[i].slide = true;
        steps[i].cutoffLock = 0.28f;
    }
    // The tie belongs on the step before the slide: 0 leads into 1, 5 into 6 and 13 into 14.
    // Moving a slide without its tie breaks that pair.
    for (std::size_t i : {0, 5, 13}) steps[i].tie = true;
    for (std::size_t i : {3, 9}) steps[i].cutoffLock = -0.42f;
}

// slug, name, bpm, gate, notes (offsets, rest), edits
std::vector<ArchiveSequence> sequences() {
    // Offsets count semitones from the root. Silver Squelch's preview phrase follows the first
    // seven Acid Lantern steps at half a beat each: from root 36 they give 36, 48, 43, 36, a rest
    // at beat 2, then 39 and 48. The phrase is separate data, so an edit here does not reach it.
    // Only Acid Lantern has an edit function; nullptr means the row is used as it stands. Trance
    // Ascent climbs in groups of four, each starting one chord tone higher: 0, 3, 7, 12.
    return {
        {"acid-lantern", "Acid Lantern", 124.0f, 0.62f, {0, 12, 7, 0, rest, 3, 12, 7, 0, 0, 10, 7, rest, 3, 12, 0},
         acidLanternEdits},
        {"oxygen-drift", "Oxygen Drift", 78.0f, 1.0f,
         {0, rest, rest, rest, 7, rest, rest, rest, 12, rest, rest, rest, 3, rest, rest, rest}, nullptr},
        {"trance-ascent", "Trance Ascent", 138.0f, 0.72f, {0, 3, 7, 12, 3, 7, 12, 15, 7, 12, 15, 19, 12, 15, 19, 24},
         nullptr},
        {"chrome-grid", "Chrome Grid", 128.0f, 0.58f, {0, rest, 0, 7, 0, rest, 0, 7, 0, rest, 3, 7, 0, rest, 0, 10},
         nullptr},
    };
}

// slug, name, gate, note indices (rest = disabled), octave-up steps (none: the pack's rule)
std::vector<ArchiveArp> arps() {
    // With no steps given, each row takes its octave-up steps from motionSettings(), which lists 8
    // to 15. Euphoric Rise repeats the same eight indices, so the octave alone makes it rise: on
    // 48, 51 and 55 counted from the bottom, it opens 48, 51, 55, 51 and answers 60, 63, 67, 63.
    return {
        {"acid-spiral", "Acid Spiral", 0.44f, {0, 1, 0, 2, 0, rest, 1, 2, 0, 1, 0, 2, 1, 0, 2, rest}, std::nullopt},
        {"euphoric-rise", "Euphoric Rise", 0.66f, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}, std::nullopt},
        {"halo-orbit", "Halo Orbit", 0.9f, {0, rest, 1, rest, 2, rest, 1, rest, 0, rest, 1, rest, 2, rest, 1, rest},
         std::nullopt},
    };
}

// The id and the display name are independent: the id ends in articulation while the name says
// Motion, so neither can be derived from the other. The summary states the number of sound
// families as text and must be updated by hand when a sound is added or removed.
const ArchivePackInfo& motionInfo() {
    static const ArchivePackInfo info{
        .id = "nolve.pack.signal-archive-articulation",
        .name = "Signal Archive: Motion",
        .genre = "1970s–2000s",
        .summary = "Four expressive sound families with acid articulation, ensemble strings, trance unison and "
                   "electro motion.",
    };
    return info;
}

}  // namespace

// The tables are read once, on the first call. The helper names sounds(), sequences() and arps()
// are repeated in the other pack sources, and the unnamed namespace keeps each set local; merging
// two of these sources would make them clash.
const SoundPack& IconicArticulation::pack() {
    static const SoundPack built = buildArchivePack(motionInfo(), motionSettings(), sounds(), sequences(), arps());
    return built;
}

}  // namespace nolve
