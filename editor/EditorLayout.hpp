#pragma once
// The editor window's fixed texts, colours, sections and the grids that hold the cards.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nolve {

struct EditorColor {
    double red, green, blue, opacity;
    friend constexpr bool operator==(const EditorColor&, const EditorColor&) = default;
};

namespace EditorPalette {
constexpr EditorColor rgb(double red, double green, double blue) { return EditorColor{red, green, blue, 1.0}; }
inline constexpr EditorColor background = rgb(0.055, 0.064, 0.073);
inline constexpr EditorColor panel = rgb(0.086, 0.097, 0.107);
inline constexpr EditorColor raised = rgb(0.13, 0.145, 0.155);
inline constexpr EditorColor text = rgb(0.91, 0.92, 0.90);
inline constexpr EditorColor muted = rgb(0.48, 0.53, 0.55);
inline constexpr EditorColor accent = rgb(1.0, 0.69, 0.48);
inline constexpr EditorColor mint = rgb(0.55, 0.83, 0.73);
inline constexpr EditorColor line{1.0, 1.0, 1.0, 0.07};
}  // namespace EditorPalette

// The two tints a card or control takes.
enum class EditorTint { accent, mint };
constexpr EditorColor color(EditorTint tint) {
    return tint == EditorTint::accent ? EditorPalette::accent : EditorPalette::mint;
}
std::string_view tintName(EditorTint tint);

enum class EditorSection { synthesis, modulation, performance };

namespace EditorSections {
inline constexpr std::array<EditorSection, 3> allCases{EditorSection::synthesis, EditorSection::modulation,
                                                       EditorSection::performance};
// "SYNTHESIS", "MODULATION", "PERFORMANCE".
std::string_view rawValue(EditorSection section);
// Exactly the three raw values; any other text gives none.
std::optional<EditorSection> fromRawValue(std::string_view text);
std::string_view title(EditorSection section);
std::string_view subtitle(EditorSection section);
}  // namespace EditorSections

namespace EditorTexts {
inline constexpr std::string_view glyph = "\u2733";
inline constexpr std::string_view productName = "nolve";
inline constexpr std::string_view tagline = "ANALOG. REIMAGINED.";
inline constexpr std::string_view masterOutput = "MASTER OUTPUT";
inline constexpr std::string_view masterLabel = "MASTER";
inline constexpr std::string_view presetMenuLabel = "Factory preset";
inline constexpr std::string_view footerLeading = "NOLVE / AUv3 INSTRUMENT";
inline constexpr std::string_view footerTrailing = "MIDI FROM LOGIC \u00B7 AUTOMATION READY";
}  // namespace EditorTexts

// Window geometry, in points.
namespace EditorMetrics {
inline constexpr double windowWidth = 1120.0;
inline constexpr double windowHeight = 790.0;
inline constexpr double headerHeight = 74.0;
inline constexpr double footerHeight = 31.0;
inline constexpr double contentPadding = 16.0;
inline constexpr double gridSpacing = 12.0;
// The window never gets narrower than the header needs (its default width) nor so low that the
// header, the footer, the two dividers and some of the scrolling body no longer fit.
inline constexpr double minimumBodyHeight = 240.0;
inline constexpr double minimumWidth = windowWidth;
inline constexpr double minimumHeight = headerHeight + 1.0 + minimumBodyHeight + 1.0 + footerHeight;
}  // namespace EditorMetrics

// How many equal columns of at least `minimum` fit in `width` with `spacing` between them
// (never fewer than one).
std::int64_t adaptiveColumnCount(double width, double minimum, double spacing = EditorMetrics::gridSpacing);

// The cards of the editor, as the sections place them.
enum class CardKind { oscillator, filter, envelope, lfo, effects, matrix, motion, macros, voice, arp, sequencer };

struct CardPlacement {
    CardKind kind;
    int number = 0;  // the oscillator's number; 0 for the other cards
};

// One item of a section body: a grid (with its minimum column width) or a single full-width card.
struct SectionItem {
    std::optional<double> gridMinimum;
    std::vector<CardPlacement> cards;
};

const std::vector<SectionItem>& sectionLayout(EditorSection section);

}  // namespace nolve
