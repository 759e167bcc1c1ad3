/*
 * Checks the rules behind the editor's controls on plain numbers: how a value reads as text, how a
 * knob position maps to a value and back, and how dragging, stepping, keys and focus behave. The
 * free functions are called directly and their results compared. The knob tests go through a
 * KnobControl bound to a model and read the result back from that model; where gestures matter, a
 * HostRecorder on the audio unit lists the events in order. A drag runs from its first dragChanged
 * to dragEnded, and its offsets count from where it began.
 */
#include <cmath>
#include <limits>

#include "EditorRig.hpp"
#include "editor/EditorCards.hpp"
#include "editor/EditorControls.hpp"
#include "editor/EditorLayout.hpp"
#include "editor/ValueFormatting.hpp"

namespace nolve::test {
namespace {

// One row of the table below: a value in the parameter's own unit, such as seconds for a delay
// time, and the exact text it must give.
struct Formatted {
    Parameter parameter;
    float value;
    const char* text;
};

class Formatting : public ::testing::TestWithParam<Formatted> {};

TEST_P(Formatting, ShowsTheParametersOwnForm) {
    EXPECT_EQ(formatParameterValue(GetParam().parameter, GetParam().value), GetParam().text);
}

// Several rows sit where the form changes. 999.9 stays in hertz and rounds to "1000 Hz" while
// 1000.0 gives "1.00 kHz", so the unit is chosen before rounding. A pan of -0.015 still reads as
// the centre but 0.02 reads "2 R", and a signed form keeps its plus at zero, as in "+0 st".
INSTANTIATE_TEST_SUITE_P(
    Table, Formatting,
    ::testing::Values(
        Formatted{Parameter::cutoff, 2600.0f, "2.60 kHz"}, Formatted{Parameter::cutoff, 999.9f, "1000 Hz"},
        Formatted{Parameter::cutoff, 1000.0f, "1.00 kHz"}, Formatted{Parameter::delayTime, 0.375f, "375 ms"},
        Formatted{Parameter::ampAttack, 0.008f, "8 ms"}, Formatted{Parameter::ampRelease, 1.0f, "1.00 s"},
        Formatted{Parameter::osc1Pan, 0.02f, "2 R"}, Formatted{Parameter::osc1Pan, -0.015f, "CENTER"},
        Formatted{Parameter::osc2Pan, -0.5f, "50 L"}, Formatted{Parameter::unisonDetune, 8.0f, "+8 ct"},
        Formatted{Parameter::osc2Fine, 7.0f, "+7 ct"}, Formatted{Parameter::osc3Coarse, -12.0f, "-12 st"},
        Formatted{Parameter::osc1Coarse, 0.0f, "+0 st"}, Formatted{Parameter::filterEnvelope, 2.5f, "+2.5 oct"},
        Formatted{Parameter::mod1Amount, -1.0f, "-100%"}, Formatted{Parameter::resonance, 0.22f, "22%"},
        Formatted{Parameter::sequenceLength, 16.0f, "16"}, Formatted{Parameter::bpm, 120.0f, "120"},
        Formatted{Parameter::lfo1Rate, 0.45f, "0.45 Hz"}, Formatted{Parameter::chorusRate, 1.2f, "1.20 Hz"},
        Formatted{Parameter::motionStep1, -0.5f, "-50%"}));

// Cutoff is logarithmic from 20 Hz over a factor of 1000: 2600 / 20 = 130, so its position is ln
// 130 / ln 1000 = 0.7046, and half way is 20 * sqrt(1000) = 632.46 Hz. Resonance is linear from 0
// to 1, so its position equals its value.
TEST(KnobMapping, LogarithmicAndLinearPositions) {
    EXPECT_NEAR(knobPosition(Parameter::cutoff, 2600.0f), std::log(130.0) / std::log(1000.0), 1e-9);
    EXPECT_NEAR(knobPosition(Parameter::cutoff, 2600.0f), 0.7046, 1e-4);
    EXPECT_NEAR(knobValue(Parameter::cutoff, 0.5), 632.46f, 0.01f);
    EXPECT_EQ(knobValue(Parameter::cutoff, 0.0), 20.0f);
    EXPECT_NEAR(knobPosition(Parameter::resonance, 0.22f), 0.22, 1e-6);
    // Positions are clamped before a value is made; NaN counts as 0.
    EXPECT_EQ(knobValue(Parameter::resonance, 1.7), 1.0f);
    EXPECT_EQ(knobValue(Parameter::resonance, -3.0), 0.0f);
    EXPECT_EQ(knobValue(Parameter::cutoff, std::numeric_limits<double>::quiet_NaN()), 20.0f);
    // Reading the position is not clamped.
    EXPECT_LT(knobPosition(Parameter::cutoff, 10.0f), 1e-12);
}

// A knob on resonance, whose range of 0 to 1 makes a change of position and a change of value the
// same number. Each test starts at 0.5, and the expected values are worked out from that.
class KnobDrag : public AttachedModel {
protected:
    KnobControl knob{model, Parameter::resonance};
    void SetUp() override {
        AttachedModel::SetUp();
        model.setValue(0.5f, Parameter::resonance);
    }
};

// Upwards, 100 points add 0.5 and take 0.5 to 1.0. With the third argument true the same distance
// adds 0.1 and ends at 0.6. Moving 100 points to the right without it also adds 0.1.
TEST_F(KnobDrag, HundredPointsUpAddHalfTheRangeAndShiftAFifthOfThat) {
    // Made after the fixture has written 0.5, so the first event it holds is the drag's touch.
    HostRecorder host(unit);
    knob.dragChanged(0.0, 0.0, false);
    knob.dragChanged(0.0, -100.0, false);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 1.0f);
    knob.dragEnded();
    const auto types = host.eventTypes();
    // Asserted first because front() and back() need a list that is not empty. Touch, one value
    // and release make three.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), ParameterEventType::touch);
    EXPECT_EQ(types.back(), ParameterEventType::release);
    for (std::size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], ParameterEventType::value);

