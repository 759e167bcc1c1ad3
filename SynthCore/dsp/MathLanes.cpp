// exp2, exp, tan and sin in vectors, exactly the C library's exp2f, expf, tanf and sinf.
//
// Lane layout: one value per lane, every lane on its own; each branch of the scalar code is
// computed in every lane and each lane takes its own, so every lane sees the IEEE operations, in
// the same order, that the library performs on its value, and the floating-point mode (flushing
// of denormals) acts on both alike.
// - exp2 and exp run in double lanes (a float vector of half width widened): the library widens x,
//   splits it as k/32 + r with a shifter constant, looks 2^(k/32) up in its 32-entry table (a
//   gather), and evaluates a cubic with fused multiply-adds. The fused steps here are exactly
//   those the library's FMA variant fuses (chosen by it on CPUs with FMA and AVX2), so they are
//   only built on x86 targets with hardware FMA; the other targets loop over the scalar calls.
//   Arguments beyond the reduction (|x| >= 128 for exp2, >= 88 for exp, NaN) take the library's
//   own special results, overflow and underflow products included.
// - tan runs the range reduction (x - n pi/2 in double) on the two halves of a float vector and
//   the float kernel in full float lanes, with nothing fused, as the library does. The few lanes
//   with |x| >= 120 or not finite (the library's 192-bit reduction) are handed to the scalar call.
// - sin runs in double lanes like exp2: the reduction by a multiple of pi/2 (fused, as the FMA
//   variant has it) and the sine and cosine polynomials of the rest, each lane taking its
//   quadrant's; |x| >= 120 and the specials go to the scalar call as for tan.
//
// The exp2f/expf/sinf algorithms, their tables and polynomials, and the tanf range reduction come from
// Arm's optimized-routines as carried by the C library: Copyright (c) 2017-2018, Arm Limited.
// SPDX-License-Identifier: MIT.
// The tanf kernel and its constants are Sun's fdlibm:
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved. Developed at SunPro, a Sun
// Microsystems, Inc. business. Permission to use, copy, modify, and distribute this software is
// freely granted, provided that this notice is preserved.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/dsp/MathLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Denormals.hpp"
#include "SynthCore/dsp/MathLanes.hpp"
#include "SynthCore/dsp/OverAllLanes-inl.hpp"

#ifndef NOLVE_MATH_LANES_SHARED
#define NOLVE_MATH_LANES_SHARED
namespace nolve::math_lanes {
namespace {

// 2^(i/32) as the bits of a double, less i << 47, so that adding k << 47 gives 2^(k/32).
alignas(64) constexpr uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

void exp2Scalar(float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) values[i] = std::exp2(values[i]);
}
void expScalar(float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) values[i] = std::exp(values[i]);
}
void tanScalar(float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) values[i] = std::tan(values[i]);
}
void sinScalar(float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) values[i] = std::sin(values[i]);
}

}  // namespace
}  // namespace nolve::math_lanes
#endif  // NOLVE_MATH_LANES_SHARED

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2 && !defined(HWY_DISABLE_BMI2_FMA)

namespace hn = hwy::HWY_NAMESPACE;

// ---- exp2 and exp: double lanes, floats at half width.
using DD = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<DD>;
using DS = hn::RebindToSigned<DD>;
using DF = hn::Rebind<float, DD>;
using DFI = hn::RebindToSigned<DF>;
using VD = hn::Vec<DD>;
using VU = hn::Vec<DU>;
using VF = hn::Vec<DF>;
using VFI = hn::Vec<DFI>;

HWY_INLINE VD dv(double v) { return hn::Set(DD(), v); }
HWY_INLINE VF fv(float v) { return hn::Set(DF(), v); }

