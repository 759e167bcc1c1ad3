// The unison layers of one voice in vector lanes.
//
// Lane layout: layer k is lane k % N of chunk k / N, N being the vector's lane count (8 on AVX2
// and wider, where one chunk holds all seven layers and the eighth lane idles; 4 on SSE4). The
// layers' state stays where the voice keeps it, in its arrays of oscillators: a chunk gathers
// the fields it reads, one layer per lane, and the layers that ran get their fields written
// back one by one. Per lane the kernel mirrors renderLayers (LayerLanes.hpp, the single
// definition of the arithmetic) step for step: the level glide, Oscillator::next of the analog
// slots, WavetableOscillator::next of the wavetable slots, the slot mix, ring modulation and the
// pan gains; the layer outputs are then summed in layer order, as the scalar loop sums them.
// Layers that the scalar loop skips become a lane mask. Every operation is the scalar code's
// IEEE single-precision operation in the same order, nothing is fused, and the library calls
// are the same calls on the same arguments, made lane by lane (std::pow and the warps' std::sin),
// or their bit-exact vector forms (the sine waveform's std::sin), so every lane is bit for bit its
// layer on every instruction-set target.
//
// Compiled once per target through Highway; the widest the processor has is chosen at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/engine/LayerLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "SynthCore/engine/OscillatorLanes-inl.hpp"
#include "SynthCore/engine/WavetableLanes-inl.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SynthCore/dsp/MathLanes.hpp"
#include "SynthCore/engine/LayerLanes.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::CappedTag<float, 8>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

constexpr int layers = unisonLayerCount;
constexpr std::size_t room = 8;  // per-layer scratch: whole vectors of 1, 4 or 8 lanes cover the layers

HWY_INLINE V set(float x) { return hn::Set(D(), x); }
HWY_INLINE VI seti(int32_t x) { return hn::Set(DI(), x); }
HWY_INLINE M fromInt(hn::Mask<DI> m) { return hn::RebindMask(D(), m); }

// The mask as bits, lane j in bit j.
HWY_INLINE uint32_t bits(M m) {
    uint8_t b[8] = {};
    hn::StoreMaskBits(D(), m, b);
    return b[0];
}

// clampOr: a NaN gives ifNaN; below lo gives lo, above hi gives hi.
HWY_INLINE V clampLanes(V v, float lo, float hi, float ifNaN) {
    V r = hn::IfThenElse(v < set(lo), set(lo), v);
    r = hn::IfThenElse(v > set(hi), set(hi), r);
    return hn::IfThenElse(hn::Not(v == v), set(ifNaN), r);
}

// Whether some lane of `run` differs in its bits between a and b.
HWY_INLINE bool anyChange(M run, V a, V b) {
    const DI di;
    return !hn::AllFalse(D(), hn::And(run, fromInt(hn::BitCast(di, a) != hn::BitCast(di, b))));
}

// Applies a scalar function lane by lane.
template <class F>
HWY_INLINE V eachLane(V x, F f) {
    const D d;
    alignas(64) float v[room];
    hn::Store(x, d, v);
    for (std::size_t j = 0; j < hn::Lanes(d); ++j) v[j] = f(v[j]);
    return hn::Load(d, v);
}

HWY_INLINE V blep(V x, V dt) { return blepLanes(D(), x, dt); }
HWY_INLINE V wrapUnit(V y) { return wrapUnitLanes(D(), y); }

struct Shapes {
    V t, dt, blepT, triangle;
    float width;
};

// Oscillator::waveValue of every waveform but noise (which stays with the scalar code).
HWY_INLINE V waveValue(int32_t wave, const Shapes& s) {
    switch (wave) {
    case rawValue(Waveform::saw): return (set(2.0f) * s.t - set(1.0f)) - s.blepT;
    case rawValue(Waveform::pulse):
        return (hn::IfThenElse(s.t < set(s.width), set(1.0f), set(-1.0f)) + s.blepT) -
               blep(wrapUnit(s.t - set(s.width)), s.dt);
    case rawValue(Waveform::triangle): return s.triangle;
    case rawValue(Waveform::sine): {
        alignas(64) float v[room];
        hn::Store(set(twoPiSixDigits) * s.t, D(), v);
        sinInPlace(v, hn::Lanes(D()));
        return hn::Load(D(), v);
    }
    default: return hn::Zero(D());
    }
}

