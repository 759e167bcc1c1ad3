/*
 * Turns a compile-time table of sixteen-step rows into arpeggio patterns and serves them as one
 * list, followed by the patterns carried by the sound packs. Each row passes through makePattern,
 * which expands its compact note and octave arrays into full steps; buildAll does this for the
 * whole table and then appends the packs' patterns. The full list and the first pattern are
 * separate function-local statics, each filled on its first request, so asking for the first
 * pattern touches only its own row.
 */
#include "SynthCore/factory/FactoryArps.hpp"

#include <array>
#include <cstdint>

#include "SynthCore/factory/FactoryPacks.hpp"

namespace nolve {
namespace {

// Note indices in the table start at 0, so -1 cannot collide with a playable one. It is only a
// table marker: makePattern turns it into a disabled step.
constexpr int8_t R = -1;  // a rest
using Row16 = std::array<int8_t, 16>;
// Value initialisation zeroes all sixteen entries.
constexpr Row16 flat{};   // every step in octave 0

// One table row. The table's array size is fixed by builtInCount: an extra row fails to compile,
// but a missing one compiles and leaves a zeroed row with null text pointers, so change the count
// together with the rows.
struct BuiltInArp {
    const char* id;
    const char* name;
    const char* category;
    // May be below 16, while both arrays still hold sixteen entries: "Fives" has length 5 and
    // fills entries 5 to 15 with rests.
    int64_t length;
    float gate;
    Row16 notes;    // note index per step, R for a rest
    Row16 octaves;  // octave per step (rests too)
};

// clang-format off
constexpr std::array<BuiltInArp, FactoryArps::builtInCount> builtIn{{
    {"nolve.arp.eight-up",      "Eight up",     "CLASSIC",    8,  0.75f, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, flat},
    {"nolve.arp.eight-down",    "Eight down",   "CLASSIC",    8,  0.75f, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0}, flat},
    {"nolve.arp.pendulum",      "Pendulum",     "CLASSIC",    6,  0.75f, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3}, flat},
    {"nolve.arp.late-train",    "Late train",   "RHYTHMIC",   16, 0.42f, {0, R, 1, 2, R, 3, 1, R, 0, R, 2, 3, R, 1, 2, R}, flat},
    {"nolve.arp.high-low",      "High low",     "RHYTHMIC",   16, 0.52f, {3, 0, 2, 0, 3, 1, 2, 1, 3, 0, 2, 0, 3, 1, 2, 1}, flat},
    {"nolve.arp.broken-chord",  "Broken chord", "MELODIC",    16, 0.75f, {0, 2, 1, 3, 1, 2, 0, 3, 0, 2, 1, 3, 1, 2, 0, 3}, flat},
    {"nolve.arp.double-back",   "Double back",  "MELODIC",    16, 0.75f, {0, 1, 2, 1, 3, 2, 1, 0, 0, 1, 2, 1, 3, 2, 1, 0}, flat},
    {"nolve.arp.skyline",       "Skyline",      "OCTAVES",    16, 0.75f, {0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0, 3, 2, 1, 0},
                                                                         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1}},
    {"nolve.arp.stars",         "Stars",        "OCTAVES",    16, 0.75f, {0, R, 2, 1, 3, R, 1, 2, 0, R, 2, 1, 3, R, 1, 2},
                                                                         {0, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1, 0, 2, 0, 1, 0}},
    {"nolve.arp.halftime",      "Half time",    "SPARSE",     16, 0.95f, {0, R, 2, R, 1, R, 3, R, 0, R, 2, R, 1, R, 3, R}, flat},
    {"nolve.arp.ghost-notes",   "Ghost notes",  "SPARSE",     16, 0.48f, {0, R, 1, R, 2, 3, R, R, 0, R, 1, R, 2, 3, R, R}, flat},
    {"nolve.arp.spark",         "Spark",        "FAST",       16, 0.26f, {0, 1, 2, 3, 0, 2, 1, 3, 0, 1, 2, 3, 0, 2, 1, 3}, flat},
    {"nolve.arp.tilt",          "Tilt",         "FAST",       16, 0.36f, {0, 2, 1, 3, 0, 3, 1, 2, 0, 2, 1, 3, 0, 3, 1, 2}, flat},
    {"nolve.arp.echoes",        "Echoes",       "AMBIENT",    16, 1.0f,  {0, R, R, 2, R, 1, R, 3, 0, R, R, 2, R, 1, R, 3}, flat},
    {"nolve.arp.rising-tide",   "Rising tide",  "OCTAVES",    16, 0.75f, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
                                                                         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
    {"nolve.arp.blink",         "Blink",        "RHYTHMIC",   16, 0.25f, {0, R, 3, 1, R, 2, 3, R, 0, R, 3, 1, R, 2, 3, R}, flat},
    {"nolve.arp.sevens",        "Sevens",       "ODD LENGTH", 7,  0.75f, {0, 2, 1, 3, 2, 0, 1, R, R, R, R, R, R, R, R, R}, flat},
    {"nolve.arp.fives",         "Fives",        "ODD LENGTH", 5,  0.75f, {0, 3, 1, 2, 1, R, R, R, R, R, R, R, R, R, R, R}, flat},
    {"nolve.arp.ripple",        "Ripple",       "MELODIC",    16, 0.58f, {0, 1, 0, 2, 1, 3, 2, 3, 0, 1, 0, 2, 1, 3, 2, 3}, flat},
    {"nolve.arp.northern",      "Northern",     "OCTAVES",    16, 0.75f, {0, R, 1, 2, R, 3, 2, 1, 0, R, 1, 2, R, 3, 2, 1},
                                                                         {0, 0, 0, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 1, 2, 1}},
    {"nolve.arp.low-high",      "Low high",     "OCTAVES",    16, 0.75f, {0, 3, 1, 2, 0, 3, 1, 2, 0, 3, 1, 2, 0, 3, 1, 2},
                                                                         {0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1}},
    {"nolve.arp.traces",        "Traces",       "AMBIENT",    16, 0.92f, {0, R, R, 1, R, 2, R, R, 3, R, R, 2, R, 1, R, R}, flat},
    {"nolve.arp.city-grid",     "City grid",    "RHYTHMIC",   16, 0.4f,  {0, 2, R, 1, 3, R, 1, 2, 0, 2, R, 1, 3, R, 1, 2}, flat},
    {"nolve.arp.orbit",         "Orbit",        "OCTAVES",    16, 0.63f, {0, 1, 2, 3, 2, 1, 0, 3, 0, 1, 2, 3, 2, 1, 0, 3},
                                                                         {0, 0, 1, 1, 2, 2, 1, 0, 0, 0, 1, 1, 2, 2, 1, 0}},
}};
// clang-format on

