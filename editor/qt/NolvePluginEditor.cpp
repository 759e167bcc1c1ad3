/*
 * Builds the editor window as a tree of Qt widgets and keeps it in step with the plug-in model. A
 * timer asks the model to refresh, and the model's subscription calls back into modelPublished,
 * which pushes new preset texts and the master value to the header. In the other direction, the
 * arrow buttons step presets on the model, while the preset button and the picker call back into
 * the editor to open the menu or switch section. Switching throws away the card grids and builds
 * new ones from the section's layout; header, title row, picker and footer stay. The constructor's
 * order matters, because the callbacks and buildSection use widgets created before them.
 */
#include "editor/qt/NolvePluginEditor.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "editor/ValueFormatting.hpp"
#include "editor/qt/EditorCardWidget.hpp"
#include "editor/qt/EditorControlWidgets.hpp"
#include "editor/qt/EditorStyle.hpp"
#include "editor/qt/PopupListWidget.hpp"

namespace nolve::qt {

// A one-line painted text.
class TextItem : public QWidget {
public:
    // The fixed size policy makes a layout give the item exactly its sizeHint, so the hint alone
    // decides whether the text fits.
    TextItem(QString text, QFont font, QColor color, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(std::move(color)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString& text() const noexcept { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        // The width depends on the text, so the layout must ask for the hint again. With only a
        // repaint, a longer title would be cut off at the old width.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font_);
        // Rounded up, because a widget has whole-point sizes and rounding down could clip the last
        // letter; one more point leaves room for antialiased edges. An advance of 40.2 gives a
        // width of 42.
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1,
                     static_cast<int>(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(font_);
        painter.setPen(color_);
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

namespace {

// A line-coloured rule, whole points thick so it stays crisp at every device-pixel ratio.
class Rule : public QWidget {
public:
    // A vertical rule is 11 wide but paints one point at x = 5, which leaves 5 clear points on
    // either side. A horizontal one has a fixed height of 1 and takes the width its layout offers.
    Rule(bool vertical, QWidget* parent = nullptr) : QWidget(parent), vertical_(vertical) {
        if (vertical) {
            setFixedSize(11, 35);
        } else {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(vertical_ ? QRect(5, 0, 1, height()) : rect(), toQColor(EditorPalette::line));
    }

private:
    bool vertical_;
};

// A small clickable symbol. The action runs on release rather than on press, so a press can be
// called off by dragging away. It is called without a check, so it must not be empty.
class SymbolButton : public QWidget {
public:
    SymbolButton(Symbol symbol, std::function<void()> action, QWidget* parent = nullptr)
        : QWidget(parent), symbol_(symbol), action_(std::move(action)) {
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, symbol_, QRectF(2.0, 2.0, 14.0, 14.0), toQColor(EditorPalette::muted));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press even when the pointer has since
        // left it, hence the test against the rectangle.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
    }

private:
    Symbol symbol_;
    std::function<void()> action_;
};

// Shows the preset's category above its name and opens the preset menu by click or key. It keeps
// its own copy of both texts, so painting doesn't ask the model and describe() can report what is
// on show.
class PresetButton : public QWidget {
public:
    PresetButton(NolvePluginEditor& editor, QWidget* parent = nullptr) : QWidget(parent), editor_(editor) {
        setFixedSize(245, 36);
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the button but a click does not focus it, so a mouse user doesn't see the
        // focus line appear.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(toQString(EditorTexts::presetMenuLabel));
        // Reads the model through the editor, so the editor's model reference must be bound before
        // the header is made; its initialiser list does that.
        refreshTexts();
    }

    void refreshTexts() {
        const QString category = toQString(editor_.model().presetCategory());
        const QString name = toQString(editor_.model().presetName());
        // Runs each time the model publishes, so unchanged texts leave early without a repaint or
        // a new accessible description.
        if (category == category_ && name == name_) return;
        category_ = category;
        name_ = name;
        setAccessibleDescription(name_);
        update();
    }
    const QString& category() const noexcept { return category_; }
    const QString& name() const noexcept { return name_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(editorFont(8, QFont::DemiBold, FontDesign::monospaced, 1.2));
        painter.setPen(toQColor(EditorPalette::accent));
        painter.drawText(QRectF(0.0, 0.0, width(), 13.0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         category_);
        const QFont nameFont = editorFont(13, QFont::Normal, FontDesign::system);
        painter.setFont(nameFont);
        painter.setPen(toQColor(EditorPalette::text));
        // Host names may be longer than the button is wide; the tail becomes an ellipsis here,
        // while name_ keeps the full text for accessibility and describe().
        const QString shown = QFontMetricsF(nameFont).elidedText(name_, Qt::ElideRight, width());
        painter.drawText(QRectF(0.0, 17.0, width(), 18.0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shown);
        // The label's texts start at its leading edge, so its focus mark is a line under them.
        if (hasFocus()) painter.fillRect(QRectF(0.0, height() - 1.5, width(), 1.5), toQColor(EditorPalette::accent));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        editor_.openPresetMenu();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Down opens the menu as well as the usual activation keys. Other keys go to the base
        // class, which leaves them unhandled so that a parent can have them.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            editor_.openPresetMenu();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // The focus line is painted only while the button has focus, so gaining and losing it both
        // ask for a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    NolvePluginEditor& editor_;
    QString category_;
    QString name_;
};

// One section's button in the picker. It stores no selected state: painting compares its section
// with the editor's, so whoever changes the editor's section must also repaint the buttons, as
// buildSection does.
class SectionButton : public QWidget {
public:
    SectionButton(EditorSection section, NolvePluginEditor& editor, QWidget* parent)
        : QWidget(parent), section_(section), editor_(editor) {
        // Must stay the same font as in paintEvent, since the fixed size is measured from it. The
        // additions leave 13 points at each side and 9 above and below: a text 40.3 wide gives 41
        // + 26 = 67.
        const QFont font = editorFont(9, QFont::DemiBold, FontDesign::monospaced, 0.8);
        const QFontMetricsF metrics(font);
        const QString text = toQString(EditorSections::rawValue(section));
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 26,
                     static_cast<int>(std::ceil(metrics.height())) + 18);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool shown = editor_.section() == section_;
        // The shown section gets a filled accent shape with its text in the background colour; the
        // others are muted text with no fill, so the picker's own backdrop shows through.
        if (shown) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(EditorPalette::accent));
            painter.drawRoundedRect(QRectF(rect()), 6.0, 6.0);
        }
        painter.setFont(editorFont(9, QFont::DemiBold, FontDesign::monospaced, 0.8));
        painter.setPen(toQColor(shown ? EditorPalette::background : EditorPalette::muted));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine,
                         toQString(EditorSections::rawValue(section_)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            editor_.showSection(section_);
        }
    }

private:
    EditorSection section_;
    NolvePluginEditor& editor_;
};

class Picker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        QColor black(Qt::black);
        black.setAlphaF(0.24f);
        painter.setBrush(black);
        painter.drawRoundedRect(QRectF(rect()), 8.0, 8.0);
    }
};

// The full description of the master knob, with the model's present value already formatted as
// text. Used both to create the knob and to update it, so the two cannot differ in label, size or
// tint.
ControlSpec masterSpec(const NolvePluginModel& model) {
    ControlSpec spec;
    spec.kind = ControlKind::knob;
    spec.parameter = Parameter::master;
    spec.label = std::string(EditorTexts::masterLabel);
    spec.size = 34.0;
    spec.tint = EditorTint::accent;
    spec.value = formatParameterValue(Parameter::master, model.value(Parameter::master));
    return spec;
}

}  // namespace

// The cards of one section item in as many equal columns as fit.
class AdaptiveGrid : public QWidget {
public:
    // The width is passed in because a new widget has not been laid out and its own width would
    // mean nothing yet. The cards are created once, in the item's order, and later only moved
    // between cells.
    AdaptiveGrid(NolvePluginModel& model, const SectionItem& item, double initialWidth, QWidget* parent)
        : QWidget(parent), minimum_(item.gridMinimum) {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(static_cast<int>(EditorMetrics::gridSpacing));
        grid_->setVerticalSpacing(static_cast<int>(EditorMetrics::gridSpacing));
        for (const CardPlacement& placement : item.cards) {
            auto* card = new EditorCardWidget(model, placement, this);
            // Ignoring the cards' preferred width lets the equal column stretches alone divide the
            // space; otherwise a card with a wide hint would make its column wider than the rest.
            card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cards_.push_back(card);
        }
        flow(initialWidth);
    }

    const std::vector<EditorCardWidget*>& cards() const noexcept { return cards_; }
    std::int64_t columns() const noexcept { return columns_; }
    std::optional<double> minimum() const noexcept { return minimum_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The scroll area resizes its content with the window, so this is where a wider or
        // narrower window leads to a new column count.
        flow(width());
    }

private:
    // Places the cards for the given width, with a single column if the item sets no minimum.
    // Nothing is touched while the count stays the same, so most steps of a window drag cost no
    // new layout. The count must be at least 1, as it is the divisor for rows and columns.
    void flow(double width) {
        const std::int64_t columns = minimum_ ? adaptiveColumnCount(width, *minimum_) : 1;
        if (columns == columns_) return;
        // Takes the card out of the layout only; it stays alive as a child of this grid and is
        // added again below.
        for (EditorCardWidget* card : cards_) grid_->removeWidget(card);
        // QGridLayout keeps columns it once had, so old stretches must be cleared. Going from
        // three columns to two, the third would otherwise still claim a third of the width while
        // empty.
        for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
        columns_ = columns;
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            // Fills row by row: with 3 columns, the card at index 4 goes to row 1, column 1.
            const auto row = static_cast<int>(static_cast<std::int64_t>(i) / columns);
            const auto column = static_cast<int>(static_cast<std::int64_t>(i) % columns);
            // A card shorter than its row sits in the row's middle.
            grid_->addWidget(cards_[i], row, column, Qt::AlignVCenter);
        }
        for (int c = 0; c < static_cast<int>(columns); ++c) grid_->setColumnStretch(c, 1);
    }

    std::optional<double> minimum_;
    QGridLayout* grid_;
    std::vector<EditorCardWidget*> cards_;
    // Zero means not laid out yet, so the constructor's call to flow differs from it and places
    // the cards.
    std::int64_t columns_ = 0;
};

// The model is held by reference and must outlive the window. Widgets are built first, then the
// section's cards, then the subscription and the timer, so nothing can call back into a half-built
// window.
NolvePluginEditor::NolvePluginEditor(NolvePluginModel& model, EditorSection section, QWidget* parent)
    : QWidget(parent), model_(model), section_(section) {
    // Comes before any widget is made, because text items and section buttons take their sizes
    // from font metrics.
    loadEditorFonts();
    installEditorAccessibility();
    // Set early because buildSection may use the window's width for its first column count, before
    // any layout has run.
    resize(static_cast<int>(EditorMetrics::windowWidth), static_cast<int>(EditorMetrics::windowHeight));
    // The dark scheme: every role a Qt widget may fill or write with takes the editor's colours.
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, toQColor(EditorPalette::background));
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, toQColor(EditorPalette::text));
    }
    palette.setColor(QPalette::Highlight, toQColor(EditorPalette::accent));
    setPalette(palette);
    setAutoFillBackground(true);
    setMinimumSize(static_cast<int>(EditorMetrics::minimumWidth), static_cast<int>(EditorMetrics::minimumHeight));


    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Widgets here are often created without a parent; adding them to a layout gives them one, and
    // with it an owner that deletes them.
    root->addWidget(makeHeader());
    root->addWidget(new Rule(false));

