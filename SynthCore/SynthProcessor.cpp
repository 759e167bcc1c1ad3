/*
 * Turns commands and parameter values into stereo audio, one frame at a time. render() moves
 * commands from the bridge into a local queue; renderFrames() applies those that are due, then
 * runs smoothing, clock, voices, ensemble, effects, duck, DC blocker and tanh for the frame.
 * Parameters exist twice, as target_ and as the smoothed p_ that follows it. Keys exist twice too:
 * down_ is the physical key, held_ also covers keys kept by the pedal or the arpeggio latch.
 * Wavetable banks reach the render call only as a pointer published through the bridge.
 */
#include "SynthCore/SynthProcessor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "SynthCore/Denormals.hpp"
#include "SynthCore/Numeric.hpp"
#include "SynthCore/Patch.hpp"
#include "SynthCore/factory/FactoryArps.hpp"

namespace nolve {
namespace {

using P = Parameter;

// Later than any frame index, so an empty queue fails the test headDue <= k without a separate
// check.
constexpr int64_t never = std::numeric_limits<int64_t>::max();

// Exactly 0.5 and NaN both read as off.
inline bool on(float v) noexcept { return v > 0.5f; }

inline int asInt(float v) noexcept { return truncToInt<int32_t>(v); }

// Expands the index pack so that each Voice is constructed with its own index, 0 upwards; Voice
// needs no default constructor.
template <std::size_t... I>
std::array<Voice, sizeof...(I)> makeVoices(float sampleRate, std::index_sequence<I...>) noexcept {
    return {Voice(static_cast<int>(I), sampleRate)...};
}

// The time is set to 0 because these events are placed by their own frame field and do not go
// through dueFrame.
inline SynthCommand commandOf(const RenderCommand& event) noexcept {
    return SynthCommand{event.kind, event.index, event.a, event.b, event.c, event.d, 0};
}

}  // namespace

std::unique_ptr<SynthProcessor> SynthProcessor::create(float sampleRate,
                                                       const std::optional<Wavetable>& importedWavetable) {
    // The range test is negated so that a NaN rate is refused as well.
    if (!(sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate)) return nullptr;
    // The factory tables are built here, on the creating thread, so the render thread never
    // builds one.
    WavetableBank::prepareFactoryTables();
    // The constructor copies its first arpeggio steps from the front of this list, which must
    // therefore exist.
    NOLVE_CHECK(!FactoryArps::all().empty(), "the factory arpeggio list is empty");
    BridgeHandle bridge(synth_bridge_create());
    if (bridge == nullptr) return nullptr;
    return std::unique_ptr<SynthProcessor>(new SynthProcessor(sampleRate, std::move(bridge), importedWavetable));
}

// smoothing_ is the per-frame coefficient of a one-pole filter with a time constant of 8 ms. At
// 48000 Hz that is 48000 * 0.008 = 384 frames, so the coefficient is 1 - exp(-1/384), about
// 0.0026, and a parameter covers some 63 % of a jump in 384 frames.
SynthProcessor::SynthProcessor(float sampleRate, BridgeHandle bridge, const std::optional<Wavetable>& importedWavetable)
    : bridge_(std::move(bridge)),
      sampleRate_(sampleRate),
      voices_(makeVoices(sampleRate, std::make_index_sequence<voiceCount>{})),
      effects_(sampleRate),
      ensemble_(sampleRate),
      smoothing_(1.0f - std::exp(-1.0f / (sampleRate * 0.008f))),
      filterWidth_(widestFilterWidth()) {
    wavetableBanks_.reserve(8);
    // The vector owns the banks through unique_ptr, so when it grows past its reserve only the
    // pointers move and a published bank keeps its address.
    wavetableBanks_.push_back(std::make_unique<WavetableBank>(importedWavetable));
    synth_bridge_set_bank(bridge_.get(), wavetableBanks_.back().get());

    const Patch init("Init · a new beginning", "INIT");
    // Value and target start equal, so nothing glides at first. A glide rate of exactly 0 marks a
    // discrete parameter, and setParameter() relies on that mark.
    for (std::size_t i = 0; i < p_.size(); ++i) {
        p_[i] = init.values.at(i);
        target_[i] = init.values.at(i);
        const Parameter parameter(static_cast<Parameter::Case>(i));
        glideRate_[i] = parameter.isDiscrete() ? 0.0f : smoothing_;
    }
    for (std::size_t i = 0; i < steps_.size(); ++i) steps_[i] = init.steps.at(i);
    const ArpPattern& firstPattern = FactoryArps::all().front();
    for (std::size_t i = 0; i < arpSteps_.size(); ++i) arpSteps_[i] = firstPattern.steps.at(i);
    arpSteps_[0].noteIndex = 0;

    noteVelocity_.fill(0.8f);
    lfo2_.noise.state = 0x98765432u;
}

SynthProcessor::~SynthProcessor() = default;

// Allocates, so it does not belong on the render thread. The vector has no lock, so two calls must
// not overlap.
void SynthProcessor::installWavetable(const std::optional<Wavetable>& wavetable) {
    // Built whole before the handle is published, and kept alive as long as the processor,
    // since the render thread may still be reading an older bank.
    wavetableBanks_.push_back(std::make_unique<WavetableBank>(wavetable));
    synth_bridge_set_bank(bridge_.get(), wavetableBanks_.back().get());
}

// ---------------------------------------------------------------------------------------
// Render call

void SynthProcessor::render(float* left, float* right, int64_t frames, uint64_t now,
                            std::span<const RenderCommand> events) noexcept {
    const ScopedDenormalsOff denormalsOff;
    // Read once per call: a bank installed while this call runs is heard from the next call on,
    // and one buffer does not mix two banks.
    const auto* bank = static_cast<const WavetableBank*>(synth_bridge_get_bank(bridge_.get()));

    // Both limits bound the work of one call. Pop writes straight into the first free slot, which
    // counts only if the pop succeeded; commands that do not fit stay in the bridge for a later
    // call.
    for (int pops = 0; pops < popsPerRender && queuedCount_ < queueCapacity; ++pops) {
        if (!synth_bridge_pop(bridge_.get(), &queued_[static_cast<std::size_t>(queuedCount_)])) break;
        ++queuedCount_;
    }

    // The host-time window from the previous call to this one places timed commands.
    const uint64_t windowStart = windowStart_;
    // Zero on the first call, without a host time, or when the time has not advanced. dueFrame()
    // then treats every waiting command as due at once.
    const uint64_t elapsed = (windowStart_ != 0 && now > windowStart_) ? now - windowStart_ : 0;
    // A call without a host time leaves the start where it was, so the next timed window spans
    // both calls.
    if (now != 0) windowStart_ = now;

    float peakL = 0.0f;
    float peakR = 0.0f;
    // Otherwise the output buffers are left untouched, waiting commands remain queued and the
    // reported peaks are 0.
    if (frames > 0 && left != nullptr && right != nullptr && bank != nullptr) {
        renderFrames(left, right, frames, windowStart, elapsed, events, *bank, peakL, peakR);
    }

    int32_t activeVoices = 0;
    for (const Voice& voice : voices_) activeVoices += voice.active ? 1 : 0;
    const int32_t step = on(value(P::sequencerOn)) ? static_cast<int32_t>(clampInt<int64_t>(stepIndex_, -1, 15)) : -1;
    synth_telemetry_write(bridge_.get(), step, activeVoices, peakL, peakR);
}

// Maps a host time to a frame by its share of the window. With windowStart 1000, elapsed 500 and
// 256 frames, time 1250 gives 250 / 500 * 256 = frame 128. Time 1750 gives 384, past the buffer,
// so the command waits; the next call, with its window starting at 1500, places it at frame 128 of
// its own buffer.
int64_t SynthProcessor::dueFrame(const SynthCommand& command, uint64_t windowStart, uint64_t elapsed,
                                 int64_t frames) const noexcept {
    if (command.time == 0 || elapsed == 0 || command.time <= windowStart) return 0;
    const uint64_t offset = command.time - windowStart;
    // Dividing the offset avoids elapsed * 64, which could overflow. With elapsed 500, an offset
    // of 32000 is exactly 64 windows and is still placed by time; 32001 leaves a remainder of 1
    // and is due at once, so a far-off time cannot block the queue.
    if (offset / 64 > elapsed || (offset / 64 == elapsed && offset % 64 != 0)) return 0;  // beyond 64 windows
    const double position = static_cast<double>(offset) / static_cast<double>(elapsed) * static_cast<double>(frames);
    return truncToInt<int64_t>(position);
}

void SynthProcessor::renderFrames(float* left, float* right, int64_t frames, uint64_t windowStart, uint64_t elapsed,
                                  std::span<const RenderCommand> events, const WavetableBank& bank, float& peakL,
                                  float& peakR) noexcept {
    // Cached because scanning all keys for every frame would be wasteful; it is refreshed only
    // after a frame in which commands were applied.
    bool keysHeld = anyKeyHeld();
    int64_t applied = 0;
    int64_t headDue = queuedCount_ > 0 ? dueFrame(queued_[0], windowStart, elapsed, frames) : never;
    std::size_t nextEvent = 0;
    const std::size_t eventCount = events.size();

    for (int64_t k = 0; k < frames; ++k) {
        // Waiting commands strictly in queue order: one that is not yet due holds back the
        // ones behind it, so no command takes effect before one queued ahead of it.
        bool changed = false;
        // With due frames 40 and then 10, both commands are applied at frame 40, in that order.
        while (headDue <= k) {
            apply(queued_[static_cast<std::size_t>(applied)]);
            ++applied;
            headDue = applied < queuedCount_
                          ? dueFrame(queued_[static_cast<std::size_t>(applied)], windowStart, elapsed, frames)
                          : never;
            changed = true;
        }
        // Events come after the queued commands of the same frame. They must be sorted by frame,
        // since a later one at the front holds back those behind it.
        while (nextEvent < eventCount && events[nextEvent].frame <= k) {
            apply(commandOf(events[nextEvent]));
            ++nextEvent;
            changed = true;
        }
        if (changed) keysHeld = anyKeyHeld();

        // Runs after the commands and before any sound is made, so a new target already moves the
        // value in this frame.
        if (gliding_) smoothParameters();

        // Musical time.
        if (value(P::clockSource) < 0.5f &&
            (on(value(P::sequencerOn)) || (on(value(P::arpOn)) && keysHeld))) {
            // The countdown is in frames and keeps its fraction. A command that set it to 0
            // earlier in this frame gets its clock step here, before the voices are rendered.
            if (clockRemaining_ <= 0.0) clockStep(std::nullopt, frames);
            clockRemaining_ -= 1.0;
        }
        if (on(value(P::motionOn)) && value(P::clockSource) < 0.5f) advanceMotionLane();
        firePendingSequencerNotes();

        const float beat = beatLength();
        const std::array<float, 2> lfo = stepLFOs(beat);

        const StereoFrame sum = renderVoices(bank, lfo[0], lfo[1]);
        const EffectSends sends = applyEffectSends(beat);
        StereoFrame dry = sum;
        // At a mix of 0 the ensemble is not called, so its state stands still in the meantime.
        if (value(P::ensembleMix) > 0.0f) dry = processEnsemble(dry);
        StereoFrame wet = processEffects(dry, sends);
        // Applied after the effects, so delay and room tails are ducked along with the dry sound.
        const float duck = duckGain(beat);
        wet.left *= duck;
        wet.right *= duck;

        // DC blocker; a runaway state starts again from rest.
        float yL = wet.left - dcInputL_ + 0.995f * dcL_;
        float yR = wet.right - dcInputR_ + 0.995f * dcR_;
        // A constant input cancels in the difference, and what remains decays by 0.995 a frame: an
        // input that steps from 0 to 1 gives 1, 0.995, 0.990 and so on.
        dcInputL_ = wet.left;
        dcInputR_ = wet.right;
        dcL_ = yL;
        dcR_ = yR;
        // A non-finite output would return through the 0.995 term in every later frame, so the
        // output and both memories of the channel are cleared together.
        if (!std::isfinite(yL)) yL = dcInputL_ = dcL_ = 0.0f;
        if (!std::isfinite(yR)) yR = dcInputR_ = dcR_ = 0.0f;

        const float master = value(P::master);
        // tanh keeps the output within -1 to 1, and the peaks are taken after it. The finite
        // checks that follow still matter, because a NaN master level passes through tanh.
        float outL = std::tanh(master * yL);
        float outR = std::tanh(master * yR);
        if (!std::isfinite(outL)) outL = 0.0f;
        if (!std::isfinite(outR)) outR = 0.0f;
        left[k] = outL;
        right[k] = outR;
        ++sampleCounter_;
        peakL = std::max(peakL, std::fabs(outL));
        peakR = std::max(peakR, std::fabs(outR));
    }

    // The applied commands leave the queue; the rest move to the front in order.
    if (applied > 0) {
        // With 5 commands queued and 2 applied, entries 2 to 4 move to 0 to 2 and the count
        // becomes 3. Source and destination can overlap, hence memmove, which also requires
        // SynthCommand to stay trivially copyable.
        const int64_t rest = queuedCount_ - applied;
        std::memmove(queued_.data(), queued_.data() + applied, static_cast<std::size_t>(rest) * sizeof(SynthCommand));
        queuedCount_ = rest;
    }
}

StereoFrame SynthProcessor::renderVoices(const WavetableBank& bank, float lfo1, float lfo2) noexcept {
    const VoiceInputs inputs{p_.data(), &bank, target_.data(), lfo1, lfo2, wheel_, pressure_, bend_, motionSignal_,
                             discreteVersion_};
    StereoFrame sum = renderVoicePool(voices_, inputs, filterLanes_, filterWidth_);
    // One non-finite sample must not reach the recirculating effects and mute them for good.
    if (!std::isfinite(sum.left)) sum.left = 0.0f;
    if (!std::isfinite(sum.right)) sum.right = 0.0f;
    return sum;
}

void SynthProcessor::smoothParameters() noexcept {
    // One one-pole step for every parameter: the discrete ones have a rate of 0 and equal their
    // targets, so they stay as they are. Once no value moves any more, nothing will until a
    // target changes, and the step is skipped.
    bool moved = false;
    for (std::size_t i = 0; i < p_.size(); ++i) {
        const float before = p_[i];
        const float after = before + glideRate_[i] * (target_[i] - before);
        // The comparison is exact: gliding ends when the step is too small to change the float, so
        // a value may come to rest a hair away from its target.
        moved |= after != before;
        p_[i] = after;
    }
    gliding_ = moved;
}

// At least 1, so startNote() can fall back on voice 0 whatever the parameter says.
int SynthProcessor::polyphonyLimit() const noexcept { return clampInt(asInt(value(P::polyphony)), 1, voiceCount); }

bool SynthProcessor::anyKeyHeld() const noexcept {
    return std::any_of(held_.begin(), held_.end(), [](bool h) { return h; });
}

// ---------------------------------------------------------------------------------------
// Commands

void SynthProcessor::apply(const SynthCommand& raw) noexcept {
    // A command that yields no value is ignored. No case below checks the index again, so it must
    // come back in range for the array that its kind uses.
    const std::optional<NormalisedCommand> command =
        normaliseCommand(raw.kind, raw.index, raw.a, raw.b, raw.c, raw.d);
    if (!command) return;
    const int32_t index = command->index;
    const auto slot = static_cast<std::size_t>(index);
    switch (command->kind) {
    case CommandKind::setParameter:
        setParameter(index, command->a);
        break;
    case CommandKind::noteOn:
        pressKey(index, command->a);
        break;
    case CommandKind::noteOff:
        // The physical state is cleared even when the note goes on, because changePedal(),
        // dropLatchedKeys() and the latch test in pressKey() tell kept keys from pressed ones by
        // it.
        down_[slot] = false;
        if (pedal_ || (on(value(P::arpOn)) && on(value(P::arpLatch)))) break;  // the key stays held
        releaseKey(index);
        break;
    case CommandKind::allNotesOff:
        allNotesOff();
        break;
    case CommandKind::setSequenceStep: {
        SequenceStep& step = steps_[slot];
        step.note = truncToInt<int64_t>(command->a);
        step.velocity = command->b;
        step.gate = command->c;
        step.enabled = on(command->d);
        break;
    }
    case CommandKind::pitchBend:
        bend_ = command->a;
        break;
    case CommandKind::modWheel:
        wheel_ = command->a;
        break;
    case CommandKind::sustainPedal:
        changePedal(on(command->a));
        break;
    case CommandKind::channelPressure:
        pressure_ = command->a;
        break;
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
    case CommandKind::setArpLength:
        arpLength_ = truncToInt<int64_t>(command->a);
        break;
    case CommandKind::setArpStepEnabled:
        arpSteps_[slot].enabled = on(command->a);
        break;
    case CommandKind::clockPulse:
        // Pulses are ignored while the internal clock is selected, so two clocks do not drive the
        // steps at once.
        if (on(value(P::clockSource))) clockPulse();
        break;
    case CommandKind::transportStart:
        transportStart();
        break;
    case CommandKind::transportStop:
        transportStop();
        break;
    case CommandKind::setSequenceStepArticulation: {
        SequenceStep& step = steps_[slot];
        // The three switches travel as bits of one number: 5 sets tie and accent and clears slide.
        const int flags = asInt(command->a);
        step.tie = (flags & 1) != 0;
        step.slide = (flags & 2) != 0;
        step.accent = (flags & 4) != 0;
        step.cutoffLock = command->b;
        break;
    }
    case CommandKind::polyPressure:
        polyPressure(index, command->a);
        break;
    }
}

void SynthProcessor::setParameter(int32_t index, float newValue) noexcept {
    const auto slot = static_cast<std::size_t>(index);
    // The old target, not the smoothed value, shows whether a switch really changed; p_ may still
    // be on its way.
    const float old = target_[slot];
    target_[slot] = newValue;
    if (glideRate_[slot] == 0.0f) {
        p_[slot] = newValue;  // discrete: at once
        // Voices receive this number with their inputs in each frame; it rises with every write to
        // a discrete parameter, even if the value is the same.
        ++discreteVersion_;
    } else if (newValue != p_[slot]) {
        gliding_ = true;
    }

    switch (index) {
    case P::sequencerOn:
        // Only voices the sequencer started are released, so keys being played sound on. Switching
        // on restarts the grid only when it was off; repeating the on value leaves the position
        // alone.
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
            // Notes from keys and from the arpeggiator both end here, in either direction of the
            // switch, while sequencer notes continue.
            for (Voice& voice : voices_) {
                if (voice.origin != NoteOrigin::sequencer) voice.release(p_.data());
            }
            arpIndex_ = 0;
            // A running sequencer keeps its grid.
            if (value(P::sequencerOn) < 0.5f) clockRemaining_ = 0.0;
            if (!on(newValue)) {
                // Latched keys go first so that only keys physically down sound again. With one
                // voice just the newest key returns, since starting them in turn would end on the
                // highest key instead.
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
        // Going from 8 voices to 4 releases voice 4 and those above it. They fade out through
        // their release, and startNote() no longer picks them because it searches only below the
        // limit.
        for (int v = clampInt(asInt(newValue), 0, voiceCount); v < voiceCount; ++v) {
            voices_[static_cast<std::size_t>(v)].release(p_.data());
        }
        break;
    case P::clockSource:
        // Positions and pulse timing measured on one clock mean nothing on the other, so the step
        // clock and the motion lane both start afresh.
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
    default:
        break;
    }
}

void SynthProcessor::pressKey(int note, float velocity) noexcept {
    const auto key = static_cast<std::size_t>(note);
    const bool arp = on(value(P::arpOn));
    // A new press after every key was let go replaces the latched chord.
    if (arp && on(value(P::arpLatch)) && std::none_of(down_.begin(), down_.end(), [](bool d) { return d; })) {
        held_.fill(false);
    }
    // Taken after the latched chord is cleared and before this key is marked. The first key of a
    // new chord therefore finds nothing held and restarts the arpeggio, while further keys join it
    // without a restart.
    const bool wasHeld = anyKeyHeld();
    down_[key] = true;
    held_[key] = true;
    noteVelocity_[key] = velocity;
    notePressure_[key] = 0.0f;
    // The rising serial records the order of presses, from which lastHeldKey() finds the newest
    // key.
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

// Pedal down only sets the flag. Pedal up lets go of the keys that are held but no longer pressed,
// unless the arpeggio latch keeps them.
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
    // Done after the loop, when held_ is final; inside it, a key about to be let go could be
    // chosen and started again.
    if (letGo) retriggerLastHeldKey();
}

// Silences the voices at once without a release stage. Zeroing the last samples makes the next
// note start from silence. The effects are not reset, and the sequencer keeps its position.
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
    // Stored per key as well, so that a later startNote() on this key begins with the current
    // pressure.
    notePressure_[static_cast<std::size_t>(note)] = pressure;
    for (Voice& voice : voices_) {
        if (voice.active && voice.note == note && voice.origin == NoteOrigin::keyboard) voice.keyPressure = pressure;
    }
}

// The note indexes notePressure_, so it must lie within the key range. Keyboard callers pass -1 as
// the gate.
void SynthProcessor::startNote(int64_t note, NoteOrigin origin, int64_t gate, float velocity) noexcept {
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
            // Suppose voice 0 is unreleased with age 5, voice 1 released with age 9 and voice 2
            // released with age 7. The choice moves from 0 to 1, because 1 is released, and then
            // to 2, which is released and older. Equal ages keep the lower index.
            if (candidate.released != best.released) {
                if (candidate.released) chosen = i;
            } else if (candidate.age < best.age) {
                chosen = i;
            }
        }
    }
    Voice& voice = voices_[static_cast<std::size_t>(chosen)];

    age_ += 1;
    // Glide and legato need a single voice; with more, there is no one earlier note to continue
    // from.
    const bool glide = n == 1 && value(P::glide) > 0.001f;
    const bool legato = n == 1 && on(value(P::legato));
    const bool wantsMaterials = on(value(P::livingMaterialsVersion));
    // These three describe the voice as it was, so they must be worked out before the fields below
    // are overwritten.
    const bool wasActive = voice.active;
    const bool pureLegato = legato && voice.active && !voice.released && voice.usesLivingMaterials == wantsMaterials;
    const bool pathChanged = voice.usesLivingMaterials != wantsMaterials;

    // A voice taken over while sounding gets a crossfade length and its last output to fade from,
    // because a restarted waveform would otherwise jump and click. Pure legato carries the
    // waveform on and needs none.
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
    // Values left by a sequencer step are cleared so that they do not colour the next note on the
    // same voice.
    voice.stepCutoff = 0.0f;
    voice.stepAccent = false;
    voice.sequenceGlide = 0.0f;
    if (!pureLegato) {
        voice.fmCarrierPhase = 0.0f;
        voice.fmModPhase = 0.0f;
        voice.transientPhase = 0.0f;
        voice.transientAge = 0;
    }

    // A sounding voice that glides keeps its present pitch, even in the middle of an earlier
    // glide. An idle one starts from the last note: 72 after 60 begins at 60.
    if (!glide) {
        voice.pitch = static_cast<float>(note);
    } else if (!wasActive) {
        voice.pitch = lastPitch_;  // glide in from the last started note
    }

    if (!wasActive || pathChanged) voice.restart();

    if (!pureLegato) {
        voice.startLayers(asInt(value(P::unisonCount)));
        if (wantsMaterials) {
            // Starts from the targets, so a parameter changed just before the note counts in full
            // rather than at its half-smoothed value.
            voice.materials.start(target_.data(), static_cast<int>(note), voice.age, velocity);
        } else {
            voice.amp.enterAttack();
            voice.filterEnv.enterAttack();
            voice.aux.enterAttack();
        }
    }

    voice.active = true;
    // Gives each note a repeatable detuning factor from -1 to 1 in a cycle of 101 notes: age 1
    // gives (1 - 50) / 50 = -0.98. The cast keeps the subtraction signed.
    voice.drift = static_cast<float>(static_cast<int64_t>(age_ % 101) - 50) / 50.0f;
    voice.controlCounter = 0;
    voice.keyPressure = notePressure_[static_cast<std::size_t>(note)];
    lastPitch_ = static_cast<float>(note);
}