// s * (C0 r^3 + C1 r^2 + C2 r + 1) with s = 2^(k/32) from the table, fused as the library fuses.
HWY_INLINE VF scaledCubic(VD r, VU ki, double c0, double c1, double c2) {
    const VU index = hn::And(ki, hn::Set(DU(), 31));
    const VU t = hn::GatherIndex(DU(), math_lanes::exp2Table, hn::BitCast(DS(), index)) + hn::ShiftLeft<47>(ki);
    const VD s = hn::BitCast(DD(), t);
    const VD z = hn::MulAdd(r, dv(c0), dv(c1));
    const VD r2 = r * r;
    VD y = hn::MulAdd(r, dv(c2), dv(1.0));
    y = hn::MulAdd(z, r2, y);
    return hn::DemoteTo(DF(), y * s);
}

// The library's exits for |x| beyond the reduction: -inf gives 0, NaN and +inf x + x, and the
// overflow and underflow results are the products it makes (huge * huge, tiny * tiny), which the
// floating-point mode rounds or flushes here as there.
HWY_INLINE VF beyondRange(VF x, VFI bits, VFI abstop, VF core, hn::Mask<DF> under, float overAbove, float tinyBelow) {
    const DF df;
    const auto over = hn::Gt(x, fv(overAbove));
    const auto mayUnder = hn::Lt(x, fv(tinyBelow));
    VF factor = hn::IfThenElse(over, fv(0x1p97f), hn::IfThenElse(under, fv(0x1p-95f), fv(0x1.4p-75f)));
    factor = factor * factor;
    VF out = hn::IfThenElse(hn::Or(over, mayUnder), factor, core);
    out = hn::IfThenElse(hn::RebindMask(df, hn::Gt(abstop, hn::Set(DFI(), 0x7f7))), x + x, out);
    return hn::IfThenElseZero(hn::RebindMask(df, hn::Ne(bits, hn::Set(DFI(), int32_t(0xff800000)))), out);
}

HWY_INLINE VF exp2Lanes(VF x) {
    const VFI bits = hn::BitCast(DFI(), x);
    const VFI abstop = hn::And(hn::ShiftRight<20>(bits), hn::Set(DFI(), 0x7ff));
    const VD xd = hn::PromoteTo(DD(), x);
    // x = k/32 + r with |r| <= 1/64: the shifter leaves k/32 rounded in the low mantissa bits.
    const VD shift = dv(0x1.8p47);
    VD kd = shift + xd;
    const VU ki = hn::BitCast(DU(), kd);
    kd = kd - shift;
    const VD r = xd - kd;
    const VF core = scaledCubic(r, ki, 0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1);
    const auto beyond = hn::Gt(abstop, hn::Set(DFI(), 0x42f));  // |x| >= 128 or NaN
    if (HWY_LIKELY(hn::AllFalse(DFI(), beyond))) return core;
    return hn::IfThenElse(hn::RebindMask(DF(), beyond),
                          beyondRange(x, bits, abstop, core, hn::Le(x, fv(-150.0f)), 0.0f, -149.0f), core);
}

HWY_INLINE VF expLanes(VF x) {
    const VFI bits = hn::BitCast(DFI(), x);
    const VFI abstop = hn::And(hn::ShiftRight<20>(bits), hn::Set(DFI(), 0x7ff));
    const VD xd = hn::PromoteTo(DD(), x);
    // x 32/ln2 = k + r; the library fuses the product into the shifter's sum and into r.
    const VD invLn2N = dv(0x1.71547652b82fep+5);
    const VD shift = dv(0x1.8p52);
    VD kd = hn::MulAdd(invLn2N, xd, shift);
    const VU ki = hn::BitCast(DU(), kd);
    kd = kd - shift;
    const VD r = hn::MulSub(invLn2N, xd, kd);
    const VF core = scaledCubic(r, ki, 0x1.c6af84b912394p-20, 0x1.ebfce50fac4f3p-13, 0x1.62e42ff0c52d6p-6);
    const auto beyond = hn::Gt(abstop, hn::Set(DFI(), 0x42a));  // |x| >= 88 or NaN
    if (HWY_LIKELY(hn::AllFalse(DFI(), beyond))) return core;
    return hn::IfThenElse(
        hn::RebindMask(DF(), beyond),
        beyondRange(x, bits, abstop, core, hn::Lt(x, fv(-0x1.9fe368p6f)), 0x1.62e42ep6f, -0x1.9d1d9ep6f), core);
}

