/*
 * Drives the audio unit through its preset and state calls and reads the outcome back from its
 * control slots, arpeggio, sequence steps and wavetable. A saved state is a dictionary in which
 * the patch and the arpeggio are separate JSON documents stored as bytes, so small helpers turn
 * text into bytes and back and build a state from a patch alone. The round-trip tests edit one
 * unit, take its full state and give it to a second unit, which then holds only what the documents
 * carried. Others hand a unit broken or out-of-range documents and check whether it refuses them,
 * falls back or holds the values to their limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;
using Layout = HostControlLayout;

constexpr float inf = std::numeric_limits<float>::infinity();
// Used as input only: a NaN is not equal to itself, so the expectations name the finite value that
// it becomes.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::string text(const StateValue::Data& data) { return std::string(data.begin(), data.end()); }
StateValue::Data data(const std::string& s) { return StateValue::Data(s.begin(), s.end()); }

// The value under the key must be of the data kind. One that is present but has no data fails the
// check just as a missing one does, which guards the dereference below.
std::string document(const StateDictionary& state, const char* key) {
    const StateValue* value = state.find(key);
    NOLVE_CHECK(value != nullptr && value->asData() != nullptr, "state document missing");
    return text(*value->asData());
}

// Each call takes a new full state from the unit. The patch is returned as the document holds it,
// without validated(), so a test can see exactly what was written.
Patch savedPatch(const NolveAudioUnit& unit) { return Patch::fromJsonText(document(*unit.fullState(), "nolve.patch")); }

// The state has no arpeggio document, so restoring it also puts the unit back on the first factory
// pattern.
StateDictionary stateWithPatch(const Patch& patch) {
    StateDictionary state;
    state.set("nolve.patch", StateValue::ofData(data(patch.toJsonText())));
    return state;
}

TEST(AudioUnitPresets, TheFactoryListAsTheHostSeesIt) {
    const auto unit = makeUnit();
    const std::vector<AudioUnitPreset> presets = unit->factoryPresets();
    const std::vector<Patch>& patches = FactoryPresets::all();
    // Stops the test on a mismatch, because the loop below indexes both lists with the one size.
    ASSERT_EQ(presets.size(), patches.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].number, static_cast<std::int64_t>(i));
        EXPECT_EQ(presets[i].name, FactorySoundPacks::hostName(patches[i]));
    }
    EXPECT_EQ(presets[0].name, "Velvet architecture");
    // Position 80 is the first pack sound: its pack's name, " · ", its own name.
    const SoundPack& firstPack = FactorySoundPacks::all().front();
    EXPECT_EQ(presets[80].name, firstPack.name + " \u00B7 " + firstPack.sounds.front().preset.patch.name);
}

TEST(AudioUnitPresets, CurrentPresetAppliesTheFactoryPatch) {
    const auto unit = makeUnit();
    const std::int64_t count = static_cast<std::int64_t>(FactoryPresets::all().size());

    ArpPattern arp = FactoryArps::all().front();
    // The first factory pattern has length 8. Changing it to 3 makes the unit's pattern differ
    // from it, so the check after the preset change can tell that the pattern was replaced.
    arp.length = 3;
    unit->apply(Patch(NolveAudioUnit::initPatchName, NolveAudioUnit::initPatchCategory), arp);

    unit->setCurrentPreset(AudioUnitPreset{2, "any name"});
    ASSERT_TRUE(unit->currentPreset().has_value());
    // The name passed in is not kept: the number alone picks the preset, and the unit reports its
    // own name for number 2.
    EXPECT_EQ(*unit->currentPreset(), (AudioUnitPreset{2, unit->factoryPresets()[2].name}));
    const Patch& patch = FactoryPresets::all()[2];
    for (int p = 0; p < Parameter::count; ++p) {
        EXPECT_EQ(slot(*unit, static_cast<std::uint32_t>(p)), patch.values[static_cast<std::size_t>(p)]);
    }
    EXPECT_EQ(unit->currentArpPattern(), FactoryArps::all().front());

    unit->setCurrentPreset(AudioUnitPreset{0, ""});
    EXPECT_EQ(unit->currentPreset()->number, 0);
    EXPECT_EQ(unit->currentPreset()->name, unit->factoryPresets()[0].name);

    // User presets, numbers past the list and no preset at all are ignored.
    const auto before = slotBits(*unit);
    // The host API uses negative numbers for user presets, count is the first number past the
    // list, and 2^40 does not fit in 32 bits.
    for (std::int64_t ignored : {std::int64_t{-1}, count, std::int64_t{1} << 40}) {
        unit->setCurrentPreset(AudioUnitPreset{ignored, "x"});
        EXPECT_EQ(unit->currentPreset()->number, 0);
    }
    unit->setCurrentPreset(std::nullopt);
    EXPECT_EQ(unit->currentPreset()->number, 0);
    EXPECT_EQ(slotBits(*unit), before);

    // Editing leaves the preset current.
    unit->parameterTree()->parameterWithAddress(19)->setValue(300.0f);
    ASSERT_TRUE(unit->writeSequenceStep(SequenceStep{}, 2));
    EXPECT_EQ(unit->currentPreset()->number, 0);
}

TEST(AudioUnitState, ANewUnitSavesTheInitPatchAndEightUp) {
    const auto unit = makeUnit();
    const StateDictionary state = *unit->fullState();
    // The base's own keys stay in the dictionary.
    EXPECT_TRUE(state.contains("type"));
    EXPECT_TRUE(state.contains("manufacturer"));

    const Patch patch = Patch::fromJsonText(document(state, "nolve.patch"));
    // The Living Materials switch is 0, so the document stops after 139 values.
    EXPECT_EQ(patch.values.size(), 139u);
    EXPECT_EQ(patch.validated(), Patch(NolveAudioUnit::initPatchName, NolveAudioUnit::initPatchCategory).validated());
    EXPECT_EQ(patch[Parameter::sequencerOn], 0.0f);
    const ArpPattern arp = ArpPattern::fromJsonText(document(state, "nolve.arp"));
    EXPECT_EQ(arp.id, "nolve.arp.eight-up");
    EXPECT_EQ(arp.length, 8);
    EXPECT_EQ(arp, FactoryArps::all().front());
}

TEST(AudioUnitState, SavedAndRestoredIntoANewUnit) {
    const auto source = makeUnit();
    source->setCurrentPreset(AudioUnitPreset{5, ""});
    ArpPattern arp = FactoryArps::all()[3];
    arp.length = 11;
    source->apply(FactoryPresets::all()[5], arp);
    // The step and the parameter edits come after apply(), so that they lie on top of the patch it
    // loads and the saved state has to carry them.
    ASSERT_TRUE(
        source->writeSequenceStep(SequenceStep{12, 0.5f, 0.4f, true, 0.9f, 2, 0.1f, false, true, true, 0.5f}, 7));
    const auto tree = source->parameterTree();
    tree->parameterWithIdentifier("sequencerOn")->setValue(1.0f);
    tree->parameterWithIdentifier("motionOn")->setValue(1.0f);
    tree->parameterWithAddress(19)->setValue(50000.0f);          // outside the range: comes back clamped
    tree->parameterWithIdentifier("polyphony")->setValue(2.6f);  // discrete: comes back rounded

    const auto target = makeUnit();
    // Gives the target a current preset and a sound of its own, so that losing the preset and
    // taking the source's slots are both visible after the restore.
    target->setCurrentPreset(AudioUnitPreset{1, ""});
    // Made after the preset change, so the recorded changes come from the restore and not from the
    // setup.
    ObserverRecorder recorder(*target);
    target->setFullState(source->fullState());

    EXPECT_FALSE(target->currentPreset().has_value());
    EXPECT_FALSE(recorder.changes().empty());
    for (std::uint32_t k = 0; k < NolveAudioUnit::comparedSlotCount; ++k) {
        if (k >= 140 && k < 160) continue;
        float expected = slot(*source, k);
        // The source saved its sequencer switched on, yet a restored state leaves it off. The
        // motion lane has no such exception and must come back as 1.
        if (k == Parameter::sequencerOn) expected = 0.0f;
        // This is address 19, set to 50000 above and held to the top of its range on the way
        // through the state.
        if (k == Parameter::cutoff) expected = 20000.0f;
        if (k == Parameter::polyphony) expected = 3.0f;
        EXPECT_EQ(slot(*target, k), expected) << "slot " << k;
    }
    // Length and steps are compared rather than the whole pattern, because a restored pattern
    // reads back under the first pattern's names.
    EXPECT_EQ(target->currentArpPattern().length, 11);
    EXPECT_EQ(target->currentArpPattern().steps, arp.steps);
}

TEST(AudioUnitState, MotionLaneRestoresAsSavedOnlyWhenTheDocumentHoldsIt) {
    Patch patch = FactoryPresets::all()[0];
    patch[Parameter::motionOn] = 1.0f;
    patch[Parameter::sequencerOn] = 1.0f;
    const auto unit = makeUnit();
    unit->setFullState(stateWithPatch(patch));
    EXPECT_EQ(slot(*unit, Parameter::motionOn), 1.0f);
    EXPECT_EQ(slot(*unit, Parameter::sequencerOn), 0.0f);

    // Just below one half, so the switch must round to 0 instead of counting as on because it is
    // not zero.
    patch[Parameter::motionOn] = 0.49f;
    unit->setFullState(stateWithPatch(patch));
    EXPECT_EQ(slot(*unit, Parameter::motionOn), 0.0f);

    // The older 73-value format has no motionOn entry: the lane stays off.
    Patch legacy = FactoryPresets::all()[0];
    legacy.values.resize(static_cast<std::size_t>(Parameter::legacyCount));
    unit->apply(patch, FactoryArps::all().front());
    // The lane is switched on by hand first, so the 0 expected below can only come from the
    // restore.
    setSlot(*unit, Parameter::motionOn, 1.0f);
    unit->setFullState(stateWithPatch(legacy));
    EXPECT_EQ(slot(*unit, Parameter::motionOn), 0.0f);
    // Slot 100 lies past the 73 stored values, so it takes the parameter's initial value and not
    // what the unit held before.
    EXPECT_EQ(slot(*unit, 100), Parameter::allCases()[100].initValue());
}

TEST(AudioUnitState, AnUnusableArpeggioFallsBackToEightUp) {
    const auto unit = makeUnit();
    ArpPattern arp = FactoryArps::all()[2];
    // The nearest lengths outside the accepted 1 to 16, one on each side.
    for (std::int64_t length : {std::int64_t{0}, std::int64_t{17}}) {
        ArpPattern custom = arp;
        // A usable length that differs from the fallback's 8, so a unit that merely kept its old
        // pattern would fail the comparison.
        custom.length = 9;
        unit->apply(FactoryPresets::all()[1], custom);
        arp.length = length;
        StateDictionary state = stateWithPatch(FactoryPresets::all()[3]);
        state.set("nolve.arp", StateValue::ofData(data(arp.toJsonText())));
        unit->setFullState(state);
        EXPECT_EQ(unit->currentArpPattern(), FactoryArps::all().front()) << length;
        // Only the arpeggio falls back; the patch in the same state is still applied.
        EXPECT_EQ(slot(*unit, Parameter::cutoff), FactoryPresets::all()[3][Parameter::cutoff]);
    }
    // Missing, of another kind, or not a pattern document.
    for (int variant = 0; variant < 3; ++variant) {
        // The copied length is still 17 from the loop above, so it must be replaced before the
        // pattern is applied.
        ArpPattern custom = arp;
        custom.length = 4;
        unit->apply(FactoryPresets::all()[1], custom);
        StateDictionary state = stateWithPatch(FactoryPresets::all()[3]);
        // Variant 0 leaves the key out. This one stores a good document as text instead of data,
        // and variant 2 stores JSON whose id is a number.
        if (variant == 1) state.set("nolve.arp", StateValue::ofText(FactoryArps::all()[2].toJsonText()));
        if (variant == 2) state.set("nolve.arp", StateValue::ofData(data("{\"id\":1}")));
        unit->setFullState(state);
        EXPECT_EQ(unit->currentArpPattern(), FactoryArps::all().front()) << variant;
    }
    // A valid one is taken as it is (under the first pattern's names when read back).
    StateDictionary state = stateWithPatch(FactoryPresets::all()[3]);
    state.set("nolve.arp", StateValue::ofData(data(FactoryArps::all()[2].toJsonText())));
    unit->setFullState(state);
    EXPECT_EQ(unit->currentArpPattern().steps, FactoryArps::all()[2].steps);
    EXPECT_EQ(unit->currentArpPattern().length, FactoryArps::all()[2].length);
}

TEST(AudioUnitState, RejectedStatesChangeNothing) {
    const auto unit = makeUnit();
    unit->setCurrentPreset(AudioUnitPreset{4, ""});
    Patch withTable = FactoryPresets::all()[4];
    withTable.importedWavetable =
        Wavetable{"kept", std::vector<std::vector<float>>(8, std::vector<float>(1024, 0.5f)), Uuid::random()};
    unit->apply(withTable, FactoryArps::all()[6]);
    // Moves one slot away from the preset's value, so that reloading preset 4 would show up as a
    // change too.
    setSlot(*unit, 19, 1234.0f);
    const auto before = slotBits(*unit);
    // Starts after the setup edits, so its list must still be empty once every rejected state has
    // been tried.
    ObserverRecorder recorder(*unit);

    Patch fifteen = FactoryPresets::all()[0];
    fifteen.steps.pop_back();
    Patch badStep = FactoryPresets::all()[0];
    // Velocity ends at 1, so this single step makes the whole patch unusable.
    badStep.steps[0].velocity = 2.0f;
    const std::string goodArp = FactoryArps::all()[1].toJsonText();

    std::vector<StateDictionary> rejected;
    rejected.emplace_back();  // empty
    {
        StateDictionary s;
        // The JSON is valid and the key is right, but the value is text where data is expected.
        s.set("nolve.patch", StateValue::ofText(FactoryPresets::all()[0].toJsonText()));
        rejected.push_back(s);
    }
    {
        StateDictionary s;
        s.set("nolve.patch", StateValue::ofData(data("not json")));
        // The arpeggio is good here, yet it must not rescue a state whose patch cannot be read.
        s.set("nolve.arp", StateValue::ofData(data(goodArp)));
        rejected.push_back(s);
    }
    {
        StateDictionary s;
        s.set("nolve.patch", StateValue::ofData({}));
        rejected.push_back(s);
    }
    rejected.push_back(stateWithPatch(fifteen));
    rejected.push_back(stateWithPatch(badStep));
    {
        StateDictionary s;
        // 1e39 is well-formed JSON but larger than the largest float, about 3.4e38. The empty step
        // list is short of the sixteen steps as well.
        s.set("nolve.patch",
              StateValue::ofData(data("{\"name\":\"x\",\"category\":\"y\",\"values\":[1e39],\"steps\":[]}")));
        rejected.push_back(s);
    }

    for (std::size_t i = 0; i < rejected.size(); ++i) {
        unit->setFullState(rejected[i]);
        EXPECT_EQ(slotBits(*unit), before) << "state " << i;
        EXPECT_EQ(unit->currentPreset()->number, 4) << "state " << i;
    }
    unit->setFullState(std::nullopt);
    EXPECT_EQ(slotBits(*unit), before);
    EXPECT_TRUE(recorder.changes().empty());
    EXPECT_EQ(unit->stateWavetable(), withTable.importedWavetable);
}

TEST(AudioUnitState, NonFiniteParametersAreSavedAsTheirNormalisedValues) {
    const auto unit = makeUnit();
    const auto tree = unit->parameterTree();
    tree->parameterWithAddress(Parameter::cutoff)->setValue(nan);
    tree->parameterWithAddress(Parameter::resonance)->setValue(inf);
    tree->parameterWithAddress(Parameter::osc1Coarse)->setValue(-inf);
    tree->parameterWithAddress(Parameter::polyphony)->setValue(inf);

    const StateDictionary state = *unit->fullState();
    const Patch saved = Patch::fromJsonText(document(state, "nolve.patch"));
    EXPECT_EQ(saved[Parameter::cutoff], 20.0f);
    EXPECT_EQ(saved[Parameter::resonance], Parameter(Parameter::resonance).range().upper);
    EXPECT_EQ(saved[Parameter::osc1Coarse], -24.0f);
    EXPECT_EQ(saved[Parameter::polyphony], Parameter(Parameter::polyphony).range().upper);

    const auto target = makeUnit();
    target->setFullState(state);
    EXPECT_EQ(slot(*target, Parameter::cutoff), 20.0f);
}

TEST(AudioUnitState, StepsOutsideTheLimitsAreSavedClamped) {
    const auto unit = makeUnit();
    // The unit accepts these steps as they are; the limits are applied when the state is saved.
    // NaN takes the lower limit, so the last field becomes -2, while 40 becomes 24 and a third
    // field of 0 becomes 0.05.
    ASSERT_TRUE(unit->writeSequenceStep(SequenceStep{40, 3.0f, 0.0f, true, -1.0f, 9, 0.9f, true, true, false, nan}, 2));
    ASSERT_TRUE(
        unit->writeSequenceStep(SequenceStep{-30, nan, inf, false, nan, 0, -1.0f, false, false, true, -5.0f}, 9));

    const StateDictionary state = *unit->fullState();
    const Patch saved = savedPatch(*unit);
    EXPECT_EQ(saved.steps[2], (SequenceStep{24, 1.0f, 0.05f, true, 0.0f, 4, 0.5f, true, true, false, -2.0f}));
    EXPECT_EQ(saved.steps[9], (SequenceStep{-24, 0.0f, 1.0f, false, 0.0f, 1, 0.0f, false, false, true, -2.0f}));
    // A step that fails validation makes the unit refuse the entire state, so clamping on save is
    // what keeps such a sound restorable.
    EXPECT_NO_THROW(static_cast<void>(saved.validated()));

    const auto target = makeUnit();
    target->setFullState(state);
    EXPECT_EQ(target->readSequenceStep(2), saved.steps[2]);
    EXPECT_EQ(target->readSequenceStep(9), saved.steps[9]);
}

// One arpeggio slot out of range made the saved pattern fail validation on restore, and the whole
// pattern came back as the factory one; the saved pattern is held to its limits instead.
TEST(AudioUnitState, ArpeggioStepsOutsideTheLimitsAreSavedClamped) {
    using Field = Layout::ArpField;
    // Each case has a step of its own, from 3 to 12, so one wrong field cannot hide another.
    const struct {
        std::int64_t step;
        Field field;
        float slot;
        float expected;  // the field as restored
    } cases[] = {
        {3, Field::gate, 0.04f, 0.05f},    {4, Field::gate, nan, 0.05f},      {5, Field::gate, 1.5f, 1.0f},
        {6, Field::velocity, -0.5f, 0.0f}, {7, Field::velocity, inf, 1.0f},   {8, Field::velocity, nan, 0.0f},
        {9, Field::noteIndex, 9.0f, 7.0f}, {10, Field::noteIndex, -3.0f, 0.0f}, {11, Field::octave, 4.0f, 3.0f},
        {12, Field::octave, -1.0f, 0.0f},
    };
    for (const float length : {0.0f, 40.0f, -2.0f, nan}) {
        const auto unit = makeUnit();
        ArpPattern custom = FactoryArps::all()[2];
        // Makes the pattern differ from the factory one it was copied from, so getting a factory
        // pattern back is noticed.
        custom.steps[0].enabled = !custom.steps[0].enabled;
        unit->apply(FactoryPresets::all()[1], custom);
        setSlot(*unit, Layout::arpLengthSlot, length);
        for (const auto& c : cases) setSlot(*unit, Layout::arpStepSlot(c.step, c.field), c.slot);

        const auto target = makeUnit();
        target->setFullState(unit->fullState());
        const ArpPattern restored = target->currentArpPattern();
        // 40 is held to 16; 0 and -2 rise to 1. NaN also gives 1, since its comparison with 16 is
        // false.
        EXPECT_EQ(restored.length, length > 16.0f ? 16 : 1) << length;
        for (std::int64_t i = 0; i < 16; ++i) {
            // Starts from the applied step and replaces only the field its case names, so the
            // other fields and the steps without a case must come back unchanged.
            ArpStep expected = custom.steps[static_cast<std::size_t>(i)];
            for (const auto& c : cases) {
                if (c.step != i) continue;
                if (c.field == Field::gate) expected.gate = c.expected;
                if (c.field == Field::velocity) expected.velocity = c.expected;
                if (c.field == Field::noteIndex) expected.noteIndex = static_cast<std::int64_t>(c.expected);
                if (c.field == Field::octave) expected.octave = static_cast<std::int64_t>(c.expected);
            }
            EXPECT_EQ(restored.steps[static_cast<std::size_t>(i)], expected) << "step " << i << ", length " << length;
        }
    }
}

TEST(AudioUnitState, TheWavetableTravelsWithTheState) {
    const auto unit = makeUnit();
    Patch patch = FactoryPresets::all()[0];
    Wavetable table;
    table.name = "saved";
    table.id = Uuid::random();
    table.frames.assign(8, std::vector<float>(1024, 0.25f));
    patch.importedWavetable = table;
    unit->setFullState(stateWithPatch(patch));
    EXPECT_EQ(unit->stateWavetable(), table);

    const auto target = makeUnit();
    // A second trip, this time through the document the unit wrote itself and not the one built by
    // the test.
    target->setFullState(unit->fullState());
    ASSERT_TRUE(target->stateWavetable().has_value());
    // The id was random when the table was made, so a match means it was carried along and not
    // generated again on loading.
    EXPECT_EQ(target->stateWavetable()->id, table.id);
    // Allocation makes the engine with it.
    EXPECT_FALSE(target->allocateRenderResources());
}

}  // namespace
}  // namespace nolve
