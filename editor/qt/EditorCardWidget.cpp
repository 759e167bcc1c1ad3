/*
 * Builds and paints one card: the card draws its frame and header itself and holds the control
 * rows in a separate body widget. A model publication, or the choice of a tab or step, runs
 * redescribe, which compares a fresh description with the kept one and either hands new specs to
 * the existing controls or rebuilds the body. Handing them over depends on controls_ having the
 * same order as the controls in the spec's rows. Step edits go the other way: a control calls the
 * card, which writes a whole step to the model.
 */
#include "editor/qt/EditorCardWidget.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "editor/qt/EditorStyle.hpp"

namespace nolve::qt {

namespace {

// A row with a black rounded backdrop behind its padded area.
class BackdropRow : public QWidget {
public:
    explicit BackdropRow(double opacity) : opacity_(opacity) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor black(Qt::black);
        black.setAlphaF(static_cast<float>(opacity_));
        painter.setPen(Qt::NoPen);
        painter.setBrush(black);
        painter.drawRoundedRect(QRectF(rect()), 5.0, 5.0);
    }

private:
    double opacity_;
};

// Pixels. Padding, header and spacing put the top of the body at 13 + 12 + 11 = 36, so the layout
// margin and the painted header have to use the same constants.
constexpr int cardPadding = 13;
constexpr int headerHeight = 12;
constexpr int contentSpacing = 11;
constexpr int defaultRowSpacing = 8;

}  // namespace

// The number goes into the state before the first description, which reads it. Subscribing comes
// last, so a publication finds a card whose rows and controls_ already exist.
EditorCardWidget::EditorCardWidget(NolvePluginModel& model, CardPlacement placement, QWidget* parent)
    : QWidget(parent), model_(model) {
    state_.number = placement.number;
    spec_ = describeCard(placement.kind, state_, model_.values.get(), model_.steps.get());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding + headerHeight + contentSpacing, cardPadding, cardPadding);
    layout->setSpacing(0);
    buildRows();
    subscription_ = model_.subscribe([this] { redescribe(); });
}

// The subscriber captures this, so the token must be returned before the card goes; a later
// publication would otherwise call into a destroyed widget.
EditorCardWidget::~EditorCardWidget() { model_.unsubscribe(subscription_); }

void EditorCardWidget::redescribe() {
    CardSpec next = describeCard(spec_.kind, state_, model_.values.get(), model_.steps.get());
    // Compared before spec_ is overwritten below; the header is painted by the card, so no
    // control's setSpec would refresh it.
    const bool headerChanged = next.title != spec_.title || next.detail != spec_.detail;
    if (!sameStructure(next, spec_)) {
        spec_ = std::move(next);
        buildRows();
        update();
        return;
    }
    // The index runs on across rows: after a first row of three controls, the second row starts at
    // controls_[3]. sameStructure has to vouch for matching counts, as nothing here checks the
    // bound.
    std::size_t i = 0;
    for (const RowSpec& row : next.rows) {
        for (const ControlSpec& control : row.controls) controls_[i++]->setSpec(control);
    }
    spec_ = std::move(next);
    // Only the header strip is repainted, 13 + 12 + 1 = 26 pixels high.
    if (headerChanged) update(QRect(0, 0, width(), cardPadding + headerHeight + 1));
}

