#pragma once
// A named 16-step sequencer phrase with its own tempo, swing and division.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "SynthCore/model/SequenceStep.hpp"

namespace nolve {

struct SequencePattern {
    std::string id;
    std::string name;
    std::string category;
    float bpm = 120.0f;             // 40...240
    float swing = 0.0f;             // 0...0.65
    int64_t division = 1;           // 0 eighth, 1 sixteenth, 2 thirty-second notes
    std::optional<int64_t> length;  // steps played, 1...16; none means 16
    std::vector<SequenceStep> steps;

    SequencePattern validated() const;  // throws PatchError

    json::Value toJson() const;
    static SequencePattern fromJson(const json::Value& v);  // throws json::JsonError
    std::string toJsonText() const;
    static SequencePattern fromJsonText(std::string_view text);

    friend bool operator==(const SequencePattern& a, const SequencePattern& b);
};

}  // namespace nolve
