// The instruction-set targets the run-time dispatch may choose: every one the processor and the
// operating system can run, none they cannot, and the test override honoured.

#include <gtest/gtest.h>
#include <hwy/highway.h>

#include <cstdint>

namespace nolve {
namespace {

#if HWY_ARCH_X86_64
// What the compiler's run-time library reports (it checks the saved register state as well),
// for the instructions each target's code is compiled with.
TEST(Targets, AreThoseTheProcessorRuns) {
    __builtin_cpu_init();
    const struct {
        int64_t target;
        bool runs;
    } cases[] = {
        {HWY_SSSE3, __builtin_cpu_supports("ssse3") != 0},
        {HWY_SSE4, __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes")},
        {HWY_AVX2, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2")},
        {HWY_AVX3, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                       __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")},
    };
    const int64_t supported = hwy::SupportedTargets();
    EXPECT_NE(supported & HWY_SCALAR, 0);
    EXPECT_NE(supported & HWY_STATIC_TARGET, 0);
    for (const auto& c : cases) EXPECT_EQ((supported & c.target) != 0, c.runs) << hwy::TargetName(c.target);
}
#endif

TEST(Targets, TestOverrideChoosesAgainAndClears) {
    const int64_t detected = hwy::SupportedTargets();
    hwy::SetSupportedTargetsForTest(HWY_SCALAR);
    EXPECT_FALSE(hwy::GetChosenTarget().IsInitialized());
    EXPECT_EQ(hwy::SupportedTargets(), HWY_SCALAR);
    hwy::SetSupportedTargetsForTest(0);
    EXPECT_EQ(hwy::SupportedTargets(), detected);
}

}  // namespace
}  // namespace nolve
