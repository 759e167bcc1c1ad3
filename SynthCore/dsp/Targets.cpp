// The instruction-set targets the processor runs, for Highway's run-time dispatch (the three
// functions of its library that the dispatch calls, defined here on x86-64). Highway's shared
// library calibrates a benchmark timer when it is loaded, about 5 ms of every process that links
// it, which counts against every short render; the project uses nothing else of it.
//
// A target is reported only when the processor has every instruction its code is compiled with
// and the operating system saves the registers it uses; anything less falls back to the next
// target down, never to an instruction the processor lacks.

#include <hwy/highway.h>

#if HWY_ARCH_X86_64

#include <atomic>
#include <cpuid.h>
#include <cstdint>

namespace hwy {
namespace {

std::atomic<int64_t> targetsForTest{0};

struct Registers {
    unsigned a = 0, b = 0, c = 0, d = 0;
};

Registers cpuid(unsigned leaf, unsigned subleaf) noexcept {
    Registers r;
    if (static_cast<unsigned>(__get_cpuid_max(0, nullptr)) < leaf) return r;
    __cpuid_count(leaf, subleaf, r.a, r.b, r.c, r.d);
    return r;
}

// The state components the operating system saves on a context switch (XCR0).
uint64_t savedState() noexcept {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool has(unsigned word, int bit) noexcept { return ((word >> bit) & 1u) != 0; }

int64_t detectTargets() noexcept {
    int64_t targets = HWY_SCALAR | HWY_EMU128;
    const Registers one = cpuid(1, 0);
    const Registers seven = cpuid(7, 0);
    // Leaf 1: EDX 26 SSE2; ECX 0 SSE3, 1 PCLMULQDQ, 9 SSSE3, 12 FMA, 19 SSE4.1, 20 SSE4.2,
    // 25 AES, 27 OSXSAVE, 28 AVX, 29 F16C. Leaf 7: EBX 3 BMI1, 5 AVX2, 8 BMI2, 16 AVX512F,
    // 17 AVX512DQ, 30 AVX512BW, 31 AVX512VL.
    const bool ssse3 = has(one.d, 26) && has(one.c, 0) && has(one.c, 9);
    if (!ssse3) return targets;
    targets |= HWY_SSSE3;
    const bool sse4 = has(one.c, 19) && has(one.c, 20) && has(one.c, 1) && has(one.c, 25);
    if (!sse4) return targets;
    targets |= HWY_SSE4;
    // The XMM and YMM state (XCR0 bits 1 and 2) must be saved for AVX code to run.
    const bool ymmSaved = has(one.c, 27) && (savedState() & 0x6u) == 0x6u;
    const bool avx2 = ymmSaved && has(one.c, 28) && has(one.c, 12) && has(one.c, 29) && has(seven.b, 3) &&
                      has(seven.b, 5) && has(seven.b, 8);
    if (!avx2) return targets;
    targets |= HWY_AVX2;
    // AVX-512 also needs the opmask and both halves of the ZMM state (XCR0 bits 5 to 7).
    const bool zmmSaved = (savedState() & 0xE6u) == 0xE6u;
    const bool avx3 = zmmSaved && has(seven.b, 16) && has(seven.b, 17) && has(seven.b, 30) && has(seven.b, 31);
    if (avx3) targets |= HWY_AVX3;
    return targets;
}

}  // namespace

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

int64_t SupportedTargets() {
    const int64_t forTest = targetsForTest.load(std::memory_order_relaxed);
    if (forTest != 0) return forTest;
    static const int64_t detected = detectTargets();
    return detected;
}

void SetSupportedTargetsForTest(int64_t targets) {
    targetsForTest.store(targets, std::memory_order_relaxed);
    // The next dispatch chooses again.
    GetChosenTarget().DeInit();
}

}  // namespace hwy

#endif  // HWY_ARCH_X86_64
