#pragma once
// One complete sound: name, category, the 140 parameter values, 16 sequencer steps
// and an optional imported wavetable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve {

struct Patch {
    using PatchError = nolve::PatchError;

    std::string name;
    std::string category;
    std::vector<float> values;  // indexed by Parameter raw value
    std::vector<SequenceStep> steps;
    std::optional<Wavetable> importedWavetable;

    Patch() = default;
    // The Init values and the 16 default steps.
    Patch(std::string name, std::string category);

    // The value of one parameter, stored unchanged. The patch must hold an entry
    // for the parameter; an index beyond values stops the program.
    float& operator[](Parameter p);
    float operator[](Parameter p) const;

    // The checked and normalised copy; throws PatchError.
    Patch validated() const;

    // JSON form: {"name", "category", "values", "steps", "importedWavetable"?}; a patch of
    // 140 values whose livingMaterialsVersion is 0 writes only the first 139.
    json::Value toJson() const;                   // throws json::JsonError on non-finite values
    static Patch fromJson(const json::Value& v);  // throws json::JsonError
    std::string toJsonText() const;
    static Patch fromJsonText(std::string_view text);

    static const std::vector<SequenceStep>& defaultSteps();

    friend bool operator==(const Patch& a, const Patch& b);
};

}  // namespace nolve
