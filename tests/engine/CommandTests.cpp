#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

using P = Parameter;
using Stage = Envelope::Stage;

// GoogleTest builds a new fixture for each test, so every test starts with a new processor at
// default parameters and nothing carries over from one to the next.
class Commands : public ::testing::Test {
protected:
    // Applies the events in one frame.
    void apply(const std::vector<RenderCommand>& events) { rig.step(events); }
    void press(int note, float velocity = 0.8f) { apply({noteOn(0, note, velocity)}); }
    void lift(int note) { apply({noteOff(0, note)}); }
    void set(Parameter p, float v) { apply({parameter(0, p, v)}); }
    // Hands the voice back from the lanes before returning it, so fields read or written here are
    // the voice's own. Call it again after a render instead of keeping the reference, since the
    // voice may have gone back into the lanes.
    Voice& voice(int i) { return rig.voice(i); }
    SynthProcessor& sp() { return rig.sp(); }

    EngineRig rig;
};

TEST_F(Commands, LoweringThePolyphonyReleasesTheVoicesAboveIt) {
    set(P::polyphony, 8.0f);
    for (int n = 0; n < 8; ++n) press(60 + n);
    set(P::polyphony, 2.0f);
    EXPECT_FALSE(voice(0).released);
    EXPECT_FALSE(voice(1).released);
    for (int v = 2; v < 8; ++v) {
        EXPECT_TRUE(voice(v).active) << v;  // sounding out their release
        EXPECT_TRUE(voice(v).released) << v;
    }
}

TEST_F(Commands, ANewNoteTakesTheFirstFreeCandidate) {
    set(P::polyphony, 4.0f);
    for (int n = 0; n < 4; ++n) press(60 + n);
    // Voices 2 and 5 are both free, but polyphony 4 makes only voices 0 to 3 candidates. The note
    // must therefore land on voice 2, without a fade because nothing was sounding there.
    voice(2).active = false;
    voice(5).active = false;
    press(70);
    EXPECT_EQ(voice(2).note, 70);
    EXPECT_EQ(voice(2).crossfade, 0);
    EXPECT_FALSE(voice(5).active);
}

TEST_F(Commands, TakeoverPrefersAReleasedVoiceThenTheOldestNote) {
    set(P::polyphony, 4.0f);
    for (int n = 0; n < 4; ++n) press(60 + n);
    press(70);  // every candidate sounds: the oldest note, on voice 0, is taken over
    EXPECT_EQ(voice(0).note, 70);
    EXPECT_EQ(voice(0).crossfade, 63);  // a 64-sample fade, one sample into it
    lift(63);                           // voice 3 holds the newest of the old notes but is released now
    press(71);
    EXPECT_EQ(voice(3).note, 71);
    EXPECT_FALSE(voice(3).released);
    press(72);  // oldest unreleased: voice 1 (note 61)
    EXPECT_EQ(voice(1).note, 72);
}

TEST_F(Commands, ATakeoverFadesThePreviousNoteOutOver64Samples) {
    set(P::polyphony, 1.0f);
    press(48);
    rig.render(500);
    const float last = voice(0).lastL;
    // With a last sample of zero, the fade checks below could pass without any old sound in the
    // blend.
    ASSERT_NE(last, 0.0f);
    press(55);  // the frame of the press already plays the first faded sample
    Voice& faded = voice(0);
    EXPECT_EQ(faded.transitionL, last);
    EXPECT_EQ(faded.lastL, last);  // weight 64/64 on the old sample
    EXPECT_EQ(faded.crossfade, 63);

    // A copy without the fade runs the same note; the fade only blends the outputs.
    Voice plain = faded;
    // The copy shares the oscillator, envelope and filter state of the original, so the two
    // outputs can differ only by the fade.
    plain.crossfade = 0;
    std::vector<float> params(Parameter::count);
    // These are the smoothed values the processor holds now, frozen for both voices so that
    // parameter movement cannot enter the comparison.
    for (Parameter p : Parameter::allCases()) params[static_cast<std::size_t>(p.rawValue())] = Access::current(sp(), p);
    const auto* bank = static_cast<const WavetableBank*>(synth_bridge_get_bank(sp().bridge()));
    // The press's frame used weight 64/64, so n = 1 expects 63/64 of the old sample, n = 63
    // expects 1/64, and from n = 64 on the two voices must match exactly.
    for (int n = 1; n <= 70; ++n) {
        const StereoFrame a = faded.render(params.data(), *bank, params.data(), 0, 0, 0, 0, 0, 0);
        const StereoFrame b = plain.render(params.data(), *bank, params.data(), 0, 0, 0, 0, 0, 0);
        const float w = n < 64 ? static_cast<float>(64 - n) / 64.0f : 0.0f;
        EXPECT_EQ(a.left, b.left * (1.0f - w) + last * w) << n;
    }
}

