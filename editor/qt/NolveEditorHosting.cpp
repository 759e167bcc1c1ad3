/*
 * Joins the editor window to the view controller's hosting view: the factory makes a host, the
 * host's root view owns the window, and frame changes set its geometry.
 */
#include "editor/qt/NolveEditorHosting.hpp"

#include <cmath>

namespace nolve::qt {

EditorContent::EditorContent(std::shared_ptr<NolvePluginModel> model)
    : model_(std::move(model)), window_(std::make_unique<NolvePluginEditor>(*model_, EditorSection::synthesis)) {}

void EditorContent::hostingFrameChanged(const ViewRect& frame) {
    window_->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                         static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

NolveEditorFactory editorFactory() {
    return [] { return std::make_unique<QtEditorHost>(); };
}

NolvePluginEditor* hostedEditor(AudioUnitViewController& controller) {
    if (!controller.isViewLoaded()) return nullptr;
    // An empty root, or one of another type, makes the cast give null, and so the result.
    auto* content = dynamic_cast<EditorContent*>(controller.view()->rootView().get());
    return content != nullptr ? &content->window() : nullptr;
}

}  // namespace nolve::qt
