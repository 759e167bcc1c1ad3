// WavetableOscillator::next over a vector of lanes, each lane an oscillator of its own: one voice
// per lane in VoiceLanes.cpp, where a slot's layer keeps its phase and wrap flag in rows of
// sixteen floats (VoiceLanes::Tables) like the analog oscillators' fields.
//
// Lane layout: lane j is one oscillator. What next() takes per oscillator (frequency, position,
// morph, warp amount, phase) is a vector, one value per lane; what a slot shares (the two table
// numbers, the warp mode, the sample rate, the bank) is one value. Per lane the kernel is next()
// step for step: the warped read position, the frame pair and mip level, the four table reads
// (gathers from the bank's level data), the frame and table interpolations, the phase step and
// the quantising warp. Every operation is the scalar code's IEEE single-precision operation in the
// same order, nothing is fused, and where next() calls the C library (pow, exp2, sin) the kernel
// makes the same call on the same argument lane by lane, so every lane is bit for bit its
// oscillator. Included once per instruction-set target.

#if defined(NOLVE_WAVETABLE_LANES_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef NOLVE_WAVETABLE_LANES_INL_
#undef NOLVE_WAVETABLE_LANES_INL_
#else
#define NOLVE_WAVETABLE_LANES_INL_
#endif

#include <hwy/highway.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/dsp/WavetableOscillator.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace wavetable_lanes {

namespace hn = hwy::HWY_NAMESPACE;

// Room for the lanes of the widest vector the kernel is given.
constexpr std::size_t room = 16;

// clampOr lane by lane: a NaN gives ifNaN; below lo gives lo, above hi gives hi.
template <class D>
HWY_INLINE hn::Vec<D> clampOrLanes(D d, hn::Vec<D> v, float lo, float hi, float ifNaN) {
    const auto r = hn::IfThenElse(v < hn::Set(d, lo), hn::Set(d, lo),
                                  hn::IfThenElse(v > hn::Set(d, hi), hn::Set(d, hi), v));
    return hn::IfThenElse(hn::Not(v == v), hn::Set(d, ifNaN), r);
}

// f(a, b) lane by lane, with the scalar function itself.
template <class D, class F>
HWY_INLINE hn::Vec<D> eachLane(D d, hn::Vec<D> a, hn::Vec<D> b, const F& f) {
    static_assert(hn::MaxLanes(D()) <= room);
    alignas(64) float x[room];
    alignas(64) float y[room];
    hn::Store(a, d, x);
    hn::Store(b, d, y);
    for (std::size_t j = 0; j < hn::Lanes(d); ++j) x[j] = f(x[j], y[j]);
    return hn::Load(d, x);
}

// Whether every lane of v holds the bits of its first lane.
template <class D>
HWY_INLINE bool uniform(D, hn::Vec<D> v) {
    const hn::RebindToSigned<D> di;
    const auto bits = hn::BitCast(di, v);
    return hn::AllTrue(di, bits == hn::Set(di, hn::GetLane(bits)));
}

// WavetableOscillator::mipLevel.
template <class D>
HWY_INLINE hn::Vec<hn::RebindToSigned<D>> mipLevels(D d, hn::Vec<D> frequency, float sampleRate) {
    const hn::RebindToSigned<D> di;
    const float harmonics = 0.46f * sampleRate;
    const auto h = hn::IfThenElse(frequency >= hn::Set(d, 1.0f), hn::Set(d, harmonics) / frequency,
                                  hn::Set(d, harmonics));
    const auto ratio = hn::Set(d, 512.0f) / hn::IfThenElse(h < hn::Set(d, 1.0f), hn::Set(d, 1.0f), h);
    const auto bits = hn::BitCast(di, ratio);
    const auto exponent = hn::ShiftRight<23>(bits) - hn::Set(di, 127);
    const auto level =
        exponent + hn::IfThenElseZero(hn::And(bits, hn::Set(di, 0x7FFFFF)) != hn::Zero(di), hn::Set(di, 1));
    const auto held = hn::Min(hn::Max(level, hn::Zero(di)), hn::Set(di, WavetableBank::levelCount - 1));
    return hn::IfThenElseZero(hn::RebindMask(di, ratio > hn::Set(d, 1.0f)), held);
}

// WavetableOscillator::read of lanes whose lower frames start `start` samples into the table.
template <class D>
HWY_INLINE hn::Vec<D> readLanes(D d, const float* table, hn::Vec<hn::RebindToSigned<D>> start,
                                hn::Vec<hn::RebindToSigned<D>> i0, hn::Vec<hn::RebindToSigned<D>> i1, hn::Vec<D> fr,
                                hn::Vec<D> pf) {
    const hn::RebindToSigned<D> di;
    const auto upper = start + hn::Set(di, WavetableBank::levelCount * WavetableBank::cycleSize);
    const auto lo0 = hn::GatherIndex(d, table, start + i0);
    const auto lo1 = hn::GatherIndex(d, table, start + i1);
    const auto hi0 = hn::GatherIndex(d, table, upper + i0);
    const auto hi1 = hn::GatherIndex(d, table, upper + i1);
    const auto v0 = lo0 + (lo1 - lo0) * fr;
    const auto v1 = hi0 + (hi1 - hi0) * fr;
    return v0 + (v1 - v0) * pf;
}

}  // namespace wavetable_lanes