    scroll_ = new QScrollArea();
    // Tab stops at the controls inside, and the area scrolls to show the focused one.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is what makes the grids reflow. With no
    // horizontal bar, it has to fit by changing columns rather than by scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 1px 2px 0; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,46); border-radius: 3px;"
                       " min-height: 30px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    content_ = new QWidget();
    content_->setAutoFillBackground(false);
    auto* content = new QVBoxLayout(content_);
    const int pad = static_cast<int>(EditorMetrics::contentPadding);
    content->setContentsMargins(pad, pad, pad, pad);
    content->setSpacing(14);

    // Title row: title over subtitle, then the picker at the trailing edge.
    auto* titleRow = new QWidget();
    auto* titleLine = new QHBoxLayout(titleRow);
    titleLine->setContentsMargins(0, 0, 0, 3);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    // Both titles start empty and are filled by buildSection at the end of the constructor.
    title_ = new TextItem(QString(), editorFont(22, QFont::Light, FontDesign::system), toQColor(EditorPalette::text));
    subtitle_ =
        new TextItem(QString(), editorFont(11, QFont::Normal, FontDesign::system), toQColor(EditorPalette::muted));
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    titleLine->addLayout(titles);
    titleLine->addStretch(1);
    auto* picker = new Picker();
    auto* pickerLine = new QHBoxLayout(picker);
    pickerLine->setContentsMargins(3, 3, 3, 3);
    pickerLine->setSpacing(3);
    for (const EditorSection s : EditorSections::allCases) {
        auto* button = new SectionButton(s, *this, picker);
        pickerLine->addWidget(button);
        // Buttons are stored in the order of allCases; sectionButton relies on equal indexes in
        // the two lists.
        pickerButtons_.push_back(button);
    }
    titleLine->addWidget(picker, 0, Qt::AlignVCenter);
    content->addWidget(titleRow);

