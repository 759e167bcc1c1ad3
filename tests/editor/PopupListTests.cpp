#include <gtest/gtest.h>

#include "editor/EditorPopupList.hpp"

namespace nolve::test {
namespace {

const PopupRect screen{0.0, 0.0, 1280.0, 800.0};
// The preset label in the header, 245 wide.
const PopupRect presetLabel{260.0, 19.0, 245.0, 36.0};

TEST(PopupList, TwoHundredSeventyPresetsOpenAsOneScrollingColumnOnTheScreen) {
    const PopupListLayout layout = layoutPopupList(270, 269, 330.0, presetLabel, screen);
    EXPECT_EQ(layout.visibleRows, PopupMetrics::maximumRows);
    EXPECT_EQ(layout.frame.x, presetLabel.x);
    EXPECT_EQ(layout.frame.y, presetLabel.bottom() + PopupMetrics::gap);
    EXPECT_LE(layout.frame.bottom(), screen.bottom());
    EXPECT_LE(layout.frame.right(), screen.right());
    // Wide enough for the longest name, its insets and the scroll indicator.
    EXPECT_EQ(layout.frame.width, 330.0 + 2.0 * PopupMetrics::textInset + PopupMetrics::indicatorWidth);
    // The current (last) preset is in view; the last page is full.
    EXPECT_EQ(layout.firstRow, 270 - layout.visibleRows);
}

TEST(PopupList, CurrentRowOpensInTheMiddleAndNoCurrentAtTheTop) {
    EXPECT_EQ(layoutPopupList(270, 100, 200.0, presetLabel, screen).firstRow, 100 - PopupMetrics::maximumRows / 2);
    EXPECT_EQ(layoutPopupList(270, 3, 200.0, presetLabel, screen).firstRow, 0);
    EXPECT_EQ(layoutPopupList(270, -1, 200.0, presetLabel, screen).firstRow, 0);
    // A short list shows every row and never scrolls; it is at least as wide as its button.
    const PopupListLayout shortList = layoutPopupList(3, 1, 20.0, PopupRect{40.0, 300.0, 90.0, 20.0}, screen);
    EXPECT_EQ(shortList.visibleRows, 3);
    EXPECT_EQ(shortList.firstRow, 0);
    EXPECT_EQ(shortList.frame.width, 90.0);
    EXPECT_EQ(shortList.frame.height, 3 * PopupMetrics::rowHeight + 2 * PopupMetrics::padding);
}

TEST(PopupList, KeptOnTheScreenNearItsEdges) {
    // Near the bottom it opens above the button; at the right edge it moves left.
    const PopupRect low{1200.0, 760.0, 90.0, 20.0};
    const PopupListLayout above = layoutPopupList(12, 0, 120.0, low, screen);
    EXPECT_EQ(above.frame.bottom(), low.y - PopupMetrics::gap);
    EXPECT_EQ(above.frame.right(), screen.right());
    // On a screen too low for either side it fills the screen's height and shows fewer rows.
    const PopupRect tiny{0.0, 0.0, 400.0, 200.0};
    const PopupListLayout squeezed = layoutPopupList(270, 0, 100.0, PopupRect{10.0, 90.0, 100.0, 20.0}, tiny);
    EXPECT_EQ(squeezed.visibleRows, 8);
    EXPECT_GE(squeezed.frame.y, tiny.y);
    EXPECT_LE(squeezed.frame.bottom(), tiny.bottom());
}

TEST(PopupList, ScrollingWheelAndIndicatorReachBothEnds) {
    const std::int64_t rows = 270, visible = 18;
    EXPECT_EQ(scrolledFirstRow(0, -3, rows, visible), 0);
    EXPECT_EQ(scrolledFirstRow(250, 3, rows, visible), 252);
    EXPECT_EQ(wheelRows(-120), 3);
    EXPECT_EQ(wheelRows(120), -3);
    EXPECT_EQ(wheelRows(-15), 1);  // a fine trackpad step still moves
    EXPECT_EQ(wheelRows(0), 0);
    const double track = visible * PopupMetrics::rowHeight;
    EXPECT_EQ(firstRowForIndicator(track, rows, visible, track), rows - visible);
    EXPECT_EQ(firstRowForIndicator(0.0, rows, visible, track), 0);
    const PopupIndicator end = popupIndicator(rows - visible, rows, visible, track);
    EXPECT_DOUBLE_EQ(end.top + end.height, track);
    EXPECT_EQ(popupIndicator(0, rows, visible, track).top, 0.0);
    // Keeping a row in view moves the list as little as possible.
    EXPECT_EQ(firstRowShowing(30, 0, rows, visible), 13);
    EXPECT_EQ(firstRowShowing(5, 10, rows, visible), 5);
    EXPECT_EQ(firstRowShowing(12, 10, rows, visible), 10);
}

TEST(PopupList, RowsUnderThePointerAndKeyboardMoves) {
    const double y = PopupMetrics::padding + 2.5 * PopupMetrics::rowHeight;
    EXPECT_EQ(rowAt(y, 40, 270, 18), 42);
    EXPECT_EQ(rowAt(1.0, 40, 270, 18), -1);
    EXPECT_EQ(rowAt(PopupMetrics::padding + 18.5 * PopupMetrics::rowHeight, 40, 270, 18), -1);
    EXPECT_EQ(rowAt(PopupMetrics::padding + 3.5 * PopupMetrics::rowHeight, 0, 3, 3), -1);

    EXPECT_EQ(movedRow(-1, PopupMove::down, 270, 18), 0);
    EXPECT_EQ(movedRow(-1, PopupMove::up, 270, 18), 269);
    EXPECT_EQ(movedRow(0, PopupMove::up, 270, 18), 0);
    EXPECT_EQ(movedRow(269, PopupMove::down, 270, 18), 269);
    EXPECT_EQ(movedRow(10, PopupMove::pageDown, 270, 18), 27);
    EXPECT_EQ(movedRow(10, PopupMove::pageUp, 270, 18), 0);
    EXPECT_EQ(movedRow(10, PopupMove::end, 270, 18), 269);
    EXPECT_EQ(movedRow(10, PopupMove::home, 270, 18), 0);
    EXPECT_EQ(movedRow(0, PopupMove::down, 0, 0), -1);
}

}  // namespace
}  // namespace nolve::test
