#pragma once
// One stereo sample: what a voice, the modal voice and the effects pass on.

namespace nolve {

struct StereoFrame {
    float left;
    float right;
};

}  // namespace nolve