// WavetableOscillator::next of every lane: returns the lanes' samples and advances `phase`,
// setting `wrapped` where a lane's phase wrapped (next's `wrapped`). The caller keeps the lanes
// that do not play.
template <class D, class V = hwy::HWY_NAMESPACE::Vec<D>>
HWY_INLINE V wavetableLanes(D d, const WavetableBank& bank, int32_t tableA, int32_t tableB, int32_t warpMode,
                            V frequency, float sampleRate, V position, V morph, V warpAmount, V& phase,
                            hwy::HWY_NAMESPACE::Mask<D>& wrapped) {
    namespace hn = hwy::HWY_NAMESPACE;
    namespace w = wavetable_lanes;
    const hn::RebindToSigned<D> di;
    const auto set = [&](float x) { return hn::Set(d, x); };
    const auto seti = [&](int32_t x) { return hn::Set(di, x); };

    const V inc = w::clampOrLanes(d, frequency / set(sampleRate), 0.0f, 0.49f, 0.0f);
    const V amount = w::clampOrLanes(d, warpAmount, 0.0f, 1.0f, 0.0f);
    const V p = phase;
    V x = p;
    if (warpMode == 2) {
        const V mirror = set(1.0f) - p;
        x = p + (set(2.0f) * hn::IfThenElse(mirror < p, mirror, p) - p) * amount;
    } else if (warpMode == 1 || warpMode == 3) {
        x = w::eachLane(d, p, amount,
                        [warpMode](float v, float a) { return WavetableOscillator::warpedPosition(warpMode, v, a); });
    }

    const int32_t last = bank.tableCount() - 1;
    const int32_t a = clampInt(tableA, 0, last);
    const int32_t b = clampInt(tableB, 0, last);

    // The frame pair: q is in [0, 7], so the conversion truncates as truncToInt does.
    const V q = w::clampOrLanes(d, position, 0.0f, 1.0f, 0.0f) * set(7.0f);
    const auto f0 = hn::Min(hn::ConvertTo(di, q), seti(6));
    const V pf = q - hn::ConvertTo(d, f0);

    static_assert(WavetableBank::cycleSize == 1 << 10);
    const auto start = hn::ShiftLeft<10>(f0 * seti(WavetableBank::levelCount) + w::mipLevels(d, frequency, sampleRate));

    const V s = x * set(1024.0f);
    hn::Vec<hn::RebindToSigned<D>> whole;
    if (hn::AllTrue(d, hn::Abs(s) < set(1073741824.0f))) {
        whole = hn::ConvertTo(di, s);
    } else {
        // NaN and huge positions: truncToInt's saturation, lane by lane.
        alignas(64) float v[w::room];
        alignas(64) int32_t n[w::room];
        hn::Store(s, d, v);
        for (std::size_t j = 0; j < hn::Lanes(d); ++j) n[j] = truncToInt<int32_t>(v[j]);
        whole = hn::Load(di, n);
    }
    // Masking the index keeps every read inside the cycle, as next() does.
    const auto i0 = hn::And(whole, seti(1023));
    const auto i1 = hn::And(whole + seti(1), seti(1023));
    const V fr = s - hn::ConvertTo(d, whole);

    V out = w::readLanes(d, WavetableOscillator::cycles(bank, a), start, i0, i1, fr, pf);
    if (b != a) {
        const V other = w::readLanes(d, WavetableOscillator::cycles(bank, b), start, i0, i1, fr, pf);
        out = out + (other - out) * w::clampOrLanes(d, morph, 0.0f, 1.0f, 0.0f);
    }

    V next = p + inc;
    wrapped = next >= set(1.0f);
    phase = hn::IfThenElse(wrapped, next - set(1.0f), next);

    if (warpMode == 4) {
        const auto quantised = warpAmount > hn::Zero(d);
        if (!hn::AllFalse(d, quantised)) {
            const V depth = hn::IfThenElse(set(1.0f) < warpAmount, set(1.0f), warpAmount);
            const V exponent = set(7.0f) - set(5.0f) * depth;
            // One exp2 serves when every lane has the same depth (a warp amount no route modulates).
            const V steps = w::uniform(d, exponent)
                                ? set(std::exp2(hn::GetLane(exponent)))
                                : w::eachLane(d, exponent, exponent, [](float e, float) { return std::exp2(e); });
            const V v = steps * out;
            const V rounded = hn::Trunc(v + hn::CopySign(set(0.49999997f), v)) / steps;
            out = hn::IfThenElse(quantised, out + (rounded - out) * depth, out);
        }
    }
    return out;
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#endif  // NOLVE_WAVETABLE_LANES_INL_
