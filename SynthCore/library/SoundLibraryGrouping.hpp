#pragma once
// Folds the presets named "<parent> · <variant>" under the preset named "<parent>", one level
// deep, so that a browser shows one row per sound with its variations beneath it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/model/SoundPreset.hpp"

namespace nolve {

struct SoundRow {
    SoundPreset sound;
    std::vector<SoundPreset> variations;  // in input order

    const std::string& id() const { return sound.id; }
};

namespace SoundLibraryGrouping {

// The text before the first " · ", or none when there is no separator or nothing before it.
std::optional<std::string> parentName(std::string_view name);

// One row per preset that is no variation of another input preset, in input order; a preset
// whose parent name is the patch name of some input preset is filed under every such row.
std::vector<SoundRow> rows(const std::vector<SoundPreset>& presets);

}  // namespace SoundLibraryGrouping

}  // namespace nolve
