#pragma once
// The 49 variations of the core patches: two per core patch, then "Clean slate".

#include <vector>

#include "SynthCore/model/Patch.hpp"

namespace nolve::FactoryPresets {

// Built once on first use (thread-safe, building the core patches too), never changed afterwards.
const std::vector<Patch>& variations();

}  // namespace nolve::FactoryPresets
