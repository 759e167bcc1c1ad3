// One thread renders a processor whose voices play wavetables while another installs new
// wavetables again and again and pushes commands, as the audio unit's main thread does when
// patches with imported tables arrive. Every rendered sample must be finite, the render thread
// must end on the last bank installed, and ThreadSanitizer must find no race.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "SynthCore/model/Wavetable.hpp"

using namespace nolve;

namespace {

constexpr int installs = 24;
constexpr int64_t block = 256;

// Eight frames of a cycle made of `harmonic` and its neighbour, different for every install.
Wavetable table(int n) {
    Wavetable out;
    out.name = "Install " + std::to_string(n);
    out.id = Uuid::random();
    out.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
    const float harmonic = static_cast<float>(1 + n % 9);
    for (std::size_t f = 0; f < out.frames.size(); ++f) {
        for (std::size_t i = 0; i < out.frames[f].size(); ++i) {
            const float theta = 6.283185f * static_cast<float>(i) / 1024.0f;
            out.frames[f][i] =
                0.7f * std::sin(harmonic * theta) + 0.1f * static_cast<float>(f) * std::sin((harmonic + 1.0f) * theta);
        }
    }
    return out;
}

bool push(SynthProcessor& sp, CommandKind kind, int32_t index, float a) {
    return synth_bridge_push(sp.bridge(), SynthCommand::init(static_cast<int32_t>(kind), index, a));
}

}  // namespace

int main() {
    auto sp = SynthProcessor::create(48000.0f, table(0));
    if (!sp) {
        std::fprintf(stderr, "processor not created\n");
        return 1;
    }
    const std::pair<Parameter, float> setup[] = {
        {Parameter::osc1Mode, 1.0f},  {Parameter::osc1TableA, 4.0f}, {Parameter::osc1TableB, 2.0f},
        {Parameter::osc1Morph, 0.3f}, {Parameter::osc2Mode, 1.0f},   {Parameter::osc2TableA, 4.0f},
        {Parameter::polyphony, 8.0f}, {Parameter::roomMix, 0.3f},    {Parameter::sequencerOn, 1.0f},
    };
    for (const auto& [p, v] : setup) push(*sp, CommandKind::setParameter, p.rawValue(), v);
    for (int note : {48, 55, 60, 67}) push(*sp, CommandKind::noteOn, note, 0.8f);

    std::atomic<bool> installing{true};
    std::atomic<bool> failed{false};
    std::atomic<long> calls{0};

    std::thread render([&] {
        std::vector<float> left(block), right(block);
        const std::vector<RenderCommand> none;
        // Keeps rendering until the installs are over, and some blocks beyond.
        long after = 0;
        while (after < 20) {
            if (!installing.load(std::memory_order_acquire)) ++after;
            sp->render(left.data(), right.data(), block, 0, std::span<const RenderCommand>(none));
            for (int64_t k = 0; k < block; ++k) {
                if (!std::isfinite(left[static_cast<std::size_t>(k)]) ||
                    !std::isfinite(right[static_cast<std::size_t>(k)])) {
                    failed.store(true);
                }
            }
            calls.fetch_add(1, std::memory_order_relaxed);
        }
    });

    for (int n = 1; n <= installs; ++n) {
        // Every fourth install carries no table: the bank falls back to the factory tables.
        sp->installWavetable(n % 4 == 0 ? std::nullopt : std::optional<Wavetable>(table(n)));
        push(*sp, CommandKind::setParameter, Parameter::osc1Position, static_cast<float>(n % 8) / 7.0f);
        push(*sp, CommandKind::noteOn, 40 + n, 0.7f);
    }
    installing.store(false, std::memory_order_release);
    render.join();

    const auto* bank = static_cast<const WavetableBank*>(synth_bridge_get_bank(sp->bridge()));
    const bool lastHasImport = installs % 4 != 0;
    if (bank == nullptr || bank->hasImportedTable() != lastHasImport) {
        std::fprintf(stderr, "the last bank installed is not the one published\n");
        return 1;
    }
    if (failed.load()) {
        std::fprintf(stderr, "a rendered sample was not finite\n");
        return 1;
    }
    if (synth_telemetry_voices(sp->bridge()) == 0 || calls.load() < 20) {
        std::fprintf(stderr, "nothing was played\n");
        return 1;
    }
    // The render thread has read the last bank, so the next install frees every older one.
    sp->installWavetable(std::nullopt);
    if (sp->retainedWavetableBanks() != 2) {
        std::fprintf(stderr, "%zu banks retained after the render thread moved on\n", sp->retainedWavetableBanks());
        return 1;
    }
    std::printf("%d installs during %ld render calls\n", installs, calls.load());
    return 0;
}
