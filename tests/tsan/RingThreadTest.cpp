// Drives the bridge from two threads the way a producer on another thread would: every
// command must arrive exactly once and in order, and ThreadSanitizer must find no race on
// the ring, the bank handle, the telemetry or the control block.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/bridge/synth_controls.h"

using namespace nolve;

namespace {

constexpr uint32_t commandCount = 2'000'000;

struct FakeBank {
    uint32_t generation;
    float samples[16];
};

SynthCommand numbered(uint32_t n) {
    SynthCommand c = SynthCommand::init(static_cast<int32_t>(1 + n % 18), static_cast<int32_t>(n),
                                        static_cast<float>(n % 4096), static_cast<float>(n % 7), -1.0f, 0.5f);
    c.time = n;
    return c;
}

bool same(const SynthCommand& x, const SynthCommand& y) {
    return x.kind == y.kind && x.index == y.index && x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d &&
           x.time == y.time;
}

}  // namespace

int main() {
    synth_bridge* bridge = synth_bridge_create();
    synth_controls* controls = synth_controls_create();
    if (bridge == nullptr || controls == nullptr) {
        std::fprintf(stderr, "allocation failed\n");
        return 1;
    }

    static FakeBank banks[4];
    std::atomic<bool> failed{false};
    std::atomic<bool> consumerDone{false};

    // Producer: commands, plus the non-real-time writes the audio unit and bank builder make.
    std::thread producer([&] {
        for (uint32_t n = 0; n < commandCount; ++n) {
            while (!synth_bridge_push(bridge, numbered(n))) std::this_thread::yield();
            if (n % 100'000 == 0) {
                // Four banks, each built completely before it is published and never touched again,
                // as installWavetable keeps replaced banks alive.
                if (n / 100'000 < 4) {
                    FakeBank& bank = banks[n / 100'000];
                    bank.generation = n / 100'000;
                    for (float& s : bank.samples) s = static_cast<float>(bank.generation);
                    synth_bridge_set_bank(bridge, &bank);
                }
            }
            synth_controls_set(controls, n % 512, static_cast<float>(n));
        }
    });

    // Consumer: the render thread.
    std::thread consumer([&] {
        SynthCommand out{};
        uint32_t expected = 0;
        while (expected < commandCount) {
            if (!synth_bridge_pop(bridge, &out)) {
                std::this_thread::yield();
                continue;
            }
            if (!same(out, numbered(expected))) {
                std::fprintf(stderr, "command %u arrived as index %d time %llu\n", expected, out.index,
                             static_cast<unsigned long long>(out.time));
                failed = true;
                break;
            }
            ++expected;
            if (expected % 1024 == 0) {
                if (const auto* bank = static_cast<const FakeBank*>(synth_bridge_get_bank(bridge))) {
                    for (const float s : bank->samples) {
                        if (s != static_cast<float>(bank->generation)) {
                            std::fprintf(stderr, "bank seen half built\n");
                            failed = true;
                        }
                    }
                }
                synth_telemetry_write(bridge, static_cast<int32_t>(expected % 16), 3, 0.5f, 0.25f);
                (void)synth_controls_get(controls, expected % 512);
            }
        }
        SynthCommand extra{};
        if (synth_bridge_pop(bridge, &extra)) {
            std::fprintf(stderr, "a command arrived twice or from nowhere\n");
            failed = true;
        }
        consumerDone = true;
    });

    // A reader of telemetry on a third thread, as a host application would be.
    std::thread observer([&] {
        while (!consumerDone) {
            const int32_t step = synth_telemetry_step(bridge);
            if (step < -1 || step > 15) failed = true;
            (void)synth_telemetry_voices(bridge);
            (void)synth_telemetry_left(bridge);
            (void)synth_telemetry_right(bridge);
            std::this_thread::yield();
        }
    });

    producer.join();
    consumer.join();
    observer.join();

    const bool ok = !failed && bridge->read_index.load() == commandCount && bridge->write_index.load() == commandCount;
    synth_controls_destroy(controls);
    synth_bridge_destroy(bridge);
    if (!ok) {
        std::fprintf(stderr, "ring thread test failed\n");
        return 1;
    }
    std::printf("ring thread test: %u commands in order\n", commandCount);
    return 0;
}
