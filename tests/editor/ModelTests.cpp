/*
 * Checks the model as a mirror of the unit: a write is clamped and rounded, published to the
 * editor and sent to the host, while refresh brings the unit's own changes back. Publication
 * counts on the values, the steps and the selected preset tell a call that changed something from
 * one that stayed quiet. The same calls are tried without a unit, with one attached and after it
 * is released, because the mirror has to go on working in each state.
 */
#include <cmath>
#include <limits>

#include "EditorRig.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"

namespace nolve::test {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct ValueWrite {
    Parameter parameter;
    float written;
    float stored;
};

class ModelValueWrite : public AttachedModel, public ::testing::WithParamInterface<ValueWrite> {};

TEST_P(ModelValueWrite, ClampsRoundsStoresAndSends) {
    const ValueWrite write = GetParam();
    // The recorder is registered before the write, so the single change it must hold is the one
    // setValue sends.
    HostRecorder host(unit);
    model.setValue(write.written, write.parameter);
    EXPECT_EQ(model.value(write.parameter), write.stored);
    EXPECT_EQ(unitValue(write.parameter), write.stored);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].address, static_cast<ParameterAddress>(write.parameter.rawValue()));
    EXPECT_EQ(host.changes[0].value, write.stored);
    EXPECT_EQ(host.changes[0].eventType, ParameterEventType::value);
    EXPECT_GT(host.changes[0].hostTime, 0u);
}

// A tie is not settled alike for all parameters: 2.5 is stored as 3 for polyphony but as 2 for
// division, so neither row can be inferred from the other. For cutoff, 30000 is cut to 20000 and
// NaN becomes the finite 20, so NaN reaches neither the mirror nor the host.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelValueWrite,
    ::testing::Values(ValueWrite{Parameter::polyphony, 2.5f, 3.0f}, ValueWrite{Parameter::polyphony, 7.3f, 7.0f},
                      ValueWrite{Parameter::division, 1.5f, 2.0f}, ValueWrite{Parameter::division, 2.5f, 2.0f},
                      ValueWrite{Parameter::osc1Level, 0.5f, 0.5f}, ValueWrite{Parameter::cutoff, nan, 20.0f},
                      ValueWrite{Parameter::cutoff, 30000.0f, 20000.0f}));

TEST(ModelWithoutUnit, StartsAtInitAndWritesOnlyTheMirror) {
    NolvePluginModel model;
    EXPECT_EQ(model.values.get().size(), 140u);
    EXPECT_EQ(model.steps.get().size(), 16u);
    EXPECT_EQ(model.selectedPreset.get(), -1);
    EXPECT_EQ(model.value(Parameter::resonance), Parameter(Parameter::resonance).initValue());
    model.setValue(0.4f, Parameter::resonance);
    EXPECT_EQ(model.value(Parameter::resonance), 0.4f);
    // A new model has published nothing, so this one write brings the count to exactly 1.
    EXPECT_EQ(model.values.publicationCount(), 1u);
    // Nothing to talk to: refresh, preset selection and gestures do nothing.
    model.refresh();
    model.selectPreset(3);
    model.setGesture(Parameter::resonance, true);
    EXPECT_EQ(model.values.publicationCount(), 1u);
    EXPECT_EQ(model.selectedPreset.get(), -1);
}

TEST_F(AttachedModel, GesturesSendTheMirroredValueAsTouchAndRelease) {
    HostRecorder host(unit);
    const auto before = model.values.publicationCount();
    model.setGesture(Parameter::cutoff, true);
    model.setGesture(Parameter::cutoff, false);
    EXPECT_EQ(host.eventTypes(), (std::vector{ParameterEventType::touch, ParameterEventType::release}));
    // The touch carries the value already in the mirror, the 2600 that cutoff holds after
    // attaching, since no write came before it.
    EXPECT_EQ(host.changes[0].value, 2600.0f);
    EXPECT_EQ(model.values.publicationCount(), before);
}

