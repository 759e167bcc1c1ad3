#include "SynthCore/library/FactorySoundPacks.hpp"

#include "SynthCore/base/Text.hpp"

namespace nolve::FactorySoundPacks {

const SoundPack* pack(std::string_view soundID) {
    for (const SoundPack& p : all()) {
        for (const PackSound& s : p.sounds) {
            if (text::canonicallyEqual(s.preset.id, soundID)) return &p;
        }
    }
    return nullptr;
}

std::string hostName(const Patch& patch) {
    if (const PackSound* s = sound(patch.name)) {
        if (const SoundPack* p = pack(s->preset.id)) return p->name + " \u00B7 " + patch.name;
    }
    return patch.name;
}

}  // namespace nolve::FactorySoundPacks
