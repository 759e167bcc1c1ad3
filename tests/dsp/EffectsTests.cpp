// Stereo effects: creation sizes, mix-0 transparency, delay glide and crossed feedback,
// reverb decay times, chorus and ensemble taps, and behaviour on extreme input.

#include <gtest/gtest.h>

#include <bit>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "SynthCore/dsp/DelayLine.hpp"
#include "SynthCore/dsp/Reverb.hpp"
#include "SynthCore/dsp/StereoEffects.hpp"

namespace nolve {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

// The arguments of StereoEffects::process after the two input samples.
struct Sends {
    // The defaults leave every mix at 0, so a test raises only the effect it studies. A delayTime
    // of 0.375 s equals the 18000 samples that a 48 kHz instance starts with, so the default time
    // causes no glide. The fields are filled by position in with() and in one braced list further
    // down, so a reordering here must be matched there.
    float delayMix = 0.0f;
    float delayTime = 0.375f;
    float delayFeedback = 0.0f;
    float roomMix = 0.0f;
    float roomSize = 0.5f;
    float chorusMix = 0.0f;
    float chorusRate = 0.8f;
    float chorusDepth = 0.5f;
};

StereoFrame step(StereoEffects& fx, float left, float right, const Sends& s) {
    return fx.process(left, right, s.delayMix, s.delayTime, s.delayFeedback, s.roomMix, s.roomSize, s.chorusMix,
                      s.chorusRate, s.chorusDepth);
}

// The effect keeps its state between calls, so rendering twice with one instance continues the
// earlier sound. Tests that need a known start build a fresh StereoEffects.
std::vector<StereoFrame> render(StereoEffects& fx, const std::vector<StereoFrame>& input, const Sends& s) {
    std::vector<StereoFrame> out;
    out.reserve(input.size());
    for (const StereoFrame& in : input) out.push_back(step(fx, in.left, in.right, s));
    return out;
}

// Needs at least one frame, because the first element is written unconditionally.
std::vector<StereoFrame> impulse(std::size_t frames, float left, float right) {
    std::vector<StereoFrame> v(frames, StereoFrame{0.0f, 0.0f});
    v[0] = {left, right};
    return v;
}

// A deterministic mix of noise and a sine, different on each side.
std::vector<StereoFrame> testSignal(std::size_t frames, float sampleRate) {
    std::vector<StereoFrame> v(frames);
    // The seed is fixed, so each call yields the same sequence and two renders can be compared
    // sample by sample.
    std::uint32_t state = 0x2468ACE1u;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        // Dropping 8 bits leaves a 24-bit number, which a float holds exactly. Dividing
        // 0...16777215 by 8388608 gives 0 to just under 2, and subtracting 1 centres the noise on
        // zero in the range -1 to just under 1.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    };
    for (std::size_t n = 0; n < frames; ++n) {
        const float t = static_cast<float>(n) / sampleRate;
        // Both sides draw from the one noise generator in turn, so swapping these two lines would
        // change the signal. The peak level cannot pass 0.4 + 0.3 = 0.7.
        v[n].left = 0.4f * std::sin(6.2831855f * 220.0f * t) + 0.3f * noise();
        v[n].right = 0.4f * std::sin(6.2831855f * 330.0f * t) + 0.3f * noise();
    }
    return v;
}

// ---------------------------------------------------------------- delay line and all-pass

struct LengthCase {
    float milliseconds;
    float sampleRate;
    std::size_t expected;
};

TEST(DelayLine, LengthIsTruncatedWholeSamplesAndNeverBelowOne) {
    // Worked cases: 31.3 ms x 48 = 1502.4, cut to 1502, and 73.1 ms x 44.1 = 3223.7, cut to 3223
    // rather than rounded up. 0.01 ms gives 0.48, which would be cut to 0 and is raised to 1, as
    // are zero, negative and NaN lengths.
    const LengthCase cases[] = {
        {31.3f, 48000.0f, 1502}, {73.1f, 44100.0f, 3223}, {1000.0f, 8000.0f, 8000},
        {0.0417f, 48000.0f, 2},  {0.03f, 48000.0f, 1},    {0.01f, 48000.0f, 1},
        {0.0f, 48000.0f, 1},     {-5.0f, 48000.0f, 1},    {kNaN, 48000.0f, 1},
    };
    for (const LengthCase& c : cases) {
        const DelayLine line(c.milliseconds, c.sampleRate);
        EXPECT_EQ(line.buffer.size(), c.expected) << c.milliseconds << " ms at " << c.sampleRate;
        EXPECT_EQ(line.index, 0u);
        for (float v : line.buffer) EXPECT_EQ(v, 0.0f);
    }
}

TEST(DelayLine, ReadsBackAfterItsLength) {
    DelayLine line(0.1f, 48000.0f);  // 4 samples
    ASSERT_EQ(line.buffer.size(), 4u);
    for (int n = 0; n < 12; ++n) {
        // The line is read before it is written. With 4 slots, the value pushed at step 0 is
        // therefore the oldest at step 4, the one from step 1 at step 5, and so on. Pushing first
        // would shorten the delay by one sample.
        const float expected = n >= 4 ? static_cast<float>(n - 4) : 0.0f;
        EXPECT_EQ(line.oldest(), expected) << n;
        line.push(static_cast<float>(n));
    }
}

TEST(Allpass, ImpulseResponseKeepsTheEnergy) {
    // 4.77 ms at 48 kHz is 228.96, so the line holds 228 samples.
    Allpass diffuser(4.77f, 48000.0f);
    EXPECT_EQ(diffuser.gain, 0.62f);
    double energy = 0.0;
    for (int n = 0; n < 48000; ++n) {
        // An all-pass has a magnitude of 1 at every frequency, so the squares of its impulse
        // response must add up to the energy of the impulse, which is 1. One second covers about
        // 210 trips through the 228-sample line, and at a gain of 0.62 per trip the tail left out
        // is negligible.
        const double y = diffuser.process(n == 0 ? 1.0f : 0.0f);
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-4);
}

// ---------------------------------------------------------------- creation

TEST(StereoEffectsCreation, BufferSizesAt48kHz) {
    const StereoEffects fx(48000.0f);
    const StereoEnsemble ensemble(48000.0f);
    // At 48 kHz, 1444 samples are 30 ms plus 4, the delay's 76804 are 1.6 s plus 4, and the
    // ensemble's 2404 are 50 ms plus 4. Later tests lean on these sizes for their limits and
    // waiting times.
    EXPECT_EQ(fx.chorus.bufferL.size(), 1444u);
    EXPECT_EQ(fx.chorus.bufferR.size(), 1444u);
    // The sides must own separate storage, or a write to one would be heard in the other.
    EXPECT_NE(fx.chorus.bufferL.data(), fx.chorus.bufferR.data());
    EXPECT_EQ(fx.delayL.size(), 76804u);
    EXPECT_EQ(fx.delayR.size(), 76804u);
    EXPECT_EQ(ensemble.left.size(), 2404u);
    EXPECT_EQ(ensemble.right.size(), 2404u);
    EXPECT_EQ(fx.delaySamples, 18000.0f);
    // -1 lies outside the playable sizes 0...1, so no valid room size matches the starting value,
    // not even 0.
    EXPECT_EQ(fx.room.currentSize, -1.0f);
    // 37699.11 is 2 pi x 6000, so this is the coefficient of a one-pole low-pass at 6 kHz. At 48
    // kHz it is 1 - exp(-0.785), about 0.54.
    EXPECT_FLOAT_EQ(fx.room.dampCoefficient, 1.0f - std::exp(-37699.11f / 48000.0f));

    // The first line is 31.3 ms and the last 73.1 ms long, each cut to whole samples. The decay
    // gains are worked out from these lengths, so a changed length also shifts the gain expected
    // in the room size test.
    const std::size_t lines[] = {1502, 1819, 2001, 2270, 2548, 2875, 3230, 3508};
    const std::size_t diffusers[] = {228, 172, 611, 446};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(fx.room.lineLength(i), lines[i]) << i;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fx.room.diffusers[i].line.buffer.size(), diffusers[i]) << i;
        EXPECT_EQ(fx.room.diffusers[i].gain, 0.62f);
    }
}

