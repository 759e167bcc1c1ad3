// The room's network on vectors against the one-line-at-a-time network it replaced: the same
// bits, sample for sample, on every instruction set the dispatch can choose, for any input,
// room size and sample rate, with denormals kept and with them flushed.

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SynthCore/base/Denormals.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/DelayLine.hpp"
#include "SynthCore/dsp/Reverb.hpp"

namespace nolve {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Two of these with the same sign add up to infinity, which is how the loud segments reach
// overflow from finite input.
constexpr float kMax = std::numeric_limits<float>::max();

// The room as it ran before its lines went onto vectors: eight DelayLines stepped one by one.
struct ScalarRoom {
    std::array<DelayLine, 8> lines;
    std::array<Allpass, 4> diffusers;
    std::array<float, 8> gains{};
    // The low-pass state of each line, carried from frame to frame and compared with the room's at
    // the end of a pass.
    std::array<float, 8> damped{};
    float dampCoefficient;
    float sampleRate;
    // Outside the clamped range of 0 to 1, so the first frame always computes the gains, which
    // would otherwise stay 0.
    float currentSize = -1.0f;

    // The coefficient falls as the rate rises, so the damping per second stays the same: about
    // 0.544 at 48000 Hz and 0.178 at 192000 Hz.
    explicit ScalarRoom(float rate) : dampCoefficient(1.0f - std::exp(-37699.11f / rate)), sampleRate(rate) {
        for (std::size_t i = 0; i < 8; ++i) lines[i] = DelayLine(Reverb::lineMilliseconds[i], rate);
        for (std::size_t i = 0; i < 4; ++i) diffusers[i] = Allpass(Reverb::diffuserMilliseconds[i], rate);
    }

    void setSize(float size) {
        currentSize = size;
        const float decaySamples = Reverb::decaySeconds(size) * sampleRate;
        for (std::size_t i = 0; i < 8; ++i) {
            const float length = static_cast<float>(lines[i].buffer.size());
            // A sample passes a line decaySamples / length times in the decay time, and the gains
            // multiply to 10^-3, or -60 dB. A line a tenth as long as the decay gets 10^-0.3,
            // about 0.5. Longer lines get smaller gains, so all of them fade at one pace.
            gains[i] = std::pow(10.0f, -3.0f * length / decaySamples);
        }
    }

