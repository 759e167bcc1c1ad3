#pragma once
// Living Materials: a six-mode resonator voice struck by an impulse and noise and kept sounding by breath.
//
// A flat interface over plain records so the voice can be used without the rest of the engine.
// Every function is real-time safe after lm_init: no allocation, lock, system call or exception.
// A null record or output pointer makes any function a no-op (those returning int return 0).
// Each lm_voice belongs to one thread at a time; the component has no shared state.

#include <cstdint>

namespace nolve {

inline constexpr uint32_t lm_mode_count = 6;
// Samples between two recomputations of the resonator coefficients.
inline constexpr uint32_t lm_control_period = 32;
// Pan offset of each mode per unit of space: the fundamental near the centre, the others alternating.
inline constexpr float lm_pan[lm_mode_count] = {-0.03f, 0.23f, -0.23f, 0.23f, -0.23f, 0.23f};
// The odd polynomial of the excitation's sine, sin(t) for |t| <= pi/2, highest power first.
inline constexpr float lm_sine[6] = {-2.5052108e-8f, 2.7557319e-6f, -1.9841270e-4f,
                                     8.3333333e-3f,  -1.6666667e-1f, 1.0f};
// Recirculating values this small carry nothing audible and would otherwise become denormals.
inline constexpr float lm_flush = 1e-21f;

struct lm_macros {
    float material;
    float attack;
    float motion;
    float space;
};

struct lm_mode {
    float ratio;  // frequency as a multiple of the fundamental
    float gain;
    float decay_seconds;  // time to fall by 60 dB while the note is held
};

struct lm_profile {
    uint32_t count;  // 0: the built-in mode sets
    lm_mode modes[lm_mode_count];
};

struct lm_voice {
    float sample_rate;
    lm_macros target;           // set by lm_control
    lm_macros current;          // glides toward target over 13 ms
    float y1[lm_mode_count];    // real parts of the resonator states
    float y2[lm_mode_count];    // imaginary parts: the audible outputs
    float gain[lm_mode_count];  // input gain of each resonator
    float rc[lm_mode_count];    // per-sample rotation times decay, cosine part
    float rs[lm_mode_count];    // per-sample rotation times decay, sine part
    float env;                  // breath envelope
    float vel;                  // 0 means silent
    float transient;            // strike noise envelope
    float breath;               // smoothed, differentiated noise
    float last_noise;
    float spectral;     // slow random drift that wobbles the mode frequencies
    float phase;        // phase of the fundamental's sine excitation, cycles
    float fundamental;  // Hz
    lm_profile profile;
    uint32_t rng;
    uint32_t age;            // samples since note-on, saturating
    uint32_t control_phase;  // position in the recompute cycle
    int32_t gated;           // 1 while the note is held
};

void lm_init(lm_voice* voice, float sample_rate) noexcept;
void lm_control(lm_voice* voice, lm_macros macros) noexcept;
int lm_profile_put(lm_profile* profile, uint32_t index, lm_mode mode) noexcept;
int lm_profile_set(lm_voice* voice, const lm_profile* profile) noexcept;
void lm_note_on(lm_voice* voice, uint32_t note, uint32_t seed, float velocity) noexcept;
void lm_note_off(lm_voice* voice) noexcept;
void lm_retune(lm_voice* voice, float frequency, float velocity) noexcept;
int lm_is_active(const lm_voice* voice) noexcept;
void lm_tick(lm_voice* voice, float* left, float* right) noexcept;
// The resonator coefficients (gain, rc, rs) from the voice's current macros, spectral drift,
// fundamental, gate and profile: what lm_tick works out every lm_control_period samples, for code
// that runs the rest of lm_tick for many voices at once.
void lm_update_modes(lm_voice* voice) noexcept;

}  // namespace nolve
