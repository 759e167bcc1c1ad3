/*
 * Builds the base presets that the variations are copied from. Each table row holds a name, a
 * category and a list of parameter writes, and build() applies them to a new Patch after setting a
 * common master level. corePatches() runs this once and then returns the same constant list. The
 * position of a patch in that list is a contract: CorePatchVariations.cpp picks its bases by
 * index, so row 0 has to stay "Sub current" and row 23 "Radio bloom" unless the indices there are
 * changed too.
 */
#include "SynthCore/factory/CorePatches.hpp"

#include <utility>

#include "SynthCore/factory/PatchWrites.hpp"

namespace nolve::FactoryPresets {
namespace {

using P = Parameter;

// Written after master 0.55; everything not listed keeps its Init value.
std::vector<PatchRow> rows() {
    // Rows lean on the Init values in ways that are easy to miss. "Night canopy" and "Rust veil"
    // write only mod1Amount, so the source and destination of that slot come from Init; "Sundial",
    // "Silver voltage" and "Reed signal" set destination and amount of mod2 but not its source.
    // Changing those Init values would change these sounds. "Soft impact" sets all three parts of
    // mod3: the aux envelope, with decay 0.06 and sustain 0, moves the pitch by an amount of 0.36,
    // so the pitch shift is gone soon after the attack.
    return {
        {"Sub current", "BASS · DEEP",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::sine)},
          {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.48f},
          {P::osc1Pan, 0.0f}, {P::osc2Pan, 0.0f}, {P::cutoff, 520.0f}, {P::filterEnvelope, 1.5f},
          {P::filterDecay, 0.18f}, {P::ampDecay, 0.18f}, {P::ampSustain, 0.8f}, {P::ampRelease, 0.08f},
          {P::drive, 0.25f}, {P::delayMix, 0.0f}, {P::roomMix, 0.0f}}},
        {"Rubber circuit", "BASS · PULSE",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::ladder12)},
          {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.29f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Coarse, -12.0f}, {P::cutoff, 480.0f},
          {P::resonance, 0.48f}, {P::filterEnvelope, 4.1f}, {P::filterDecay, 0.24f}, {P::filterSustain, 0.04f},
          {P::ampRelease, 0.12f}, {P::delayMix, 0.0f}, {P::roomMix, 0.03f},
          {P::mod1Destination, caseValue(ModDestination::pulseWidth)}, {P::mod1Amount, 0.2f}}},
        {"Hollow engine", "BASS · BANDPASS",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::bandPass)},
          {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc2Coarse, -12.0f}, {P::osc2Level, 0.55f},
          {P::cutoff, 260.0f}, {P::resonance, 0.65f}, {P::filterEnvelope, 3.8f}, {P::filterDecay, 0.28f},
          {P::ampRelease, 0.09f}, {P::drive, 0.42f}, {P::delayMix, 0.0f}, {P::roomMix, 0.0f}}},
        {"Wire bass", "BASS · BITE",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::biteLow)}, {P::osc2Fine, 5.0f},
          {P::osc2Level, 0.58f}, {P::cutoff, 340.0f}, {P::resonance, 0.61f}, {P::filterEnvelope, 4.5f},
          {P::filterDecay, 0.14f}, {P::filterSustain, 0.0f}, {P::drive, 0.52f}, {P::ampRelease, 0.1f},
          {P::delayMix, 0.0f}}},
        {"Dusk pulse", "BASS · SLOW",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.42f},
          {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Coarse, -12.0f}, {P::cutoff, 760.0f},
          {P::filterEnvelope, 2.8f}, {P::filterDecay, 0.52f}, {P::ampRelease, 0.22f}, {P::glide, 0.16f},
          {P::legato, 1.0f}, {P::delayMix, 0.07f}, {P::roomMix, 0.02f}}},
        {"Sundial", "LEAD · SYNC",
         {{P::polyphony, 1.0f}, {P::sync, 1.0f}, {P::osc2Coarse, 7.0f}, {P::osc2Level, 0.72f},
          {P::cutoff, 2400.0f}, {P::filterEnvelope, 2.1f}, {P::ampSustain, 0.82f}, {P::ampRelease, 0.25f},
          {P::glide, 0.07f}, {P::delayMix, 0.22f}, {P::roomMix, 0.13f},
          {P::mod2Destination, caseValue(ModDestination::cutoff)}, {P::mod2Amount, 0.3f}}},
        {"Silver voltage", "LEAD · BITE",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::biteHigh)},
          {P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.22f}, {P::osc2Coarse, 12.0f},
          {P::osc2Level, 0.27f}, {P::cutoff, 1350.0f}, {P::resonance, 0.7f}, {P::drive, 0.48f},
          {P::ampRelease, 0.18f}, {P::delayMix, 0.17f}, {P::mod2Destination, caseValue(ModDestination::cutoff)},
          {P::mod2Amount, 0.28f}}},
        {"Tinsel line", "LEAD · HIGHPASS",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::highPass)},
          {P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc2Wave, caseValue(Waveform::pulse)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.46f}, {P::cutoff, 820.0f}, {P::resonance, 0.34f},
          {P::filterEnvelope, -1.2f}, {P::ampSustain, 0.7f}, {P::ampRelease, 0.42f}, {P::delayMix, 0.27f},
          {P::roomMix, 0.21f}}},
        {"Reed signal", "LEAD · SOFT",
         {{P::polyphony, 1.0f}, {P::osc1Wave, caseValue(Waveform::triangle)},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Width, 0.48f}, {P::osc2Level, 0.2f},
          {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 1800.0f}, {P::ampAttack, 0.07f},
          {P::ampSustain, 0.86f}, {P::ampRelease, 0.4f}, {P::glide, 0.04f}, {P::roomMix, 0.2f},
          {P::mod2Destination, caseValue(ModDestination::cutoff)}, {P::mod2Amount, 0.25f}}},
        {"Copper flare", "LEAD · BRASS",
         {{P::polyphony, 1.0f}, {P::filterType, caseValue(FilterModel::ladder12)}, {P::osc2Fine, -7.0f},
          {P::osc2Level, 0.6f}, {P::cutoff, 900.0f}, {P::filterEnvelope, 3.4f}, {P::filterAttack, 0.07f},
          {P::filterDecay, 0.6f}, {P::filterSustain, 0.36f}, {P::ampAttack, 0.025f}, {P::ampRelease, 0.2f},
          {P::drive, 0.28f}}},
        {"Soft geometry", "PAD · WARM",
         {{P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Fine, -11.0f}, {P::osc2Level, 0.55f},
          {P::osc3Wave, caseValue(Waveform::triangle)}, {P::osc3Level, 0.18f},
          {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1800.0f}, {P::ampAttack, 1.15f},
          {P::ampRelease, 3.2f}, {P::filterAttack, 1.8f}, {P::filterEnvelope, 1.8f}, {P::roomMix, 0.38f},
          {P::delayMix, 0.12f}}},
        {"Night canopy", "PAD · NOTCH",
         {{P::filterType, caseValue(FilterModel::notch)}, {P::osc1Wave, caseValue(Waveform::triangle)},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Fine, 13.0f}, {P::osc2Level, 0.58f},
          {P::cutoff, 1800.0f}, {P::resonance, 0.55f}, {P::ampAttack, 1.8f}, {P::ampRelease, 4.2f},
          {P::filterEnvelope, 0.6f}, {P::roomMix, 0.42f}, {P::delayMix, 0.18f}, {P::mod1Amount, 0.3f}}},
        {"Polar bloom", "PAD · BANDPASS",
         {{P::filterType, caseValue(FilterModel::bandPass)}, {P::osc1Wave, caseValue(Waveform::pulse)},
          {P::osc1Width, 0.38f}, {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Coarse, 12.0f},
          {P::osc2Level, 0.25f}, {P::cutoff, 1500.0f}, {P::resonance, 0.5f}, {P::ampAttack, 2.2f},
          {P::ampRelease, 4.5f}, {P::filterAttack, 2.5f}, {P::filterEnvelope, 2.4f}, {P::delayMix, 0.2f},
          {P::roomMix, 0.45f}}},
        {"Rust veil", "PAD · GRAINY",
         {{P::filterType, caseValue(FilterModel::biteLow)}, {P::osc1Wave, caseValue(Waveform::triangle)},
          {P::osc2Wave, caseValue(Waveform::noise)}, {P::osc2Level, 0.12f}, {P::cutoff, 1150.0f},
          {P::drive, 0.27f}, {P::ampAttack, 1.45f}, {P::ampRelease, 3.4f}, {P::filterEnvelope, 0.8f},
          {P::roomMix, 0.4f}, {P::delayMix, 0.18f}, {P::mod1Amount, 0.24f}}},
        {"Morning haze", "PAD · AIR",
         {{P::filterType, caseValue(FilterModel::highPass)}, {P::osc1Wave, caseValue(Waveform::sine)},
          {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Coarse, 12.0f}, {P::osc2Fine, -6.0f},
          {P::osc2Level, 0.3f}, {P::cutoff, 480.0f}, {P::ampAttack, 2.8f}, {P::ampRelease, 5.0f},
          {P::drive, 0.08f}, {P::roomMix, 0.5f}, {P::delayMix, 0.25f}}},
        {"Prism keys", "KEYS · GLASS",
         {{P::osc1Wave, caseValue(Waveform::sine)}, {P::osc2Wave, caseValue(Waveform::triangle)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.36f}, {P::filterType, caseValue(FilterModel::lowPass)},
          {P::cutoff, 7500.0f}, {P::ampDecay, 1.1f}, {P::ampSustain, 0.12f}, {P::ampRelease, 1.4f},
          {P::filterEnvelope, 0.0f}, {P::delayMix, 0.3f}, {P::roomMix, 0.33f}}},
        {"Felt wire", "KEYS · MUTED",
         {{P::osc1Wave, caseValue(Waveform::triangle)}, {P::osc2Wave, caseValue(Waveform::sine)},
          {P::osc2Level, 0.28f}, {P::filterType, caseValue(FilterModel::ladder12)}, {P::cutoff, 1150.0f},
          {P::ampDecay, 0.7f}, {P::ampSustain, 0.08f}, {P::ampRelease, 0.64f}, {P::filterEnvelope, 1.7f},
          {P::filterDecay, 0.35f}, {P::roomMix, 0.25f}, {P::delayMix, 0.08f}}},
        {"Chrome bell", "KEYS · METALLIC",
         {{P::osc1Wave, caseValue(Waveform::sine)}, {P::osc2Wave, caseValue(Waveform::sine)},
          {P::osc2Coarse, 19.0f}, {P::osc2Level, 0.4f}, {P::filterType, caseValue(FilterModel::highPass)},
          {P::cutoff, 900.0f}, {P::ampDecay, 2.3f}, {P::ampSustain, 0.0f}, {P::ampRelease, 1.8f},
          {P::filterEnvelope, 0.0f}, {P::delayMix, 0.27f}, {P::roomMix, 0.4f}}},
        {"Thaw", "PLUCK · WOOD",
         {{P::osc1Wave, caseValue(Waveform::pulse)}, {P::osc1Width, 0.47f},
          {P::osc2Wave, caseValue(Waveform::triangle)}, {P::osc2Level, 0.24f},
          {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 2400.0f}, {P::filterEnvelope, 2.8f},
          {P::filterDecay, 0.2f}, {P::filterSustain, 0.0f}, {P::ampDecay, 0.28f}, {P::ampSustain, 0.0f},
          {P::ampRelease, 0.32f}, {P::delayMix, 0.14f}, {P::roomMix, 0.21f}}},
        {"Paper lantern", "PLUCK · BRIGHT",
         {{P::osc1Wave, caseValue(Waveform::saw)}, {P::osc2Wave, caseValue(Waveform::pulse)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.19f}, {P::filterType, caseValue(FilterModel::highPass)},
          {P::cutoff, 950.0f}, {P::ampDecay, 0.36f}, {P::ampSustain, 0.04f}, {P::ampRelease, 0.45f},
          {P::delayMix, 0.25f}, {P::roomMix, 0.18f}}},
        {"Soft impact", "PERC · TONE",
         {{P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::sine)}, {P::osc2Level, 0.0f},
          {P::filterType, caseValue(FilterModel::lowPass)}, {P::cutoff, 1400.0f}, {P::filterEnvelope, 0.0f},
          {P::ampAttack, 0.001f}, {P::ampDecay, 0.2f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.08f},
          {P::mod3Source, caseValue(ModSource::auxEnvelope)},
          {P::mod3Destination, caseValue(ModDestination::pitch)}, {P::mod3Amount, 0.36f},
          {P::auxAttack, 0.001f}, {P::auxDecay, 0.06f}, {P::auxSustain, 0.0f}, {P::delayMix, 0.0f},
          {P::roomMix, 0.06f}}},
        {"White snap", "PERC · NOISE",
         {{P::polyphony, 4.0f}, {P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.55f},
          {P::osc2Wave, caseValue(Waveform::sine)}, {P::osc2Level, 0.12f},
          {P::filterType, caseValue(FilterModel::highPass)}, {P::cutoff, 2400.0f}, {P::filterEnvelope, 0.0f},
          {P::ampAttack, 0.001f}, {P::ampDecay, 0.11f}, {P::ampSustain, 0.0f}, {P::ampRelease, 0.05f},
          {P::delayMix, 0.0f}, {P::roomMix, 0.08f}}},
        {"Dust shaker", "PERC · NOISE",
         {{P::polyphony, 6.0f}, {P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.5f},
          {P::osc2Level, 0.0f}, {P::filterType, caseValue(FilterModel::highPass)}, {P::cutoff, 6800.0f},
          {P::resonance, 0.25f}, {P::filterEnvelope, 0.0f}, {P::ampAttack, 0.001f}, {P::ampDecay, 0.07f},
          {P::ampSustain, 0.0f}, {P::ampRelease, 0.03f}, {P::delayMix, 0.0f}, {P::roomMix, 0.04f}}},
        {"Radio bloom", "TEXTURE · NOISE",
         {{P::osc1Wave, caseValue(Waveform::noise)}, {P::osc1Level, 0.18f},
          {P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Level, 0.5f},
          {P::filterType, caseValue(FilterModel::bandPass)}, {P::cutoff, 1600.0f}, {P::resonance, 0.6f},
          {P::ampAttack, 0.9f}, {P::ampRelease, 2.8f}, {P::filterEnvelope, 1.1f}, {P::delayMix, 0.3f},
          {P::roomMix, 0.42f}}},
    };
}

