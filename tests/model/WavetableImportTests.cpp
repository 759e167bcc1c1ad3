/*
 * Checks the wavetable record and the path that turns audio into one: the input is checked,
 * thinned by a whole step to a working signal, its period is detected, and cycles are resampled
 * into 8 frames of 1024 samples. The helpers at the top build tones and turn a thrown ImportError
 * into a comparable code, so a failure test compares one value. Thinning and period detection are
 * also called directly through the detail functions, which shows their results apart from the
 * framing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/Wavetable.hpp"
#include "SynthCore/model/WavetableImport.hpp"

namespace nolve {
namespace {

using Code = Wavetable::ImportError::Code;

// Each sample's phase is computed from its index in double and rounded to float at the end, so
// long tones gather no error. One period is sampleRate / frequency samples: 48000 / 300 = 160.
std::vector<float> sine(double frequency, double sampleRate, std::size_t count, double amplitude = 1.0) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
    }
    return out;
}

// The import's failure code, or none when it succeeds.
std::optional<Code> importFailure(std::span<const float> samples, float sampleRate) {
    try {
        const Wavetable table = Wavetable::fromAudio(samples, sampleRate, "t");
        EXPECT_TRUE(table.isValid());
        return std::nullopt;
    } catch (const Wavetable::ImportError& e) {
        return e.code;
    }
}

Wavetable validTable() {
    return Wavetable{"Table", std::vector<std::vector<float>>(8, std::vector<float>(1024, 0.5f)), Uuid::random()};
}

// --- the record ---

TEST(WavetableRecord, ValidityChecksShapeRangeAndName) {
    EXPECT_TRUE(validTable().isValid());

    struct Case {
        const char* what;
        void (*edit)(Wavetable&);
        bool valid;
    };
    // Rows sit close to the limits on both sides: 80 characters pass and 81 fail, -2 passes and
    // 2.5 fails. Lambdas without a capture convert to the plain function pointer in Case.
    const Case cases[] = {
        {"7 frames", [](Wavetable& t) { t.frames.pop_back(); }, false},
        {"9 frames", [](Wavetable& t) { t.frames.push_back(t.frames[0]); }, false},
        {"1023 samples", [](Wavetable& t) { t.frames[3].pop_back(); }, false},
        {"2.5", [](Wavetable& t) { t.frames[7][1023] = 2.5f; }, false},
        {"NaN", [](Wavetable& t) { t.frames[0][10] = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"infinity", [](Wavetable& t) { t.frames[0][0] = -std::numeric_limits<float>::infinity(); }, false},
        {"-2", [](Wavetable& t) { t.frames[5][500] = -2.0f; }, true},
        {"81 characters", [](Wavetable& t) { t.name = std::string(81, 'x'); }, false},
        {"80 characters", [](Wavetable& t) { t.name = std::string(80, 'x'); }, true},
        {"empty name", [](Wavetable& t) { t.name.clear(); }, true},
    };
    for (const Case& c : cases) {
        // A fresh table for each row keeps one edit from leaking into the next.
        Wavetable t = validTable();
        c.edit(t);
        EXPECT_EQ(t.isValid(), c.valid) << c.what;
    }
}

TEST(WavetableRecord, JsonRoundTripWritesUpperCaseId) {
    Wavetable t = validTable();
    t.frames[2][7] = -1.25f;
    // 0.1f is not exactly one tenth in binary, so the JSON text must carry enough digits to
    // restore the same float.
    t.frames[6][1000] = 0.1f;
    const json::Value v = t.toJson();
    const std::string id = v.at("id").get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, text::uppercased(id));
    EXPECT_EQ(Wavetable::fromJson(json::parse(json::write(v))), t);
}

TEST(WavetableRecord, ReadingWithoutIdGivesFreshIds) {
    json::Value v = validTable().toJson();
    v.erase("id");
    const Wavetable a = Wavetable::fromJson(v);
    const Wavetable b = Wavetable::fromJson(v);
    // Both tables come from the same JSON, so they differ by id alone, and equality takes the id
    // into account. A null id is treated like a missing one.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    v["id"] = nullptr;
    EXPECT_NE(Wavetable::fromJson(v).id, a.id);
}

// --- period detection ---

TEST(WavetableImport, SineOf300HzHasPeriod160AtBothRates) {
    const std::vector<float> at48 = sine(300.0, 48000.0, 4800);
    EXPECT_EQ(detail::detectPeriod(detail::wavetableWorkingSignal(at48, 48000.0f)), 160);

    const std::vector<float> at96 = sine(300.0, 96000.0, 9600);
    const std::vector<float> working = detail::wavetableWorkingSignal(at96, 96000.0f);
    // At 96000 the step is 2, so 9600 samples become 4800 and working sample 1 is input sample 2.
    // The period stays 160 working samples although it spans 320 input samples.
    ASSERT_EQ(working.size(), 4800u);
    EXPECT_EQ(working[1], at96[2]);
    EXPECT_EQ(detail::detectPeriod(working), 160);
}

TEST(WavetableImport, WorkingSignalStepFollowsTheRate) {
    const std::vector<float> samples(1001, 0.0f);
    // The step is the rate divided by 48000, rounded down: 95999 gives 1, 96000 gives 2 and 192000
    // gives 4. Sample 0 is kept, so the count rounds up: 1001 / 4 becomes 251.
    EXPECT_EQ(detail::wavetableWorkingSignal(samples, 95999.0f).size(), 1001u);
    EXPECT_EQ(detail::wavetableWorkingSignal(samples, 96000.0f).size(), 501u);
    EXPECT_EQ(detail::wavetableWorkingSignal(samples, 192000.0f).size(), 251u);
}

// --- frames ---

TEST(WavetableImport, SineFramesAreIdenticalCyclesFromRisingCrossings) {
    const std::vector<float> samples = sine(300.0, 48000.0, 4800, 0.5);
    const Wavetable table = Wavetable::fromAudio(samples, 48000.0f, "Sine");
    ASSERT_TRUE(table.isValid());
    EXPECT_EQ(table.name, "Sine");

    for (const auto& frame : table.frames) {
        float peak = 0.0f;
        for (float s : frame) peak = std::max(peak, std::fabs(s));
        // The input peaks at 0.5, so an exact peak of 1 shows that the frames are normalised.
        EXPECT_EQ(peak, 1.0f);
        // Starts just after a rising zero crossing: one working sample is 1024/160 frame samples.
        EXPECT_GE(frame[0], -0.01f);
        // One working sample past the crossing is sin(2 * pi / 160), about 0.039, which explains
        // the upper bound.
        EXPECT_LT(frame[0], 0.05f);
        // A frame holds one whole cycle, so the crest falls at 256 and the trough at 768. The last
        // sample lies next to the first in value, so the frame can loop without a jump.
        EXPECT_GT(frame[256], 0.99f);
        EXPECT_LT(frame[768], -0.99f);
        EXPECT_LT(std::fabs(frame[1023] - frame[0]), 0.05f);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            EXPECT_NEAR(frame[i], table.frames[0][i], 1e-4f) << "sample " << i;
        }
    }

    // Twice the rate keeps every second sample: the same cycles.
    const Wavetable doubled = Wavetable::fromAudio(sine(300.0, 96000.0, 9600, 0.5), 96000.0f, "Sine");
    for (std::size_t i = 0; i < 1024; ++i) EXPECT_NEAR(doubled.frames[4][i], table.frames[4][i], 1e-4f);
}

TEST(WavetableImport, FreshIdAndNameCutToEightyCharacters) {
    const std::vector<float> samples = sine(440.0, 48000.0, 2000);
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "e\xCC\x81";  // e + combining acute: one character, 3 bytes
    const Wavetable a = Wavetable::fromAudio(samples, 48000.0f, longName);
    EXPECT_EQ(text::characterCount(a.name), 80u);
    // 80 characters of 3 bytes are 240 bytes: the cut counts characters, not bytes, and does not
    // split an e from its accent.
    EXPECT_EQ(a.name, longName.substr(0, 240));
    EXPECT_TRUE(a.isValid());

    const Wavetable b = Wavetable::fromAudio(samples, 48000.0f, "");
    EXPECT_EQ(b.name, "");
    EXPECT_TRUE(b.isValid());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.frames, b.frames);
}

TEST(WavetableImport, SilenceFails) {
    const std::vector<float> zeros(4800, 0.0f);
    EXPECT_EQ(importFailure(zeros, 48000.0f), Code::silentAudio);
    // Below the flatness threshold of a frame counts as silence too.
    EXPECT_EQ(importFailure(sine(300.0, 48000.0, 4800, 1e-7), 48000.0f), Code::silentAudio);
}

// --- input checks ---

TEST(WavetableImport, InputChecks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> tone = sine(1000.0, 48000.0, 4800);

    struct Case {
        const char* what;
        std::size_t count;
        float rate;
        std::optional<Code> expected;
    };
    const Case cases[] = {
        {"255 samples", 255, 48000.0f, Code::invalidAudio},
        {"256 samples", 256, 48000.0f, std::nullopt},
        {"rate 7999", 4800, 7999.0f, Code::invalidAudio},
        {"rate 8000", 4800, 8000.0f, std::nullopt},
        {"rate NaN", 4800, nan, Code::invalidAudio},
        {"rate infinite", 4800, inf, Code::invalidAudio},
        {"rate -infinite", 4800, -inf, Code::invalidAudio},
        {"rate beyond an integer step", 4800, 3.0e38f, Code::invalidAudio},
        {"rate 1e12: one working sample", 4800, 1.0e12f, Code::invalidAudio},
        // 256 samples: 32 working samples at step 8 are enough, 29 at step 9 are not.
        {"256 samples at 384000", 256, 384000.0f, std::nullopt},
        {"256 samples at 432000", 256, 432000.0f, Code::invalidAudio},
        {"256 samples at 1e6", 256, 1.0e6f, Code::invalidAudio},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importFailure(std::span<const float>(tone).first(c.count), c.rate), c.expected) << c.what;
    }
}

TEST(WavetableImport, NonFiniteSampleFails) {
    // A bad value must be found at the first, a middle and the last sample, so the check can't
    // stop early.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (std::size_t at : {std::size_t{0}, std::size_t{2400}, std::size_t{4799}}) {
            std::vector<float> samples = sine(300.0, 48000.0, 4800);
            samples[at] = bad;
            EXPECT_EQ(importFailure(samples, 48000.0f), Code::invalidAudio) << at;
        }
    }
}

TEST(WavetableImport, MoreThanTwentyMillionSamplesFail) {
    // Never written and never read: the length check comes first, so the pages stay untouched.
    constexpr std::size_t count = 20'000'001;
    // make_unique would zero about 80 MB here; the overwrite variant leaves the floats
    // uninitialised, so reading one would be undefined.
    const auto buffer = std::make_unique_for_overwrite<float[]>(count);
    EXPECT_EQ(importFailure(std::span<const float>(buffer.get(), count), 48000.0f), Code::invalidAudio);
}

// --- faulty inputs that must fail cleanly ---

TEST(WavetableImport, HugeFiniteSamplesFail) {
    // Alternating near-maximum samples overflow every sum: no lag scores and the frames overflow.
    std::vector<float> alternating(320);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i % 2 == 0) ? 3.0e38f : -3.0e38f;
    // At 384000 only 40 working samples remain, too few for the fallback period of 64.
    EXPECT_EQ(importFailure(alternating, 384000.0f), Code::invalidAudio);
    // At 48000 the step is 1 and the 320 samples all remain, so here the length is not the reason
    // for failing.
    EXPECT_EQ(importFailure(alternating, 48000.0f), Code::invalidAudio);

    // Even 1e36, well under the float limit of about 3.4e38, must be reported as invalid audio and
    // not as silence.
    for (double amplitude : {3.0e38, 1.0e37, 1.0e36}) {
        EXPECT_EQ(importFailure(sine(300.0, 48000.0, 4800, amplitude), 48000.0f), Code::invalidAudio) << amplitude;
    }
}

TEST(WavetableImport, ShortWorkingSignalsNeverReadOutOfBounds) {
    // Every working length from 32 to 80 at a high rate, with rising crossings every 24 samples
    // so frame starts snap close to both ends of the usable range.
    for (std::size_t count = 256; count <= 640; count += 8) {
        std::vector<float> samples(count);
        // The raw samples come in blocks of 8 equal values. Step 8 at 384000 takes one from each
        // block, so the working signal repeats -0.5, 0.7, 0.7 and rises once every 3 samples.
        for (std::size_t i = 0; i < count; ++i) samples[i] = ((i / 8) % 3 == 0) ? -0.5f : 0.7f;
        EXPECT_EQ(importFailure(samples, 384000.0f), std::nullopt) << count;
    }
}

}  // namespace
}  // namespace nolve
