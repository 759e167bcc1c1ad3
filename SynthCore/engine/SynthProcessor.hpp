#pragma once
// The synthesis engine: turns commands into stereo audio one frame at a time, owning the voices,
// the clocks and step state, the global modulators, the effects and the output stage.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/dsp/LFO.hpp"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/StereoEffects.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/engine/Voice.hpp"
#include "SynthCore/engine/VoiceLanes.hpp"
#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve {

// Threading: create, installWavetable and destruction run on one non-real-time thread;
// render runs on the render thread. The two share only the bridge (command ring and bank
// handle). installWavetable must not overlap destruction, and destruction must not overlap
// a render call.
class SynthProcessor {
public:
    static constexpr int voiceCount = 24;
    static constexpr int queueCapacity = 1024;  // ring commands that may wait for their frame
    static constexpr int popsPerRender = 512;   // ring commands taken per render call
    static constexpr float minimumSampleRate = nolve::minimumSampleRate;
    static constexpr float maximumSampleRate = nolve::maximumSampleRate;

    // Makes a processor with the Init patch, the first factory arpeggio pattern, every key up
    // and the voices idle. Returns null, and makes nothing, when the sample rate is outside
    // 8000...384000 (or NaN) or when the real-time bridge cannot be allocated. The imported
    // wavetable, when present and valid, becomes table 4 of the wavetable bank.
    static std::unique_ptr<SynthProcessor> create(float sampleRate,
                                                  const std::optional<Wavetable>& importedWavetable = std::nullopt);

    ~SynthProcessor();
    SynthProcessor(const SynthProcessor&) = delete;
    SynthProcessor& operator=(const SynthProcessor&) = delete;

    // The command ring that producers push into, the telemetry and the published bank.
    synth_bridge* bridge() const noexcept { return bridge_.get(); }
    float sampleRate() const noexcept { return sampleRate_; }

    // Writes frames 0...frames-1 of left and right (a count of 0 or less writes nothing).
    // Ring commands popped at the start are applied at their due frames (frame 0 unless
    // they carry a host time inside this call's window, `now` being this call's host time,
    // 0 = none); events, sorted by frame, are applied at their frames, and those at `frames`
    // or later are dropped. Telemetry of the call is in the bridge on return.
    // Real-time: allocates nothing, takes no lock, makes no system call, throws nothing.
    void render(float* left, float* right, int64_t frames, uint64_t now,
                std::span<const RenderCommand> events) noexcept;

    // Builds a bank with the factory tables and the given import (an absent or invalid one
    // leaves the factory tables only) on the calling thread and offers it to the render thread,
    // which takes it at its next call. A bank replaced before any render call took it is freed
    // here at once, and so is the bank the render thread held before it took a newer one: at
    // most two banks are kept, whether or not render calls come.
    void installWavetable(const std::optional<Wavetable>& wavetable);
    // Banks still held: the one last offered and the one the render thread may be reading.
    std::size_t retainedWavetableBanks() const noexcept {
        return (offeredBank_ != nullptr ? 1u : 0u) + (takenBank_ != nullptr ? 1u : 0u);
    }

private:
    struct BridgeDeleter {
        void operator()(synth_bridge* bridge) const noexcept { synth_bridge_destroy(bridge); }
    };
    using BridgeHandle = std::unique_ptr<synth_bridge, BridgeDeleter>;

    SynthProcessor(float sampleRate, BridgeHandle bridge, const std::optional<Wavetable>& importedWavetable);

    struct EffectSends {
        float delayMix;
        float delayTime;  // seconds
        float delayFeedback;
        float roomMix;
    };
    // What the frame loop takes from the parameters and the beat alone.
    struct BeatValues {
        EffectSends sends;
        std::array<float, 2> lfoSteps;
        float duckStep;
    };

