// The wavetable oscillator of many lanes against WavetableOscillator::next, lane for lane: the
// same samples, phases and wrap flags, bit for bit, sample after sample, on every instruction set
// the run-time dispatch can choose; over the tables (an imported one among them), every mip
// level, positions and morphs in and out of range, each warp mode and phases next to the wrap.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/WavetableLanesTests.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "SynthCore/engine/WavetableLanes-inl.hpp"

#ifndef NOLVE_WAVETABLE_LANES_TESTS_ONCE_
#define NOLVE_WAVETABLE_LANES_TESTS_ONCE_
#include <cstdint>

#include "SynthCore/dsp/WavetableBank.hpp"

namespace nolve {
namespace {

constexpr int laneCount = 16;

// What a slot shares, and one sample's inputs and state of every lane.
struct Slot {
    int32_t tableA, tableB, warpMode;
    float sampleRate;
};
struct Lanes {
    float frequency[laneCount], position[laneCount], morph[laneCount], warpAmount[laneCount];
    float phase[laneCount];
    float out[laneCount];
    float wrapped[laneCount];  // 1 where the phase wrapped
};

}  // namespace
}  // namespace nolve
#endif

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// One sample of the sixteen lanes, in vectors of the target's width.
void RunLanes(const WavetableBank& bank, const Slot& slot, Lanes& l) {
    const hn::CappedTag<float, laneCount> d;
    for (std::size_t o = 0; o < static_cast<std::size_t>(laneCount); o += hn::Lanes(d)) {
        auto phase = hn::LoadU(d, l.phase + o);
        hn::Mask<decltype(d)> wrapped;
        const auto out = wavetableLanes(d, bank, slot.tableA, slot.tableB, slot.warpMode, hn::LoadU(d, l.frequency + o),
                                        slot.sampleRate, hn::LoadU(d, l.position + o), hn::LoadU(d, l.morph + o),
                                        hn::LoadU(d, l.warpAmount + o), phase, wrapped);
        hn::StoreU(out, d, l.out + o);
        hn::StoreU(phase, d, l.phase + o);
        hn::StoreU(hn::IfThenElseZero(wrapped, hn::Set(d, 1.0f)), d, l.wrapped + o);
    }
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "SynthCore/model/Wavetable.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

HWY_EXPORT(RunLanes);

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

// An imported table with content of its own in every frame, so that frames and tables differ.
Wavetable imported() {
    Wavetable table;
    table.name = "Lanes";
    table.id = Uuid::random();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    table.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize));
    for (auto& frame : table.frames) {
        for (float& x : frame) x = unit(random);
    }
    return table;
}

struct Case {
    std::string name;
    Slot slot;
    bool withImport = false;
    bool sharedWarp = false;  // every lane's warp amount the same (no route on it)
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class WavetableLanesMatch : public ::testing::TestWithParam<Case> {};

TEST_P(WavetableLanesMatch, NextLaneForLaneOnEveryTarget) {
    const Case& c = GetParam();
    const std::optional<Wavetable> table = c.withImport ? std::optional<Wavetable>(imported()) : std::nullopt;
    const WavetableBank bank(table);
    // Every mip level, and frequencies next() holds or that are not numbers.
    const float frequencies[laneCount] = {0.0f,    0.5f,    20.0f,    110.0f, 440.0f, 1000.0f, 2500.0f, 5000.0f,
                                          9000.0f, 15000.f, 21000.0f, 3.0e4f, nan,    -50.0f,  1.0e30f, 261.6f};
    const float positions[] = {0.0f, 1.0f / 7.0f, 0.5f, 6.0f / 7.0f, 0.9999f, 1.0f, 1.2f, -0.1f, nan, 0.37f, 0.71f};
    const float morphs[] = {0.0f, 0.3f, 1.0f, -1.0f, 2.0f, nan, 0.65f};
    const float amounts[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.2f, nan, 1.0e-7f, 0.6f};
    const float phases[] = {0.0f, 0.9999999f, 1.0f - 0x1p-24f, 0.5f, 0x1p-30f, 0.25f, 0.999f, 0.123f};
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        std::array<WavetableOscillator, laneCount> scalar{};
        Lanes lanes{};
        for (int j = 0; j < laneCount; ++j) {
            scalar[static_cast<std::size_t>(j)].phase = phases[static_cast<std::size_t>(j) % std::size(phases)];
            lanes.phase[j] = scalar[static_cast<std::size_t>(j)].phase;
        }
        for (int n = 0; n < 400; ++n) {
            // The inputs move from sample to sample, each lane through its own values.
            for (int j = 0; j < laneCount; ++j) {
                const auto pick = [&](const auto& values, int stride) {
                    return values[static_cast<std::size_t>(j * stride + n / 8) % std::size(values)];
                };
                lanes.frequency[j] = frequencies[static_cast<std::size_t>(j + n / 50) % laneCount];
                lanes.position[j] = pick(positions, 3) + 0.001f * static_cast<float>(n % 8);
                lanes.morph[j] = pick(morphs, 5);
                lanes.warpAmount[j] = c.sharedWarp ? amounts[static_cast<std::size_t>(n / 40) % std::size(amounts)]
                                                   : pick(amounts, 7);
            }
            HWY_DYNAMIC_DISPATCH(RunLanes)(bank, c.slot, lanes);
            for (int j = 0; j < laneCount; ++j) {
                WavetableOscillator& o = scalar[static_cast<std::size_t>(j)];
                const float expected = o.next(bank, c.slot.tableA, c.slot.tableB, c.slot.warpMode, lanes.frequency[j],
                                              c.slot.sampleRate, lanes.position[j], lanes.morph[j], lanes.warpAmount[j]);
                ASSERT_EQ(bitsOf(lanes.out[j]), bitsOf(expected)) << "sample " << n << " lane " << j;
                ASSERT_EQ(bitsOf(lanes.phase[j]), bitsOf(o.phase)) << "sample " << n << " lane " << j;
                ASSERT_EQ(lanes.wrapped[j] == 1.0f, o.wrapped) << "sample " << n << " lane " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, WavetableLanesMatch,
    ::testing::Values(Case{"OneTable", {0, 0, 0, 48000.0f}}, Case{"Morph", {2, 3, 0, 48000.0f}},
                      Case{"PowerWarp", {1, 2, 1, 48000.0f}}, Case{"MirrorWarp", {3, 0, 2, 44100.0f}},
                      Case{"SineBendWarp", {2, 2, 3, 96000.0f}}, Case{"Quantise", {0, 1, 4, 48000.0f}},
                      Case{"QuantiseShared", {0, 0, 4, 48000.0f}, false, true},
                      Case{"WarpModeBeyond", {1, 3, 7, 48000.0f}},
                      // Without an import, table 4 plays table 3; out-of-range numbers are held.
                      Case{"TablesBeyondTheBank", {4, -2, 0, 48000.0f}},
                      Case{"ImportedTable", {4, 1, 2, 48000.0f}, true},
                      Case{"ImportedQuantised", {4, 4, 4, 22050.0f}, true, true}),
    [](const ::testing::TestParamInfo<Case>& test) { return test.param.name; });

}  // namespace
}  // namespace nolve
#endif  // HWY_ONCE
