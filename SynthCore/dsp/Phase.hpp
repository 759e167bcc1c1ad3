#pragma once
// A phase in cycles, 0 to below 1, moved on by steps of at most one cycle.

namespace nolve {

// Adds the step and wraps once; returns whether the phase wrapped.
inline bool advancePhase(float& phase, float step) noexcept {
    phase += step;
    if (!(phase >= 1.0f)) return false;
    phase -= 1.0f;
    return true;
}

}  // namespace nolve
