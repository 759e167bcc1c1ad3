/*
 * Drives a unit's render block the way a host would and checks the status codes, the audio buffers
 * and the commands that come of it. Control values sit in a block of slots that a render call
 * compares with its own copy, pushing the differences into the processor's ring, where RingTap
 * reads them back. Host events take another path and show up in lastRenderCommands(), with a frame
 * offset inside the buffer. The first call after an allocation sends the whole block, so tests
 * that look for single changes render once beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;
using Layout = HostControlLayout;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t k(CommandKind kind) { return static_cast<std::int32_t>(kind); }

struct KindIndex {
    std::int32_t kind;
    std::int32_t index;
    friend bool operator==(const KindIndex&, const KindIndex&) = default;
};

std::ostream& operator<<(std::ostream& out, const KindIndex& c) {
    return out << "(" << c.kind << ", " << c.index << ")";
}

// Drops the arguments and times, so list comparisons check which commands were sent and in what
// order, and nothing about their values.
std::vector<KindIndex> kindsOf(const std::vector<SynthCommand>& commands) {
    std::vector<KindIndex> out;
    for (const SynthCommand& c : commands) out.push_back({c.kind, c.index});
    return out;
}

// The list a call sends when its copy holds nothing yet: one command of kind 1 per parameter, the
// tempo if a host gives one, five commands for each of 16 steps, then a single closing command.
// With 140 parameters that is 140 + 16 * 5 + 1 = 221, or 222 with the tempo.
std::vector<KindIndex> fullResend(bool withTempo) {
    std::vector<KindIndex> out;
    for (std::int32_t p = 0; p < Parameter::count; ++p) out.push_back({1, p});
    if (withTempo) out.push_back({1, Parameter::bpm});
    for (std::int32_t i = 0; i < 16; ++i) {
        for (std::int32_t kind : {5, 10, 17, 11, 13}) out.push_back({kind, i});
    }
    out.push_back({12, 0});
    return out;
}

// gtest builds a fresh fixture for each test, so each starts with a newly allocated unit whose
// first render call still owes the full resend.
class RenderBlockTest : public ::testing::Test {
protected:
    std::shared_ptr<NolveAudioUnit> unit = makeAllocatedUnit();

    // The tap is made right before the call, so it sees this call's commands and nothing older.
    // The status is checked with EXPECT because gtest's ASSERT macros return without a value and
    // can't be used in a function that returns one.
    std::vector<SynthCommand> pushedBy(std::uint32_t frames = 64, const RenderEvent* events = nullptr) {
        RingTap tap(*unit);
        EXPECT_EQ(render(*unit, frames, events), audio_unit_status::noError);
        return tap.pushed();
    }
};

TEST_F(RenderBlockTest, FirstCallResendsTheWholeBlockInOrder) {
    const std::vector<SynthCommand> first = pushedBy();
    ASSERT_EQ(first.size(), 221u);
    EXPECT_EQ(kindsOf(first), fullResend(false));
    // Arguments carry the slots; times are all 0.
    for (const SynthCommand& c : first) EXPECT_EQ(c.time, 0u);
    EXPECT_EQ(first[19].a, 2600.0f);
    // Steps start at index 140 with five commands each, so step 3 starts at 140 + 15 = 155. Within
    // it, offsets 0 to 4 hold kinds 5, 10, 17, 11 and 13.
    const SynthCommand& step3 = first[140 + 3 * 5];
    EXPECT_EQ(step3.a, slot(*unit, 181));
    EXPECT_EQ(step3.d, slot(*unit, 184));
    const SynthCommand& timing3 = first[140 + 3 * 5 + 1];
    EXPECT_EQ(timing3.a, slot(*unit, 185));
    EXPECT_EQ(timing3.c, slot(*unit, 187));
    EXPECT_EQ(timing3.d, 0.0f);
    const SynthCommand& arp3 = first[140 + 3 * 5 + 3];
    EXPECT_EQ(arp3.a, slot(*unit, 287));
    EXPECT_EQ(arp3.d, slot(*unit, 290));
    EXPECT_EQ(first[140 + 3 * 5 + 4].a, slot(*unit, 291));
    EXPECT_EQ(first.back().a, 8.0f);

    EXPECT_TRUE(pushedBy().empty());
}

TEST(RenderBlockTempo, TheHostTempoFollowsTheParameters) {
    auto unit = makeUnit();
    TempoStub tempo;
    tempo.tempo = 239.5;
    ASSERT_TRUE(unit->setMusicalContextBlock(tempo.block()));
    // A PlatformStatus holds an error or nothing, so false means success here, while
    // setMusicalContextBlock above returns true for success.
    ASSERT_FALSE(unit->allocateRenderResources());

    RingTap tap(*unit);
    ASSERT_EQ(render(*unit, 64), audio_unit_status::noError);
    const auto first = tap.pushed();
    ASSERT_EQ(first.size(), 222u);
    EXPECT_EQ(kindsOf(first), fullResend(true));
    EXPECT_EQ(first[140].a, 239.5f);
    // Neither the block nor the copy learns the host tempo.
    EXPECT_EQ(slot(*unit, Parameter::bpm), Parameter(Parameter::bpm).initValue());

    struct Case {
        double tempo;
        bool answers;
        bool sent;
    };
    // The first case repeats the tempo that the call above already sent and still expects a
    // command, so the tempo goes out on each call with a usable answer, not just on a change. 40
    // and 240 are accepted; 39, 241 and NaN are not, and neither is 120 when the stub answers
    // false.
    const Case cases[] = {{239.5, true, true}, {40.0, true, true},          {240.0, true, true},  {241.0, true, false},
                          {39.0, true, false}, {std::nan(""), true, false}, {120.0, false, false}};
    for (const Case& c : cases) {
        tempo.tempo = c.tempo;
        tempo.answers = c.answers;
        tap.mark();
        ASSERT_EQ(render(*unit, 64), audio_unit_status::noError);
        const auto pushed = tap.pushed();
        if (c.sent) {
            ASSERT_EQ(pushed.size(), 1u) << c.tempo;
            EXPECT_EQ(KindIndex({pushed[0].kind, pushed[0].index}), KindIndex({1, Parameter::bpm}));
            EXPECT_EQ(pushed[0].a, static_cast<float>(c.tempo));
        } else {
            EXPECT_TRUE(pushed.empty()) << c.tempo;
        }
    }
}

TEST_F(RenderBlockTest, OnlyChangedGroupsAreSent) {
    pushedBy();
    struct Case {
        std::uint32_t slot;
        std::vector<KindIndex> expected;
    };
    // Commands are sent per group, not per slot. A changed velocity or delay sends both of the
    // step's commands, kinds 5 and 10; a cutoff lock or articulation flag sends kind 17; an arp
    // field sends 11 and 13.
    const Case cases[] = {
        {19, {{1, 19}}},
        {Layout::stepSlot(3, Layout::StepField::velocity), {{5, 3}, {10, 3}}},
        {Layout::stepSlot(3, Layout::StepField::delay), {{5, 3}, {10, 3}}},
        {Layout::cutoffLockSlot(3), {{17, 3}}},
        {Layout::articulationFlagsSlot(15), {{17, 15}}},
        {Layout::arpStepSlot(4, Layout::ArpField::gate), {{11, 4}, {13, 4}}},
        {Layout::arpStepSlot(4, Layout::ArpField::enabled), {{11, 4}, {13, 4}}},
        {Layout::arpLengthSlot, {{12, 0}}},
        {150, {}},  // unused slot
    };
    for (const Case& c : cases) {
        setSlot(*unit, c.slot, slot(*unit, c.slot) + 0.25f);
        EXPECT_EQ(kindsOf(pushedBy()), c.expected) << "slot " << c.slot;
        EXPECT_TRUE(pushedBy().empty()) << "slot " << c.slot;
    }

    // Several changes in one call go in the fixed order, whatever order they were made in.
    setSlot(*unit, Layout::arpLengthSlot, 3.0f);
    setSlot(*unit, Layout::stepSlot(9, Layout::StepField::note), 2.0f);
    setSlot(*unit, Layout::arpStepSlot(2, Layout::ArpField::octave), 1.0f);
    setSlot(*unit, 100, slot(*unit, 100) + 0.5f);
    unit->parameterTree()->parameterWithAddress(2)->setValue(5.0f);
    // Parameters go first, by index, then the steps by index, and the arp length last. That is why
    // step 2's arp commands come before step 9's note commands, although kind 5 leads kind 11
    // within one step. The edit made through the parameter tree arrives like the direct slot
    // writes.
    EXPECT_EQ(kindsOf(pushedBy()),
              (std::vector<KindIndex>{{1, 2}, {1, 100}, {11, 2}, {13, 2}, {5, 9}, {10, 9}, {12, 0}}));

    // A NaN slot counts as changed on every call; the engine ignores it.
    setSlot(*unit, 20, nan);
    EXPECT_EQ(kindsOf(pushedBy()), (std::vector<KindIndex>{{1, 20}}));
    EXPECT_EQ(kindsOf(pushedBy()), (std::vector<KindIndex>{{1, 20}}));
}

TEST_F(RenderBlockTest, ChangesDroppedByAFullRingAreSentAgain) {
    synth_bridge* bridge = unit->processor()->bridge();
    // Fill the ring with empty commands, which the engine ignores.
    while (synth_bridge_push(bridge, SynthCommand{})) {}
    // The changes are pushed before the processor drains the ring, so at that moment there is no
    // room and the tap sees nothing. The copy must not take over a value that was not pushed, or
    // the change would be lost.
    EXPECT_TRUE(pushedBy().empty());
    // The processor took 512 of the fillers, so there is room again.
    EXPECT_EQ(kindsOf(pushedBy()), fullResend(false));

    while (synth_bridge_push(bridge, SynthCommand{})) {}
    setSlot(*unit, Layout::stepSlot(6, Layout::StepField::gate), 0.3f);
    EXPECT_TRUE(pushedBy().empty());
    EXPECT_EQ(kindsOf(pushedBy()), (std::vector<KindIndex>{{5, 6}, {10, 6}}));
}

TEST_F(RenderBlockTest, EventOffsets) {
    pushedBy();
    struct Case {
        std::int64_t eventTime;
        AudioTimeStamp time;
        std::int64_t frame;
    };
    // The frame is the event time minus the buffer's sample time, held to 0 through 511: 1200 -
    // 1000 gives 200, 900 - 1000 gives 0, and 2000 - 1000 gives 511. 1000 - 1000.5 is half a frame
    // early and lands on 0. The largest int64 has to end up at 511, so the arithmetic must not
    // overflow, and an infinite sample time gives 0.
    const Case cases[] = {
        {900, timeAt(1000.0), 0},     // 100 frames before the buffer
        {2000, timeAt(1000.0), 511},  // 1000 frames after the start of 512
        {1200, timeAt(1000.0), 200},
        {1000, timeAt(1000.5), 0},
        {eventSampleTimeImmediate, timeAt(1000.0), 0},  // immediate
        {1200, timeAt(1000.0, false), 0},               // the time stamp's sample time is not valid
        {std::numeric_limits<std::int64_t>::max(), timeAt(0.0), 511},
        {1200, timeAt(std::numeric_limits<double>::infinity()), 0},
    };
    for (const Case& c : cases) {
        Events events;
        events.midi(c.eventTime, 0x90, 60, 100);
        StereoBuffers buffers(512);
        ASSERT_EQ(render(*unit, 512, buffers.list(), events.head(), c.time), audio_unit_status::noError);
        ASSERT_EQ(unit->lastRenderCommands().size(), 1u);
        EXPECT_EQ(unit->lastRenderCommands()[0].frame, c.frame) << c.eventTime;
    }
}

TEST_F(RenderBlockTest, EventsBecomeRenderCommands) {
    struct Case {
        RenderEvent event;
        bool gives;
        RenderCommand expected;
    };
    const auto midi = [](std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint16_t length = 3) {
        return RenderEvent::midiEvent(0, status, d1, d2, length);
    };
    const auto cmd = [](CommandKind kind, std::int32_t index, float a) {
        return RenderCommand{0, k(kind), index, a, 0, 0, 0};
    };
    // Seven-bit values are divided by 127, and the channel in the low four status bits plays no
    // part, as 0x8F, 0x93 and 0xB5 show. A note-on with velocity 0 becomes a note-off. The pedal
    // switches between 63 and 64. Pitch bend joins two seven-bit halves, low one first, around
    // 8192: 0, 64 gives 64 * 128 = 8192 and so 0, while 127, 127 gives 16383 and so 8191 / 8192.
    // Address 2^32 + 19 would pass for parameter 19 if it were cut to 32 bits.
    const Case cases[] = {
        {midi(0x80, 60, 64), true, cmd(CommandKind::noteOff, 60, 0.0f)},
        {midi(0x8F, 61, 0), true, cmd(CommandKind::noteOff, 61, 0.0f)},
        {midi(0x90, 60, 127), true, cmd(CommandKind::noteOn, 60, 1.0f)},
        {midi(0x93, 60, 64), true, cmd(CommandKind::noteOn, 60, 64.0f / 127.0f)},
        {midi(0x90, 60, 0), true, cmd(CommandKind::noteOff, 60, 0.0f)},
        {midi(0x90, 60, 100, 2), false, {}},
        {midi(0xA0, 62, 127), true, cmd(CommandKind::polyPressure, 62, 1.0f)},
        {midi(0xB0, 1, 127), true, cmd(CommandKind::modWheel, 0, 1.0f)},
        {midi(0xB5, 64, 63), true, cmd(CommandKind::sustainPedal, 0, 0.0f)},
        {midi(0xB0, 64, 64), true, cmd(CommandKind::sustainPedal, 0, 1.0f)},
        {midi(0xB0, 120, 0), true, cmd(CommandKind::allNotesOff, 0, 0.0f)},
        {midi(0xB0, 123, 0), true, cmd(CommandKind::allNotesOff, 0, 0.0f)},
        {midi(0xB0, 7, 100), false, {}},
        {midi(0xB0, 1, 100, 2), false, {}},
        {midi(0xC0, 5, 0), false, {}},
        {midi(0xD0, 127, 0, 2), true, cmd(CommandKind::channelPressure, 0, 1.0f)},
        {midi(0xD0, 127, 0, 1), false, {}},
        {midi(0xE0, 0, 64), true, cmd(CommandKind::pitchBend, 0, 0.0f)},
        {midi(0xE0, 0, 0), true, cmd(CommandKind::pitchBend, 0, -1.0f)},
        {midi(0xE0, 127, 127), true, cmd(CommandKind::pitchBend, 0, 8191.0f / 8192.0f)},
        {midi(0xF8, 0, 0), false, {}},
        {midi(0xFA, 0, 0), false, {}},
        {midi(0x45, 60, 100), false, {}},
        {RenderEvent::parameterEvent(0, 139, 1.0f), true, cmd(CommandKind::setParameter, 139, 1.0f)},
        {RenderEvent::parameterEvent(0, 19, 440.0f), true, cmd(CommandKind::setParameter, 19, 440.0f)},
        {RenderEvent::parameterEvent(0, 140, 1.0f), false, {}},
        {RenderEvent::parameterEvent(0, (std::uint64_t{1} << 32) + 19, 1.0f), false, {}},
        {RenderEvent::parameterRampEvent(0, 19, 440.0f, 64), false, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Events events;
        events.add(c.event);
        ASSERT_EQ(render(*unit, 64, events.head()), audio_unit_status::noError);
        // The first case runs on the unit's first call, yet a single command is expected: the full
        // resend goes through the ring, and lastRenderCommands() holds what the host events gave.
        const auto commands = unit->lastRenderCommands();
        ASSERT_EQ(commands.size(), c.gives ? 1u : 0u) << "case " << i;
        if (!c.gives) continue;
        EXPECT_EQ(commands[0].kind, c.expected.kind) << "case " << i;
        EXPECT_EQ(commands[0].index, c.expected.index) << "case " << i;
        EXPECT_EQ(commands[0].a, c.expected.a) << "case " << i;
        EXPECT_EQ(commands[0].b, 0.0f);
        EXPECT_EQ(commands[0].c, 0.0f);
        EXPECT_EQ(commands[0].d, 0.0f);
    }

    // Host events reach the processor only: the block keeps its value.
    EXPECT_EQ(slot(*unit, 19), 2600.0f);

    // A sysex event in between gives nothing; the list order is kept; at most 1024 are read.
    Events many;
    many.midi(0, 0x90, 60, 100);
    RenderEvent sysEx;
    sysEx.eventType = RenderEventType::midiSysEx;
    many.add(sysEx);
    for (int i = 0; i < 1100; ++i) many.midi(i % 64, 0xB0, 1, static_cast<std::uint8_t>(i % 128));
    ASSERT_EQ(render(*unit, 64, many.head()), audio_unit_status::noError);
    const auto commands = unit->lastRenderCommands();
    // Of the 1102 events the first 1024 are read: the note, the sysex and 1022 controllers. The
    // sysex uses up one of the 1024 but gives no command, which leaves 1023. The last command
    // comes from i = 1021, so its frame is 1021 % 64 = 61.
    ASSERT_EQ(commands.size(), 1023u);
    EXPECT_EQ(commands[0].kind, k(CommandKind::noteOn));
    EXPECT_EQ(commands[1].kind, k(CommandKind::modWheel));
    EXPECT_EQ(commands[1022].frame, 1021 % 64);
}

TEST(RenderBlockStatus, UninitialisedTooManyFramesAndUnsupportedLayouts) {
    auto unit = makeUnit();
    EXPECT_EQ(render(*unit, 64), audio_unit_status::uninitialized);
    ASSERT_FALSE(unit->allocateRenderResources());
    EXPECT_EQ(render(*unit, 512), audio_unit_status::noError);

    RingTap tap(*unit);
    // A pending change, to show that a refused frame count is turned away before control changes
    // are sent. Either of the two calls below would push it otherwise.
    setSlot(*unit, 19, 300.0f);
    EXPECT_EQ(render(*unit, 0), audio_unit_status::tooManyFramesToProcess);
    EXPECT_EQ(render(*unit, 513), audio_unit_status::tooManyFramesToProcess);
    EXPECT_TRUE(tap.pushed().empty());

    // maximumFramesToRender cannot move while allocated.
    EXPECT_FALSE(unit->setMaximumFramesToRender(4096));
    EXPECT_EQ(render(*unit, 4096), audio_unit_status::tooManyFramesToProcess);

    struct BufferLayout {
        std::vector<AudioBuffer> buffers;
        const char* what;
    };
    std::vector<float> memory(4 * 512, 9.0f);
    float* m = memory.data();
    // 512 frames need 512 * 4 = 2048 bytes in a mono buffer and 4096 in an interleaved stereo one,
    // so 2047 and 4095 each miss by one byte. The layouts that render in these tests are two mono
    // buffers or one stereo buffer.
    const BufferLayout refused[] = {
        {{{1, 2048, m}, {1, 2048, m + 512}, {1, 2048, m + 1024}}, "three buffers"},
        {{{1, 2048, m}}, "one mono buffer"},
        {{}, "no buffers"},
        {{{2, 2048, m}, {1, 2048, m + 1024}}, "a two-channel buffer among two"},
        {{{1, 2047, m}, {1, 2048, m + 1024}}, "a buffer one byte short"},
        {{{2, 4095, m}}, "an interleaved buffer one byte short"},
        {{{3, 8192, m}}, "three interleaved channels"},
    };
    for (const BufferLayout& layout : refused) {
        // A copy, because the list points at these records and the unit can write to them. The
        // originals in layout serve for the comparison below.
        std::vector<AudioBuffer> buffers = layout.buffers;
        AudioBufferList list{static_cast<std::uint32_t>(buffers.size()), buffers.empty() ? nullptr : buffers.data()};
        Events events;
        events.midi(0, 0x90, 60, 100);
        tap.mark();
        EXPECT_EQ(render(*unit, 512, list, events.head()), audio_unit_status::formatNotSupported) << layout.what;
        EXPECT_TRUE(unit->lastRenderCommands().empty()) << layout.what;
        for (float v : memory) ASSERT_EQ(v, 9.0f) << layout.what;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            EXPECT_EQ(buffers[i].data, layout.buffers[i].data);
            EXPECT_EQ(buffers[i].dataByteSize, layout.buffers[i].dataByteSize);
        }
    }
    unit->deallocateRenderResources();
    EXPECT_EQ(render(*unit, 64), audio_unit_status::uninitialized);
    EXPECT_EQ(unit->processor(), nullptr);
    EXPECT_EQ(unit->scratchLeft(), nullptr);
}

// Unlike a bad frame count, a bad layout is reported with the control changes already pushed. The
// copy is updated along with them, so the next good call has nothing left to send.
TEST(RenderBlockStatus, RefusedLayoutsStillSendTheControlChanges) {
    auto unit = makeAllocatedUnit();
    RingTap tap(*unit);
    AudioBuffer one{1, 2048, nullptr};
    AudioBufferList list{1, &one};
    EXPECT_EQ(render(*unit, 512, list), audio_unit_status::formatNotSupported);
    EXPECT_EQ(tap.pushed().size(), 221u);
    tap.mark();
    EXPECT_EQ(render(*unit, 512), audio_unit_status::noError);
    EXPECT_TRUE(tap.pushed().empty());
}

TEST(RenderBlockOutput, NullHostBuffersPointAtTheScratchBuffers) {
    auto unit = makeAllocatedUnit();
    StereoBuffers buffers(300, false);
    // With null data pointers the unit supplies its own memory. A byte size of 0 is then no reason
    // to refuse, and it is set to what was rendered: 300 frames * 4 bytes = 1200.
    buffers.buffers[0].dataByteSize = 0;
    ASSERT_EQ(render(*unit, 300, buffers.list()), audio_unit_status::noError);
    EXPECT_EQ(buffers.buffers[0].data, unit->scratchLeft());
    EXPECT_EQ(buffers.buffers[1].data, unit->scratchRight());
    EXPECT_EQ(buffers.buffers[0].dataByteSize, 1200u);
    EXPECT_EQ(buffers.buffers[1].dataByteSize, 1200u);

    // Host memory is used as given, and its byte sizes are set to what was written.
    StereoBuffers own(512);
    own.buffers[0].dataByteSize = 4096;
    ASSERT_EQ(render(*unit, 100, own.list()), audio_unit_status::noError);
    EXPECT_EQ(own.buffers[0].data, own.left.data());
    EXPECT_EQ(own.buffers[0].dataByteSize, 400u);
    EXPECT_EQ(own.left[100], -7.0f);  // past the frames: untouched

    AudioBuffer interleaved{2, 0, nullptr};
    AudioBufferList list{1, &interleaved};
    ASSERT_EQ(render(*unit, 256, list), audio_unit_status::noError);
    EXPECT_EQ(interleaved.data, unit->scratchInterleaved());
    EXPECT_EQ(interleaved.dataByteSize, 2048u);
}

TEST(RenderBlockOutput, InterleavedOutputMatchesTheTwoBuffers) {
    auto planar = makeAllocatedUnit(256);
    auto mixed = makeAllocatedUnit(256);
    // Both units get the same preset and pan and, below, the same notes at the same frames,
    // because their samples are compared for exact equality and not within a tolerance.
    for (auto* unit : {planar.get(), mixed.get()}) {
        unit->setCurrentPreset(AudioUnitPreset{0, ""});
        unit->parameterTree()->parameterWithIdentifier("osc1Pan")->setValue(-0.8f);
    }
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block) {
        Events a;
        Events b;
        if (block == 0) {
            a.midi(10, 0x90, 60, 110).midi(40, 0x90, 67, 90);
            b.midi(10, 0x90, 60, 110).midi(40, 0x90, 67, 90);
        }
        StereoBuffers two(256);
        ASSERT_EQ(render(*planar, 256, two.list(), a.head(), timeAt(256.0 * block)), audio_unit_status::noError);
        std::vector<float> out(512, -9.0f);
        AudioBuffer one{2, 2048, out.data()};
        ASSERT_EQ(render(*mixed, 256, AudioBufferList{1, &one}, b.head(), timeAt(256.0 * block)),
                  audio_unit_status::noError);
        EXPECT_EQ(one.data, out.data());
        EXPECT_EQ(one.dataByteSize, 2048u);
        for (std::size_t f = 0; f < 256; ++f) {
            ASSERT_EQ(out[2 * f], two.left[f]);
            ASSERT_EQ(out[2 * f + 1], two.right[f]);
            peak = std::max(peak, std::abs(two.left[f] - two.right[f]));
        }
    }
    EXPECT_GT(peak, 1e-4f);  // the channels differ, so a swap would show
}

TEST(RenderResources, AllocationSizesTheBuffersAndStartsAFullResend) {
    auto unit = makeUnit();
    ASSERT_TRUE(unit->setMaximumFramesToRender(1024));
    ASSERT_FALSE(unit->allocateRenderResources());
    EXPECT_EQ(render(*unit, 1024), audio_unit_status::noError);
    EXPECT_EQ(render(*unit, 1025), audio_unit_status::tooManyFramesToProcess);

    // A second allocation without a deallocation replaces the first one's processor and copy.
    ASSERT_FALSE(unit->allocateRenderResources());
    // The tap must be made after the second allocation: it keeps a pointer to the ring of the
    // processor it finds, and that processor has just been replaced. The new copy starts out
    // fresh, hence the 221 commands again.
    RingTap tap(*unit);
    EXPECT_EQ(render(*unit, 1024), audio_unit_status::noError);
    EXPECT_EQ(tap.pushed().size(), 221u);

    unit->deallocateRenderResources();
    ASSERT_TRUE(unit->setMaximumFramesToRender(64));
    ASSERT_FALSE(unit->allocateRenderResources());
    EXPECT_EQ(render(*unit, 65), audio_unit_status::tooManyFramesToProcess);
    EXPECT_EQ(unit->processor()->sampleRate(), 48000.0f);
}

TEST(RenderResources, TheEngineRunsAtTheBusRate) {
    auto unit = makeUnit();
    // The format is set before the allocation, which is when the engine is made for the bus's
    // rate.
    ASSERT_FALSE(unit->stereoBus()->setFormat(AudioFormat::standard(96000.0, 2)));
    ASSERT_FALSE(unit->allocateRenderResources());
    EXPECT_EQ(unit->processor()->sampleRate(), 96000.0f);
}

TEST(RenderResources, RatesTheEngineCannotRunAtFailAllocation) {
    // The bus accepts all four rates, and the refusal comes at allocation. The unit must then be
    // left without a processor, so that a later render call reports uninitialized.
    for (double rate : {4000.0, 7999.0, 384001.0, 1e9}) {
        auto unit = makeUnit();
        ASSERT_FALSE(unit->stereoBus()->setFormat(AudioFormat::standard(rate, 2)));
        const PlatformStatus error = unit->allocateRenderResources();
        ASSERT_TRUE(error.has_value()) << rate;
        EXPECT_EQ(*error, (PlatformError{NolveAudioUnit::errorDomain, audio_unit_status::formatNotSupported}));
        EXPECT_FALSE(unit->renderResourcesAllocated());
        EXPECT_EQ(unit->processor(), nullptr);
        EXPECT_EQ(render(*unit, 64), audio_unit_status::uninitialized);
    }
    // An allocation that fails after a good one leaves nothing of the old one behind.
    auto unit = makeAllocatedUnit();
    unit->deallocateRenderResources();
    ASSERT_FALSE(unit->stereoBus()->setFormat(AudioFormat::standard(1e6, 2)));
    EXPECT_TRUE(unit->allocateRenderResources().has_value());
    EXPECT_EQ(render(*unit, 64), audio_unit_status::uninitialized);
}

TEST(RenderBlockSound, NotesPlayAndTheBlockFollowsThePatch) {
    auto unit = makeAllocatedUnit();
    unit->setCurrentPreset(AudioUnitPreset{0, ""});
    Events events;
    events.midi(0, 0x90, 57, 120);
    float peak = 0.0f;
    // 40 blocks of 512 frames are 20480 frames, about 0.43 seconds at 48000 Hz. The note goes in
    // with the first block and gets no note-off, so it is held throughout.
    for (int block = 0; block < 40; ++block) {
        StereoBuffers buffers(512);
        ASSERT_EQ(render(*unit, 512, buffers.list(), block == 0 ? events.head() : nullptr, timeAt(512.0 * block)),
                  audio_unit_status::noError);
        for (float v : buffers.left) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
        }
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 1.0f);
}

}  // namespace
}  // namespace nolve
