// Living Materials modal voice: tuning, decay, lifetime, profiles and robustness, measured from state and output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "SynthCore/bridge/living_materials.h"
#include "SynthCore/dsp/LivingMaterialsDSP.hpp"

namespace nolve {
namespace {

// Default rate for the helpers and the glue fixture, so durations turn into round sample counts:
// 0.013 s is 624 samples. The band-limit and glide expectations are worked out from it as well.
constexpr float kSr = 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kPi = 3.14159265358979323846;

// Expected mode ratios at material 0, 0.5 and 1, in the order kA, kB, kC. Between these points the
// ratios blend linearly, so material 0.25 lies halfway from kA to kB and 0.75 halfway from kB to
// kC.
constexpr float kA[6] = {1.0f, 2.02f, 3.03f, 4.1f, 5.34f, 6.9f};
constexpr float kB[6] = {1.0f, 2.71f, 4.11f, 5.42f, 7.16f, 9.29f};
constexpr float kC[6] = {1.0f, 2.03f, 3.76f, 5.33f, 7.49f, 10.32f};
// Expected built-in gains before the brightness factor. Mode 0 keeps 0.49 at full level, while
// modes 1 to 5 are multiplied by 0.7 * material + 0.56.
constexpr float kGains[6] = {0.49f, 0.145f, 0.107f, 0.049f, 0.031f, 0.021f};

// Returns a voice that is set up but not sounding. lm_control moves the target macros and leaves
// the current ones to glide, so a test that needs the macros in force at once relies on
// lm_note_on, which copies target into current.
lm_voice makeVoice(lm_macros macros, float sampleRate = kSr) {
    lm_voice v;
    lm_init(&v, sampleRate);
    lm_control(&v, macros);
    return v;
}

// Advances the voice and drops the audio, for tests that read the voice state. The first tick
// after a note-on computes the mode coefficients, so run(v, 1) is the shortest run after which
// gain, rc and rs can be checked.
void run(lm_voice& v, int samples) {
    float l = 0.0f;
    float r = 0.0f;
    for (int i = 0; i < samples; ++i) lm_tick(&v, &l, &r);
}

// Rounds to the nearest sample instead of truncating, so a product that lands just under a whole
// number does not lose one.
int samplesFor(double seconds, float sampleRate = kSr) { return static_cast<int>(std::lround(seconds * sampleRate)); }

// Length of the mode's two-part state vector. It follows the decay without the oscillation, so two
// readings can be compared whatever the phase at each moment.
double modeMagnitude(const lm_voice& v, int i) { return std::hypot(double(v.y1[i]), double(v.y2[i])); }

// Tuning of mode i as a multiple of the fundamental, read back from its rotation.
double modeRatio(const lm_voice& v, int i) {
    // Decay scales rs and rc by the same factor, which cancels in atan2, leaving the rotation
    // angle per sample.
    const double omega = std::atan2(double(v.rs[i]), double(v.rc[i]));
    return omega * v.sample_rate / (2.0 * kPi) / v.fundamental;
}

// Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN equals an identical
// NaN. A change to a field that a test does not name is therefore caught too.
bool sameBytes(const lm_voice& a, const lm_voice& b) { return std::memcmp(&a, &b, sizeof(lm_voice)) == 0; }

// Builds a profile through lm_profile_put with rising indices, because put refuses an index that
// would leave a gap. A refused mode marks the test as failed but does not stop it.
lm_profile profileOf(std::initializer_list<lm_mode> modes) {
    lm_profile p{};
    uint32_t i = 0;
    for (const lm_mode& m : modes) EXPECT_EQ(lm_profile_put(&p, i++, m), 1);
    return p;
}

// Hann-windowed power of one frequency.
double powerAt(const std::vector<float>& x, double frequency, double sampleRate) {
    const double w = 2.0 * kPi * frequency / sampleRate;
    double re = 0.0;
    double im = 0.0;
    const double n = static_cast<double>(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        // The window tapers both ends of the recording, so a strong mode leaks little power into
        // the gaps between modes that are used for comparison.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * double(k) / n);
        re += hann * x[k] * std::cos(w * double(k));
        im -= hann * x[k] * std::sin(w * double(k));
    }
    // The result is not normalised for length or window, so it has meaning only as a ratio of two
    // calls on the same recording.
    return re * re + im * im;
}

// --- creation and control inputs -------------------------------------------------------------

TEST(LivingMaterials, InitAcceptsOnlyPlausibleSampleRates) {
    // Both limits are inclusive: 8000 and 384000 are kept, while 7999 and 384001 fall back to
    // 48000, as do zero, negative and non-finite rates.
    const struct {
        float given;
        float expected;
    } cases[] = {{48000.0f, 48000.0f}, {8000.0f, 8000.0f},    {384000.0f, 384000.0f}, {44100.0f, 44100.0f},
                 {7999.0f, 48000.0f},  {384001.0f, 48000.0f}, {0.0f, 48000.0f},       {-48000.0f, 48000.0f},
                 {kNaN, 48000.0f},     {kInf, 48000.0f}};
    for (const auto& c : cases) {
        lm_voice v;
        // Fills the voice with a non-zero pattern first, so a checked field that lm_init failed to
        // write would not pass by happening to be zero.
        std::memset(&v, 0xAB, sizeof v);
        lm_init(&v, c.given);
        EXPECT_EQ(v.sample_rate, c.expected) << c.given;
        EXPECT_EQ(v.rng, 1234567u);
        EXPECT_EQ(v.vel, 0.0f);
        EXPECT_EQ(v.profile.count, 0u);
        EXPECT_EQ(v.gated, 0);
        EXPECT_EQ(v.y2[5], 0.0f);
        EXPECT_EQ(v.target.material, 0.25f);
        EXPECT_EQ(v.current.attack, 0.6f);
        EXPECT_EQ(v.current.motion, 0.3f);
        EXPECT_EQ(v.target.space, 0.3f);
    }
}

TEST(LivingMaterials, SilentVoiceOutputsZeroAndChangesNothing) {
    lm_voice v;
    lm_init(&v, kSr);
    // Taken before the tick, to show that a voice without a note advances nothing, neither its
    // random generator nor its counters.
    const lm_voice before = v;
    // Starts from a value that is not silence, so the zeros below prove that the tick wrote both
    // outputs.
    float l = 5.0f;
    float r = 5.0f;
    lm_tick(&v, &l, &r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_TRUE(sameBytes(before, v));
    EXPECT_EQ(lm_is_active(&v), 0);
}

TEST(LivingMaterials, ControlAndVelocityClampEveryInputToUnitRange) {
    // Finite values are clamped, so 1e30 becomes 1, but non-finite ones become 0. Positive
    // infinity therefore gives 0 rather than the upper limit.
    const struct {
        float given;
        float expected;
    } cases[] = {{0.4f, 0.4f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {1e30f, 1.0f}, {kNaN, 0.0f}, {kInf, 0.0f}, {-kInf, 0.0f}};
    for (const auto& c : cases) {
        lm_voice v;
        lm_init(&v, kSr);
        lm_control(&v, lm_macros{c.given, c.given, c.given, c.given});
        EXPECT_EQ(v.target.material, c.expected) << c.given;
        EXPECT_EQ(v.target.attack, c.expected) << c.given;
        EXPECT_EQ(v.target.motion, c.expected) << c.given;
        EXPECT_EQ(v.target.space, c.expected) << c.given;
        lm_note_on(&v, 60, 1, c.given);
        EXPECT_EQ(v.vel, c.expected) << c.given;
        // The frequency is valid here, so this call checks the velocity path of lm_retune alone.
        lm_retune(&v, 220.0f, c.given);
        EXPECT_EQ(v.vel, c.expected) << c.given;
    }
}

TEST(LivingMaterials, NoteOnPinsTheNoteAt127) {
    // The expected pitch is 440 * 2^((note - 69) / 12). Note 127 gives the exponent 58 / 12, and
    // larger numbers must give the same pitch, up to 0xFFFFFFFF, which is what -1 becomes as an
    // unsigned value.
    const struct {
        uint32_t note;
        float expected;
    } cases[] = {{69, 440.0f},
                 {57, 220.0f},
                 {0, 440.0f * std::exp2(-69.0f / 12.0f)},
                 {127, 440.0f * std::exp2(58.0f / 12.0f)},
                 {128, 440.0f * std::exp2(58.0f / 12.0f)},
                 {200, 440.0f * std::exp2(58.0f / 12.0f)},
                 {0xFFFFFFFFu, 440.0f * std::exp2(58.0f / 12.0f)}};
    for (const auto& c : cases) {
        lm_voice v = makeVoice({0.5f, 0.5f, 0.0f, 0.5f});
        lm_note_on(&v, c.note, 7, 1.0f);
        EXPECT_FLOAT_EQ(v.fundamental, c.expected) << c.note;
    }
    // Checks the formula behind the table against a literal frequency, since the rows above use
    // the same expression for their expectations.
    EXPECT_NEAR(440.0f * std::exp2(58.0f / 12.0f), 12543.85f, 0.01f);
}

TEST(LivingMaterials, NoteOnRestartsFromSilenceWithTheTargetMacros) {
    lm_voice v = makeVoice({0.1f, 0.2f, 0.3f, 0.4f});
    lm_note_on(&v, 60, 99, 0.8f);
    // Leaves ringing modes, a raised age and an advanced generator behind, so that the checks
    // after the second note-on have something to reset.
    run(v, 5000);
    lm_note_off(&v);
    lm_control(&v, {0.9f, 0.8f, 0.7f, 0.6f});
    // Ten samples are far too few for the macros to reach their new targets. The exact 0.9 and 0.6
    // below thus show that note-on jumps to the target instead of continuing the glide.
    run(v, 10);
    lm_note_on(&v, 64, 0, 0.5f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v.y1[i], 0.0f);
        EXPECT_EQ(v.y2[i], 0.0f);
    }
    EXPECT_EQ(v.gated, 1);
    EXPECT_EQ(v.transient, 1.0f);
    EXPECT_EQ(v.env, 0.0f);
    EXPECT_EQ(v.age, 0u);
    EXPECT_EQ(v.control_phase, 0u);
    EXPECT_EQ(v.phase, 0.0f);
    EXPECT_EQ(v.rng, 1234567u);  // seed 0 takes the default
    EXPECT_EQ(v.current.material, 0.9f);
    EXPECT_EQ(v.current.space, 0.6f);
}

TEST(LivingMaterials, SameSeedSameSoundAndSeedZeroIsTheDefault) {
    // Renders 2000 stereo samples from a fresh voice, so the seed is the sole difference between
    // two calls and the vectors can be compared exactly.
    auto render = [](uint32_t seed) {
        lm_voice v = makeVoice({0.3f, 0.7f, 0.9f, 0.4f});
        lm_note_on(&v, 60, seed, 0.9f);
        std::vector<float> out;
        float l = 0.0f;
        float r = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            lm_tick(&v, &l, &r);
            out.push_back(l);
            out.push_back(r);
        }
        return out;
    };
    EXPECT_EQ(render(0), render(1234567));
    EXPECT_EQ(render(42), render(42));
    // Without this check the equalities above would also hold if the seed never reached the sound.
    EXPECT_NE(render(42), render(43));
}

// --- tuning and gains ------------------------------------------------------------------------

struct MaterialCase {
    // One row of the tuning test: a material setting and the six ratios it should produce.
    float material;
    std::array<float, 6> ratios;
    // Found by GoogleTest through argument-dependent lookup, so a failing row is printed as its
    // material value.
    friend void PrintTo(const MaterialCase& c, std::ostream* os) { *os << "material " << c.material; }
};

class ModeTuning : public testing::TestWithParam<MaterialCase> {};

// Blends two ratio tables linearly. The position t runs from 0 to 1 within one half of the
// material range, not over the whole of it: material 0.1 is t = 0.2 between kA and kB.
std::array<float, 6> between(const float* a, const float* b, float t) {
    std::array<float, 6> out{};
    for (int i = 0; i < 6; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

TEST_P(ModeTuning, RatiosAndGainsFollowTheMaterial) {
    const MaterialCase& c = GetParam();
    // Motion 0 keeps the drift out of the ratios, so they can be compared with the plain tables.
    lm_voice v = makeVoice({c.material, 0.5f, 0.0f, 0.5f});
    lm_note_on(&v, 45, 3, 1.0f);  // 110 Hz keeps every mode far below the fade-out
    run(v, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(modeRatio(v, i), c.ratios[i], 1e-4 * c.ratios[i]) << "mode " << i;
        // At material 0.5 the factor is 0.91, so mode 1 should have a gain of 0.145 * 0.91 =
        // 0.13195. The fundamental is not scaled.
        const float brightness = i == 0 ? 1.0f : 0.7f * c.material + 0.56f;
        EXPECT_NEAR(v.gain[i], kGains[i] * brightness, 1e-6f) << "mode " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Materials, ModeTuning,
    testing::Values(MaterialCase{0.0f, between(kA, kB, 0.0f)}, MaterialCase{0.25f, between(kA, kB, 0.5f)},
                    MaterialCase{0.5f, between(kB, kC, 0.0f)}, MaterialCase{0.75f, between(kB, kC, 0.5f)},
                    MaterialCase{1.0f, between(kB, kC, 1.0f)}, MaterialCase{0.1f, between(kA, kB, 0.2f)}));

TEST(LivingMaterials, RenderedSpectrumPeaksAtTheModeFrequencies) {
    // Material 0.5 selects kB without blending, and space 1 lengthens the decays so the upper
    // modes ring for more of the recording.
    lm_voice v = makeVoice({0.5f, 0.5f, 0.0f, 1.0f});
    lm_note_on(&v, 45, 11, 0.5f);
    // Half a second is 24000 samples, which puts the frequency resolution near 2 Hz, far finer
    // than the spacing of the modes at a 110 Hz fundamental.
    std::vector<float> left(samplesFor(0.5));
    float r = 0.0f;
    for (float& l : left) lm_tick(&v, &l, &r);
    for (int i = 0; i < 6; ++i) {
        const double f = 110.0 * kB[i];
        // The gap is measured halfway to the next mode: for mode 0 that is midway between 110 and
        // 298.1 Hz. Mode 5 has no neighbour above, so a point 1.3 times higher stands in for one.
        const double next = 110.0 * (i < 5 ? kB[i + 1] : kB[5] * 1.3f);
        const double peak = powerAt(left, f, kSr);
        const double gap = powerAt(left, 0.5 * (f + next), kSr);
        // 20 dB means that the mode carries at least 100 times the power found in the gap.
        EXPECT_GT(10.0 * std::log10(peak / gap), 20.0) << "mode " << i;
    }
}

TEST(LivingMaterials, MotionWobblesTheModesWithTheSpectralDrift) {
    lm_voice v = makeVoice({0.0f, 0.5f, 1.0f, 0.5f});
    lm_note_on(&v, 45, 5, 1.0f);
    // The first sample recomputes the coefficients and starts the 32-sample cycle, so each run of
    // 32 in the loop ends on the sample of the next recompute.
    run(v, 1);
    double largest = 0.0;
    for (int block = 0; block < 2000; ++block) {
        // Right after a recompute the stored drift is the one the coefficients used.
        run(v, 32);
        const double drift = v.spectral;
        largest = std::max(largest, std::fabs(drift));
        ASSERT_NEAR(modeRatio(v, 0) - 1.0, 0.0006 * drift, 2e-7) << block;
        // Mode 3 must move three times as far as mode 0 for the same drift, so the modes shift
        // against each other and not just in pitch together.
        ASSERT_NEAR(modeRatio(v, 3) / kA[3] - 1.0, 0.0018 * drift, 2e-7) << block;
    }
    // If the drift stayed at zero, the checks in the loop would pass without testing the wobble,
    // so it must have moved noticeably at least once.
    EXPECT_GT(largest, 1e-3);
}

TEST(LivingMaterials, ModesFadeOutTowardTheTopOfTheBand) {
    lm_voice v = makeVoice({0.0f, 0.5f, 0.0f, 0.5f});
    lm_note_on(&v, 127, 5, 1.0f);  // 12.5 kHz: mode 1 at 25.3 kHz is beyond 0.43 x 48 kHz
    run(v, 1);
    // Exact equality holds because 12.5 kHz lies below the start of the fade, which is 20640 -
    // 3840 = 16800 Hz at 48 kHz.
    EXPECT_EQ(v.gain[0], 0.49f);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(v.gain[i], 0.0f) << i;

    // Between fmax - 0.08 sr and fmax the gain falls linearly.
    const float fmax = 0.43f * kSr;
    // Gives 20640 - 1920 = 18720 Hz, the middle of the fade, where half of the gain should remain.
    // The divisor 1.0 is the ratio of mode 0.
    lm_retune(&v, (fmax - 0.04f * kSr) / 1.0f, 1.0f);
    // Runs as far as the next recompute, which is where the new pitch reaches the gains.
    run(v, 32);
    EXPECT_NEAR(v.gain[0], 0.49f * 0.5f, 1e-4f);
}

TEST(LivingMaterials, CoefficientsChangeOnlyEvery32Samples) {
    lm_voice v = makeVoice({0.0f, 0.5f, 0.0f, 0.5f});
    lm_note_on(&v, 57, 5, 1.0f);
    // Uses up the recompute on the first sample, so the next one is due 32 samples later.
    run(v, 1);
    const float rc = v.rc[4];
    lm_control(&v, {1.0f, 0.5f, 0.0f, 0.5f});
    // Covers the 31 samples between two recomputes. The macros are already gliding during this
    // time, but the rotation must hold still until the run after the loop.
    for (int i = 1; i < 32; ++i) {
        run(v, 1);
        EXPECT_EQ(v.rc[4], rc) << "sample " << i;
    }
    run(v, 1);
    EXPECT_NE(v.rc[4], rc);
}

TEST(LivingMaterials, MacrosGlideWithA13msTimeConstant) {
    lm_voice v = makeVoice({0.0f, 0.0f, 0.0f, 0.0f});
    lm_note_on(&v, 60, 5, 1.0f);
    // Must come after the note-on, which would otherwise take these values over at once and leave
    // no glide to measure.
    lm_control(&v, {1.0f, 1.0f, 1.0f, 1.0f});
    const int n = samplesFor(0.013);
    run(v, n);
    // Each sample closes 1/624 of the remaining distance, so after 624 samples about 0.3676 of it
    // is left and the macro stands near 0.632.
    const double expected = 1.0 - std::pow(1.0 - 1.0 / (0.013 * kSr), n);  // about 1 - 1/e
    EXPECT_NEAR(v.current.material, expected, 1e-4);
    EXPECT_NEAR(v.current.space, expected, 1e-4);
}

// --- decay times -----------------------------------------------------------------------------

struct DecayCase {
    const char* name;
    // Selects the custom profile and its decay formula, in which material plays no part. Such rows
    // must measure mode 1, because mode 0 of that profile is a silent placeholder.
    bool custom;
    float material;
    float space;
    float decaySeconds;  // custom mode 1 only
    bool released;
    // Index of the measured mode. It also enters the built-in formula, where higher modes decay
    // faster.
    int mode;
    friend void PrintTo(const DecayCase& c, std::ostream* os) { *os << c.name; }
};

// Seconds for a 60 dB fall. Built-in modes combine space, material and mode index: full space and
// material in mode 2 give 0.93 / 1.74, about 0.53 s. Custom modes scale their own decay by space,
// so 4 s at space 1 becomes 4.96 s. Release shortens either result to 52 %.
double expectedDecay(const DecayCase& c) {
    double t = c.custom ? (0.76 * c.space + 0.48) * c.decaySeconds
                        : (0.44 * c.space + 0.39 * c.material + 0.1) / (0.37 * c.mode + 1.0);
    return c.released ? t * 0.52 : t;
}

class ModeDecay : public testing::TestWithParam<DecayCase> {};

// Mode magnitude falls 60 dB per decay time; measured across half a decay time (at most 1 s),
// after the strike noise has died out.
TEST_P(ModeDecay, MagnitudeFallsSixtyDecibelsPerDecayTime) {
    const DecayCase& c = GetParam();
    lm_voice v = makeVoice({c.material, 1.0f, 0.0f, c.space});
    if (c.custom) {
        // The first mode must have ratio 1 for the profile to be accepted. Its gain of 0 puts the
        // whole level into mode 1, the one being measured.
        const lm_profile p = profileOf({{1.0f, 0.0f, 1.0f}, {3.3f, 1.0f, c.decaySeconds}});
        ASSERT_EQ(lm_profile_set(&v, &p), 1);
    }
    lm_note_on(&v, 57, 21, 1.0f);
    // Released before the first tick, so the measured span contains no stretch at the slower held
    // rate.
    if (c.released) lm_note_off(&v);
    const double t = expectedDecay(c);
    run(v, samplesFor(0.04));
    const double m1 = modeMagnitude(v, c.mode);
    // The limit keeps slow cases short: for a decay of 4.96 s the span is 1 s and the expected
    // fall 12.1 dB. Without the limit in play, the expected fall is 30 dB.
    const double span = std::min(t / 2.0, 1.0);
    run(v, samplesFor(span));
    const double m2 = modeMagnitude(v, c.mode);
    // Guards the logarithm below against a mode that has already been flushed to zero.
    ASSERT_GT(m2, 0.0);
    EXPECT_NEAR(20.0 * std::log10(m2 / m1), -60.0 * span / t, 0.5) << "expected decay " << t << " s";
}

// The rows mix held and released notes, low and high modes, and the shortest and longest custom
// decays. The final lambda turns each row's name into the test name, so names must be unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Times, ModeDecay,
                         testing::Values(DecayCase{"metalHeldMode2", false, 1.0f, 1.0f, 0.0f, false, 2},
                                         DecayCase{"metalHeldMode5", false, 1.0f, 1.0f, 0.0f, false, 5},
                                         DecayCase{"middleHeldMode3", false, 0.5f, 0.5f, 0.0f, false, 3},
                                         DecayCase{"woodReleasedMode0", false, 0.0f, 0.0f, 0.0f, true, 0},
                                         DecayCase{"metalReleasedMode0", false, 1.0f, 1.0f, 0.0f, true, 0},
                                         DecayCase{"glassReleasedMode1", false, 0.5f, 0.0f, 0.0f, true, 1},
                                         DecayCase{"woodWideReleasedMode4", false, 0.0f, 1.0f, 0.0f, true, 4},
                                         DecayCase{"customHeldShort", true, 0.5f, 0.0f, 1.0f, false, 1},
                                         DecayCase{"customHeldLongest", true, 0.5f, 1.0f, 4.0f, false, 1},
                                         DecayCase{"customReleased", true, 0.5f, 0.5f, 0.5f, true, 1}),
                         [](const testing::TestParamInfo<DecayCase>& row) { return std::string(row.param.name); });

TEST(LivingMaterials, WholeVoiceOutputDecaysAtTheReleasedRate) {
    // One custom mode, decay 2 s at space 0: 0.96 s held, 0.4992 s released.
    lm_voice v = makeVoice({0.5f, 1.0f, 0.0f, 0.0f});
    const lm_profile p = profileOf({{1.0f, 1.0f, 2.0f}});
    ASSERT_EQ(lm_profile_set(&v, &p), 1);
    lm_note_on(&v, 57, 8, 0.01f);  // low level keeps the soft clip linear
    lm_note_off(&v);
    std::vector<float> left(samplesFor(0.5));
    float r = 0.0f;
    for (float& l : left) lm_tick(&v, &l, &r);
    // Largest left sample within 10 ms. That covers about two periods of the 220 Hz fundamental,
    // so a crest is included whatever the phase at the start.
    auto peak = [&](double from) {
        float m = 0.0f;
        const int start = samplesFor(from);
        for (int i = start; i < start + samplesFor(0.01); ++i) m = std::max(m, std::fabs(left[i]));
        return double(m);
    };
    // The windows start 0.25 s apart, so at a decay of 0.4992 s the level should fall by about 30
    // dB. The first begins at 0.1 s, to leave the strike behind.
    const double drop = 20.0 * std::log10(peak(0.35) / peak(0.1));
    EXPECT_NEAR(drop, -60.0 * 0.25 / 0.4992, 0.5);
}

TEST(LivingMaterials, ReleaseShortensEveryDecayByTheSameFactor) {
    // A low rate makes the per-sample decay large enough to read back precisely.
    lm_voice v = makeVoice({0.7f, 0.5f, 0.0f, 0.6f}, 8000.0f);
    lm_note_on(&v, 60, 4, 1.0f);
    run(v, 1);
    double held[6];
    // The length of (rc, rs) is the factor by which the mode shrinks per sample. Its logarithm is
    // inversely proportional to the decay time, so a decay cut to 0.52 must raise it by 1 / 0.52,
    // about 1.92.
    for (int i = 0; i < 6; ++i) held[i] = std::log(std::hypot(double(v.rc[i]), double(v.rs[i])));
    lm_note_off(&v);
    // The release affects the coefficients at the next recompute, up to 32 samples away.
    run(v, 32);
    for (int i = 0; i < 6; ++i) {
        const double released = std::log(std::hypot(double(v.rc[i]), double(v.rs[i])));
        EXPECT_NEAR(released / held[i], 1.0 / 0.52, 1e-3) << "mode " << i;
    }
}

// --- lifetime --------------------------------------------------------------------------------

TEST(LivingMaterials, HeldNoteNeverEnds) {
    lm_voice v = makeVoice({0.0f, 1.0f, 0.0f, 0.0f});  // the shortest decays
    lm_note_on(&v, 60, 4, 1.0f);
    for (int s = 0; s < 10; ++s) {
        run(v, samplesFor(1.0));
        ASSERT_EQ(lm_is_active(&v), 1) << s << " s";
    }
    EXPECT_EQ(v.transient, 0.0f);  // flushed long ago
}

TEST(LivingMaterials, ReleasedNoteEndsOnceEverythingHasDiedAway) {
    for (float space : {0.0f, 0.3f, 1.0f}) {
        lm_voice v = makeVoice({0.5f, 0.5f, 0.5f, space});
        lm_note_on(&v, 60, 4, 1.0f);
        run(v, samplesFor(1.0));
        // The breath envelope at release sets the earliest possible end, so it is saved for the
        // lower bound below.
        const float envAtRelease = v.env;
        lm_note_off(&v);
        int samples = 0;
        // Steps one sample at a time to find the exact end. The 10 s limit keeps a voice that
        // never ends from hanging the test.
        while (lm_is_active(&v) == 1 && samples < samplesFor(10.0)) {
            run(v, 1);
            ++samples;
        }
        ASSERT_EQ(lm_is_active(&v), 0) << space;
        EXPECT_LE(v.env, 1e-5f);
        EXPECT_LE(v.transient, 1e-5f);
        for (int i = 0; i < 6; ++i) {
            EXPECT_LE(std::fabs(v.y1[i]), 1e-5f);
            EXPECT_LE(std::fabs(v.y2[i]), 1e-5f);
        }
        // The breath envelope alone needs ln(env / 1e-5) time constants to fall below the threshold.
        const double tau = 0.025 + 0.15 * space;
        // At space 0 the time constant is 0.025 s, so an envelope of 0.1 would need ln(10000) *
        // 0.025, about 0.23 s. The factor 0.99 leaves room for rounding. Ending sooner would mean
        // the voice was cut while still audible.
        EXPECT_GE(samples, 0.99 * tau * std::log(envAtRelease / 1e-5) * kSr) << space;
        EXPECT_LE(samples, samplesFor(3.0)) << space;
    }
}

TEST(LivingMaterials, RetuneChangesPitchAndLevelWithoutRestarting) {
    lm_voice v = makeVoice({0.5f, 0.5f, 0.5f, 0.5f});
    lm_note_on(&v, 60, 4, 1.0f);
    run(v, 100);
    // The mode state and the age would both be reset by a note-on, so finding them unchanged shows
    // that lm_retune keeps the note ringing.
    const float y = v.y2[0];
    const uint32_t age = v.age;
    lm_retune(&v, 330.0f, 0.5f);
    EXPECT_EQ(v.fundamental, 330.0f);
    EXPECT_EQ(v.vel, 0.5f);
    EXPECT_EQ(v.y2[0], y);
    EXPECT_EQ(v.age, age);
    // An unusable frequency leaves the previous one in place, unlike bad macros and velocities,
    // which are replaced by 0.
    for (float bad : {kNaN, kInf, -kInf, 0.0f, -10.0f}) {
        lm_retune(&v, bad, 0.5f);
        EXPECT_EQ(v.fundamental, 330.0f) << bad;
    }
    lm_retune(&v, 330.0f, 0.0f);
    EXPECT_EQ(lm_is_active(&v), 0);  // velocity 0 silences at once
}

// --- custom profiles -------------------------------------------------------------------------

TEST(LivingMaterials, ProfilePutFillsInOrder) {
    lm_profile p{};
    const lm_mode m{1.0f, 0.5f, 1.0f};
    EXPECT_EQ(lm_profile_put(nullptr, 0, m), 0);
    // Only the next free index or one already filled is accepted, so the modes below count are
    // always set.
    EXPECT_EQ(lm_profile_put(&p, 1, m), 0);  // gap
    EXPECT_EQ(p.count, 0u);
    EXPECT_EQ(lm_profile_put(&p, 0, m), 1);
    EXPECT_EQ(p.count, 1u);
    EXPECT_EQ(lm_profile_put(&p, 1, {2.0f, 0.2f, 0.5f}), 1);
    EXPECT_EQ(p.count, 2u);
    EXPECT_EQ(lm_profile_put(&p, 0, {1.0f, 0.9f, 2.0f}), 1);  // replacing keeps the count
    EXPECT_EQ(p.count, 2u);
    EXPECT_EQ(p.modes[0].gain, 0.9f);
    for (uint32_t i = 2; i < 6; ++i) EXPECT_EQ(lm_profile_put(&p, i, m), 1);
    EXPECT_EQ(p.count, 6u);
    // Six modes are the limit. Index 6 equals the count here, so it is refused for lack of room
    // and not as a gap.
    EXPECT_EQ(lm_profile_put(&p, 6, m), 0);
    EXPECT_EQ(p.count, 6u);
}

TEST(LivingMaterials, ProfileSetRejectsAnyUnusableProfileAndKeepsTheOldOne) {
    const lm_profile good = profileOf({{1.0f, 0.5f, 1.0f}, {2.5f, 0.25f, 0.3f}});
    // Each row spoils one property of a profile that is otherwise good, so a rejection can be
    // traced to that property alone.
    const struct {
        const char* name;
        void (*spoil)(lm_profile&);
    } cases[] = {
        {"no modes", [](lm_profile& p) { p.count = 0; }},
        {"seven modes", [](lm_profile& p) { p.count = 7; }},
        {"first ratio not 1", [](lm_profile& p) { p.modes[0].ratio = 1.001f; }},
        {"first ratio below 1", [](lm_profile& p) { p.modes[0].ratio = 0.99999f; }},
        {"ratio NaN", [](lm_profile& p) { p.modes[1].ratio = kNaN; }},
        {"ratio below 1", [](lm_profile& p) { p.modes[1].ratio = 0.5f; }},
        {"ratio above 32", [](lm_profile& p) { p.modes[1].ratio = 32.5f; }},
        {"gain negative", [](lm_profile& p) { p.modes[1].gain = -0.1f; }},
        {"gain above 1", [](lm_profile& p) { p.modes[1].gain = 1.5f; }},
        {"gain NaN", [](lm_profile& p) { p.modes[0].gain = kNaN; }},
        {"decay too short", [](lm_profile& p) { p.modes[1].decay_seconds = 0.019f; }},
        {"decay too long", [](lm_profile& p) { p.modes[1].decay_seconds = 4.01f; }},
        {"decay infinite", [](lm_profile& p) { p.modes[0].decay_seconds = kInf; }},
        {"all gains zero", [](lm_profile& p) { p.modes[0].gain = p.modes[1].gain = 0.0f; }},
    };
    for (const auto& c : cases) {
        lm_voice v = makeVoice({0.5f, 0.5f, 0.5f, 0.5f});
        ASSERT_EQ(lm_profile_set(&v, &good), 1);
        // Taken after the good profile is in place. The comparison below thus proves that a
        // rejected profile changes nothing, not even the modes that were valid.
        const lm_voice before = v;
        // A fresh copy for each row keeps the faults from adding up.
        lm_profile bad = good;
        c.spoil(bad);
        EXPECT_EQ(lm_profile_set(&v, &bad), 0) << c.name;
        EXPECT_TRUE(sameBytes(before, v)) << c.name;
    }
}

TEST(LivingMaterials, AcceptedProfileIsNormalisedAndOutlivesNotes) {
    lm_voice v = makeVoice({0.5f, 0.5f, 0.0f, 0.5f});
    // Probes the accepting side of the limits: a first ratio a hair above 1, decays of exactly
    // 0.02 s and 4 s, a ratio close to 32 and a single mode with gain 0.
    const lm_profile p = profileOf({{1.000005f, 0.5f, 1.0f}, {2.5f, 0.25f, 0.02f}, {31.0f, 0.0f, 4.0f}});
    ASSERT_EQ(lm_profile_set(&v, &p), 1);
    EXPECT_EQ(v.profile.count, 3u);
    // Accepted gains are scaled so that they add up to 0.85. Here 0.5 + 0.25 = 0.75, so the first
    // becomes 0.5 * 0.85 / 0.75, about 0.567, and the second half of that.
    EXPECT_FLOAT_EQ(v.profile.modes[0].gain, 0.85f * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(v.profile.modes[1].gain, 0.85f / 3.0f);
    EXPECT_EQ(v.profile.modes[2].gain, 0.0f);
    EXPECT_EQ(p.modes[0].gain, 0.5f);  // the caller's copy is untouched

    lm_note_on(&v, 45, 4, 1.0f);
    run(v, 1);
    EXPECT_NEAR(modeRatio(v, 1), 2.5, 1e-4);
    // Custom modes above the first get the same brightness factor as built-in ones, 0.91 at
    // material 0.5.
    EXPECT_NEAR(v.gain[1], 0.85f / 3.0f * (0.7f * 0.5f + 0.56f), 1e-6f);
    // Slots beyond the profile's count must be zeroed, or modes of the built-in set would sound
    // along with the custom ones.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(v.gain[i], 0.0f) << i;
        EXPECT_EQ(v.rc[i], 0.0f) << i;
        EXPECT_EQ(v.rs[i], 0.0f) << i;
    }
    lm_note_off(&v);
    lm_note_on(&v, 50, 4, 1.0f);
    EXPECT_EQ(v.profile.count, 3u);
}

TEST(LivingMaterials, NullProfileRestoresTheBuiltInSets) {
    // Loads an optional first profile, then a second one, then clears both with a null pointer. If
    // anything of a profile survived the clearing, the two renderings compared below would differ.
    auto render = [](const lm_profile* p) {
        lm_voice v = makeVoice({0.3f, 0.5f, 0.2f, 0.5f});
        if (p != nullptr) {
            EXPECT_EQ(lm_profile_set(&v, p), 1);
        }
        const lm_profile custom = profileOf({{1.0f, 0.7f, 1.5f}, {6.6f, 0.3f, 0.4f}});
        EXPECT_EQ(lm_profile_set(&v, &custom), 1);
        EXPECT_EQ(lm_profile_set(&v, nullptr), 1);
        const lm_profile cleared{};
        // A cleared profile is all zero bytes, including the mode slots and not just the count.
        EXPECT_EQ(std::memcmp(&v.profile, &cleared, sizeof cleared), 0);
        lm_note_on(&v, 48, 9, 1.0f);
        std::vector<float> out(4000);
        float r = 0.0f;
        for (float& l : out) lm_tick(&v, &l, &r);
        return out;
    };
    const lm_profile p = profileOf({{1.0f, 1.0f, 2.0f}});
    EXPECT_EQ(render(nullptr), render(&p));

    // And a custom profile really sounds different from the built-in sets.
    lm_voice builtIn = makeVoice({0.3f, 0.5f, 0.2f, 0.5f});
    // Copied before the profile is set, so the two voices differ in nothing but the profile.
    lm_voice custom = builtIn;
    ASSERT_EQ(lm_profile_set(&custom, &p), 1);
    lm_note_on(&builtIn, 48, 9, 1.0f);
    lm_note_on(&custom, 48, 9, 1.0f);
    run(builtIn, 1);
    run(custom, 1);
    // The built-in set fills slot 3, while the one-mode profile leaves it silent.
    EXPECT_GT(builtIn.gain[3], 0.0f);
    EXPECT_EQ(custom.gain[3], 0.0f);
    EXPECT_NE(builtIn.rc[0], custom.rc[0]);  // different decay of mode 0
}

// --- null pointers and extremes --------------------------------------------------------------

TEST(LivingMaterials, NullPointersAreNoOps) {
    lm_init(nullptr, kSr);
    lm_control(nullptr, {0.5f, 0.5f, 0.5f, 0.5f});
    lm_note_on(nullptr, 60, 1, 1.0f);
    lm_note_off(nullptr);
    lm_retune(nullptr, 440.0f, 1.0f);
    const lm_profile p = profileOf({{1.0f, 1.0f, 1.0f}});
    EXPECT_EQ(lm_profile_set(nullptr, &p), 0);
    // On a valid voice a null profile means a reset and returns 1. Without a voice there is
    // nothing to reset, so the result is 0.
    EXPECT_EQ(lm_profile_set(nullptr, nullptr), 0);
    EXPECT_EQ(lm_is_active(nullptr), 0);
    float l = 3.0f;
    float r = 3.0f;
    lm_tick(nullptr, &l, &r);
    EXPECT_EQ(l, 3.0f);
    EXPECT_EQ(r, 3.0f);

    lm_voice v = makeVoice({0.5f, 0.5f, 0.5f, 0.5f});
    lm_note_on(&v, 60, 1, 1.0f);
    run(v, 10);
    const lm_voice before = v;
    // One missing output cancels the whole tick: the state does not advance, and the output that
    // was supplied keeps its old value.
    lm_tick(&v, nullptr, &r);
    lm_tick(&v, &l, nullptr);
    lm_tick(&v, nullptr, nullptr);
    EXPECT_TRUE(sameBytes(before, v));
    EXPECT_EQ(l, 3.0f);
    EXPECT_EQ(r, 3.0f);
}

TEST(LivingMaterials, ExtremesKeepTheOutputFiniteAndWithinUnit) {
    const float macroValues[] = {0.0f, 1.0f, kNaN, 1e30f, -1e30f, kInf};
    // 1e-7 counts as a sounding velocity although it is tiny, while NaN is treated as 0 and must
    // give silence.
    const float velocities[] = {0.0f, 1.0f, 1e-7f, kNaN};
    const float rates[] = {8000.0f, 48000.0f, 384000.0f};
    const uint32_t notes[] = {0, 60, 200};
    for (float rate : rates) {
        for (uint32_t note : notes) {
            for (float m : macroValues) {
                for (float vel : velocities) {
                    lm_voice v = makeVoice({m, m, m, m}, rate);
                    lm_note_on(&v, note, 77, vel);
                    float l = 0.0f;
                    float r = 0.0f;
                    bool ok = true;
                    // Stops at the first bad sample, so the message below reports each failing
                    // combination once.
                    for (int i = 0; i < samplesFor(0.25, rate) && ok; ++i) {
                        // Changes to an absurd but finite pitch in mid-note, and the release
                        // follows at 0.15 s, so a single run covers the strike, the retune and the
                        // decay.
                        if (i == samplesFor(0.1, rate)) lm_retune(&v, 1e30f, vel);
                        if (i == samplesFor(0.15, rate)) lm_note_off(&v);
                        lm_tick(&v, &l, &r);
                        ok = std::isfinite(l) && std::isfinite(r) && std::fabs(l) < 1.0f && std::fabs(r) < 1.0f;
                        // Written as a negated comparison so that NaN takes this branch too, which
                        // vel <= 0 would miss.
                        if (!(vel > 0.0f)) ok = ok && l == 0.0f && r == 0.0f;
                    }
                    EXPECT_TRUE(ok) << "rate " << rate << " note " << note << " macro " << m << " velocity " << vel;
                }
            }
        }
    }
}

TEST(LivingMaterials, FullVelocityFullAttackStrikeStaysBelowOne) {
    lm_voice v = makeVoice({1.0f, 1.0f, 1.0f, 1.0f});
    lm_note_on(&v, 30, 3, 1.0f);
    float l = 0.0f;
    float r = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < samplesFor(2.0); ++i) {
        lm_tick(&v, &l, &r);
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    // The lower bound keeps a silent voice from passing the check on the upper one.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.0f);
}

// --- the voice-side glue ---------------------------------------------------------------------

struct GlueVoice {
    bool active = true;
    int note = 60;
    float velocity = 1.0f;
    float pitch = 60.0f;
    bool stepAccent = false;
    float sequenceGlide = 0.0f;
    float lastL = 0.0f;
    float lastR = 0.0f;
    float transitionL = 0.0f;
    float transitionR = 0.0f;
    // Samples left in the fade away from the previous sound. It counts down to 0, and transitionL
    // and transitionR hold the level the fade starts from.
    int crossfade = 0;
    // Position within the 16-sample control block. At 0 the next render updates macros and pitch,
    // and checks whether the voice has ended.
    int controlCounter = 0;
    LivingMaterialsDSP materials{kSr};
};

class LivingMaterialsGlue : public testing::Test {
protected:
    void SetUp() override {
        // Zeroed parameters include the glide time, so pitch jumps straight to the note unless a
        // test sets a glide.
        parameters.fill(0.0f);
        targets.fill(0.0f);
        // Brightness arrives in the voice as material and edge as attack, while motion and space
        // keep their names. Four different values make a swapped pair show up.
        targets[Parameter::macroBrightness] = 0.4f;
        targets[Parameter::macroEdge] = 0.6f;
        targets[Parameter::macroMotion] = 0.2f;
        targets[Parameter::macroSpace] = 0.1f;
    }
    // Leaves pitch alone, so a test can set it beforehand as the point a glide starts from.
    // Resetting controlCounter makes the first render a control step.
    void start(GlueVoice& v, int note, float velocity) {
        v.note = note;
        v.velocity = velocity;
        v.active = true;
        v.controlCounter = 0;
        // The age is wider than the 32-bit seed. Its high half is non-zero, so the seed check can
        // tell that just the low bits, 0x42, are used.
        v.materials.start(targets.data(), note, 0x1234567800000042ull, velocity);
    }
    StereoFrame render(GlueVoice& v, float bend = 0.0f) {
        return renderLivingMaterials(v, parameters.data(), targets.data(), kSr, bend);
    }
    std::array<float, 140> parameters{};
    std::array<float, 140> targets{};
};

TEST_F(LivingMaterialsGlue, StartTakesTheTargetMacrosAndTheLowBitsOfTheAge) {
    GlueVoice v;
    start(v, 64, 0.7f);
    // A reference, so the release further down is visible through it.
    const lm_voice& m = v.materials.voice;
    EXPECT_EQ(m.current.material, 0.4f);
    EXPECT_EQ(m.current.attack, 0.6f);
    EXPECT_EQ(m.current.motion, 0.2f);
    EXPECT_EQ(m.current.space, 0.1f);
    EXPECT_EQ(m.rng, 0x42u);
    EXPECT_EQ(m.vel, 0.7f);
    EXPECT_FLOAT_EQ(m.fundamental, 440.0f * std::exp2(-5.0f / 12.0f));
    v.materials.release();
    EXPECT_EQ(m.gated, 0);
}

TEST_F(LivingMaterialsGlue, BendAndGlideRetuneEverySixteenSamples) {
    GlueVoice v;
    start(v, 69, 1.0f);
    render(v, 0.5f);  // +1 semitone
    // Full bend is 2 semitones: 0.5 raises the pitch by 1, and the -1 used below lowers it by 2.
    EXPECT_FLOAT_EQ(v.materials.voice.fundamental, 440.0f * std::exp2(1.0f / 12.0f));
    EXPECT_EQ(v.controlCounter, 1);
    // Samples 2 to 16 of the block ignore the changed bend. The render after the loop opens the
    // next block and takes it up.
    for (int i = 1; i < 16; ++i) render(v, -1.0f);
    EXPECT_FLOAT_EQ(v.materials.voice.fundamental, 440.0f * std::exp2(1.0f / 12.0f));
    render(v, -1.0f);
    EXPECT_FLOAT_EQ(v.materials.voice.fundamental, 440.0f * std::exp2(-2.0f / 12.0f));

    // A 0.1 s glide from 57 toward 69: one one-pole step per control block.
    parameters[Parameter::glide] = 0.1f;
    GlueVoice g;
    g.pitch = 57.0f;
    start(g, 69, 1.0f);
    render(g);
    // The step is 1 - exp(-16 / 4800), about 0.0033, which moves the pitch from 57 to roughly
    // 57.04 in the first block.
    const float k = 1.0f - std::exp(-16.0f / (kSr * 0.1f));
    EXPECT_FLOAT_EQ(g.pitch, 57.0f + 12.0f * k);
    // The sequencer's glide overrides the parameter.
    GlueVoice s;
    s.pitch = 57.0f;
    // A glide of 0.5 ms is short enough to count as a jump. A one-pole step would have reached
    // only about 62.8 after the first block, yet exactly 69 is expected.
    s.sequenceGlide = 0.0005f;
    start(s, 69, 1.0f);
    render(s);
    EXPECT_EQ(s.pitch, 69.0f);
    // A NaN glide time jumps instead of leaving the pitch NaN.
    GlueVoice n;
    n.pitch = 57.0f;
    parameters[Parameter::glide] = kNaN;
    start(n, 69, 1.0f);
    render(n);
    EXPECT_EQ(n.pitch, 69.0f);
    EXPECT_FLOAT_EQ(n.materials.voice.fundamental, 440.0f);
}

TEST_F(LivingMaterialsGlue, ControlTakesTheCommandedMacros) {
    GlueVoice v;
    start(v, 60, 1.0f);
    // Changed after the start, so the new value can reach the voice only through the control step
    // of the first render.
    targets[Parameter::macroSpace] = 0.9f;
    render(v);
    EXPECT_EQ(v.materials.voice.target.space, 0.9f);
    EXPECT_LT(v.materials.voice.current.space, 0.2f);  // still gliding
}

TEST_F(LivingMaterialsGlue, AccentScalesTheOutput) {
    GlueVoice plain;
    GlueVoice accented;
    start(plain, 60, 0.5f);
    start(accented, 60, 0.5f);
    accented.stepAccent = true;
    for (int i = 0; i < 500; ++i) {
        const StereoFrame a = render(plain);
        const StereoFrame b = render(accented);
        // Both voices share note, seed and velocity, so they differ by the accent alone. A
        // constant ratio on each sample means the gain is applied after the voice's soft clip.
        ASSERT_FLOAT_EQ(b.left, a.left * 1.22f);
        ASSERT_FLOAT_EQ(b.right, a.right * 1.22f);
        // The stored last sample includes the accent, so it matches what was actually heard.
        EXPECT_EQ(accented.lastL, b.left);
    }
}

TEST_F(LivingMaterialsGlue, VoiceEndsAtAControlBlockOnceSilent) {
    GlueVoice v;
    start(v, 60, 1.0f);
    for (int i = 0; i < 4800; ++i) render(v);
    v.materials.release();
    int samples = 0;
    int counterAtEnd = -1;
    while (v.active && samples < samplesFor(10.0)) {
        // Read before the render, because the render advances the counter. After the loop it holds
        // the position at which the voice ended, and 0 means the start of a control block.
        counterAtEnd = v.controlCounter;
        const StereoFrame f = render(v);
        if (!v.active) {
            EXPECT_EQ(f.left, 0.0f);
            EXPECT_EQ(f.right, 0.0f);
        }
        ++samples;
    }
    ASSERT_FALSE(v.active);
    EXPECT_EQ(counterAtEnd, 0);
    EXPECT_EQ(v.lastL, 0.0f);
    EXPECT_EQ(v.lastR, 0.0f);
    EXPECT_EQ(lm_is_active(&v.materials.voice), 0);
    // The voice must ring on after the release instead of being cut off.
    EXPECT_GT(samples, samplesFor(0.1));
}

TEST_F(LivingMaterialsGlue, TakeoverFadeRunsEvenForASilentNote) {
    GlueVoice v;
    v.transitionL = 0.64f;
    v.transitionR = -0.32f;
    // The fade falls linearly over 64 samples. The first frame still has the full 0.64 and the
    // last one 0.01, so the takeover starts without a jump.
    v.crossfade = 64;
    start(v, 60, 0.0f);  // velocity 0: the modal voice is silent at once
    for (int k = 0; k < 64; ++k) {
        const StereoFrame f = render(v);
        // The modal voice is silent from the start, so ending on that alone would cut the fade off
        // and cause a click.
        ASSERT_TRUE(v.active) << k;
        EXPECT_FLOAT_EQ(f.left, 0.64f * float(64 - k) / 64.0f) << k;
        EXPECT_FLOAT_EQ(f.right, -0.32f * float(64 - k) / 64.0f) << k;
    }
    EXPECT_EQ(v.crossfade, 0);
    // 64 is a multiple of 16, so this frame opens a control block. The fade is over by now, and
    // the silent voice is allowed to end.
    const StereoFrame f = render(v);
    EXPECT_FALSE(v.active);
    EXPECT_EQ(f.left, 0.0f);
}

}  // namespace
}  // namespace nolve
