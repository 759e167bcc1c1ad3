#pragma once
// The 140 patch parameters: numbering, ranges, Init values and kinds, and the
// enumerations whose raw values the discrete parameters hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace nolve {

struct ParameterRange {
    float lower;
    float upper;
    friend constexpr bool operator==(const ParameterRange&, const ParameterRange&) = default;
};

// A parameter; its raw value indexes Patch::values, the control block, the engine's
// parameter arrays and the host parameter tree. Parameter::cutoff etc. are its cases.
class Parameter {
public:
    enum Case : int32_t {
        osc1Wave = 0,                  // oscillator 1 wave A (Waveform raw value)
        osc1Level = 1,                 // oscillator 1 level
        osc1Coarse = 2,                // oscillator 1 coarse tune, semitones
        osc1Fine = 3,                  // oscillator 1 fine tune, cents
        osc1Width = 4,                 // oscillator 1 pulse width
        osc1Pan = 5,                   // oscillator 1 pan, -1 left to 1 right
        osc2Wave = 6,                  // oscillator 2 wave A (Waveform raw value)
        osc2Level = 7,                 // oscillator 2 level
        osc2Coarse = 8,                // oscillator 2 coarse tune, semitones
        osc2Fine = 9,                  // oscillator 2 fine tune, cents
        osc2Width = 10,                // oscillator 2 pulse width
        osc2Pan = 11,                  // oscillator 2 pan, -1 left to 1 right
        osc3Wave = 12,                 // oscillator 3 wave A (Waveform raw value)
        osc3Level = 13,                // oscillator 3 level
        osc3Coarse = 14,               // oscillator 3 coarse tune, semitones
        osc3Fine = 15,                 // oscillator 3 fine tune, cents
        osc3Width = 16,                // oscillator 3 pulse width
        osc3Pan = 17,                  // oscillator 3 pan, -1 left to 1 right
        filterType = 18,               // filter model (FilterModel raw value)
        cutoff = 19,                   // filter cutoff, Hz
        resonance = 20,                // filter resonance
        drive = 21,                    // filter drive
        filterEnvelope = 22,           // filter envelope amount, octaves
        keyTrack = 23,                 // filter key tracking
        ampAttack = 24,                // amplitude envelope attack time, s
        ampDecay = 25,                 // amplitude envelope decay time, s
        ampSustain = 26,               // amplitude envelope sustain level
        ampRelease = 27,               // amplitude envelope release time, s
        filterAttack = 28,             // filter envelope attack time, s
        filterDecay = 29,              // filter envelope decay time, s
        filterSustain = 30,            // filter envelope sustain level
        filterRelease = 31,            // filter envelope release time, s
        auxAttack = 32,                // aux envelope attack time, s
        auxDecay = 33,                 // aux envelope decay time, s
        auxSustain = 34,               // aux envelope sustain level
        auxRelease = 35,               // aux envelope release time, s
        lfo1Shape = 36,                // LFO 1 shape index
        lfo1Rate = 37,                 // LFO 1 free-running rate, Hz
        lfo1Depth = 38,                // LFO 1 depth
        lfo2Shape = 39,                // LFO 2 shape index
        lfo2Rate = 40,                 // LFO 2 free-running rate, Hz
        lfo2Depth = 41,                // LFO 2 depth
        master = 42,                   // output level
        glide = 43,                    // glide time, s
        drift = 44,                    // pitch drift amount
        spread = 45,                   // stereo spread, scales the oscillator pans
        polyphony = 46,                // voices in use
        sync = 47,                     // oscillator hard sync: 0 off, 1 on
        delayMix = 48,                 // delay level
        delayTime = 49,                // delay time when delaySync is 0, s
        delayFeedback = 50,            // delay feedback
        roomMix = 51,                  // reverb level
        roomSize = 52,                 // reverb size
        bpm = 53,                      // tempo, beats per minute (the host tempo is sent into it)
        swing = 54,                    // swing of the internal clock
        division = 55,                 // sequencer and arpeggiator step: 0 eighth, 1 sixteenth, 2 thirty-second notes
        sequencerOn = 56,              // step sequencer running
        arpOn = 57,                    // arpeggiator on
        arpMode = 58,                  // arpeggiator mode: 0 up, 1 down, 2 up and down, 3 random, 4 pattern
        arpOctaves = 59,               // arpeggiator octave span
        arpGate = 60,                  // arpeggiator note length, fraction of a step
        mod1Source = 61,               // route 1 source (ModSource raw value)
        mod1Destination = 62,          // route 1 destination (ModDestination raw value)
        mod1Amount = 63,               // route 1 amount, bipolar
        mod2Source = 64,               // route 2 source (ModSource raw value)
        mod2Destination = 65,          // route 2 destination (ModDestination raw value)
        mod2Amount = 66,               // route 2 amount, bipolar
        mod3Source = 67,               // route 3 source (ModSource raw value)
        mod3Destination = 68,          // route 3 destination (ModDestination raw value)
        mod3Amount = 69,               // route 3 amount, bipolar
        mod4Source = 70,               // route 4 source (ModSource raw value)
        mod4Destination = 71,          // route 4 destination (ModDestination raw value)
        mod4Amount = 72,               // route 4 amount, bipolar
        legato = 73,                   // mono legato
        sequenceLength = 74,           // sequencer steps played
        arpLatch = 75,                 // arpeggiator latch
        macroBrightness = 76,          // brightness macro
        macroEdge = 77,                // edge macro
        macroMotion = 78,              // motion macro
        macroSpace = 79,               // space macro
        sequenceRoot = 80,             // MIDI note on which sequencer note offsets are built
        sequenceScale = 81,            // sequencer scale, index into SequencePitch.scaleNames
        clockSource = 82,              // clock source: 0 internal clock, 1 external clock pulses
        delaySync = 83,                // delay time follows the tempo
        delayDivision = 84,            // tempo-synced delay time, index into DelayTiming.labels
        macroProfile = 85,             // macro profile 0 or 1
        osc1WaveB = 86,                // oscillator 1 wave B (Waveform raw value)
        osc1Morph = 87,                // oscillator 1 blend from wave A to wave B
        osc2WaveB = 88,                // oscillator 2 wave B (Waveform raw value)
        osc2Morph = 89,                // oscillator 2 blend from wave A to wave B
        osc3WaveB = 90,                // oscillator 3 wave B (Waveform raw value)
        osc3Morph = 91,                // oscillator 3 blend from wave A to wave B
        unisonCount = 92,              // unison layers per voice
        unisonDetune = 93,             // unison detune, cents
        unisonWidth = 94,              // unison stereo width
        osc1Mode = 95,                 // oscillator 1 mode: 0 analog, 1 wavetable
        osc1TableA = 96,               // oscillator 1 wavetable A: 0-3 factory tables, 4 the imported table
        osc1TableB = 97,               // oscillator 1 wavetable B, as wavetable A
        osc1Position = 98,             // oscillator 1 frame position in the wavetable
        osc1WarpMode = 99,             // oscillator 1 phase warp: 0 off, 1 power, 2 mirror, 3 sine bend, 4 quantise
        osc1WarpAmount = 100,          // oscillator 1 warp amount
        osc2Mode = 101,                // oscillator 2 mode: 0 analog, 1 wavetable
        osc2TableA = 102,              // oscillator 2 wavetable A: 0-3 factory tables, 4 the imported table
        osc2TableB = 103,              // oscillator 2 wavetable B, as wavetable A
        osc2Position = 104,            // oscillator 2 frame position in the wavetable
        osc2WarpMode = 105,            // oscillator 2 phase warp: 0 off, 1 power, 2 mirror, 3 sine bend, 4 quantise
        osc2WarpAmount = 106,          // oscillator 2 warp amount
        motionOn = 107,                // motion lane running
        motionDivision = 108,          // motion lane step: 0 eighth, 1 sixteenth, 2 thirty-second notes
        motionStep1 = 109,             // motion lane step 1 value
        motionStep2 = 110,             // motion lane step 2 value
        motionStep3 = 111,             // motion lane step 3 value
        motionStep4 = 112,             // motion lane step 4 value
        motionStep5 = 113,             // motion lane step 5 value
        motionStep6 = 114,             // motion lane step 6 value
        motionStep7 = 115,             // motion lane step 7 value
        motionStep8 = 116,             // motion lane step 8 value
        motionStep9 = 117,             // motion lane step 9 value
        motionStep10 = 118,            // motion lane step 10 value
        motionStep11 = 119,            // motion lane step 11 value
        motionStep12 = 120,            // motion lane step 12 value
        motionStep13 = 121,            // motion lane step 13 value
        motionStep14 = 122,            // motion lane step 14 value
        motionStep15 = 123,            // motion lane step 15 value
        motionStep16 = 124,            // motion lane step 16 value
        lfo1Sync = 125,                // LFO 1 rate follows the tempo
        lfo1Division = 126,            // LFO 1 tempo-synced rate, index into LFOTiming.labels
        lfo2Sync = 127,                // LFO 2 rate follows the tempo
        lfo2Division = 128,            // LFO 2 tempo-synced rate, index into LFOTiming.labels
        chorusMix = 129,               // chorus level
        chorusRate = 130,              // chorus rate, Hz
        chorusDepth = 131,             // chorus depth
        ensembleMix = 132,             // stereo ensemble level
        duckDepth = 133,               // per-beat duck depth
        fmMix = 134,                   // FM amount
        fmRatio = 135,                 // FM frequency ratio
        fmIndex = 136,                 // FM index
        transientMix = 137,            // transient level
        ringMix = 138,                 // ring modulation level
        livingMaterialsVersion = 139,  // 1: voices play the Living Materials modal voice
    };

