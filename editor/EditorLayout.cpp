/*
 * Supplies the fixed names and texts of the editor's sections, the column count of a grid and the
 * cards each section holds. Everything here depends on the arguments alone, apart from the layout
 * tables, which are built once and never change.
 */
#include "editor/EditorLayout.hpp"

#include <cmath>

namespace nolve {

std::string_view tintName(EditorTint tint) { return tint == EditorTint::accent ? "accent" : "mint"; }

namespace EditorSections {

std::string_view rawValue(EditorSection section) {
    switch (section) {
    case EditorSection::synthesis: return "SYNTHESIS";
    case EditorSection::modulation: return "MODULATION";
    case EditorSection::performance: return "PERFORMANCE";
    }
    return "SYNTHESIS";
}

std::optional<EditorSection> fromRawValue(std::string_view text) {
    // Searches through rawValue itself, so both directions share one set of texts. The match is
    // case-sensitive: "synthesis" gives none.
    for (const EditorSection section : allCases) {
        if (rawValue(section) == text) return section;
    }
    return std::nullopt;
}

std::string_view title(EditorSection section) {
    switch (section) {
    case EditorSection::synthesis: return "The shape of sound";
    case EditorSection::modulation: return "Make it move";
    case EditorSection::performance: return "Play your way";
    }
    return "";
}

std::string_view subtitle(EditorSection section) {
    switch (section) {
    case EditorSection::synthesis: return "Three sources. Endless possibility.";
    case EditorSection::modulation: return "Shape every voice in motion.";
    case EditorSection::performance: return "Performance, rhythm and space.";
    }
    return "";
}

}  // namespace EditorSections

std::int64_t adaptiveColumnCount(double width, double minimum, double spacing) {
    // n columns need n x minimum + (n - 1) x spacing. Adding one spacing to both sides gives this
    // quotient: for width 1088, minimum 240 and spacing 12, 1100 / 252 is about 4.37, so 4 columns
    // fit.
    const double fit = std::floor((width + spacing) / (minimum + spacing));
    // Written as a negation so that NaN also ends up as one column.
    if (!(fit >= 1.0)) return 1;
    // The cap comes before the cast because converting an infinite or huge double to an integer is
    // undefined.
    return fit > 64.0 ? 64 : static_cast<std::int64_t>(fit);
}

const std::vector<SectionItem>& sectionLayout(EditorSection section) {
    using K = CardKind;
    // The tables are static, so the returned reference stays valid after the call. An item without
    // a minimum is a full-width card.
    static const std::vector<SectionItem> synthesis{
        {240.0, {{K::oscillator, 1}, {K::oscillator, 2}, {K::oscillator, 3}, {K::filter}}},
        {310.0, {{K::envelope}, {K::lfo}, {K::effects}}},
        {std::nullopt, {{K::sequencer}}},
    };
    static const std::vector<SectionItem> modulation{
        {std::nullopt, {{K::matrix}}},
        {std::nullopt, {{K::motion}}},
        {330.0, {{K::envelope}, {K::lfo}}},
    };
    static const std::vector<SectionItem> performance{
        {std::nullopt, {{K::macros}}},
        {320.0, {{K::voice}, {K::arp}, {K::effects}}},
        {std::nullopt, {{K::sequencer}}},
    };
    switch (section) {
    case EditorSection::modulation: return modulation;
    case EditorSection::performance: return performance;
    case EditorSection::synthesis: break;
    }
    return synthesis;
}

}  // namespace nolve
