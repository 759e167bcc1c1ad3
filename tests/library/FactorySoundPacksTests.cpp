#include <string>

#include <gtest/gtest.h>

#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/base/Text.hpp"

using namespace nolve;

namespace {
// The fixed catalogue order; the catalogue holds the packs of this build in this order.
const std::vector<std::string> catalogueOrder = {
    "nolve.pack.prismatic-mind", "nolve.pack.echo-chamber", "nolve.pack.keys-and-mallets",
    "nolve.pack.strings-brass-winds", "nolve.pack.voice-and-choir", "nolve.pack.drums-and-percussion",
    "nolve.pack.neon-grid", "nolve.pack.liquid-circuit", "nolve.pack.concrete", "nolve.pack.low-theory",
    "nolve.pack.bitfield", "nolve.pack.breakline", "nolve.pack.organic-orbit", "nolve.pack.berlin-dawn",
    "nolve.pack.cinema", "nolve.pack.signal-archive", "nolve.pack.signal-archive-articulation",
    "nolve.pack.signal-archive-spectrum", "nolve.pack.living-materials",
};
}  // namespace

TEST(FactorySoundPacks, CatalogueKeepsTheFixedOrder) {
    const auto& packs = FactorySoundPacks::all();
    ASSERT_FALSE(packs.empty());
    std::size_t next = 0;
    for (const SoundPack& p : packs) {
        while (next < catalogueOrder.size() && catalogueOrder[next] != p.id) ++next;
        ASSERT_LT(next, catalogueOrder.size()) << p.id << " is out of catalogue order or unknown";
        ++next;
    }
    EXPECT_EQ(&FactorySoundPacks::all(), &packs);  // built once
}

TEST(FactorySoundPacks, HostNamesQualifyPackSoundsOnly) {
    const SoundPack& berlin = FactorySoundPacks::berlinDawn();
    const Patch& modular = berlin.sounds.front().preset.patch;
    EXPECT_EQ(FactorySoundPacks::hostName(modular), "Berlin Dawn \u00B7 " + modular.name);

    // Only the name decides: a user patch of that name is shown under the pack too.
    Patch user(modular.name, "MINE");
    EXPECT_EQ(FactorySoundPacks::hostName(user), "Berlin Dawn \u00B7 " + modular.name);

    EXPECT_EQ(FactorySoundPacks::hostName(Patch("Init \u00B7 a new beginning", "INIT")), "Init \u00B7 a new beginning");
    Patch shouted(text::uppercased(modular.name), "MINE");
    EXPECT_EQ(FactorySoundPacks::hostName(shouted), shouted.name);  // letter case counts
}

TEST(FactorySoundPacks, LookUps) {
    const SoundPack& bitfield = FactorySoundPacks::bitfield();
    const PackSound& first = bitfield.sounds.front();
    const PackSound* found = FactorySoundPacks::sound(first.preset.patch.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id(), first.id());
    EXPECT_EQ(FactorySoundPacks::sound(""), nullptr);
    EXPECT_EQ(FactorySoundPacks::sound(FactorySoundPacks::hostName(first.preset.patch)), nullptr);

    const SoundPack* owner = FactorySoundPacks::pack(first.id());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->id, bitfield.id);
    EXPECT_EQ(FactorySoundPacks::pack(bitfield.sequences.front().id), nullptr);
    EXPECT_EQ(FactorySoundPacks::pack(bitfield.id), nullptr);
}
