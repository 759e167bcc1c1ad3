#pragma once
// The filter work of one output sample of many voices, run together on vectors of filters.

#include <array>
#include <cstdint>

#include "SynthCore/dsp/AnalogFilter.hpp"

namespace nolve {

// The voices one batch serves, and the filter lanes each adds at most (left, right and the two
// fading filters of a model crossfade; all four may be of one family).
inline constexpr int poolVoiceCount = 24;
inline constexpr int filterLanesPerVoice = 4;

// Each lane is one filter with two driven oversampled values, each saturated (tanh, times the
// makeup gain) and filtered in turn, giving two outputs. Lanes are kept by filter family
// (ladder or state-variable), each family as columns.
struct FilterLaneBatch {
    static constexpr int capacity = filterLanesPerVoice * poolVoiceCount;  // lanes per family
    static constexpr int padding = 16;                                     // room to pad a family to whole vectors
    static constexpr int size = capacity + padding;

    struct Family {
        std::array<AnalogFilter*, size> filter;
        alignas(64) std::array<float, size> in0;
        alignas(64) std::array<float, size> in1;
        alignas(64) std::array<float, size> makeup;
        alignas(64) std::array<float, size> out0;
        alignas(64) std::array<float, size> out1;
        int count = 0;
    };

    Family ladders;
    Family stateVariables;

    // Adds a lane and returns the handle of its outputs. The filter must not be in the batch
    // already, and a family holds at most `capacity` lanes (more stops the program).
    int add(AnalogFilter* filter, float in0, float in1, float makeup) noexcept;
    float out0(int handle) const noexcept { return family(handle).out0[slot(handle)]; }
    float out1(int handle) const noexcept { return family(handle).out1[slot(handle)]; }

private:
    static constexpr int stateVariableBit = 1 << 16;
    static_assert(capacity < stateVariableBit);
    const Family& family(int handle) const noexcept {
        return (handle & stateVariableBit) != 0 ? stateVariables : ladders;
    }
    static std::size_t slot(int handle) noexcept { return static_cast<std::size_t>(handle & (stateVariableBit - 1)); }
};

// Runs every lane with the same results, bit for bit, as tanh4 followed by two calls of
// AnalogFilter::process, on the widest vectors the processor runs (every instruction set gives
// the same results), and leaves the outputs in the batch; the next add starts a new batch.
void processFilterLanes(FilterLaneBatch& batch) noexcept;

// The same one lane at a time through AnalogFilter::process: the reference of the batch.
void processFilterLanesOneByOne(FilterLaneBatch& batch) noexcept;

// The Highway target (HWY_AVX2, HWY_SSE4, ...) that processFilterLanes runs on now.
int64_t filterLanesTarget() noexcept;

// Whether that target is AVX2 or wider: the scalar voice code then runs its AVX2 compile.
bool filterLanesWide() noexcept;

// tanh of four values in place, within 2 units in the last place of std::tanh; NaN stays NaN.
void tanh4(float* values) noexcept;

}  // namespace nolve
