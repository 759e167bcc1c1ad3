#pragma once
// A versioned preset for the sound library: id, tags and a patch.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve {

struct SoundPreset {
    int64_t version = 1;
    std::string id;
    std::vector<std::string> tags;
    Patch patch;

    SoundPreset() = default;
    // The argument order of the record: id, tags, patch, version.
    SoundPreset(std::string id, std::vector<std::string> tags, Patch patch, int64_t version);

    const std::string& name() const { return patch.name; }
    const std::string& category() const { return patch.category; }

    SoundPreset validated() const;  // throws PatchError

    json::Value toJson() const;
    static SoundPreset fromJson(const json::Value& v);  // throws json::JsonError
    std::string toJsonText() const;
    static SoundPreset fromJsonText(std::string_view text);

    friend bool operator==(const SoundPreset& a, const SoundPreset& b);
};

}  // namespace nolve
