/*
 * Builds the unit's control block, stereo output bus and parameter tree, and loads patches and
 * arpeggio patterns into them. The control block is the shared centre: the tree's callbacks, apply
 * and the step access write its slots, and the render block compares them with its own copy on
 * every call and sends the differences to the engine. Setup runs in a fixed order, block first,
 * then bus, initial patch and tree, because each later stage reads or writes what an earlier one
 * made. The saved wavetable does not travel through the block; it is kept under the state mutex
 * and handed to the processor directly.
 */
#include "extension/NolveAudioUnit.hpp"

#include <limits>
#include <string>
#include <utility>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

namespace {

using Layout = HostControlLayout;

// Tree addresses are 64-bit; only the 32-bit range maps onto control slots, so a large address
// never aliases a low slot.
std::optional<std::uint32_t> slotOfAddress(ParameterAddress address) noexcept {
    // Without this test the cast would keep the low 32 bits alone, so address 4294967301 (2^32 +
    // 5) would reach slot 5.
    if (address > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(address);
}

// Every field becomes a float in its own slot, the flag as 1 or 0. The slots are written one by
// one, so a render call that falls in between sends a partly updated step; the slots written later
// then differ from its copy and the next call sends the step again.
void writeArpStep(synth_controls* block, const ArpStep& step, std::int64_t index) noexcept {
    using A = Layout::ArpField;
    synth_controls_set(block, Layout::arpStepSlot(index, A::noteIndex), static_cast<float>(step.noteIndex));
    synth_controls_set(block, Layout::arpStepSlot(index, A::octave), static_cast<float>(step.octave));
    synth_controls_set(block, Layout::arpStepSlot(index, A::velocity), step.velocity);
    synth_controls_set(block, Layout::arpStepSlot(index, A::gate), step.gate);
    synth_controls_set(block, Layout::arpStepSlot(index, A::enabled), step.enabled ? 1.0f : 0.0f);
}

}  // namespace

NolveAudioUnit::NolveAudioUnit(ConstructionKey key) noexcept : AudioUnitBase(key) {}

NolveAudioUnit::~NolveAudioUnit() {
    // The buffers and the processor go with their owners; the block is ours to free.
    synth_controls_destroy(controls_);
}

PlatformStatus NolveAudioUnit::initialise(const ComponentDescription& description, InstantiationOptions options) {
    controls_ = synth_controls_create();
    if (controls_ == nullptr) return PlatformError{errorDomain, controlBlockUnavailable};

    // A status that holds a value is an error, and an empty one means success.
    if (PlatformStatus error = AudioUnitBase::initialise(description, options)) return error;

    // 48000 Hz is a starting value. A host may set another rate while render resources are
    // unallocated, and allocation reads the rate from this bus.
    auto bus = AudioUnitBus::create(AudioFormat::standard(48000.0, 2));
    if (!bus.ok()) return bus.error();
    stereoBus_ = std::move(bus).value();
    stereoBusses_ = std::make_shared<AudioUnitBusArray>(this, BusType::output,
                                                        std::vector<std::shared_ptr<AudioUnitBus>>{stereoBus_});

    // No tree yet, so this writes the control block alone.
    apply(Patch(initPatchName, initPatchCategory), FactoryArps::first());
    // Built after the patch is applied, since each parameter takes its first value from the block.
    buildParameterTree();
    return std::nullopt;
}

void NolveAudioUnit::buildParameterTree() {
    std::vector<std::shared_ptr<AudioParameter>> parameters;
    parameters.reserve(Parameter::count);
    for (const Parameter parameter : Parameter::allCases()) {
        const ParameterRange range = parameter.range();
        ParameterAttributes attributes;
        attributes.identifier = std::string(parameter.name());
        attributes.displayName = parameter == Parameter::livingMaterialsVersion ? std::string("Living Materials")
                                                                                : std::string(parameter.name());
        // The address equals the parameter's slot number, which the callbacks below and the render
        // block's parameter events both rely on.
        attributes.address = static_cast<ParameterAddress>(parameter.rawValue());
        attributes.minValue = range.lower;
        attributes.maxValue = range.upper;
        attributes.unit = ParameterUnit::generic;
        attributes.flags = parameter_flags::readable | parameter_flags::writable;
        auto made = AudioParameter::create(std::move(attributes));
        made->setValue(synth_controls_get(controls_, static_cast<std::uint32_t>(parameter.rawValue())));
        parameters.push_back(std::move(made));
    }
    auto tree = ParameterTree::create(std::move(parameters));

    // The callbacks hold the unit weakly: the unit holds the tree.
    const std::weak_ptr<NolveAudioUnit> weak = weakSelf<NolveAudioUnit>();
    // Once the unit is gone the lock yields null, so a tree that a host still holds reads 0 and
    // its writes are dropped.
    tree->setImplementorValueProvider([weak](const AudioParameter& parameter) {
        const auto unit = weak.lock();
        return unit != nullptr ? unit->parameterValue(parameter.address()) : 0.0f;
    });
    // Nothing is clamped or forwarded here: the render block finds the slot changed and the
    // engine normalises the value.
    tree->setImplementorValueObserver([weak](const AudioParameter& parameter, float value) {
        if (const auto unit = weak.lock()) unit->setParameterValue(parameter.address(), value);
    });
    setParameterTree(std::move(tree));
}

float NolveAudioUnit::parameterValue(ParameterAddress address) const noexcept {
    const auto slot = slotOfAddress(address);
    return slot ? synth_controls_get(controls_, *slot) : 0.0f;
}

void NolveAudioUnit::setParameterValue(ParameterAddress address, float value) noexcept {
    if (const auto slot = slotOfAddress(address)) synth_controls_set(controls_, *slot, value);
}

std::shared_ptr<AudioUnitBusArray> NolveAudioUnit::outputBusses() { return stereoBusses_; }

std::shared_ptr<AudioUnitBusArray> NolveAudioUnit::inputBusses() {
    return std::make_shared<AudioUnitBusArray>(this, BusType::input, std::vector<std::shared_ptr<AudioUnitBus>>{});
}

// One pair of input and output channel counts: no input, two output channels.
std::vector<std::int32_t> NolveAudioUnit::channelCapabilities() const { return {0, 2}; }

// The bus is matched by identity, not by equal format. Changes are refused while resources are
// allocated because the processor was created for the rate the bus had at allocation.
bool NolveAudioUnit::shouldChangeToFormat(const AudioFormat& format, const AudioUnitBus& bus) {
    return stereoBus_ != nullptr && &bus == stereoBus_.get() && format.channelCount == 2 &&
           format.commonFormat == CommonFormat::float32 && !format.interleaved && !renderResourcesAllocated();
}

// Both checks come before the first write, so a patch or pattern that is too short leaves nothing
// half applied. Steps beyond the sixteenth are ignored.
void NolveAudioUnit::apply(const Patch& patch, const ArpPattern& arp) {
    NOLVE_CHECK(patch.values.size() >= static_cast<std::size_t>(Parameter::count),
                "NolveAudioUnit::apply needs a patch of 140 values");
    NOLVE_CHECK(patch.steps.size() >= static_cast<std::size_t>(Layout::stepCount) &&
                    arp.steps.size() >= static_cast<std::size_t>(Layout::stepCount),
                "NolveAudioUnit::apply needs 16 sequencer and 16 arpeggio steps");

    // A wavetable is identified by its id alone: the same id with other samples is not reloaded.
    bool wavetableChanged = false;
    {
        // The lock ends with this scope, before the processor and the tree are called: an observer
        // that asked for stateWavetable() under it would lock the same non-recursive mutex again.
        std::lock_guard lock(stateMutex_);
        const bool hadTable = stateWavetable_.has_value();
        const bool hasTable = patch.importedWavetable.has_value();
        // None to none is no change, none to a table or back is one, and table A to table B
        // compares ids. The ids are read only when both tables exist, because the first test has
        // already settled the mixed cases.
        wavetableChanged = hadTable != hasTable || (hadTable && stateWavetable_->id != patch.importedWavetable->id);
        stateWavetable_ = patch.importedWavetable;
    }
    // Without a processor nothing is lost: allocation creates the next one with the stored
    // wavetable.
    if (wavetableChanged && processor_ != nullptr) processor_->installWavetable(patch.importedWavetable);

    const std::shared_ptr<ParameterTree> tree = parameterTree();
    for (const Parameter parameter : Parameter::allCases()) {
        const auto slot = static_cast<std::uint32_t>(parameter.rawValue());
        const float value = patch[parameter];
        // A NaN on either side counts as a change.
        if (!(synth_controls_get(controls_, slot) == value) && tree != nullptr) {
            // This must precede the direct write below, which would make the slot equal to the
            // patch and hide the change. With no originator named, no observer is singled out as
            // the source of the change.
            if (const auto treeParameter = tree->parameterWithAddress(slot))
                treeParameter->setValue(value, noOriginator);
        }
        // Covers the cases where the tree was not used, and leaves the patch's own value in the
        // slot in every case.
        synth_controls_set(controls_, slot, value);
    }

    // Steps and the arpeggio length have no tree parameters, so observers hear nothing of them;
    // the render block finds them by comparing slots.
    for (std::int64_t i = 0; i < Layout::stepCount; ++i) {
        Layout::writeSequenceStep(controls_, patch.steps[static_cast<std::size_t>(i)], i);
        writeArpStep(controls_, arp.steps[static_cast<std::size_t>(i)], i);
    }
    synth_controls_set(controls_, Layout::arpLengthSlot, static_cast<float>(arp.length));
}

std::optional<SequenceStep> NolveAudioUnit::readSequenceStep(std::int64_t index) const {
    return Layout::readSequenceStep(controls_, index);
}

bool NolveAudioUnit::writeSequenceStep(const SequenceStep& step, std::int64_t index) {
    return Layout::writeSequenceStep(controls_, step, index);
}

std::optional<std::int64_t> NolveAudioUnit::selectedFactoryPreset() const {
    std::lock_guard lock(stateMutex_);
    return selectedFactoryPreset_;
}

// Returns a copy made under the lock, so the caller can go on using it while another patch is
// applied.
std::optional<Wavetable> NolveAudioUnit::stateWavetable() const {
    std::lock_guard lock(stateMutex_);
    return stateWavetable_;
}

}  // namespace nolve
