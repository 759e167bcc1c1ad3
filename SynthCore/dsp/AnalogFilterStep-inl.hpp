// One oversampled step of the character filter, written once over a lane type: a single float
// (AnalogFilter::process) or a vector of many filters (the lane kernels), so every lane computes
// exactly the operations of the scalar filter. Every operation is one IEEE single-precision
// operation; nothing is fused, so each lane's bits are those of the scalar step on any target.
//
// Included once per instruction-set target (the guard flips with Highway's target toggle), so
// the vector instantiations compile for the target whose kernel uses them.

#if defined(NOLVE_ANALOG_FILTER_STEP_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef NOLVE_ANALOG_FILTER_STEP_INL_
#undef NOLVE_ANALOG_FILTER_STEP_INL_
#else
#define NOLVE_ANALOG_FILTER_STEP_INL_
#endif

#include <cstdint>

#include <hwy/highway.h>

// The loops over the n filters are unrolled, so each filter's state stays in registers.
#ifndef NOLVE_UNROLL_FILTERS
#define NOLVE_UNROLL_FILTERS _Pragma("GCC unroll 8")
#endif

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {

// The lane type of the scalar filter: one float, with bool masks.
struct ScalarLanes {
    using V = float;
    using M = bool;
    static constexpr bool isVector = false;
    static HWY_INLINE V set(float v) noexcept { return v; }
    static HWY_INLINE V select(M m, V yes, V no) noexcept { return m ? yes : no; }
    // a > b ? a : b, and a < b ? a : b: a NaN in a gives b.
    static HWY_INLINE V maxOr(V a, V b) noexcept { return a > b ? a : b; }
    static HWY_INLINE V minOr(V a, V b) noexcept { return a < b ? a : b; }
    static HWY_INLINE M finite(V v) noexcept { return v - v == 0.0f; }
    static HWY_INLINE V keep(V v, M ok) noexcept { return ok ? v : 0.0f; }
    static HWY_INLINE M both(M a, M b) noexcept { return a && b; }
    static HWY_INLINE M either(M a, M b) noexcept { return a || b; }
    static HWY_INLINE M negate(M a) noexcept { return !a; }
    static HWY_INLINE bool allTrue(M a) noexcept { return a; }
};

// The lane type of a Highway vector of floats.
template <class D>
struct VectorLanes {
    using V = hwy::HWY_NAMESPACE::Vec<D>;
    using M = hwy::HWY_NAMESPACE::Mask<D>;
    static constexpr bool isVector = true;
    static HWY_INLINE V set(float v) noexcept { return hwy::HWY_NAMESPACE::Set(D(), v); }
    static HWY_INLINE V select(M m, V yes, V no) noexcept { return hwy::HWY_NAMESPACE::IfThenElse(m, yes, no); }
    static HWY_INLINE V maxOr(V a, V b) noexcept {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        return hwy::HWY_NAMESPACE::Max(a, b);  // maxps: the second operand where unordered
#else
        return hwy::HWY_NAMESPACE::IfThenElse(a > b, a, b);
#endif
    }
    static HWY_INLINE V minOr(V a, V b) noexcept {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        return hwy::HWY_NAMESPACE::Min(a, b);
#else
        return hwy::HWY_NAMESPACE::IfThenElse(a < b, a, b);
#endif
    }
    static HWY_INLINE M finite(V v) noexcept { return (v - v) == hwy::HWY_NAMESPACE::Zero(D()); }
    static HWY_INLINE V keep(V v, M ok) noexcept { return hwy::HWY_NAMESPACE::IfThenElseZero(ok, v); }
    static HWY_INLINE M both(M a, M b) noexcept { return hwy::HWY_NAMESPACE::And(a, b); }
    static HWY_INLINE M either(M a, M b) noexcept { return hwy::HWY_NAMESPACE::Or(a, b); }
    static HWY_INLINE M negate(M a) noexcept { return hwy::HWY_NAMESPACE::Not(a); }
    static HWY_INLINE bool allTrue(M a) noexcept { return hwy::HWY_NAMESPACE::AllTrue(D(), a); }
    static HWY_INLINE V abs(V v) noexcept { return hwy::HWY_NAMESPACE::Abs(v); }
};

// AnalogFilter::saturate: the clamp to +-3 sends NaN to -3, as the scalar clamp does.
template <class L>
HWY_INLINE typename L::V saturateLanes(typename L::V v) noexcept {
    using V = typename L::V;
    // Inside +-3 the clamp changes nothing. A scalar skips it on a test that keeps it off the
    // dependency chain; for vectors the clamp costs fewer instructions than the test.
    V w = v;
    if (L::isVector || !L::allTrue(L::both(v >= L::set(-3.0f), v <= L::set(3.0f)))) {
        w = L::minOr(L::maxOr(v, L::set(-3.0f)), L::set(3.0f));
    }
    const V w2 = w * w;
    return w * (L::set(27.0f) + w2) / (L::set(27.0f) + L::set(9.0f) * w2);
}

// The saturation above without its clamp, which changes nothing inside +-3; `peak` keeps the
// largest magnitude it met, so that a peak beyond 3 shows a lane whose result the clamp would
// have changed. (A NaN may slip past the peak; see ladderSteps for what catches it.)
template <class L>
HWY_INLINE typename L::V saturateWithin(typename L::V v, typename L::V& peak) noexcept {
    using V = typename L::V;
    peak = L::maxOr(peak, L::abs(v));
    const V w2 = v * v;
    return v * (L::set(27.0f) + w2) / (L::set(27.0f) + L::set(9.0f) * w2);
}

// The four-stage ladder (models ladder24 and ladder12). s1...s4 hold saturate(z1...z4), so a
// stage's new saturated value serves as the next step's old one.
template <class L>
struct LadderState {
    typename L::V z1, z2, z3, z4, s1, s2, s3, s4;
};

template <class L>
struct LadderSettings {
    typename L::V alpha, feedback, gain;  // gain = 1 + 0.15 × feedback
    typename L::M twelve;                 // the 12 dB output (stage 2)
};

// The five stages of one step of n independent filters, one after another: the input's
// saturation, then each stage's update and saturation (the last one with the output). Stage k
// takes the values stage k - 1 left in s and u.
template <int stage, class L, int n, bool within = false>
HWY_INLINE void ladderStage(LadderState<L>* s, const LadderSettings<L>* c, const typename L::V* x, typename L::V* u,
                            typename L::V* y, typename L::M* cleared, typename L::V* peak) noexcept {
    using V = typename L::V;
    using M = typename L::M;
    static_assert(!within || L::isVector);
    const auto saturate = [&](V v) noexcept {
        if constexpr (within) {
            return saturateWithin<L>(v, *peak);
        } else {
            return saturateLanes<L>(v);
        }
    };
    if constexpr (stage == 0) {
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) u[j] = saturate(x[j] - c[j].feedback * s[j].z4);
    } else if constexpr (stage == 1) {
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].z1 = s[j].z1 + c[j].alpha * (u[j] - s[j].s1);
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].s1 = saturate(s[j].z1);
    } else if constexpr (stage == 2) {
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].z2 = s[j].z2 + c[j].alpha * (s[j].s1 - s[j].s2);
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].s2 = saturate(s[j].z2);
    } else if constexpr (stage == 3) {
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].z3 = s[j].z3 + c[j].alpha * (s[j].s2 - s[j].s3);
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) s[j].s3 = saturate(s[j].z3);
    } else {
        static_assert(stage == 4);
        NOLVE_UNROLL_FILTERS
        for (int j = 0; j < n; ++j) {
            s[j].z4 = s[j].z4 + c[j].alpha * (s[j].s3 - s[j].s4);
            // All four stages always run, so the 12 dB output keeps the four-stage resonance loop.
            const V out = L::select(c[j].twelve, s[j].z2, s[j].z4) * c[j].gain;
            if constexpr (within) {
                // No tests, so `cleared` is not read (it may be null).
                s[j].s4 = saturate(s[j].z4);
                y[j] = out;
                continue;
            }
            const M ok = L::both(L::finite(x[j]), L::finite(out));
            // Every lane finite is the rule; the state then stays off the test's dependency chain.
            if (L::allTrue(ok)) {
                s[j].s4 = saturate(s[j].z4);
                y[j] = out;
                continue;
            }
            s[j].z1 = L::keep(s[j].z1, ok);
            s[j].z2 = L::keep(s[j].z2, ok);
            s[j].z3 = L::keep(s[j].z3, ok);
            s[j].z4 = L::keep(s[j].z4, ok);
            s[j].s1 = L::keep(s[j].s1, ok);
            s[j].s2 = L::keep(s[j].s2, ok);
            s[j].s3 = L::keep(s[j].s3, ok);
            s[j].s4 = saturateLanes<L>(s[j].z4);
            cleared[j] = L::either(cleared[j], L::negate(ok));
            y[j] = L::keep(out, ok);
        }
    }
}

