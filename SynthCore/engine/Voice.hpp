#pragma once
// One note of the synthesizer: envelopes, modulation matrix, three oscillator slots in up to
// seven unison layers, FM, transient and ring modulation, the 2x oversampled character filter.

#include <array>
#include <cstdint>
#include <span>

#include "SynthCore/dsp/AnalogFilter.hpp"
#include "SynthCore/dsp/Envelope.hpp"
#include "SynthCore/dsp/LivingMaterialsDSP.hpp"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/Oscillator.hpp"
#include "SynthCore/dsp/Oversampler.hpp"
#include "SynthCore/dsp/StereoFrame.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/dsp/WavetableOscillator.hpp"
#include "SynthCore/engine/FilterLanes.hpp"
#include "SynthCore/engine/LayerLanes.hpp"

namespace nolve {

class VoiceLanes;

// Who started a voice's note.
enum class NoteOrigin : int32_t { keyboard = 0, arpeggiator = 1, sequencer = 2 };

// A voice is owned by the processor, which picks it for a note and writes the note's fields
// (the public data below) before the voice plays; the voice then runs on its own until its
// amplitude envelope, or its modal voice, has died away.
//
// Threading: render thread only. Nothing here allocates, locks or throws after construction.
class Voice {
public:
    static constexpr int layerCount = unisonLayerCount;
    static constexpr int controlInterval = 16;  // samples per control block
    static constexpr int takeoverLength = 64;   // samples of the fade after a voice is taken over

    using Layers = std::array<Oscillator, layerCount>;
    using WavetableLayers = std::array<WavetableOscillator, layerCount>;
    using LayerValues = std::array<float, layerCount>;

    // index: the voice's place in the processor's pool (0...23); it seeds the free-running
    // phases and noise of the layers, so every voice sounds a little different.
    Voice(int index, float sampleRate) noexcept;

    // Note-off: the envelopes fall from where they are over their release times (or the
    // modal voice is let go). A voice already released ignores it.
    void release(const float* parameters) noexcept;

    // What a full (not legato) restart resets before the envelopes enter their attack:
    // envelopes idle at 0, both filters back to their initial values, no model configured
    // yet, the oversamplers cleared and the layers without waveforms. Phases run on.
    void restart() noexcept;

    // The largest FM index whose sidebands, f1 × (1 + ratio × (index + 1)), stay at or below
    // 0.42 × sampleRate; 0 when even the first pair does not fit.
    static float fmIndexLimit(float f1, float ratio, float sampleRate) noexcept;

    // A note start's layer levels: 1/u for the first u layers, 0 for the others.
    void startLayers(int unisonCount) noexcept;

    // One output sample. parameters: the processor's 140 current values; targets: its
    // commanded values (read only by the modal voice); lfo1, lfo2: the global LFOs already
    // scaled; wheel, pressure 0...1; bend -1...1; motion: the motion lane's signal.
    // An inactive voice returns silence and changes nothing.
    StereoFrame render(const float* parameters, const WavetableBank& bank, const float* targets, float lfo1, float lfo2,
                       float wheel, float pressure, float bend, float motion) noexcept;

    // render in two halves, so that a caller can run the filters of many voices together:
    // renderFront does everything up to the filters and returns true with the sample's filter
    // work (up to 4 lanes) added to the batch; or returns false with the final output in out.
    // After the batch has run, renderBack finishes the sample.
    static constexpr int maxFilterLanes = filterLanesPerVoice;
    // discreteVersion: a number the caller changes whenever a discrete parameter changes (0 =
    // not known, look at every value).
    // wide: run the compile of the sound sources for AVX2 (the same results, in fewer
    // instructions); only where the processor has it (filterLanesWide()).
    bool renderFront(const float* parameters, const WavetableBank& bank, const float* targets, float lfo1, float lfo2,
                     float wheel, float pressure, float bend, float motion, StereoFrame& out, FilterLaneBatch& batch,
                     uint64_t discreteVersion = 0, bool wide = false) noexcept;
    StereoFrame renderBack(const FilterLaneBatch& batch) noexcept;
    StereoFrame renderBackOn(bool wide, const FilterLaneBatch& batch) noexcept {
        return wide ? renderBackWide(batch) : renderBack(batch);
    }

