/*
 * Renders one synthesizer note as stereo samples, in stages that must run in order on the same
 * filter batch. The front stage advances the gate and envelopes, refreshes pitch, pan and filter
 * settings at the start of a control block, then mixes the oscillators, adds the FM tone and
 * attack burst, and queues driven, upsampled signals as filter lanes. The caller runs those lanes,
 * and the back stage reads the results through the lane numbers kept in the voice, downsamples
 * them and applies the gain. A voice with nothing to filter hands back its finished frame from the
 * front stage. The pool function at the end shares one batch among many voices.
 */
#include "SynthCore/engine/Voice.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include <emmintrin.h>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {
namespace {

using P = Parameter;

// Truncation goes toward zero, so a negative x would give a negative result. The constructor
// passes sums of non-negative terms as long as the voice index is not negative.
inline float frac(float x) noexcept { return x - std::trunc(x); }

// Correctly rounded square roots of eight values (the same results as std::sqrt, in two
// vector instructions and without the errno path that keeps the library call scalar).
inline void sqrt8(const float* in, float* out) noexcept {
    // Eight floats are read and eight written however many are in use, so both arrays need full
    // length. The loads and stores accept unaligned addresses.
    _mm_storeu_ps(out, _mm_sqrt_ps(_mm_loadu_ps(in)));
    _mm_storeu_ps(out + 4, _mm_sqrt_ps(_mm_loadu_ps(in + 4)));
}

// A slot's frequency is 440 × exp2 of this.
inline float slotExponent(float pitch, float coarse, float fine) noexcept {
    // Pitch and coarse count semitones and fine counts hundredths of one. Pitch 69 gives 0 and so
    // 440 Hz; pitch 57 with no offsets gives -1 and so 220 Hz.
    return (pitch + coarse + fine / 100.0f - 69.0f) / 12.0f;
}

// Moves a mode blend one step toward its target and rests on it once reached.
inline float moveBlend(float blend, float target, float rate) noexcept {
    // The min and max stop an overshoot, so the blend lands exactly on its target. renderSources
    // relies on this when it compares blends with 0 and 1. A NaN target fails both tests and
    // leaves the blend where it is.
    if (blend < target) return std::min(blend + rate, target);
    if (blend > target) return std::max(blend - rate, target);
    return blend;
}

}  // namespace

// The rates are steps per sample, so fades last equally long at different sample rates. At 48 kHz
// modeRate_ is 125 / 48000, a full mode blend in 384 samples or 8 ms, and filterFadeStep_ gives a
// filter fade of 480 samples or 10 ms. The cap at 1 keeps a step from exceeding the whole range.
Voice::Voice(int index, float sampleRate) noexcept
    : sampleRate_(sampleRate),
      modeRate_(std::min(125.0f / sampleRate, 1.0f)),
      layerRate_(std::min(200.0f / sampleRate, 1.0f)),
      filterFadeStep_(100.0f / sampleRate),
      transientLength_(0.085f * sampleRate),
      transientSamples_(truncToInt<int32_t>(0.085f * sampleRate)),
      materials(sampleRate) {
    const uint32_t i = static_cast<uint32_t>(index);
    for (int l = 0; l < layerCount; ++l) {
        const uint32_t ul = static_cast<uint32_t>(l);
        const float fl = static_cast<float>(l);
        const auto k = static_cast<std::size_t>(l);
        // Voice index and layer both enter the seed, so the layers of a slot start from different
        // noise states, and so do neighbouring voices. The arithmetic is unsigned, where wrapping
        // is well defined.
        osc1[k].noise.state = NoiseGenerator::defaultSeed + 197u * i + 101u * ul + 1u;
        // Start phases are spread so that stacked layers and voices do not begin aligned. Voice 5,
        // layer 2 gets 0.346 + 0.455, about 0.80. The voice part repeats after 11 voices here and
        // after 7 in slot 2, while slot 3 starts alike in all voices.
        osc1[k].phase = frac(0.173f * fl + static_cast<float>(index % 11) / 11.0f);
        osc2[k].noise.state = NoiseGenerator::defaultSeed + 991u * i + 139u * ul + 7u;
        osc2[k].phase = frac(0.211f * fl + static_cast<float>(index % 7) / 7.0f);
        osc3[k].noise.state = NoiseGenerator::defaultSeed + 377u * i + 173u * ul + 13u;
        osc3[k].phase = 0.137f * fl;
        wav1[k].phase = osc1[k].phase;
        wav2[k].phase = osc2[k].phase;
    }
    // A starting value of 0.7 for all layers. updateUnison overwrites it for the layers below the
    // current count; the others hold it until they are first included.
    const float ring = std::sqrt(0.7f * 0.7f);
    ringGainL_.fill(ring);
    ringGainR_.fill(ring);
}