void Exp2Lanes(float* values, std::size_t n) { overAllLanes(DF(), values, n, exp2Lanes); }
void ExpLanes(float* values, std::size_t n) { overAllLanes(DF(), values, n, expLanes); }

// lanes(x) over a run of floats as overAllLanes applies it, with the lanes of x with |x| >= 120,
// infinities and NaN (the library's 192-bit reduction) handed to the library's own call.
template <class DV, class Lanes>
HWY_INLINE void overAllLanesBelow120(DV d, float* values, std::size_t n, Lanes lanes, float (*scalar)(float)) {
    const hn::RebindToSigned<DV> di;
    overAllLanes(d, values, n, [&](hn::Vec<DV> x) {
        const auto y = lanes(x);
        const auto abstop = hn::And(hn::ShiftRight<20>(hn::BitCast(di, x)), hn::Set(di, 0x7ff));
        if (HWY_LIKELY(hn::AllFalse(di, hn::Gt(abstop, hn::Set(di, 0x42e))))) return y;
        HWY_ALIGN float in[hn::MaxLanes(d)];
        HWY_ALIGN float out[hn::MaxLanes(d)];
        hn::Store(x, d, in);
        hn::Store(y, d, out);
        for (std::size_t j = 0; j < hn::Lanes(d); ++j) {
            uint32_t bits;
            std::memcpy(&bits, &in[j], sizeof bits);
            if (((bits >> 20) & 0x7ff) > 0x42e) out[j] = scalar(in[j]);
        }
        return hn::Load(d, out);
    });
}

// ---- sin: double lanes, fused as the library's FMA variant fuses. For |x| < 120: x - n pi/2 with
// n = round(x 2/pi) (the shifted product's integer part; 0 below pi/4, where x itself is taken),
// then in even quadrants the odd sine polynomial of the signed rest, in odd ones the even cosine
// polynomial, negated in quadrants 2 and 3 (the library negates its coefficients instead, which
// rounds to the same bits). |x| < 2^-12 gives x itself.
HWY_INLINE VF sinLanes(VF x) {
    const VFI bits = hn::BitCast(DFI(), x);
    const VFI abstop = hn::And(hn::ShiftRight<20>(bits), hn::Set(DFI(), 0x7ff));
    const VD xd = hn::PromoteTo(DD(), x);
    const VFI n =
        hn::ShiftRight<24>(hn::DemoteTo(DFI(), xd * dv(0x1.45f306dc9c883p+23)) + hn::Set(DFI(), 0x800000));
    const VD r = hn::NegMulAdd(hn::PromoteTo(DD(), n), dv(0x1.921fb54442d18p+0), xd);
    const VD r2 = r * r;
    const auto quadrant = [&](int32_t bit) {
        return hn::RebindMask(DD(), hn::PromoteTo(DS(), hn::And(n, hn::Set(DFI(), bit))) != hn::Zero(DS()));
    };
    const auto odd = quadrant(1);
    const auto lower = quadrant(2);

    const VD xs = hn::IfThenElse(lower, hn::Neg(r), r);
    const VD x3 = r2 * xs;
    const VD s1 = hn::MulAdd(r2, dv(-0x1.994eb3774cf24p-13), dv(0x1.1107605230bc4p-7));
    const VD x7 = r2 * x3;
    const VD s = hn::MulAdd(x3, dv(-0x1.555545995a603p-3), xs);
    const VD sine = hn::MulAdd(s1, x7, s);

    const VD x4 = r2 * r2;
    const VD c1 = hn::MulAdd(r2, dv(-0x1.ffffffd0c621cp-2), dv(1.0));
    const VD c2 = hn::MulAdd(r2, dv(0x1.99343027bf8c3p-16), dv(-0x1.6c087e89a359dp-10));
    const VD x6 = r2 * x4;
    const VD c = hn::MulAdd(x4, dv(0x1.55553e1068f19p-5), c1);
    const VD cosine = hn::MulAdd(c2, x6, c);

    const VD y = hn::IfThenElse(odd, hn::IfThenElse(lower, hn::Neg(cosine), cosine), sine);
    const auto tiny = hn::RebindMask(DF(), hn::Lt(abstop, hn::Set(DFI(), 0x398)));
    return hn::IfThenElse(tiny, x, hn::DemoteTo(DF(), y));
}

