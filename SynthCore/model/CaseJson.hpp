#pragma once
// The JSON form of the waveform and filter-model cases: their integer raw value.

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

json::Value toJson(Waveform waveform);
json::Value toJson(FilterModel model);

// An integer that is one of the raw values; anything else fails with json::JsonError.
Waveform waveformFromJson(const json::Value& value);
FilterModel filterModelFromJson(const json::Value& value);

}  // namespace nolve
