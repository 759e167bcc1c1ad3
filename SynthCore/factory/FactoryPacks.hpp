#pragma once
// The factory sound packs, each built once on first use and never changed, and the catalogue
// that lists them in its fixed order with the name look-up the factory lists need. The
// catalogue's other services are in SynthCore/library/FactorySoundPacks.hpp.

#include <string_view>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"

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

// The packs in catalogue order (those that exist in this build).
const std::vector<SoundPack>& all();

// The pack sound whose patch name equals `name` (canonical equivalence; the first in
// catalogue order wins), or null.
const PackSound* sound(std::string_view name);
}  // namespace FactorySoundPacks

namespace IconicPilot {
const SoundPack& pack();
}
namespace IconicArticulation {
const SoundPack& pack();
}
namespace IconicCompletion {
const SoundPack& pack();
}

}  // namespace nolve