float sinOne(float x) { return std::sin(x); }

void SinLanes(float* values, std::size_t n) { overAllLanesBelow120(DF(), values, n, sinLanes, sinOne); }

// ---- tan: float lanes, the reduction on each half in double lanes.
using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using DH = hn::Half<D>;
using DHD = hn::Rebind<double, DH>;
using DHI = hn::Rebind<int32_t, DH>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using MI = hn::Mask<DI>;

HWY_INLINE V f(float v) { return hn::Set(D(), v); }
HWY_INLINE VI i32(int32_t v) { return hn::Set(DI(), v); }
HWY_INLINE V pick(MI m, V yes, V no) { return hn::IfThenElse(hn::RebindMask(D(), m), yes, no); }

struct Reduced {
    hn::Vec<DH> hi, lo;  // x - n pi/2 as a float and the float of what is left
    hn::Vec<DHI> n;
};

// x - n pi/2 with n = round(x 2/pi), for |x| < 120: the shifted product's integer part rounded.
HWY_INLINE Reduced reduceHalf(hn::Vec<DH> x) {
    const DHD dd;
    const DHI di;
    const DH dh;
    const auto xd = hn::PromoteTo(dd, x);
    const auto scaled = xd * hn::Set(dd, 0x1.45f306dc9c883p+23);
    const auto n = hn::ShiftRight<24>(hn::DemoteTo(di, scaled) + hn::Set(di, 0x800000));
    const auto reduced = xd - hn::PromoteTo(dd, n) * hn::Set(dd, 0x1.921fb54442d18p+0);
    const auto hi = hn::DemoteTo(dh, reduced);
    return {hi, hn::DemoteTo(dh, reduced - hn::PromoteTo(dd, hi)), n};
}

