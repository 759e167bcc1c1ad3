/*
 * Mirrors one audio unit's parameter values, sequencer steps and preset number in published
 * fields. attach maps the unit's parameters by address and calls refresh, which pulls the unit's
 * state into the mirror; setValue and setStep go the other way, writing the unit first and the
 * mirror second. With no live unit those two still change the mirror, while refresh and
 * selectPreset do nothing. Subscribers therefore hear about edits and pulled changes through the
 * same fields.
 */
#include "editor/NolvePluginModel.hpp"

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/Patch.hpp"
#include "platform/HostClock.hpp"

namespace nolve {

namespace {

// Built on first use and shared, this patch gives every new model its starting values and steps
// before a unit is attached.
const Patch& initPatch() {
    static const Patch patch(NolveAudioUnit::initPatchName, NolveAudioUnit::initPatchCategory);
    return patch;
}

// The raw value doubles as the index into the values list, without a bounds check, so that list
// must keep one element for every parameter.
std::size_t slot(Parameter parameter) { return static_cast<std::size_t>(parameter.rawValue()); }

// Element by element with ordinary float comparison: a NaN on either side differs.
bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Negating == makes a NaN count as a difference, so a mirror holding one is published
        // again by each refresh that reads the parameters.
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

std::int64_t factoryCount() { return static_cast<std::int64_t>(FactoryPresets::all().size()); }

}  // namespace

NolvePluginModel::NolvePluginModel() : values(initPatch().values), steps(initPatch().steps), selectedPreset(-1) {}

void NolvePluginModel::attach(const std::shared_ptr<NolveAudioUnit>& unit) {
    audioUnit_ = unit;
    // Cleared before the null check, so detaching leaves no parameter of the previous unit behind.
    // The mirrored values themselves stay as they were.
    parameters_.clear();
    if (unit != nullptr) {
        if (const auto tree = unit->parameterTree()) {
            for (const auto& parameter : tree->allParameters()) {
                // Tree addresses are parameter raw values; anything beyond the signed range has no case.
                if (parameter->address() > static_cast<ParameterAddress>(INT64_MAX)) continue;
                parameters_[static_cast<std::int64_t>(parameter->address())] = parameter;
            }
        }
    }
    refresh();
}

void NolvePluginModel::refresh() {
    const auto unit = audioUnit_.lock();
    if (unit == nullptr) return;

    // Starts from a copy of the mirror, so a parameter the tree lacks keeps its mirrored value.
    std::vector<float> read = values.get();
    bool wroteAny = false;
    for (const Parameter parameter : Parameter::allCases()) {
        const auto entry = parameters_.find(parameter.rawValue());
        if (entry == parameters_.end()) continue;
        read[slot(parameter)] = entry->second->value();
        wroteAny = true;
    }
    // assign publishes even when nothing changed, so the comparison here is what spares the views
    // a needless redraw.
    if (wroteAny && !sameValues(read, values.get())) values.assign(std::move(read));

    std::vector<SequenceStep> readSteps = steps.get();
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(readSteps.size()); ++i) {
        // A step the unit cannot supply keeps its mirrored content.
        if (auto step = unit->readSequenceStep(i)) readSteps[static_cast<std::size_t>(i)] = *step;
    }
    if (readSteps != steps.get()) steps.assign(std::move(readSteps));

    const auto current = unit->currentPreset();
    const std::int64_t number = current ? current->number : -1;
    if (number != selectedPreset.get()) selectedPreset.assign(number);
}

void NolvePluginModel::setValue(float value, Parameter parameter) {
    // Normalised once, so the unit and the mirror receive the same number.
    const float v = parameter.normalise(value);

    const auto entry = parameters_.find(parameter.rawValue());
    if (entry != parameters_.end()) {
        entry->second->setValue(v, noOriginator, HostClock::now(), ParameterEventType::value);
    }
    // Comes after the unit's write, so subscribers told by this change find the unit already
    // updated. It publishes even when the value is the same as before.
    values.change([&](std::vector<float>& list) { list[slot(parameter)] = v; });
}

