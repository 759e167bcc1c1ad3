#pragma once
// What each card shows, decided from the model's mirror and the card's own choices (tab,
// selected step): its title, detail, tint and rows of controls. The drawing layer builds its
// widgets from these descriptions and `nolve editor --describe` prints them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "editor/EditorControls.hpp"
#include "editor/EditorLayout.hpp"

namespace nolve {

std::string_view controlKindName(ControlKind kind);

struct ControlSpec {
    ControlKind kind = ControlKind::text;
    std::optional<Parameter> parameter;
    std::string label;  // knob, slider and choice label; switch title; tab, text and symbol content
    std::string value;  // the shown value text (knob, slider, selected option, "On"/"Off", ...)
    double size = 0.0;  // knob dial diameter
    EditorTint tint = EditorTint::accent;
    std::vector<std::string> options;  // choice options; option i stands for value i
    std::int64_t selectedOption = 0;
    bool on = false;  // switch state, selected tab or step, enabled step
    int index = 0;    // tab index, motion step index, step index

    // Previews.
    std::int64_t waveFirst = 0;
    std::int64_t waveSecond = 0;
    float blend = 0.0f;
    bool tintedMint = false;  // the preview's colours multiplied by mint
    float sustain = 0.0f;

    // Motion step and step button.
    MotionBar bar{8.0f, true};
    double barHeight = 0.0;

    // Step slider.
    float sliderValue = 0.0f;
    float lower = 0.0f;
    float upper = 1.0f;

    double maxWidth = 0.0;  // 0: no limit

    std::string accessibilityLabel;
};

struct RowSpec {
    std::string name;
    bool fullWidth = false;        // every control takes an equal share of the width
    bool scrolls = false;          // a horizontal scroll view
    double spacing = -1.0;         // -1: the default spacing
    double padding = 0.0;          // inside the backdrop
    double backdropOpacity = 0.0;  // a black rounded backdrop behind the padded row; 0: none
    std::vector<ControlSpec> controls;
};

struct CardSpec {
    CardKind kind = CardKind::oscillator;
    std::string title;
    std::string detail;
    EditorTint tint = EditorTint::accent;
    std::vector<RowSpec> rows;
};

// A card instance's own choices: the oscillator's number, the envelope or LFO tab, the
// sequencer's selected step. They start at 0 for every new instance.
struct CardState {
    int number = 0;
    int selected = 0;
};

CardSpec describeCard(CardKind kind, const CardState& state, const std::vector<float>& values,
                      const std::vector<SequenceStep>& steps);

// True when both descriptions have the same rows of the same controls (kinds, parameters,
// labels and options), so widgets built for one can show the other.
bool sameStructure(const CardSpec& a, const CardSpec& b);

bool oscillatorIsWavetable(const std::vector<float>& values, int number);
bool lfoIsSynced(const std::vector<float>& values, int selected);
bool macrosUseLivingMaterials(const std::vector<float>& values);

}  // namespace nolve
