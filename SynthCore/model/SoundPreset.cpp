/*
 * Checks, serialises and compares sound presets, handing the patch's own limits and JSON form to
 * Patch. Reading applies none of the limits checked here, so a caller that needs them must call
 * validated() on what fromJson() or fromJsonText() gives and keep the result.
 */
#include "SynthCore/model/SoundPreset.hpp"

#include <algorithm>
#include <utility>

#include "SynthCore/model/RecordChecks.hpp"

namespace nolve {

using records::characterCountWithin;
using records::ensure;

SoundPreset::SoundPreset(std::string presetID, std::vector<std::string> presetTags, Patch presetPatch,
                         int64_t presetVersion)
    : version(presetVersion), id(std::move(presetID)), tags(std::move(presetTags)), patch(std::move(presetPatch)) {}

SoundPreset SoundPreset::validated() const {
    // fromJson() takes whatever integer it finds, so a preset with version 2 can be read but is
    // refused here.
    ensure(version == 1);
    ensure(characterCountWithin(id, 1, 80));
    ensure(tags.size() <= 12);
    for (const std::string& tag : tags) ensure(characterCountWithin(tag, 1, 40));
    ensure(characterCountWithin(patch.name, 1, 80));
    ensure(characterCountWithin(patch.category, 0, 80));
    // The patch in the result is the one Patch::validated() returns, not the one held here, and
    // *this stays unchanged.
    SoundPreset out = *this;
    out.patch = patch.validated();
    return out;
}

json::Value SoundPreset::toJson() const {
    json::Value out = json::Value::object();
    out["version"] = version;
    out["id"] = id;
    json::Value tagsJson = json::Value::array();
    for (const std::string& tag : tags) tagsJson.push_back(tag);
    out["tags"] = std::move(tagsJson);
    out["patch"] = patch.toJson();
    return out;
}

SoundPreset SoundPreset::fromJson(const json::Value& v) {
    json::requireObject(v, "sound preset");
    SoundPreset out;
    out.version = json::readInt(json::require(v, "version"), "version");
    out.id = json::readString(json::require(v, "id"), "id");
    const auto& tagsJson = json::readArray(json::require(v, "tags"), "tags");
    out.tags.reserve(tagsJson.size());
    for (const auto& tag : tagsJson) out.tags.push_back(json::readString(tag, "tags"));
    out.patch = Patch::fromJson(json::require(v, "patch"));
    return out;
}

std::string SoundPreset::toJsonText() const { return json::write(toJson()); }

SoundPreset SoundPreset::fromJsonText(std::string_view text) { return fromJson(json::parse(text)); }

bool operator==(const SoundPreset& a, const SoundPreset& b) {
    // Tag order and count matter: {"a", "b"} differs from {"b", "a"}, and the four-iterator
    // std::equal is false for lists of unequal length without reading past the shorter.
    return a.version == b.version && text::canonicallyEqual(a.id, b.id) &&
           std::equal(a.tags.begin(), a.tags.end(), b.tags.begin(), b.tags.end(),
                      [](const std::string& x, const std::string& y) { return text::canonicallyEqual(x, y); }) &&
           a.patch == b.patch;
}

}  // namespace nolve
