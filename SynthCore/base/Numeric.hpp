#pragma once
// The one NaN-aware clamp, the one checked float-to-integer conversion and the
// always-on programming-error check that every part of Nolve uses.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace nolve {

// Stops the program with a message: for broken invariants that a coding error alone can cause.
[[noreturn]] inline void fatalError(const char* message) noexcept {
    std::fprintf(stderr, "Nolve: fatal error: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

#define NOLVE_CHECK(condition, message)                 \
    do {                                                \
        if (!(condition)) ::nolve::fatalError(message); \
    } while (false)

// Clamps v into [lo, hi]; a NaN becomes `ifNaN` (callers state it, usually lo).
template <typename F>
constexpr F clampOr(F v, F lo, F hi, F ifNaN) noexcept {
    static_assert(std::is_floating_point_v<F>);
    if (v != v) return ifNaN;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Clamps v into [lo, hi]; a NaN becomes lo.
template <typename F>
constexpr F clampLow(F v, F lo, F hi) noexcept {
    return clampOr(v, lo, hi, lo);
}

template <typename I>
constexpr I clampInt(I v, I lo, I hi) noexcept {
    static_assert(std::is_integral_v<I>);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Truncates toward zero into the integer type I; NaN gives 0 and values beyond
// the range of I saturate at its limits.
template <typename I, typename F>
constexpr I truncToInt(F v) noexcept {
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
    if (v != v) return 0;
    // Powers of two are exact in every float type, so these bounds compare exactly. The bounds of
    // a 32-bit integer, less 1, are exact in double too, and double arithmetic avoids the slow
    // extended-precision conversions on the audio path.
    using W = std::conditional_t<(sizeof(I) <= 4 && sizeof(F) <= sizeof(double)), double, long double>;
    constexpr W upper = static_cast<W>(std::numeric_limits<I>::max()) + W{1};
    constexpr W lower = static_cast<W>(std::numeric_limits<I>::min());
    const W x = static_cast<W>(v);
    if (x >= upper) return std::numeric_limits<I>::max();
    if (x <= lower - W{1}) return std::numeric_limits<I>::min();
    return static_cast<I>(x);
}

// Rounds half away from zero the way parameters are normalised: trunc(v + copysign(0.49999997, v)).
inline float roundHalfAwayParam(float v) noexcept { return std::trunc(v + std::copysign(0.49999997f, v)); }

// Rounds half away from zero to an integer (NaN gives 0, saturating).
template <typename I, typename F>
inline I roundToInt(F v) noexcept {
    return truncToInt<I>(std::round(v));
}

// Adds without overflow: the result saturates at the limits of the type.
template <typename I>
constexpr I saturatingAdd(I a, I b) noexcept {
    static_assert(std::is_integral_v<I>);
    I out{};
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? std::numeric_limits<I>::max() : std::numeric_limits<I>::min();
    }
    return out;
}

// Narrows a double to float: values beyond the float range become infinities of their sign
// instead of undefined behaviour.
inline float toFloat(double v) noexcept {
    if (v != v) return std::numeric_limits<float>::quiet_NaN();
    if (v > static_cast<double>(std::numeric_limits<float>::max())) {
        // Values that round to FLT_MAX stay finite; beyond half an ulp they overflow.
        return v >= 3.4028235677973366e38 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    }
    if (v < -static_cast<double>(std::numeric_limits<float>::max())) {
        return v <= -3.4028235677973366e38 ? -std::numeric_limits<float>::infinity()
                                           : -std::numeric_limits<float>::max();
    }
    return static_cast<float>(v);
}

inline bool isFinite(float v) noexcept { return std::isfinite(v); }

// A discrete parameter's value as the whole number the engine plays (truncation toward zero;
// NaN gives 0, out of range saturates).
inline int32_t asInt(float v) noexcept { return truncToInt<int32_t>(v); }

}  // namespace nolve