    auto* bodyWidget = new QWidget();
    body_ = new QVBoxLayout(bodyWidget);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    content->addWidget(bodyWidget);
    // Takes up spare height below the cards, so a short section stays at the top instead of being
    // spread over the viewport.
    content->addStretch(1);
    scroll_->setWidget(content_);
    // The only stretching item in the window's column, so it gets all the height that header,
    // rules and footer leave over.
    root->addWidget(scroll_, 1);

    root->addWidget(new Rule(false));
    root->addWidget(makeFooter());

    buildSection();
    // modelPublished uses the preset button and the master knob without null checks, so it may
    // only be subscribed once makeHeader has run. The returned number is what the destructor
    // unsubscribes with.
    subscription_ = model_.subscribe([this] { modelPublished(); });

    timer_.setInterval(refreshIntervalMs);
    // Polls the model every 120 ms, about eight times a second, on the thread that runs the
    // window's event loop.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { model_.refresh(); });
    timer_.start();
    // The window itself holds the keyboard focus when it opens, so no control shows a focus ring
    // until Tab (or a click on an adjustable control) gives it one.
    setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::OtherFocusReason);
}

// Runs before QWidget's destructor deletes the child widgets, so no refresh or publication can
// reach a header that is already gone. The model must still be alive here.
NolvePluginEditor::~NolvePluginEditor() {
    timer_.stop();
    model_.unsubscribe(subscription_);
}

