#pragma once
// The catalogue's services over the factory sound packs: look-ups from a sound id to its pack
// and the names under which the host shows patches. Built once on first use; every read is of
// immutable data.

#include <string>
#include <string_view>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve::FactorySoundPacks {

// The first pack in catalogue order holding a sound with this preset id, or null.
const SoundPack* pack(std::string_view soundID);

// The name under which the host and the editor show a patch: "<pack> · <name>" for a
// patch named like a pack sound, else the patch's own name.
std::string hostName(const Patch& patch);

}  // namespace nolve::FactorySoundPacks
