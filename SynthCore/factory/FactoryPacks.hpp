#pragma once
// The factory sound packs, each built once on first use and never changed, and the catalogue
// that lists them in its fixed order with the name look-up the factory lists need. The
// catalogue's other services are in SynthCore/library/FactorySoundPacks.hpp.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve {

namespace FactorySoundPacks {
const SoundPack& prismaticMind();
const SoundPack& echoChamber();
const SoundPack& keysAndMallets();
const SoundPack& stringsBrassWinds();
const SoundPack& voiceAndChoir();
const SoundPack& drumsAndPercussion();
const SoundPack& neonGrid();
const SoundPack& liquidCircuit();
const SoundPack& concrete();
const SoundPack& lowTheory();
const SoundPack& bitfield();
const SoundPack& breakline();
const SoundPack& organicOrbit();
const SoundPack& berlinDawn();
const SoundPack& cinemaPack();
const SoundPack& livingMaterials();

// Names compare and hash under canonical equivalence; letter case counts.
using NameTable = std::unordered_map<std::string, const PackSound*, text::CanonicalHash, text::CanonicalEqual>;

// The packs in catalogue order.
const std::vector<SoundPack>& all();

// The pack sound whose patch name equals `name` (canonical equivalence; the first in
// catalogue order wins), or null.
const PackSound* sound(std::string_view name);

// The catalogue's name table, which sound() reads.
const NameTable& soundsByName();

// The name table over any list of packs, which the catalogue's own is built from; the first
// sound of a name wins. The results point into `packs`.
NameTable nameTable(const std::vector<SoundPack>& packs);
}  // namespace FactorySoundPacks

namespace IconicPilot {
const SoundPack& pack();
}
namespace IconicArticulation {
const SoundPack& pack();
}
namespace IconicCompletion {
const SoundPack& pack();
// "Archive Drawbars", the generated table that "Organ Spark" carries in its patch.
const Wavetable& archiveDrawbars();
}

}  // namespace nolve
