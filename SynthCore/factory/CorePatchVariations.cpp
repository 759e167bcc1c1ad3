/*
 * Derives extra presets from the core patches by copying one and overwriting a few of its
 * parameters. Each table row names its base by position, and build() turns the rows into patches
 * in table order through variant(). The first call of variations() also triggers corePatches(), so
 * the core list is complete before anything is copied from it. That dependency must stay one-way:
 * if building the core patches called variations(), it would re-enter a static that is still being
 * initialised. The finished list is kept for the life of the program, the table is not.
 */
#include "SynthCore/factory/CorePatchVariations.hpp"

#include <cstdint>

#include "SynthCore/factory/CorePatches.hpp"
#include "SynthCore/factory/PatchWrites.hpp"

namespace nolve::FactoryPresets {
namespace {

using P = Parameter;

struct VariationRow {
    // Tied to the row order in CorePatches.cpp. Inserting or moving a core row makes later indices
    // point at another sound, and the range check in variant() cannot notice that as long as the
    // index still exists. Appending core rows at the end leaves these numbers valid.
    int64_t baseIndex;  // into corePatches()
    std::string name;
    std::string category;
    // Lists only the differences from the base. Whatever is left out comes from the core patch and
    // not from the Init values, so editing a core row also alters the variations built on it.
    std::vector<ParameterValue> changes;  // each parameter at most once
};

std::vector<VariationRow> rows() {
    // "Sub current · grit" shows how a row reads: on base 0 it turns the first oscillator from
    // sine to triangle, cutoff from 520 to 760, drive from 0.25 to 0.62 and filterEnvelope from
    // 1.5 to 2.5, while osc2Coarse -12 and polyphony 1 stay. "Copper flare · ensemble" has to
    // write polyphony 12 because its base is set to 1. "Clean slate" is also built on base 0, so
    // it keeps that patch's polyphony 1, ampSustain 0.8 and ampRelease 0.08 along with its own ten
    // writes.
    return {
        {0, "Sub current · round", "BASS · SUB",
         {{P::osc1Level, 0.8f}, {P::osc2Level, 0.22f}, {P::cutoff, 320.0f}, {P::drive, 0.08f}}},
        {0, "Sub current · grit", "BASS · DRIVE",
         {{P::osc1Wave, caseValue(Waveform::triangle)}, {P::cutoff, 760.0f}, {P::drive, 0.62f},
          {P::filterEnvelope, 2.5f}}},
        {1, "Rubber circuit · clipped", "BASS · PULSE",
         {{P::osc1Width, 0.18f}, {P::filterType, caseValue(FilterModel::biteLow)}, {P::drive, 0.58f},
          {P::filterDecay, 0.12f}}},
        {1, "Rubber circuit · wide", "BASS · PULSE",
         {{P::osc1Width, 0.62f}, {P::osc2Fine, -8.0f}, {P::cutoff, 950.0f}, {P::filterDecay, 0.45f}}},
        {2, "Hollow engine · tunnel", "BASS · BANDPASS",
         {{P::cutoff, 620.0f}, {P::resonance, 0.78f}, {P::filterEnvelope, 2.1f}, {P::ampRelease, 0.27f}}},
        {2, "Hollow engine · wooden", "BASS · ORGANIC",
         {{P::osc1Wave, caseValue(Waveform::triangle)}, {P::drive, 0.13f}, {P::cutoff, 460.0f},
          {P::resonance, 0.38f}}},
        {3, "Wire bass · acid", "BASS · ACID",
         {{P::filterType, caseValue(FilterModel::ladder24)}, {P::resonance, 0.82f}, {P::filterDecay, 0.11f},
          {P::osc2Coarse, 12.0f}}},
        {3, "Wire bass · heavy", "BASS · DRIVE",
         {{P::osc2Coarse, -12.0f}, {P::cutoff, 210.0f}, {P::drive, 0.72f}, {P::ampSustain, 0.9f}}},
        {4, "Dusk pulse · legato", "BASS · GLIDE",
         {{P::glide, 0.32f}, {P::filterDecay, 0.9f}, {P::ampRelease, 0.45f}, {P::delayMix, 0.16f}}},
        {4, "Dusk pulse · plucked", "BASS · SHORT",
         {{P::ampDecay, 0.13f}, {P::ampSustain, 0.08f}, {P::ampRelease, 0.08f}, {P::glide, 0.0f}}},
        {5, "Sundial · open", "LEAD · SYNC",
         {{P::osc2Coarse, 19.0f}, {P::cutoff, 4600.0f}, {P::resonance, 0.13f}, {P::delayMix, 0.3f}}},
        {5, "Sundial · muted", "LEAD · SYNC",
         {{P::osc2Coarse, 5.0f}, {P::cutoff, 900.0f}, {P::filterEnvelope, 3.3f}, {P::delayMix, 0.09f}}},
        {6, "Silver voltage · razor", "LEAD · BITE",
         {{P::osc1Width, 0.12f}, {P::cutoff, 2900.0f}, {P::resonance, 0.82f}, {P::drive, 0.68f}}},
        {6, "Silver voltage · velvet", "LEAD · PULSE",
         {{P::filterType, caseValue(FilterModel::lowPass)}, {P::osc1Width, 0.46f}, {P::cutoff, 1400.0f},
          {P::drive, 0.16f}}},
        {7, "Tinsel line · distant", "LEAD · AIR",
         {{P::cutoff, 1400.0f}, {P::ampAttack, 0.12f}, {P::delayMix, 0.38f}, {P::roomMix, 0.34f}}},
        {7, "Tinsel line · focused", "LEAD · DRY",
         {{P::osc2Level, 0.2f}, {P::ampAttack, 0.005f}, {P::delayMix, 0.03f}, {P::roomMix, 0.05f}}},
        {8, "Reed signal · breath", "LEAD · SOFT",
         {{P::osc2Level, 0.1f}, {P::cutoff, 1100.0f}, {P::ampAttack, 0.2f}, {P::roomMix, 0.35f}}},
        {8, "Reed signal · bright", "LEAD · HOLLOW",
         {{P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 2900.0f}, {P::resonance, 0.5f},
          {P::osc2Level, 0.36f}}},
        {9, "Copper flare · staccato", "LEAD · BRASS",
         {{P::ampRelease, 0.09f}, {P::filterDecay, 0.19f}, {P::filterSustain, 0.06f}, {P::drive, 0.43f}}},
        {9, "Copper flare · ensemble", "POLY · BRASS",
         {{P::polyphony, 12.0f}, {P::osc2Fine, -15.0f}, {P::ampAttack, 0.06f}, {P::roomMix, 0.28f}}},
        {10, "Soft geometry · dusk", "PAD · DARK",
         {{P::cutoff, 720.0f}, {P::filterAttack, 2.7f}, {P::ampAttack, 1.9f}, {P::roomMix, 0.5f}}},
        {10, "Soft geometry · glow", "PAD · BRIGHT",
         {{P::cutoff, 3600.0f}, {P::osc3Level, 0.3f}, {P::ampAttack, 0.65f}, {P::delayMix, 0.22f}}},
        {11, "Night canopy · slow", "PAD · EVOLVING",
         {{P::lfo1Rate, 0.13f}, {P::mod1Amount, 0.48f}, {P::ampAttack, 3.0f}, {P::ampRelease, 6.0f}}},
        {11, "Night canopy · shimmer", "PAD · AIR",
         {{P::osc2Coarse, 12.0f}, {P::cutoff, 3500.0f}, {P::delayMix, 0.27f}, {P::roomMix, 0.56f}}},
        {12, "Polar bloom · low", "PAD · LOW",
         {{P::osc2Coarse, -12.0f}, {P::cutoff, 750.0f}, {P::ampAttack, 1.4f}, {P::ampRelease, 3.4f}}},
        {12, "Polar bloom · high", "PAD · HIGH",
         {{P::osc2Coarse, 19.0f}, {P::cutoff, 3300.0f}, {P::resonance, 0.62f}, {P::delayMix, 0.32f}}},
        {13, "Rust veil · wind", "TEXTURE · NOISE",
         {{P::osc2Level, 0.28f}, {P::osc1Level, 0.36f}, {P::cutoff, 2200.0f}, {P::lfo1Rate, 0.17f}}},
        {13, "Rust veil · stone", "PAD · DARK",
         {{P::osc2Level, 0.04f}, {P::cutoff, 640.0f}, {P::roomMix, 0.23f}, {P::drive, 0.44f}}},
        {14, "Morning haze · dawn", "PAD · AIR",
         {{P::cutoff, 270.0f}, {P::ampAttack, 4.1f}, {P::ampRelease, 7.0f}, {P::roomMix, 0.62f}}},
        {14, "Morning haze · noon", "PAD · BRIGHT",
         {{P::cutoff, 1200.0f}, {P::osc2Level, 0.48f}, {P::ampAttack, 1.3f}, {P::delayMix, 0.15f}}},
        {15, "Prism keys · dry", "KEYS · GLASS",
         {{P::osc2Level, 0.18f}, {P::delayMix, 0.04f}, {P::roomMix, 0.1f}, {P::ampRelease, 0.7f}}},
        {15, "Prism keys · orbit", "KEYS · SPACE",
         {{P::osc2Coarse, 19.0f}, {P::delayMix, 0.42f}, {P::delayFeedback, 0.5f}, {P::roomMix, 0.53f}}},
        {16, "Felt wire · close", "KEYS · MUTED",
         {{P::cutoff, 700.0f}, {P::osc2Level, 0.16f}, {P::roomMix, 0.09f}, {P::ampRelease, 0.38f}}},
        {16, "Felt wire · open", "KEYS · WARM",
         {{P::cutoff, 2100.0f}, {P::osc2Level, 0.4f}, {P::roomMix, 0.36f}, {P::ampRelease, 1.1f}}},
        {17, "Chrome bell · small", "KEYS · BELL",
         {{P::osc2Coarse, 12.0f}, {P::ampDecay, 0.8f}, {P::ampRelease, 0.6f}, {P::roomMix, 0.2f}}},
        {17, "Chrome bell · long", "KEYS · BELL",
         {{P::osc2Coarse, 24.0f}, {P::ampDecay, 4.0f}, {P::ampRelease, 3.5f}, {P::roomMix, 0.55f}}},
        {18, "Thaw · muted", "PLUCK · WOOD",
         {{P::cutoff, 950.0f}, {P::ampDecay, 0.13f}, {P::ampRelease, 0.16f}, {P::roomMix, 0.08f}}},
        {18, "Thaw · bright", "PLUCK · WOOD",
         {{P::cutoff, 5600.0f}, {P::osc2Level, 0.4f}, {P::ampDecay, 0.45f}, {P::roomMix, 0.28f}}},
        {19, "Paper lantern · dry", "PLUCK · BRIGHT",
         {{P::cutoff, 1650.0f}, {P::delayMix, 0.0f}, {P::roomMix, 0.04f}, {P::ampDecay, 0.18f}}},
        {19, "Paper lantern · echoes", "PLUCK · ECHO",
         {{P::osc2Level, 0.32f}, {P::delayMix, 0.42f}, {P::delayFeedback, 0.56f}, {P::roomMix, 0.32f}}},
        {20, "Soft impact · low", "PERC · TONE",
         {{P::osc1Coarse, -12.0f}, {P::auxDecay, 0.09f}, {P::ampDecay, 0.32f}, {P::drive, 0.33f}}},
        {20, "Soft impact · click", "PERC · TONE",
         {{P::osc1Coarse, 12.0f}, {P::auxDecay, 0.025f}, {P::ampDecay, 0.08f}, {P::cutoff, 3300.0f}}},
        {21, "White snap · tight", "PERC · NOISE",
         {{P::cutoff, 4400.0f}, {P::ampDecay, 0.055f}, {P::ampRelease, 0.02f}, {P::roomMix, 0.0f}}},
        {21, "White snap · room", "PERC · NOISE",
         {{P::cutoff, 1400.0f}, {P::ampDecay, 0.19f}, {P::roomMix, 0.35f}, {P::delayMix, 0.1f}}},
        {22, "Dust shaker · closed", "PERC · NOISE",
         {{P::cutoff, 9800.0f}, {P::ampDecay, 0.035f}, {P::ampRelease, 0.01f}, {P::roomMix, 0.0f}}},
        {22, "Dust shaker · open", "PERC · NOISE",
         {{P::cutoff, 4200.0f}, {P::ampDecay, 0.26f}, {P::ampRelease, 0.15f}, {P::roomMix, 0.17f}}},
        {23, "Radio bloom · static", "TEXTURE · NOISE",
         {{P::osc1Level, 0.42f}, {P::osc2Level, 0.2f}, {P::resonance, 0.72f}, {P::delayMix, 0.36f}}},
        {23, "Radio bloom · signal", "TEXTURE · TONE",
         {{P::osc1Level, 0.05f}, {P::osc2Level, 0.63f}, {P::cutoff, 2600.0f}, {P::roomMix, 0.28f}}},
        {0, "Clean slate", "INIT · SINE",
         {{P::osc1Wave, caseValue(Waveform::sine)}, {P::osc1Level, 0.65f}, {P::osc2Level, 0.0f},
          {P::cutoff, 20000.0f}, {P::filterEnvelope, 0.0f}, {P::drive, 0.0f}, {P::delayMix, 0.0f},
          {P::roomMix, 0.0f}, {P::drift, 0.0f}, {P::spread, 0.0f}}},
    };
}

// A copy of the core patch (values, steps and wavetable) with a new name and category.
Patch variant(const VariationRow& row) {
    // Held by reference, since the shared core list is only read here and copying it for every row
    // would be wasted work.
    const std::vector<Patch>& core = corePatches();
    // Must come before the subscript, because operator[] on a vector does no bounds check of its
    // own. The sign is tested first, so the cast to an unsigned type only sees values from 0 up.
    // With 24 core patches, 23 is the last index that passes and 24 fails.
    NOLVE_CHECK(row.baseIndex >= 0 && static_cast<std::size_t>(row.baseIndex) < core.size(),
                "variation base index beyond the core patches");
    // Taken by value on purpose: the writes below must land in a private copy. Through a
    // reference, the second variation of a base would start from the changes of the first.
    Patch patch = core[static_cast<std::size_t>(row.baseIndex)];
    patch.name = row.name;
    patch.category = row.category;
    // Runs after the copy, so the row's values win over those of the base. Done the other way
    // round, the copy would wipe them out.
    writeValues(patch, row.changes);
    return patch;
}

std::vector<Patch> build() {
    std::vector<Patch> out;
    // rows() builds a new table on each call, so it is called once and kept for both the size and
    // the loop. It is released when build() returns.
    const std::vector<VariationRow> table = rows();
    out.reserve(table.size());
    // One patch per row in row order, which puts the two variations of a base side by side and
    // "Clean slate" last.
    for (const VariationRow& row : table) out.push_back(variant(row));
    return out;
}

}  // namespace

const std::vector<Patch>& variations() {
    // If build() throws, the static counts as not initialised and the next call tries again, so a
    // half-filled list is never handed out.
    static const std::vector<Patch> patches = build();
    return patches;
}

}  // namespace nolve::FactoryPresets