TEST(StereoEffectsCreation, ReverbLinesAt44100Hz) {
    const Reverb room(44100.0f);
    // The same line times at another rate: 31.3 ms x 44.1 = 1380.3 gives 1380, and 73.1 ms gives
    // 3223.
    const std::size_t lines[] = {1380, 1671, 1838, 2085, 2341, 2641, 2967, 3223};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(room.lineLength(i), lines[i]) << i;
}

// ---------------------------------------------------------------- mix 0 is transparent

TEST(StereoEffects, AllMixesAtZeroPassTheInputExactly) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayFeedback = 0.85f;
    s.delayTime = 0.05f;
    s.roomSize = 1.0f;
    s.chorusRate = 5.0f;
    s.chorusDepth = 1.0f;
    const auto input = testSignal(96000, 48000.0f);
    const auto out = render(fx, input, s);
    for (std::size_t n = 0; n < input.size(); ++n) {
        // The comparison is exact, with no tolerance, so a single rounding step on the dry path
        // would fail. The feedback, size, rate and depth are set high to make a leak from any
        // muted effect show up.
        ASSERT_EQ(out[n].left, input[n].left) << n;
        ASSERT_EQ(out[n].right, input[n].right) << n;
    }
    // The lines kept running underneath.
    fx.settleDelay();
    // writeIndex is the slot to be written next, so the newest sample lies one before it, and at
    // index 0 that is the last slot of the buffer. The delay takes the tanh of its input in runs,
    // so settleDelay has to finish the pending values before the buffer is read directly.
    EXPECT_NE(fx.delayL[fx.writeIndex == 0 ? fx.delayL.size() - 1 : fx.writeIndex - 1], 0.0f);
    EXPECT_NE(fx.room.damped[0], 0.0f);
}

// Two runs that differ only inside one effect whose mix is 0, with the others mixed in:
// the outputs must match bit for bit.
struct MutedCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    std::string name;
    Sends a;
    Sends b;
};

class MutedEffect : public ::testing::TestWithParam<MutedCase> {};

TEST_P(MutedEffect, ContributesNothing) {
    const MutedCase& c = GetParam();
    // Each run gets its own new instance. Sharing one would let the first run's tails and
    // modulation phase reach the second and make the outputs differ for the wrong reason.
    StereoEffects fxA(48000.0f);
    StereoEffects fxB(48000.0f);
    const auto input = testSignal(72000, 48000.0f);
    const auto outA = render(fxA, input, c.a);
    const auto outB = render(fxB, input, c.b);
    for (std::size_t n = 0; n < input.size(); ++n) {
        ASSERT_EQ(outA[n].left, outB[n].left) << n;
        ASSERT_EQ(outA[n].right, outB[n].right) << n;
    }
}

Sends with(float delayMix, float delayTime, float feedback, float roomMix, float roomSize, float chorusMix,
           float chorusRate, float chorusDepth) {
    return Sends{delayMix, delayTime, feedback, roomMix, roomSize, chorusMix, chorusRate, chorusDepth};
}

// In each row the two settings differ only in the controls of the muted effect: rate and depth for
// the chorus, time and feedback for the delay, size for the reverb. The other two effects are
// mixed in equally on both sides, so a muted effect that fed into one of them would be caught as
// well.
INSTANTIATE_TEST_SUITE_P(StereoEffects, MutedEffect,
                         ::testing::Values(MutedCase{"chorus", with(0.5f, 0.2f, 0.5f, 0.4f, 0.6f, 0.0f, 0.1f, 0.0f),
                                                     with(0.5f, 0.2f, 0.5f, 0.4f, 0.6f, 0.0f, 5.0f, 1.0f)},
                                           MutedCase{"delay", with(0.0f, 0.04f, 0.0f, 0.4f, 0.6f, 0.5f, 1.0f, 0.7f),
                                                     with(0.0f, 1.5f, 0.85f, 0.4f, 0.6f, 0.5f, 1.0f, 0.7f)},
                                           MutedCase{"reverb", with(0.5f, 0.2f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.7f),
                                                     with(0.5f, 0.2f, 0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 0.7f)}),
                         [](const auto& row) { return row.param.name; });