void EditorCardWidget::buildRows() {
    ++builds_;
    // A rebuild (a tab, a step, a mode switched from the keyboard) keeps the keyboard focus on the
    // control in the same place.
    std::optional<std::size_t> focused;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i]->hasFocus()) focused = i;
    }
    // Read now, because the widget pointers are dropped just below.
    const std::optional<ControlKind> focusedKind =
        focused ? std::optional<ControlKind>(controls_[*focused]->spec().kind) : std::nullopt;
    // Held by the card meanwhile, so hiding the old rows does not send it (and the scroll view)
    // elsewhere.
    if (focused) setFocus(Qt::OtherFocusReason);
    controls_.clear();
    if (body_ != nullptr) {
        layout()->removeWidget(body_);
        // Deletion is deferred because the rebuild may have been started by a control inside this
        // body, whose event handler is still running. Hiding it keeps the old rows from showing
        // until then.
        body_->deleteLater();
        body_->hide();
    }
    body_ = new QWidget(this);
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(contentSpacing);
    for (const RowSpec& row : spec_.rows) {
        QWidget* rowWidget = row.backdropOpacity > 0.0 ? new BackdropRow(row.backdropOpacity) : new QWidget();
        auto* line = new QHBoxLayout(rowWidget);
        const int padding = static_cast<int>(row.padding);
        line->setContentsMargins(padding, padding, padding, padding);
        // A negative spacing in the description selects the default of 8; zero is a real value and
        // is kept.
        line->setSpacing(row.spacing >= 0.0 ? static_cast<int>(row.spacing) : defaultRowSpacing);
        bool hasSpacer = false;
        for (const ControlSpec& control : row.controls) {
            ControlWidget* widget = makeControlWidget(model_, control, *this, rowWidget);
            controls_.push_back(widget);
            if (control.maxWidth > 0.0) widget->setMaximumWidth(static_cast<int>(control.maxWidth));
            if (control.kind == ControlKind::spacer) {
                widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
                line->addWidget(widget, 1);
                hasSpacer = true;
            } else if (row.fullWidth) {
                widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
                line->addWidget(widget, 1, Qt::AlignVCenter);
            } else {
                const bool expands = widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
                line->addWidget(widget, expands ? 1 : 0, Qt::AlignVCenter);
                hasSpacer = hasSpacer || expands;
            }
        }
        // With no spacer or expanding control to take up the spare width, a trailing stretch keeps
        // the controls together at the left.
        if (!row.fullWidth && !hasSpacer) line->addStretch(1);
        if (row.scrolls) {
            auto* scroll = new QScrollArea();
            // Tab stops at the controls inside, and the area scrolls to show the focused one.
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(rowWidget);
            scroll->setWidgetResizable(false);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            scroll->setStyleSheet(
                QStringLiteral("QScrollArea { background: transparent; }"
                               "QScrollArea > QWidget > QWidget { background: transparent; }"));
            scroll->horizontalScrollBar()->setStyleSheet(
                QStringLiteral("QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
                               "QScrollBar::handle:horizontal { background: rgba(255,255,255,40); border-radius: 3px;"
                               " min-width: 24px; }"
                               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
                               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
            // The scroll area does not resize its widget, so the row must take its preferred size
            // itself. The 8 extra pixels leave room for the 6-pixel bar: a row 68 high gets an
            // area of 76.
            rowWidget->adjustSize();
            scroll->setFixedHeight(rowWidget->sizeHint().height() + 8);
            rows->addWidget(scroll);
        } else {
            rows->addWidget(rowWidget);
        }
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
    body_->show();
    // Focus returns only if the same position holds the same kind of control. If index 4 was a
    // knob and is now a slider, or is gone, the card keeps the focus.
    if (focused && *focused < controls_.size() && controls_[*focused]->spec().kind == focusedKind) {
        controls_[*focused]->setFocus(Qt::OtherFocusReason);
    }
}

void EditorCardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in, so the one-pixel outline falls on whole pixels and is not cut at the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(toQColor(EditorPalette::line), 1.0));
    painter.setBrush(toQColor(EditorPalette::panel));
    painter.drawRoundedRect(frame, 10.0, 10.0);

    // Header: the tint dot, the title, and the detail in muted, 7 apart.
    const QFont font = editorFont(9, QFont::DemiBold, FontDesign::monospaced, 1.0);
    const double y = cardPadding;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(spec_.tint));
    painter.drawEllipse(QRectF(cardPadding, y + (headerHeight - 5.0) / 2.0, 5.0, 5.0));
    painter.setFont(font);
    const QString title = toQString(spec_.title);
    const double titleX = cardPadding + 5.0 + 7.0;
    painter.setPen(toQColor(EditorPalette::text));
    painter.drawText(QRectF(titleX, y, width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     title);
    // The detail gets what is left between the title and the right padding; the width is held at
    // zero when a long title leaves nothing.
    const double detailX = titleX + textWidth(font, title) + 7.0 + 4.0;
    painter.setPen(toQColor(EditorPalette::muted));
    painter.drawText(QRectF(detailX, y, std::max(0.0, width() - cardPadding - detailX), headerHeight),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, toQString(spec_.detail));
}

void EditorCardWidget::selectTab(int index) {
    state_.selected = index;
    redescribe();
}

void EditorCardWidget::selectStep(int index) {
    // currentStep indexes the step list without a check, so an index outside it is refused here.
    if (index < 0 || index >= static_cast<int>(model_.steps.get().size())) return;
    state_.selected = index;
    redescribe();
}

SequenceStep EditorCardWidget::currentStep() const {
    return model_.steps.get()[static_cast<std::size_t>(state_.selected)];
}

// Each step edit copies the selected step, changes one field and writes the whole step back to the
// same index, so the other fields keep their values.
void EditorCardWidget::toggleStepEnabled() { model_.setStep(stepWithEnabledToggled(currentStep()), state_.selected); }
void EditorCardWidget::setStepPitch(float x) { model_.setStep(stepWithPitch(currentStep(), x), state_.selected); }
void EditorCardWidget::setStepVelocity(float x) { model_.setStep(stepWithVelocity(currentStep(), x), state_.selected); }
void EditorCardWidget::setStepGate(float x) { model_.setStep(stepWithGate(currentStep(), x), state_.selected); }

}  // namespace nolve::qt
