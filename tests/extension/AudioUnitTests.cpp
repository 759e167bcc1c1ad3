/*
 * Drives the audio unit as a host would and checks what the host sees: parameters, buses,
 * creation, patches and sequence steps. The shared state is a block of float slots that the
 * parameter tree, apply and the step accessors all use, so many tests write by one path and read
 * by another. allocateRenderResources is the turning point. Before it there is no processor and
 * the bus accepts new formats; after it formats are frozen and apply can install wavetable banks
 * in the processor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;
using Layout = HostControlLayout;

// NaN compares unequal to everything, itself included, which the change detection in apply has to
// cope with.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Has the same contents as a new unit, so applying it to one changes nothing.
Patch initPatch() { return Patch(NolveAudioUnit::initPatchName, NolveAudioUnit::initPatchCategory); }

// Each call draws a new random id, so two tables count as different even when their samples match,
// unless a test copies the id across.
Wavetable sineTable(const char* name, float level) {
    Wavetable table;
    table.name = name;
    table.id = Uuid::random();
    for (int f = 0; f < Wavetable::frameCount; ++f) {
        std::vector<float> cycle(Wavetable::cycleSize);
        for (int k = 0; k < Wavetable::cycleSize; ++k) {
            // One full sine over 1024 samples: k = 256 is a quarter turn and gives the peak,
            // level.
            cycle[static_cast<std::size_t>(k)] = level * std::sin(6.2831853f * static_cast<float>(k) / 1024.0f);
        }
        table.frames.push_back(std::move(cycle));
    }
    return table;
}

TEST(AudioUnitTree, FlatTreeOfTheHundredAndFortyParameters) {
    const auto unit = makeUnit();
    const auto tree = unit->parameterTree();
    ASSERT_NE(tree, nullptr);
    const auto& parameters = tree->allParameters();
    // Stops the test on a mismatch, because the loop uses the same index for the tree and for
    // allCases.
    ASSERT_EQ(parameters.size(), 140u);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Parameter p = Parameter::allCases()[i];
        const auto& parameter = *parameters[i];
        // The address is the position in allCases and also the slot number, so reordering the
        // parameters would change which one a host reaches with a given address.
        EXPECT_EQ(parameter.address(), i);
        EXPECT_EQ(parameter.identifier(), p.name());
        EXPECT_EQ(parameter.minValue(), p.range().lower);
        EXPECT_EQ(parameter.maxValue(), p.range().upper);
        EXPECT_EQ(parameter.unit(), ParameterUnit::generic);
        EXPECT_FALSE(parameter.attributes().unitName.has_value());
        EXPECT_EQ(parameter.flags(), parameter_flags::readable | parameter_flags::writable);
        EXPECT_TRUE(parameter.attributes().valueStrings.empty());
        EXPECT_EQ(parameter.value(), p.initValue()) << p.name();
        // Parameter 139 is the exception whose display name differs from its identifier; both are
        // checked after the loop.
        if (i != 139) {
            EXPECT_EQ(parameter.displayName(), p.name());
        }
    }
    const auto& cutoff = *parameters[19];
    EXPECT_EQ(cutoff.identifier(), "cutoff");
    EXPECT_EQ(cutoff.minValue(), 20.0f);
    EXPECT_EQ(cutoff.maxValue(), 20000.0f);
    EXPECT_EQ(cutoff.value(), 2600.0f);
    EXPECT_EQ(parameters[139]->displayName(), "Living Materials");
    EXPECT_EQ(parameters[139]->identifier(), "livingMaterialsVersion");
}

TEST(AudioUnitTree, ValuesLiveInTheControlBlock) {
    const auto unit = makeUnit();
    const auto cutoff = unit->parameterTree()->parameterWithAddress(19);

    // An editor write to the block is what the host reads, before any render call.
    setSlot(*unit, 19, 440.0f);
    EXPECT_EQ(cutoff->value(), 440.0f);

    // A host write lands in the block unclamped and unrounded.
    cutoff->setValue(99999.0f);
    // 99999 is far above the declared maximum of 20000. The range in the tree is information for
    // the host, not a limit applied on writing.
    EXPECT_EQ(slot(*unit, 19), 99999.0f);
    unit->parameterTree()->parameterWithIdentifier("polyphony")->setValue(2.5f);
    EXPECT_EQ(slot(*unit, Parameter::polyphony), 2.5f);
}

TEST(AudioUnitTree, AddressesBeyondThirtyTwoBitsNeverAliasALowSlot) {
    const auto unit = makeUnit();
    // Cut down to 32 bits, this address would become 19, the cutoff. The read would then give 2600
    // and the write would replace it, so 0 and an unchanged slot show that the full address is
    // compared.
    const ParameterAddress high = (ParameterAddress{1} << 32) + 19;
    EXPECT_EQ(unit->parameterValue(high), 0.0f);
    unit->setParameterValue(high, 5.0f);
    EXPECT_EQ(slot(*unit, 19), 2600.0f);
    // Slots past the block read 0 and ignore writes too.
    unit->setParameterValue(600, 1.0f);
    EXPECT_EQ(unit->parameterValue(600), 0.0f);
    EXPECT_EQ(unit->parameterValue(19), 2600.0f);
}

TEST(AudioUnitTree, CallbacksHoldTheUnitWeakly) {
    auto unit = makeUnit();
    const auto tree = unit->parameterTree();
    const std::weak_ptr<NolveAudioUnit> weak = unit;
    // Drops the last owner while the tree lives on. Had the callbacks held a shared pointer, unit
    // and tree would keep each other alive and the weak pointer would not expire.
    unit.reset();
    EXPECT_TRUE(weak.expired());
    const auto cutoff = tree->parameterWithAddress(19);
    // Without a unit, reads fall back to 0 instead of the 2600 the cutoff starts with.
    EXPECT_EQ(cutoff->value(), 0.0f);
    cutoff->setValue(100.0f);  // nothing to write into; must not crash
    EXPECT_EQ(cutoff->value(), 0.0f);
}

TEST(AudioUnitCreation, StartsWithTheInitPatchAndTheFirstFactoryPattern) {
    const auto unit = makeUnit();
    const Patch init = initPatch();
    const ArpPattern& first = FactoryArps::all().front();
    for (int p = 0; p < Parameter::count; ++p) {
        EXPECT_EQ(slot(*unit, static_cast<std::uint32_t>(p)), init.values[static_cast<std::size_t>(p)]);
    }
    for (std::int64_t i = 0; i < 16; ++i) EXPECT_EQ(unit->readSequenceStep(i), init.steps[static_cast<std::size_t>(i)]);
    EXPECT_EQ(slot(*unit, Layout::arpLengthSlot), static_cast<float>(first.length));
    EXPECT_EQ(unit->currentArpPattern(), first);
    EXPECT_FALSE(unit->selectedFactoryPreset().has_value());
    EXPECT_FALSE(unit->currentPreset().has_value());
    // The processor does not exist until render resources are allocated.
    EXPECT_EQ(unit->processor(), nullptr);
    // Unused slots stay 0.
    for (std::uint32_t k : {140u, 159u, 385u, 511u}) EXPECT_EQ(slot(*unit, k), 0.0f);
}

TEST(AudioUnitFactory, ANewUnitOnEveryCallAndErrorsPassedOn) {
    NolveAudioUnitFactory factory;
    auto a = factory.createAudioUnit(nolveComponentDescription);
    auto b = factory.createAudioUnit(nolveComponentDescription);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_NE(a.value(), b.value());
    // The factory keeps none of them.
    EXPECT_EQ(a.value().use_count(), 1);
    ExtensionContext context;
    factory.beginRequest(context);

    // An empty description does not match the unit's own, and the refusal comes back as an error
    // in the result.
    const auto refused = factory.createAudioUnit(ComponentDescription{});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), (PlatformError{platformErrorDomain, platform_error_code::invalidComponentDescription}));
}

TEST(AudioUnitBuses, OneStereoOutputAndNoInput) {
    const auto unit = makeUnit();
    const auto outputs = unit->outputBusses();
    ASSERT_EQ(outputs->count(), 1u);
    EXPECT_EQ(outputs, unit->outputBusses());
    EXPECT_EQ((*outputs)[0], unit->stereoBus());
    EXPECT_EQ(outputs->busType(), BusType::output);
    EXPECT_EQ((*outputs)[0]->format(), AudioFormat::standard(48000.0, 2));

    const auto inputs = unit->inputBusses();
    EXPECT_EQ(inputs->count(), 0u);
    EXPECT_EQ(inputs->busType(), BusType::input);
    // Unlike the output array, which is one lasting object, the empty input array is made anew on
    // each call, so its identity must not be relied on.
    EXPECT_NE(inputs, unit->inputBusses());

    // The pair reads as inputs then outputs: none in, two out.
    EXPECT_EQ(unit->channelCapabilities(), (std::vector<std::int32_t>{0, 2}));
}

TEST(AudioUnitBuses, FormatChanges) {
    const auto unit = makeUnit();
    const auto bus = unit->stereoBus();
    struct Case {
        AudioFormat format;
        bool accepted;
    };
    // The sample rate is free, but the format must have two channels of float32 with the last
    // field false. Each refused case departs from that in a single respect.
    const Case cases[] = {
        {AudioFormat::standard(44100.0, 2), true},
        {AudioFormat::standard(96000.0, 2), true},
        {AudioFormat::standard(48000.0, 1), false},
        {AudioFormat::standard(48000.0, 4), false},
        {AudioFormat{48000.0, 2, CommonFormat::float32, true}, false},
        {AudioFormat{48000.0, 2, CommonFormat::int16, false}, false},
        {AudioFormat{48000.0, 2, CommonFormat::float64, false}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit->shouldChangeToFormat(c.format, *bus), c.accepted) << c.format.channelCount;
        // setFormat returns an error on refusal and nothing on success, hence the negation. The
        // question and the actual change must agree.
        EXPECT_EQ(!bus->setFormat(c.format).has_value(), c.accepted) << c.format.channelCount;
    }
    // 96000 was the last accepted case, so the five refusals after it left the format alone.
    EXPECT_EQ(bus->format(), AudioFormat::standard(96000.0, 2));

    // Another bus object, even with the same format, is not ours.
    auto other = AudioUnitBus::create(AudioFormat::standard(48000.0, 2));
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(unit->shouldChangeToFormat(AudioFormat::standard(48000.0, 2), *other.value()));

    // While allocated, nothing changes.
    ASSERT_FALSE(unit->allocateRenderResources());
    EXPECT_FALSE(unit->shouldChangeToFormat(AudioFormat::standard(44100.0, 2), *bus));
    EXPECT_TRUE(bus->setFormat(AudioFormat::standard(44100.0, 2)).has_value());
    // Releasing the resources lifts the freeze, and the format just refused is accepted again.
    unit->deallocateRenderResources();
    EXPECT_TRUE(unit->shouldChangeToFormat(AudioFormat::standard(44100.0, 2), *bus));
}

// The framework builds a fresh fixture for each test, so each starts with an untouched unit.
// firstArp is the pattern the unit already holds, so passing it to apply leaves the arpeggiator as
// it was.
class AudioUnitApply : public ::testing::Test {
protected:
    std::shared_ptr<NolveAudioUnit> unit = makeUnit();
    const ArpPattern& firstArp = FactoryArps::all().front();
};

TEST_F(AudioUnitApply, TellsTheHostOnlyOfChangedParameters) {
    ObserverRecorder recorder(*unit);
    unit->apply(initPatch(), firstArp);
    EXPECT_TRUE(recorder.changes().empty());

    const Patch& preset = FactoryPresets::all()[0];
    std::vector<ParameterAddress> expected;
    const Patch init = initPatch();
    for (int p = 0; p < Parameter::count; ++p) {
        // Collected in rising address order and compared as a whole list, so apply must report the
        // changes in that order, once each.
        if (preset.values[static_cast<std::size_t>(p)] != init.values[static_cast<std::size_t>(p)]) {
            expected.push_back(static_cast<ParameterAddress>(p));
        }
    }
    // Guards against a preset equal to the init patch, with which the comparison below would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    unit->apply(preset, firstArp);
    EXPECT_EQ(recorder.addresses(), expected);
    for (const ParameterChange& change : recorder.changes()) {
        EXPECT_EQ(change.value, preset.values[change.address]);
    }
    for (int p = 0; p < Parameter::count; ++p) {
        EXPECT_EQ(slot(*unit, static_cast<std::uint32_t>(p)), preset.values[static_cast<std::size_t>(p)]);
    }

    recorder.clear();
    // The block already holds these values, so a second apply reports nothing.
    unit->apply(preset, firstArp);
    EXPECT_TRUE(recorder.changes().empty());
}

TEST_F(AudioUnitApply, ANaNSlotAlwaysCountsAsChanged) {
    ObserverRecorder recorder(*unit);
    setSlot(*unit, 19, nan);
    Patch patch = initPatch();
    unit->apply(patch, firstArp);
    EXPECT_EQ(recorder.addresses(), (std::vector<ParameterAddress>{19}));
    EXPECT_EQ(slot(*unit, 19), 2600.0f);

    // Even when the patch's value is NaN too.
    recorder.clear();
    setSlot(*unit, 20, nan);
    // Slot and patch are now both NaN, yet the slot is reported, since NaN != NaN holds. Slot 19
    // stays silent because it was restored to 2600 above.
    patch.values[20] = nan;
    unit->apply(patch, firstArp);
    EXPECT_EQ(recorder.addresses(), (std::vector<ParameterAddress>{20}));
    EXPECT_TRUE(std::isnan(slot(*unit, 20)));
}

TEST_F(AudioUnitApply, WritesStepsArpStepsAndLength) {
    Patch patch = initPatch();
    patch.steps[15] = SequenceStep{-7, 0.25f, 0.5f, false, 0.75f, 3, 0.125f, true, true, false, -1.5f};
    ArpPattern arp = firstArp;
    arp.length = 5;
    arp.steps[15] = ArpStep{6, 2, 0.5f, 0.25f, false};
    unit->apply(patch, arp);

    // Each sequence step takes seven slots from 160 on, so step 15 starts at 160 + 7 * 15 = 265.
    EXPECT_EQ(slot(*unit, 265), -7.0f);
    EXPECT_EQ(slot(*unit, 266), 0.25f);
    EXPECT_EQ(slot(*unit, 267), 0.5f);
    EXPECT_EQ(slot(*unit, 268), 0.0f);
    EXPECT_EQ(slot(*unit, 269), 0.75f);
    EXPECT_EQ(slot(*unit, 270), 3.0f);
    EXPECT_EQ(slot(*unit, 271), 0.125f);
    // Flags and cutoff offset sit apart from the other fields, two slots a step from 353: 353 + 2
    // * 15 = 383. Tie counts 1 and slide 2, which gives 3.
    EXPECT_EQ(slot(*unit, 383), 3.0f);
    EXPECT_EQ(slot(*unit, 384), -1.5f);
    // Arpeggiator steps take five slots each from 272, so step 15 starts at 272 + 5 * 15 = 347 and
    // the length follows at 352.
    EXPECT_EQ(slot(*unit, 347), 6.0f);
    EXPECT_EQ(slot(*unit, 348), 2.0f);
    EXPECT_EQ(slot(*unit, 349), 0.5f);
    EXPECT_EQ(slot(*unit, 350), 0.25f);
    EXPECT_EQ(slot(*unit, 351), 0.0f);
    EXPECT_EQ(slot(*unit, 352), 5.0f);
    EXPECT_EQ(unit->readSequenceStep(15), patch.steps[15]);
    EXPECT_EQ(unit->currentArpPattern().steps, arp.steps);
}

TEST_F(AudioUnitApply, InstallsAWavetableOnlyWhenItsIdentityChanges) {
    const Wavetable first = sineTable("first", 0.5f);
    Wavetable sameId = sineTable("changed", 0.9f);
    // Same identity, different samples: this separates a comparison by id from one by content.
    sameId.id = first.id;

    // Without a processor only the field changes.
    Patch withTable = initPatch();
    withTable.importedWavetable = first;
    unit->apply(withTable, firstArp);
    EXPECT_EQ(unit->stateWavetable(), first);

    // The processor is made with it; the same id with other samples installs nothing.
    ASSERT_FALSE(unit->allocateRenderResources());
    synth_bridge* bridge = unit->processor()->bridge();
    // A changed bank pointer is the sign that a table was installed.
    void* bank = synth_bridge_get_bank(bridge);
    Patch sameIdPatch = initPatch();
    sameIdPatch.importedWavetable = sameId;
    unit->apply(sameIdPatch, firstArp);
    EXPECT_EQ(synth_bridge_get_bank(bridge), bank);
    // The stored table follows the patch even though the processor keeps its bank, so what is
    // saved can differ from what was installed.
    EXPECT_EQ(unit->stateWavetable(), sameId);

    // Dropping the table installs a bank without it; a new id installs again.
    unit->apply(initPatch(), firstArp);
    void* plain = synth_bridge_get_bank(bridge);
    EXPECT_NE(plain, bank);
    EXPECT_FALSE(unit->stateWavetable().has_value());
    unit->apply(initPatch(), firstArp);
    // Going from no table to no table is no change of identity, so the bank stays.
    EXPECT_EQ(synth_bridge_get_bank(bridge), plain);
    unit->apply(withTable, firstArp);
    EXPECT_NE(synth_bridge_get_bank(bridge), plain);
}

TEST(AudioUnitSteps, SingleStepAccess) {
    const auto unit = makeUnit();
    SequenceStep step{5, 0.6f, 0.3f, true, 0.5f, 2, 0.25f, true, false, true, 1.25f};
    ASSERT_TRUE(unit->writeSequenceStep(step, 3));
    EXPECT_EQ(slot(*unit, 359), 5.0f);  // tie + 4 x accent
    EXPECT_EQ(slot(*unit, 360), 1.25f);
    EXPECT_EQ(slot(*unit, 181), 5.0f);
    EXPECT_EQ(slot(*unit, 184), 1.0f);
    const auto read = unit->readSequenceStep(3);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->tie);
    EXPECT_FALSE(read->slide);
    EXPECT_TRUE(read->accent);
    EXPECT_EQ(*read, step);

    // Out-of-range fields are stored as given; the engine clamps them.
    step.velocity = 3.0f;
    step.note = 40;
    ASSERT_TRUE(unit->writeSequenceStep(step, 0));
    EXPECT_EQ(slot(*unit, 160), 40.0f);
    EXPECT_EQ(slot(*unit, 161), 3.0f);

    // Decoding truncates and reads only the low three flag bits.
    setSlot(*unit, 359, 6.9f);
    // Conversion drops the fraction toward zero, so -6.5 reads as -6, not -7. In the same way 6.9
    // becomes 6, binary 110: tie off, slide and accent on.
    setSlot(*unit, 181, -6.5f);
    EXPECT_EQ(unit->readSequenceStep(3)->note, -6);
    EXPECT_FALSE(unit->readSequenceStep(3)->tie);
    EXPECT_TRUE(unit->readSequenceStep(3)->slide);

    ObserverRecorder recorder(*unit);
    // 16 and -1 lie just outside the valid steps 0 to 15. Both are refused through the return
    // value, with no parameter change reported to observers.
    EXPECT_FALSE(unit->writeSequenceStep(step, 16));
    EXPECT_FALSE(unit->writeSequenceStep(step, -1));
    EXPECT_FALSE(unit->readSequenceStep(16).has_value());
    EXPECT_TRUE(recorder.changes().empty());
}

}  // namespace
}  // namespace nolve
