/*
 * Checks the FFT, the wavetable bank and the wavetable oscillator from the transform upwards,
 * since the mip levels are tested through the same fft that the first tests verify. Generated ramp
 * and noise tables go in as imports, and the factory tables are compared with formulas written out
 * again here. Two tests hash output bits on each instruction-set target, switching a process-wide
 * override that has to be cleared afterwards. The last tests render oscillator output and measure
 * its spectrum for folded partials, then confirm that the measurement does detect folding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <hwy/targets.h>

#include "SynthCore/dsp/FFT.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/dsp/WavetableOscillator.hpp"

namespace nolve {
namespace {

constexpr float kSampleRate = 48000.0f;
// A cycle of 1024 samples can carry harmonics up to 512, which is where the limits of the form 512
// >> level below come from.
constexpr std::size_t kCycle = 1024;

// Deterministic values in [-1, 1).
struct TestNoise {
    // The fixed seed makes each new instance give the same sequence, so stored fingerprints stay
    // comparable and two noise tables hold equal samples.
    uint32_t state = 0x2468ACE1u;
    float next() {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^23 gives 0
        // up to just under 2, so 1 itself is never returned.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// Calls the function frame by frame and in sample order within a frame. A callable with state,
// such as the noise, depends on that order for repeatable tables.
Wavetable tableOf(std::function<float(int, int)> sample, std::string name = "Test") {
    Wavetable t;
    t.name = std::move(name);
    // The id is new on each call, so tables with identical samples still differ in identity.
    t.id = Uuid::random();
    t.frames.assign(8, std::vector<float>(kCycle));
    for (int f = 0; f < 8; ++f)
        for (int i = 0; i < 1024; ++i)
            t.frames[static_cast<std::size_t>(f)][static_cast<std::size_t>(i)] = sample(f, i);
    return t;
}

// Every frame is the same rising ramp -1 ... +1, so a read at position x returns 2x - 1.
Wavetable rampTable() {
    // Sample 0 is -1, sample 512 is 0 and sample 1023 is 0.998, so the jump back down falls
    // between the last sample and the first.
    return tableOf([](int, int i) { return static_cast<float>(i) / 512.0f - 1.0f; }, "Ramp");
}

// Full-band frames: every mip level has content right up to its limit.
Wavetable noiseTable() {
    TestNoise noise;
    // One generator runs on through all eight frames, so they differ from each other. Capturing it
    // by reference is enough because tableOf has finished calling the function when it returns.
    return tableOf([&](int, int) { return noise.next(); }, "Noise");
}

// |X[k]| for k = 0 ... n/2 through the forward transform.
std::vector<double> magnitudes(std::span<const float> samples) {
    // The input is real, so bins above n/2 would only mirror those below and are left out. A cycle
    // of 1024 gives 513 magnitudes, unscaled.
    std::vector<float> re(samples.begin(), samples.end()), im(samples.size(), 0.0f);
    fft(re, im, false);
    std::vector<double> out(samples.size() / 2 + 1);
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = std::hypot(double(re[k]), double(im[k]));
    return out;
}

// FNV-1a over the bits of the samples; every NaN counts as the same NaN.
void addToFingerprint(uint64_t& hash, std::span<const float> samples) {
    for (const float x : samples) {
        // NaN payloads and signs may differ between instruction sets without meaning anything, so
        // they are merged first. Zeros are not merged: +0 and -0 give different hashes.
        uint32_t bits = std::isnan(x) ? 0x7fc00000u : std::bit_cast<uint32_t>(x);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            // Bytes are taken from the value, lowest first, so the hash does not depend on the
            // machine's byte order. The caller's hash carries on, which lets several spans be
            // chained, but their order then matters.
            hash ^= bits & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
}

constexpr uint64_t kFingerprintStart = 0xcbf29ce484222325ull;

// Fingerprints are compared unless NOLVE_PRINT_FINGERPRINTS is set, which prints them instead.
bool printingFingerprints() { return std::getenv("NOLVE_PRINT_FINGERPRINTS") != nullptr; }

// Runs the vector kernels of one instruction-set target while it lives.
struct TargetScope {
    explicit TargetScope(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    // Clears the override even when an assertion leaves the test early. It returns to the detected
    // targets, not to an enclosing scope's target, so scopes must not be nested.
    ~TargetScope() { hwy::SetSupportedTargetsForTest(0); }
    // A copy would clear the override when it died, while the first scope was still meant to hold
    // it.
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
};

float peakOf(const std::vector<float>& v) {
    // An empty vector gives 0. A NaN sample leaves the peak as it was, because the comparison
    // inside std::max is false for it.
    float peak = 0.0f;
    for (float s : v) peak = std::max(peak, std::fabs(s));
    return peak;
}

// ---------------------------------------------------------------- fft

TEST(Fft, KnownSpectra) {
    struct Case {
        const char* what;
        std::size_t n;
        std::function<double(std::size_t)> signal;
        std::function<std::pair<double, double>(std::size_t)> bin;  // expected (re, im) of bin k
    };
    const double pi = 3.14159265358979323846;
    const std::vector<Case> cases = {
        {"impulse", 8, [](std::size_t i) { return i == 0 ? 1.0 : 0.0; },
         [](std::size_t) {
             // A single 1 at index 0 has every twiddle equal to 1, so all bins are 1. This also
             // shows that the forward transform does not scale.
             return std::pair{1.0, 0.0};
         }},
        {"constant", 8, [](std::size_t) { return 1.0; },
         [](std::size_t k) {
             // Eight ones add up in bin 0 and cancel in all the others.
             return std::pair{k == 0 ? 8.0 : 0.0, 0.0};
         }},
        {"cosine at bin 3", 16, [&](std::size_t i) { return std::cos(2 * pi * 3 * double(i) / 16); },
         [](std::size_t k) {
             // A real cosine splits into two equal halves of n/2 = 8, at bin 3 and at its mirror
             // 16 - 3 = 13.
             return std::pair{(k == 3 || k == 13) ? 8.0 : 0.0, 0.0};
         }},
        {"sine at bin 5", 64, [&](std::size_t i) { return std::sin(2 * pi * 5 * double(i) / 64); },
         [](std::size_t k) {
             // This fixes the sign of the exponent: with a forward kernel of e^(-i...), a sine
             // gives -n/2 = -32 in the imaginary part at bin 5 and +32 at 64 - 5 = 59. The
             // opposite sign would swap them.
             return std::pair{0.0, k == 5 ? -32.0 : (k == 59 ? 32.0 : 0.0)};
         }},
        {"delayed impulse", 1024, [](std::size_t i) { return i == 1 ? 1.0 : 0.0; },
         [&](std::size_t k) {
             // Delaying the impulse by one sample puts exactly one twiddle in each bin, so a wrong
             // or badly rounded twiddle shows up at its own k.
             return std::pair{std::cos(2 * pi * double(k) / 1024), -std::sin(2 * pi * double(k) / 1024)};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> re(c.n), im(c.n, 0.0f);
        for (std::size_t i = 0; i < c.n; ++i) re[i] = static_cast<float>(c.signal(i));
        fft(re, im, false);
        for (std::size_t k = 0; k < c.n; ++k) {
            const auto [er, ei] = c.bin(k);
            EXPECT_NEAR(re[k], er, 1e-4) << "bin " << k;
            EXPECT_NEAR(im[k], ei, 1e-4) << "bin " << k;
        }
    }
}

// The twiddle is rotated by recurrence, so the error grows slowly with the length.
TEST(Fft, ForwardThenInverseReturnsTheInput) {
    // Length 1 is the smallest the transform accepts. Both parts are filled with noise, so the
    // test does not lean on the symmetry of real input.
    for (std::size_t n : {1u, 2u, 4u, 64u, 1024u, 4096u}) {
        SCOPED_TRACE(n);
        TestNoise noise;
        std::vector<float> re(n), im(n);
        for (auto& v : re) v = noise.next();
        for (auto& v : im) v = noise.next();
        // The transform works in place, so the input has to be copied before it is overwritten.
        const auto re0 = re, im0 = im;
        fft(re, im, false);
        // No scaling is applied here, so the test also requires the inverse to divide by n.
        fft(re, im, true);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(re[i], re0[i], n <= 1024 ? 1e-5 : 1e-4);
            EXPECT_NEAR(im[i], im0[i], n <= 1024 ? 1e-5 : 1e-4);
        }
    }
}

// Pins every output bit of the transform, taken from the code before it was optimised: noise,
// sparse spectra whose zeros carry both signs (as the band-limited spectra of the mip levels
// do), and infinities and NaN. When a change is meant to alter the results, run with
// NOLVE_PRINT_FINGERPRINTS=1 and put the printed values in.
TEST(Fft, OutputBitsMatchTheirFingerprint) {
    struct Expected {
        std::size_t n;
        uint64_t forward, inverse;
    };
    // At length 1 both columns agree, since a single point is its own transform in either
    // direction.
    const Expected expected[] = {
        {1, 0x8e4333863fc0d561ull, 0x8e4333863fc0d561ull},    {2, 0x5be667d4e99bbb31ull, 0x57c8b2e7040f4600ull},
        {4, 0xa0088a75f21b1860ull, 0xa7c20c1944077194ull},    {8, 0x922dcd61145a7043ull, 0x6df92404a9d9a0c2ull},
        {16, 0xc9cb2592a0696731ull, 0xfcd82507b5180a67ull},   {32, 0x8511ba01a5128429ull, 0xfa6d00fbfa2a961aull},
        {64, 0x4c92d05b2843008bull, 0x36418042890be231ull},   {128, 0xefcec91f583aa16eull, 0x197a65ae76425531ull},
        {256, 0x746ca4d02696048full, 0x145472fe8aab2ca2ull},  {512, 0x8663d552a2332f98ull, 0xef48d023f6fc156cull},
        {1024, 0xd703caee8b52a1beull, 0xf359dde6f8acc475ull}, {2048, 0xb2ec3d68a477ba37ull, 0x0f0e17a6308f7cd2ull},
        {4096, 0x5e229a7072161931ull, 0x78730221569d73e8ull},
    };
    // There is one expected value per length and direction, not one per target, so all targets
    // must agree to the last bit.
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        const TargetScope scope(target);
        for (const auto& e : expected) {
            for (const bool inverse : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << hwy::TargetName(target) << " " << e.n << (inverse ? " inverse" : " forward"));
                uint64_t hash = kFingerprintStart;
                // Restarting the noise for each length, direction and target makes every hash
                // independent of which cases ran before it.
                TestNoise noise;
                for (int kind = 0; kind < 3; ++kind) {
                    std::vector<float> re(e.n), im(e.n);
                    for (std::size_t i = 0; i < e.n; ++i) {
                        // Both numbers are drawn even when the branch below drops them, so the
                        // sequence stays in step for the later samples and kinds.
                        const float a = noise.next(), b = noise.next();
                        if (kind == 0) {
                            re[i] = a;
                            im[i] = b;
                        } else if (kind == 1) {
                            // Keeps the lowest and highest sixteenth: for n = 1024, indices 0 to
                            // 64 and 960 to 1023. Below n = 16 the division gives 0 and only index
                            // 0 is kept.
                            const bool kept = i <= e.n / 16 || i >= e.n - e.n / 16;
                            // copysign keeps the sign of the dropped number. Plain zeros would
                            // hide a change in how the transform adds or negates -0.
                            re[i] = kept ? a : std::copysign(0.0f, a);
                            im[i] = kept ? b : std::copysign(0.0f, b);
                        } else {
                            // The unequal strides 7, 11 and 13 put special values in different
                            // places. At n = 8, re[3] is infinite, im[5] is NaN and im[1] is minus
                            // infinity; at n = 1 everything stays finite.
                            re[i] = i % 7 == 3 ? std::numeric_limits<float>::infinity() : a;
                            im[i] = i % 11 == 5 ? std::nanf("")
                                                : (i % 13 == 1 ? -std::numeric_limits<float>::infinity() : b);
                        }
                    }
                    fft(re, im, inverse);
                    addToFingerprint(hash, re);
                    addToFingerprint(hash, im);
                }
                // Each target prints its own line, so targets that disagree can be seen before a
                // value is put into the table.
                if (printingFingerprints()) {
                    std::cout << hwy::TargetName(target) << " " << e.n << (inverse ? " inverse" : " forward") << " 0x"
                              << std::hex << hash << std::dec << "\n";
                } else {
                    EXPECT_EQ(hash, inverse ? e.inverse : e.forward) << "the transform's results changed";
                }
            }
        }
    }
}

// The length check is always on: a wrong length stops the program instead of reading out of bounds.
TEST(FftDeathTest, RefusesUnequalOrNonPowerOfTwoLengths) {
    // In this style the child process runs the test program again from the start instead of
    // continuing from a fork, which is reliable even if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty vectors matter: two lengths of 0 are equal and so pass the first check, but 0 must
    // still be refused as not a power of two.
    std::vector<float> a(16), b(8), c(12), d(12), none;
    EXPECT_DEATH(fft(a, b, false), "differ in length");
    EXPECT_DEATH(fft(c, d, true), "not a power of two");
    EXPECT_DEATH(fft(none, none, false), "not a power of two");
}

// ---------------------------------------------------------------- factory tables

TEST(WavetableFactory, NamesShapeAndPeaks) {
    const auto& names = WavetableBank::names();
    // ASSERT rather than EXPECT, because the lines below index the list and must not run if it is
    // shorter.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Classic");
    EXPECT_EQ(names[1], "Spectral");
    EXPECT_EQ(names[2], "Formant");
    EXPECT_EQ(names[3], "Glass");
    // The user slot is the first index after the four factory tables, so adding a factory table
    // would move it.
    EXPECT_EQ(WavetableBank::userSlot, 4);

    const auto& tables = WavetableBank::factories();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(tables[t].name, names[t]);
        EXPECT_TRUE(tables[t].isValid());
        ASSERT_EQ(tables[t].frames.size(), 8u);
        for (const auto& frame : tables[t].frames) {
            ASSERT_EQ(frame.size(), 1024u);
            // Compared exactly: the loudest sample of each frame has to be 1 after normalising,
            // not merely close to it.
            EXPECT_EQ(peakOf(frame), 1.0f);
        }
        // Compares each table with those before it, which covers every pair once.
        for (std::size_t u = 0; u < t; ++u) EXPECT_NE(tables[t].id, tables[u].id);
    }
    // Built once: every read returns the same tables.
    EXPECT_EQ(&WavetableBank::factories(), &tables);
}

// Pins every sample of every factory frame and every mip level (and the levels of an imported
// table), taken from the code before table building was optimised: the tables are part of
// the sound. The levels are built again on every instruction-set target the transform can
// run on. NOLVE_PRINT_FINGERPRINTS=1 prints the values instead of comparing them.
TEST(WavetableFactory, FramesAndMipLevelsMatchTheirFingerprints) {
    const uint64_t expectedFrames[4] = {0x0e95e4c8e0de23b0ull, 0xbb46ef2b4aed108bull, 0x425d7f40b56f6f81ull,
                                        0x5b84c51ad40e9f6bull};
    // The fifth value belongs to the imported noise table, so it also depends on TestNoise and on
    // the order in which tableOf fills the frames.
    const uint64_t expectedLevels[5] = {0xefa0d208a7d38683ull, 0xa09d68ed503a7f79ull, 0x1339a2aa07794676ull,
                                        0xa6703984a4b76e5full, 0x4134cf48750b938full};
    // Walks frames on the outside and levels on the inside, the same order as the loop over the
    // bank below. Both hashes are compared with the same expected value, so the two orders must
    // stay alike.
    const auto levelsOf = [](const WavetableBank::Mipmap& mipmap) {
        uint64_t hash = kFingerprintStart;
        for (int32_t f = 0; f < 8; ++f) {
            for (int32_t lvl = 0; lvl < 9; ++lvl) addToFingerprint(hash, mipmap.level(f, lvl));
        }
        return hash;
    };
    const Wavetable imported = noiseTable();
    const WavetableBank bank{std::optional<Wavetable>(imported)};
    ASSERT_EQ(bank.tableCount(), 5);
    for (std::size_t t = 0; t < 5; ++t) {
        SCOPED_TRACE(testing::Message() << "table " << t);
        uint64_t frames = kFingerprintStart, levels = kFingerprintStart;
        // Table 4 is the import and has no entry among the factory tables.
        if (t < 4) {
            for (const auto& frame : WavetableBank::factories()[t].frames) addToFingerprint(frames, frame);
        }
        for (int32_t f = 0; f < 8; ++f) {
            for (int32_t lvl = 0; lvl < 9; ++lvl) addToFingerprint(levels, bank.levelSamples(int32_t(t), f, lvl));
        }
        if (printingFingerprints()) {
            std::cout << "table " << t << " frames 0x" << std::hex << frames << " levels 0x" << levels << std::dec
                      << "\n";
            // Skips the rebuild on each target as well, as that part only compares.
            continue;
        }
        if (t < 4) {
            EXPECT_EQ(frames, expectedFrames[t]) << "the factory frames changed";
        }
        EXPECT_EQ(levels, expectedLevels[t]) << "the mip levels changed";
        for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
            const TargetScope scope(target);
            // Constructs the levels directly from the frames. Creating another bank would not do
            // for the factory tables, since banks share levels that are already built.
            const WavetableBank::Mipmap rebuilt(t < 4 ? WavetableBank::factories()[t] : imported);
            EXPECT_EQ(levelsOf(rebuilt), expectedLevels[t]) << "the mip levels changed on " << hwy::TargetName(target);
        }
    }
}

// Recomputes the frames by summing sines in double precision, so a failure here points to a
// changed recipe, while the fingerprints also react to a change of rounding.
TEST(WavetableFactory, FramesFollowTheirHarmonicRecipes) {
    // Harmonic j's amplitude for table n at scan c (0 first frame, 1 last), before normalising.
    const std::function<double(int, double)> recipes[4] = {
        [](int j, double c) { return j == 1 ? 1.0 : (j <= 24 ? c / j : 0.0); },
        [](int j, double c) {
            // A triangle 7 harmonics wide on each side, whose centre moves from 2 to 25 as c goes
            // from 0 to 1. In the first frame harmonic 2 has w = 1 and harmonic 5 has 1 - 3/7 =
            // 0.571.
            const double w = 1.0 - std::fabs(j - (2.0 + 23.0 * c)) / 7.0;
            return (j <= 28 && w > 0.0) ? w / std::sqrt(double(j)) : 0.0;
        },
        [](int j, double c) {
            // A bell over a floor of 0.15, centred on harmonic 3 in the first frame and 27 in the
            // last. There, harmonic 31 has t = 1 and an amplitude of (0.15 + 0.85 × 0.368) / 31,
            // about 0.015.
            const double t = (j - 3.0 - 24.0 * c) * 0.25;
            return j <= 32 ? (0.15 + 0.85 * std::exp(-t * t)) / j : 0.0;
        },
        [](int j, double c) {
            if (j > 24) return 0.0;
            // Odd harmonics are present from the start and even ones fade in with the scan. In the
            // last frame harmonic 6 is even and a multiple of 3, so it gets -0.7 / 6.
            const double h = (j % 2 == 1) ? 1.0 : 0.7 * c;
            return (j % 3 == 0 ? -1.0 : 1.0) * h / j;
        },
    };
    for (int n = 0; n < 4; ++n) {
        for (int b = 0; b < 8; ++b) {
            SCOPED_TRACE(testing::Message() << "table " << n << " frame " << b);
            std::vector<double> expected(kCycle, 0.0);
            for (std::size_t i = 0; i < kCycle; ++i) {
                const double theta = double(i) / 1024.0 * 6.283185;
                // 32 is the highest harmonic that any of the four recipes uses; the others return
                // 0 beyond their own limit. b / 7.0 makes frame 7 exactly c = 1.
                for (int j = 1; j <= 32; ++j) expected[i] += recipes[n](j, b / 7.0) * std::sin(j * theta);
            }
            double peak = 0.0;
            for (double v : expected) peak = std::max(peak, std::fabs(v));
            const auto& frame =
                WavetableBank::factories()[static_cast<std::size_t>(n)].frames[static_cast<std::size_t>(b)];
            double worst = 0.0;
            // The sum is divided by its own peak, since the stored frames are normalised. Only the
            // largest difference is kept, so a wrong frame gives one message instead of a
            // thousand.
            for (std::size_t i = 0; i < kCycle; ++i) worst = std::max(worst, std::fabs(frame[i] - expected[i] / peak));
            EXPECT_LT(worst, 1e-4);
        }
    }
}

TEST(WavetableFactory, ClassicRunsFromASineToA24HarmonicSaw) {
    const auto& classic = WavetableBank::factories()[0];
    for (std::size_t i = 0; i < kCycle; ++i) {
        EXPECT_NEAR(classic.frames[0][i], std::sin(float(i) * 0.0009765625f * 6.283185f), 1e-6f);
    }
    const auto sine = magnitudes(classic.frames[0]);
    const auto saw = magnitudes(classic.frames[7]);
    // Dividing by the first harmonic removes both the transform's factor n/2 and the frame's
    // normalising, leaving the plain 1/k law to compare with.
    for (std::size_t k = 2; k <= 512; ++k) EXPECT_LT(sine[k] / sine[1], 1e-5) << "sine harmonic " << k;
    for (std::size_t k = 1; k <= 24; ++k) EXPECT_NEAR(saw[k] / saw[1], 1.0 / double(k), 1e-4) << k;
    for (std::size_t k = 25; k <= 512; ++k) EXPECT_LT(saw[k] / saw[1], 1e-4) << "saw harmonic " << k;
}

// ---------------------------------------------------------------- bank

TEST(WavetableBank, MipLevelsKeepHarmonicsUpToTheirLimitOnly) {
    const auto imported = noiseTable();
    const WavetableBank bank{std::optional<Wavetable>(imported)};
    struct Source {
        int32_t table;
        int32_t frame;
        // Points into the import or the factory tables, both of which outlive the loop.
        const std::vector<float>* samples;
    };
    // The noise has content in every harmonic and so tests the cut at each level. The two factory
    // frames stop at 24 harmonics, so only the higher levels remove anything from them.
    const Source sources[] = {{4, 3, &imported.frames[3]},
                              {0, 7, &WavetableBank::factories()[0].frames[7]},
                              {3, 7, &WavetableBank::factories()[3].frames[7]}};
    for (const auto& src : sources) {
        const auto original = magnitudes(*src.samples);
        for (int32_t level = 0; level < 9; ++level) {
            SCOPED_TRACE(testing::Message() << "table " << src.table << " level " << level);
            // Halves per level: 512 at level 0, 32 at level 4 and 2 at level 8. The harmonic at
            // the limit itself is kept.
            const std::size_t limit = 512u >> level;
            const auto kept = magnitudes(bank.levelSamples(src.table, src.frame, level));
            // Starts at 1, so the DC component is not checked here.
            for (std::size_t k = 1; k <= 512; ++k) {
                if (k <= limit) {
                    EXPECT_NEAR(kept[k], original[k], 1e-3) << "harmonic " << k;
                } else {
                    EXPECT_LT(kept[k], 1e-3) << "harmonic " << k;
                }
            }
        }
    }
}

TEST(WavetableBank, FactoryLevelsAreSharedBetweenBanks) {
    WavetableBank::prepareFactoryTables();
    const WavetableBank a;
    const WavetableBank b{std::optional<Wavetable>(noiseTable())};
    for (int32_t t = 0; t < 4; ++t) {
        const float* shared = WavetableBank::factoryMipmaps()[static_cast<std::size_t>(t)]->data();
        // Compares addresses, not samples: a bank that held equal copies would fail. The second
        // bank shows that having an import does not change the sharing.
        EXPECT_EQ(a.levelSamples(t, 0, 0).data(), shared);
        EXPECT_EQ(b.levelSamples(t, 0, 0).data(), shared);
    }
    // Spot check of the [table][frame][level][sample] indexing against the shared run.
    const float* classic = WavetableBank::factoryMipmaps()[0]->data();
    // Each frame holds nine levels of 1024 samples, the high levels at full length too. Frame 5,
    // level 3, sample 100 is therefore at 48 × 1024 + 100 = 49252.
    EXPECT_EQ(a.value(0, 5, 3, 100), classic[(5 * 9 + 3) * 1024 + 100]);
}

TEST(WavetableBank, ImportedTablePlaysInTheUserSlot) {
    const auto imported = noiseTable();
    const WavetableBank bank{std::optional<Wavetable>(imported)};
    ASSERT_EQ(bank.tableCount(), 5);
    EXPECT_TRUE(bank.hasImportedTable());
    for (int32_t f = 0; f < 8; ++f) {
        // Level 0 removes no harmonic, so it must give back the import up to the rounding of the
        // transforms.
        const auto level0 = bank.levelSamples(4, f, 0);
        for (std::size_t i = 0; i < kCycle; ++i)
            EXPECT_NEAR(level0[i], imported.frames[static_cast<std::size_t>(f)][i], 1e-5f);
    }
    // Table 4 at a low note (level 0), position 1 (frame 7), on sample 300: the import's own sample.
    WavetableOscillator osc;
    // 300/1024 is exact in a float, so the read lands on sample 300 with no share of its
    // neighbour.
    osc.phase = 300.0f / 1024.0f;
    EXPECT_FLOAT_EQ(osc.next(bank, 4, 4, 0, 20.0f, kSampleRate, 1.0f, 0.0f, 0.0f), bank.value(4, 7, 0, 300));
    EXPECT_NEAR(bank.value(4, 7, 0, 300), imported.frames[7][300], 1e-5f);
    // Numbers beyond the last table play the import; negative numbers play table 0.
    for (int32_t beyond : {5, 9, std::numeric_limits<int32_t>::max()}) {
        // Two oscillators are needed because next advances the phase; a second call on the same
        // one would read elsewhere.
        WavetableOscillator x, y;
        x.phase = y.phase = 0.3f;
        EXPECT_EQ(x.next(bank, beyond, beyond, 0, 440.0f, kSampleRate, 0.4f, 0.0f, 0.0f),
                  y.next(bank, 4, 4, 0, 440.0f, kSampleRate, 0.4f, 0.0f, 0.0f));
    }
    WavetableOscillator x, y;
    EXPECT_EQ(x.next(bank, -3, -3, 0, 440.0f, kSampleRate, 0.4f, 0.0f, 0.0f),
              y.next(bank, 0, 0, 0, 440.0f, kSampleRate, 0.4f, 0.0f, 0.0f));
}

TEST(WavetableBank, AbsentOrInvalidImportLeavesFourTablesAndTableFourPlaysTableThree) {
    struct Case {
        const char* what;
        std::optional<Wavetable> imported;
        bool accepted;
    };
    // Each case makes a single change to a table that is otherwise accepted, so a refusal can only
    // come from that change.
    auto with = [](std::function<void(Wavetable&)> change) {
        Wavetable t = noiseTable();
        change(t);
        return std::optional<Wavetable>(t);
    };
    const std::vector<Case> cases = {
        {"none", std::nullopt, false},
        {"seven frames", with([](Wavetable& t) { t.frames.pop_back(); }), false},
        {"a short frame", with([](Wavetable& t) { t.frames[2].pop_back(); }), false},
        {"a sample of 2.5", with([](Wavetable& t) { t.frames[5][7] = 2.5f; }), false},
        {"a NaN sample", with([](Wavetable& t) { t.frames[0][0] = std::nanf(""); }), false},
        {"an 81-character name", with([](Wavetable& t) { t.name = std::string(81, 'x'); }), false},
        {"a sample of exactly -2", with([](Wavetable& t) { t.frames[1][1] = -2.0f; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WavetableBank bank{c.imported};
        EXPECT_EQ(bank.tableCount(), c.accepted ? 5 : 4);
        EXPECT_EQ(bank.hasImportedTable(), c.accepted);
        // With an accepted import, table 4 is the import itself and the comparison with table 3
        // does not apply.
        if (c.accepted) continue;
        WavetableOscillator four, three;
        for (int n = 0; n < 256; ++n) {
            // Runs with morph, warp and a moving phase, so the fallback is tested along the whole
            // path. ASSERT stops at the first difference instead of reporting up to 256.
            ASSERT_EQ(four.next(bank, 4, 1, 2, 330.0f, kSampleRate, 0.6f, 0.3f, 0.5f),
                      three.next(bank, 3, 1, 2, 330.0f, kSampleRate, 0.6f, 0.3f, 0.5f));
        }
    }
}

// ---------------------------------------------------------------- oscillator

TEST(WavetableOscillator, MipLevelFollowsTheHarmonicsThatFit) {
    struct Case {
        float frequency, sampleRate;
        int32_t level;
    };
    // At 48 kHz the limit is 0.46 × 48000 = 22080 Hz. For 440 Hz that leaves room for 50
    // harmonics: level 3 with 64 is too many, so level 4 with 32 is chosen. 43.1 × 512 = 22067
    // still fits, but 43.2 × 512 = 22118 does not. At 20 kHz not even two harmonics fit, and the
    // level stays at the last one, 8.
    const Case cases[] = {
        {440.0f, 48000.0f, 4},
        {43.1f, 48000.0f, 0},
        {43.2f, 48000.0f, 1},
        {8000.0f, 48000.0f, 8},
        {1000.0f, 48000.0f, 5},
        {5000.0f, 48000.0f, 7},
        {440.0f, 96000.0f, 3},
        {20000.0f, 48000.0f, 8},
        {0.0f, 48000.0f, 0},
        {0.5f, 48000.0f, 0},
        {-440.0f, 48000.0f, 0},
        {std::nanf(""), 48000.0f, 0},
        {std::numeric_limits<float>::infinity(), 48000.0f, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WavetableOscillator::mipLevel(c.frequency, c.sampleRate), c.level)
            << c.frequency << " Hz at " << c.sampleRate;
    }
    // Over the whole range the chosen level is the fullest one whose top harmonic stays under 0.46 × rate.
    for (float f = 1.0f; f < 11000.0f; f *= 1.01f) {
        const int32_t level = WavetableOscillator::mipLevel(f, kSampleRate);
        const double limit = 0.46 * kSampleRate;
        // The sweep ends below 11000 Hz because level 8 still fits there: 2 × 11000 = 22000. The
        // small factor allows for float rounding right at a boundary.
        EXPECT_LE(double(512 >> level) * f, limit * (1 + 1e-5)) << f;
        // Level 0 has no fuller level to compare with. For the others, the next fuller one must
        // exceed the limit, or harmonics would be lost needlessly.
        if (level > 0) {
            EXPECT_GT(double(512 >> (level - 1)) * f, limit * (1 - 1e-5)) << f;
        }
    }
}

TEST(WavetableOscillator, WarpModesMoveTheReadPosition) {
    const WavetableBank bank{std::optional<Wavetable>(rampTable())};
    struct Case {
        int32_t mode;
        float amount, phase, position;  // expected read position in [0, 1)
    };
    // Mode 3 adds amount × sin(2πp) / 2π to the phase p. The sine is 1 at a quarter and -1 at
    // three quarters, so the full shift there is 0.159.
    const float bend = 1.0f / 6.283185f;
    const Case cases[] = {
        {0, 1.0f, 0.3f, 0.3f},
        {1, 0.0f, 0.5f, 0.5f},           // p^1
        {1, 0.5f, 0.5f, 0.25f},          // p^2
        {1, 1.0f, 0.5f, 0.0625f},        // p^4
        {1, 1.0f, 0.9f, 0.6561f},        // p^4
        {1, 7.0f, 0.5f, 0.0625f},        // amount held at 1
        {1, std::nanf(""), 0.5f, 0.5f},  // NaN amount is 0
        {2, 1.0f, 0.25f, 0.5f},          // forward at double speed
        {2, 1.0f, 0.6f, 0.8f},           // then backward
        {2, 1.0f, 0.75f, 0.5f},
        {2, 0.5f, 0.75f, 0.625f},
        {3, 1.0f, 0.25f, 0.25f + bend},
        {3, 1.0f, 0.75f, 0.75f - bend},
        {3, 0.5f, 0.25f, 0.25f + 0.5f * bend},
        {4, 0.0f, 0.3f, 0.3f},  // quantise leaves the position alone
        {7, 1.0f, 0.3f, 0.3f},
        {-1, 1.0f, 0.3f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " amount " << c.amount << " phase " << c.phase);
        // Each case gets a new oscillator, so the phase set here is the only state that reaches
        // the read.
        WavetableOscillator osc;
        osc.phase = c.phase;
        // 20 Hz plays level 0, where the ramp is the table itself.
        const float out = osc.next(bank, 4, 4, c.mode, 20.0f, kSampleRate, 0.0f, 0.0f, c.amount);
        // Inverts the ramp's 2x - 1 to recover the position. All ramp frames are equal, so the
        // scan position passed above has no influence.
        EXPECT_NEAR((out + 1.0f) * 0.5f, c.position, 1e-5f);
        EXPECT_FLOAT_EQ(osc.phase, c.phase + 20.0f / kSampleRate);  // the phase itself is never warped
    }
    // The step is a power of two, so the sum stays exact and 4096 positions are tested. The upper
    // bound keeps position × 1024 below 1024, so the sample index stays inside the cycle.
    for (float p = 0.0f; p < 1.0f; p += 1.0f / 4096.0f) {
        const float x = WavetableOscillator::warpedPosition(3, p, 1.0f);
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 0.999999f);
    }
}

TEST(WavetableOscillator, QuantiseWarpRoundsTheOutput) {
    const WavetableBank bank;
    WavetableOscillator osc;
    // 200 samples at 241 Hz advance the phase by 1.004, just over one full cycle of the saw.
    for (int n = 0; n < 200; ++n) {  // amount 1: steps of 0.25
        const float out = osc.next(bank, 0, 0, 4, 241.0f, kSampleRate, 1.0f, 0.0f, 1.0f);
        // Multiplying by 4 is exact in a float, so any output off the 0.25 grid leaves a fraction.
        EXPECT_EQ(out * 4.0f, std::trunc(out * 4.0f)) << out;
    }
    // Amount 0.5 on the ramp at 0.3 (-0.4): Q = 2^4.5, round(-0.4 Q) = -9, halfway towards -9 / Q.
    const WavetableBank ramp{std::optional<Wavetable>(rampTable())};
    WavetableOscillator half, plain;
    half.phase = plain.phase = 0.3f;
    // The value before rounding is read with warp mode 0 at the same phase, so the expectation
    // below includes whatever the table read itself rounds.
    const float raw = plain.next(ramp, 4, 4, 0, 20.0f, kSampleRate, 0.0f, 0.0f, 0.0f);
    const float q = std::exp2(4.5f);
    // Here Q is 22.63 and -9 / Q is -0.3977, so the result lies near -0.3989, between the raw -0.4
    // and the grid.
    EXPECT_NEAR(half.next(ramp, 4, 4, 4, 20.0f, kSampleRate, 0.0f, 0.0f, 0.5f), raw + (-9.0f / q - raw) * 0.5f, 1e-6f);
    EXPECT_NEAR(raw, -0.4f, 1e-5f);
}

TEST(WavetableOscillator, PositionAndMorphInterpolate) {
    const WavetableBank bank;
    struct Case {
        float position, morph;
        int32_t a, b;
        int32_t frame;  // lower frame
        float frameWeight, morphWeight;
    };
    const float nan = std::nanf("");
    // The position is spread over seven intervals: 0.25 × 7 = 1.75 means frame 1 with weight 0.75.
    // Position 1 is written as frame 6 with weight 1, so frame + 1 never passes 7. NaN counts as 0
    // for position and morph, and values out of range are held at the ends.
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0, 0, 0.0f, 0.0f},   {1.0f, 0.0f, 0, 0, 6, 1.0f, 0.0f}, {0.5f, 0.0f, 0, 0, 3, 0.5f, 0.0f},
        {0.25f, 0.0f, 1, 1, 1, 0.75f, 0.0f}, {nan, 0.0f, 2, 2, 0, 0.0f, 0.0f},  {-1.0f, 0.0f, 2, 2, 0, 0.0f, 0.0f},
        {2.0f, 0.0f, 2, 2, 6, 1.0f, 0.0f},   {0.5f, 1.0f, 0, 2, 3, 0.5f, 1.0f}, {0.5f, 0.25f, 0, 2, 3, 0.5f, 0.25f},
        {0.5f, 0.8f, 1, 1, 3, 0.5f, 0.0f},   {0.5f, nan, 0, 2, 3, 0.5f, 0.0f},  {0.5f, 5.0f, 3, 1, 3, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " morph " << c.morph << " tables " << c.a << "/"
                                        << c.b);
        // 440 Hz plays level 4; phase 0.25 reads sample 256 without interpolation between samples.
        auto table = [&](int32_t t) {
            const float lo = bank.value(t, c.frame, 4, 256), hi = bank.value(t, c.frame + 1, 4, 256);
            return lo + (hi - lo) * c.frameWeight;
        };
        // Frames are blended within each table first, then the two tables. With the same table on
        // both sides the morph makes no difference, as in the case with 0.8.
        const float expected = table(c.a) + (table(c.b) - table(c.a)) * c.morphWeight;
        WavetableOscillator osc;
        osc.phase = 0.25f;
        EXPECT_NEAR(osc.next(bank, c.a, c.b, 0, 440.0f, kSampleRate, c.position, c.morph, 0.0f), expected, 1e-6f);
    }
}

TEST(WavetableOscillator, PhaseAdvancesAndWraps) {
    const WavetableBank bank;
    struct Case {
        float start, frequency, phase;
        bool wrapped;
    };
    // 480 Hz advances the phase by 0.01, so 0.995 becomes 1.005 and wraps to 0.005. 40000 Hz would
    // advance it by 0.83, but the held 0.49 gives 1.39 and so 0.39. Negative and NaN frequencies
    // leave the phase still.
    const Case cases[] = {
        {0.0f, 480.0f, 0.01f, false},  {0.995f, 480.0f, 0.005f, true},
        {0.9f, 40000.0f, 0.39f, true},  // increment held at 0.49
        {0.5f, -100.0f, 0.5f, false},  {0.5f, std::nanf(""), 0.5f, false},
    };
    for (const auto& c : cases) {
        WavetableOscillator osc;
        osc.phase = c.start;
        // Warp at full amount, two tables and a morph are switched on to show that none of them
        // affects how the phase moves.
        osc.next(bank, 0, 1, 1, c.frequency, kSampleRate, 0.3f, 0.5f, 1.0f);
        EXPECT_NEAR(osc.phase, c.phase, 1e-6f) << c.start << " at " << c.frequency;
        EXPECT_EQ(osc.wrapped, c.wrapped) << c.start << " at " << c.frequency;
    }
}

// ---------------------------------------------------------------- measured sound

constexpr std::size_t kAnalysisLength = 16384;

// The worst level starts at -1e9 dB and stays there if no bin counts as an alias.
struct AliasReport {
    double fundamentalDb;
    double worstAliasDb;  // relative to the fundamental
    double worstAliasHz;
};

// Blackman-Harris windowed spectrum of `signal`; everything below 10 kHz away from the
// fundamental's harmonics (and DC) counts as an alias.
AliasReport measureAliasing(const std::vector<float>& signal, double frequency) {
    // The length must be a power of two for fft. With 16384 samples at 48 kHz a bin is 2.93 Hz
    // wide.
    const std::size_t n = signal.size();
    std::vector<float> re(n), im(n, 0.0f);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * pi * double(i) / double(n);
        // The window's side lobes lie about 92 dB down, far below the limits tested. Without it,
        // leakage from frequencies between two bins would look like aliasing.
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        re[i] = static_cast<float>(signal[i] * w);
    }
    fft(re, im, false);
    const double binHz = kSampleRate / double(n);
    // The tiny addend keeps the logarithm finite for an empty bin, which then reads -600 dB.
    auto db = [&](std::size_t k) { return 20.0 * std::log10(std::hypot(double(re[k]), double(im[k])) + 1e-30); };
    double fundamental = -1e9;
    const std::size_t f0 = static_cast<std::size_t>(std::lround(frequency / binHz));
    // The frequency rarely falls on a bin, so the peak is searched three bins to each side. f0 is
    // unsigned and must be at least 3; the lowest frequency used, 101.3 Hz, gives 35.
    for (std::size_t k = f0 - 3; k <= f0 + 3; ++k) fundamental = std::max(fundamental, db(k));
    AliasReport report{fundamental, -1e9, 0.0};
    for (std::size_t k = 0; double(k) * binHz < 10000.0; ++k) {
        const double hz = double(k) * binHz;
        const double harmonic = std::round(hz / frequency) * frequency;  // nearest harmonic or DC
        // The main lobe reaches 4 bins to each side, so 6 bins, about 17.6 Hz, leaves a margin. An
        // alias that falls this close to a harmonic is not counted.
        if (std::fabs(hz - harmonic) <= 6.0 * binHz) continue;           // inside a main lobe
        const double level = db(k) - fundamental;
        if (level > report.worstAliasDb) report = {fundamental, level, hz};
    }
    return report;
}

TEST(WavetableOscillatorSound, StaysFreeOfAliasing) {
    const WavetableBank bank;
    struct Case {
        int32_t table;
        float frequency;
    };
    // Frequencies that do not divide the rate, so folded partials fall between the harmonics.
    const Case cases[] = {{0, 101.3f},  {0, 441.7f},  {0, 1013.0f}, {0, 2489.0f}, {0, 4987.0f},
                          {0, 7013.0f}, {0, 9973.0f}, {3, 1013.0f}, {3, 4987.0f}, {2, 3011.0f}};
    for (const auto& c : cases) {
        WavetableOscillator osc;
        std::vector<float> out(kAnalysisLength);
        // Position 1 plays the last frame, which for table 0 is the 24-harmonic saw, so there are
        // many partials that could fold.
        for (auto& s : out) s = osc.next(bank, c.table, c.table, 0, c.frequency, kSampleRate, 1.0f, 0.0f, 0.0f);
        const auto report = measureAliasing(out, c.frequency);
        EXPECT_LT(report.worstAliasDb, -50.0)
            << "table " << c.table << " at " << c.frequency << " Hz: alias at " << report.worstAliasHz << " Hz";
    }
}

// The measurement itself catches aliasing: the full-band level of the saw frame read at 4987 Hz folds.
TEST(WavetableOscillatorSound, MeasurementCatchesTheUnfilteredFrame) {
    const WavetableBank bank;
    // Level 0 keeps all 24 harmonics. At 4987 Hz the eighth lies at 39896 Hz and folds to 8104 Hz,
    // inside the measured range and far from any true harmonic.
    const auto full = bank.levelSamples(0, 7, 0);
    std::vector<float> out(kAnalysisLength);
    float phase = 0.0f;
    for (auto& s : out) {
        const float x = phase * 1024.0f;
        const auto i = static_cast<std::size_t>(x);
        // The mask makes sample 1023 interpolate towards sample 0, which closes the cycle.
        s = full[i] + (full[(i + 1) & 1023u] - full[i]) * (x - float(i));
        phase += 4987.0f / kSampleRate;
        // The step is about 0.104, so one subtraction is enough to keep the phase below 1 and the
        // index below 1024.
        if (phase >= 1.0f) phase -= 1.0f;
    }
    // The limit is 10 dB above the one the oscillator must stay under, so the two tests cannot
    // both pass on the same signal.
    EXPECT_GT(measureAliasing(out, 4987.0).worstAliasDb, -40.0);
}

}  // namespace
}  // namespace nolve
