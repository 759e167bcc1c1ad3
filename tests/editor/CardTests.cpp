/*
 * Checks the card descriptions of the editor: parameter values, a card state and sequencer steps
 * go into describeCard, and the rows, labels, options and numbers that come back are compared with
 * fixed expectations. The helpers at the top supply init patch data, change single values and look
 * up controls. A description is a snapshot, so after a value changes the tests describe the card
 * again. The motion drag test works on a live model instead and checks the events a host receives,
 * and the step edit test works on a bare SequenceStep.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "EditorRig.hpp"
#include "editor/EditorCards.hpp"

namespace nolve::test {
namespace {

// Builds the init patch anew on each call and returns its value list, so a test can change its own
// copy without affecting another.
std::vector<float> initValues() {
    return Patch(NolveAudioUnit::initPatchName, NolveAudioUnit::initPatchCategory).values;
}
std::vector<SequenceStep> initSteps() { return Patch::defaultSteps(); }

// Puts the arguments in describeCard's order and fills in what a test leaves out; the default
// steps are made afresh at each call. In the states used below, the first number is the
// oscillator, counted from 1, and the second is the shown tab or selected step, counted from 0. So
// {1, 0} is oscillator 1 and {0, 4} selects step 5.
CardSpec card(CardKind kind, const std::vector<float>& values, CardState state = {},
              const std::vector<SequenceStep>& steps = initSteps()) {
    return describeCard(kind, state, values, steps);
}

// Keeps the card's row order, so comparing whole lists checks order and count as well as names.
std::vector<std::string> rowNames(const CardSpec& spec) {
    std::vector<std::string> out;
    for (const RowSpec& row : spec.rows) out.push_back(row.name);
    return out;
}

// Finds the first row with the given name, which matters where a name repeats, as with the two
// divider rows of the effects card. The result refers into spec, so the card must outlive it: keep
// the card in a variable, or finish with the control inside the same expression. An index past the
// row's last control throws std::out_of_range.
const ControlSpec& control(const CardSpec& spec, const std::string& row, std::size_t index) {
    const auto found =
        std::find_if(spec.rows.begin(), spec.rows.end(), [&](const RowSpec& r) { return r.name == row; });
    EXPECT_NE(found, spec.rows.end()) << row;
    return found->controls.at(index);
}

// An empty label stays in the list as an empty string, so positions here match those in
// row.controls.
std::vector<std::string> labels(const RowSpec& row) {
    std::vector<std::string> out;
    for (const ControlSpec& c : row.controls) out.push_back(c.label);
    return out;
}

// A parameter's raw value is its index in the value list. The number is stored as given, without
// clamping to the parameter's range.
void set(std::vector<float>& values, Parameter p, float v) { values[static_cast<std::size_t>(p.rawValue())] = v; }

TEST(OscillatorCard, AnalogShowsSevenRowsAndWavetableNine) {
    std::vector<float> v = initValues();
    const CardSpec analog = card(CardKind::oscillator, v, {1, 0});
    EXPECT_EQ(analog.title, "OSCILLATOR 01");
    EXPECT_EQ(analog.detail, "MASTER");
    EXPECT_EQ(rowNames(analog),
              (std::vector<std::string>{"mode", "wave", "preview", "morph", "tuning", "width", "pan"}));
    // The mode row sits at index 0, so rows[1] is wave and rows[4] is tuning. Adding or moving a
    // row shifts these indexes.
    EXPECT_EQ(labels(analog.rows[1]), (std::vector<std::string>{"Wave A", "Wave B"}));
    EXPECT_EQ(control(analog, "wave", 0).options, (std::vector<std::string>{"SAW", "PULSE", "TRI", "SINE", "NOISE"}));
    EXPECT_EQ(labels(analog.rows[4]), (std::vector<std::string>{"Level", "Tune", "Fine"}));
    EXPECT_TRUE(analog.rows[4].fullWidth);
    EXPECT_EQ(control(analog, "tuning", 1).parameter, Parameter::osc1Coarse);

    set(v, Parameter::osc1Mode, 1.0f);
    set(v, Parameter::osc1TableB, 4.0f);
    // Wavetable mode drops wave and width and adds table, position, warpMode and warpAmount: 7 - 2
    // + 4 = 9 rows.
    const CardSpec table = card(CardKind::oscillator, v, {1, 0});
    EXPECT_EQ(table.detail, "WAVETABLE");
    EXPECT_EQ(rowNames(table), (std::vector<std::string>{"mode", "table", "position", "warpMode", "warpAmount",
                                                         "preview", "morph", "tuning", "pan"}));
    EXPECT_EQ(control(table, "table", 0).options,
              (std::vector<std::string>{"Classic", "Spectral", "Formant", "Glass", "User"}));
    // osc1TableB was set to 4, which counted from 0 is the fifth option.
    EXPECT_EQ(control(table, "table", 1).value, "User");
    EXPECT_EQ(control(table, "warpMode", 0).options,
              (std::vector<std::string>{"Off", "Bend", "Mirror", "Phase", "Quantize"}));
    EXPECT_EQ(control(table, "mode", 0).value, "On");
}

// The mode switches strictly above one half, so exactly 0.5 still gives the analog rows.
TEST(OscillatorCard, HalfAModeIsAnalogAndTheThirdNeverHasOne) {
    std::vector<float> v = initValues();
    set(v, Parameter::osc2Mode, 0.5f);
    const CardSpec second = card(CardKind::oscillator, v, {2, 0});
    EXPECT_EQ(second.detail, "ANALOG");
    EXPECT_EQ(rowNames(second)[1], "wave");
    EXPECT_EQ(control(second, "pan", 0).parameter, Parameter::osc2Pan);

    set(v, Parameter::osc1Mode, 1.0f);
    set(v, Parameter::osc2Mode, 1.0f);
    // The modes of oscillators 1 and 2 are both on here, yet the third stays analog. Its list is
    // the analog one without the leading mode row, so row indexes are one lower than on the other
    // two.
    const CardSpec third = card(CardKind::oscillator, v, {3, 0});
    EXPECT_EQ(third.title, "OSCILLATOR 03");
    EXPECT_EQ(third.detail, "ANALOG");
    EXPECT_EQ(rowNames(third), (std::vector<std::string>{"wave", "preview", "morph", "tuning", "width", "pan"}));
}

// The preview takes its two wave numbers and blend from the wave and morph parameters even though
// the oscillator is in wavetable mode, where the wave row itself is gone.
TEST(OscillatorCard, PreviewShowsTheMirroredWavesAndMorph) {
    std::vector<float> v = initValues();
    set(v, Parameter::osc1Wave, 0.0f);
    set(v, Parameter::osc1WaveB, 3.0f);
    set(v, Parameter::osc1Morph, 0.25f);
    set(v, Parameter::osc1Mode, 1.0f);
    const CardSpec oscillator = card(CardKind::oscillator, v, {1, 0});
    const ControlSpec& preview = control(oscillator, "preview", 0);
    EXPECT_EQ(preview.waveFirst, 0);
    EXPECT_EQ(preview.waveSecond, 3);
    EXPECT_EQ(preview.blend, 0.25f);
}

TEST(FilterCard, Rows) {
    const CardSpec filter = card(CardKind::filter, initValues());
    EXPECT_EQ(filter.detail, "2\u00D7 OVERSAMPLED");
    EXPECT_EQ(rowNames(filter), (std::vector<std::string>{"model", "response", "knobs", "envelope", "keyTrack"}));
    EXPECT_EQ(control(filter, "model", 0).options.size(), 8u);
    EXPECT_EQ(control(filter, "knobs", 0).size, 46.0);
    EXPECT_EQ(labels(filter.rows[2]), (std::vector<std::string>{"Cutoff", "Resonance", "Drive"}));
    // The response drawing uses wave number 3, which is SINE in the oscillator's option order.
    EXPECT_EQ(control(filter, "response", 0).waveFirst, 3);
    EXPECT_TRUE(control(filter, "response", 0).tintedMint);
}

TEST(EnvelopeCard, TabsChooseTheEnvelope) {
    std::vector<float> v = initValues();
    set(v, Parameter::filterSustain, 0.3f);
    // Tab 1 is the filter envelope: the knobs, the drawn shape and the lit tab must all follow the
    // same index.
    const CardSpec filterTab = card(CardKind::envelope, v, {0, 1});
    const RowSpec& knobs = filterTab.rows[2];
    EXPECT_EQ(knobs.controls[0].parameter, Parameter::filterAttack);
    EXPECT_EQ(knobs.controls[3].parameter, Parameter::filterRelease);
    EXPECT_EQ(control(filterTab, "shape", 0).sustain, 0.3f);
    EXPECT_TRUE(control(filterTab, "tabs", 1).on);
    EXPECT_FALSE(control(filterTab, "tabs", 0).on);
    EXPECT_EQ(labels(filterTab.rows[0]), (std::vector<std::string>{"01 AMP", "02 FILTER", "03 AUX"}));
    EXPECT_EQ(card(CardKind::envelope, v, {0, 2}).rows[2].controls[2].parameter, Parameter::auxSustain);
    // A tab number outside 0 to 2 falls back to the amp envelope, so 7 gives ampAttack.
    EXPECT_EQ(card(CardKind::envelope, v, {0, 7}).rows[2].controls[0].parameter, Parameter::ampAttack);

    // y runs downward in a box 56 high. Sustain 0 puts point 2 on the bottom edge at 56, while the
    // peak at point 1 stays 4 below the top. Sustain 1 puts point 3 at 0, which is above that
    // peak.
    const auto bottom = envelopeShapePoints(0.0f, 100.0, 56.0);
    EXPECT_EQ(bottom[2].y, 56.0);
    EXPECT_EQ(bottom[1].y, 4.0);
    EXPECT_EQ(envelopeShapePoints(1.0f, 100.0, 56.0)[3].y, 0.0);
}

// The two LFOs get opposite sync settings, so a card that read the wrong one would fail. When
// synced, the first rate control is a choice bound to the division; when running free it is a
// knob.
TEST(LfoCard, SyncAndShapeFollowTheShownLfo) {
    std::vector<float> v = initValues();
    set(v, Parameter::lfo1Sync, 0.0f);
    set(v, Parameter::lfo2Sync, 1.0f);
    const CardSpec second = card(CardKind::lfo, v, {0, 1});
    EXPECT_EQ(second.detail, "TEMPO SYNC");
    EXPECT_EQ(control(second, "rate", 0).kind, ControlKind::choice);
    EXPECT_EQ(control(second, "rate", 0).label, "LFO division");
    EXPECT_EQ(control(second, "rate", 0).parameter, Parameter::lfo2Division);
    const CardSpec first = card(CardKind::lfo, v, {0, 0});
    EXPECT_EQ(first.detail, "FREE RUN");
    EXPECT_EQ(control(first, "rate", 0).kind, ControlKind::knob);
    EXPECT_EQ(control(first, "rate", 2).label, "SYNC");
    EXPECT_EQ(labels(first.rows[0])[0], "LFO 01");

    // LFO shapes are numbered differently from the preview's waves, so they are translated: 0
    // becomes 3, 1 becomes 2, and both 2 and 3 are drawn as wave 0.
    for (const auto& [shape, preview] :
         std::vector<std::pair<float, std::int64_t>>{{0.0f, 3}, {1.0f, 2}, {2.0f, 0}, {3.0f, 0}}) {
        set(v, Parameter::lfo1Shape, shape);
        EXPECT_EQ(control(card(CardKind::lfo, v, {0, 0}), "preview", 0).waveFirst, preview) << shape;
    }
}

TEST(EffectsCard, EchoRoomAndChorusRows) {
    const CardSpec effects = card(CardKind::effects, initValues());
    EXPECT_EQ(rowNames(effects), (std::vector<std::string>{"echo", "divider", "room", "divider", "chorus"}));
    // The first divider takes index 1, so room is rows[2]. Its last control is bound to delaySync
    // although it sits beside the room controls.
    EXPECT_EQ(labels(effects.rows[2]), (std::vector<std::string>{"Room", "Size", "SYNC"}));
    EXPECT_EQ(control(effects, "room", 2).parameter, Parameter::delaySync);
    EXPECT_EQ(control(effects, "room", 0).tint, EditorTint::mint);
    EXPECT_EQ(control(effects, "echo", 1).value, "375 ms");
}

TEST(MatrixCard, FourNumberedRoutes) {
    const CardSpec matrix = card(CardKind::matrix, initValues());
    // A fatal check, because the loop and rows[2] below index the vector without bounds checking.
    ASSERT_EQ(matrix.rows.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(matrix.rows[r].controls[0].label, "0" + std::to_string(r + 1));
    // Index 2 is route 3. Within a route, control 0 is the number, 1 the source, 3 the destination
    // and 4 the amount.
    const RowSpec& third = matrix.rows[2];
    EXPECT_EQ(third.controls[1].parameter, Parameter::mod3Source);
    EXPECT_EQ(third.controls[3].parameter, Parameter::mod3Destination);
    EXPECT_EQ(third.controls[4].parameter, Parameter::mod3Amount);
    EXPECT_EQ(third.controls[1].options.size(), 10u);
    EXPECT_EQ(third.controls[3].options.size(), 12u);
    EXPECT_EQ(third.controls[4].maxWidth, 240.0);
}

TEST(MotionCard, StepBarsAndDrag) {
    // The height is 8 + 46 times the size of the value, whatever its sign: -0.5 gives 8 + 23 = 31.
    // Zero still shows a bar of 8 and counts as positive.
    EXPECT_EQ(motionBar(0.0f).height, 8.0f);
    EXPECT_TRUE(motionBar(0.0f).positive);
    EXPECT_EQ(motionBar(1.0f).height, 54.0f);
    EXPECT_EQ(motionBar(-1.0f).height, 54.0f);
    EXPECT_FALSE(motionBar(-1.0f).positive);
    EXPECT_EQ(motionBar(-0.5f).height, 31.0f);

    std::vector<float> v = initValues();
    set(v, Parameter::motionStep3, -0.5f);
    const CardSpec motion = card(CardKind::motion, v);
    const RowSpec& lane = motion.rows[1];
    ASSERT_EQ(lane.controls.size(), 16u);
    EXPECT_TRUE(lane.scrolls);
    // Indexes count from 0 and labels from 1, so controls[2] is step 3, labelled 03.
    EXPECT_EQ(lane.controls[2].parameter, Parameter::motionStep3);
    EXPECT_EQ(lane.controls[2].value, "-50%");
    EXPECT_EQ(lane.controls[2].label, "03");
    EXPECT_EQ(lane.controls[15].accessibilityLabel, "Motion step 16");
    EXPECT_EQ(control(motion, "header", 2).options, (std::vector<std::string>{"1/8", "1/16", "1/32"}));
}

// Adds nothing to the base fixture; it gives these tests their own suite name while reusing its
// model and unit.
class MotionDrag : public AttachedModel {};

TEST_F(MotionDrag, ThirtyEightPointsUpAddOne) {
    MotionStepControl step(model, Parameter::motionStep1);
    model.setValue(0.0f, Parameter::motionStep1);
    // Created after the starting value is written, so that write is not among the recorded events.
    HostRecorder host(unit);
    // Up is negative and 38 points are worth 1, so -19 gives 0 + 19/38 = 0.5. The first move also
    // opens the gesture; there is no separate start call.
    step.dragChanged(-19.0);
    EXPECT_EQ(model.value(Parameter::motionStep1), 0.5f);
    step.dragChanged(-38.0);
    EXPECT_EQ(model.value(Parameter::motionStep1), 1.0f);
    // 100 points would give about 2.6, which is held at 1. The value does not change, yet the move
    // still sends a value event, the third in the list below.
    step.dragChanged(-100.0);
    EXPECT_EQ(model.value(Parameter::motionStep1), 1.0f);
    step.dragEnded();
    const auto types = host.eventTypes();
    EXPECT_EQ(types, (std::vector{ParameterEventType::touch, ParameterEventType::value, ParameterEventType::value,
                                  ParameterEventType::value, ParameterEventType::release}));
    // A new drag starts from the value the last one left: 1 - 38/38 = 0. At 80 points the result
    // would be about -1.1, so it stops at -1.
    step.dragChanged(38.0);
    EXPECT_EQ(model.value(Parameter::motionStep1), 0.0f);
    step.dragChanged(80.0);
    EXPECT_EQ(model.value(Parameter::motionStep1), -1.0f);
    step.dragEnded();
}

TEST(MacroCard, LabelsSwitchAboveOneHalfOfLivingMaterials) {
    std::vector<float> v = initValues();
    set(v, Parameter::livingMaterialsVersion, 1.0f);
    const CardSpec living = card(CardKind::macros, v);
    EXPECT_EQ(living.title, "LIVING MATERIALS");
    EXPECT_EQ(living.detail, "");
    EXPECT_EQ(labels(living.rows[0]), (std::vector<std::string>{"Material", "Attack", "Motion", "Space"}));
    // Both 0 and exactly 0.5 must give the plain card. The title, the detail and the first two
    // labels change with the version; Motion and Space keep theirs.
    for (const float version : {0.0f, 0.5f}) {
        set(v, Parameter::livingMaterialsVersion, version);
        const CardSpec plain = card(CardKind::macros, v);
        EXPECT_EQ(plain.title, "PERFORMANCE MACROS");
        EXPECT_EQ(plain.detail, "CENTER = ORIGINAL SOUND");
        EXPECT_EQ(labels(plain.rows[0]), (std::vector<std::string>{"Brightness", "Edge", "Motion", "Space"}));
        EXPECT_EQ(plain.rows[0].controls[0].parameter, Parameter::macroBrightness);
        EXPECT_EQ(plain.rows[0].controls[0].size, 52.0);
    }
}

TEST(VoiceAndArpCards, Rows) {
    std::vector<float> v = initValues();
    set(v, Parameter::polyphony, 8.0f);
    const CardSpec voice = card(CardKind::voice, v);
    // The detail text stays at 24 voices while polyphony is 8; the chosen number appears in the
    // voice row.
    EXPECT_EQ(voice.detail, "24 VOICES");
    EXPECT_EQ(labels(voice.rows[1]), (std::vector<std::string>{"Unison", "Detune", "Spread"}));
    EXPECT_EQ(control(voice, "voice", 0).value, "8");
    EXPECT_EQ(control(voice, "legato", 0).label, "LEGATO");

    const CardSpec arp = card(CardKind::arp, v);
    EXPECT_EQ(arp.detail, "HOST MIDI");
    EXPECT_EQ(control(arp, "direction", 0).options[2], "Up / Down");
    // The middle control has no label but must keep its place between ARP ON and LATCH.
    EXPECT_EQ(labels(arp.rows[0]), (std::vector<std::string>{"ARP ON", "", "LATCH"}));
    EXPECT_EQ(labels(arp.rows[2]), (std::vector<std::string>{"Octaves", "Gate"}));
}

TEST(SequencerCard, StepStripAndEditor) {
    // The steps get different notes, velocities and gates, so a control that read the wrong step
    // shows up.
    std::vector<SequenceStep> steps = initSteps();
    steps[0].note = 7;
    steps[0].enabled = true;
    steps[0].velocity = 0.8f;
    steps[1].velocity = 0.0f;
    steps[1].enabled = false;
    steps[2].note = -2;
    steps[3].velocity = 1.0f;
    steps[4].note = -5;
    steps[4].gate = 0.4f;
    const CardSpec seq = card(CardKind::sequencer, initValues(), {0, 4}, steps);
    EXPECT_EQ(seq.detail, "16 STEPS \u00B7 ROOT C3");
    const RowSpec& strip = seq.rows[1];
    ASSERT_EQ(strip.controls.size(), 16u);
    EXPECT_EQ(strip.controls[0].label, "01");
    EXPECT_EQ(strip.controls[0].value, "+7");
    EXPECT_TRUE(strip.controls[0].bar.positive);
    // The bar height is 3 + 7 times the velocity: 0.8 gives 8.6, 0 gives 3 and 1 gives 10. The
    // tolerance is there because 0.8f is not exactly 0.8.
    EXPECT_NEAR(strip.controls[0].barHeight, 8.6, 1e-6);
    EXPECT_FALSE(strip.controls[1].bar.positive);
    EXPECT_EQ(strip.controls[1].barHeight, 3.0);
    EXPECT_EQ(strip.controls[3].barHeight, 10.0);
    EXPECT_EQ(strip.controls[4].value, "-5");
    EXPECT_EQ(strip.controls[2].accessibilityLabel, "Step 3, note offset -2");
    // Here on marks the selected step, not an enabled one: step 1 is enabled but not selected, so
    // it is off.
    EXPECT_TRUE(strip.controls[4].on);
    EXPECT_FALSE(strip.controls[0].on);
    const RowSpec& editor = seq.rows[2];
    // The editor row shows the selected step, index 4, so its sliders carry that step's note of -5
    // and gate of 0.4.
    EXPECT_EQ(editor.controls[0].label, "STEP 05");
    EXPECT_EQ(editor.controls[2].sliderValue, -5.0f);
    EXPECT_EQ(editor.controls[4].sliderValue, 0.4f);
    EXPECT_EQ(editor.controls[2].lower, -24.0f);
    EXPECT_EQ(labels(seq.rows[0]), (std::vector<std::string>{"PLAY", "Tempo", "Swing", "Division", "", "Length"}));
    EXPECT_EQ(stepNoteText(0), "+0");
}

TEST(SequencerCard, StepEditsChangeOneField) {
    SequenceStep step;
    step.note = 3;
    step.velocity = 0.7f;
    step.gate = 0.5f;
    step.enabled = true;
    step.probability = 0.4f;
    step.ratchets = 3;
    step.delay = 0.2f;
    step.tie = true;
    step.slide = true;
    step.accent = true;
    step.cutoffLock = 1.5f;
    // Pitch is rounded to the nearest whole note, with halves going away from zero: 6.5 becomes 7
    // and -6.5 becomes -7. NaN becomes 0.
    EXPECT_EQ(stepWithPitch(step, 6.5f).note, 7);
    EXPECT_EQ(stepWithPitch(step, -6.5f).note, -7);
    EXPECT_EQ(stepWithPitch(step, 6.49f).note, 6);
    EXPECT_EQ(stepWithPitch(step, std::numeric_limits<float>::quiet_NaN()).note, 0);
    SequenceStep toggled = stepWithEnabledToggled(step);
    EXPECT_FALSE(toggled.enabled);
    // Putting the edited field back must give a step equal to the original, which shows that the
    // edit left the other compared fields alone.
    toggled.enabled = true;
    EXPECT_EQ(toggled, step);
    SequenceStep velocity = stepWithVelocity(step, 0.2f);
    EXPECT_EQ(velocity.velocity, 0.2f);
    velocity.velocity = step.velocity;
    EXPECT_EQ(velocity, step);
    EXPECT_EQ(stepWithGate(step, 0.9f).gate, 0.9f);
}

// A level change alters numbers inside the same rows, so the structure counts as equal. A mode
// change replaces rows, 7 against 9, so it does not.
TEST(CardStructure, ValueChangesKeepTheStructureAndModeChangesDoNot) {
    std::vector<float> v = initValues();
    const CardSpec before = card(CardKind::oscillator, v, {1, 0});
    set(v, Parameter::osc1Level, 0.1f);
    EXPECT_TRUE(sameStructure(before, card(CardKind::oscillator, v, {1, 0})));
    set(v, Parameter::osc1Mode, 1.0f);
    EXPECT_FALSE(sameStructure(before, card(CardKind::oscillator, v, {1, 0})));
}

}  // namespace
}  // namespace nolve::test
