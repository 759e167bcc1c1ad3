// The in-place radix-2 transform of FFT.hpp, compiled once per instruction-set target through
// Highway; the widest the processor has is chosen at run time.
//
// Lane layout: a vector holds N neighbouring butterflies of one stage (N at most 8). A stage
// whose butterflies pair elements at least N apart (half >= N) runs on the bit-reversed data
// as the one-lane loop does, its twiddles loaded N at a time. The first stages (half < N) pair
// closer neighbours, so they run before the bit reversal instead: there, the butterflies of
// the stage with half h pair element r with r + n / 2h inside blocks of n / h, and every
// butterfly of block b turns by the twiddle whose index is b reversed in log2(h) bits. These
// are the same butterflies on the same values, only at other addresses. Every operation is the
// one-lane loop's IEEE single-precision operation and nothing is fused, so the results are bit
// for bit the same on every target.
//
// Every group of butterflies of one stage runs the same twiddle recurrence, so it is rotated
// once per stage into a table; the stages of up to 1024 points (the wavetable cycle) are kept
// in a table built on first use, longer ones are rotated as they go. For up to 1024 points the
// vectors gather the bit reversal from a table of reversed indices.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/dsp/FFT.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/FFT.hpp"

#ifndef NOLVE_DSP_FFT_SHARED_
#define NOLVE_DSP_FFT_SHARED_
namespace nolve::fft_detail {

// The twiddle of a stage of e points: it starts at 1 and turns by e's angle once per butterfly.
// The recurrence drifts over 512 steps by about float rounding, far below what the tables need.
struct Rotor {
    float wr = 1.0f;
    float wi = 0.0f;
    float cs;
    float sn;

    Rotor(std::size_t e, bool inverse) {
        const float angle = (inverse ? twoPiSixDigits : -twoPiSixDigits) / static_cast<float>(e);
        cs = std::cos(angle);
        sn = std::sin(angle);
    }

    // The next `count` twiddles.
    void fill(float* re, float* im, std::size_t count) {
        for (std::size_t j = 0; j < count; ++j) {
            re[j] = wr;
            im[j] = wi;
            const float nextWr = wr * cs - wi * sn;
            wi = wi * cs + wr * sn;
            wr = nextWr;
        }
    }
};

constexpr std::size_t cachedSize = 1024;  // the wavetable cycle
constexpr std::size_t cachedHalf = cachedSize / 2;

// i reversed in 10 bits; shifted right by 10 - log2(n), i reversed in log2(n) bits.
inline constexpr std::array<int32_t, cachedSize> reversedIndices = [] {
    std::array<int32_t, cachedSize> r{};
    for (std::size_t i = 0; i < cachedSize; ++i) {
        std::size_t v = 0;
        for (std::size_t bit = 1; bit < cachedSize; bit <<= 1) v = (v << 1) | ((i & bit) != 0 ? 1u : 0u);
        r[i] = static_cast<int32_t>(v);
    }
    return r;
}();

// The twiddles of the stage with half h (h <= cachedHalf) at [h, 2h), per direction.
struct TwiddleTable {
    alignas(64) float re[2][2 * cachedHalf];
    alignas(64) float im[2][2 * cachedHalf];
};

const TwiddleTable& twiddleTable();

}  // namespace nolve::fft_detail
#endif  // NOLVE_DSP_FFT_SHARED_

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using fft_detail::cachedHalf;
using fft_detail::cachedSize;

// Bit-reversal permutation: j walks the bit-reversed counterpart of i.
HWY_INLINE void reverseBits(float* re, float* im, std::size_t n) noexcept {
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
}

// The lane type of the reference loop: one float.
struct OneLane {
    using V = float;
    static HWY_INLINE std::size_t lanes() noexcept { return 1; }
    static HWY_INLINE V load(const float* p) noexcept { return *p; }
    static HWY_INLINE void store(V v, float* p) noexcept { *p = v; }
    static HWY_INLINE V set(float v) noexcept { return v; }
    static HWY_INLINE void reverse(float* re, float* im, std::size_t n) noexcept { reverseBits(re, im, n); }
};

// The lane type of a Highway vector of floats.
template <class D>
struct VectorLanes {
    using V = hn::Vec<D>;
    static HWY_INLINE std::size_t lanes() noexcept { return hn::Lanes(D()); }
    static HWY_INLINE V load(const float* p) noexcept { return hn::LoadU(D(), p); }
    static HWY_INLINE void store(V v, float* p) noexcept { hn::StoreU(v, D(), p); }
    static HWY_INLINE V set(float v) noexcept { return hn::Set(D(), v); }

    // The same permutation as a gather of whole vectors through a scratch copy.
    static HWY_INLINE void reverse(float* re, float* im, std::size_t n) noexcept {
        if (n > cachedSize) {
            reverseBits(re, im, n);
            return;
        }
        const D d;
        const hn::RebindToSigned<D> di;
        const std::size_t lanes = hn::Lanes(d);
        const int shift = std::countr_zero(cachedSize) - std::countr_zero(n);
        alignas(64) float reversedRe[cachedSize];
        alignas(64) float reversedIm[cachedSize];
        for (std::size_t i = 0; i < n; i += lanes) {
            const auto index = hn::ShiftRightSame(hn::LoadU(di, fft_detail::reversedIndices.data() + i), shift);
            hn::Store(hn::GatherIndex(d, re, index), d, reversedRe + i);
            hn::Store(hn::GatherIndex(d, im, index), d, reversedIm + i);
        }
        for (std::size_t i = 0; i < n; i += lanes) {
            hn::StoreU(hn::Load(d, reversedRe + i), d, re + i);
            hn::StoreU(hn::Load(d, reversedIm + i), d, im + i);
        }
    }
};

