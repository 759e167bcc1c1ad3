/*
 * Checks the voice filter and the 2x oversampler around it against values worked out from theory.
 * The filter tests set coefficients through configure and then either read the public fields
 * directly or feed process with sines, constants, noise and extreme values. The filter is
 * configured with the voice's 48 kHz rate but run at 96 kHz, so expected coefficients use twice
 * the rate that configure receives. The oversampler tests pass each input through upsample and
 * hand the resulting pair straight to downsample, which makes the measured delay that of the whole
 * chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "SynthCore/dsp/AnalogFilter.hpp"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/Oversampler.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {
namespace {

constexpr float sr = 48000.0f;
constexpr double oversampledRate = 96000.0;
constexpr double twoPi = 6.283185307179586;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float big = std::numeric_limits<float>::max();

// configure takes the model as a plain integer, so the enum values are converted once here.
// Several loops below step from ladder24 to biteHigh and rely on the models being numbered without
// gaps in between.
constexpr int32_t modelOf(FilterModel m) { return static_cast<int32_t>(m); }
constexpr int32_t ladder24 = modelOf(FilterModel::ladder24);
constexpr int32_t ladder12 = modelOf(FilterModel::ladder12);
constexpr int32_t lowPass = modelOf(FilterModel::lowPass);
constexpr int32_t highPass = modelOf(FilterModel::highPass);
constexpr int32_t bandPass = modelOf(FilterModel::bandPass);
constexpr int32_t notch = modelOf(FilterModel::notch);
constexpr int32_t biteLow = modelOf(FilterModel::biteLow);
constexpr int32_t biteHigh = modelOf(FilterModel::biteHigh);

bool stateIsZero(const AnalogFilter& f) {
    return f.z1 == 0.0f && f.z2 == 0.0f && f.z3 == 0.0f && f.z4 == 0.0f && f.ic1 == 0.0f && f.ic2 == 0.0f;
}

// Level in dB of a sine at `frequency` through a filter configured for a 48 kHz voice, run at
// the oversampled rate as the voice runs it. A one-second correlation (an integer number of
// cycles) measures the fundamental alone.
double levelDb(int32_t model, float cutoff, float resonance, double frequency, double amplitude = 0.01) {
    AnalogFilter f;
    // Takes the voice rate, not the rate process is called at. Passing 96000 here would put every
    // cutoff an octave away from where the sine expects it.
    f.configure(model, cutoff, resonance, sr);
    // 0.2 s at 96 kHz for the filter to settle before the measurement begins.
    const int settle = 19200;
    const int measured = static_cast<int>(oversampledRate);
    double inPhase = 0.0, quadrature = 0.0;
    for (int n = 0; n < settle + measured; ++n) {
        const double p = twoPi * frequency * n / oversampledRate;
        const float y = f.process(static_cast<float>(amplitude * std::sin(p)));
        if (n >= settle) {
            inPhase += y * std::sin(p);
            quadrature += y * std::cos(p);
        }
    }
    // Over whole cycles, a sine of level A times its reference sums to A x N / 2, which the factor
    // 2 / N undoes. Combining both sums makes the result independent of the filter's phase shift.
    // The default amplitude of 0.01 keeps saturation too small to matter.
    const double level = 2.0 * std::sqrt(inPhase * inPhase + quadrature * quadrature) / measured;
    return 20.0 * std::log10(level / amplitude);
}

// ---------------------------------------------------------------- configure

TEST(AnalogFilter, CutoffIsLimitedToTwentyHertzAndTheLowerOfTwentyKilohertzAndPointFourOfTheRate) {
    struct Case {
        float sampleRate, cutoff, limited;
    };
    // 0.4 x 48000 = 19200 is the bound at 48 kHz, while 0.4 x 96000 = 38400 gives way to 20000. At
    // a rate of 40 Hz the upper bound is 16, below the 20 Hz floor, and NaN lands on the floor.
    const Case cases[] = {
        {48000.0f, 30000.0f, 19200.0f}, {96000.0f, 30000.0f, 20000.0f},
        {48000.0f, 5.0f, 20.0f},        {48000.0f, nan, 20.0f},
        {48000.0f, -inf, 20.0f},        {48000.0f, inf, 19200.0f},
        {48000.0f, 1234.0f, 1234.0f},   {40.0f, 1000.0f, 16.0f},
        {40.0f, 5.0f, 16.0f},  // the upper bound wins below 20 Hz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz rate, cutoff " + std::to_string(c.cutoff));
        AnalogFilter f;
        f.configure(lowPass, c.cutoff, 0.0f, c.sampleRate);
        const double fs2 = 2.0 * c.sampleRate;
        // At a 19200 Hz cutoff and fs2 = 96000 the ratio is 0.2, so alpha is 1 - exp(-0.4 pi),
        // about 0.715, and g is tan(0.2 pi), about 0.727.
        EXPECT_NEAR(f.alpha, 1.0 - std::exp(-twoPi * c.limited / fs2), 2e-6);
        EXPECT_NEAR(f.g, std::tan(twoPi / 2 * c.limited / fs2), 2e-6 * (1.0 + f.g));
    }
}

TEST(AnalogFilter, ResonanceSetsDampingAndFeedback) {
    struct Case {
        int32_t model;
        float resonance, k, feedback;
    };
    // These rows follow k = 2 - 1.94 x resonance and feedback = 3.9 x resonance, or 3.8 x for the
    // bite models. At 0.98 that gives 0.0988, 3.822 and 3.724. k stays within 0.06...2 when the
    // resonance leaves 0...1, whereas feedback carries on: 5.85 at 1.5 and -1.95 at -0.5.
    const Case cases[] = {
        {ladder24, 0.0f, 2.0f, 0.0f},       {lowPass, 0.0f, 2.0f, 0.0f},     {biteLow, 0.0f, 2.0f, 0.0f},
        {ladder24, 0.98f, 0.0988f, 3.822f}, {notch, 0.98f, 0.0988f, 3.822f}, {biteLow, 0.98f, 0.0988f, 3.724f},
        {biteHigh, 0.98f, 0.0988f, 3.724f}, {bandPass, 0.5f, 1.03f, 1.95f},  {lowPass, 1.5f, 0.06f, 5.85f},
        {lowPass, -0.5f, 2.0f, -1.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " at " + std::to_string(c.resonance));
        AnalogFilter f;
        f.configure(c.model, 1000.0f, c.resonance, sr);
        EXPECT_NEAR(f.k, c.k, 1e-5f);
        EXPECT_NEAR(f.feedback, c.feedback, 1e-5f);
    }
    AnalogFilter f;
    f.configure(lowPass, 1000.0f, nan, sr);
    // A NaN resonance gives the same damping as resonance 0.
    EXPECT_EQ(f.k, 2.0f);
}

TEST(AnalogFilter, EnteringTheOtherFamilyClearsOnlyThatFamilysState) {
    struct Case {
        int32_t from, to;
        bool keepsLadder, keepsStateVariable;
    };
    const Case cases[] = {
        {ladder24, ladder12, true, true},  {ladder24, lowPass, true, false}, {lowPass, notch, true, true},
        {biteHigh, ladder12, false, true}, {ladder12, biteLow, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        AnalogFilter f;
        f.configure(c.from, 800.0f, 0.3f, sr);
        // Six different values, so that a state moved into another's place is noticed as well as
        // one cleared. z1 to z4 belong to the ladder models, ic1 and ic2 to the others.
        f.z1 = 0.1f, f.z2 = 0.2f, f.z3 = 0.3f, f.z4 = 0.4f, f.ic1 = 0.5f, f.ic2 = 0.6f;
        f.configure(c.to, 800.0f, 0.3f, sr);
        EXPECT_EQ(f.model, c.to);
        // Each family must be kept whole or cleared whole. Checking both sides of the condition
        // rules out a state that is only partly zeroed.
        EXPECT_EQ(f.z1 == 0.1f && f.z2 == 0.2f && f.z3 == 0.3f && f.z4 == 0.4f, c.keepsLadder);
        EXPECT_EQ(f.z1 == 0.0f && f.z2 == 0.0f && f.z3 == 0.0f && f.z4 == 0.0f, !c.keepsLadder);
        EXPECT_EQ(f.ic1 == 0.5f && f.ic2 == 0.6f, c.keepsStateVariable);
        EXPECT_EQ(f.ic1 == 0.0f && f.ic2 == 0.0f, !c.keepsStateVariable);
    }
}

TEST(AnalogFilter, IsAPlainValueWithItsInitialCoefficients) {
    const AnalogFilter f;
    EXPECT_TRUE(stateIsZero(f));
    EXPECT_EQ(f.alpha, 0.1f);
    EXPECT_EQ(f.g, 0.1f);
    EXPECT_EQ(f.k, 1.0f);
    EXPECT_EQ(f.feedback, 0.0f);
    EXPECT_EQ(f.model, 0);
    // Plain copying must stay valid, because the reset test below takes a snapshot of a configured
    // filter by assignment.
    static_assert(std::is_trivially_copyable_v<AnalogFilter>);
}

// ---------------------------------------------------------------- levels

TEST(AnalogFilter, LadderPassesDcWithTheResonanceGainOnceSettled) {
    // At DC every stage settles on its input, so the loop gives 1 / (1 + feedback), scaled by
    // the output makeup 1 + 0.15 feedback.
    struct Case {
        int32_t model;
        float resonance;
        double gain;
    };
    // At resonance 0.98 the gain is 1.5733 / 4.822, about 0.326. The 12 dB output has the same
    // value, since at DC every stage has settled to the same level.
    const Case cases[] = {
        {ladder24, 0.0f, 1.0},
        {ladder12, 0.0f, 1.0},
        {ladder24, 0.98f, (1.0 + 0.15 * 3.822) / (1.0 + 3.822)},
        {ladder12, 0.98f, (1.0 + 0.15 * 3.822) / (1.0 + 3.822)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " at " + std::to_string(c.resonance));
        AnalogFilter f;
        f.configure(c.model, 1000.0f, c.resonance, sr);
        float y = 0.0f;
        for (int n = 0; n < 20000; ++n) y = f.process(0.01f);
        EXPECT_NEAR(y / 0.01, c.gain, 1e-4);
    }
}

struct LevelCase {
    int32_t model;
    float cutoff, resonance;
    double frequency, designDb, toleranceDb;
};

// Design values are the analog prototypes: four one-pole stages G = 1/(1 + s) for the 24 dB
// ladder (two for the 12 dB output), and the state-variable responses with damping 2,
// 1/(1 + s)^2, s^2/(1 + s)^2, s/(1 + s)^2 and (1 + s^2)/(1 + s)^2; the bite models add the
// small-signal gain 1.5 x 1.6 = 2.4 (+7.6 dB) to low or high. At resonance 0.98 the
// state-variable peak at the cutoff is 1/k = 1/0.0988 (+20.1 dB); the ladder at resonance 0.5
// gives G^4 / (1 + 1.95 G^4) x 1.2925 = 0.63 (-4.0 dB) at its cutoff, where G^4 = -1/4.
// Tolerance: 0.2 dB in the pass band and around the cutoff, 0.5 dB deep in the stop band,
// where the digital filters at 96 kHz drift from the prototypes.
constexpr double near = 0.2, stop = 0.5;
// At 250 Hz, a quarter of the cutoff, one stage loses 10 log10(1 + 1/16) = 0.263 dB, so two lose
// 0.53 and four 1.05. At four times the cutoff one stage loses 10 log10(17) = 12.3 dB, giving
// 24.61 and 49.22. The high-pass rows mirror the low-pass ones, and the bite rows add 7.6 dB.
const LevelCase levelCases[] = {
    {ladder24, 1000.0f, 0.0f, 250.0, -1.05, near},
    {ladder24, 1000.0f, 0.0f, 1000.0, -12.04, near},
    {ladder24, 1000.0f, 0.0f, 4000.0, -49.22, stop},
    {ladder24, 5000.0f, 0.0f, 5000.0, -12.04, near},
    {ladder24, 1000.0f, 0.5f, 1000.0, -4.01, near},
    {ladder12, 1000.0f, 0.0f, 250.0, -0.53, near},
    {ladder12, 1000.0f, 0.0f, 1000.0, -6.02, near},
    {ladder12, 1000.0f, 0.0f, 4000.0, -24.61, stop},
    {lowPass, 1000.0f, 0.0f, 250.0, -0.53, near},
    {lowPass, 1000.0f, 0.0f, 1000.0, -6.02, near},
    {lowPass, 1000.0f, 0.0f, 4000.0, -24.61, stop},
    {lowPass, 5000.0f, 0.0f, 5000.0, -6.02, near},
    {lowPass, 1000.0f, 0.98f, 1000.0, 20.10, near},
    {highPass, 1000.0f, 0.0f, 250.0, -24.61, stop},
    {highPass, 1000.0f, 0.0f, 1000.0, -6.02, near},
    {highPass, 1000.0f, 0.0f, 4000.0, -0.53, near},
    {highPass, 1000.0f, 0.98f, 1000.0, 20.10, near},
    {bandPass, 1000.0f, 0.0f, 250.0, -12.61, near},
    {bandPass, 1000.0f, 0.0f, 1000.0, -6.02, near},
    {bandPass, 1000.0f, 0.0f, 4000.0, -12.61, near},
    {bandPass, 1000.0f, 0.98f, 1000.0, 20.10, near},
    {notch, 1000.0f, 0.0f, 250.0, -1.09, near},
    {notch, 1000.0f, 0.0f, 4000.0, -1.09, near},
    {notch, 1000.0f, 0.0f, 40.0, 0.0, 0.05},  // far from the cutoff it passes the input
    {biteLow, 1000.0f, 0.0f, 250.0, 7.08, near},
    {biteLow, 1000.0f, 0.0f, 1000.0, 1.58, near},
    {biteLow, 1000.0f, 0.0f, 4000.0, -17.01, stop},
    {biteHigh, 1000.0f, 0.0f, 250.0, -17.01, stop},
    {biteHigh, 1000.0f, 0.0f, 1000.0, 1.58, near},
    {biteHigh, 1000.0f, 0.0f, 4000.0, 7.08, near},
};

TEST(AnalogFilter, EachModelsLevelAroundItsCutoffMatchesItsDesign) {
    for (const LevelCase& c : levelCases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + ", cutoff " + std::to_string(c.cutoff) + ", resonance " +
                     std::to_string(c.resonance) + ", tone " + std::to_string(c.frequency));
        EXPECT_NEAR(levelDb(c.model, c.cutoff, c.resonance, c.frequency), c.designDb, c.toleranceDb);
    }
}

TEST(AnalogFilter, NotchIsDeepAtItsCutoff) {
    for (float cutoff : {300.0f, 1000.0f, 5000.0f}) {
        EXPECT_LT(levelDb(notch, cutoff, 0.0f, cutoff), -40.0) << cutoff;
    }
}

// ---------------------------------------------------------------- failures

TEST(AnalogFilter, NonFiniteInputResetsEveryModelToSilence) {
    for (int32_t model = ladder24; model <= biteHigh; ++model) {
        for (float bad : {inf, -inf, nan}) {
            SCOPED_TRACE("model " + std::to_string(model) + ", input " + std::to_string(bad));
            AnalogFilter f;
            f.configure(model, 2000.0f, 0.7f, sr);
            NoiseGenerator noise;
            // The noise fills the state first. The assertion after it makes sure there is
            // something to clear, since the reset check would otherwise pass on an untouched
            // filter.
            for (int n = 0; n < 200; ++n) f.process(noise.next());
            ASSERT_FALSE(stateIsZero(f));
            const AnalogFilter configured = f;
            // The bad sample must yield 0 and clear the state in the same call; left in the
            // feedback path, it would spoil every later output. The coefficients and the model
            // have to survive, so the voice can go on without another configure.
            EXPECT_EQ(f.process(bad), 0.0f);
            EXPECT_TRUE(stateIsZero(f));
            EXPECT_EQ(f.process(0.0f), 0.0f);  // restarts from silence
            EXPECT_TRUE(stateIsZero(f));
            EXPECT_EQ(f.alpha, configured.alpha);
            EXPECT_EQ(f.g, configured.g);
            EXPECT_EQ(f.model, model);
        }
    }
}

TEST(AnalogFilter, NonFiniteResultResetsEveryModelToSilence) {
    // A state pushed to the float limit overflows on the next value; the bite models catch it
    // before their output saturation would hide it.
    for (int32_t model = ladder24; model <= biteHigh; ++model) {
        SCOPED_TRACE(model);
        AnalogFilter f;
        f.configure(model, 19200.0f, 0.98f, sr);
        // All six states are filled whichever model runs, so the reset has to clear the idle
        // family too.
        f.z1 = f.z2 = f.z3 = f.z4 = big;
        f.ic1 = big;
        f.ic2 = -big;
        EXPECT_EQ(f.process(0.5f), 0.0f);
        EXPECT_TRUE(stateIsZero(f));
    }
}

TEST(AnalogFilter, ExtremeInputsGiveFiniteOutputs) {
    for (int32_t model = ladder24; model <= biteHigh; ++model) {
        for (float resonance : {0.0f, 0.98f}) {
            SCOPED_TRACE("model " + std::to_string(model) + ", resonance " + std::to_string(resonance));
            AnalogFilter f;
            f.configure(model, 19200.0f, resonance, sr);
            for (int n = 0; n < 4000; ++n) {
                // The sign flips on every sample, the fastest change the rate allows. Halfway
                // through, the input drops to 1, so the filter must also come down from its huge
                // state without giving a non-finite output.
                const float x = (n & 1) ? 1e30f : -1e30f;
                ASSERT_TRUE(std::isfinite(f.process(n < 2000 ? x : 1.0f)));
            }
        }
    }
}

// ---------------------------------------------------------------- oversampler

TEST(Oversampler, PassesDcWithUnityGain) {
    Oversampler o;
    for (int n = 0; n < 60; ++n) {
        const auto [u0, u1] = o.upsample(1.0f);
        const float y = o.downsample(u0, u1);
        // The interpolator has filled its window by frame 14, and the whole chain, whose response
        // is 27 samples long, by frame 27. Before that the output is still rising towards 1.
        if (n >= 14) {
            ASSERT_NEAR(u0, 1.0f, 1e-6f);
            ASSERT_NEAR(u1, 1.0f, 1e-6f);
        }
        if (n >= 27) {
            ASSERT_NEAR(y, 1.0f, 1e-6f) << n;
        }
    }
}

TEST(Oversampler, UpsampleGivesTheDelayedInputAndTheMidpointAfterIt) {
    // u0 is the input of 7 samples ago, u1 lies half a sample later on the band-limited curve.
    Oversampler o;
    const double f = 1000.0 / sr;
    for (int n = 0; n < 200; ++n) {
        const auto [u0, u1] = o.upsample(static_cast<float>(std::sin(twoPi * f * n)));
        if (n >= 16) {
            // Equality is exact because this output is a stored input passed on unchanged. Only
            // the midpoint is computed from several taps, and it gets a tolerance.
            ASSERT_EQ(u0, static_cast<float>(std::sin(twoPi * f * (n - 7))));
            ASSERT_NEAR(u1, std::sin(twoPi * f * (n - 6.5)), 1e-4) << n;
        }
    }
}

TEST(Oversampler, ImpulseResponseIsSymmetricAboutThirteenSamples) {
    // Both half-band stages are linear phase, so the chain delays every frequency alike.
    Oversampler o;
    std::vector<float> h;
    for (int n = 0; n < 64; ++n) {
        const auto [u0, u1] = o.upsample(n == 0 ? 1.0f : 0.0f);
        h.push_back(o.downsample(u0, u1));
    }
    // The peak is 2 x (the sum of the squared taps): the centre 0.25 and twice the odd taps'.
    double squares = 0.25;
    // halfBand holds one side of the symmetric filter, so each tap counts twice. The 0.25 is the
    // square of the centre tap, 0.5.
    for (float c : Oversampler::halfBand) squares += 2.0 * c * c;
    EXPECT_NEAR(h[13], 2.0 * squares, 1e-5);
    for (int j = 0; j < 64; ++j) {
        if (j != 13) {
            ASSERT_LT(std::fabs(h[j]), std::fabs(h[13])) << j;
        }
    }
    // Covers frames 0 to 26 in mirrored pairs around 13. From 27 on the output must be exactly 0,
    // because the chain has no feedback.
    for (int j = 1; j <= 13; ++j) ASSERT_NEAR(h[13 + j], h[13 - j], 1e-7f) << j;
    for (int j = 27; j < 64; ++j) ASSERT_EQ(h[j], 0.0f) << j;
}

TEST(Oversampler, SinesComeOutDelayedByThirteenSamplesAtEveryFrequency) {
    for (double frequency : {100.0, 1000.0, 5000.0, 10000.0, 16000.0}) {
        SCOPED_TRACE(frequency);
        Oversampler o;
        double inPhase = 0.0, quadrature = 0.0;
        // 48000 samples are one second, so each tested frequency completes a whole number of
        // cycles and the two sums do not disturb each other.
        const int settle = 64, measured = 48000;
        for (int n = 0; n < settle + measured; ++n) {
            const double p = twoPi * frequency * n / sr;
            const auto [u0, u1] = o.upsample(static_cast<float>(std::sin(p)));
            const float y = o.downsample(u0, u1);
            if (n >= settle) {
                inPhase += y * std::sin(p);
                quadrature += y * std::cos(p);
            }
        }
        const double gain = 2.0 * std::sqrt(inPhase * inPhase + quadrature * quadrature) / measured;
        // The output is gain x sin(p - lag); compare the lag with 13 samples' worth of phase.
        const double omega = twoPi * frequency / sr;
        // Expanding sin(p - lag) gives cos(lag) on the sine and -sin(lag) on the cosine, which is
        // why the quadrature sum is negated.
        const double lag = std::atan2(-quadrature, inPhase);
        // The lag is known only up to whole turns: at 16 kHz, 13 samples are 4 1/3 turns. The
        // remainder removes the full ones, and dividing by omega turns the rest into samples.
        EXPECT_NEAR(std::remainder(lag - 13.0 * omega, twoPi) / omega, 0.0, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.01);  // flat to 16 kHz
    }
}

TEST(Oversampler, ResetZeroesBothRingsAndKeepsTheWritePositions) {
    Oversampler o;
    NoiseGenerator noise;
    // 37 frames leave both rings partly through a lap: 37 mod 16 = 5 and, with two samples per
    // frame, 74 mod 32 = 10. A reset that also zeroed the positions would therefore show.
    for (int n = 0; n < 37; ++n) {
        const auto [u0, u1] = o.upsample(noise.next());
        o.downsample(u0, u1);
    }
    const int32_t upIndex = o.upIndex, downIndex = o.downIndex;
    ASSERT_EQ(upIndex, 37 % 16);
    ASSERT_EQ(downIndex, (2 * 37) % 32);
    o.reset();
    for (float v : o.up) ASSERT_EQ(v, 0.0f);
    for (float v : o.down) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(o.upIndex, upIndex);
    EXPECT_EQ(o.downIndex, downIndex);
    // The first frame after the reset must be silent, even though writing resumes in the middle of
    // both rings.
    const auto [u0, u1] = o.upsample(0.0f);
    EXPECT_EQ(u0, 0.0f);
    EXPECT_EQ(u1, 0.0f);
    EXPECT_EQ(o.downsample(0.0f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace nolve
