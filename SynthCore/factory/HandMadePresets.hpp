#pragma once
// The six hand-made factory patches that open the factory preset list.

#include <vector>

#include "SynthCore/model/Patch.hpp"

namespace nolve::FactoryPresets {

// Built on every call; the preset list holds the one lasting copy.
std::vector<Patch> handMadePresets();

}  // namespace nolve::FactoryPresets
