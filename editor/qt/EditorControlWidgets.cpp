/*
 * Draws the controls of a card and turns mouse, key and accessibility input into writes. Input
 * handlers do not redraw the new value themselves: the write goes to the model or to the card, and
 * the description that follows comes back through setSpec, which repaints when a compared field
 * differs. Keys are translated once in the base class and reach each control as a command, while
 * drags are either measured from the press point or mapped along a track. makeControlWidget
 * chooses the class from the kind, and the classes bound to a parameter dereference
 * spec_.parameter on the strength of that choice.
 */
#include "editor/qt/EditorControlWidgets.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "SynthCore/base/Numeric.hpp"
#include "editor/ValueFormatting.hpp"
#include "editor/qt/EditorStyle.hpp"
#include "editor/qt/PopupListWidget.hpp"

namespace nolve::qt {

namespace {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor white(double opacity) { return withOpacity(QColor(Qt::white), opacity); }
QColor black(double opacity) { return withOpacity(QColor(Qt::black), opacity); }

// Leaves its font and pen set on the painter, so whatever is drawn next has to set its own pen.
void drawText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, const QString& text,
              Qt::Alignment alignment) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, static_cast<int>(alignment | Qt::TextSingleLine), text);
}

// A text shrunk (down to `minimumScale` of its size) until it fits `width`.
QFont fittedFont(QFont font, const QString& text, double width, double minimumScale) {
    // Tries whole pixel sizes downward. At size 9 and scale 0.75 the lower limit is floor(6.75) =
    // 6, so 9, 8, 7 and 6 are tried. If even the last is too wide, that smallest font is returned
    // and the text still exceeds the width.
    const int size = font.pixelSize();
    for (int px = size; px >= static_cast<int>(std::floor(size * minimumScale)); --px) {
        font.setPixelSize(px);
        if (textWidth(font, text) <= width) break;
    }
    return font;
}

// One source shared by all knobs. While it is empty, the modifiers of the mouse event decide.
KnobWidget::ShiftSource& shiftSource() {
    static KnobWidget::ShiftSource source;
    return source;
}

// Switches the pen off and leaves it off, so outlines drawn afterwards need a new pen.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

// Multiplies channel by channel and keeps the alpha: white at 0.045 becomes mint at 0.045, and a
// channel that is zero in either colour stays zero.
QColor mintMultiplied(const QColor& color) {
    const QColor mint = toQColor(EditorPalette::mint);
    return QColor::fromRgbF(color.redF() * mint.redF(), color.greenF() * mint.greenF(), color.blueF() * mint.blueF(),
                            color.alphaF());
}

// A control's help text: raised, framed with the line colour, monospaced. It goes when the pointer
// leaves its control, on any press, key or wheel there, and after ten seconds.
class EditorTip : public QWidget {
public:
    // The tip is a child of its control, so it is deleted with it, yet the window flag makes it a
    // top-level window that can reach outside the editor. It shows without activating, which
    // leaves the keyboard focus where it was. The event filter lets it see the control's events
    // without the control knowing about it.
    explicit EditorTip(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), owner_(owner) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, toQColor(EditorPalette::raised));
        setPalette(colours);
        expiry_.setSingleShot(true);
        QObject::connect(&expiry_, &QTimer::timeout, this, [this] { hide(); });
        owner->installEventFilter(this);
    }

    void showAt(const QPoint& global, const QString& text) {
        text_ = text;
        const QFont font = editorFont(10, QFont::Normal);
        // The 16 pixels are the 8 on either side that paintEvent takes off again; both have to use
        // the same font and padding or the text is cut.
        const QSize size(static_cast<int>(std::ceil(textWidth(font, text))) + 16, 22);
        QPoint at = global + QPoint(2, 18);
        if (const QScreen* screen = QGuiApplication::screenAt(global)) {
            const QRect area = screen->availableGeometry();
            // The outer max wins if the tip is wider than the screen, so the beginning of the text
            // stays visible.
            at.setX(std::max(area.left(), std::min(at.x(), area.right() - size.width())));
            // Too low on the screen, the tip moves above the pointer. With the pointer at 1070 and
            // the area ending at 1079, 1088 + 22 passes the end, so the top becomes 1070 - 22 - 4
            // = 1044.
            if (at.y() + size.height() > area.bottom()) at.setY(global.y() - size.height() - 4);
        }
        setGeometry(QRect(at, size));
        show();
        update();
        // Starting a running timer restarts it, so a tip that is shown again gets its full ten
        // seconds.
        expiry_.start(10000);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor raised = toQColor(EditorPalette::raised);
        painter.fillRect(rect(), raised);
        painter.setPen(QPen(opaqueLine(raised), 1.0));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawText(painter, QRectF(rect()).adjusted(8.0, 0.0, -8.0, 0.0), editorFont(10, QFont::Normal),
                 toQColor(EditorPalette::text), text_, Qt::AlignLeft | Qt::AlignVCenter);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && isVisible()) {
            switch (event->type()) {
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
            case QEvent::Hide: hide(); break;
            default: break;
            }
        }
        // Nothing is swallowed: the press that hides the tip still reaches the control and can
        // begin a drag.
        return false;
    }

private:
    QWidget* owner_;
    QString text_;
    QTimer expiry_;
};

// The most recent tip, shared by all controls so that showing one can hide another. The guarded
// pointer turns null when the tip is deleted along with its control, for example when a card
// rebuilds its rows.
QPointer<EditorTip>& lastTip() {
    static QPointer<EditorTip> tip;
    return tip;
}

}  // namespace