TEST_F(Commands, MonoLegatoMovesTheVoiceWithoutRestartingIt) {
    set(P::polyphony, 1.0f);
    set(P::legato, 1.0f);
    apply({parameter(0, P::glide, 0.2f)});
    rig.render(2000);  // the glide time settles
    press(60);
    rig.render(1000);
    // Had the envelope still been in its attack, a restart would leave the same stage and the
    // checks below could not tell the two apart.
    const Stage before = voice(0).amp.stage;
    ASSERT_NE(before, Stage::attack);
    press(64);
    EXPECT_EQ(voice(0).note, 64);
    EXPECT_EQ(voice(0).crossfade, 0);
    EXPECT_EQ(voice(0).amp.stage, before);
    EXPECT_LT(voice(0).pitch, 60.5f);  // gliding up from C
    rig.render(14400);                 // 1.5 time constants: 78 % of the way
    // A glide of 0.2 s is 9600 samples at 48 kHz, so after 14400 the pitch is near 60 + 4 * 0.78 =
    // 63.1.
    EXPECT_GT(voice(0).pitch, 62.5f);
    lift(64);  // back to the held C, the same way
    EXPECT_EQ(voice(0).note, 60);
    EXPECT_EQ(voice(0).crossfade, 0);
    EXPECT_FALSE(voice(0).released);
    EXPECT_EQ(voice(0).amp.stage, before);
    // The way back starts from the pitch reached, about 63.1, and one frame hardly moves it. A
    // jump to the new note would read 60.
    EXPECT_GT(voice(0).pitch, 62.5f);
}

TEST_F(Commands, MonoWithoutLegatoRetriggersAndReturnsToTheHeldKey) {
    set(P::polyphony, 1.0f);
    press(60);
    rig.render(1000);
    press(64);
    EXPECT_EQ(voice(0).note, 64);
    EXPECT_EQ(voice(0).crossfade, 63);  // one faded sample rendered in the press's frame
    EXPECT_EQ(voice(0).amp.stage, Stage::attack);
    rig.render(1000);
    // Key 60 was never lifted, so the voice returns to it instead of releasing. Without legato
    // this return is a takeover too, with its own 64-sample fade.
    lift(64);
    EXPECT_EQ(voice(0).note, 60);
    EXPECT_FALSE(voice(0).released);
    EXPECT_EQ(voice(0).crossfade, 63);
}

TEST_F(Commands, GlideOnAnIdleVoiceStartsFromTheLastStartedNote) {
    set(P::polyphony, 1.0f);
    apply({parameter(0, P::glide, 0.2f)});
    rig.render(4000);
    press(48);
    lift(48);
    rig.render(48000);  // the note ends
    // The glide has to start on an idle voice. If the old note still sounded, its own pitch could
    // explain the result.
    ASSERT_FALSE(voice(0).active);
    press(60);
    // The new note has already replaced 48 as the last started pitch, yet the glide below still
    // begins at 48, so the old value has to be used before it is overwritten.
    EXPECT_EQ(Access::lastPitch(sp()), 60.0f);
    EXPECT_GT(voice(0).pitch, 48.0f);
    EXPECT_LT(voice(0).pitch, 48.5f);
}

