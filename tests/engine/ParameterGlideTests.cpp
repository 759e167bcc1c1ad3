// The render loop steps only the parameters that may still move, and the voice lanes make their
// frame again only when a parameter it reads may have changed. A performance full of parameter
// changes (a whole patch sent at once as the audio unit does, ramps, glides down to zero, a zero
// of either sign, discrete changes, a preset change and a state restore, glides through silence)
// must give the same current values in every block and the same output, bit for bit, as stepping
// every parameter in every frame and making the frame at every change, and as a fingerprint taken
// before either shortcut. When a change is meant to alter the sound, run with
// NOLVE_PRINT_FINGERPRINTS=1 and put the printed value in.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

constexpr float rate = 48000.0f;

int64_t frameAt(double seconds) { return static_cast<int64_t>(std::llround(seconds * rate)); }

struct Timeline {
    std::vector<RenderCommand> commands;

    void set(double seconds, P p, float value) { commands.push_back(parameter(frameAt(seconds), p, value)); }
    // Every parameter at once, as the audio unit sends a new patch or a restored state.
    void patch(double seconds, const Patch& patch) {
        for (Parameter p : Parameter::allCases()) set(seconds, p, patch[p]);
    }
    void chord(double seconds, int first, int count, bool down) {
        for (int i = 0; i < count; ++i) {
            const int note = first + 4 * i;
            commands.push_back(down ? noteOn(frameAt(seconds), note, 0.7f + 0.02f * static_cast<float>(i))
                                    : noteOff(frameAt(seconds), note));
        }
    }
};

Timeline performance() {
    const std::vector<Patch>& presets = FactoryPresets::all();
    Timeline t;
    // A glide down to zero in silence: the effects rest once it has come to rest.
    t.set(0.0, P::osc1Pan, 0.5f);
    t.set(0.02, P::osc1Pan, 0.0f);
    t.patch(1.0, presets.at(150));
    t.chord(1.0, 48, 8, true);
    // Pans away from the centre and back to zeros of either sign, one mid-glide.
    t.set(1.05, P::osc1Pan, 0.7f);
    t.set(1.05, P::osc2Pan, -0.5f);
    t.set(1.06, P::osc3Pan, 0.3f);
    t.set(1.2, P::osc1Pan, 0.0f);
    t.set(1.2, P::osc2Pan, -0.0f);
    t.set(1.21, P::osc3Pan, -0.0f);
    t.set(1.21, P::filterEnvelope, 0.0f);
    // A ramp in steps of a few frames, one value sent twice, and one of a step in every frame.
    for (int i = 0; i < 400; ++i) t.set(1.1 + 37.0 * i / rate, P::cutoff, 200.0f + 9.5f * static_cast<float>(i));
    t.set(1.5, P::cutoff, 4000.0f);
    t.set(1.5, P::cutoff, 4000.0f);
    for (int i = 0; i < 300; ++i) t.set(1.3 + i / rate, P::osc1Level, 0.2f + 0.002f * static_cast<float>(i));
    // Discrete changes: a waveform, the unison, a route from LFO 1 to the pan, the filter model.
    t.set(1.4, P::osc1Wave, 2.0f);
    t.set(1.45, P::unisonCount, 3.0f);
    t.set(1.45, P::unisonDetune, 12.0f);
    t.set(1.5, P::mod1Source, 1.0f);
    t.set(1.5, P::mod1Destination, 4.0f);
    t.set(1.5, P::mod1Amount, 0.4f);
    t.set(1.7, P::filterType, 2.0f);
    t.set(1.8, P::mod1Amount, 0.0f);
    // Another preset, a delay raised and dropped back before it arrives, then the Init patch restored.
    t.patch(2.2, presets.at(121));
    t.set(2.25, P::delayMix, 0.5f);
    t.set(2.3, P::delayMix, 0.0f);
    t.chord(2.6, 50, 4, true);
    t.patch(3.0, Patch("Init · a new beginning", "INIT"));
    // Glides that go on while nothing sounds and the effects may rest, then sound again.
    t.set(3.0, P::roomMix, 0.0f);
    t.set(3.0, P::delayMix, 0.0f);
    t.set(3.0, P::chorusMix, 0.0f);
    t.set(3.0, P::ampRelease, 0.01f);
    t.chord(3.4, 48, 8, false);
    t.chord(3.4, 50, 4, false);
    t.set(3.9, P::roomSize, 0.2f);
    t.set(3.9, P::delayTime, 0.3f);
    t.set(3.95, P::osc1Pan, -0.8f);
    t.set(4.0, P::osc1Pan, 0.0f);
    t.chord(4.3, 55, 3, true);
    std::stable_sort(t.commands.begin(), t.commands.end(),
                     [](const RenderCommand& a, const RenderCommand& b) { return a.frame < b.frame; });
    return t;
}

struct Played {
    std::vector<float> out;                                    // both channels, block by block
    std::vector<std::array<float, Parameter::count>> values;  // the current values after each block
};

