/*
 * Gives each factory patch its sound preset, in patch order. A patch whose name is found among the
 * pack sounds takes that sound's preset; otherwise id and tags are derived from its name and
 * category.
 */
#include "SynthCore/factory/FactorySounds.hpp"

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"

namespace nolve {

namespace {

constexpr std::string_view separator = " \u00B7 ";

// A patch named like a pack sound is that sound; the name is the only link back to it.
SoundPreset preset(const Patch& patch) {
    // Renaming a patch on one side only would break this match and give it a derived id instead.
    if (const PackSound* sound = FactorySoundPacks::sound(patch.name)) return sound->preset;
    return SoundPreset("nolve.sound." + FactorySounds::slug(patch.name), FactorySounds::tags(patch.category), patch,
                       1);
}

}  // namespace

std::string FactorySounds::slug(std::string_view name) {
    std::u32string scalars = text::toScalars(text::lowercased(name));
    // "Init · a new beginning" becomes "init---a-new-beginning": space, dot and space each give
    // one dash.
    for (char32_t& c : scalars) {
        if (!text::isLetterMarkOrNumber(c)) c = U'-';
    }
    return text::fromScalars(scalars);
}

// "POLY · WARM" gives "poly" and "warm". Without a separator the whole category is one tag, and an
// empty category gives one empty tag.
std::vector<std::string> FactorySounds::tags(std::string_view category) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = category.find(separator); at != std::string_view::npos;
         at = category.find(separator, start)) {
        out.push_back(text::lowercased(category.substr(start, at - start)));
        start = at + separator.size();
    }
    out.push_back(text::lowercased(category.substr(start)));
    return out;
}

const std::vector<SoundPreset>& FactorySounds::all() {
    static const std::vector<SoundPreset> list = [] {
        const std::vector<Patch>& patches = FactoryPresets::all();
        std::vector<SoundPreset> out;
        out.reserve(patches.size());
        for (const Patch& patch : patches) out.push_back(preset(patch));
        return out;
    }();
    return list;
}

}  // namespace nolve
