#pragma once
// An arpeggio pattern: 16 steps for the arpeggiator's pattern mode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {

struct ArpStep {
    int64_t noteIndex = 0;  // held key, counted from the lowest, 0...7
    int64_t octave = 0;     // 0...3
    float velocity = 0.0f;  // factor on the key's velocity, 0...1
    float gate = 0.0f;      // factor on the note length, 0.05...1
    bool enabled = false;

    json::Value toJson() const;
    static ArpStep fromJson(const json::Value& v);  // throws json::JsonError

    friend bool operator==(const ArpStep&, const ArpStep&) = default;
};

struct ArpPattern {
    std::string id;
    std::string name;
    std::string category;
    int64_t length = 16;  // steps played, 1...16
    std::vector<ArpStep> steps;

    ArpPattern validated() const;  // throws PatchError

    json::Value toJson() const;
    static ArpPattern fromJson(const json::Value& v);  // throws json::JsonError
    std::string toJsonText() const;
    static ArpPattern fromJsonText(std::string_view text);

    friend bool operator==(const ArpPattern& a, const ArpPattern& b);
};

}  // namespace nolve
