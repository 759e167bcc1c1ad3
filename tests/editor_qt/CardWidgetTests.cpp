/*
 * Drives the editor's cards through real mouse events and checks both ends: the description a card
 * shows and the value that reaches the model or the unit. Each test finds a card by title, picks a
 * control by kind and position, acts on it, then reads the card's spec, state or build count. The
 * view is loaded before the unit is created, so the cards also have to cope with a unit attached
 * late. Cards must be looked up again after a section change, because the picker rebuilds them.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "editor/qt/EditorCardWidget.hpp"
#include "editor/qt/EditorControlWidgets.hpp"
#include "editor/qt/NolveEditorHosting.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::qt {
namespace {

class EditorCards : public ::testing::Test {
protected:
    NolveAudioUnitViewController controller{editorFactory()};
    NolvePluginEditor* window = nullptr;

    void SetUp() override {
        controller.loadViewIfNeeded();
        ASSERT_TRUE(controller.createAudioUnit(nolveComponentDescription).ok());
        window = hostedEditor(controller);
        window->show();
        settle();
    }
    static void settle() {
        // Handling one event can post another, such as a layout followed by a paint, so the queue
        // is run several times.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    EditorCardWidget* cardTitled(const std::string& title) const {
        for (EditorCardWidget* card : window->cards()) {
            if (card->spec().title == title) return card;
        }
        // This records the failure without stopping the test, and the caller receives null.
        ADD_FAILURE() << "no card " << title;
        return nullptr;
    }
    template <class W>
    static W* controlOf(EditorCardWidget* card, ControlKind kind, std::size_t nth = 0) {
        for (ControlWidget* control : card->controls()) {
            // The counter goes down for controls of the wanted kind alone, because && skips the
            // decrement otherwise. With nth 1, the first match finds 1 and lowers it to 0, and the
            // second match is returned. A widget of another class gives null, as a missing one
            // does, so a caller's null check covers both.
            if (control->spec().kind == kind && nth-- == 0) return dynamic_cast<W*>(control);
        }
        return nullptr;
    }
    void showSection(EditorSection section) {
        QTest::mouseClick(window->sectionButton(section), Qt::LeftButton);
        settle();
    }
};

TEST_F(EditorCards, TabsBelongToEachCardAndResetWithTheSection) {
    EditorCardWidget* envelope = cardTitled("ENVELOPE SHAPER");
    // Position 1 is the second tab, which matches the selected index 1 expected after the click.
    auto* filterTab = controlOf<CardControlWidget>(envelope, ControlKind::tab, 1);
    ASSERT_NE(filterTab, nullptr);
    QTest::mouseClick(filterTab, Qt::LeftButton);
    EXPECT_EQ(envelope->state().selected, 1);
    EXPECT_EQ(envelope->spec().rows[2].controls[0].parameter, Parameter::filterAttack);

    showSection(EditorSection::modulation);
    // Both sections have a card with this title, but the selection belongs to the card and not to
    // the title, so the second tab does not carry over and is also forgotten on the way back.
    EXPECT_EQ(cardTitled("ENVELOPE SHAPER")->state().selected, 0);
    showSection(EditorSection::synthesis);
    EXPECT_EQ(cardTitled("ENVELOPE SHAPER")->state().selected, 0);
}

TEST_F(EditorCards, TheWavetableSwitchRebuildsTheOscillatorRows) {
    EditorCardWidget* oscillator = cardTitled("OSCILLATOR 01");
    // The count is taken before the click, so the test can tell one rebuild from several. The card
    // itself survives the switch; its rows go from 7 to 9.
    const int builds = oscillator->buildCount();
    EXPECT_EQ(oscillator->spec().rows.size(), 7u);
    auto* mode = controlOf<SwitchWidget>(oscillator, ControlKind::toggle);
    ASSERT_NE(mode, nullptr);
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(window->model().value(Parameter::osc1Mode), 1.0f);
    EXPECT_EQ(oscillator->spec().detail, "WAVETABLE");
    EXPECT_EQ(oscillator->spec().rows.size(), 9u);
    EXPECT_EQ(oscillator->buildCount(), builds + 1);
    // A value change keeps the widgets.
    window->model().setValue(0.3f, Parameter::osc1Position);
    EXPECT_EQ(oscillator->buildCount(), builds + 1);
}

TEST_F(EditorCards, StepButtonsSelectAndTheEditorWritesTheSelectedStep) {
    EditorCardWidget* sequencer = cardTitled("STEP SEQUENCER");
    auto* fifth = controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 4);
    ASSERT_NE(fifth, nullptr);
    // Choosing a step is state of the card and not of the model, so it must publish nothing. Index
    // 4 is shown counting from one, as STEP 05.
    const auto publications = window->model().steps.publicationCount();
    QTest::mouseClick(fifth, Qt::LeftButton);
    EXPECT_EQ(sequencer->state().selected, 4);
    EXPECT_EQ(sequencer->spec().rows[2].controls[0].label, "STEP 05");
    EXPECT_EQ(window->model().steps.publicationCount(), publications);

    const SequenceStep before = window->model().steps.get()[4];
    auto* velocity = controlOf<CardControlWidget>(sequencer, ControlKind::stepSlider, 1);
    ASSERT_NE(velocity, nullptr);
    // Sliding 50 past the right edge has to stop at the maximum, 1.0. Comparing whole steps, with
    // velocity alone altered in the copy, shows that the other fields were written back unchanged.
    velocity->slideTo(velocity->width() + 50.0);
    SequenceStep expected = before;
    expected.velocity = 1.0f;
    EXPECT_EQ(window->model().steps.get()[4], expected);
    EXPECT_EQ(controller.audioUnit()->readSequenceStep(4), expected);

    auto* enabled = controlOf<CardControlWidget>(sequencer, ControlKind::stepToggle);
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_EQ(window->model().steps.get()[4].enabled, !before.enabled);
}

TEST_F(EditorCards, MotionStepsFollowAVerticalDrag) {
    showSection(EditorSection::modulation);
    EditorCardWidget* motion = cardTitled("MOTION LANE");
    auto* step = controlOf<MotionStepWidget>(motion, ControlKind::motionStep, 0);
    ASSERT_NE(step, nullptr);
    // A known start makes the drag exact: moving 19 pixels up, from y 40 to y 21, raises 0.0 to
    // 0.5.
    window->model().setValue(0.0f, Parameter::motionStep1);
    const QPoint start(step->width() / 2, 40);
    QTest::mousePress(step, Qt::LeftButton, Qt::NoModifier, start);
    // The move is built by hand so that it reports the left button as held: the changed button is
    // none, as Qt has it for moves, and the held buttons carry the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - 19),
                     step->mapToGlobal(QPointF(start.x(), start.y() - 19)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(step, &move);
    QTest::mouseRelease(step, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), start.y() - 19));
    EXPECT_EQ(window->model().value(Parameter::motionStep1), 0.5f);
    EXPECT_FALSE(step->control().isDragging());
}

TEST_F(EditorCards, ChoicesAndProfilesWriteAndFollowTheModel) {
    showSection(EditorSection::performance);
    EditorCardWidget* arp = cardTitled("ARPEGGIATOR");
    auto* direction = controlOf<ChoiceWidget>(arp, ControlKind::choice);
    ASSERT_NE(direction, nullptr);
    // The menu is taken without being opened, since a popup would wait for input. Its third entry
    // has index 2, and that index is the value written.
    auto menu = direction->makeMenu();
    ASSERT_EQ(menu->actions().size(), 5);
    menu->actions()[2]->trigger();
    EXPECT_EQ(window->model().value(Parameter::arpMode), 2.0f);
    EXPECT_EQ(direction->spec().value, "Up / Down");

    // This parameter decides what the first card describes, so the card is fetched and read after
    // the write.
    window->model().setValue(1.0f, Parameter::livingMaterialsVersion);
    EditorCardWidget* macros = window->cards()[0];
    EXPECT_EQ(macros->spec().title, "LIVING MATERIALS");
    EXPECT_EQ(macros->controls()[0]->spec().label, "Material");
}

}  // namespace
}  // namespace nolve::qt
