/*
 * Looks up a division's cycle length in beats and turns it, with the duration of a beat, into an
 * LFO rate; the label and beat tables share one index.
 */
#include "SynthCore/model/LFOTiming.hpp"

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

namespace {
constexpr std::array<std::string_view, LFOTiming::divisionCount> lfoLabels{
    "4 BARS", "2 BARS", "1 BAR", "1/2", "1/2 D", "1/4", "1/4 D", "1/4 T", "1/8", "1/8 D", "1/8 T", "1/16"};
// Same order as lfoLabels. A bar counts as four beats, D is 1.5 times and T two thirds of the
// plain length.
constexpr std::array<float, LFOTiming::divisionCount> lfoBeats{16.0f, 8.0f,        4.0f, 2.0f,  3.0f,        1.0f,
                                                               1.5f,  2.0f / 3.0f, 0.5f, 0.75f, 1.0f / 3.0f, 0.25f};
constexpr float shortestBeat = 0.05f;
constexpr float slowestRate = 0.01f;
}  // namespace

const std::array<std::string_view, LFOTiming::divisionCount>& LFOTiming::labels() noexcept { return lfoLabels; }

const std::array<float, LFOTiming::divisionCount>& LFOTiming::beats() noexcept { return lfoBeats; }

float LFOTiming::hertz(float beatSeconds, int64_t division) noexcept {
    const int64_t i = clampInt<int64_t>(division, 0, divisionCount - 1);
    // Negated comparisons: NaN takes the bound as well.
    const float b = !(beatSeconds >= shortestBeat) ? shortestBeat : beatSeconds;
    // At 0.5 s per beat, "1/4 T" gives 1 / (0.5 * 2/3) = 3 Hz.
    const float hz = 1.0f / (b * lfoBeats[static_cast<std::size_t>(i)]);
    return !(hz >= slowestRate) ? slowestRate : hz;
}

}  // namespace nolve
