/*
 * Writes the two enums as their integer raw values and reads them back through one shared template
 * that refuses unknown numbers.
 */
#include "SynthCore/model/CaseJson.hpp"

namespace nolve {

namespace {

template <typename E>
E caseFromJson(const json::Value& value, const char* what) {
    const std::optional<E> found = fromRawValue<E>(json::readInt(value, what));
    // A well-formed integer without a case fails with JsonError, and `what` tells the reader which
    // kind of value was wrong.
    if (!found) throw json::JsonError(std::string(what) + ": not one of the raw values");
    return *found;
}

}  // namespace

json::Value toJson(Waveform waveform) { return json::Value(rawValue(waveform)); }
json::Value toJson(FilterModel model) { return json::Value(rawValue(model)); }

Waveform waveformFromJson(const json::Value& value) { return caseFromJson<Waveform>(value, "Waveform"); }
FilterModel filterModelFromJson(const json::Value& value) { return caseFromJson<FilterModel>(value, "FilterModel"); }

}  // namespace nolve
