/*
 * Turns patches, sequencer steps and the arpeggio pattern into float slots of a synth_controls
 * block and back. writePatch checks its list sizes first, then stores parameter p in slot p and
 * sends each step through writeStepSlots and writeArpStep; writeSequenceStep reuses writeStepSlots
 * for a single step. The readers take their slot numbers from the same header functions as the
 * writers, which keeps both sides matched. No parameter or step value is limited to its musical
 * range here.
 */
#include "SynthCore/model/HostControlLayout.hpp"

#include <cmath>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

namespace {

using L = HostControlLayout;
using S = HostControlLayout::StepField;
using A = HostControlLayout::ArpField;

// A float holds whole numbers exactly up to 16,777,216 in size; a larger one may come back
// changed.
float encodeInteger(int64_t v) noexcept { return static_cast<float>(v); }
float encodeBoolean(bool v) noexcept { return v ? 1.0f : 0.0f; }

// Leaves the index unchecked; writePatch passes only 0...15. The velocity of step 3 goes to slot
// 272 + 5 * 3 + 2 = 289.
void writeArpStep(synth_controls* block, const ArpStep& step, int64_t index) noexcept {
    synth_controls_set(block, L::arpStepSlot(index, A::noteIndex), encodeInteger(step.noteIndex));
    synth_controls_set(block, L::arpStepSlot(index, A::octave), encodeInteger(step.octave));
    synth_controls_set(block, L::arpStepSlot(index, A::velocity), step.velocity);
    synth_controls_set(block, L::arpStepSlot(index, A::gate), step.gate);
    synth_controls_set(block, L::arpStepSlot(index, A::enabled), encodeBoolean(step.enabled));
}

// Relies on the caller for a valid index: step 16 would start at 160 + 7 * 16 = 272, the first
// arpeggio slot.
void writeStepSlots(synth_controls* block, const SequenceStep& step, int64_t index) noexcept {
    synth_controls_set(block, L::stepSlot(index, S::note), encodeInteger(step.note));
    synth_controls_set(block, L::stepSlot(index, S::velocity), step.velocity);
    synth_controls_set(block, L::stepSlot(index, S::gate), step.gate);
    synth_controls_set(block, L::stepSlot(index, S::enabled), encodeBoolean(step.enabled));
    synth_controls_set(block, L::stepSlot(index, S::probability), step.probability);
    synth_controls_set(block, L::stepSlot(index, S::ratchets), encodeInteger(step.ratchets));
    synth_controls_set(block, L::stepSlot(index, S::delay), step.delay);
    // Three booleans share one slot as a sum of bits: tie and accent give 1 + 4 = 5. For step 2
    // that slot is 353 + 2 * 2 = 357, and the cutoff lock follows in 358.
    synth_controls_set(block, L::articulationFlagsSlot(index),
                       encodeInteger(L::articulationFlags(step.tie, step.slide, step.accent)));
    synth_controls_set(block, L::cutoffLockSlot(index), step.cutoffLock);
}

}  // namespace

int64_t HostControlLayout::decodeInteger(float slot) noexcept {
    // truncToInt already maps NaN to 0; infinities would saturate, so they are caught first.
    return std::isfinite(slot) ? truncToInt<int64_t>(slot) : 0;
}

bool HostControlLayout::writePatch(synth_controls* block, const Patch& patch, const ArpPattern& arp) noexcept {
    // All sizes are checked before the first write, so a rejected patch leaves the block as it
    // was. Longer lists pass and their extra entries are ignored.
    if (patch.values.size() < static_cast<std::size_t>(Parameter::count)) return false;
    if (patch.steps.size() < static_cast<std::size_t>(stepCount)) return false;
    if (arp.steps.size() < static_cast<std::size_t>(stepCount)) return false;

    for (int32_t p = 0; p < Parameter::count; ++p) {
        synth_controls_set(block, static_cast<uint32_t>(p), patch.values[static_cast<std::size_t>(p)]);
    }
    for (int64_t i = 0; i < stepCount; ++i) {
        writeStepSlots(block, patch.steps[static_cast<std::size_t>(i)], i);
        writeArpStep(block, arp.steps[static_cast<std::size_t>(i)], i);
    }
    synth_controls_set(block, arpLengthSlot, encodeInteger(arp.length));
    return true;
}

bool HostControlLayout::writeSequenceStep(synth_controls* block, const SequenceStep& step, int64_t index) noexcept {
    if (!isStepIndex(index)) return false;
    writeStepSlots(block, step, index);
    return true;
}

std::optional<SequenceStep> HostControlLayout::readSequenceStep(const synth_controls* block, int64_t index) noexcept {
    if (!isStepIndex(index)) return std::nullopt;
    const auto slot = [block](uint32_t n) { return synth_controls_get(block, n); };
    // Read once, then tested bit by bit below: a stored 5 gives tie and accent without slide.
    const int64_t flags = decodeInteger(slot(articulationFlagsSlot(index)));
    SequenceStep step;
    step.note = decodeInteger(slot(stepSlot(index, StepField::note)));
    step.velocity = slot(stepSlot(index, StepField::velocity));
    step.gate = slot(stepSlot(index, StepField::gate));
    step.enabled = decodeBoolean(slot(stepSlot(index, StepField::enabled)));
    step.probability = slot(stepSlot(index, StepField::probability));
    step.ratchets = decodeInteger(slot(stepSlot(index, StepField::ratchets)));
    step.delay = slot(stepSlot(index, StepField::delay));
    // Only the three low bits carry meaning; any higher bits are ignored.
    step.tie = (flags & tieBit) != 0;
    step.slide = (flags & slideBit) != 0;
    step.accent = (flags & accentBit) != 0;
    step.cutoffLock = slot(cutoffLockSlot(index));
    return step;
}

// Not noexcept like the other functions here, since reserving the step list can throw.
ArpPattern HostControlLayout::readArpPattern(const synth_controls* block) {
    ArpPattern arp;
    // The length comes back as stored, so a caller must not assume it fits the 16 steps.
    arp.length = decodeInteger(synth_controls_get(block, arpLengthSlot));
    arp.steps.reserve(static_cast<std::size_t>(stepCount));
    for (int64_t i = 0; i < stepCount; ++i) {
        ArpStep step;
        step.noteIndex = decodeInteger(synth_controls_get(block, arpStepSlot(i, ArpField::noteIndex)));
        step.octave = decodeInteger(synth_controls_get(block, arpStepSlot(i, ArpField::octave)));
        step.velocity = synth_controls_get(block, arpStepSlot(i, ArpField::velocity));
        step.gate = synth_controls_get(block, arpStepSlot(i, ArpField::gate));
        step.enabled = decodeBoolean(synth_controls_get(block, arpStepSlot(i, ArpField::enabled)));
        arp.steps.push_back(step);
    }
    return arp;
}

}  // namespace nolve