// Lane j of a, b, c and e as the first four 32-bit fields of element j of `first`, for the
// lanes below `count`: one 16-byte store per element.
template <class T>
HWY_INLINE void storeRows(V a, V b, V c, V e, T* first, std::size_t count) {
    static_assert(sizeof(T) % 16 == 0);
    const D d;
    const auto row = [first](std::size_t j) { return reinterpret_cast<float*>(first + j); };
#if HWY_TARGET != HWY_SCALAR
    {
        // A 4 x 4 transpose in each 128-bit block: block 0 holds elements 0 ... 3, block 1 4 ... 7.
        const hn::Repartition<uint64_t, D> dw;
        const auto wide = [dw](V x) { return hn::BitCast(dw, x); };
        const V ab0 = hn::InterleaveLower(d, a, b), ab1 = hn::InterleaveUpper(d, a, b);
        const V ce0 = hn::InterleaveLower(d, c, e), ce1 = hn::InterleaveUpper(d, c, e);
        const V rows[4] = {hn::BitCast(d, hn::InterleaveLower(dw, wide(ab0), wide(ce0))),
                           hn::BitCast(d, hn::InterleaveUpper(dw, wide(ab0), wide(ce0))),
                           hn::BitCast(d, hn::InterleaveLower(dw, wide(ab1), wide(ce1))),
                           hn::BitCast(d, hn::InterleaveUpper(dw, wide(ab1), wide(ce1)))};
        if constexpr (hn::MaxLanes(D()) == 4) {
#pragma GCC unroll 4
            for (std::size_t j = 0; j < 4; ++j) {
                if (j < count) hn::StoreU(rows[j], d, row(j));
            }
        } else {
            const hn::Half<D> dh;
#pragma GCC unroll 4
            for (std::size_t j = 0; j < 4; ++j) {
                if (j < count) hn::StoreU(hn::LowerHalf(dh, rows[j]), dh, row(j));
                if (j + 4 < count) hn::StoreU(hn::UpperHalf(dh, rows[j]), dh, row(j + 4));
            }
        }
    }
#else
    {
        alignas(64) float v[4][room];
        hn::Store(a, d, v[0]);
        hn::Store(b, d, v[1]);
        hn::Store(c, d, v[2]);
        hn::Store(e, d, v[3]);
        for (std::size_t j = 0; j < hn::Lanes(d) && j < count; ++j) {
            const float r[4] = {v[0][j], v[1][j], v[2][j], v[3][j]};
            std::memcpy(row(j), r, sizeof r);
        }
    }
#endif
}

// Lane j of a and b as the two 32-bit fields of element j of `first`, for the lanes below `count`.
template <class T>
HWY_INLINE void storePairs(V a, V b, T* first, std::size_t count) {
    static_assert(sizeof(T) == 8);
    const D d;
    constexpr std::size_t n = hn::MaxLanes(D());
    alignas(64) float v[2 * room];
#if HWY_TARGET != HWY_SCALAR
    {
        // Per 128-bit block, the pairs of its elements 0, 1 and then 2, 3.
        hn::Store(hn::InterleaveLower(d, a, b), d, v);
        hn::Store(hn::InterleaveUpper(d, a, b), d, v + n);
#pragma GCC unroll 8
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t block = j / 4, inBlock = j % 4;
            const std::size_t pair = (inBlock / 2) * (n / 2) + block * 2 + inBlock % 2;
            if (j < count) std::memcpy(first + j, v + 2 * pair, 8);
        }
    }