TEST_F(Commands, TheSustainPedalHoldsReleasedKeys) {
    apply({event(0, CommandKind::sustainPedal, 0, 1.0f)});
    press(60);
    lift(60);
    EXPECT_FALSE(voice(0).released);
    // Down follows the key itself, while held also covers keys kept by the pedal or the latch. The
    // voice is released when held ends, not when down does.
    EXPECT_TRUE(Access::held(sp(), 60));
    EXPECT_FALSE(Access::down(sp(), 60));
    apply({event(0, CommandKind::sustainPedal, 0, 0.5f)});  // 0.5 is pedal up
    EXPECT_TRUE(voice(0).released);
    EXPECT_FALSE(Access::held(sp(), 60));
}

TEST_F(Commands, ANewPressReplacesTheLatchedChord) {
    set(P::clockSource, 1.0f);  // an external clock without pulses: the arpeggiator plays nothing
    set(P::arpOn, 1.0f);
    set(P::arpLatch, 1.0f);
    for (int note : {60, 64, 67}) press(note);
    for (int note : {60, 64, 67}) lift(note);
    for (int note : {60, 64, 67}) EXPECT_TRUE(Access::held(sp(), note));
    EXPECT_EQ(rig.activeVoices(), 0);  // the arpeggiator plays them, not the keys
    // No key is down at this point, so the press begins a new chord and the latched one is
    // dropped.
    press(62);
    for (int note : {60, 64, 67}) EXPECT_FALSE(Access::held(sp(), note));
    EXPECT_TRUE(Access::held(sp(), 62));
    set(P::arpLatch, 0.0f);  // latched keys that are up are dropped
    EXPECT_TRUE(Access::held(sp(), 62));
    lift(62);
    EXPECT_FALSE(Access::held(sp(), 62));
}

TEST_F(Commands, TheFirstArpeggioKeyRestartsThePattern) {
    set(P::clockSource, 1.0f);  // an external clock without pulses: the arpeggiator plays nothing
    set(P::arpOn, 1.0f);
    // Planted values stand in for a pattern in progress, so that a restart is visible in both the
    // index and the clock.
    Access::arpIndex(sp()) = 5;
    Access::clockRemaining(sp()) = 100.0;
    press(60);
    EXPECT_EQ(Access::arpIndex(sp()), 0);
    EXPECT_LE(Access::clockRemaining(sp()), 0.0);
    Access::arpIndex(sp()) = 3;
    // Key 60 is still down, so this press joins the chord and the pattern keeps its place.
    press(64);  // not the first key
    EXPECT_EQ(Access::arpIndex(sp()), 3);
}

TEST_F(Commands, SwitchingTheArpeggiatorOffPlaysTheKeysStillDown) {
    set(P::clockSource, 1.0f);  // an external clock without pulses: the arpeggiator plays nothing
    set(P::polyphony, 8.0f);
    set(P::arpOn, 1.0f);
    set(P::arpLatch, 1.0f);
    press(67);
    lift(67);  // latched only
    press(60);
    press(64);
    ASSERT_EQ(rig.activeVoices(), 0);
    set(P::arpOn, 0.0f);
    EXPECT_EQ(rig.activeVoices(), 2);
    EXPECT_EQ(voice(0).note, 60);
    EXPECT_EQ(voice(1).note, 64);
    // Keyboard origin ties the voices to their keys. With sequencer origin, switching the
    // sequencer off would release them.
    EXPECT_EQ(voice(0).origin, NoteOrigin::keyboard);
    EXPECT_FALSE(Access::held(sp(), 67));
}

// Either switch of the arpeggiator restarts the pattern and the clock, a running sequencer's too:
// the switch's own frame is a step (Init's 112 BPM in sixteenths), whatever was left of the old one.
TEST_F(Commands, SwitchingTheArpeggiatorRestartsTheClock) {
    const double stepLength = 48000.0 * 60.0 / 112.0 / 4.0;
    for (const float sequencer : {1.0f, 0.0f}) {
        set(P::sequencerOn, sequencer);
        for (const float arp : {1.0f, 0.0f}) {
            Access::clockRemaining(sp()) = 1234.0;
            Access::arpIndex(sp()) = 5;
            set(P::arpOn, arp);
            EXPECT_EQ(Access::arpIndex(sp()), 0) << sequencer << arp;
            // The clock runs only for the sequencer or for held keys; without either it waits at 0.
            const double left = sequencer > 0.5f ? stepLength - 1.0 : 0.0;
            EXPECT_DOUBLE_EQ(Access::clockRemaining(sp()), left) << sequencer << arp;
        }
    }
    // A value that stays on either side is no switch.
    set(P::arpOn, 1.0f);
    Access::clockRemaining(sp()) = 77.0;
    set(P::arpOn, 0.9f);
    EXPECT_EQ(Access::clockRemaining(sp()), 77.0);
}

