// While nothing sounds and the effects hold nothing but zeros, the render loop rests them: it
// only moves on the clocks, phases and smoothing. These performances go from silence to sound,
// through tails that ring out to exact zeros, to sound again, with the effects, LFOs, duck,
// sequencer, arpeggiator and motion lane running; the output must be the same, bit for bit, as
// with every frame run in full, and as a fingerprint taken before the effects could rest. When a
// change is meant to alter the sound, run with NOLVE_PRINT_FINGERPRINTS=1 and put the printed
// values in.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "SynthCore/model/Parameter.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

// An event at a time in seconds (its frame is worked out at the performance's rate).
struct Cue {
    double seconds;
    RenderCommand command;
};

struct Performance {
    std::string name;
    float sampleRate;
    double seconds;
    std::vector<Cue> cues;
    uint64_t fingerprint;  // of every output sample's bits, both channels
    double restedAtLeast;  // the share of the frames that rest
};

Cue set(double seconds, P p, float value) { return {seconds, parameter(0, p, value)}; }
Cue press(double seconds, int note, float velocity = 0.8f) { return {seconds, noteOn(0, note, velocity)}; }
Cue lift(double seconds, int note) { return {seconds, noteOff(0, note)}; }
Cue command(double seconds, CommandKind kind, int32_t index = 0, float a = 0.0f, float b = 0.0f, float c = 0.0f,
            float d = 0.0f) {
    return {seconds, event(0, kind, index, a, b, c, d)};
}

// A sequence of 16 steps with only the given ones enabled.
std::vector<Cue> sparseSequence(double at, const std::vector<int>& enabled) {
    std::vector<Cue> cues;
    for (int i = 0; i < 16; ++i) {
        const bool plays = std::find(enabled.begin(), enabled.end(), i) != enabled.end();
        cues.push_back(command(at, CommandKind::setSequenceStep, i, static_cast<float>(i % 5), 0.9f, 0.3f,
                               plays ? 1.0f : 0.0f));
    }
    return cues;
}

