// exp2, exp, tan and sin in vectors against the C library's float functions: the same bits for
// every value, on every instruction set the run-time dispatch can choose, with and without
// flushing denormals, for runs of any length, and through the scalar fallback; the sine for every
// float of the oscillators' cycle.

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "SynthCore/base/Denormals.hpp"
#include "SynthCore/dsp/MathLanes.hpp"

namespace nolve {
namespace {

struct Function {
    const char* name;
    void (*lanes)(float*, std::size_t) noexcept;
    float (*scalar)(float);
};

const Function functions[] = {
    {"exp2", exp2InPlace, [](float x) { return std::exp2(x); }},
    {"exp", expInPlace, [](float x) { return std::exp(x); }},
    {"tan", tanInPlace, [](float x) { return std::tan(x); }},
    {"sin", sinInPlace, [](float x) { return std::sin(x); }},
};

struct TargetScope {
    explicit TargetScope(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    ~TargetScope() { hwy::SetSupportedTargetsForTest(0); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
};

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Every 997th bit pattern, so every exponent and both signs, and the values at and beside each
// threshold the three functions branch on: table and polynomial edges, the overflow, underflow and
// gradual-underflow bounds, the reduction bounds of tan, the quadrants' edges, and the specials.
std::vector<float> arguments() {
    std::vector<float> values;
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 997)
        values.push_back(std::bit_cast<float>(uint32_t(bits)));
    const uint32_t thresholds[] = {
        0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u,               // zero, denormals, the smallest normal
        0x39000000u, 0x3f2ca140u, 0x3f490fdau, 0x3fc90fdbu, 0x4016cbe4u,  // tan: tiny, folded, pi/4, pi/2, 3pi/4
        0x40490fdbu, 0x4096cbe4u, 0x42f00000u, 0x42c80000u,               // tan: pi, 3pi/2, the large reduction
        0x39800000u, 0x40c90fdbu,                                         // sin: tiny, 2pi
        0x42b00000u, 0x42b17217u, 0x42cff1b4u, 0x42ce8ecfu,               // exp: 88, overflow, underflow
        0x43000000u, 0x43150000u, 0x43160000u,                            // exp2: 128, 149, 150
        0x3c000000u, 0x3c800000u, 0x3f800000u,                            // 1/128, 1/64, 1
        0x7f7fffffu, 0x7f800000u, 0x7f800001u, 0x7fc00000u, 0x7fffffffu,  // huge, infinity, NaNs
        0x4202422fu, 0xc27c65d9u, 0x4255b0a9u, 0x42a35c07u, 0x42a35d44u,  // where the library's FMA
        0x42a97360u, 0x42cf5854u, 0x42e87a55u,                            // and SSE2 expf, sinf part
    };
    for (const uint32_t t : thresholds) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            for (const int32_t step : {-2, -1, 0, 1, 2})
                values.push_back(std::bit_cast<float>((t + uint32_t(step)) | sign));
        }
    }
    // The ordinary ranges, finely: a filter's tan argument, and the exponents of pitch and level.
    for (int i = -4000; i <= 4000; ++i) values.push_back(static_cast<float>(i) * 0.0390625f);
    for (int i = 0; i <= 2000; ++i) values.push_back(static_cast<float>(i) * 0.00078539816f);
    for (int i = -3000; i <= 3000; ++i) values.push_back(static_cast<float>(i) * 0.0400390625f);
    return values;
}

void expectSameAsTheLibrary(const std::vector<float>& in) {
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        const TargetScope scope(target);
        for (const Function& function : functions) {
            std::vector<float> out = in;
            function.lanes(out.data(), out.size());
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < in.size(); ++i) {
                const float expected = function.scalar(in[i]);
                if (!sameBits(expected, out[i]) && ++wrong <= 5) {
                    ADD_FAILURE() << hwy::TargetName(target) << ": " << function.name << "(" << std::hexfloat << in[i]
                                  << ") is " << expected << ", not " << out[i];
                }
            }
            EXPECT_EQ(wrong, 0u) << hwy::TargetName(target) << " " << function.name;
        }
    }
}

TEST(MathLanes, EveryValueAsTheLibraryGivesIt) { expectSameAsTheLibrary(arguments()); }

