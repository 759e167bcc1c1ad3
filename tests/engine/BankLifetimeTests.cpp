// Wavetable banks replaced by later installs are freed once the render thread has moved on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "EngineRig.hpp"
#include "SynthCore/base/Uuid.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve {
namespace {

Wavetable harmonicTable(int n) {
    Wavetable out;
    out.name = "Harmonic " + std::to_string(n);
    out.id = Uuid::random();
    out.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
    for (auto& frame : out.frames) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = 0.6f * std::sin(static_cast<float>(1 + n % 7) * 6.283185f * static_cast<float>(i) / 1024.0f);
        }
    }
    return out;
}

// Every imported wavetable added a bank that lived as long as the processor: 129 changes grew the
// heap by 37.8 MB, without bound.
TEST(BankLifetime, ReplacedBanksAreFreedOnceTheRenderThreadHasMovedOn) {
    EngineRig rig;
    std::vector<RenderCommand> setup = {parameter(0, Parameter::osc1Mode, 1.0f),
                                        parameter(0, Parameter::osc1TableA, 4.0f), noteOn(0, 60)};
    rig.render(256, setup);
    const uint64_t first = synth_telemetry_bank_epoch(rig.sp().bridge());
    EXPECT_EQ(first, 1u);
    for (int n = 0; n < 129; ++n) {
        rig.sp().installWavetable(n % 5 == 4 ? std::nullopt : std::optional<Wavetable>(harmonicTable(n)));
        // The published bank and the one the render thread last read, at most.
        EXPECT_LE(rig.sp().retainedWavetableBanks(), 2u) << n;
        rig.render(64);
        EXPECT_EQ(synth_telemetry_bank_epoch(rig.sp().bridge()), first + 1 + static_cast<uint64_t>(n));
        for (float v : rig.left) ASSERT_TRUE(std::isfinite(v));
    }
    float peak = 0.0f;
    for (float v : rig.left) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.0f);
}

// Without a render call nothing is known to be unused, so every bank stays until one comes.
TEST(BankLifetime, BanksWaitForTheRenderThreadToReport) {
    EngineRig rig;
    for (int n = 0; n < 4; ++n) rig.sp().installWavetable(harmonicTable(n));
    EXPECT_EQ(rig.sp().retainedWavetableBanks(), 5u);
    EXPECT_EQ(synth_telemetry_bank_epoch(rig.sp().bridge()), 0u);
    rig.render(16);
    EXPECT_EQ(synth_telemetry_bank_epoch(rig.sp().bridge()), 5u);
    rig.sp().installWavetable(std::nullopt);
    EXPECT_EQ(rig.sp().retainedWavetableBanks(), 2u);
    const auto* published = static_cast<const WavetableBank*>(synth_bridge_get_bank(rig.sp().bridge()));
    ASSERT_NE(published, nullptr);
    EXPECT_FALSE(published->hasImportedTable());
}

}  // namespace
}  // namespace nolve
