#pragma once
// The stereo effects on the voice sum: ensemble, then chorus, a ping-pong delay and a room.

#include <cstddef>
#include <vector>

#include "SynthCore/dsp/DelayLine.hpp"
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

    explicit Chorus(float sampleRate);

    // Adds the chorus to the running frame; the dry signal is always kept.
    void process(float& left, float& right, float mix, float rate, float depth) noexcept;
};

// Four slowly moving taps around 13 ms and 21 ms that widen the voice sum before the effects.
// The buffers only hold the input (nothing recirculates), so they need no flushing.
struct StereoEnsemble {
    std::vector<float> left;
    std::vector<float> right;
    std::size_t index = 0;
    float phase = 0.0f;  // cycles of the 0.31 Hz sine
    float sampleRate;

    explicit StereoEnsemble(float sampleRate);

    // One frame of the ensemble. With ensembleMix 0 (or NaN) the frame passes unchanged and
    // the state stands still; the render loop calls this every frame either way.
    StereoFrame process(float inLeft, float inRight, float ensembleMix) noexcept;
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
};

}  // namespace nolve