ArpPattern makePattern(const BuiltInArp& row) {
    ArpPattern pattern;
    pattern.id = row.id;
    pattern.name = row.name;
    pattern.category = row.category;
    pattern.length = row.length;
    // Sixteen steps are stored whatever the length, so a pattern of length 7 still carries nine
    // more after its end.
    pattern.steps.reserve(16);
    for (std::size_t i = 0; i < 16; ++i) {
        ArpStep step;
        const bool rest = row.notes[i] == R;
        // A rest stores index 0 instead of the marker, so no negative index reaches a pattern; the
        // enabled flag alone tells a rest from the first note.
        step.noteIndex = rest ? 0 : row.notes[i];
        step.enabled = !rest;
        step.octave = row.octaves[i];
        // Steps 0, 4, 8 and 12 are accented, counted from the row's start whatever its length: in
        // a six-step pattern the accents fall on steps 0 and 4. Rests get a velocity too.
        step.velocity = i % 4 == 0 ? 1.0f : 0.72f;
        step.gate = row.gate;
        pattern.steps.push_back(step);
    }
    return pattern;
}

// The built-in rows go first because builtInCount describes the front of the list. Pack patterns
// are copied in, so the result does not refer back to the packs.
std::vector<ArpPattern> buildAll() {
    std::vector<ArpPattern> out;
    out.reserve(builtIn.size());
    for (const BuiltInArp& row : builtIn) out.push_back(makePattern(row));
    // This call builds the packs if they do not exist yet. Code that builds a pack must not call
    // FactoryArps::all(), since re-entering a static's initialisation is undefined behaviour.
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        out.insert(out.end(), pack.arps.begin(), pack.arps.end());
    }
    return out;
}

}  // namespace

const std::vector<ArpPattern>& FactoryArps::all() {
    static const std::vector<ArpPattern> patterns = buildAll();
    return patterns;
}

// Guards the front() call below, which is undefined on an empty array.
static_assert(FactoryArps::builtInCount > 0);

const ArpPattern& FactoryArps::first() {
    // A distinct object from the list's first entry, with the same contents because both come from
    // the same row; compare by id, not by address.
    static const ArpPattern pattern = makePattern(builtIn.front());
    return pattern;
}

}  // namespace nolve