TEST_F(AttachedModel, IntegerBindingTruncatesAndReadsNaNAsZero) {
    // Writing into the mirror directly skips the clamping of setValue, which is how a fraction, a
    // NaN and a huge number can get there. Reading 2.7 gives 2 rather than 3, and 1e30 stops at
    // the largest 64-bit integer, because a plain cast of a float outside that range is undefined.
    model.values.change([](std::vector<float>& v) { v[Parameter::filterType] = 2.7f; });
    EXPECT_EQ(model.intValue(Parameter::filterType), 2);
    model.values.change([](std::vector<float>& v) { v[Parameter::filterType] = nan; });
    EXPECT_EQ(model.intValue(Parameter::filterType), 0);
    model.values.change([](std::vector<float>& v) { v[Parameter::filterType] = 1e30f; });
    EXPECT_EQ(model.intValue(Parameter::filterType), std::numeric_limits<std::int64_t>::max());
    // Integer writes are clamped as float writes are, so 99 ends at the top choice, 7.
    model.setIntValue(Parameter::filterType, 99);
    EXPECT_EQ(model.value(Parameter::filterType), 7.0f);
}

TEST_F(AttachedModel, PresetNamesFallBackWithoutAPreset) {
    EXPECT_EQ(model.presetName(), "Custom sound");
    EXPECT_EQ(model.presetCategory(), "EDITED SOUND");
    model.selectPreset(5);
    EXPECT_EQ(model.selectedPreset.get(), 5);
    EXPECT_EQ(model.presetName(), FactoryPresets::all()[5].name);
    EXPECT_EQ(model.presetCategory(), FactoryPresets::all()[5].category);
    // The mirror followed the applied patch at once.
    EXPECT_EQ(model.values.get(), FactoryPresets::all()[5].values);
}

TEST_F(AttachedModel, StepPresetWrapsBothWays) {
    const auto n = static_cast<std::int64_t>(FactoryPresets::all().size());
    // No preset is selected yet, and the step counts that as index 0: one forward gives 1, not 0.
    // The fresh model below shows the same going back, where 0 - 1 wraps to n - 1; counting from
    // the stored -1 would give n - 2.
    model.stepPreset(1);
    EXPECT_EQ(model.selectedPreset.get(), 1);
    model.selectPreset(n - 1);
    model.stepPreset(1);
    EXPECT_EQ(model.selectedPreset.get(), 0);
    model.stepPreset(-1);
    EXPECT_EQ(model.selectedPreset.get(), n - 1);

    NolvePluginModel fresh;
    const auto other = makeNolveUnit();
    fresh.attach(other);
    fresh.stepPreset(-1);
    EXPECT_EQ(fresh.selectedPreset.get(), n - 1);
}