    // The drag before has ended, so the next dragChanged takes the value it finds here as its new
    // origin.
    model.setValue(0.5f, Parameter::resonance);
    knob.dragChanged(0.0, -100.0, true);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 0.6f);
    knob.dragEnded();

    model.setValue(0.5f, Parameter::resonance);
    knob.dragChanged(100.0, 0.0, false);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 0.6f);
    knob.dragEnded();
    EXPECT_FALSE(knob.isDragging());
}

// Offsets are totals, not steps: 20 and then 40 points up give 0.5 + 40 / 200 = 0.7, where adding
// both would give 0.8. 400 points would change the value by 2.0, so it stops at 1 and then at 0,
// still counted from the first 0.5.
TEST_F(KnobDrag, PositionIsRelativeToTheDragStartAndStopsAtTheEnds) {
    knob.dragChanged(0.0, -20.0, false);
    knob.dragChanged(0.0, -40.0, false);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 0.7f);
    knob.dragChanged(0.0, -400.0, false);
    EXPECT_EQ(model.value(Parameter::resonance), 1.0f);
    knob.dragChanged(0.0, 400.0, false);
    EXPECT_EQ(model.value(Parameter::resonance), 0.0f);
    knob.dragEnded();
}

// A reset is a single value event. The dragEnded after it must add nothing, or the host would get
// a release that has no touch before it.
TEST_F(KnobDrag, ResetWritesTheInitValueWithoutGestures) {
    HostRecorder host(unit);
    knob.resetToDefault();
    EXPECT_EQ(model.value(Parameter::resonance), 0.22f);
    EXPECT_EQ(host.eventTypes(), std::vector{ParameterEventType::value});
    knob.dragEnded();  // no drag under way: no gesture end either
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(KnobDrag, AdjustStepsTwoHundredthsOfThePosition) {
    knob.adjust(true);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 0.52f);
    knob.adjust(false);
    knob.adjust(false);
    EXPECT_FLOAT_EQ(model.value(Parameter::resonance), 0.48f);
}

// Knobs over small whole-number ranges: 0.02 of their position rounds back to the same value, so
// an adjust moves one whole step instead, and stops at the range's ends.
class WholeNumberKnob : public AttachedModel, public ::testing::WithParamInterface<Parameter> {};

// Walks the whole range: a step down at the lower end stays there, each step up lands on the next
// whole number, and one more at the upper end changes nothing. Small whole numbers are exact in a
// float, so the values are compared without a tolerance.
TEST_P(WholeNumberKnob, AdjustMovesOneWholeStepWithinTheRange) {
    const Parameter parameter = GetParam();
    const ParameterRange range = parameter.range();
    KnobControl knob{model, parameter};
    model.setValue(range.lower, parameter);
    knob.adjust(false);
    EXPECT_EQ(model.value(parameter), range.lower);
    for (float expected = range.lower + 1.0f; expected <= range.upper; expected += 1.0f) {
        knob.adjust(true);
        EXPECT_EQ(model.value(parameter), expected) << parameter.name();
    }
    knob.adjust(true);
    EXPECT_EQ(model.value(parameter), range.upper);
    knob.adjust(false);
    EXPECT_EQ(model.value(parameter), range.upper - 1.0f);
    // Reads the audio unit's value too, so a step that reached the model alone would fail.
    EXPECT_EQ(unitValue(parameter), range.upper - 1.0f);
}

