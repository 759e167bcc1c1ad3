#pragma once
// The linear attack-decay-sustain-release envelope of a voice, stepped once per sample.

#include <algorithm>
#include <cstdint>

namespace nolve {

struct Envelope {
    enum class Stage : int32_t { idle, attack, decay, sustain, release };

    Stage stage = Stage::idle;
    float value = 0.0f;         // output, 0...1
    float releaseDelta = 0.0f;  // subtracted per sample while releasing

    // Back to idle at 0, as on a full voice restart.
    void reset() noexcept { *this = Envelope{}; }

    // A note start: the attack rises from the current value.
    void enterAttack() noexcept { stage = Stage::attack; }

    // One sample; times in seconds and the sustain level are read on every call,
    // so a change of a time alters the running segment at once.
    float step(float attack, float decay, float sustain, float sampleRate) noexcept {
        switch (stage) {
        case Stage::attack:
            value += 1.0f / std::max(attack * sampleRate, 1.0f);
            if (value >= 1.0f) {
                value = 1.0f;
                stage = Stage::decay;
            }
            break;
        case Stage::decay:
            value -= (1.0f - sustain) / std::max(decay * sampleRate, 1.0f);
            if (value <= sustain + 1e-6f) {
                value = sustain;
                stage = Stage::sustain;
            }
            break;
        case Stage::sustain: value = sustain; break;
        case Stage::release:
            value -= releaseDelta;
            if (value <= 1e-6f) {
                value = 0.0f;
                stage = Stage::idle;
            }
            break;
        case Stage::idle: value = 0.0f; break;
        }
        return value;
    }

    // Falls linearly from the present level to 0 in releaseTime seconds; an idle or
    // already releasing envelope is left alone.
    void release(float releaseTime, float sampleRate) noexcept {
        if (stage != Stage::attack && stage != Stage::decay && stage != Stage::sustain) return;
        releaseDelta = std::max(value, 1e-5f) / std::max(releaseTime * sampleRate, 1.0f);
        stage = Stage::release;
    }
};

}  // namespace nolve
