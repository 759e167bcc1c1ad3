#pragma once
// The Qt drawing and input layer of the editor's controls. Each widget shows one ControlSpec and
// acts through the model or its card; every rule it follows comes from editor/EditorControls.

#include <QWidget>
#include <functional>
#include <memory>

#include "editor/EditorCards.hpp"
#include "editor/EditorControls.hpp"
#include "editor/NolvePluginModel.hpp"

class QMenu;

namespace nolve::qt {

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
    void keyPressEvent(QKeyEvent* event) override;
    void specChanged() override;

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

private:
    void writeAt(double x);
};

class ChoiceWidget : public ControlWidget {
public:
    ChoiceWidget(NolvePluginModel& model, ControlSpec spec, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What choosing option i from the menu does.
    void chooseOption(int index);
    // The pop-up menu of the options, the current one checked (built on each call).
    std::unique_ptr<QMenu> makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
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

private:
    QRectF sliderTrack() const;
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

// Installs the accessibility interface of the knobs (label, value text, increase and decrease).
void installEditorAccessibility();

}  // namespace nolve::qt