TEST_F(Commands, SequencerOffReleasesOnlySequencerVoices) {
    press(60);
    press(62);
    // Relabelling a key's voice gives the test a sequencer note without running the sequencer, so
    // the two voices differ in origin as well as note.
    voice(1).origin = NoteOrigin::sequencer;
    Access::stepIndex(sp()) = 7;
    set(P::sequencerOn, 0.0f);
    EXPECT_FALSE(voice(0).released);
    EXPECT_TRUE(voice(1).released);
    // The reset value is -1 because 0 is already the index of a real step.
    EXPECT_EQ(Access::stepIndex(sp()), -1);
}

TEST_F(Commands, AllNotesOffSilencesEveryVoiceInTheSameFrame) {
    apply({event(0, CommandKind::sustainPedal, 0, 1.0f), event(0, CommandKind::modWheel, 0, 0.6f),
           event(0, CommandKind::pitchBend, 0, -0.5f)});
    for (int n = 0; n < 5; ++n) press(50 + n);
    rig.render(480);
    // The keys are still down and the pedal is pressed, so either would keep the notes held. This
    // command has to clear both, and it skips the release stage.
    apply({event(0, CommandKind::allNotesOff)});
    EXPECT_EQ(rig.activeVoices(), 0);
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ(voice(v).amp.stage, Stage::idle);
        EXPECT_EQ(voice(v).amp.value, 0.0f);
        EXPECT_EQ(voice(v).lastL, 0.0f);
    }
    for (int n = 0; n < 5; ++n) EXPECT_FALSE(Access::held(sp(), 50 + n));
    EXPECT_FALSE(Access::pedal(sp()));
    EXPECT_EQ(Access::wheel(sp()), 0.0f);
    EXPECT_EQ(Access::bend(sp()), 0.0f);
}

TEST_F(Commands, PolyPressureReachesOnlyKeyboardVoicesOfItsKey) {
    press(60);
    // The second press of the same key takes another voice, giving two voices on note 60 that can
    // be told apart by origin once voice 1 is relabelled.
    press(60);
    press(62);
    voice(1).origin = NoteOrigin::sequencer;
    apply({event(0, CommandKind::polyPressure, 60, 0.7f)});
    EXPECT_EQ(voice(0).keyPressure, 0.7f);
    EXPECT_EQ(voice(1).keyPressure, 0.0f);
    EXPECT_EQ(voice(2).keyPressure, 0.0f);
    EXPECT_EQ(Access::notePressure(sp(), 60), 0.7f);
    press(60);  // a new press starts from no pressure
    EXPECT_EQ(Access::notePressure(sp(), 60), 0.0f);
}

