/*
 * Shows a list of texts in a pop-up window and reports the row the user picks. open() must come
 * first: it works out the frame, the number of visible rows and the first one, which painting and
 * hit testing then share. Mouse, wheel and keys change only the first row and the highlighted row,
 * through scrollTo and highlight, and a pick ends in choose, which closes the window and calls the
 * chosen callback. The current row is a fixed mark, separate from the moving highlight.
 */
#include "editor/qt/PopupListWidget.hpp"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <cmath>

#include "SynthCore/base/Numeric.hpp"
#include "editor/qt/EditorStyle.hpp"

namespace nolve::qt {

namespace {

using namespace PopupMetrics;

PopupRect toPopupRect(const QRect& r) { return PopupRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

}  // namespace

// A current index outside the items becomes -1, which marks no row. The check reads the size of
// items_, so items_ has to be declared before current_ in the class.
PopupListWidget::PopupListWidget(std::vector<QString> items, std::int64_t current, QFont font, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      items_(std::move(items)),
      current_(current >= 0 && current < static_cast<std::int64_t>(items_.size()) ? current : -1),
      font_(std::move(font)) {
    // Closing deletes the widget, so it must be created with new and not used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the highlight would not
    // follow a hovering pointer.
    setMouseTracking(true);
    // Opaque: no light system surface may show through anywhere.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(EditorPalette::panel));
    setPalette(palette);
    if (owner != nullptr) setAccessibleName(owner->accessibleName());
}

void PopupListWidget::open(const QRect& anchor, std::optional<QRect> screen) {
    if (!screen) {
        const QScreen* on = QGuiApplication::screenAt(anchor.center());
        // screenAt gives null if the anchor's centre lies on no screen. The primary screen is
        // next, and a fixed rectangle serves if there is none at all.
        if (on == nullptr) on = QGuiApplication::primaryScreen();
        screen = on != nullptr ? on->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    const QFontMetricsF metrics(font_);
    double widest = 0.0;
    for (const QString& item : items_) widest = std::max(widest, metrics.horizontalAdvance(item));
    const PopupListLayout layout =
        layoutPopupList(rows(), current_, std::ceil(widest), toPopupRect(anchor), toPopupRect(*screen));
    visible_ = layout.visibleRows;
    first_ = layout.firstRow;
    highlighted_ = current_;
    const PopupRect& f = layout.frame;
    setGeometry(QRect(static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)),
                      static_cast<int>(std::lround(f.width)), static_cast<int>(std::lround(f.height))));
    // Shown only after the geometry and row state are set, as the first paint depends on both.
    show();
    setFocus(Qt::PopupFocusReason);
}

// Ignores rows outside the list, including the -1 that stands for no highlight.
void PopupListWidget::choose(std::int64_t row) {
    if (row < 0 || row >= rows()) return;
    // Copied before closing, because closing marks this widget for deletion; the action then runs
    // with the pop-up gone and needs nothing from it.
    const auto action = chosen;
    close();
    if (action) action(row);
}

double PopupListWidget::track() const { return static_cast<double>(visible_) * rowHeight; }

// An empty rectangle for a row scrolled out of view. With first_ at 5, row 7 starts two row
// heights below the padding.
QRect PopupListWidget::rowRect(std::int64_t row) const {
    if (row < first_ || row >= first_ + visible_ || row >= rows()) return QRect();
    const double top = padding + static_cast<double>(row - first_) * rowHeight;
    return QRect(0, static_cast<int>(top), width() - (scrolls() ? static_cast<int>(indicatorWidth) : 0),
                 static_cast<int>(rowHeight));
}

QString PopupListWidget::shownText(std::int64_t row) const {
    if (row < 0 || row >= rows()) return QString();
    // Equals the text box that paintEvent derives from rowRect, so an elided text just fits;
    // change the two together.
    const double room = width() - 2.0 * textInset - (scrolls() ? indicatorWidth : 0.0);
    // Painted verbatim: no mnemonic marks, so "Drums & Percussion" reads as it is written.
    return QFontMetricsF(font_).elidedText(items_[static_cast<std::size_t>(row)], Qt::ElideRight, room);
}

bool PopupListWidget::onIndicator(const QPointF& point) const {
    // Reaches 4 points further in than the indicator's own strip, which makes the thin bar easier
    // to grab.
    return scrolls() && point.x() >= width() - indicatorWidth - 4.0;
}

void PopupListWidget::scrollTo(std::int64_t first) {
    const std::int64_t next = scrolledFirstRow(first, 0, rows(), visible_);
    if (next == first_) return;
    first_ = next;
    update();
}

void PopupListWidget::highlight(std::int64_t row, bool keepInView) {
    // Scrolling comes before the test for an unchanged row: dragging the indicator can leave the
    // highlight out of view, and a key that keeps the same row must still bring it back. Pointer
    // callers pass false, since their row is already under the pointer.
    if (keepInView && row >= 0) scrollTo(firstRowShowing(row, first_, rows(), visible_));
    if (row == highlighted_) return;
    highlighted_ = row;
    update();
}

void PopupListWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor panel = toQColor(EditorPalette::panel);
    painter.fillRect(rect(), panel);
    painter.setPen(QPen(opaqueLine(panel), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset centres the one-point pen inside the edge, so the frame is a crisp line
    // and not a blur across two points.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    painter.setFont(font_);
    for (std::int64_t row = first_; row < std::min(first_ + visible_, rows()); ++row) {
        const QRectF box = rowRect(row);
        if (row == highlighted_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(EditorPalette::raised));
            painter.drawRoundedRect(box.adjusted(4.0, 1.0, -4.0, -1.0), 4.0, 4.0);
        }
        const bool isCurrent = row == current_;
        if (isCurrent) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(EditorPalette::accent));
            painter.drawEllipse(QPointF(box.left() + textInset / 2.0 + 0.5, box.center().y()), 2.0, 2.0);
        }
        painter.setPen(toQColor(isCurrent ? EditorPalette::accent : EditorPalette::text));
        painter.drawText(box.adjusted(textInset, 0.0, -textInset, 0.0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText(row));
    }

