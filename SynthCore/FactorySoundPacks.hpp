#pragma once
// The catalogue of factory sound packs in its fixed order, and the look-ups from a patch
// name or a sound id to pack content. Built once on first use; every read is of immutable data.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SynthCore/PackRecords.hpp"
#include "SynthCore/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve::FactorySoundPacks {

// Names and ids compare and hash under canonical equivalence; letter case counts.
using NameTable = std::unordered_map<std::string, const PackSound*, text::CanonicalHash, text::CanonicalEqual>;
using IDSet = std::unordered_set<std::string, text::CanonicalHash, text::CanonicalEqual>;

// The packs in catalogue order (those that exist in this build).
const std::vector<SoundPack>& all();

// Every sequence id and every arpeggio-pattern id of every pack; an id held twice counts once.
const IDSet& sequenceIDs();
const IDSet& arpIDs();

// The pack sound whose patch name equals `name` (canonical equivalence; the first in
// catalogue order wins), or null.
const PackSound* sound(std::string_view name);

// The first pack in catalogue order holding a sound with this preset id, or null.
const SoundPack* pack(std::string_view soundID);

// The name under which the host and the editor show a patch: "<pack> · <name>" for a
// patch named like a pack sound, else the patch's own name.
std::string hostName(const Patch& patch);

// Inside SynthCore: the catalogue's name table, which sound() and hostName() read.
const NameTable& soundsByName();

// The look-ups over any list of packs, which the catalogue's own are built from. The results
// point into `packs`.
NameTable nameTable(const std::vector<SoundPack>& packs);
const SoundPack* packHolding(const std::vector<SoundPack>& packs, std::string_view soundID);

}  // namespace nolve::FactorySoundPacks
