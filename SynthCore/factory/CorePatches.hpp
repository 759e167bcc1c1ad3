#pragma once
// The 24 core patches: the basic families the factory variations are copied from.

#include <vector>

#include "SynthCore/model/Patch.hpp"

namespace nolve::FactoryPresets {

// Built once on first use (thread-safe), never changed afterwards.
const std::vector<Patch>& corePatches();

}  // namespace nolve::FactoryPresets
