// Counts allocations (CountingAllocator.hpp) to show that
// the unit's render block neither allocates nor frees while a processor plays, and to make the
// control block's allocation fail on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "SynthCore/base/Uuid.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/bridge/synth_controls.h"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "extension/TestHost.hpp"

#include "CountingAllocator.hpp"

namespace nolve {
namespace {

using namespace testhost;
using Layout = HostControlLayout;

// Everything a render call touches is made before the counting window opens: the unit, its
// buffers, the host's buffers and the event lists.
struct Counted {
    long allocations;
    long deallocations;
};

template <typename F>
Counted countDuring(F&& work) {
    const long a = allocations.load();
    const long d = deallocations.load();
    work();
    return Counted{allocations.load() - a, deallocations.load() - d};
}

TEST(RenderBlockAllocation, TheCountingAllocatorSeesAllocations) {
    const Counted counted = countDuring([] {
        auto* p = new int(3);
        escape(p);
        delete p;
    });
    EXPECT_EQ(counted.allocations, 1);
    EXPECT_EQ(counted.deallocations, 1);
}

TEST(RenderBlockAllocation, APlayingUnitRendersWithoutAllocating) {
    auto unit = makeUnit();
    TempoStub tempo;
    tempo.tempo = 128.0;
    ASSERT_TRUE(unit->setMusicalContextBlock(tempo.block()));
    ASSERT_FALSE(unit->allocateRenderResources());
    unit->setCurrentPreset(AudioUnitPreset{3, ""});
    unit->parameterTree()->parameterWithIdentifier("motionOn")->setValue(1.0f);

    constexpr std::uint32_t frames = 512;
    constexpr int blocks = 200;
    std::vector<Events> events(blocks);
    for (int b = 0; b < blocks; ++b) {
        const std::int64_t start = std::int64_t{b} * frames;
        if (b % 10 == 0) events[b].midi(start + 5, 0x90, static_cast<std::uint8_t>(48 + b % 24), 100);
        if (b % 10 == 7) events[b].midi(start + 300, 0x80, static_cast<std::uint8_t>(48 + (b - 7) % 24), 0);
        if (b % 4 == 1) events[b].parameter(start + 100, Parameter::resonance, 0.1f * static_cast<float>(b % 8));
        events[b].midi(start + 200, 0xB0, 1, static_cast<std::uint8_t>(b % 128));
        events[b].midi(start + 250, 0xE0, 0, static_cast<std::uint8_t>(b % 128));
    }
    std::vector<StereoBuffers> buffers;
    buffers.reserve(blocks);
    for (int b = 0; b < blocks; ++b) buffers.emplace_back(frames, b % 3 != 0);  // some without memory
    std::vector<float> interleaved(2 * frames);
    AudioBuffer one{2, 2 * frames * 4u, interleaved.data()};
    AudioBufferList interleavedList{1, &one};
    const RenderBlock block = unit->renderBlock();
    std::vector<const RenderEvent*> heads;
    for (auto& list : events) heads.push_back(list.head());
    std::vector<AudioBufferList> lists;
    for (auto& b : buffers) lists.push_back(b.list());

    int rendered = 0;
    const Counted counted = countDuring([&] {
        for (int b = 0; b < blocks; ++b) {
            // Edits between calls land in the block, as the editor's and the host's do.
            if (b == 20) setSlot(*unit, Parameter::sequencerOn, 1.0f);
            if (b == 60) setSlot(*unit, Layout::stepSlot(4, Layout::StepField::note), 7.0f);
            if (b == 90) setSlot(*unit, Layout::arpLengthSlot, 5.0f);
            AudioUnitRenderActionFlags flags = 0;
            const AudioTimeStamp time = timeAt(static_cast<double>(b) * frames);
            AudioBufferList& list = b % 5 == 4 ? interleavedList : lists[static_cast<std::size_t>(b)];
            if (block(&flags, time, frames, 0, list, heads[static_cast<std::size_t>(b)]) ==
                audio_unit_status::noError) {
                ++rendered;
            }
        }
    });
    EXPECT_EQ(rendered, blocks);
    // It was playing: the host-owned buffers hold sound.
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        if (b % 3 == 0 || b % 5 == 4) continue;
        for (float v : buffers[static_cast<std::size_t>(b)].left) peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_EQ(counted.allocations, 0);
    EXPECT_EQ(counted.deallocations, 0);

    // The failure paths allocate nothing either.
    const Counted refused = countDuring([&] {
        AudioUnitRenderActionFlags flags = 0;
        AudioBufferList empty{};
        block(&flags, timeAt(0.0), frames, 0, empty, heads[0]);
        block(&flags, timeAt(0.0), frames + 1, 0, lists[1], nullptr);
    });
    EXPECT_EQ(refused.allocations, 0);
}

TEST(RenderBlockAllocation, CreationFailsWhenTheControlBlockCannotBeObtained) {
    failNothrowOfSize = sizeof(synth_controls);
    NolveAudioUnitFactory factory;
    const auto made = factory.createAudioUnit(nolveComponentDescription);
    failNothrowOfSize = 0;
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), (PlatformError{"NolveAudioUnit", -1}));

