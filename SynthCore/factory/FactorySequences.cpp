/*
 * Joins the built-in phrases, the core phrases and the sequences of all packs into one lasting
 * list, copied together on first use.
 */
#include "SynthCore/factory/FactorySequences.hpp"

#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {

const std::vector<SequencePattern>& FactorySequences::all() {
    // Reads the catalogue rather than naming packs, so a pack added to it appears here too.
    static const std::vector<SequencePattern> list = [] {
        const std::vector<SequencePattern>& builtIn = builtInSequences();
        const std::vector<SequencePattern>& core = coreSequences();
        const auto& packs = FactorySoundPacks::all();
        // Counted before copying so that one reservation covers the whole list and the inserts
        // below never reallocate.
        std::size_t count = builtIn.size() + core.size();
        for (const SoundPack& pack : packs) count += pack.sequences.size();

        std::vector<SequencePattern> out;
        out.reserve(count);
        // The order of these inserts is the order the header promises.
        out.insert(out.end(), builtIn.begin(), builtIn.end());
        out.insert(out.end(), core.begin(), core.end());
        for (const SoundPack& pack : packs) out.insert(out.end(), pack.sequences.begin(), pack.sequences.end());
        return out;
    }();
    return list;
}

}  // namespace nolve