// fdlibm's float tan kernel of x + y, |x + y| <= pi/4; iy is 1 for tan, -1 for -1/tan.
HWY_INLINE V tanKernel(V x, V y, VI iy) {
    const D d;
    const VI hx = hn::BitCast(DI(), x);
    const VI ix = hn::And(hx, i32(0x7fffffff));
    const MI big = hn::Gt(ix, i32(0x3f2ca13f));  // |x| >= 0.6744: tan(pi/4 - x') instead
    const MI flip = hn::And(big, hn::Lt(hx, hn::Zero(DI())));
    const V xs = pick(flip, hn::Neg(x), x);
    const V ys = pick(flip, hn::Neg(y), y);
    const V folded = (f(3.7748947079e-08f) - ys) + (f(7.8539812565e-01f) - xs);
    const V xk = pick(big, folded, x);
    const V yk = hn::IfThenElseZero(hn::RebindMask(d, hn::Not(big)), y);

    const V z = xk * xk;
    const V s = xk * z;
    const V w = z * z;
    V odd = f(2.5907305826e-05f) * w + f(7.1407252108e-05f);
    odd = odd * w + f(2.4646313977e-04f);
    odd = odd * w + f(1.4562094584e-03f);
    odd = odd * w + f(8.8632395491e-03f);
    odd = odd * w + f(5.3968254477e-02f);
    V even = f(-1.8558637748e-05f) * w + f(7.8179444245e-05f);
    even = even * w + f(5.8804126456e-04f);
    even = even * w + f(3.5920790397e-03f);
    even = even * w + f(2.1869488060e-02f);
    even = even * w + f(1.3333334029e-01f);
    const V q = ((odd * z + even) * s + yk) * z;
    const V r = f(3.3333334327e-01f) * s + (yk + q);
    const V sum = xk + r;

    const V v = hn::ConvertTo(d, iy);
    const VI sign = i32(1) - hn::And(hn::ShiftRight<30>(hx), i32(2));
    const V halfway = xk - ((sum * sum) / (sum + v) - r);
    const V fromFolded = hn::ConvertTo(d, sign) * (v - (halfway + halfway));
    const V nearPio4 = hn::ConvertTo(d, sign * iy) * (f(1.0f) - hn::ConvertTo(d, iy + iy) * folded);

    V out = sum;
    const MI inverted = hn::Ne(iy, i32(1));  // odd quadrants: -1/tan
    if (!hn::AllFalse(DI(), inverted)) {
        // -1/(x + r) with the quotient's error taken back.
        const VI top = i32(int32_t(0xfffff000));
        const V a = f(-1.0f) / sum;
        const V sumTop = hn::BitCast(d, hn::And(hn::BitCast(DI(), sum), top));
        const V rest = r - (sumTop - xk);
        const V aTop = hn::BitCast(d, hn::And(hn::BitCast(DI(), a), top));
        const V one = aTop * sumTop + f(1.0f);
        out = pick(inverted, aTop + a * (aTop * rest + one), out);
    }
    out = pick(big, pick(hn::RebindMask(DI(), hn::Abs(folded) < f(0x1p-13f)), nearPio4, fromFolded), out);
    const MI tiny = hn::Lt(ix, i32(0x39000000));  // |x| < 2^-13
    if (HWY_UNLIKELY(!hn::AllFalse(DI(), tiny))) {
        const V tinyOut =
            pick(hn::Eq(iy, i32(1)), x,
                 pick(hn::And(hn::Eq(ix, hn::Zero(DI())), hn::Eq(iy, i32(-1))), f(1.0f) / hn::Abs(x), f(-1.0f) / x));
        out = pick(tiny, tinyOut, out);
    }
    return out;
}

HWY_INLINE V tanLanes(V x) {
    const D d;
    const DH dh;
    const DI di;
    const VI ix = hn::And(hn::BitCast(di, x), i32(0x7fffffff));
    const MI small = hn::Lt(ix, i32(0x3f490fdb));  // |x| <= pi/4: no reduction
    if (hn::AllTrue(di, small)) return tanKernel(x, hn::Zero(d), i32(1));
    const Reduced lower = reduceHalf(hn::LowerHalf(dh, x));
    const Reduced upper = reduceHalf(hn::UpperHalf(dh, x));
    const V hi = pick(small, x, hn::Combine(d, upper.hi, lower.hi));
    const V lo = hn::IfThenElseZero(hn::RebindMask(d, hn::Not(small)), hn::Combine(d, upper.lo, lower.lo));
    const VI n = hn::IfThenElseZero(hn::Not(small), hn::Combine(di, upper.n, lower.n));
    return tanKernel(hi, lo, i32(1) - hn::And(n + n, i32(2)));
}

float tanOne(float x) { return std::tan(x); }

void TanLanes(float* values, std::size_t n) { overAllLanesBelow120(D(), values, n, tanLanes, tanOne); }

#else  // no hardware FMA, or not the library this reproduces: the scalar calls

void Exp2Lanes(float* values, std::size_t n) { math_lanes::exp2Scalar(values, n); }
void ExpLanes(float* values, std::size_t n) { math_lanes::expScalar(values, n); }
void TanLanes(float* values, std::size_t n) { math_lanes::tanScalar(values, n); }
void SinLanes(float* values, std::size_t n) { math_lanes::sinScalar(values, n); }