// Acts once per note: the flag lets an expired gate and a separate release call both arrive
// without starting the release again. A living-materials voice releases its own model instead,
// since beginSample does not step the three envelopes for it.
void Voice::release(const float* p) noexcept {
    if (released) return;
    released = true;
    if (usesLivingMaterials) {
        materials.release();
        return;
    }
    amp.release(p[P::ampRelease], sampleRate_);
    filterEnv.release(p[P::filterRelease], sampleRate_);
    aux.release(p[P::auxRelease], sampleRate_);
}

void Voice::updateWholeNumbers(const float* p) noexcept {
    // The order here must match the index constants in Whole, because entry i is stored in
    // whole_[i] and renderSources reads it back by those names.
    static constexpr std::array<int, Whole::count> sources{
        P::unisonCount, P::osc1Wave,   P::osc1WaveB,  P::osc2Wave,   P::osc2WaveB,    P::osc3Wave,    P::osc3WaveB,
        P::osc1TableA,  P::osc1TableB, P::osc2TableA, P::osc2TableB, P::osc1WarpMode, P::osc2WarpMode};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const float v = p[sources[i]];
        // Compared bit for bit, so that a NaN or a change between -0 and +0 is converted again too.
        if (std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(wholeFrom_[i])) {
            wholeFrom_[i] = v;
            whole_[i] = truncToInt<int32_t>(v);
        }
    }
}

void Voice::prefetch() const noexcept {
    // The state a plain sample touches, spread over the voice: asked for one voice ahead, so it
    // arrives while the voice before it plays.
    const auto line = [](const void* p) { __builtin_prefetch(p, 1, 3); };
    // This walk depends on member order: it covers what is declared before osc1, in steps of 64
    // bytes. A frequently used field moved behind osc1 would no longer be fetched by the loop.
    const auto* self = reinterpret_cast<const char*>(this);
    const auto* end = reinterpret_cast<const char*>(&osc1);
    for (const char* at = self; at < end; at += 64) line(at);
    line(&osc1[0]);
    line(&osc2[0]);
    line(&osc3[0]);
    line(overL.up.data());
    line(overL.down.data());
    line(overL.down.data() + 16);
    line(overR.up.data());
    line(overR.down.data());
    line(overR.down.data() + 16);
}

float Voice::fmIndexLimit(float f1, float ratio, float sampleRate) noexcept {
    // Solves f1 × (1 + ratio × (index + 1)) = 0.42 × sampleRate for the index. With 48 kHz, f1 =
    // 440 and ratio 2: 20160 / 440 = 45.82, less 1 and halved is 22.41, less 1 gives 21.41. With
    // f1 = 5000 and ratio 4 the result is negative and becomes 0. The floor of 1 Hz prevents a
    // division by zero.
    const float room = ((0.42f * sampleRate) / std::max(f1, 1.0f) - 1.0f) / ratio - 1.0f;
    return room > 0.0f ? room : 0.0f;  // NaN gives 0
}

// Sets the layer gains at once, without the gradual approach used while a note plays. They add up
// to about 1: four layers get 0.25 each and the rest 0. The count is clamped first, so 0 or a
// negative number gives one layer and the division is defined.
void Voice::startLayers(int unisonCount) noexcept {
    const int u = clampInt(unisonCount, 1, layerCount);
    const float level = 1.0f / static_cast<float>(u);
    for (int k = 0; k < layerCount; ++k) layerGain[static_cast<std::size_t>(k)] = k < u ? level : 0.0f;
    layerSpan_ = u;
}

void Voice::restart() noexcept {
    amp.reset();
    filterEnv.reset();
    aux.reset();
    leftFilter = AnalogFilter{};
    rightFilter = AnalogFilter{};
    // With -1 the next configureFilters sees no earlier model and starts no crossfade from the
    // discarded filters.
    filterModel = -1;
    filterFade = 0.0f;
    // Forces the next configureFilters to set up the fresh filters even when model, cutoff and
    // resonance equal the last ones used.
    configuredModel_ = -1;
    overL.reset();
    overR.reset();
    for (int k = 0; k < layerCount; ++k) {
        osc1[static_cast<std::size_t>(k)].restart();
        osc2[static_cast<std::size_t>(k)].restart();
        osc3[static_cast<std::size_t>(k)].restart();
    }
}

StereoFrame Voice::render(const float* p, const WavetableBank& bank, const float* targets, float lfo1, float lfo2,
                          float wheel, float pressure, float bend, float motion) noexcept {
    StereoFrame out{0.0f, 0.0f};
    FilterLaneBatch batch;
    // A false return means out already holds the complete frame, either silence or living
    // materials, and no lanes were queued, so the filter and back stages must be skipped.
    if (!renderFront(p, bank, targets, lfo1, lfo2, wheel, pressure, bend, motion, out, batch)) return out;
    processFilterLanesOneByOne(batch);
    return renderBack(batch);
}