#else
    {
        hn::Store(a, d, v);
        hn::Store(b, d, v + room);
        for (std::size_t j = 0; j < n && j < count; ++j) {
            const float r[2] = {v[j], v[room + j]};
            std::memcpy(first + j, r, sizeof r);
        }
    }
#endif
}

// The lanes of a mask as 32-bit fields of a bool followed by its padding (a layer that does not
// run keeps its own).
HWY_INLINE V flags(M run, M on, V before) {
    const DI di;
    return hn::IfThenElse(run, hn::IfThenElseZero(on, hn::BitCast(D(), hn::Set(di, 1))), before);
}

static_assert(offsetof(Oscillator, triangle) == 4 && offsetof(Oscillator, dt) == 8 &&
              offsetof(Oscillator, wrapped) == 12 && offsetof(Oscillator, noise) == 16 && sizeof(bool) == 1);
static_assert(offsetof(WavetableOscillator, wrapped) == 4 && sizeof(WavetableOscillator) == 8);

// Oscillator::next in the lanes of the chunk at `at` of the layers `o`, for layers that keep
// their waveforms and are not crossfading (checked before); the running layers' fields are
// written. m and width are already held, as next holds them.
HWY_INLINE V oscillatorLanes(Oscillator* o, VI offsets, M run, int32_t wave, int32_t waveB, V freq, float sampleRate,
                             float m, float width, int at) {
    const D d;
    const V dt = clampLanes(freq / set(sampleRate), 1e-6f, 0.45f, 1e-6f);
    const V t = hn::GatherOffset(d, &o->phase, offsets);
    const V before = hn::GatherOffset(d, &o->triangle, offsets);

    const V blepT = blep(t, dt);
    const V square =
        (hn::IfThenElse(t < set(0.5f), set(1.0f), set(-1.0f)) + blepT) - blep(wrapUnit(t - set(0.5f)), dt);
    const V triangle = (before + set(4.0f) * dt * square) * (set(1.0f) - dt);

    const Shapes shapes{t, dt, blepT, triangle, width};
    V value = waveValue(wave, shapes);
    if (m > 0.0f) value = value + (waveValue(waveB, shapes) - value) * set(m);

    const V r = hn::GatherOffset(d, &o->syncResidual, offsets);
    V phase = t + dt;
    const M wrapped = phase >= set(1.0f);
    phase = hn::IfThenElse(wrapped, phase - set(1.0f), phase);

    const V oldDt = hn::GatherOffset(d, &o->dt, offsets);
    const V oldWrapped = hn::GatherOffset(d, reinterpret_cast<const float*>(&o->wrapped), offsets);
    storeRows(hn::IfThenElse(run, phase, t), hn::IfThenElse(run, triangle, before), hn::IfThenElse(run, dt, oldDt),
              flags(run, wrapped, oldWrapped), o + at, static_cast<std::size_t>(layers - at));
    const uint32_t running = bits(run) << at;
    if (anyChange(run, hn::GatherOffset(d, &o->morph, offsets), set(m))) {
        for (uint32_t b = running; b != 0; b &= b - 1) o[std::countr_zero(b)].morph = m;
    }
    if (anyChange(run, r, hn::Zero(d))) {
        for (uint32_t b = running; b != 0; b &= b - 1) o[std::countr_zero(b)].syncResidual = 0.0f;
    }
    return value + r;
}

// WavetableOscillator::next in the lanes of the chunk at `at` of the layers `o`; the running layers' fields
// are written.
HWY_INLINE V tableLanes(WavetableOscillator* o, VI offsets, M run, const WavetableBank& bank, int32_t tableA,
                        int32_t tableB, int32_t warpMode, V frequency, float sampleRate, float position, float morph,
                        float warpAmount, int at) {
    const D d;
    const V p = hn::GatherOffset(d, &o->phase, offsets);
    V phase = p;
    M wrapped;
    const V out = wavetableLanes(d, bank, tableA, tableB, warpMode, frequency, sampleRate, set(position), set(morph),
                                 set(warpAmount), phase, wrapped);
    const V oldWrapped = hn::GatherOffset(d, reinterpret_cast<const float*>(&o->wrapped), offsets);
    storePairs(hn::IfThenElse(run, phase, p), flags(run, wrapped, oldWrapped), o + at,
               static_cast<std::size_t>(layers - at));
    return out;
}