    float value(Parameter parameter) const noexcept { return p_[static_cast<std::size_t>(parameter.rawValue())]; }
    float targetValue(Parameter parameter) const noexcept {
        return target_[static_cast<std::size_t>(parameter.rawValue())];
    }
    int polyphonyLimit() const noexcept;
    bool anyKeyHeld() const noexcept;
    int64_t dueFrame(const SynthCommand& command, uint64_t windowStart, uint64_t elapsed,
                     int64_t frames) const noexcept;
    void smoothParameters() noexcept;
    void markMoving(std::size_t slot) noexcept {
        if (listed_[slot]) return;
        listed_[slot] = true;
        moving_[static_cast<std::size_t>(movingCount_++)] = static_cast<uint8_t>(slot);
    }
    // Whether nothing sounds and the effects and DC blocker hold only +0, at settings under which
    // zeros in give zeros out; the DC blocker, the cheapest to fail while something sounds, first.
    bool dcBlockerAtRest() const noexcept {
        return (std::bit_cast<uint32_t>(dcInputL_) | std::bit_cast<uint32_t>(dcInputR_) |
                std::bit_cast<uint32_t>(dcL_) | std::bit_cast<uint32_t>(dcR_)) == 0;
    }
    bool effectsCanRest() noexcept;
    // Rests frames first...until-1 or up to a frame whose musical time may start a note; frame
    // `first` has had its musical time, the later ones get theirs here. Returns the frame after
    // the last rested one.
    int64_t restFrames(int64_t first, int64_t until, float beat, bool keysHeld) noexcept;
    // The output of a frame at rest.
    float restingOutput() const noexcept;
    // The values for this beat, worked out again only when the parameters or the beat changed.
    const BeatValues& beatValues(float beat) noexcept {
        if (parameterVersion_ != beatValuesVersion_ || std::bit_cast<uint32_t>(beat) != beatValuesBeat_) {
            updateBeatValues(beat);
        }
        return beatValues_;
    }
    void updateBeatValues(float beat) noexcept;
    StereoFrame renderVoices(const WavetableBank& bank, float lfo1, float lfo2) noexcept;
    VoiceInputs voiceInputs(const WavetableBank& bank, float lfo1, float lfo2) const noexcept;
    static StereoFrame finiteSum(StereoFrame sum) noexcept;
    // Whether the internal clock and the motion lane move on in a frame.
    bool clockRuns(bool keysHeld) const noexcept;
    bool motionRuns() const noexcept;
    void renderFrames(float* left, float* right, int64_t frames, uint64_t windowStart, uint64_t elapsed,
                      std::span<const RenderCommand> events, const WavetableBank& bank, float& peakL,
                      float& peakR) noexcept;

    // Commands and keys.
    void apply(const SynthCommand& command) noexcept;
    void setParameter(int32_t index, float newValue) noexcept;
    void pressKey(int note, float velocity) noexcept;
    void changePedal(bool down) noexcept;
    void allNotesOff() noexcept;
    void polyPressure(int note, float pressure) noexcept;
    // Returns the voice the note went to, so callers can give it more of the note.
    Voice& startNote(int64_t note, NoteOrigin origin, int64_t gate, float velocity) noexcept;
    void releaseKey(int note) noexcept;
    void releaseVoices(int note) noexcept;
    void retriggerLastHeldKey() noexcept;
    std::optional<int> lastHeldKey() const noexcept;
    bool hasKeyboardVoicePlaying(int note) const noexcept;
    void resetSyncedLFOPhases() noexcept;
    void dropLatchedKeys() noexcept;

    // Musical time, the global modulators and the processing of the sum, in the order the frame
    // loop runs them.
    // One clock step; no duration means the internal clock (its own length, swing, and
    // clockRemaining extended), a duration comes from the external clock.
    void clockStep(std::optional<double> duration) noexcept;
    void sequencerStep(double duration) noexcept;
    void arpeggiatorStep(double duration) noexcept;
    void clockPulse() noexcept;
    void transportStart() noexcept;
    void transportStop() noexcept;
    void advanceMotionLane() noexcept;
    void stepMotionLane() noexcept;
    void firePendingSequencerNotes() noexcept;
    // Frames of one step of a division (0 eighths, 1 sixteenths, 2 thirty-seconds) at the tempo.
    double internalStepLength(float division) const noexcept;
    float beatLength() const noexcept;
    // Moves both LFOs on one sample; their scaled values, or 0 and 0 when `read` is false.
    std::array<float, 2> stepLFOs(float beatSeconds, bool read = true) noexcept;
    std::array<float, 2> stepLFOsBy(const std::array<float, 2>& steps, bool read) noexcept;
    // Each LFO's phase step in a sample.
    std::array<float, 2> lfoSteps(float beatSeconds) const noexcept;
    EffectSends applyEffectSends(float beatSeconds) const noexcept;
    StereoFrame processEnsemble(StereoFrame in) noexcept;
    StereoFrame processEffects(StereoFrame in, const EffectSends& sends) noexcept;
    float duckGain(float beatSeconds) noexcept;
    float duckGainBy(float step) noexcept;  // the gain, then the phase moved on by `step`
    float duckStep(float beatSeconds) const noexcept;  // the duck's phase step in a sample

    friend struct SynthProcessorTestAccess;
    friend struct SynthProcessorFeatureAccess;

