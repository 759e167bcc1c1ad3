// Measured sound of the whole processor: where the sequencer's notes land in the rendered
// audio, aliasing of wavetable voices, the reverb's tail, imported tables and the modal voice.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "SynthCore/dsp/FFT.hpp"
#include "engine/FeatureRig.hpp"

namespace nolve {
namespace {

using P = Parameter;
constexpr float sr = 48000.0f;

// Settings that leave a voice and the output stage without anything that moves by itself:
// no matrix routes, no drift or vibrato, no filter envelope or key tracking, and every effect
// at mix 0.
void quiet(SynthProcessor& sp) {
    const std::pair<Parameter, float> settings[] = {
        {P::mod1Amount, 0.0f},  {P::mod2Amount, 0.0f}, {P::drift, 0.0f},   {P::filterEnvelope, 0.0f},
        {P::keyTrack, 0.0f},    {P::delayMix, 0.0f},   {P::roomMix, 0.0f}, {P::chorusMix, 0.0f},
        {P::ensembleMix, 0.0f}, {P::duckDepth, 0.0f},  {P::spread, 0.0f},  {P::bpm, 120.0f},
    };
    for (const auto& [p, v] : settings) Feature::setNow(sp, p, v);
}

// ---------------------------------------------------------------- sequencer onsets

// The first frame of each sound that follows at least `gap` frames of near silence. Sample to
// sample changes are looked at, not levels, since the output's DC blocker lets each note's
// small offset die away slowly after it.
std::vector<int64_t> onsets(const std::vector<float>& x, int64_t gap) {
    std::vector<int64_t> out;
    int64_t quietRun = gap;
    bool armed = true;
    for (std::size_t n = 1; n < x.size(); ++n) {
        const float a = std::fabs(x[n] - x[n - 1]);
        if (armed && a > 1e-4f) {
            out.push_back(static_cast<int64_t>(n));
            armed = false;
        }
        quietRun = a < 1e-5f ? quietRun + 1 : 0;
        if (quietRun >= gap) armed = true;
    }
    return out;
}

// A phase-modulation voice whose oscillators, envelopes and filters all start from rest, so
// that every note begins with the same samples.
void percussive(SynthProcessor& sp) {
    quiet(sp);
    const std::pair<Parameter, float> settings[] = {
        {P::osc1Level, 0.0f},    {P::osc2Level, 0.0f}, {P::fmMix, 1.0f},      {P::ampAttack, 0.001f},
        {P::ampRelease, 0.005f}, {P::ampDecay, 0.05f}, {P::ampSustain, 0.5f}, {P::polyphony, 1.0f},
    };
    for (const auto& [p, v] : settings) Feature::setNow(sp, p, v);
}

TEST(SequencerSound, NoteOnsetsFallOnTheComputedFrames) {
    // The same note played from a key at a known frame gives the latency of the voice's
    // oversampler and filters.
    EngineRig keyed;
    percussive(keyed.sp());
    keyed.render(6000, {noteOn(1000, 48, 0.8f), noteOff(1100, 48)});
    const std::vector<int64_t> reference = onsets(keyed.left, 500);
    ASSERT_EQ(reference.size(), 1u);
    const int64_t latency = reference[0] - 1000;
    EXPECT_GE(latency, 0);
    EXPECT_LT(latency, 40);

    // Swing 0.25 at 120 BPM: steps of 7500 and 4500 frames. Step 0 plays at once, step 1 two
    // ratchets from a quarter in, step 2 a note half-way; step 3 rests; then it repeats.
    EngineRig seq;
    percussive(seq.sp());
    Feature::setNow(seq.sp(), P::swing, 0.25f);
    Feature::setNow(seq.sp(), P::sequenceLength, 4.0f);
    std::vector<RenderCommand> steps;
    for (int i = 0; i < 16; ++i) {
        steps.push_back(sequenceStep(i, 0.0f, 0.8f, 0.1f, i < 3));
        steps.push_back(stepTiming(i, 1.0f, i == 1 ? 2.0f : 1.0f, i == 1 ? 0.25f : (i == 2 ? 0.5f : 0.0f)));
        steps.push_back(articulation(i, 0));
    }
    steps.push_back(parameter(500, P::sequencerOn, 1.0f));
    seq.render(500 + 2 * 24000, steps);
    std::vector<int64_t> expected;
    for (int64_t bar : {0, 24000}) {
        for (int64_t at : {0, 7500 + 1125, 7500 + 1125 + 1687, 12000 + 3750})
            expected.push_back(500 + bar + at + latency);
    }
    EXPECT_EQ(onsets(seq.left, 500), expected);
}

// ---------------------------------------------------------------- aliasing

// Strongest component below 10 kHz away from the harmonics of `frequency` (and DC), relative
// to the fundamental, in dB, from a Blackman-Harris windowed spectrum.
double worstAliasDb(const std::vector<float>& signal, double frequency) {
    const std::size_t n = signal.size();
    std::vector<float> re(n), im(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        re[i] = static_cast<float>(signal[i] * w);
    }
    fft(re, im, false);
    const double binHz = sr / static_cast<double>(n);
    const auto db = [&](std::size_t k) {
        return 20.0 * std::log10(std::hypot(static_cast<double>(re[k]), static_cast<double>(im[k])) + 1e-30);
    };
    const auto f0 = static_cast<std::size_t>(std::lround(frequency / binHz));
    double fundamental = -1e9;
    for (std::size_t k = f0 - 3; k <= f0 + 3; ++k) fundamental = std::max(fundamental, db(k));
    double worst = -1e9;
    for (std::size_t k = 0; static_cast<double>(k) * binHz < 10000.0; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double harmonic = std::round(hz / frequency) * frequency;
        if (std::fabs(hz - harmonic) <= 6.0 * binHz) continue;  // inside a harmonic's main lobe
        worst = std::max(worst, db(k) - fundamental);
    }
    return worst;
}

struct AliasCase {
    float mode;  // 0 the analog saw, 1 a wavetable
    float table;
    float position;
    int note;
};

// A sustained note through the whole voice and output stage, at a level where the drive and
// the output's tanh stay close to linear.
std::vector<float> sustainedNote(const AliasCase& c, float& frequency) {
    EngineRig rig;
    SynthProcessor& sp = rig.sp();
    quiet(sp);
    const std::pair<Parameter, float> settings[] = {
        {P::osc1Mode, c.mode},         {P::osc1Wave, 0.0f},  {P::osc1TableA, c.table}, {P::osc1TableB, c.table},
        {P::osc1Position, c.position}, {P::osc1Morph, 0.0f}, {P::osc1Level, 0.12f},    {P::osc2Level, 0.0f},
        {P::cutoff, 20000.0f},         {P::resonance, 0.0f}, {P::drive, 0.0f},         {P::ampSustain, 1.0f},
        {P::filterType, 2.0f},
    };
    for (const auto& [p, v] : settings) Feature::setNow(sp, p, v);
    rig.render(9600, {noteOn(0, c.note, 1.0f)});
    frequency = rig.voice(0).f1;
    rig.render(16384);
    return rig.left;
}

TEST(WavetableVoiceSound, StaysFreeOfAliasingLikeTheAnalogSaw) {
    const AliasCase cases[] = {
        {0, 0, 0, 60}, {0, 0, 0, 84},  {0, 0, 0, 96},    {0, 0, 0, 103},   {1, 0, 1, 60},    {1, 0, 1, 84},
        {1, 0, 1, 96}, {1, 0, 1, 103}, {1, 0, 0.5f, 72}, {1, 1, 0.1f, 84}, {1, 2, 0.3f, 90}, {1, 3, 1.0f, 100},
    };
    for (const AliasCase& c : cases) {
        float frequency = 0.0f;
        const std::vector<float> out = sustainedNote(c, frequency);
        const double alias = worstAliasDb(out, frequency);
        EXPECT_LT(alias, -50.0) << (c.mode > 0.5f ? "table " : "analog saw ") << c.table << " at note " << c.note
                                << " (" << frequency << " Hz)";
    }
}

// ---------------------------------------------------------------- reverb tail

// The -60 dB time of an energy decay curve, extrapolated from its fall from -5 to -45 dB.
double decaySeconds(const std::vector<double>& energy) {
    std::vector<double> remaining(energy.size() + 1, 0.0);
    for (std::size_t n = energy.size(); n-- > 0;) remaining[n] = remaining[n + 1] + energy[n];
    const auto crossing = [&](double dB) {
        const double level = remaining[0] * std::pow(10.0, dB / 10.0);
        std::size_t n = 0;
        while (n < energy.size() && remaining[n] > level) ++n;
        return static_cast<double>(n);
    };
    return (crossing(-45.0) - crossing(-5.0)) * 60.0 / 40.0 / sr;
}

class ReverbTail : public ::testing::TestWithParam<float> {};

// A short low note into the room; once the voice has ended, the output is the room's tail.
// As in the effects' own measurement, the decay shows in the band below 150 Hz, where the
// damping in the loop costs almost nothing.
TEST_P(ReverbTail, FallsSixtyDecibelsInTheRoomSizesDecayTime) {
    const float size = GetParam();
    const double expected = 3.0 * size * size * size + 0.45;
    EngineRig rig;
    SynthProcessor& sp = rig.sp();
    quiet(sp);
    Feature::setNow(sp, P::roomMix, 1.0f);
    Feature::setNow(sp, P::roomSize, size);
    Feature::setNow(sp, P::ampAttack, 0.001f);
    Feature::setNow(sp, P::ampRelease, 0.005f);
    rig.render(2400, {noteOn(0, 36, 1.0f), noteOff(480, 36)});
    ASSERT_EQ(rig.activeVoices(), 0);
    rig.render(static_cast<int64_t>((expected * 1.6 + 0.3) * sr));

    const double a = 1.0 - std::exp(-2.0 * M_PI * 150.0 / sr);
    double lowL[4] = {};
    double lowR[4] = {};
    std::vector<double> low(rig.left.size(), 0.0);
    for (std::size_t n = 0; n < rig.left.size(); ++n) {
        double l = rig.left[n];
        double r = rig.right[n];
        for (int k = 0; k < 4; ++k) {
            lowL[k] += (l - lowL[k]) * a;
            lowR[k] += (r - lowR[k]) * a;
            l = lowL[k];
            r = lowR[k];
        }
        low[n] = l * l + r * r;
    }
    EXPECT_NEAR(decaySeconds(low), expected, 0.1 * expected);
}

INSTANTIATE_TEST_SUITE_P(EngineSound, ReverbTail, ::testing::Values(0.0f, 0.5f, 1.0f));

// ---------------------------------------------------------------- imported table

Wavetable thirdHarmonic() {
    Wavetable table;
    table.name = "Third";
    table.id = Uuid::random();
    table.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize));
    for (auto& frame : table.frames) {
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = std::sin(3.0f * 6.283185f * static_cast<float>(i) / 1024.0f);
    }
    return table;
}

