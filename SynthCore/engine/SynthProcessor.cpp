#include "SynthCore/engine/SynthProcessor.hpp"

#include "SynthCore/dsp/MathLanes.hpp"
#include "SynthCore/dsp/Phase.hpp"
#include "SynthCore/dsp/Tanh.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Denormals.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/model/DelayTiming.hpp"
#include "SynthCore/model/HostControlLayout.hpp"
#include "SynthCore/model/LFOTiming.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/SequencePitch.hpp"

namespace nolve {

// The voice pool renders the processor's voices whole, with room for all their filters.
static_assert(SynthProcessor::voiceCount == poolVoiceCount);
namespace {

using P = Parameter;

constexpr int64_t never = std::numeric_limits<int64_t>::max();

inline bool on(float v) noexcept { return v > 0.5f; }

template <std::size_t... I>
std::array<Voice, sizeof...(I)> makeVoices(float sampleRate, std::index_sequence<I...>) noexcept {
    return {Voice(static_cast<int>(I), sampleRate)...};
}

inline SynthCommand commandOf(const RenderCommand& event) noexcept {
    return SynthCommand{event.kind, event.index, event.a, event.b, event.c, event.d, 0};
}

// Steps per beat of a division value (division, motionDivision): eighths, sixteenths or
// thirty-seconds; and the external clock pulses (24 a beat) per step.
inline int64_t stepsPerBeatOf(float division) noexcept {
    if (division < 0.5f) return 2;
    return division < 1.5f ? 4 : 8;
}
inline int64_t pulsesPerStepOf(float division) noexcept { return 24 / stepsPerBeatOf(division); }

constexpr float slideSeconds = 0.075f;  // glide time of a sequencer slide

// One step of a global LFO (its rate over the sample rate). A new random value is drawn at
// every wrap, whatever the shape, so switching to sample-and-hold finds one.
inline void advanceLFO(LFO& lfo, float step) noexcept {
    if (advancePhase(lfo.phase, step)) lfo.random = lfo.noise.next();
}

inline float lfoValue(const LFO& lfo, int shape) noexcept {
    const float phase = lfo.phase;
    switch (shape) {
    case 1: return 1.0f - 4.0f * std::fabs(phase - 0.5f);  // triangle, -1 at 0 and +1 at 0.5
    case 2: return phase < 0.5f ? 1.0f : -1.0f;            // square
    case 3: return lfo.random;                             // sample and hold
    default: return std::sin(twoPiSixDigits * phase);      // sine, and any unknown shape
    }
}

}  // namespace

std::unique_ptr<SynthProcessor> SynthProcessor::create(float sampleRate,
                                                       const std::optional<Wavetable>& importedWavetable) {
    if (!isSupportedSampleRate(sampleRate)) return nullptr;
    // The factory tables are built, and the vector exp2, exp and tan checked, here on the
    // creating thread, so the render thread never does either.
    WavetableBank::prepareFactoryTables();
    prepareMathLanes();
    BridgeHandle bridge(synth_bridge_create());
    if (bridge == nullptr) return nullptr;
    return std::unique_ptr<SynthProcessor>(new SynthProcessor(sampleRate, std::move(bridge), importedWavetable));
}

SynthProcessor::SynthProcessor(float sampleRate, BridgeHandle bridge, const std::optional<Wavetable>& importedWavetable)
    : bridge_(std::move(bridge)),
      sampleRate_(sampleRate),
      voices_(makeVoices(sampleRate, std::make_index_sequence<voiceCount>{})),
      effects_(sampleRate),
      ensemble_(sampleRate),
      smoothing_(1.0f - std::exp(-1.0f / (sampleRate * 0.008f))) {
    offeredBank_ = std::make_unique<WavetableBank>(importedWavetable);
    synth_bridge_offer_bank(bridge_.get(), offeredBank_.get());

    const Patch init("Init · a new beginning", "INIT");
    for (std::size_t i = 0; i < p_.size(); ++i) {
        p_[i] = init.values.at(i);
        target_[i] = init.values.at(i);
        const Parameter parameter(static_cast<Parameter::Case>(i));
        glideRate_[i] = parameter.isDiscrete() ? 0.0f : smoothing_;
        markMoving(i);
        readByFrame_[i] = VoiceLanes::readByFrame(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < steps_.size(); ++i) steps_[i] = init.steps.at(i);
    const ArpPattern& firstPattern = FactoryArps::first();
    for (std::size_t i = 0; i < arpSteps_.size(); ++i) arpSteps_[i] = firstPattern.steps.at(i);
    arpSteps_[0].noteIndex = 0;

    noteVelocity_.fill(0.8f);
    lfo2_.noise.state = 0x98765432u;
}

SynthProcessor::~SynthProcessor() = default;

void SynthProcessor::installWavetable(const std::optional<Wavetable>& wavetable) {
    // Built whole before it is offered.
    auto made = std::make_unique<WavetableBank>(wavetable);
    if (void* untaken = synth_bridge_offer_bank(bridge_.get(), made.get())) {
        // No render call took the last offer, so none can read it: it goes now.
        NOLVE_CHECK(untaken == offeredBank_.get(), "the bridge offered a bank this processor did not make");
    } else {
        // The render thread took the last offer, and with that stopped reading the bank before.
        takenBank_ = std::move(offeredBank_);
    }
    offeredBank_ = std::move(made);
}

// ---------------------------------------------------------------------------------------
// Render call

void SynthProcessor::render(float* left, float* right, int64_t frames, uint64_t now,
                            std::span<const RenderCommand> events) noexcept {
    const ScopedDenormalsOff denormalsOff;
    // A newly offered bank replaces the one held; taking it tells the installer the old one is free.
    if (void* offered = synth_bridge_take_bank(bridge_.get())) {
        renderBank_ = static_cast<const WavetableBank*>(offered);
    }
    const WavetableBank* bank = renderBank_;

    for (int pops = 0; pops < popsPerRender && queuedCount_ < queueCapacity; ++pops) {
        if (!synth_bridge_pop(bridge_.get(), &queued_[static_cast<std::size_t>(queuedCount_)])) break;
        ++queuedCount_;
    }

    // The host-time window from the previous call to this one places timed commands.
    const uint64_t windowStart = windowStart_;
    const uint64_t elapsed = (windowStart_ != 0 && now > windowStart_) ? now - windowStart_ : 0;
    if (now != 0) windowStart_ = now;

    float peakL = 0.0f;
    float peakR = 0.0f;
    wideVoices_ = filterLanesWide();
    if (frames > 0 && left != nullptr && right != nullptr && bank != nullptr) {
        renderFrames(left, right, frames, windowStart, elapsed, events, *bank, peakL, peakR);
    }

    // Resident voices stay in the lanes between calls: whatever reads or changes a voice outside
    // render evicts it first (commands do), and `active` is kept up to date.
    int32_t activeVoices = 0;
    for (const Voice& voice : voices_) activeVoices += voice.active ? 1 : 0;
    const int32_t step = on(value(P::sequencerOn)) ? static_cast<int32_t>(clampInt<int64_t>(stepIndex_, -1, 15)) : -1;
    synth_telemetry_write(bridge_.get(), step, activeVoices, peakL, peakR);
}

int64_t SynthProcessor::dueFrame(const SynthCommand& command, uint64_t windowStart, uint64_t elapsed,
                                 int64_t frames) const noexcept {
    if (command.time == 0 || elapsed == 0 || command.time <= windowStart) return 0;
    const uint64_t offset = command.time - windowStart;
    if (offset / 64 > elapsed || (offset / 64 == elapsed && offset % 64 != 0)) return 0;  // beyond 64 windows
    const double position = static_cast<double>(offset) / static_cast<double>(elapsed) * static_cast<double>(frames);
    return truncToInt<int64_t>(position);
}

void SynthProcessor::renderFrames(float* left, float* right, int64_t frames, uint64_t windowStart, uint64_t elapsed,
                                  std::span<const RenderCommand> events, const WavetableBank& bank, float& peakL,
                                  float& peakR) noexcept {
    // The output stage's tanh runs over a run of frames at once; the frames are written in order.
    constexpr int outputChunk = 64;
    alignas(64) float pendingL[outputChunk];
    alignas(64) float pendingR[outputChunk];
    int pending = 0;
    int64_t written = 0;
    const auto writeOut = [&]() noexcept {
        if (pending == 0) return;
        tanhInPlace(pendingL, static_cast<std::size_t>(pending));
        tanhInPlace(pendingR, static_cast<std::size_t>(pending));
        for (int i = 0; i < pending; ++i, ++written) {
            const float outL = std::isfinite(pendingL[i]) ? pendingL[i] : 0.0f;
            const float outR = std::isfinite(pendingR[i]) ? pendingR[i] : 0.0f;
            left[written] = outL;
            right[written] = outR;
            peakL = std::max(peakL, std::fabs(outL));
            peakR = std::max(peakR, std::fabs(outR));
        }
        pending = 0;
    };

    // The effects of a run of frames wait until the voices of the run have played, so that one
    // frame's filters overlap the next frame's oscillators instead of waiting behind the effects
    // of their own output. They run, in order, before anything they read may change: a command,
    // a gliding parameter, or the test for rest.
    struct Waiting {
        StereoFrame dry;
        EffectSends sends;
        float duckStep;
    };
    std::array<Waiting, outputChunk> waiting;
    int waitingCount = 0;
    const auto runEffects = [&]() noexcept {
        for (int i = 0; i < waitingCount; ++i) {
            const Waiting& w = waiting[static_cast<std::size_t>(i)];
            StereoFrame dry = w.dry;
            if (value(P::ensembleMix) > 0.0f) dry = processEnsemble(dry);
            StereoFrame wet = processEffects(dry, w.sends);
            const float duck = duckGainBy(w.duckStep);
            wet.left *= duck;
            wet.right *= duck;

            // DC blocker; a runaway state starts again from rest.
            float yL = wet.left - dcInputL_ + 0.995f * dcL_;
            float yR = wet.right - dcInputR_ + 0.995f * dcR_;
            dcInputL_ = wet.left;
            dcInputR_ = wet.right;
            dcL_ = yL;
            dcR_ = yR;
            if (!std::isfinite(yL)) yL = dcInputL_ = dcL_ = 0.0f;
            if (!std::isfinite(yR)) yR = dcInputR_ = dcR_ = 0.0f;

            const float master = value(P::master);
            pendingL[pending] = master * yL;
            pendingR[pending] = master * yR;
            ++sampleCounter_;
            if (++pending == outputChunk) writeOut();
        }
        waitingCount = 0;
    };

    bool keysHeld = anyKeyHeld();
    int64_t applied = 0;
    int64_t headDue = queuedCount_ > 0 ? dueFrame(queued_[0], windowStart, elapsed, frames) : never;
    std::size_t nextEvent = 0;
    const std::size_t eventCount = events.size();

    for (int64_t k = 0; k < frames; ++k) {
        // Waiting commands strictly in queue order: one that is not yet due holds back the
        // ones behind it, so no command takes effect before one queued ahead of it.
        bool changed = false;
        if (headDue <= k || (nextEvent < eventCount && events[nextEvent].frame <= k) || gliding_) runEffects();
        while (headDue <= k) {
            apply(queued_[static_cast<std::size_t>(applied)]);
            ++applied;
            headDue = applied < queuedCount_
                          ? dueFrame(queued_[static_cast<std::size_t>(applied)], windowStart, elapsed, frames)
                          : never;
            changed = true;
        }
        while (nextEvent < eventCount && events[nextEvent].frame <= k) {
            apply(commandOf(events[nextEvent]));
            ++nextEvent;
            changed = true;
        }
        if (changed) keysHeld = anyKeyHeld();

        if (gliding_) smoothParameters();

        // Musical time.
        if (clockRuns(keysHeld)) {
            if (clockRemaining_ <= 0.0) clockStep(std::nullopt);
            clockRemaining_ -= 1.0;
        }
        if (motionRuns()) advanceMotionLane();
        firePendingSequencerNotes();

        const float beat = beatLength();
        // A DC blocker that has not seen the waiting frames may look at rest; one that is not at
        // rest before them only puts the test off.
        if (restingEffects_ && waitingCount > 0 && dcBlockerAtRest()) runEffects();
        if (restingEffects_ && dcBlockerAtRest() && effectsCanRest()) {
            // Nothing sounds and the effects hold only zeros: the frames up to the next command
            // rest, and they all give the output stage's answer to +0.
            writeOut();
            const int64_t nextEventFrame = nextEvent < eventCount ? events[nextEvent].frame : never;
            const int64_t end = restFrames(k, std::min({frames, headDue, nextEventFrame}), beat, keysHeld);
            const float out = restingOutput();
            const auto count = static_cast<std::size_t>(end - written);
            if (std::bit_cast<uint32_t>(out) == 0) {  // +0, the usual answer
                std::memset(left + written, 0, count * sizeof(float));
                std::memset(right + written, 0, count * sizeof(float));
            } else {
                std::fill_n(left + written, count, out);
                std::fill_n(right + written, count, out);
            }
            written = end;
            peakL = std::max(peakL, std::fabs(out));
            peakR = std::max(peakR, std::fabs(out));
            k = end - 1;
            continue;
        }
        // The LFOs' values are worked out only in frames where some voice reads them.
        const BeatValues& values = beatValues(beat);
        const std::array<float, 2> lfo = stepLFOsBy(values.lfoSteps, !laneVoices_ || voiceLanes_.readsModulation());

        // The next frames play with this one where they bring nothing of their own: no command,
        // glide, musical time or ratchet, and in the lanes no control block, ending voice or gate.
        const bool quiet = laneVoices_ && !gliding_ && !clockRuns(keysHeld) && !motionRuns() && sequenceRepeats_ < 1;
        const int64_t nextEventFrame = nextEvent < eventCount ? events[nextEvent].frame : never;
        const int64_t runEnd = std::min<int64_t>({frames, headDue, nextEventFrame, k + VoiceLanes::aheadLimit});
        int count = quiet ? static_cast<int>(runEnd - k) : 1;
        const VoiceInputs inputs = voiceInputs(bank, lfo[0], lfo[1]);
        while (count > 1 && !voiceLanes_.canRenderAhead(inputs, count)) --count;
        if (count > 1) {
            if (waitingCount + count > outputChunk) runEffects();
            // The next frames' LFO steps, which no voice of the run reads.
            for (int i = 1; i < count; ++i) (void)stepLFOsBy(values.lfoSteps, false);
            StereoFrame sums[VoiceLanes::aheadLimit];
            voiceLanes_.renderAhead(inputs, sums, count);
            for (int i = 0; i < count; ++i) {
                waiting[static_cast<std::size_t>(waitingCount++)] = {finiteSum(sums[i]), values.sends, values.duckStep};
            }
            k += count - 1;
            if (waitingCount == outputChunk) runEffects();
            continue;
        }
        waiting[static_cast<std::size_t>(waitingCount)] = {renderVoices(bank, lfo[0], lfo[1]), values.sends,
                                                            values.duckStep};
        if (++waitingCount == outputChunk) runEffects();
    }
    runEffects();
    writeOut();

    // The applied commands leave the queue; the rest move to the front in order.
    if (applied > 0) {
        const int64_t rest = queuedCount_ - applied;
        std::memmove(queued_.data(), queued_.data() + applied, static_cast<std::size_t>(rest) * sizeof(SynthCommand));
        queuedCount_ = rest;
    }
}

bool SynthProcessor::effectsCanRest() noexcept {
    if (!dcBlockerAtRest() || gliding_ || !effects_.atRest(sampleCounter_)) return false;
    if (value(P::ensembleMix) > 0.0f && !ensemble_.atRest()) return false;
    // +0 times a finite setting is a zero, and a zero added to +0 is +0: so with the buffers all +0
    // and +0 coming in (no voice sounds), every effect gives +0 and stores +0. The duck's gain
    // stays at or above 0 for a depth up to 1, so the DC blocker gets +0 too.
    const bool settingsFinite = std::isfinite(value(P::chorusMix)) && std::isfinite(value(P::ensembleMix)) &&
                                std::isfinite(value(P::delayMix)) && std::isfinite(value(P::delayFeedback)) &&
                                std::isfinite(value(P::roomMix)) && std::isfinite(value(P::macroSpace)) &&
                                std::isfinite(value(P::macroEdge)) && std::isfinite(value(P::macroMotion)) &&
                                std::isfinite(value(P::duckDepth));
    if (!settingsFinite || !(value(P::duckDepth) <= 1.0f)) return false;
    return std::none_of(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.active; });
}

int64_t SynthProcessor::restFrames(int64_t first, int64_t until, float beat, bool keysHeld) noexcept {
    // No command falls before `until` and no parameter glides, so the settings, the beat and so
    // every step hold for the stretch. Frame `first` has had its musical time.
    const bool internalClock = value(P::clockSource) < 0.5f;
    const bool clockRuns = internalClock && (on(value(P::sequencerOn)) || (on(value(P::arpOn)) && keysHeld));
    const bool motionRuns = on(value(P::motionOn)) && internalClock;
    const bool ensembleRuns = value(P::ensembleMix) > 0.0f;
    const BeatValues& values = beatValues(beat);
    const std::array<float, 2> lfo = values.lfoSteps;
    const float ensembleStep = ensemble_.phaseStep();
    const float duck = values.duckStep;
    // Ratchets left to play: only a frame that fires one changes the count, and it ends the stretch.
    const bool countingDown = sequenceRepeats_ >= 1;
    StereoEffects::Rest effects = effects_.beginRest(values.sends.delayTime, value(P::chorusRate));
    int64_t k = first;
    for (;;) {
        advanceLFO(lfo1_, lfo[0]);
        advanceLFO(lfo2_, lfo[1]);
        if (ensembleRuns) ensemble_.restFrame(ensembleStep);
        effects_.restFrame(effects);
        advancePhase(duckPhase_, duck);
        if (++k == until) break;
        // The next frame's musical time, unless it may start a note: a clock step or a sequencer
        // note falling due end the stretch, and the frame runs in full.
        if (clockRuns && clockRemaining_ <= 0.0) break;
        if (countingDown && sequenceCountdown_ < 1) break;
        if (clockRuns) clockRemaining_ -= 1.0;
        if (motionRuns) advanceMotionLane();
        if (countingDown) firePendingSequencerNotes();
    }
    const int64_t count = k - first;
    if (ensembleRuns) ensemble_.rest(count);
    effects_.rest(effects, count, value(P::roomSize));
    sampleCounter_ += count;
    restedFrames_ += static_cast<uint64_t>(count);
    return k;
}

float SynthProcessor::restingOutput() const noexcept {
    // The DC blocker gives +0 for +0 in and at rest; master level, tanh and the finite check as
    // every frame has them.
    float out = value(P::master) * 0.0f;
    tanhInPlace(&out, 1);
    return std::isfinite(out) ? out : 0.0f;
}

void SynthProcessor::updateBeatValues(float beat) noexcept {
    beatValues_ = {applyEffectSends(beat), lfoSteps(beat), duckStep(beat)};
    beatValuesVersion_ = parameterVersion_;
    beatValuesBeat_ = std::bit_cast<uint32_t>(beat);
}

bool SynthProcessor::clockRuns(bool keysHeld) const noexcept {
    return value(P::clockSource) < 0.5f && (on(value(P::sequencerOn)) || (on(value(P::arpOn)) && keysHeld));
}

bool SynthProcessor::motionRuns() const noexcept { return on(value(P::motionOn)) && value(P::clockSource) < 0.5f; }

VoiceInputs SynthProcessor::voiceInputs(const WavetableBank& bank, float lfo1, float lfo2) const noexcept {
    return {p_.data(),        &bank,       target_.data(),   lfo1, lfo2, wheel_, pressure_, bend_, motionSignal_,
            discreteVersion_, wideVoices_, parameterVersion_, frameVersion_};
}

StereoFrame SynthProcessor::finiteSum(StereoFrame sum) noexcept {
    // One non-finite sample must not reach the recirculating effects and mute them for good.
    if (!std::isfinite(sum.left)) sum.left = 0.0f;
    if (!std::isfinite(sum.right)) sum.right = 0.0f;
    return sum;
}

StereoFrame SynthProcessor::renderVoices(const WavetableBank& bank, float lfo1, float lfo2) noexcept {
    const VoiceInputs inputs = voiceInputs(bank, lfo1, lfo2);
    if (!laneVoices_ && voiceLanes_.residentCount() > 0) voiceLanes_.evictAll(voices_);
    return finiteSum(laneVoices_ ? voiceLanes_.render(voices_, inputs, filterLanes_)
                                 : renderVoicePool(voices_, inputs, filterLanes_));
}

void SynthProcessor::smoothParameters() noexcept {
    // One one-pole step for every parameter that may still move: the discrete ones have a rate of
    // 0 and equal their targets, so they stay as they are. Once no value moves any more, nothing
    // will until a target changes, and the step is skipped.
    if (fullGlide_) {
        for (std::size_t i = 0; i < p_.size(); ++i) markMoving(i);
    }
    int kept = 0;
    bool framed = false;
    for (int j = 0; j < movingCount_; ++j) {
        const std::size_t i = moving_[static_cast<std::size_t>(j)];
        const float before = p_[i];
        const float after = before + glideRate_[i] * (target_[i] - before);
        p_[i] = after;
        if (after != before) {
            moving_[static_cast<std::size_t>(kept++)] = static_cast<uint8_t>(i);
            framed = framed || readByFrame_[i];
        } else {
            listed_[i] = false;
        }
    }
    movingCount_ = kept;
    gliding_ = kept > 0;
    if (kept > 0) ++parameterVersion_;
    if (framed || (kept > 0 && !frameVersions_)) ++frameVersion_;
}

int SynthProcessor::polyphonyLimit() const noexcept { return clampInt(asInt(value(P::polyphony)), 1, voiceCount); }

bool SynthProcessor::anyKeyHeld() const noexcept {
    // The 128 flags read as words: a flag is one byte, 0 or 1.
    static_assert(sizeof(bool) == 1 && sizeof(held_) % sizeof(uint64_t) == 0);
    uint64_t any = 0;
    for (std::size_t i = 0; i < sizeof(held_); i += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, held_.data() + i, sizeof(word));
        any |= word;
    }
    return any != 0;
}

