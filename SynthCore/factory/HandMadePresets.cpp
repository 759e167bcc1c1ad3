/*
 * Builds the patches that open the factory list from a table of names, categories and changed
 * parameters. For each row a fresh patch is constructed and the row's values are then written over
 * its defaults, so a row needs to list only what differs.
 */
#include "SynthCore/factory/HandMadePresets.hpp"

#include <utility>

#include "SynthCore/factory/PatchWrites.hpp"

namespace nolve::FactoryPresets {
namespace {

using P = Parameter;

// Each starts from the Init patch (master 0.65, polyphony 16) and keeps every value not listed.
std::vector<PatchRow> rows() {
    // Row order matters, because a patch's position in the factory list is its host preset number.
    // What a row omits is also part of its sound: "Monolith" and "Voltage teeth" set polyphony to
    // 1, while the other four keep 16. In "Velvet architecture" osc2 is set to a pulse, which
    // gives the pulse-width modulation in slot 3 something to move.
    return {
        {"Velvet architecture", "POLY · WARM",
         {{P::osc2Wave, caseValue(Waveform::pulse)}, {P::osc2Level, 0.5f}, {P::ampAttack, 0.32f},
          {P::ampRelease, 1.8f}, {P::filterAttack, 0.7f}, {P::cutoff, 1700.0f}, {P::roomMix, 0.3f},
          {P::mod3Source, caseValue(ModSource::lfo2)},
          {P::mod3Destination, caseValue(ModDestination::pulseWidth)}, {P::mod3Amount, 0.15f}}},
        {"Monolith", "MONO · LADDER",
         {{P::polyphony, 1.0f}, {P::osc2Coarse, -12.0f}, {P::osc2Fine, 3.0f}, {P::osc2Level, 0.65f},
          {P::cutoff, 220.0f}, {P::resonance, 0.38f}, {P::drive, 0.4f}, {P::filterEnvelope, 4.2f},
          {P::ampSustain, 0.85f}, {P::ampRelease, 0.12f}, {P::filterDecay, 0.22f}, {P::filterSustain, 0.0f},
          {P::delayMix, 0.0f}, {P::roomMix, 0.02f}, {P::glide, 0.08f}}},
        {"Voltage teeth", "MONO · BITE",
         {{P::filterType, caseValue(FilterModel::biteLow)}, {P::osc1Wave, caseValue(Waveform::pulse)},
          {P::osc1Width, 0.3f}, {P::osc2Coarse, 7.0f}, {P::cutoff, 700.0f}, {P::resonance, 0.72f},
          {P::drive, 0.6f}, {P::polyphony, 1.0f}, {P::filterEnvelope, 4.0f}, {P::ampRelease, 0.14f},
          {P::filterDecay, 0.18f}}},
        {"Glass satellites", "KEYS · AIR",
         {{P::osc1Wave, caseValue(Waveform::sine)}, {P::osc2Wave, caseValue(Waveform::triangle)},
          {P::osc2Coarse, 12.0f}, {P::osc2Level, 0.25f}, {P::ampDecay, 1.4f}, {P::ampSustain, 0.12f},
          {P::ampRelease, 1.2f}, {P::cutoff, 7500.0f}, {P::filterEnvelope, 0.2f}, {P::delayMix, 0.28f},
          {P::roomMix, 0.4f}}},
        {"After hours", "SEQUENCE · MOTION",
         {{P::cutoff, 600.0f}, {P::resonance, 0.46f}, {P::ampRelease, 0.16f}, {P::filterDecay, 0.19f},
          {P::filterSustain, 0.0f}, {P::bpm, 118.0f}, {P::delayMix, 0.28f}, {P::swing, 0.12f}}},
        {"Golden hour", "POLY · BRASS",
         {{P::osc2Fine, -9.0f}, {P::osc2Level, 0.65f}, {P::cutoff, 1200.0f}, {P::filterAttack, 0.06f},
          {P::filterDecay, 0.5f}, {P::filterSustain, 0.45f}, {P::ampAttack, 0.025f}, {P::ampRelease, 0.35f}}},
    };
}

}  // namespace

std::vector<Patch> handMadePresets() {
    std::vector<Patch> out;
    // Held in a local because rows() returns a new table on each call; the loop below refers into
    // it.
    const std::vector<PatchRow> table = rows();
    out.reserve(table.size());
    for (const PatchRow& row : table) {
        Patch patch(row.name, row.category);
        // Must follow construction, since these writes replace the starting values.
        writeValues(patch, row.writes);
        out.push_back(std::move(patch));
    }
    return out;
}

}  // namespace nolve::FactoryPresets
