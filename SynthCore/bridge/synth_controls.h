#pragma once
// The control block: 512 floats holding the current patch, its steps and the arpeggio
// pattern, shared between the host's threads, the editor and the render thread.

#include <atomic>
#include <cstdint>

namespace nolve {

inline constexpr uint32_t synth_controls_slot_count = 512;

// Threading contract: any thread may set or get any slot at any time; each slot is one
// relaxed atomic float access, so a reader sees a whole value but may see a multi-slot
// record (a step) half written. Slot meanings are those of HostControlLayout.
struct synth_controls {
    float slots[synth_controls_slot_count];
};

static_assert(std::atomic_ref<float>::is_always_lock_free, "control slots must be lock-free atomics");
static_assert(std::atomic_ref<float>::required_alignment <= alignof(float),
              "every float slot of the block must be usable as an atomic");
static_assert(sizeof(synth_controls) == synth_controls_slot_count * sizeof(float));

// Null when memory is exhausted; otherwise every slot is 0.
synth_controls* synth_controls_create() noexcept;
void synth_controls_destroy(synth_controls* block) noexcept;

// Ignored when the block is null or the index is 512 or more.
void synth_controls_set(synth_controls* block, uint32_t index, float value) noexcept;
// 0 when the block is null or the index is 512 or more.
float synth_controls_get(const synth_controls* block, uint32_t index) noexcept;

}  // namespace nolve
