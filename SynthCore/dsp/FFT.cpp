#include "SynthCore/dsp/FFT.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"

namespace nolve {

void fft(std::span<float> real, std::span<float> imaginary, bool inverse) {
    const std::size_t n = real.size();
    NOLVE_CHECK(imaginary.size() == n, "fft: real and imaginary parts differ in length");
    NOLVE_CHECK(std::has_single_bit(n), "fft: length is not a power of two");
    if (n == 1) return;

    // Bit-reversal permutation: j walks the bit-reversed counterpart of i.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
    }

    // The twiddle is rotated by a recurrence rather than evaluated per butterfly; its drift
    // over 512 steps stays near float rounding, far below what the tables need.
    for (std::size_t e = 2; e <= n; e <<= 1) {
        const float angle = (inverse ? twoPiSixDigits : -twoPiSixDigits) / static_cast<float>(e);
        const float cs = std::cos(angle);
        const float sn = std::sin(angle);
        const std::size_t half = e / 2;
        for (std::size_t l = 0; l < n; l += e) {
            float wr = 1.0f;
            float wi = 0.0f;
            for (std::size_t j = l; j < l + half; ++j) {
                const std::size_t k = j + half;
                const float tr = wr * real[k] - wi * imaginary[k];
                const float ti = wr * imaginary[k] + wi * real[k];
                real[k] = real[j] - tr;
                imaginary[k] = imaginary[j] - ti;
                real[j] = real[j] + tr;
                imaginary[j] = imaginary[j] + ti;
                const float nextWr = wr * cs - wi * sn;
                wi = wi * cs + wr * sn;
                wr = nextWr;
            }
        }
    }

    if (inverse) {
        const float count = static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            real[i] /= count;
            imaginary[i] /= count;
        }
    }
}

}  // namespace nolve