QWidget* shownEditorTip() {
    EditorTip* tip = lastTip();
    return tip != nullptr && tip->isVisible() ? tip : nullptr;
}

// --- ControlWidget.

ControlWidget::ControlWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : QWidget(parent), model_(model), spec_(std::move(spec)) {
    // The controls do not paint every pixel of their area, so the parent has to be drawn beneath
    // them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(toQString(spec_.accessibilityLabel.empty() ? spec_.label : spec_.accessibilityLabel));
    // A kind that takes focus but not on a click is reached with Tab only, so using it with the
    // mouse leaves the focus elsewhere.
    if (takesFocus(spec_.kind)) setFocusPolicy(focusesOnClick(spec_.kind) ? Qt::StrongFocus : Qt::TabFocus);
}

QRectF ControlWidget::focusRect() const { return QRectF(rect()); }

// Called at the end of a control's painting, so the ring lies on top. The inset of 0.75 is half
// the pen width and keeps the stroke inside focusRect; save and restore leave the caller's painter
// as it was.
void ControlWidget::paintFocus(QPainter& painter) const {
    if (!hasFocus()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(toQColor(EditorPalette::accent), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(focusRect().adjusted(0.75, 0.75, -0.75, -0.75), 5.0, 5.0);
    painter.restore();
}

void ControlWidget::keyPressEvent(QKeyEvent* event) {
    ControlKey key = ControlKey::other;
    switch (event->key()) {
    case Qt::Key_Up: key = ControlKey::up; break;
    case Qt::Key_Down: key = ControlKey::down; break;
    case Qt::Key_Left: key = ControlKey::left; break;
    case Qt::Key_Right: key = ControlKey::right; break;
    case Qt::Key_Space: key = ControlKey::space; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = ControlKey::enter; break;
    default: break;
    }
    const KeyCommand what = keyCommand(spec_.kind, key);
    // A key that means nothing to this kind goes to the QWidget handler, which ignores it, so it
    // travels on to the parent. A key that does give a command stays accepted and stops here.
    if (what == KeyCommand::none) {
        QWidget::keyPressEvent(event);
        return;
    }
    command(what);
}

// Shared by the controls that step along a parameter's range. It starts from the model's mirrored
// value, not from the last spec, so repeated keys build on one another. Commands other than
// increment and decrement do nothing.
void ControlWidget::adjustAlongRange(KeyCommand command) {
    if (command != KeyCommand::increment && command != KeyCommand::decrement) return;
    const Parameter parameter = *spec_.parameter;
    model_.setValue(sliderAdjustedValue(parameter, model_.value(parameter), command == KeyCommand::increment),
                    parameter);
}

bool ControlWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || toolTip().isEmpty()) return QWidget::event(event);
    EditorTip* tip = findChild<EditorTip*>(QString(), Qt::FindDirectChildrenOnly);
    // Made on the first request and then kept as a child for later ones, so the control's event
    // filter is installed once.
    if (tip == nullptr) tip = new EditorTip(this);
    if (lastTip() != nullptr && lastTip() != tip) lastTip()->hide();
    lastTip() = tip;
    tip->showAt(static_cast<QHelpEvent*>(event)->globalPos(), toolTip());
    // Reporting the event as handled keeps Qt from showing its own tooltip as well.
    return true;
}

// The ring is painted only while the control has the focus, so both gaining and losing it need a
// repaint.
void ControlWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ControlWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Takes a new description for the same control. The comparison covers the fields that change while
// the rows keep their structure; a field left out of it, such as the label or the options, is
// stored but causes no repaint. A newly added field that affects the picture must therefore be
// compared here too.
void ControlWidget::setSpec(const ControlSpec& spec) {
    const bool differs =
        spec.value != spec_.value || spec.on != spec_.on || spec.selectedOption != spec_.selectedOption ||
        spec.waveFirst != spec_.waveFirst || spec.waveSecond != spec_.waveSecond || !(spec.blend == spec_.blend) ||
        !(spec.sustain == spec_.sustain) || !(spec.bar.height == spec_.bar.height) ||
        spec.bar.positive != spec_.bar.positive || !(spec.barHeight == spec_.barHeight) ||
        !(spec.sliderValue == spec_.sliderValue) || spec.accessibilityLabel != spec_.accessibilityLabel;
    // Stored even when nothing compared differs, so that input handlers work with the latest
    // description. The hook below runs after this and reads the new spec_.
    spec_ = spec;
    if (!differs) return;
    setAccessibleName(toQString(spec_.accessibilityLabel.empty() ? spec_.label : spec_.accessibilityLabel));
    specChanged();
    update();
}

// --- KnobWidget.

KnobWidget::KnobWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent), control_(model, *spec_.parameter) {
    // By now the constructor's argument has been moved into the base, which is why control_ is
    // built from spec_ and not from spec.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(toQString(spec_.label) +
               QStringLiteral(": drag to adjust, Shift for fine control, double-click to reset"));
    // The base constructor does not call this hook, so the first accessible description is set
    // here.
    specChanged();
}

void KnobWidget::setShiftSource(ShiftSource source) { shiftSource() = std::move(source); }

bool KnobWidget::shiftHeld(Qt::KeyboardModifiers modifiers) const {
    if (shiftSource()) return shiftSource()(modifiers);
    return modifiers.testFlag(Qt::ShiftModifier);
}

