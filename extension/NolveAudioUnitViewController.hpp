#pragma once
// The extension's factory with a view: makes Nolve audio units and hosts the editor, which it
// binds to the unit it made.

#include <functional>
#include <memory>

#include "extension/NolveAudioUnit.hpp"
#include "platform/AudioUnitViewController.hpp"

namespace nolve {

// What the controller hosts, made by the UI layer: the editor's model and the window that shows
// it. The extension knows the editor only through this.
class NolveEditorHost {
public:
    virtual ~NolveEditorHost() = default;
    // Binds the editor's model to the unit (null binds nothing); may be called again for a new unit.
    virtual void attach(const std::shared_ptr<NolveAudioUnit>& unit) = 0;
    // The editor window, starting at its first section.
    virtual std::shared_ptr<HostedContent> makeRootView() = 0;
};

using NolveEditorFactory = std::function<std::unique_ptr<NolveEditorHost>()>;

// The host may create the unit before or after it loads the view; either way the editor's model
// is bound once per unit. Threading: main thread only.
class NolveAudioUnitViewController : public AudioUnitViewController {
public:
    static constexpr ViewSize editorSize{1120.0, 790.0};

    // The editor host is made here, before anything else; a null factory or host stops the program.
    explicit NolveAudioUnitViewController(const NolveEditorFactory& makeEditor);

    // A new unit (kept by the controller, replacing any earlier one), attached to the editor when
    // the view is loaded. On failure the error is handed on and the previous unit is kept.
    PlatformResult<std::shared_ptr<AudioUnitBase>> createAudioUnit(const ComponentDescription& description) override;

    const std::shared_ptr<NolveAudioUnit>& audioUnit() const noexcept { return audioUnit_; }
    NolveEditorHost& editorModel() noexcept { return *editorModel_; }

protected:
    void loadView() override;

private:
    std::unique_ptr<NolveEditorHost> editorModel_;
    std::shared_ptr<NolveAudioUnit> audioUnit_;
};

}  // namespace nolve
