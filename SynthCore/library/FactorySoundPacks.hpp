#pragma once
// The catalogue of factory sound packs in its fixed order, and the look-ups from a patch
// name or a sound id to pack content. Built once on first use; every read is of immutable data.

#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve::FactorySoundPacks {

// The packs in catalogue order (those that exist in this build).
const std::vector<SoundPack>& all();

// The pack sound whose patch name equals `name` (canonical equivalence; the first in
// catalogue order wins), or null.
const PackSound* sound(std::string_view name);

// The first pack in catalogue order holding a sound with this preset id, or null.
const SoundPack* pack(std::string_view soundID);

// The name under which the host and the editor show a patch: "<pack> · <name>" for a
// patch named like a pack sound, else the patch's own name.
std::string hostName(const Patch& patch);

}  // namespace nolve::FactorySoundPacks