void KnobWidget::specChanged() { setAccessibleDescription(toQString(spec_.value)); }

// The stack is dial, gap 4, label 11, gap 4, value 12. A dial of 40 gives 56 by 71. paintEvent
// places the label at size + 4 and the value at size + 19, so a change here has to be made there
// as well.
QSize KnobWidget::sizeHint() const {
    const int width = static_cast<int>(std::ceil(spec_.size + 16.0));
    return QSize(width, static_cast<int>(std::ceil(spec_.size)) + 4 + 11 + 4 + 12);
}

void KnobWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double size = spec_.size;
    // Centres the stack in a taller widget on a whole pixel: 90 high with a stack of 71 gives
    // floor(9.5) = 9. In a shorter widget the offset is held at 0, so the dial stays visible and
    // the bottom is lost.
    const double top = std::floor((height() - sizeHint().height()) / 2.0);
    painter.translate(0.0, std::max(0.0, top));
    const QRectF dial((width() - size) / 2.0, 0.0, size, size);
    const QColor tint = toQColor(spec_.tint);
    const double position = control_.normalizedPosition();
    const DialGeometry geometry = dialGeometry(position);

    // Arcs run clockwise from the lower left; Qt counts angles counter-clockwise from 3 o'clock.
    const QRectF ring = dial.adjusted(1.0, 1.0, -1.0, -1.0);
    // drawArc takes sixteenths of a degree, and the minus signs turn its direction clockwise. A
    // fraction of 0.75 of a turn becomes -0.75 * 360 * 16 = -4320. Track and value arc share this
    // start, so the second covers the first exactly.
    const int start = static_cast<int>(std::lround(-dialRotationDegrees * 16.0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.09), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, static_cast<int>(std::lround(-dialTrackFraction * 360.0 * 16.0)));
    painter.setPen(QPen(tint, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, static_cast<int>(std::lround(-geometry.arcEnd * 360.0 * 16.0)));

    const QRectF disc = dial.adjusted(5.0, 5.0, -5.0, -5.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(EditorPalette::raised));
    painter.drawEllipse(disc);
    painter.setPen(QPen(white(0.08), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);

    // A position that is not a number gives no usable angle; the dial is then drawn without a
    // pointer.
    if (std::isfinite(geometry.pointerDegrees)) {
        painter.save();
        painter.translate(dial.center());
        painter.rotate(geometry.pointerDegrees);
        // After the move to the dial's centre and the rotation, up is the direction of the
        // pointer. For a dial of 40 the bar is 6 long and runs from 13 to 7 pixels away from the
        // centre.
        const double height = 0.15 * size;
        fillRounded(painter, QRectF(-1.0, -0.25 * size - height / 2.0, 2.0, height), 1.0,
                    toQColor(EditorPalette::text));
        painter.restore();
    }

    const QString label = toQString(spec_.label).toUpper();
    const QRectF labelBox(0.0, size + 4.0, width(), 11.0);
    drawText(painter, labelBox, editorFont(8, QFont::Medium, FontDesign::monospaced, 0.5),
             toQColor(EditorPalette::muted), label, Qt::AlignHCenter | Qt::AlignVCenter);
    const QString value = toQString(spec_.value);
    const QFont valueFont = fittedFont(editorFont(9, QFont::Medium), value, width(), 0.75);
    drawText(painter, QRectF(0.0, size + 19.0, width(), 12.0), valueFont, tint, value,
             Qt::AlignHCenter | Qt::AlignVCenter);
    // focusRect already includes the vertical offset, so with the translation still in place the
    // ring would be moved down twice.
    painter.resetTransform();
    paintFocus(painter);
}

// Starts the drag with a distance of zero, before the pointer has moved. Later moves report the
// whole distance from this press point, not the distance since the last event.
void KnobWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressPoint_ = event->position();
    control_.dragChanged(0.0, 0.0, shiftHeld(event->modifiers()));
}

void KnobWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF delta = event->position() - pressPoint_;
    control_.dragChanged(delta.x(), delta.y(), shiftHeld(event->modifiers()));
}

void KnobWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Ends only a drag that a left press began here, so each dragEnded has its start.
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    control_.dragEnded();
}

// Qt delivers a double-click in place of the second press, so pressed_ stays false: the moves and
// the release that follow neither drag the knob nor end a drag, and the default value stays.
void KnobWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    control_.resetToDefault();
}

void KnobWidget::command(KeyCommand command) {
    if (command == KeyCommand::increment || command == KeyCommand::decrement) {
        control_.adjust(command == KeyCommand::increment);
    }
}

// The knob's own stack (dial, label, value), as wide as its minimum.
QRectF KnobWidget::focusRect() const {
    // Repeats the vertical offset of paintEvent, so the ring surrounds the stack and not the spare
    // room of a wider or taller widget. The intersection keeps it inside a widget smaller than the
    // stack.
    const QSize stack = sizeHint();
    const double top = std::max(0.0, std::floor((height() - stack.height()) / 2.0));
    return QRectF((width() - stack.width()) / 2.0, top, stack.width(), stack.height()).intersected(QRectF(rect()));
}

// --- SliderWidget.

SliderWidget::SliderWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SliderWidget::sizeHint() const { return QSize(200, 18); }
// Label 48, gap 7, track 40, gap 7 and value 55, together 157 pixels.
QSize SliderWidget::minimumSizeHint() const { return QSize(48 + 7 + 40 + 7 + 55, 18); }

