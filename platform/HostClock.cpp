/*
 * Gives host time in nanoseconds from a replaceable function held in one atomic pointer, where
 * null means the steady clock.
 */
#include "platform/HostClock.hpp"

#include <atomic>
#include <chrono>

namespace nolve {
namespace {

std::atomic<HostClock::Source> currentSource{nullptr};
// Stops the build where this atomic would need a lock.
static_assert(std::atomic<HostClock::Source>::is_always_lock_free);

}  // namespace

std::uint64_t HostClock::systemNow() noexcept {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // The steady clock's origin is boot time on Linux, so the count is never negative.
    return nanoseconds < 0 ? 0 : static_cast<std::uint64_t>(nanoseconds);
}

std::uint64_t HostClock::now() noexcept {
    // Loaded once, so a concurrent setSource(nullptr) cannot slip between the null test and the
    // call.
    const Source source = currentSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : systemNow();
}

void HostClock::setSource(Source source) noexcept { currentSource.store(source, std::memory_order_release); }

HostClock::Source HostClock::source() noexcept { return currentSource.load(std::memory_order_acquire); }

}  // namespace nolve
