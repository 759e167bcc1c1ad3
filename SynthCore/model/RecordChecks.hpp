#pragma once
// Small checks shared by the validated() gates and JSON writers of the patch-model records.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve::records {

// Inclusive; NaN and infinities fail, and -0 passes wherever 0 does.
inline bool finiteWithin(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Text limits count user-perceived characters, not bytes.
inline bool characterCountWithin(std::string_view s, std::size_t least, std::size_t most) {
    const std::size_t n = s.empty() ? 0 : text::characterCount(s);
    return n >= least && n <= most;
}

inline void ensure(bool ok) {
    if (!ok) throw PatchError(PatchError::invalidData);
}

// Refuses at once what the writer would refuse later, so no caller holds a half-written form.
inline json::Value finiteNumber(float v, const char* what) {
    if (!std::isfinite(v)) throw json::JsonError(std::string(what) + ": cannot write a non-finite number");
    return json::number(v);
}

}  // namespace nolve::records
