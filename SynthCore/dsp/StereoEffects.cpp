/*
 * Runs stereo frames through ring buffers that are read at fractional distances behind the write
 * position. StereoEffects::process works on one frame: the chorus adds its taps, the result enters
 * two crossed delay lines, and that result plus the repeats goes through the room. StereoEnsemble
 * has its own buffers and phase and stands outside that chain. The delay lines take raw sums first
 * and get their tanh later, so writeIndex and pendingDelay together tell which values are still
 * raw. Through silence, beginRest fixes the settings, restFrame moves phase and delay time, and
 * rest moves the indices.
 */
#include "SynthCore/dsp/StereoEffects.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "SynthCore/dsp/Tanh.hpp"

#include <cmath>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"

namespace nolve {

namespace {

// Whole samples of `seconds` at the rate, plus the guard values the interpolating reads use.
std::size_t paddedLength(float seconds, float sampleRate) {
    return static_cast<std::size_t>(truncToInt<long>(seconds * sampleRate)) + 4;
}

void checkRate(float sampleRate) {
    NOLVE_CHECK(isSupportedSampleRate(sampleRate), "Effects need a sample rate of 8000 to 384000 Hz");
}

// A read `delay` samples behind `index` in a buffer of n; the delay must lie in [0, n].
inline float readBehind(const std::vector<float>& buffer, std::size_t index, float delay) noexcept {
    // At index 10 with a delay of 576 in 1444 values, -566 wraps to 878; one wrap is enough
    // because the delay is at most n.
    float position = static_cast<float>(index) - delay;
    if (position < 0.0f) position += static_cast<float>(buffer.size());
    return readInterpolated(buffer.data(), buffer.size(), position);
}

// The delay lines sit behind tanh, which bounds everything but NaN.
inline float nanToZero(float v) noexcept { return v == v ? v : 0.0f; }

}  // namespace

// quietRun starts at the full length because the buffers start as +0. The initial stepRate bits
// are a NaN, so step starts at 0 until process sees a real rate. Both initialisers read members
// declared before them.
Chorus::Chorus(float sampleRate_)
    : bufferL(paddedLength(0.03f, sampleRate_), 0.0f),
      bufferR(paddedLength(0.03f, sampleRate_), 0.0f),
      sampleRate(sampleRate_),
      quietRun(static_cast<int64_t>(bufferL.size())),
      step(phaseStep(std::bit_cast<float>(stepRate))) {
    checkRate(sampleRate_);
}

// A step of at most one cycle keeps the phase within [0, 1] with a single wrap.
float Chorus::phaseStep(float rate) const noexcept { return clampLow(rate / sampleRate, 0.0f, 1.0f); }

void Chorus::process(float& left, float& right, float mix, float rate, float depth) noexcept {
    const float storedL = flushRecirculating(left);
    const float storedR = flushRecirculating(right);
    bufferL[writeIndex] = storedL;
    bufferR[writeIndex] = storedR;
    // The OR of the bits is 0 only when both stored values are +0.
    quietRun = (std::bit_cast<uint32_t>(storedL) | std::bit_cast<uint32_t>(storedR)) == 0 ? quietRun + 1 : 0;

    // Comparing bits lets a NaN rate match itself, so it too is worked out only once.
    if (std::bit_cast<uint32_t>(rate) != stepRate) {
        stepRate = std::bit_cast<uint32_t>(rate);
        step = phaseStep(rate);
    }
    advancePhase(phase, step);

    // Only the reads depend on the mix; the writes and the phase above have already moved on.
    if (mix > 1e-4f) {
        const float base = 0.012f * sampleRate;
        // Held to 0...1 so the swing never reaches past the buffer.
        const float swing = 0.006f * sampleRate * clampLow(depth, 0.0f, 1.0f);
        // At 48 kHz and full depth the delay is 576 samples swung by 288: at phase 0 the left
        // reads 576 back and the right 864, in a buffer of 1444.
        const float angle = twoPiSixDigits * phase;
        left += readBehind(bufferL, writeIndex, base + swing * std::sin(angle)) * mix;
        right += readBehind(bufferR, writeIndex, base + swing * std::cos(angle)) * mix;
    }

    if (++writeIndex == bufferL.size()) writeIndex = 0;
}

StereoEnsemble::StereoEnsemble(float sampleRate_)
    : left(paddedLength(0.05f, sampleRate_), 0.0f),
      right(paddedLength(0.05f, sampleRate_), 0.0f),
      sampleRate(sampleRate_),
      quietRun(static_cast<int64_t>(left.size())) {
    checkRate(sampleRate_);
}

StereoFrame StereoEnsemble::process(float inLeft, float inRight, float ensembleMix) noexcept {
    if (!(ensembleMix > 0.0f)) return {inLeft, inRight};

    const std::size_t n = left.size();
    const std::size_t i = index;
    left[i] = inLeft;
    right[i] = inRight;
    // A -0 has its sign bit set, so it ends the run although it compares equal to zero.
    quietRun = (std::bit_cast<uint32_t>(inLeft) | std::bit_cast<uint32_t>(inRight)) == 0 ? quietRun + 1 : 0;

    const float s0 = std::sin(twoPi * phase);
    const float s1 = std::sin(twoPi * (phase + 0.33f));
    const float s2 = std::sin(twoPi * (phase + 0.67f));

    // Each tap is 9...26 ms behind the write, well inside the 50 ms buffers.
    const float at = static_cast<float>(i);
    const auto tap = [&](const std::vector<float>& buffer, float milliseconds) noexcept {
        float position = at + milliseconds * sampleRate * -0.001f;
        if (position < 0.0f) position += static_cast<float>(n);
        return readInterpolated(buffer.data(), n, position);
    };
    // Each side mixes its own 13 ms tap with the other side's 21 ms tap, and s0 drives both taps
    // of the left buffer.
    const float a = tap(left, 13.0f + 4.0f * s0);
    const float b = tap(right, 21.0f + 5.0f * s1);
    const float c = tap(right, 13.0f + 4.0f * s2);
    const float e = tap(left, 21.0f + 5.0f * s0);
    const float wetL = (a + b) * 0.5f;
    const float wetR = (c + e) * 0.5f;

    index = i + 1 == n ? 0 : i + 1;
    advancePhase(phase, phaseStep());

    const float dry = 1.0f - 0.35f * ensembleMix;
    return {inLeft * dry + wetL * 0.48f * ensembleMix, inRight * dry + wetR * 0.48f * ensembleMix};
}

// Valid only at rest: the skipped writes would have stored +0 over +0. Index 2400 plus 10 frames
// in 2404 values lands on 6.
void StereoEnsemble::rest(int64_t frames) noexcept {
    index = static_cast<std::size_t>((static_cast<int64_t>(index) + frames) % static_cast<int64_t>(left.size()));
    quietRun += frames;
}

// The chorus is declared first, so its rate check runs before the delay lines are sized.
StereoEffects::StereoEffects(float sampleRate_)
    : chorus(sampleRate_),
      delayL(paddedLength(1.6f, sampleRate_), 0.0f),
      delayR(paddedLength(1.6f, sampleRate_), 0.0f),
      delaySamples(0.375f * sampleRate_),
      room(sampleRate_),
      sampleRate(sampleRate_),
      delayQuietRun(static_cast<int64_t>(delayL.size())) {}

StereoEffects::Rest StereoEffects::beginRest(float delayTime, float chorusRate) const noexcept {
    const float target = delayTime * sampleRate;
    // The gliding time stays between where it is and its target, so when both lie beyond a run
    // of waiting values, no tap reaches one.
    const float beyond = static_cast<float>(delayRun) + 2.0f;
    // The same hold as in glideDelay, so a NaN target counts as the present time.
    const float held = clampOr(target, 1.0f, static_cast<float>(delayL.size() - 1), delaySamples);
    // With delayRun 64 the bound is 66: a glide from 18000 to 24000 samples never meets a waiting
    // value. Written as a negation, so a NaN delay time counts as reading them.
    return {chorus.phaseStep(chorusRate), target, true, !(delaySamples > beyond && held > beyond)};
}

void StereoEffects::rest(const Rest& rest, int64_t frames, float roomSize) noexcept {
    const auto step = [frames](std::size_t index, std::size_t n) noexcept {
        return static_cast<std::size_t>((static_cast<int64_t>(index) + frames) % static_cast<int64_t>(n));
    };
    chorus.writeIndex = step(chorus.writeIndex, chorus.bufferL.size());
    chorus.quietRun += frames;
    writeIndex = step(writeIndex, delayL.size());
    // With readsWaiting set, restFrame has already moved the count, and moving it here would count
    // the frames twice. Otherwise 60 waiting plus 10 frames gives 6, as a settle at 64 would leave
    // it.
    if (!rest.readsWaiting) pendingDelay = static_cast<int>((pendingDelay + frames) % delayRun);
    delayQuietRun += frames;
    room.rest(frames, roomSize);
}

void StereoEffects::settleDelay() noexcept {
    const std::size_t n = delayL.size();
    const auto count = static_cast<std::size_t>(pendingDelay);
    // Cleared so that no value gets its tanh twice.
    pendingDelay = 0;
    if (count == 0) return;
    // writeIndex must already be one past the newest value. With writeIndex 10, 64 waiting and n
    // 76804, start is 76750: 54 values run to the end and 10 continue from the front. Adding n
    // first keeps the unsigned difference from going below zero.
    const std::size_t start = (writeIndex + n - count) % n;
    // The waiting values, oldest first, may wrap around the end of the lines.
    const std::size_t first = std::min(count, n - start);
    for (std::vector<float>* line : {&delayL, &delayR}) {
        float* values = line->data();
        tanhInPlace(values + start, first);
        tanhInPlace(values, count - first);
        for (std::size_t i = 0; i < first; ++i) values[start + i] = nanToZero(values[start + i]);
        for (std::size_t i = 0; i < count - first; ++i) values[i] = nanToZero(values[i]);
    }
}

StereoFrame StereoEffects::process(float left, float right, float delayMix, float delayTime, float delayFeedback,
                                   float roomMix, float roomSize, float chorusMix, float chorusRate,
                                   float chorusDepth) noexcept {
    float l = left;
    float r = right;

    chorus.process(l, r, chorusMix, chorusRate, chorusDepth);

    const std::size_t n = delayL.size();
    // The glide comes first because both the read position and the waiting test use the new
    // delaySamples.
    glideDelay(delayTime * sampleRate);
    float position = static_cast<float>(writeIndex) - delaySamples;
    if (position < 0.0f) position += static_cast<float>(n);
    // Raw values must not reach the taps. With 48 waiting, a delay of 50 samples settles them now,
    // while one of 51 does not.
    if (pendingDelay > 0 && waitingMayBeRead()) settleDelay();
    const float tapL = readInterpolated(delayL.data(), n, position);
    const float tapR = readInterpolated(delayR.data(), n, position);
    // Each side's repeats feed the other side's line, so repeats alternate between the sides;
    // tanh keeps the loop bounded at any feedback.
    const float intoL = l + delayFeedback * tapR;
    const float intoR = r + delayFeedback * tapL;
    delayL[writeIndex] = intoL;
    delayR[writeIndex] = intoR;
    delayQuietRun = (std::bit_cast<uint32_t>(intoL) | std::bit_cast<uint32_t>(intoR)) == 0 ? delayQuietRun + 1 : 0;
    if (++writeIndex == n) writeIndex = 0;
    // Comes after the index has moved on, since settleDelay counts back from writeIndex.
    if (++pendingDelay == delayRun) settleDelay();
    // The repeats join the output after the lines were fed, so delayMix changes what is heard and
    // what the room receives, but not the feedback loop.
    l += tapL * delayMix;
    r += tapR * delayMix;

    room.process(l, r, roomMix, roomSize);
    return {l, r};
}

}  // namespace nolve