std::vector<float> playTable(SynthProcessor& sp, float table, float& frequency) {
    quiet(sp);
    const std::pair<Parameter, float> settings[] = {
        {P::osc1Mode, 1.0f},  {P::osc1TableA, table}, {P::osc1TableB, table},
        {P::osc2Level, 0.0f}, {P::osc1Level, 0.3f},   {P::cutoff, 20000.0f},
    };
    for (const auto& [p, v] : settings) Feature::setNow(sp, p, v);
    std::vector<float> left(24000), right(24000);
    std::vector<RenderCommand> note{noteOn(0, 57, 0.9f)};
    sp.render(left.data(), right.data(), 24000, 0, note);
    frequency = Access::voice(sp, 0).f1;
    return left;
}

// Level at a frequency from a Hann-windowed correlation.
double levelDb(const std::vector<float>& x, double hz) {
    double re = 0.0, im = 0.0;
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        const double phase = 2.0 * M_PI * hz * static_cast<double>(i) / sr;
        re += x[i] * w * std::cos(phase);
        im += x[i] * w * std::sin(phase);
    }
    return 20.0 * std::log10(std::hypot(re, im) + 1e-30);
}

TEST(ImportedWavetable, PlaysInSlotFourThroughTheProcessor) {
    auto imported = SynthProcessor::create(sr, thirdHarmonic());
    ASSERT_NE(imported, nullptr);
    float frequency = 0.0f;
    const std::vector<float> out = playTable(*imported, 4.0f, frequency);
    const std::vector<float> tail(out.begin() + 4800, out.end());
    EXPECT_GT(levelDb(tail, 3.0 * frequency), levelDb(tail, frequency) + 40.0);

    // Installed later, the same table plays the same samples.
    auto installed = SynthProcessor::create(sr);
    installed->installWavetable(thirdHarmonic());
    EXPECT_EQ(playTable(*installed, 4.0f, frequency), out);
}

