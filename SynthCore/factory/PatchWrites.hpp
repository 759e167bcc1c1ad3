#pragma once
// The literal rows the built-in factory patches are made from, and the one way they are written.

#include <string>
#include <type_traits>
#include <vector>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve::FactoryPresets {

// One built-in patch: its name, category and the values written over the Init patch, in order.
struct PatchRow {
    std::string name;
    std::string category;
    std::vector<ParameterValue> writes;
};

// Factory values go into the value list exactly as written: no clamping, rounding or
// validation. A row that names a parameter twice is a mistake in the table.
inline void writeValues(Patch& patch, const std::vector<ParameterValue>& writes) {
    for (std::size_t i = 0; i < writes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            NOLVE_CHECK(writes[j].parameter != writes[i].parameter, "factory row writes a parameter twice");
        }
        patch[writes[i].parameter] = writes[i].value;
    }
}

}  // namespace nolve::FactoryPresets
