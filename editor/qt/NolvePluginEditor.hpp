#pragma once
// The editor window: header with the preset browser and master level, the scrolling section
// content with its picker and cards, the footer, and the 0.12 s refresh of the model.

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "editor/EditorDescription.hpp"
#include "editor/EditorLayout.hpp"
#include "editor/NolvePluginModel.hpp"

class QScrollArea;
class QVBoxLayout;

namespace nolve::qt {

class EditorCardWidget;
class KnobWidget;
class TextItem;
class AdaptiveGrid;
class PopupListWidget;

class NolvePluginEditor : public QWidget {
public:
    static constexpr int refreshIntervalMs = 120;

    NolvePluginEditor(NolvePluginModel& model, EditorSection section, QWidget* parent = nullptr);
    ~NolvePluginEditor() override;

    NolvePluginModel& model() noexcept { return model_; }
    EditorSection section() const noexcept { return section_; }
    // What pressing the picker's button for `section` does.
    void showSection(EditorSection section);
    QWidget* sectionButton(EditorSection section) const;
    QWidget* previousPresetButton() const noexcept { return previous_; }
    QWidget* nextPresetButton() const noexcept { return next_; }
    QWidget* presetMenuButton() const noexcept { return presetButton_; }
    KnobWidget* masterKnob() const noexcept { return master_; }
    QScrollArea* scrollArea() const noexcept { return scroll_; }
    QTimer& refreshTimer() noexcept { return timer_; }

    // Opens the preset menu under the preset label (on `screen`, by default the label's own): one
    // row per factory preset, titled with its host name, the current one marked.
    PopupListWidget* openPresetMenu(std::optional<QRect> screen = std::nullopt);

    // The cards of the shown section, in order, and their grids' column counts.
    std::vector<EditorCardWidget*> cards() const;
    std::vector<std::int64_t> gridColumns() const;
    WindowDescription describe() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    void buildSection();
    void modelPublished();

    NolvePluginModel& model_;
    EditorSection section_;
    QTimer timer_;
    int subscription_ = 0;

    QWidget* previous_ = nullptr;
    QWidget* next_ = nullptr;
    QWidget* presetButton_ = nullptr;
    KnobWidget* master_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    TextItem* title_ = nullptr;
    TextItem* subtitle_ = nullptr;
    std::vector<QWidget*> pickerButtons_;
    QVBoxLayout* body_ = nullptr;
    std::vector<AdaptiveGrid*> grids_;
};

}  // namespace nolve::qt