// Returns true when this voice has queued lanes in the batch. The caller then has to process the
// batch and call the back stage before this voice starts its next sample; otherwise the lane
// numbers and fade state would be overwritten.
bool Voice::renderFront(const float* p, const WavetableBank& bank, const float* targets, float lfo1, float lfo2,
                        float wheel, float pressure, float bend, float motion, StereoFrame& out, FilterLaneBatch& batch,
                        uint64_t discreteVersion, bool wide) noexcept {
    if (!beginSampleOn(wide, p, targets, lfo1, lfo2, wheel, pressure, bend, motion, out)) return false;
    renderSourcesOn(wide, p, bank, batch, discreteVersion);
    return true;
}

bool Voice::beginSample(const float* p, const float* targets, float lfo1, float lfo2, float wheel, float pressure,
                        float bend, float motion, StereoFrame& out) noexcept {
    out = {0.0f, 0.0f};
    if (!active) return false;
    // A positive count is a timed gate: a value of 1 drops to 0 and releases within this sample,
    // before the envelopes step. A count that is already 0 never triggers here, so such a note
    // holds until release is called from elsewhere.
    if (gateRemaining >= 1) {
        --gateRemaining;
        if (gateRemaining == 0) release(p);
    }
    // This path replaces the envelopes, control block, oscillators and filters, so the frame is
    // final and false tells the caller to run no back stage.
    if (usesLivingMaterials) {
        const StereoFrame frame = renderLivingMaterials(*this, p, targets, sampleRate_, bend);
        out = {frame.left, frame.right};
        return false;
    }
    amp.step(p[P::ampAttack], p[P::ampDecay], p[P::ampSustain], sampleRate_);
    filterEnv.step(p[P::filterAttack], p[P::filterDecay], p[P::filterSustain], sampleRate_);
    aux.step(p[P::auxAttack], p[P::auxDecay], p[P::auxSustain], sampleRate_);
    // The amplitude envelope alone ends the voice; the other two may still be running. The stored
    // last frame is cleared so that it matches the silence returned.
    if (amp.stage == Envelope::Stage::idle) {
        active = false;
        lastL = 0.0f;
        lastR = 0.0f;
        return false;
    }
    // Tested before the counter advances, so a voice whose counter is 0 has its frequencies, gains
    // and filters set before its first sample is made. In between, the values from the last block
    // are held.
    if (controlCounter == 0) runControlBlock(p, lfo1, lfo2, wheel, pressure, bend, motion);
    controlCounter = (controlCounter + 1) % controlInterval;
    return true;
}

Voice::ControlRoutes Voice::controlRoutes(const float* p) noexcept {
    ControlRoutes routes;
    for (std::size_t r = 0; r < 4; ++r) {
        // Each route occupies three consecutive parameters, so route r lies 3 × r after the first:
        // the third route's source is mod1Source + 6.
        const int source = asInt(p[P::mod1Source + 3 * static_cast<int>(r)]);
        const int destination = asInt(p[P::mod1Destination + 3 * static_cast<int>(r)]);
        routes.source[r] = source >= 0 && source < modSources ? static_cast<std::size_t>(source) : 0;
        // Range checks here let the control block index its arrays without testing. The comparison
        // stops one short of the end, so a raw value equal to the last index also takes the
        // fallback branch, with the same result.
        routes.destination[r] = destination >= 0 && destination < modDestinations - 1
                                    ? static_cast<std::size_t>(destination)
                                    : static_cast<std::size_t>(modDestinations - 1);
    }
    routes.unisonCount = asInt(p[P::unisonCount]);
    routes.filterType = asInt(p[P::filterType]);
    return routes;
}

void Voice::runControlBlock(const float* p, float lfo1, float lfo2, float wheel, float pressure, float bend,
                            float motion) noexcept {
    // Reads the routes anew on each call. The overload below takes them ready made, so they can be
    // worked out once for several voices, provided they come from the same parameters.
    runControlBlock(p, controlRoutes(p), lfo1, lfo2, wheel, pressure, bend, motion);
}

