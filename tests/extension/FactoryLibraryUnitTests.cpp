// The whole factory library through the audio unit, as a host plays it: every preset with a chord
// and with its own sequence, at three rates and three block sizes, and its state saved and
// restored into a new unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;

// Long enough for slow attacks to sound; the small block sizes, which cost a render call per frame
// or so, are compared over the first part.
constexpr double audibleSeconds = 0.5;
constexpr double comparedSeconds = 0.12;
constexpr double rates[] = {44100.0, 48000.0, 96000.0};

enum class Playing { chord, ownSequence };

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// `seconds` of a unit set to `preset` at `rate`, rendered in blocks of `block` frames (the last one
// shorter).
Stereo play(std::int64_t preset, double rate, std::uint32_t block, Playing playing, double seconds) {
    auto unit = makeUnit();
    EXPECT_FALSE(unit->stereoBus()->setFormat(AudioFormat::standard(rate, 2)));
    EXPECT_TRUE(unit->setMaximumFramesToRender(block));
    unit->setCurrentPreset(AudioUnitPreset{preset, ""});
    if (playing == Playing::ownSequence)
        unit->parameterTree()->parameterWithAddress(Parameter::sequencerOn)->setValue(1.0f);
    EXPECT_FALSE(unit->allocateRenderResources());

    const auto total = static_cast<std::uint32_t>(seconds * rate);
    Stereo out;
    out.left.reserve(total);
    out.right.reserve(total);
    for (std::uint32_t position = 0; position < total; position += block) {
        const std::uint32_t frames = std::min(block, total - position);
        Events events;
        if (playing == Playing::chord && position == 0) {
            for (std::uint8_t note : {48, 55, 60, 64}) events.midi(0, 0x90, note, 110);
        }
        StereoBuffers buffers(frames);
        const AudioUnitStatus status = render(*unit, frames, buffers.list(), events.head(), timeAt(position));
        EXPECT_EQ(status, audio_unit_status::noError);
        if (status != audio_unit_status::noError) break;
        out.left.insert(out.left.end(), buffers.leftOut(), buffers.leftOut() + frames);
        out.right.insert(out.right.end(), buffers.rightOut(), buffers.rightOut() + frames);
    }
    return out;
}

// The first frame at which `part` differs bitwise from the start of `whole`; part's size if none.
std::size_t firstDifference(const std::vector<float>& part, const std::vector<float>& whole) {
    for (std::size_t k = 0; k < part.size(); ++k) {
        if (k >= whole.size() || std::bit_cast<std::uint32_t>(part[k]) != std::bit_cast<std::uint32_t>(whole[k]))
            return k;
    }
    return part.size();
}

class FactoryLibraryUnit : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(FactoryLibraryUnit, PlaysFiniteBoundedAudibleAndTheSameInEveryBlockSize) {
    const std::int64_t preset = GetParam();
    for (const Playing playing : {Playing::chord, Playing::ownSequence}) {
        for (const double rate : rates) {
            SCOPED_TRACE((playing == Playing::chord ? "chord at " : "own sequence at ") + std::to_string(rate));
            const Stereo reference = play(preset, rate, 4096, playing, audibleSeconds);
            float peak = 0.0f;
            for (const std::vector<float>* channel : {&reference.left, &reference.right}) {
                for (float v : *channel) {
                    ASSERT_TRUE(std::isfinite(v));
                    peak = std::max(peak, std::abs(v));
                }
            }
            EXPECT_LE(peak, 1.0f);
            // A sequence of slow pads is still swelling after half a second.
            EXPECT_GT(peak, playing == Playing::chord ? 1e-3f : 1e-4f);
            for (const std::uint32_t block : {1u, 37u}) {
                const Stereo other = play(preset, rate, block, playing, comparedSeconds);
                ASSERT_EQ(other.left.size(), static_cast<std::size_t>(comparedSeconds * rate));
                EXPECT_EQ(firstDifference(other.left, reference.left), other.left.size()) << "blocks of " << block;
                EXPECT_EQ(firstDifference(other.right, reference.right), other.right.size()) << "blocks of " << block;
            }
        }
    }
}

// A preset's state saved and restored into a new unit gives the same control block, except that a
// saved sound never starts its sequencer.
TEST_P(FactoryLibraryUnit, StateRestoresTheSameControlBlock) {
    auto source = makeUnit();
    source->setCurrentPreset(AudioUnitPreset{GetParam(), ""});
    auto copy = makeUnit();
    copy->setFullState(source->fullState());
    std::vector<std::uint32_t> expected = slotBits(*source);
    expected[static_cast<std::size_t>(Parameter::sequencerOn)] = std::bit_cast<std::uint32_t>(0.0f);
    EXPECT_EQ(slotBits(*copy), expected);
    EXPECT_FALSE(copy->currentPreset().has_value());
}

std::vector<std::int64_t> everyPreset() {
    std::vector<std::int64_t> numbers(FactoryPresets::all().size());
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<std::int64_t>(i);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(Preset, FactoryLibraryUnit, ::testing::ValuesIn(everyPreset()));

}  // namespace
}  // namespace nolve
