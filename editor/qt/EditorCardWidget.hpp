#pragma once
// One card of the editor: its frame and header, and the rows of controls its description gives.
// The card keeps its own choices (tab, selected step) and re-describes itself whenever the model
// publishes.

#include <QWidget>
#include <vector>

#include "editor/EditorCards.hpp"
#include "editor/NolvePluginModel.hpp"
#include "editor/qt/EditorControlWidgets.hpp"

namespace nolve::qt {

class EditorCardWidget : public QWidget, public CardActions {
public:
    EditorCardWidget(NolvePluginModel& model, CardPlacement placement, QWidget* parent);
    ~EditorCardWidget() override;

    const CardSpec& spec() const noexcept { return spec_; }
    const CardState& state() const noexcept { return state_; }
    // The control widgets in row order.
    const std::vector<ControlWidget*>& controls() const noexcept { return controls_; }
    // How often the rows were built (once at creation, again whenever the rows change).
    int buildCount() const noexcept { return builds_; }

    void selectTab(int index) override;
    void selectStep(int index) override;
    void toggleStepEnabled() override;
    void setStepPitch(float x) override;
    void setStepVelocity(float x) override;
    void setStepGate(float x) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redescribe();
    void buildRows();
    SequenceStep currentStep() const;

    NolvePluginModel& model_;
    CardState state_;
    CardSpec spec_;
    std::vector<ControlWidget*> controls_;
    QWidget* body_ = nullptr;
    int subscription_ = 0;
    int builds_ = 0;
};

}  // namespace nolve::qt
