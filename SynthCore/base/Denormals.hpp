#pragma once
// Flush-to-zero and denormals-are-zero for the span of one render call.

#if defined(__SSE2__) || defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#define NOLVE_HAS_MXCSR 1
#endif

namespace nolve {

// Sets FTZ and DAZ on construction and puts the two bits back as they were on
// destruction; the other control and status bits of the thread are left alone.
// Elsewhere than on x86 it does nothing.
class ScopedDenormalsOff {
public:
#if defined(NOLVE_HAS_MXCSR)
    ScopedDenormalsOff() noexcept : saved_(_mm_getcsr() & mask) { _mm_setcsr(_mm_getcsr() | mask); }
    ~ScopedDenormalsOff() { _mm_setcsr((_mm_getcsr() & ~mask) | saved_); }
#else
    ScopedDenormalsOff() noexcept = default;
    ~ScopedDenormalsOff() = default;
#endif
    ScopedDenormalsOff(const ScopedDenormalsOff&) = delete;
    ScopedDenormalsOff& operator=(const ScopedDenormalsOff&) = delete;

private:
#if defined(NOLVE_HAS_MXCSR)
    static constexpr unsigned mask = _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON;
    unsigned saved_;
#endif
};

}  // namespace nolve