// 55 is the label with its gap, 62 the value with its gap, so a slider 200 wide has a track from
// 55 to 138. The lower limit of 10 equals the thumb's diameter.
QRectF SliderWidget::trackRect() const { return QRectF(55.0, 0.0, std::max(10.0, width() - 55.0 - 62.0), height()); }

void SliderWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor tint = toQColor(spec_.tint);
    drawText(painter, QRectF(0.0, 0.0, 48.0, height()), editorFont(8, QFont::Medium, FontDesign::monospaced, 0.5),
             toQColor(EditorPalette::muted), toQString(spec_.label).toUpper(), Qt::AlignLeft | Qt::AlignVCenter);

    const Parameter parameter = *spec_.parameter;
    const ParameterRange range = parameter.range();
    // Read from the model's mirror, while the text at the right comes from the spec. The division
    // needs a range whose bounds differ.
    const double fraction =
        clampLow((static_cast<double>(model_.value(parameter)) - range.lower) / (range.upper - range.lower), 0.0, 1.0);
    const QRectF track = trackRect();
    const double y = track.center().y();
    const double thumb = 10.0;
    // The thumb's centre travels half a thumb inside each end, so the thumb never sticks out of
    // the track. For a track from 55 to 138 it moves from 60 over 73 pixels, and the middle value
    // puts it at 96.5.
    const double left = track.left() + thumb / 2.0;
    const double span = track.width() - thumb;
    fillRounded(painter, QRectF(left, y - 1.5, span, 3.0), 1.5, white(0.12));
    fillRounded(painter, QRectF(left, y - 1.5, span * fraction, 3.0), 1.5, tint);
    painter.setPen(QPen(black(0.3), 0.5));
    painter.setBrush(QColor(226, 228, 226));
    painter.drawEllipse(QPointF(left + span * fraction, y), thumb / 2.0, thumb / 2.0);

    const QString value = toQString(spec_.value);
    drawText(painter, QRectF(width() - 55.0, 0.0, 55.0, height()),
             fittedFont(editorFont(9, QFont::Normal), value, 55.0, 0.7), tint, value,
             Qt::AlignRight | Qt::AlignVCenter);
    paintFocus(painter);
}

void SliderWidget::command(KeyCommand command) { adjustAlongRange(command); }

// The inverse of the painting, with the same thumb size: on a track from 55 to 138, x = 96.5 gives
// (96.5 - 55 - 5) / 73 = 0.5. Positions beyond the ends are clamped, so a drag may leave the
// widget.
void SliderWidget::writeAt(double x) {
    const QRectF track = trackRect();
    const double thumb = 10.0;
    const double fraction = clampLow((x - track.left() - thumb / 2.0) / (track.width() - thumb), 0.0, 1.0);
    const Parameter parameter = *spec_.parameter;
    const ParameterRange range = parameter.range();
    model_.setValue(static_cast<float>(range.lower + (range.upper - range.lower) * fraction), parameter);
}

// The value follows the press at once, so a click on the track makes the thumb jump there.
void SliderWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) writeAt(event->position().x());
}

void SliderWidget::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no single button of its own, so the set of held buttons is asked
    // instead.
    if (event->buttons().testFlag(Qt::LeftButton)) writeAt(event->position().x());
}

// --- ChoiceWidget.

ChoiceWidget::ChoiceWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent) {
    setAccessibleName(toQString(spec_.label.empty() ? std::string(spec_.parameter->name()) : spec_.label));
    setCursor(Qt::PointingHandCursor);
}

// Measures all options, not just the current one, so the width does not change with the selection.
// Painting reserves 28 of the added 30 pixels: 8 before the text and 20 for the arrows and their
// gap.
QSize ChoiceWidget::sizeHint() const {
    const QFont font = editorFont(10, QFont::Normal);
    double widest = 0.0;
    for (const std::string& option : spec_.options) widest = std::max(widest, textWidth(font, toQString(option)));
    return QSize(static_cast<int>(std::ceil(widest)) + 30, 20);
}

// May be squeezed to 64 pixels or less; painting then shrinks the text, down to 7 pixels at the
// scale of 0.7.
QSize ChoiceWidget::minimumSizeHint() const { return QSize(std::min(sizeHint().width(), 64), 20); }

void ChoiceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(white(0.08), 1.0));
    painter.setBrush(toQColor(EditorPalette::raised));
    painter.drawRoundedRect(box, 5.0, 5.0);
    const QString text = toQString(spec_.value);
    const QRectF textBox(8.0, 0.0, width() - 28.0, height());
    drawText(painter, textBox, fittedFont(editorFont(10, QFont::Normal), text, textBox.width(), 0.7),
             toQColor(EditorPalette::text), text, Qt::AlignLeft | Qt::AlignVCenter);
    drawSymbol(painter, Symbol::chevronUpDown, QRectF(width() - 18.0, 4.0, 12.0, 12.0), toQColor(EditorPalette::muted));
    paintFocus(painter);
}

// The row number is itself the parameter's value, so the options have to be listed in the order of
// the values, starting at 0.
void ChoiceWidget::chooseOption(int index) { model_.setIntValue(*spec_.parameter, index); }

PopupListWidget* ChoiceWidget::openList(std::optional<QRect> screen) {
    std::vector<QString> items;
    for (const std::string& option : spec_.options) items.push_back(toQString(option));
    auto* list = new PopupListWidget(std::move(items), spec_.selectedOption, editorFont(10, QFont::Normal), this);
    list->chosen = [this](std::int64_t row) { chooseOption(static_cast<int>(row)); };
    // The list is placed in screen coordinates, hence the mapping of the control's own rectangle.
    list->open(QRect(mapToGlobal(QPoint(0, 0)), size()), screen);
    return list;
}

void ChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the control opens nothing, so a press can be taken back by sliding off.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    openList();
}

void ChoiceWidget::command(KeyCommand command) {
    if (command == KeyCommand::open) openList();
}

// --- SwitchWidget.

SwitchWidget::SwitchWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent) {
    setCursor(Qt::PointingHandCursor);
    specChanged();
}

// The state is otherwise shown only by the symbol, so it is given to assistive tools as text. Runs
// from the constructor and again when a compared field of the spec changes.
void SwitchWidget::specChanged() { setAccessibleDescription(spec_.on ? QStringLiteral("On") : QStringLiteral("Off")); }

namespace {
// Room around the switch's symbol and title for its focus ring.
constexpr double switchInset = 3.0;
}  // namespace

// Symbol 13, gap 5, the title with one spare pixel, and the inset on both sides: a title 40 wide
// gives 65. The 13 + 5 is the 18 at which paintEvent starts the title.
QSize SwitchWidget::sizeHint() const {
    const double text = textWidth(editorFont(9, QFont::Medium), toQString(spec_.label));
    return QSize(13 + 5 + static_cast<int>(std::ceil(text)) + 1 + 2 * static_cast<int>(switchInset), 20);
}

// The ring goes round the symbol and title only, even if the layout makes the widget wider.
QRectF SwitchWidget::focusRect() const { return QRectF(0.0, 0.0, sizeHint().width(), height()); }

void SwitchWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool on = switchIsOn(model_.value(*spec_.parameter));
    const double y = (height() - 13.0) / 2.0;
    drawSymbol(painter, on ? Symbol::checkmarkCircleFill : Symbol::circle, QRectF(switchInset, y, 13.0, 13.0),
               toQColor(on ? EditorPalette::mint : EditorPalette::muted));
    drawText(painter, QRectF(switchInset + 18.0, 0.0, width() - 18.0 - switchInset, height()),
             editorFont(9, QFont::Medium), toQColor(EditorPalette::text), toQString(spec_.label),
             Qt::AlignLeft | Qt::AlignVCenter);
    paintFocus(painter);
}

void SwitchWidget::command(KeyCommand command) {
    if (command == KeyCommand::press) toggle();
}

// Starts from the mirrored value at the moment of the click, the same value the painting uses, so
// the result is the opposite of the state held by the model.
void SwitchWidget::toggle() {
    const Parameter parameter = *spec_.parameter;
    model_.setValue(switchToggledValue(model_.value(parameter)), parameter);
}

void SwitchWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

// --- PreviewWidget.

PreviewWidget::PreviewWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (spec_.kind == ControlKind::wave) setAccessibleName(QStringLiteral("Waveform blend preview"));
}