void Voice::runControlBlock(const float* p, const ControlRoutes& routes, float lfo1, float lfo2, float wheel,
                            float pressure, float bend, float motion) noexcept {
    // Modulation matrix: the sources' values and the destinations' sums by their raw values (the
    // routes hold an unknown source as off and send an unknown destination to the spare last sum).
    const std::array<float, modSources> sources{0.0f,     lfo1,  lfo2,     filterEnv.value, aux.value,
                                                velocity, wheel, pressure, motion,          keyPressure};
    std::array<float, modDestinations> sums{};
    // Amplitude is a factor, so it starts at 1 where the offsets start at 0. A route contributing
    // -0.4 leaves 0.6, and no route leaves the level unchanged.
    sums[static_cast<std::size_t>(ModDestination::amplitude)] = 1.0f;
    for (std::size_t r = 0; r < 4; ++r) {
        const float v = p[P::mod1Amount + 3 * static_cast<int>(r)] * sources[routes.source[r]];
        const std::size_t d = routes.destination[r];
        // Routes aimed at the same destination add up, each scaled to that destination's range.
        sums[d] += v * modScale[d];
    }
    const auto sum = [&](ModDestination d) { return sums[static_cast<std::size_t>(d)]; };
    pitchMod = sum(ModDestination::pitch);
    const float cutoffOffset = sum(ModDestination::cutoff);
    widthMod = sum(ModDestination::pulseWidth);
    ampMod = sum(ModDestination::amplitude);
    const float panOffset = sum(ModDestination::pan);
    const float resonanceOffset = sum(ModDestination::resonance);
    positionMod1 = sum(ModDestination::osc1Position);
    positionMod2 = sum(ModDestination::osc2Position);
    morphMod1 = sum(ModDestination::osc1Morph);
    morphMod2 = sum(ModDestination::osc2Morph);
    warpMod1 = sum(ModDestination::osc1Warp);
    warpMod2 = sum(ModDestination::osc2Warp);

    // Glide: a one-pole approach with time constant g, advanced once per control block.
    const float g = sequenceGlide > 0.0f ? sequenceGlide : p[P::glide];
    // The exponential is recomputed only when the glide time changes. g is a true time constant in
    // seconds as long as a block is 16 samples. At 48 kHz and g = 0.1, 300 blocks each leave
    // exp(-1/300) of the distance, so about 37 % remains after 0.1 s. Below 1 ms the coefficient
    // is 1 and pitch jumps to the note.
    if (g != glideTime_) {
        glideTime_ = g;
        glideCoefficient_ = g >= 0.001f ? 1.0f - std::exp(-16.0f / (g * sampleRate_)) : 1.0f;
    }
    pitch += (static_cast<float>(note) - pitch) * glideCoefficient_;

    // Pitch: bend of +-2 semitones, the matrix, and a fixed detune plus LFO 1 vibrato scaled by drift.
    const float semitones = pitch + 2.0f * bend + pitchMod + (2.0f * lfo1 + 8.0f * drift) * p[P::drift] / 100.0f;
    f1 = 440.0f * std::exp2(slotExponent(semitones, p[P::osc1Coarse], p[P::osc1Fine]));
    f2 = 440.0f * std::exp2(slotExponent(semitones, p[P::osc2Coarse], p[P::osc2Fine]));
    f3 = 440.0f * std::exp2(slotExponent(semitones, p[P::osc3Coarse], p[P::osc3Fine]));

    updateUnison(p, routes.unisonCount, panOffset);

    // Cutoff in octaves around the cutoff parameter, held to +-10 octaves.
    const float octaves = static_cast<float>(note - 60) / 12.0f * p[P::keyTrack] + cutoffOffset +
                          filterEnv.value * p[P::filterEnvelope] + stepCutoff + (stepAccent ? 1.15f : 0.0f) +
                          (p[P::macroBrightness] - 0.5f) * 4.0f;
    const int model = routes.filterType;
    const float cutoff = p[P::cutoff] * std::exp2(clampLow(octaves, -10.0f, 10.0f));
    // An edge setting of 0.5 is neutral and 1 adds 0.125 to the resonance, unless the profile is
    // above 0.5, which switches it off. renderSources applies the same setting to the drive at
    // twice the weight.
    const float edge = p[P::macroProfile] > 0.5f ? 0.0f : (p[P::macroEdge] - 0.5f) * 0.25f;
    const float resonance = clampLow(p[P::resonance] + resonanceOffset + edge, 0.0f, 0.98f);
    configureFilters(model, cutoff, resonance);
}

