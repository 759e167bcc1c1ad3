#include "SynthCore/bridge/synth_controls.h"

#include <new>

namespace nolve {

synth_controls* synth_controls_create() noexcept { return new (std::nothrow) synth_controls{}; }

void synth_controls_destroy(synth_controls* block) noexcept { delete block; }

void synth_controls_set(synth_controls* block, uint32_t index, float value) noexcept {
    if (block == nullptr || index >= synth_controls_slot_count) return;
    std::atomic_ref<float>(block->slots[index]).store(value, std::memory_order_relaxed);
}

float synth_controls_get(const synth_controls* block, uint32_t index) noexcept {
    if (block == nullptr || index >= synth_controls_slot_count) return 0.0f;
    // atomic_ref needs a mutable lvalue; a load writes nothing and every block is created non-const.
    float& slot = const_cast<synth_controls*>(block)->slots[index];
    return std::atomic_ref<float>(slot).load(std::memory_order_relaxed);
}

}  // namespace nolve
