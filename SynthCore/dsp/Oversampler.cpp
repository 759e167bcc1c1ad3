/*
 * Clears the filter histories; over all-zero rings any write position works alike.
 */
#include "SynthCore/dsp/Oversampler.hpp"

namespace nolve {

void Oversampler::reset() noexcept {
    up.fill(0.0f);
    down.fill(0.0f);
}

}  // namespace nolve
