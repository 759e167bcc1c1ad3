// Counts allocations (CountingAllocator.hpp) to show that
// the render path neither allocates nor frees, and to make one allocation fail on purpose.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "SynthCore/model/Wavetable.hpp"

#include "CountingAllocator.hpp"

namespace nolve {
namespace {

using P = Parameter;

// The trailing fields default to 0, so a call site spells out just the fields its command kind
// needs. The frame is an offset within one render call, which is why the lists below stay under
// 512.
RenderCommand command(int64_t frame, CommandKind kind, int32_t index = 0, float a = 0.0f, float b = 0.0f,
                      float c = 0.0f, float d = 0.0f) {
    return RenderCommand{frame, static_cast<int32_t>(kind), index, a, b, c, d};
}

// A parameter travels as its raw value in the index field, with the new setting in the first
// float.
RenderCommand set(int64_t frame, Parameter p, float v) {
    return command(frame, CommandKind::setParameter, p.rawValue(), v);
}

// The other tests expect a count of 0, which a counter that never runs would also give. This one
// shows that the counter moves, so those zeros mean something.
TEST(RenderAllocation, TheCountingAllocatorSeesAllocations) {
    const long before = allocations.load();
    auto* p = new int(3);
    // 64-byte alignment is above what plain new promises on common platforms, so this goes through
    // the align_val_t overload. A counter hooked into just the ordinary operator new would miss it
    // and the total would be 1.
    auto* q = new (std::align_val_t{64}) double[4];
    // C++ lets a compiler leave out a new expression whose result it can see is unused, so both
    // pointers are handed out before they are freed.
    escape(p);
    escape(q);
    delete p;
    ::operator delete[](q, std::align_val_t{64});
    // Comparing with the count taken at the start keeps out whatever the test framework allocated
    // earlier: one int and one array make 2.
    EXPECT_EQ(allocations.load() - before, 2);
}

// Builds the processor, the buffers and the event lists first, then renders all lists three times
// between two readings of the counters. Anything added to the counted stretch must itself be free
// of allocations, or it will be blamed on the render path.
TEST(RenderAllocation, RenderingAllocatesNothing) {
    auto sp = SynthProcessor::create(48000.0f);
    ASSERT_NE(sp, nullptr);
    constexpr int64_t frames = 512;
    std::vector<float> left(frames), right(frames);

    // Every call's events are built before counting starts.
    std::vector<std::vector<RenderCommand>> calls;
    {
        std::vector<RenderCommand> notes{set(0, P::polyphony, 24.0f), set(0, P::unisonCount, 7.0f),
                                         set(0, P::fmMix, 0.5f),      set(0, P::transientMix, 0.5f),
                                         set(0, P::ringMix, 0.5f),    set(0, P::osc1Mode, 1.0f)};
        // Thirty notes are six more than the 24 voices set above. They start at frames 0, 16 and
        // so on up to 464, inside the 512-frame call, and run from note 30 to note 117.
        for (int n = 0; n < 30; ++n) notes.push_back(command(n * 16, CommandKind::noteOn, 30 + 3 * n, 0.9f));  // steals
        calls.push_back(notes);
    }
    for (int model = 0; model < 8; ++model) {
        // Polyphony falls to 4 at frame 100, while notes from earlier lists may still be held, and
        // returns to 24 at frame 450. The pressure names note 60 each time, so it matches the note
        // just started only when model is 0.
        calls.push_back({set(0, P::filterType, static_cast<float>(model)), set(100, P::polyphony, 4.0f),
                         command(200, CommandKind::noteOn, 60 + model, 0.7f),
                         command(300, CommandKind::polyPressure, 60, 0.3f),
                         command(400, CommandKind::noteOff, 60 + model), set(450, P::polyphony, 24.0f)});
    }
    {
        // Every parameter to its upper and then its lower bound, and back to Init.
        std::vector<RenderCommand> everything;
        // Notes are started after each sweep, at frames 20 and 210, so voices begin under both
        // extremes and not merely have them applied while sounding. The list keeps its frames in
        // rising order: 10, 20, 200, 210, 400.
        for (Parameter p : Parameter::allCases()) everything.push_back(set(10, p, p.range().upper));
        for (int n = 0; n < 8; ++n) everything.push_back(command(20, CommandKind::noteOn, 40 + n, 1.0f));
        for (Parameter p : Parameter::allCases()) everything.push_back(set(200, p, p.range().lower));
        for (int n = 0; n < 8; ++n) everything.push_back(command(210, CommandKind::noteOn, 50 + n, 1.0f));
        for (Parameter p : Parameter::allCases()) everything.push_back(set(400, p, p.initValue()));
        calls.push_back(everything);
    }
    // Note 60 is released at frame 2 with the pedal down, so the pedal coming up at frame 3 is
    // what lets it go. The arpeggiator is then switched off while latched, and the sequencer runs
    // for a single frame.
    calls.push_back({command(0, CommandKind::sustainPedal, 0, 1.0f),
                     command(1, CommandKind::noteOn, 60, 1.0f),
                     command(2, CommandKind::noteOff, 60),
                     command(3, CommandKind::sustainPedal, 0, 0.0f),
                     set(4, P::arpOn, 1.0f),
                     set(4, P::arpLatch, 1.0f),
                     command(5, CommandKind::noteOn, 64, 1.0f),
                     set(6, P::arpOn, 0.0f),
                     set(7, P::sequencerOn, 1.0f),
                     set(8, P::sequencerOn, 0.0f),
                     set(9, P::livingMaterialsVersion, 1.0f),
                     command(10, CommandKind::noteOn, 67, 1.0f),
                     command(300, CommandKind::allNotesOff),
                     command(301, CommandKind::clockPulse),
                     command(302, CommandKind::transportStart),
                     command(303, CommandKind::transportStop),
                     command(304, CommandKind::setSequenceStep, 2, 3.0f, 0.5f, 0.5f, 1.0f),
                     command(305, CommandKind::setArpStep, 2, 1.0f, 1.0f, 0.5f, 0.5f),
                     command(306, CommandKind::pitchBend, 0, 0.5f),
                     command(307, CommandKind::modWheel, 0, 0.5f)});

    // Read after the last list is built, since growing those vectors allocates too.
    const long allocatedBefore = allocations.load();
    const long freedBefore = deallocations.load();
    // Later rounds meet the voices, effects and settings left by the earlier ones, so an
    // allocation that depends on such leftovers is caught as well.
    for (int round = 0; round < 3; ++round) {
        for (const auto& events : calls) {
            // Commands also reach the engine through the bridge, so each call has 40 of them
            // waiting, with cutoffs from 200 to 2150, beside its event list.
            for (int n = 0; n < 40; ++n) {
                synth_bridge_push(sp->bridge(), SynthCommand::init(static_cast<int32_t>(CommandKind::setParameter),
                                                                   P::cutoff, 200.0f + 50.0f * static_cast<float>(n)));
            }
            sp->render(left.data(), right.data(), frames, 0, events);
            sp->render(left.data(), right.data(), frames, 0, {});
        }
        // A block of zero frames has to keep the same promise.
        sp->render(left.data(), right.data(), 0, 0, {});
    }
    EXPECT_EQ(allocations.load() - allocatedBefore, 0);
    // Frees are checked separately: releasing memory obtained before the first reading would leave
    // the allocation count at 0.
    EXPECT_EQ(deallocations.load() - freedBefore, 0);
    // Zero voices is acceptable here, because the last list sends allNotesOff. The next test
    // demands at least one.
    EXPECT_GT(synth_telemetry_voices(sp->bridge()), -1);
}

// A wavetable for slot 4: eight frames of a pulse-like cycle.
Wavetable importedTable() {
    Wavetable table;
    table.name = "Import";
    table.id = Uuid::random();
    table.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
    for (std::size_t f = 0; f < table.frames.size(); ++f) {
        for (std::size_t i = 0; i < Wavetable::cycleSize; ++i) {
            // The high part grows by 128 samples a frame: samples 0 to 127 in frame 0, 0 to 511 in
            // frame 3. The frames therefore differ, and morphing between them changes the sound.
            table.frames[f][i] = i < 128 * (f + 1) ? 0.8f : -0.8f;
        }
    }
    return table;
}

// The sequencer (ratchets, delays, ties, slides, accents, cutoff locks, chance), the five
// arpeggiator modes, both clocks with the motion lane, synced LFOs and delay, the duck, every
// effect, wavetable voices on an imported table and Living Materials voices.
TEST(RenderAllocation, MusicalFeaturesEffectsWavetablesAndModalVoicesAllocateNothing) {
    auto sp = SynthProcessor::create(48000.0f, importedTable());
    ASSERT_NE(sp, nullptr);
    constexpr int64_t frames = 512;
    std::vector<float> left(frames), right(frames);

    std::vector<std::vector<RenderCommand>> calls;
    {
        std::vector<RenderCommand> setup{
            set(0, P::bpm, 240.0f),          set(0, P::division, 2.0f),       set(0, P::swing, 0.3f),
            set(0, P::polyphony, 24.0f),     set(0, P::unisonCount, 3.0f),    set(0, P::osc1Mode, 1.0f),
            set(0, P::osc1TableA, 4.0f),     set(0, P::osc1TableB, 2.0f),     set(0, P::osc1Morph, 0.4f),
            set(0, P::osc1WarpMode, 3.0f),   set(0, P::osc1WarpAmount, 0.5f), set(0, P::osc2Mode, 1.0f),
            set(0, P::osc2TableA, 1.0f),     set(0, P::chorusMix, 0.5f),      set(0, P::delayMix, 0.5f),
            set(0, P::delaySync, 1.0f),      set(0, P::roomMix, 0.5f),        set(0, P::ensembleMix, 0.5f),
            set(0, P::duckDepth, 0.7f),      set(0, P::macroSpace, 0.9f),     set(0, P::lfo1Sync, 1.0f),
            set(0, P::lfo1Shape, 3.0f),      set(0, P::lfo2Shape, 1.0f),      set(0, P::motionOn, 1.0f),
            set(0, P::motionDivision, 2.0f), set(0, P::mod3Source, 8.0f),     set(0, P::mod3Amount, 0.5f),
            set(0, P::sequenceScale, 1.0f),  set(0, P::sequenceLength, 7.0f)};
        // The remainders repeat at different lengths, so neighbouring steps get different
        // mixtures. Step 7, for example, gets timing values 1.0, 4 and 0.2, while i % 8 covers
        // every value that three bits can hold.
        for (int i = 0; i < 16; ++i) {
            setup.push_back(command(0, CommandKind::setSequenceStep, i, static_cast<float>(i % 5), 0.9f, 0.7f, 1.0f));
            setup.push_back(command(0, CommandKind::setSequenceStepTiming, i, i % 3 == 0 ? 0.5f : 1.0f,
                                    static_cast<float>(1 + i % 4), 0.1f * static_cast<float>(i % 5)));
            setup.push_back(command(0, CommandKind::setSequenceStepArticulation, i, static_cast<float>(i % 8), 1.0f));
        }
        // Switched on at frame 10, after the steps have been written at frame 0, so it starts on
        // the finished pattern.
        setup.push_back(set(10, P::sequencerOn, 1.0f));
        calls.push_back(setup);
    }
    for (int mode = 0; mode < 5; ++mode) {
        calls.push_back({set(0, P::arpOn, 1.0f), set(0, P::arpMode, static_cast<float>(mode)),
                         set(0, P::arpOctaves, 3.0f), command(1, CommandKind::noteOn, 60, 0.9f),
                         command(2, CommandKind::noteOn, 64, 0.8f), command(3, CommandKind::noteOn, 67, 0.7f),
                         command(4, CommandKind::setArpStep, mode, 2.0f, 1.0f, 0.5f, 0.5f)});
        // Latch goes on at frame 300 while notes 60 and 67 are still held, and only then are they
        // released. Releasing them first would leave nothing to latch.
        calls.push_back({command(100, CommandKind::noteOff, 64), set(300, P::arpLatch, 1.0f),
                         command(301, CommandKind::noteOff, 60), command(302, CommandKind::noteOff, 67)});
        calls.push_back({set(0, P::arpLatch, 0.0f), set(1, P::arpOn, 0.0f)});
    }
    {
        std::vector<RenderCommand> external{set(0, P::clockSource, 1.0f), command(1, CommandKind::transportStart)};
        // The last of the 24 pulses falls at 10 + 20 * 23 = 470, still inside the call.
        for (int pulse = 0; pulse < 24; ++pulse) external.push_back(command(10 + 20 * pulse, CommandKind::clockPulse));
        calls.push_back(external);
        // Pulses arrive both before and after the stop, then the clock source goes back to 0 for
        // the lists that follow and for the next round.
        calls.push_back({command(0, CommandKind::clockPulse), command(200, CommandKind::transportStop),
                         command(300, CommandKind::clockPulse), set(400, P::clockSource, 0.0f)});
    }
    calls.push_back({set(0, P::livingMaterialsVersion, 1.0f), set(1, P::macroBrightness, 0.8f),
                     command(2, CommandKind::noteOn, 48, 1.0f), command(200, CommandKind::noteOff, 48)});
    calls.push_back(
        {set(0, P::livingMaterialsVersion, 0.0f), set(1, P::sequencerOn, 0.0f), set(2, P::sequencerOn, 1.0f)});

    const long allocatedBefore = allocations.load();
    const long freedBefore = deallocations.load();
    for (int round = 0; round < 3; ++round) {
        for (const auto& events : calls) {
            sp->render(left.data(), right.data(), frames, 0, events);
            // Six empty calls give each list 7 * 512 = 3584 frames in all, so steps, delays and
            // releases that fall after the events are rendered too. At 240 beats a minute one beat
            // lasts 12000 frames.
            for (int n = 0; n < 6; ++n) sp->render(left.data(), right.data(), frames, 0, {});
        }
    }
    EXPECT_EQ(allocations.load() - allocatedBefore, 0);
    EXPECT_EQ(deallocations.load() - freedBefore, 0);
    // Voices must still be sounding at the end, so the zeros above cannot come from a silent
    // engine.
    EXPECT_GT(synth_telemetry_voices(sp->bridge()), 0);
}

TEST(RenderAllocation, AProcessorWhoseBridgeCannotBeAllocatedIsNotMade) {
    // Arms the allocator to refuse a nothrow request of exactly this size, which picks out the
    // bridge among the allocations made by create.
    failNothrowOfSize.store(sizeof(synth_bridge));
    EXPECT_EQ(SynthProcessor::create(48000.0f), nullptr);
    EXPECT_EQ(failNothrowOfSize.load(), 0u);  // the bridge's allocation was the one refused
    // The refusal applied once, so the same call now succeeds. A failed attempt shows up as a null
    // pointer, not as an exception.
    EXPECT_NE(SynthProcessor::create(48000.0f), nullptr);
}

}  // namespace
}  // namespace nolve