// ---------------------------------------------------------------------------------------
// Commands

void SynthProcessor::apply(const SynthCommand& raw) noexcept {
    const std::optional<NormalisedCommand> command = normaliseCommand(raw.kind, raw.index, raw.a, raw.b, raw.c, raw.d);
    if (!command) return;
    // A command may start, stop or change any voice.
    voiceLanes_.evictAll(voices_);
    const int32_t index = command->index;
    const auto slot = static_cast<std::size_t>(index);
    switch (command->kind) {
    case CommandKind::setParameter: setParameter(index, command->a); break;
    case CommandKind::noteOn: pressKey(index, command->a); break;
    case CommandKind::noteOff:
        down_[slot] = false;
        if (pedal_ || (on(value(P::arpOn)) && on(value(P::arpLatch)))) break;  // the key stays held
        releaseKey(index);
        break;
    case CommandKind::allNotesOff: allNotesOff(); break;
    case CommandKind::setSequenceStep: {
        SequenceStep& step = steps_[slot];
        step.note = truncToInt<int64_t>(command->a);
        step.velocity = command->b;
        step.gate = command->c;
        step.enabled = on(command->d);
        break;
    }
    case CommandKind::pitchBend: bend_ = command->a; break;
    case CommandKind::modWheel: wheel_ = command->a; break;
    case CommandKind::sustainPedal: changePedal(on(command->a)); break;
    case CommandKind::channelPressure: pressure_ = command->a; break;
    case CommandKind::setSequenceStepTiming: {
        SequenceStep& step = steps_[slot];
        step.probability = command->a;
        step.ratchets = truncToInt<int64_t>(command->b);
        step.delay = command->c;
        break;
    }
    case CommandKind::setArpStep: {
        ArpStep& step = arpSteps_[slot];
        step.noteIndex = truncToInt<int64_t>(command->a);
        step.octave = truncToInt<int64_t>(command->b);
        step.velocity = command->c;
        step.gate = command->d;
        step.enabled = true;
        break;
    }
    case CommandKind::setArpLength: arpLength_ = truncToInt<int64_t>(command->a); break;
    case CommandKind::setArpStepEnabled: arpSteps_[slot].enabled = on(command->a); break;
    case CommandKind::clockPulse:
        if (on(value(P::clockSource))) clockPulse();
        break;
    case CommandKind::transportStart: transportStart(); break;
    case CommandKind::transportStop: transportStop(); break;
    case CommandKind::setSequenceStepArticulation: {
        SequenceStep& step = steps_[slot];
        const int flags = asInt(command->a);
        step.tie = (flags & HostControlLayout::tieBit) != 0;
        step.slide = (flags & HostControlLayout::slideBit) != 0;
        step.accent = (flags & HostControlLayout::accentBit) != 0;
        step.cutoffLock = command->b;
        break;
    }
    case CommandKind::polyPressure: polyPressure(index, command->a); break;
    }
}