void Voice::updateUnison(const float* p, int n, float panOffset) noexcept {
    const float spread = p[P::spread];
    const float pan1 = clampLow(p[P::osc1Pan] * spread + panOffset, -1.0f, 1.0f);
    const float pan2 = clampLow(p[P::osc2Pan] * spread + panOffset, -1.0f, 1.0f);
    const float pan3 = clampLow(p[P::osc3Pan] * spread + panOffset, -1.0f, 1.0f);
    const float detune = p[P::unisonDetune];
    const float width = p[P::unisonWidth];
    // Clamped before the comparison below, so counts of 0 and 1 share one key and do not cause
    // repeated recalculation.
    n = clampInt(n, 1, layerCount);

    const bool sameLayout = n == unisonKey_.count;
    if (sameLayout && detune == unisonKey_.detune && width == unisonKey_.width && pan1 == unisonKey_.pan1 &&
        pan2 == unisonKey_.pan2 && pan3 == unisonKey_.pan3) {
        return;
    }

    // Spread position of each layer, -1 for the first to +1 for the last.
    LayerValues u{};
    for (int k = 0; k < n; ++k) {
        // Four layers give -1, -1/3, 1/3 and 1. A single layer is placed at 0, which also avoids 0
        // / 0.
        u[static_cast<std::size_t>(k)] =
            n == 1 ? 0.0f : static_cast<float>(2 * k - (n - 1)) / static_cast<float>(n - 1);
    }
    // The ratios depend on count and detune alone, so modulated panning does not pay for exp2
    // here. A detune of 20 puts the outer layers 20 cents either side, ratios of about 0.9885 and
    // 1.0116.
    if (!sameLayout || detune != unisonKey_.detune) {
        for (int k = 0; k < n; ++k) {
            const auto i = static_cast<std::size_t>(k);
            frequencyRatio[i] = std::exp2(detune * u[i] / 1200.0f);
        }
    }

    // Equal-power pan law per layer and slot; layers at or above n keep their gains while they fade.
    const float pans[3] = {pan1, pan2, pan3};
    LayerValues* lefts[3] = {&gain1L, &gain2L, &gain3L};
    LayerValues* rights[3] = {&gain1R, &gain2R, &gain3R};
    for (int s = 0; s < 3; ++s) {
        // Zero-filled because sqrt8 reads all eight entries, including those beyond the layers in
        // use. These arrays also limit layerCount to eight.
        alignas(16) float qL[8] = {};
        alignas(16) float qR[8] = {};
        for (int k = 0; k < n; ++k) {
            // q is the layer's final position after clamping. At 0 both sides get sqrt(0.5), about
            // 0.707; at 1 left is 0 and right is 1. The squares of the two gains add up to 1.
            const float q = clampLow(pans[s] + u[static_cast<std::size_t>(k)] * width, -1.0f, 1.0f);
            qL[k] = (1.0f - q) * 0.5f;
            qR[k] = (1.0f + q) * 0.5f;
        }
        alignas(16) float gL[8];
        alignas(16) float gR[8];
        sqrt8(qL, gL);
        sqrt8(qR, gR);
        for (int k = 0; k < n; ++k) {
            (*lefts[s])[static_cast<std::size_t>(k)] = gL[k];
            (*rights[s])[static_cast<std::size_t>(k)] = gR[k];
        }
    }
    alignas(16) float pL[8] = {};
    alignas(16) float pR[8] = {};
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Needs the slot gains just computed. Each ring gain is the geometric mean of slots 1 and
        // 2 on that side: two centred slots give 0.707, and if either slot is silent on a side,
        // the ring gain there is 0.
        pL[k] = gain1L[i] * gain2L[i];
        pR[k] = gain1R[i] * gain2R[i];
    }
    alignas(16) float rL[8];
    alignas(16) float rR[8];
    sqrt8(pL, rL);
    sqrt8(pR, rR);
    for (int k = 0; k < n; ++k) {
        ringGainL_[static_cast<std::size_t>(k)] = rL[k];
        ringGainR_[static_cast<std::size_t>(k)] = rR[k];
    }

    // Stored after all gains are written, using the clamped values that the test at the top
    // compares.
    unisonKey_ = UnisonKey{n, detune, width, pan1, pan2, pan3};
}

void Voice::configureFilters(int model, float cutoff, float resonance) noexcept {
    if (model != filterModel) {
        // The outgoing model keeps running for the crossfade; none after a restart (-1).
        if (filterModel >= 0) {
            // Copied before the new model is configured, so the outgoing pair continues from its
            // own state. If the model changes again during a fade, the pair fading out is replaced
            // by the current one and the fade starts over at 1.
            fadeLeft = leftFilter;
            fadeRight = rightFilter;
            filterFade = 1.0f;
        }
        filterModel = model;
    }
    // configure is a function of its arguments and the stored model alone, so equal
    // arguments on the same model leave the filters exactly as they are.
    if (model != configuredModel_ || cutoff != configuredCutoff_ || resonance != configuredResonance_) {
        leftFilter.configure(model, cutoff, resonance, sampleRate_);
        rightFilter.configureLike(leftFilter);
        configuredModel_ = model;
        configuredCutoff_ = cutoff;
        configuredResonance_ = resonance;
    }
    if (filterFade > 0.0f) {
        // The outgoing pair keeps its own model but follows the new cutoff and resonance, so both
        // sides of the crossfade move together.
        fadeLeft.configure(fadeLeft.model, cutoff, resonance, sampleRate_);
        if (fadeRight.model == fadeLeft.model) {
            fadeRight.configureLike(fadeLeft);
        } else {
            fadeRight.configure(fadeRight.model, cutoff, resonance, sampleRate_);
        }
    }
}

