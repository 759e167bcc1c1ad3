#pragma once
// The controller that gives a host a unit's view, and the hosting view that carries the UI
// layer's content at a fixed frame.

#include <memory>

#include "platform/AudioUnitFactory.hpp"

namespace nolve {

struct ViewSize {
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

struct ViewRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    ViewSize size() const noexcept { return ViewSize{width, height}; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Whatever a UI layer shows inside a hosting view; the UI layer derives its root view from it.
class HostedContent {
public:
    virtual ~HostedContent() = default;
    // Told of every new frame of the hosting view that carries it, so it can size itself.
    virtual void hostingFrameChanged(const ViewRect& frame) { static_cast<void>(frame); }
};

// Carries a root view of the UI layer at a frame. No drawing happens here.
class HostingView {
public:
    explicit HostingView(std::shared_ptr<HostedContent> rootView) : rootView_(std::move(rootView)) {}

    const std::shared_ptr<HostedContent>& rootView() const noexcept { return rootView_; }
    ViewRect frame() const noexcept { return frame_; }
    void setFrame(const ViewRect& frame) {
        frame_ = frame;
        if (rootView_ != nullptr) rootView_->hostingFrameChanged(frame);
    }

private:
    std::shared_ptr<HostedContent> rootView_;
    ViewRect frame_;
};

// A factory with a view. The host may create units and load the view in either order.
//
// Threading: main thread only, like the views themselves.
class AudioUnitViewController : public AudioUnitFactory {
public:
    bool isViewLoaded() const noexcept { return view_ != nullptr; }
    // Loads the view first when it is not loaded yet (while loadView() runs: what it installed so far).
    HostingView* view();
    void loadViewIfNeeded();

    ViewSize preferredContentSize() const noexcept { return preferredContentSize_; }
    void setPreferredContentSize(ViewSize size) noexcept { preferredContentSize_ = size; }

protected:
    // Builds the view and installs it with setView(). The base installs an empty hosting view.
    virtual void loadView();
    void setView(std::unique_ptr<HostingView> view) noexcept { view_ = std::move(view); }

private:
    std::unique_ptr<HostingView> view_;
    ViewSize preferredContentSize_;
    bool loadingView_ = false;
};

}  // namespace nolve
