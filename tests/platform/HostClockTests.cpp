/*
 * Exercises the host clock in two states: reading the system, and reading a function a test has
 * put in its place. The installed source is shared by all threads, so the first test asserts that
 * none is set before it measures anything, and the second leaves null behind. Replacement clocks
 * return fixed numbers, so their readings can be compared exactly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/HostClock.hpp"

namespace nolve {
namespace {

// Atomic because a second thread reads it through testClock.
std::atomic<std::uint64_t> testNow{0};
std::uint64_t testClock() noexcept { return testNow.load(); }
std::uint64_t otherClock() noexcept { return 42; }

TEST(HostClock, SystemClockNeverGoesBackwardsOnAnyThread) {
    ASSERT_EQ(HostClock::source(), nullptr);
    std::atomic<bool> backwards{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&backwards] {
            std::uint64_t previous = HostClock::now();
            for (int i = 0; i < 20000; ++i) {
                const std::uint64_t current = HostClock::now();
                // Equal neighbours pass; each thread compares only its own readings.
                if (current < previous) backwards = true;
                previous = current;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_FALSE(backwards.load());

    // It advances: some later reading differs from the first.
    const std::uint64_t start = HostClock::now();
    std::uint64_t later = start;
    // The cap makes a stopped clock fail the check below rather than loop forever.
    for (int i = 0; i < 10'000'000 && later == start; ++i) later = HostClock::now();
    EXPECT_GT(later, start);
}

TEST(HostClock, TestsReplaceTheSourceAndGetTheSystemClockBack) {
    {
        const HostClock::ScopedSource replaced(&testClock);
        testNow = 1000;
        EXPECT_EQ(HostClock::now(), 1000u);
        testNow = 1500;
        EXPECT_EQ(HostClock::now(), 1500u);
        {
            // Leaving this scope must bring back testClock, not null.
            const HostClock::ScopedSource nested(&otherClock);
            EXPECT_EQ(HostClock::now(), 42u);
        }
        EXPECT_EQ(HostClock::now(), 1500u);
        // Readers on other threads see the replacement too.
        std::uint64_t seen = 0;
        std::thread([&seen] { seen = HostClock::now(); }).join();
        EXPECT_EQ(seen, 1500u);
    }
    EXPECT_EQ(HostClock::source(), nullptr);
    EXPECT_GT(HostClock::now(), 1500u);

    HostClock::setSource(&otherClock);
    EXPECT_EQ(HostClock::now(), 42u);
    HostClock::setSource(nullptr);
    EXPECT_NE(HostClock::now(), 42u);
}

}  // namespace
}  // namespace nolve