TEST_F(AttachedModel, PresetIndicesAndDeltasOutsideTheListAreIgnored) {
    const auto n = static_cast<std::int64_t>(FactoryPresets::all().size());
    model.selectPreset(2);
    for (const std::int64_t index : {std::int64_t{-1}, n, std::numeric_limits<std::int64_t>::min()}) {
        model.selectPreset(index);
        EXPECT_EQ(model.selectedPreset.get(), 2);
    }
    // A step wraps by one list length at most. From index 2, a delta of -n - 3 leads to -n - 1,
    // which is still -1 after adding n, so the selection stays; a full modulo would land on n - 1.
    // The largest delta cannot even be added to 2 within 64 bits.
    for (const std::int64_t delta :
         {-n - 3, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        model.stepPreset(delta);
        EXPECT_EQ(model.selectedPreset.get(), 2);
    }
}

TEST_F(AttachedModel, SetStepWritesTheUnitAndIgnoresIndicesOutsideTheSteps) {
    SequenceStep step = model.steps.get()[3];
    step.note = 7;
    step.velocity = 0.8f;
    step.enabled = true;
    model.setStep(step, 3);
    EXPECT_EQ(model.steps.get()[3], step);
    EXPECT_EQ(unit->readSequenceStep(3), step);

    const auto before = model.steps.get();
    const auto publications = model.steps.publicationCount();
    // With 16 steps the valid indices are 0 to 15, so 16 and -1 are the nearest ones outside. They
    // must not publish either.
    model.setStep(step, 16);
    model.setStep(step, -1);
    EXPECT_EQ(model.steps.get(), before);
    EXPECT_EQ(model.steps.publicationCount(), publications);
}

TEST_F(AttachedModel, RefreshPublishesOnlyWhatChanged) {
    // This first refresh brings the mirror level with the unit, so the counts taken after it are a
    // fair baseline.
    model.refresh();
    const auto values = model.values.publicationCount();
    const auto steps = model.steps.publicationCount();
    const auto preset = model.selectedPreset.publicationCount();
    model.refresh();
    EXPECT_EQ(model.values.publicationCount(), values);
    EXPECT_EQ(model.steps.publicationCount(), steps);
    EXPECT_EQ(model.selectedPreset.publicationCount(), preset);

    // The host moves a parameter and a step: the next refresh publishes values and steps once.
    unit->parameterTree()->parameterWithAddress(Parameter::cutoff)->setValue(900.0f);
    SequenceStep step = unit->readSequenceStep(0).value();
    step.note = -5;
    unit->writeSequenceStep(step, 0);
    model.refresh();
    EXPECT_EQ(model.value(Parameter::cutoff), 900.0f);
    EXPECT_EQ(model.steps.get()[0].note, -5);
    EXPECT_EQ(model.values.publicationCount(), values + 1);
    EXPECT_EQ(model.steps.publicationCount(), steps + 1);
    EXPECT_EQ(model.selectedPreset.publicationCount(), preset);
}

TEST_F(AttachedModel, ANaNFromTheUnitIsPublishedOnEveryRefresh) {
    // NaN is unequal to itself, so comparing the mirror with the unit finds a difference each
    // time. The two refreshes after the baseline therefore add two publications, although nothing
    // moved.
    unit->setParameterValue(Parameter::drive, nan);
    model.refresh();
    const auto after = model.values.publicationCount();
    model.refresh();
    model.refresh();
    EXPECT_EQ(model.values.publicationCount(), after + 2);
    EXPECT_TRUE(std::isnan(model.value(Parameter::drive)));
}

TEST_F(AttachedModel, AfterTheUnitIsReleasedOnlyTheMirrorChanges) {
    const auto parameter = unit->parameterTree()->parameterWithAddress(Parameter::resonance);
    // The fixture holds the last owning pointer, so the model must not keep the unit alive: its
    // audioUnit() turns null here. Calls that need the unit then do nothing, while step and value
    // writes still reach the mirror.
    unit.reset();
    EXPECT_EQ(model.audioUnit(), nullptr);
    const auto preset = model.selectedPreset.publicationCount();
    model.refresh();
    model.selectPreset(1);
    model.stepPreset(1);
    EXPECT_EQ(model.selectedPreset.publicationCount(), preset);
    SequenceStep step;
    step.note = 3;
    model.setStep(step, 2);
    EXPECT_EQ(model.steps.get()[2].note, 3);
    model.setValue(0.6f, Parameter::resonance);
    EXPECT_EQ(model.value(Parameter::resonance), 0.6f);
    // The parameter object the model still holds takes the write.
    EXPECT_EQ(parameter->value(), 0.6f);
}

TEST_F(AttachedModel, SubscribersHearEveryPublicationUntilTheyLeave) {
    int heard = 0;
    const int token = model.subscribe([&] { ++heard; });
    model.setValue(0.3f, Parameter::drive);
    model.setStep(SequenceStep{}, 0);
    model.selectPreset(0);
    // The three calls publish at least once each, and selecting a preset may change several
    // mirrored things, so the count has a lower bound and no exact value.
    EXPECT_GE(heard, 3);
    // The callback refers to a local counter, while the model belongs to the fixture and outlives
    // it, so leaving here also keeps the callback from reaching a dead variable.
    model.unsubscribe(token);
    const int before = heard;
    model.setValue(0.4f, Parameter::drive);
    EXPECT_EQ(heard, before);
}

}  // namespace
}  // namespace nolve::test
