/*
 * Computes where a scrolling list opens and which rows it shows, holding no state. layoutPopupList
 * gives the frame, the visible count and the first row; the caller keeps these and passes them to
 * the wheel, pointer, indicator and keyboard functions. Each first row returned lies between 0 and
 * lastFirstRow, and -1 stands for no row.
 */
#include "editor/EditorPopupList.hpp"

#include <algorithm>
#include <cmath>

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

namespace {

// 30 rows with 18 visible give 12, so the last page shows rows 12 to 29; a list that fits gives 0.
std::int64_t lastFirstRow(std::int64_t rows, std::int64_t visible) { return std::max<std::int64_t>(0, rows - visible); }

}  // namespace

PopupListLayout layoutPopupList(std::int64_t rows, std::int64_t current, double rowWidth, const PopupRect& anchor,
                                const PopupRect& screen) {
    using namespace PopupMetrics;
    PopupListLayout out;
    const auto fitting = truncToInt<std::int64_t>(std::floor((screen.height - 2.0 * padding) / rowHeight));
    // Even a tiny screen gets one row, while an empty list gets none. A 300-point screen fits (300
    // - 8) / 22, so 13 rows.
    out.visibleRows = std::max<std::int64_t>(0, std::min({rows, maximumRows, std::max<std::int64_t>(fitting, 1)}));
    const bool scrolls = out.visibleRows < rows;

    PopupRect& frame = out.frame;
    frame.height = std::min(static_cast<double>(out.visibleRows) * rowHeight + 2.0 * padding, screen.height);
    frame.width = std::min(std::max(anchor.width, rowWidth + 2.0 * textInset + (scrolls ? indicatorWidth : 0.0)),
                           screen.width);
    frame.x = std::max(std::min(anchor.x, screen.right() - frame.width), screen.x);
    const double below = anchor.bottom() + gap;
    // Needs the final frame height, so the height must be set first.
    const double above = anchor.y - gap - frame.height;
    if (below + frame.height <= screen.bottom()) {
        frame.y = below;
    } else if (above >= screen.y) {
        frame.y = above;
    } else {
        // Fits neither below nor above: rest on the screen's bottom edge, even if that covers the
        // button.
        frame.y = std::max(screen.bottom() - frame.height, screen.y);
    }

    // Aims to centre the current row: row 20 of 30 with 18 visible gives first row 11, and row 2
    // gives -7, clamped to 0.
    if (current >= 0 && current < rows) out.firstRow = scrolledFirstRow(0, current - out.visibleRows / 2, rows, out.visibleRows);
    return out;
}

std::int64_t scrolledFirstRow(std::int64_t first, std::int64_t delta, std::int64_t rows, std::int64_t visible) {
    return clampInt<std::int64_t>(first + delta, 0, lastFirstRow(rows, visible));
}

std::int64_t firstRowShowing(std::int64_t row, std::int64_t first, std::int64_t rows, std::int64_t visible) {
    if (row < first) return scrolledFirstRow(row, 0, rows, visible);
    // Makes the row the last one visible: row 20 with 18 visible gives first row 3.
    if (row >= first + visible) return scrolledFirstRow(row - visible + 1, 0, rows, visible);
    return scrolledFirstRow(first, 0, rows, visible);
}

std::int64_t wheelRows(int angleDelta) {
    if (angleDelta == 0) return 0;
    // Widening before the multiplication avoids int overflow. A delta of 120 gives 3 rows; 10
    // gives 0, raised to 1.
    const std::int64_t notches = std::max<std::int64_t>(1, std::llabs(static_cast<long long>(angleDelta) * 3) / 120);
    return angleDelta > 0 ? -notches : notches;
}

std::int64_t rowAt(double y, std::int64_t first, std::int64_t rows, std::int64_t visible) {
    const double inside = y - PopupMetrics::padding;
    // Tested before truncation, which would turn a small negative offset into row 0; the negated
    // form also rejects NaN.
    if (!(inside >= 0.0)) return -1;
    const auto shown = truncToInt<std::int64_t>(inside / PopupMetrics::rowHeight);
    if (shown >= visible) return -1;
    const std::int64_t row = first + shown;
    return row < rows ? row : -1;
}

PopupIndicator popupIndicator(std::int64_t first, std::int64_t rows, std::int64_t visible, double track) {
    // Returning here also keeps the division by lastFirstRow below from dividing by zero.
    if (rows <= visible || rows <= 0) return PopupIndicator{0.0, track};
    const double height = std::max(track * static_cast<double>(visible) / static_cast<double>(rows), 16.0);
    const double travel = track - height;
    // With 36 rows, 18 visible and a 400-point track, the knob is 200 high; first row 9 of at most
    // 18 puts its top at 100.
    const double share = static_cast<double>(first) / static_cast<double>(lastFirstRow(rows, visible));
    return PopupIndicator{travel * share, height};
}

std::int64_t firstRowForIndicator(double y, std::int64_t rows, std::int64_t visible, double track) {
    const std::int64_t last = lastFirstRow(rows, visible);
    if (last == 0) return 0;
    // Takes the height from popupIndicator so both directions agree: in that same case a press at
    // 200 gives share 0.5 and row 9.
    const double height = popupIndicator(0, rows, visible, track).height;
    const double travel = track - height;
    // A track no longer than the 16-point minimum knob leaves no travel to divide by.
    if (!(travel > 0.0)) return 0;
    const double share = clampLow((y - height / 2.0) / travel, 0.0, 1.0);
    return roundToInt<std::int64_t>(share * static_cast<double>(last));
}

std::int64_t movedRow(std::int64_t row, PopupMove move, std::int64_t rows, std::int64_t visible) {
    if (rows <= 0) return -1;
    // One row less than a full page, so a row of context stays in view.
    const std::int64_t page = std::max<std::int64_t>(1, visible - 1);
    const bool none = row < 0 || row >= rows;
    switch (move) {
    case PopupMove::up: return none ? rows - 1 : std::max<std::int64_t>(row - 1, 0);
    case PopupMove::down: return none ? 0 : std::min(row + 1, rows - 1);
    case PopupMove::pageUp: return none ? 0 : std::max<std::int64_t>(row - page, 0);
    case PopupMove::pageDown: return none ? std::min(page, rows - 1) : std::min(row + page, rows - 1);
    case PopupMove::home: return 0;
    case PopupMove::end: return rows - 1;
    }
    return row;
}

}  // namespace nolve