std::vector<Cue> operator+(std::vector<Cue> a, const std::vector<Cue>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Performance>& performances() {
    static const std::vector<Performance> all{
        // Delay with feedback, room, chorus, ensemble and duck ring out after a note; changes while
        // they rest (a room size and a delay time that glide, the ensemble off and on, the tempo),
        // then a chord rings into them again.
        {"EffectTails",
         8000.0f,
         30.0,
         {set(0, P::delayMix, 0.6f),    set(0, P::delayFeedback, 0.4f), set(0, P::delayTime, 0.15f),
          set(0, P::roomMix, 0.7f),     set(0, P::roomSize, 0.6f),      set(0, P::chorusMix, 0.5f),
          set(0, P::chorusRate, 0.7f),  set(0, P::chorusDepth, 0.6f),   set(0, P::ensembleMix, 0.6f),
          set(0, P::duckDepth, 0.6f),   set(0, P::ampRelease, 0.05f),   set(0, P::bpm, 93.0f),
          press(0.5, 60),               lift(0.8, 60),                  set(20.0, P::roomSize, 0.9f),
          set(21.0, P::ensembleMix, 0), set(21.5, P::ensembleMix, 0.4f), set(22.0, P::delayTime, 0.4f),
          set(22.5, P::bpm, 130.0f),    press(23.0, 64),                press(23.1, 67, 0.5f),
          lift(23.15, 67),              lift(23.2, 64)},
         0x282908080ec0514cull, 0.1},
        // A room and then a delay ring on with their mix at 0 and are heard once it is raised: the
        // effects must not rest while they ring unheard.
        {"HiddenTails",
         24000.0f,
         14.0,
         {set(0, P::roomMix, 0),           set(0, P::roomSize, 1),          set(0, P::delayMix, 0),
          set(0, P::delayFeedback, 0),     set(0, P::ampRelease, 0.02f),    press(0.2, 60),
          lift(0.3, 60),                   set(4.0, P::roomMix, 0.8f),      set(6.0, P::roomSize, 0),
          set(6.0, P::delayFeedback, 0.8f), press(6.2, 67),                 lift(6.3, 67),
          set(10.0, P::delayMix, 0.7f)},
         0xad19f769da0a18d1ull,
         0.0},
        // Both LFOs (one synced, one free sample-and-hold), the motion lane and the duck run through
        // the silences and are heard in the notes after them.
        {"Modulation",
         24000.0f,
         16.0,
         {set(0, P::lfo1Sync, 1),          set(0, P::lfo1Division, 3),       set(0, P::lfo1Depth, 1),
          set(0, P::lfo2Shape, 3),         set(0, P::lfo2Rate, 3.3f),        set(0, P::lfo2Depth, 1),
          set(0, P::mod1Source, 1),        set(0, P::mod1Destination, 0),    set(0, P::mod1Amount, 0.5f),
          set(0, P::mod2Source, 2),        set(0, P::mod2Destination, 1),    set(0, P::mod2Amount, 0.6f),
          set(0, P::mod3Source, 8),        set(0, P::mod3Destination, 4),    set(0, P::mod3Amount, 0.8f),
          set(0, P::motionOn, 1),          set(0, P::motionDivision, 1),     set(0, P::motionStep2, 0.7f),
          set(0, P::motionStep5, -0.9f),   set(0, P::motionStep11, 0.4f),    set(0, P::duckDepth, 0.8f),
          set(0, P::bpm, 111.0f),          set(0, P::ampRelease, 0.05f),     set(0, P::roomSize, 0),
          set(0, P::delayMix, 0),          set(0, P::delayFeedback, 0),      press(0.2, 60),
          lift(0.5, 60),                   press(4.37, 67),                  lift(4.6, 67),
          set(6.0, P::lfo2Rate, 0.9f),     press(9.01, 55),                  lift(9.3, 55),
          set(11.0, P::lfo1Division, 5),   press(13.5, 72),                  lift(13.7, 72)},
         0x682715c2f071d489ull, 0.1},
        // A sparse sequence (a ratcheted, delayed step and one that plays by chance) with swing, then
        // the arpeggiator playing one step of eight of its pattern over a held key.
        {"SequencerAndArpeggiator",
         24000.0f,
         20.0,
         std::vector<Cue>{set(0, P::bpm, 50.0f),        set(0, P::division, 0),
                          set(0, P::sequenceLength, 16), set(0, P::swing, 0.2f),
                          set(0, P::ampRelease, 0.03f),  set(0, P::roomSize, 0),
                          set(0, P::delayMix, 0),        set(0, P::delayFeedback, 0),
                          set(0, P::motionOn, 1),        set(0, P::motionStep3, 0.5f),
                          set(0, P::mod1Source, 8),      set(0, P::mod1Destination, 1),
                          set(0, P::mod1Amount, 0.7f),   set(0, P::lfo1Sync, 1),
                          set(0, P::duckDepth, 0.5f),    command(0, CommandKind::setSequenceStepTiming, 9, 1.0f, 3.0f, 0.4f),
                          command(0, CommandKind::setSequenceStepTiming, 5, 0.5f, 1.0f, 0.0f)} +
             sparseSequence(0, {0, 5, 9}) +
             std::vector<Cue>{set(0.1, P::sequencerOn, 1), set(10.0, P::sequencerOn, 0), set(10.0, P::arpOn, 1),
                              set(10.0, P::arpMode, 4), command(10.0, CommandKind::setArpLength, 0, 8.0f)} +
             std::vector<Cue>{command(10.0, CommandKind::setArpStepEnabled, 1), command(10.0, CommandKind::setArpStepEnabled, 2),
                              command(10.0, CommandKind::setArpStepEnabled, 3), command(10.0, CommandKind::setArpStepEnabled, 4),
                              command(10.0, CommandKind::setArpStepEnabled, 5), command(10.0, CommandKind::setArpStepEnabled, 6),
                              command(10.0, CommandKind::setArpStepEnabled, 7), press(10.2, 60)},
         0xae68897d675da835ull, 0.1},
        // The external clock: every pulse is a command, the beat comes from their spacing, and the
        // tempo changes half way.
        {"ExternalClock", 24000.0f, 12.0, {}, 0xbc8e6fe09c835d7full, 0.1},
        // The Init patch at 48 kHz, as the idle benchmark plays it.
        {"InitAt48kHz",
         48000.0f,
         2.0,
         {press(1.0, 60), lift(1.05, 60)},
         0xbf6b485c777f4f78ull, 0.1},
    };
    return all;
}

// The external clock's performance: pulses at 24 a beat, 60 and then 80 beats a minute.
std::vector<Cue> cuesOf(const Performance& performance) {
    if (performance.name != "ExternalClock") return performance.cues;
    std::vector<Cue> cues = std::vector<Cue>{set(0, P::clockSource, 1), set(0, P::division, 0), set(0, P::ampRelease, 0.03f),
                                             set(0, P::roomSize, 0), set(0, P::delayMix, 0),
                                             set(0, P::delayFeedback, 0), set(0, P::lfo1Sync, 1),
                                             set(0, P::mod1Source, 1), set(0, P::mod1Destination, 0),
                                             set(0, P::mod1Amount, 0.4f), set(0, P::duckDepth, 0.7f),
                                             set(0, P::motionOn, 1), set(0, P::motionStep4, 0.6f),
                                             command(0, CommandKind::transportStart)} +
                            sparseSequence(0, {2, 11}) + std::vector<Cue>{set(0.05, P::sequencerOn, 1)};
    for (double t = 0.1; t < performance.seconds; t += t < 6.0 ? 1.0 / 24.0 : 0.75 / 24.0) {
        cues.push_back(command(t, CommandKind::clockPulse));
    }
    return cues;
}

void addToFingerprint(uint64_t& hash, const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t bits = std::bit_cast<uint32_t>(samples[i]);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            hash ^= bits & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
}

// Renders a performance in blocks of changing sizes; returns both channels, left then right
// block by block.
std::vector<float> play(const Performance& performance, EngineRig& rig) {
    std::vector<RenderCommand> timeline;
    for (const Cue& cue : cuesOf(performance)) {
        RenderCommand c = cue.command;
        c.frame = static_cast<int64_t>(std::llround(cue.seconds * performance.sampleRate));
        timeline.push_back(c);
    }
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const RenderCommand& a, const RenderCommand& b) { return a.frame < b.frame; });
    static constexpr int64_t blockSizes[] = {256, 1, 97, 512, 33, 1024, 7, 128};
    const auto total = static_cast<int64_t>(std::llround(performance.seconds * performance.sampleRate));
    std::vector<float> out;
    out.reserve(2 * static_cast<std::size_t>(total));
    std::size_t next = 0;
    for (int64_t start = 0, block = 0; start < total; ++block) {
        const int64_t frames = std::min(blockSizes[block % 8], total - start);
        std::vector<RenderCommand> events;
        for (; next < timeline.size() && timeline[next].frame < start + frames; ++next) {
            RenderCommand c = timeline[next];
            c.frame -= start;
            events.push_back(c);
        }
        rig.render(frames, events);
        out.insert(out.end(), rig.left.begin(), rig.left.end());
        out.insert(out.end(), rig.right.begin(), rig.right.end());
        start += frames;
    }
    return out;
}