#endif

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace nolve {

HWY_EXPORT(Exp2Lanes);
HWY_EXPORT(ExpLanes);
HWY_EXPORT(TanLanes);
HWY_EXPORT(SinLanes);

namespace {

std::atomic<bool>& scalarForced() {
    static std::atomic<bool> forced{false};
    return forced;
}

// The check's arguments: bit patterns spread over the whole range, the values at and beside every
// threshold the functions branch on, a sweep over their ordinary ranges, the oscillators' sine
// arguments 2 pi t over the cycle (the quadrants' edges among them), and the arguments at which the
// library's own variants part.
constexpr uint32_t checkThresholds[] = {
    0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x39000000u, 0x39800000u, 0x3f2ca140u, 0x3f490fdau,
    0x3fc90fdbu, 0x4016cbe4u, 0x40490fdbu, 0x4096cbe4u, 0x40c90fdbu, 0x42b00000u, 0x42b17217u, 0x42cff1b4u,
    0x42ce8ecfu, 0x42f00000u, 0x43000000u, 0x43150000u, 0x43160000u, 0x7f7fffffu, 0x7f800000u, 0x7f800001u,
    0x7fc00000u, 0x7fffffffu,
};
// Every float at which glibc 2.36's expf or sinf (with its negative) gives other bits in its
// fused-multiply-add variant than in its SSE2 one, found by running both over all 2^32 floats
// (its exp2f and tanf agree everywhere). Only these tell the variant the vectors copy from the
// other one, so both checks carry them.
constexpr uint32_t variantArguments[] = {
    0x4202422fu, 0xc27c65d9u,                                                      // expf
    0x4255b0a9u, 0x42a35c07u, 0x42a35d44u, 0x42a97360u, 0x42cf5854u, 0x42e87a55u,  // sinf
};

struct CheckPlan {
    std::size_t strided, sweep, cycle;
};
constexpr std::size_t checkNear = std::size(checkThresholds) * 10;
constexpr std::size_t checkVariants = std::size(variantArguments) * 2;
constexpr CheckPlan fullCheck{4096, 4096, 4096};
constexpr CheckPlan spotCheck{64, 128, 128};

constexpr std::size_t checkCount(const CheckPlan& plan) {
    return plan.strided + checkNear + checkVariants + plan.sweep + plan.cycle;
}

float checkArgument(const CheckPlan& plan, std::size_t i) {
    uint32_t bits;
    if (i < plan.strided) {
        bits = uint32_t(i) * (uint32_t(4096 / plan.strided) * 1048573u);
    } else if ((i -= plan.strided) < checkNear) {
        bits = (checkThresholds[i / 10] + uint32_t(i % 5) - 2u) | (i % 10 >= 5 ? 0x80000000u : 0u);
    } else if ((i -= checkNear) < checkVariants) {
        bits = variantArguments[i / 2] ^ (i % 2 == 1 ? 0x80000000u : 0u);
    } else if ((i -= checkVariants) < plan.sweep) {
        return -160.0f + 300.0f * static_cast<float>(i) / float(plan.sweep);
    } else {
        const float t = static_cast<float>(i - plan.sweep) / float(plan.cycle);
        return twoPiSixDigits * t;
    }
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

bool sameAsScalar(const CheckPlan& plan, void (*lanes)(float*, std::size_t), void (*scalar)(float*, std::size_t)) {
    constexpr std::size_t chunk = 64;
    const std::size_t count = checkCount(plan);
    for (std::size_t start = 0; start < count; start += chunk) {
        const std::size_t here = count - start < chunk ? count - start : chunk;
        float vector[chunk];
        float reference[chunk];
        for (std::size_t i = 0; i < here; ++i) vector[i] = reference[i] = checkArgument(plan, start + i);
        lanes(vector, here);
        scalar(reference, here);
        if (std::memcmp(vector, reference, here * sizeof(float)) != 0) return false;
    }
    return true;
}

void exp2Vector(float* values, std::size_t n) { HWY_DYNAMIC_DISPATCH(Exp2Lanes)(values, n); }
void expVector(float* values, std::size_t n) { HWY_DYNAMIC_DISPATCH(ExpLanes)(values, n); }
void tanVector(float* values, std::size_t n) { HWY_DYNAMIC_DISPATCH(TanLanes)(values, n); }
void sinVector(float* values, std::size_t n) { HWY_DYNAMIC_DISPATCH(SinLanes)(values, n); }

// Whether `same` holds with denormals kept and with them flushed.
template <class Same>
bool inBothModes(Same same) {
    if (!same()) return false;
    const ScopedDenormalsOff flushed;
    return same();
}

// Whether the C library is the one the vectors copy, in the variant they copy: glibc of the version
// this was built against (the tests, run with it, compare the vectors with it on every value they
// cover, on every target), on a processor with FMA and AVX2, on which its ifunc picks the
// fused-multiply-add expf, exp2f and sinf (tanf has one variant). The spot check then confirms the
// choice: a variant masked by the library's tunables gives other bits at its variant arguments.
// Anything else gets the full check.
bool knownLibrary() {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
    const char* version = gnu_get_libc_version();
    char* end = nullptr;
    const long major = std::strtol(version, &end, 10);
    if (end == nullptr || *end != '.') return false;
    const long minor = std::strtol(end + 1, &end, 10);
    return major == __GLIBC__ && minor == __GLIBC_MINOR__ && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool vectorsAgreeOn(const CheckPlan& plan) {
    return inBothModes([&] {
        return sameAsScalar(plan, exp2Vector, math_lanes::exp2Scalar) &&
               sameAsScalar(plan, expVector, math_lanes::expScalar) &&
               sameAsScalar(plan, tanVector, math_lanes::tanScalar);
    });
}

// The sine is checked on its own, so that a library whose sinf differs keeps the other vectors.
bool sineVectorsAgreeOn(const CheckPlan& plan) {
    return inBothModes([&] { return sameAsScalar(plan, sinVector, math_lanes::sinScalar); });
}

const CheckPlan& checkPlan() {
    static const CheckPlan& plan = knownLibrary() ? spotCheck : fullCheck;
    return plan;
}

bool vectorsAgree() {
    static const bool agree = vectorsAgreeOn(checkPlan());
    return agree;
}

bool sineVectorsAgree() {
    static const bool agree = sineVectorsAgreeOn(checkPlan());
    return agree;
}

bool useVectors() { return !scalarForced().load(std::memory_order_relaxed) && vectorsAgree(); }

}  // namespace

void exp2InPlace(float* values, std::size_t n) noexcept {
    if (useVectors()) {
        exp2Vector(values, n);
    } else {
        math_lanes::exp2Scalar(values, n);
    }
}

void expInPlace(float* values, std::size_t n) noexcept {
    if (useVectors()) {
        expVector(values, n);
    } else {
        math_lanes::expScalar(values, n);
    }
}

void tanInPlace(float* values, std::size_t n) noexcept {
    if (useVectors()) {
        tanVector(values, n);
    } else {
        math_lanes::tanScalar(values, n);
    }
}

void sinInPlace(float* values, std::size_t n) noexcept {
    if (!scalarForced().load(std::memory_order_relaxed) && sineVectorsAgree()) {
        sinVector(values, n);
    } else {
        math_lanes::sinScalar(values, n);
    }
}

void prepareMathLanes() noexcept {
    (void)vectorsAgree();
    (void)sineVectorsAgree();
}

bool mathLanesPassedCheck() noexcept { return vectorsAgree() && sineVectorsAgree(); }

void useScalarMathLanesForTest(bool scalar) noexcept { scalarForced().store(scalar, std::memory_order_relaxed); }

bool mathLanesPassFullCheckForTest() noexcept { return vectorsAgreeOn(fullCheck) && sineVectorsAgreeOn(fullCheck); }

}  // namespace nolve

#endif  // HWY_ONCE
