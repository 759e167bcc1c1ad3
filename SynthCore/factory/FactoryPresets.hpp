#pragma once
// The ordered list of factory patches; a patch's position is its host preset number.

#include <vector>

#include "SynthCore/model/Patch.hpp"

namespace nolve::FactoryPresets {

// The hand-made patches, the core patches, their variations, the Init patch, then every
// pack sound's patch in catalogue order. Built once on first use (concurrent first readers
// wait for that build), never changed afterwards; not for the render thread.
const std::vector<Patch>& all();

}  // namespace nolve::FactoryPresets
