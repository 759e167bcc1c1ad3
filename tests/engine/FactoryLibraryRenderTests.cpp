// Every factory preset, loaded the way the host sends a patch, plays notes and its own steps
// with finite output inside the output stage's bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace nolve {
namespace {

constexpr float rate = 48000.0f;
constexpr int64_t block = 512;

RenderCommand at(int64_t frame, CommandKind kind, int32_t index, float a = 0.0f) {
    return RenderCommand{frame, static_cast<int32_t>(kind), index, a, 0.0f, 0.0f, 0.0f};
}

void push(SynthProcessor& processor, CommandKind kind, int32_t index, float a = 0.0f, float b = 0.0f, float c = 0.0f,
          float d = 0.0f) {
    ASSERT_TRUE(
        synth_bridge_push(processor.bridge(), SynthCommand::init(static_cast<int32_t>(kind), index, a, b, c, d)));
}

// The patch's values and steps through the ring, as the audio unit sends a changed block.
void load(SynthProcessor& processor, const Patch& patch) {
    for (Parameter p : Parameter::allCases()) push(processor, CommandKind::setParameter, p.rawValue(), patch[p]);
    for (int32_t i = 0; i < 16; ++i) {
        const SequenceStep& s = patch.steps[static_cast<std::size_t>(i)];
        push(processor, CommandKind::setSequenceStep, i, static_cast<float>(s.note), s.velocity, s.gate,
             s.enabled ? 1.0f : 0.0f);
        push(processor, CommandKind::setSequenceStepTiming, i, s.probability, static_cast<float>(s.ratchets), s.delay);
        const float flags = static_cast<float>((s.tie ? 1 : 0) + (s.slide ? 2 : 0) + (s.accent ? 4 : 0));
        push(processor, CommandKind::setSequenceStepArticulation, i, flags, s.cutoffLock);
    }
}

TEST(FactoryLibrary, EveryPresetPlaysFiniteBoundedSound) {
    const std::vector<Patch>& presets = FactoryPresets::all();
    ASSERT_GE(presets.size(), 80u);
    std::vector<float> left(block), right(block);
    for (std::size_t n = 0; n < presets.size(); ++n) {
        const Patch& patch = presets[n];
        SCOPED_TRACE(std::to_string(n) + " " + patch.name);
        auto processor = SynthProcessor::create(rate, patch.importedWavetable);
        ASSERT_NE(processor, nullptr);
        load(*processor, patch);

        // A chord held for 0.4 s and released, then the patch's own steps for 0.6 s.
        float peak = 0.0f;
        bool finite = true;
        const int64_t blocks = static_cast<int64_t>(rate) / block;  // about one second
        for (int64_t b = 0; b < blocks; ++b) {
            std::vector<RenderCommand> events;
            if (b == 0) {
                for (int note : {48, 55, 60}) events.push_back(at(0, CommandKind::noteOn, note, 0.9f));
            }
            if (b == 37) {
                for (int note : {48, 55, 60}) events.push_back(at(0, CommandKind::noteOff, note));
                events.push_back(at(1, CommandKind::setParameter, Parameter::sequencerOn, 1.0f));
            }
            processor->render(left.data(), right.data(), block, 0, events);
            for (int64_t k = 0; k < block; ++k) {
                finite = finite && std::isfinite(left[k]) && std::isfinite(right[k]);
                peak = std::max({peak, std::fabs(left[k]), std::fabs(right[k])});
            }
        }
        EXPECT_TRUE(finite);
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 1e-3f);  // it sounds
    }
}

}  // namespace
}  // namespace nolve
