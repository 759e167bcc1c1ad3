#pragma once
// The catalogue's services over the factory sound packs: the id sets, look-ups from a sound id
// to its pack, and the names under which the host shows patches. Built once on first use;
// every read is of immutable data.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve::FactorySoundPacks {

// Ids compare and hash under canonical equivalence; letter case counts.
using IDSet = std::unordered_set<std::string, text::CanonicalHash, text::CanonicalEqual>;

// Every sequence id and every arpeggio-pattern id of every pack; an id held twice counts once.
const IDSet& sequenceIDs();
const IDSet& arpIDs();

// The first pack in catalogue order holding a sound with this preset id, or null.
const SoundPack* pack(std::string_view soundID);

// The name under which the host and the editor show a patch: "<pack> · <name>" for a
// patch named like a pack sound, else the patch's own name.
std::string hostName(const Patch& patch);

// The pack look-up over any list of packs, which the catalogue's own is built from.
const SoundPack* packHolding(const std::vector<SoundPack>& packs, std::string_view soundID);

}  // namespace nolve::FactorySoundPacks
