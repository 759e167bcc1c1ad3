#pragma once
// Test access to the processor's clock, step, modulator and effect state, and a timeline that
// renders one frame at a time and logs every note start, retune and release with its frame.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/EngineRig.hpp"

namespace nolve {

struct Sends {
    float delayMix;
    float delayTime;
    float delayFeedback;
    float roomMix;
};

struct SynthProcessorFeatureAccess {
    // Applies a set-parameter command, then puts the current value on its target at once, so
    // that a continuous parameter such as bpm holds exactly the value given.
    static void setNow(SynthProcessor& s, Parameter p, float v) {
        s.apply(SynthCommand::init(static_cast<int32_t>(CommandKind::setParameter), p.rawValue(), v));
        const auto i = static_cast<std::size_t>(p.rawValue());
        s.p_[i] = s.target_[i];
    }
    static int64_t& stepIndex(SynthProcessor& s) { return s.stepIndex_; }
    static int64_t& tickCount(SynthProcessor& s) { return s.tickCount_; }
    static int64_t& arpIndex(SynthProcessor& s) { return s.arpIndex_; }
    static double& clockRemaining(SynthProcessor& s) { return s.clockRemaining_; }
    static int64_t& clockPulseCount(SynthProcessor& s) { return s.clockPulseCount_; }
    static int64_t& lastClockSample(SynthProcessor& s) { return s.lastClockSample_; }
    static double& samplesPerClockPulse(SynthProcessor& s) { return s.samplesPerClockPulse_; }
    static int64_t& motionIndex(SynthProcessor& s) { return s.motionIndex_; }
    static double& motionRemaining(SynthProcessor& s) { return s.motionRemaining_; }
    static float& motionSignal(SynthProcessor& s) { return s.motionSignal_; }
    static int64_t& sequenceRepeats(SynthProcessor& s) { return s.sequenceRepeats_; }
    static bool& sequenceTiePending(SynthProcessor& s) { return s.sequenceTiePending_; }
    static NoiseGenerator& sequenceNoise(SynthProcessor& s) { return s.sequenceNoise_; }
    static NoiseGenerator& arpNoise(SynthProcessor& s) { return s.noise_; }
    static float& duckPhase(SynthProcessor& s) { return s.duckPhase_; }
    static LFO& lfo1(SynthProcessor& s) { return s.lfo1_; }
    static LFO& lfo2(SynthProcessor& s) { return s.lfo2_; }
    static int64_t sampleCounter(const SynthProcessor& s) { return s.sampleCounter_; }
    static float dcInputLeft(const SynthProcessor& s) { return s.dcInputL_; }
    static float dcInputRight(const SynthProcessor& s) { return s.dcInputR_; }
    static StereoEffects& effects(SynthProcessor& s) { return s.effects_; }

    static float beatLength(const SynthProcessor& s) { return s.beatLength(); }
    static std::array<float, 2> stepLFOs(SynthProcessor& s, float beatSeconds) { return s.stepLFOs(beatSeconds); }
    static Sends sends(const SynthProcessor& s, float beatSeconds) {
        const SynthProcessor::EffectSends e = s.applyEffectSends(beatSeconds);
        return {e.delayMix, e.delayTime, e.delayFeedback, e.roomMix};
    }
    static float duckGain(SynthProcessor& s, float beatSeconds) { return s.duckGain(beatSeconds); }
};

using Feature = SynthProcessorFeatureAccess;

inline RenderCommand sequenceStep(int step, float note, float velocity, float gate, bool enabled) {
    return event(0, CommandKind::setSequenceStep, step, note, velocity, gate, enabled ? 1.0f : 0.0f);
}
inline RenderCommand stepTiming(int step, float probability, float ratchets, float delay) {
    return event(0, CommandKind::setSequenceStepTiming, step, probability, ratchets, delay);
}
// flags: 1 tie, 2 slide, 4 accent.
inline RenderCommand articulation(int step, int flags, float cutoffLock = 0.0f) {
    return event(0, CommandKind::setSequenceStepArticulation, step, static_cast<float>(flags), cutoffLock);
}
inline RenderCommand clockPulse(int64_t frame = 0) { return event(frame, CommandKind::clockPulse); }

// What a frame did to the voices.
struct NoteStart {
    int64_t frame;
    int voice;
    int note;
    NoteOrigin origin;
    float velocity;
    int64_t gate;  // the gate the note was started with (the voice counts it down on this frame)
    bool accent;
    float cutoffLock;
};
struct NoteRetune {
    int64_t frame;
    int voice;
    int note;
    float pitch;  // right after the retune's first control block
    float glide;
};
struct NoteRelease {
    int64_t frame;  // the frame in whose sample the voice was released
    int voice;
};

// A processor rendered one frame at a time, logging what happens to the voices.
class Timeline {
public:
    explicit Timeline(float sampleRate = 48000.0f) : rig(sampleRate) { remember(); }

    SynthProcessor& sp() { return rig.sp(); }
    Voice& voice(int i) { return rig.voice(i); }
    void setNow(Parameter p, float v) { Feature::setNow(sp(), p, v); }

    // Renders `frames` frames; the events go to the first of them (their frame offsets are
    // ignored). Returns the frame number of the first.
    int64_t run(int64_t frames, const std::vector<RenderCommand>& events = {}) {
        const int64_t first = now;
        for (int64_t k = 0; k < frames; ++k) {
            rig.render(1, k == 0 ? events : std::vector<RenderCommand>{});
            left.push_back(rig.left[0]);
            observe();
            ++now;
        }
        return first;
    }
    // Applies events in a frame of their own.
    void apply(const std::vector<RenderCommand>& events) { run(1, events); }

    std::vector<int64_t> startFrames() const {
        std::vector<int64_t> out;
        for (const NoteStart& s : starts) out.push_back(s.frame);
        return out;
    }
    std::vector<int> startNotes() const {
        std::vector<int> out;
        for (const NoteStart& s : starts) out.push_back(s.note);
        return out;
    }

    EngineRig rig;
    int64_t now = 0;
    std::vector<NoteStart> starts;
    std::vector<NoteRetune> retunes;
    std::vector<NoteRelease> releases;
    std::vector<float> left;  // every rendered left sample

private:
    struct Seen {
        uint64_t age;
        int note;
        bool released;
    };

    void remember() {
        for (int i = 0; i < SynthProcessor::voiceCount; ++i) {
            const Voice& v = rig.voice(i);
            seen[static_cast<std::size_t>(i)] = {v.age, v.note, v.released};
        }
    }

    void observe() {
        for (int i = 0; i < SynthProcessor::voiceCount; ++i) {
            const Voice& v = rig.voice(i);
            const Seen before = seen[static_cast<std::size_t>(i)];
            const bool started = v.age != before.age;
            if (started) {
                // The voice has counted its gate down once in this frame already.
                const int64_t gate = v.gateRemaining < 0 ? -1 : v.gateRemaining + 1;
                starts.push_back(
                    {now, i, v.note, v.origin, v.velocity, v.released ? 1 : gate, v.stepAccent, v.stepCutoff});
            } else if (v.active && v.note != before.note) {
                retunes.push_back({now, i, v.note, v.pitch, v.sequenceGlide});
            }
            // (Releasing an idle voice, as a lower polyphony does, only marks it.)
            if (v.released && (started || (!before.released && v.active))) releases.push_back({now, i});
        }
        remember();
    }

    std::array<Seen, SynthProcessor::voiceCount> seen{};
};

}  // namespace nolve
