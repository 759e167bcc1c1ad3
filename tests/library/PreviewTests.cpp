// The offline preview: note timing, the WAV image byte for byte, refusals of input it cannot
// render, and what a rendered preview sounds like.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sndfile.h>

#include "LibraryTestSupport.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/library/SoundPreview.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {
namespace {

// Checks SoundPreview in three stages: plan turns a sound's phrase into note commands at frame
// positions, render produces two float channels, and waveData packs channels into a 16-bit stereo
// WAV image. soundAt builds a sound from a tempo, a phrase and a patch, so a test varies just what
// it is about. Plans and images are compared exactly, while rendered audio is mostly judged by its
// loudness over ranges of frames. Positions count 48,000 frames per second, which makes 2,880,000
// / bpm frames per beat.
PackSound soundAt(float bpm, std::vector<PreviewNote> phrase, Patch patch = Patch("Preview test", "TEST")) {
    // The values are matched by position, so their order has to follow PackSound's.
    return PackSound{SoundPreset("nolve.sound.test.preview", {"test"}, std::move(patch), 1),
                     "",
                     "",
                     bpm,
                     48,
                     "",
                     "",
                     std::move(phrase),
                     false};
}

// The part of a render command that the order and timing tests compare; the velocity in a is
// checked separately.
struct Frames {
    int64_t frame;
    int32_t kind;
    int32_t note;
};

// Keeps the order of the plan's events, since that order is itself under test. For note commands
// the index holds the note number.
std::vector<Frames> framesOf(const SoundPreview::Plan& plan) {
    std::vector<Frames> out;
    for (const RenderCommand& c : plan.events) out.push_back({c.frame, c.kind, c.index});
    return out;
}

// Compares field by field because Frames has no equality operator.
MATCHER_P3(IsCommand, frame, kind, note, "") { return arg.frame == frame && arg.kind == kind && arg.note == note; }

// The command kinds for note on and note off, as the plan writes them.
constexpr int32_t on = 2;
constexpr int32_t off = 3;

TEST(SoundPreviewPlanTest, NoteFramesTruncateBeatTimesFramesPerBeat) {
    using ::testing::ElementsAre;
    EXPECT_THAT(framesOf(SoundPreview::plan(soundAt(120.0f, {PreviewNote(60, 0.5f, 0.25f, 0.9f)}))),
                ElementsAre(IsCommand(12000, on, 60), IsCommand(18000, off, 60)));
    // 2,880,000 / 140 is about 20,571.43 frames per beat. Half a beat gives 10,285.7 and three
    // quarters 15,428.6, and both lose their fraction where rounding would give one frame more.
    EXPECT_THAT(framesOf(SoundPreview::plan(soundAt(140.0f, {PreviewNote(60, 0.5f, 0.25f, 0.9f)}))),
                ElementsAre(IsCommand(10285, on, 60), IsCommand(15428, off, 60)));
    EXPECT_EQ(SoundPreview::plan(soundAt(110.0f, {PreviewNote(62, 1.0f, 1.0f, 0.9f)})).events.front().frame, 26181);

    const SoundPreview::Plan plan = SoundPreview::plan(soundAt(120.0f, {PreviewNote(64, 0.0f, 1.0f, 0.7f)}));
    // a carries the velocity of a note on and is 0 for a note off.
    EXPECT_EQ(plan.events[0].a, 0.7f);
    EXPECT_EQ(plan.events[1].a, 0.0f);
}

TEST(SoundPreviewPlanTest, PhraseIsAtLeastFourBeatsPlusTheTail) {
    // Four beats of 24,000 frames and a tail of 96,000. An empty phrase is valid and has the same
    // length as one that ends at beat 3.
    EXPECT_EQ(SoundPreview::plan(soundAt(120.0f, {})).totalFrames, 192000);
    EXPECT_TRUE(SoundPreview::plan(soundAt(120.0f, {})).events.empty());
    EXPECT_EQ(SoundPreview::plan(soundAt(120.0f, {PreviewNote(60, 2.0f, 1.0f, 1.0f)})).totalFrames, 192000);
    // The end is the latest end of any note, here beat 8, and not that of the last note listed: 8
    // x 24,000 + 96,000 = 288,000.
    EXPECT_EQ(
        SoundPreview::plan(soundAt(120.0f, {PreviewNote(60, 6.0f, 2.0f, 1.0f), PreviewNote(60, 0.0f, 1.0f, 1.0f)}))
            .totalFrames,
        288000);
    // 2,880,000 / 140 x 4 beats, truncated.
    EXPECT_EQ(SoundPreview::plan(soundAt(140.0f, {})).totalFrames, 82285 + 96000);
}

TEST(SoundPreviewPlanTest, NoteOffsComeFirstInAFrameOtherwiseStable) {
    using ::testing::ElementsAre;
    const auto plan =
        SoundPreview::plan(soundAt(120.0f, {PreviewNote(60, 1.0f, 1.0f, 1.0f), PreviewNote(60, 0.0f, 1.0f, 1.0f),
                                            PreviewNote(67, 1.0f, 1.0f, 1.0f), PreviewNote(64, 0.0f, 1.0f, 1.0f)}));
    EXPECT_THAT(framesOf(plan),
                ElementsAre(IsCommand(0, on, 60), IsCommand(0, on, 64), IsCommand(24000, off, 60),
                            IsCommand(24000, off, 64), IsCommand(24000, on, 60), IsCommand(24000, on, 67),
                            IsCommand(48000, off, 60), IsCommand(48000, off, 67)));
}

struct RefusedCase {
    // Shown when a case fails, because the generated test names carry just an index.
    const char* what;
    PackSound sound;
};

class SoundPreviewRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

// Both entry points have to refuse the input, so neither the samples nor the image can be had from
// it. The dry flag differs between the two calls and makes no difference.
TEST_P(SoundPreviewRefusalTest, RefusesWithInvalidData) {
    const RefusedCase& c = GetParam();
    EXPECT_THROW(SoundPreview::render(c.sound, false), PatchError) << c.what;
    EXPECT_THROW(SoundPreview::waveData(c.sound, true), PatchError) << c.what;
}

Patch shortPatch() {
    Patch p("Short", "TEST");
    p.values.resize(139);
    return p;
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The note numbers lie one step outside the 32-bit range on either side. 2,880,000 / 1e-38 is
// beyond the greatest float, about 3.4e38. In the case beyond 64 bits the note ends at beat 0, so
// it is the start that is out of range. Test names may hold only letters, digits and underscores,
// so they are built from the index and not from the description.
INSTANTIATE_TEST_SUITE_P(
    Input, SoundPreviewRefusalTest,
    ::testing::Values(RefusedCase{"139 values", soundAt(120.0f, {}, shortPatch())},
                      RefusedCase{"bpm 0", soundAt(0.0f, {})}, RefusedCase{"bpm -120", soundAt(-120.0f, {})},
                      RefusedCase{"bpm NaN", soundAt(nan, {})}, RefusedCase{"bpm infinite", soundAt(inf, {})},
                      RefusedCase{"tiny bpm: infinite frames per beat", soundAt(1e-38f, {})},
                      RefusedCase{"note above 32 bits", soundAt(120.0f, {PreviewNote(int64_t{1} << 31, 0, 1, 1)})},
                      RefusedCase{"note below 32 bits",
                                  soundAt(120.0f, {PreviewNote(-(int64_t{1} << 31) - 1, 0, 1, 1)})},
                      RefusedCase{"beat NaN", soundAt(120.0f, {PreviewNote(60, nan, 1, 1)})},
                      RefusedCase{"duration infinite", soundAt(120.0f, {PreviewNote(60, 0, inf, 1)})},
                      RefusedCase{"frames beyond 64 bits", soundAt(120.0f, {PreviewNote(60, -1e20f, 1e20f, 1)})},
                      RefusedCase{"image beyond 32-bit sizes", soundAt(60.0f, {PreviewNote(60, 0, 22368, 1)})}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

TEST(SoundPreviewPlanTest, LongestImageIsPlanned) {
    // 48,000 frames per beat: 22,366 beats and the tail fit 32-bit sizes, 22,368 do not.
    EXPECT_EQ(SoundPreview::plan(soundAt(60.0f, {PreviewNote(60, 0, 22366, 1)})).totalFrames, 1073664000);
    // 22,368 x 48,000 + 96,000 frames of 4 bytes make 4,295,040,000 bytes, above the 32-bit limit
    // of 4,294,967,295. Two beats fewer make 4,294,656,000, which still fits.
    EXPECT_THROW(SoundPreview::plan(soundAt(60.0f, {PreviewNote(60, 0, 22368, 1)})), PatchError);
    // A note entirely before the start is placed at a negative frame, which the engine applies at once.
    EXPECT_EQ(SoundPreview::plan(soundAt(120.0f, {PreviewNote(60, -1.0f, 0.5f, 1)})).events.front().frame, -24000);
}

// The index counts samples after the 44-byte header, not frames: the left sample of frame i is at
// 2 x i and the right one at 2 x i + 1. The cast to 16 bits brings back the sign.
int16_t sampleAt(const std::vector<uint8_t>& image, std::size_t index) {
    return static_cast<int16_t>(image[44 + 2 * index] | image[45 + 2 * index] << 8);
}

// The top byte is made unsigned before its shift, because shifting a value of 128 or more by 24
// does not fit in a signed int.
uint32_t le32(const std::vector<uint8_t>& image, std::size_t at) {
    return static_cast<uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16) |
           static_cast<uint32_t>(image[at + 3]) << 24;
}

TEST(SoundPreviewWaveTest, EmptyImageIsTheHeader) {
    // The RIFF size is 36, the 44 bytes less the first 8. 80 BB 00 00 is 48,000 Hz and 00 EE 02 00
    // is 192,000 bytes per second, at 4 bytes per frame.
    const std::vector<uint8_t> expected{
        'R', 'I', 'F',  'F',  36, 0, 0,    0,    'W',  'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
        2,   0,   0x80, 0xBB, 0,  0, 0x00, 0xEE, 0x02, 0,   4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0,
    };
    EXPECT_EQ(SoundPreview::waveData(std::vector<float>{}, std::vector<float>{}), expected);
}

TEST(SoundPreviewWaveTest, OneFrameAndItsSizes) {
    const auto image = SoundPreview::waveData(std::vector<float>{0.5f}, std::vector<float>{-2.0f});
    ASSERT_EQ(image.size(), 48u);
    // Both sizes grow by the 4 bytes of one frame: 36 to 40 in the RIFF header and 0 to 4 in the
    // data chunk.
    EXPECT_EQ(le32(image, 4), 40u);
    EXPECT_EQ(le32(image, 40), 4u);
    // 0.5 x 32,767 = 16,383.5 is cut to 16,383; -2 is first limited to -1.
    EXPECT_EQ(sampleAt(image, 0), 16383);
    EXPECT_EQ(sampleAt(image, 1), -32767);
}

TEST(SoundPreviewWaveTest, SampleConversion) {
    // Values are limited to -1...1, scaled by 32,767 and cut towards zero, so even the lowest
    // input gives -32,767 and not -32,768. 3.0e-5 scales to 0.98 and becomes 0, while 3.1e-5
    // scales to 1.02 and becomes 1. NaN has to give a fixed value as well, the lowest one.
    const std::vector<std::pair<float, int16_t>> cases{
        {1.5f, 32767},      {1.0f, 32767}, {0.5f, 16383}, {-0.5f, -16383},      {-1.0f, -32767},
        {-1.0001f, -32767}, {nan, -32767}, {inf, 32767},  {-inf, -32767},       {0.0f, 0},
        {-1e-6f, 0},        {3.0e-5f, 0},  {3.1e-5f, 1},  {-0.999999f, -32766},
    };
    std::vector<float> left;
    for (const auto& [x, expected] : cases) left.push_back(x);
    // A silent right channel makes a swap or shift of the interleaved samples visible.
    const auto image = SoundPreview::waveData(left, std::vector<float>(left.size(), 0.0f));
    ASSERT_EQ(image.size(), 44 + 4 * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(sampleAt(image, 2 * i), cases[i].second) << "sample " << cases[i].first;
        EXPECT_EQ(sampleAt(image, 2 * i + 1), 0);
    }
}

TEST(SoundPreviewWaveTest, UnequalChannelsAreRefused) {
    EXPECT_THROW(SoundPreview::waveData(std::vector<float>{0.0f}, std::vector<float>{}), PatchError);
    EXPECT_THROW(SoundPreview::waveData(std::vector<float>{}, std::vector<float>{0.0f, 0.0f}), PatchError);
}

// Root mean square over begin up to but not including end. The range must not be empty, or the
// division is by zero.
double rms(const std::vector<float>& x, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// The factory preview: audible while the phrase plays, finite and bounded throughout, quiet
// at the end of the tail and exactly 0 at its last sample.
TEST(SoundPreviewRenderTest, FirstPackSoundIsAudibleAndEndsAtZero) {
    const PackSound& sound = FactorySoundPacks::all().front().sounds.front();
    const PreviewChannels audio = SoundPreview::render(sound, false);
    // The plan tells the length before anything is rendered, so the two have to agree frame for
    // frame.
    const auto total = static_cast<std::size_t>(SoundPreview::plan(sound).totalFrames);
    ASSERT_EQ(audio.left.size(), total);
    ASSERT_EQ(audio.right.size(), total);
    float peak = 0.0f;
    for (std::size_t i = 0; i < total; ++i) {
        // Tested before the peak is updated: comparisons with NaN are false, so std::max would
        // pass over it and the peak would look normal.
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i])) << "frame " << i;
        peak = std::max({peak, std::abs(audio.left[i]), std::abs(audio.right[i])});
    }
    EXPECT_GT(peak, 0.02f);
    EXPECT_LE(peak, 1.0f);
    // Leaves out the tail, whose decay would lower the average.
    const std::size_t phraseEnd = total - static_cast<std::size_t>(SoundPreview::tailFrames);
    EXPECT_GT(rms(audio.left, 0, phraseEnd), 0.005);
    EXPECT_GT(rms(audio.right, 0, phraseEnd), 0.005);
    EXPECT_EQ(audio.left.back(), 0.0f);
    EXPECT_EQ(audio.right.back(), 0.0f);

    // The same sound renders the same preview each time, so the image is that of these channels.
    EXPECT_EQ(SoundPreview::waveData(sound, false), SoundPreview::waveData(audio.left, audio.right));
}

// A sine note sounding through the end of the preview shows the fade: untouched up to the last
// 4800 frames, then scaled down linearly to exactly 0.
TEST(SoundPreviewRenderTest, LastTenthOfASecondFadesLinearly) {
    Patch patch("Held sine", "TEST");
    // One oscillator at full sustain, without drift, modulation or effects, keeps a steady level,
    // so a change in loudness near the end comes from the fade.
    patch[Parameter::osc1Wave] = 3.0f;  // sine
    patch[Parameter::osc2Level] = 0.0f;
    patch[Parameter::drift] = 0.0f;
    patch[Parameter::mod1Amount] = 0.0f;
    patch[Parameter::mod2Amount] = 0.0f;
    patch[Parameter::ampSustain] = 1.0f;
    patch[Parameter::delayMix] = 0.0f;
    patch[Parameter::roomMix] = 0.0f;
    // Struck at beat 7 with its end before the start: nothing releases it.
    const PackSound sound = soundAt(120.0f, {PreviewNote(69, 7.0f, -6.0f, 1.0f)}, patch);
    const PreviewChannels audio = SoundPreview::render(sound, true);
    // The note ends at beat 1, so the phrase keeps its minimum of four beats. The strike at frame
    // 168,000 falls in the tail and leaves 24,000 frames of sound, the last 4800 of them faded.
    ASSERT_EQ(audio.left.size(), 192000u);
    const std::size_t fadeStart = 192000 - 4800;
    // 440 Hz: one cycle is about 109 frames; windows of 4 cycles.
    const double steady = rms(audio.left, fadeStart - 2400, fadeStart);
    // The levels below are divided by this one, so it has to be clearly above silence.
    EXPECT_GT(steady, 0.02);
    // Windows start at 0, 1200, 2400 and 3600 frames into the fade. The expected gain is taken at
    // the window's centre, 218 frames in: about 0.95 for the first and 0.20 for the last.
    for (std::size_t w = 0; w + 436 <= 4800; w += 1200) {
        const double level = rms(audio.left, fadeStart + w, fadeStart + w + 436);
        const double expectedGain = 1.0 - (static_cast<double>(w) + 218.0) / 4800.0;
        EXPECT_NEAR(level / steady, expectedGain, 0.05) << "window at " << w;
    }
    EXPECT_EQ(audio.left.back(), 0.0f);
    EXPECT_EQ(audio.right.back(), 0.0f);
}

// With dry set the room and delay are silent, so the tail after a short note is far quieter.
TEST(SoundPreviewRenderTest, DryMutesTheEffects) {
    Patch patch("Wet pluck", "TEST");
    patch[Parameter::roomMix] = 0.8f;
    patch[Parameter::roomSize] = 0.9f;
    patch[Parameter::delayMix] = 0.6f;
    patch[Parameter::delayFeedback] = 0.6f;
    patch[Parameter::ampRelease] = 0.05f;
    // A quarter beat is 6000 frames, so the note has long been released when the measurement
    // starts at frame 48,000.
    const PackSound sound = soundAt(120.0f, {PreviewNote(60, 0.0f, 0.25f, 1.0f)}, patch);
    const PreviewChannels wet = SoundPreview::render(sound, false);
    const PreviewChannels dry = SoundPreview::render(sound, true);
    // Half a second after the release has ended.
    const double wetTail = rms(wet.left, 48000, 96000);
    const double dryTail = rms(dry.left, 48000, 96000);
    // Makes sure there is an effect tail to compare with; two silent renders would prove nothing
    // about dry.
    EXPECT_GT(wetTail, 1e-3);
    EXPECT_LT(dryTail, wetTail / 20.0);
    // The note itself sounds in both.
    EXPECT_GT(rms(dry.left, 0, 6000), 1e-3);
}

TEST(SoundPreviewWaveTest, WrittenPreviewReadsBackWithLibsndfile) {
    const PackSound sound = soundAt(240.0f, {PreviewNote(60, 0.0f, 1.0f, 1.0f), PreviewNote(67, 1.0f, 2.0f, 0.6f)});
    const PreviewChannels audio = SoundPreview::render(sound, false);
    const auto image = SoundPreview::waveData(audio.left, audio.right);
    const librarytests::TemporaryFile file("preview.wav");
    file.write(image);

    // libsndfile expects the format field to be 0 when it opens such a file for reading, which the
    // empty braces provide.
    SF_INFO info{};
    SNDFILE* wav = sf_open(file.path().c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Stops here on a mismatch, because the loop below indexes the samples by the length of the
    // rendered channels.
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(audio.left.size()));
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * 2);
    // This call counts frames, not samples, hence the buffer of two shorts per frame.
    EXPECT_EQ(sf_readf_short(wav, samples.data(), info.frames), info.frames);
    sf_close(wav);
    for (std::size_t i = 0; i < audio.left.size(); ++i) {
        // Compared with the image and not with the floats, so this checks the file's layout apart
        // from the sample conversion.
        ASSERT_EQ(samples[2 * i], sampleAt(image, 2 * i));
        ASSERT_EQ(samples[2 * i + 1], sampleAt(image, 2 * i + 1));
    }
    // A file of zeros would pass the comparison above, so some sample has to be clearly audible.
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 1000);
}

}  // namespace
}  // namespace nolve
