/*
 * Tests the whole editor window as a host shows it, with a unit created first and the window
 * rendered offscreen. Input goes in through clicks, drags, keys, menu actions and accessibility,
 * and results are read from the model, the unit's parameter events, the window's description or
 * rendered pixels. Changes made on the unit's side reach the window through the model's refresh,
 * which a timer calls and which some tests call directly to avoid waiting. Each test starts from a
 * settled window, so later paints and events belong to what the test does.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <memory>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "editor/qt/EditorCardWidget.hpp"
#include "editor/qt/EditorControlWidgets.hpp"
#include "editor/qt/NolveEditorHosting.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::qt {
namespace {

// The observer captures this, so the object must not move while registered, and it keeps the tree
// alive until the destructor has removed the token.
struct ParameterEvents {
    std::vector<ParameterChange> changes;
    std::shared_ptr<ParameterTree> tree;
    ParameterObserverToken token;
    explicit ParameterEvents(const std::shared_ptr<NolveAudioUnit>& unit) : tree(unit->parameterTree()) {
        token = tree->addParameterObserver([this](const ParameterChange& c) { changes.push_back(c); });
    }
    ~ParameterEvents() { tree->removeParameterObserver(token); }
};

// Counts paint events anywhere in the application.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event go on to its widget, so counting does not suppress the
        // painting.
        return false;
    }
};

// A host's view controller with the unit made first, its window shown offscreen.
class EditorWindow : public ::testing::Test {
protected:
    NolveAudioUnitViewController controller{editorFactory()};
    NolvePluginEditor* window = nullptr;
    std::shared_ptr<NolveAudioUnit> unit;

    void SetUp() override {
        ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
        controller.loadViewIfNeeded();
        unit = controller.audioUnit();
        window = hostedEditor(controller);
        ASSERT_NE(window, nullptr);
        window->show();
        settle();
    }
    static void settle() {
        // Several rounds are run because handling one event may queue another, and paint counts
        // are meaningful once the queue is quiet.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    EditorCardWidget* card(std::size_t i) const { return window->cards().at(i); }
};

TEST_F(EditorWindow, ShowsTheHeaderSectionAndFooterTexts) {
    EXPECT_EQ(window->size(), QSize(1120, 790));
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
    // These are columns for each grid, not cards. Here 4 + 3 + 1 happens to equal the eight cards,
    // but the modulation section has columns 1, 1 and 3 with four cards.
    EXPECT_EQ(window->gridColumns(), (std::vector<std::int64_t>{4, 3, 1}));
    const auto cards = window->cards();
    ASSERT_EQ(cards.size(), 8u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(cards[i]->y(), cards[0]->y());
        EXPECT_GT(cards[i]->x(), cards[i - 1]->x());
    }
    EXPECT_EQ(cards[0]->spec().title, "OSCILLATOR 01");
    EXPECT_EQ(cards[3]->spec().title, "CHARACTER FILTER");
    // Positions are relative to a card's parent, which suits the cards of one row. Cards of
    // different grids are mapped to the window first, so that their heights can be compared.
    EXPECT_GT(cards[4]->mapTo(window, QPoint()).y(), cards[0]->mapTo(window, QPoint()).y());
}

TEST_F(EditorWindow, PickerSwitchesSectionsAndRebuildsTheCards) {
    QTest::mouseClick(window->sectionButton(EditorSection::modulation), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->section(), EditorSection::modulation);
    EXPECT_EQ(describeWindow(window->describe())["body"]["title"], "Make it move");
    EXPECT_EQ(window->gridColumns(), (std::vector<std::int64_t>{1, 1, 3}));
    ASSERT_EQ(window->cards().size(), 4u);
    EXPECT_EQ(window->cards()[0]->spec().title, "MODULATION MATRIX");

    QTest::mouseClick(window->sectionButton(EditorSection::performance), Qt::LeftButton);
    settle();
    EXPECT_EQ(window->cards()[0]->spec().title, "PERFORMANCE MACROS");
    const auto before = window->cards();
    // Pressing the shown section's button keeps it, cards and all.
    QTest::mouseClick(window->sectionButton(EditorSection::performance), Qt::LeftButton);
    settle();
    // Comparing pointers shows that the very same cards are still there, which equal titles would
    // not prove.
    EXPECT_EQ(window->cards(), before);
}

TEST_F(EditorWindow, PresetMenuListsEveryFactoryPresetByItsHostName) {
    auto menu = window->makePresetMenu();
    const auto actions = menu->actions();
    const auto& presets = FactoryPresets::all();
    ASSERT_EQ(static_cast<std::size_t>(actions.size()), presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text().toStdString(), FactorySoundPacks::hostName(presets[i]));
    }
    // Triggering the action does what choosing it would do, without opening the menu. Entries
    // follow the factory list, so entry 4 selects preset 4.
    actions[4]->trigger();
    EXPECT_EQ(window->model().selectedPreset.get(), 4);
    EXPECT_EQ(window->describe().presetName, presets[4].name);
    EXPECT_EQ(window->describe().presetCategory, presets[4].category);
}

TEST_F(EditorWindow, ChevronsStepThePresets) {
    // With no preset selected the first step forward gives 1, not 0. Two steps back then go to 0
    // and wrap to the last preset.
    QTest::mouseClick(window->nextPresetButton(), Qt::LeftButton);
    EXPECT_EQ(window->model().selectedPreset.get(), 1);
    QTest::mouseClick(window->previousPresetButton(), Qt::LeftButton);
    QTest::mouseClick(window->previousPresetButton(), Qt::LeftButton);
    EXPECT_EQ(window->model().selectedPreset.get(), static_cast<std::int64_t>(FactoryPresets::all().size()) - 1);
}

TEST_F(EditorWindow, AnIdleRefreshRepaintsNothing) {
    PaintCounter counter;
    // A filter on the application object sees the events of all widgets, so a repaint of any
    // single one would break the zero below.
    QApplication::instance()->installEventFilter(&counter);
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
    // At 120 ms an interval, 300 ms leaves room for two ticks, at 120 and 240, so one late tick
    // does not fail the test.
    QTest::qWait(300);
    EXPECT_EQ(window->model().value(Parameter::master), 0.3f);
}

TEST_F(EditorWindow, KnobDragsAreBracketedByGesturesAndShiftIsFine) {
    KnobWidget* knob = window->masterKnob();
    window->model().setValue(0.5f, Parameter::master);
    // Recording starts after the value is set; otherwise that write would be the first event in
    // place of the touch.
    ParameterEvents events(unit);
    const QPoint start = knob->rect().center();
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, start);
    // The event is made by hand to state that the left button is still held during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - 100),
                     knob->mapToGlobal(QPointF(start.x(), start.y() - 100)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), start.y() - 100));
    EXPECT_FLOAT_EQ(window->model().value(Parameter::master), 1.0f);
    // At least three events are expected: the touch, one or more values and the release. The
    // number of values between is left open.
    ASSERT_GE(events.changes.size(), 3u);
    EXPECT_EQ(events.changes.front().eventType, ParameterEventType::touch);
    EXPECT_EQ(events.changes.back().eventType, ParameterEventType::release);

    // The value goes back to 0.5 so both drags start alike. The same 100 pixels that took the knob
    // to its top now add 0.1, giving 0.6, or 0.001 a pixel with Shift held.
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
    window->model().setValue(0.9f, Parameter::master);
    QTest::mouseDClick(knob, Qt::LeftButton, Qt::NoModifier, knob->rect().center());
    EXPECT_EQ(window->model().value(Parameter::master), Parameter(Parameter::master).initValue());
}

TEST_F(EditorWindow, KnobsAdjustThroughAccessibilityAndArrowKeys) {
    KnobWidget* knob = window->masterKnob();
    window->model().setValue(0.5f, Parameter::master);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(knob);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("MASTER"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("50%"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // One accessible increase adds 0.02 to 0.5. Two presses of the down key then take away 0.04,
    // so the keys use the same step.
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
        // The image has ratio times as many pixels each way. Setting its pixel ratio keeps the
        // window painting in its own units, so a one-unit line should cover that many rows.
        QImage image(window->size() * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        window->render(&image);
        // The divider under the 74-point header fills exactly `ratio` device rows, evenly.
        const int x = static_cast<int>(300 * ratio);
        const QRgb above = image.pixel(x, static_cast<int>(73 * ratio));
        const QRgb rule = image.pixel(x, static_cast<int>(74 * ratio));
        // At ratio 2 the rule starts at row 148 and ends at 150 - 1 = 149, with row 146 above and
        // 150 below. At ratio 1 its first and last row are both 74. Equal colours inside the rule,
        // and equal colours on both sides, rule out a line smeared across rows.
        const QRgb ruleLast = image.pixel(x, static_cast<int>(75 * ratio) - 1);
        const QRgb below = image.pixel(x, static_cast<int>(75 * ratio));
        EXPECT_NE(rule, above) << ratio;
        EXPECT_EQ(rule, ruleLast) << ratio;
        EXPECT_EQ(above, below) << ratio;
    }
}

TEST(EditorHosting, ViewFirstShowsInitValuesUntilTheUnitIsAttached) {
    NolveAudioUnitViewController controller(editorFactory());
    controller.loadViewIfNeeded();
    NolvePluginEditor* window = hostedEditor(controller);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().audioUnit(), nullptr);
    EXPECT_EQ(window->describe().masterValue, "65%");
    ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
    // The window made before the unit stays in use and receives the new unit at creation, without
    // being loaded again.
    EXPECT_EQ(window->model().audioUnit(), controller.audioUnit());
    controller.audioUnit()->parameterTree()->parameterWithAddress(Parameter::master)->setValue(0.25f);
    window->model().refresh();
    EXPECT_EQ(window->describe().masterValue, "25%");
}

}  // namespace
}  // namespace nolve::qt
