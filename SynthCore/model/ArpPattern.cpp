/*
 * Converts arpeggio patterns to and from JSON, checks their ranges and compares them. Reading and
 * checking are separate steps: fromJson() tests only that the fields are present and of the right
 * type, so a pattern from outside has to pass validated() before its ranges can be relied on.
 */
#include "SynthCore/model/ArpPattern.hpp"

#include <utility>

#include "SynthCore/model/RecordChecks.hpp"

namespace nolve {

using records::characterCountWithin;
using records::ensure;
using records::finiteNumber;
using records::finiteWithin;

json::Value ArpStep::toJson() const {
    json::Value out = json::Value::object();
    out["noteIndex"] = noteIndex;
    out["octave"] = octave;
    // JSON has no notation for NaN or infinity, so both floats go through finiteNumber() first.
    out["velocity"] = finiteNumber(velocity, "velocity");
    out["gate"] = finiteNumber(gate, "gate");
    out["enabled"] = enabled;
    return out;
}

// All five keys are required; the defaults in the struct never fill in for a missing one.
ArpStep ArpStep::fromJson(const json::Value& v) {
    json::requireObject(v, "arpeggio step");
    ArpStep out;
    out.noteIndex = json::readInt(json::require(v, "noteIndex"), "noteIndex");
    out.octave = json::readInt(json::require(v, "octave"), "octave");
    out.velocity = json::readFloat(json::require(v, "velocity"), "velocity");
    out.gate = json::readFloat(json::require(v, "gate"), "gate");
    out.enabled = json::readBool(json::require(v, "enabled"), "enabled");
    return out;
}

// Stops at the first rule broken and otherwise returns a copy, which lets the call be chained. The
// category may be empty, the id and name may not.
ArpPattern ArpPattern::validated() const {
    ensure(characterCountWithin(id, 1, 80));
    ensure(characterCountWithin(name, 1, 80));
    ensure(characterCountWithin(category, 0, 80));
    ensure(length >= 1 && length <= 16);
    // All 16 steps must be present even when `length` is smaller, since `length` only says how
    // many are played.
    ensure(steps.size() == 16);
    for (const ArpStep& step : steps) {
        ensure(step.noteIndex >= 0 && step.noteIndex <= 7);
        ensure(step.octave >= 0 && step.octave <= 3);
        ensure(finiteWithin(step.velocity, 0.0f, 1.0f));
        // The gate has a floor above zero, so a default-constructed step, whose gate is 0, does
        // not pass.
        ensure(finiteWithin(step.gate, 0.05f, 1.0f));
    }
    return *this;
}

json::Value ArpPattern::toJson() const {
    json::Value out = json::Value::object();
    out["id"] = id;
    out["name"] = name;
    out["category"] = category;
    out["length"] = length;
    json::Value stepsJson = json::Value::array();
    for (const ArpStep& step : steps) stepsJson.push_back(step.toJson());
    out["steps"] = std::move(stepsJson);
    return out;
}

ArpPattern ArpPattern::fromJson(const json::Value& v) {
    json::requireObject(v, "arpeggio pattern");
    ArpPattern out;
    out.id = json::readString(json::require(v, "id"), "id");
    out.name = json::readString(json::require(v, "name"), "name");
    out.category = json::readString(json::require(v, "category"), "category");
    out.length = json::readInt(json::require(v, "length"), "length");
    const auto& stepsJson = json::readArray(json::require(v, "steps"), "steps");
    out.steps.reserve(stepsJson.size());
    // The number of steps is not checked here: an array of three is read without complaint and
    // refused by validated().
    for (const auto& step : stepsJson) out.steps.push_back(ArpStep::fromJson(step));
    return out;
}

std::string ArpPattern::toJsonText() const { return json::write(toJson()); }

ArpPattern ArpPattern::fromJsonText(std::string_view text) { return fromJson(json::parse(text)); }

// Texts compare by canonical equivalence, so a composed and a decomposed "é" are equal. Steps
// compare exactly, and a NaN in one makes the pattern unequal even to itself.
bool operator==(const ArpPattern& a, const ArpPattern& b) {
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.name, b.name) &&
           text::canonicallyEqual(a.category, b.category) && a.length == b.length && a.steps == b.steps;
}

}  // namespace nolve
