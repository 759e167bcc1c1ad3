#pragma once
// The monotonic host clock that stamps parameter writes, with a source tests can replace.

#include <cstdint>

namespace nolve {

// Host time is in nanoseconds of a monotonic clock with an arbitrary origin.
//
// Thread-safety: now() and setSource() may be called from any thread at any time; the source is
// one lock-free atomic function pointer. now() takes no lock and does not allocate, but it may
// make a system call (the default source reads the steady clock), so the render thread does not
// read it.
class HostClock {
public:
    using Source = std::uint64_t (*)() noexcept;

    static constexpr std::uint64_t ticksPerSecond = 1'000'000'000;

    static std::uint64_t now() noexcept;

    // Replaces the source; nullptr restores the monotonic system clock. A replacement is trusted
    // to be monotonic itself.
    static void setSource(Source source) noexcept;
    static Source source() noexcept;

    // The system clock the default source reads.
    static std::uint64_t systemNow() noexcept;

    // Installs a source for its lifetime and restores the previous one afterwards (tests).
    class ScopedSource {
    public:
        explicit ScopedSource(Source source) noexcept : previous_(HostClock::source()) { setSource(source); }
        ~ScopedSource() { setSource(previous_); }
        ScopedSource(const ScopedSource&) = delete;
        ScopedSource& operator=(const ScopedSource&) = delete;

    private:
        Source previous_;
    };
};

}  // namespace nolve
