#pragma once
// The base class of an audio unit as a host drives it: creation from a component description,
// buses and formats, the parameter tree, presets, full state, render resources and the render
// block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/AudioFormat.hpp"
#include "platform/AudioUnitBus.hpp"
#include "platform/AudioUnitBusArray.hpp"
#include "platform/AudioUnitPreset.hpp"
#include "platform/ComponentDescription.hpp"
#include "platform/ParameterTree.hpp"
#include "platform/PlatformCheck.hpp"
#include "platform/PlatformError.hpp"
#include "platform/RenderBlock.hpp"
#include "platform/StateDictionary.hpp"

namespace nolve {

// Units live in std::shared_ptr and are made only by AudioUnitBase::create, which runs the
// unit's initialise() once the shared_ptr exists (so initialise may hand out weak references
// to the unit). Anything that holds a unit weakly holds a std::weak_ptr.
//
// A subclass:
//   class MyUnit : public AudioUnitBase {
//   public:
//       explicit MyUnit(ConstructionKey key) : AudioUnitBase(key) {}   // cannot fail
//   protected:
//       PlatformStatus initialise(const ComponentDescription& d, InstantiationOptions o) override {
//           // work that must come first ...
//           if (auto error = AudioUnitBase::initialise(d, o)) return error;   // required
//           // buses, parameter tree (callbacks capture weakSelf<MyUnit>()) ...
//           return std::nullopt;
//       }
//       PlatformStatus onAllocateRenderResources() override;   // size everything render needs
//       void onDeallocateRenderResources() override;           // free what is present
//       RenderBlock internalRenderBlock() override;             // function pointer + this
//   };
//   auto made = AudioUnitBase::create<MyUnit>(description);     // PlatformResult<shared_ptr<MyUnit>>
//
// Threading: everything here is non-real-time and runs on the host's or the editor's threads.
// The render thread calls only the render block; of this class it may read
// maximumFramesToRender(), renderResourcesAllocated() and musicalContextBlock(), which do not
// change while render resources are allocated (the setters refuse), and which are lock-free.
class AudioUnitBase : public std::enable_shared_from_this<AudioUnitBase> {
protected:
    // Only create() can make one, so every unit lives in a shared_ptr.
    class ConstructionKey {
        friend class AudioUnitBase;
        explicit ConstructionKey() = default;
    };

public:
    static constexpr std::uint32_t defaultMaximumFramesToRender = 512;

    explicit AudioUnitBase(ConstructionKey) noexcept {}
    virtual ~AudioUnitBase() = default;
    AudioUnitBase(const AudioUnitBase&) = delete;
    AudioUnitBase& operator=(const AudioUnitBase&) = delete;

    // Makes a Unit and runs its initialise(). Its error ends creation and is returned unchanged;
    // the partly made unit is then destroyed (its destructor must cope with that). The creation
    // "without options" is this with the default options.
    template <class Unit, class... Args>
    static PlatformResult<std::shared_ptr<Unit>> create(const ComponentDescription& description,
                                                        InstantiationOptions options = InstantiationOptions::none,
                                                        Args&&... args);

    const ComponentDescription& componentDescription() const noexcept { return description_; }
    InstantiationOptions instantiationOptions() const noexcept { return options_; }

    // --- Buses. The base has neither inputs nor outputs: new empty arrays on every call.
    virtual std::shared_ptr<AudioUnitBusArray> inputBusses();
    virtual std::shared_ptr<AudioUnitBusArray> outputBusses();
    // Pairs of (input channels, output channels) the unit supports; empty means any.
    virtual std::vector<std::int32_t> channelCapabilities() const;
    // Asked by AudioUnitBus::setFormat for a valid format on one of this unit's buses. The base
    // accepts any format while render resources are not allocated.
    virtual bool shouldChangeToFormat(const AudioFormat& format, const AudioUnitBus& bus);

    // --- Parameters. Null until the unit sets a tree.
    std::shared_ptr<ParameterTree> parameterTree() const;

    // --- Presets and state.
    // The base has no factory presets.
    virtual std::vector<AudioUnitPreset> factoryPresets() const;
    // The base remembers the last preset set, whatever it is.
    virtual std::optional<AudioUnitPreset> currentPreset() const;
    virtual void setCurrentPreset(const std::optional<AudioUnitPreset>& preset);
    // The base's state names the component: "type", "subtype" and "manufacturer" as numbers.
    virtual std::optional<StateDictionary> fullState() const;
    // The base restores nothing.
    virtual void setFullState(const std::optional<StateDictionary>& state);

