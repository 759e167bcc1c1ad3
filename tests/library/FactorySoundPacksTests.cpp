/*
 * Checks the built-in sound pack catalogue against a hand-written table of ids, names and sizes,
 * then checks the look-ups built on it. Those look-ups go from patch name to sound, from sound id
 * to pack, and from patch to the name shown in a host. Most tests read the shared catalogue from
 * FactorySoundPacks::all(), which the tests leave unchanged, so they can run in any order. The
 * last test passes two small made-up packs to the same kind of look-up, because shared names do
 * not occur in the full catalogue.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"

using namespace nolve;

namespace {
// The fixed catalogue order, with each pack's size; the catalogue holds the packs of this build in
// this order.
struct CatalogueRow {
    // The expected values are written out by hand rather than read from the packs, so an
    // accidental change to an id, name or size makes a test fail. A deliberate change must be made
    // here as well, and in the totals further down.
    std::string id, name;
    std::size_t sounds, sequences, arps;
};
const std::vector<CatalogueRow> catalogue = {
    {"nolve.pack.prismatic-mind", "Prismatic Mind", 6, 4, 2},
    {"nolve.pack.echo-chamber", "Echo Chamber", 6, 4, 2},
    {"nolve.pack.keys-and-mallets", "Keys & Mallets", 12, 6, 3},
    {"nolve.pack.strings-brass-winds", "Strings, Brass & Winds", 12, 6, 3},
    {"nolve.pack.voice-and-choir", "Voice & Choir", 12, 6, 3},
    {"nolve.pack.drums-and-percussion", "Drums & Percussion", 12, 6, 3},
    {"nolve.pack.neon-grid", "Neon Grid", 12, 6, 3},
    {"nolve.pack.liquid-circuit", "Liquid Circuit", 12, 6, 3},
    {"nolve.pack.concrete", "Concrete", 12, 6, 3},
    {"nolve.pack.low-theory", "Low Theory", 12, 6, 3},
    {"nolve.pack.bitfield", "Bitfield", 12, 6, 3},
    {"nolve.pack.breakline", "Breakline", 12, 6, 3},
    {"nolve.pack.organic-orbit", "Organic Orbit", 12, 6, 3},
    {"nolve.pack.berlin-dawn", "Berlin Dawn", 12, 6, 3},
    {"nolve.pack.cinema", "Cinema", 12, 6, 3},
    {"nolve.pack.signal-archive", "Signal Archive", 8, 6, 4},
    {"nolve.pack.signal-archive-articulation", "Signal Archive: Motion", 4, 4, 3},
    {"nolve.pack.signal-archive-spectrum", "Signal Archive: Spectrum", 6, 2, 1},
    {"nolve.pack.living-materials", "Living Materials", 4, 1, 1},
};

// Only the id and the patch name matter to the look-ups under test; the other values merely fill
// the fields.
PackSound madeUpSound(const std::string& id, const std::string& name) {
    return PackSound{SoundPreset(id, {}, Patch(name, "MADE UP"), 1), "", "", 120.0f, 60, "", "", {}, false};
}
}  // namespace

TEST(FactorySoundPacks, CatalogueKeepsTheFixedOrder) {
    const auto& packs = FactorySoundPacks::all();
    ASSERT_FALSE(packs.empty());
    std::size_t next = 0;
    // The cursor only moves forward, so rows may be skipped but never revisited. If the first pack
    // were Echo Chamber, next would go from 0 to 1, match, and then stand at 2. A pack that comes
    // too late finds no row and runs the cursor to the end of the table.
    for (const SoundPack& p : packs) {
        while (next < catalogue.size() && catalogue[next].id != p.id) ++next;
        // This has to stop the test, since the next line indexes the table with the same cursor.
        ASSERT_LT(next, catalogue.size()) << p.id << " is out of catalogue order or unknown";
        const CatalogueRow& row = catalogue[next];
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.sounds.size(), row.sounds) << p.id;
        EXPECT_EQ(p.sequences.size(), row.sequences) << p.id;
        EXPECT_EQ(p.arps.size(), row.arps) << p.id;
        // Stepping past the matched row makes a pack listed twice fail as well.
        ++next;
    }
    // Comparing addresses shows that a second call returns the same object and not an equal copy.
    EXPECT_EQ(&FactorySoundPacks::all(), &packs);  // built once

    // The three archive packs follow one another, the pilot first.
    std::vector<std::string> ids;
    for (const SoundPack& p : packs) ids.push_back(p.id);
    const auto pilot = std::find(ids.begin(), ids.end(), "nolve.pack.signal-archive");
    ASSERT_NE(pilot, ids.end());
    // The distance counts the pilot itself, so 3 is the smallest value that leaves two packs after
    // it to dereference.
    ASSERT_GT(std::distance(pilot, ids.end()), 2);
    EXPECT_EQ(*(pilot + 1), "nolve.pack.signal-archive-articulation");
    EXPECT_EQ(*(pilot + 2), "nolve.pack.signal-archive-spectrum");
}

TEST(FactorySoundPacks, ShippedCatalogueHoldsTheNineteenPacksInOrder) {
    const auto& packs = FactorySoundPacks::all();
    // A smaller build skips the totals, which hold only for the full table. A build with more
    // packs than rows goes on and fails at the next check, before the loop can index past the
    // table.
    if (packs.size() < catalogue.size()) GTEST_SKIP() << "needs the packs that are not in this build yet";
    ASSERT_EQ(packs.size(), catalogue.size());
    std::size_t sounds = 0, sequences = 0, arps = 0;
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].id, catalogue[i].id) << i;
        EXPECT_EQ(packs[i].name, catalogue[i].name) << i;
        sounds += packs[i].sounds.size();
        sequences += packs[i].sequences.size();
        arps += packs[i].arps.size();
    }
    // The rows add up to 2 x 6 + 13 x 12 + 8 + 4 + 6 + 4 = 190 sounds. Sequences give 2 x 4 + 13 x
    // 6 + 6 + 4 + 2 + 1 = 99, and arps 2 x 2 + 13 x 3 + 4 + 3 + 1 + 1 = 52.
    EXPECT_EQ(sounds, 190u);
    EXPECT_EQ(sequences, 99u);
    EXPECT_EQ(arps, 52u);
    EXPECT_EQ(FactorySoundPacks::soundsByName().size(), 190u);  // no two pack sounds share a name
}

TEST(FactorySoundPacks, HostNamesQualifyPackSoundsOnly) {
    const SoundPack& berlin = FactorySoundPacks::berlinDawn();
    const Patch& modular = berlin.sounds.front().preset.patch;
    EXPECT_EQ(FactorySoundPacks::hostName(modular), "Berlin Dawn \u00B7 " + modular.name);

    // Only the name decides: a user patch of that name is shown under the pack too.
    Patch user(modular.name, "MINE");
    EXPECT_EQ(FactorySoundPacks::hostName(user), "Berlin Dawn \u00B7 " + modular.name);

    // A name that belongs to no pack sound comes back unchanged, even when it already contains the
    // separator.
    EXPECT_EQ(FactorySoundPacks::hostName(Patch("Init \u00B7 a new beginning", "INIT")), "Init \u00B7 a new beginning");
    Patch shouted(text::uppercased(modular.name), "MINE");
    EXPECT_EQ(FactorySoundPacks::hostName(shouted), shouted.name);  // letter case counts
}

TEST(FactorySoundPacks, LookUps) {
    const SoundPack& bitfield = FactorySoundPacks::bitfield();
    const PackSound& first = bitfield.sounds.front();
    const PackSound* found = FactorySoundPacks::sound(first.preset.patch.name);
    ASSERT_NE(found, nullptr);
    // Comparing ids keeps this test independent of whether bitfield() refers to the catalogue's
    // own copy.
    EXPECT_EQ(found->id(), first.id());
    EXPECT_EQ(FactorySoundPacks::sound(""), nullptr);
    // The qualified name is for display and is not a key: the table knows a sound by its bare
    // patch name.
    EXPECT_EQ(FactorySoundPacks::sound(FactorySoundPacks::hostName(first.preset.patch)), nullptr);

    const SoundPack* owner = FactorySoundPacks::pack(first.id());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->id, bitfield.id);
    // Only sound ids lead to a pack; the id of a sequence, or of the pack itself, gives null.
    EXPECT_EQ(FactorySoundPacks::pack(bitfield.sequences.front().id), nullptr);
    EXPECT_EQ(FactorySoundPacks::pack(bitfield.id), nullptr);
}

TEST(FactorySoundPacks, ArchiveLookUpsAndHostNames) {
    const SoundPack& spectrum = IconicCompletion::pack();
    const PackSound* organ = FactorySoundPacks::sound("Organ Spark");
    ASSERT_NE(organ, nullptr);
    EXPECT_EQ(organ->id(), "nolve.sound.archive.organ-spark");
    EXPECT_EQ(FactorySoundPacks::hostName(organ->preset.patch), "Signal Archive: Spectrum \u00B7 Organ Spark");

    const SoundPack* owner = FactorySoundPacks::pack("nolve.sound.archive.organ-spark");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->id, spectrum.id);
    // The archive packs share the prefix "nolve.sound.archive.", so the prefix cannot tell which
    // pack owns a sound. The three ids tried in this test lead to three different packs.
    EXPECT_EQ(FactorySoundPacks::pack("nolve.sound.archive.midnight-motor")->name, "Signal Archive");
    EXPECT_EQ(FactorySoundPacks::pack("nolve.sound.archive.silver-squelch")->name, "Signal Archive: Motion");
    // A sequence id is no sound id, even when a sound of the same slug exists.
    EXPECT_EQ(FactorySoundPacks::pack("nolve.seq.archive.organ-answer"), nullptr);
    EXPECT_EQ(FactorySoundPacks::pack("nolve.pack.signal-archive-spectrum"), nullptr);
    EXPECT_EQ(FactorySoundPacks::sound("organ spark"), nullptr);
    EXPECT_EQ(FactorySoundPacks::sound("Signal Archive: Spectrum \u00B7 Organ Spark"), nullptr);
}

TEST(FactorySoundPacks, TheNameTableHoldsEveryCatalogueSound) {
    std::size_t count = 0;
    for (const SoundPack& p : FactorySoundPacks::all()) {
        for (const PackSound& s : p.sounds) {
            ++count;
            const auto it = FactorySoundPacks::soundsByName().find(s.preset.patch.name);
            ASSERT_NE(it, FactorySoundPacks::soundsByName().end()) << s.id();
            EXPECT_EQ(it->second, &s) << s.id();  // points into the catalogue's own copy
        }
    }
    EXPECT_EQ(FactorySoundPacks::soundsByName().size(), count);
    EXPECT_EQ(&FactorySoundPacks::soundsByName(), &FactorySoundPacks::soundsByName());  // built once
}

TEST(FactorySoundPacks, SequenceAndArpIdsOfEveryPack) {
    // The sets drop repeats while the counters do not, so equal sizes at the end prove that no id
    // occurs twice.
    std::set<std::string> sequences, arps;
    std::size_t sequenceCount = 0, arpCount = 0;
    for (const SoundPack& p : FactorySoundPacks::all()) {
        for (const SequencePattern& q : p.sequences) sequences.insert(q.id);
        for (const ArpPattern& a : p.arps) arps.insert(a.id);
        sequenceCount += p.sequences.size();
        arpCount += p.arps.size();
    }
    // Copying into a std::set makes the comparison independent of the container's own order. The
    // begin and end come from separate calls, which form a valid range only because both calls
    // return the same container.
    EXPECT_EQ(std::set<std::string>(FactorySoundPacks::sequenceIDs().begin(), FactorySoundPacks::sequenceIDs().end()),
              sequences);
    EXPECT_EQ(std::set<std::string>(FactorySoundPacks::arpIDs().begin(), FactorySoundPacks::arpIDs().end()), arps);
    // Pack ids never repeat across packs, not even in the archive's shared id space.
    EXPECT_EQ(sequences.size(), sequenceCount);
    EXPECT_EQ(arps.size(), arpCount);

    EXPECT_EQ(FactorySoundPacks::sequenceIDs().count("nolve.seq.archive.oxygen-drift"), 1u);
    EXPECT_EQ(FactorySoundPacks::arpIDs().count("nolve.arp.archive.funk-skip"), 1u);
    EXPECT_EQ(FactorySoundPacks::sequenceIDs().count("nolve.arp.archive.funk-skip"), 0u);
    EXPECT_EQ(FactorySoundPacks::arpIDs().count("nolve.sound.archive.organ-spark"), 0u);
    EXPECT_EQ(&FactorySoundPacks::sequenceIDs(), &FactorySoundPacks::sequenceIDs());  // built once
}

TEST(FactorySoundPacks, SharedNamesGoToTheEarlierSoundWhileIdsFindTheirOwnPack) {
    // The name table and packHolding return pointers into this vector, so it must not be resized
    // or changed once the table is built.
    std::vector<SoundPack> packs(2);
    packs[0].name = "First";
    packs[0].sounds = {madeUpSound("nolve.sound.a.echo", "Echo"), madeUpSound("nolve.sound.a.caf\u00E9", "Caf\u00E9")};
    packs[1].name = "Second";
    packs[1].sounds = {madeUpSound("nolve.sound.b.echo", "Echo"), madeUpSound("nolve.sound.b.other", "Other")};

    const FactorySoundPacks::NameTable table = FactorySoundPacks::nameTable(packs);
    // Four sounds but three names, because "Echo" occurs in both packs and keeps the entry of the
    // first.
    EXPECT_EQ(table.size(), 3u);
    ASSERT_EQ(table.count("Echo"), 1u);
    EXPECT_EQ(table.at("Echo"), &packs[0].sounds[0]);
    EXPECT_EQ(table.count("echo"), 0u);  // letter case counts
    // Canonically equivalent spellings are one name: "e" + combining acute finds the composed form.
    ASSERT_EQ(table.count("Cafe\u0301"), 1u);
    EXPECT_EQ(table.at("Cafe\u0301"), &packs[0].sounds[1]);

    EXPECT_EQ(FactorySoundPacks::packHolding(packs, "nolve.sound.a.echo"), &packs[0]);
    // The second "Echo" cannot be reached by name, yet its id still finds its own pack.
    EXPECT_EQ(FactorySoundPacks::packHolding(packs, "nolve.sound.b.echo"), &packs[1]);
    EXPECT_EQ(FactorySoundPacks::packHolding(packs, "nolve.sound.a.cafe\u0301"), &packs[0]);
    EXPECT_EQ(FactorySoundPacks::packHolding(packs, "nolve.sound.c.echo"), nullptr);
    EXPECT_EQ(FactorySoundPacks::packHolding(packs, ""), nullptr);
}
