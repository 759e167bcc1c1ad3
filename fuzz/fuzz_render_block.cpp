// The render block with random host events (MIDI bytes and lengths, sample times, parameter
// events), time stamps, frame counts, buffer layouts and re-allocations. Every call returns one of
// its status codes, and a call that succeeds leaves finite output within +-1 where it says.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"
#include "fuzz/FuzzCheck.hpp"

namespace {

using namespace nolve;

// Fills both the parameter and the MIDI fields whatever the type, so an event of an arbitrary type
// still carries values in each. The base is the stream position the event times are spread around.
RenderEvent randomEvent(FuzzedDataProvider& in, std::int64_t base) {
    RenderEvent event;
    const auto type = in.ConsumeIntegralInRange<int>(0, 5);
    // Types 3, 4 and 5 all become MIDI, so it is drawn more often than either parameter kind; type
    // 2 casts any byte, which need not name a known event type.
    event.eventType = type == 0   ? RenderEventType::parameter
                      : type == 1 ? RenderEventType::parameterRamp
                      : type == 2 ? static_cast<RenderEventType>(in.ConsumeIntegral<std::uint8_t>())
                                  : RenderEventType::midi;
    // Case 0 stays near the block: with base 1000 the time lies from 936 to 5160, so both late
    // events and events past the block occur. Cases 2 and 3 take any 64-bit time.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: event.eventSampleTime = base + in.ConsumeIntegralInRange<std::int64_t>(-64, 4160); break;
    case 1: event.eventSampleTime = eventSampleTimeImmediate; break;
    default: event.eventSampleTime = in.ConsumeIntegral<std::int64_t>(); break;
    }
    event.parameter.parameterAddress =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 145) : in.ConsumeIntegral<std::uint64_t>();
    event.parameter.value = in.ConsumeFloatingPoint<float>();
    event.parameter.rampDurationSampleFrames = in.ConsumeIntegral<std::uint32_t>();
    // The length is drawn apart from the data bytes, so it may be zero or far larger than a MIDI
    // message.
    event.midi.length =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint16_t>(0, 3) : in.ConsumeIntegral<std::uint16_t>();
    for (std::uint8_t& byte : event.midi.data) byte = in.ConsumeIntegral<std::uint8_t>();
    return event;
}

