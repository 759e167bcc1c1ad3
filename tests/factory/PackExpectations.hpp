#pragma once
// What a pack's records should be, written out from its tables, for the pack tests.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::packlookups {

using Notes = std::vector<std::optional<int64_t>>;

// The house patch of a pack with the given values written over it, one list after the other.
inline Patch expectedPatch(const std::string& prefix, const std::string& name, const std::string& category, float bpm,
                           const std::vector<std::vector<ParameterValue>>& layers) {
    PackSpec spec;
    spec.categoryPrefix = prefix;
    Patch patch = PackBuilder{spec}.makePatch(name, category, bpm);
    for (const auto& layer : layers) {
        for (const ParameterValue& v : layer) patch[v.parameter] = v.value;
    }
    return patch;
}

inline Patch expectedPatch(const std::string& prefix, const std::string& name, const std::string& category, float bpm,
                           std::initializer_list<ParameterValue> values) {
    return expectedPatch(prefix, name, category, bpm, std::vector<std::vector<ParameterValue>>{values});
}

inline SequencePattern expectedSequence(const std::string& id, const std::string& name, const std::string& category,
                                        float bpm, float swing, int64_t division, int64_t length, float gate,
                                        const std::optional<std::set<int64_t>>& accents, const Notes& notes) {
    SequencePattern out{id, name, category, bpm, swing, division, length, {}};
    for (int64_t i = 0; i < 16; ++i) {
        out.steps.push_back(PackBuilder::makeStep(i, notes[std::size_t(i)], accents, gate));
    }
    return out;
}

// An unswung sequence with its accent steps.
inline SequencePattern expectedSequence(const std::string& id, const std::string& name, const std::string& category,
                                        float bpm, int64_t division, int64_t length, float gate,
                                        const std::set<int64_t>& accents, const Notes& notes) {
    return expectedSequence(id, name, category, bpm, 0.0f, division, length, gate, accents, notes);
}

inline std::vector<ArpStep> arpSteps(const Notes& notes, const std::vector<int64_t>& octaves,
                                     const std::vector<float>& velocities, float gate) {
    std::vector<ArpStep> out;
    for (std::size_t i = 0; i < 16; ++i) {
        out.push_back(ArpStep{notes[i].value_or(0), octaves[i], velocities[i], gate, notes[i].has_value()});
    }
    return out;
}

// Velocities of 16 steps: `high` on the given steps, `low` elsewhere.
inline std::vector<float> accented(const std::set<std::size_t>& steps, float high, float low) {
    std::vector<float> out(16, low);
    for (std::size_t i : steps) out[i] = high;
    return out;
}

inline const std::vector<float> everyFourthAccent = accented({0, 4, 8, 12}, 0.95f, 0.68f);

// The name lower-cased with each space turned into "-".
inline std::string slugOf(const std::string& name) {
    std::string out = text::lowercased(name);
    std::replace(out.begin(), out.end(), ' ', '-');
    return out;
}

}  // namespace nolve::packlookups
