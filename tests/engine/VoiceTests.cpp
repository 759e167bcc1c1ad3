/*
 * Checks envelopes and voices at three depths: Envelope and Voice objects stepped by hand, a
 * single voice driven from a parameter array through VoiceFixture, and complete engines through
 * EngineRig. The fixture tests set parameters, call start and then render, because the tuning,
 * pan, filter and glide values they read are worked out inside render. The later tests hold faster
 * paths to plain ones: a voice split around the filter batch must match one rendered whole, and
 * the filter lanes must match the scalar filter bit for bit. The saturation curve shared by both
 * filter paths is measured against the standard tanh.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "SynthCore/dsp/Envelope.hpp"
#include "SynthCore/engine/Voice.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

using P = Parameter;
using Stage = Envelope::Stage;

// Samples until the envelope reaches `stage`, stepping at most `limit` times.
int samplesUntil(Envelope& e, Stage stage, float a, float d, float s, float rate, int limit = 10'000'000) {
    // The step comes before the test, so the count includes the sample that makes the change of
    // stage. The result is therefore at least 1, even if the envelope already stood in that stage.
    for (int n = 1; n <= limit; ++n) {
        e.step(a, d, s, rate);
        if (e.stage == stage) return n;
    }
    // No expected count is negative, so a stage that is not reached within the limit fails the
    // comparison in the caller.
    return -1;
}

TEST(Envelope, AttackReachesFullLevelOnItsLastSample) {
    Envelope e;
    e.enterAttack();
    // 0.01 s at 48000 Hz is exactly 480 samples. The rise must neither finish early nor need an
    // extra sample because of rounding in the running sum.
    EXPECT_EQ(samplesUntil(e, Stage::decay, 0.01f, 1.0f, 0.5f, 48000.0f), 480);
    EXPECT_EQ(e.value, 1.0f);

    Envelope quick;  // shorter than one sample
    quick.enterAttack();
    // 0.00001 s is 0.48 of a sample. The attack still takes one step, and that step has to
    // complete it.
    EXPECT_EQ(samplesUntil(quick, Stage::decay, 0.00001f, 1.0f, 0.5f, 48000.0f), 1);
}

TEST(Envelope, DecaysToSustainAndThenFollowsIt) {
    Envelope e;
    e.enterAttack();
    samplesUntil(e, Stage::decay, 0.001f, 0.1f, 0.5f, 48000.0f);
    // 0.5 of fall at 0.5 / 4800 per sample.
    const int decay = samplesUntil(e, Stage::sustain, 0.001f, 0.1f, 0.5f, 48000.0f);
    // The fall is a sum of thousands of rounded steps, so its end may shift by a sample or two.
    // The level at the end has no such leeway: it must be the sustain value itself, not the point
    // where the last step happened to land.
    EXPECT_NEAR(decay, 4800, 2);
    EXPECT_EQ(e.value, 0.5f);
    // Once in sustain, a changed sustain parameter takes effect in a single step, without a ramp.
    EXPECT_EQ(e.step(0.001f, 0.1f, 0.3f, 48000.0f), 0.3f);

    Envelope full;
    full.enterAttack();
    samplesUntil(full, Stage::decay, 0.001f, 0.1f, 1.0f, 48000.0f);
    // With sustain at 1 there is no distance to fall, so the step per sample is zero. Decay must
    // still end, or a held note would remain in it for good.
    EXPECT_EQ(samplesUntil(full, Stage::sustain, 0.001f, 0.1f, 1.0f, 48000.0f), 1);  // at once
}

TEST(Envelope, ReleaseFallsFromAnyLevelInTheReleaseTime) {
    Envelope e;
    e.enterAttack();
    while (e.value < 0.3f) e.step(0.01f, 1.0f, 0.5f, 48000.0f);
    // Makes sure the release below begins partway up the attack, at about 0.3, rather than from
    // full level or sustain.
    ASSERT_EQ(e.stage, Stage::attack);
    e.release(0.1f, 48000.0f);
    const float delta = e.releaseDelta;
    EXPECT_EQ(e.stage, Stage::release);
    // The longer time would give a smaller step if it were taken up, so an unchanged releaseDelta
    // shows that the first release stays in force.
    e.release(0.5f, 48000.0f);  // a second release changes nothing
    EXPECT_EQ(e.releaseDelta, delta);
    // 0.1 s is 4800 samples whatever the starting level: from about 0.3 each sample falls by about
    // 0.3 / 4800. A fixed slope would end sooner from a lower level.
    EXPECT_NEAR(samplesUntil(e, Stage::idle, 0.01f, 1.0f, 0.5f, 48000.0f), 4800, 1);
    EXPECT_EQ(e.value, 0.0f);

    Envelope idle;
    // Releasing an envelope that has not started must leave it idle, not put it into a release
    // from zero.
    idle.release(0.1f, 48000.0f);
    EXPECT_EQ(idle.stage, Stage::idle);
}

TEST(Voice, LayersStartFromTheirSeeds) {
    const Voice voice(5, 48000.0f);
    for (int l = 0; l < Voice::layerCount; ++l) {
        const auto k = static_cast<std::size_t>(l);
        const auto ul = static_cast<uint32_t>(l);
        // The multipliers differ by oscillator, voice and layer, which sets the noise generators
        // apart. For voice 5, layer 2 of the first oscillator the offset is 985 + 202 + 1 = 1188.
        EXPECT_EQ(voice.osc1[k].noise.state, 0x1234ABCDu + 197u * 5u + 101u * ul + 1u);
        EXPECT_EQ(voice.osc2[k].noise.state, 0x1234ABCDu + 991u * 5u + 139u * ul + 7u);
        EXPECT_EQ(voice.osc3[k].noise.state, 0x1234ABCDu + 377u * 5u + 173u * ul + 13u);
        const float x1 = 0.173f * static_cast<float>(l) + 5.0f / 11.0f;
        const float x2 = 0.211f * static_cast<float>(l) + 5.0f / 7.0f;
        // Only the fraction is kept as the phase. In layer 4 the first oscillator's sum is 0.692 +
        // 0.4545 = 1.1465, so it starts at about 0.1465.
        EXPECT_EQ(voice.osc1[k].phase, x1 - std::trunc(x1));
        EXPECT_EQ(voice.osc2[k].phase, x2 - std::trunc(x2));
        // This phase depends on the layer alone, with no term for the voice index.
        EXPECT_EQ(voice.osc3[k].phase, 0.137f * static_cast<float>(l));
        EXPECT_EQ(voice.wav1[k].phase, voice.osc1[k].phase);
        EXPECT_EQ(voice.wav2[k].phase, voice.osc2[k].phase);
    }
    const Voice wrapped(23, 48000.0f);  // 23 mod 11 = 1, 23 mod 7 = 2
    // The index is reduced before it is divided. Taking the fraction of 23 / 11 gives nearly the
    // same number, but its last bits can differ and this comparison is exact.
    EXPECT_EQ(wrapped.osc1[0].phase, 1.0f / 11.0f);
    EXPECT_EQ(wrapped.osc2[0].phase, 2.0f / 7.0f);
    EXPECT_FALSE(wrapped.active);
}

TEST(Voice, DriftFollowsTheNoteCount) {
    EngineRig rig;
    // With one voice allowed, each new note lands in voice 0, which therefore carries the drift of
    // the latest note.
    rig.render(1, {parameter(0, P::polyphony, 1.0f)});
    // The drift of the n-th started note is ((n mod 101) - 50) / 50.
    const std::pair<int, float> expected[] = {{1, -0.98f}, {50, 0.0f}, {51, 0.02f}, {100, 1.0f}, {101, -1.0f}};
    int started = 0;
    // The table must stay in ascending order, since notes are only added between entries. Note 51
    // gives (51 - 50) / 50 = 0.02, and note 101 wraps to 0 and gives -1.
    for (const auto& [n, drift] : expected) {
        while (started < n) {
            rig.step({noteOn(0, 60)});
            ++started;
        }
        EXPECT_EQ(Access::age(rig.sp()), static_cast<uint64_t>(n));
        EXPECT_FLOAT_EQ(rig.voice(0).drift, drift) << n;
    }
}

// One voice played directly with a parameter list of its own.
class VoiceFixture : public ::testing::Test {
protected:
    // Starts from the initial value of each parameter, so a test states only what it changes. The
    // voice has index 0 and runs at 48 kHz.
    VoiceFixture() : voice(0, 48000.0f) {
        for (Parameter p : Parameter::allCases()) params[static_cast<std::size_t>(p.rawValue())] = p.initValue();
    }

    // Built on first use and then shared by the fixture's tests, as a bank for each test would
    // repeat the same work.
    static const WavetableBank& bank() {
        static const WavetableBank shared;
        return shared;
    }

    float& operator[](Parameter p) { return params[static_cast<std::size_t>(p.rawValue())]; }

    // What a note start on an idle voice writes.
    void start(int note, float velocity = 1.0f) {
        // Set the unison count before calling start, because startLayers reads it here. The other
        // parameters reach the voice through render.
        voice.restart();
        voice.active = true;
        voice.released = false;
        voice.note = note;
        voice.pitch = static_cast<float>(note);
        voice.velocity = velocity;
        // A counter of zero makes the next render run a control block, which is why the tests can
        // read tuning, gains and filter settings after a single sample.
        voice.controlCounter = 0;
        voice.startLayers(truncToInt<int32_t>(params[P::unisonCount]));
        voice.amp.enterAttack();
        voice.filterEnv.enterAttack();
        voice.aux.enterAttack();
    }

    // Renders one sample, with the fixture's array serving as both parameter pointers. The inputs
    // held at 0 leave LFO 1 and the pitch bend as the only ones a test can move.
    StereoFrame render(float lfo1 = 0.0f, float bend = 0.0f) {
        return voice.render(params.data(), bank(), params.data(), lfo1, 0.0f, 0.0f, 0.0f, bend, 0.0f);
    }

    std::array<float, Parameter::count> params{};
    Voice voice;
};

TEST_F(VoiceFixture, UnisonSpreadsTheLayersInPitchAndPan) {
    (*this)[P::unisonCount] = 7.0f;
    (*this)[P::unisonDetune] = 50.0f;
    (*this)[P::unisonWidth] = 1.0f;
    (*this)[P::osc1Pan] = 0.0f;
    start(60);
    render();
    for (int k = 0; k < 7; ++k) {
        // Seven layers divide the range from -50 to +50 cents into six steps of 16.67, so layer 3
        // falls on 0 and layer 6 on +50.
        const float cents = -50.0f + 50.0f / 3.0f * static_cast<float>(k);
        EXPECT_NEAR(voice.frequencyRatio[static_cast<std::size_t>(k)], std::exp2(cents / 1200.0f), 1e-6f) << k;
        EXPECT_NEAR(voice.layerGain[static_cast<std::size_t>(k)], 1.0f / 7.0f, 1e-6f);
    }
    // Layer 0 sits at -1 (hard left), layer 3 in the centre, layer 6 at +1.
    EXPECT_EQ(voice.gain1L[0], 1.0f);
    // The outer layers are compared exactly because the silent side must be truly zero. In the
    // centre both sides are the square root of one half, which keeps the summed power at 1.
    EXPECT_EQ(voice.gain1R[0], 0.0f);
    EXPECT_NEAR(voice.gain1L[3], 0.70710677f, 1e-7f);
    EXPECT_NEAR(voice.gain1R[3], 0.70710677f, 1e-7f);
    EXPECT_EQ(voice.gain1L[6], 0.0f);
    EXPECT_EQ(voice.gain1R[6], 1.0f);
}

TEST_F(VoiceFixture, OneLayerUsesTheSlotPansAlone) {
    (*this)[P::osc1Pan] = -1.0f;
    (*this)[P::osc2Pan] = 0.0f;
    (*this)[P::osc3Pan] = 0.5f;
    (*this)[P::spread] = 1.0f;
    (*this)[P::unisonWidth] = 1.0f;
    // Spread and width are both at full, yet a single layer has no neighbours to be spread from,
    // so neither may shift the pans set above.
    start(60);
    render();
    EXPECT_EQ(voice.frequencyRatio[0], 1.0f);
    EXPECT_EQ(voice.gain1L[0], 1.0f);
    EXPECT_EQ(voice.gain1R[0], 0.0f);
    EXPECT_NEAR(voice.gain2L[0], 0.70710677f, 1e-7f);
    EXPECT_NEAR(voice.gain2R[0], 0.70710677f, 1e-7f);
    // Pan 0.5 lies three quarters of the way from left to right. The gains are the square roots of
    // 1/4 and 3/4, and their squares add up to 1.
    EXPECT_EQ(voice.gain3L[0], std::sqrt(0.25f));
    EXPECT_EQ(voice.gain3R[0], std::sqrt(0.75f));
}

TEST_F(VoiceFixture, TuningFollowsBendCoarseTuneAndDrift) {
    (*this)[P::osc2Coarse] = 12.0f;
    (*this)[P::osc2Fine] = 0.0f;
    (*this)[P::osc3Coarse] = -12.0f;
    (*this)[P::drift] = 1.0f;
    start(69);
    voice.drift = 0.5f;  // 4 cents of detune at full drift, plus 2 cents per unit of LFO 1
    render(0.5f, 1.0f);
    // The bend of 1 adds 2 semitones. LFO 1 at 0.5 adds 1 cent and the drift of 0.5 adds 4, so the
    // total is 2.05 semitones for the three oscillators, each on top of its own coarse tuning.
    const float semitones = 2.0f + (2.0f * 0.5f + 8.0f * 0.5f) / 100.0f;
    EXPECT_NEAR(voice.f1, 440.0f * std::exp2(semitones / 12.0f), 0.01f);
    EXPECT_NEAR(voice.f2, 880.0f * std::exp2(semitones / 12.0f), 0.02f);
    EXPECT_NEAR(voice.f3, 220.0f * std::exp2(semitones / 12.0f), 0.01f);
}

TEST_F(VoiceFixture, GlideApproachesTheNoteOncePerControlBlock) {
    (*this)[P::glide] = 0.1f;
    start(60);
    // Set after start, which puts the pitch on the note and would leave nothing to glide across.
    voice.pitch = 48.0f;
    render();
    // One update stands for 16 samples of an exponential approach. With 4800 samples of glide time
    // the coefficient is 1 - exp(-1/300), about 0.00333, so the first update moves the pitch from
    // 48 to about 48.04.
    const float coefficient = 1.0f - std::exp(-16.0f / (0.1f * 48000.0f));
    EXPECT_FLOAT_EQ(voice.pitch, 48.0f + 12.0f * coefficient);
    // The first render ran the update, and these 15 complete its block of 16. The render after
    // them opens the next block, where the new glide value is picked up.
    for (int n = 0; n < 15; ++n) render();
    EXPECT_FLOAT_EQ(voice.pitch, 48.0f + 12.0f * coefficient);  // no change inside the block
    (*this)[P::glide] = 0.0f;
    render();
    EXPECT_EQ(voice.pitch, 60.0f);  // glide 0 jumps
}

TEST_F(VoiceFixture, CutoffAndResonanceStayInTheirLimits) {
    (*this)[P::keyTrack] = 1.0f;
    (*this)[P::filterEnvelope] = 6.0f;
    (*this)[P::cutoff] = 40.0f;
    (*this)[P::resonance] = 1.0f;
    (*this)[P::macroEdge] = 1.0f;
    (*this)[P::filterType] = 2.0f;
    (*this)[P::mod3Source] = 5.0f;       // velocity
    (*this)[P::mod3Destination] = 1.0f;  // cutoff
    (*this)[P::mod3Amount] = 1.0f;
    (*this)[P::mod4Source] = 5.0f;
    (*this)[P::mod4Destination] = 5.0f;  // resonance
    (*this)[P::mod4Amount] = 1.0f;
    // The highest note at full velocity, with key tracking, filter envelope and a velocity route
    // all raising the cutoff, pushes the sum of octaves past its limit.
    start(127);
    render();
    // The octaves are held at +10: 2^10 × 40 Hz, below the filter's own limit.
    const float cutoff = 40.0f * 1024.0f;
    // 40 × 1024 is 40960 Hz, so the filter's own ceiling of 19200 Hz, 0.4 of the sample rate,
    // decides. The divisor 96000 is twice the sample rate, and g comes to tan(0.628), about 0.727.
    EXPECT_NEAR(voice.leftFilter.g, std::tan(std::min(cutoff, 19200.0f) * 3.1415925f / 96000.0f), 1e-6f);
    // Resonance is held at 0.98 although the parameter is already 1 and a route adds more. That
    // leaves k at about 0.099 instead of letting the damping reach its minimum.
    EXPECT_NEAR(voice.leftFilter.k, 2.0f - 1.94f * 0.98f, 1e-6f);
    EXPECT_NEAR(voice.leftFilter.feedback, 0.98f * 3.9f, 1e-6f);
}

TEST_F(VoiceFixture, MatrixRoutesAddAndIgnoreUnknownDestinations) {
    (*this)[P::mod1Source] = 5.0f;  // velocity 1
    (*this)[P::mod1Destination] = 3.0f;
    (*this)[P::mod1Amount] = 0.5f;
    (*this)[P::mod2Source] = 5.0f;
    (*this)[P::mod2Destination] = 3.0f;
    (*this)[P::mod2Amount] = -0.5f;
    (*this)[P::mod3Source] = 0.0f;  // off
    (*this)[P::mod3Destination] = 0.0f;
    (*this)[P::mod3Amount] = 1.0f;
    (*this)[P::mod4Source] = 5.0f;
    (*this)[P::mod4Destination] = 12.0f;  // no such destination
    (*this)[P::mod4Amount] = 1.0f;
    start(60);
    render();
    // The first two routes cancel, +0.5 against -0.5. If the second replaced the first instead of
    // adding to it, the result would move away from 1.
    EXPECT_EQ(voice.ampMod, 1.0f);
    // The route with its source off has full amount, so a source value leaking through would show
    // up here.
    EXPECT_EQ(voice.pitchMod, 0.0f);
}

TEST_F(VoiceFixture, AFreshVoiceConfiguresItsFiltersWithoutACrossfade) {
    (*this)[P::filterType] = 4.0f;
    start(60);
    render();
    EXPECT_EQ(voice.filterModel, 4);
    // The voice has no earlier filter sound to blend from, so the model is adopted directly on the
    // first control block.
    EXPECT_EQ(voice.filterFade, 0.0f);
    (*this)[P::filterType] = 1.0f;
    // One sample of the block has been played. Fifteen more finish it, and the sixteenth starts
    // the block that notices the new type.
    for (int n = 0; n < 16; ++n) render();
    EXPECT_EQ(voice.filterModel, 1);
    // The old model goes on in the fade filters while the new one takes over the main pair.
    EXPECT_EQ(voice.fadeLeft.model, 4);
    EXPECT_NEAR(voice.filterFade, 1.0f - 100.0f / 48000.0f, 1e-6f);  // one sample into the 10 ms fade
}

TEST(Voice, FmIndexIsHeldWhereTheSidebandsFit) {
    // f1 × (1 + ratio × (index + 1)) = 0.42 × sr at the limit.
    const float limit = Voice::fmIndexLimit(4000.0f, 2.0f, 48000.0f);
    // At 4000 Hz the room is 20160 / 4000 = 5.04 times the carrier, which gives an index of (5.04
    // - 1) / 2 - 1 = 1.02.
    EXPECT_NEAR(4000.0f * (1.0f + 2.0f * (limit + 1.0f)), 0.42f * 48000.0f, 0.05f);
    EXPECT_EQ(Voice::fmIndexLimit(6720.0f, 2.0f, 48000.0f), 0.0f);  // 0.42 × sr / f1 = 3 = 1 + ratio
    // Here the formula gives (1.68 - 1) / 2 - 1 = -0.66, which is held at zero because a negative
    // index would still modulate.
    EXPECT_EQ(Voice::fmIndexLimit(12000.0f, 2.0f, 48000.0f), 0.0f);
    EXPECT_EQ(Voice::fmIndexLimit(0.0f, 1.0f, 48000.0f), 20159.0f - 1.0f);  // f1 taken as at least 1 Hz
}

TEST(Voice, AtTheIndexLimitOfZeroFmIsAPlainSine) {
    // A note whose first sideband pair does not fit: the FM voice plays the carrier alone.
    EngineRig rig;
    const float f = 440.0f * std::exp2((112.0f - 69.0f) / 12.0f);  // note 112, about 5274 Hz
    // The test depends on this: 20160 / 5274 is about 3.82, less than the 1 + 3 that an index of
    // zero needs.
    ASSERT_EQ(Voice::fmIndexLimit(f, 3.0f, 48000.0f), 0.0f);
    // The requested index of 10 would produce strong sidebands if it were not held. Drift, drive,
    // resonance and the first modulation route are turned off so that they neither move the
    // carrier nor colour it.
    rig.render(4800, {parameter(0, P::fmMix, 1.0f), parameter(0, P::fmRatio, 3.0f), parameter(0, P::fmIndex, 10.0f),
                      parameter(0, P::drift, 0.0f), parameter(0, P::filterType, 2.0f),
                      parameter(0, P::cutoff, 20000.0f), parameter(0, P::resonance, 0.0f), parameter(0, P::drive, 0.0f),
                      parameter(0, P::keyTrack, 0.0f), parameter(0, P::mod1Amount, 0.0f), noteOn(0, 112, 1.0f)});
    // Measured on a later stretch, after 4800 samples have carried the note past its onset, whose
    // changing level would widen the carrier's peak.
    rig.render(4096);
    // The power lies at f; none at the first sidebands f ± 3f.
    const auto power = [&](float hz) {
        // Correlates the output with one frequency, which need not fall on a whole number of
        // cycles. The Hann window keeps the carrier's leakage from covering the weak levels being
        // looked for.
        std::complex<double> acc = 0.0;
        for (std::size_t n = 0; n < rig.left.size(); ++n) {
            const double w =
                0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(n) / static_cast<double>(rig.left.size()));
            acc += std::polar(w * rig.left[n], -2.0 * M_PI * hz * static_cast<double>(n) / 48000.0);
        }
        return std::norm(acc);
    };
    const double carrier = power(f);
    // Without this, a silent voice would leave the ratios below with nothing meaningful to
    // compare.
    EXPECT_GT(carrier, 1.0);
    EXPECT_LT(power(4.0f * f - 48000.0f), carrier * 1e-6);  // f + 3f, folded
    // The lower sideband f - 3f is -2f, and in a real signal a negative frequency appears at its
    // positive mirror.
    EXPECT_LT(power(2.0f * f), carrier * 1e-3);
}

TEST(Voice, TransientWindowLasts85Milliseconds) {
    // 0.085 × 44100 is 3748.5, and the half sample is dropped.
    for (const auto& [rate, window] : {std::pair{48000.0f, 4080}, std::pair{44100.0f, 3748}}) {
        EngineRig rig(rate);
        // The run is longer than either window, so the age must stop at the window's length
        // instead of counting on to 6000.
        rig.render(6000, {noteOn(0, 60)});  // with the mix at 0 the window still passes
        EXPECT_EQ(rig.voice(0).transientAge, window) << rate;
    }
}

TEST(Voice, EndsWhenItsAmplitudeEnvelopeIsIdleAndAGateOfOneReleasesAtOnce) {
    EngineRig rig;
    rig.step({noteOn(0, 60)});
    // rig.voice hands the voice its state back from the lanes before it is read or changed.
    rig.voice(0).amp.reset();
    rig.step();
    EXPECT_FALSE(rig.voice(0).active);
    // A voice that has ended must not keep its last output sample.
    EXPECT_EQ(rig.voice(0).lastL, 0.0f);

    rig.step({noteOn(0, 62)});
    ASSERT_TRUE(rig.voice(0).active);
    // The gate runs out during the next step, so the voice is released without any note-off.
    rig.voice(0).gateRemaining = 1;
    rig.step();
    EXPECT_TRUE(rig.voice(0).released);
    EXPECT_EQ(rig.voice(0).amp.stage, Stage::release);
}

// A voice rendered whole and one rendered in halves around the batched filters play the same
// samples, through a filter-model change and a voice takeover.
TEST(Voice, BatchedFiltersGiveTheSameSamplesAsRender) {
    // Two engines with the same setup bring their voices to the same state. From then on each
    // voice is called directly, once per sample, and any difference in state would carry into
    // later samples.
    EngineRig a;
    EngineRig b;
    const std::vector<RenderCommand> setup{parameter(0, P::unisonCount, 3.0f), parameter(0, P::transientMix, 0.5f),
                                           parameter(0, P::fmMix, 0.3f),       parameter(0, P::ringMix, 0.4f),
                                           parameter(0, P::resonance, 0.9f),   noteOn(0, 50)};
    a.step(setup);
    b.step(setup);
    Voice& va = a.voice(0);
    Voice& vb = b.voice(0);
    const auto& pa = a.sp();
    // A private copy lets the loop change the filter type for both voices without sending the
    // engines any events.
    std::vector<float> params(Parameter::count);
    for (Parameter p : Parameter::allCases()) params[static_cast<std::size_t>(p.rawValue())] = Access::current(pa, p);
    const auto* bank = static_cast<const WavetableBank*>(synth_bridge_get_bank(a.sp().bridge()));
    // The type changes are 800 samples apart and a fade lasts 480, so each crossfade starts, runs
    // and ends within the test.
    for (int n = 0; n < 3000; ++n) {
        if (n == 700) params[P::filterType] = 6.0f;
        if (n == 1500) params[P::filterType] = 1.0f;
        const StereoFrame whole = va.render(params.data(), *bank, params.data(), 0.1f, -0.2f, 0, 0, 0, 0);
        StereoFrame halves{};
        FilterLaneBatch batch;
        // When this returns false there is nothing to filter, and the frame is compared as
        // renderFront left it. Otherwise the filters must run before renderBack, which reads their
        // results from the batch.
        if (vb.renderFront(params.data(), *bank, params.data(), 0.1f, -0.2f, 0, 0, 0, 0, halves, batch)) {
            processFilterLanes(batch);
            halves = vb.renderBack(batch);
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(whole.left), std::bit_cast<uint32_t>(halves.left)) << n;
        ASSERT_EQ(std::bit_cast<uint32_t>(whole.right), std::bit_cast<uint32_t>(halves.right)) << n;
    }
}

// processFilterLanes against tanh4 and AnalogFilter::process, lane by lane, bit for bit, on
// every instruction set the dispatch can choose.
TEST(FilterLanes, MatchTheScalarFilterExactlyOnEveryTarget) {
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        // Proves that the forced choice took effect. Otherwise several passes could test the same
        // code under different names.
        ASSERT_EQ(filterLanesTarget(), target);
        // Seeded anew for each target, so each one receives the same filters and inputs.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Values where vector and scalar code tend to part: NaN, infinities, a huge number,
        // negative zero and an input deep in saturation.
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e30f,
                                  -0.0f,
                                  40.0f};
        for (int round = 0; round < 400; ++round) {
            // The count cycles from 1 to the full capacity, so partly filled vectors are tested as
            // well as full ones.
            const int count = 1 + round % FilterLaneBatch::capacity;
            std::vector<AnalogFilter> batch(static_cast<std::size_t>(count));
            for (AnalogFilter& f : batch) {
                // Models are mixed within a batch. The cutoff lies between 20 and about 19020 Hz
                // and the resonance between 0 and 0.98.
                f.configure(static_cast<int32_t>(random() % 8), 20.0f + 19000.0f * (unit(random) + 1.0f) * 0.5f,
                            0.49f * (unit(random) + 1.0f), 48000.0f);
                // Nonzero states make the lanes prove that they load what earlier samples left
                // behind, not only that they start correctly from rest.
                f.z1 = unit(random) * 2.0f;
                f.z2 = unit(random);
                f.z3 = unit(random);
                f.z4 = unit(random) * 3.0f;
                f.ic1 = unit(random) * 4.0f;
                f.ic2 = unit(random);
            }
            // Copied before the lanes run, because they write the new states back into the filters
            // of the batch.
            std::vector<AnalogFilter> reference = batch;
            auto lanes = std::make_unique<FilterLaneBatch>();
            std::vector<int> handles;
            std::vector<float> in(2 * static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                for (int j = 0; j < 2; ++j) {
                    float v = unit(random) * 4.0f;
                    if (random() % 29 == 0) v = specials[random() % std::size(specials)];
                    in[static_cast<std::size_t>(2 * i + j)] = v;
                }
                // The handle, not the position i, finds this filter's outputs afterwards. The last
                // argument is the gain applied after the saturation, as in the reference below.
                handles.push_back(lanes->add(&batch[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(2 * i)],
                                             in[static_cast<std::size_t>(2 * i + 1)], 0.8f));
            }
            processFilterLanes(*lanes);
            for (int i = 0; i < count; ++i) {
                AnalogFilter& f = reference[static_cast<std::size_t>(i)];
                alignas(16) float q[4] = {in[static_cast<std::size_t>(2 * i)], in[static_cast<std::size_t>(2 * i + 1)],
                                          0, 0};
                tanh4(q);
                // The two inputs are successive samples of one filter, so this call must come
                // first: the second starts from the state it leaves.
                const float y0 = f.process(q[0] * 0.8f);
                const float y1 = f.process(q[1] * 0.8f);
                const AnalogFilter& g = batch[static_cast<std::size_t>(i)];
                SCOPED_TRACE(::testing::Message() << "round " << round << " lane " << i << " model " << f.model);
                const int handle = handles[static_cast<std::size_t>(i)];
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes->out0(handle)), std::bit_cast<uint32_t>(y0));
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes->out1(handle)), std::bit_cast<uint32_t>(y1));
                // Comparing bytes covers the coefficients as well as the states, and lets matching
                // NaN states pass where == would reject them.
                ASSERT_EQ(std::memcmp(&f, &g, sizeof(AnalogFilter)), 0)
                    << f.z1 << " " << g.z1 << " " << f.z4 << " " << g.z4 << " " << f.ic1 << " " << g.ic1 << " " << f.ic2
                    << " " << g.ic2 << " in " << in[static_cast<std::size_t>(2 * i)] << " "
                    << in[static_cast<std::size_t>(2 * i + 1)];
            }
        }
    }
}

int ulpDistance(float a, float b) {
    // Turns the bit pattern into an integer that rises with the float's value, so neighbouring
    // floats differ by 1. Negative patterns run the other way and are mirrored, which puts both
    // zeros at 0.
    const auto key = [](float v) {
        const auto bits = std::bit_cast<int32_t>(v);
        return bits < 0 ? std::numeric_limits<int32_t>::min() - bits : bits;
    };
    return std::abs(key(a) - key(b));
}

TEST(FilterLanes, SaturationCurveIsTanhWithinTwoUlps) {
    int worst = 0;
    for (float x = -12.0f; x <= 12.0f; x += 0.0001237f) {
        // The scales spread each x over small, middle and negative inputs: x = 12 also tests
        // 0.012, 0.6 and -3.72.
        alignas(16) float v[4] = {x, x * 1e-3f, x * 0.05f, -x * 0.31f};
        // Computed in double and then rounded, so the reference adds almost no error of its own.
        // It must come before tanh4, which overwrites its input.
        const float expected[4] = {static_cast<float>(std::tanh(static_cast<double>(v[0]))),
                                   static_cast<float>(std::tanh(static_cast<double>(v[1]))),
                                   static_cast<float>(std::tanh(static_cast<double>(v[2]))),
                                   static_cast<float>(std::tanh(static_cast<double>(v[3])))};
        tanh4(v);
        for (int i = 0; i < 4; ++i) worst = std::max(worst, ulpDistance(v[i], expected[i]));
    }
    EXPECT_LE(worst, 2);

    alignas(16) float edges[4] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  -0.0f, 1e-30f};
    tanh4(edges);
    EXPECT_EQ(edges[0], 1.0f);
    EXPECT_EQ(edges[1], -1.0f);
    // The sign needs its own check because -0.0 == 0.0 is true.
    EXPECT_TRUE(std::signbit(edges[2]) && edges[2] == 0.0f);
    // For so small an input tanh(x) rounds to x itself, so the curve must return it unchanged.
    EXPECT_EQ(edges[3], 1e-30f);
    alignas(16) float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 1e9f, -88.0f, 0.625f};
    tanh4(nan);
    // Limiting the input could easily turn NaN into 1 or -1. It must come out as NaN, and the
    // other three lanes must be unaffected by it.
    EXPECT_TRUE(std::isnan(nan[0]));
    EXPECT_EQ(nan[1], 1.0f);
    EXPECT_EQ(nan[2], -1.0f);
    EXPECT_LE(ulpDistance(nan[3], std::tanh(0.625f)), 2);
}

}  // namespace
}  // namespace nolve