Played play(const Timeline& timeline, EngineRig& rig) {
    static constexpr int64_t blockSizes[] = {256, 1, 97, 512, 33, 1024, 7, 128};
    const int64_t total = frameAt(4.6);
    Played played;
    std::size_t next = 0;
    for (int64_t start = 0, block = 0; start < total; ++block) {
        const int64_t frames = std::min(blockSizes[block % 8], total - start);
        std::vector<RenderCommand> events;
        for (; next < timeline.commands.size() && timeline.commands[next].frame < start + frames; ++next) {
            RenderCommand c = timeline.commands[next];
            c.frame -= start;
            events.push_back(c);
        }
        rig.render(frames, events);
        played.out.insert(played.out.end(), rig.left.begin(), rig.left.end());
        played.out.insert(played.out.end(), rig.right.begin(), rig.right.end());
        played.values.push_back(Access::currentValues(rig.sp()));
        start += frames;
    }
    return played;
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

std::size_t differingSamples(const std::vector<float>& out, const std::vector<float>& reference, std::size_t& first) {
    std::size_t differing = 0;
    first = out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (sameBits(out[i], reference[i])) continue;
        if (differing++ == 0) first = i;
    }
    return differing;
}

TEST(ParameterGlide, MovingParametersAloneGiveTheSameValuesAndSamples) {
    const Timeline timeline = performance();
    EngineRig moving(rate);
    EngineRig full(rate);
    Access::fullGlide(full.sp()) = true;
    Access::frameVersions(full.sp()) = false;
    const Played out = play(timeline, moving);
    const Played reference = play(timeline, full);

    ASSERT_EQ(out.values.size(), reference.values.size());
    for (std::size_t block = 0; block < out.values.size(); ++block) {
        for (std::size_t i = 0; i < out.values[block].size(); ++i) {
            ASSERT_TRUE(sameBits(out.values[block][i], reference.values[block][i]))
                << "parameter " << i << " after block " << block << ": " << out.values[block][i] << " against "
                << reference.values[block][i];
        }
    }
    ASSERT_EQ(out.out.size(), reference.out.size());
    std::size_t first = 0;
    EXPECT_EQ(differingSamples(out.out, reference.out, first), 0u) << "first at output value " << first;
    // The glides come to rest at the same frames, so the same silences rest.
    EXPECT_EQ(Access::restedFrames(moving.sp()), Access::restedFrames(full.sp()));
    EXPECT_GT(Access::restedFrames(moving.sp()), 0u);

    uint64_t fingerprint = 0xcbf29ce484222325ull;
    for (const float sample : out.out) {
        uint32_t bits = std::bit_cast<uint32_t>(sample);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            fingerprint ^= bits & 0xffu;
            fingerprint *= 0x100000001b3ull;
        }
    }
    if (std::getenv("NOLVE_PRINT_FINGERPRINTS") != nullptr) {
        std::cout << "ParameterGlide 0x" << std::hex << fingerprint << std::dec << "\n";
    } else {
        EXPECT_EQ(fingerprint, 0x457e992480f96daaull) << "the sound changed";
    }
}

// Each continuous parameter in turn glides away from its Init value while a chord and the
// arpeggiator's gated notes play in the lanes and nothing else moves: a value the lanes' frame
// reads but that does not make a new frame leaves the frame behind its glide, and the samples
// differ.
TEST(ParameterGlide, LanesFrameFollowsEveryGlideItReads) {
    constexpr int64_t block = 256;
    constexpr int64_t blocks = 24;
    for (Parameter p : Parameter::allCases()) {
        if (p.isDiscrete()) continue;
        SCOPED_TRACE(std::string(p.name()));
        const ParameterRange range = p.range();
        EngineRig shortcut(rate);
        EngineRig reference(rate);
        Access::frameVersions(reference.sp()) = false;
        std::vector<float> out;
        std::vector<float> expected;
        for (int64_t b = 0; b < blocks; ++b) {
            std::vector<RenderCommand> events;
            if (b == 0) {
                events.push_back(parameter(0, P::unisonCount, 2.0f));
                for (P wave : {P::osc1Wave, P::osc2Wave, P::osc3Wave}) events.push_back(parameter(0, wave, 1.0f));
                for (int note : {48, 55}) events.push_back(noteOn(0, note));
            }
            if (b == 2) {
                events.push_back(parameter(0, P::division, 2.0f));
                events.push_back(parameter(0, P::arpOn, 1.0f));
            }
            if (b == 4) events.push_back(parameter(0, p, p.normalise(range.lower + 0.37f * (range.upper - range.lower))));
            if (b == 6) {
                for (int note : {60, 67}) events.push_back(noteOn(0, note));  // their envelopes start in the glide
            }
            shortcut.render(block, events);
            reference.render(block, events);
            out.insert(out.end(), shortcut.left.begin(), shortcut.left.end());
            expected.insert(expected.end(), reference.left.begin(), reference.left.end());
        }
        std::size_t first = 0;
        EXPECT_EQ(differingSamples(out, expected, first), 0u) << "first at frame " << first;
        EXPECT_GT(Access::laneSamples(shortcut.sp()), 0u);
    }
}

}  // namespace
}  // namespace nolve
