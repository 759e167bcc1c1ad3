// Render-path benchmarks at 48 kHz in blocks of 256 frames. Each reports "rtf", the real-time
// factor: seconds of audio rendered per second of CPU time on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace {

using nolve::CommandKind;
using nolve::Parameter;
using nolve::RenderCommand;
using nolve::SynthCommand;
using nolve::SynthProcessor;

constexpr float sampleRate = 48000.0f;
constexpr int64_t block = 256;

RenderCommand command(CommandKind kind, int32_t index, float a = 0.0f) {
    return RenderCommand{0, static_cast<int32_t>(kind), index, a, 0.0f, 0.0f, 0.0f};
}

RenderCommand set(Parameter p, float value) { return command(CommandKind::setParameter, p.rawValue(), value); }

std::vector<RenderCommand> chord(int voices) {
    std::vector<RenderCommand> notes;
    for (int i = 0; i < voices; ++i) notes.push_back(command(CommandKind::noteOn, 36 + 2 * i, 0.9f));
    return notes;
}

void reportRealTime(benchmark::State& state) {
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(block) / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

struct Output {
    std::array<float, block> left{};
    std::array<float, block> right{};
    void render(SynthProcessor& sp, const std::vector<RenderCommand>& events = {}) {
        sp.render(left.data(), right.data(), block, 0, events);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
};

// The Init patch, sustained notes.
void initPatch(benchmark::State& state, int voices) {
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    std::vector<RenderCommand> start{set(Parameter::polyphony, 24.0f)};
    for (const RenderCommand& note : chord(voices)) start.push_back(note);
    out.render(*sp, start);
    for (auto _ : state) out.render(*sp);
    reportRealTime(state);
}

void BM_InitPatch_1Voice(benchmark::State& state) { initPatch(state, 1); }
void BM_InitPatch_24Voices(benchmark::State& state) { initPatch(state, 24); }

// 24 voices of seven unison layers with every slot sounding (slot 1 on wavetables with a warp
// and a table morph, slot 2 morphing and hard-synced, slot 3 morphing), FM, ring modulation and
// the transient, while the filter model changes every block so that a model crossfade always
// runs and the notes are struck again every 85 ms so that the transient never ends.
void BM_WorstCase_24Voices(benchmark::State& state) {
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    std::vector<RenderCommand> start{
        set(Parameter::polyphony, 24.0f),     set(Parameter::unisonCount, 7.0f),  set(Parameter::unisonDetune, 30.0f),
        set(Parameter::osc1Mode, 1.0f),       set(Parameter::osc1TableA, 0.0f),   set(Parameter::osc1TableB, 2.0f),
        set(Parameter::osc1Morph, 0.4f),      set(Parameter::osc1Position, 0.5f), set(Parameter::osc1WarpMode, 1.0f),
        set(Parameter::osc1WarpAmount, 0.3f), set(Parameter::osc2Morph, 0.5f),    set(Parameter::sync, 1.0f),
        set(Parameter::osc3Level, 0.5f),      set(Parameter::osc3Morph, 0.5f),    set(Parameter::osc3Wave, 1.0f),
        set(Parameter::fmMix, 0.4f),          set(Parameter::ringMix, 0.5f),      set(Parameter::transientMix, 0.6f),
    };
    for (const RenderCommand& note : chord(24)) start.push_back(note);
    out.render(*sp, start);
    const std::vector<RenderCommand> ladder{set(Parameter::filterType, 0.0f)};
    const std::vector<RenderCommand> svf{set(Parameter::filterType, 2.0f)};
    std::vector<RenderCommand> restrike = chord(24);
    restrike.push_back(set(Parameter::filterType, 2.0f));
    int64_t n = 0;
    for (auto _ : state) {
        if (n % 16 == 15) {
            out.render(*sp, restrike);
        } else {
            out.render(*sp, n % 2 == 0 ? ladder : svf);
        }
        ++n;
    }
    reportRealTime(state);
}

// The first render call of a new processor after the audio unit's full control-block resend:
// 140 parameters, the host tempo, 16 steps of five commands each and the arpeggio length.
void BM_FirstRenderWithFullResend(benchmark::State& state) {
    Output out;
    for (auto _ : state) {
        state.PauseTiming();
        auto sp = SynthProcessor::create(sampleRate);
        state.ResumeTiming();
        nolve::synth_bridge* bridge = sp->bridge();
        int pushed = 0;
        for (Parameter p : Parameter::allCases()) {
            pushed += nolve::synth_bridge_push(
                bridge,
                SynthCommand::init(static_cast<int32_t>(CommandKind::setParameter), p.rawValue(), p.initValue()));
        }
        pushed += nolve::synth_bridge_push(
            bridge, SynthCommand::init(static_cast<int32_t>(CommandKind::setParameter), Parameter::bpm, 120.0f));
        for (int step = 0; step < 16; ++step) {
            pushed += nolve::synth_bridge_push(
                bridge,
                SynthCommand::init(static_cast<int32_t>(CommandKind::setSequenceStep), step, 0.0f, 0.8f, 0.65f, 1.0f));
            pushed += nolve::synth_bridge_push(
                bridge,
                SynthCommand::init(static_cast<int32_t>(CommandKind::setSequenceStepTiming), step, 1.0f, 1.0f, 0.0f));
            pushed += nolve::synth_bridge_push(
                bridge,
                SynthCommand::init(static_cast<int32_t>(CommandKind::setSequenceStepArticulation), step, 0.0f, 0.0f));
            pushed += nolve::synth_bridge_push(bridge, SynthCommand::init(static_cast<int32_t>(CommandKind::setArpStep),
                                                                          step, 0.0f, 0.0f, 1.0f, 0.75f));
            pushed += nolve::synth_bridge_push(
                bridge, SynthCommand::init(static_cast<int32_t>(CommandKind::setArpStepEnabled), step, 1.0f));
        }
        pushed += nolve::synth_bridge_push(
            bridge, SynthCommand::init(static_cast<int32_t>(CommandKind::setArpLength), 0, 8.0f));
        benchmark::DoNotOptimize(pushed);
        out.render(*sp);
        state.PauseTiming();
        sp.reset();
        state.ResumeTiming();
    }
    state.counters["commands"] = 221;
    reportRealTime(state);
}

// How the cost grows with the number of voices (0: the frame loop and effects alone).
void BM_InitPatch_NVoices(benchmark::State& state) { initPatch(state, static_cast<int>(state.range(0))); }

// The idle engine: no note, the effects holding only zeros, the LFOs, duck and clocks running on.
void BM_IdleEngine(benchmark::State& state) {
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    out.render(*sp, {set(Parameter::duckDepth, 0.5f), set(Parameter::lfo1Sync, 1.0f)});
    for (int n = 0; n < 200; ++n) out.render(*sp);  // until the parameters have come to rest
    for (auto _ : state) out.render(*sp);
    reportRealTime(state);
}

// The Init patch played by the sequencer's default steps, or arpeggiating four held keys, at
// 150 BPM: gated notes starting, releasing and ending all the time.
void sequenced(benchmark::State& state, std::vector<RenderCommand> start) {
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    start.push_back(set(Parameter::bpm, 150.0f));
    out.render(*sp, start);
    for (auto _ : state) out.render(*sp);
    reportRealTime(state);
}

void BM_InitPatch_Sequencer(benchmark::State& state) { sequenced(state, {set(Parameter::sequencerOn, 1.0f)}); }
void BM_InitPatch_Arpeggiator(benchmark::State& state) {
    std::vector<RenderCommand> start = chord(4);
    start.push_back(set(Parameter::arpOn, 1.0f));
    sequenced(state, start);
}

BENCHMARK(BM_InitPatch_1Voice);
BENCHMARK(BM_InitPatch_24Voices);
BENCHMARK(BM_WorstCase_24Voices);
BENCHMARK(BM_FirstRenderWithFullResend);
BENCHMARK(BM_IdleEngine);
BENCHMARK(BM_InitPatch_NVoices)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(20);
BENCHMARK(BM_InitPatch_Sequencer);
BENCHMARK(BM_InitPatch_Arpeggiator);

}  // namespace

BENCHMARK_MAIN();
