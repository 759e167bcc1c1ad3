#include "platform/AudioUnitViewController.hpp"

namespace nolve {

HostingView* AudioUnitViewController::view() {
    loadViewIfNeeded();
    return view_.get();
}

void AudioUnitViewController::loadViewIfNeeded() {
    if (view_ != nullptr || loadingView_) return;
    loadingView_ = true;
    loadView();
    loadingView_ = false;
    // A loadView() that installs nothing still leaves the controller with a view.
    if (view_ == nullptr) view_ = std::make_unique<HostingView>(nullptr);
}

void AudioUnitViewController::loadView() { setView(std::make_unique<HostingView>(nullptr)); }

}  // namespace nolve
