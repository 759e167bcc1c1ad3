#pragma once
// The stereo effects on the voice sum: ensemble, then chorus, a ping-pong delay and a room.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/DelayLine.hpp"
#include "SynthCore/dsp/Phase.hpp"
#include "SynthCore/dsp/Reverb.hpp"
#include "SynthCore/dsp/StereoFrame.hpp"

namespace nolve {

// Two 12 ms delays swung up to 6 ms by one sine in quadrature between the sides.
// Its per-sample step is part of StereoEffects::process.
struct Chorus {
    std::vector<float> bufferL;
    std::vector<float> bufferR;
    std::size_t writeIndex = 0;
    float phase = 0.0f;  // cycles, 0 to below 1
    float sampleRate;
    // Writes in a row that stored +0 in both buffers; from their length on, they hold only +0.
    int64_t quietRun;
    // The phase step and the bits of the rate it belongs to (a function of those bits alone).
    uint32_t stepRate = 0xffffffffu;
    float step;

    explicit Chorus(float sampleRate);

    // Adds the chorus to the running frame; the dry signal is always kept.
    void process(float& left, float& right, float mix, float rate, float depth) noexcept;

    bool atRest() const noexcept { return quietRun >= static_cast<int64_t>(bufferL.size()); }
    // The phase's step at this rate: at most one cycle (negative or NaN rates stand still).
    float phaseStep(float rate) const noexcept;
};

// Four slowly moving taps around 13 ms and 21 ms that widen the voice sum before the effects.
// The buffers only hold the input (nothing recirculates), so they need no flushing.
struct StereoEnsemble {
    std::vector<float> left;
    std::vector<float> right;
    std::size_t index = 0;
    float phase = 0.0f;  // cycles of the 0.31 Hz sine
    float sampleRate;
    int64_t quietRun;  // frames in a row that stored +0 on both sides

    explicit StereoEnsemble(float sampleRate);

    // One frame of the ensemble. With ensembleMix 0 (or NaN) the frame passes unchanged and
    // the state stands still.
    StereoFrame process(float inLeft, float inRight, float ensembleMix) noexcept;

    // While the buffers hold only +0 and +0 comes in, a frame gives +0 at any mix and only the
    // phase and the index move: rest takes `frames` such frames, each phase step through
    // restFrame (which the caller runs once per frame, next to its own), the rest at once.
    bool atRest() const noexcept { return quietRun >= static_cast<int64_t>(left.size()); }
    float phaseStep() const noexcept { return 0.31f / sampleRate; }
    void restFrame(float step) noexcept { advancePhase(phase, step); }
    void rest(int64_t frames) noexcept;
};

// Chorus, delay and reverb in series, all running every sample even when their mix is 0, so
// raising a mix brings in a tail that is already there. Made once per processor; never reset.
// Real-time: process allocates nothing and touches only buffers sized here.
class StereoEffects {
public:
    Chorus chorus;
    // The delay lines hold tanh of what went in; the newest pendingDelay values of each are
    // still waiting for theirs, which is worked out for a run of them at once before anything
    // reads them (settleDelay gives every value its tanh now).
    std::vector<float> delayL;
    std::vector<float> delayR;
    std::size_t writeIndex = 0;
    int pendingDelay = 0;
    float delaySamples;  // the current, gliding delay time
    Reverb room;
    float sampleRate;

    explicit StereoEffects(float sampleRate);

    // Once per output sample. delayTime is in seconds (0.04...1.5), the mixes 0...1,
    // delayFeedback 0...0.85, roomSize 0...1, chorusRate in Hz and chorusDepth 0...1.
    StereoFrame process(float left, float right, float delayMix, float delayTime, float delayFeedback, float roomMix,
                        float roomSize, float chorusMix, float chorusRate, float chorusDepth) noexcept;

    void settleDelay() noexcept;

    static constexpr int delayRun = 64;  // values whose tanh is worked out together

    // Frames in a row that wrote +0 into both delay lines; from their length on, they hold only +0.
    int64_t delayQuietRun;

    // Whether every buffer and state holds only +0: then +0 in gives +0 out, at any finite
    // settings, and the frames move only the phases, indices and the gliding delay time. `now`
    // counts samples, for the room's scans.
    bool atRest(int64_t now) noexcept {
        return chorus.atRest() && delayQuietRun >= static_cast<int64_t>(delayL.size()) && room.atRest(now);
    }
    // Frames at rest: restFrame once per frame (inline, to run beside the caller's own steps), then
    // rest for the indices and the room, once for the frames together. A stretch keeps its settings.
    struct Rest {
        float chorusStep;
        float delayTarget;   // delayTime in samples, before the hold to the buffer
        bool delayGliding;   // the delay time still moves
        bool readsWaiting;   // the taps may reach the values waiting for their tanh
    };
    Rest beginRest(float delayTime, float chorusRate) const noexcept;
    void restFrame(Rest& rest) noexcept {
        advancePhase(chorus.phase, rest.chorusStep);
        if (rest.delayGliding) {
            const float before = delaySamples;
            glideDelay(rest.delayTarget);
            rest.delayGliding = delaySamples != before;  // from here on every step gives the same
        }
        // What settleDelay does to the count; the waiting values are +0, whose tanh is +0. When the
        // taps cannot reach them, the count only runs round, which rest does at once.
        if (!rest.readsWaiting) return;
        if (pendingDelay > 0 && waitingMayBeRead()) pendingDelay = 0;
        if (++pendingDelay == delayRun) pendingDelay = 0;
    }
    void rest(const Rest& rest, int64_t frames, float roomSize) noexcept;

private:
    void glideDelay(float targetSamples) noexcept {
        // The delay time glides toward its target, so tempo or time changes bend the pitch of
        // the repeats instead of jumping. A target beyond the buffer is held at its end; a NaN
        // target leaves the time where it is.
        const float target =
            clampOr(targetSamples, 1.0f, static_cast<float>(delayL.size() - 1), delaySamples);
        delaySamples += (target - delaySamples) * 3e-5f;
    }
    // The taps read at least delaySamples - 1 values back; the waiting ones are the newest.
    bool waitingMayBeRead() const noexcept { return !(delaySamples > static_cast<float>(pendingDelay) + 2.0f); }
};

}  // namespace nolve