void SynthProcessor::releaseKey(int note) noexcept {
    notePressure_[static_cast<std::size_t>(note)] = 0.0f;
    // Cleared before lastHeldKey() is asked, or the key being released could be returned as the
    // one to go back to.
    held_[static_cast<std::size_t>(note)] = false;
    if (polyphonyLimit() == 1 && on(value(P::legato)) && value(P::arpOn) < 0.5f) {
        const std::optional<int> back = lastHeldKey();
        // With 60 and then 64 held, releasing 64 moves the voice back to 60 without a new attack,
        // as startNote() finds it active and unreleased. Releasing 60 instead leaves 64 sounding
        // undisturbed.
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
        // The origin test spares a sequencer or arpeggiator note that happens to have the same
        // pitch.
        if (voice.active && voice.note == note && voice.origin == NoteOrigin::keyboard) voice.release(p_.data());
    }
}

// Brings back the newest held key in single-voice play. It does nothing if that key already
// sounds, so it can be called after any release without causing a second attack.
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
        // Serials are compared rather than key numbers: if 72 was pressed before 60, the result is
        // 60. With no key held the result is empty.
        if (!newest || inputOrder_[k] >= order) {
            newest = key;
            order = inputOrder_[k];
        }
    }
    return newest;
}

bool SynthProcessor::hasKeyboardVoicePlaying(int note) const noexcept {
    return std::any_of(voices_.begin(), voices_.end(), [note](const Voice& voice) {
        // A voice in its release tail does not count as playing, so its key may be started again.
        return voice.active && !voice.released && voice.note == note && voice.origin == NoteOrigin::keyboard;
    });
}

