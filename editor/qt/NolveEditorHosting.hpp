#pragma once
// The editor as the view controller hosts it: the model and the window behind the extension's
// NolveEditorHost.

#include <memory>

#include "editor/NolvePluginModel.hpp"
#include "editor/qt/NolvePluginEditor.hpp"
#include "extension/NolveAudioUnitViewController.hpp"

namespace nolve::qt {

// The hosting view's root: the editor window, sized to the hosting view's frame. Needs a
// QApplication.
class EditorContent : public HostedContent {
public:
    explicit EditorContent(std::shared_ptr<NolvePluginModel> model);
    void hostingFrameChanged(const ViewRect& frame) override;
    NolvePluginEditor& window() noexcept { return *window_; }

private:
    std::shared_ptr<NolvePluginModel> model_;  // outlives the window, which subscribes to it
    std::unique_ptr<NolvePluginEditor> window_;
};

class QtEditorHost : public NolveEditorHost {
public:
    QtEditorHost() : model_(std::make_shared<NolvePluginModel>()) {}
    void attach(const std::shared_ptr<NolveAudioUnit>& unit) override { model_->attach(unit); }
    std::shared_ptr<HostedContent> makeRootView() override { return std::make_shared<EditorContent>(model_); }
    NolvePluginModel& model() noexcept { return *model_; }

private:
    std::shared_ptr<NolvePluginModel> model_;
};

// What the view controller is built with.
NolveEditorFactory editorFactory();

// The window inside a loaded controller's hosting view, or null.
NolvePluginEditor* hostedEditor(AudioUnitViewController& controller);

}  // namespace nolve::qt
