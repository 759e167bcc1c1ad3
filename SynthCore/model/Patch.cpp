/*
 * Builds, checks, compares and serialises a complete sound. A patch made from a name and category
 * starts full, while one read from JSON holds just what the text held and may be short or out of
 * range. Reading checks structure and types, not limits, so loaded data should go through
 * validated() before parameters are indexed. That step returns a separate copy with missing values
 * filled in, and leaves the source patch as it was.
 */
#include "SynthCore/model/Patch.hpp"

#include <cmath>
#include <utility>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/RecordChecks.hpp"

namespace nolve {
namespace {

// Values are appended in allCases() order but later looked up by raw value, so that list must stay
// in raw-value order, without gaps.
std::vector<float> initValues() {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(Parameter::count));
    for (Parameter p : Parameter::allCases()) out.push_back(p.initValue());
    return out;
}

// Bounds come from the actual list, not Parameter::count, because a patch read from older JSON can
// be shorter until validated() pads it.
std::size_t indexOf(Parameter p, std::size_t size) {
    const int32_t raw = p.rawValue();
    NOLVE_CHECK(raw >= 0 && static_cast<std::size_t>(raw) < size, "Patch: parameter index beyond its values");
    return static_cast<std::size_t>(raw);
}

}  // namespace

Patch::Patch(std::string patchName, std::string patchCategory)
    : name(std::move(patchName)), category(std::move(patchCategory)), values(initValues()), steps(defaultSteps()) {}

// Built once, on the first call, and shared by reference afterwards; the constructor copies it, so
// editing a patch's steps leaves the defaults intact.
const std::vector<SequenceStep>& Patch::defaultSteps() {
    static const std::vector<SequenceStep> steps = [] {
        constexpr int64_t notes[16] = {0, 0, 7, 12, 0, 3, 7, 10, 0, 0, 7, 15, 12, 7, 3, 7};
        std::vector<SequenceStep> out;
        out.reserve(16);
        for (int64_t note : notes) {
            out.push_back(SequenceStep::plain(note, 0.8f, 0.65f));
        }
        return out;
    }();
    return steps;
}

float& Patch::operator[](Parameter p) { return values[indexOf(p, values.size())]; }
float Patch::operator[](Parameter p) const { return values[indexOf(p, values.size())]; }

// Checks come first and throw on the first failure; the copy is then padded, normalised and
// switched off, in that order. Padding must precede the later loops because they index up to the
// last parameter.
Patch Patch::validated() const {
    using records::ensure;
    ensure(values.size() >= static_cast<std::size_t>(Parameter::legacyCount) &&
           values.size() <= static_cast<std::size_t>(Parameter::count));
    // Non-finite values are refused here, whereas finite ones outside a parameter's range are left
    // for normalise() below.
    for (float v : values) ensure(std::isfinite(v));
    ensure(steps.size() == 16);
    ensure(!importedWavetable || importedWavetable->isValid());
    for (const SequenceStep& step : steps) ensure(step.isWithinLimits());

    Patch out = *this;
    // Older patches stop early; the parameters added since take their Init values.
    for (std::size_t i = out.values.size(); i < static_cast<std::size_t>(Parameter::count); ++i) {
        // With 139 stored values out of 140, the loop runs once, for i = 139.
        out.values.push_back(Parameter::allCases()[i].initValue());
    }
    for (Parameter p : Parameter::allCases()) {
        float& v = out.values[static_cast<std::size_t>(p.rawValue())];
        v = p.normalise(v);
    }
    // A loaded patch never starts the sequencer or the motion lane by itself.
    out[Parameter::sequencerOn] = 0.0f;
    out[Parameter::motionOn] = 0.0f;
    return out;
}

json::Value Patch::toJson() const {
    json::Value out = json::Value::object();
    out["name"] = name;
    out["category"] = category;
    // A patch that does not use the Living Materials voice stores 139 values.
    std::size_t written = values.size();
    // Dropping the entry needs a full list: a shorter one is written whole, even if it ends in 0.
    // Since -0 equals 0, a final -0 is dropped too.
    if (written == static_cast<std::size_t>(Parameter::count) && values.back() == 0.0f) written -= 1;
    json::Value valuesJson = json::Value::array();
    for (std::size_t i = 0; i < written; ++i) valuesJson.push_back(records::finiteNumber(values[i], "values"));
    out["values"] = std::move(valuesJson);
    json::Value stepsJson = json::Value::array();
    for (const SequenceStep& step : steps) stepsJson.push_back(step.toJson());
    out["steps"] = std::move(stepsJson);
    if (importedWavetable) out["importedWavetable"] = importedWavetable->toJson();
    return out;
}

// Starts from the default constructor, whose lists are empty. The two-argument one would fill them
// first, and the parsed entries would land after the Init values and default steps.
Patch Patch::fromJson(const json::Value& v) {
    json::requireObject(v, "patch");
    Patch out;
    out.name = json::readString(json::require(v, "name"), "name");
    out.category = json::readString(json::require(v, "category"), "category");
    const auto& valuesJson = json::readArray(json::require(v, "values"), "values");
    out.values.reserve(valuesJson.size());
    for (const auto& value : valuesJson) out.values.push_back(json::readFloat(value, "values"));
    const auto& stepsJson = json::readArray(json::require(v, "steps"), "steps");
    out.steps.reserve(stepsJson.size());
    for (const auto& step : stepsJson) out.steps.push_back(SequenceStep::fromJson(step));
    if (const json::Value* table = json::optional(v, "importedWavetable")) {
        out.importedWavetable = Wavetable::fromJson(*table);
    }
    return out;
}

std::string Patch::toJsonText() const { return json::write(toJson()); }

Patch Patch::fromJsonText(std::string_view text) { return fromJson(json::parse(text)); }

// Values compare as plain floats, so 0 equals -0 and a patch holding NaN differs even from itself.
// A patch of 139 values also differs from its padded copy.
bool operator==(const Patch& a, const Patch& b) {
    return text::canonicallyEqual(a.name, b.name) && text::canonicallyEqual(a.category, b.category) &&
           a.values == b.values && a.steps == b.steps && a.importedWavetable == b.importedWavetable;
}

}  // namespace nolve