// The butterflies at a ... and k ... (one per lane), turned by (wr, wi).
template <class L>
HWY_INLINE void butterflies(float* re, float* im, std::size_t a, std::size_t k, typename L::V wr,
                            typename L::V wi) noexcept {
    using V = typename L::V;
    const V rk = L::load(re + k);
    const V ik = L::load(im + k);
    const V tr = wr * rk - wi * ik;
    const V ti = wr * ik + wi * rk;
    const V ra = L::load(re + a);
    const V ia = L::load(im + a);
    L::store(ra - tr, re + k);
    L::store(ia - ti, im + k);
    L::store(ra + tr, re + a);
    L::store(ia + ti, im + a);
}

// b reversed in the bits below `top` (a power of two).
HWY_INLINE std::size_t reversed(std::size_t b, std::size_t top) noexcept {
    std::size_t r = 0;
    for (std::size_t bit = 1; bit < top; bit <<= 1) r = (r << 1) | ((b & bit) != 0 ? 1u : 0u);
    return r;
}

// n is a power of two of at least 2, and at least lanes² where the lanes are a vector.
template <class L>
void transform(float* re, float* im, std::size_t n, bool inverse) noexcept {
    const std::size_t lanes = L::lanes();
    const auto& table = fft_detail::twiddleTable();
    const float* tableRe = table.re[inverse ? 1 : 0];
    const float* tableIm = table.im[inverse ? 1 : 0];

    // The stages with half below the lane count, on the data before its reversal.
    for (std::size_t h = 1; h < lanes; h <<= 1) {
        const std::size_t block = n / h;
        const std::size_t half = block / 2;
        for (std::size_t b = 0; b < h; ++b) {
            const std::size_t j = reversed(b, h);
            const typename L::V wr = L::set(tableRe[h + j]);
            const typename L::V wi = L::set(tableIm[h + j]);
            const std::size_t base = b * block;
            for (std::size_t r = 0; r < half; r += lanes) butterflies<L>(re, im, base + r, base + r + half, wr, wi);
        }
    }

    L::reverse(re, im, n);

    // The butterflies j = first ... first + run - 1 of every group of the stage with half h.
    const auto stage = [&](std::size_t h, const float* wre, const float* wim, std::size_t first, std::size_t run) {
        for (std::size_t l = first; l < n; l += 2 * h) {
            for (std::size_t j = 0; j < run; j += lanes) {
                butterflies<L>(re, im, l + j, l + j + h, L::load(wre + j), L::load(wim + j));
            }
        }
    };
    for (std::size_t h = lanes; h < n; h <<= 1) {
        if (h <= cachedHalf) {
            stage(h, tableRe + h, tableIm + h, 0, h);
            continue;
        }
        alignas(64) float rotatedRe[cachedHalf];
        alignas(64) float rotatedIm[cachedHalf];
        fft_detail::Rotor rotor(2 * h, inverse);
        for (std::size_t first = 0; first < h; first += cachedHalf) {
            rotor.fill(rotatedRe, rotatedIm, cachedHalf);
            stage(h, rotatedRe, rotatedIm, first, cachedHalf);
        }
    }

    if (inverse) {
        const typename L::V count = L::set(static_cast<float>(n));
        for (std::size_t i = 0; i < n; i += lanes) {
            L::store(L::load(re + i) / count, re + i);
            L::store(L::load(im + i) / count, im + i);
        }
    }
}

void Transform(float* re, float* im, std::size_t n, bool inverse) {
    using D = hn::CappedTag<float, 8>;
    const std::size_t lanes = hn::Lanes(D());
    if (lanes > 1 && n >= lanes * lanes) {
        transform<VectorLanes<D>>(re, im, n, inverse);
    } else {
        transform<OneLane>(re, im, n, inverse);
    }
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nolve {

namespace fft_detail {

const TwiddleTable& twiddleTable() {
    static const TwiddleTable table = [] {
        TwiddleTable t{};
        for (int direction = 0; direction < 2; ++direction) {
            for (std::size_t h = 1; h <= cachedHalf; h <<= 1) {
                Rotor rotor(2 * h, direction == 1);
                rotor.fill(t.re[direction] + h, t.im[direction] + h, h);
            }
        }
        return t;
    }();
    return table;
}

}  // namespace fft_detail

HWY_EXPORT(Transform);

void fft(std::span<float> real, std::span<float> imaginary, bool inverse) {
    const std::size_t n = real.size();
    NOLVE_CHECK(imaginary.size() == n, "fft: real and imaginary parts differ in length");
    NOLVE_CHECK(std::has_single_bit(n), "fft: length is not a power of two");
    if (n == 1) return;
    HWY_DYNAMIC_DISPATCH(Transform)(real.data(), imaginary.data(), n, inverse);
}

}  // namespace nolve
#endif  // HWY_ONCE
