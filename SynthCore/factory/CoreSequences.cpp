// The 24 core phrases: bass lines, pulses, melodies and chord tones, and four odd lengths.
// Velocities follow the position in the beat; there is no accent set.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SynthCore/factory/FactorySequences.hpp"

namespace nolve {

namespace {

using Notes = std::array<std::optional<int64_t>, 16>;  // none = rest
// An empty optional, so 0 stays a playable note and a rest cannot be mistaken for one. Table rows
// can mix it freely with plain integers.
constexpr std::optional<int64_t> rest;

// One line of the table below. The rows are filled by position, so the field order is part of the
// table: swapping two neighbours of the same type, such as bpm and swing, would still compile and
// silently exchange their values in all rows.
struct Row {
    std::string id;
    std::string name;
    std::string category;
    float bpm;
    float swing;
    int64_t division;  // 0 eighths, 1 sixteenths, 2 thirty-seconds
    // Between 5 and 16 in this table. It does not shorten the notes: "Seven steps" has length 7
    // but still lists sixteen entries, seven notes and nine rests.
    int64_t length;
    float gate;
    // Signed offsets, from -12 to 22 in this table, not absolute MIDI notes. A row with fewer than
    // sixteen entries would be filled up with rests, while one with more does not compile.
    Notes notes;
};

// Rests take the same velocity and gate as notes, so steps beyond the length are ready to
// play if the length is raised. The last step of each beat is shortened to at most 0.38.
std::vector<SequenceStep> steps(const Notes& notes, float gate) {
    // Indexed by step number modulo 4, so the first step of a group is the strongest and the third
    // comes next. The grouping ignores the division: eighths and thirty-seconds are also weighted
    // in fours.
    static constexpr std::array<float, 4> velocityInBeat{0.98f, 0.58f, 0.78f, 0.58f};
    std::vector<SequenceStep> out;
    out.reserve(notes.size());
    for (int64_t i = 0; i < 16; ++i) {
        const std::optional<int64_t>& note = notes[static_cast<std::size_t>(i)];
        // With a gate of 0.62, steps 0, 1 and 2 keep 0.62 and step 3 gets 0.38. With a gate of
        // 0.35 all four keep 0.35, because the minimum can shorten the last step but never
        // lengthen it. Step 6 gets velocity 0.78, since 6 % 4 is 2.
        out.push_back(SequenceStep::plain(note, velocityInBeat[static_cast<std::size_t>(i % 4)], i % 4 == 3 ? std::min(gate, 0.38f) : gate));
    }
    return out;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Row order becomes the order of coreSequences().
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {"nolve.seq.metro", "Metro", "BASS · MINOR", 122.0f, 0.0f, 1, 16, 0.62f,
         {0, rest, 0, 7, rest, 0, 3, rest, 0, rest, 10, 7, 0, 3, rest, 7}},
        {"nolve.seq.cinder", "Cinder", "BASS · MINOR", 124.0f, 0.13f, 1, 16, 0.62f,
         {-12, rest, -5, rest, -12, 0, rest, -2, -12, rest, -7, rest, -5, 0, -2, rest}},
        {"nolve.seq.solar", "Solar", "BASS · MAJOR", 116.0f, 0.0f, 1, 16, 0.62f,
         {0, 0, rest, 7, 4, rest, 7, 12, 0, rest, 4, 7, 12, 7, 4, rest}},
        {"nolve.seq.monsoon", "Monsoon", "BASS · HALF TIME", 84.0f, 0.0f, 1, 16, 0.82f,
         {-12, rest, rest, 0, rest, -5, rest, rest, -12, rest, 3, rest, 0, rest, -5, rest}},
        {"nolve.seq.switchyard", "Switchyard", "BASS · BROKEN", 132.0f, 0.0f, 1, 16, 0.62f,
         {0, rest, 7, rest, 0, 10, rest, 7, 3, rest, 10, rest, 0, 7, rest, 12}},
        {"nolve.seq.pulse-eight", "Pulse eight", "PULSE · EIGHTHS", 118.0f, 0.0f, 0, 16, 0.35f,
         {0, 7, 3, 7, 0, 7, 10, 7, 0, 7, 3, 7, 12, 7, 10, 7}},
        {"nolve.seq.pulse-thirtytwo", "Pulse thirty-two", "PULSE · FAST", 136.0f, 0.0f, 2, 16, 0.25f,
         {0, 0, 7, 0, 3, 3, 10, 3, 0, 0, 7, 0, 12, 10, 7, 3}},
        {"nolve.seq.twilight", "Twilight", "PULSE · SWING", 98.0f, 0.35f, 1, 16, 0.62f,
         {0, rest, 3, 7, rest, 10, 7, rest, 0, rest, 3, 7, 12, rest, 10, rest}},
        {"nolve.seq.tremor", "Tremor", "PULSE · MINIMAL", 135.0f, 0.0f, 2, 16, 0.3f,
         {0, rest, 0, rest, 0, rest, 7, rest, 0, rest, 0, rest, 3, rest, 7, rest}},
        {"nolve.seq.mirror", "Mirror", "MELODY · REFLECTED", 106.0f, 0.0f, 1, 16, 0.62f,
         {0, 3, 7, 12, 15, 12, 7, 3, 0, -5, -9, -12, -9, -5, 0, 3}},
        {"nolve.seq.golden-ratio", "Golden ratio", "MELODY · MAJOR", 110.0f, 0.0f, 1, 16, 0.62f,
         {0, 4, 7, 12, 16, 12, 7, 4, 0, 4, 7, 11, 14, 11, 7, 4}},
        {"nolve.seq.winter-sun", "Winter sun", "MELODY · LYRICAL", 92.0f, 0.0f, 1, 16, 0.85f,
         {0, rest, 7, rest, 10, 12, rest, 15, 12, rest, 7, rest, 3, 7, rest, rest}},
        {"nolve.seq.ribbon", "Ribbon", "MELODY · RISING", 104.0f, 0.0f, 1, 16, 0.62f,
         {-12, rest, -9, -5, 0, rest, 3, 7, 12, rest, 15, 12, 7, 3, 0, rest}},
        {"nolve.seq.vertical", "Vertical", "MELODY · LEAPS", 120.0f, 0.0f, 1, 16, 0.43f,
         {0, 12, 7, 19, 3, 15, 10, 22, 0, 12, 7, 19, 3, 15, 10, 22}},
        {"nolve.seq.afterglow", "Afterglow", "MELODY · SLOW", 76.0f, 0.0f, 0, 16, 0.98f,
         {0, rest, rest, 7, rest, rest, 12, rest, 15, rest, rest, 10, rest, 7, rest, rest}},
        {"nolve.seq.coastal", "Coastal", "MELODY · MAJOR", 106.0f, 0.08f, 1, 16, 0.62f,
         {0, rest, 4, 7, rest, 12, 9, 7, 4, rest, 2, 7, 11, rest, 12, rest}},
        {"nolve.seq.minor-seven", "Minor seven", "CHORD TONES", 112.0f, 0.0f, 1, 16, 0.62f,
         {0, 3, 7, 10, 12, 10, 7, 3, 0, 3, 7, 10, 15, 12, 10, 7}},
        {"nolve.seq.major-seven", "Major seven", "CHORD TONES", 112.0f, 0.0f, 1, 16, 0.62f,
         {0, 4, 7, 11, 12, 11, 7, 4, 0, 4, 7, 11, 16, 12, 11, 7}},
        {"nolve.seq.suspended", "Suspended", "CHORD TONES", 108.0f, 0.0f, 1, 16, 0.62f,
         {0, 5, 7, 12, 0, 5, 10, 12, 0, 5, 7, 14, 0, 5, 10, 12}},
        {"nolve.seq.chromatic-path", "Chromatic path", "MELODY · TENSION", 116.0f, 0.0f, 1, 16, 0.62f,
         {0, 1, 2, 7, 0, -1, -2, 7, 0, 1, 3, 8, 7, 6, 5, 0}},
        {"nolve.seq.seven-steps", "Seven steps", "ODD LENGTH", 112.0f, 0.0f, 1, 7, 0.62f,
         {0, 3, 7, 10, 7, 3, 0, rest, rest, rest, rest, rest, rest, rest, rest, rest}},
        {"nolve.seq.five-steps", "Five steps", "ODD LENGTH", 124.0f, 0.0f, 1, 5, 0.62f,
         {0, 7, 3, 10, 7, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest}},
        {"nolve.seq.twelve-steps", "Twelve steps", "ODD LENGTH", 118.0f, 0.0f, 1, 12, 0.62f,
         {0, 7, 3, 10, 0, 7, 3, 12, 0, 10, 7, 3, rest, rest, rest, rest}},
        {"nolve.seq.six-steps", "Six steps", "ODD LENGTH", 120.0f, 0.0f, 1, 6, 0.62f,
         {0, rest, 7, 3, rest, 10, rest, rest, rest, rest, rest, rest, rest, rest, rest, rest}},
    };
    return table;
}

}  // namespace

// Turns each row into a pattern, with the row's single gate and its notes expanded by steps() into
// sixteen full steps. The result is kept in a function-local static, so later calls return the
// same list.
const std::vector<SequencePattern>& FactorySequences::coreSequences() {
    static const std::vector<SequencePattern> list = [] {
        std::vector<SequencePattern> out;
        out.reserve(rows().size());
        for (const Row& row : rows()) {
            // Also filled by position: the arguments must follow the member order of
            // SequencePattern. The gate has no place of its own in the pattern and survives only
            // inside the steps.
            out.push_back(SequencePattern{row.id, row.name, row.category, row.bpm, row.swing, row.division,
                                          row.length, steps(row.notes, row.gate)});
        }
        return out;
    }();
    return list;
}

}  // namespace nolve
