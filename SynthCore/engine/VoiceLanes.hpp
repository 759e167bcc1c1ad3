#pragma once
// The voice pool with the voices' per-sample sound path in vector lanes: oscillators, layer
// levels, oversamplers and filters of sixteen voices side by side, one voice per lane.

#include <array>
#include <cstddef>
#include <cstdint>

#include "SynthCore/engine/FilterLanes.hpp"
#include "SynthCore/engine/LivingLanes.hpp"
#include "SynthCore/engine/Voice.hpp"

namespace nolve {

// Voice i of the pool lives in lane i % width of group i / width; the last group's lanes past
// the pool never hold a voice. A group is one vector where vectors hold sixteen floats and two or
// four where they hold eight or four, so a pool of up to sixteen voices runs in single vectors
// wherever the processor has them. A voice is resident while its per-sample state is held here
// instead of in its Voice; it is loaded only when its sound path is one the kernel runs (analog
// oscillators with any waveform, wavetables in slots 1 and 2 once the voice's analog-to-wavetable
// blends have settled, no sync or filter-model crossfade, not Living
// Materials), and stored back before anything else touches
// the voice. Living Materials voices tick in lanes of their own (LivingLanes). Every other voice
// plays through its own Voice code, with the batched filters.
//
// Threading: render thread only; allocates nothing.
class VoiceLanes {
public:
    static constexpr int width = 16;
    static constexpr int aheadLimit = 16;  // frames renderAhead renders at most
    static constexpr int groupCount = (poolVoiceCount + width - 1) / width;
    static constexpr int layers = Voice::layerCount;
    static constexpr int upSize = Oversampler::upSize;
    static constexpr int downSize = Oversampler::downSize;

    struct alignas(64) Row {
        float v[width];
    };

    struct alignas(64) Bits {
        uint32_t v[width];
    };

    // One slot's oscillator of one layer in every lane: the fields of Oscillator the kernel runs.
    struct Oscillators {
        Row phase, triangle, dt, morph, fade, residual, wrapped, wave, waveB, fromWave, fromWaveB;
        Bits noise;  // the noise generator's state
    };

    // One slot's wavetable oscillator of one layer in every lane: WavetableOscillator's fields.
    struct Wavetables {
        Row phase, wrapped;
    };

    // A field of both channels of every lane, in runs of eight lanes: left 0-7, right 0-7, left
    // 8-15, right 8-15. A vector of sixteen then holds both channels of eight voices, so that a
    // group whose voices sit in its first eight lanes runs its channels' work on one vector.
    struct alignas(64) Channels {
        static constexpr std::size_t run = 8;
        float v[2 * width];
        static constexpr std::size_t at(std::size_t channel, std::size_t lane) {
            return lane / run * 2 * run + channel * run + lane % run;
        }
        float& operator()(std::size_t channel, std::size_t lane) { return v[at(channel, lane)]; }
        float operator()(std::size_t channel, std::size_t lane) const { return v[at(channel, lane)]; }
    };
    static_assert(width % Channels::run == 0);

    // Both channels' filters; s1...s4 are saturate(z1...z4).
    struct Filter {
        Channels z1, z2, z3, z4, s1, s2, s3, s4, ic1, ic2, alpha, g, k, feedback, model;
    };

    // What a resident voice's control blocks read and write of it: its fields, held here while it
    // is resident (the ints as floats), so that the control blocks due in a sample run in the lanes.
    struct Control {
        Row note, rawVelocity, keyPressure, drift, stepCutoff, sequenceGlide;  // as the voice has them
        Row pitch, glideTime, glideCoefficient;                                // the glide
        Row filterModel, configuredModel, configuredCutoff, configuredResonance;
        Row unisonCount, unisonDetune, unisonWidth, unisonPan1, unisonPan2, unisonPan3;  // the layout's key
        Row pitchMod, rawAmpMod, positionMod1, positionMod2, morphMod1, morphMod2, warpMod1, warpMod2;
        Row panOffset;  // the last control block's, for a layout that has to be worked out again
    };

