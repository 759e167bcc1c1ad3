/*
 * Groups a flat preset list into rows by patch name alone. One pass collects the names, a second
 * sorts presets into heads and children keyed by parent name, and a third joins the two. Since the
 * names are complete before any preset is filed, a variation may come before its parent in the
 * input.
 */
#include "SynthCore/library/SoundLibraryGrouping.hpp"

#include <unordered_map>
#include <unordered_set>

#include "SynthCore/base/Text.hpp"

namespace nolve::SoundLibraryGrouping {

std::optional<std::string> parentName(std::string_view name) {
    std::optional<text::SplitText> split = text::splitFirst(name, " \u00B7 ");
    if (!split || split->before.empty()) return std::nullopt;
    return std::move(split->before);
}

std::vector<SoundRow> rows(const std::vector<SoundPreset>& presets) {
    std::unordered_set<std::string, text::CanonicalHash, text::CanonicalEqual> names;
    names.reserve(presets.size());
    for (const SoundPreset& preset : presets) names.insert(preset.patch.name);

    std::unordered_map<std::string, std::vector<SoundPreset>, text::CanonicalHash, text::CanonicalEqual> children;
    std::vector<const SoundPreset*> heads;
    for (const SoundPreset& preset : presets) {
        const std::optional<std::string> parent = parentName(preset.patch.name);
        // A parent name that no preset bears does not count: "Pad · Soft" without a "Pad" becomes
        // a head itself.
        if (parent && names.contains(*parent)) {
            children[*parent].push_back(preset);
        } else {
            heads.push_back(&preset);
        }
    }

    std::vector<SoundRow> out;
    out.reserve(heads.size());
    for (const SoundPreset* head : heads) {
        const auto it = children.find(head->patch.name);
        // The list is copied, not moved, because two heads of the same name both receive it.
        out.push_back(SoundRow{*head, it == children.end() ? std::vector<SoundPreset>{} : it->second});
    }
    return out;
}

}  // namespace nolve::SoundLibraryGrouping