__attribute__((flatten)) void Voice::renderSources(const float* p, const WavetableBank& bank, FilterLaneBatch& batch,
                                                   uint64_t discreteVersion) noexcept {
    const float sr = sampleRate_;
    // Version 0 means the caller tracks no changes, so the parameters are checked on each sample.
    // With any other number the check is skipped while it stays the same, so the caller must
    // change it whenever one of the whole-number parameters changes.
    if (discreteVersion == 0 || discreteVersion != wholeVersion_) {
        updateWholeNumbers(p);
        wholeVersion_ = discreteVersion;
    }
    const int n = clampInt(whole_[Whole::unison], 1, layerCount);
    if (n != layerTargetCount_) {
        layerTargetCount_ = n;
        layerTarget_ = 1.0f / static_cast<float>(n);
    }
    const float layerTarget = layerTarget_;

    // Phase hand-over before the blends move: the source fading in starts in phase with the
    // one fading out.
    const float mode1 = p[P::osc1Mode];
    const float mode2 = p[P::osc2Mode];
    // A blend of exactly 0 means the wavetable layers were not being rendered and their phases are
    // out of date; at exactly 1 the same holds for the analog ones. All layers are copied, not
    // just those below the current count.
    if (modeBlend1 == 0.0f && mode1 > 0.0f) {
        for (int k = 0; k < layerCount; ++k)
            wav1[static_cast<std::size_t>(k)].phase = osc1[static_cast<std::size_t>(k)].phase;
    }
    if (modeBlend2 == 0.0f && mode2 > 0.0f) {
        for (int k = 0; k < layerCount; ++k)
            wav2[static_cast<std::size_t>(k)].phase = osc2[static_cast<std::size_t>(k)].phase;
    }
    if (modeBlend1 == 1.0f && mode1 < 0.5f) {
        for (int k = 0; k < layerCount; ++k)
            osc1[static_cast<std::size_t>(k)].phase = wav1[static_cast<std::size_t>(k)].phase;
    }
    if (modeBlend2 == 1.0f && mode2 < 0.5f) {
        for (int k = 0; k < layerCount; ++k)
            osc2[static_cast<std::size_t>(k)].phase = wav2[static_cast<std::size_t>(k)].phase;
    }
    modeBlend1 = moveBlend(modeBlend1, mode1, modeRate_);
    modeBlend2 = moveBlend(modeBlend2, mode2, modeRate_);
    const float mb1 = modeBlend1;
    const float mb2 = modeBlend2;

    // Everything the layers read that stays the same for this sample.
    LayerSample s;
    s.sampleRate = sr;
    s.unison = n;
    s.layerTarget = layerTarget;
    s.layerRate = layerRate_;
    s.blend1 = mb1;
    s.blend2 = mb2;
    const float widthMod_ = widthMod;
    s.width = {p[P::osc1Width] + widthMod_, p[P::osc2Width] + widthMod_, p[P::osc3Width] + widthMod_};
    s.wave = {whole_[Whole::wave1], whole_[Whole::wave2], whole_[Whole::wave3]};
    s.waveB = {whole_[Whole::wave1B], whole_[Whole::wave2B], whole_[Whole::wave3B]};
    s.morph = {p[P::osc1Morph], p[P::osc2Morph], p[P::osc3Morph]};
    s.level = {p[P::osc1Level], p[P::osc2Level], p[P::osc3Level]};
    s.base = {f1, f2, f3};
    // Set from the blends after they have moved, so the incoming source plays from the first step
    // of a fade. At 0 or 1 only one of the two sources is computed; at 0.4, for example, both are.
    s.analog1 = mb1 < 1.0f;
    s.table1 = mb1 > 0.0f;
    s.analog2 = mb2 < 1.0f;
    s.table2 = mb2 > 0.0f;
    // The wavetable settings, read only while a slot plays its wavetable layers.
    const auto tableSettings = [&](std::size_t i, std::size_t a, std::size_t b, std::size_t warp, int position,
                                   int morph, int amount, float positionMod, float morphMod, float warpMod) {
        s.tableA[i] = whole_[a];
        s.tableB[i] = whole_[b];
        s.warp[i] = whole_[warp];
        s.position[i] = p[position] + positionMod;
        s.tableMorph[i] = p[morph] + morphMod;
        s.warpAmount[i] = p[amount] + warpMod;
    };
    if (s.table1) {
        tableSettings(0, Whole::table1A, Whole::table1B, Whole::warp1, P::osc1Position, P::osc1Morph, P::osc1WarpAmount,
                      positionMod1, morphMod1, warpMod1);
    }
    if (s.table2) {
        tableSettings(1, Whole::table2A, Whole::table2B, Whole::warp2, P::osc2Position, P::osc2Morph, P::osc2WarpAmount,
                      positionMod2, morphMod2, warpMod2);
    }
    s.sync = p[P::sync] > 0.5f;
    s.ringMix = p[P::ringMix];
    const float base1 = f1;

    // Holds the addresses of the voice's own arrays, so what the layer renderers change through
    // them carries over to the next sample. The initialisers go by position and must follow the
    // member order of UnisonLayers.
    UnisonLayers layers{
        {&osc1, &osc2, &osc3},       {&wav1, &wav2}, &layerGain,  &frequencyRatio, {&gain1L, &gain2L, &gain3L},
        {&gain1R, &gain2R, &gain3R}, &ringGainL_,    &ringGainR_, &layerSpan_};
    float L;
    float R;
    // The lane version may decline by returning false, and the general one then does the work. A
    // refusal must leave the layers unchanged, or they would advance twice. L and R have no value
    // until one of the two has written them.
    if (!renderLayersInLanes(s, layers, bank, L, R)) renderLayers(s, layers, bank, L, R);

    // Phase-modulation voice at the slot-1 base frequency, its index shaped by the aux envelope
    // and held where the sidebands stay under 0.42 × sr.
    const float fmMix = p[P::fmMix];
    if (fmMix > 0.0f) {
        const float ratio = p[P::fmRatio];
        const float index =
            std::min(fmIndexLimit(base1, ratio, sr), (0.35f + 0.65f * velocity) * aux.value * p[P::fmIndex]);
        const float carrier = std::sin(index * std::sin(fmModPhase) + fmCarrierPhase);
        // The cap at 0.45 × sr keeps the step below half a turn, so one subtraction is enough to
        // wrap the phase. Both phases stand still while the mix is 0.
        fmCarrierPhase += twoPiSixDigits * std::min(base1, 0.45f * sr) / sr;
        if (fmCarrierPhase >= twoPiSixDigits) fmCarrierPhase -= twoPiSixDigits;
        fmModPhase += twoPiSixDigits * std::min(ratio * base1, 0.45f * sr) / sr;
        if (fmModPhase >= twoPiSixDigits) fmModPhase -= twoPiSixDigits;
        // Added equally to both sides at roughly centre-pan level. A mix of 0.25 keeps 75 % of the
        // layers and adds the carrier at 0.25 × 0.8 × 0.707, about 0.14.
        const float fm = carrier * 0.8f * fmMix * 0.707f;
        L = L * (1.0f - fmMix) + fm;
        R = R * (1.0f - fmMix) + fm;
    }

    // Attack transient: a noisy tone burst over the first 85 ms of the note.
    if (transientAge < transientSamples_) {
        const float mix = p[P::transientMix];
        if (mix > 0.0f) {
            // Falls linearly from 1 and is squared below, so halfway through, after 2040 of 4080
            // samples at 48 kHz, the burst is at a quarter. Velocity is squared too: 0.5 also
            // gives a quarter.
            const float env = 1.0f - static_cast<float>(transientAge) / transientLength_;
            const float tone = std::sin(transientPhase);
            const float noise = transientNoise.next();
            const float t = (noise * 0.32f + tone * 0.68f) * (env * env) * (velocity * velocity);
            const float add = mix * t * 0.72f * 0.707f;
            L += add;
            R += add;
            transientPhase += std::min(base1 * 6.87f, 0.42f * sr) * twoPiSixDigits / sr;
            if (transientPhase >= twoPiSixDigits) transientPhase -= twoPiSixDigits;
        }
        // The age advances even when the mix is 0, so raising the mix later in the note cannot
        // start a late burst.
        transientAge += 1;
    }

    // Drive into the saturation ahead of the filter, with a makeup gain.
    const float edge = p[P::macroProfile] > 0.5f ? 0.0f : (p[P::macroEdge] - 0.5f) * 0.5f;
    const float d = p[P::drive] + edge;
    // The gain runs from 1 to 6, and a negative sum, possible with a low edge setting, stays at 1.
    // A sum of 0.2 gives gain 2 and makeup 1 / sqrt(2), about 0.71. The square root is recomputed
    // only when the gain changes.
    const float driveGain = d >= 0.0f ? 1.0f + 5.0f * std::min(d, 1.0f) : 1.0f;
    if (driveGain != driveGain_) {
        driveGain_ = driveGain;
        makeup_ = 1.0f / std::sqrt(driveGain);
    }
    const float makeup = makeup_;

    // 2x oversampled saturation and filter, run by the caller on these lanes.
    const auto [uL0, uL1] = overL.upsample(L);
    const auto [uR0, uR1] = overR.upsample(R);
    // The batch is given the address of each filter, so the voice must stay in place until the
    // lanes have been processed. The returned lane numbers are kept for renderBack.
    lanes_[0] = batch.add(&leftFilter, uL0 * driveGain, uL1 * driveGain, makeup);
    lanes_[1] = batch.add(&rightFilter, uR0 * driveGain, uR1 * driveGain, makeup);
    // Remembered so that renderBack reads the two extra lanes exactly when they were queued for
    // this sample.
    fading_ = filterFade > 0.0f;
    if (fading_) {
        lanes_[2] = batch.add(&fadeLeft, uL0 * driveGain, uL1 * driveGain, makeup);
        lanes_[3] = batch.add(&fadeRight, uR0 * driveGain, uR1 * driveGain, makeup);
    }
}

