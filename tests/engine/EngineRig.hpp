#pragma once
// Test access to a processor's private state, and a small rig that pushes commands and renders.

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace nolve {

struct SynthProcessorTestAccess {
    // The voice's own state: a voice resident in the lanes is handed back first.
    static Voice& voice(SynthProcessor& s, int i) {
        s.voiceLanes_.evictAll(s.voices_);
        return s.voices_.at(static_cast<std::size_t>(i));
    }
    // false: every voice plays through its own code, the reference of the lane kernel.
    static bool& laneVoices(SynthProcessor& s) { return s.laneVoices_; }
    // false: every frame runs the effects in full, the reference of the frames at rest.
    static bool& restingEffects(SynthProcessor& s) { return s.restingEffects_; }
    static uint64_t restedFrames(const SynthProcessor& s) { return s.restedFrames_; }
    static uint64_t laneSamples(const SynthProcessor& s) { return s.voiceLanes_.laneSamples(); }
    static int residentVoices(const SynthProcessor& s) { return s.voiceLanes_.residentCount(); }
    static float current(const SynthProcessor& s, Parameter p) { return s.value(p); }
    static float target(const SynthProcessor& s, Parameter p) { return s.targetValue(p); }
    static const std::array<float, Parameter::count>& glideRates(const SynthProcessor& s) { return s.glideRate_; }
    static float smoothing(const SynthProcessor& s) { return s.smoothing_; }
    static const std::array<float, Parameter::count>& currentValues(const SynthProcessor& s) { return s.p_; }
    // true: every glide step takes every parameter, the reference of stepping the moving ones.
    static bool& fullGlide(SynthProcessor& s) { return s.fullGlide_; }
    // false: the voice lanes' frame is made again at every parameter version (the reference).
    static bool& frameVersions(SynthProcessor& s) { return s.frameVersions_; }
    static bool held(const SynthProcessor& s, int key) { return s.held_.at(static_cast<std::size_t>(key)); }
    static bool down(const SynthProcessor& s, int key) { return s.down_.at(static_cast<std::size_t>(key)); }
    static float notePressure(const SynthProcessor& s, int key) {
        return s.notePressure_.at(static_cast<std::size_t>(key));
    }
    static int64_t queuedCount(const SynthProcessor& s) { return s.queuedCount_; }
    static float lastPitch(const SynthProcessor& s) { return s.lastPitch_; }
    static uint64_t age(const SynthProcessor& s) { return s.age_; }
    static double& clockRemaining(SynthProcessor& s) { return s.clockRemaining_; }
    static int64_t& arpIndex(SynthProcessor& s) { return s.arpIndex_; }
    static int64_t& stepIndex(SynthProcessor& s) { return s.stepIndex_; }
    static bool pedal(const SynthProcessor& s) { return s.pedal_; }
    static float wheel(const SynthProcessor& s) { return s.wheel_; }
    static float bend(const SynthProcessor& s) { return s.bend_; }
    static float& dcOutputLeft(SynthProcessor& s) { return s.dcL_; }
    static const SequenceStep& step(const SynthProcessor& s, int i) { return s.steps_.at(static_cast<std::size_t>(i)); }
    static const ArpStep& arpStep(const SynthProcessor& s, int i) {
        return s.arpSteps_.at(static_cast<std::size_t>(i));
    }
    static int64_t arpLength(const SynthProcessor& s) { return s.arpLength_; }
};

using Access = SynthProcessorTestAccess;

// Every instruction-set target that the run-time dispatch can choose on this processor.
inline std::vector<int64_t> everyTarget() { return hwy::SupportedAndGeneratedTargets(); }

// Makes the dispatch choose `target` while in scope (0: back to the best one).
struct TargetScope {
    explicit TargetScope(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    ~TargetScope() { hwy::SetSupportedTargetsForTest(0); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
};

inline RenderCommand event(int64_t frame, CommandKind kind, int32_t index = 0, float a = 0.0f, float b = 0.0f,
                           float c = 0.0f, float d = 0.0f) {
    return RenderCommand{frame, static_cast<int32_t>(kind), index, a, b, c, d};
}

inline RenderCommand noteOn(int64_t frame, int note, float velocity = 0.8f) {
    return event(frame, CommandKind::noteOn, note, velocity);
}
inline RenderCommand noteOff(int64_t frame, int note) { return event(frame, CommandKind::noteOff, note); }
inline RenderCommand parameter(int64_t frame, Parameter p, float value) {
    return event(frame, CommandKind::setParameter, p.rawValue(), value);
}

// One processor at 48 kHz with its output buffers.
struct EngineRig {
    explicit EngineRig(float sampleRate = 48000.0f) : processor(SynthProcessor::create(sampleRate)) {
        if (!processor) ADD_FAILURE() << "processor not created";
    }

    SynthProcessor& sp() { return *processor; }
    Voice& voice(int i) { return Access::voice(*processor, i); }

    bool push(CommandKind kind, int32_t index = 0, float a = 0.0f, float b = 0.0f, float c = 0.0f, float d = 0.0f,
              uint64_t time = 0) {
        SynthCommand command = SynthCommand::init(static_cast<int32_t>(kind), index, a, b, c, d);
        command.time = time;
        return synth_bridge_push(processor->bridge(), command);
    }
    bool set(Parameter p, float value) { return push(CommandKind::setParameter, p.rawValue(), value); }

    // Renders `frames` frames into left/right (resized to fit).
    void render(int64_t frames, const std::vector<RenderCommand>& events = {}, uint64_t now = 0) {
        const std::size_t size = frames > 0 ? static_cast<std::size_t>(frames) : 0;
        left.assign(size, 0.0f);
        right.assign(size, 0.0f);
        processor->render(left.data(), right.data(), frames, now, events);
    }

    // Applies pushed commands and events without letting time pass beyond one frame.
    void step(const std::vector<RenderCommand>& events = {}) { render(1, events); }

    int activeVoices() {
        int n = 0;
        for (int i = 0; i < SynthProcessor::voiceCount; ++i) n += voice(i).active ? 1 : 0;
        return n;
    }

    std::unique_ptr<SynthProcessor> processor;
    std::vector<float> left;
    std::vector<float> right;
};

}  // namespace nolve
