// The room's sample step, its eight feedback lines on vectors.
//
// Lane layout: lane i is line i. Its state sits in column i of Reverb's arrays (damped, gains,
// inputSigns, and position, lineStart, lineEnd into the one shared lineBuffer), so a vector of
// N lanes steps N lines at once: eight lanes in one vector on AVX2 and AVX-512, two vectors of
// four on SSE4 and NEON, one lane at a time on the scalar fallback. Each line's oldest value is
// gathered from its position (at the end of the sample before, once the positions have moved
// on), damped by the one-pole and flushed as flushRecirculating does.
// The eight damped values are then summed in scalar, ((d0 + d1) + d2) + ..., the order of a
// loop over the lines, because float addition depends on its order. The reflected, scaled
// values plus the signed input are flushed and stored back at the same positions, and every
// position steps on, wrapping at its line's end. The four diffusers ahead of the lines are a
// serial chain and stay scalar.
//
// Compiled once per instruction-set target through Highway; the widest the processor has is
// chosen at run time. Every lane operation is the IEEE single-precision operation a loop over
// the lines would do, in its order, and nothing is fused, so every target gives the same bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/dsp/ReverbLines.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/Reverb.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
constexpr std::size_t lineCount = Reverb::lineCount;

// Eight lines fill eight lanes; wider vectors would only carry padding.
using D = hn::CappedTag<float, lineCount>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;

// flushRecirculating on every lane: NaN fails both comparisons, as in the scalar test.
HWY_INLINE V flushRecirculatingLanes(D d, V v) {
    const V m = hn::Abs(v);
    const auto keep = hn::And(m >= hn::Set(d, 1e-18f), m <= hn::Set(d, std::numeric_limits<float>::max()));
    return hn::IfThenElseZero(keep, v);
}

// The diffusers in series, written out: a loop over them costs more than the chain itself.
template <std::size_t count, std::size_t... i>
HWY_INLINE float diffuse(std::array<Allpass, count>& diffusers, float x, std::index_sequence<i...>) {
    ((x = diffusers[i].process(x)), ...);
    return x;
}

// Line i's value to its position: eight plain stores, as the lines never overlap (below
// AVX-512 a scatter is these stores anyway).
template <std::size_t... i>
HWY_INLINE void storeAtPositions(float* HWY_RESTRICT buffer, const std::int32_t* position, const float* values,
                                 std::index_sequence<i...>) {
    ((buffer[position[i]] = values[i]), ...);
}

}  // namespace

void ProcessRoom(Reverb& room, float& left, float& right, float roomMix) {
    const D d;
    const DI di;
    const std::size_t n = hn::Lanes(d);
    float* HWY_RESTRICT buffer = room.lineBuffer.data();
    float* HWY_RESTRICT damped = room.damped.data();
    std::int32_t* HWY_RESTRICT position = room.position.data();

    float x = (left + right) * 0.15f;
    // A zero of either sign into a room that holds only +0 leaves it so; anything else may not.
    room.quiet = room.quiet && (std::bit_cast<std::uint32_t>(x) & 0x7fffffffu) == 0;
    x = diffuse(room.diffusers, x, std::make_index_sequence<std::tuple_size_v<decltype(room.diffusers)>>{});

    float taps[lineCount];
    const V coefficient = hn::Set(d, room.dampCoefficient);
    for (std::size_t i = 0; i < lineCount; i += n) {
        const V tap = room.tapsRead ? hn::LoadU(d, room.nextTaps.data() + i)
                                    : hn::GatherIndex(d, buffer, hn::LoadU(di, position + i));
        hn::StoreU(tap, d, taps + i);
        const V before = hn::LoadU(d, damped + i);
        hn::StoreU(flushRecirculatingLanes(d, before + (tap - before) * coefficient), d, damped + i);
    }

    float sum = 0.0f;
    for (std::size_t i = 0; i < lineCount; ++i) sum += damped[i];
    // Subtracting a quarter of the sum is the eight-channel Householder reflection:
    // lossless mixing, so the gains alone set the decay.
    const V reflected = hn::Set(d, 0.25f * sum);

    float pushed[lineCount];
    const V input = hn::Set(d, x);
    for (std::size_t i = 0; i < lineCount; i += n) {
        const V value = (hn::LoadU(d, damped + i) - reflected) * hn::LoadU(d, room.gains.data() + i) +
                        hn::LoadU(d, Reverb::inputSigns.data() + i) * input;
        hn::StoreU(flushRecirculatingLanes(d, value), d, pushed + i);
    }
    storeAtPositions(buffer, position, pushed, std::make_index_sequence<lineCount>{});
    for (std::size_t i = 0; i < lineCount; i += n) {
        const VI next = hn::LoadU(di, position + i) + hn::Set(di, 1);
        const VI at = hn::IfThenElse(next == hn::LoadU(di, room.lineEnd.data() + i),
                                     hn::LoadU(di, room.lineStart.data() + i), next);
        hn::StoreU(at, di, position + i);
        hn::StoreU(hn::GatherIndex(d, buffer, at), d, room.nextTaps.data() + i);
    }
    room.tapsRead = true;

#if HWY_TARGET == HWY_SCALAR
    left += (taps[0] - taps[2] + taps[4] - taps[6]) * roomMix * 0.38f;
    right += (taps[1] - taps[3] + taps[5] - taps[7]) * roomMix * 0.38f;
#else
    // Left in lane 0, right in lane 1, each summed as t0 - t2 + t4 - t6 and t1 - t3 + t5 - t7
    // are in scalar: ((t0 - t2) + t4) - t6.
    const hn::FixedTag<float, 4> d4;
    const auto low = hn::LoadU(d4, taps);
    const auto high = hn::LoadU(d4, taps + 4);
    const auto sides =
        (low - hn::Shuffle1032(low) + high - hn::Shuffle1032(high)) * hn::Set(d4, roomMix) * hn::Set(d4, 0.38f);
    left += hn::GetLane(sides);
    right += hn::ExtractLane(sides, 1);
#endif
}

std::int64_t ReverbLinesTarget() { return HWY_TARGET; }

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nolve {

HWY_EXPORT(ProcessRoom);
HWY_EXPORT(ReverbLinesTarget);

void Reverb::process(float& left, float& right, float roomMix, float roomSize) noexcept {
    const float size = clampLow(roomSize, 0.0f, 1.0f);
    if (size != currentSize) setSize(size);
    HWY_DYNAMIC_DISPATCH(ProcessRoom)(*this, left, right, roomMix);
}

std::int64_t Reverb::linesTarget() noexcept { return HWY_DYNAMIC_DISPATCH(ReverbLinesTarget)(); }

}  // namespace nolve
#endif  // HWY_ONCE
