// Table-building benchmarks: the work a process does once when it makes its first processor
// (the factory wavetables' mip levels), so start-up cost shows next to the render figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "SynthCore/dsp/FFT.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"

namespace {

void transform(benchmark::State& state, bool inverse) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> input(n), re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) input[i] = static_cast<float>(i % 13) * 0.125f - 0.75f;
    for (auto _ : state) {
        // The same input every time (the copy is timed too), so the values never drift to subnormals.
        std::copy(input.begin(), input.end(), re.begin());
        std::fill(im.begin(), im.end(), 0.0f);
        nolve::fft(re, im, inverse);
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
}

void BM_Fft_Forward(benchmark::State& state) { transform(state, false); }
void BM_Fft_Inverse(benchmark::State& state) { transform(state, true); }

// One table's 8 frames × 9 levels; every factory table costs the same.
void BM_MipLevels_OneTable(benchmark::State& state) {
    const nolve::Wavetable& table = nolve::WavetableBank::factories()[0];
    for (auto _ : state) {
        const nolve::WavetableBank::Mipmap mipmap(table);
        benchmark::DoNotOptimize(mipmap.data());
    }
}

}  // namespace

BENCHMARK(BM_Fft_Forward)->Arg(1024)->Arg(4096);
BENCHMARK(BM_Fft_Inverse)->Arg(1024);
BENCHMARK(BM_MipLevels_OneTable);

BENCHMARK_MAIN();
