#pragma once
// The engine's one pseudo-random source: a 32-bit xorshift generator (shifts 13, 17, 5).

#include <cstdint>

namespace nolve {

// A plain value: copy it to fork a sequence, set `state` to seed it. A state of 0 never
// leaves 0 (every owner seeds a non-zero state).
struct NoiseGenerator {
    static constexpr uint32_t defaultSeed = 0x1234ABCDu;

    uint32_t state = defaultSeed;

    // Advances the state and returns a value in [-1, 1): the low 24 bits scaled by 2^-23,
    // exact in a float, so the largest value is 1 - 2^-23.
    float next() noexcept {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFFFFu) * 0x1p-23f - 1.0f;
    }

    friend bool operator==(const NoiseGenerator&, const NoiseGenerator&) = default;
};

}  // namespace nolve
