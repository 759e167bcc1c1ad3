/*
 * Checks the plain structures a host hands to a render call: linked events, buffer lists, time
 * stamps and blocks that pair a function with a context pointer. Events and buffers are read in
 * place from arrays the caller owns, so these arrays must outlive the list or view built on them.
 * Empty forms are covered too: no events give a null head, and an empty block gives an error
 * status instead of a call.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/AudioBufferList.hpp"
#include "platform/AudioTimeStamp.hpp"
#include "platform/RenderBlock.hpp"
#include "platform/RenderEvent.hpp"

namespace nolve {
namespace {

TEST(RenderEvents, ImmediateMarkerHasUpperHalfSetAndLowerHalfClear) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(eventSampleTimeImmediate), 0xFFFF'FFFF'0000'0000u);
    // As a signed number the marker is minus 2 to the power 32, below the other times used here.
    EXPECT_EQ(eventSampleTimeImmediate, -4294967296LL);
}

TEST(RenderEvents, HostBuiltListIsWalkedInOrder) {
    const std::uint32_t umpWords[2] = {0x2090'3C64u, 0};
    std::array<RenderEvent, 5> events{
        RenderEvent::parameterEvent(10, 19, 2600.0f),
        RenderEvent::parameterRampEvent(11, 20, 0.5f, 64),
        RenderEvent::midiEvent(12, 0x91, 60, 127),
        RenderEvent::midiEvent(eventSampleTimeImmediate, 0xD0, 33, 0, 2, 3),
        RenderEvent{},
    };
    // This event is filled in by hand; it keeps a pointer to umpWords, and its count of 1 leaves
    // the second word out.
    events[4].eventType = RenderEventType::midiEventList;
    events[4].midiEventList.words = umpWords;
    events[4].midiEventList.wordCount = 1;

    const RenderEvent* head = linkRenderEvents(events);
    std::vector<RenderEventType> types;
    std::vector<std::int64_t> times;
    for (const RenderEvent* e = head; e != nullptr; e = e->next) {
        types.push_back(e->eventType);
        times.push_back(e->eventSampleTime);
    }
    EXPECT_EQ(types, (std::vector<RenderEventType>{RenderEventType::parameter, RenderEventType::parameterRamp,
                                                   RenderEventType::midi, RenderEventType::midi,
                                                   RenderEventType::midiEventList}));
    // Linking keeps array order and does not sort by time: the immediate marker is the smallest
    // value yet stays fourth.
    EXPECT_EQ(times[3], eventSampleTimeImmediate);
    EXPECT_EQ(events[4].next, nullptr);

    EXPECT_EQ(static_cast<int>(RenderEventType::parameter), 1);
    EXPECT_EQ(static_cast<int>(RenderEventType::parameterRamp), 2);
    EXPECT_EQ(static_cast<int>(RenderEventType::midi), 8);
    EXPECT_EQ(events[0].parameter.parameterAddress, 19u);
    EXPECT_EQ(events[0].parameter.value, 2600.0f);
    EXPECT_EQ(events[1].parameter.rampDurationSampleFrames, 64u);
    EXPECT_EQ(events[2].midi.length, 3);
    EXPECT_EQ(events[2].midi.data[0], 0x91);
    EXPECT_EQ(events[2].midi.data[2], 127);
    // The last two arguments of midiEvent set length and cable; events[2] omits them and gets
    // length 3.
    EXPECT_EQ(events[3].midi.length, 2);
    EXPECT_EQ(events[3].midi.cable, 3);

    EXPECT_EQ(linkRenderEvents({}), nullptr);
}

TEST(RenderBuffers, ListsWithNullDataPointersAndNoBuffers) {
    std::array<AudioBuffer, 2> buffers{AudioBuffer{1, 0, nullptr}, AudioBuffer{1, 0, nullptr}};
    AudioBufferList list{2, buffers.data()};
    ASSERT_EQ(list.view().size(), 2u);
    for (const AudioBuffer& b : list.view()) EXPECT_EQ(b.data, nullptr);
    list.view()[1].dataByteSize = 64;  // the view writes through to the host's array
    EXPECT_EQ(buffers[1].dataByteSize, 64u);

    // A count of 3 with no array behind it must give an empty view, not three unreadable buffers.
    const AudioBufferList missing{3, nullptr};
    EXPECT_TRUE(missing.view().empty());

    const AudioTimeStamp invalid{};
    EXPECT_FALSE(invalid.sampleTimeIsValid());
    const AudioTimeStamp valid{256.0, 0, audio_time_stamp_flags::sampleTimeValid};
    EXPECT_TRUE(valid.sampleTimeIsValid());
}

AudioUnitStatus countFrames(void* context, AudioUnitRenderActionFlags* flags, const AudioTimeStamp&,
                            std::uint32_t frameCount, std::int64_t bus, AudioBufferList&, const RenderEvent*,
                            const PullInputBlock*) noexcept {
    *static_cast<std::uint32_t*>(context) += frameCount;
    // flags may be null, as in the second call of the test below.
    if (flags != nullptr) *flags |= render_action_flags::outputIsSilence;
    return bus == 0 ? audio_unit_status::noError : audio_unit_status::formatNotSupported;
}

TEST(RenderBlocks, CallTheirFunctionWithTheirContext) {
    std::uint32_t frames = 0;
    const RenderBlock block{&countFrames, &frames};
    AudioBufferList list;
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(block(&flags, AudioTimeStamp{}, 64, 0, list, nullptr), audio_unit_status::noError);
    // Bus 1 yields the error, yet the frames are counted first: 64 + 32 = 96.
    EXPECT_EQ(block(nullptr, AudioTimeStamp{}, 32, 1, list, nullptr), audio_unit_status::formatNotSupported);
    EXPECT_EQ(frames, 96u);
    EXPECT_EQ(flags, render_action_flags::outputIsSilence);
    EXPECT_EQ(RenderBlock{}(nullptr, AudioTimeStamp{}, 64, 0, list, nullptr), audio_unit_status::uninitialized);

    // The preset -1 shows that an empty block leaves the output untouched when it returns false.
    double tempo = -1.0;
    EXPECT_FALSE(MusicalContextBlock{}.tempo(&tempo));
    EXPECT_EQ(tempo, -1.0);
}

}  // namespace
}  // namespace nolve
