#pragma once
// A preset as a host lists it: a number and a name. Factory presets are numbered from 0;
// negative numbers belong to the host's user presets.

#include <cstdint>
#include <string>

namespace nolve {

struct AudioUnitPreset {
    std::int64_t number = 0;
    std::string name{};

    friend bool operator==(const AudioUnitPreset&, const AudioUnitPreset&) = default;
};

}  // namespace nolve