    // The next one is made as usual.
    EXPECT_TRUE(factory.createAudioUnit(nolveComponentDescription).ok());
}

TEST(RenderBlockAllocation, AllocationFailsWhenTheBridgeCannotBeObtained) {
    auto unit = makeUnit();
    failNothrowOfSize = sizeof(synth_bridge);
    const PlatformStatus status = unit->allocateRenderResources();
    const std::size_t left = failNothrowOfSize.exchange(0);
    EXPECT_EQ(left, 0u);  // the bridge's allocation was the one refused
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (PlatformError{"NolveAudioUnit", -1}));
    EXPECT_FALSE(unit->renderResourcesAllocated());

    // The host may try again, and then the unit renders.
    EXPECT_FALSE(unit->allocateRenderResources());
    EXPECT_TRUE(unit->renderResourcesAllocated());
}

// 500 state restores that each bring another imported wavetable, while render resources are
// allocated and the host renders nothing (stopped), held every bank: 144 MB. The heap now grows by
// a few banks at most, and not at all once the unit is deallocated.
TEST(RenderBlockAllocation, RestoresWithoutRenderingKeepTheHeapWithinAFewBanks) {
    const auto tableState = [](int n) {
        Patch patch = FactoryPresets::all()[0];
        Wavetable table;
        table.name = "Restore " + std::to_string(n);
        table.id = Uuid::random();
        table.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
        for (auto& frame : table.frames) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                frame[i] = std::sin(static_cast<float>(1 + n % 5) * 6.283185f * static_cast<float>(i) / 1024.0f);
            }
        }
        patch.importedWavetable = table;
        StateDictionary state;
        const std::string text = patch.toJsonText();
        state.set("nolve.patch", StateValue::ofData(StateValue::Data(text.begin(), text.end())));
        return state;
    };
    // An imported table's mip levels: 8 frames of 9 levels of 1024 floats.
    constexpr long long bankBytes = 8LL * 9 * 1024 * sizeof(float);

    auto unit = makeUnit();
    ASSERT_FALSE(unit->allocateRenderResources());
    unit->setFullState(tableState(0));  // the first bank with a table, and the state's own copy
    const long long start = liveBytes.load();
    for (int n = 1; n <= 500; ++n) {
        unit->setFullState(tableState(n));
        ASSERT_LE(unit->processor()->retainedWavetableBanks(), 2u) << n;
        ASSERT_LE(liveBytes.load() - start, 3 * bankBytes) << n;
    }
    unit->deallocateRenderResources();
    for (int n = 501; n <= 520; ++n) unit->setFullState(tableState(n));
    EXPECT_LE(liveBytes.load() - start, bankBytes / 2);
    EXPECT_EQ(unit->stateWavetable()->name, "Restore 520");
}

}  // namespace
}  // namespace nolve