// The sound sources compiled a second time for AVX2: the same operations in the same order, so
// the same results, with the shorter instruction sequences of the wider instruction set (single
// rounding instructions for trunc and floor among them; no fused operations, which AVX2 lacks).
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void Voice::renderSourcesWide(const float* p, const WavetableBank& bank,
                                                                       FilterLaneBatch& batch,
                                                                       uint64_t discreteVersion) noexcept {
    renderSources(p, bank, batch, discreteVersion);
}
// The wrappers built for AVX2 may run only on a processor that has it, so the choice has to be
// made before the call.
__attribute__((target("avx2"), flatten)) bool Voice::beginSampleWide(const float* p, const float* targets, float lfo1,
                                                                     float lfo2, float wheel, float pressure,
                                                                     float bend, float motion,
                                                                     StereoFrame& out) noexcept {
    return beginSample(p, targets, lfo1, lfo2, wheel, pressure, bend, motion, out);
}

__attribute__((target("avx2"), flatten)) StereoFrame Voice::renderBackWide(const FilterLaneBatch& batch) noexcept {
    return renderBack(batch);
}
#else
// On other processors the wide names forward to the plain functions, so callers need no platform
// test of their own.
void Voice::renderSourcesWide(const float* p, const WavetableBank& bank, FilterLaneBatch& batch,
                              uint64_t discreteVersion) noexcept {
    renderSources(p, bank, batch, discreteVersion);
}

