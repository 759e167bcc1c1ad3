/*
 * Answers questions about the catalogue by scanning all() in order: the id sets are gathered once
 * and kept, while pack look-ups walk the packs on each call and return a pointer into the list
 * they searched. hostName() chains two look-ups, from patch name to sound and from sound id to
 * pack.
 */
#include "SynthCore/library/FactorySoundPacks.hpp"

#include <cstddef>

namespace nolve::FactorySoundPacks {
namespace {

template <typename Record>
IDSet idsOf(const std::vector<Record> SoundPack::*records) {
    std::size_t count = 0;
    // Duplicates are counted here too, so the sum is an upper bound on the set's size and filling
    // it causes no rehash.
    for (const SoundPack& p : all()) count += (p.*records).size();
    IDSet out;
    out.reserve(count);
    for (const SoundPack& p : all()) {
        for (const Record& r : p.*records) out.insert(r.id);
    }
    return out;
}

}  // namespace

const IDSet& sequenceIDs() {
    static const IDSet ids = idsOf(&SoundPack::sequences);
    return ids;
}

const IDSet& arpIDs() {
    static const IDSet ids = idsOf(&SoundPack::arps);
    return ids;
}

const SoundPack* packHolding(const std::vector<SoundPack>& packs, std::string_view soundID) {
    for (const SoundPack& p : packs) {
        for (const PackSound& s : p.sounds) {
            if (text::canonicallyEqual(s.preset.id, soundID)) return &p;
        }
    }
    return nullptr;
}

const SoundPack* pack(std::string_view soundID) { return packHolding(all(), soundID); }

std::string hostName(const Patch& patch) {
    if (const PackSound* s = sound(patch.name)) {
        // The pack is found through the sound's id, not its name; if either look-up fails, the
        // plain name below is used.
        if (const SoundPack* p = pack(s->preset.id)) return p->name + " \u00B7 " + patch.name;
    }
    return patch.name;
}

}  // namespace nolve::FactorySoundPacks