// The tests are named after the parameters. GoogleTest needs such names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SmallRanges, WholeNumberKnob,
                         ::testing::Values(Parameter::polyphony, Parameter::unisonCount, Parameter::arpOctaves,
                                           Parameter::sequenceLength),
                         [](const ::testing::TestParamInfo<Parameter>& shown) { return std::string(shown.param.name()); });

TEST(AdjustRule, WideWholeRangesKeepTheirOwnStepAndContinuousOnesNeverJump) {
    // bpm (discrete, wide): 0.02 of the position is more than one whole step, so it stays.
    const float bpm = knobAdjustedValue(Parameter::bpm, 120.0f, true);
    EXPECT_GT(bpm, 121.0f);
    EXPECT_EQ(bpm, std::round(bpm));
    // Continuous values at their end stay there rather than stepping by one.
    EXPECT_EQ(knobAdjustedValue(Parameter::resonance, 1.0f, true), 1.0f);
    EXPECT_EQ(sliderAdjustedValue(Parameter::motionStep1, 1.0f, true), 1.0f);
    // Motion steps run from -1 to 1, so 0.02 of the position is 0.02 * 2 = 0.04 of the value.
    EXPECT_FLOAT_EQ(sliderAdjustedValue(Parameter::motionStep1, 0.0f, false), -0.04f);
    // A NaN from the unit starts from the lower end.
    EXPECT_EQ(knobAdjustedValue(Parameter::polyphony, std::numeric_limits<float>::quiet_NaN(), true), 2.0f);
    // Step sliders: the pitch moves by whole semitones, velocity by 0.02.
    EXPECT_EQ(stepSliderAdjustedValue(7.0f, -24.0f, 24.0f, true, true), 8.0f);
    // The fourth argument selects whole steps and the fifth the direction, true for up. At either
    // end of the range the value stays where it is.
    EXPECT_EQ(stepSliderAdjustedValue(24.0f, -24.0f, 24.0f, true, true), 24.0f);
    EXPECT_EQ(stepSliderAdjustedValue(-24.0f, -24.0f, 24.0f, true, false), -24.0f);
    EXPECT_FLOAT_EQ(stepSliderAdjustedValue(0.5f, 0.0f, 1.0f, false, true), 0.52f);
}

TEST(FocusRule, TabStopsKeysAndClicks) {
    for (const ControlKind kind : {ControlKind::knob, ControlKind::slider, ControlKind::choice, ControlKind::toggle,
                                   ControlKind::tab, ControlKind::motionStep, ControlKind::stepButton,
                                   ControlKind::stepToggle, ControlKind::stepSlider}) {
        EXPECT_TRUE(takesFocus(kind)) << controlKindName(kind);
    }
    for (const ControlKind kind : {ControlKind::wave, ControlKind::envelopeShape, ControlKind::text,
                                   ControlKind::symbol, ControlKind::spacer, ControlKind::divider}) {
        EXPECT_FALSE(takesFocus(kind)) << controlKindName(kind);
    }
    // Adjustable controls take the focus on a click as well; buttons only by Tab.
    EXPECT_TRUE(focusesOnClick(ControlKind::knob));
    EXPECT_FALSE(focusesOnClick(ControlKind::toggle));
    EXPECT_EQ(keyCommand(ControlKind::knob, ControlKey::up), KeyCommand::increment);
    EXPECT_EQ(keyCommand(ControlKind::stepSlider, ControlKey::left), KeyCommand::decrement);
    EXPECT_EQ(keyCommand(ControlKind::knob, ControlKey::space), KeyCommand::none);
    EXPECT_EQ(keyCommand(ControlKind::toggle, ControlKey::space), KeyCommand::press);
    EXPECT_EQ(keyCommand(ControlKind::stepButton, ControlKey::enter), KeyCommand::press);
    EXPECT_EQ(keyCommand(ControlKind::toggle, ControlKey::up), KeyCommand::none);
    EXPECT_EQ(keyCommand(ControlKind::choice, ControlKey::down), KeyCommand::open);
    EXPECT_EQ(keyCommand(ControlKind::choice, ControlKey::space), KeyCommand::open);
}