    BridgeHandle bridge_;
    float sampleRate_;
    std::array<float, Parameter::count> p_{};       // current values; continuous ones glided
    std::array<float, Parameter::count> target_{};  // last commanded values
    // Glide coefficient of each parameter: the smoothing coefficient for the continuous
    // ones, 0 for the discrete ones (whose value never differs from their target).
    std::array<float, Parameter::count> glideRate_{};
    bool gliding_ = false;           // some continuous parameter has not yet come to rest
    // The parameters that may still move, each listed once. The step is a function of value,
    // target and rate alone, so a value it left unchanged is a fixed point until its target is
    // set again: only the listed ones are stepped, and a parameter leaves the list at a step that
    // leaves it unchanged. Every parameter starts listed, as the first step takes them all.
    static_assert(Parameter::count <= 256, "a listed parameter's index is one byte");
    std::array<uint8_t, Parameter::count> moving_{};
    std::array<bool, Parameter::count> listed_{};
    int movingCount_ = 0;
    bool fullGlide_ = false;         // true: every step takes all parameters (the reference)
    uint64_t discreteVersion_ = 1;   // changes with every command to a discrete parameter
    uint64_t parameterVersion_ = 1;  // changes whenever any current value may have changed
    // Changes with every command and whenever a value the voice lanes' frame reads may have
    // changed; readByFrame_ says which those are.
    uint64_t frameVersion_ = 1;
    std::array<bool, Parameter::count> readByFrame_{};
    bool frameVersions_ = true;  // false: it changes with every parameter version (the reference)
    // The beat's values, and the parameter version and beat (its bits) they were worked out for.
    BeatValues beatValues_{};
    uint64_t beatValuesVersion_ = 0;
    uint32_t beatValuesBeat_ = 0;
    std::array<Voice, voiceCount> voices_;
    // Owned by the installing thread: the bank last offered (perhaps taken since) and the one the
    // render thread took before it. renderBank_ is the render thread's own: the bank it took last.
    std::unique_ptr<WavetableBank> offeredBank_;
    std::unique_ptr<WavetableBank> takenBank_;
    const WavetableBank* renderBank_ = nullptr;
    StereoEffects effects_;
    StereoEnsemble ensemble_;
    float duckPhase_ = 0.0f;
    LFO lfo1_;
    LFO lfo2_;
    std::array<SequenceStep, 16> steps_{};
    std::array<ArpStep, 16> arpSteps_{};
    int64_t arpLength_ = 16;
    std::array<bool, 128> held_{};
    std::array<bool, 128> down_{};
    std::array<float, 128> noteVelocity_{};
    std::array<float, 128> notePressure_{};
    std::array<uint64_t, 128> inputOrder_{};
    uint64_t inputSerial_ = 0;
    bool pedal_ = false;
    float wheel_ = 0.0f;
    float pressure_ = 0.0f;
    float bend_ = 0.0f;
    uint64_t age_ = 0;
    float lastPitch_ = 60.0f;
    int64_t stepIndex_ = -1;
    int64_t arpIndex_ = 0;
    int64_t tickCount_ = 0;
    double clockRemaining_ = 0.0;
    int64_t clockPulseCount_ = 0;
    int64_t motionIndex_ = -1;
    double motionRemaining_ = 0.0;
    float motionSignal_ = 0.0f;
    int64_t sampleCounter_ = 0;
    int64_t lastClockSample_ = -1;
    double samplesPerClockPulse_ = 0.0;
    NoiseGenerator noise_{};
    NoiseGenerator sequenceNoise_{};
    int64_t sequenceRepeats_ = 0;
    int64_t sequenceCountdown_ = 0;
    int64_t sequenceSpacing_ = 0;
    int64_t sequenceGate_ = 0;
    int64_t sequenceNote_ = 48;
    float sequenceVelocity_ = 0.8f;
    bool sequenceTiePending_ = false;
    bool sequenceLegato_ = false;
    bool sequenceSlide_ = false;
    bool sequenceAccent_ = false;
    float sequenceCutoffLock_ = 0.0f;
    float dcInputL_ = 0.0f, dcInputR_ = 0.0f;
    float dcL_ = 0.0f, dcR_ = 0.0f;
    float smoothing_;
    FilterLaneBatch filterLanes_;  // the filter work of one frame
    VoiceLanes voiceLanes_;        // the voices whose sound path runs in vector lanes
    bool laneVoices_ = true;       // false: every voice plays through its own code (the reference)
    bool wideVoices_ = false;      // the voices' own code runs its AVX2 compile; set per render call
    bool restingEffects_ = true;   // false: every frame runs the effects in full (the reference)
    uint64_t restedFrames_ = 0;    // frames rested so far
    std::array<SynthCommand, queueCapacity> queued_{};
    int64_t queuedCount_ = 0;
    uint64_t windowStart_ = 0;
};

}  // namespace nolve
