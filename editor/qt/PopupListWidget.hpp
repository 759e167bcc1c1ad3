#pragma once
// The pop-up list of the preset menu and of every choice, painted in the editor's colours and
// fonts: one column that scrolls by wheel, indicator drag or keys, the current row in the accent
// colour. Its geometry and row arithmetic are editor/EditorPopupList.

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "editor/EditorPopupList.hpp"

namespace nolve::qt {

class PopupListWidget : public QWidget {
public:
    // Belongs to `owner` (its button), so it goes when the button does.
    PopupListWidget(std::vector<QString> items, std::int64_t current, QFont font, QWidget* owner);

    // Opens under `anchor` (global coordinates) on `screen`, by default the available area of the
    // anchor's screen.
    void open(const QRect& anchor, std::optional<QRect> screen = std::nullopt);
    // Called with the row chosen, after the list has closed.
    std::function<void(std::int64_t)> chosen;
    void choose(std::int64_t row);

    const std::vector<QString>& items() const noexcept { return items_; }
    std::int64_t current() const noexcept { return current_; }
    std::int64_t highlighted() const noexcept { return highlighted_; }
    std::int64_t firstRow() const noexcept { return first_; }
    std::int64_t visibleRows() const noexcept { return visible_; }
    // A shown row's box in the list's coordinates (empty for a row out of view), and the text
    // painted in it.
    QRect rowRect(std::int64_t row) const;
    QString shownText(std::int64_t row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int64_t rows() const noexcept { return static_cast<std::int64_t>(items_.size()); }
    bool scrolls() const noexcept { return visible_ < rows(); }
    double track() const;
    bool onIndicator(const QPointF& point) const;
    void scrollTo(std::int64_t first);
    void highlight(std::int64_t row, bool keepInView);

    std::vector<QString> items_;
    std::int64_t current_;
    QFont font_;
    std::int64_t visible_ = 0;
    std::int64_t first_ = 0;
    std::int64_t highlighted_ = -1;
    bool draggingIndicator_ = false;
};

}  // namespace nolve::qt