    // --- Render resources.
    std::uint32_t maximumFramesToRender() const noexcept { return maximumFrames_.load(std::memory_order_relaxed); }
    // Refused (false, the old value kept) while render resources are allocated, so buffers sized
    // at allocation always fit every frame count the render block accepts; 0 is refused too.
    [[nodiscard]] bool setMaximumFramesToRender(std::uint32_t frames);

    bool renderResourcesAllocated() const noexcept { return allocated_.load(std::memory_order_acquire); }
    // Runs onAllocateRenderResources(). On its error the base runs onDeallocateRenderResources()
    // (so a half-made allocation is freed), the unit stays unallocated and the error is returned.
    // Allocating again without deallocating first deallocates first.
    [[nodiscard]] PlatformStatus allocateRenderResources();
    // Runs onDeallocateRenderResources() (also when not allocated), then the unit is unallocated.
    void deallocateRenderResources();

    // --- Rendering.
    // The unit's render call; the host reads it after allocating and stops calling it before it
    // deallocates or releases the unit.
    virtual RenderBlock internalRenderBlock() = 0;
    // What a host calls: the stand-in adds nothing around the unit's block.
    RenderBlock renderBlock() { return internalRenderBlock(); }

    // Set by the host before it allocates render resources; refused (false) while allocated.
    MusicalContextBlock musicalContextBlock() const noexcept;
    [[nodiscard]] bool setMusicalContextBlock(MusicalContextBlock block);

protected:
    // The base initialiser: records the description and options. It refuses a description with
    // no component type (platformErrorDomain, invalidComponentDescription). An override must call
    // it and pass its error on; create() checks that it ran.
    virtual PlatformStatus initialise(const ComponentDescription& description, InstantiationOptions options);

    // Hooks of allocateRenderResources() and deallocateRenderResources(); the base's do nothing.
    // They run under the unit's render-resource lock: they must not call the render-resource
    // setters of this class from another thread and wait for it.
    virtual PlatformStatus onAllocateRenderResources();
    virtual void onDeallocateRenderResources();

    void setParameterTree(std::shared_ptr<ParameterTree> tree);

    // This unit as a weak reference of its own type, for callbacks that must not keep it alive.
    template <class Self>
    std::weak_ptr<Self> weakSelf();

private:
    ComponentDescription description_;
    InstantiationOptions options_ = InstantiationOptions::none;
    bool baseInitialised_ = false;

    // Serialises allocation, deallocation and the setters that allocation fixes.
    mutable std::recursive_mutex renderResourcesMutex_;
    std::atomic<std::uint32_t> maximumFrames_{defaultMaximumFramesToRender};
    std::atomic<bool> allocated_{false};
    MusicalContextBlock musicalContext_;

    mutable std::mutex stateMutex_;
    std::shared_ptr<ParameterTree> parameterTree_;
    std::optional<AudioUnitPreset> currentPreset_;
};

template <class Unit, class... Args>
PlatformResult<std::shared_ptr<Unit>> AudioUnitBase::create(const ComponentDescription& description,
                                                            InstantiationOptions options, Args&&... args) {
    static_assert(std::is_base_of_v<AudioUnitBase, Unit>, "units derive from AudioUnitBase");
    std::shared_ptr<Unit> unit = std::make_shared<Unit>(ConstructionKey{}, std::forward<Args>(args)...);
    AudioUnitBase& base = *unit;
    if (PlatformStatus error = base.initialise(description, options)) return std::move(*error);
    NOLVE_PLATFORM_CHECK(base.baseInitialised_, "a unit's initialise() did not run AudioUnitBase::initialise()");
    return unit;
}

template <class Self>
std::weak_ptr<Self> AudioUnitBase::weakSelf() {
    static_assert(std::is_base_of_v<AudioUnitBase, Self>, "units derive from AudioUnitBase");
    std::shared_ptr<AudioUnitBase> self = weak_from_this().lock();
    NOLVE_PLATFORM_CHECK(self != nullptr, "weakSelf() called before the unit lives in a shared_ptr");
    std::shared_ptr<Self> typed = std::dynamic_pointer_cast<Self>(self);
    NOLVE_PLATFORM_CHECK(typed != nullptr, "weakSelf() asked for a type the unit is not");
    return typed;
}

}  // namespace nolve