void SynthProcessor::setParameter(int32_t index, float newValue) noexcept {
    const auto slot = static_cast<std::size_t>(index);
    const float old = target_[slot];
    target_[slot] = newValue;
    markMoving(slot);
    ++parameterVersion_;
    ++frameVersion_;
    if (glideRate_[slot] == 0.0f) {
        p_[slot] = newValue;  // discrete: at once
        ++discreteVersion_;
    } else if (newValue != p_[slot]) {
        gliding_ = true;
    }

    switch (index) {
    case P::sequencerOn:
        if (newValue < 0.5f) {
            for (Voice& voice : voices_) {
                if (voice.origin == NoteOrigin::sequencer) voice.release(p_.data());
            }
            stepIndex_ = -1;
            sequenceRepeats_ = 0;
            sequenceTiePending_ = false;
        } else if (old < 0.5f) {
            stepIndex_ = -1;
            duckPhase_ = 0.0f;
            tickCount_ = 0;
            clockRemaining_ = 0.0;  // the first step falls on the next frame
            resetSyncedLFOPhases();
        }
        break;
    case P::arpOn:
        if (on(old) != on(newValue)) {
            for (Voice& voice : voices_) {
                if (voice.origin != NoteOrigin::sequencer) voice.release(p_.data());
            }
            arpIndex_ = 0;
            // The switch restarts the clock, a running sequencer's too: the next frame is a step.
            clockRemaining_ = 0.0;
            if (!on(newValue)) {
                dropLatchedKeys();
                if (polyphonyLimit() == 1) {
                    retriggerLastHeldKey();
                } else {
                    for (int key = 0; key < 128; ++key) {
                        if (held_[static_cast<std::size_t>(key)]) {
                            startNote(key, NoteOrigin::keyboard, -1, noteVelocity_[static_cast<std::size_t>(key)]);
                        }
                    }
                }
            }
        }
        break;
    case P::arpLatch:
        if (newValue < 0.5f) dropLatchedKeys();
        break;
    case P::motionOn:
        motionRemaining_ = 0.0;
        if (newValue < 0.5f) {
            motionIndex_ = -1;
            motionSignal_ = 0.0f;
        }
        break;
    case P::polyphony:
        for (int v = clampInt(asInt(newValue), 0, voiceCount); v < voiceCount; ++v) {
            voices_[static_cast<std::size_t>(v)].release(p_.data());
        }
        break;
    case P::clockSource:
        if (on(old) != on(newValue)) {
            clockPulseCount_ = 0;
            lastClockSample_ = -1;
            samplesPerClockPulse_ = 0.0;
            stepIndex_ = -1;
            tickCount_ = 0;
            clockRemaining_ = 0.0;
            motionRemaining_ = 0.0;
            motionIndex_ = -1;
            motionSignal_ = 0.0f;
        }
        break;
    default: break;
    }
}