// The dial sweeps three quarters of a circle: the pointer stands at -135 + 270 * position degrees
// and the arc ends at 0.75 * position. At 0 the arc keeps a length of 0.001 instead of vanishing,
// and positions above 1 draw as 1.
TEST(DialGeometry, ArcAndPointerFollowThePosition) {
    EXPECT_EQ(dialGeometry(0.0).arcEnd, 0.001);
    EXPECT_EQ(dialGeometry(0.0).pointerDegrees, -135.0);
    EXPECT_EQ(dialGeometry(0.5).pointerDegrees, 0.0);
    EXPECT_EQ(dialGeometry(1.0).arcEnd, 0.75);
    EXPECT_EQ(dialGeometry(1.0).pointerDegrees, 135.0);
    EXPECT_EQ(dialGeometry(2.0).arcEnd, 0.75);
    // NaN draws a full arc here, while knobValue turns it into the lower end of the range.
    EXPECT_EQ(dialGeometry(std::numeric_limits<double>::quiet_NaN()).arcEnd, 0.75);
}

// The comparison is strict, so exactly 0.5 is off and toggles to 1. Toggling gives a clean 0 or 1
// whatever the value was: 0.51 becomes 0.
TEST(SwitchRule, OnAboveOneHalf) {
    EXPECT_FALSE(switchIsOn(0.5f));
    EXPECT_EQ(switchToggledValue(0.5f), 1.0f);
    EXPECT_TRUE(switchIsOn(0.51f));
    EXPECT_EQ(switchToggledValue(0.51f), 0.0f);
}

// There is one point per unit of width plus the end point, 161 for 160, at y = (0.5 - 0.35 *
// shape) * height. At x = 40 the phase is 0.25: the saw is -0.5, the pulse 0.85, and their even
// blend 0.175, so y is 0.43875 * 57 = 25.01.
TEST(WavePreview, BlendsTheTwoShapes) {
    const auto sawOnly = wavePreviewPoints(0, 1, 0.0f, 160.0, 57.0);
    ASSERT_EQ(sawOnly.size(), 161u);
    EXPECT_DOUBLE_EQ(sawOnly[0].y, (0.5 + 0.35) * 57.0);
    EXPECT_DOUBLE_EQ(sawOnly[160].x, 160.0);
    const auto half = wavePreviewPoints(0, 1, 0.5f, 160.0, 57.0);
    const double b = 40.0 / 160.0;
    EXPECT_NEAR(half[40].y, (0.5 - 0.35 * (2.0 * b - 1.0 + 0.85) / 2.0) * 57.0, 1e-12);
    const auto pulse = wavePreviewPoints(0, 1, 1.0f, 160.0, 57.0);
    EXPECT_NEAR(pulse[10].y, (0.5 - 0.35 * 0.85) * 57.0, 1e-12);
    // Unknown numbers draw as saws; the noise shape is a fixed pattern.
    EXPECT_EQ(waveShape(9, 0.25), waveShape(0, 0.25));
    EXPECT_EQ(waveShape(4, 0.3), waveShape(4, 0.3));
    EXPECT_NEAR(waveShape(3, 0.25), 1.0, 1e-12);
}

// As many columns as fit at the minimum width, with gaps between them, but at least one even when
// the space is narrower than that. 492 holds two columns of 240 with 12 left for the gap.
TEST(AdaptiveGrid, ColumnsAtTheDefaultWidth) {
    const double inside = EditorMetrics::windowWidth - 2.0 * EditorMetrics::contentPadding;
    EXPECT_EQ(adaptiveColumnCount(inside, 240.0), 4);
    EXPECT_EQ(adaptiveColumnCount(inside, 310.0), 3);
    EXPECT_EQ(adaptiveColumnCount(inside, 320.0), 3);
    EXPECT_EQ(adaptiveColumnCount(inside, 330.0), 3);
    EXPECT_EQ(adaptiveColumnCount(240.0, 240.0), 1);
    EXPECT_EQ(adaptiveColumnCount(100.0, 240.0), 1);
    EXPECT_EQ(adaptiveColumnCount(492.0, 240.0), 2);
}

// Raw values are matched by case, so "modulation" finds no section and gives nullopt.
TEST(EditorSections, RawValuesAndTexts) {
    EXPECT_EQ(EditorSections::fromRawValue("MODULATION"), EditorSection::modulation);
    EXPECT_EQ(EditorSections::fromRawValue("modulation"), std::nullopt);
    EXPECT_EQ(EditorSections::title(EditorSection::performance), "Play your way");
    EXPECT_EQ(EditorSections::subtitle(EditorSection::synthesis), "Three sources. Endless possibility.");
    EXPECT_EQ(sectionLayout(EditorSection::synthesis).front().cards.size(), 4u);
}

}  // namespace
}  // namespace nolve::test