    static constexpr int32_t count = 140;
    static constexpr int32_t legacyCount = 73;  // values in the first patch format: osc1Wave...mod4Amount

    constexpr Parameter(Case c) noexcept : case_(c) {}
    constexpr operator Case() const noexcept { return case_; }

    // The case with this raw value, or none for anything outside 0...139.
    static std::optional<Parameter> fromRawValue(int64_t rawValue) noexcept;
    static const std::array<Parameter, count>& allCases() noexcept;

    constexpr int32_t rawValue() const noexcept { return static_cast<int32_t>(case_); }
    ParameterRange range() const noexcept;
    float initValue() const noexcept;
    bool isDiscrete() const noexcept;
    bool isLogarithmic() const noexcept;
    // The case name: the host parameter identifier.
    std::string_view name() const noexcept;

    // Clamps into the range (NaN becomes the lower bound), then rounds discrete
    // parameters half away from zero.
    float normalise(float value) const noexcept;

private:
    Case case_;
};

enum class Waveform : int32_t { saw, pulse, triangle, sine, noise };
enum class FilterModel : int32_t { ladder24, ladder12, lowPass, highPass, bandPass, notch, biteLow, biteHigh };
enum class ModSource : int32_t {
    off,
    lfo1,
    lfo2,
    filterEnvelope,
    auxEnvelope,
    velocity,
    wheel,
    pressure,
    motion,
    polyPressure
};
enum class ModDestination : int32_t {
    pitch,
    cutoff,
    pulseWidth,
    amplitude,
    pan,
    resonance,
    osc1Position,
    osc2Position,
    osc1Morph,
    osc2Morph,
    osc1Warp,
    osc2Warp
};

