#pragma once
// The factory preset list as sound presets: a pack sound keeps its own preset, every other
// factory patch gets an id from its name and tags from its category.

#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/model/SoundPreset.hpp"

namespace nolve::FactorySounds {

// One sound preset per entry of FactoryPresets::all(), in the same order. Built once on first
// use (concurrent first readers wait for the one build) and never changed.
const std::vector<SoundPreset>& all();

// The slug of a patch name: the fully lower-cased name with every scalar that is not a letter,
// mark or number turned into one "-"; runs are kept and nothing is trimmed.
std::string slug(std::string_view name);

// The tags of a derived preset: the category split at every " · ", each one lower-cased.
std::vector<std::string> tags(std::string_view category);

}  // namespace nolve::FactorySounds