    // --- note fields, written by the processor at a note start ---
    bool active = false;
    bool released = false;
    bool stepAccent = false;           // sequencer accent
    bool usesLivingMaterials = false;  // plays the modal voice instead of the oscillators
    int note = 60;
    NoteOrigin origin = NoteOrigin::keyboard;
    uint64_t age = 0;  // the processor's note counter at the start; oldest = smallest
    float velocity = 1.0f;
    float pitch = 60.0f;                           // glided pitch, MIDI note scale
    float drift = 0.0f;                            // per-note detune constant, -1...1
    int64_t gateRemaining = -1;                    // samples until an automatic release; -1 = none
    float stepCutoff = 0.0f;                       // sequencer cutoff lock, octaves
    float sequenceGlide = 0.0f;                    // seconds; overrides the glide parameter when above 0
    float keyPressure = 0.0f;                      // polyphonic pressure of the note's key
    int crossfade = 0;                             // samples left of the takeover fade
    float transitionL = 0.0f, transitionR = 0.0f;  // the previous note's last output, faded out
    int controlCounter = 0;                        // position in the control cycle; 0 runs the control block
    float lastL = 0.0f, lastR = 0.0f;              // the last output sample

    // --- per-sample state ---
    float modeBlend1 = 0.0f, modeBlend2 = 0.0f;                       // 0 analog, 1 wavetable
    LayerValues layerGain{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // set through startLayers
    Envelope amp, filterEnv, aux;
    float fmCarrierPhase = 0.0f, fmModPhase = 0.0f;  // radians
    float transientPhase = 0.0f;                     // radians
    int transientAge = 0;                            // samples since the transient began
    NoiseGenerator transientNoise{};
    int filterModel = -1;     // model last configured; -1 = none yet
    float filterFade = 0.0f;  // weight of the outgoing filters during a model crossfade

    // --- set by the control block ---
    float f1 = 440.0f, f2 = 440.0f, f3 = 220.0f;  // slot base frequencies, Hz
    float pitchMod = 0.0f, widthMod = 0.0f, ampMod = 1.0f;
    float positionMod1 = 0.0f, positionMod2 = 0.0f;
    float morphMod1 = 0.0f, morphMod2 = 0.0f;
    float warpMod1 = 0.0f, warpMod2 = 0.0f;
    LayerValues frequencyRatio{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LayerValues gain1L{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f}, gain1R{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
    LayerValues gain2L{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f}, gain2R{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
    LayerValues gain3L{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f}, gain3R{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};

private:
    // The per-sample settings and caches, next to the note fields: what every sample reads.
    float sampleRate_;
    float modeRate_;         // analog/wavetable crossfade step per sample (8 ms)
    float layerRate_;        // layer level glide per sample (5 ms)
    float filterFadeStep_;   // model crossfade step per sample (10 ms)
    float transientLength_;  // 85 ms in samples
    int transientSamples_;   // its whole part: the transient window

    float driveGain_ = 1.0f, makeup_ = 1.0f;
    int layerTargetCount_ = 1;
    float layerTarget_ = 1.0f;
    // Layers from here up have a level of exactly 0 (unless below the unison count).
    int layerSpan_ = layerCount;
    // The filter work of the sample between the two halves of render: the batch handles of
    // the left, right, fading left and fading right lanes.
    std::array<int, 4> lanes_{};
    bool fading_ = false;  // the fading filters run in this sample
    // The whole numbers of the discrete parameters that the audio path reads every sample,
    // converted again only when a value changes.
    // (Wrapped so that its names stay out of the class's scope.)
    struct Whole {
        enum : int {
            unison,
            wave1,
            wave1B,
            wave2,
            wave2B,
            wave3,
            wave3B,
            table1A,
            table1B,
            table2A,
            table2B,
            warp1,
            warp2,
            count
        };
    };
    std::array<int32_t, Whole::count> whole_{};
    uint64_t wholeVersion_ = 0;  // the discrete version they were converted at

public:
    // --- sound sources and filters ---
    AnalogFilter leftFilter, rightFilter;
    Layers osc1, osc2, osc3;
    Oversampler overL, overR;
    AnalogFilter fadeLeft, fadeRight;  // the previous model, kept running while it fades out
    WavetableLayers wav1, wav2;
    LivingMaterialsDSP materials;

    float sampleRate() const noexcept { return sampleRate_; }

    // Asks the memory system for the state the next sample will touch.
    void prefetch() const noexcept;

    // The modulation matrix's sources and destinations.
    static constexpr int modSources = 10;       // ModSource's cases
    static constexpr int modDestinations = 13;  // ModDestination's twelve cases and one that goes nowhere
    // What a route's value is scaled by: pitch in semitones, cutoff in octaves, pulse width; the
    // others as they come.
    static constexpr std::array<float, modDestinations> modScale{12.0f, 6.0f, 0.45f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                                 1.0f,  1.0f, 1.0f,  1.0f, 1.0f, 1.0f};

private:
    friend class VoiceLanes;

    // renderFront up to the sound sources: false (with the output in out) when the voice has
    // nothing more to do in this sample.
    bool beginSample(const float* p, const float* targets, float lfo1, float lfo2, float wheel, float pressure,
                     float bend, float motion, StereoFrame& out) noexcept;
    void runControlBlock(const float* p, float lfo1, float lfo2, float wheel, float pressure, float bend,
                         float motion) noexcept;
    // The discrete parameters a control block reads, as integers: the same for every voice until
    // a parameter changes, so they can be converted once for all.
    struct ControlRoutes {
        std::array<std::size_t, 4> source{}, destination{};
        int unisonCount = 1;
        int filterType = 0;
    };
    static ControlRoutes controlRoutes(const float* p) noexcept;
    void runControlBlock(const float* p, const ControlRoutes& routes, float lfo1, float lfo2, float wheel,
                         float pressure, float bend, float motion) noexcept;
    void updateUnison(const float* p, int count, float panOffset) noexcept;
    void configureFilters(int model, float cutoff, float resonance) noexcept;
    void renderSources(const float* p, const WavetableBank& bank, FilterLaneBatch& batch,
                       uint64_t discreteVersion) noexcept;
    void renderSourcesWide(const float* p, const WavetableBank& bank, FilterLaneBatch& batch,
                           uint64_t discreteVersion) noexcept;
    void renderSourcesOn(bool wide, const float* p, const WavetableBank& bank, FilterLaneBatch& batch,
                         uint64_t discreteVersion) noexcept {
        wide ? renderSourcesWide(p, bank, batch, discreteVersion) : renderSources(p, bank, batch, discreteVersion);
    }
    bool beginSampleWide(const float* p, const float* targets, float lfo1, float lfo2, float wheel, float pressure,
                         float bend, float motion, StereoFrame& out) noexcept;
    bool beginSampleOn(bool wide, const float* p, const float* targets, float lfo1, float lfo2, float wheel,
                       float pressure, float bend, float motion, StereoFrame& out) noexcept {
        return wide ? beginSampleWide(p, targets, lfo1, lfo2, wheel, pressure, bend, motion, out)
                    : beginSample(p, targets, lfo1, lfo2, wheel, pressure, bend, motion, out);
    }
    StereoFrame renderBackWide(const FilterLaneBatch& batch) noexcept;

    void updateWholeNumbers(const float* p) noexcept;

    // Results of the last computation of the work the control block repeats with unchanged
    // inputs; reusing them gives the same values without the transcendental functions.
    struct UnisonKey {
        int count = -1;
        float detune = 0.0f, width = 0.0f, pan1 = 0.0f, pan2 = 0.0f, pan3 = 0.0f;
    } unisonKey_;
    float glideTime_ = -1.0f, glideCoefficient_ = 1.0f;
    int configuredModel_ = -1;
    float configuredCutoff_ = 0.0f, configuredResonance_ = 0.0f;
    std::array<float, Whole::count> wholeFrom_{};
    LayerValues ringGainL_{}, ringGainR_{};  // sqrt(g1 × g2) per layer, for ring modulation
};

// What every voice of a frame reads: the processor's current and commanded parameters, the
// wavetable bank, the scaled LFOs, the controllers and the motion signal, and the number that
// changes with every change of a discrete parameter.
struct VoiceInputs {
    const float* parameters;
    const WavetableBank* bank;
    const float* targets;
    float lfo1;
    float lfo2;
    float wheel;
    float pressure;
    float bend;
    float motion;
    uint64_t discreteVersion;
    bool wide;  // the voices' own code runs its AVX2 compile (filterLanesWide())
    // Changes whenever a parameter's current value may have changed (0: unknown, every frame).
    uint64_t parameterVersion = 0;
    // Changes whenever a parameter VoiceLanes::readByFrame names, or a discrete one, may have
    // changed (0: with every parameter version).
    uint64_t frameVersion = 0;
};

// One frame of a pool of voices: every active voice renders its sample as Voice::render would,
// with the filters of all voices run together, and the outputs are summed in pool order (an
// active voice that ends in this frame adds 0). The batch has room for the whole pool.
using VoicePool = std::span<Voice, poolVoiceCount>;
StereoFrame renderVoicePool(VoicePool voices, const VoiceInputs& inputs, FilterLaneBatch& batch) noexcept;

}  // namespace nolve
