#pragma once
// One step of the step sequencer.

#include <cstdint>
#include <optional>

#include "SynthCore/base/Json.hpp"

namespace nolve {

struct SequenceStep {
    int64_t note = 0;       // semitone offset from sequenceRoot, -24...24
    float velocity = 0.0f;  // 0...1
    float gate = 0.0f;      // 0.05...1, fraction of each note's time
    bool enabled = false;
    float probability = 1.0f;  // 0...1
    int64_t ratchets = 1;      // 1...4 notes within the step
    float delay = 0.0f;        // 0...0.5 of the step before the first note
    bool tie = false;
    bool slide = false;
    bool accent = false;
    float cutoffLock = 0.0f;  // -2...2 octaves

    // A step that plays `note` (none: a rest, note 0 and disabled) with the given velocity and
    // gate, every other field at its plain default.
    static constexpr SequenceStep plain(std::optional<int64_t> note, float velocity, float gate) noexcept {
        return SequenceStep{.note = note.value_or(0), .velocity = velocity, .gate = gate, .enabled = note.has_value()};
    }

    // Passes the step limits every validated() applies.
    bool isWithinLimits() const;

    // JSON form: all eleven keys; "note", "velocity", "gate" and "enabled" are required.
    json::Value toJson() const;
    static SequenceStep fromJson(const json::Value& v);  // throws json::JsonError

    friend bool operator==(const SequenceStep&, const SequenceStep&) = default;
};

}  // namespace nolve
