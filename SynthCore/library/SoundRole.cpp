/*
 * Assigns a preset one of ten roles by looking for keywords in its lower-cased tags and category
 * parts, and maps roles to raw values and labels. classify() walks a fixed rule table whose order
 * settles conflicts, while the case and label tables are indexed by raw value and so must follow
 * the order of the enum.
 */
#include "SynthCore/library/SoundRole.hpp"

#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"

namespace nolve {
namespace {

struct RoleRule {
    SoundRole role;
    // The views point at string literals, which live as long as the program.
    std::vector<std::string_view> keywords;
};

// Tried in this order: an earlier rule matching any token beats every later one.
const std::vector<RoleRule>& rules() {
    // Built once, on the first call. Keywords match anywhere inside a token, so "sub" also matches
    // "subtle"; a short keyword in an early rule can take presets away from every later one.
    static const std::vector<RoleRule> table{
        {SoundRole::drums,
         {"drum", "perc", "kick", "snare", "hat", "clap", "tom", "rim", "cowbell", "tabla", "heartbeat"}},
        {SoundRole::fx, {"fx", "riser", "impact", "sweep", "zap", "laser", "coin", "braam", "siren"}},
        {SoundRole::bass, {"bass", "sub", "808", "mono", "sequence"}},
        {SoundRole::keys,
         {"keys", "mallet", "organ", "piano", "bell", "clav", "harpsichord", "celesta", "music box", "vibraphone",
          "marimba", "kalimba"}},
        {SoundRole::plucks, {"pluck", "pizzicato", "blip", "drops"}},
        {SoundRole::lead,
         {"lead", "solo", "flute", "oboe", "clarinet", "trumpet", "sitar", "hoover", "vowel", "talk box",
          "breath lead"}},
        {SoundRole::chords, {"chord", "stab", "section", "vocoder", "brass"}},
        {SoundRole::pads, {"pad", "strings", "choir", "ensemble", "swell", "hum", "horn", "poly", "aah", "pulse"}},
        {SoundRole::textures, {"texture", "drone", "whisper", "breath", "wind", "static", "noise", "rain"}},
    };
    return table;
}

// fromRawValue() indexes this table directly, so a new role needs its entry at the position of its
// raw value.
constexpr std::array<SoundRole, SoundRole::count> cases{
    SoundRole::bass,   SoundRole::lead,  SoundRole::keys,     SoundRole::chords, SoundRole::pads,
    SoundRole::plucks, SoundRole::drums, SoundRole::textures, SoundRole::fx,     SoundRole::other,
};

constexpr std::array<std::string_view, SoundRole::count> labels{
    "BASS", "LEADS", "KEYS", "CHORDS", "PADS", "PLUCKS", "DRUMS", "TEXTURES", "FX", "OTHER",
};

}  // namespace

std::optional<SoundRole> SoundRole::fromRawValue(int64_t rawValue) noexcept {
    // The range is tested on the 64-bit value before any narrowing, so a huge number cannot wrap
    // into a valid role.
    if (rawValue < 0 || rawValue >= count) return std::nullopt;
    return cases[static_cast<std::size_t>(rawValue)];
}

const std::array<SoundRole, SoundRole::count>& SoundRole::allCases() noexcept { return cases; }

std::string_view SoundRole::label() const noexcept { return labels[static_cast<std::size_t>(rawValue())]; }

SoundRole SoundRole::classify(const SoundPreset& preset) {
    std::vector<std::string> tokens;
    tokens.reserve(preset.tags.size() + 2);
    for (const std::string& tag : preset.tags) tokens.push_back(text::lowercased(tag));
    for (const std::string& part : text::splitAll(preset.patch.category, " \u00B7 ")) {
        tokens.push_back(text::lowercased(part));
    }
    // Rules are the outer loop, so their order outranks the order of the tags: the tags "pad" and
    // "kick" give drums although "pad" comes first.
    for (const RoleRule& rule : rules()) {
        for (const std::string& token : tokens) {
            for (std::string_view keyword : rule.keywords) {
                if (text::containsText(token, keyword)) return rule.role;
            }
        }
    }
    return other;
}

}  // namespace nolve
