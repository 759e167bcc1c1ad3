/*
 * Turns drags, key presses and accessibility adjusts into parameter values for the model, and
 * turns values into the numbers that get painted. Knob edits pass through a position: knobPosition
 * maps a value to it, knobValue maps it back, and KnobControl writes the result. Both drag classes
 * record their start on the first change and compute each later change from it, so callers pass
 * the total translation, not the movement since the last event. The recorded start also marks an
 * open gesture, which pairs each gesture end with a begin.
 */
#include "editor/EditorControls.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve {

double knobPosition(Parameter parameter, float value) {
    const ParameterRange range = parameter.range();
    const double lo = range.lower;
    const double hi = range.upper;
    const double v = value;
    // The quotient needs a lower bound above zero; std::max keeps it at 1 or more, so values below
    // the range give 0 rather than the log of a non-positive number. With a range of 20 to 20000,
    // 200 sits at log 10 / log 1000 = 1/3.
    if (parameter.isLogarithmic()) return std::log(std::max(v, lo) / lo) / std::log(hi / lo);
    return (v - lo) / (hi - lo);
}

float knobValue(Parameter parameter, double position) {
    const float t = static_cast<float>(clampLow(position, 0.0, 1.0));
    const ParameterRange range = parameter.range();
    const float lo = range.lower;
    const float hi = range.upper;
    // Inverse of the logarithmic branch of knobPosition: equal moves of the knob multiply the
    // value by equal factors.
    if (parameter.isLogarithmic()) return lo * std::pow(hi / lo, t);
    return lo + (hi - lo) * t;
}

double KnobControl::normalizedPosition() const { return knobPosition(parameter_, model_->value(parameter_)); }

void KnobControl::setNormalizedPosition(double t) { model_->setValue(knobValue(parameter_, t), parameter_); }

void KnobControl::dragChanged(double dx, double dy, bool shift) {
    if (!dragStart_) {
        // Position, not value, is kept, so the drag feels even on logarithmic parameters too.
        dragStart_ = static_cast<float>(normalizedPosition());
        model_->setGesture(parameter_, true);
    }
    const double s = shift ? knobFineDragSensitivity : knobDragSensitivity;
    // Up counts fully and right a fifth: 100 points up add 0.5, 100 points right add 0.1.
    // knobValue clamps an overshoot but the start stays put, so the pointer must come back by the
    // overshoot before the value moves again.
    setNormalizedPosition(static_cast<double>(*dragStart_) - dy * s + dx * s * 0.2);
}

void KnobControl::dragEnded() {
    if (!dragStart_) return;
    dragStart_.reset();
    model_->setGesture(parameter_, false);
}

void KnobControl::resetToDefault() { model_->setValue(parameter_.initValue(), parameter_); }

namespace {

// `next` is the adjusted value, already normalised as the model will store it; where it equals
// the current value on a whole-number control, one whole step that way (within lo...hi).
float wholeStepWhereStuck(float current, float next, bool whole, bool increment, float lo, float hi) {
    // Exact float comparison works because both values went through the same rounding. On a
    // discrete 0...4 range, 2 is position 0.5; 0.52 gives 2.08, which rounds back to 2, so the
    // result becomes 3. At 4 the clamp keeps it at 4.
    if (!whole || next != current) return next;
    return clampLow(current + (increment ? 1.0f : -1.0f), lo, hi);
}

}  // namespace

float knobAdjustedValue(Parameter parameter, float value, bool increment) {
    // Stepping the position makes each adjust of a logarithmic parameter a constant ratio;
    // sliderAdjustedValue adds a constant amount instead.
    const double t = knobPosition(parameter, value) + (increment ? knobAdjustStep : -knobAdjustStep);
    const float current = parameter.normalise(value);
    const ParameterRange range = parameter.range();
    return wholeStepWhereStuck(current, parameter.normalise(knobValue(parameter, t)), parameter.isDiscrete(),
                               increment, range.lower, range.upper);
}

float sliderAdjustedValue(Parameter parameter, float value, bool increment) {
    const ParameterRange range = parameter.range();
    const float step = (range.upper - range.lower) * static_cast<float>(knobAdjustStep);
    const float current = parameter.normalise(value);
    return wholeStepWhereStuck(current, parameter.normalise(current + (increment ? step : -step)),
                               parameter.isDiscrete(), increment, range.lower, range.upper);
}

float stepSliderAdjustedValue(float value, float lower, float upper, bool whole, bool increment) {
    // Does the job of Parameter::normalise for a slider that has no Parameter. Over -12...12 in
    // whole numbers the step is 0.48, so from 0 it settles back to 0 and wholeStepWhereStuck moves
    // it to 1.
    const auto settle = [&](float v) {
        const float inside = clampLow(v, lower, upper);
        return whole ? static_cast<float>(roundToInt<std::int64_t>(inside)) : inside;
    };
    const float step = (upper - lower) * static_cast<float>(knobAdjustStep);
    const float current = settle(value);
    return wholeStepWhereStuck(current, settle(current + (increment ? step : -step)), whole, increment, lower,
                               upper);
}

void KnobControl::adjust(bool increment) {
    model_->setValue(knobAdjustedValue(parameter_, model_->value(parameter_), increment), parameter_);
}

// A new kind falls to the default and is skipped by Tab until it is listed here.
bool takesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::knob:
    case ControlKind::slider:
    case ControlKind::choice:
    case ControlKind::toggle:
    case ControlKind::tab:
    case ControlKind::motionStep:
    case ControlKind::stepButton:
    case ControlKind::stepToggle:
    case ControlKind::stepSlider: return true;
    default: return false;
    }
}

