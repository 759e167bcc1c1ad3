// The vector tanh against the C library's tanhf: the same bits for every value, on every
// instruction set the run-time dispatch can choose, with and without flushing denormals.

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "SynthCore/base/Denormals.hpp"
#include "SynthCore/dsp/Tanh.hpp"

namespace nolve {
namespace {

// Every 997th bit pattern, so every exponent and both signs, and the values at and beside each
// threshold the algorithm branches on.
std::vector<float> arguments() {
    std::vector<float> values;
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 997)
        values.push_back(std::bit_cast<float>(uint32_t(bits)));
    const uint32_t thresholds[] = {0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x24000000u, 0x33000000u,
                                   0x3eb17218u, 0x3F851592u, 0x3f800000u, 0x4195b844u, 0x41b00000u, 0x42b17218u,
                                   0x7f7fffffu, 0x7f800000u, 0x7fc00000u, 0x7f800001u};
    for (const uint32_t t : thresholds) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            for (const int32_t step : {-2, -1, 0, 1, 2})
                values.push_back(std::bit_cast<float>((t + uint32_t(step)) | sign));
        }
    }
    // Halves of the expm1 thresholds, which tanh doubles.
    for (const float x : {0.17328679f, 0.51986039f, 9.3573f, 0.5f, 1.0f, 11.0f, 21.999998f, 1e-20f, 3e-8f}) {
        for (const float y : {x, std::nextafter(x, 0.0f), std::nextafter(x, 100.0f)}) {
            values.push_back(y);
            values.push_back(-y);
        }
    }
    return values;
}

void expectSameAsTheLibrary(const std::vector<float>& in) {
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<float> out = in;
        tanhInPlace(out.data(), out.size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const float expected = std::tanh(in[i]);
            const bool same = std::isnan(expected)
                                  ? std::isnan(out[i])
                                  : std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(out[i]);
            if (!same && ++wrong <= 5) {
                ADD_FAILURE() << hwy::TargetName(target) << ": tanh(" << std::hexfloat << in[i] << ") is " << expected
                              << ", not " << out[i];
            }
        }
        EXPECT_EQ(wrong, 0u) << hwy::TargetName(target);
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(Tanh, EveryValueAsTheLibraryGivesIt) { expectSameAsTheLibrary(arguments()); }

TEST(Tanh, EveryValueAsTheLibraryGivesItWithDenormalsFlushed) {
    const ScopedDenormalsOff flushed;
    expectSameAsTheLibrary(arguments());
}

TEST(Tanh, RunsOfAnyLengthLeaveTheRestAlone) {
    for (const std::size_t n : {0u, 1u, 3u, 7u, 8u, 15u, 16u, 17u, 64u, 100u}) {
        std::vector<float> values(n + 1);
        for (std::size_t i = 0; i < n; ++i) values[i] = 0.37f * static_cast<float>(i) - 4.0f;
        values[n] = 42.0f;
        const std::vector<float> in = values;
        tanhInPlace(values.data(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(values[i], std::tanh(in[i])) << n << " " << i;
        EXPECT_EQ(values[n], 42.0f) << n;
    }
}

}  // namespace
}  // namespace nolve
