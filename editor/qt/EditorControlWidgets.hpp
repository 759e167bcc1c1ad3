#pragma once
// The Qt drawing and input layer of the editor's controls. Each widget shows one ControlSpec and
// acts through the model or its card; every rule it follows comes from editor/EditorControls.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "editor/EditorCards.hpp"
#include "editor/EditorControls.hpp"
#include "editor/NolvePluginModel.hpp"

namespace nolve::qt {

class PopupListWidget;

// What a card's own controls ask of their card: its tab and selected step, and the step edits.
class CardActions {
public:
    virtual ~CardActions() = default;
    virtual void selectTab(int index) = 0;
    virtual void selectStep(int index) = 0;
    virtual void toggleStepEnabled() = 0;
    virtual void setStepPitch(float x) = 0;
    virtual void setStepVelocity(float x) = 0;
    virtual void setStepGate(float x) = 0;
};

class ControlWidget : public QWidget {
public:
    ControlWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);

    const ControlSpec& spec() const noexcept { return spec_; }
    // Shows a new description of the same control; repaints only when it differs.
    void setSpec(const ControlSpec& spec);

protected:
    virtual void specChanged() {}
    // What a key does to the focused control (editor/EditorControls' keyCommand).
    virtual void command(KeyCommand) {}
    // An increment or decrement by 0.02 of the parameter's range (sliders and motion steps).
    void adjustAlongRange(KeyCommand command);
    // The box the focus ring is drawn around; by default the whole control.
    virtual QRectF focusRect() const;
    // Draws the accent ring while the control has the keyboard focus.
    void paintFocus(QPainter& painter) const;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    NolvePluginModel& model_;
    ControlSpec spec_;
};

class KnobWidget : public ControlWidget {
public:
    KnobWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);

    KnobControl& control() noexcept { return control_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Reads whether Shift is held at each change of a drag; by default the event's modifiers
    // (tests may replace it).
    using ShiftSource = std::function<bool(Qt::KeyboardModifiers)>;
    static void setShiftSource(ShiftSource source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void specChanged() override;
    void command(KeyCommand command) override;
    QRectF focusRect() const override;

private:
    bool shiftHeld(Qt::KeyboardModifiers modifiers) const;
    KnobControl control_;
    QPointF pressPoint_;
    bool pressed_ = false;
};

class SliderWidget : public ControlWidget {
public:
    SliderWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The slider's track in widget coordinates.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void command(KeyCommand command) override;

private:
    void writeAt(double x);
};

class ChoiceWidget : public ControlWidget {
public:
    ChoiceWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What choosing option i from the list does.
    void chooseOption(int index);
    // Opens the list of the options under the control, the current one marked (on `screen`, by
    // default the control's own).
    PopupListWidget* openList(std::optional<QRect> screen = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void command(KeyCommand command) override;
};

class SwitchWidget : public ControlWidget {
public:
    SwitchWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void specChanged() override;
    void command(KeyCommand command) override;
    QRectF focusRect() const override;
};

// The waveform blend preview and the envelope picture.
class PreviewWidget : public ControlWidget {
public:
    PreviewWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Tabs, step buttons, the step editor's toggle and sliders: controls that act through the card.
class CardControlWidget : public ControlWidget {
public:
    CardControlWidget(NolvePluginModel& model, ControlSpec spec, CardActions& card, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void press();
    // The step slider's write for the position x in widget coordinates.
    void slideTo(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void command(KeyCommand command) override;

private:
    QRectF sliderTrack() const;
    void writeStepSlider(float value);
    CardActions& card_;
};

class MotionStepWidget : public ControlWidget {
public:
    MotionStepWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override { return QSize(39, 82); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    MotionStepControl& control() noexcept { return control_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void specChanged() override;
    void command(KeyCommand command) override;

private:
    MotionStepControl control_;
    QPointF pressPoint_;
    bool pressed_ = false;
};

// Texts, symbols, dividers and spacers.
class StaticWidget : public ControlWidget {
public:
    StaticWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

ControlWidget* makeControlWidget(NolvePluginModel& model, const ControlSpec& spec, CardActions& card, QWidget* parent);

// The tip now showing a control's help text, or null. Tips are drawn in the editor's colours
// (the platform's own tooltip frames itself in its light text colour).
QWidget* shownEditorTip();

// Installs the accessibility interface of the knobs (label, value text, increase and decrease).
void installEditorAccessibility();

}  // namespace nolve::qt