TEST_F(Commands, StepCommandsStoreTheirNormalisedArguments) {
    // Arguments are normalised, not refused: note -3.7 truncates to -3, gate 2 clamps to 1, and a
    // NaN enable counts as off. Ratchets of 3.5 become 4, where truncation would give 3, and delay
    // 0.9 clamps to 0.5. Articulation 5 is 1 + 4, tie and accent without slide, and its cutoff
    // lock of -3 stops at -2. For the arpeggio, index 7.9 gives 7, octave -1 gives 0, gate 0.01
    // gives 0.05 and length 40 gives 16.
    apply({event(0, CommandKind::setSequenceStep, 3, -3.7f, 0.5f, 2.0f, std::nanf("")),
           event(0, CommandKind::setSequenceStepTiming, 3, 0.25f, 3.5f, 0.9f),
           event(0, CommandKind::setSequenceStepArticulation, 3, 5.0f, -3.0f),
           event(0, CommandKind::setArpStep, 15, 7.9f, -1.0f, 0.6f, 0.01f),
           event(0, CommandKind::setArpLength, 0, 40.0f)});
    const SequenceStep& step = Access::step(sp(), 3);
    EXPECT_EQ(step.note, -3);
    EXPECT_EQ(step.velocity, 0.5f);
    EXPECT_EQ(step.gate, 1.0f);
    EXPECT_FALSE(step.enabled);
    EXPECT_EQ(step.probability, 0.25f);
    EXPECT_EQ(step.ratchets, 4);
    EXPECT_EQ(step.delay, 0.5f);
    EXPECT_TRUE(step.tie);
    EXPECT_FALSE(step.slide);
    EXPECT_TRUE(step.accent);
    EXPECT_EQ(step.cutoffLock, -2.0f);
    const ArpStep& arp = Access::arpStep(sp(), 15);
    EXPECT_EQ(arp.noteIndex, 7);
    EXPECT_EQ(arp.octave, 0);
    EXPECT_EQ(arp.velocity, 0.6f);
    EXPECT_EQ(arp.gate, 0.05f);
    EXPECT_TRUE(arp.enabled);
    EXPECT_EQ(Access::arpLength(sp()), 16);
    apply({event(0, CommandKind::setArpStepEnabled, 15, 0.0f)});
    EXPECT_FALSE(Access::arpStep(sp(), 15).enabled);
}

TEST_F(Commands, RejectedCommandsChangeNothing) {
    const float cutoff = Access::target(sp(), P::cutoff);
    // Each command is dropped whole for a bad parameter index, a non-finite value, an unknown kind
    // or a note above 127.
    apply({event(0, CommandKind::setParameter, 140, 5.0f), event(0, CommandKind::setParameter, -1, 5.0f),
           event(0, CommandKind::setParameter, P::cutoff, std::nanf("")),
           event(0, static_cast<CommandKind>(0), 60, 1.0f), event(0, static_cast<CommandKind>(19), 60, 1.0f),
           event(0, CommandKind::noteOn, 128, 1.0f),
           event(0, CommandKind::noteOn, 60, std::numeric_limits<float>::infinity())});
    EXPECT_EQ(Access::target(sp(), P::cutoff), cutoff);
    EXPECT_EQ(rig.activeVoices(), 0);
    // Finite values outside a parameter's range are clamped instead of rejected, here 30 to 24 and
    // 5 to 20. Polyphony shows its new value within the frame, while cutoff is checked at its
    // target because the current value may still be moving there.
    apply({parameter(0, P::polyphony, 30.0f), parameter(0, P::cutoff, 5.0f)});
    EXPECT_EQ(Access::current(sp(), P::polyphony), 24.0f);
    EXPECT_EQ(Access::target(sp(), P::cutoff), 20.0f);
}

TEST_F(Commands, LivingMaterialsNotesPlayTheModalVoiceUntilItDiesAway) {
    set(P::livingMaterialsVersion, 1.0f);
    press(60, 1.0f);
    EXPECT_TRUE(voice(0).usesLivingMaterials);
    rig.render(4800);
    EXPECT_GT(synth_telemetry_left(sp().bridge()), 0.0f);
    lift(60);
    EXPECT_TRUE(voice(0).released);
    EXPECT_EQ(voice(0).materials.voice.gated, 0);
    // Lifting the key only ends the gate, and the voice stays active while it rings. Eight seconds
    // are enough for it to die away and free itself.
    rig.render(48000 * 8);
    EXPECT_FALSE(voice(0).active);
    set(P::livingMaterialsVersion, 0.0f);  // the next note on this voice starts afresh on the analog path
    press(62);
    EXPECT_FALSE(voice(0).usesLivingMaterials);
    EXPECT_EQ(voice(0).amp.stage, Stage::attack);
}

TEST_F(Commands, MotionAndClockSourceChangesResetTheirCounters) {
    Access::stepIndex(sp()) = 9;
    set(P::clockSource, 1.0f);
    EXPECT_EQ(Access::stepIndex(sp()), -1);
    // A new planted value shows whether the repeated command resets the index again.
    Access::stepIndex(sp()) = 4;
    set(P::clockSource, 1.0f);  // no change of on-ness, no reset
    EXPECT_EQ(Access::stepIndex(sp()), 4);
}

}  // namespace
}  // namespace nolve
