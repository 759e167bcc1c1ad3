#pragma once
// The real-time bridge: a single-producer, single-consumer command ring into the
// processor, the handle of its current wavetable bank and the telemetry of its last render.

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace nolve {

// One command as the ring carries it; the kinds and argument rules are those of CommandKind.
// A zero-initialised command (kind 0) is the empty value that no handler accepts.
struct SynthCommand {
    int32_t kind = 0;
    int32_t index = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    // Host time at which the command is due; 0 = at the start of the next render call.
    uint64_t time = 0;

    // The only way the senders build a ring command: due at the next render call.
    static constexpr SynthCommand init(int32_t kind, int32_t index, float a = 0.0f, float b = 0.0f, float c = 0.0f,
                                       float d = 0.0f) noexcept {
        return SynthCommand{kind, index, a, b, c, d, 0};
    }
};

static_assert(std::is_trivially_copyable_v<SynthCommand>);
static_assert(std::is_standard_layout_v<SynthCommand>);

inline constexpr uint32_t synth_bridge_capacity = 8192;
static_assert((synth_bridge_capacity & (synth_bridge_capacity - 1)) == 0,
              "the free-running 32-bit indices map onto slots only for a power-of-two capacity");

// Threading contract: one producer thread pushes, one consumer thread pops. Only the
// producer stores write_index, only the consumer stores read_index; each publishes its
// index with release and reads the other side's with acquire, so a slot is never read
// while it is written. The bank handle is published with release and loaded with acquire.
// Banks pass to the render thread through the offer slot: the publisher swaps a new bank in and
// the render thread swaps it out (both acquire-release), so each side knows from the value it
// gets back whether the other has taken the bank, and nobody waits.
// Telemetry is written by the render thread and read anywhere, field by field (relaxed):
// the four values need not come from the same render call.
struct synth_bridge {
    std::atomic<uint32_t> read_index;          // commands popped so far, modulo 2^32
    std::atomic<uint32_t> write_index;         // commands pushed so far, modulo 2^32
    SynthCommand ring[synth_bridge_capacity];  // command n lives in slot n mod capacity
    std::atomic<float> telemetry_left;         // peak |left| of the last render call
    std::atomic<float> telemetry_right;        // peak |right| of the last render call
    std::atomic<int32_t> telemetry_step;       // sequencer step of the last render call, -1 when off
    std::atomic<int32_t> telemetry_voices;     // active voices after the last render call
    std::atomic<void*> bank;                   // the processor's current WavetableBank; not owned
    std::atomic<void*> offered_bank;           // published, not yet taken by the render thread
};

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<uint32_t>) == 4 && alignof(std::atomic<uint32_t>) == 4,
              "each ring index must be one aligned 32-bit access");
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

// Null when memory is exhausted. The block is zeroed except telemetry_step, which is -1.
synth_bridge* synth_bridge_create() noexcept;
void synth_bridge_destroy(synth_bridge* bridge) noexcept;

// Producer side. False when the ring holds 8192 commands: the command is dropped and the
// ring is unchanged. A null bridge accepts nothing.
bool synth_bridge_push(synth_bridge* bridge, SynthCommand command) noexcept;
// Consumer side. False when the ring is empty, leaving *destination untouched.
bool synth_bridge_pop(synth_bridge* bridge, SynthCommand* destination) noexcept;

void synth_bridge_set_bank(synth_bridge* bridge, void* bank) noexcept;
void* synth_bridge_get_bank(synth_bridge* bridge) noexcept;

// Publisher side: stores the bank handle and offers the bank to the render thread. Returns the
// bank offered before when the render thread never took it (no render call can read it, so the
// caller may free it at once), or null when it was taken or there was none.
void* synth_bridge_offer_bank(synth_bridge* bridge, void* bank) noexcept;
// Render side: the bank offered since the last take, or null when there is none new. Once this
// returns a bank, the render thread reads no bank it took before.
void* synth_bridge_take_bank(synth_bridge* bridge) noexcept;

void synth_telemetry_write(synth_bridge* bridge, int32_t step, int32_t voices, float left, float right) noexcept;
// A null bridge reads as no render yet: step -1, everything else 0.
float synth_telemetry_left(synth_bridge* bridge) noexcept;
float synth_telemetry_right(synth_bridge* bridge) noexcept;
int32_t synth_telemetry_step(synth_bridge* bridge) noexcept;
int32_t synth_telemetry_voices(synth_bridge* bridge) noexcept;

}  // namespace nolve
