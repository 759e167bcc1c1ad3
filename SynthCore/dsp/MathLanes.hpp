#pragma once
// exp2, exp, tan and sin of many floats at once, bit for bit what the C library's float functions
// give; worth it from a few values on.
//
// The vectors reproduce the system C library's own operation sequence (glibc's exp2f, expf and
// sinf in their fused-multiply-add variants, its tanf); a check against the scalar calls at
// preparation sends a function, for good, to a loop over the scalar calls if any result differs
// (another library or variant). With the library and processor the vectors were tested on, a short
// spot check serves; elsewhere a thorough one.

#include <cstddef>

namespace nolve {

// Each replaces values[0..n) by f(values[i]) with exactly the bits of std::exp2(float),
// std::exp(float), std::tan(float) and std::sin(float) on this machine, for every input.
// Real-time safe once prepareMathLanes() has run.
void exp2InPlace(float* values, std::size_t n) noexcept;
void expInPlace(float* values, std::size_t n) noexcept;
void tanInPlace(float* values, std::size_t n) noexcept;
void sinInPlace(float* values, std::size_t n) noexcept;

// Makes the one-time check against the scalar calls now, so the render thread never does it.
void prepareMathLanes() noexcept;

// Whether the check found the vectors equal to the scalar calls (if not, the scalar loop serves).
bool mathLanesPassedCheck() noexcept;

// Tests only: whether the vectors pass the thorough check, which serves where the library or the
// processor is not the one the vectors were tested on.
bool mathLanesPassFullCheckForTest() noexcept;

// Tests only: true sends every function to the scalar fallback, false back to the checked choice.
void useScalarMathLanesForTest(bool scalar) noexcept;

}  // namespace nolve
