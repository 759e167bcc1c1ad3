#pragma once
// Finding a pack's sounds, sequences and arpeggio patterns in the pack tests. A missing record
// fails the test and gives the first one, so the test goes on and reports what else differs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"

namespace nolve::packlookups {

template <typename Record, typename Key>
const Record& findBy(const std::vector<Record>& records, Key key, const std::string& wanted, const char* what) {
    for (const Record& r : records) {
        if (key(r) == wanted) return r;
    }
    ADD_FAILURE() << "no " << what << " " << wanted;
    return records.front();
}

inline const PackSound& soundNamed(const SoundPack& pack, const std::string& name) {
    return findBy(
        pack.sounds, [](const PackSound& s) { return s.preset.patch.name; }, name, "sound");
}
inline const SequencePattern& sequenceNamed(const SoundPack& pack, const std::string& name) {
    return findBy(
        pack.sequences, [](const SequencePattern& s) { return s.name; }, name, "sequence");
}
inline const SequencePattern& sequenceWithID(const SoundPack& pack, const std::string& id) {
    return findBy(
        pack.sequences, [](const SequencePattern& s) { return s.id; }, id, "sequence");
}
inline const ArpPattern& arpNamed(const SoundPack& pack, const std::string& name) {
    return findBy(
        pack.arps, [](const ArpPattern& a) { return a.name; }, name, "arpeggio pattern");
}
inline const ArpPattern& arpWithID(const SoundPack& pack, const std::string& id) {
    return findBy(
        pack.arps, [](const ArpPattern& a) { return a.id; }, id, "arpeggio pattern");
}

// How many sounds of the pack play the sequence or arpeggio pattern with this id.
inline std::size_t soundsUsingSequence(const SoundPack& pack, const std::string& id) {
    return std::size_t(
        std::count_if(pack.sounds.begin(), pack.sounds.end(), [&](const PackSound& s) { return s.sequenceID == id; }));
}
inline std::size_t soundsUsingArp(const SoundPack& pack, const std::string& id) {
    return std::size_t(
        std::count_if(pack.sounds.begin(), pack.sounds.end(), [&](const PackSound& s) { return s.arpID == id; }));
}

}  // namespace nolve::packlookups