// Returns true only when the frame maximum was accepted and the allocation reported no error. The
// old resources are released first, so a false return leaves the unit unallocated, though maximum
// already holds the new number.
bool allocate(NolveAudioUnit& unit, FuzzedDataProvider& in, std::uint32_t& maximum) {
    unit.deallocateRenderResources();
    maximum = in.ConsumeIntegralInRange<std::uint32_t>(1, 4096);
    // The last two rates lie just outside the 8000 to 384000 span of the others.
    static constexpr double rates[] = {8000.0, 44100.0, 48000.0, 96000.0, 384000.0, 7999.0, 400000.0};
    const double rate = in.ConsumeBool() ? in.PickValueInArray(rates) : in.ConsumeFloatingPoint<double>();
    // A refused rate keeps the bus as it was; the allocation then runs at the earlier rate.
    static_cast<void>(unit.stereoBus()->setFormat(AudioFormat::standard(rate, 2)));
    if (!unit.setMaximumFramesToRender(maximum)) return false;
    return !unit.allocateRenderResources();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    NolveAudioUnitFactory factory;
    auto made = factory.createAudioUnit(nolveComponentDescription);
    fuzz::check(made.ok(), "no unit");
    auto unit = std::dynamic_pointer_cast<NolveAudioUnit>(std::move(made).value());
    std::uint32_t maximum = 0;
    bool allocated = allocate(*unit, in, maximum);
    // The block is fetched once and reused after every later re-allocation and preset change, so
    // it has to follow the unit's present state.
    const RenderBlock render = unit->renderBlock();

    // Frame counts reach at most 4096 + 2 = 4098, so two separate channels fit at offsets 0 and
    // 4100, and an interleaved pair needs 8196 of the 8216 floats.
    std::vector<float> memory(2 * 4100 + 16);
    std::int64_t position = 0;
    for (int call = 0; call < 24 && in.remaining_bytes() > 0; ++call) {
        switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        case 0: allocated = allocate(*unit, in, maximum); break;
        case 1: unit->setCurrentPreset(AudioUnitPreset{in.ConsumeIntegralInRange<std::int64_t>(-1, 300), ""}); break;
        case 2: {
            const auto address = in.ConsumeIntegralInRange<std::uint64_t>(0, 140);
            unit->setParameterValue(address, in.ConsumeFloatingPoint<float>());
            break;
        }
        default: break;
        }

        std::vector<RenderEvent> events(in.ConsumeIntegralInRange<std::size_t>(0, 48));
        for (RenderEvent& event : events) event = randomEvent(in, position);
        const RenderEvent* head = linkRenderEvents(events);

        // A maximum of 512 gives counts from 0 to 514; 0, 513 and 514 must be refused, as the
        // range check after a successful render demands.
        const auto frames = in.ConsumeIntegralInRange<std::uint32_t>(0, maximum + 2);
        const auto layout = in.ConsumeIntegralInRange<int>(0, 6);
        std::array<AudioBuffer, 3> buffers{};
        const std::uint32_t bytes = frames * 4u;
        std::uint32_t count = 2;
        float* base = memory.data();
        // The layouts cover separate and interleaved stereo, each with and without caller memory,
        // then an extra empty buffer, a lone mono buffer, and a first buffer of half the needed
        // size. None of them is required to succeed.
        switch (layout) {
        case 0:
            buffers[0] = {1, bytes, base};
            buffers[1] = {1, bytes, base + 4100};
            break;
        case 1:
            buffers[0] = {1, bytes, nullptr};
            buffers[1] = {1, bytes, nullptr};
            break;
        case 2:
            count = 1;
            buffers[0] = {2, 2 * bytes, base};
            break;
        case 3:
            count = 1;
            buffers[0] = {2, 2 * bytes, nullptr};
            break;
        case 4:
            count = 3;
            buffers[0] = {1, bytes, base};
            buffers[1] = {1, bytes, base + 4100};
            buffers[2] = {1, 0, nullptr};
            break;
        case 5:
            count = 1;
            buffers[0] = {1, bytes, base};
            break;
        default:
            buffers[0] = {1, bytes / 2, base};
            buffers[1] = {1, bytes, base + 4100};
            break;
        }
        // The list points at the buffers array itself, so memory that render puts into a null
        // buffer is visible to the checks below.
        AudioBufferList list{count, buffers.data()};
        const double sampleTime = in.ConsumeBool() ? static_cast<double>(position) : in.ConsumeFloatingPoint<double>();
        const AudioTimeStamp time{sampleTime, 0, in.ConsumeBool() ? audio_time_stamp_flags::sampleTimeValid : 0u};
        AudioUnitRenderActionFlags flags = 0;
        const AudioUnitStatus status = render(&flags, time, frames, 0, list, head);
        fuzz::check(status == audio_unit_status::noError || status == audio_unit_status::uninitialized ||
                        status == audio_unit_status::tooManyFramesToProcess ||
                        status == audio_unit_status::formatNotSupported,
                    "an unknown status");
        if (!allocated) fuzz::check(status == audio_unit_status::uninitialized, "an unallocated unit rendered");
        if (status != audio_unit_status::noError) continue;
        fuzz::check(frames >= 1 && frames <= maximum, "a frame count out of range was rendered");
        // The sample count comes from the byte size after the call: 100 interleaved frames in 800
        // bytes give 200 samples to check.
        for (std::uint32_t b = 0; b < count; ++b) {
            const auto* out = static_cast<const float*>(buffers[b].data);
            fuzz::check(out != nullptr, "a buffer came back without memory");
            const std::uint32_t samples = buffers[b].dataByteSize / 4u;
            for (std::uint32_t k = 0; k < samples; ++k) {
                fuzz::check(std::isfinite(out[k]) && std::abs(out[k]) <= 1.0f, "output not finite or beyond +-1");
            }
        }
        // Only a successful render moves the position on; a refused call leaves the next events
        // and time stamp based on the same place.
        position += frames;
    }
    return 0;
}
