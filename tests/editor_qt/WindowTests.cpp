/*
 * Drives the Qt editor window with simulated mouse, wheel and key input and checks its texts, its
 * layout and the parameter values that result. The fixture creates the audio unit before the view,
 * so its tests start with a shown window already bound to a live parameter tree. Changes made on
 * the host's side go into that tree and reach the window at a model refresh, called by hand or run
 * by the timer, while widget input is read back from the model. Tests call settle() where an
 * effect arrives through the event loop. The last test takes the opposite order, view before unit.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QWheelEvent>
#include <QTest>

#include <memory>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "editor/qt/EditorCardWidget.hpp"
#include "editor/qt/EditorControlWidgets.hpp"
#include "editor/qt/NolveEditorHosting.hpp"
#include "editor/qt/PopupListWidget.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::qt {
namespace {

// Records parameter changes in order of arrival for as long as the object lives, so anything set
// before it is constructed stays out of the list.
struct ParameterEvents {
    std::vector<ParameterChange> changes;
    // Shared ownership keeps the tree alive for the destructor, even if the unit goes first.
    std::shared_ptr<ParameterTree> tree;
    ParameterObserverToken token;
    explicit ParameterEvents(const std::shared_ptr<NolveAudioUnit>& unit) : tree(unit->parameterTree()) {
        // The callback captures this, so the object has to stay where it was built until the
        // observer is removed.
        token = tree->addParameterObserver([this](const ParameterChange& c) { changes.push_back(c); });
    }
    // A destructor's body runs before the members are destroyed, so changes still exists until the
    // callback can no longer be called.
    ~ParameterEvents() { tree->removeParameterObserver(token); }
};

// Counts paint events anywhere in the application.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false passes the event on to its receiver; returning true would swallow it and the
    // widgets would stop painting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A host's view controller with the unit made first, its window shown offscreen.
class EditorWindow : public ::testing::Test {
protected:
    // Each test gets a new fixture from GoogleTest, so values and presets set in one test don't
    // carry over to the next.
    NolveAudioUnitViewController controller{editorFactory()};
    NolvePluginEditor* window = nullptr;
    std::shared_ptr<NolveAudioUnit> unit;

    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use
        // window without a null check of their own.
        ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
        controller.loadViewIfNeeded();
        unit = controller.audioUnit();
        window = hostedEditor(controller);
        ASSERT_NE(window, nullptr);
        window->show();
        settle();
    }
    // Handling one batch of events can post more, as when a layout change leads to a paint, so the
    // queue is run three times.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    EditorCardWidget* card(std::size_t i) const { return window->cards().at(i); }
};

TEST_F(EditorWindow, ShowsTheHeaderSectionAndFooterTexts) {
    EXPECT_EQ(window->size(), QSize(1120, 790));
    // Read before any preset is chosen, hence the texts for an edited sound. 65% is the master's
    // initial value, which the hosting test also sees with no unit attached.
    const WindowDescription described = window->describe();
    EXPECT_EQ(described.presetCategory, "EDITED SOUND");
    EXPECT_EQ(described.presetName, "Custom sound");
    EXPECT_EQ(described.masterValue, "65%");
    const json::Value tree = describeWindow(described);
    EXPECT_EQ(tree["header"]["glyph"], "\u2733");
    EXPECT_EQ(tree["header"]["title"], "nolve");
    EXPECT_EQ(tree["header"]["tagline"], "ANALOG. REIMAGINED.");
    EXPECT_EQ(tree["header"]["masterOutput"], "MASTER OUTPUT");
    EXPECT_EQ(tree["body"]["title"], "The shape of sound");
    EXPECT_EQ(tree["body"]["subtitle"], "Three sources. Endless possibility.");
    EXPECT_EQ(tree["body"]["picker"], json::Value::parse(R"(["SYNTHESIS","MODULATION","PERFORMANCE"])"));
    EXPECT_EQ(tree["footer"],
              json::Value::parse(R"(["NOLVE / AUv3 INSTRUMENT","MIDI FROM LOGIC \u00B7 AUTOMATION READY"])"));
}

TEST_F(EditorWindow, FirstSynthesisGridHoldsFourCardsInOneRow) {
    EXPECT_EQ(window->gridColumns(), (std::vector<std::int64_t>{4, 3, 1}));
    const auto cards = window->cards();
    ASSERT_EQ(cards.size(), 8u);
    for (int i = 1; i < 4; ++i) {
        // Centres are compared, not tops, because cards in one row can differ in height.
        // QRect::center() rounds to whole pixels, hence the tolerance of 1.
        EXPECT_NEAR(cards[i]->geometry().center().y(), cards[0]->geometry().center().y(), 1);
        EXPECT_GT(cards[i]->x(), cards[i - 1]->x());
    }
    EXPECT_EQ(cards[0]->spec().title, "OSCILLATOR 01");
    EXPECT_EQ(cards[3]->spec().title, "CHARACTER FILTER");
    // x() and y() are relative to a widget's parent; mapping both cards to the window makes them
    // comparable whatever their parents are.
    EXPECT_GT(cards[4]->mapTo(window, QPoint()).y(), cards[0]->mapTo(window, QPoint()).y());
}

TEST_F(EditorWindow, PickerSwitchesSectionsAndRebuildsTheCards) {
    QTest::mouseClick(window->sectionButton(EditorSection::modulation), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->section(), EditorSection::modulation);
    EXPECT_EQ(describeWindow(window->describe())["body"]["title"], "Make it move");
    EXPECT_EQ(window->gridColumns(), (std::vector<std::int64_t>{1, 1, 3}));
    // The cards are fetched again after each switch, because the rebuild replaces them and
    // pointers from the previous section no longer apply.
    ASSERT_EQ(window->cards().size(), 4u);
    EXPECT_EQ(window->cards()[0]->spec().title, "MODULATION MATRIX");

    QTest::mouseClick(window->sectionButton(EditorSection::performance), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->cards()[0]->spec().title, "PERFORMANCE MACROS");
    const auto before = window->cards();
    // Pressing the shown section's button keeps it, cards and all.
    QTest::mouseClick(window->sectionButton(EditorSection::performance), Qt::LeftButton);
    settle();
    // This compares widget pointers, not contents, so a rebuild that gave equal-looking cards
    // would normally fail here too.
    EXPECT_EQ(window->cards(), before);
}

// Passed to the preset menu as the screen area, so the list's bounds don't depend on the display
// of the machine running the tests.
const QRect smallScreen(0, 0, 1280, 800);

// Sends one wheel event to the middle of the target. Qt counts angles in eighths of a degree, so
// 120 is one notch of a common wheel, and a negative angle scrolls down. sendEvent returns after
// the event is handled, so a caller can read the new scroll position at once.
void wheel(QWidget* target, int angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(EditorWindow, PresetMenuShowsEveryHostNameAsWrittenInOneColumnOnTheScreen) {
    PopupListWidget* menu = window->openPresetMenu(smallScreen);
    settle();
    const auto& presets = FactoryPresets::all();
    // Fatal on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(menu->items().size(), presets.size());
    std::size_t ampersands = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const std::string name = FactorySoundPacks::hostName(presets[i]);
        // Qt takes a single "&" in menu and button texts as a shortcut marker and doesn't draw it,
        // so names that contain one are the critical cases. They are counted to make sure that the
        // loop met some.
        EXPECT_EQ(menu->shownText(static_cast<std::int64_t>(i)).toStdString(), name) << i;
        ampersands += name.find('&') != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(ampersands, 4u);  // the pack names with "&" are among them
    EXPECT_TRUE(smallScreen.contains(menu->geometry())) << menu->geometry().y() << " " << menu->geometry().height();
    // One column: every shown row spans the list's width.
    EXPECT_EQ(menu->rowRect(menu->firstRow()).left(), 0);
    EXPECT_GE(menu->rowRect(menu->firstRow()).width(), menu->width() - 8);
    // -1 stands for no current row: the window still holds the custom sound it opened with.
    EXPECT_EQ(menu->current(), -1);
    menu->close();
}

TEST_F(EditorWindow, TheLastPresetIsReachedWithTheWheelAndChosenWithAClick) {
    PopupListWidget* menu = window->openPresetMenu(smallScreen);
    settle();
    const auto last = static_cast<std::int64_t>(FactoryPresets::all().size()) - 1;
    // rowRect() is empty for a row that is scrolled out of view, and the test uses this as its
    // visibility check.
    EXPECT_TRUE(menu->rowRect(last).isEmpty());
    // The limit of 200 turns lets a list that never scrolls fail at the ASSERT below instead of
    // looping forever.
    for (int turn = 0; turn < 200 && menu->rowRect(last).isEmpty(); ++turn) wheel(menu, -120);
    ASSERT_FALSE(menu->rowRect(last).isEmpty());
    const QRect row = menu->rowRect(last);
    EXPECT_TRUE(menu->rect().contains(row));
    QTest::mouseMove(menu, row.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, row.center());
    settle();
    EXPECT_EQ(window->model().selectedPreset.get(), last);
    EXPECT_EQ(window->describe().presetName, FactoryPresets::all().back().name);

    // Opened again, the current preset is in view and marked; the keyboard moves and chooses.
    menu = window->openPresetMenu(smallScreen);
    settle();
    EXPECT_EQ(menu->current(), last);
    EXPECT_FALSE(menu->rowRect(last).isEmpty());
    // Home goes to row 0, Down to row 1 and Return chooses it, hence the 1 expected at the end.
    QTest::keyClick(menu, Qt::Key_Home);
    EXPECT_EQ(menu->firstRow(), 0);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    settle();
    EXPECT_EQ(window->model().selectedPreset.get(), 1);
}

TEST_F(EditorWindow, MinimumSizeKeepsTheHeaderWhole) {
    EXPECT_EQ(window->minimumSize(), QSize(1120, 347));
    // Both sides are below the minimum, so Qt raises 480 to 1120 and 320 to 347.
    window->resize(480, 320);
    settle();
    EXPECT_EQ(window->size(), QSize(1120, 347));
    // No two parts of the header (logo, title, chevrons, preset label, "MASTER OUTPUT", knob) meet.
    const QWidget* header = window->presetMenuButton()->parentWidget();
    // Direct children only: a nested widget lies inside its own parent and has its geometry in
    // that parent's coordinates, so it would give false overlaps.
    const QList<QWidget*> items = header->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(items.size(), 8);
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(header->rect().contains(items[i]->geometry())) << i;
        // Starting at i + 1 tests each pair once and never an item against itself; eight items
        // make 28 pairs.
        for (qsizetype j = i + 1; j < items.size(); ++j) EXPECT_FALSE(items[i]->geometry().intersects(items[j]->geometry()));
    }
}

// The same fixture with the window width as its parameter; the height stays at 790.
class WindowWidth : public EditorWindow, public ::testing::WithParamInterface<int> {};

TEST_P(WindowWidth, GridsFollowTheAdaptiveColumnsWithoutOverlap) {
    window->resize(GetParam(), 790);
    for (const EditorSection section : EditorSections::allCases) {
        window->showSection(section);
        settle();
        // The width the grids can use: the viewport less the padding on both sides.
        const double inside = window->scrollArea()->viewport()->width() - 2.0 * EditorMetrics::contentPadding;
        const auto& layout = sectionLayout(section);
        const std::vector<std::int64_t> columns = window->gridColumns();
        ASSERT_EQ(columns.size(), layout.size());
        for (std::size_t g = 0; g < layout.size(); ++g) {
            // A grid without a gridMinimum is a single column; for the others the count follows
            // from the usable width and that minimum.
            const std::int64_t expected = layout[g].gridMinimum ? adaptiveColumnCount(inside, *layout[g].gridMinimum) : 1;
            EXPECT_EQ(columns[g], expected) << GetParam() << " grid " << g;
        }
        const auto cards = window->cards();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const QRect a(cards[i]->mapTo(window, QPoint()), cards[i]->size());
            // One pixel of slack covers rounding, since the padding is cut to a whole number here.
            EXPECT_GE(a.left(), static_cast<int>(EditorMetrics::contentPadding) - 1) << cards[i]->spec().title;
            EXPECT_LE(a.right(), window->scrollArea()->viewport()->width()) << cards[i]->spec().title;
            for (std::size_t j = i + 1; j < cards.size(); ++j) {
                const QRect b(cards[j]->mapTo(window, QPoint()), cards[j]->size());
                // Rectangles that merely touch share no pixel and don't count as intersecting.
                EXPECT_FALSE(a.intersects(b)) << cards[i]->spec().title << " / " << cards[j]->spec().title;
            }
        }
    }
}

// Each width runs as a test of its own with a new window. 1120 is also the minimum width, so the
// narrowest layout is covered.
INSTANTIATE_TEST_SUITE_P(Widths, WindowWidth, ::testing::Values(1120, 1400, 1920));

TEST_F(EditorWindow, CardsShorterThanTheirRowSitInItsMiddle) {
    const auto cards = window->cards();
    // Oscillator 3 has no mode row, so it is shorter than oscillator 1 in the same row.
    ASSERT_LT(cards[2]->height(), cards[0]->height());
    // Equal centres together with a lower top mean that the spare height is split above and below:
    // a card 40 pixels shorter starts 20 lower.
    EXPECT_NEAR(cards[2]->geometry().center().y(), cards[0]->geometry().center().y(), 1);
    EXPECT_GT(cards[2]->y(), cards[0]->y());
}

TEST_F(EditorWindow, ChevronsStepThePresets) {
    QTest::mouseClick(window->nextPresetButton(), Qt::LeftButton);
    EXPECT_EQ(window->model().selectedPreset.get(), 1);
    // From 1 the first click goes back to 0, and the second wraps round to the last preset.
    QTest::mouseClick(window->previousPresetButton(), Qt::LeftButton);
    QTest::mouseClick(window->previousPresetButton(), Qt::LeftButton);
    EXPECT_EQ(window->model().selectedPreset.get(), static_cast<std::int64_t>(FactoryPresets::all().size()) - 1);
}

TEST_F(EditorWindow, AnIdleRefreshRepaintsNothing) {
    PaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    // SetUp has already run the event loop, so the paints from first showing the window are not
    // counted.
    window->model().refresh();
    settle();
    EXPECT_EQ(counter.paints, 0);
    // A change from the host repaints at the next refresh.
    unit->parameterTree()->parameterWithAddress(Parameter::master)->setValue(0.2f);
    window->model().refresh();
    settle();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(window->describe().masterValue, "20%");
    QApplication::instance()->removeEventFilter(&counter);
}

TEST_F(EditorWindow, TheTimerRefreshesTheModel) {
    EXPECT_TRUE(window->refreshTimer().isActive());
    EXPECT_EQ(window->refreshTimer().interval(), 120);
    unit->parameterTree()->parameterWithAddress(Parameter::master)->setValue(0.3f);
    // 300 ms leaves room for two ticks of the 120 ms timer, so one late tick doesn't fail the
    // test.
    QTest::qWait(300);
    EXPECT_EQ(window->model().value(Parameter::master), 0.3f);
}

TEST_F(EditorWindow, KnobDragsAreBracketedByGesturesAndShiftIsFine) {
    KnobWidget* knob = window->masterKnob();
    // Set before the recorder exists; otherwise this change would come first in the list, where
    // the touch is expected.
    window->model().setValue(0.5f, Parameter::master);
    ParameterEvents events(unit);
    const QPoint start = knob->rect().center();
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, start);
    // QTest::mouseMove can't say that a button is held, so the drag event is built by hand with
    // the left button in its buttons state. The button argument is NoButton because a move isn't
    // caused by one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - 100),
                     knob->mapToGlobal(QPointF(start.x(), start.y() - 100)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), start.y() - 100));
    // Dragging up 100 pixels takes 0.5 to 1.0. With Shift, further down, the same travel adds only
    // 0.1.
    EXPECT_FLOAT_EQ(window->model().value(Parameter::master), 1.0f);
    // At least three events: the touch, one or more values, and the release.
    ASSERT_GE(events.changes.size(), 3u);
    EXPECT_EQ(events.changes.front().eventType, ParameterEventType::touch);
    EXPECT_EQ(events.changes.back().eventType, ParameterEventType::release);

    // Back to 0.5, so that both drags start from the same value and differ only in the Shift key.
    window->model().setValue(0.5f, Parameter::master);
    QTest::mousePress(knob, Qt::LeftButton, Qt::ShiftModifier, start);
    QMouseEvent fine(QEvent::MouseMove, QPointF(start.x(), start.y() - 100),
                     knob->mapToGlobal(QPointF(start.x(), start.y() - 100)), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(knob, &fine);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::ShiftModifier, QPoint(start.x(), start.y() - 100));
    EXPECT_FLOAT_EQ(window->model().value(Parameter::master), 0.6f);
}

TEST_F(EditorWindow, DoubleClickResetsTheKnob) {
    KnobWidget* knob = window->masterKnob();
    // 0.9 is away from the initial value, so the reset is visible.
    window->model().setValue(0.9f, Parameter::master);
    QTest::mouseDClick(knob, Qt::LeftButton, Qt::NoModifier, knob->rect().center());
    EXPECT_EQ(window->model().value(Parameter::master), Parameter(Parameter::master).initValue());
}

TEST_F(EditorWindow, WholeNumberKnobsMoveByOneFromKeysAndAccessibility) {
    // cards() covers only the section shown, so the section with the polyphony knob has to be
    // opened before the search.
    QTest::mouseClick(window->sectionButton(EditorSection::performance), Qt::LeftButton);
    settle();
    KnobWidget* voices = nullptr;
    for (EditorCardWidget* c : window->cards()) {
        for (ControlWidget* control : c->controls()) {
            // The cast gives null for a control that isn't a knob, so the ASSERT below catches a
            // wrong kind of control as well as a missing one.
            if (control->spec().parameter == Parameter::polyphony) voices = dynamic_cast<KnobWidget*>(control);
        }
    }
    ASSERT_NE(voices, nullptr);
    window->model().setValue(8.0f, Parameter::polyphony);
    voices->setFocus();
    // Each step is a whole voice: 8 up to 9, two steps left to 7, then the accessibility action
    // back to 8.
    QTest::keyClick(voices, Qt::Key_Up);
    EXPECT_EQ(window->model().value(Parameter::polyphony), 9.0f);
    QTest::keyClick(voices, Qt::Key_Left);
    QTest::keyClick(voices, Qt::Key_Left);
    EXPECT_EQ(window->model().value(Parameter::polyphony), 7.0f);
    // Qt owns the returned interface and keeps it in its cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(voices);
    ASSERT_NE(accessible, nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(window->model().value(Parameter::polyphony), 8.0f);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("8"));
}

TEST_F(EditorWindow, KnobsAdjustThroughAccessibilityAndArrowKeys) {
    KnobWidget* knob = window->masterKnob();
    window->model().setValue(0.5f, Parameter::master);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(knob);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("MASTER"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("50%"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // A step here is 0.02: 0.5 rises to 0.52, and two Down keys bring it to 0.48. The steps add up
    // in floating point, hence the comparison with a tolerance.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_FLOAT_EQ(window->model().value(Parameter::master), 0.52f);
    knob->setFocus();
    QTest::keyClick(knob, Qt::Key_Down);
    QTest::keyClick(knob, Qt::Key_Down);
    EXPECT_FLOAT_EQ(window->model().value(Parameter::master), 0.48f);
    EXPECT_TRUE(
        knob->toolTip().endsWith(QStringLiteral(": drag to adjust, Shift for fine control, double-click to reset")));
}

TEST_F(EditorWindow, RulesStayCrispAtDevicePixelRatioTwo) {
    for (const double ratio : {1.0, 2.0}) {
        // The image has window size times ratio in device pixels. With its device pixel ratio set,
        // painting uses window coordinates, but pixel() still takes device pixels, so positions
        // below are multiplied by ratio.
        QImage image(window->size() * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        window->render(&image);
        // The divider under the 74-point header fills exactly `ratio` device rows, evenly.
        const int x = static_cast<int>(300 * ratio);
        // At ratio 2 the rows read are 146 above, 148 and 149 for the rule, and 150 below. At
        // ratio 1 they are 73, 74 and 75, and rule and ruleLast are the same row.
        const QRgb above = image.pixel(x, static_cast<int>(73 * ratio));
        const QRgb rule = image.pixel(x, static_cast<int>(74 * ratio));
        const QRgb ruleLast = image.pixel(x, static_cast<int>(75 * ratio) - 1);
        const QRgb below = image.pixel(x, static_cast<int>(75 * ratio));
        EXPECT_NE(rule, above) << ratio;
        EXPECT_EQ(rule, ruleLast) << ratio;
        // Equal colours on both sides show that the line doesn't bleed into the row after it, as a
        // line drawn across a pixel boundary would.
        EXPECT_EQ(above, below) << ratio;
    }
}

TEST(EditorHosting, ViewFirstShowsInitValuesUntilTheUnitIsAttached) {
    NolveAudioUnitViewController controller(editorFactory());
    controller.loadViewIfNeeded();
    NolvePluginEditor* window = hostedEditor(controller);
    ASSERT_NE(window, nullptr);
    // With no unit attached the model still answers, here with the initial 65%.
    EXPECT_EQ(window->model().audioUnit(), nullptr);
    EXPECT_EQ(window->describe().masterValue, "65%");
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    // Creating the unit attaches it to the window that already exists; the window pointer stays in
    // use.
    EXPECT_EQ(window->model().audioUnit(), controller.audioUnit());
    // A value other than the initial one shows that the refresh reads the new unit's tree.
    controller.audioUnit()->parameterTree()->parameterWithAddress(Parameter::master)->setValue(0.25f);
    window->model().refresh();
    EXPECT_EQ(window->describe().masterValue, "25%");
}

}  // namespace
}  // namespace nolve::qt