template <typename E>
struct EnumCases;
template <>
struct EnumCases<Waveform> {
    static constexpr int32_t count = 5;
};
template <>
struct EnumCases<FilterModel> {
    static constexpr int32_t count = 8;
};
template <>
struct EnumCases<ModSource> {
    static constexpr int32_t count = 10;
};
template <>
struct EnumCases<ModDestination> {
    static constexpr int32_t count = 12;
};

// init(rawValue:): the case with this raw value, or none.
template <typename E>
constexpr std::optional<E> fromRawValue(int64_t rawValue) noexcept {
    if (rawValue < 0 || rawValue >= EnumCases<E>::count) return std::nullopt;
    return static_cast<E>(rawValue);
}

template <typename E>
constexpr int32_t rawValue(E e) noexcept {
    return static_cast<int32_t>(e);
}

template <typename E>
constexpr std::array<E, EnumCases<E>::count> allCases() noexcept {
    std::array<E, EnumCases<E>::count> out{};
    for (int32_t i = 0; i < EnumCases<E>::count; ++i) out[static_cast<std::size_t>(i)] = static_cast<E>(i);
    return out;
}

// A case written as the parameter value that stands for it.
template <typename E>
constexpr float caseValue(E e) noexcept {
    return static_cast<float>(rawValue(e));
}

// One parameter with a value, as factory tables write them.
struct ParameterValue {
    Parameter parameter;
    float value;
};

// The editor's display text of each case.
std::string_view label(Waveform w) noexcept;
std::string_view label(FilterModel m) noexcept;
std::string_view label(ModSource s) noexcept;
std::string_view label(ModDestination d) noexcept;

}  // namespace nolve

template <>
struct std::hash<nolve::Parameter> {
    std::size_t operator()(nolve::Parameter p) const noexcept { return static_cast<std::size_t>(p.rawValue()); }
};