// One input value for each of n independent filters (n a compile-time count, so that the steps of
// all n interleave and each filter's dependency chain hides behind the others'); returns the
// outputs in y. A non-finite input or result zeroes a lane's state and gives 0, and marks the lane
// in `cleared`, so that the caller clears the other family's state too.
// With `within` set (vectors only), the saturations skip their clamps and gather in *peak the
// largest magnitude they met, and no lane is tested for values that are not finite. The caller
// then runs the steps again as above for the lanes with a voice whose results could differ: a
// peak beyond 3 (or NaN), or z4 or an output that is not finite (a NaN or infinity met anywhere in
// the steps reaches z4, or the output). That takes the clamps and the tests off the dependency
// chain of a filter that has nothing to hide behind.
template <class L, int n, bool within = false>
HWY_INLINE void ladderSteps(LadderState<L>* s, const LadderSettings<L>* c, const typename L::V* x, typename L::V* y,
                            typename L::M* cleared, typename L::V* peak = nullptr) noexcept {
    typename L::V u[n];
    ladderStage<0, L, n, within>(s, c, x, u, y, cleared, peak);
    ladderStage<1, L, n, within>(s, c, x, u, y, cleared, peak);
    ladderStage<2, L, n, within>(s, c, x, u, y, cleared, peak);
    ladderStage<3, L, n, within>(s, c, x, u, y, cleared, peak);
    ladderStage<4, L, n, within>(s, c, x, u, y, cleared, peak);
}