TEST(StereoEffects, MutedEffectsKeepRunningSoTheirTailsAreAlreadyThere) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayFeedback = 0.5f;
    const auto input = impulse(20000, 1.0f, 0.0f);
    // While everything is muted the impulse passes at frame 0 and silence follows, although the
    // delay and the room have already taken it in.
    for (std::size_t n = 0; n < 10000; ++n) EXPECT_EQ(step(fx, input[n].left, 0.0f, s).left, input[n].left);
    // Raised after the impulse has gone in but before its echo comes out.
    s.delayMix = 1.0f;
    s.roomMix = 1.0f;
    bool roomAudible = false;
    float echo = 0.0f;
    for (std::size_t n = 10000; n < 20000; ++n) {
        const StereoFrame out = step(fx, 0.0f, 0.0f, s);
        // The input has been silent since frame 1, so sound at this point can only be a tail
        // stored while the mix was 0. It must be the room's, since the first echo is due at frame
        // 18000 and on the left, whereas this looks at the right. An effect that started only when
        // its mix was raised would stay silent.
        if (n < 10010 && std::fabs(out.right) > 1e-9f) roomAudible = true;
        // 0.375 s x 48000 = 18000 frames after the impulse, the delay's starting time.
        if (n == 18000) echo = out.left;
    }
    EXPECT_TRUE(roomAudible);
    EXPECT_NEAR(echo, std::tanh(1.0f), 0.05f);  // the room adds a little around the echo
}

// ---------------------------------------------------------------- delay

class CrossedFeedback : public ::testing::TestWithParam<float> {};

TEST_P(CrossedFeedback, RepeatsAlternateBetweenTheSides) {
    const float rate = GetParam();
    StereoEffects fx(rate);
    Sends s;
    s.delayMix = 1.0f;
    s.delayFeedback = 0.5f;  // 0.375 s: the starting time, so nothing glides
    // The tested rates give 3000, 18000, 36000 and 144000 samples.
    const auto period = static_cast<std::size_t>(0.375f * rate);
    // The period must be a whole number of samples. A fractional one would spread each repeat over
    // two neighbouring samples, and both the exact levels and the silence between repeats would
    // fail.
    ASSERT_EQ(static_cast<float>(period), 0.375f * rate);
    // The extra frame makes index 4 x period exist.
    const auto out = render(fx, impulse(4 * period + 1, 0.8f, 0.0f), s);

    // Each repeat is the previous one times the feedback of 0.5, passed through tanh as it enters
    // the opposite line. From 0.8 the levels run about 0.664, 0.320, 0.159 and 0.079. They appear
    // left, right, left, right, and the silent side is checked for exact zeros.
    const float first = std::tanh(0.8f);
    const float second = std::tanh(0.5f * first);
    const float third = std::tanh(0.5f * second);
    const float fourth = std::tanh(0.5f * third);
    EXPECT_EQ(out[0].left, 0.8f);
    EXPECT_FLOAT_EQ(out[period].left, first);
    EXPECT_EQ(out[period].right, 0.0f);
    EXPECT_EQ(out[2 * period].left, 0.0f);
    EXPECT_FLOAT_EQ(out[2 * period].right, second);
    EXPECT_FLOAT_EQ(out[3 * period].left, third);
    EXPECT_EQ(out[3 * period].right, 0.0f);
    EXPECT_FLOAT_EQ(out[4 * period].right, fourth);
    // Nothing in between.
    double elsewhere = 0.0;
    // Frame 0 carries the dry impulse and multiples of the period carry the repeats, so both are
    // left out of the sum.
    for (std::size_t n = 1; n < out.size(); ++n) {
        if (n % period != 0) elsewhere += std::fabs(out[n].left) + std::fabs(out[n].right);
    }
    EXPECT_EQ(elsewhere, 0.0);
}

// The rate alone names each case, for example 48000, because a test name cannot hold a decimal
// point.
INSTANTIATE_TEST_SUITE_P(StereoEffects, CrossedFeedback, ::testing::Values(8000.0f, 48000.0f, 96000.0f, 384000.0f),
                         [](const auto& row) { return std::to_string(static_cast<int>(row.param)); });

TEST(StereoEffects, DelayTimeGlidesToItsTarget) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayTime = 1.0f;
    const float start = fx.delaySamples;
    const float target = 48000.0f;
    float previous = start;
    // Each sample closes a fraction 3e-5 of the remaining distance. The glide starts 30000 samples
    // from its target, so about 300 should be left after 153500 steps, roughly 3.2 s.
    for (int n = 0; n < 153500; ++n) {
        step(fx, 0.0f, 0.0f, s);
        // The glide may neither turn back nor overshoot. Equality is allowed, so a step too small
        // to change the float still passes.
        ASSERT_GE(fx.delaySamples, previous);
        ASSERT_LE(fx.delaySamples, target);
        previous = fx.delaySamples;
    }
    // (1 - 3e-5)^153500 is 1 %.
    const float remaining = (target - fx.delaySamples) / (target - start);
    EXPECT_NEAR(remaining, 0.01f, 0.0005f);
}

TEST(StereoEffects, EchoesFollowTheGlidingTime) {
    // Glide from 0.375 s toward 0.1 s for a second, then an impulse: its echo comes out when
    // the gliding time has shrunk to the echo's age, well away from either end.
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayMix = 1.0f;
    s.delayTime = 0.1f;
    // After one second a fraction exp(-1.44) = 0.237 of the 13200-sample distance remains, so the
    // delay stands near 4800 + 3127 = 7927 samples when the impulse enters. It keeps shrinking
    // while the echo waits, and the two meet at about 7300.
    for (int n = 0; n < 48000; ++n) step(fx, 0.0f, 0.0f, s);
    std::size_t peak = 0;
    float peakLevel = 0.0f;
    float delayAtPeak = 0.0f;
    for (std::size_t n = 0; n < 20000; ++n) {
        const float out = step(fx, n == 0 ? 1.0f : 0.0f, 0.0f, s).left;
        // Frame 0 is skipped because the dry impulse there is louder than its echo.
        if (n > 0 && std::fabs(out) > peakLevel) {
            peakLevel = std::fabs(out);
            peak = n;
            delayAtPeak = fx.delaySamples;
        }
    }
    EXPECT_GT(peakLevel, 0.3f);  // a moving read spreads the click over two samples
    EXPECT_NEAR(static_cast<float>(peak), delayAtPeak, 1.0f);
    // 4800 samples is the target of 0.1 s and 18000 the starting time. The margins of 1000 rule
    // out a delay that jumped to its target as well as one that never moved.
    EXPECT_GT(peak, 4800u + 1000u);
    EXPECT_LT(peak, 18000u - 1000u);
}

