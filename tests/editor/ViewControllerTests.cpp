/*
 * Checks how the view controller brings a unit and its view together when either can come first. A
 * recording editor host replaces the real editor, noting each unit it is handed, how many root
 * views are asked for and the last frame its content receives. The controller hands over a unit
 * once the view is loaded, so the tests vary the order of loading and creation and compare the
 * record.
 */
#include "EditorRig.hpp"
#include "extension/NolveAudioUnitViewController.hpp"

namespace nolve::test {
namespace {

struct Recorded {
    // Owning pointers keep earlier units alive, so a later unit cannot reuse an address and pass
    // for the same one.
    std::vector<std::shared_ptr<NolveAudioUnit>> attached;
    int rootViews = 0;
    ViewRect frame;
};

struct FrameContent : HostedContent {
    Recorded* recorded;
    explicit FrameContent(Recorded* r) : recorded(r) {}
    void hostingFrameChanged(const ViewRect& frame) override { recorded->frame = frame; }
};

class RecordingHost : public NolveEditorHost {
public:
    explicit RecordingHost(Recorded* recorded) : recorded_(recorded) {}
    void attach(const std::shared_ptr<NolveAudioUnit>& unit) override { recorded_->attached.push_back(unit); }
    std::shared_ptr<HostedContent> makeRootView() override {
        ++recorded_->rootViews;
        return std::make_shared<FrameContent>(recorded_);
    }

private:
    Recorded* recorded_;
};

NolveEditorFactory recordingFactory(Recorded* recorded) {
    // Hosts and their content share this one record by plain pointer, so each test declares it
    // before the controller and it is destroyed last.
    return [recorded] { return std::make_unique<RecordingHost>(recorded); };
}

TEST(NolveViewController, UnitFirstAttachesWhenTheViewLoads) {
    Recorded recorded;
    NolveAudioUnitViewController controller(recordingFactory(&recorded));
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    EXPECT_TRUE(recorded.attached.empty());
    controller.loadViewIfNeeded();
    ASSERT_EQ(recorded.attached.size(), 1u);
    EXPECT_EQ(recorded.attached[0], controller.audioUnit());
    EXPECT_EQ(recorded.rootViews, 1);
    EXPECT_EQ(controller.view()->frame(), (ViewRect{0.0, 0.0, 1120.0, 790.0}));
    EXPECT_EQ(recorded.frame, (ViewRect{0.0, 0.0, 1120.0, 790.0}));
    EXPECT_EQ(controller.preferredContentSize(), (ViewSize{1120.0, 790.0}));
}

TEST(NolveViewController, ViewFirstAttachesNothingThenEachNewUnit) {
    Recorded recorded;
    NolveAudioUnitViewController controller(recordingFactory(&recorded));
    controller.loadViewIfNeeded();
    ASSERT_EQ(recorded.attached.size(), 1u);
    // Loading without a unit still calls attach once, with null, so a host must accept that. Each
    // later creation attaches at once, making three entries in all.
    EXPECT_EQ(recorded.attached[0], nullptr);
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    const auto first = controller.audioUnit();
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    ASSERT_EQ(recorded.attached.size(), 3u);
    EXPECT_EQ(recorded.attached[1], first);
    EXPECT_EQ(recorded.attached[2], controller.audioUnit());
    EXPECT_NE(first, controller.audioUnit());
}

TEST(NolveViewController, AFailedCreationKeepsThePreviousUnit) {
    Recorded recorded;
    NolveAudioUnitViewController controller(recordingFactory(&recorded));
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    const auto kept = controller.audioUnit();
    // An empty description names no component that can be made, so creation fails and must leave
    // the earlier unit in place.
    const auto failed = controller.createAudioUnit(ComponentDescription{});
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(controller.audioUnit(), kept);
}

}  // namespace
}  // namespace nolve::test
