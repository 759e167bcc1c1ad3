/*
 * Drives the editor's real widgets with mouse and key events and checks what reaches the model,
 * the audio unit and the screen. The fixture builds a controller, creates the audio unit and shows
 * the window; tests then find a card by its title and a control on it by kind and index. A click
 * or key goes to the widget, which writes to the model, and the card rebuilds its rows when their
 * layout depends on the value. Drawing is checked by grabbing a widget into an image and reading
 * its pixels.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "editor/qt/EditorCardWidget.hpp"
#include "editor/qt/EditorControlWidgets.hpp"
#include "editor/qt/EditorStyle.hpp"
#include "editor/qt/NolveEditorHosting.hpp"
#include "editor/qt/PopupListWidget.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::qt {
namespace {

// The editor window as a host would show it. The window pointer comes from the controller, is not
// deleted here, and stays null until SetUp has created the audio unit. If that creation fails, the
// ASSERT ends SetUp and GoogleTest skips the test body.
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
    // Handling an event can post further ones, such as a layout followed by a repaint, so the
    // queue is worked through three times before anything is read.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Searches the cards shown at the moment of the call. After a change of section the tests look
    // a card up again instead of keeping the earlier pointer.
    EditorCardWidget* cardTitled(const std::string& title) const {
        for (EditorCardWidget* card : window->cards()) {
            if (card->spec().title == title) return card;
        }
        ADD_FAILURE() << "no card " << title;
        return nullptr;
    }
    // Finds the nth control of a kind, counted from 0 in the card's order. The result is null when
    // there are too few, or when the control found is not a W.
    template <class W>
    static W* controlOf(EditorCardWidget* card, ControlKind kind, std::size_t nth = 0) {
        for (ControlWidget* control : card->controls()) {
            // The && leaves nth alone for other kinds, so it counts down on matches alone. With
            // nth = 1 the first match lowers it to 0 and the second is returned.
            if (control->spec().kind == kind && nth-- == 0) return dynamic_cast<W*>(control);
        }
        return nullptr;
    }
    void showSection(EditorSection section) {
        QTest::mouseClick(window->sectionButton(section), Qt::LeftButton);
        settle();
    }
};

// The second tab swaps the envelope rows to the filter's parameters. The card of the same title in
// the other section starts at its own first tab, and coming back to the first section starts there
// too, so a selection does not outlive a change of section.
TEST_F(EditorCards, TabsBelongToEachCardAndResetWithTheSection) {
    EditorCardWidget* envelope = cardTitled("ENVELOPE SHAPER");
    auto* filterTab = controlOf<CardControlWidget>(envelope, ControlKind::tab, 1);
    ASSERT_NE(filterTab, nullptr);
    QTest::mouseClick(filterTab, Qt::LeftButton);
    EXPECT_EQ(envelope->state().selected, 1);
    EXPECT_EQ(envelope->spec().rows[2].controls[0].parameter, Parameter::filterAttack);

    showSection(EditorSection::modulation);
    EXPECT_EQ(cardTitled("ENVELOPE SHAPER")->state().selected, 0);
    showSection(EditorSection::synthesis);
    EXPECT_EQ(cardTitled("ENVELOPE SHAPER")->state().selected, 0);
}

TEST_F(EditorCards, TheWavetableSwitchRebuildsTheOscillatorRows) {
    EditorCardWidget* oscillator = cardTitled("OSCILLATOR 01");
    // Taken before the click, so the checks below count just the builds this test causes.
    const int builds = oscillator->buildCount();
    EXPECT_EQ(oscillator->spec().rows.size(), 7u);
    auto* mode = controlOf<SwitchWidget>(oscillator, ControlKind::toggle);
    ASSERT_NE(mode, nullptr);
    // The checks follow without settle(), so the rows must be rebuilt by the time the click
    // returns. The switch pointer is not used again after that.
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(window->model().value(Parameter::osc1Mode), 1.0f);
    EXPECT_EQ(oscillator->spec().detail, "WAVETABLE");
    EXPECT_EQ(oscillator->spec().rows.size(), 9u);
    EXPECT_EQ(oscillator->buildCount(), builds + 1);
    // A value change keeps the widgets.
    window->model().setValue(0.3f, Parameter::osc1Position);
    EXPECT_EQ(oscillator->buildCount(), builds + 1);
}

// Selecting a step belongs to the card and must publish nothing, while moving a slider writes the
// step to the model and on to the audio unit. Steps are indexed from 0, so index 4 is labelled
// "STEP 05".
TEST_F(EditorCards, StepButtonsSelectAndTheEditorWritesTheSelectedStep) {
    EditorCardWidget* sequencer = cardTitled("STEP SEQUENCER");
    auto* fifth = controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 4);
    ASSERT_NE(fifth, nullptr);
    const auto publications = window->model().steps.publicationCount();
    QTest::mouseClick(fifth, Qt::LeftButton);
    EXPECT_EQ(sequencer->state().selected, 4);
    EXPECT_EQ(sequencer->spec().rows[2].controls[0].label, "STEP 05");
    EXPECT_EQ(window->model().steps.publicationCount(), publications);

    const SequenceStep before = window->model().steps.get()[4];
    auto* velocity = controlOf<CardControlWidget>(sequencer, ControlKind::stepSlider, 1);
    ASSERT_NE(velocity, nullptr);
    // 50 points past the right end, so the slider must stop at its full value of 1.0.
    velocity->slideTo(velocity->width() + 50.0);
    // The whole step is compared, so a write that also disturbed the note or the enabled flag
    // would fail.
    SequenceStep expected = before;
    expected.velocity = 1.0f;
    EXPECT_EQ(window->model().steps.get()[4], expected);
    EXPECT_EQ(controller.audioUnit()->readSequenceStep(4), expected);

    auto* enabled = controlOf<CardControlWidget>(sequencer, ControlKind::stepToggle);
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_EQ(window->model().steps.get()[4].enabled, !before.enabled);
}

// Dragging 19 points up takes the step from 0 to 0.5, half of the way to its upper end at 1.
TEST_F(EditorCards, MotionStepsFollowAVerticalDrag) {
    showSection(EditorSection::modulation);
    EditorCardWidget* motion = cardTitled("MOTION LANE");
    auto* step = controlOf<MotionStepWidget>(motion, ControlKind::motionStep, 0);
    ASSERT_NE(step, nullptr);
    window->model().setValue(0.0f, Parameter::motionStep1);
    const QPoint start(step->width() / 2, 40);
    QTest::mousePress(step, Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand to say what a move during a drag says: no button changed, and the left one is
    // still held.
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - 19),
                     step->mapToGlobal(QPointF(start.x(), start.y() - 19)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, which is why the event can live on the stack.
    QApplication::sendEvent(step, &move);
    QTest::mouseRelease(step, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), start.y() - 19));
    EXPECT_EQ(window->model().value(Parameter::motionStep1), 0.5f);
    EXPECT_FALSE(step->control().isDragging());
}

// Picks a row from the open list with a click, then checks both directions: the row's index is
// written as the parameter's value, and the control shows the new text. Changing the profile value
// in the model must in turn replace the first card's title and labels.
TEST_F(EditorCards, ChoicesAndProfilesWriteAndFollowTheModel) {
    showSection(EditorSection::performance);
    EditorCardWidget* arp = cardTitled("ARPEGGIATOR");
    auto* direction = controlOf<ChoiceWidget>(arp, ControlKind::choice);
    ASSERT_NE(direction, nullptr);
    PopupListWidget* list = direction->openList();
    // The list has to be laid out before rowRect can say where to click.
    settle();
    ASSERT_EQ(list->items().size(), 5u);
    EXPECT_EQ(list->current(), 0);
    EXPECT_EQ(list->shownText(2), QStringLiteral("Up / Down"));
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->rowRect(2).center());
    settle();
    EXPECT_EQ(window->model().value(Parameter::arpMode), 2.0f);
    EXPECT_EQ(direction->spec().value, "Up / Down");

    window->model().setValue(1.0f, Parameter::livingMaterialsVersion);
    EditorCardWidget* macros = window->cards()[0];
    EXPECT_EQ(macros->spec().title, "LIVING MATERIALS");
    EXPECT_EQ(macros->controls()[0]->spec().label, "Material");
}

double lightness(QRgb pixel) { return QColor(pixel).lightnessF(); }

// A pop-up's surface: its fill, frame and the space around the texts. Every pixel of the padding
// above and below the rows and of both edge columns is dark, and light pixels (text strokes) are
// few.
void expectDarkSurface(QWidget* popup) {
    // grab() renders the widget itself, so other windows on the screen cannot show up in the
    // image.
    const QImage image = popup->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double l = lightness(image.pixel(x, y));
            light += l > 0.5 ? 1 : 0;
            // The frame being checked is three columns on the left, two on the right and three
            // rows at the top and bottom.
            const bool edge = x < 3 || x >= image.width() - 2 || y < 3 || y >= image.height() - 3;
            if (edge) {
                EXPECT_LT(l, 0.25) << x << "," << y;
            }
        }
    }
    // Less than one eighth of the pixels may be light. On a 200 by 100 image that is fewer than
    // 2500 of 20000.
    EXPECT_LT(light, image.width() * image.height() / 8);
}

TEST_F(EditorCards, EveryKindOfPopUpIsDrawnDark) {
    // Each choice's list: filter model, waves, tables, warp, LFO shape and division, matrix, divisions, arp.
    window->model().setValue(1.0f, Parameter::osc1Mode);
    // Both modes are switched on before the walk, so that the lists which belong to them are on
    // the cards when it gets there.
    window->model().setValue(1.0f, Parameter::lfo1Sync);
    settle();
    int lists = 0;
    for (const EditorSection section : EditorSections::allCases) {
        showSection(section);
        for (EditorCardWidget* card : window->cards()) {
            for (ControlWidget* control : card->controls()) {
                auto* choice = dynamic_cast<ChoiceWidget*>(control);
                if (choice == nullptr) continue;
                // Each list is closed again without choosing a row. No value changes, so the cards
                // and controls being looped over are not rebuilt under the loop.
                PopupListWidget* list = choice->openList();
                settle();
                expectDarkSurface(list);
                list->close();
                settle();
                ++lists;
            }
        }
    }
    // Keeps the test from passing on a walk that found few lists or none.
    EXPECT_GE(lists, 20);
    // The preset menu.
    PopupListWidget* presets = window->openPresetMenu(QRect(0, 0, 1280, 800));
    settle();
    expectDarkSurface(presets);
    presets->close();
    // A knob's help text.
    KnobWidget* master = window->masterKnob();
    // The help event is sent directly, so the test need not hover and wait for the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, master->rect().center(), master->mapToGlobal(master->rect().center()));
    QApplication::sendEvent(master, &help);
    settle();
    QWidget* tip = shownEditorTip();
    ASSERT_NE(tip, nullptr);
    expectDarkSurface(tip);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(master, &leave);
    EXPECT_EQ(shownEditorTip(), nullptr);
}

// Compares each control with and without focus. The window must be active first, because
// hasFocus() is false for a widget in an inactive window.
TEST_F(EditorCards, TheFocusedControlCarriesAnAccentRing) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EditorCardWidget* oscillator = cardTitled("OSCILLATOR 01");
    EditorCardWidget* sequencer = cardTitled("STEP SEQUENCER");
    const std::vector<ControlWidget*> controls{
        controlOf<KnobWidget>(oscillator, ControlKind::knob),
        controlOf<SwitchWidget>(oscillator, ControlKind::toggle),
        controlOf<ChoiceWidget>(oscillator, ControlKind::choice),
        controlOf<SliderWidget>(oscillator, ControlKind::slider),
        controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 0),
        controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 3),
        controlOf<CardControlWidget>(sequencer, ControlKind::stepSlider),
        controlOf<CardControlWidget>(cardTitled("ENVELOPE SHAPER"), ControlKind::tab),
    };
    const QColor accent = toQColor(EditorPalette::accent);
    for (ControlWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        const std::string name = controlKindName(control->spec().kind).data();
        // The picture without focus. It tells the ring apart from accent colour the control
        // already carries, and the control must match it again at the end.
        const QImage before = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(control->hasFocus()) << name;
        const QImage focused = control->grab().toImage();
        int changed = 0;
        int accentPixels = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                // Unchanged pixels are skipped, so just what the focus added is counted.
                if (focused.pixel(x, y) == before.pixel(x, y)) continue;
                ++changed;
                const QColor c(focused.pixel(x, y));
                // A channel may differ by up to 39 from the accent, which lets in strokes blended
                // with the background at their edges.
                accentPixels += std::abs(c.red() - accent.red()) < 40 && std::abs(c.green() - accent.green()) < 40 &&
                                std::abs(c.blue() - accent.blue()) < 40;
            }
        }
        EXPECT_GT(accentPixels, 20) << name;
        control->clearFocus();
        settle();
        // Compared pixel for pixel, so no trace of the ring may stay behind.
        EXPECT_EQ(control->grab().toImage(), before) << name;
    }
}

// Moves the focus as Tab would and uses the keys. Space turns the switch on, Return selects a step
// and Right raises the pitch by one semitone. Controls are looked up again after a key that may
// rebuild their card, since the focus has to be on the widget that is there now.
TEST_F(EditorCards, TabReachesSwitchesAndStepsAndTheirKeysWork) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* mode = controlOf<SwitchWidget>(cardTitled("OSCILLATOR 01"), ControlKind::toggle);
    EXPECT_EQ(mode->focusPolicy(), Qt::TabFocus);
    mode->setFocus(Qt::TabFocusReason);
    QTest::keyClick(mode, Qt::Key_Space);
    EXPECT_EQ(window->model().value(Parameter::osc1Mode), 1.0f);
    // The rows were rebuilt for the wavetable mode; the focus stays on the switch.
    EXPECT_TRUE(controlOf<SwitchWidget>(cardTitled("OSCILLATOR 01"), ControlKind::toggle)->hasFocus());
    EditorCardWidget* sequencer = cardTitled("STEP SEQUENCER");
    auto* third = controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 2);
    third->setFocus(Qt::TabFocusReason);
    QTest::keyClick(third, Qt::Key_Return);
    EXPECT_EQ(sequencer->state().selected, 2);
    EXPECT_TRUE(controlOf<CardControlWidget>(sequencer, ControlKind::stepButton, 2)->hasFocus());
    // Fetched after the third step was selected, so the slider edits index 2.
    auto* pitch = controlOf<CardControlWidget>(sequencer, ControlKind::stepSlider, 0);
    const std::int64_t note = window->model().steps.get()[2].note;
    pitch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pitch, Qt::Key_Right);
    EXPECT_EQ(window->model().steps.get()[2].note, note + 1);
}

// The picture is a box 56 high with 6 of padding above and below, 68 in all. At sustain 0 or 1 the
// plateau lies right on the box's edge, so half of its stroke falls in the padding and would be
// lost if drawing were clipped to the box.
TEST_F(EditorCards, TheEnvelopePictureDrawsItsPlateauWholeOnEitherEdge) {
    EditorCardWidget* envelope = cardTitled("ENVELOPE SHAPER");
    auto* picture = controlOf<PreviewWidget>(envelope, ControlKind::envelopeShape);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->height(), 68);
    // Sets the sustain, draws the picture and returns the rows where one column crosses the curve.
    // For a width of 212 that column is 6 + 200 * 0.6 = 126.
    const auto mintRows = [&](float sustain) {
        window->model().setValue(sustain, Parameter::ampSustain);
        settle();
        const QImage image = picture->grab().toImage();
        // The plateau runs from 0.48 to 0.75 of the 56-high box's width; look at its middle.
        const int x = 6 + static_cast<int>((image.width() - 12) * 0.6);
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c(image.pixel(x, y));
            // Green has to stand out from red by more than 20, which leaves out greys and the
            // black backdrop, whose channels are equal.
            if (c.green() > 90 && c.green() > c.red() + 20) rows.push_back(y);
        }
        return std::make_pair(rows, image);
    };
    // Sustain 0: the plateau on the box's bottom edge (y = 6 + 56), both halves of its 1.5 width.
    const auto [bottom, image] = mintRows(0.0f);
    ASSERT_FALSE(bottom.empty());
    // A stroke 1.5 wide centred on y = 62 covers 61.25 to 62.75, so rows 61 and 62 must both be
    // coloured.
    EXPECT_LE(bottom.front(), 61);
    EXPECT_GE(bottom.back(), 62);
    // The black backdrop covers the padding too, the whole 68.
    const QColor panel = toQColor(EditorPalette::panel);
    // Rows 2 and 65 lie in the padding above and below the box.
    EXPECT_LT(QColor(image.pixel(image.width() / 2, 2)).lightness(), panel.lightness());
    EXPECT_LT(QColor(image.pixel(image.width() / 2, 65)).lightness(), panel.lightness());
    // Sustain 1: on the top edge (y = 6).
    const auto top = mintRows(1.0f).first;
    ASSERT_FALSE(top.empty());
    // Centred on y = 6 the stroke covers 5.25 to 6.75, which is rows 5 and 6.
    EXPECT_LE(top.front(), 5);
    EXPECT_GE(top.back(), 6);
}

}  // namespace
}  // namespace nolve::qt