TEST(StereoEffects, OutOfRangeSettingsStayInsideTheBuffersAndFinite) {
    // One setting at a time pushed outside its range (the others mixed in); reads must stay
    // inside the buffers (the sanitizer build checks) and the output finite.
    struct Case {
        const char* name;
        // A pointer to member lets one table push any field of Sends. The expression s.*c.field
        // below reads c.field first and then applies it to s.
        float Sends::*field;
        float value;
    };
    const Case cases[] = {
        {"delayTime", &Sends::delayTime, 100.0f},       {"delayTime", &Sends::delayTime, kInf},
        {"delayTime", &Sends::delayTime, -1.0f},        {"delayTime", &Sends::delayTime, kNaN},
        {"delayTime", &Sends::delayTime, 1e-9f},        {"delayFeedback", &Sends::delayFeedback, 1e9f},
        {"delayFeedback", &Sends::delayFeedback, kNaN}, {"roomSize", &Sends::roomSize, -2.0f},
        {"roomSize", &Sends::roomSize, kNaN},           {"roomSize", &Sends::roomSize, 50.0f},
        {"chorusDepth", &Sends::chorusDepth, 50.0f},    {"chorusDepth", &Sends::chorusDepth, -3.0f},
        {"chorusDepth", &Sends::chorusDepth, kNaN},     {"chorusRate", &Sends::chorusRate, kNaN},
        {"chorusRate", &Sends::chorusRate, -5.0f},      {"chorusRate", &Sends::chorusRate, 1e30f},
        {"chorusRate", &Sends::chorusRate, kInf},
    };
    for (const Case& c : cases) {
        StereoEffects fx(48000.0f);
        // The highest delay the final check accepts is one less than the buffer size, here 76803
        // samples. A delayTime of 100 s would ask for 4.8 million.
        const float limit = static_cast<float>(fx.delayL.size() - 1);
        // Every mix is 0.5, so a bad value in any effect reaches the output, and the loop then
        // overwrites just one field with the extreme value.
        Sends s{0.5f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f};
        s.*c.field = c.value;
        // 150000 frames leave only about 1 % of the glide's distance, so the delay time comes
        // close to whatever limit its target was held to.
        for (int n = 0; n < 150000; ++n) {
            const float x = n % 97 == 0 ? 0.9f : -0.1f;
            const StereoFrame out = step(fx, x, -x, s);
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << c.name << " " << c.value;
        }
        EXPECT_GE(fx.delaySamples, 1.0f) << c.name << " " << c.value;
        EXPECT_LE(fx.delaySamples, limit) << c.name << " " << c.value;
        // The phase is checked apart from the output, since a rate of NaN, infinity or 1e30 could
        // ruin it for good while the samples still looked finite.
        EXPECT_GE(fx.chorus.phase, 0.0f) << c.name << " " << c.value;
        EXPECT_LE(fx.chorus.phase, 1.0f) << c.name << " " << c.value;
    }
}

TEST(StereoEffects, LoudInputAtHighFeedbackStaysBounded) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayMix = 1.0f;
    s.delayFeedback = 0.85f;
    s.delayTime = 0.04f;
    const auto input = testSignal(96000, 48000.0f);
    for (const StereoFrame& in : input) {
        // The chorus and room mixes are 0, so subtracting the dry input leaves the delay alone.
        // The input peaks near 20 x 0.7 = 14, where the subtraction rounds a little, and that is
        // why the bound sits slightly above 1.
        const StereoFrame out = step(fx, 20.0f * in.left, 20.0f * in.right, s);
        // Each line is written through tanh, so a repeat never exceeds full scale.
        ASSERT_LE(std::fabs(out.left - 20.0f * in.left), 1.00001f);
        ASSERT_LE(std::fabs(out.right - 20.0f * in.right), 1.00001f);
    }
}

// ---------------------------------------------------------------- reverb

struct DecayCase {
    float roomSize;
    float sampleRate;
};

class ReverbDecay : public ::testing::TestWithParam<DecayCase> {};

// The -60 dB time from the energy decay curve of a rendered impulse response, extrapolated
// from its fall between -5 and -45 dB.
double measuredDecaySeconds(const std::vector<double>& energy, double sampleRate) {
    // One element longer than the input, with a zero at the end, so that the backward sum can read
    // n + 1 at the last sample.
    std::vector<double> remaining(energy.size() + 1, 0.0);
    // Summing from the end gives, at each n, the energy still to come. This curve falls smoothly
    // where the raw squares jump about, so a level crossing on it is well defined. The decrement
    // inside the condition lets an unsigned index count down to 0 and stop.
    for (std::size_t n = energy.size(); n-- > 0;) remaining[n] = remaining[n + 1] + energy[n];
    const auto crossing = [&](double dB) {
        // The values are energies, so decibels divide by 10: -5 dB is 0.316 of the total and -45
        // dB is 0.0000316.
        const double level = remaining[0] * std::pow(10.0, dB / 10.0);
        std::size_t n = 0;
        while (n < energy.size() && remaining[n] > level) ++n;
        return static_cast<double>(n);
    };
    // The measured fall covers 40 dB, and 60/40 stretches it to the full 60. A 0.5 s gap between
    // the crossings reads as a decay of 0.75 s. Leaving out the first 5 dB keeps the onset from
    // bending the result.
    return (crossing(-45.0) - crossing(-5.0)) * 60.0 / 40.0 / sampleRate;
}

