#pragma once
// The analysis steps of importing a recording as a wavetable, kept apart so they can be checked alone.

#include <cstdint>
#include <span>
#include <vector>

namespace nolve::detail {

// Every s-th input sample, s = trunc(sampleRate / 48000) but at least 1, without filtering.
// Throws Wavetable::ImportError(invalidAudio) for a rate whose step does not fit an integer
// and when fewer than 32 samples remain.
std::vector<float> wavetableWorkingSignal(std::span<const float> samples, float sampleRate);

// The pitch period of a working signal of at least 32 samples, in samples: the lag of the
// highest normalised autocorrelation over a window centred on the middle (64 when no lag scores).
int64_t detectPeriod(std::span<const float> d);

}  // namespace nolve::detail
