// Nolve's own 24 phrases: a note table per phrase, accents on the downbeats carried by velocity.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/factory/FactorySequences.hpp"

namespace nolve {

namespace {

using Notes = std::array<std::optional<int64_t>, 16>;  // none = rest
// An empty optional rather than a reserved number, because 0 and negative values are real notes:
// the tables run from -12 up to 22.
constexpr std::optional<int64_t> rest;

// Filled by position in the table below, so the field order is part of the data. The three strings
// sit next to each other, as do the floats bpm and swing, and swapping two of them in a row would
// still compile.
struct Row {
    std::string id;
    std::string name;
    std::string category;
    float bpm;
    float swing;
    int64_t division;  // 0 eighths, 1 sixteenths, 2 thirty-seconds
    // The length for a whole phrase, from 0.28 to 1.0 in the table; steps() caps it on every
    // fourth step.
    float gate;
    // A row with fewer than 16 entries still compiles and its tail silently becomes rests, while a
    // seventeenth entry is a compile error.
    Notes notes;
};

// The accent shows only in the velocity; the accent flag stays off. Rests keep a velocity of
// their own, and the last step of each beat is shortened to at most 0.4.
std::vector<SequenceStep> steps(const Notes& notes, const std::set<int64_t>& accents, float gate) {
    std::vector<SequenceStep> out;
    out.reserve(notes.size());
    // The bound 16 is the fixed length of Notes and must change together with it.
    for (int64_t i = 0; i < 16; ++i) {
        const std::optional<int64_t>& note = notes[static_cast<std::size_t>(i)];
        // The test asks whether a note is present, not whether it is nonzero, so note 0 sounds. It
        // comes before the accent lookup, so a rest on a downbeat gets 0.7 and not 0.96, as step 4
        // of "Low orbit" does.
        const float velocity = !note ? 0.7f : (accents.contains(i) ? 0.96f : 0.68f);
        // Steps 3, 7, 11 and 15 are capped, never lengthened. "Night drive" with gate 0.65 gets
        // 0.65, 0.65, 0.65, 0.4 in each beat, while "Copper wire" keeps 0.28 throughout.
        out.push_back(SequenceStep::plain(note, velocity, i % 4 == 3 ? std::min(gate, 0.4f) : gate));
    }
    return out;
}

const std::vector<Row>& rows() {
    // A local static is built on the first call, so it does not depend on the initialisation order
    // of other source files. The caller below asks for it twice, for the size and for the loop,
    // and gets the same table both times.
    static const std::vector<Row> table{
        {"nolve.seq.night-drive", "Night drive", "BASS · MINOR", 118.0f, 0.1f, 1, 0.65f,
         {0, rest, 0, 7, 0, rest, 10, 7, 0, rest, 3, 7, 12, 10, 7, rest}},
        {"nolve.seq.low-orbit", "Low orbit", "BASS · SPARSE", 98.0f, 0.0f, 1, 0.65f,
         {-12, rest, rest, -5, rest, -12, rest, -2, -12, rest, -7, rest, -5, rest, -2, rest}},
        {"nolve.seq.motorik", "Motorik eighths", "PULSE · STRAIGHT", 126.0f, 0.0f, 0, 0.43f,
         {0, 7, 0, 7, 3, 7, 3, 7, 0, 7, 0, 10, 3, 7, 10, 7}},
        {"nolve.seq.afterimage", "Afterimage", "MELODY · MINOR", 94.0f, 0.0f, 1, 0.85f,
         {12, rest, 10, 7, rest, 3, 7, rest, 15, 12, rest, 10, 7, rest, 3, rest}},
        {"nolve.seq.heartline", "Heartline", "BASS · SYNCOPATED", 114.0f, 0.18f, 1, 0.5f,
         {0, rest, 0, rest, 7, 0, rest, 3, 0, rest, 10, rest, 7, 3, rest, 0}},
        {"nolve.seq.glass-steps", "Glass steps", "MELODY · AIR", 104.0f, 0.0f, 1, 0.88f,
         {0, rest, 7, rest, 12, rest, 19, rest, 15, rest, 12, rest, 7, rest, 3, rest}},
        {"nolve.seq.odd-hours", "Odd hours", "BASS · OFFBEAT", 120.0f, 0.24f, 1, 0.38f,
         {rest, 0, rest, 0, 3, rest, 7, rest, rest, 0, 10, rest, 7, rest, 3, rest}},
        {"nolve.seq.ascending", "Ascending light", "MELODY · RISING", 108.0f, 0.0f, 1, 0.58f,
         {-12, -9, -5, 0, -9, -5, 0, 3, -5, 0, 3, 7, 0, 3, 7, 12}},
        {"nolve.seq.falling", "Falling light", "MELODY · FALLING", 108.0f, 0.0f, 1, 0.58f,
         {12, 7, 3, 0, 10, 7, 3, 0, 7, 3, 0, -5, 3, 0, -5, -12}},
        {"nolve.seq.blue-hour", "Blue hour", "CHORD TONES · SLOW", 72.0f, 0.0f, 0, 1.0f,
         {0, rest, rest, 7, rest, rest, 12, rest, 10, rest, rest, 3, rest, 7, rest, rest}},
        {"nolve.seq.copper-wire", "Copper wire", "PULSE · SIXTEENTHS", 132.0f, 0.0f, 1, 0.28f,
         {0, 0, 7, 0, 3, 3, 7, 3, 0, 0, 10, 0, 7, 7, 3, 7}},
        {"nolve.seq.satellite", "Satellite", "MELODY · OCTAVES", 116.0f, 0.0f, 1, 0.64f,
         {0, rest, 12, 7, rest, 19, 12, rest, 3, rest, 15, 10, rest, 22, 15, rest}},
        {"nolve.seq.tidal", "Tidal", "PULSE · SWING", 100.0f, 0.32f, 1, 0.55f,
         {0, rest, 7, 0, rest, 3, 7, rest, 0, rest, 10, 7, rest, 3, 7, rest}},
        {"nolve.seq.negative-space", "Negative space", "BASS · MINIMAL", 90.0f, 0.0f, 1, 0.78f,
         {0, rest, rest, rest, rest, 7, rest, rest, 0, rest, rest, 10, rest, rest, 3, rest}},
        {"nolve.seq.staircase", "Staircase", "MELODY · CLIMB", 112.0f, 0.0f, 1, 0.5f,
         {0, 3, 7, 10, 3, 7, 10, 12, 7, 10, 12, 15, 10, 12, 15, 19}},
        {"nolve.seq.rain-check", "Rain check", "PULSE · DOTTED", 128.0f, 0.0f, 2, 0.85f,
         {0, rest, rest, 7, rest, rest, 3, rest, 0, rest, rest, 10, rest, 7, rest, rest}},
        {"nolve.seq.long-shadow", "Long shadow", "MELODY · SUSTAINED", 78.0f, 0.0f, 0, 1.0f,
         {-12, rest, rest, rest, -5, rest, rest, rest, 0, rest, rest, rest, 7, rest, rest, rest}},
        {"nolve.seq.kinetic", "Kinetic", "PULSE · DRIVING", 140.0f, 0.0f, 1, 0.38f,
         {0, 7, 0, rest, 3, 7, 3, 10, 0, 7, 0, 12, 3, 10, 7, rest}},
        {"nolve.seq.city-lights", "City lights", "MELODY · BRIGHT", 122.0f, 0.0f, 1, 0.56f,
         {0, 4, 7, 12, rest, 16, 12, 7, 4, 7, 12, 16, 19, 16, 12, rest}},
        {"nolve.seq.summer-grid", "Summer grid", "BASS · MAJOR", 112.0f, 0.0f, 1, 0.48f,
         {-12, rest, 0, 7, -12, rest, 4, 7, -12, rest, 0, 12, 7, 4, 0, rest}},
        {"nolve.seq.neon-fog", "Neon fog", "MELODY · CHROMATIC", 106.0f, 0.0f, 1, 0.62f,
         {0, rest, 1, 7, rest, 8, 7, rest, 0, rest, -1, 7, rest, 6, 7, rest}},
        {"nolve.seq.flicker", "Flicker", "PULSE · BROKEN", 124.0f, 0.14f, 1, 0.3f,
         {0, 12, rest, 7, 0, rest, 10, 12, 0, 12, 7, rest, 3, rest, 10, 7}},
        {"nolve.seq.empty-room", "Empty room", "MELODY · AMBIENT", 68.0f, 0.0f, 0, 0.95f,
         {0, rest, rest, rest, 7, rest, rest, rest, 12, rest, rest, 15, rest, rest, 10, rest}},
        {"nolve.seq.first-light", "First light", "MELODY · MAJOR", 108.0f, 0.0f, 1, 0.72f,
         {0, rest, 4, 7, 12, rest, 16, 12, 7, rest, 4, 0, 7, 12, rest, rest}},
    };
    return table;
}

}  // namespace

// Converts each row into a pattern once and hands out the same list on later calls. The list keeps
// the row order, so moving a row moves its phrase for anyone who goes by position.
const std::vector<SequencePattern>& FactorySequences::builtInSequences() {
    static const std::vector<SequencePattern> list = [] {
        // Zero-based first steps of the four beats. They never meet the shortened steps 3, 7, 11
        // and 15, so an accented note keeps its full gate.
        const std::set<int64_t> downbeats{0, 4, 8, 12};
        std::vector<SequencePattern> out;
        out.reserve(rows().size());
        for (const Row& row : rows()) {
            // The row is const, so its strings are copied and the table stays intact. The notes
            // pass through steps(), which is where velocity and the final gate are worked out.
            out.push_back(SequencePattern{row.id, row.name, row.category, row.bpm, row.swing, row.division,
                                          std::nullopt, steps(row.notes, downbeats, row.gate)});
        }
        return out;
    }();
    return list;
}

}  // namespace nolve