bool Voice::beginSampleWide(const float* p, const float* targets, float lfo1, float lfo2, float wheel, float pressure,
                            float bend, float motion, StereoFrame& out) noexcept {
    return beginSample(p, targets, lfo1, lfo2, wheel, pressure, bend, motion, out);
}

StereoFrame Voice::renderBackWide(const FilterLaneBatch& batch) noexcept { return renderBack(batch); }
#endif

StereoFrame Voice::renderBack(const FilterLaneBatch& batch) noexcept {
    float yL0 = batch.out0(lanes_[0]), yL1 = batch.out1(lanes_[0]);
    float yR0 = batch.out0(lanes_[1]), yR1 = batch.out1(lanes_[1]);
    if (fading_) {
        // filterFade is the share of the outgoing filter: 1 is all old, and 0.25 is a quarter old
        // and three quarters new. The weight drops once per output sample, after both oversampled
        // values have used it. It may end slightly below 0, which the tests for a value above 0
        // treat as finished.
        yL0 = yL0 + (batch.out0(lanes_[2]) - yL0) * filterFade;
        yL1 = yL1 + (batch.out1(lanes_[2]) - yL1) * filterFade;
        yR0 = yR0 + (batch.out0(lanes_[3]) - yR0) * filterFade;
        yR1 = yR1 + (batch.out1(lanes_[3]) - yR1) * filterFade;
        filterFade -= filterFadeStep_;
    }
    float outL = overL.downsample(yL0, yL1);
    float outR = overR.downsample(yR0, yR1);

    const float accent = stepAccent ? 1.22f : 1.0f;
    // Velocity 0 still leaves a quarter of the level. At full envelope and velocity with neutral
    // modulation the gain is 0.28, or about 0.34 with an accent.
    const float gain = accent * amp.value * (0.25f + 0.75f * velocity) * clampOr(ampMod, 0.0f, 2.0f, 0.0f) * 0.28f;
    outL *= gain;
    outR *= gain;

    if (crossfade > 0) {
        // Fades from the fixed frame in transitionL and transitionR to the new sound, avoiding a
        // jump when a voice is taken over. With half of takeoverLength left, each contributes
        // half.
        const float w = static_cast<float>(crossfade) / static_cast<float>(takeoverLength);
        outL = outL * (1.0f - w) + transitionL * w;
        outR = outR * (1.0f - w) + transitionR * w;
        crossfade -= 1;
    }
    // Stored after the takeover fade, so these hold what was really output.
    lastL = outL;
    lastR = outR;
    return {outL, outR};
}

// Runs in two passes so that the lanes of all voices are filtered together. The assertion covers a
// full pool with each voice fading between filters, so the batch must not arrive already holding
// other lanes.
StereoFrame renderVoicePool(VoicePool voices, const VoiceInputs& in, FilterLaneBatch& batch) noexcept {
    static_assert(FilterLaneBatch::capacity >= Voice::maxFilterLanes * static_cast<int>(VoicePool::extent));
    std::array<StereoFrame, VoicePool::extent> out;
    std::array<bool, VoicePool::extent> sounding{};
    std::array<bool, VoicePool::extent> filtered{};
    const std::size_t count = voices.size();
    for (std::size_t i = 0; i < count; ++i) {
        Voice& voice = voices[i];
        if (i + 1 < count && voices[i + 1].active) voices[i + 1].prefetch();
        if (!voice.active) continue;
        // Noted before rendering, because the voice can become inactive during the call and its
        // frame still has to be read. Skipped voices leave their entry in out unset, and this flag
        // keeps it from being summed.
        sounding[i] = true;
        filtered[i] = voice.renderFront(in.parameters, *in.bank, in.targets, in.lfo1, in.lfo2, in.wheel, in.pressure,
                                        in.bend, in.motion, out[i], batch, in.discreteVersion, in.wide);
    }
    processFilterLanes(batch);
    StereoFrame sum{0.0f, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
        if (!sounding[i]) continue;
        // Voices that returned false already have their finished frame in out and queued no lanes,
        // so they go straight into the sum.
        if (filtered[i]) out[i] = voices[i].renderBackOn(in.wide, batch);
        sum.left += out[i].left;
        sum.right += out[i].right;
    }
    return sum;
}

}  // namespace nolve
