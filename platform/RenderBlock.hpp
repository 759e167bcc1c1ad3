#pragma once
// The callables of the render thread: the unit's render block, the host's musical-context block
// and the input pull block. Each is a plain function pointer with a context pointer, so calling
// one allocates nothing, takes no lock and cannot throw (the functions are noexcept).

#include <cstdint>

#include "platform/AudioBufferList.hpp"
#include "platform/AudioTimeStamp.hpp"
#include "platform/AudioUnitStatus.hpp"
#include "platform/RenderEvent.hpp"

namespace nolve {

using AudioUnitRenderActionFlags = std::uint32_t;

namespace render_action_flags {
// Set by a unit whose output buffers hold nothing but silence.
inline constexpr AudioUnitRenderActionFlags outputIsSilence = 1u << 4;
}  // namespace render_action_flags

// Pulls the input of a bus into `inputData`. Units without inputs never call it.
struct PullInputBlock {
    using Function = AudioUnitStatus (*)(void* context, AudioUnitRenderActionFlags* actionFlags,
                                         const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                                         std::int64_t inputBusNumber, AudioBufferList& inputData) noexcept;
    Function function = nullptr;
    void* context = nullptr;

    explicit operator bool() const noexcept { return function != nullptr; }
};

// The unit's render call. The host passes the output buffers of `outputBusNumber` and the head
// of its event list (null when there are none); the return is 0 or an audio_unit_status code.
// `context` is whatever the unit put there, typically the unit itself, not owned: the host stops
// calling a block before it releases the unit.
struct RenderBlock {
    using Function = AudioUnitStatus (*)(void* context, AudioUnitRenderActionFlags* actionFlags,
                                         const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                                         std::int64_t outputBusNumber, AudioBufferList& outputData,
                                         const RenderEvent* realtimeEventListHead,
                                         const PullInputBlock* pullInputBlock) noexcept;
    Function function = nullptr;
    void* context = nullptr;

    explicit operator bool() const noexcept { return function != nullptr; }

    // An empty block renders nothing and reports an uninitialised unit.
    AudioUnitStatus operator()(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp& timestamp,
                               std::uint32_t frameCount, std::int64_t outputBusNumber, AudioBufferList& outputData,
                               const RenderEvent* realtimeEventListHead,
                               const PullInputBlock* pullInputBlock = nullptr) const noexcept {
        if (function == nullptr) return audio_unit_status::uninitialized;
        return function(context, actionFlags, timestamp, frameCount, outputBusNumber, outputData, realtimeEventListHead,
                        pullInputBlock);
    }
};

// The host's musical context, asked by the unit on the render thread. Any output pointer may be
// null for a value the unit does not want. Returns false when the host has no context to give.
struct MusicalContextBlock {
    using Function = bool (*)(void* context, double* currentTempo, double* timeSignatureNumerator,
                              std::int64_t* timeSignatureDenominator, double* currentBeatPosition,
                              std::int64_t* sampleOffsetToNextBeat, double* currentMeasureDownbeatPosition) noexcept;
    Function function = nullptr;
    void* context = nullptr;

    explicit operator bool() const noexcept { return function != nullptr; }

    // An empty block answers false.
    bool operator()(double* currentTempo, double* timeSignatureNumerator, std::int64_t* timeSignatureDenominator,
                    double* currentBeatPosition, std::int64_t* sampleOffsetToNextBeat,
                    double* currentMeasureDownbeatPosition) const noexcept {
        if (function == nullptr) return false;
        return function(context, currentTempo, timeSignatureNumerator, timeSignatureDenominator, currentBeatPosition,
                        sampleOffsetToNextBeat, currentMeasureDownbeatPosition);
    }

    // Asks for the tempo alone.
    bool tempo(double* currentTempo) const noexcept {
        return (*this)(currentTempo, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

}  // namespace nolve
