#include <string>
#include <unordered_map>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using PackGetter = const SoundPack& (*)();

// Catalogue order: prismaticMind, echoChamber, keysAndMallets, stringsBrassWinds, voiceAndChoir,
// drumsAndPercussion, neonGrid, liquidCircuit, concrete, lowTheory, bitfield, breakline,
// organicOrbit, berlinDawn, cinemaPack, IconicPilot, IconicArticulation, IconicCompletion,
// livingMaterials. A pack joins the list below at its place once it exists.
const std::vector<PackGetter>& packGetters() {
    static const std::vector<PackGetter> getters{
        echoChamber, keysAndMallets, drumsAndPercussion, concrete, bitfield, breakline, berlinDawn, cinemaPack,
    };
    return getters;
}

using NameTable = std::unordered_map<std::string, const PackSound*, text::CanonicalHash, text::CanonicalEqual>;

const NameTable& soundsByName() {
    static const NameTable table = [] {
        NameTable out;
        for (const SoundPack& p : all()) {
            for (const PackSound& s : p.sounds) out.emplace(s.preset.patch.name, &s);  // the first one wins
        }
        return out;
    }();
    return table;
}

}  // namespace

const std::vector<SoundPack>& all() {
    static const std::vector<SoundPack> packs = [] {
        std::vector<SoundPack> out;
        out.reserve(packGetters().size());
        for (PackGetter get : packGetters()) out.push_back(get());
        return out;
    }();
    return packs;
}

const PackSound* sound(std::string_view name) {
    const NameTable& table = soundsByName();
    const auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : it->second;
}

}  // namespace nolve::FactorySoundPacks
