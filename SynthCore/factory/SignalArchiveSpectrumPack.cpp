// Signal Archive: Spectrum: FM keys, a modelled house piano, pressure-driven brass, a drawbar
// organ on its own generated wavetable, and two leads.

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/ArchiveRecipe.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {
namespace {

using namespace archive;
using P = Parameter;

// The static local is built on the first call and lives until the program ends, so the reference
// handed to buildArchivePack stays valid. C++ makes concurrent first callers wait for that one
// construction.
const ArchiveSettings& spectrumSettings() {
    // Designated initialisers must follow the declaration order of ArchiveSettings, so a new field
    // has to be inserted at its declared place. The octaveUp set covers steps 8 to 15, the second
    // half of a sixteen-step pattern, and is the rule for an arpeggio that gives no set of its
    // own, as Glass Rail does.
    static const ArchiveSettings settings{
        .master = 0.5f,
        .polyphony = 8.0f,
        .spread = 0.18f,
        .syncedDelay = false,
        .tags = {"audition"},
        .raisedStep = 1,
        .raisedVelocity = 0.95f,
        .otherVelocity = 0.72f,
        .sequenceLength = std::nullopt,
        .arpFirstVelocity = 0.89f,
        .arpOtherVelocity = 0.69f,
        .octaveUp = {8, 9, 10, 11, 12, 13, 14, 15},
    };
    return settings;
}

// One note every half beat, the first of each four louder.
std::vector<PreviewNote> arpeggioPhrase(std::initializer_list<int64_t> intervals, int64_t root, float duration) {
    std::vector<PreviewNote> out;
    // Counts notes, not semitones: the same index places the note in time and picks the accent, so
    // a repeated interval still gets its own beat.
    int64_t i = 0;
    for (int64_t interval : intervals) {
        // For {0, 7, 12, 3, 10, ...} on root 60, the fourth entry gives note 63 at beat 1.5 with
        // 0.72, and the fifth gives note 70 at beat 2.0 with 0.9. A duration below 0.5 leaves a
        // gap before the next note, which keeps repeated pitches apart, such as the two opening
        // 48s of Organ Spark.
        out.emplace_back(root + interval, float(i) * 0.5f, duration, i % 4 == 0 ? 0.9f : 0.72f);
        ++i;
    }
    return out;
}

// A root-position chord: root, minor third and perfect fifth struck together at one level. Root 48
// gives notes 48, 51 and 55.
std::vector<PreviewNote> minorTriad(int64_t root, float beat, float duration) {
    return {{root, beat, duration, 0.8f}, {root + 3, beat, duration, 0.8f}, {root + 7, beat, duration, 0.8f}};
}

// Phrases end to end, in the order given.
std::vector<PreviewNote> joined(std::initializer_list<std::vector<PreviewNote>> parts) {
    std::vector<PreviewNote> out;
    // Only the lists are chained; no beat is shifted. Each part must already carry its place in
    // the whole phrase, as the House Hammer chords do with beats 0, 1.5 and 2.5. A part that
    // starts at beat 0 again would sound on top of the first one.
    for (const std::vector<PreviewNote>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Eight organ registrations from a soft to a bright drawbar setting. Single-precision throughout
// and summed in harmonic order, so the samples are the same on every build.
Wavetable makeArchiveDrawbars() {
    // Entry k - 1 is the level of harmonic k, falling from 0.9 for the fundamental to 0.035 for
    // the eighth.
    static constexpr float levels[8] = {0.9f, 0.57f, 0.37f, 0.22f, 0.13f, 0.09f, 0.05f, 0.035f};
    const std::optional<Uuid> id = Uuid::parse("9BC025A0-E326-4EA1-934E-F6BFF00D0A01");
    // Has to come before the dereference below, because reading an empty optional is undefined
    // behaviour.
    NOLVE_CHECK(id.has_value(), "archiveDrawbars: the fixed id does not parse");
    Wavetable table;
    table.name = "Archive Drawbars";
    table.id = *id;
    // The harmonics' sines, the same for every frame: [k - 1][i].
    constexpr std::size_t cycle = Wavetable::cycleSize;
    // One block of eight rows, each a full cycle long. Filling it up front means each sine is
    // computed once, and the frame loop below only multiplies and adds.
    std::vector<float> sines(8 * cycle);
    for (std::size_t i = 0; i < cycle; ++i) {
        // The factor is exactly 1/1024, so the fundamental completes one period in 1024 samples;
        // sample 256 is a quarter period, where the sine is about 1. It is tied to
        // Wavetable::cycleSize: with a different cycle length the frame would no longer hold whole
        // periods and would jump where it loops.
        const float t = (float(i) * twoPiSixDigits) * 0.0009765625f;
        // Row 0 is the fundamental, filled here because the inner loop starts at the second
        // harmonic.
        sines[i] = std::sin(t);
        for (int32_t k = 2; k <= 8; ++k) {
            // The phase of harmonic k is k times that of the fundamental and is not wrapped into
            // one turn. Doubling is exact in binary floating point, while a product such as t * 3
            // may round.
            const float kt = k == 2 ? t + t : t * float(k);
            // Harmonic 3 at sample 10 lands at index 2 * cycle + 10, the same layout the summing
            // loop reads.
            sines[static_cast<std::size_t>(k - 1) * cycle + i] = std::sin(kt);
        }
    }
    table.frames.reserve(Wavetable::frameCount);
    for (int32_t f = 0; f < Wavetable::frameCount; ++f) {
        // The upper harmonics grow by 0.035 per frame: 0.82 in frame 0, 0.995 in frame 5 and 1.065
        // in frame 7. This factor is the only thing that differs between frames, and it makes the
        // later ones brighter.
        const float scale = float(f) * 0.035f + 0.82f;
        std::vector<float> frame(cycle);
        for (std::size_t i = 0; i < cycle; ++i) {
            float sum = sines[i] * levels[0];  // the fundamental stays at its level
            // The grouping and the order of k are part of the result, since float arithmetic is
            // not associative and regrouping can change the last bits. The second harmonic enters
            // at 0.57 * 0.82, about 0.467, in frame 0 and at about 0.607 in frame 7.
            for (std::size_t k = 2; k <= 8; ++k) sum += (sines[(k - 1) * cycle + i] * levels[k - 1]) * scale;
            // A fixed halving, not a normalisation, so the peak level may differ from frame to
            // frame. At sample 256 of frame 0 the even harmonics are near zero and the odd ones
            // alternate in sign: 0.9 + 0.82 * (-0.37 + 0.13 - 0.05) is about 0.662, stored as
            // about 0.331.
            frame[i] = 0.5f * sum;
        }
        // The move hands over the sample buffer without copying it; the next pass makes a fresh
        // one.
        table.frames.push_back(std::move(frame));
    }
    return table;
}

// Sounds refer to sequences and arpeggios by slug text, so the compiler does not catch a mismatch.
// The slugs organ-answer, house-hands and glass-rail are defined further down and must be renamed
// in both places; those marked Motion or Signal Archive belong to other packs.
std::vector<ArchiveSound> sounds() {
    // The root is written twice in each entry, once as .root and once inside the phrase call, so
    // transposing a sound means changing both. Only Organ Spark sets .wavetable; its pointer
    // refers to a static table and therefore outlives this temporary list.
    return {
        {
            .name = "Glass Electric",
            .slug = "glass-electric",
            .category = "SIGNAL ARCHIVE · FM KEYS",
            .family = "FM KEYS",
            .bpm = 108.0f,
            .root = 60,
            .sequenceSlug = "signal-steps",
            .arpSlug = "glass-rail",
            .phrase = arpeggioPhrase({0, 7, 12, 3, 10, 7, 15, 12}, 60, 0.43f),
            .summary = "Decaying two-operator FM tine over a soft sine body.",
            .playingTip = "Play MIDI 48–84 chords. Velocity sharpens the attack; FM Index changes the metallic tine.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.28f},
                    {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.08f},
                    {P::fmMix, 0.82f}, {P::fmRatio, 7.03f}, {P::fmIndex, 4.7f},
                    {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 9000.0f}, {P::resonance, 0.05f},
                    {P::auxAttack, 0.001f}, {P::auxDecay, 0.33f}, {P::auxSustain, 0.0f}, {P::auxRelease, 0.06f},
                    {P::ampAttack, 0.002f}, {P::ampDecay, 1.55f}, {P::ampSustain, 0.18f}, {P::ampRelease, 0.64f},
                    {P::ensembleMix, 0.16f}, {P::roomMix, 0.11f},
                },
        },
        {
            .name = "House Hammer",
            .slug = "house-hammer",
            .category = "SIGNAL ARCHIVE · HOUSE PIANO",
            .family = "HOUSE PIANO",
            .bpm = 124.0f,
            .root = 48,
            .sequenceSlug = "house-hands",
            .arpSlug = "glass-rail",
            .phrase = joined({minorTriad(48, 0.0f, 0.46f), minorTriad(53, 1.5f, 0.46f), minorTriad(55, 2.5f, 0.46f)}),
            .summary = "An original struck transient over a short, weighty pitched body.",
            .playingTip = "Play MIDI 48–84 octave chords and short stabs. Transient controls the hammer edge.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc1Level, 0.62f},
                    {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.24f},
                    {P::fmMix, 0.22f}, {P::fmRatio, 2.01f}, {P::fmIndex, 1.7f}, {P::transientMix, 0.84f},
                    {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 7500.0f}, {P::auxAttack, 0.001f},
                    {P::auxDecay, 0.12f}, {P::auxSustain, 0.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.52f},
                    {P::ampSustain, 0.08f}, {P::ampRelease, 0.24f}, {P::drive, 0.13f}, {P::roomMix, 0.06f},
                },
        },
        {
            .name = "Rain City",
            .slug = "rain-city",
            .category = "SIGNAL ARCHIVE · EXPRESSIVE BRASS",
            .family = "EXPRESSIVE BRASS",
            .bpm = 82.0f,
            .root = 48,
            .sequenceSlug = "oxygen-drift",  // Motion
            .arpSlug = "halo-orbit",         // Motion
            .phrase = joined({minorTriad(48, 0.0f, 2.8f), minorTriad(53, 3.0f, 2.4f)}),
            .summary = "Slow analog brass with metallic ring partials and individual-key pressure response.",
            .playingTip = "Hold MIDI 48–72 chords. Polyphonic aftertouch opens and bends each held note "
                          "independently.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.64f},
                    {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, 7.0f}, {P::osc2Level, 0.42f},
                    {P::ringMix, 0.34f}, {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1800.0f},
                    {P::resonance, 0.21f}, {P::filterEnvelope, 1.45f}, {P::filterAttack, 0.24f},
                    {P::filterDecay, 0.9f}, {P::filterSustain, 0.58f}, {P::ampAttack, 0.07f}, {P::ampDecay, 1.3f},
                    {P::ampSustain, 0.8f}, {P::ampRelease, 1.15f}, {P::ensembleMix, 0.17f}, {P::roomMix, 0.2f},
                    {P::mod3Source, caseValue(ModSource::polyPressure)},
                    {P::mod3Destination, caseValue(ModDestination::cutoff)}, {P::mod3Amount, 0.82f},
                    {P::mod4Source, caseValue(ModSource::polyPressure)},
                    {P::mod4Destination, caseValue(ModDestination::pitch)}, {P::mod4Amount, 0.085f},
                },
        },
        {
            .name = "Organ Spark",
            .slug = "organ-spark",
            .category = "SIGNAL ARCHIVE · HOUSE ORGAN",
            .family = "HOUSE ORGAN",
            .bpm = 122.0f,
            .root = 48,
            .sequenceSlug = "organ-answer",
            .arpSlug = "funk-skip",  // Signal Archive
            .phrase = arpeggioPhrase({0, 0, 7, 0, 3, 7, 0, 10}, 48, 0.3f),
            .summary = "Original harmonic drawbar spectrum with a sharp house-style note onset.",
            .playingTip = "Play MIDI 36–60 syncopated octaves. The generated wavetable is embedded in the patch.",
            // Oscillator 1 plays the patch's own table (slot 4) on both sides of the morph.
            .overrides =
                {
                    {P::osc1Mode, 1.0f}, {P::osc1TableA, 4.0f}, {P::osc1TableB, 4.0f}, {P::osc1Position, 0.55f},
                    {P::osc1Level, 0.82f}, {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f},
                    {P::osc2Level, 0.12f}, {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 7000.0f},
                    {P::ampAttack, 0.002f}, {P::ampDecay, 0.16f}, {P::ampSustain, 0.78f}, {P::ampRelease, 0.07f},
                    {P::drive, 0.1f},
                },
            .wavetable = &IconicCompletion::archiveDrawbars(),
        },
        {
            .name = "Northern Signal",
            .slug = "northern-signal",
            .category = "SIGNAL ARCHIVE · TRANCE LEAD",
            .family = "TRANCE LEAD",
            .bpm = 136.0f,
            .root = 60,
            .sequenceSlug = "runway-eight",  // Signal Archive
            .arpSlug = "euphoric-rise",      // Motion
            .phrase = arpeggioPhrase({0, 12, 7, 15, 3, 12, 10, 7}, 60, 0.17f),
            .summary = "Hard-edged resonant lead with a quick pitch transient and stereo repeat.",
            .playingTip = "Play short MIDI 60–84 notes. Its source is an original synth recipe, not a claimed "
                          "JP-8080 lead.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::saw)}, {P::osc1Level, 0.66f},
                    {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.31f}, {P::osc2Coarse, 12.0f},
                    {P::osc2Level, 0.35f}, {P::sync, 1.0f}, {P::filterType, caseValue(FilterModel::biteLow)},
                    {P::cutoff, 1750.0f}, {P::resonance, 0.48f}, {P::filterEnvelope, 1.3f}, {P::filterDecay, 0.12f},
                    {P::filterSustain, 0.18f}, {P::ampAttack, 0.002f}, {P::ampDecay, 0.18f},
                    {P::ampSustain, 0.53f}, {P::ampRelease, 0.09f}, {P::auxAttack, 0.001f}, {P::auxDecay, 0.06f},
                    {P::auxSustain, 0.0f}, {P::mod3Source, caseValue(ModSource::auxEnvelope)},
                    {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.22f},
                    {P::drive, 0.42f}, {P::delayMix, 0.18f}, {P::delaySync, 1.0f}, {P::delayDivision, 3.0f},
                    {P::delayFeedback, 0.21f},
                },
        },
        {
            .name = "Neon Playground",
            .slug = "neon-playground",
            .category = "SIGNAL ARCHIVE · INDIE LEAD",
            .family = "INDIE LEAD",
            .bpm = 105.0f,
            .root = 60,
            .sequenceSlug = "signal-steps",  // Signal Archive
            .arpSlug = "city-motion",        // Signal Archive
            .phrase = arpeggioPhrase({0, 7, 3, 12, 10, 7, 15, 12}, 60, 0.29f),
            .summary = "Bright pulse and saw octave colors with a compact, playful envelope.",
            .playingTip = "Play MIDI 60–84 single-note hooks or load Signal Steps; transpose the original motif "
                          "freely.",
            .overrides =
                {
                    {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.41f}, {P::osc1Level, 0.68f},
                    {P::osc2Wave, caseValue(Waveform::saw)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.34f},
                    {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 2800.0f}, {P::resonance, 0.16f},
                    {P::filterEnvelope, 0.7f}, {P::filterDecay, 0.26f}, {P::ampAttack, 0.006f},
                    {P::ampDecay, 0.34f}, {P::ampSustain, 0.62f}, {P::ampRelease, 0.15f}, {P::drive, 0.2f},
                    {P::ensembleMix, 0.11f},
                },
        },
    };
}