bool RunLayers(const LayerSample& s, UnisonLayers& u, const WavetableBank& bank, float* sums) {
    if (s.sync) return false;
    const int n = s.unison;
    const int span = std::max(n, *u.span);
    if (n < 1 || span > layers) return false;
    constexpr int32_t noise = rawValue(Waveform::noise);
    const bool analog[3] = {s.analog1, s.analog2, true};
#pragma GCC unroll 3
    for (std::size_t c = 0; c < 3; ++c) {
        if (analog[c] && (s.wave[c] == noise || s.waveB[c] == noise)) return false;
    }

    const D d;
    const DI di;
    // Chunks of whole vectors cover the layers (one chunk from 8 lanes up).
    constexpr int lanes = static_cast<int>(hn::MaxLanes(D()));
    constexpr int chunks = (layers + lanes - 1) / lanes;
    const VI oscillatorSize = seti(static_cast<int32_t>(sizeof(Oscillator)));
    const VI tableSize = seti(static_cast<int32_t>(sizeof(WavetableOscillator)));
    // The layer each lane stands for; lanes past the last layer repeat it, so every gather stays
    // inside the arrays.
    const auto layerIndex = [&](int at) { return hn::Min(hn::Iota(di, at), seti(layers - 1)); };

    // The levels, and whether every layer that runs keeps its waveforms without a crossfade.
    alignas(64) float level[room];
    alignas(64) float running[room];
    uint32_t soundingBits = 0;  // the layers whose level is not 0
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int at = chunk * lanes;
        if (at >= span) break;
        const auto o = static_cast<std::size_t>(at);
        const VI index = layerIndex(at);
        const V before = hn::GatherIndex(d, u.level->data(), index);
        const V target = hn::IfThenElseZero(fromInt(hn::Iota(di, at) < seti(n)), set(s.layerTarget));
        const V after = before + (target - before) * set(s.layerRate);
        const M live = hn::FirstN(d, static_cast<std::size_t>(span - at));
        const M run = hn::AndNot(hn::And(after < set(1e-4f), target == hn::Zero(d)), live);
        const VI offsets = index * oscillatorSize;
#pragma GCC unroll 3
        for (std::size_t c = 0; c < 3; ++c) {
            if (!analog[c]) continue;
            const Oscillator* first = u.osc[c]->data();
            const VI wave = hn::GatherOffset(di, &first->wave, offsets);
            const VI waveB = hn::GatherOffset(di, &first->waveB, offsets);
            const V fade = hn::GatherOffset(d, &first->fade, offsets);
            const M kept = hn::And(fromInt(hn::And(wave == seti(s.wave[c]), waveB == seti(s.waveB[c]))),
                                   hn::Not(fade > hn::Zero(d)));
            if (!hn::AllFalse(d, hn::AndNot(kept, run))) return false;
        }
        hn::Store(after, d, level + o);
        hn::Store(hn::IfThenElseZero(run, set(1.0f)), d, running + o);
        soundingBits |= bits(hn::And(after != hn::Zero(d), live)) << at;
    }

    // The layers, written as they run.
    float morph[3];
    float width[3];
#pragma GCC unroll 3
    for (std::size_t c = 0; c < 3; ++c) {
        morph[c] = clampOr(s.morph[c], 0.0f, 1.0f, 0.0f);
        width[c] = clampOr(s.width[c], 0.05f, 0.95f, 0.05f);
    }
    alignas(64) float outL[room];
    alignas(64) float outR[room];
    const float sr = s.sampleRate;
    const bool table[2] = {s.table1, s.table2};
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int at = chunk * lanes;
        if (at >= span) break;
        const auto o = static_cast<std::size_t>(at);
        const VI index = layerIndex(at);
        const VI offsets = index * oscillatorSize;
        const VI tableOffsets = index * tableSize;
        const M run = hn::Load(d, running + o) != hn::Zero(d);
        const V ratio = hn::GatherIndex(d, u.ratio->data(), index);
        const V freq[2] = {set(s.base[0]) * ratio, set(s.base[1]) * ratio};
        V x[2];