void SynthProcessor::resetSyncedLFOPhases() noexcept {
    // Reads the target so that a sync switch changed just before takes effect regardless of
    // smoothing.
    if (on(targetValue(P::lfo1Sync))) lfo1_.phase = 0.0f;
    if (on(targetValue(P::lfo2Sync))) lfo2_.phase = 0.0f;
}

// Changes only the key state and releases no voice; a caller that wants silence must release the
// voices itself.
void SynthProcessor::dropLatchedKeys() noexcept {
    for (std::size_t k = 0; k < held_.size(); ++k) {
        if (held_[k] && !down_[k]) held_[k] = false;
    }
}

// ---------------------------------------------------------------------------------------
// Musical time, global modulators and the processing of the sum

void SynthProcessor::clockStep(std::optional<double> /*duration*/, int64_t /*frames*/) noexcept {
    // Advances the step position, swing, the sequencer and the arpeggiator.
}

void SynthProcessor::clockPulse() noexcept {
    // Measures the external pulse interval and steps the clock and the motion lane on it.
}

void SynthProcessor::transportStart() noexcept {
    // Sets the clock position back to the start.
}

void SynthProcessor::transportStop() noexcept {
    // Drops the pulse timing and pending sequencer notes.
}

void SynthProcessor::advanceMotionLane() noexcept {
    // Steps the motion lane on the internal clock.
}