// slug, name, bpm, gate, notes (offsets, rest), edits
std::vector<ArchiveSequence> sequences() {
    // Each row has sixteen steps, and a rest keeps its place in time: Organ Answer is silent on
    // step 0 and enters on step 1. The nullptr in the edits column means that neither phrase
    // brings step edits of its own.
    return {
        {"organ-answer", "Organ Answer", 122.0f, 0.52f,
         {rest, 0, rest, 7, 0, rest, 3, rest, rest, 0, rest, 10, 7, rest, 3, rest}, nullptr},
        {"house-hands", "House Hands", 124.0f, 0.42f,
         {0, rest, rest, 7, rest, 3, rest, rest, 0, rest, 10, rest, 7, rest, 3, rest}, nullptr},
    };
}

// slug, name, gate, note indices (rest = disabled), octave-up steps (none: the pack's rule)
std::vector<ArchiveArp> arps() {
    // Steps 8 to 15 repeat the indices of steps 0 to 7. With no octave-up set here, the pack
    // settings raise that second half, so the figure is heard low and then an octave higher. No
    // entry is a rest, so no step is disabled.
    return {
        {"glass-rail", "Glass Rail", 0.48f, {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 2}, std::nullopt},
    };
}

// Catalogue identity of the pack, held as a static for the same lifetime reason as the settings.
const ArchivePackInfo& spectrumInfo() {
    static const ArchivePackInfo info{
        .id = "nolve.pack.signal-archive-spectrum",
        .name = "Signal Archive: Spectrum",
        .genre = "1980s–2000s",
        .summary = "Six original FM, modelled piano, harmonic organ and expressive analog candidates.",
    };
    return info;
}

}  // namespace

// Organ Spark stores the address of this table, so it must stay a static rather than be returned
// by value. The first call normally comes from sounds() while pack() is still initialising its own
// static; calling pack() from here would re-enter that initialisation, which is undefined
// behaviour.
const Wavetable& IconicCompletion::archiveDrawbars() {
    static const Wavetable table = makeArchiveDrawbars();
    return table;
}

const SoundPack& IconicCompletion::pack() {
    // The five arguments are evaluated only on the first call, so the sound, sequence and arpeggio
    // tables are created once for the pack. Their evaluation order is unspecified, which is
    // harmless as none of them relies on another having run.
    static const SoundPack built = buildArchivePack(spectrumInfo(), spectrumSettings(), sounds(), sequences(), arps());
    return built;
}

}  // namespace nolve