void SynthProcessor::pressKey(int note, float velocity) noexcept {
    const auto key = static_cast<std::size_t>(note);
    const bool arp = on(value(P::arpOn));
    // A new press after every key was let go replaces the latched chord.
    if (arp && on(value(P::arpLatch)) && std::none_of(down_.begin(), down_.end(), [](bool d) { return d; })) {
        held_.fill(false);
    }
    const bool wasHeld = anyKeyHeld();
    down_[key] = true;
    held_[key] = true;
    noteVelocity_[key] = velocity;
    notePressure_[key] = 0.0f;
    inputSerial_ += 1;
    inputOrder_[key] = inputSerial_;
    if (arp) {
        if (!wasHeld) {
            arpIndex_ = 0;
            if (value(P::sequencerOn) < 0.5f) clockRemaining_ = 0.0;  // first arpeggio note on the next frame
        }
        return;
    }
    startNote(note, NoteOrigin::keyboard, -1, noteVelocity_[key]);
}

void SynthProcessor::changePedal(bool pedalDown) noexcept {
    pedal_ = pedalDown;
    if (pedalDown) return;
    const bool latched = on(value(P::arpOn)) && on(value(P::arpLatch));
    bool letGo = false;
    for (int key = 0; key < 128; ++key) {
        const auto k = static_cast<std::size_t>(key);
        if (held_[k] && !down_[k] && !latched) {
            held_[k] = false;
            releaseVoices(key);
            letGo = true;
        }
    }
    if (letGo) retriggerLastHeldKey();
}

