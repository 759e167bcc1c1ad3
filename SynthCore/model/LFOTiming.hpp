#pragma once
// Tempo-synced LFO divisions: labels, cycle lengths in beats and the rate they give.

#include <array>
#include <cstdint>
#include <string_view>

namespace nolve {

struct LFOTiming {
    static constexpr int64_t divisionCount = 12;
    // "1/4", the Init value of both LFO division parameters.
    static constexpr int64_t defaultDivision = 5;

    // Indexed by lfo1Division / lfo2Division.
    static const std::array<std::string_view, divisionCount>& labels() noexcept;
    // Length of one LFO cycle in beats.
    static const std::array<float, divisionCount>& beats() noexcept;

    // Rate in Hz of a tempo-synced LFO. The division is clamped into the table, a beat
    // shorter than 0.05 s (or NaN) counts as 0.05 s, and the rate never drops below 0.01 Hz.
    static float hertz(float beatSeconds, int64_t division) noexcept;
};

}  // namespace nolve