// Builds the header and sets previous_, presetButton_, next_ and master_ on the way. The result
// has no parent until the constructor adds it to the window's layout.
QWidget* NolvePluginEditor::makeHeader() {
    auto* header = new QWidget();
    header->setFixedHeight(static_cast<int>(EditorMetrics::headerHeight));
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(18, 0, 18, 0);
    line->setSpacing(16);
    line->addWidget(new TextItem(toQString(EditorTexts::glyph), editorFont(26, QFont::ExtraLight, FontDesign::system),
                                 toQColor(EditorPalette::accent)));
    auto* titleBlock = new QVBoxLayout();
    titleBlock->setSpacing(1);
    titleBlock->addWidget(new TextItem(toQString(EditorTexts::productName),
                                       editorFont(26, QFont::Light, FontDesign::rounded, 3.0),
                                       toQColor(EditorPalette::text)));
    titleBlock->addWidget(new TextItem(toQString(EditorTexts::tagline),
                                       editorFont(7, QFont::Medium, FontDesign::monospaced, 1.6),
                                       toQColor(EditorPalette::muted)));
    line->addLayout(titleBlock);
    line->addWidget(new Rule(true));
    previous_ = new SymbolButton(Symbol::chevronLeft, [this] { model_.stepPreset(-1); });
    line->addWidget(previous_);
    presetButton_ = new PresetButton(*this);
    line->addWidget(presetButton_);
    next_ = new SymbolButton(Symbol::chevronRight, [this] { model_.stepPreset(1); });
    line->addWidget(next_);
    line->addSpacing(8);
    // Takes up the free width, keeping the master label and knob at the trailing edge.
    line->addStretch(1);
    line->addWidget(new TextItem(toQString(EditorTexts::masterOutput),
                                 editorFont(8, QFont::Medium, FontDesign::monospaced, 1.2),
                                 toQColor(EditorPalette::muted)));
    // The knob gets the model itself as well as a first spec; later specs arrive through setSpec
    // in modelPublished.
    master_ = new KnobWidget(model_, masterSpec(model_), header);
    line->addWidget(master_);
    return header;
}

