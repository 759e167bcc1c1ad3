// Render resources and the render block of NolveAudioUnit.

#include <cmath>
#include <limits>
#include <new>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "extension/NolveAudioUnit.hpp"

namespace nolve {

namespace {

using Layout = HostControlLayout;

constexpr std::int32_t kindOf(CommandKind kind) noexcept { return static_cast<std::int32_t>(kind); }

// Sends one command now; the caller records the slots it carries only when this succeeds, so a
// command dropped by a full ring is sent again on the next call.
bool push(synth_bridge* bridge, CommandKind kind, std::int32_t index, float a, float b = 0.0f, float c = 0.0f,
          float d = 0.0f) noexcept {
    return synth_bridge_push(bridge, SynthCommand::init(kindOf(kind), index, a, b, c, d));
}

// Compares slots first...first+count-1 with the copy; NaN on either side counts as a change.
bool anyChanged(const synth_controls* block, const float* previous, std::uint32_t first, std::uint32_t count) noexcept {
    bool changed = false;
    for (std::uint32_t k = first; k < first + count; ++k) {
        if (!(synth_controls_get(block, k) == previous[k])) changed = true;
    }
    return changed;
}

void remember(const float* slots, float* previous, std::uint32_t first, std::uint32_t count) noexcept {
    for (std::uint32_t k = 0; k < count; ++k) previous[first + k] = slots[k];
}

// Tempo the host reports through its musical context, when it lies in the range Nolve follows.
std::optional<float> hostTempo(const MusicalContextBlock& context) noexcept {
    double tempo = 0.0;
    if (!context || !context.tempo(&tempo)) return std::nullopt;
    if (!std::isfinite(tempo) || tempo < 40.0 || tempo > 240.0) return std::nullopt;
    return static_cast<float>(tempo);
}

std::int64_t frameOffset(const RenderEvent& event, const AudioTimeStamp& timestamp, std::uint32_t frameCount) noexcept {
    if (event.eventSampleTime == eventSampleTimeImmediate || !timestamp.sampleTimeIsValid()) return 0;
    const double d = static_cast<double>(event.eventSampleTime) - timestamp.sampleTime;
    if (!std::isfinite(d)) return 0;
    return truncToInt<std::int64_t>(clampLow(d, 0.0, static_cast<double>(frameCount - 1)));
}

float sevenBit(std::uint8_t value) noexcept { return static_cast<float>(value) / 127.0f; }

// The command of one MIDI 1.0 message; the channel and the cable are not looked at.
std::optional<RenderCommand> midiCommand(const MIDIEventData& midi) noexcept {
    const std::uint8_t status = midi.data[0];
    const std::uint8_t data1 = midi.data[1];
    const std::uint8_t data2 = midi.data[2];
    const bool full = midi.length >= 3;
    RenderCommand command;
    switch (status & 0xF0) {
    case 0x80:
        if (!full) return std::nullopt;
        command.kind = kindOf(CommandKind::noteOff);
        command.index = data1;
        return command;
    case 0x90:
        if (!full) return std::nullopt;
        command.kind = kindOf(data2 > 0 ? CommandKind::noteOn : CommandKind::noteOff);
        command.index = data1;
        command.a = data2 > 0 ? sevenBit(data2) : 0.0f;
        return command;
    case 0xA0:
        if (!full) return std::nullopt;
        command.kind = kindOf(CommandKind::polyPressure);
        command.index = data1;
        command.a = sevenBit(data2);
        return command;
    case 0xB0:
        if (!full) return std::nullopt;
        if (data1 == 1) {
            command.kind = kindOf(CommandKind::modWheel);
            command.a = sevenBit(data2);
        } else if (data1 == 64) {
            command.kind = kindOf(CommandKind::sustainPedal);
            command.a = data2 >= 64 ? 1.0f : 0.0f;
        } else if (data1 == 120 || data1 == 123) {
            command.kind = kindOf(CommandKind::allNotesOff);
        } else {
            return std::nullopt;
        }
        return command;
    case 0xD0:
        if (midi.length < 2) return std::nullopt;
        command.kind = kindOf(CommandKind::channelPressure);
        command.a = sevenBit(data1);
        return command;
    case 0xE0: {
        if (!full) return std::nullopt;
        const int bend = ((static_cast<int>(data2) << 7) | static_cast<int>(data1)) - 8192;
        command.kind = kindOf(CommandKind::pitchBend);
        command.a = static_cast<float>(bend) * 0x1p-13f;
        return command;
    }
    default:  // program change, system messages, and data bytes in the status position
        return std::nullopt;
    }
}

// Bytes a host buffer must offer for `frames` frames of `channels` floats.
bool holds(const AudioBuffer& buffer, std::uint32_t frames, std::uint32_t channels) noexcept {
    return buffer.data == nullptr ||
           std::uint64_t{buffer.dataByteSize} >= std::uint64_t{frames} * channels * sizeof(float);
}

}  // namespace

PlatformStatus NolveAudioUnit::onAllocateRenderResources() {
    // A second allocation replaces whatever the first one made.
    onDeallocateRenderResources();

    const std::uint32_t frames = maximumFramesToRender();
    const float sampleRate = toFloat(stereoBus_->format().sampleRate);
    if (!isSupportedSampleRate(sampleRate)) {
        return PlatformError{errorDomain, audio_unit_status::formatNotSupported};
    }
    // A host may ask for any maximumFramesToRender; memory that cannot be had fails the allocation
    // and leaves the unit unallocated rather than taking the host down. The scratch buffers are
    // left uninitialised (their contents are undefined until rendered), so no page is touched
    // before it is used.
    std::unique_ptr<SynthProcessor> made;
    try {
        made = SynthProcessor::create(sampleRate, stateWavetable());
    } catch (const std::bad_alloc&) {
        return PlatformError{errorDomain, memoryUnavailable};
    }
    // The rate was checked above, so only the bridge can have failed.
    if (made == nullptr) return PlatformError{errorDomain, -1};

    scratchLeft_.reset(new (std::nothrow) float[frames]);
    scratchRight_.reset(new (std::nothrow) float[frames]);
    scratchInterleaved_.reset(new (std::nothrow) float[2 * std::size_t{frames}]);
    previousControls_.reset(new (std::nothrow) float[comparedSlotCount]);
    renderCommands_.reset(new (std::nothrow) RenderCommand[renderCommandCapacity]);
    if (scratchLeft_ == nullptr || scratchRight_ == nullptr || scratchInterleaved_ == nullptr ||
        previousControls_ == nullptr || renderCommands_ == nullptr) {
        onDeallocateRenderResources();
        return PlatformError{errorDomain, memoryUnavailable};
    }
    // NaN everywhere: the first render call finds every slot changed and sends the whole block.
    for (std::size_t k = 0; k < comparedSlotCount; ++k) {
        previousControls_[k] = std::numeric_limits<float>::quiet_NaN();
    }
    renderCommandCount_ = 0;
    resendAll_.store(false, std::memory_order_relaxed);
    allocatedFrames_ = frames;
    processor_ = std::move(made);
    return std::nullopt;
}

void NolveAudioUnit::onDeallocateRenderResources() {
    scratchLeft_.reset();
    scratchRight_.reset();
    scratchInterleaved_.reset();
    previousControls_.reset();
    renderCommands_.reset();
    renderCommandCount_ = 0;
    allocatedFrames_ = 0;
    processor_.reset();
}

RenderBlock NolveAudioUnit::internalRenderBlock() { return RenderBlock{&NolveAudioUnit::internalRender, this}; }

std::span<const RenderCommand> NolveAudioUnit::lastRenderCommands() const noexcept {
    if (renderCommands_ == nullptr) return {};
    return std::span<const RenderCommand>(renderCommands_.get(), renderCommandCount_);
}

AudioUnitStatus NolveAudioUnit::internalRender(void* context, AudioUnitRenderActionFlags*,
                                               const AudioTimeStamp& timestamp, std::uint32_t frameCount, std::int64_t,
                                               AudioBufferList& outputData, const RenderEvent* realtimeEventListHead,
                                               const PullInputBlock*) noexcept {
    return static_cast<NolveAudioUnit*>(context)->render(timestamp, frameCount, outputData, realtimeEventListHead);
}

AudioUnitStatus NolveAudioUnit::render(const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                                       AudioBufferList& outputData, const RenderEvent* events) noexcept {
    if (processor_ == nullptr || previousControls_ == nullptr || renderCommands_ == nullptr ||
        scratchLeft_ == nullptr || scratchRight_ == nullptr || scratchInterleaved_ == nullptr) {
        return audio_unit_status::uninitialized;
    }
    if (frameCount == 0 || frameCount > maximumFramesToRender() || frameCount > allocatedFrames_) {
        return audio_unit_status::tooManyFramesToProcess;
    }

    // After a state restore or a preset selection every slot is sent again, as on the first call:
    // host automation reaches the engine without passing through the control block, so a slot
    // that the restore left unchanged may still differ from what the engine plays.
    if (resendAll_.exchange(false, std::memory_order_acquire)) {
        for (std::size_t k = 0; k < comparedSlotCount; ++k) {
            previousControls_[k] = std::numeric_limits<float>::quiet_NaN();
        }
    }
    sendControlChanges(processor_->bridge());
    renderCommandCount_ = 0;
    const std::size_t commandCount = convertEvents(timestamp, frameCount, events);
    const std::span<const RenderCommand> commands(renderCommands_.get(), commandCount);

    const std::span<AudioBuffer> buffers = outputData.view();
    if (buffers.size() == 2 && buffers[0].numberChannels == 1 && buffers[1].numberChannels == 1 &&
        holds(buffers[0], frameCount, 1) && holds(buffers[1], frameCount, 1)) {
        auto* left = buffers[0].data != nullptr ? static_cast<float*>(buffers[0].data) : scratchLeft_.get();
        auto* right = buffers[1].data != nullptr ? static_cast<float*>(buffers[1].data) : scratchRight_.get();
        processor_->render(left, right, frameCount, 0, commands);
        renderCommandCount_ = commandCount;
        buffers[0].data = left;
        buffers[1].data = right;
        buffers[0].dataByteSize = frameCount * static_cast<std::uint32_t>(sizeof(float));
        buffers[1].dataByteSize = frameCount * static_cast<std::uint32_t>(sizeof(float));
        return audio_unit_status::noError;
    }
    if (buffers.size() == 1 && buffers[0].numberChannels == 2 && holds(buffers[0], frameCount, 2)) {
        float* left = scratchLeft_.get();
        float* right = scratchRight_.get();
        processor_->render(left, right, frameCount, 0, commands);
        renderCommandCount_ = commandCount;
        auto* out = buffers[0].data != nullptr ? static_cast<float*>(buffers[0].data) : scratchInterleaved_.get();
        for (std::uint32_t k = 0; k < frameCount; ++k) {
            out[2 * std::size_t{k}] = left[k];
            out[2 * std::size_t{k} + 1] = right[k];
        }
        buffers[0].data = out;
        buffers[0].dataByteSize = 2 * frameCount * static_cast<std::uint32_t>(sizeof(float));
        return audio_unit_status::noError;
    }
    // Nothing is written into a layout Nolve cannot fill; this call's event commands are dropped.
    return audio_unit_status::formatNotSupported;
}

void NolveAudioUnit::sendControlChanges(synth_bridge* bridge) noexcept {
    const synth_controls* block = controls_;
    float* previous = previousControls_.get();

    for (std::int32_t p = 0; p < Parameter::count; ++p) {
        const auto slot = static_cast<std::uint32_t>(p);
        const float value = synth_controls_get(block, slot);
        if (!(value == previous[slot]) && push(bridge, CommandKind::setParameter, p, value)) previous[slot] = value;
    }

    // The host's tempo overrides the patch's bpm in the engine on every call that reports one;
    // neither the block nor the copy learns of it.
    if (const auto tempo = hostTempo(musicalContextBlock())) {
        push(bridge, CommandKind::setParameter, Parameter::bpm, *tempo);
    }

    for (std::int64_t i = 0; i < Layout::stepCount; ++i) {
        const auto step = static_cast<std::int32_t>(i);

        const std::uint32_t stepFirst = Layout::stepSlot(i, Layout::StepField::note);
        if (anyChanged(block, previous, stepFirst, Layout::stepStride)) {
            float s[Layout::stepStride];
            for (std::uint32_t k = 0; k < Layout::stepStride; ++k) s[k] = synth_controls_get(block, stepFirst + k);
            const bool sent = push(bridge, CommandKind::setSequenceStep, step, s[0], s[1], s[2], s[3]) &&
                              push(bridge, CommandKind::setSequenceStepTiming, step, s[4], s[5], s[6]);
            if (sent) remember(s, previous, stepFirst, Layout::stepStride);
        }

        const std::uint32_t articulationFirst = Layout::articulationFlagsSlot(i);
        if (anyChanged(block, previous, articulationFirst, 2)) {
            const float s[2] = {synth_controls_get(block, articulationFirst),
                                synth_controls_get(block, articulationFirst + 1)};
            if (push(bridge, CommandKind::setSequenceStepArticulation, step, s[0], s[1])) {
                remember(s, previous, articulationFirst, 2);
            }
        }

        const std::uint32_t arpFirst = Layout::arpStepSlot(i, Layout::ArpField::noteIndex);
        if (anyChanged(block, previous, arpFirst, Layout::arpStride)) {
            float s[Layout::arpStride];
            for (std::uint32_t k = 0; k < Layout::arpStride; ++k) s[k] = synth_controls_get(block, arpFirst + k);
            const bool sent = push(bridge, CommandKind::setArpStep, step, s[0], s[1], s[2], s[3]) &&
                              push(bridge, CommandKind::setArpStepEnabled, step, s[4]);
            if (sent) remember(s, previous, arpFirst, Layout::arpStride);
        }
    }

    const float length = synth_controls_get(block, Layout::arpLengthSlot);
    if (!(length == previous[Layout::arpLengthSlot]) && push(bridge, CommandKind::setArpLength, 0, length)) {
        previous[Layout::arpLengthSlot] = length;
    }
}

std::size_t NolveAudioUnit::convertEvents(const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                                          const RenderEvent* events) noexcept {
    RenderCommand* out = renderCommands_.get();
    std::size_t written = 0;
    std::size_t read = 0;
    for (const RenderEvent* event = events; event != nullptr && read < renderCommandCapacity;
         event = event->next, ++read) {
        std::optional<RenderCommand> command;
        if (event->eventType == RenderEventType::parameter) {
            if (event->parameter.parameterAddress < static_cast<std::uint64_t>(Parameter::count)) {
                RenderCommand set;
                set.kind = kindOf(CommandKind::setParameter);
                set.index = static_cast<std::int32_t>(event->parameter.parameterAddress);
                set.a = event->parameter.value;
                command = set;
            }
        } else if (event->eventType == RenderEventType::midi) {
            command = midiCommand(event->midi);
        }
        if (!command) continue;
        command->frame = frameOffset(*event, timestamp, frameCount);
        out[written++] = *command;
    }
    return written;
}

}  // namespace nolve
