// Living Materials modal voice: six decaying phasors excited by a strike and a breath.
#include "SynthCore/bridge/living_materials.h"

#include <cmath>
#include <limits>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"

namespace nolve {
namespace {

// The material macro blends these three ratio sets when no custom profile is loaded: A to B over 0
// to 0.5, then B to C over 0.5 to 1. At material 0.25, mode 1 sits halfway between 2.02 and 2.71,
// at 2.365.
constexpr float kRatiosA[lm_mode_count] = {1.0f, 2.02f, 3.03f, 4.1f, 5.34f, 6.9f};
constexpr float kRatiosB[lm_mode_count] = {1.0f, 2.71f, 4.11f, 5.42f, 7.16f, 9.29f};
constexpr float kRatiosC[lm_mode_count] = {1.0f, 2.03f, 3.76f, 5.33f, 7.49f, 10.32f};
// These sum to 0.843, close to the 0.85 total that lm_profile_set gives a custom profile, so both
// kinds play at a similar level.
constexpr float kGains[lm_mode_count] = {0.49f, 0.145f, 0.107f, 0.049f, 0.031f, 0.021f};

// Must not be zero: the shift-and-xor generator in lm_tick would stay at zero forever.
constexpr uint32_t kDefaultSeed = 1234567u;
constexpr float kDefaultSampleRate = 48000.0f;

constexpr lm_macros kDefaultMacros{0.25f, 0.6f, 0.3f, 0.3f};

// Unit range for a control input; anything non-finite (including +inf) means 0.
inline float unitOrZero(float v) noexcept { return std::isfinite(v) ? clampOr(v, 0.0f, 1.0f, 0.0f) : 0.0f; }

inline float flushTiny(float v) noexcept { return std::fabs(v) < lm_flush ? 0.0f : v; }

// sin(2 pi x) for x in [0, 1) without a library call: reduced to a quarter wave, then an odd
// Taylor polynomial whose error there stays below 6e-8, about the rounding of a float sine.
inline float sinCycles(float x) noexcept {
    // Folding keeps the angle within the polynomial's range of a quarter turn either way. For x =
    // 0.1, u is -0.4, folds to -0.1, and the negated result is sin(2 pi 0.1).
    float u = x - 0.5f;  // sin(2 pi x) = -sin(2 pi u)
    u = u > 0.25f ? 0.5f - u : (u < -0.25f ? -0.5f - u : u);
    const float t = u * twoPi;
    const float t2 = t * t;
    float p = lm_sine[0];
    for (uint32_t k = 1; k < 6; ++k) p = p * t2 + lm_sine[k];
    return -(t * p);
}

// The expensive part of the voice: frequencies, gains and decay factors of all six modes.
void recomputeModes(lm_voice& v) noexcept {
    const float sr = v.sample_rate;
    const float fmax = 0.43f * sr;
    const float material = v.current.material;
    const float motion = v.current.motion;
    const float space = v.current.space;
    const uint32_t count = v.profile.count;
    const bool custom = count != 0;

    for (uint32_t i = 0; i < lm_mode_count; ++i) {
        float ratio;
        float baseGain;
        float decay = 0.0f;
        if (custom) {
            // Modes beyond the profile get zero coefficients, so their states clear on the next
            // tick and lm_tick can run all six without checking the count.
            if (i >= count) {
                v.gain[i] = 0.0f;
                v.rc[i] = 0.0f;
                v.rs[i] = 0.0f;
                continue;
            }
            ratio = v.profile.modes[i].ratio;
            baseGain = v.profile.modes[i].gain;
            decay = v.profile.modes[i].decay_seconds;
        } else {
            ratio = material < 0.5f ? kRatiosA[i] + (kRatiosB[i] - kRatiosA[i]) * (2.0f * material)
                                    : kRatiosB[i] + (kRatiosC[i] - kRatiosB[i]) * (2.0f * (material - 0.5f));
            baseGain = kGains[i];
        }

        const float wobble = i == 0 ? 0.0006f : 0.0018f;
        const float f = ratio * v.fundamental * (1.0f + wobble * motion * v.spectral);

        // Modes fade out as they approach fmax rather than alias.
        const float edge = clampOr((fmax - f) / (0.08f * sr), 0.0f, 1.0f, 0.0f);
        const float brightness = i == 0 ? 1.0f : 0.7f * material + 0.56f;
        // The edge factor is 0 from fmax up and 1 below 0.35 of the sample rate. At 48 kHz that
        // means full gain under 16800 Hz and none from 20640 Hz.
        v.gain[i] = edge * baseGain * brightness;

        // An accepted profile has decays of at least 0.02, so a zero decay here means the built-in
        // set. With material 0.25 and space 0.3, mode 0 then rings for 0.33 s and mode 1 for 0.33
        // / 1.37 = 0.24 s.
        float seconds = decay > 0.0f
                            ? (0.76f * space + 0.48f) * decay
                            : (0.44f * space + 0.39f * material + 0.1f) / (0.37f * static_cast<float>(i) + 1.0f);
        // Release is heard in the modes only from the next recomputation, as lm_note_off leaves
        // control_phase alone.
        if (v.gated == 0) seconds *= 0.52f;
        const float perSample = std::exp(-6.91f / (seconds * sr));  // -60 dB after `seconds`

        const float fc = f < fmax ? f : fmax;  // a NaN frequency counts as fmax
        const float omega = fc * twoPi / sr;
        v.rc[i] = std::cos(omega) * perSample;
        v.rs[i] = std::sin(omega) * perSample;
    }
}

// The comparisons and finite checks also reject NaN. The loop requires every ratio to be at least
// 1, so the first lies between 1 and about 1.00001. A positive gain sum is what lets
// lm_profile_set divide by it.
bool profileAcceptable(const lm_profile& p) noexcept {
    if (p.count < 1 || p.count > lm_mode_count) return false;
    const float r0 = p.modes[0].ratio;
    if (!std::isfinite(r0) || !(std::fabs(r0 - 1.0f) <= 1e-5f)) return false;
    float sum = 0.0f;
    for (uint32_t i = 0; i < p.count; ++i) {
        const lm_mode& m = p.modes[i];
        if (!std::isfinite(m.ratio) || m.ratio < 1.0f || m.ratio > 32.0f) return false;
        if (!std::isfinite(m.gain) || m.gain < 0.0f || m.gain > 1.0f) return false;
        if (!std::isfinite(m.decay_seconds) || m.decay_seconds < 0.02f || m.decay_seconds > 4.0f) return false;
        sum += m.gain;
    }
    return sum > 0.0f;
}

}  // namespace

// Clears the whole record, including any profile. Velocity is then 0, so lm_tick outputs silence
// until lm_note_on.
void lm_init(lm_voice* voice, float sample_rate) noexcept {
    if (voice == nullptr) return;
    *voice = lm_voice{};
    voice->sample_rate = isSupportedSampleRate(sample_rate) ? sample_rate : kDefaultSampleRate;
    voice->rng = kDefaultSeed;
    voice->target = kDefaultMacros;
    voice->current = kDefaultMacros;
}

void lm_control(lm_voice* voice, lm_macros macros) noexcept {
    if (voice == nullptr) return;
    voice->target = lm_macros{unitOrZero(macros.material), unitOrZero(macros.attack), unitOrZero(macros.motion),
                              unitOrZero(macros.space)};
}

// An index may replace an existing mode or append the next one, so no gaps arise. Values are not
// checked here but in lm_profile_set.
int lm_profile_put(lm_profile* profile, uint32_t index, lm_mode mode) noexcept {
    if (profile == nullptr || index >= lm_mode_count || index > profile->count) return 0;
    profile->modes[index] = mode;
    if (index == profile->count) profile->count = index + 1;
    return 1;
}

// A null profile restores the built-in modes; a rejected one leaves the voice's current profile in
// place. Accepted gains are scaled to sum to 0.85: 0.5 and 0.2 become about 0.607 and 0.243.
int lm_profile_set(lm_voice* voice, const lm_profile* profile) noexcept {
    if (voice == nullptr) return 0;
    if (profile == nullptr) {
        voice->profile = lm_profile{};
        return 1;
    }
    if (!profileAcceptable(*profile)) return 0;
    voice->profile = *profile;
    float sum = 0.0f;
    for (uint32_t i = 0; i < profile->count; ++i) sum += profile->modes[i].gain;
    const float scale = 0.85f / sum;
    for (uint32_t i = 0; i < profile->count; ++i) voice->profile.modes[i].gain *= scale;
    return 1;
}

void lm_note_on(lm_voice* voice, uint32_t note, uint32_t seed, float velocity) noexcept {
    if (voice == nullptr) return;
    lm_voice& v = *voice;
    for (uint32_t i = 0; i < lm_mode_count; ++i) {
        v.y1[i] = 0.0f;
        v.y2[i] = 0.0f;
    }
    v.vel = unitOrZero(velocity);
    v.env = 0.0f;
    v.transient = 1.0f;
    v.age = 0;
    // Makes the first tick compute the coefficients for the new note before it uses them.
    v.control_phase = 0;
    v.breath = 0.0f;
    v.last_noise = 0.0f;
    v.spectral = 0.0f;
    v.phase = 0.0f;
    v.gated = 1;
    v.rng = seed != 0 ? seed : kDefaultSeed;
    // A new note starts at the requested macros instead of gliding from the previous note's.
    v.current = v.target;
    const uint32_t key = note < 127u ? note : 127u;
    v.fundamental = 440.0f * std::exp2((static_cast<float>(key) - 69.0f) / 12.0f);
}

void lm_note_off(lm_voice* voice) noexcept {
    if (voice == nullptr) return;
    voice->gated = 0;
}

// Resonator states and envelopes carry on, so this does not strike again. An unusable frequency
// keeps the old pitch, but the velocity is replaced regardless, and a non-finite one silences the
// voice.
void lm_retune(lm_voice* voice, float frequency, float velocity) noexcept {
    if (voice == nullptr) return;
    if (std::isfinite(frequency) && frequency > 0.0f) voice->fundamental = frequency;
    voice->vel = unitOrZero(velocity);
}

void lm_update_modes(lm_voice* voice) noexcept {
    if (voice != nullptr) recomputeModes(*voice);
}

// A held note counts as active even when quiet. After release, both envelopes and every resonator
// state must fall to 1e-5 or below.
int lm_is_active(const lm_voice* voice) noexcept {
    if (voice == nullptr) return 0;
    const lm_voice& v = *voice;
    if (!(v.vel > 0.0f)) return 0;
    if (v.gated != 0 || v.env > 1e-5f || v.transient > 1e-5f) return 1;
    for (uint32_t i = 0; i < lm_mode_count; ++i) {
        if (std::fabs(v.y1[i]) > 1e-5f || std::fabs(v.y2[i]) > 1e-5f) return 1;
    }
    return 0;
}

void lm_tick(lm_voice* voice, float* left, float* right) noexcept {
    if (voice == nullptr || left == nullptr || right == nullptr) return;
    lm_voice& v = *voice;
    if (!(v.vel > 0.0f)) {
        *left = 0.0f;
        *right = 0.0f;
        return;
    }
    const float sr = v.sample_rate;

    // One-pole smoothing: at 48 kHz each tick covers 1/624 of the remaining distance.
    const float glide = 0.013f * sr;
    v.current.material += (v.target.material - v.current.material) / glide;
    v.current.attack += (v.target.attack - v.current.attack) / glide;
    v.current.motion += (v.target.motion - v.current.motion) / glide;
    v.current.space += (v.target.space - v.current.space) / glide;

    uint32_t s = v.rng;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    v.rng = s;
    const float n = static_cast<float>(s >> 8) * 0x1p-23f - 1.0f;  // top 24 bits in [-1, 1)
    v.spectral += (n - v.spectral) * 1.5e-4f;

    const float fmax = 0.43f * sr;
    if (v.control_phase == 0) recomputeModes(v);
    v.control_phase = (v.control_phase + 1) % lm_control_period;

    const float attack = v.current.attack;
    const float motion = v.current.motion;
    const float space = v.current.space;

    if (v.gated != 0) {
        // The time constant runs from 31 ms at attack 0 to 8 ms at attack 1; the release below
        // runs from 25 ms to 175 ms with space.
        v.env += (1.0f - v.env) / ((0.008f + 0.023f * (1.0f - attack)) * sr);
    } else {
        v.env -= v.env / ((0.025f + 0.15f * space) * sr);
    }
    v.env = flushTiny(v.env);

    const float dn = n - v.last_noise;
    v.last_noise = n;
    v.breath += (dn - v.breath) * 0.035f;
    float strike = (0.003f + 0.021f * attack) * dn * v.transient;
    if (v.age == 0) strike += 0.52f + 0.46f * attack;
    // Stopping at the maximum keeps a very long note from wrapping to age 0 and firing the strike
    // impulse again.
    if (v.age != std::numeric_limits<uint32_t>::max()) ++v.age;
    v.transient *= 1.0f - 1.0f / ((0.003f + 0.023f * (1.0f - attack)) * sr);
    v.transient = flushTiny(v.transient);

    const float step = v.fundamental < fmax ? v.fundamental : fmax;  // a NaN fundamental counts as fmax
    // The step is at most 0.43 cycles, so one subtraction keeps the phase in the [0, 1) that
    // sinCycles needs.
    v.phase += step / sr;
    if (v.phase >= 1.0f) v.phase -= 1.0f;
    const float e = (0.00009f + 0.00037f * motion) * v.env * (0.25f * v.breath + sinCycles(v.phase));

    const float eSide = 0.22f * e;
    float sumL = 0.0f;
    float sumR = 0.0f;
    for (uint32_t i = 0; i < lm_mode_count; ++i) {
        const float x = (i == 0 ? e : eSide) + strike;
        const float a = v.y1[i];
        const float b = v.y2[i];
        // Rotates and decays the state as a complex number, with input entering the real part
        // only. Since nb uses the old a and b, a strike reaches the output one sample later.
        const float na = flushTiny(v.rc[i] * a - v.rs[i] * b + v.gain[i] * x);
        const float nb = flushTiny(v.rs[i] * a + v.rc[i] * b);
        v.y1[i] = na;
        v.y2[i] = nb;
        // At space 1, a pan of 0.23 weights left by 0.77 and right by 1.23; at space 0 both sides
        // are equal.
        const float q = lm_pan[i] * space;
        sumL += nb * (1.0f - q);
        sumR += nb * (1.0f + q);
    }

    // Velocity acts before the soft limit below, so harder notes are also compressed more. A sum
    // of 1 after this gain leaves as 0.5, and finite values stay within -1 to 1.
    const float g = v.vel * 0.78f;
    const float l = sumL * g;
    const float r = sumR * g;
    *left = l / (std::fabs(l) + 1.0f);
    *right = r / (std::fabs(r) + 1.0f);
}

}  // namespace nolve
