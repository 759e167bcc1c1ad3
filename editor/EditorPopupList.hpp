#pragma once
// The pop-up list behind the preset menu and every choice: one column of rows that scrolls when
// it holds more than fit, placed under its button and kept on the screen, with the current row
// shown on opening. Only geometry and row arithmetic live here; the drawing layer paints and
// routes the mouse, wheel and keys through these.

#include <cstdint>

namespace nolve {

struct PopupRect {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    double bottom() const noexcept { return y + height; }
    double right() const noexcept { return x + width; }
    friend constexpr bool operator==(const PopupRect&, const PopupRect&) = default;
};

namespace PopupMetrics {
inline constexpr double rowHeight = 22.0;
inline constexpr double padding = 4.0;            // above the first and below the last row
inline constexpr double gap = 2.0;                // between the button and the list
inline constexpr std::int64_t maximumRows = 18;  // a list never shows more at once
inline constexpr double indicatorWidth = 6.0;     // the scroll indicator at the trailing edge
inline constexpr double textInset = 12.0;         // the row text from the list's leading edge
}  // namespace PopupMetrics

struct PopupListLayout {
    PopupRect frame;  // in screen coordinates
    std::int64_t visibleRows = 0;
    std::int64_t firstRow = 0;  // the top row shown
};

// Where a list of `rows` rows, each needing `rowWidth`, opens for a button at `anchor` on
// `screen`: under the button when it fits there, else above it, else as tall as the screen
// allows; never wider than the screen; scrolled so that `current` (if a row) is in view.
PopupListLayout layoutPopupList(std::int64_t rows, std::int64_t current, double rowWidth, const PopupRect& anchor,
                                const PopupRect& screen);

// The top row after scrolling by `delta` rows, kept so the last page stays full.
std::int64_t scrolledFirstRow(std::int64_t first, std::int64_t delta, std::int64_t rows, std::int64_t visible);
// The top row that brings `row` into view, moving as little as possible.
std::int64_t firstRowShowing(std::int64_t row, std::int64_t first, std::int64_t rows, std::int64_t visible);
// Rows a wheel turn scrolls: three per notch of 120, at least one for any movement; a turn away
// from the user (positive) scrolls up.
std::int64_t wheelRows(int angleDelta);
// The row under a point `y` from the list's top, or -1 in the padding.
std::int64_t rowAt(double y, std::int64_t first, std::int64_t rows, std::int64_t visible);

// The scroll indicator's knob along a track of `track` points, and the top row for a press at `y`
// on the track (the knob's middle goes to the point).
struct PopupIndicator {
    double top = 0.0, height = 0.0;
};
PopupIndicator popupIndicator(std::int64_t first, std::int64_t rows, std::int64_t visible, double track);
std::int64_t firstRowForIndicator(double y, std::int64_t rows, std::int64_t visible, double track);

// Keyboard movement of the highlighted row: up and down by one (stopping at the ends), a page,
// or to the first or last row. From no highlight (-1) down goes to the first row, up to the last.
enum class PopupMove { up, down, pageUp, pageDown, home, end };
std::int64_t movedRow(std::int64_t row, PopupMove move, std::int64_t rows, std::int64_t visible);

}  // namespace nolve
