// The command dispatcher: random render commands (kinds, indices, frames and non-finite
// arguments) and ring commands into a processor; the output stays finite and within +-1.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "fuzz/FuzzCheck.hpp"

namespace {

using namespace nolve;

// ConsumeFloatingPoint gives finite values only, so NaN and the infinities can reach a command
// only through the table.
float argument(FuzzedDataProvider& in) {
    static constexpr float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         0.0f,
                                         1.0f,
                                         -1.0f,
                                         1e30f,
                                         -1e30f,
                                         std::numeric_limits<float>::denorm_min(),
                                         127.0f,
                                         16.0f,
                                         0.5f};
    return in.ConsumeBool() ? in.PickValueInArray(specials) : in.ConsumeFloatingPoint<float>();
}

// One branch stays close around small indices, with -2 and -1 below zero; the other takes any
// 32-bit value, negative ones included.
std::int32_t indexOf(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-2, 141) : in.ConsumeIntegral<std::int32_t>();
}

std::int32_t kindOf(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(0, 19) : in.ConsumeIntegral<std::int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static constexpr float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 384000.0f};
    auto processor = SynthProcessor::create(in.PickValueInArray(rates));
    fuzz::check(processor != nullptr, "no processor");

    // Each channel holds 1024 samples, the largest frame count drawn below, so neither render nor
    // the checking loop runs past the end.
    std::vector<float> left(1024), right(1024);
    for (int call = 0; call < 16 && in.remaining_bytes() > 0; ++call) {
        for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
            SynthCommand command =
                SynthCommand::init(kindOf(in), indexOf(in), argument(in), argument(in), argument(in), argument(in));
            // The stamp is drawn independently of the render call's now, so a command may lie
            // before, at or after the time of the block that meets it.
            command.time = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint64_t>();
            synth_bridge_push(processor->bridge(), command);
        }
        // With -1 or 0 frames the checking loop runs no pass, so such a call only has to return.
        const auto frames = in.ConsumeIntegralInRange<std::int64_t>(-1, 1024);
        std::vector<RenderCommand> events(in.ConsumeIntegralInRange<std::size_t>(0, 32));
        for (RenderCommand& event : events) {
            // The near range ends at 1100, past the longest block of 1024, so events can fall
            // behind the block's end; the other branch also gives negative frames.
            event.frame = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int64_t>(0, 1100)
                                           : in.ConsumeIntegral<std::int64_t>();
            event.kind = kindOf(in);
            event.index = indexOf(in);
            event.a = argument(in);
            event.b = argument(in);
            event.c = argument(in);
            event.d = argument(in);
        }
        // Render receives the events in ascending frame order. The stable sort keeps events on one
        // frame as drawn: frames 5, 0, 5 become 0, 5, 5 with the first 5 still ahead of the
        // second.
        std::stable_sort(events.begin(), events.end(),
                         [](const RenderCommand& a, const RenderCommand& b) { return a.frame < b.frame; });
        const std::uint64_t now = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint64_t>();
        processor->render(left.data(), right.data(), frames, now, events);
        for (std::int64_t k = 0; k < frames; ++k) {
            const auto i = static_cast<std::size_t>(k);
            // NaN would fail the bound check too, since its comparison is false; testing
            // finiteness first gives it its own message.
            fuzz::check(std::isfinite(left[i]) && std::isfinite(right[i]), "output not finite");
            fuzz::check(std::abs(left[i]) <= 1.0f && std::abs(right[i]) <= 1.0f, "output beyond +-1");
        }
    }
    return 0;
}
