#pragma once
// The rules behind the editor's controls: knob position mapping, the knob and motion-step drag
// state machines, dial and preview geometry, the switch toggle and the step edits. Nothing here
// draws; the drawing layer asks these for every number it paints or writes.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "editor/NolvePluginModel.hpp"

namespace nolve {

// The kinds of control a card is made of.
enum class ControlKind {
    knob,
    slider,
    choice,
    toggle,         // EditorSwitch
    wave,           // EditorWave
    envelopeShape,  // the envelope card's picture
    tab,            // a tab button of the envelope or LFO card
    text,           // a fixed text (route number, step heading)
    symbol,         // a system symbol (the matrix arrow)
    spacer,         // a flexible spacer
    divider,        // a line-coloured rule
    motionStep,     // EditorMotionStep
    stepButton,     // a step button of the sequencer strip
    stepToggle,     // the step editor's "Enabled" button
    stepSlider,     // StepSlider
};

// --- Knob.

// The knob's position for a value: logarithmic for the 13 logarithmic parameters, linear
// otherwise. Not clamped.
double knobPosition(Parameter parameter, float value);
// The value for a position, computed in 32-bit floats; the position is clamped to 0...1 first
// and a NaN counts as 0.
float knobValue(Parameter parameter, double position);

// One keyboard or accessibility adjust of a knob (position +-0.02) or a slider (+-0.02 of the
// range). On a discrete parameter an adjust that rounds back to the value shown moves it one whole
// step that way instead, within the range, so small integer ranges still move.
float knobAdjustedValue(Parameter parameter, float value, bool increment);
float sliderAdjustedValue(Parameter parameter, float value, bool increment);
// The same rule for a step slider over lower...upper; `whole` where the edit keeps whole numbers.
float stepSliderAdjustedValue(float value, float lower, float upper, bool whole, bool increment);

// Per-point sensitivities of a knob drag.
inline constexpr double knobDragSensitivity = 0.005;
inline constexpr double knobFineDragSensitivity = 0.001;
inline constexpr double knobAdjustStep = 0.02;

// One knob's actions on the model, and its drag state (`dragStart`).
class KnobControl {
public:
    KnobControl(NolvePluginModel& model, Parameter parameter) : model_(&model), parameter_(parameter) {}

    Parameter parameter() const noexcept { return parameter_; }
    double normalizedPosition() const;
    void setNormalizedPosition(double t);

    // A change of the drag by (dx, dy) points from its start, y growing downward. The first
    // change of a drag records the start position and sends the gesture begin.
    void dragChanged(double dx, double dy, bool shift);
    // Ends a drag that is under way with the gesture end; without one it does nothing.
    void dragEnded();
    bool isDragging() const noexcept { return dragStart_.has_value(); }
    std::optional<float> dragStart() const noexcept { return dragStart_; }

    // Writes the Init patch's value, without gesture events.
    void resetToDefault();
    // The accessibility and arrow-key adjust (knobAdjustedValue).
    void adjust(bool increment);

private:
    NolvePluginModel* model_;
    Parameter parameter_;
    std::optional<float> dragStart_;
};

// The dial's value arc and pointer for a position.
struct DialGeometry {
    double arcEnd;          // fraction of the circle, 0.001...0.75 (a NaN position draws the full track)
    double pointerDegrees;  // clockwise from straight up: -135 at position 0, +135 at 1 (unclamped)
};
DialGeometry dialGeometry(double position);
// The track covers 0.75 of the circle, rotated to start at the lower left.
inline constexpr double dialTrackFraction = 0.75;
inline constexpr double dialRotationDegrees = 135.0;

// --- Keyboard focus.

// Which controls Tab stops at, whether a click focuses them too (the adjustable ones), and what
// a key does to a focused control.
bool takesFocus(ControlKind kind);
bool focusesOnClick(ControlKind kind);
enum class ControlKey { up, down, left, right, space, enter, other };
enum class KeyCommand { none, increment, decrement, press, open };
KeyCommand keyCommand(ControlKind kind, ControlKey key);

// --- Switch.

bool switchIsOn(float value);
// The value a press writes: 0 when on, else 1.
float switchToggledValue(float value);

// --- Waveform preview.

// The shape of a Waveform number at phase b (0...1); numbers outside 1...4 are saws.
double waveShape(std::int64_t shape, double phase);
struct PreviewPoint {
    double x, y;
};
// The 161 points of the blend curve in a w x h box (y grows downward).
std::vector<PreviewPoint> wavePreviewPoints(std::int64_t first, std::int64_t second, float blend, double width,
                                            double height);
// The grid lines' heights as fractions of the box.
inline constexpr std::array<double, 3> waveGridLines{0.25, 0.5, 0.75};

// The envelope picture's five points in a w x h box, for sustain level S.
std::array<PreviewPoint, 5> envelopeShapePoints(float sustain, double width, double height);

// --- Motion-lane step.

struct MotionBar {
    float height;   // abs(v) x 46 + 8
    bool positive;  // mint, from the bottom; otherwise accent, from the top
};
MotionBar motionBar(float value);

class MotionStepControl {
public:
    MotionStepControl(NolvePluginModel& model, Parameter parameter) : model_(&model), parameter_(parameter) {}

    Parameter parameter() const noexcept { return parameter_; }
    // dy: vertical translation from the drag's start, y growing downward; 38 points up add 1.
    void dragChanged(double dy);
    void dragEnded();
    bool isDragging() const noexcept { return dragStart_.has_value(); }

private:
    NolvePluginModel* model_;
    Parameter parameter_;
    std::optional<float> dragStart_;
};

// --- Sequencer steps.

// Height of a step button's velocity bar: velocity x 7 (in 32-bit floats) + 3.
double stepVelocityBarHeight(float velocity);
// "+7", "+0", "-5".
std::string stepNoteText(std::int64_t note);

// The step edits: each returns the step with one field changed, every other field carried over.
SequenceStep stepWithEnabledToggled(SequenceStep step);
// The note becomes x rounded half away from zero (NaN gives 0).
SequenceStep stepWithPitch(SequenceStep step, float x);
SequenceStep stepWithVelocity(SequenceStep step, float x);
SequenceStep stepWithGate(SequenceStep step, float x);

}  // namespace nolve
