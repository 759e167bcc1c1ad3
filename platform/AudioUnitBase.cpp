/*
 * Holds the state a host reads and changes around rendering, under two locks: one guards the
 * parameter tree and current preset, the other orders allocation against the setters that it
 * freezes. initialise() runs first and records the component; the host then sets its limits,
 * allocates and renders. The other virtuals give neutral answers for units that do not override
 * them.
 */
#include "platform/AudioUnitBase.hpp"

namespace nolve {

std::shared_ptr<AudioUnitBusArray> AudioUnitBase::inputBusses() {
    return std::make_shared<AudioUnitBusArray>(this, BusType::input, std::vector<std::shared_ptr<AudioUnitBus>>{});
}

std::shared_ptr<AudioUnitBusArray> AudioUnitBase::outputBusses() {
    return std::make_shared<AudioUnitBusArray>(this, BusType::output, std::vector<std::shared_ptr<AudioUnitBus>>{});
}

std::vector<std::int32_t> AudioUnitBase::channelCapabilities() const { return {}; }

bool AudioUnitBase::shouldChangeToFormat(const AudioFormat&, const AudioUnitBus&) {
    return !renderResourcesAllocated();
}

std::shared_ptr<ParameterTree> AudioUnitBase::parameterTree() const {
    std::lock_guard lock(stateMutex_);
    return parameterTree_;
}

void AudioUnitBase::setParameterTree(std::shared_ptr<ParameterTree> tree) {
    std::lock_guard lock(stateMutex_);
    parameterTree_ = std::move(tree);
}

std::vector<AudioUnitPreset> AudioUnitBase::factoryPresets() const { return {}; }

std::optional<AudioUnitPreset> AudioUnitBase::currentPreset() const {
    std::lock_guard lock(stateMutex_);
    return currentPreset_;
}

void AudioUnitBase::setCurrentPreset(const std::optional<AudioUnitPreset>& preset) {
    std::lock_guard lock(stateMutex_);
    currentPreset_ = preset;
}

std::optional<StateDictionary> AudioUnitBase::fullState() const {
    StateDictionary state;
    state.set("type", StateValue::ofNumber(description_.componentType));
    state.set("subtype", StateValue::ofNumber(description_.componentSubType));
    state.set("manufacturer", StateValue::ofNumber(description_.componentManufacturer));
    return state;
}

void AudioUnitBase::setFullState(const std::optional<StateDictionary>&) {}

bool AudioUnitBase::setMaximumFramesToRender(std::uint32_t frames) {
    std::lock_guard lock(renderResourcesMutex_);
    // Tested under the lock, so an allocation cannot begin between this check and the store.
    if (frames == 0 || renderResourcesAllocated()) return false;
    maximumFrames_.store(frames, std::memory_order_relaxed);
    return true;
}

PlatformStatus AudioUnitBase::allocateRenderResources() {
    std::lock_guard lock(renderResourcesMutex_);
    // This call takes the same mutex again on the same thread, which is why it is recursive.
    if (renderResourcesAllocated()) deallocateRenderResources();
    if (PlatformStatus error = onAllocateRenderResources()) {
        // The unit's cleanup hook must cope with a partial allocation, as it runs after a failure
        // at any point. allocated_ is still false here.
        onDeallocateRenderResources();
        return error;
    }
    // Set only after the hook succeeds. The release store pairs with the acquire load in
    // renderResourcesAllocated(), so a thread that reads true also sees what the hook wrote.
    allocated_.store(true, std::memory_order_release);
    return std::nullopt;
}

void AudioUnitBase::deallocateRenderResources() {
    std::lock_guard lock(renderResourcesMutex_);
    // The flag is cleared after the hook, so when resources were allocated the setters keep
    // refusing until they have been freed.
    onDeallocateRenderResources();
    allocated_.store(false, std::memory_order_release);
}

MusicalContextBlock AudioUnitBase::musicalContextBlock() const noexcept { return musicalContext_; }

bool AudioUnitBase::setMusicalContextBlock(MusicalContextBlock block) {
    std::lock_guard lock(renderResourcesMutex_);
    if (renderResourcesAllocated()) return false;
    musicalContext_ = block;
    return true;
}

PlatformStatus AudioUnitBase::initialise(const ComponentDescription& description, InstantiationOptions options) {
    if (description.componentType == 0) {
        return PlatformError{platformErrorDomain, platform_error_code::invalidComponentDescription};
    }
    description_ = description;
    options_ = options;
    // create() checks this flag after initialise() succeeds, which catches an override that never
    // called the base.
    baseInitialised_ = true;
    return std::nullopt;
}

PlatformStatus AudioUnitBase::onAllocateRenderResources() { return std::nullopt; }

void AudioUnitBase::onDeallocateRenderResources() {}

}  // namespace nolve
