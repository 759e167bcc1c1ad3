#pragma once
// The short texts under knobs and beside sliders.

#include <string>

#include "SynthCore/model/Parameter.hpp"

namespace nolve {

std::string formatParameterValue(Parameter parameter, float value);

}  // namespace nolve