// The loop gains set the decay; the 6 kHz damping in the loop only shortens the highs. So the
// decay time shows in the low band (below about 150 Hz, where the damping costs well under
// 1 dB per second), and the full band dies no slower than that.
TEST_P(ReverbDecay, FallsSixtyDecibelsInTheDecayTime) {
    const DecayCase c = GetParam();
    StereoEffects fx(c.sampleRate);
    Sends s;
    s.roomMix = 1.0f;
    s.roomSize = c.roomSize;
    // The time grows with the cube of the size: 0.45 s at size 0, 0.825 s at 0.5 and 3.45 s at 1.
    const double expected = 3.0 * c.roomSize * c.roomSize * c.roomSize + 0.45;
    EXPECT_FLOAT_EQ(Reverb::decaySeconds(c.roomSize), static_cast<float>(expected));
    // At 1.6 times the decay time the tail has fallen about 96 dB, so cutting the render there
    // does not disturb the curve at -45 dB.
    const auto frames = static_cast<std::size_t>((expected * 1.6 + 0.3) * c.sampleRate);
    const auto out = render(fx, impulse(frames, 1.0f, 1.0f), s);

    const double a = 1.0 - std::exp(-2.0 * M_PI * 150.0 / c.sampleRate);
    double lowL[4] = {};
    double lowR[4] = {};
    std::vector<double> full(frames, 0.0);
    std::vector<double> low(frames, 0.0);
    // Starts at 1 to leave out the dry impulse, whose energy would otherwise count as part of the
    // room.
    for (std::size_t n = 1; n < frames; ++n) {
        double l = out[n].left;
        double r = out[n].right;
        full[n] = l * l + r * r;
        // Four one-pole low-passes at 150 Hz in series: each stage's output becomes the next
        // stage's input through l and r. The full-band energy has to be taken before this loop,
        // because the loop overwrites both values.
        for (int k = 0; k < 4; ++k) {
            lowL[k] += (l - lowL[k]) * a;
            lowR[k] += (r - lowR[k]) * a;
            l = lowL[k];
            r = lowR[k];
        }
        low[n] = l * l + r * r;
    }
    EXPECT_NEAR(measuredDecaySeconds(low, c.sampleRate), expected, 0.1 * expected);
    EXPECT_LT(measuredDecaySeconds(full, c.sampleRate), 1.05 * expected);
}

INSTANTIATE_TEST_SUITE_P(StereoEffects, ReverbDecay,
                         ::testing::Values(DecayCase{0.0f, 48000.0f}, DecayCase{0.5f, 48000.0f},
                                           DecayCase{1.0f, 48000.0f}, DecayCase{0.3f, 8000.0f},
                                           DecayCase{0.7f, 384000.0f}),
                         [](const auto& row) {
                             // The size is written in tenths to keep a decimal point out of the
                             // test name: 0.5 at 48 kHz becomes size5tenths_at48000.
                             return "size" + std::to_string(static_cast<int>(row.param.roomSize * 10.0f)) +
                                    "tenths_at" + std::to_string(static_cast<int>(row.param.sampleRate));
                         });

TEST(StereoEffects, MonoInputGivesADifferentRoomOnEachSide) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.roomMix = 1.0f;
    const auto out = render(fx, impulse(24000, 1.0f, 1.0f), s);
    double difference = 0.0;
    double level = 0.0;
    for (std::size_t n = 1; n < out.size(); ++n) {
        // Equal sides would make this sum 0, and sides that never overlapped would make it equal
        // to level. The test asks for at least 30 % of that.
        difference += std::fabs(out[n].left - out[n].right);
        level += std::fabs(out[n].left) + std::fabs(out[n].right);
    }
    EXPECT_GT(level, 0.0);
    EXPECT_GT(difference, 0.3 * level);
}

TEST(StereoEffects, RoomSizeChangesRecomputeTheGainsOnly) {
    Reverb room(48000.0f);
    float l = 0.0f;
    float r = 0.0f;
    // The mix is 0 here and below, yet the gains still follow the size.
    room.process(l, r, 0.0f, 0.0f);
    EXPECT_EQ(room.currentSize, 0.0f);
    // Index 7 is the longest line, 3508 samples, which needs the most loss per trip.
    const float shortGain = room.gains[7];
    room.process(l, r, 0.0f, 1.0f);
    EXPECT_EQ(room.currentSize, 1.0f);
    EXPECT_GT(room.gains[7], shortGain);
    // A line must lose 60 dB times its share of the decay time on each trip. With 3508 samples and
    // 3.45 s that is a gain of about 0.864, against about 0.326 for the 0.45 s of size 0.
    EXPECT_FLOAT_EQ(room.gains[7], std::pow(10.0f, -3.0f * 3508.0f / (3.45f * 48000.0f)));
    // Sizes outside 0...1 (and NaN) play as the nearer end, so the loop never gains.
    for (float size : {kNaN, -2.0f, 5.0f, kInf}) {
        room.process(l, r, 0.0f, size);
        for (float g : room.gains) EXPECT_LT(g, 1.0f) << size;
    }
}

// ---------------------------------------------------------------- chorus

TEST(Chorus, AddsA12msCopyToTheDrySignal) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.chorusMix = 0.7f;
    s.chorusDepth = 0.0f;
    const auto out = render(fx, impulse(2000, 1.0f, -0.5f), s);
    EXPECT_EQ(out[0].left, 1.0f);
    EXPECT_EQ(out[0].right, -0.5f);
    for (std::size_t n = 1; n < out.size(); ++n) {
        // 12 ms x 48 = 576 samples. At depth 0 the delay stands still on a whole sample, so the
        // copy lands in one frame and keeps its side and sign, scaled only by the mix.
        const float left = n == 576 ? 0.7f : 0.0f;
        const float right = n == 576 ? -0.5f * 0.7f : 0.0f;
        ASSERT_EQ(out[n].left, left) << n;
        ASSERT_EQ(out[n].right, right) << n;
    }
}

TEST(Chorus, DepthSwingsTheSidesInQuadrature) {
    // Near phase 0 the left delay (sine) sits at the 12 ms centre and the right one (cosine)
    // at the full 18 ms.
    StereoEffects fx(48000.0f);
    Sends s;
    s.chorusMix = 1.0f;
    // Full depth swings 6 ms, or 288 samples, either way around the centre of 576.
    s.chorusDepth = 1.0f;
    s.chorusRate = 0.25f;
    const auto out = render(fx, impulse(1200, 1.0f, 1.0f), s);
    const auto peakOf = [&](bool left) {
        std::size_t peak = 1;
        // Frame 0 is passed over because it holds the dry impulse, which would win the search.
        for (std::size_t n = 1; n < out.size(); ++n) {
            const float v = left ? out[n].left : out[n].right;
            const float best = left ? out[peak].left : out[peak].right;
            if (std::fabs(v) > std::fabs(best)) peak = n;
        }
        return peak;
    };
    // When the copy comes out, the phase has reached about 0.003 of a cycle, and 288 x sin(2 pi x
    // 0.003) adds about 5.5 samples to the 576. The cosine has hardly moved from its top by then,
    // so the right side stays at 576 + 288 = 864.
    EXPECT_NEAR(static_cast<double>(peakOf(true)), 582.0, 3.0);
    EXPECT_NEAR(static_cast<double>(peakOf(false)), 864.0, 3.0);
}

