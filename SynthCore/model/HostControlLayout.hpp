#pragma once
// Which control-block slot holds which value, and how patches, steps and the arpeggio
// pattern are encoded into the slots and decoded from them.

#include <cstdint>
#include <optional>

#include "SynthCore/bridge/synth_controls.h"
#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/SequenceStep.hpp"

namespace nolve {

struct HostControlLayout {
    static constexpr int64_t stepBase = 160;          // first slot of sequencer step 0
    static constexpr int64_t stepStride = 7;          // slots per sequencer step
    static constexpr int64_t arpBase = 272;           // first slot of arpeggio step 0
    static constexpr int64_t arpStride = 5;           // slots per arpeggio step
    static constexpr int64_t count = 352;             // the arpeggio-length slot, and the slots below it
    static constexpr int64_t articulationBase = 353;  // first articulation slot of sequencer step 0
    static constexpr int64_t capacity = 385;          // slots in use, 0...384

    static constexpr int64_t stepCount = 16;  // sequencer steps and arpeggio steps alike

    // Offsets within a sequencer step's seven slots.
    enum class StepField : int64_t { note = 0, velocity, gate, enabled, probability, ratchets, delay };
    // Offsets within an arpeggio step's five slots.
    enum class ArpField : int64_t { noteIndex = 0, octave, velocity, gate, enabled };

    // Bits of the articulation flags slot.
    static constexpr int64_t tieBit = 1;
    static constexpr int64_t slideBit = 2;
    static constexpr int64_t accentBit = 4;

    // Slot numbers; the step must be within 0...15.
    static constexpr uint32_t stepSlot(int64_t step, StepField field) noexcept {
        return static_cast<uint32_t>(stepBase + stepStride * step + static_cast<int64_t>(field));
    }
    static constexpr uint32_t arpStepSlot(int64_t step, ArpField field) noexcept {
        return static_cast<uint32_t>(arpBase + arpStride * step + static_cast<int64_t>(field));
    }
    static constexpr uint32_t articulationFlagsSlot(int64_t step) noexcept {
        return static_cast<uint32_t>(articulationBase + 2 * step);
    }
    static constexpr uint32_t cutoffLockSlot(int64_t step) noexcept {
        return static_cast<uint32_t>(articulationBase + 2 * step + 1);
    }
    static constexpr uint32_t arpLengthSlot = static_cast<uint32_t>(count);

    static constexpr bool isStepIndex(int64_t step) noexcept { return step >= 0 && step < stepCount; }

    static constexpr int64_t articulationFlags(bool tie, bool slide, bool accent) noexcept {
        return (tie ? tieBit : 0) + (slide ? slideBit : 0) + (accent ? accentBit : 0);
    }

    // Integer slots decode by truncation toward zero; a non-finite slot decodes as 0.
    static int64_t decodeInteger(float slot) noexcept;
    // Boolean slots are true above 0.5.
    static constexpr bool decodeBoolean(float slot) noexcept { return slot > 0.5f; }

    // Writes the 140 values, then per step its seven step slots, two articulation slots and
    // five arpeggio step slots, then the arpeggio length. Nothing is written, and the result
    // is false, unless the patch has 140 values and both step lists at least 16 entries.
    static bool writePatch(synth_controls* block, const Patch& patch, const ArpPattern& arp) noexcept;

    // The nine slots of one sequencer step, in slot order; false for a step outside 0...15.
    // Values are stored as given: the engine clamps them when they arrive as commands.
    static bool writeSequenceStep(synth_controls* block, const SequenceStep& step, int64_t index) noexcept;
    static std::optional<SequenceStep> readSequenceStep(const synth_controls* block, int64_t index) noexcept;

    // The arpeggio length and 16 steps; the pattern's id, name and category are not in the block.
    static ArpPattern readArpPattern(const synth_controls* block);
};

}  // namespace nolve
