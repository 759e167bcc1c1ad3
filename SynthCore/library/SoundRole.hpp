#pragma once
// The ten musical roles a browser sorts presets into, read from a preset's tags and category.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "SynthCore/model/SoundPreset.hpp"

namespace nolve {

class SoundRole {
public:
    enum Case : int32_t { bass = 0, lead, keys, chords, pads, plucks, drums, textures, fx, other };

    static constexpr int32_t count = 10;

    constexpr SoundRole(Case c) noexcept : case_(c) {}
    constexpr operator Case() const noexcept { return case_; }

    // The role of this raw value, or none outside 0...9.
    static std::optional<SoundRole> fromRawValue(int64_t rawValue) noexcept;
    static const std::array<SoundRole, count>& allCases() noexcept;

    constexpr int32_t rawValue() const noexcept { return static_cast<int32_t>(case_); }
    // The upper-case display label, "BASS" ... "OTHER".
    std::string_view label() const noexcept;

    // The first rule (in the fixed test order, not the order of the roles) one of whose
    // keywords occurs in a lower-cased tag or category part; `other` when none does. The
    // patch name plays no part.
    static SoundRole classify(const SoundPreset& preset);

private:
    Case case_;
};

}  // namespace nolve
