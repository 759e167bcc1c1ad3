// exp2, exp, tan and sin over the sixteen arguments of the voices due in one sample: one vector call
// against sixteen calls of the C library.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

#include "SynthCore/dsp/MathLanes.hpp"

namespace {

constexpr std::size_t count = 16;

// Pitch offsets in octaves, level exponents and filter angles, as the control blocks make them, and
// the oscillators' sine arguments.
float argument(int function, std::size_t i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    switch (function) {
    case 0: return -3.0f + 6.1f * t;
    case 1: return -6.0f + 5.9f * t;
    case 2: return 0.002f + 1.5f * t;
    default: return 6.283185f * t;
    }
}

template <bool vector>
void run(benchmark::State& state) {
    const int function = static_cast<int>(state.range(0));
    nolve::prepareMathLanes();
    float input[count];
    float values[count];
    for (std::size_t i = 0; i < count; ++i) input[i] = argument(function, i);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) values[i] = input[i];
        benchmark::ClobberMemory();
        if constexpr (vector) {
            if (function == 0) nolve::exp2InPlace(values, count);
            if (function == 1) nolve::expInPlace(values, count);
            if (function == 2) nolve::tanInPlace(values, count);
            if (function == 3) nolve::sinInPlace(values, count);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                values[i] = function == 0   ? std::exp2(values[i])
                            : function == 1 ? std::exp(values[i])
                            : function == 2 ? std::tan(values[i])
                                            : std::sin(values[i]);
            }
        }
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    static const char* const labels[] = {"exp2", "exp", "tan", "sin"};
    state.SetLabel(labels[function]);
}

void BM_MathLanes_Vector16(benchmark::State& state) { run<true>(state); }
void BM_MathLanes_Scalar16(benchmark::State& state) { run<false>(state); }

}  // namespace

BENCHMARK(BM_MathLanes_Vector16)->DenseRange(0, 3);
BENCHMARK(BM_MathLanes_Scalar16)->DenseRange(0, 3);

BENCHMARK_MAIN();
