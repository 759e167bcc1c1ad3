// Benchmarks of the engine's features around the voices, at 48 kHz in blocks of 256 frames:
// wavetable voices with every effect, Living Materials voices, the sequencer and arpeggiator,
// voices with FM, hard sync and the transient, and the Init patch with all four effects. Each
// reports "rtf", the real-time factor: seconds of audio rendered per second of CPU time on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "SynthCore/dsp/Reverb.hpp"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace {

using nolve::CommandKind;
using nolve::Parameter;
using nolve::RenderCommand;
using nolve::SynthProcessor;

constexpr float sampleRate = 48000.0f;
constexpr int64_t block = 256;

RenderCommand command(CommandKind kind, int32_t index, float a = 0.0f, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
    return RenderCommand{0, static_cast<int32_t>(kind), index, a, b, c, d};
}

RenderCommand set(Parameter p, float value) { return command(CommandKind::setParameter, p.rawValue(), value); }

std::vector<RenderCommand> chord(int voices) {
    std::vector<RenderCommand> notes;
    for (int i = 0; i < voices; ++i) notes.push_back(command(CommandKind::noteOn, 36 + 2 * i, 0.9f));
    return notes;
}

// Chorus, delay, room and ensemble all mixed in.
void allEffects(std::vector<RenderCommand>& events) {
    for (const auto& [p, v] : std::initializer_list<std::pair<Parameter, float>>{{Parameter::chorusMix, 0.4f},
                                                                                 {Parameter::delayMix, 0.3f},
                                                                                 {Parameter::roomMix, 0.35f},
                                                                                 {Parameter::ensembleMix, 0.5f}}) {
        events.push_back(set(p, v));
    }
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

// Renders `start` once, then times blocks; `during` goes to every block (restrikes and such).
void run(benchmark::State& state, const std::vector<RenderCommand>& start,
         const std::vector<RenderCommand>& during = {}) {
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    out.render(*sp, start);
    for (auto _ : state) out.render(*sp, during);
    reportRealTime(state);
}

// 24 voices with both wavetable slots in three unison layers (a table morph and a warp on
// slot 1), chorus, delay, room, ensemble and the duck.
void BM_Wavetable_24Voices_Unison3_AllEffects(benchmark::State& state) {
    std::vector<RenderCommand> start{
        set(Parameter::polyphony, 24.0f),   set(Parameter::unisonCount, 3.0f),  set(Parameter::osc1Mode, 1.0f),
        set(Parameter::osc1TableA, 0.0f),   set(Parameter::osc1TableB, 2.0f),   set(Parameter::osc1Morph, 0.4f),
        set(Parameter::osc1Position, 0.6f), set(Parameter::osc1WarpMode, 2.0f), set(Parameter::osc1WarpAmount, 0.3f),
        set(Parameter::osc2Mode, 1.0f),     set(Parameter::osc2TableA, 3.0f),   set(Parameter::osc2Position, 0.3f),
        set(Parameter::duckDepth, 0.5f),
    };
    allEffects(start);
    for (const RenderCommand& note : chord(24)) start.push_back(note);
    run(state, start);
}

// Renders `voices` notes started with `start`, struck again every 32 blocks (170 ms) so none dies away.
void restruck(benchmark::State& state, std::vector<RenderCommand> start, int voices) {
    for (const RenderCommand& note : chord(voices)) start.push_back(note);
    auto sp = SynthProcessor::create(sampleRate);
    Output out;
    out.render(*sp, start);
    const std::vector<RenderCommand> restrike = chord(voices);
    int64_t n = 0;
    for (auto _ : state) {
        if (++n % 32 == 0) {
            out.render(*sp, restrike);
        } else {
            out.render(*sp);
        }
    }
    reportRealTime(state);
}

// 24 Living Materials voices.
void BM_LivingMaterials_24Voices(benchmark::State& state) {
    std::vector<RenderCommand> start{set(Parameter::polyphony, 24.0f), set(Parameter::livingMaterialsVersion, 1.0f),
                                     set(Parameter::macroMotion, 0.7f)};
    restruck(state, std::move(start), 24);
}

// The sequencer at 240 BPM in thirty-seconds, every step playing with ratchets, ties, slides,
// accents and chance, and the arpeggiator over a held four-note chord on the same clock, with
// the motion lane and synced LFOs running.
void BM_SequencerAndArpeggiator(benchmark::State& state) {
    std::vector<RenderCommand> start{
        set(Parameter::bpm, 240.0f),      set(Parameter::division, 2.0f),  set(Parameter::swing, 0.2f),
        set(Parameter::polyphony, 24.0f), set(Parameter::arpOn, 1.0f),     set(Parameter::arpMode, 2.0f),
        set(Parameter::arpOctaves, 3.0f), set(Parameter::motionOn, 1.0f),  set(Parameter::lfo1Sync, 1.0f),
        set(Parameter::lfo2Sync, 1.0f),   set(Parameter::lfo2Shape, 3.0f), set(Parameter::delaySync, 1.0f),
        set(Parameter::duckDepth, 0.4f),
    };
    for (int i = 0; i < 16; ++i) {
        start.push_back(command(CommandKind::setSequenceStep, i, static_cast<float>(i % 7), 0.9f, 0.6f, 1.0f));
        start.push_back(command(CommandKind::setSequenceStepTiming, i, i % 4 == 3 ? 0.6f : 1.0f,
                                static_cast<float>(1 + i % 4), 0.1f * static_cast<float>(i % 3)));
        start.push_back(command(CommandKind::setSequenceStepArticulation, i, static_cast<float>(i % 8), 0.5f));
    }
    for (int note : {48, 52, 55, 59}) start.push_back(command(CommandKind::noteOn, note, 0.8f));
    start.push_back(set(Parameter::sequencerOn, 1.0f));
    run(state, start);
}

// 16 voices with FM, slot 2 hard-synced to slot 1 and the attack transient, struck again every
// 32 blocks (170 ms), so that a burst sounds half of the time.
void BM_FmSyncTransient_16Voices(benchmark::State& state) {
    std::vector<RenderCommand> start{set(Parameter::polyphony, 16.0f), set(Parameter::fmMix, 0.5f),
                                     set(Parameter::fmRatio, 3.0f),    set(Parameter::sync, 1.0f),
                                     set(Parameter::osc2Coarse, 7.0f), set(Parameter::osc2Level, 0.7f),
                                     set(Parameter::transientMix, 0.6f)};
    restruck(state, std::move(start), 16);
}

// The Init patch at 24 voices with chorus, delay, room and ensemble all on.
void BM_InitPatch_24Voices_FourEffects(benchmark::State& state) {
    std::vector<RenderCommand> start{set(Parameter::polyphony, 24.0f)};
    allEffects(start);
    for (const RenderCommand& note : chord(24)) start.push_back(note);
    run(state, start);
}

// The room alone, one block of noise at a time: it runs every frame of every render.
void BM_Room(benchmark::State& state) {
    nolve::Reverb room(sampleRate);
    std::array<float, block> noise{};
    uint32_t seed = 1;
    for (float& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    Output out;
    for (auto _ : state) {
        for (std::size_t n = 0; n < noise.size(); ++n) {
            out.left[n] = noise[n];
            out.right[n] = -noise[n];
            room.process(out.left[n], out.right[n], 0.35f, 0.6f);
        }
        benchmark::DoNotOptimize(out.left.data());
        benchmark::DoNotOptimize(out.right.data());
    }
    reportRealTime(state);
}

BENCHMARK(BM_Wavetable_24Voices_Unison3_AllEffects);
BENCHMARK(BM_LivingMaterials_24Voices);
BENCHMARK(BM_SequencerAndArpeggiator);
BENCHMARK(BM_FmSyncTransient_16Voices);
BENCHMARK(BM_InitPatch_24Voices_FourEffects);
BENCHMARK(BM_Room);

}  // namespace

BENCHMARK_MAIN();
