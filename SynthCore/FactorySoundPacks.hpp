#pragma once
// The catalogue of factory sound packs, in catalogue order.

#include <vector>

#include "SynthCore/PackRecords.hpp"

namespace nolve {

struct FactorySoundPacks {
    // Built once on first read (concurrent first readers wait); never changes afterwards.
    static const std::vector<SoundPack>& all();
};

}  // namespace nolve
