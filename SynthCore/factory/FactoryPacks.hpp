#pragma once
// The factory sound packs, each built once on first use and never changed. The catalogue
// (FactorySoundPacks::all) lists them in its fixed order.

#include "SynthCore/PackRecords.hpp"
#include "SynthCore/Wavetable.hpp"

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
