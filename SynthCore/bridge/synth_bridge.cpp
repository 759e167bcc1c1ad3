#include "SynthCore/bridge/synth_bridge.h"

#include <new>

namespace nolve {

namespace {
// Keeps the low 13 bits of an index, so command 8195 lands in slot 3.
constexpr uint32_t slotMask = synth_bridge_capacity - 1;
}

synth_bridge* synth_bridge_create() noexcept {
    // Value-initialisation zeroes the ring and every atomic.
    synth_bridge* bridge = new (std::nothrow) synth_bridge{};
    if (bridge == nullptr) return nullptr;
    // Relaxed is enough here, since no other thread has the pointer yet.
    bridge->telemetry_step.store(-1, std::memory_order_relaxed);
    return bridge;
}

// Both threads must have stopped using the bridge; the bank it points to is not freed.
void synth_bridge_destroy(synth_bridge* bridge) noexcept { delete bridge; }

bool synth_bridge_push(synth_bridge* bridge, SynthCommand command) noexcept {
    if (bridge == nullptr) return false;
    const uint32_t write = bridge->write_index.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading every slot it has released.
    const uint32_t read = bridge->read_index.load(std::memory_order_acquire);
    // Unsigned subtraction counts the queued commands even after write has wrapped: write 5 and
    // read 4294967290 give 11.
    if (write - read >= synth_bridge_capacity) return false;
    bridge->ring[write & slotMask] = command;
    // Release: the slot is complete before the consumer can see the new index.
    bridge->write_index.store(write + 1, std::memory_order_release);
    return true;
}

bool synth_bridge_pop(synth_bridge* bridge, SynthCommand* destination) noexcept {
    if (bridge == nullptr || destination == nullptr) return false;
    const uint32_t read = bridge->read_index.load(std::memory_order_relaxed);
    // Acquire: the producer's slot copy is visible before we read the slot.
    const uint32_t write = bridge->write_index.load(std::memory_order_acquire);
    // Equal indices can only mean empty, because a full ring has them 8192 apart.
    if (read == write) return false;
    *destination = bridge->ring[read & slotMask];
    // Release: our read of the slot is done before the producer may reuse it.
    bridge->read_index.store(read + 1, std::memory_order_release);
    return true;
}

void synth_bridge_set_bank(synth_bridge* bridge, void* bank) noexcept {
    if (bridge == nullptr) return;
    // Whatever the caller wrote into the bank before this store is visible to a thread that loads
    // this pointer through synth_bridge_get_bank.
    bridge->bank.store(bank, std::memory_order_release);
}

void* synth_bridge_get_bank(synth_bridge* bridge) noexcept {
    if (bridge == nullptr) return nullptr;
    return bridge->bank.load(std::memory_order_acquire);
}

void* synth_bridge_offer_bank(synth_bridge* bridge, void* bank) noexcept {
    if (bridge == nullptr) return nullptr;
    bridge->bank.store(bank, std::memory_order_release);
    // Release: the bank is built before the render thread can take it. Acquire: a null back means
    // the render thread's reads of the banks it held before its take are done.
    return bridge->offered_bank.exchange(bank, std::memory_order_acq_rel);
}

void* synth_bridge_take_bank(synth_bridge* bridge) noexcept {
    if (bridge == nullptr) return nullptr;
    return bridge->offered_bank.exchange(nullptr, std::memory_order_acq_rel);
}

void synth_telemetry_write(synth_bridge* bridge, int32_t step, int32_t voices, float left, float right) noexcept {
    if (bridge == nullptr) return;
    bridge->telemetry_step.store(step, std::memory_order_relaxed);
    bridge->telemetry_voices.store(voices, std::memory_order_relaxed);
    bridge->telemetry_left.store(left, std::memory_order_relaxed);
    bridge->telemetry_right.store(right, std::memory_order_relaxed);
}

float synth_telemetry_left(synth_bridge* bridge) noexcept {
    return bridge == nullptr ? 0.0f : bridge->telemetry_left.load(std::memory_order_relaxed);
}

float synth_telemetry_right(synth_bridge* bridge) noexcept {
    return bridge == nullptr ? 0.0f : bridge->telemetry_right.load(std::memory_order_relaxed);
}

int32_t synth_telemetry_step(synth_bridge* bridge) noexcept {
    return bridge == nullptr ? -1 : bridge->telemetry_step.load(std::memory_order_relaxed);
}

int32_t synth_telemetry_voices(synth_bridge* bridge) noexcept {
    return bridge == nullptr ? 0 : bridge->telemetry_voices.load(std::memory_order_relaxed);
}

}  // namespace nolve
