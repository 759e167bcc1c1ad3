#pragma once
// Constants that every audio block shares, each defined once.

namespace nolve {

// 2π as the nearest float, and as the six-decimal figure many of the engine's formulas are
// written with (one ulp lower). Both stay: the output is bit-exact to the formulas.
inline constexpr float twoPi = 6.2831855f;
inline constexpr float twoPiSixDigits = 6.283185f;

// The sample rates the engine and its blocks run at.
inline constexpr float minimumSampleRate = 8000.0f;
inline constexpr float maximumSampleRate = 384000.0f;

// False for NaN.
constexpr bool isSupportedSampleRate(float rate) noexcept {
    return rate >= minimumSampleRate && rate <= maximumSampleRate;
}

}  // namespace nolve
