#pragma once
// The factory arpeggio patterns: the built-in ones, then every pack's in catalogue order.

#include <vector>

#include "SynthCore/model/ArpPattern.hpp"

namespace nolve {

struct FactoryArps {
    // Built once on first read (concurrent first readers wait); never empty, and its first
    // entry, "nolve.arp.eight-up", is the pattern the instrument starts with.
    static const std::vector<ArpPattern>& all();

    // all().front(), built on its own: starting an instrument builds none of the packs.
    static const ArpPattern& first();

    // The number of built-in patterns at the front of all().
    static constexpr int builtInCount = 24;
};

}  // namespace nolve