TEST(ImportedWavetable, WithoutOneTableFourPlaysTableThree) {
    auto four = SynthProcessor::create(sr);
    auto three = SynthProcessor::create(sr);
    float frequency = 0.0f;
    const std::vector<float> a = playTable(*four, 4.0f, frequency);
    const std::vector<float> b = playTable(*three, 3.0f, frequency);
    EXPECT_EQ(a, b);
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 0.01f);

    // An invalid import is no import.
    Wavetable broken = thirdHarmonic();
    broken.frames[2][5] = 7.0f;  // beyond ±2
    auto invalid = SynthProcessor::create(sr, broken);
    EXPECT_EQ(playTable(*invalid, 4.0f, frequency), b);
}

// ---------------------------------------------------------------- modal voice

// A sequencer step plays the modal voice; its accent raises the voice's output by 1.22 exactly,
// and its gate lets the note go.
TEST(ModalVoiceSound, TheSequencerPlaysItWithAccentAndGate) {
    EngineRig accented;
    EngineRig plain;
    for (EngineRig* rig : {&accented, &plain}) {
        SynthProcessor& sp = rig->sp();
        quiet(sp);
        Feature::setNow(sp, P::livingMaterialsVersion, 1.0f);
        std::vector<RenderCommand> steps;
        for (int i = 0; i < 16; ++i) {
            steps.push_back(sequenceStep(i, 12.0f, 0.9f, 0.5f, i == 0));
            steps.push_back(stepTiming(i, 1.0f, 1.0f, 0.0f));
            steps.push_back(articulation(i, rig == &accented ? 4 : 0));
        }
        steps.push_back(parameter(0, P::sequencerOn, 1.0f));
        rig->render(1, steps);
        ASSERT_TRUE(rig->voice(0).usesLivingMaterials);
        ASSERT_EQ(rig->voice(0).note, 60);
    }
    EXPECT_TRUE(accented.voice(0).stepAccent);
    float peak = 0.0f;
    for (int n = 1; n < 4000; ++n) {
        accented.render(1);
        plain.render(1);
        ASSERT_EQ(accented.voice(0).lastL, plain.voice(0).lastL * 1.22f) << n;
        peak = std::max(peak, std::fabs(plain.voice(0).lastL));
        const bool gateOver = n >= 2999;  // the last sample of half the 6000-frame step
        ASSERT_EQ(plain.voice(0).materials.voice.gated, gateOver ? 0 : 1) << n;
    }
    EXPECT_GT(peak, 0.01f);
}

}  // namespace
}  // namespace nolve
