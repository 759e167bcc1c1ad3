#pragma once
// 2x oversampling of one voice channel: half-band interpolation in, half-band decimation out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nolve {

// Both rings are stored twice (positions i and i + size), so every filter window is one
// contiguous run with no wrap-around arithmetic. The storage is part of the object, so a
// voice that owns one allocates nothing while it plays.
class Oversampler {
public:
    static constexpr int32_t upSize = 16;
    static constexpr int32_t downSize = 32;

    std::array<float, 2 * upSize> up{};
    std::array<float, 2 * downSize> down{};
    int32_t upIndex = 0;
    int32_t downIndex = 0;

    // Half-band taps on the odd offsets 1, 3, ..., 13 from the centre (the centre tap is 0.5,
    // the even offsets 0); one side sums to 0.25.
    static constexpr std::array<float, 7> halfBand{0.3130669f,   -0.0912869f,    0.041575097f, -0.0191922f,
                                                   0.007906516f, -0.0025846544f, 0.0005152504f};

    // Zeroes both rings and keeps the write positions.
    void reset() noexcept;

    // Takes one base-rate value and returns the two oversampled values (u0, u1): u0 is the
    // input of 7 samples ago, u1 the half-band midpoint between it and the next newer one.
    std::pair<float, float> upsample(float x) noexcept {
        const int32_t p = upIndex & (upSize - 1);  // the mask only guards a corrupted index
        up[static_cast<std::size_t>(p)] = x;
        up[static_cast<std::size_t>(p + upSize)] = x;
        upIndex = (p + 1) % upSize;
        // xs[-j] is the input j samples before the newest.
        const float* xs = up.data() + p + upSize;
        const float u0 = xs[-7];
        const float u1 = 2.0f * (halfBand[0] * (xs[-7] + xs[-6]) + halfBand[1] * (xs[-8] + xs[-5]) +
                                 halfBand[2] * (xs[-9] + xs[-4]) + halfBand[3] * (xs[-10] + xs[-3]) +
                                 halfBand[4] * (xs[-11] + xs[-2]) + halfBand[5] * (xs[-12] + xs[-1]) +
                                 halfBand[6] * (xs[-13] + xs[0]));
        return {u0, u1};
    }

    // Takes the two filtered oversampled values of one base sample (older y0, newer y1) and
    // returns one base-rate value.
    float downsample(float y0, float y1) noexcept {
        const int32_t p = downIndex & (downSize - 2);
        down[static_cast<std::size_t>(p)] = y0;
        down[static_cast<std::size_t>(p + 1)] = y1;
        down[static_cast<std::size_t>(p + downSize)] = y0;
        down[static_cast<std::size_t>(p + 1 + downSize)] = y1;
        downIndex = (p + 2) % downSize;
        // zs[-j] is the oversampled value j places before the newest (y1).
        const float* zs = down.data() + p + 1 + downSize;
        return 0.5f * zs[-13] + halfBand[0] * (zs[-12] + zs[-14]) + halfBand[1] * (zs[-10] + zs[-16]) +
               halfBand[2] * (zs[-8] + zs[-18]) + halfBand[3] * (zs[-6] + zs[-20]) + halfBand[4] * (zs[-4] + zs[-22]) +
               halfBand[5] * (zs[-2] + zs[-24]) + halfBand[6] * (zs[0] + zs[-26]);
    }
};

}  // namespace nolve
