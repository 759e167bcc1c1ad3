#include "SynthCore/FactorySoundPacks.hpp"

namespace nolve {

const std::vector<SoundPack>& FactorySoundPacks::all() {
    // Packs join this list, in catalogue order, as they are written.
    static const std::vector<SoundPack> packs{};
    return packs;
}

}  // namespace nolve
