// tanh in vectors, exactly the C library's tanhf.
//
// Lane layout: one value per lane, every lane on its own. The system's tanhf (and the expm1f it
// calls) is a chain of branches on the argument's bits; here every branch is computed in every
// lane and each lane takes its own, so each lane sees exactly the IEEE operations, in the same
// order, that the scalar code performs on its value (nothing fused), and the result has the same
// bits on every instruction-set target, whatever the floating-point mode.
//
// The algorithm and its constants are Sun's fdlibm, which the C library uses:
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved. Developed at SunPro, a Sun
// Microsystems, Inc. business. Permission to use, copy, modify, and distribute this software is
// freely granted, provided that this notice is preserved.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/dsp/Tanh.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>

#include "SynthCore/dsp/OverAllLanes-inl.hpp"
#include "SynthCore/dsp/Tanh.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;

HWY_INLINE V f(float v) { return hn::Set(D(), v); }
HWY_INLINE VI i32(int32_t v) { return hn::Set(DI(), v); }
HWY_INLINE V fromBits(VI bits) { return hn::BitCast(D(), bits); }
HWY_INLINE VI bitsOf(V v) { return hn::BitCast(DI(), v); }
HWY_INLINE V pick(hn::Mask<DI> m, V yes, V no) { return hn::IfThenElse(hn::RebindMask(D(), m), yes, no); }

// expm1 of x where tanh needs it: x in [2, 44] or in [-2, -2^-54], where none of the huge-argument
// exits applies.
HWY_INLINE V expm1Lanes(V x) {
    const D d;
    const VI hx = hn::And(bitsOf(x), i32(0x7fffffff));
    const auto negative = hn::Lt(bitsOf(x), hn::Zero(DI()));
    const auto reduce = hn::Gt(hx, i32(0x3eb17218));   // |x| > 0.5 ln2
    const auto nearOne = hn::Lt(hx, i32(0x3F851592));  // and |x| < 1.5 ln2
    const auto tinyArgument = hn::Lt(hx, i32(0x33000000));

    const V ln2Hi = f(6.9313812256e-01f);
    const V ln2Lo = f(9.0580006145e-06f);
    // Near one: k = +-1.
    const V hiNear = pick(negative, x + ln2Hi, x - ln2Hi);
    const V loNear = pick(negative, f(-9.0580006145e-06f), ln2Lo);
    const VI kNear = hn::IfThenElse(negative, i32(-1), i32(1));
    // Elsewhere k = (int)(x / ln2 +- 0.5).
    const VI kFar = hn::ConvertTo(DI(), f(1.4426950216e+00f) * x + pick(negative, f(-0.5f), f(0.5f)));
    const V tFar = hn::ConvertTo(d, kFar);
    const V hiFar = x - tFar * ln2Hi;
    const V loFar = tFar * ln2Lo;
    const V hi = pick(nearOne, hiNear, hiFar);
    const V lo = pick(nearOne, loNear, loFar);
    const V reduced = hi - lo;
    const V cReduced = (hi - reduced) - lo;

    const V xr = pick(reduce, reduced, x);
    const V c = pick(reduce, cReduced, hn::Zero(d));
    const VI k = hn::IfThenElseZero(reduce, hn::IfThenElse(nearOne, kNear, kFar));

    const V hfx = f(0.5f) * xr;
    const V hxs = xr * hfx;
    const V r1 =
        f(1.0f) +
        hxs * (f(-3.3333335072e-02f) +
               hxs * (f(1.5873016091e-03f) +
                      hxs * (f(-7.9365076090e-05f) + hxs * (f(4.0082177293e-06f) + hxs * f(-2.0109921195e-07f)))));
    const V t = f(3.0f) - r1 * hfx;
    const V e = hxs * ((r1 - t) / (f(6.0f) - xr * t));

    const V atZero = xr - (xr * e - hxs);
    const V e2 = (xr * (e - c) - c) - hxs;
    const V atMinusOne = f(0.5f) * (xr - e2) - f(0.5f);
    const V atOne =
        pick(hn::RebindMask(DI(), xr < f(-0.25f)), f(-2.0f) * (e2 - (xr + f(0.5f))), f(1.0f) + f(2.0f) * (xr - e2));
    const VI exponent = hn::ShiftLeft<23>(k);
    const V far = fromBits(bitsOf(f(1.0f) - (e2 - xr)) + exponent) - f(1.0f);
    // The shifts are only used where 2 <= k <= 56; elsewhere any in-range amount will do.
    const VI kShift = hn::Min(hn::Max(k, hn::Zero(DI())), i32(31));
    const V below23 =
        fromBits(bitsOf(fromBits(i32(0x3f800000) - hn::Shr(i32(0x1000000), kShift)) - (e2 - xr)) + exponent);
    const V from23 =
        fromBits(bitsOf((xr - (e2 + fromBits(hn::ShiftLeft<23>(i32(0x7f) - kShift)))) + f(1.0f)) + exponent);

    V out = pick(hn::Lt(k, i32(23)), below23, from23);
    out = pick(hn::Or(hn::Lt(k, i32(-1)), hn::Gt(k, i32(56))), far, out);
    out = pick(hn::Eq(k, i32(1)), atOne, out);
    out = pick(hn::Eq(k, i32(-1)), atMinusOne, out);
    out = pick(hn::Eq(k, hn::Zero(DI())), atZero, out);
    return pick(tinyArgument, x, out);
}

HWY_INLINE V tanhLanes(V x) {
    const VI jx = bitsOf(x);
    const VI ix = hn::And(jx, i32(0x7fffffff));
    const auto negative = hn::Lt(jx, hn::Zero(DI()));
    const V magnitude = fromBits(ix);
    const auto atLeastOne = hn::Gt(ix, i32(0x3f800000 - 1));
    const V t = expm1Lanes(pick(atLeastOne, f(2.0f) * magnitude, f(-2.0f) * magnitude));
    const V fromOne = f(1.0f) - f(2.0f) / (t + f(2.0f));
    const V belowOne = hn::Neg(t) / (t + f(2.0f));
    V z = pick(atLeastOne, fromOne, belowOne);
    z = pick(hn::Gt(ix, i32(0x41b00000 - 1)), f(1.0f) - f(1.0e-30f), z);  // |x| >= 22
    V out = pick(negative, hn::Neg(z), z);
    out = pick(hn::Lt(ix, i32(0x24000000)), x * (f(1.0f) + x), out);  // |x| < 2^-55
    out = pick(hn::Eq(ix, hn::Zero(DI())), x, out);
    const V inverse = f(1.0f) / x;
    out = pick(hn::Gt(ix, i32(0x7f800000 - 1)), pick(negative, inverse - f(1.0f), inverse + f(1.0f)), out);
    return out;
}

}  // namespace

void TanhInPlace(float* values, std::size_t n) { overAllLanes(D(), values, n, tanhLanes); }

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace nolve {

HWY_EXPORT(TanhInPlace);

void tanhInPlace(float* values, std::size_t n) noexcept { HWY_DYNAMIC_DISPATCH(TanhInPlace)(values, n); }

}  // namespace nolve

#endif  // HWY_ONCE