TEST(MathLanes, EveryValueAsTheLibraryGivesItWithDenormalsFlushed) {
    const ScopedDenormalsOff flushed;
    expectSameAsTheLibrary(arguments());
}

// The oscillators' sine arguments 2 pi t, t in [0, 1], and the sync correction's: every float from
// 0 to just past 2 pi with denormals flushed, as the voices render, against the library on every
// target; every 13th of them and of their negatives in both modes.
TEST(MathLanes, TheSineOfEveryFloatOfTheCycle) {
    const uint32_t last = std::bit_cast<uint32_t>(6.2832f);
    constexpr uint32_t chunk = 1u << 20;
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::vector<float> in(chunk), reference(chunk), values(chunk);
    std::size_t wrong = 0;
    struct Pass {
        bool flushed;
        uint32_t sign, stride;
    };
    for (const Pass pass : {Pass{true, 0u, 1u}, Pass{true, 0x80000000u, 13u}, Pass{false, 0u, 13u},
                            Pass{false, 0x80000000u, 13u}}) {
        std::optional<ScopedDenormalsOff> mode;
        if (pass.flushed) mode.emplace();
        for (uint64_t start = 0; start <= last; start += uint64_t{chunk} * pass.stride) {
            std::size_t count = 0;
            for (uint64_t bits = start; count < chunk && bits <= last; bits += pass.stride)
                in[count++] = std::bit_cast<float>(uint32_t(bits) | pass.sign);
            for (std::size_t i = 0; i < count; ++i) reference[i] = std::sin(in[i]);
            for (const int64_t target : targets) {
                const TargetScope scope(target);
                std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(count), values.begin());
                sinInPlace(values.data(), count);
                for (std::size_t i = 0; i < count; ++i) {
                    if (!sameBits(values[i], reference[i]) && ++wrong <= 5) {
                        ADD_FAILURE() << hwy::TargetName(target) << (pass.flushed ? " flushed" : "") << ": sin("
                                      << std::hexfloat << in[i] << ") is " << reference[i] << ", not " << values[i];
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Every length up to 40, so every tail of every vector width, with the value after the run left
// alone; the runs start off alignment and mix values that take different branches.
TEST(MathLanes, RunsOfAnyLengthLeaveTheRestAlone) {
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        const TargetScope scope(target);
        for (const Function& function : functions) {
            for (std::size_t n = 1; n <= 40; ++n) {
                std::vector<float> values(n + 2);
                for (std::size_t i = 0; i < n; ++i) {
                    const float x = 0.73f * static_cast<float>(i) - 9.0f;
                    values[i + 1] = i % 7 == 3 ? x * 31.0f : (i % 11 == 5 ? INFINITY : x);
                }
                values[0] = 42.0f;
                values[n + 1] = 42.0f;
                const std::vector<float> in = values;
                function.lanes(values.data() + 1, n);
                for (std::size_t i = 1; i <= n; ++i) {
                    EXPECT_TRUE(sameBits(values[i], function.scalar(in[i])))
                        << hwy::TargetName(target) << " " << function.name << " n=" << n << " i=" << i;
                }
                EXPECT_EQ(values[0], 42.0f);
                EXPECT_EQ(values[n + 1], 42.0f) << hwy::TargetName(target) << " " << function.name << " n=" << n;
            }
        }
    }
}

// The library these vectors reproduce: here the check must pass, or every test above would only
// have compared the scalar fallback with itself.
#if defined(__x86_64__) && defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ == 36
TEST(MathLanes, TheVectorsPassTheCheckWithThisLibrary) {
    prepareMathLanes();
    EXPECT_TRUE(mathLanesPassedCheck());
    EXPECT_TRUE(mathLanesPassFullCheckForTest());
}
#endif

TEST(MathLanes, TheScalarFallbackGivesTheLibrarysResults) {
    prepareMathLanes();
    useScalarMathLanesForTest(true);
    std::vector<float> in = arguments();
    in.resize(20000);
    for (const Function& function : functions) {
        std::vector<float> out = in;
        function.lanes(out.data(), out.size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < in.size(); ++i) wrong += !sameBits(out[i], function.scalar(in[i]));
        EXPECT_EQ(wrong, 0u) << function.name;
    }
    useScalarMathLanesForTest(false);
}

}  // namespace
}  // namespace nolve