    void process(float& left, float& right, float roomMix, float roomSize) {
        const float size = clampLow(roomSize, 0.0f, 1.0f);
        // Eight powers are costly, so they are computed only when the clamped size changes.
        if (size != currentSize) setSize(size);

        float x = (left + right) * 0.15f;
        for (Allpass& diffuser : diffusers) x = diffuser.process(x);

        std::array<float, 8> taps;
        float sum = 0.0f;
        // This loop must finish before anything is pushed: the reflection needs the sum over all
        // eight lines, and each oldest sample has to be read before its line moves on.
        for (std::size_t i = 0; i < 8; ++i) {
            taps[i] = lines[i].oldest();
            damped[i] = flushRecirculating(damped[i] + (taps[i] - damped[i]) * dampCoefficient);
            sum += damped[i];
        }
        // Twice the mean of the eight. Subtracting it mixes the lines without changing their
        // energy: a lone 1 becomes 0.75 in its own line and -0.25 in the other seven, and 0.5625 +
        // 7 × 0.0625 is 1.
        const float reflected = 0.25f * sum;
        for (std::size_t i = 0; i < 8; ++i) {
            lines[i].push(flushRecirculating((damped[i] - reflected) * gains[i] + Reverb::inputSigns[i] * x));
        }

        // Even lines go to the left and odd ones to the right, taken before damping and added to
        // the dry signal. The order of the additions and products matters, since regrouping them
        // could change the last bit.
        left += (taps[0] - taps[2] + taps[4] - taps[6]) * roomMix * 0.38f;
        right += (taps[1] - taps[3] + taps[5] - taps[7]) * roomMix * 0.38f;
    }
};

// Makes the dispatch choose `target` while in scope (0: back to the best one).
struct TargetScope {
    explicit TargetScope(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    // Resets to the best target and not to an earlier choice, so scopes must not be nested.
    ~TargetScope() { hwy::SetSupportedTargetsForTest(0); }
    // A copy's destructor would lift the restriction while the first scope still relied on it.
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
};

struct Frame {
    float left;
    float right;
    float roomMix;
    float roomSize;
};

// A stretch of the input program: what each frame of it holds.
struct Segment {
    const char* name;
    // All segments draw from one generator, so adding, removing or reordering draws changes the
    // input of every later frame.
    std::function<Frame(std::mt19937&)> frame;
};

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

float pick(std::mt19937& rng, std::initializer_list<float> values) {
    // The list must not be empty, as size() - 1 would wrap round.
    const auto at = std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng);
    return values.begin()[at];
}

float signedOf(std::mt19937& rng, float magnitude) { return (rng() & 1u) != 0 ? magnitude : -magnitude; }

// Every float there is: NaNs with any payload, infinities, denormals, zeros of both signs.
float anyFloat(std::mt19937& rng) { return std::bit_cast<float>(static_cast<std::uint32_t>(rng())); }

const std::vector<Segment>& segments() {
    // The order counts: the rooms are not cleared between segments, so each one starts with what
    // the last left in the lines.
    static const std::vector<Segment> list{
        {"silence",
         [](std::mt19937&) {
             return Frame{0.0f, 0.0f, 0.7f, 0.5f};
         }},
        // Right after silence, where nothing louder hides them.
        {"values about the flush threshold",
         [](std::mt19937& r) {
             const auto tiny = [&] { return signedOf(r, std::pow(10.0f, uniform(r, -19.5f, -17.0f))); };
             // The size is clamped to 0. Braces evaluate from left to right, which fixes the order
             // of the draws.
             return Frame{tiny(), tiny(), 1.0f, -2.0f};
         }},
        {"denormals",
         [](std::mt19937& r) {
             const auto tiny = [&] { return signedOf(r, std::pow(10.0f, uniform(r, -45.0f, -38.0f))); };
             return Frame{tiny(), tiny(), 1.0f, 0.2f};
         }},
        {"noise",
         [](std::mt19937& r) {
             return Frame{uniform(r, -1.0f, 1.0f), uniform(r, -1.0f, 1.0f), 0.6f, 0.8f};
         }},
        {"every bit pattern, size moving each frame",
         [](std::mt19937& r) {
             // A size that moves each frame also makes the gains change while old samples are
             // still in the lines.
             return Frame{anyFloat(r), anyFloat(r), uniform(r, 0.0f, 1.0f), uniform(r, 0.0f, 1.0f)};
         }},
        {"huge",
         [](std::mt19937& r) {
             // With equal signs the sum of the channels can overflow to infinity; with opposite
             // signs two maxima cancel to 0.
             return Frame{signedOf(r, pick(r, {1e38f, kMax, 3e37f})), signedOf(r, kMax), 1.0f, 1.0f};
         }},
        {"NaN and infinities in noise, NaN size",
         [](std::mt19937& r) {
             // About one frame in seven carries a special value, in the left channel only; NaNs
             // come with both signs.
             const float hit = r() % 7 == 0 ? pick(r, {kNaN, kInf, -kInf, -kNaN}) : uniform(r, -1.0f, 1.0f);
             return Frame{hit, uniform(r, -1.0f, 1.0f), 0.5f, kNaN};
         }},
        {"tail of a full room",
         [](std::mt19937&) {
             // No input and a size clamped to 1, so only what already circulates is heard.
             return Frame{0.0f, 0.0f, 1.0f, 5.0f};
         }},
        {"sizes and mixes out of range",
         [](std::mt19937& r) {
             return Frame{uniform(r, -1.0f, 1.0f), uniform(r, -1.0f, 1.0f), pick(r, {0.0f, 1.0f, kNaN, 1e30f, 0.25f}),
                          pick(r, {kNaN, -1.0f, 2.0f, kInf, -kInf, 0.0f, 1.0f, uniform(r, 0.0f, 1.0f)})};
         }},
        {"huge into a silent mix",
         [](std::mt19937& r) {
             // At mix 0 a finite tap adds only a zero, but an infinite one gives NaN, so the mix
             // must not be used as a shortcut to skip the product.
             return Frame{signedOf(r, kMax), signedOf(r, kMax), 0.0f, 0.9f};
         }},
        {"quiet tail",
         [](std::mt19937&) {
             return Frame{0.0f, 0.0f, 1.0f, 0.3f};
         }},
    };
    return list;
}

// Plain == would fail for two identical NaNs and would take -0 for +0.
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

class ReverbLanes : public ::testing::TestWithParam<float> {};

// Each segment runs longer than the longest line, so every kind of value recirculates.
TEST_P(ReverbLanes, MatchTheScalarNetworkBitForBitOnEveryTarget) {
    const float rate = GetParam();
    const std::size_t perSegment = DelayLine::lengthFor(Reverb::lineMilliseconds.back(), rate) * 3 / 2;
    std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    // With no targets the loop would be skipped and the test would pass without comparing
    // anything.
    ASSERT_FALSE(targets.empty());
    for (const int64_t target : targets) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        // Confirms that the dispatch took the requested target; otherwise the same code might be
        // checked several times under different names.
        ASSERT_EQ(Reverb::linesTarget(), target);
        for (const bool flushDenormals : {false, true}) {
            SCOPED_TRACE(flushDenormals ? "denormals flushed" : "denormals kept");
            // Optional, so that one loop body serves both passes; the setting ends with the pass,
            // before the next target begins.
            std::optional<ScopedDenormalsOff> denormalsOff;
            if (flushDenormals) denormalsOff.emplace();
            // The generator and both rooms start afresh for each pass, so every target and
            // denormal setting gets the same program from the same state.
            std::mt19937 rng(1234);
            Reverb room(rate);
            ScalarRoom reference(rate);
            for (const Segment& segment : segments()) {
                for (std::size_t n = 0; n < perSegment; ++n) {
                    const Frame in = segment.frame(rng);
                    float left = in.left;
                    float right = in.right;
                    float expectedLeft = in.left;
                    float expectedRight = in.right;
                    room.process(left, right, in.roomMix, in.roomSize);
                    reference.process(expectedLeft, expectedRight, in.roomMix, in.roomSize);
                    // Stops at the first mismatch, since a wrong sample recirculates and would
                    // spoil the frames after it.
                    ASSERT_TRUE(sameBits(left, expectedLeft) && sameBits(right, expectedRight))
                        << segment.name << ", frame " << n << ": " << left << ", " << right << " where " << expectedLeft
                        << ", " << expectedRight;
                }
            }
            // Compares state the last outputs may not show yet, as a difference here reaches the
            // output only after passing through a line.
            for (std::size_t i = 0; i < 8; ++i) ASSERT_TRUE(sameBits(room.damped[i], reference.damped[i])) << i;
        }
    }
}

// Test names allow no decimal point, so the rate is cut to a whole number: 31337.5 becomes
// at31337Hz.
INSTANTIATE_TEST_SUITE_P(Reverb, ReverbLanes,
                         ::testing::Values(8000.0f, 11025.0f, 22050.0f, 31337.5f, 44100.0f, 48000.0f, 96000.0f,
                                           192000.0f, 384000.0f),
                         [](const auto& row) { return "at" + std::to_string(static_cast<int>(row.param)) + "Hz"; });

}  // namespace
}  // namespace nolve