void PrintTo(const Performance& performance, std::ostream* out) { *out << performance.name; }

class RestingEffects : public testing::TestWithParam<Performance> {};

TEST_P(RestingEffects, SameSamplesAsEveryFrameInFull) {
    const Performance& performance = GetParam();
    EngineRig resting(performance.sampleRate);
    EngineRig full(performance.sampleRate);
    Access::restingEffects(full.sp()) = false;
    const std::vector<float> out = play(performance, resting);
    const std::vector<float> reference = play(performance, full);

    ASSERT_EQ(out.size(), reference.size());
    std::size_t differing = 0;
    std::size_t first = out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::bit_cast<uint32_t>(out[i]) == std::bit_cast<uint32_t>(reference[i])) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at output value " << first;

    // The silences are rested, at least in part; the reference never rests.
    const auto frames = static_cast<double>(out.size() / 2);
    EXPECT_GE(static_cast<double>(Access::restedFrames(resting.sp())), performance.restedAtLeast * frames);
    EXPECT_EQ(Access::restedFrames(full.sp()), 0u);

    uint64_t fingerprint = 0xcbf29ce484222325ull;
    addToFingerprint(fingerprint, reference.data(), reference.size());
    if (std::getenv("NOLVE_PRINT_FINGERPRINTS") != nullptr) {
        std::cout << performance.name << " 0x" << std::hex << fingerprint << std::dec << "\n";
    } else {
        EXPECT_EQ(fingerprint, performance.fingerprint) << "the sound changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Performances, RestingEffects, testing::ValuesIn(performances()),
                         [](const testing::TestParamInfo<Performance>& test) { return test.param.name; });

}  // namespace
}  // namespace nolve
