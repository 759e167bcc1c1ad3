// Wavetable banks replaced by later installs are freed once the render thread has moved on, or at
// once when no render call took them.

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
    for (int n = 0; n < 129; ++n) {
        rig.sp().installWavetable(n % 5 == 4 ? std::nullopt : std::optional<Wavetable>(harmonicTable(n)));
        // The bank just offered and the one the render thread took before it.
        EXPECT_EQ(rig.sp().retainedWavetableBanks(), 2u) << n;
        rig.render(64);
        for (float v : rig.left) ASSERT_TRUE(std::isfinite(v));
    }
    float peak = 0.0f;
    for (float v : rig.left) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.0f);
}

// 500 restores with imported tables while the host rendered nothing held 144 MB: a bank that no
// render call took is freed by the next install, so without render calls only one is kept, and
// with them the render thread's own besides.
TEST(BankLifetime, ABankNoRenderCallTookIsFreedAtOnce) {
    EngineRig rig;
    for (int n = 0; n < 4; ++n) {
        rig.sp().installWavetable(harmonicTable(n));
        EXPECT_EQ(rig.sp().retainedWavetableBanks(), 1u) << n;
    }
    rig.render(16);
    for (int n = 0; n < 4; ++n) {
        rig.sp().installWavetable(n % 2 == 0 ? std::nullopt : std::optional<Wavetable>(harmonicTable(n)));
        EXPECT_EQ(rig.sp().retainedWavetableBanks(), 2u) << n;
    }
    const auto* published = static_cast<const WavetableBank*>(synth_bridge_get_bank(rig.sp().bridge()));
    ASSERT_NE(published, nullptr);
    EXPECT_TRUE(published->hasImportedTable());
    // The render thread takes the last one and plays it.
    rig.render(256, {parameter(0, Parameter::osc1Mode, 1.0f), parameter(0, Parameter::osc1TableA, 4.0f),
                     noteOn(0, 60)});
    float peak = 0.0f;
    for (float v : rig.left) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.0f);
}

}  // namespace
}  // namespace nolve
