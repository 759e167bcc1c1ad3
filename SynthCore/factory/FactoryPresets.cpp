#include "SynthCore/factory/FactoryPresets.hpp"

#include "SynthCore/factory/FactoryPacks.hpp"

#include "SynthCore/factory/CorePatchVariations.hpp"
#include "SynthCore/factory/CorePatches.hpp"
#include "SynthCore/factory/HandMadePresets.hpp"

namespace nolve::FactoryPresets {
namespace {

// Every sound of every pack, pack by pack in catalogue order, each pack in its own order, so
// a pack added to the catalogue appears here without further change.
void appendPackSounds(std::vector<Patch>& list) {
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) list.push_back(sound.preset.patch);
    }
}

std::vector<Patch> build() {
    std::vector<Patch> list = handMadePresets();
    const std::vector<Patch>& core = corePatches();
    list.insert(list.end(), core.begin(), core.end());
    const std::vector<Patch>& varied = variations();
    list.insert(list.end(), varied.begin(), varied.end());
    list.emplace_back("Init · a new beginning", "INIT");
    appendPackSounds(list);
    return list;
}

}  // namespace

const std::vector<Patch>& all() {
    static const std::vector<Patch> list = build();
    return list;
}

}  // namespace nolve::FactoryPresets