void SynthProcessor::allNotesOff() noexcept {
    for (Voice& voice : voices_) {
        voice.active = false;
        voice.amp.stage = Envelope::Stage::idle;
        voice.amp.value = 0.0f;
        voice.amp.releaseDelta = 0.0f;
        voice.lastL = 0.0f;
        voice.lastR = 0.0f;
    }
    held_.fill(false);
    down_.fill(false);
    notePressure_.fill(0.0f);
    pedal_ = false;
    wheel_ = 0.0f;
    pressure_ = 0.0f;
    bend_ = 0.0f;
    sequenceRepeats_ = 0;
    sequenceTiePending_ = false;
}

void SynthProcessor::polyPressure(int note, float pressure) noexcept {
    notePressure_[static_cast<std::size_t>(note)] = pressure;
    for (Voice& voice : voices_) {
        if (voice.active && voice.note == note && voice.origin == NoteOrigin::keyboard) voice.keyPressure = pressure;
    }
}

Voice& SynthProcessor::startNote(int64_t note, NoteOrigin origin, int64_t gate, float velocity) noexcept {
    const int n = polyphonyLimit();

    // The first free candidate; else take one over: a released voice before an unreleased
    // one, then the older note, then the lower index.
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        if (!voices_[static_cast<std::size_t>(i)].active) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < n; ++i) {
            const Voice& candidate = voices_[static_cast<std::size_t>(i)];
            const Voice& best = voices_[static_cast<std::size_t>(chosen)];
            if (candidate.released != best.released) {
                if (candidate.released) chosen = i;
            } else if (candidate.age < best.age) {
                chosen = i;
            }
        }
    }
    voiceLanes_.evict(voices_, chosen);
    Voice& voice = voices_[static_cast<std::size_t>(chosen)];

    age_ += 1;
    const bool glide = n == 1 && value(P::glide) > 0.001f;
    const bool legato = n == 1 && on(value(P::legato));
    const bool wantsMaterials = on(value(P::livingMaterialsVersion));
    const bool wasActive = voice.active;
    const bool pureLegato = legato && voice.active && !voice.released && voice.usesLivingMaterials == wantsMaterials;
    const bool pathChanged = voice.usesLivingMaterials != wantsMaterials;

    voice.crossfade = wasActive && !pureLegato ? Voice::takeoverLength : 0;
    voice.transitionL = voice.lastL;
    voice.transitionR = voice.lastR;
    voice.usesLivingMaterials = wantsMaterials;

    voice.note = static_cast<int>(note);
    voice.velocity = velocity;
    voice.origin = origin;
    voice.age = age_;
    voice.gateRemaining = gate;
    voice.released = false;
    voice.stepCutoff = 0.0f;
    voice.stepAccent = false;
    voice.sequenceGlide = 0.0f;
    if (!pureLegato) {
        voice.fmCarrierPhase = 0.0f;
        voice.fmModPhase = 0.0f;
        voice.transientPhase = 0.0f;
        voice.transientAge = 0;
    }

    if (!glide) {
        voice.pitch = static_cast<float>(note);
    } else if (!wasActive) {
        voice.pitch = lastPitch_;  // glide in from the last started note
    }

    if (!wasActive || pathChanged) voice.restart();

    if (!pureLegato) {
        voice.startLayers(asInt(value(P::unisonCount)));
        if (wantsMaterials) {
            voice.materials.start(target_.data(), static_cast<int>(note), voice.age, velocity);
        } else {
            voice.amp.enterAttack();
            voice.filterEnv.enterAttack();
            voice.aux.enterAttack();
        }
    }

    voice.active = true;
    voice.drift = static_cast<float>(static_cast<int64_t>(age_ % 101) - 50) / 50.0f;
    voice.controlCounter = 0;
    voice.keyPressure = notePressure_[static_cast<std::size_t>(note)];
    lastPitch_ = static_cast<float>(note);
    return voice;
}