void SynthProcessor::firePendingSequencerNotes() noexcept {
    // Fires the step's next ratchet note when its countdown has run out.
}

// Seconds per beat. An external clock counts 24 pulses to the beat: 1000 samples per pulse at
// 48000 Hz gives 24000 / 48000 = 0.5 s, or 120 bpm. Until a pulse interval is known the tempo
// parameter is used, which must not be 0 as it is the divisor.
float SynthProcessor::beatLength() const noexcept {
    if (on(value(P::clockSource)) && samplesPerClockPulse_ > 0.0) {
        return static_cast<float>(samplesPerClockPulse_ * 24.0) / sampleRate_;
    }
    return 60.0f / value(P::bpm);
}

std::array<float, 2> SynthProcessor::stepLFOs(float /*beatSeconds*/) noexcept {
    // The two LFOs, scaled by their depths and the motion macro; silent here.
    return {0.0f, 0.0f};
}

SynthProcessor::EffectSends SynthProcessor::applyEffectSends(float /*beatSeconds*/) const noexcept {
    // Delay and room sends shaped by the macros, and the tempo-synced delay time; dry here.
    return EffectSends{0.0f, value(P::delayTime), value(P::delayFeedback), 0.0f};
}

StereoFrame SynthProcessor::processEnsemble(StereoFrame in) noexcept {
    const EffectsFrame out = ensemble_.process(in.left, in.right, value(P::ensembleMix));
    return {out.left, out.right};
}

// Called for every frame, even when both sends are 0, unlike the ensemble, which is skipped at a
// mix of 0.
StereoFrame SynthProcessor::processEffects(StereoFrame in, const EffectSends& sends) noexcept {
    const EffectsFrame out =
        effects_.process(in.left, in.right, sends.delayMix, sends.delayTime, sends.delayFeedback, sends.roomMix,
                         value(P::roomSize), value(P::chorusMix), value(P::chorusRate), value(P::chorusDepth));
    return {out.left, out.right};
}

float SynthProcessor::duckGain(float /*beatSeconds*/) noexcept {
    // The tempo-locked duck; unity gain here.
    return 1.0f;
}

}  // namespace nolve