// Works through the rows in order and gives each its own Patch, so nothing carries over from one
// preset to the next. Three layers settle a value, the later one winning: the Init value, then the
// common master level, then the row's writes. For "Sub current" this means that cutoff ends at 520
// from its row, master at 0.55 from the common step, and glide, which the row does not mention, at
// Init.
std::vector<Patch> build() {
    std::vector<Patch> out;
    // The table is a temporary made by rows(), needed only while the patches are built. Keeping it
    // in a local lets the size and the loop share one copy, where a second call would construct
    // all rows again.
    const std::vector<PatchRow> table = rows();
    // The final size is known, so the vector allocates once and does not have to relocate finished
    // patches while it grows.
    out.reserve(table.size());
    for (const PatchRow& row : table) {
        // Declared inside the loop so that every row starts from Init. A Patch reused across rows
        // would pass on leftovers: the sync that "Sundial" switches on would still be set in
        // "Silver voltage", which does not write it.
        Patch patch(row.name, row.category);
        // Set before the row's writes so that a row could still choose its own level. None of the
        // 24 rows writes master, so they share 0.55, and the variations take the same level over
        // with the copy, as none of them writes it either. Changing the number here therefore
        // shifts the level of both preset lists.
        patch[Parameter::master] = 0.55f;
        // Has to come after the master line and before the move below. Enum settings such as wave,
        // filter type and modulation source go through caseValue() in the table, so they travel in
        // the same list as the plain numbers and need no separate step here.
        writeValues(patch, row.writes);
        // Moved because the patch is not used again in this pass; a copy would duplicate its
        // contents for nothing. Any further write to the patch belongs above this line.
        out.push_back(std::move(patch));
    }
    return out;
}

}  // namespace

// The caller gets a reference to the shared list, valid until the program shuts down. It is const
// because variant() reads from it later: a change made by one user would leak into every variation
// built after it. Anyone who wants to edit a preset has to copy it first, as variant() does.
const std::vector<Patch>& corePatches() {
    // Filled on the first call, and the language makes other threads wait until build() is done.
    // Being local to the function, it is also ready when another static, such as the list in
    // variations(), asks for it during its own initialisation, whichever source file is
    // initialised first.
    static const std::vector<Patch> patches = build();
    return patches;
}

}  // namespace nolve::FactoryPresets
