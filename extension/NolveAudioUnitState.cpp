// Factory presets, the current preset and the full state of NolveAudioUnit.

#include <cmath>
#include <exception>
#include <string>
#include <string_view>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "extension/NolveAudioUnit.hpp"

namespace nolve {

namespace {

using Layout = HostControlLayout;

constexpr std::string_view patchKey = "nolve.patch";
constexpr std::string_view arpKey = "nolve.arp";

AudioUnitPreset presetAt(std::int64_t number) {
    const Patch& patch = FactoryPresets::all()[static_cast<std::size_t>(number)];
    return AudioUnitPreset{number, FactorySoundPacks::hostName(patch)};
}

bool isFactoryPresetNumber(std::int64_t number) {
    return number >= 0 && number < static_cast<std::int64_t>(FactoryPresets::all().size());
}

// The editor writes steps unchecked; a saved step is brought into the limits a restore accepts,
// the same the engine applies to step commands, so a state always restores. NaN becomes the
// lower bound.
SequenceStep withinLimits(SequenceStep step) {
    step.note = clampInt<std::int64_t>(step.note, -24, 24);
    step.velocity = clampLow(step.velocity, 0.0f, 1.0f);
    step.gate = clampLow(step.gate, 0.05f, 1.0f);
    step.probability = clampLow(step.probability, 0.0f, 1.0f);
    step.ratchets = clampInt<std::int64_t>(step.ratchets, 1, 4);
    step.delay = clampLow(step.delay, 0.0f, 0.5f);
    step.cutoffLock = clampLow(step.cutoffLock, -2.0f, 2.0f);
    return step;
}

// The host may write any float into the arpeggio slots; a saved pattern is held to its limits in
// the same way, so one slot out of range cannot make a restore drop the whole pattern.
ArpPattern withinLimits(ArpPattern arp) {
    arp.length = clampInt<std::int64_t>(arp.length, 1, 16);
    for (ArpStep& step : arp.steps) {
        step.noteIndex = clampInt<std::int64_t>(step.noteIndex, 0, 7);
        step.octave = clampInt<std::int64_t>(step.octave, 0, 3);
        step.velocity = clampLow(step.velocity, 0.0f, 1.0f);
        step.gate = clampLow(step.gate, 0.05f, 1.0f);
    }
    return arp;
}

StateValue::Data bytesOf(const std::string& text) { return StateValue::Data(text.begin(), text.end()); }

std::string_view textOf(const StateValue::Data& data) {
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

// The JSON bytes of a record, or no bytes when it cannot be written.
template <typename Record>
StateValue::Data documentOf(const Record& record) {
    try {
        return bytesOf(record.toJsonText());
    } catch (const json::JsonError&) {
        return {};
    }
}

}  // namespace

std::vector<AudioUnitPreset> NolveAudioUnit::factoryPresets() const {
    const std::vector<Patch>& patches = FactoryPresets::all();
    std::vector<AudioUnitPreset> presets;
    presets.reserve(patches.size());
    for (std::size_t i = 0; i < patches.size(); ++i) {
        presets.push_back(AudioUnitPreset{static_cast<std::int64_t>(i), FactorySoundPacks::hostName(patches[i])});
    }
    return presets;
}

std::optional<AudioUnitPreset> NolveAudioUnit::currentPreset() const {
    const std::optional<std::int64_t> selected = selectedFactoryPreset();
    if (!selected || !isFactoryPresetNumber(*selected)) return std::nullopt;
    return presetAt(*selected);
}

void NolveAudioUnit::setCurrentPreset(const std::optional<AudioUnitPreset>& preset) {
    // Negative numbers are the host's user presets; neither they nor numbers past the list are ours.
    if (!preset || !isFactoryPresetNumber(preset->number)) return;
    {
        std::lock_guard lock(stateMutex_);
        selectedFactoryPreset_ = preset->number;
    }
    apply(FactoryPresets::all()[static_cast<std::size_t>(preset->number)], FactoryArps::first());
    resendAll_.store(true, std::memory_order_release);
}

ArpPattern NolveAudioUnit::currentArpPattern() const {
    const ArpPattern& first = FactoryArps::first();
    ArpPattern held = Layout::readArpPattern(controls_);
    held.id = first.id;
    held.name = first.name;
    held.category = first.category;
    return held;
}

std::optional<StateDictionary> NolveAudioUnit::fullState() const {
    Patch patch(initPatchName, initPatchCategory);
    patch.importedWavetable = stateWavetable();
    for (const Parameter parameter : Parameter::allCases()) {
        const float slot = synth_controls_get(controls_, static_cast<std::uint32_t>(parameter.rawValue()));
        // A host may set a non-finite value through the tree; the document stays writable.
        patch[parameter] = std::isfinite(slot) ? slot : parameter.normalise(slot);
    }
    // A saved sound never starts its sequencer by itself.
    patch[Parameter::sequencerOn] = 0.0f;
    for (std::int64_t i = 0; i < Layout::stepCount; ++i) {
        if (const auto step = Layout::readSequenceStep(controls_, i)) {
            patch.steps[static_cast<std::size_t>(i)] = withinLimits(*step);
        }
    }

    StateDictionary state = AudioUnitBase::fullState().value_or(StateDictionary{});
    state.set(std::string(patchKey), StateValue::ofData(documentOf(patch)));
    state.set(std::string(arpKey), StateValue::ofData(documentOf(withinLimits(currentArpPattern()))));
    return state;
}

void NolveAudioUnit::setFullState(const std::optional<StateDictionary>& state) {
    if (!state) return;
    const StateValue* patchValue = state->find(patchKey);
    const StateValue::Data* patchData = patchValue != nullptr ? patchValue->asData() : nullptr;
    if (patchData == nullptr) return;

    // Everything is decoded and checked before the unit changes, so a rejected state leaves it as it was.
    Patch patch;
    try {
        const Patch decoded = Patch::fromJsonText(textOf(*patchData));
        patch = decoded.validated();
        // Validation stops the motion lane; a document that holds a motionOn value restores it.
        if (decoded.values.size() > static_cast<std::size_t>(Parameter::motionOn)) {
            patch[Parameter::motionOn] = decoded[Parameter::motionOn] >= 0.5f ? 1.0f : 0.0f;
        }
    } catch (const std::exception&) {
        return;
    }

    ArpPattern arp = FactoryArps::first();
    const StateValue* arpValue = state->find(arpKey);
    if (const StateValue::Data* arpData = arpValue != nullptr ? arpValue->asData() : nullptr) {
        try {
            arp = ArpPattern::fromJsonText(textOf(*arpData)).validated();
        } catch (const std::exception&) {
            arp = FactoryArps::first();
        }
    }

    {
        std::lock_guard lock(stateMutex_);
        selectedFactoryPreset_.reset();
    }
    apply(patch, arp);
    resendAll_.store(true, std::memory_order_release);
}

}  // namespace nolve
