// The soak of one audio unit (SoakRun.hpp), counted: finite output within +-1, no allocation on
// the render thread, and memory as flat at the end as after the first tenth.

#include <gtest/gtest.h>

#include <malloc.h>

#include "CountingAllocator.hpp"
#include "soak/SoakRun.hpp"

namespace nolve {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

long renderThreadAllocations() { return threadAllocations; }
std::size_t heapInUse() { return mallinfo2().uordblks; }

void expectSound(const soak::Report& report, const soak::Plan& plan) {
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_GE(report.frames, static_cast<std::int64_t>(plan.musicalSeconds * plan.sampleRate));
    EXPECT_EQ(report.failedCalls, 0);
    EXPECT_EQ(report.badSamples, 0);
    EXPECT_EQ(report.renderAllocations, 0);
    EXPECT_EQ(report.wavetableChanges, plan.wavetableChanges);
    // The bank just published, the one the render thread last read, and one that a restore or a
    // preset selection may have installed in between.
    EXPECT_LE(report.mostRetainedBanks, 3u);
}

// Plays the plan with the render thread's allocations counted; the heap stays flat (measured
// outside the sanitizers, which keep their own).
void runAndCheck(soak::Plan plan) {
    plan.threadAllocations = &renderThreadAllocations;
    plan.heapInUse = sanitized ? nullptr : &heapInUse;
    const soak::Report report = soak::run(plan);
    expectSound(report, plan);
    if (!sanitized) {
        EXPECT_LT(report.heapAtEnd, report.heapAtTenth + (std::size_t{4} << 20))
            << report.heapAtTenth << " bytes after a tenth, " << report.heapAtEnd << " at the end";
    }
}

// Four minutes of music in seconds (one minute under the sanitizers), with 500 wavetable changes.
TEST(Soak, MinutesOfRandomPlayingAndRestores) {
    soak::Plan plan;
    plan.sampleRate = 24000.0;
    plan.musicalSeconds = sanitized ? 60.0 : 240.0;
    plan.wavetableChanges = sanitized ? 100 : 500;
    runAndCheck(plan);
}

// 10,000 wavetable changes, each read by the render thread, keep memory flat (1,000 under the
// sanitizers).
TEST(Soak, TenThousandWavetableChangesKeepMemoryFlat) {
    soak::Plan plan;
    plan.sampleRate = 8000.0;
    plan.musicalSeconds = 60.0;
    plan.wavetableChanges = sanitized ? 1000 : 10000;
    runAndCheck(plan);
}

}  // namespace
}  // namespace nolve