// These are the same four kinds that keyCommand lets the arrow keys adjust, so a click prepares
// the control for them; keep both lists in step.
bool focusesOnClick(ControlKind kind) {
    return kind == ControlKind::knob || kind == ControlKind::slider || kind == ControlKind::motionStep ||
           kind == ControlKind::stepSlider;
}

KeyCommand keyCommand(ControlKind kind, ControlKey key) {
    const bool press = key == ControlKey::space || key == ControlKey::enter;
    switch (kind) {
    case ControlKind::knob:
    case ControlKind::slider:
    case ControlKind::motionStep:
    case ControlKind::stepSlider:
        if (key == ControlKey::up || key == ControlKey::right) return KeyCommand::increment;
        if (key == ControlKey::down || key == ControlKey::left) return KeyCommand::decrement;
        return KeyCommand::none;
    case ControlKind::choice:
        return press || key == ControlKey::up || key == ControlKey::down ? KeyCommand::open : KeyCommand::none;
    case ControlKind::toggle:
    case ControlKind::tab:
    case ControlKind::stepButton:
    case ControlKind::stepToggle: return press ? KeyCommand::press : KeyCommand::none;
    default: return KeyCommand::none;
    }
}

DialGeometry dialGeometry(double position) {
    // NaN needs its own case because it would pass through std::min and std::max unchanged.
    // Position 0.5 gives an arc of 0.375 and a pointer straight up; at 1.2 the arc stops at 0.75
    // while the pointer goes on to 189 degrees.
    const double arc = std::isnan(position)
                           ? dialTrackFraction
                           : std::max(std::min(position * dialTrackFraction, dialTrackFraction), 0.001);
    return DialGeometry{arc, position * 270.0 - 135.0};
}

// Exactly 0.5 is off, and so is NaN, so a press then writes 1.
bool switchIsOn(float value) { return value > 0.5f; }

float switchToggledValue(float value) { return switchIsOn(value) ? 0.0f : 1.0f; }

double waveShape(std::int64_t shape, double b) {
    switch (shape) {
    case 1: return b < 0.5 ? 0.85 : -0.85;
    case 2: return 1.0 - 4.0 * std::fabs(b - 0.5);
    case 3: return std::sin(2.0 * std::numbers::pi * b);
    // Looks irregular but depends only on b, so repaints draw the same curve.
    case 4: return std::sin(47.0 * std::numbers::pi * b) * std::sin(91.0 * std::numbers::pi * b) * 0.72;
    default: return 2.0 * b - 1.0;
    }
}

std::vector<PreviewPoint> wavePreviewPoints(std::int64_t first, std::int64_t second, float blend, double width,
                                            double height) {
    std::vector<PreviewPoint> points;
    points.reserve(161);
    // Inclusive bound: 160 intervals need 161 points for the curve to reach both edges.
    for (int i = 0; i <= 160; ++i) {
        const double b = i / 160.0;
        const double f = waveShape(first, b);
        const double g = waveShape(second, b);
        const double m = f + (g - f) * static_cast<double>(blend);
        // Subtracting flips the curve for a y that grows downward: a sample of 1 lands at 0.15 of
        // the height, -1 at 0.85.
        points.push_back(PreviewPoint{b * width, (0.5 - 0.35 * m) * height});
    }
    return points;
}

std::array<PreviewPoint, 5> envelopeShapePoints(float sustain, double width, double height) {
    // Only the sustain level changes the picture; the horizontal fractions are fixed. Sustain 0.25
    // in a 40-point box puts the plateau at y = 30.
    const double plateau = height * (1.0 - static_cast<double>(sustain));
    return {PreviewPoint{0.0, height}, PreviewPoint{0.22 * width, 4.0}, PreviewPoint{0.48 * width, plateau},
            PreviewPoint{0.75 * width, plateau}, PreviewPoint{width, height}};
}

// Zero still shows an 8-point bar and counts as positive; -0.5 gives 31 points, negative.
MotionBar motionBar(float value) { return MotionBar{std::fabs(value) * 46.0f + 8.0f, value >= 0.0f}; }

void MotionStepControl::dragChanged(double dy) {
    if (!dragStart_) {
        dragStart_ = model_->value(parameter_);
        model_->setGesture(parameter_, true);
    }
    // Works on the value itself, with no position mapping: from 0.5, 19 points up reach 1, and 38
    // points down reach -0.5.
    const float sum = toFloat(dy / -38.0) + *dragStart_;
    model_->setValue(std::max(std::min(sum, 1.0f), -1.0f), parameter_);
}

void MotionStepControl::dragEnded() {
    // A release without a drag must not send an end that had no begin.
    if (!dragStart_) return;
    dragStart_.reset();
    model_->setGesture(parameter_, false);
}

// The added 3 keeps a bar visible at velocity 0; 0.5 gives 6.5.
double stepVelocityBarHeight(float velocity) { return static_cast<double>(velocity * 7.0f) + 3.0; }

// Only the plus is added here, since std::to_string writes the minus itself.
std::string stepNoteText(std::int64_t note) { return (note >= 0 ? "+" : "") + std::to_string(note); }

// The step arrives by value, so this and the edits below change a copy; the caller's step stays as
// it was until the result is stored.
SequenceStep stepWithEnabledToggled(SequenceStep step) {
    step.enabled = !step.enabled;
    return step;
}

SequenceStep stepWithPitch(SequenceStep step, float x) {
    step.note = roundToInt<std::int64_t>(x);
    return step;
}

SequenceStep stepWithVelocity(SequenceStep step, float x) {
    step.velocity = x;
    return step;
}

SequenceStep stepWithGate(SequenceStep step, float x) {
    step.gate = x;
    return step;
}

}  // namespace nolve
