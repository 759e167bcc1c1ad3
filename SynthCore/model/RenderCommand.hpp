#pragma once
// Commands for the processor: the kinds, the record with a frame offset, and the one rule
// set that clamps their arguments and decides which commands are ignored.

#include <cstdint>
#include <optional>

namespace nolve {

enum class CommandKind : int32_t {
    setParameter = 1,
    noteOn = 2,
    noteOff = 3,
    allNotesOff = 4,
    setSequenceStep = 5,
    pitchBend = 6,
    modWheel = 7,
    sustainPedal = 8,
    channelPressure = 9,
    setSequenceStepTiming = 10,
    setArpStep = 11,
    setArpLength = 12,
    setArpStepEnabled = 13,
    clockPulse = 14,
    transportStart = 15,
    transportStop = 16,
    setSequenceStepArticulation = 17,
    polyPressure = 18,
};

// A command that takes effect `frame` frames into one render call.
struct RenderCommand {
    int64_t frame = 0;
    int32_t kind = 0;   // a CommandKind number
    int32_t index = 0;  // parameter number, MIDI note or step number, by kind
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

// A command whose arguments are ready to apply: clamped into their ranges, integers as
// exact whole floats, booleans as 0 or 1, articulation flags as 0...7 (1 tie, 2 slide,
// 4 accent). The index and arguments a kind does not read are 0.
struct NormalisedCommand {
    CommandKind kind;
    int32_t index;
    float a;
    float b;
    float c;
    float d;
};

// Applies the argument rules of every kind; none when the command is ignored (an unknown
// kind, an index outside the kind's range, or a non-finite argument the kind refuses).
// Engine state is not consulted: clockPulse is returned here even though the engine drops
// it while its clock source is internal, and setArpStep also marks its step enabled, which
// is the engine's part. Cheap, allocation-free and safe on the render thread.
std::optional<NormalisedCommand> normaliseCommand(int32_t kind, int32_t index, float a, float b, float c,
                                                  float d) noexcept;

inline std::optional<NormalisedCommand> normaliseCommand(const RenderCommand& command) noexcept {
    return normaliseCommand(command.kind, command.index, command.a, command.b, command.c, command.d);
}

}  // namespace nolve
