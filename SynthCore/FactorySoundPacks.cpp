/*
 * Gathers the packs of this build into one list in catalogue order and answers look-ups by patch
 * name, sound id, sequence id and arpeggio id from it. all() calls each getter once and keeps
 * copies of the packs in a static vector; the name table and the id sets are statics built from
 * that vector on first use. sound() and pack() hand out pointers into it, which stay valid because
 * the vector does not change once built.
 */
#include "SynthCore/FactorySoundPacks.hpp"

#include <cstddef>

namespace nolve::FactorySoundPacks {
namespace {

using PackGetter = const SoundPack& (*)();

// The catalogue order. A pack not in this build stays commented out at its place; adding the
// pack means uncommenting its line.
const std::vector<PackGetter>& packGetters() {
    static const std::vector<PackGetter> getters{
        // prismaticMind,
        echoChamber,
        keysAndMallets,
        // stringsBrassWinds,
        // voiceAndChoir,
        drumsAndPercussion,
        // neonGrid,
        // liquidCircuit,
        concrete,
        // lowTheory,
        bitfield,
        breakline,
        // organicOrbit,
        berlinDawn,
        cinemaPack,
        IconicPilot::pack,
        IconicArticulation::pack,
        IconicCompletion::pack,
        // livingMaterials,
    };
    return getters;
}

// The member pointer selects the record list, so sequences and arps share one walk. The count
// includes duplicates, so the reserve may be larger than needed but spares a rehash.
template <typename Record>
IDSet idsOf(const std::vector<Record> SoundPack::*records) {
    std::size_t count = 0;
    for (const SoundPack& p : all()) count += (p.*records).size();
    IDSet out;
    out.reserve(count);
    for (const SoundPack& p : all()) {
        for (const Record& r : p.*records) out.insert(r.id);
    }
    return out;
}

}  // namespace

NameTable nameTable(const std::vector<SoundPack>& packs) {
    std::size_t count = 0;
    for (const SoundPack& p : packs) count += p.sounds.size();
    NameTable out;
    out.reserve(count);
    for (const SoundPack& p : packs) {
        for (const PackSound& s : p.sounds) out.emplace(s.preset.patch.name, &s);  // the first one wins
    }
    return out;
}

const SoundPack* packHolding(const std::vector<SoundPack>& packs, std::string_view soundID) {
    for (const SoundPack& p : packs) {
        for (const PackSound& s : p.sounds) {
            if (text::canonicallyEqual(s.preset.id, soundID)) return &p;
        }
    }
    return nullptr;
}

const NameTable& soundsByName() {
    static const NameTable table = nameTable(all());
    return table;
}

const IDSet& sequenceIDs() {
    static const IDSet ids = idsOf(&SoundPack::sequences);
    return ids;
}

const IDSet& arpIDs() {
    static const IDSet ids = idsOf(&SoundPack::arps);
    return ids;
}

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
    // The key type is std::string, so each look-up makes a temporary string and may allocate.
    const auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : it->second;
}

const SoundPack* pack(std::string_view soundID) { return packHolding(all(), soundID); }

std::string hostName(const Patch& patch) {
    if (const PackSound* s = sound(patch.name)) {
        // The result keeps the patch's own spelling of the name. If two packs hold the same sound
        // id, the earlier one gives the prefix.
        if (const SoundPack* p = pack(s->preset.id)) return p->name + " \u00B7 " + patch.name;
    }
    return patch.name;
}

}  // namespace nolve::FactorySoundPacks