// After steps with `within`: the lanes whose results are those of the steps with their clamps and
// tests, from the peak the steps gathered, the last z4, and the sum of y - y over their outputs
// (0 where every output was finite).
template <class L>
HWY_INLINE typename L::M heldWithin(typename L::V peak, typename L::V z4, typename L::V outputs) noexcept {
    return L::both(L::both(peak <= L::set(3.0f), L::finite(z4)), outputs == L::set(0.0f));
}

// The trapezoidal state-variable filter (models lowPass to biteHigh).
template <class L>
struct StateVariableState {
    typename L::V ic1, ic2;
};

template <class L>
struct StateVariableSettings {
    typename L::V g, k;
    typename L::V drive;                                 // 0.12 × feedback
    typename L::V denominator;                           // 1 + g × (g + k)
    typename L::M bite, takesLow, takesHigh, takesBand;  // otherwise the notch
};

template <class L, int n>
HWY_INLINE void stateVariableSteps(StateVariableState<L>* s, const StateVariableSettings<L>* c, const typename L::V* x,
                                   typename L::V* y, typename L::M* cleared) noexcept {
    using V = typename L::V;
    using M = typename L::M;
    V in[n], band[n], low[n];
    NOLVE_UNROLL_FILTERS
    for (int j = 0; j < n; ++j) {
        const V driven = saturateLanes<L>(L::set(1.5f) * x[j] - c[j].drive * saturateLanes<L>(s[j].ic2));
        in[j] = L::select(c[j].bite, driven, x[j]);
    }
    NOLVE_UNROLL_FILTERS
    for (int j = 0; j < n; ++j) band[j] = (c[j].g * (in[j] - s[j].ic2) + s[j].ic1) / c[j].denominator;
    NOLVE_UNROLL_FILTERS
    for (int j = 0; j < n; ++j) {
        low[j] = s[j].ic2 + c[j].g * band[j];
        s[j].ic1 = L::set(2.0f) * band[j] - s[j].ic1;
        s[j].ic2 = L::set(2.0f) * low[j] - s[j].ic2;
    }
    NOLVE_UNROLL_FILTERS
    for (int j = 0; j < n; ++j) {
        const V high = (in[j] - c[j].k * band[j]) - low[j];
        const V notch = low[j] + high;
        V out = L::select(c[j].takesLow, low[j],
                          L::select(c[j].takesHigh, high, L::select(c[j].takesBand, band[j], notch)));
        // Tested before the bite models' output saturation, which would hide a runaway state as +-1.
        const M ok = L::both(L::finite(x[j]), L::finite(out));
        out = L::select(c[j].bite, saturateLanes<L>(L::set(1.6f) * out), out);
        if (L::allTrue(ok)) {
            y[j] = out;
            continue;
        }
        s[j].ic1 = L::keep(s[j].ic1, ok);
        s[j].ic2 = L::keep(s[j].ic2, ok);
        cleared[j] = L::either(cleared[j], L::negate(ok));
        y[j] = L::keep(out, ok);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#endif  // NOLVE_ANALOG_FILTER_STEP_INL_
