/*
 * Checks, compares and serialises a sequencer phrase. Reading JSON enforces the required keys and
 * value types but not the limits, so validated() is the gate to pass before a loaded phrase is
 * used. Writing does not check limits either; it refuses only non-finite numbers.
 */
#include "SynthCore/model/SequencePattern.hpp"

#include <utility>

#include "SynthCore/model/RecordChecks.hpp"

namespace nolve {

using records::characterCountWithin;
using records::ensure;
using records::finiteNumber;
using records::finiteWithin;

// Unlike Patch::validated(), this corrects nothing: a phrase passes unchanged or throws PatchError
// at the first failed check. A bpm of 250 is refused, not lowered to 240.
SequencePattern SequencePattern::validated() const {
    ensure(characterCountWithin(id, 1, 80));
    ensure(characterCountWithin(name, 1, 80));
    // The category may be empty, while id and name need at least one character.
    ensure(characterCountWithin(category, 0, 80));
    ensure(finiteWithin(bpm, 40.0f, 240.0f));
    ensure(finiteWithin(swing, 0.0f, 0.65f));
    ensure(division >= 0 && division <= 2);
    ensure(!length || (*length >= 1 && *length <= 16));
    ensure(steps.size() == 16);
    for (const SequenceStep& step : steps) ensure(step.isWithinLimits());
    return *this;
}

json::Value SequencePattern::toJson() const {
    json::Value out = json::Value::object();
    out["id"] = id;
    out["name"] = name;
    out["category"] = category;
    out["bpm"] = finiteNumber(bpm, "bpm");
    out["swing"] = finiteNumber(swing, "swing");
    out["division"] = division;
    // The key is left out when no length is set, so reading the text back gives none again instead
    // of an explicit 16.
    if (length) out["length"] = *length;
    json::Value stepsJson = json::Value::array();
    for (const SequenceStep& step : steps) stepsJson.push_back(step.toJson());
    out["steps"] = std::move(stepsJson);
    return out;
}

// The step count is not checked here; a list of 12 steps loads and is refused later by
// validated().
SequencePattern SequencePattern::fromJson(const json::Value& v) {
    json::requireObject(v, "sequence pattern");
    SequencePattern out;
    out.id = json::readString(json::require(v, "id"), "id");
    out.name = json::readString(json::require(v, "name"), "name");
    out.category = json::readString(json::require(v, "category"), "category");
    out.bpm = json::readFloat(json::require(v, "bpm"), "bpm");
    out.swing = json::readFloat(json::require(v, "swing"), "swing");
    out.division = json::readInt(json::require(v, "division"), "division");
    if (const json::Value* length = json::optional(v, "length")) out.length = json::readInt(*length, "length");
    const auto& stepsJson = json::readArray(json::require(v, "steps"), "steps");
    out.steps.reserve(stepsJson.size());
    for (const auto& step : stepsJson) out.steps.push_back(SequenceStep::fromJson(step));
    return out;
}

std::string SequencePattern::toJsonText() const { return json::write(toJson()); }

SequencePattern SequencePattern::fromJsonText(std::string_view text) { return fromJson(json::parse(text)); }

// Lengths compare as stored: a phrase with none and one with 16 are unequal, although both play 16
// steps.
bool operator==(const SequencePattern& a, const SequencePattern& b) {
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.name, b.name) &&
           text::canonicallyEqual(a.category, b.category) && a.bpm == b.bpm && a.swing == b.swing &&
           a.division == b.division && a.length == b.length && a.steps == b.steps;
}

}  // namespace nolve
