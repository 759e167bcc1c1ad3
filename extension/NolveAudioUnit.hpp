#pragma once
// Nolve as a host sees it: one stereo output bus, the 140-parameter tree over the control block,
// factory presets, the full state, and the render block that feeds the engine.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "SynthCore/bridge/synth_controls.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "SynthCore/model/Wavetable.hpp"
#include "platform/AudioUnitBase.hpp"

namespace nolve {

// Threading: creation, destruction, presets, state, apply, the step access and render-resource
// allocation run on the host's or the editor's non-real-time threads, one at a time. The tree's
// value provider and observer run on any thread. The render block runs on the render thread and
// touches only the control block (through synth_controls_get), the buffers and the processor made
// at allocation, and the processor's ring; the host never renders while it allocates or
// deallocates.
class NolveAudioUnit : public AudioUnitBase {
public:
    static constexpr const char* errorDomain = "NolveAudioUnit";
    // Creation fails with this code when the control block cannot be obtained.
    static constexpr std::int64_t controlBlockUnavailable = -1;
    // Allocating render resources fails with this code (the platform's memory-full code) when the
    // engine or the buffers for maximumFramesToRender cannot be had.
    static constexpr std::int64_t memoryUnavailable = -108;

    static constexpr std::size_t renderCommandCapacity = 1024;
    // The control slots the render block compares and resends (0...384).
    static constexpr std::size_t comparedSlotCount = 385;

    // The name and category of the patch that every unit starts with and every state saves.
    static constexpr const char* initPatchName = "Init \u00B7 a new beginning";
    static constexpr const char* initPatchCategory = "INIT";

    explicit NolveAudioUnit(ConstructionKey key) noexcept;
    ~NolveAudioUnit() override;

    // --- Buses.
    std::shared_ptr<AudioUnitBusArray> outputBusses() override;
    // A new empty input array on every call: Nolve has no audio input.
    std::shared_ptr<AudioUnitBusArray> inputBusses() override;
    std::vector<std::int32_t> channelCapabilities() const override;
    // Two-channel 32-bit float non-interleaved formats on the stereo bus, at any rate, and only
    // while render resources are not allocated.
    bool shouldChangeToFormat(const AudioFormat& format, const AudioUnitBus& bus) override;
    const std::shared_ptr<AudioUnitBus>& stereoBus() const noexcept { return stereoBus_; }

    // --- Presets and state.
    std::vector<AudioUnitPreset> factoryPresets() const override;
    std::optional<AudioUnitPreset> currentPreset() const override;
    // Numbers outside the factory list are ignored; the name is not looked at.
    void setCurrentPreset(const std::optional<AudioUnitPreset>& preset) override;
    // The base's state plus "nolve.patch" and "nolve.arp" (JSON bytes).
    std::optional<StateDictionary> fullState() const override;
    // A state that does not hold a valid patch changes nothing.
    void setFullState(const std::optional<StateDictionary>& state) override;

    // The arpeggio pattern the control block holds, under the first factory pattern's id, name
    // and category.
    ArpPattern currentArpPattern() const;

    // Writes the patch and the arpeggio pattern into the control block; the tree's observers hear
    // of every parameter whose slot changes. Both need 16 or more steps and the patch 140 values.
    void apply(const Patch& patch, const ArpPattern& arp);

    // One sequencer step as the control block holds it; none for an index outside 0...15.
    std::optional<SequenceStep> readSequenceStep(std::int64_t index) const;
    // Writes one step's nine slots as given (the engine clamps them); false for an index outside
    // 0...15. The tree is not touched.
    bool writeSequenceStep(const SequenceStep& step, std::int64_t index);

    // What the tree's value provider and observer do: the control slot of the address. Addresses
    // at or above 2^32 read 0 and ignore writes rather than alias a low slot.
    float parameterValue(ParameterAddress address) const noexcept;
    void setParameterValue(ParameterAddress address, float value) noexcept;

    // --- Rendering.
    RenderBlock internalRenderBlock() override;

    // --- Inspection (the editor, tests). Control-block slots are read and written only through
    // synth_controls_get and synth_controls_set.
    synth_controls* controls() const noexcept { return controls_; }
    // Present only while render resources are allocated.
    SynthProcessor* processor() const noexcept { return processor_.get(); }
    std::optional<std::int64_t> selectedFactoryPreset() const;
    std::optional<Wavetable> stateWavetable() const;
    // The render commands the last render call handed to the processor (render thread, or any
    // thread while no render call runs).
    std::span<const RenderCommand> lastRenderCommands() const noexcept;
    // The scratch buffers (null while unallocated).
    const float* scratchLeft() const noexcept { return scratchLeft_.get(); }
    const float* scratchRight() const noexcept { return scratchRight_.get(); }
    const float* scratchInterleaved() const noexcept { return scratchInterleaved_.get(); }

protected:
    PlatformStatus initialise(const ComponentDescription& description, InstantiationOptions options) override;
    PlatformStatus onAllocateRenderResources() override;
    void onDeallocateRenderResources() override;

private:
    static AudioUnitStatus internalRender(void* context, AudioUnitRenderActionFlags* actionFlags,
                                          const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                                          std::int64_t outputBusNumber, AudioBufferList& outputData,
                                          const RenderEvent* realtimeEventListHead,
                                          const PullInputBlock* pullInputBlock) noexcept;
    AudioUnitStatus render(const AudioTimeStamp& timestamp, std::uint32_t frameCount, AudioBufferList& outputData,
                           const RenderEvent* events) noexcept;
    void sendControlChanges(synth_bridge* bridge) noexcept;
    std::size_t convertEvents(const AudioTimeStamp& timestamp, std::uint32_t frameCount,
                              const RenderEvent* events) noexcept;
    void buildParameterTree();

    std::shared_ptr<AudioUnitBus> stereoBus_;
    std::shared_ptr<AudioUnitBusArray> stereoBusses_;
    synth_controls* controls_ = nullptr;  // made in initialise, freed by the destructor

    // Made by allocation, used by the render block alone, freed by deallocation.
    std::unique_ptr<SynthProcessor> processor_;
    std::uint32_t allocatedFrames_ = 0;
    std::unique_ptr<float[]> scratchLeft_;
    std::unique_ptr<float[]> scratchRight_;
    std::unique_ptr<float[]> scratchInterleaved_;
    std::unique_ptr<float[]> previousControls_;
    std::unique_ptr<RenderCommand[]> renderCommands_;
    std::size_t renderCommandCount_ = 0;
    // Set by state restores and preset selections, taken by the next render call, which then
    // resends the whole control block.
    std::atomic<bool> resendAll_{false};

    // Non-render state; the mutex is never held while tree observers or the engine run.
    mutable std::mutex stateMutex_;
    std::optional<std::int64_t> selectedFactoryPreset_;
    std::optional<Wavetable> stateWavetable_;
};

}  // namespace nolve