void SynthProcessor::releaseKey(int note) noexcept {
    notePressure_[static_cast<std::size_t>(note)] = 0.0f;
    held_[static_cast<std::size_t>(note)] = false;
    if (polyphonyLimit() == 1 && on(value(P::legato)) && value(P::arpOn) < 0.5f) {
        const std::optional<int> back = lastHeldKey();
        if (back && hasKeyboardVoicePlaying(note)) {
            // Legato back to the newest key still held.
            startNote(*back, NoteOrigin::keyboard, -1, noteVelocity_[static_cast<std::size_t>(*back)]);
            return;
        }
    }
    releaseVoices(note);
    retriggerLastHeldKey();
}

void SynthProcessor::releaseVoices(int note) noexcept {
    for (Voice& voice : voices_) {
        if (voice.active && voice.note == note && voice.origin == NoteOrigin::keyboard) voice.release(p_.data());
    }
}

void SynthProcessor::retriggerLastHeldKey() noexcept {
    if (polyphonyLimit() != 1 || value(P::arpOn) >= 0.5f) return;
    const std::optional<int> key = lastHeldKey();
    if (!key || hasKeyboardVoicePlaying(*key)) return;
    startNote(*key, NoteOrigin::keyboard, -1, noteVelocity_[static_cast<std::size_t>(*key)]);
}

std::optional<int> SynthProcessor::lastHeldKey() const noexcept {
    std::optional<int> newest;
    uint64_t order = 0;
    for (int key = 0; key < 128; ++key) {
        const auto k = static_cast<std::size_t>(key);
        if (!held_[k]) continue;
        if (!newest || inputOrder_[k] >= order) {
            newest = key;
            order = inputOrder_[k];
        }
    }
    return newest;
}

bool SynthProcessor::hasKeyboardVoicePlaying(int note) const noexcept {
    return std::any_of(voices_.begin(), voices_.end(), [note](const Voice& voice) {
        return voice.active && !voice.released && voice.note == note && voice.origin == NoteOrigin::keyboard;
    });
}

void SynthProcessor::resetSyncedLFOPhases() noexcept {
    if (on(targetValue(P::lfo1Sync))) lfo1_.phase = 0.0f;
    if (on(targetValue(P::lfo2Sync))) lfo2_.phase = 0.0f;
}

void SynthProcessor::dropLatchedKeys() noexcept {
    for (std::size_t k = 0; k < held_.size(); ++k) {
        if (held_[k] && !down_[k]) held_[k] = false;
    }
}

// ---------------------------------------------------------------------------------------
// Musical time, global modulators and the processing of the sum

void SynthProcessor::clockStep(std::optional<double> given) noexcept {
    const bool internal = !given.has_value();
    double duration = internal ? internalStepLength(value(P::division)) : *given;

    const int64_t length = clampInt<int64_t>(asInt(value(P::sequenceLength)), 1, 16);
    stepIndex_ = (stepIndex_ + 1) % length;  // from -1 the first step is 0

    // The external clock brings its own feel, so swing belongs to the internal clock alone.
    const double swing = internal ? static_cast<double>(value(P::swing)) : 0.0;
    duration *= tickCount_ % 2 == 0 ? 1.0 + swing : 1.0 - swing;
    tickCount_ += 1;
    // Adding the swung length, rather than setting it, carries the fractions of a frame over
    // to the next step, so the grid never drifts.
    if (internal) clockRemaining_ += duration;

    if (on(value(P::sequencerOn))) sequencerStep(duration);
    if (on(value(P::arpOn))) arpeggiatorStep(duration);
}

