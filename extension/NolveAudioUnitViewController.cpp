/*
 * Makes the editor host first and binds it to audio units in whichever order the view and the unit
 * arrive. A unit made with the view already loaded is attached in createAudioUnit; one made
 * earlier waits in audioUnit_ until loadView attaches it.
 */
#include "extension/NolveAudioUnitViewController.hpp"

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

namespace {

std::unique_ptr<NolveEditorHost> madeEditor(const NolveEditorFactory& makeEditor) {
    NOLVE_CHECK(static_cast<bool>(makeEditor), "NolveAudioUnitViewController needs an editor factory");
    auto host = makeEditor();
    NOLVE_CHECK(host != nullptr, "NolveAudioUnitViewController's editor factory made no editor");
    return host;
}

}  // namespace

NolveAudioUnitViewController::NolveAudioUnitViewController(const NolveEditorFactory& makeEditor)
    : editorModel_(madeEditor(makeEditor)) {}

PlatformResult<std::shared_ptr<AudioUnitBase>> NolveAudioUnitViewController::createAudioUnit(
    const ComponentDescription& description) {
    auto made = AudioUnitBase::create<NolveAudioUnit>(description);
    if (!made.ok()) return made.error();
    audioUnit_ = std::move(made).value();
    if (isViewLoaded()) editorModel_->attach(audioUnit_);
    return std::shared_ptr<AudioUnitBase>(audioUnit_);
}

void NolveAudioUnitViewController::loadView() {
    auto hosting = std::make_unique<HostingView>(editorModel_->makeRootView());
    hosting->setFrame(ViewRect{0.0, 0.0, editorSize.width, editorSize.height});
    setView(std::move(hosting));
    setPreferredContentSize(editorSize);
    // When the view loads before a unit exists, audioUnit_ is null here and attach binds nothing;
    // createAudioUnit then attaches the unit itself.
    editorModel_->attach(audioUnit_);
}

}  // namespace nolve
