#pragma once
// A voice's Living Materials modal voice and the per-sample glue that plays it from the voice's fields.
//
// Real-time safe: nothing here allocates, locks or throws. Render thread only.

#include <cmath>
#include <cstdint>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/bridge/living_materials.h"
#include "SynthCore/dsp/StereoFrame.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

struct LivingMaterialsDSP {
    lm_voice voice;

    LivingMaterialsDSP() noexcept : LivingMaterialsDSP(48000.0f) {}
    explicit LivingMaterialsDSP(float sampleRate) noexcept { lm_init(&voice, sampleRate); }

    // The four macros as the voice takes them: the commanded targets, not the glided values,
    // since the modal voice glides them itself.
    static lm_macros macrosFrom(const float* targets) noexcept {
        return lm_macros{targets[Parameter::macroBrightness], targets[Parameter::macroEdge],
                         targets[Parameter::macroMotion], targets[Parameter::macroSpace]};
    }

    // Note start (not for a pure legato continuation): the macros first, so the note starts on them.
    // The seed is the low 32 bits of the voice's age; notes outside 0...127 are pinned to the nearest end.
    void start(const float* targets, int note, uint64_t age, float velocity) noexcept {
        lm_control(&voice, macrosFrom(targets));
        const uint32_t key = static_cast<uint32_t>(clampInt(note, 0, 127));
        lm_note_on(&voice, key, static_cast<uint32_t>(age & 0xFFFFFFFFu), velocity);
    }

    void release() noexcept { lm_note_off(&voice); }
};

// The per-sample glue that plays a voice's Living Materials. `V` is the voice, with the fields
// controlCounter, crossfade (int), note (int), pitch, velocity, sequenceGlide, lastL, lastR,
// transitionL, transitionR (float), stepAccent, active (bool) and materials (LivingMaterialsDSP).
// `parameters` and `targets` are the processor's 140 current and commanded values.
//
// The part before the modal voice's sample: the control block, which retunes and steers the modal
// voice. Ends the voice (active false, last outputs 0) and returns false once the modal voice has
// died away; the sample is then silence.
template <typename V>
bool beginLivingMaterials(V& v, const float* parameters, const float* targets, float sampleRate, float bend) noexcept {
    if (v.controlCounter == 0) {
        const float g = v.sequenceGlide > 0.0f ? v.sequenceGlide : parameters[Parameter::glide];
        // A NaN glide time jumps like a zero one instead of poisoning the pitch for the whole note.
        const float coefficient = g >= 0.001f ? 1.0f - std::exp(-16.0f / (sampleRate * g)) : 1.0f;
        v.pitch += (static_cast<float>(v.note) - v.pitch) * coefficient;

        // Bend (+-2 semitones) and glide only: drift, tuning and the matrix do not reach this voice.
        const float frequency = 440.0f * std::exp2((2.0f * bend + v.pitch - 69.0f) / 12.0f);
        lm_retune(&v.materials.voice, frequency, v.velocity);
        lm_control(&v.materials.voice, LivingMaterialsDSP::macrosFrom(targets));

        if (v.crossfade == 0 && lm_is_active(&v.materials.voice) == 0) {
            v.active = false;
            v.lastL = 0.0f;
            v.lastR = 0.0f;
            return false;
        }
    }
    v.controlCounter = (v.controlCounter + 1) % 16;
    return true;
}

// The part after: the modal voice's sample (l, r) with the step accent and the takeover fade.
template <typename V>
StereoFrame endLivingMaterials(V& v, float l, float r) noexcept {
    if (v.stepAccent) {
        l *= 1.22f;
        r *= 1.22f;
    }
    if (v.crossfade > 0) {
        const float w = static_cast<float>(v.crossfade) / 64.0f;
        l = l * (1.0f - w) + v.transitionL * w;
        r = r * (1.0f - w) + v.transitionR * w;
        v.crossfade -= 1;
    }
    v.lastL = l;
    v.lastR = r;
    return {l, r};
}

// One sample of a voice that plays Living Materials, as above.
template <typename V>
StereoFrame renderLivingMaterials(V& v, const float* parameters, const float* targets, float sampleRate,
                                  float bend) noexcept {
    if (!beginLivingMaterials(v, parameters, targets, sampleRate, bend)) return {0.0f, 0.0f};
    float l = 0.0f;
    float r = 0.0f;
    lm_tick(&v.materials.voice, &l, &r);
    return endLivingMaterials(v, l, r);
}

}  // namespace nolve