void SynthProcessor::sequencerStep(double duration) noexcept {
    sequenceRepeats_ = 0;  // ratchets still pending from the previous step are dropped
    const SequenceStep& step = steps_[static_cast<std::size_t>(stepIndex_)];

    // The probability generator moves only for enabled steps below certainty, so certain and
    // disabled steps never change which of the others play.
    bool plays = step.enabled;
    if (plays && step.probability < 1.0f) {
        plays = step.probability > (sequenceNoise_.next() + 1.0f) / 2.0f;
    }
    if (!plays) {
        sequenceTiePending_ = false;
        return;
    }

    sequenceLegato_ = step.slide || sequenceTiePending_;
    sequenceSlide_ = step.slide;
    sequenceAccent_ = step.accent;
    sequenceCutoffLock_ = step.cutoffLock;
    sequenceNote_ =
        SequencePitch::resolvedNote(asInt(value(P::sequenceRoot)), step.note, asInt(value(P::sequenceScale)));
    sequenceVelocity_ = step.velocity;

    const int64_t ratchets = clampInt<int64_t>(step.ratchets, 1, 4);
    sequenceCountdown_ = truncToInt<int64_t>(static_cast<double>(step.delay) * duration);
    sequenceSpacing_ =
        std::max<int64_t>(truncToInt<int64_t>((1.0 - static_cast<double>(step.delay)) * duration) / ratchets, 1);
    // Gates are worked out in 32-bit float like the step's own values, so that a gate of 0.65
    // over 1000 frames is 650 frames.
    const bool tie = step.tie && ratchets == 1;
    const float gate = tie ? (step.gate + 1.0f) * toFloat(duration) : step.gate * static_cast<float>(sequenceSpacing_);
    sequenceGate_ = std::max<int64_t>(truncToInt<int64_t>(gate), 1);
    sequenceRepeats_ = ratchets;
    sequenceTiePending_ = tie;
}

void SynthProcessor::arpeggiatorStep(double duration) noexcept {
    int64_t keys = 0;
    for (bool h : held_) keys += h ? 1 : 0;
    if (keys == 0) return;  // nothing to play, and the pattern stays where it is

    const int64_t octaves = clampInt<int64_t>(asInt(value(P::arpOctaves)), 1, 4);
    const int64_t m = keys * octaves;
    int64_t n = -1;
    float velocityScale = 1.0f;
    float gateScale = 1.0f;
    switch (asInt(value(P::arpMode))) {
    case 1:  // down
        n = (m - 1) - arpIndex_ % m;
        break;
    case 2: {  // up and down, without playing the top and bottom notes twice
        const int64_t cycle = std::max<int64_t>(2 * m - 2, 1);
        n = arpIndex_ % cycle;
        if (n >= m) n = cycle - n;
        break;
    }
    case 3: {  // random
        const float u = noise_.next();
        n = std::min<int64_t>(truncToInt<int64_t>(static_cast<float>(m) * (u + 1.0f) / 2.0f), m - 1);
        break;
    }
    case 4: {  // pattern; a disabled step is a rest
        const int64_t length = clampInt<int64_t>(arpLength_, 1, 16);
        const ArpStep& s = arpSteps_[static_cast<std::size_t>(arpIndex_ % length)];
        if (s.enabled) {
            const int64_t octave = clampInt<int64_t>(s.octave, 0, octaves - 1);
            const int64_t index = s.noteIndex < 0 ? 0 : s.noteIndex;
            n = keys * octave + index % keys;
            velocityScale = s.velocity;
            gateScale = s.gate;
        }
        break;
    }
    default:  // up, and any unknown mode
        n = arpIndex_ % m;
        break;
    }

    if (n >= 0) {
        const int64_t octave = n / keys;
        const int64_t rank = n % keys;
        int key = -1;
        int64_t seen = 0;
        for (int k = 0; k < 128; ++k) {
            if (!held_[static_cast<std::size_t>(k)]) continue;
            if (seen == rank) {
                key = k;
                break;
            }
            ++seen;
        }
        if (key >= 0) {
            const int64_t note = std::min<int64_t>(key + 12 * octave, 127);
            const int64_t gate = std::max<int64_t>(
                truncToInt<int64_t>(duration * static_cast<double>(gateScale * value(P::arpGate))), 1);
            const float velocity = velocityScale * noteVelocity_[static_cast<std::size_t>(key)];
            startNote(note, NoteOrigin::arpeggiator, gate, velocity);
        }
    }
    arpIndex_ = (arpIndex_ + 1) % 1000000;
}

void SynthProcessor::clockPulse() noexcept {
    if (lastClockSample_ >= 0) {
        const int64_t interval = sampleCounter_ - lastClockSample_;
        // A gap of two seconds or more is a stopped clock, not a tempo.
        if (interval > 0 && interval < truncToInt<int64_t>(2.0f * sampleRate_)) {
            const auto frames = static_cast<double>(interval);
            samplesPerClockPulse_ =
                samplesPerClockPulse_ == 0.0 ? frames : 0.15 * frames + 0.85 * samplesPerClockPulse_;
        }
    }
    lastClockSample_ = sampleCounter_;

    const int64_t pulsesPerStep = pulsesPerStepOf(value(P::division));
    if (clockPulseCount_ % pulsesPerStep == 0 && (on(value(P::sequencerOn)) || (on(value(P::arpOn)) && anyKeyHeld()))) {
        clockStep(samplesPerClockPulse_ > 0.0 ? samplesPerClockPulse_ * static_cast<double>(pulsesPerStep)
                                              : internalStepLength(value(P::division)));
    }
    if (on(value(P::motionOn)) && clockPulseCount_ % pulsesPerStepOf(value(P::motionDivision)) == 0) {
        stepMotionLane();
    }
    clockPulseCount_ += 1;
}

void SynthProcessor::transportStart() noexcept {
    clockPulseCount_ = 0;
    stepIndex_ = -1;
    tickCount_ = 0;
    duckPhase_ = 0.0f;
    resetSyncedLFOPhases();
    motionIndex_ = -1;
    motionSignal_ = 0.0f;
    motionRemaining_ = 0.0;
    lastClockSample_ = -1;
    samplesPerClockPulse_ = 0.0;
    sequenceRepeats_ = 0;
    sequenceTiePending_ = false;
}

void SynthProcessor::transportStop() noexcept {
    clockPulseCount_ = 0;
    lastClockSample_ = -1;
    sequenceRepeats_ = 0;
    sequenceTiePending_ = false;
}

void SynthProcessor::advanceMotionLane() noexcept {
    // No swing: the lane keeps straight time even under a swung sequence.
    if (motionRemaining_ <= 0.0) {
        stepMotionLane();
        motionRemaining_ += internalStepLength(value(P::motionDivision));
    }
    motionRemaining_ -= 1.0;
}

void SynthProcessor::stepMotionLane() noexcept {
    motionIndex_ = (motionIndex_ + 1) % 16;
    // The commanded step value: a lane step is a jump, not a glide.
    motionSignal_ = target_[static_cast<std::size_t>(P::motionStep1 + motionIndex_)];
}