    // The values every control block due in a sample shares: the parameters, the modulation
    // sources common to all voices and the routes, worked out once.
    struct ControlFrame {
        std::array<int32_t, 4> source{}, destination{};
        std::array<float, 4> amount{};
        std::array<float, Voice::modSources> shared{};  // the sources' values common to all voices
        float twiceBend, twiceLfo1, driftDepth, keyTrack, envelopeDepth, brightness;
        float coarse[3], fine[3];  // fine / 100
        float glide, cutoff, resonance, edge;
        int32_t model;  // the filter model parameter
        float feedbackScale;
        float sampleRate, upper, oversampledRate;  // upper and oversampledRate: AnalogFilter::configureArguments'
        int32_t unisonCount;           // held to 1...layers
        float unisonDetune, unisonWidth, panBase[3];  // panBase: the slot's pan × spread
    };

    struct Group {
        std::array<std::array<Oscillators, layers>, 3> osc;
        std::array<std::array<Wavetables, layers>, 2> wav;  // slots 1 and 2
        std::array<Row, layers> layerGain, ratio;
        std::array<std::array<Row, layers>, 6> pan;  // gain1L, gain1R, gain2L, gain2R, gain3L, gain3R
        std::array<std::array<Row, layers>, 2> ring;  // the ring modulation's left and right gains
        Row fmCarrierPhase, fmModPhase;  // the phase-modulation voice's
        Row transientPhase;
        Bits transientNoise;  // the transient's noise generator's state
        Row f1, f2, f3, widthMod, span;
        // The oversampler rings, stored twice like the scalar ones, at one write position for the
        // whole group; a voice's ring is turned to it on loading.
        std::array<Channels, 2 * upSize> up;
        std::array<Channels, 2 * downSize> down;
        Filter filter;
        Channels channelResident;  // 1 in both channels of a lane that holds its voice
        // The three envelopes (stage as the number of Envelope::Stage), the control-block counter,
        // the takeover fade, the transient's age and the settings of the output gain.
        Row ampStage, ampValue, ampDelta, filterStage, filterValue, filterDelta, auxStage, auxValue, auxDelta;
        Row counter, crossfade, transitionL, transitionR, transientAge;
        // The gate's countdown to an automatic release (-1: none), and 1 where it released the
        // voice in this sample, until the voice's released flag is set.
        Row gate, gateReleased;
        Row accent, velocity, ampMod;  // 1.22 or 1; 0.25 + 0.75 × velocity; ampMod held to 0...2
        Control control;
        // The outputs, the latest sample's first; several samples run in one go leave the earlier
        // ones behind it.
        std::array<Row, aheadLimit> outL, outR;
        Row resident;    // 1 where the lane holds its voice
        Row fresh;       // 1 where the voice was loaded after its envelopes stepped in this sample
        Row ended, due;  // set by the envelope step: the voice has ended; its control block is due
        std::array<int32_t, width> upOffset{}, downOffset{};  // the voice's ring index minus the group's
        int32_t upPos = 0;
        int32_t downPos = 0;
        int residentCount = 0;
        int lanesInUse = 0;  // one past the last lane that holds its voice
        int gated = 0;       // resident lanes whose gate still counts down
        // Some lane's slot or layer frequencies were set since the last sample, so the
        // oscillators' increments are worked out again.
        bool tuningChanged = true;
        // Every resident lane plays the frame's waveforms, none crossfading: no lane's waveform
        // changes until one is loaded, as a change of waveform parameter evicts every voice.
        bool wavesSettled = false;
    };

    // What every resident voice reads in a frame.
    struct Frame {
        float sampleRate;
        float layerRate;
        float fadeStep;  // oscillator waveform crossfade step
        float width[3], level[3];
        float morph[3];  // held to 0...1
        float ringMix;
        float fmMix, fmRatio, fmIndex;
        float transientMix;
        bool sync;  // slot 2 restarts with slot 1
        float layerTarget;
        int32_t unison;
        int32_t wave[3], waveB[3];
        bool morphing[3];  // waveform B is heard (its morph is above 0)
        float driveGain, makeup;
        // Envelope::step's increments for the amplitude, filter and aux envelopes.
        float attackStep[3], decayStep[3], sustain[3];
        float releaseSpan[3];  // Envelope::release's divisor: the release time in samples, at least 1
        float transientSamples, transientLength;
        // Slots 1 and 2: the blend every resident voice has reached (0 analog ... 1 wavetable),
        // whether each source plays, and the wavetable settings before the voices' modulation.
        float blend[2];
        bool analog[2], table[2];
        int32_t tableA[2], tableB[2], warp[2];
        float position[2], tableMorph[2], warpAmount[2];
        const WavetableBank* bank;
        // Some slot's oscillators work out a sine; some run the noise generator.
        bool sine, noise;
    };