    if (scrolls()) {
        const PopupIndicator knob = popupIndicator(first_, rows(), visible_, track());
        // Shifted down by the padding because the track starts at the first row; the bar ends 3
        // points before the right edge.
        const QRectF bar(width() - indicatorWidth - 1.0, padding + knob.top, indicatorWidth - 2.0, knob.height);
        QColor white(Qt::white);
        white.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        painter.drawRoundedRect(bar, 2.0, 2.0);
    }
}

void PopupListWidget::mouseMoveEvent(QMouseEvent* event) {
    // A drag goes on wherever the pointer moves, even off the bar, and leaves the highlight alone.
    if (draggingIndicator_) {
        scrollTo(firstRowForIndicator(event->position().y() - padding, rows(), visible_, track()));
        return;
    }
    if (onIndicator(event->position())) return;
    highlight(rowAt(event->position().y(), first_, rows(), visible_), false);
}

void PopupListWidget::mousePressEvent(QMouseEvent* event) {
    // An open pop-up also receives presses made outside it; those close it without a choice.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    if (event->button() == Qt::LeftButton && onIndicator(event->position())) {
        draggingIndicator_ = true;
        scrollTo(firstRowForIndicator(event->position().y() - padding, rows(), visible_, track()));
    }
}

void PopupListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (draggingIndicator_) {
        // Ends the drag without choosing, even if the pointer has strayed over a row.
        draggingIndicator_ = false;
        return;
    }
    if (!rect().contains(event->position().toPoint())) return;
    choose(rowAt(event->position().y(), first_, rows(), visible_));
}

void PopupListWidget::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas, as sent by touchpads, are scaled so that three row heights count as 120, one
    // notch of a common wheel. If rows were 20 high, 30 pixels would give 30 * 120 / 60 = 60.
    const int delta = pixels.y() != 0 ? pixels.y() * 120 / static_cast<int>(rowHeight * 3.0) : event->angleDelta().y();
    scrollTo(first_ + wheelRows(delta));
    // The rows have moved under a still pointer, so the highlight is taken afresh from its
    // position.
    highlight(rowAt(event->position().y(), first_, rows(), visible_), false);
    event->accept();
}

void PopupListWidget::keyPressEvent(QKeyEvent* event) {
    // Key moves start from the highlighted row and scroll it into view; the page moves depend on
    // the number of visible rows.
    const auto move = [&](PopupMove m) { highlight(movedRow(highlighted_, m, rows(), visible_), true); };
    switch (event->key()) {
    case Qt::Key_Up: move(PopupMove::up); break;
    case Qt::Key_Down: move(PopupMove::down); break;
    case Qt::Key_PageUp: move(PopupMove::pageUp); break;
    case Qt::Key_PageDown: move(PopupMove::pageDown); break;
    case Qt::Key_Home: move(PopupMove::home); break;
    case Qt::Key_End: move(PopupMove::end); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: choose(highlighted_); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace nolve::qt