// ---------------------------------------------------------------- ensemble

TEST(StereoEnsemble, ZeroMixIsAnExactBypassAndTheStateStandsStill) {
    StereoEnsemble ensemble(48000.0f);
    // Running at full mix first moves the index and the phase off their starting values, so a
    // bypass that reset them would be noticed too.
    for (int n = 0; n < 100; ++n) ensemble.process(0.3f, -0.2f, 1.0f);
    const std::size_t index = ensemble.index;
    const float phase = ensemble.phase;
    const auto input = testSignal(4800, 48000.0f);
    // Negative and NaN mixes must take the same bypass as 0.
    for (float mix : {0.0f, -1.0f, kNaN}) {
        for (const StereoFrame& in : input) {
            const StereoFrame out = ensemble.process(in.left, in.right, mix);
            ASSERT_EQ(out.left, in.left);
            ASSERT_EQ(out.right, in.right);
        }
    }
    // The bypass handled 3 x 4800 = 14400 frames, which is not a multiple of the 2404-sample
    // buffer, so an index that had kept moving could not have come back to the same place by
    // chance.
    EXPECT_EQ(ensemble.index, index);
    EXPECT_EQ(ensemble.phase, phase);
}

TEST(StereoEnsemble, FullMixIsDryAt065PlusWetAt048) {
    StereoEnsemble ensemble(48000.0f);
    StereoFrame out{};
    // A constant input reads the same at any delay, so the moving taps drop out and only the gains
    // remain. 4800 frames are 100 ms, well past the longest tap at 21 + 5 = 26 ms.
    for (int n = 0; n < 4800; ++n) out = ensemble.process(1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(out.left, 0.65f + 0.48f, 1e-5f);
    EXPECT_NEAR(out.right, 0.65f + 0.48f, 1e-5f);
}

TEST(StereoEnsemble, TapsArriveAtTheirDelays) {
    // At phase 0: A (left to left) 13 ms, E (left to right) 21 ms, B (right to left)
    // 21 + 5 sin(0.66 pi) ms, C (right to right) 13 + 4 sin(1.34 pi) ms.
    struct Case {
        bool fromLeft;
        double toLeftMs;
        double toRightMs;
    };
    // The two values come to about 25.4 ms and 9.5 ms.
    const double b = 21.0 + 5.0 * std::sin(2.0 * M_PI * 0.33);
    const double c = 13.0 + 4.0 * std::sin(2.0 * M_PI * 0.67);
    for (const Case& k : {Case{true, 13.0, 21.0}, Case{false, b, c}}) {
        // A new ensemble for each case puts the phase back to 0, which the expected times assume,
        // and keeps the first impulse out of the second measurement.
        StereoEnsemble ensemble(48000.0f);
        std::size_t peakL = 1;
        std::size_t peakR = 1;
        float bestL = 0.0f;
        float bestR = 0.0f;
        for (std::size_t n = 0; n < 2000; ++n) {
            const float x = n == 0 ? 1.0f : 0.0f;
            const StereoFrame out = ensemble.process(k.fromLeft ? x : 0.0f, k.fromLeft ? 0.0f : x, 1.0f);
            if (n == 0) continue;
            if (std::fabs(out.left) > bestL) bestL = std::fabs(out.left), peakL = n;
            if (std::fabs(out.right) > bestR) bestR = std::fabs(out.right), peakR = n;
        }
        // 48 samples make a millisecond. The half millisecond of tolerance leaves room for the
        // modulation to move while the impulse is in the buffer.
        EXPECT_NEAR(static_cast<double>(peakL) / 48.0, k.toLeftMs, 0.5) << k.fromLeft;
        EXPECT_NEAR(static_cast<double>(peakR) / 48.0, k.toRightMs, 0.5) << k.fromLeft;
    }
}

TEST(StereoEnsemble, RecoversFromNaNOnceItLeavesTheBuffers) {
    StereoEnsemble ensemble(48000.0f);
    for (int n = 0; n < 10; ++n) ensemble.process(kNaN, kInf, 1.0f);
    // 2404 is the buffer length at 48 kHz, so this many good samples overwrite every slot the bad
    // ones could occupy.
    for (int n = 0; n < 2404; ++n) ensemble.process(0.1f, 0.1f, 1.0f);
    for (int n = 0; n < 1000; ++n) {
        const StereoFrame out = ensemble.process(0.1f, 0.1f, 1.0f);
        ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right));
    }
}

// ---------------------------------------------------------------- extremes

class EffectsExtremes : public ::testing::TestWithParam<std::tuple<float, float>> {};

// A sine runs through every effect; a burst of one extreme value interrupts it. Up to 1e30
// every output stays finite; beyond (where the sum itself overflows) only the burst's own
// samples may be non-finite. Afterwards the effects converge back onto a twin that heard
// silence instead of the burst.
TEST_P(EffectsExtremes, OutputStaysFiniteAndRecovers) {
    const auto [value, rate] = GetParam();
    Sends s;
    s.delayMix = 0.5f;
    s.delayTime = 0.1f;
    s.delayFeedback = 0.25f;
    s.roomMix = 0.5f;
    s.roomSize = 0.3f;
    s.chorusMix = 0.5f;
    s.chorusRate = 1.0f;
    s.chorusDepth = 1.0f;
    StereoEffects fx(rate);
    StereoEffects twin(rate);
    const auto sine = [sampleRate = rate](std::size_t n) {
        return 0.5f * std::sin(6.2831855f * 440.0f * static_cast<float>(n) / sampleRate);
    };
    // The warm-up lasts twice the 0.1 s delay target, so the burst strikes effects that already
    // hold sound.
    const auto warm = static_cast<std::size_t>(0.2f * rate);
    const auto settle = static_cast<std::size_t>(3.0f * rate);
    for (std::size_t n = 0; n < warm; ++n) {
        step(fx, sine(n), sine(n), s);
        step(twin, sine(n), sine(n), s);
    }
    for (int n = 0; n < 64; ++n) {
        const StereoFrame out = step(fx, value, -value, s);
        // The twin is stepped through the burst as well, so its modulation phase and delay glide
        // stay in time with fx. Skipping these frames would leave a lasting difference that has
        // nothing to do with recovery.
        step(twin, 0.0f, 0.0f, s);
        // Comparisons with NaN are false, so NaN skips this check, as do the largest float and the
        // infinities.
        if (std::fabs(value) <= 1e30f) {
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right));
        }
    }
    // The largest float is finite and so counts as a loud input, with a tolerance scaled by its
    // size: 1e30 allows a difference of 1e24, while 1, infinity and NaN all allow 1e-6.
    const bool overflowing = !std::isfinite(value);
    float worst = 0.0f;
    for (std::size_t n = 0; n < settle; ++n) {
        const float x = sine(warm + n);
        const StereoFrame out = step(fx, x, x, s);
        const StereoFrame ref = step(twin, x, x, s);
        ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << n;
        // Only the last 0.1 s of the 3 s is compared; before that the burst's tail may still be
        // dying away. Finiteness is required from the first frame after the burst.
        if (n + static_cast<std::size_t>(0.1f * rate) >= settle) {
            worst = std::max({worst, std::fabs(out.left - ref.left), std::fabs(out.right - ref.right)});
        }
    }
    // A huge finite value is a loud input like any other: its tail dies at the usual rate.
    EXPECT_LT(worst, 1e-6f * (overflowing ? 1.0f : std::max(1.0f, std::fabs(value))));
}