// The 68 of the envelope picture is its box of 56 with the padding of 6 above and below.
QSize PreviewWidget::sizeHint() const { return QSize(200, spec_.kind == ControlKind::wave ? 57 : 68); }
QSize PreviewWidget::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (spec_.kind == ControlKind::wave) {
        const double w = width();
        const double h = height();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5.0, 5.0);
        // Clips backdrop, grid and curve alike to the rounded shape, since fillRect alone would
        // give square corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), black(0.23));
        QColor grid = white(0.045);
        QColor curve = toQColor(EditorPalette::accent);
        if (spec_.tintedMint) {
            grid = mintMultiplied(grid);
            curve = mintMultiplied(curve);
        }
        painter.setPen(QPen(grid, 0.5));
        // The grid positions are fractions of the height, so a line at 0.5 is drawn in the middle
        // whatever the size.
        for (const double line : waveGridLines) painter.drawLine(QPointF(0.0, line * h), QPointF(w, line * h));
        QPainterPath path;
        const auto points = wavePreviewPoints(spec_.waveFirst, spec_.waveSecond, spec_.blend, w, h);
        // Needs at least one point; the path is then joined from the second point on.
        path.moveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
        painter.setPen(QPen(curve, 1.7, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.drawPath(path);
        if (!spec_.label.empty()) {
            drawText(painter, QRectF(rect()).adjusted(5.0, 5.0, -5.0, -5.0), editorFont(8, QFont::Normal),
                     toQColor(EditorPalette::muted), toQString(spec_.label), Qt::AlignLeft | Qt::AlignBottom);
        }
        return;
    }
    // The envelope picture: the path in a 56-high box, padded 6, with the black backdrop and the
    // clip around the padded 68, so a plateau on either edge of the box is drawn whole.
    const QRectF box = QRectF(rect()).adjusted(6.0, 6.0, -6.0, -6.0);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 5.0, 5.0);
    painter.setClipPath(clip);
    painter.fillRect(rect(), black(0.22));
    const auto points = envelopeShapePoints(spec_.sustain, box.width(), box.height());
    QPainterPath path;
    // The points are relative to the padded box, so its corner is added to each.
    path.moveTo(box.left() + points[0].x, box.top() + points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(box.left() + points[i].x, box.top() + points[i].y);
    painter.setPen(QPen(toQColor(EditorPalette::mint), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
}

// --- CardControlWidget.

CardControlWidget::CardControlWidget(NolvePluginModel& model, ControlSpec spec, CardActions& card, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent), card_(card) {
    setCursor(Qt::PointingHandCursor);
    if (spec_.kind == ControlKind::stepSlider) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CardControlWidget::sizeHint() const {
    switch (spec_.kind) {
    case ControlKind::tab: {
        const double text = textWidth(editorFont(9, QFont::DemiBold), toQString(spec_.label));
        // Tests for a label that begins with LFO. Such tabs get 6 pixels on each side of the text,
        // other tabs 8.
        const bool lfoTab = spec_.label.rfind("LFO", 0) == 0;
        return QSize(static_cast<int>(std::ceil(text)) + (lfoTab ? 12 : 16), 12 + 12);
    }
    case ControlKind::stepButton: return QSize(50, 68);
    case ControlKind::stepToggle: {
        const double text = textWidth(editorFont(10, QFont::Normal, FontDesign::system), QStringLiteral("Enabled"));
        // Symbol 14, gap 5, the text and one spare pixel; paintEvent starts the text at the same
        // 14 + 5 = 19.
        return QSize(14 + 5 + static_cast<int>(std::ceil(text)) + 1, 18);
    }
    case ControlKind::stepSlider: {
        const double text = textWidth(editorFont(8, QFont::Normal), toQString(spec_.label));
        return QSize(static_cast<int>(std::ceil(text)) + 5 + 100, 18);
    }
    default: return QSize(20, 20);
    }
}

// Only the step slider may shrink, its track from 100 down to 65 pixels; the other kinds ask for
// their full size.
QSize CardControlWidget::minimumSizeHint() const {
    if (spec_.kind != ControlKind::stepSlider) return sizeHint();
    const double text = textWidth(editorFont(8, QFont::Normal), toQString(spec_.label));
    return QSize(static_cast<int>(std::ceil(text)) + 5 + 65, 18);
}

// The track starts 5 pixels after the label, so its place depends on the label's width: 30.4 is
// rounded up to 31 and the track begins at 36. Painting and slideTo both use this rectangle, which
// keeps the thumb under the pointer.
QRectF CardControlWidget::sliderTrack() const {
    const double text = textWidth(editorFont(8, QFont::Normal), toQString(spec_.label));
    const double left = std::ceil(text) + 5.0;
    return QRectF(left, 0.0, std::max(10.0, width() - left), height());
}

void CardControlWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor accent = toQColor(EditorPalette::accent);
    const QColor mint = toQColor(EditorPalette::mint);
    const QColor muted = toQColor(EditorPalette::muted);
    switch (spec_.kind) {
    case ControlKind::tab: {
        fillRounded(painter, QRectF(rect()), 5.0, spec_.on ? mint : toQColor(EditorPalette::raised));
        drawText(painter, QRectF(rect()), editorFont(9, QFont::DemiBold),
                 spec_.on ? toQColor(EditorPalette::background) : muted, toQString(spec_.label), Qt::AlignCenter);
        break;
    }
    case ControlKind::stepButton: {
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(spec_.on ? toQColor(EditorPalette::raised) : black(0.22));
        painter.setPen(QPen(spec_.on ? accent : toQColor(EditorPalette::line), 1.0));
        painter.drawRoundedRect(box, 6.0, 6.0);
        const QRectF inner = QRectF(rect()).adjusted(7.0, 7.0, -7.0, -7.0);
        drawText(painter, QRectF(inner.left(), inner.top(), inner.width(), 10.0), editorFont(8, QFont::Normal), muted,
                 toQString(spec_.label), Qt::AlignLeft | Qt::AlignVCenter);
        // For a step button the bar's positive flag carries whether the step is enabled; its
        // height comes from barHeight.
        const bool enabled = spec_.bar.positive;
        const double bar = spec_.barHeight;
        // The bar grows up from the inner bottom edge and the value rides above it. In a button 68
        // high the inner area ends at 61, so a bar of 20 starts at 41 and the text takes 23 to 36.
        const QRectF barBox(inner.left(), inner.bottom() - bar, inner.width(), bar);
        // Half the smaller side is the largest radius that fits, so a bar lower than it is wide
        // gets fully rounded ends.
        fillRounded(painter, barBox, std::min(bar, inner.width()) / 2.0, enabled ? mint : muted);
        drawText(painter, QRectF(inner.left(), barBox.top() - 5.0 - 13.0, inner.width(), 13.0),
                 editorFont(10, QFont::Medium), enabled ? mint : muted, toQString(spec_.value),
                 Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case ControlKind::stepToggle: {
        drawSymbol(painter, spec_.on ? Symbol::checkmarkSquareFill : Symbol::square, QRectF(0.0, 2.0, 14.0, 14.0),
                   accent);
        drawText(painter, QRectF(19.0, 0.0, width() - 19.0, height()),
                 editorFont(10, QFont::Normal, FontDesign::system), toQColor(EditorPalette::text),
                 QStringLiteral("Enabled"), Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case ControlKind::stepSlider: {
        const QRectF track = sliderTrack();
        drawText(painter, QRectF(0.0, 0.0, track.left(), height()), editorFont(8, QFont::Normal), muted,
                 toQString(spec_.label), Qt::AlignLeft | Qt::AlignVCenter);
        // The bounds come from the description, not from a parameter, and must differ, as the next
        // line divides by the span.
        const double span = spec_.upper - spec_.lower;
        const double fraction = clampLow((static_cast<double>(spec_.sliderValue) - spec_.lower) / span, 0.0, 1.0);
        const double thumb = 10.0;
        const double left = track.left() + thumb / 2.0;
        const double length = track.width() - thumb;
        const double y = track.center().y();
        fillRounded(painter, QRectF(left, y - 1.5, length, 3.0), 1.5, white(0.12));
        fillRounded(painter, QRectF(left, y - 1.5, length * fraction, 3.0), 1.5, accent);
        painter.setPen(QPen(black(0.3), 0.5));
        painter.setBrush(QColor(226, 228, 226));
        painter.drawEllipse(QPointF(left + length * fraction, y), thumb / 2.0, thumb / 2.0);
        break;
    }
    default: break;
    }
    // The common ring would lie right on the button's outline, so this kind draws a smaller one
    // further in.
    if (spec_.kind == ControlKind::stepButton && hasFocus()) {
        // Inside the button's own outline, which already marks the selected step in the accent colour.
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(3.0, 3.0, -3.0, -3.0), 4.0, 4.0);
    } else {
        paintFocus(painter);
    }
}

void CardControlWidget::command(KeyCommand command) {
    if (command == KeyCommand::press) {
        press();
        return;
    }
    if (spec_.kind != ControlKind::stepSlider) return;
    // Anything but an increment counts as down. This holds as long as a step slider is given no
    // commands besides press, increment and decrement.
    const bool up = command == KeyCommand::increment;
    writeStepSlider(stepSliderAdjustedValue(spec_.sliderValue, spec_.lower, spec_.upper, spec_.label == "PITCH", up));
}

// The label chooses the field to write, and any label other than the first two means the gate.
// Changing one of these texts in the card's description therefore has to be matched here and in
// command.
void CardControlWidget::writeStepSlider(float value) {
    if (spec_.label == "PITCH") {
        card_.setStepPitch(value);
    } else if (spec_.label == "VELOCITY") {
        card_.setStepVelocity(value);
    } else {
        card_.setStepGate(value);
    }
}

// Choosing a tab or step can make the card rebuild its rows and mark this very widget for
// deletion. The callers do nothing more with the widget after this returns, and that has to stay
// so.
void CardControlWidget::press() {
    switch (spec_.kind) {
    case ControlKind::tab: card_.selectTab(spec_.index); break;
    case ControlKind::stepButton: card_.selectStep(spec_.index); break;
    case ControlKind::stepToggle: card_.toggleStepEnabled(); break;
    default: break;
    }
}

// The inverse of the painted thumb position. With a track starting at 36 and 110 wide and bounds
// of 0 and 1, x = 91 gives (91 - 36 - 5) / 100 = 0.5. The ends are clamped.
void CardControlWidget::slideTo(double x) {
    const QRectF track = sliderTrack();
    const double thumb = 10.0;
    const double fraction = clampLow((x - track.left() - thumb / 2.0) / (track.width() - thumb), 0.0, 1.0);
    writeStepSlider(static_cast<float>(spec_.lower + (spec_.upper - spec_.lower) * fraction));
}

void CardControlWidget::mousePressEvent(QMouseEvent* event) {
    // Step sliders act on press and drag, the other kinds on a release inside the control, so one
    // click never does both.
    if (event->button() == Qt::LeftButton && spec_.kind == ControlKind::stepSlider) slideTo(event->position().x());
}

void CardControlWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton) && spec_.kind == ControlKind::stepSlider) {
        slideTo(event->position().x());
    }
}

void CardControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || spec_.kind == ControlKind::stepSlider) return;
    if (rect().contains(event->position().toPoint())) press();
}