#if defined(__GNUC__) && !defined(__clang__)  // clang unrolls it on its own where it can
#pragma GCC unroll 2
#endif
        for (std::size_t c = 0; c < 2; ++c) {
            V a = hn::Zero(d);
            V w = hn::Zero(d);
            if (analog[c]) {
                a = oscillatorLanes(u.osc[c]->data(), offsets, run, s.wave[c], s.waveB[c], freq[c], sr, morph[c],
                                    width[c], at);
            }
            if (table[c]) {
                w = tableLanes(u.wav[c]->data(), tableOffsets, run, bank, s.tableA[c], s.tableB[c], s.warp[c], freq[c],
                               sr, s.position[c], s.tableMorph[c], s.warpAmount[c], at);
            }
            const float blend = c == 0 ? s.blend1 : s.blend2;
            x[c] = w * set(blend) + a * set(1.0f - blend);
        }
        const V s1 = x[0] * set(s.level[0]);
        const V s2 = x[1] * set(s.level[1]);
        const V s3 = oscillatorLanes(u.osc[2]->data(), offsets, run, s.wave[2], s.waveB[2], set(s.base[2]) * ratio, sr,
                                     morph[2], width[2], at) *
                     set(s.level[2]);

        const auto gain = [&](const UnisonLayers::Values* g) { return hn::GatherIndex(d, g->data(), index); };
        V lk;
        V rk;
        if (s.ringMix > 0.0f) {
            const V ring = s1 * s2 * set(1.5f);
            const V mix = set(s.ringMix);
            const V rest = set(1.0f - s.ringMix);
            lk = gain(u.ringL) * ring * mix + (gain(u.gainL[0]) * s1 + gain(u.gainL[1]) * s2) * rest +
                 gain(u.gainL[2]) * s3;
            rk = gain(u.ringR) * ring * mix + (gain(u.gainR[0]) * s1 + gain(u.gainR[1]) * s2) * rest +
                 gain(u.gainR[2]) * s3;
        } else {
            lk = gain(u.gainL[0]) * s1 + gain(u.gainL[1]) * s2 + gain(u.gainL[2]) * s3;
            rk = gain(u.gainR[0]) * s1 + gain(u.gainR[1]) * s2 + gain(u.gainR[2]) * s3;
        }
        const V after = hn::Load(d, level + o);
        hn::BlendedStore(after, hn::FirstN(d, static_cast<std::size_t>(span - at)), d, u.level->data() + o);
        hn::Store(hn::IfThenElseZero(run, lk * after), d, outL + o);
        hn::Store(hn::IfThenElseZero(run, rk * after), d, outR + o);
    }

    // The sum in layer order. Layers that do not run add +0, which changes no sum: one that
    // starts at +0 is never -0.
    float L = 0.0f;
    float R = 0.0f;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < static_cast<std::size_t>(layers); ++i) {
        if (static_cast<int>(i) >= span) break;
        L += outL[i];
        R += outR[i];
    }
    *u.span = soundingBits == 0u ? 0 : 32 - std::countl_zero(soundingBits);
    sums[0] = L;
    sums[1] = R;
    return true;
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nolve {

HWY_EXPORT(RunLayers);

bool renderLayersInLanes(const LayerSample& s, UnisonLayers& u, const WavetableBank& bank, float& outL,
                         float& outR) noexcept {
    float sums[2];
    if (!HWY_DYNAMIC_DISPATCH(RunLayers)(s, u, bank, sums)) return false;
    outL = sums[0];
    outR = sums[1];
    return true;
}

}  // namespace nolve
#endif  // HWY_ONCE
