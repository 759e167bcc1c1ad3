#pragma once
// A circular delay of whole samples and the all-pass diffuser built on it.

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

// What a recirculating buffer stores: magnitudes below 1e-18 become 0 so the loops never sink
// into denormals, and non-finite values become 0 as well, so one bad sample cannot hold a
// feedback loop at NaN or infinity for good.
inline float flushRecirculating(float v) noexcept {
    const float m = std::fabs(v);
    return (m >= 1e-18f && m <= std::numeric_limits<float>::max()) ? v : 0.0f;
}

// Linear interpolation in a circular buffer of n values at a position in [0, n]. A position
// that rounded up to n (a read just behind index 0) wraps to the start before the fraction
// is taken, so the fraction always stays in [0, 1).
inline float readInterpolated(const float* buffer, std::size_t n, float position) noexcept {
    if (position >= static_cast<float>(n)) position -= static_cast<float>(n);
    // Callers keep the position finite and inside the buffer, so the truncation is in range.
    const auto i = static_cast<std::size_t>(position);
    const std::size_t next = i + 1 == n ? 0 : i + 1;
    const float a = buffer[i];
    return a + (buffer[next] - a) * (position - static_cast<float>(i));
}

struct DelayLine {
    std::vector<float> buffer;
    // The value at `index` is the oldest one; the next write overwrites it.
    std::size_t index = 0;

    DelayLine() : buffer(1, 0.0f) {}

    DelayLine(float milliseconds, float sampleRate) : buffer(lengthFor(milliseconds, sampleRate), 0.0f) {}

    // Whole samples of a delay of `milliseconds` (truncated); lines shorter than 2 hold 1 value.
    static std::size_t lengthFor(float milliseconds, float sampleRate) noexcept {
        const long n = truncToInt<long>(milliseconds * sampleRate / 1000.0f);
        return n < 2 ? 1 : static_cast<std::size_t>(n);
    }

    float oldest() const noexcept { return buffer[index]; }

    // Overwrites the oldest value and moves on.
    void push(float v) noexcept {
        buffer[index] = v;
        if (++index == buffer.size()) index = 0;
    }
};

struct Allpass {
    DelayLine line;
    float gain = 0.62f;

    Allpass() = default;
    Allpass(float milliseconds, float sampleRate) : line(milliseconds, sampleRate) {}

    float process(float x) noexcept {
        const float d = line.oldest();
        const float w = x - gain * d;
        line.push(flushRecirculating(w));
        return d + gain * w;
    }
};

}  // namespace nolve
