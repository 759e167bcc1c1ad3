/*
 * Checks the noise generator and the two-waveform oscillator through the samples they return and
 * the state they expose, then measures how much aliasing the saw lets through. Several tests step
 * two oscillators side by side, one under test and one as the reference, so a difference can only
 * come from the setting that varies. Phase, triangle integrator, noise and fade carry over from
 * call to call, which makes the number and order of calls part of what is expected. hardSync() is
 * called only after next() has set the phase step and the waveforms, and what it leaves in
 * syncResidual is paid out by the following next().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/Oscillator.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {
namespace {

// The expected numbers below depend on this rate: 480 Hz gives a phase step of 0.01, and a fade
// step of 200 / 48000 gives 240 samples.
constexpr float sr = 48000.0f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int32_t saw = static_cast<int32_t>(Waveform::saw);
constexpr int32_t pulse = static_cast<int32_t>(Waveform::pulse);
constexpr int32_t triangle = static_cast<int32_t>(Waveform::triangle);
constexpr int32_t sine = static_cast<int32_t>(Waveform::sine);
constexpr int32_t noise = static_cast<int32_t>(Waveform::noise);

// ---------------------------------------------------------------- noise

TEST(NoiseGenerator, FirstStepsFromTheDefaultSeed) {
    NoiseGenerator n;
    EXPECT_EQ(n.state, 0x1234ABCDu);
    // Each next() moves the state on, so these three values hold only in this order and from the
    // seed checked above.
    EXPECT_NEAR(n.next(), 0.783f, 5e-4f);
    EXPECT_NEAR(n.next(), 0.872f, 5e-4f);
    EXPECT_NEAR(n.next(), -0.332f, 5e-4f);
}

// The seed is fixed, so the run gives the same result each time. Of 2,097,152 evenly spread values
// about 105 would lie beyond 0.9999 at either end, so both extremes are sure to be met by a
// generator that covers its range.
TEST(NoiseGenerator, StaysInTheHalfOpenUnitRangeAndCoversIt) {
    NoiseGenerator n;
    float lo = 1.0f, hi = -1.0f;
    // A double, because rounding errors from two million float additions could blur a mean that is
    // checked to 0.005.
    double sum = 0.0;
    constexpr int count = 1 << 21;
    for (int i = 0; i < count; ++i) {
        const float v = n.next();
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        sum += v;
    }
    EXPECT_LT(lo, -0.9999f);
    EXPECT_GT(hi, 0.9999f);
    EXPECT_NEAR(sum / count, 0.0, 0.005);
}

// ---------------------------------------------------------------- oscillator basics

TEST(Oscillator, PhaseIncrementIsClamped) {
    struct Case {
        float frequency;
        float dt;
    };
    // Zero, negative and NaN frequencies end at the lower bound of 1e-6. 21600.5 Hz lies just over
    // the upper one: 21600.5 / 48000 is about 0.45001, held to 0.45.
    const Case cases[] = {
        {0.0f, 1e-6f},     {-200.0f, 1e-6f},        {nan, 1e-6f}, {30000.0f, 0.45f}, {inf, 0.45f},
        {21600.5f, 0.45f}, {1000.0f, 1000.0f / sr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        Oscillator osc;
        osc.next(saw, saw, c.frequency, sr, 0.0f, 0.5f);
        EXPECT_EQ(osc.dt, c.dt);
        EXPECT_EQ(osc.phase, c.dt);  // the phase creeps forward even at 0 Hz
    }
}

// Wave B is inaudible at morph 0, yet its noise must advance once a call, so that the noise
// sequence does not depend on where the morph stands. The samples are compared exactly: not even a
// rounding error of wave B may leak in.
TEST(Oscillator, MorphZeroPlaysWaveAExactlyAndStillStepsTheNoiseOfWaveB) {
    for (int32_t a : {saw, pulse, triangle, sine}) {
        SCOPED_TRACE(a);
        Oscillator withNoiseB, plain;
        NoiseGenerator reference;
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(withNoiseB.next(a, noise, 330.0f, sr, 0.0f, 0.3f), plain.next(a, a, 330.0f, sr, 0.0f, 0.3f));
            reference.next();
        }
        EXPECT_EQ(withNoiseB.noise, reference);
        EXPECT_EQ(plain.noise, NoiseGenerator{});  // no noise wave, no step
    }
}

// The reference plays b in both slots at morph 0. For noise the two still agree, because both
// generators start from the same default seed and step once a call.
TEST(Oscillator, MorphOnePlaysWaveB) {
    for (int32_t b : {pulse, triangle, sine, noise}) {
        SCOPED_TRACE(b);
        Oscillator morphed, plain;
        for (int i = 0; i < 500; ++i) {
            ASSERT_NEAR(morphed.next(saw, b, 330.0f, sr, 1.0f, 0.3f), plain.next(b, b, 330.0f, sr, 0.0f, 0.3f), 1e-6f);
        }
    }
}

TEST(Oscillator, MorphIsClampedAndStored) {
    struct Case {
        float morph;
        float stored;
    };
    // NaN must be stored as 0: a NaN left in morph would fail the comparison, as it equals
    // nothing.
    for (const Case& c : {Case{3.0f, 1.0f}, Case{-2.0f, 0.0f}, Case{nan, 0.0f}, Case{0.4f, 0.4f}}) {
        Oscillator osc;
        osc.next(saw, sine, 200.0f, sr, c.morph, 0.5f);
        EXPECT_EQ(osc.morph, c.stored) << c.morph;
    }
}

// With a separate draw for each slot, the sample at morph 0.5 would be the mean of two successive
// values and the reference would fall behind. One shared draw mixes with itself and comes out
// unchanged, up to rounding.
TEST(Oscillator, OneNoiseValueServesEveryNoiseWaveOfACall) {
    Oscillator osc;
    NoiseGenerator reference;
    for (int i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(osc.next(noise, noise, 200.0f, sr, 0.5f, 0.5f), reference.next());
    }
}

TEST(Oscillator, PulseWidthIsHeldWithinTheRange) {
    struct Case {
        float width;
        float actsAs;
    };
    const Case cases[] = {{0.0f, 0.05f}, {1.0f, 0.95f}, {-3.0f, 0.05f}, {2.0f, 0.95f}, {nan, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Oscillator given, limit;
        // At 441 Hz a cycle takes about 109 samples, so 2000 calls cover some 18 cycles, and a
        // width of 0.05 still stays high for about five samples of each.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(given.next(pulse, pulse, 441.0f, sr, 0.0f, c.width),
                      limit.next(pulse, pulse, 441.0f, sr, 0.0f, c.actsAs));
        }
    }
}

// ---------------------------------------------------------------- waveform crossfade

TEST(Oscillator, FirstCallAfterCreationOrRestartDoesNotCrossfade) {
    Oscillator osc;
    osc.next(sine, sine, 220.0f, sr, 0.0f, 0.5f);
    EXPECT_EQ(osc.fade, 0.0f);
    EXPECT_EQ(osc.wave, sine);
    // Moves the phase and the integrator away from their starting values, so the checks after
    // restart() show that they were kept and not merely reset to the same numbers.
    for (int i = 0; i < 100; ++i) osc.next(sine, sine, 220.0f, sr, 0.0f, 0.5f);

    const Oscillator before = osc;
    osc.restart();
    // A wave of -1 stands for no previous pair: the next call takes its waveforms at once, with
    // nothing to fade from. Phase and integrator run on through the restart.
    EXPECT_EQ(osc.wave, -1);
    EXPECT_EQ(osc.phase, before.phase);
    EXPECT_EQ(osc.triangle, before.triangle);
    osc.next(pulse, saw, 220.0f, sr, 0.5f, 0.5f);
    EXPECT_EQ(osc.fade, 0.0f);
}

TEST(Oscillator, ChangingEitherWaveStartsACrossfadeFromTheOldPair) {
    struct Case {
        int32_t wave, waveB;
    };
    // From saw and pulse, the first case changes only wave B, the second only wave A and the third
    // both.
    for (const Case& c : {Case{saw, sine}, Case{sine, pulse}, Case{triangle, triangle}}) {
        SCOPED_TRACE(c.wave * 10 + c.waveB);
        Oscillator osc, old;
        for (int i = 0; i < 50; ++i) {
            osc.next(saw, pulse, 300.0f, sr, 0.5f, 0.4f);
            old.next(saw, pulse, 300.0f, sr, 0.5f, 0.4f);
        }
        // At full fade weight the first sample is still the old pair's.
        EXPECT_NEAR(osc.next(c.wave, c.waveB, 300.0f, sr, 0.5f, 0.4f), old.next(saw, pulse, 300.0f, sr, 0.5f, 0.4f),
                    1e-6f);
        EXPECT_EQ(osc.fromWave, saw);
        EXPECT_EQ(osc.fromWaveB, pulse);
        // One call has already taken its step off the full weight: 1 - 200 / 48000, about 0.9958.
        EXPECT_FLOAT_EQ(osc.fade, 1.0f - 200.0f / sr);
    }
}

TEST(Oscillator, TheSamePairAgainDoesNothing) {
    Oscillator osc;
    for (int i = 0; i < 20; ++i) osc.next(saw, sine, 300.0f, sr, 0.3f, 0.5f);
    EXPECT_EQ(osc.fade, 0.0f);
}

// Both oscillators run at one frequency from the start, so their phases agree throughout. Once the
// fade is over, the samples must therefore be equal to the last bit, with no trace of the old
// pair.
TEST(Oscillator, CrossfadeLastsFiveMillisecondsThenPlaysTheNewPairAlone) {
    Oscillator osc, fresh;
    for (int i = 0; i < 37; ++i) {
        osc.next(noise, saw, 300.0f, sr, 0.5f, 0.5f);
        fresh.next(sine, sine, 300.0f, sr, 0.0f, 0.5f);
    }
    // Copied before the change, so the steps taken during the fade can be counted by replaying
    // them from here.
    const NoiseGenerator noiseAtChange = osc.noise;
    int fadingCalls = 0;
    // Runs until the fade weight reaches 0; the limit of 1000 calls ends the loop if it never
    // does.
    do {
        osc.next(sine, sine, 300.0f, sr, 0.0f, 0.5f);
        fresh.next(sine, sine, 300.0f, sr, 0.0f, 0.5f);
        ++fadingCalls;
    } while (osc.fade > 0.0f && fadingCalls < 1000);
    // 48000 / 200 is 240 steps; the tolerance of one call allows for rounding in the repeated
    // subtraction.
    EXPECT_NEAR(fadingCalls, 240, 1);  // 5 ms at 48 kHz
    // The outgoing noise wave kept its generator stepping while it was heard, then stops.
    NoiseGenerator expected = noiseAtChange;
    // One step for each fading call, including the last, in which the weight reached 0.
    for (int i = 0; i < fadingCalls; ++i) expected.next();
    EXPECT_EQ(osc.noise, expected);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(osc.next(sine, sine, 300.0f, sr, 0.0f, 0.5f), fresh.next(sine, sine, 300.0f, sr, 0.0f, 0.5f));
    }
    EXPECT_EQ(osc.noise, expected);
}

// The saw's fade to sine is cut short by a third pair. The new fade starts at full weight from
// sine, the pair last asked for, and the saw drops out.
TEST(Oscillator, ASecondChangeRestartsTheFadeFromThePairCurrentThen) {
    Oscillator osc;
    osc.next(saw, saw, 300.0f, sr, 0.0f, 0.5f);
    osc.next(sine, sine, 300.0f, sr, 0.0f, 0.5f);
    for (int i = 0; i < 60; ++i) osc.next(sine, sine, 300.0f, sr, 0.0f, 0.5f);
    // After 61 of 240 steps the weight is about 0.75, so the next change really does fall within a
    // fade.
    ASSERT_GT(osc.fade, 0.0f);
    osc.next(pulse, triangle, 300.0f, sr, 0.0f, 0.5f);
    EXPECT_EQ(osc.fromWave, sine);
    EXPECT_EQ(osc.fromWaveB, sine);
    EXPECT_FLOAT_EQ(osc.fade, 1.0f - 200.0f / sr);
}

// Neither slot of playingSaw asks for a triangle, yet its integrator must keep pace, so that a
// later switch to triangle starts from a settled value.
TEST(Oscillator, TriangleIntegratorRunsWhateverTheWaveform) {
    Oscillator playingSaw, playingTriangle;
    for (int i = 0; i < 1234; ++i) {
        playingSaw.next(saw, sine, 500.0f, sr, 0.5f, 0.5f);
        playingTriangle.next(triangle, triangle, 500.0f, sr, 0.0f, 0.5f);
    }
    EXPECT_EQ(playingSaw.triangle, playingTriangle.triangle);
    // Rules out that the two are equal merely because neither integrator moved.
    EXPECT_GT(std::fabs(playingSaw.triangle), 0.1f);
    // After a restart the triangle picks up the running state, not 0.
    playingSaw.restart();
    // Exact from the first sample, since a restart leaves no fade to blend in the saw.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(playingSaw.next(triangle, triangle, 500.0f, sr, 0.0f, 0.5f),
                  playingTriangle.next(triangle, triangle, 500.0f, sr, 0.0f, 0.5f));
    }
}

// ---------------------------------------------------------------- hard sync

struct SyncCase {
    const char* name;
    // The waveforms, morph and width go to the next() that prepares the oscillator, phase is then
    // set by hand, and fraction goes to hardSync() with the same width.
    int32_t wave, waveB;
    float morph, phase, fraction, width;
    // The expected results. With f for the fraction held to 0..1, g is phase - f dt, wrapped, and
    // the table follows returned = 0.5 J f² and residual = -0.5 (J - S) (1 - f)². For the morphed
    // pair g is 0.295, J is 0.75 × -0.59 = -0.4425 and S is 0.75 × -2 + 0.25 × 2 = -1, which gives
    // -0.0553125 and -0.0696875. The new phase is f dt.
    float returned, residual, newPhase;
};

// dt is 0.01 throughout (480 Hz at 48 kHz). J is the jump after minus before the restart at the
// phase g reached at the sync moment, S the part the next sample's own correction supplies.
const SyncCase syncCases[] = {
    // fraction 0: phase 0, nothing returned, residual -0.5 (J - S)
    {"saw at 0.3, fraction 0: J -0.6, S -2", saw, saw, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f, -0.7f, 0.0f},
    {"pulse high, fraction 0: J 0, S 2", pulse, pulse, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f},
    {"pulse low, fraction 0: J 2, S 2", pulse, pulse, 0.0f, 0.7f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
    {"sine at 0.3, fraction 0", sine, sine, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f, 0.47552826f, 0.0f},
    // fraction 1: phase dt, 0.5 J returned, no residual
    {"saw at 0.3, fraction 1: g 0.29", saw, saw, 0.0f, 0.3f, 1.0f, 0.5f, -0.29f, 0.0f, 0.01f},
    {"pulse low, fraction 1: J 2", pulse, pulse, 0.0f, 0.7f, 1.0f, 0.5f, 1.0f, 0.0f, 0.01f},
    {"saw just after a wrap: g wraps to 0.995", saw, saw, 0.0f, 0.005f, 1.0f, 0.5f, -0.995f, 0.0f, 0.01f},
    // in between, and a morphed pair
    {"saw/pulse morph 0.25, fraction 0.5", saw, pulse, 0.25f, 0.3f, 0.5f, 0.5f, -0.0553125f, -0.0696875f, 0.005f},
    {"triangle/noise: restart only", triangle, noise, 0.5f, 0.3f, 0.5f, 0.5f, 0.0f, 0.0f, 0.005f},
    // argument limits
    {"fraction NaN acts as 0", saw, saw, 0.0f, 0.3f, nan, 0.5f, 0.0f, -0.7f, 0.0f},
    {"fraction 2 acts as 1", saw, saw, 0.0f, 0.3f, 2.0f, 0.5f, -0.29f, 0.0f, 0.01f},
    {"width 0 acts as 0.05: g 0.04 is high", pulse, pulse, 0.0f, 0.04f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
};

TEST(Oscillator, HardSyncRestartsThePhaseAndSplitsTheCorrection) {
    for (const SyncCase& c : syncCases) {
        SCOPED_TRACE(c.name);
        Oscillator osc;
        // hardSync() takes only a fraction and a width, so this call has to set dt, the waveforms
        // and the morph first.
        osc.next(c.wave, c.waveB, 480.0f, sr, c.morph, c.width);
        // Replaces the phase that next() left behind, so the jump is computed from the phase in
        // the table.
        osc.phase = c.phase;
        const Oscillator before = osc;
        EXPECT_NEAR(osc.hardSync(c.fraction, c.width), c.returned, 1e-6f);
        EXPECT_NEAR(osc.syncResidual, c.residual, 1e-6f);
        EXPECT_FLOAT_EQ(osc.phase, c.newPhase);
        // From here on, everything a sync must leave alone: the wrap flag, the integrator, the
        // fade, the waveforms and the noise.
        EXPECT_EQ(osc.wrapped, before.wrapped);
        EXPECT_EQ(osc.triangle, before.triangle);
        EXPECT_EQ(osc.fade, before.fade);
        EXPECT_EQ(osc.wave, before.wave);
        EXPECT_EQ(osc.waveB, before.waveB);
        EXPECT_EQ(osc.noise, before.noise);
    }
}

TEST(Oscillator, SyncResidualIsAddedToExactlyOneLaterSample) {
    struct Case {
        const char* name;
        int32_t nextWave;  // the waveform of the calls after the sync
    };
    for (const Case& c : {Case{"same waveform", saw}, Case{"crossfade to another waveform", sine}}) {
        SCOPED_TRACE(c.name);
        Oscillator synced;
        for (int i = 0; i < 40; ++i) synced.next(saw, saw, 480.0f, sr, 0.0f, 0.5f);
        synced.hardSync(0.25f, 0.5f);
        const float owed = synced.syncResidual;
        // With nothing owed, the two copies below would agree and the test would show nothing.
        // Here the phase is 0.4 and the residual about -0.34.
        ASSERT_NE(owed, 0.0f);
        // A copy that differs only in the residual, so the difference between their next samples
        // is the residual itself.
        Oscillator unowed = synced;
        unowed.syncResidual = 0.0f;

        EXPECT_NEAR(synced.next(c.nextWave, c.nextWave, 480.0f, sr, 0.0f, 0.5f) -
                        unowed.next(c.nextWave, c.nextWave, 480.0f, sr, 0.0f, 0.5f),
                    owed, 1e-6f);
        EXPECT_EQ(synced.syncResidual, 0.0f);
        // Exact equality from here on shows that the residual was added to the output alone and
        // did not leak into the phase, the fade or the integrator.
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(synced.next(c.nextWave, c.nextWave, 480.0f, sr, 0.0f, 0.5f),
                      unowed.next(c.nextWave, c.nextWave, 480.0f, sr, 0.0f, 0.5f));
        }
    }
}

// ---------------------------------------------------------------- measured spectrum

// Strongest spectral peak below maxHz that is not a harmonic of f0, relative to the
// fundamental, in dB; a 4-term Blackman-Harris window (side lobes near -92 dB) keeps the
// harmonics' leakage out of the measurement.
double strongestAliasDb(const std::vector<float>& x, double f0, double fs, double maxHz) {
    // The length must be a power of two for the index mask below, and f0 must lie below maxHz, or
    // fundamental stays 0 and the result is not finite.
    const int n = static_cast<int>(x.size());
    const double twoPi = 6.283185307179586;
    std::vector<double> windowed(x.size()), cosTable(x.size()), sinTable(x.size());
    for (int i = 0; i < n; ++i) {
        const double p = twoPi * i / n;
        // The weights sum to 1 at the middle of the block and to 0.00006 at its start, so the cut
        // ends hardly contribute.
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        windowed[i] = x[i] * w;
        // One cycle in n steps. Bin k reads every k-th entry, wrapping round, so the loops below
        // need no further sines or cosines.
        cosTable[i] = std::cos(p);
        sinTable[i] = std::sin(p);
    }
    const double binHz = fs / n;
    const double guardHz = 8 * binHz;  // the main lobe is 4 bins wide on each side
    double fundamental = 0.0, alias = 0.0;
    // Starts at bin 1, leaving out the constant part of the signal.
    for (int k = 1; k * binHz < maxHz; ++k) {
        double re = 0.0, im = 0.0;
        for (int i = 0, idx = 0; i < n; ++i, idx = (idx + k) & (n - 1)) {  // n is a power of two
            re += windowed[i] * cosTable[idx];
            im -= windowed[i] * sinTable[idx];
        }
        const double mag = std::sqrt(re * re + im * im);
        const double f = k * binHz;
        const double harmonic = std::round(f / f0);
        // Below half of f0 the nearest harmonic is number 0, so bins within the guard of 0 Hz
        // count as neither fundamental nor alias. That keeps leakage from a constant offset out of
        // the result.
        const bool nearHarmonic = std::fabs(f - harmonic * f0) < guardHz;
        if (nearHarmonic && harmonic == 1.0) {
            fundamental = mag > fundamental ? mag : fundamental;
        } else if (!nearHarmonic) {
            alias = mag > alias ? mag : alias;
        }
    }
    return 20.0 * std::log10(alias / fundamental);
}

TEST(Oscillator, BandLimitedSawKeepsAliasesFiftyDecibelsDown) {
    // 1046.5 Hz (C6): at 48 kHz its aliases fall between its harmonics, so they can be seen
    // (at exactly 1 kHz every alias would land on a harmonic).
    constexpr float frequency = 1046.5f;
    // A power of two, as the measurement needs. Bins are 2.93 Hz apart and the guard is 23.4 Hz.
    // The saw's 37th harmonic, 38720.5 Hz, folds to 9279.5 Hz, 139 Hz from the nearest harmonic
    // and so well clear of the guard.
    constexpr int size = 16384;
    Oscillator osc;
    std::vector<float> bandLimited(size), naive(size);
    for (int i = 0; i < size; ++i) {
        // Read before next(), which moves the phase on; the other way round the plain saw would
        // run one sample ahead.
        naive[i] = 2.0f * osc.phase - 1.0f;
        bandLimited[i] = osc.next(saw, saw, frequency, sr, 0.0f, 0.5f);
    }
    const double limitedDb = strongestAliasDb(bandLimited, frequency, sr, 10000.0);
    const double naiveDb = strongestAliasDb(naive, frequency, sr, 10000.0);
    EXPECT_LT(limitedDb, -50.0);
    // The measurement sees aliasing: the plain saw of the same phases manages only about -30 dB.
    EXPECT_GT(naiveDb, -40.0);
    RecordProperty("bandLimitedAliasDb", std::to_string(limitedDb));
    RecordProperty("naiveAliasDb", std::to_string(naiveDb));
}

}  // namespace
}  // namespace nolve