void NolvePluginModel::setGesture(Parameter parameter, bool active) {
    const auto entry = parameters_.find(parameter.rawValue());
    if (entry == parameters_.end()) return;
    // The event carries the mirrored value, so touch and release mark the ends of a gesture
    // without introducing a new value. A parameter absent from the tree gets no event.
    entry->second->setValue(value(parameter), noOriginator, HostClock::now(),
                            active ? ParameterEventType::touch : ParameterEventType::release);
}

float NolvePluginModel::value(Parameter parameter) const { return values.get()[slot(parameter)]; }

std::int64_t NolvePluginModel::intValue(Parameter parameter) const {
    return truncToInt<std::int64_t>(value(parameter));
}

void NolvePluginModel::setIntValue(Parameter parameter, std::int64_t value) {
    setValue(static_cast<float>(value), parameter);
}

std::string NolvePluginModel::presetName() const {
    const std::int64_t selected = selectedPreset.get();
    // Covers both -1 and a number past the end of the factory list; either one falls through to
    // the custom text.
    if (selected >= 0 && selected < factoryCount())
        return FactoryPresets::all()[static_cast<std::size_t>(selected)].name;
    return "Custom sound";
}

std::string NolvePluginModel::presetCategory() const {
    const std::int64_t selected = selectedPreset.get();
    if (selected >= 0 && selected < factoryCount()) {
        return FactoryPresets::all()[static_cast<std::size_t>(selected)].category;
    }
    return "EDITED SOUND";
}

void NolvePluginModel::selectPreset(std::int64_t index) {
    const auto unit = audioUnit_.lock();
    if (unit == nullptr) return;
    const auto list = unit->factoryPresets();
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return;
    unit->setCurrentPreset(list[static_cast<std::size_t>(index)]);
    // The preset replaces the unit's state behind the mirror's back, so it has to be pulled in
    // again.
    refresh();
}

void NolvePluginModel::stepPreset(std::int64_t delta) {
    const std::int64_t n = factoryCount();
    if (n <= 0) return;
    // With no preset selected, stepping counts from index 0: +1 goes to 1 and -1 to the last
    // preset.
    const std::int64_t base = selectedPreset.get() >= 0 ? selectedPreset.get() : 0;
    std::int64_t sum = 0;
    // Adding n first keeps one step back from index 0 non-negative, since the remainder of a
    // negative number would be negative. With n = 10, 0 - 1 + 10 gives 9, and 9 + 1 + 10 = 20
    // wraps to 0. A sum that overflows or stays below zero is dropped.
    if (__builtin_add_overflow(base, delta, &sum) || __builtin_add_overflow(sum, n, &sum) || sum < 0) return;
    selectPreset(sum % n);
}

void NolvePluginModel::setStep(const SequenceStep& step, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(steps.get().size())) return;
    // The unit is written only while it is alive; the mirror is updated in either case.
    if (const auto unit = audioUnit_.lock()) unit->writeSequenceStep(step, index);
    steps.change([&](std::vector<SequenceStep>& list) { list[static_cast<std::size_t>(index)] = step; });
}

int NolvePluginModel::subscribe(const std::function<void()>& subscriber) {
    const int token = nextSubscription_++;
    // The subscriber is registered once per field, so a refresh that changes all three fields
    // calls it three times.
    subscriptions_[token] =
        Tokens{values.subscribe(subscriber), steps.subscribe(subscriber), selectedPreset.subscribe(subscriber)};
    return token;
}

void NolvePluginModel::unsubscribe(int token) {
    const auto found = subscriptions_.find(token);
    // An unknown or already removed token is ignored, so unsubscribing twice does nothing more.
    if (found == subscriptions_.end()) return;
    values.unsubscribe(found->second.values);
    steps.unsubscribe(found->second.steps);
    selectedPreset.unsubscribe(found->second.preset);
    subscriptions_.erase(found);
}

}  // namespace nolve
