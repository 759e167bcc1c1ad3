#pragma once
// A global low-frequency oscillator's state: phase, the held random value and its noise source.

#include "SynthCore/dsp/NoiseGenerator.hpp"

namespace nolve {

struct LFO {
    float phase = 0.0f;   // cycles, 0 to below 1
    float random = 0.0f;  // sample-and-hold value, drawn at every wrap
    NoiseGenerator noise{};
};

}  // namespace nolve
