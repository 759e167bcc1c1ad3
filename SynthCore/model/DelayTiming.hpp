#pragma once
// Tempo-synced delay divisions: labels, lengths in beats and the delay time they give.

#include <array>
#include <cstdint>
#include <string_view>

namespace nolve {

struct DelayTiming {
    static constexpr int64_t divisionCount = 6;

    // Indexed by the delayDivision parameter.
    static const std::array<std::string_view, divisionCount>& labels() noexcept;
    // Length of each division in beats.
    static const std::array<float, divisionCount>& factors() noexcept;

    // Delay time of a division at a tempo, always within 0.04...1.5 s (the delayTime range).
    // A division outside the table plays as "1/8"; a NaN or too short time gives 0.04.
    static float seconds(float beatSeconds, int64_t division) noexcept;
};

}  // namespace nolve