// Eight burst values at three rates make 24 cases. The value 0 serves as the control, with fx and
// its twin hearing the same silence.
INSTANTIATE_TEST_SUITE_P(StereoEffects, EffectsExtremes,
                         ::testing::Combine(::testing::Values(0.0f, 1.0f, -1.0f, 1e30f, kMax, kInf, -kInf, kNaN),
                                            ::testing::Values(8000.0f, 48000.0f, 384000.0f)));

TEST(StereoEffects, SilenceInGivesSilenceOut) {
    StereoEffects fx(48000.0f);
    Sends s;
    s.delayMix = 1.0f;
    s.delayFeedback = 0.85f;
    s.roomMix = 1.0f;
    s.chorusMix = 1.0f;
    for (int n = 0; n < 96000; ++n) {
        const StereoFrame out = step(fx, 0.0f, 0.0f, s);
        // Exact zeros are required even at the highest feedback used here, so no stage may add an
        // offset or noise of its own.
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
}

// The delay works out its lines' tanh for runs of values at once; the repeats must be those of
// a line that takes each value's tanh as it goes in, also when the delay is shorter than a run
// and while its time glides across the run's length.
TEST(StereoEffects, RepeatsAreTheSameWhenTheLinesSaturateInRuns) {
    // Targets of 0, 20, 66 and 480 samples. All start from 2, and 20000 frames cover about 45 % of
    // the way, so the last case passes slowly through every length up to roughly 218 samples.
    for (const float seconds : {0.0f, 20.0f / 48000.0f, 66.0f / 48000.0f, 0.01f}) {
        StereoEffects runs(48000.0f);
        StereoEffects each(48000.0f);
        // Start the glide from a delay shorter than a run.
        runs.delaySamples = each.delaySamples = 2.0f;
        Sends s;
        s.delayMix = 0.7f;
        s.delayTime = seconds;
        s.delayFeedback = 0.85f;
        for (int n = 0; n < 20000; ++n) {
            // 40 of every 331 samples are loud enough to press tanh into saturation and the rest
            // stay near its straight part, so the pending values mix both kinds.
            const float x = std::sin(0.01f * static_cast<float>(n)) * (n % 331 < 40 ? 3.0f : 0.2f);
            const StereoFrame a = step(runs, x, -0.5f * x, s);
            const StereoFrame b = step(each, x, -0.5f * x, s);
            // Settling after every step leaves nothing pending, which turns this instance into the
            // sample-by-sample reference. The other one is left to gather its runs.
            each.settleDelay();
            // Comparing the bits is stricter than comparing floats, since it also tells 0 from -0.
            ASSERT_EQ(std::bit_cast<uint32_t>(a.left), std::bit_cast<uint32_t>(b.left)) << seconds << " " << n;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.right), std::bit_cast<uint32_t>(b.right)) << seconds << " " << n;
        }
    }
}

// ---------------------------------------------------------------- rest

bool allPositiveZero(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::bit_cast<uint32_t>(v) == 0; });
}

// Every value any effect keeps, scanned.
bool holdsOnlyPositiveZero(const StereoEffects& fx) {
    bool zero = allPositiveZero(fx.chorus.bufferL) && allPositiveZero(fx.chorus.bufferR) &&
                allPositiveZero(fx.delayL) && allPositiveZero(fx.delayR) && allPositiveZero(fx.room.lineBuffer);
    for (const Allpass& diffuser : fx.room.diffusers) zero = zero && allPositiveZero(diffuser.line.buffer);
    for (const float v : fx.room.damped) zero = zero && std::bit_cast<uint32_t>(v) == 0;
    return zero;
}

void expectSameState(const StereoEffects& a, const StereoEffects& b) {
    const auto same = [](const std::vector<float>& x, const std::vector<float>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                          [](float u, float v) { return std::bit_cast<uint32_t>(u) == std::bit_cast<uint32_t>(v); });
    };
    EXPECT_EQ(std::bit_cast<uint32_t>(a.chorus.phase), std::bit_cast<uint32_t>(b.chorus.phase));
    EXPECT_EQ(a.chorus.writeIndex, b.chorus.writeIndex);
    EXPECT_EQ(a.writeIndex, b.writeIndex);
    EXPECT_EQ(a.pendingDelay, b.pendingDelay);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.delaySamples), std::bit_cast<uint32_t>(b.delaySamples));
    EXPECT_EQ(a.room.position, b.room.position);
    for (std::size_t i = 0; i < a.room.diffusers.size(); ++i) {
        EXPECT_EQ(a.room.diffusers[i].line.index, b.room.diffusers[i].line.index) << "diffuser " << i;
    }
    EXPECT_EQ(a.room.tapsRead, b.room.tapsRead);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.room.currentSize), std::bit_cast<uint32_t>(b.room.currentSize));
    EXPECT_TRUE(same(a.delayL, b.delayL) && same(a.delayR, b.delayR) && same(a.room.lineBuffer, b.room.lineBuffer));
}

