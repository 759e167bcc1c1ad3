#pragma once
// The host's events for one render call: parameter changes, parameter ramps and MIDI, in a
// singly linked list of plain records ordered by sample time.

#include <cstddef>
#include <cstdint>
#include <span>

namespace nolve {

enum class RenderEventType : std::uint8_t {
    parameter = 1,
    parameterRamp = 2,
    midi = 8,
    midiSysEx = 9,
    midiEventList = 10,
};

// An event due "now", at the first frame of the call, rather than at a sample time.
inline constexpr std::int64_t eventSampleTimeImmediate = -(std::int64_t{1} << 32);

// A parameter event (or ramp: the value is reached after rampDurationSampleFrames frames).
struct ParameterEventData {
    std::uint64_t parameterAddress = 0;
    float value = 0.0f;
    std::uint32_t rampDurationSampleFrames = 0;
};

// One MIDI 1.0 message of up to three bytes; `length` says how many of them are used.
struct MIDIEventData {
    std::uint8_t cable = 0;
    std::uint16_t length = 0;
    std::uint8_t data[3] = {0, 0, 0};
};

// A system-exclusive message in memory the host owns for the call.
struct MIDISysExEventData {
    std::uint8_t cable = 0;
    std::uint32_t length = 0;
    const std::uint8_t* bytes = nullptr;
};

// Universal MIDI packets in memory the host owns for the call.
struct MIDIEventListData {
    std::uint8_t cable = 0;
    std::uint32_t wordCount = 0;
    const std::uint32_t* words = nullptr;
};

// Every event carries the payloads of all kinds; only the one that `eventType` names is
// meaningful. Hosts build these records themselves (often on the stack) and link them through
// `next`; the list and its payload memory belong to the host and live for the call.
struct RenderEvent {
    const RenderEvent* next = nullptr;
    std::int64_t eventSampleTime = 0;
    RenderEventType eventType = RenderEventType::parameter;
    ParameterEventData parameter{};
    MIDIEventData midi{};
    MIDISysExEventData sysEx{};
    MIDIEventListData midiEventList{};

    static constexpr RenderEvent parameterEvent(std::int64_t sampleTime, std::uint64_t address, float value) noexcept {
        RenderEvent event;
        event.eventSampleTime = sampleTime;
        event.eventType = RenderEventType::parameter;
        event.parameter.parameterAddress = address;
        event.parameter.value = value;
        return event;
    }

    static constexpr RenderEvent parameterRampEvent(std::int64_t sampleTime, std::uint64_t address, float value,
                                                    std::uint32_t rampFrames) noexcept {
        RenderEvent event = parameterEvent(sampleTime, address, value);
        event.eventType = RenderEventType::parameterRamp;
        event.parameter.rampDurationSampleFrames = rampFrames;
        return event;
    }

    static constexpr RenderEvent midiEvent(std::int64_t sampleTime, std::uint8_t status, std::uint8_t data1,
                                           std::uint8_t data2, std::uint16_t length = 3,
                                           std::uint8_t cable = 0) noexcept {
        RenderEvent event;
        event.eventSampleTime = sampleTime;
        event.eventType = RenderEventType::midi;
        event.midi.cable = cable;
        event.midi.length = length;
        event.midi.data[0] = status;
        event.midi.data[1] = data1;
        event.midi.data[2] = data2;
        return event;
    }
};

// Links the events in array order (the last one ends the list) and returns the head, or null for
// an empty span. A host convenience; it does not sort.
constexpr const RenderEvent* linkRenderEvents(std::span<RenderEvent> events) noexcept {
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].next = i + 1 < events.size() ? &events[i + 1] : nullptr;
    }
    return events.empty() ? nullptr : &events[0];
}

}  // namespace nolve