void SynthProcessor::firePendingSequencerNotes() noexcept {
    if (sequenceRepeats_ < 1) return;
    if (sequenceCountdown_ < 1) {
        Voice* sounding = nullptr;
        if (sequenceLegato_) {
            for (Voice& voice : voices_) {
                if (voice.active && !voice.released && voice.origin == NoteOrigin::sequencer) {
                    sounding = &voice;
                    break;
                }
            }
        }
        if (sounding != nullptr) {
            // A tie or slide carries on the sounding note: new pitch, no new attack.
            voiceLanes_.evictAll(voices_);
            Voice& voice = *sounding;
            voice.note = static_cast<int>(sequenceNote_);
            voice.velocity = sequenceVelocity_;
            voice.gateRemaining = sequenceGate_;
            voice.stepCutoff = sequenceCutoffLock_;
            voice.stepAccent = sequenceAccent_;
            voice.sequenceGlide = sequenceSlide_ ? slideSeconds : 0.0f;
            if (!sequenceSlide_) voice.pitch = static_cast<float>(sequenceNote_);
            voice.controlCounter = 0;
        } else {
            // The step's accent and lock go to the voice this note started, never to an older
            // voice that happens to hold the same note.
            Voice& voice = startNote(sequenceNote_, NoteOrigin::sequencer, sequenceGate_, sequenceVelocity_);
            voice.stepCutoff = sequenceCutoffLock_;
            voice.stepAccent = sequenceAccent_;
        }
        sequenceLegato_ = false;  // the step's further ratchets start fresh notes
        sequenceRepeats_ -= 1;
        sequenceCountdown_ = sequenceSpacing_;
    }
    sequenceCountdown_ -= 1;
}

double SynthProcessor::internalStepLength(float division) const noexcept {
    return static_cast<double>(sampleRate_) * 60.0 / static_cast<double>(value(P::bpm)) /
           static_cast<double>(stepsPerBeatOf(division));
}

float SynthProcessor::beatLength() const noexcept {
    if (on(value(P::clockSource)) && samplesPerClockPulse_ > 0.0) {
        return toFloat(samplesPerClockPulse_ * 24.0) / sampleRate_;
    }
    return 60.0f / value(P::bpm);
}

std::array<float, 2> SynthProcessor::lfoSteps(float beatSeconds) const noexcept {
    const auto rate = [&](Parameter sync, Parameter division, Parameter freeRate) noexcept {
        return on(value(sync)) ? LFOTiming::hertz(beatSeconds, asInt(value(division))) : value(freeRate);
    };
    return {rate(P::lfo1Sync, P::lfo1Division, P::lfo1Rate) / sampleRate_,
            rate(P::lfo2Sync, P::lfo2Division, P::lfo2Rate) / sampleRate_};
}

std::array<float, 2> SynthProcessor::stepLFOs(float beatSeconds, bool read) noexcept {
    return stepLFOsBy(lfoSteps(beatSeconds), read);
}

std::array<float, 2> SynthProcessor::stepLFOsBy(const std::array<float, 2>& steps, bool read) noexcept {
    advanceLFO(lfo1_, steps[0]);
    advanceLFO(lfo2_, steps[1]);
    if (!read) return {0.0f, 0.0f};
    const float lfo1 = lfoValue(lfo1_, asInt(value(P::lfo1Shape)));
    const float lfo2 = lfoValue(lfo2_, asInt(value(P::lfo2Shape)));
    // Under profile 0 the motion macro is LFO 1's depth control: 0.5 leaves it as it is.
    const float motion = on(value(P::macroProfile)) ? 1.0f : 2.0f * value(P::macroMotion);
    return {lfo1 * value(P::lfo1Depth) * motion, lfo2 * value(P::lfo2Depth)};
}

SynthProcessor::EffectSends SynthProcessor::applyEffectSends(float beatSeconds) const noexcept {
    EffectSends sends{value(P::delayMix), value(P::delayTime), value(P::delayFeedback), value(P::roomMix)};
    // Living Materials voices take the macros themselves, so the sends stay as they are set.
    if (!on(value(P::livingMaterialsVersion))) {
        const float space = value(P::macroSpace);
        if (on(value(P::macroProfile))) {
            sends.delayMix = clampLow(value(P::delayMix) + (value(P::macroEdge) - 0.5f) * 0.8f, 0.0f, 1.0f);
            sends.delayFeedback =
                clampLow(value(P::delayFeedback) + (value(P::macroMotion) - 0.5f) * 0.8f, 0.0f, 0.85f);
        } else {
            sends.delayMix = clampLow(2.0f * space * value(P::delayMix), 0.0f, 1.0f);
        }
        sends.roomMix = clampLow(2.0f * space * value(P::roomMix) + 0.18f * std::max(space - 0.5f, 0.0f), 0.0f, 1.0f);
    }
    if (on(value(P::delaySync))) sends.delayTime = DelayTiming::seconds(beatSeconds, asInt(value(P::delayDivision)));
    return sends;
}

StereoFrame SynthProcessor::processEnsemble(StereoFrame in) noexcept {
    const StereoFrame out = ensemble_.process(in.left, in.right, value(P::ensembleMix));
    return {out.left, out.right};
}

StereoFrame SynthProcessor::processEffects(StereoFrame in, const EffectSends& sends) noexcept {
    const StereoFrame out =
        effects_.process(in.left, in.right, sends.delayMix, sends.delayTime, sends.delayFeedback, sends.roomMix,
                         value(P::roomSize), value(P::chorusMix), value(P::chorusRate), value(P::chorusDepth));
    return {out.left, out.right};
}

float SynthProcessor::duckGain(float beatSeconds) noexcept { return duckGainBy(duckStep(beatSeconds)); }

float SynthProcessor::duckGainBy(float step) noexcept {
    // Each beat starts at 1 - depth and recovers along a parabola to full level at 62 % of it.
    const float c = 1.0f - std::min(duckPhase_ / 0.62f, 1.0f);
    const float gain = 1.0f - value(P::duckDepth) * c * c;
    advancePhase(duckPhase_, step);
    return gain;
}

float SynthProcessor::duckStep(float beatSeconds) const noexcept {
    return 1.0f / std::max(beatSeconds * sampleRate_, 1.0f);
}

}  // namespace nolve
