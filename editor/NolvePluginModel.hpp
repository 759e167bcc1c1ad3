#pragma once
// The editor's view of one audio unit: a mirror of the 140 parameter values, the 16 sequencer
// steps and the current factory preset, and the one way every editor view writes the unit.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "editor/Published.hpp"
#include "extension/NolveAudioUnit.hpp"
#include "platform/AudioParameter.hpp"

namespace nolve {

// Threading: main thread only. The unit is held weakly: the view controller owns it.
class NolvePluginModel {
public:
    NolvePluginModel();
    NolvePluginModel(const NolvePluginModel&) = delete;
    NolvePluginModel& operator=(const NolvePluginModel&) = delete;

    // Always 140 values and 16 steps; -1 when the unit reports no factory preset.
    Published<std::vector<float>> values;
    Published<std::vector<SequenceStep>> steps;
    Published<std::int64_t> selectedPreset;

    // Binds the model to the unit (null binds nothing), rebuilds the parameter map, refreshes.
    void attach(const std::shared_ptr<NolveAudioUnit>& unit);
    // Pulls values, steps and the preset number from the unit; publishes only what differs.
    void refresh();

    // Clamps (NaN becomes the lower bound), rounds discrete parameters, sends the value to the
    // unit as a value event at the current host time, and stores it in the mirror.
    void setValue(float value, Parameter parameter);
    // A gesture begins (touch) or ends (release), with the mirrored value.
    void setGesture(Parameter parameter, bool active);

    // The float binding: the mirrored value, written through setValue.
    float value(Parameter parameter) const;
    // The integer binding: the mirrored value truncated toward zero (NaN reads 0, huge values
    // saturate), written through setValue.
    std::int64_t intValue(Parameter parameter) const;
    void setIntValue(Parameter parameter, std::int64_t value);

    // The current factory preset's own patch name and category, or "Custom sound" and
    // "EDITED SOUND".
    std::string presetName() const;
    std::string presetCategory() const;

    // Indices outside the factory list are ignored.
    void selectPreset(std::int64_t index);
    // The previous (-1) or next (+1) factory preset, wrapping; a delta that would land outside
    // the list is ignored.
    void stepPreset(std::int64_t delta);
    // Indices outside 0...15 are ignored; the step's fields are written as given.
    void setStep(const SequenceStep& step, std::int64_t index);

    std::shared_ptr<NolveAudioUnit> audioUnit() const { return audioUnit_.lock(); }
    const std::map<std::int64_t, std::shared_ptr<AudioParameter>>& parameters() const noexcept { return parameters_; }

    // Subscribes to all three published fields; the token unsubscribes.
    int subscribe(const std::function<void()>& subscriber);
    void unsubscribe(int token);

private:
    struct Tokens {
        int values, steps, preset;
    };
    std::map<int, Tokens> subscriptions_;
    int nextSubscription_ = 1;
    std::weak_ptr<NolveAudioUnit> audioUnit_;
    std::map<std::int64_t, std::shared_ptr<AudioParameter>> parameters_;
};

}  // namespace nolve