    // Whether the frame reads the parameter (frameSupported, the envelopes' steps and the
    // routes): a frame is made again only when one of these or a discrete one may have changed.
    static bool readByFrame(int parameter) noexcept;

    // One frame of the pool, the same samples, bit for bit, as renderVoicePool.
    StereoFrame render(VoicePool voices, const VoiceInputs& inputs, FilterLaneBatch& batch) noexcept;

    // Whether the next `count` frames (2 to aheadLimit) can render in one go (renderAhead): every
    // playing voice is resident, the frame needs no update, and in none of them does a control
    // block fall due, a voice end or a gate run.
    bool canRenderAhead(const VoiceInputs& inputs, int count) const noexcept;
    // The next `count` frames, the same samples as that many calls of render, after
    // canRenderAhead said so. Only the first frame's inputs are read: no control block runs.
    void renderAhead(const VoiceInputs& inputs, StereoFrame* out, int count) noexcept;

    // Hands voice `index` (and every voice) back its state; to be called before anything but
    // render reads or changes a voice.
    void evict(VoicePool voices, int index) noexcept;
    void evictAll(VoicePool voices) noexcept;
    bool resident(int index) const noexcept { return resident_[static_cast<std::size_t>(index)]; }
    int residentCount() const noexcept { return residentCount_ + living_.residentCount(); }
    // Whether the next render reads the modulation inputs: some voice plays through its own code,
    // or a resident voice's control block may fall due.
    bool readsModulation() const noexcept { return candidateCount_ > residentCount_ || dueNext_; }
    // Voice samples rendered in the lanes so far.
    uint64_t laneSamples() const noexcept { return laneSamples_ + living_.laneSamples(); }

private:
    bool frameSupported(const float* p, uint64_t discreteVersion, Frame& frame) noexcept;
    // Whether the frame must be made again from the parameters.
    bool frameStale(const VoiceInputs& inputs) const noexcept;
    // frame_ and frameSupported_ from the parameters; evicts every voice when the kernel cannot
    // go on with them.
    void updateFrame(VoicePool voices, const float* p, uint64_t discreteVersion) noexcept;
    static bool canLoad(const Voice& voice, const float* p, const Frame& frame) noexcept;
    void load(Voice& voice, int index, int unison) noexcept;
    void store(Voice& voice, int index) noexcept;
    // The parts of load and store: the filters, the sources, and the control-block state.
    void storeFilters(Voice& voice, int index) noexcept;
    void storeSources(Voice& voice, int index) noexcept;
    void storeControl(Voice& voice, int index) noexcept;
    void loadControl(const Voice& voice, int index) noexcept;
    // The layers' tuning and pan gains of the voice and its layout's key, from the voice.
    void loadUnison(const Voice& voice, int index) noexcept;
    ControlFrame controlFrame(const VoiceInputs& inputs) const noexcept;
    struct ControlField {
        Row Control::*row;
        float Voice::*field;
    };
    static const ControlField controlInputs[5];
    static const ControlField controlState[13];

    std::array<Group, groupCount> groups_{};
    std::array<bool, poolVoiceCount> resident_{};
    std::array<bool, poolVoiceCount> recheck_{};
    // Voices that may be active: a voice starts only after being evicted, so the others are skipped
    // without touching them.
    std::array<bool, poolVoiceCount> candidate_{};
    int candidateCount_ = 0;
    std::array<int, poolVoiceCount> runningLayers_{};  // layers loaded: the unison count or the fading span
    int residentCount_ = 0;
    bool dueNext_ = true;  // some resident voice's control block may fall due in the next sample
    uint64_t laneSamples_ = 0;
    LivingLanes living_;  // the Living Materials voices, which play in lanes of their own
    std::array<bool, 3> morphing_{};
    Frame frame_{};
    bool frameSupported_ = false;
    uint64_t frameParameters_ = 0;  // the parameter version frame_ was made from
    uint64_t frameInputs_ = 0;      // and the version of the parameters it reads
    Voice::ControlRoutes routes_{};
    // What the frame takes from the discrete parameters, converted again only when one changes.
    uint64_t frameVersion_ = 0;
    bool frameWavesPlayable_[3] = {};
    bool frameWavesBPlayable_[3] = {};
    Frame discrete_{};
    uint64_t version_ = 0;
};

}  // namespace nolve