// Fixed texts only, so no pointers to them are kept and a publication does not touch them.
QWidget* NolvePluginEditor::makeFooter() {
    auto* footer = new QWidget();
    footer->setFixedHeight(static_cast<int>(EditorMetrics::footerHeight));
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(18, 0, 18, 0);
    const QFont font = editorFont(9, QFont::Medium, FontDesign::monospaced, 1.1);
    line->addWidget(new TextItem(toQString(EditorTexts::footerLeading), font, toQColor(EditorPalette::muted)));
    line->addStretch(1);
    line->addWidget(new TextItem(toQString(EditorTexts::footerTrailing), font, toQColor(EditorPalette::muted)));
    return footer;
}

// Replaces the shown cards with those of section_, which the caller must already have set.
// Pointers handed out earlier by cards() go stale here.
void NolvePluginEditor::buildSection() {
    for (AdaptiveGrid* grid : grids_) {
        body_->removeWidget(grid);
        grid->hide();
        // Deletion waits for the event loop, since a rebuild starts inside a mouse event. Until
        // then the grid is still a child of the body, so it was hidden to keep it from showing
        // among the new cards.
        grid->deleteLater();
    }
    grids_.clear();
    title_->setText(toQString(EditorSections::title(section_)));
    subtitle_->setText(toQString(EditorSections::subtitle(section_)));
    const double pad = EditorMetrics::contentPadding;
    // Only a starting width for the column count: the viewport's if it is over 100, else the
    // window's, less the padding on both sides. A viewport of 800 with a padding of 20 would give
    // 760. Once laid out, each grid corrects itself in its resizeEvent.
    const double width =
        std::max(1, scroll_->viewport()->width() > 100 ? scroll_->viewport()->width() : this->width()) - 2.0 * pad;
    for (const SectionItem& item : sectionLayout(section_)) {
        auto* grid = new AdaptiveGrid(model_, item, width, nullptr);
        body_->addWidget(grid);
        grids_.push_back(grid);
    }
    // The buttons read the editor's section while painting, so both the old and the new one need a
    // repaint.
    for (QWidget* button : pickerButtons_) button->update();
}

