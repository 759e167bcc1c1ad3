#pragma once
// A wavetable oscillator: warped phase, mip level by pitch, frame scan and A/B table morph.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"

namespace nolve {

// A small value type; next() runs per sample on the render thread: it allocates nothing,
// takes no lock and only reads the (immutable) bank it is given.
struct WavetableOscillator {
    float phase = 0.0f;    // cycle position in [0, 1)
    bool wrapped = false;  // the last next() wrapped the phase (a hard-sync source)

    // The level whose harmonics fit under 0.46 × sampleRate: ceil(log2(512 / harmonics)), 0 ... 8.
    static int32_t mipLevel(float frequency, float sampleRate) noexcept {
        float harmonics = 0.46f * sampleRate;
        if (frequency >= 1.0f) harmonics /= frequency;
        const float ratio = 512.0f / std::max(harmonics, 1.0f);
        // ceil(log2(ratio)) read off the float's exponent and mantissa: exact at every input, and
        // several times cheaper per sample than log2f and ceilf. NaN and ratios up to 1 give 0.
        if (!(ratio > 1.0f)) return 0;
        const uint32_t bits = std::bit_cast<uint32_t>(ratio);
        const int32_t exponent = static_cast<int32_t>(bits >> 23) - 127;
        const int32_t level = exponent + ((bits & 0x7FFFFFu) != 0u ? 1 : 0);
        return clampInt(level, 0, WavetableBank::levelCount - 1);
    }

    // The read position for phase p: 1 power, 2 mirror, 3 sine bend; any other mode reads p.
    // amount is expected in [0, 1].
    static float warpedPosition(int32_t warpMode, float p, float amount) noexcept {
        switch (warpMode) {
        case 1: return std::pow(p, std::exp2(2.0f * amount));
        case 2: return p + (2.0f * std::min(p, 1.0f - p) - p) * amount;
        case 3: return clampLow(p + std::sin(twoPiSixDigits * p) * amount / twoPiSixDigits, 0.0f, 0.999999f);
        default: return p;
        }
    }

    // One sample, then the phase advances. Table numbers beyond the bank's tables play its last
    // table (without an import, table 4 plays table 3); warp mode 4 quantises the output.
    float next(const WavetableBank& bank, int32_t tableA, int32_t tableB, int32_t warpMode, float frequency,
               float sampleRate, float position, float morph, float warpAmount) noexcept {
        const float inc = clampLow(frequency / sampleRate, 0.0f, 0.49f);
        const float amount = clampLow(warpAmount, 0.0f, 1.0f);
        const float p = phase;
        const float x = warpedPosition(warpMode, p, amount);

        const int32_t last = bank.tableCount() - 1;
        const int32_t a = clampInt(tableA, 0, last);
        const int32_t b = clampInt(tableB, 0, last);

        const float q = clampLow(position, 0.0f, 1.0f) * 7.0f;
        const int32_t f0 = std::min(truncToInt<int32_t>(q), 6);
        const float pf = q - static_cast<float>(f0);

        const int32_t level = mipLevel(frequency, sampleRate);

        // Masking the unsigned index keeps every read inside the cycle whatever the phase.
        const float s = x * 1024.0f;
        const int32_t whole = truncToInt<int32_t>(s);
        const uint32_t i0 = static_cast<uint32_t>(whole) & 1023u;
        const uint32_t i1 = (static_cast<uint32_t>(whole) + 1u) & 1023u;
        const float fr = s - static_cast<float>(whole);

        float out = read(bank, a, f0, level, i0, i1, fr, pf);
        if (b != a) {
            out += (read(bank, b, f0, level, i0, i1, fr, pf) - out) * clampLow(morph, 0.0f, 1.0f);
        }

        phase = p + inc;
        wrapped = phase >= 1.0f;
        if (wrapped) phase -= 1.0f;

        if (warpMode == 4 && warpAmount > 0.0f) {
            const float depth = std::min(warpAmount, 1.0f);
            const float steps = std::exp2(7.0f - 5.0f * depth);
            const float rounded = roundHalfAwayParam(steps * out) / steps;
            out += (rounded - out) * depth;
        }
        return out;
    }

    // The samples of a table for a reader of several layers at once: frame f at level l starts
    // (f × levelCount + l) × cycleSize samples on. Unchecked: table < bank.tableCount().
    static const float* cycles(const WavetableBank& bank, int32_t table) noexcept {
        return bank.levelData(table, 0, 0);
    }

private:
    static float read(const WavetableBank& bank, int32_t table, int32_t f0, int32_t level, uint32_t i0, uint32_t i1,
                      float fr, float pf) noexcept {
        const float* lo = bank.levelData(table, f0, level);
        const float* hi = bank.levelData(table, f0 + 1, level);
        const float v0 = lo[i0] + (lo[i1] - lo[i0]) * fr;
        const float v1 = hi[i0] + (hi[i1] - hi[i0]) * fr;
        return v0 + (v1 - v0) * pf;
    }
};

}  // namespace nolve
