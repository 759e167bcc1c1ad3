/*
 * Builds the list of packs once, in getter order, and finds a sound in it by patch name. A lookup
 * through sound() fills the name table on first use, which first fills the pack list. The table
 * stores pointers into that list, so the list must stay unchanged once built.
 */
#include <cstddef>
#include <string>

#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using PackGetter = const SoundPack& (*)();

// The catalogue order.
const std::vector<PackGetter>& packGetters() {
    static const std::vector<PackGetter> getters{
        prismaticMind,
        echoChamber,
        keysAndMallets,
        stringsBrassWinds,
        voiceAndChoir,
        drumsAndPercussion,
        neonGrid,
        liquidCircuit,
        concrete,
        lowTheory,
        bitfield,
        breakline,
        organicOrbit,
        berlinDawn,
        cinemaPack,
        IconicPilot::pack,
        IconicArticulation::pack,
        IconicCompletion::pack,
        livingMaterials,
    };
    return getters;
}

}  // namespace

const std::vector<SoundPack>& all() {
    static const std::vector<SoundPack> packs = [] {
        std::vector<SoundPack> out;
        out.reserve(packGetters().size());
        // Getters return references, so this stores copies; table pointers lead to these copies,
        // not to the getters' own packs.
        for (PackGetter get : packGetters()) out.push_back(get());
        return out;
    }();
    return packs;
}

NameTable nameTable(const std::vector<SoundPack>& packs) {
    std::size_t count = 0;
    for (const SoundPack& p : packs) count += p.sounds.size();
    NameTable out;
    out.reserve(count);
    for (const SoundPack& p : packs) {
        // Pointers refer to the argument's elements, so the caller's vector must outlive the
        // table.
        for (const PackSound& s : p.sounds) out.emplace(s.preset.patch.name, &s);  // the first one wins
    }
    return out;
}

const NameTable& soundsByName() {
    static const NameTable table = nameTable(all());
    return table;
}

const PackSound* sound(std::string_view name) {
    const NameTable& table = soundsByName();
    const auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : it->second;
}

}  // namespace nolve::FactorySoundPacks