// --- MotionStepWidget.

MotionStepWidget::MotionStepWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent), control_(model, *spec_.parameter) {
    // As in the knob, the base constructor does not run this hook, so the first description is set
    // here.
    specChanged();
}

void MotionStepWidget::specChanged() { setAccessibleDescription(toQString(spec_.value)); }

void MotionStepWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    fillRounded(painter, QRectF(rect()), 5.0, black(0.18));
    // The 35 x 59 bar area and the step number below it, centred with a spacing of 5.
    const double areaTop = (height() - (59.0 + 5.0 + 10.0)) / 2.0;
    const QRectF area((width() - 35.0) / 2.0, areaTop, 35.0, 59.0);
    const double bar = spec_.bar.height;
    // A positive bar stands on the bottom of the area, any other hangs from its top. With a height
    // of 20 in the 59 available, the first covers 39 to 59 and the second 0 to 20.
    const double top = spec_.bar.positive ? area.bottom() - bar : area.top();
    // A height that is not a finite number draws no bar; the step number and the backdrop still
    // appear.
    if (std::isfinite(bar)) {
        fillRounded(painter, QRectF(area.center().x() - 6.5, top, 13.0, bar), std::min(6.5, bar / 2.0),
                    toQColor(spec_.bar.positive ? EditorPalette::mint : EditorPalette::accent));
    }
    drawText(painter, QRectF(0.0, area.bottom() + 5.0, width(), 10.0), editorFont(8, QFont::Normal),
             toQColor(EditorPalette::muted), toQString(spec_.label), Qt::AlignHCenter | Qt::AlignVCenter);
    paintFocus(painter);
}

void MotionStepWidget::command(KeyCommand command) { adjustAlongRange(command); }

void MotionStepWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressPoint_ = event->position();
    // Begins the drag at distance zero; only the vertical distance counts for this control.
    control_.dragChanged(0.0);
}

void MotionStepWidget::mouseMoveEvent(QMouseEvent* event) {
    // The distance is measured from the press point, and y grows downward, so dragging up passes a
    // negative number.
    if (pressed_) control_.dragChanged(event->position().y() - pressPoint_.y());
}

void MotionStepWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    control_.dragEnded();
}

// --- StaticWidget.

StaticWidget::StaticWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent)
    : ControlWidget(model, std::move(spec), parent) {
    if (spec_.kind == ControlKind::divider) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (spec_.kind == ControlKind::text || spec_.kind == ControlKind::symbol) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// For a text, a size above zero marks a heading, which is as wide as its words. Other texts get a
// fixed 22 pixels whatever they say. The fonts must match those in paintEvent. A spacer asks for
// nothing and gets its width from the stretch the card gives it.
QSize StaticWidget::sizeHint() const {
    switch (spec_.kind) {
    case ControlKind::divider: return QSize(10, 1);
    case ControlKind::symbol: return QSize(14, 14);
    case ControlKind::text: {
        const bool heading = spec_.size > 0.0;
        const QFont font = heading ? editorFont(9, QFont::DemiBold) : editorFont(10, QFont::Normal);
        const int width = static_cast<int>(std::ceil(textWidth(font, toQString(spec_.label))));
        return QSize(heading ? width + 1 : 22, 14);
    }
    default: return QSize(0, 0);
    }
}

void StaticWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    switch (spec_.kind) {
    case ControlKind::divider: painter.fillRect(QRect(0, 0, width(), 1), toQColor(EditorPalette::line)); break;
    case ControlKind::symbol:
        drawSymbol(painter, Symbol::arrowRight, QRectF(rect()), toQColor(EditorPalette::mint));
        break;
    case ControlKind::text: {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool heading = spec_.size > 0.0;
        drawText(painter, QRectF(rect()), heading ? editorFont(9, QFont::DemiBold) : editorFont(10, QFont::Normal),
                 toQColor(heading ? EditorPalette::accent : EditorPalette::muted), toQString(spec_.label),
                 Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    default: break;
    }
}

// The new widget belongs to its parent, and the caller only keeps a pointer. Knob, slider, choice,
// toggle and motion step need a spec with a parameter. The card is handed only to the kinds that
// call back into it, and it has to outlive them.
ControlWidget* makeControlWidget(NolvePluginModel& model, const ControlSpec& spec, CardActions& card, QWidget* parent) {
    switch (spec.kind) {
    case ControlKind::knob: return new KnobWidget(model, spec, parent);
    case ControlKind::slider: return new SliderWidget(model, spec, parent);
    case ControlKind::choice: return new ChoiceWidget(model, spec, parent);
    case ControlKind::toggle: return new SwitchWidget(model, spec, parent);
    case ControlKind::wave:
    case ControlKind::envelopeShape: return new PreviewWidget(model, spec, parent);
    case ControlKind::tab:
    case ControlKind::stepButton:
    case ControlKind::stepToggle:
    case ControlKind::stepSlider: return new CardControlWidget(model, spec, card, parent);
    case ControlKind::motionStep: return new MotionStepWidget(model, spec, parent);
    case ControlKind::text:
    case ControlKind::symbol:
    case ControlKind::divider:
    case ControlKind::spacer: return new StaticWidget(model, spec, parent);
    }
    // Reached only by a value that matches none of the cases. The switch has no default, so a
    // compiler can warn when a new kind is added without a case.
    return new StaticWidget(model, spec, parent);
}

// --- Accessibility.

namespace {

// One interface for every control: its label and shown value text. Knobs are adjustable. The
// interface may be made while the control is still being built, so the kind is looked at on use.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(ControlWidget* control) : QAccessibleWidget(control, QAccessible::Client) {}

    // Only knobs announce themselves as dials; the other controls keep the role given in the
    // constructor.
    QAccessible::Role role() const override {
        return knob() != nullptr ? QAccessible::Dial : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        const ControlSpec& spec = static_cast<ControlWidget*>(widget())->spec();
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        // The accessible description comes first because specChanged keeps it current for knobs,
        // switches and motion steps. A control that sets none falls back to the value text of its
        // spec.
        if (t == QAccessible::Value)
            return widget()->accessibleDescription().isEmpty() ? toQString(spec.value)
                                                               : widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        if (knob() == nullptr) return QAccessibleWidget::actionNames();
        return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    }

    void doAction(const QString& name) override {
        KnobWidget* k = knob();
        if (k == nullptr) return QAccessibleWidget::doAction(name);
        // Goes through the same adjust call as the keyboard, so both move the knob by the same
        // step.
        if (name == QAccessibleActionInterface::increaseAction()) k->control().adjust(true);
        if (name == QAccessibleActionInterface::decreaseAction()) k->control().adjust(false);
    }

private:
    // Asked anew on each call. While the ControlWidget constructor is still running the object is
    // not yet a KnobWidget, so the cast gives null then and finds the knob later; a result stored
    // at creation would stay null.
    KnobWidget* knob() const { return dynamic_cast<KnobWidget*>(widget()); }
};

// Answers for any object derived from ControlWidget, whatever class name it is asked about. Null
// for everything else leaves those objects to Qt's other factories.
QAccessibleInterface* editorAccessibleFactory(const QString&, QObject* object) {
    if (auto* control = dynamic_cast<ControlWidget*>(object)) return new ControlAccessible(control);
    return nullptr;
}

}  // namespace

// The factory applies to the whole process. The flag makes repeated calls harmless, so each editor
// that opens may call this.
void installEditorAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(editorAccessibleFactory);
}

}  // namespace nolve::qt
