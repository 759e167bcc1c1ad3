#pragma once
// tanh of many values at once, bit for bit what std::tanh gives for float on this system; worth it
// from about a dozen values on (every branch is computed for every value).

#include <cstddef>

namespace nolve {

// Replaces each of the n values by its tanh: the same bits as std::tanh(float) from the system's
// C library (its fdlibm-derived algorithm, evaluated with the same IEEE operations in vectors).
void tanhInPlace(float* values, std::size_t n) noexcept;

}  // namespace nolve