struct RestCase {
    float sampleRate;
    float delayTime;  // seconds; short ones keep values waiting for their tanh while the lines are read
};

class EffectsRest : public ::testing::TestWithParam<RestCase> {};

// The effects say they are at rest only when every value they keep is +0, and soon after it is:
// a single sample in (whose echoes sit unread in the lines for a while) rings through the
// delay's feedback, the room and the diffusers until it flushes out.
TEST_P(EffectsRest, AtRestOnlyWhenEveryValueIsPositiveZero) {
    const RestCase c = GetParam();
    StereoEffects fx(c.sampleRate);
    const Sends s{.delayMix = 0.5f, .delayTime = c.delayTime, .delayFeedback = 0.2f, .roomMix = 0.5f, .roomSize = 0.0f,
                  .chorusMix = 0.5f};
    EXPECT_TRUE(fx.atRest(0));
    step(fx, 0.7f, -0.3f, s);
    EXPECT_FALSE(fx.atRest(0));
    int64_t zeroSince = -1;
    bool rested = false;
    const auto frames = static_cast<int64_t>(40.0f * c.sampleRate);
    for (int64_t n = 0; n < frames && !rested; ++n) {
        step(fx, 0.0f, 0.0f, s);
        // Scanning every buffer is slow: often enough to see the rest come a little late at most.
        rested = fx.atRest(n);
        if (n % 97 != 0 && !rested) continue;
        const bool zero = holdsOnlyPositiveZero(fx);
        ASSERT_TRUE(zero || !rested) << "at rest with a value other than +0, frame " << n;
        if (zero && zeroSince < 0) zeroSince = n;
    }
    ASSERT_TRUE(rested) << "never at rest";
    ASSERT_GE(zeroSince, 0);
}

// Frames at rest leave the effects as running them on +0 would: phases, indices, the gliding delay
// time and the lines, so that what comes after is the same, bit for bit.
TEST_P(EffectsRest, RestedFramesLeaveTheStateOfFramesRun) {
    const RestCase c = GetParam();
    StereoEffects run(c.sampleRate);
    StereoEffects rested(c.sampleRate);
    Sends s{.delayMix = 0.6f, .delayTime = c.delayTime, .delayFeedback = 0.5f, .roomMix = 0.4f, .roomSize = 0.7f,
            .chorusMix = 0.5f, .chorusRate = 3.3f};
    const std::vector<StereoFrame> signal = testSignal(5000, c.sampleRate);
    int64_t clock = 0;  // samples, for the room's scans
    // Rests of different lengths; the delay time and room size change before each, so the delay
    // glides and the room's gains are set while at rest.
    for (const int64_t frames : {int64_t{1}, int64_t{63}, int64_t{64}, int64_t{999}, int64_t{70001}}) {
        s.delayTime = s.delayTime == c.delayTime ? 0.04f : c.delayTime;
        s.roomSize = 1.0f - s.roomSize;
        ASSERT_TRUE(run.atRest(clock) && rested.atRest(clock));
        for (int64_t n = 0; n < frames; ++n) step(run, 0.0f, 0.0f, s);
        StereoEffects::Rest rest = rested.beginRest(s.delayTime, s.chorusRate);
        for (int64_t n = 0; n < frames; ++n) rested.restFrame(rest);
        rested.rest(rest, frames, s.roomSize);
        expectSameState(run, rested);
        for (const StereoFrame& in : signal) {
            const StereoFrame a = step(run, in.left, in.right, s);
            const StereoFrame b = step(rested, in.left, in.right, s);
            ASSERT_EQ(std::bit_cast<uint32_t>(a.left), std::bit_cast<uint32_t>(b.left)) << frames;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.right), std::bit_cast<uint32_t>(b.right)) << frames;
        }
        // Ring out to rest again with the mixes at 0, so the tails decay unheard.
        Sends quiet = s;
        quiet.delayFeedback = 0.0f;
        for (int64_t n = 0; n < static_cast<int64_t>(30.0f * c.sampleRate) && !run.atRest(clock); ++n, ++clock) {
            step(run, 0.0f, 0.0f, quiet);
            step(rested, 0.0f, 0.0f, quiet);
        }
        ASSERT_TRUE(rested.atRest(clock));
    }
}

INSTANTIATE_TEST_SUITE_P(StereoEffects, EffectsRest,
                         ::testing::Values(RestCase{8000.0f, 0.15f}, RestCase{8000.0f, 0.004f},
                                           RestCase{48000.0f, 0.3f}));

TEST(StereoEnsemble, RestedFramesLeaveTheStateOfFramesRun) {
    StereoEnsemble run(48000.0f);
    StereoEnsemble rested(48000.0f);
    EXPECT_TRUE(rested.atRest());
    for (const int64_t frames : {int64_t{1}, int64_t{2403}, int64_t{100000}}) {
        for (int64_t n = 0; n < frames; ++n) {
            const StereoFrame out = run.process(0.0f, 0.0f, 0.7f);
            ASSERT_EQ(std::bit_cast<uint32_t>(out.left), 0u);
            ASSERT_EQ(std::bit_cast<uint32_t>(out.right), 0u);
        }
        for (int64_t n = 0; n < frames; ++n) rested.restFrame(rested.phaseStep());
        rested.rest(frames);
        EXPECT_EQ(std::bit_cast<uint32_t>(run.phase), std::bit_cast<uint32_t>(rested.phase));
        EXPECT_EQ(run.index, rested.index);
        // A sound and its end: at rest again once the buffers hold only +0.
        for (int n = 0; n < 3000; ++n) {
            const float x = n < 100 ? std::sin(0.1f * static_cast<float>(n)) : 0.0f;
            const StereoFrame a = run.process(x, 0.5f * x, 0.7f);
            const StereoFrame b = rested.process(x, 0.5f * x, 0.7f);
            ASSERT_EQ(std::bit_cast<uint32_t>(a.left), std::bit_cast<uint32_t>(b.left));
            ASSERT_EQ(std::bit_cast<uint32_t>(a.right), std::bit_cast<uint32_t>(b.right));
            ASSERT_TRUE(!rested.atRest() || (allPositiveZero(rested.left) && allPositiveZero(rested.right))) << n;
        }
        ASSERT_TRUE(rested.atRest());
    }
}

}  // namespace
}  // namespace nolve