void NolvePluginEditor::showSection(EditorSection section) {
    // Choosing the section already on show keeps its cards and its scroll position.
    if (section == section_) return;
    section_ = section;
    buildSection();
    // The scroll area is shared by all sections, so the last one's offset would otherwise carry
    // over to the new cards.
    scroll_->verticalScrollBar()->setValue(0);
}

// Gives null for a section that is not in allCases.
QWidget* NolvePluginEditor::sectionButton(EditorSection section) const {
    for (std::size_t i = 0; i < EditorSections::allCases.size(); ++i) {
        if (EditorSections::allCases[i] == section) return pickerButtons_[i];
    }
    return nullptr;
}

// The list deletes itself when it closes, so the returned pointer is good only while the menu is
// open. A row's index is the preset's index in FactoryPresets::all() and goes to selectPreset
// unchanged, so the names must not be sorted or filtered here.
PopupListWidget* NolvePluginEditor::openPresetMenu(std::optional<QRect> screen) {
    std::vector<QString> names;
    for (const Patch& preset : FactoryPresets::all()) names.push_back(toQString(FactorySoundPacks::hostName(preset)));
    auto* list = new PopupListWidget(std::move(names), model_.selectedPreset.get(),
                                     editorFont(12, QFont::Normal, FontDesign::system), presetButton_);
    list->chosen = [this](std::int64_t index) { model_.selectPreset(index); };
    // The pop-up is a window of its own, so the button's rectangle is converted to global
    // coordinates first.
    list->open(QRect(presetButton_->mapToGlobal(QPoint(0, 0)), presetButton_->size()), screen);
    return list;
}

// Updates the header only; the section's cards are not refreshed from here. The cast holds because
// makeHeader assigns nothing but a PresetButton to presetButton_.
void NolvePluginEditor::modelPublished() {
    static_cast<PresetButton*>(presetButton_)->refreshTexts();
    master_->setSpec(masterSpec(model_));
}

// Grid by grid in display order. The cards belong to their grids and are gone soon after the next
// change of section.
std::vector<EditorCardWidget*> NolvePluginEditor::cards() const {
    std::vector<EditorCardWidget*> out;
    for (const AdaptiveGrid* grid : grids_) out.insert(out.end(), grid->cards().begin(), grid->cards().end());
    return out;
}

std::vector<std::int64_t> NolvePluginEditor::gridColumns() const {
    std::vector<std::int64_t> out;
    for (const AdaptiveGrid* grid : grids_) out.push_back(grid->columns());
    return out;
}

// Takes the preset texts and the master value from the widgets, not from the model, so it reports
// what the window shows, which can lag behind the model until the next publication.
WindowDescription NolvePluginEditor::describe() const {
    WindowDescription out;
    out.width = width();
    out.height = height();
    const auto* preset = static_cast<const PresetButton*>(presetButton_);
    out.presetCategory = preset->category().toStdString();
    out.presetName = preset->name().toStdString();
    out.masterValue = master_->spec().value;
    out.section = section_;
    for (const AdaptiveGrid* grid : grids_) {
        GridDescription described;
        described.minimum = grid->minimum();
        described.columns = grid->columns();
        for (const EditorCardWidget* card : grid->cards()) described.cards.push_back(card->spec());
        out.grids.push_back(std::move(described));
    }
    return out;
}

void NolvePluginEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A window manager keeps a window at its minimum size; without one (a bare X server) the
    // window could be made smaller than the header needs, so it is held here.
    if (isWindow() && (width() < minimumWidth() || height() < minimumHeight())) {
        // Raises only the dimension that is too small: 500 x 900 with a minimum of 800 x 600
        // becomes 800 x 900. The resize triggers this handler again, and the test then fails,
        // which ends it. A window embedded in a parent is left alone.
        resize(size().expandedTo(minimumSize()));
    }
}

void NolvePluginEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(EditorPalette::background));
}

}  // namespace nolve::qt
