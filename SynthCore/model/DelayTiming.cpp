/*
 * Turns a beat length and a note division into a delay time, held between 0.04 and 1.5 seconds.
 */
#include "SynthCore/model/DelayTiming.hpp"

namespace nolve {

namespace {
constexpr std::array<std::string_view, DelayTiming::divisionCount> delayLabels{"1/16", "1/16 D", "1/8 T",
                                                                               "1/8",  "1/8 D",  "1/4"};
// Fractions of a quarter-note beat, in the order of the labels: dotted is 1.5 times the plain
// value, 0.25 to 0.375, and triplet two thirds, 0.5 to 1/3.
constexpr std::array<float, DelayTiming::divisionCount> delayFactors{0.25f, 0.375f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f};
constexpr int64_t eighthDivision = 3;
constexpr float shortest = 0.04f;
constexpr float longest = 1.5f;
}  // namespace

const std::array<std::string_view, DelayTiming::divisionCount>& DelayTiming::labels() noexcept { return delayLabels; }

const std::array<float, DelayTiming::divisionCount>& DelayTiming::factors() noexcept { return delayFactors; }

float DelayTiming::seconds(float beatSeconds, int64_t division) noexcept {
    // An unknown division falls back to index 3, the plain "1/8".
    const int64_t i = (division >= 0 && division < divisionCount) ? division : eighthDivision;
    const float t = beatSeconds * delayFactors[static_cast<std::size_t>(i)];
    // Written as a negated comparison so that NaN lands on the shortest time too.
    if (!(t >= shortest)) return shortest;
    // A beat of 0.5 s at "1/8 D" gives 0.375 s; a beat of 2 s at "1/4" is cut to 1.5 s.
    return t < longest ? t : longest;
}

}  // namespace nolve
