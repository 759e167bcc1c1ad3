// The voice pool in vector lanes against every voice playing through its own code: the same
// samples, bit for bit, for a set of patches and performances, on every instruction set the
// run-time dispatch can choose; and both against a fingerprint of the output taken before the
// voices were optimised, so that no change to either path alters the sound. When a change is
// meant to alter the sound, run with NOLVE_PRINT_FINGERPRINTS=1 and put the printed values in.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/factory/FactoryPresets.hpp"
#include "engine/FeatureRig.hpp"

namespace nolve {
namespace {

using P = Parameter;

struct Performance {
    std::string name;
    std::vector<RenderCommand> setup;                           // the first block's events
    std::function<std::vector<RenderCommand>(int block)> play;  // every later block's events
    int blocks = 40;
    bool inLanes = true;  // some voices play in the lanes
    uint64_t leastLaneSamples = 1;  // of the voices' samples, at least these play in the lanes
    bool importedTable = false;     // the processors play with an imported wavetable
    bool residentAtEnd = false;  // every voice sounding after the last block plays in the lanes
};

// An imported table of its own shape in every frame.
Wavetable importedTable() {
    Wavetable table;
    table.name = "Lanes";
    table.id = Uuid::random();
    table.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize));
    for (std::size_t f = 0; f < table.frames.size(); ++f) {
        for (std::size_t i = 0; i < Wavetable::cycleSize; ++i) {
            const float x = 6.283185f * static_cast<float>(i) / static_cast<float>(Wavetable::cycleSize);
            table.frames[f][i] = 0.6f * std::sin(x) + 0.3f * std::sin(static_cast<float>(f + 2) * x);
        }
    }
    return table;
}

// Of every output sample's bits, both channels, per performance.
uint64_t expectedFingerprint(const std::string& name) {
    static const std::map<std::string, uint64_t> fingerprints{
        {"InitTwentyFourNotes", 0xff2af21f5ccd180ull},    {"WorstCase", 0x4adfdae4df92699bull},
        {"ChangesUnderHeldNotes", 0x62570435bea8f3adull}, {"Wavetables", 0xdd998e7e2522f229ull},
        {"LivingMaterials", 0x31b37c81f9fc5986ull},       {"Sequencer", 0x1a70a91d9ac32f70ull},
        {"Arpeggiator", 0xe643c27debb21334ull},       {"ModulatedControlBlocks", 0xe541e8c79db7316eull},
        {"WavetableVoices", 0xe3c65266393f4eb3ull},       {"ImportedWavetable", 0x3d94e97feb985a9bull},
        {"SineWaves", 0x4eeb56c8b187b2a2ull},         {"NoiseWaves", 0xd24c0dc98f66a231ull},
        {"RingModulation", 0x583f89b62a008ea2ull},       {"WavetableRingNoise", 0xbd5a0beb2b6a28e4ull},
        {"FrequencyModulation", 0x4d68afdee280c4f8ull},  {"Transients", 0xca4b660ffc366e11ull},
        {"HardSync", 0x4ea47aa953229f5aull},
        {"HalvesOfAGroup", 0xfa34fb41cafcdc69ull},    {"LoneResonantLadder", 0x96d7e17610a64e38ull},
        {"LivingMaterialsVoices", 0x5cd2b8c61e0c504aull}, {"LivingMaterialsGated", 0xa1ce2e13e8413ae5ull},
        {"LivingMaterialsLone", 0xc67c54d8d49be7fcull},
        {"SequencerArticulations", 0x794fda18820e844bull}, {"MonoSequence", 0x15bdf862ecd31e01ull},
        {"ArpeggiatorGates", 0x7bf6f0a82e82de9ull},
    };
    const auto found = fingerprints.find(name);
    return found == fingerprints.end() ? 0 : found->second;
}

// FNV-1a over the bits of the samples.
void addToFingerprint(uint64_t& hash, const std::vector<float>& samples) {
    for (const float x : samples) {
        uint32_t bits = std::bit_cast<uint32_t>(x);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            hash ^= bits & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
}

std::vector<RenderCommand> chord(int count, int first, int spacing, int64_t frame = 0) {
    std::vector<RenderCommand> notes;
    for (int n = 0; n < count; ++n) notes.push_back(noteOn(frame + n % 3, first + spacing * n, 0.5f + 0.02f * n));
    return notes;
}

std::vector<RenderCommand> with(std::vector<RenderCommand> a, const std::vector<RenderCommand>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<RenderCommand> nothing(int) { return {}; }

// Sixteen sequencer steps with gates from short to tied, ratchets, delays, slides, accents,
// cutoff locks, a rest and a step of low probability, at eight steps a beat.
std::vector<RenderCommand> articulatedSequence(float bpm) {
    std::vector<RenderCommand> e{parameter(0, P::bpm, bpm), parameter(0, P::division, 2.0f)};
    for (int i = 0; i < 16; ++i) {
        const float gate = 0.05f + 0.13f * static_cast<float>(i % 8);
        const float ratchets = static_cast<float>(1 + (i * 3) % 4);
        const int flags = (i % 5 == 2 ? 1 : 0) | (i % 4 == 1 ? 2 : 0) | (i % 3 == 0 ? 4 : 0);
        e.push_back(sequenceStep(i, static_cast<float>((i * 5) % 13) - 4.0f, 0.4f + 0.04f * static_cast<float>(i),
                                 gate, i != 11));
        e.push_back(stepTiming(i, i == 7 ? 0.5f : 1.0f, ratchets, i % 6 == 4 ? 0.3f : 0.0f));
        e.push_back(articulation(i, flags, 0.5f * static_cast<float>(i % 5) - 1.0f));
    }
    e.push_back(parameter(0, P::sequencerOn, 1.0f));
    return e;
}

const std::vector<Performance>& performances() {
    static const std::vector<Performance> all{
        // More notes than the Init patch's 16 voices: takeovers with their fades; then releases.
        {"InitTwentyFourNotes", chord(24, 36, 3),
         [](int block) {
             std::vector<RenderCommand> e;
             if (block == 20) {
                 for (int n = 0; n < 24; ++n) e.push_back(noteOff(n, 36 + 3 * n));
             }
             if (block == 40) e = chord(5, 60, 2, 100);  // into voices that have ended
             return e;
         },
         80},
        // Every layer, every module on, both slots' modes moving: the voices' own code while the
        // modes move, the lanes after.
        {"WorstCase",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::unisonCount, 7.0f), parameter(0, P::osc3Level, 0.5f),
               parameter(0, P::fmMix, 0.5f), parameter(0, P::ringMix, 0.5f), parameter(0, P::transientMix, 0.5f),
               parameter(0, P::chorusMix, 0.5f), parameter(0, P::ensembleMix, 0.5f), parameter(0, P::delayMix, 0.3f),
               parameter(0, P::roomMix, 0.3f), parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc2Morph, 0.5f)},
              chord(24, 36, 3)),
         nothing, 12},
        // Waveforms, morphs, unison counts and filter models changing under held notes, and the
        // FM, ring and transient modules switched in and out: voices move between the lanes and
        // their own code.
        {"ChangesUnderHeldNotes",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::resonance, 0.9f)}, chord(20, 40, 2)),
         [](int block) {
             std::vector<RenderCommand> e{parameter(5, P::filterType, static_cast<float>(block % 8))};
             e.push_back(parameter(50, P::osc1Wave, static_cast<float>(block % 5)));
             e.push_back(parameter(90, P::osc2WaveB, static_cast<float>((block / 2) % 3)));
             e.push_back(parameter(130, P::osc2Morph, 0.1f * static_cast<float>(block % 9)));
             e.push_back(parameter(170, P::unisonCount, static_cast<float>(1 + block % 7)));
             e.push_back(parameter(210, P::osc1Width, 0.05f + 0.1f * static_cast<float>(block % 10)));
             e.push_back(parameter(250, P::osc3Level, block % 3 == 0 ? 0.6f : 0.0f));
             e.push_back(parameter(300, P::fmMix, block % 7 == 3 ? 0.4f : 0.0f));
             e.push_back(parameter(320, P::ringMix, block % 6 == 2 ? 0.3f : 0.0f));
             e.push_back(parameter(340, P::transientMix, block % 5 == 1 ? 0.5f : 0.0f));
             e.push_back(parameter(360, P::drive, 0.1f * static_cast<float>(block % 11)));
             if (block % 4 == 1) e.push_back(noteOn(400, 30 + block, 1.0f));
             if (block % 4 == 3) e.push_back(noteOff(20, 40 + 2 * (block % 20)));
             return e;
         }},
        {"Wavetables",
         with({parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc2Mode, 1.0f), parameter(0, P::osc1Position, 0.4f),
               parameter(0, P::unisonCount, 3.0f)},
              chord(8, 48, 5)),
         [](int block) {
             // Back to the analog oscillators: once the mode crossfades are over, the lanes take over.
             return block == 10
                        ? std::vector<RenderCommand>{parameter(3, P::osc1Mode, 0.0f), parameter(9, P::osc2Mode, 0.0f)}
                        : std::vector<RenderCommand>{};
         }},
        // Both slots on their wavetables, position, morph and warp modulated per voice through the
        // matrix, the warp modes in turn, and slot 2's mode switched to its analog oscillator and
        // back under held notes (the blends move in the voices' own code, then the lanes go on).
        {"WavetableVoices",
         with({parameter(0, P::unisonCount, 3.0f), parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc1TableA, 1.0f),
               parameter(0, P::osc1TableB, 2.0f), parameter(0, P::osc1Morph, 0.3f), parameter(0, P::osc1Position, 0.2f),
               parameter(0, P::osc2Mode, 1.0f), parameter(0, P::osc2TableA, 3.0f), parameter(0, P::osc2TableB, 3.0f),
               parameter(0, P::osc2WarpMode, 4.0f), parameter(0, P::osc2WarpAmount, 0.4f),
               parameter(0, P::osc2Position, 0.7f), parameter(0, P::mod1Source, 1.0f),
               parameter(0, P::mod1Destination, 6.0f), parameter(0, P::mod1Amount, 0.5f),
               parameter(0, P::mod2Source, 2.0f), parameter(0, P::mod2Destination, 8.0f),
               parameter(0, P::mod2Amount, 0.7f), parameter(0, P::mod3Source, 4.0f),
               parameter(0, P::mod3Destination, 10.0f), parameter(0, P::mod3Amount, 0.6f),
               parameter(0, P::mod4Source, 5.0f), parameter(0, P::mod4Destination, 11.0f),
               parameter(0, P::mod4Amount, 0.3f)},
              chord(12, 40, 3)),
         [](int block) {
             std::vector<RenderCommand> e{parameter(20, P::osc1WarpMode, static_cast<float>((block / 4) % 5)),
                                          parameter(40, P::osc1WarpAmount, 0.1f * static_cast<float>(block % 11))};
             if (block == 12) e.push_back(parameter(100, P::osc2Mode, 0.0f));
             if (block == 22) e.push_back(parameter(300, P::osc2Mode, 1.0f));
             if (block == 18) e = with(e, chord(3, 70, 4, 50));
             if (block == 30) e.push_back(parameter(10, P::osc1Position, 0.9f));
             return e;
         },
         40, true, 40 * 512 * 10},
        // An imported table against a factory one in slot 1, slot 2 on its analog oscillator.
        {"ImportedWavetable",
         with({parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc1TableA, 4.0f), parameter(0, P::osc1TableB, 0.0f),
               parameter(0, P::osc1Morph, 0.4f), parameter(0, P::osc1Position, 0.5f), parameter(0, P::osc1WarpMode, 2.0f),
               parameter(0, P::osc1WarpAmount, 0.5f), parameter(0, P::mod1Source, 1.0f),
               parameter(0, P::mod1Destination, 9.0f), parameter(0, P::mod1Amount, 0.4f)},
              chord(8, 45, 4)),
         nothing, 30, true, 30 * 512 * 7, true},
        {"LivingMaterials", with({parameter(0, P::livingMaterialsVersion, 1.0f)}, chord(6, 50, 4)),
         [](int block) {
             return block == 15 ? std::vector<RenderCommand>{parameter(0, P::livingMaterialsVersion, 0.0f),
                                                             noteOn(10, 62, 0.9f)}
                                : std::vector<RenderCommand>{};
         }},
        // Twenty Living Materials voices in their own lanes: glide, bend and macro changes under held
        // notes, releases, and new notes taking over sounding voices with their fades.
        {"LivingMaterialsVoices",
         with({parameter(0, P::livingMaterialsVersion, 1.0f), parameter(0, P::polyphony, 24.0f),
               parameter(0, P::glide, 0.05f)},
              chord(20, 30, 3)),
         [](int block) {
             std::vector<RenderCommand> e;
             const float bend = 0.1f * static_cast<float>(block % 7) - 0.3f;
             if (block % 5 == 2) e.push_back(event(100, CommandKind::pitchBend, 0, bend));
             if (block == 6) e.push_back(parameter(40, P::macroBrightness, 0.9f));
             if (block == 9) e.push_back(parameter(300, P::macroSpace, 0.05f));
             if (block == 12) e.push_back(parameter(20, P::macroEdge, 0.1f));
             if (block == 14) {
                 for (int n = 0; n < 20; n += 2) e.push_back(noteOff(n * 7, 30 + 3 * n));
             }
             if (block == 18) e = with(e, chord(8, 41, 5, 60));
             if (block == 24) e.push_back(parameter(0, P::macroMotion, 1.0f));
             return e;
         },
         40, true, 40 * 512 * 10},
        // A lone Living Materials voice (its own code), joined by others (the lanes), then alone again.
        {"LivingMaterialsLone", {parameter(0, P::livingMaterialsVersion, 1.0f), noteOn(0, 57, 0.8f)},
         [](int block) {
             std::vector<RenderCommand> e;
             if (block == 4) e = {noteOn(33, 64, 0.6f), noteOn(34, 69, 0.7f)};
             if (block == 8) e = {noteOff(5, 64), noteOff(9, 69)};
             if (block == 14) e = {noteOff(0, 57), noteOn(200, 45, 0.9f)};
             return e;
         },
         30, true, 4 * 512},
        // Gated notes of the sequencer and the arpeggiator on the Living Materials voice.
        {"LivingMaterialsGated",
         with({parameter(0, P::livingMaterialsVersion, 1.0f), parameter(0, P::sequencerOn, 1.0f),
               parameter(0, P::bpm, 200.0f), parameter(0, P::arpOn, 1.0f), parameter(0, P::arpOctaves, 2.0f)},
              chord(3, 52, 5)),
         nothing, 40, true, 40 * 512},
        // Every kind of modulation source into the control blocks, the LFO moving the unison
        // layout's pan, glide into new notes, and changes of filter model and glide time: the
        // control blocks run in the lanes, and the voices leave for their own code where they must.
        {"ModulatedControlBlocks",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::unisonCount, 3.0f), parameter(0, P::glide, 0.15f),
               parameter(0, P::mod1Source, 1.0f), parameter(0, P::mod1Destination, 4.0f),
               parameter(0, P::mod1Amount, 0.6f), parameter(0, P::mod2Source, 4.0f),
               parameter(0, P::mod2Destination, 1.0f), parameter(0, P::mod2Amount, 0.5f),
               parameter(0, P::mod3Source, 5.0f), parameter(0, P::mod3Destination, 5.0f),
               parameter(0, P::mod3Amount, 0.4f), parameter(0, P::mod4Source, 2.0f),
               parameter(0, P::mod4Destination, 0.0f), parameter(0, P::mod4Amount, 0.2f)},
              chord(10, 45, 4)),
         [](int block) {
             std::vector<RenderCommand> e;
             if (block == 10) e = chord(4, 50, 5, 200);
             if (block == 15) e.push_back(parameter(30, P::filterType, 3.0f));
             if (block == 20) e.push_back(parameter(60, P::glide, 0.3f));
             if (block == 25) e.push_back(parameter(90, P::cutoff, 900.0f));
             return e;
         }},
        // Sine waves in every slot, crossfading into and out of other waveforms (twice within one
        // fade), morphing to and from them, with unison layers: the voices stay in the lanes.
        {"SineWaves",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::osc1Wave, 3.0f), parameter(0, P::osc2Wave, 3.0f),
               parameter(0, P::osc2Level, 0.4f), parameter(0, P::osc2WaveB, 1.0f), parameter(0, P::osc3Wave, 3.0f),
               parameter(0, P::osc3Level, 0.3f), parameter(0, P::osc3Coarse, 19.0f)},
              chord(12, 40, 3)),
         [](int block) {
             switch (block) {
             case 5: return std::vector<RenderCommand>{parameter(100, P::osc1Wave, 0.0f)};
             case 8: return std::vector<RenderCommand>{parameter(30, P::osc1Wave, 3.0f)};
             case 10: return std::vector<RenderCommand>{parameter(0, P::osc2Morph, 0.5f)};
             case 13:
                 return std::vector<RenderCommand>{parameter(0, P::osc2Wave, 2.0f), parameter(0, P::osc2WaveB, 3.0f),
                                                   noteOn(40, 77, 0.7f)};
             case 16:
                 return std::vector<RenderCommand>{parameter(0, P::osc1Wave, 1.0f), parameter(0, P::osc1WaveB, 3.0f),
                                                   parameter(0, P::osc1Morph, 0.3f), noteOff(300, 77)};
             case 19:
                 return std::vector<RenderCommand>{parameter(100, P::osc3Wave, 2.0f), parameter(200, P::osc3Wave, 3.0f),
                                                   parameter(300, P::unisonCount, 3.0f)};
             case 24:
                 return std::vector<RenderCommand>{parameter(0, P::osc1Wave, 3.0f), parameter(0, P::osc1Morph, 0.0f),
                                                   parameter(0, P::osc2Morph, 0.0f), parameter(0, P::unisonCount, 1.0f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         40, true, 1, false, true},
        // Noise: first as an unheard waveform B (its generator runs all the same), then heard through
        // the morph, as waveform A, crossfading to sine and back, and in unison layers, each layer
        // with its own generator.
        {"NoiseWaves",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::osc1WaveB, 4.0f), parameter(0, P::osc2Level, 0.3f),
               parameter(0, P::osc3Wave, 1.0f), parameter(0, P::osc3Level, 0.3f)},
              chord(10, 43, 4)),
         [](int block) {
             switch (block) {
             case 8: return std::vector<RenderCommand>{parameter(200, P::osc1Morph, 0.4f)};
             case 11: return std::vector<RenderCommand>{parameter(60, P::osc2Wave, 4.0f), noteOn(90, 80, 0.9f)};
             case 14: return std::vector<RenderCommand>{parameter(0, P::osc3Wave, 4.0f), noteOff(10, 80)};
             case 17:
                 return std::vector<RenderCommand>{parameter(20, P::osc3Wave, 3.0f), parameter(120, P::osc2Wave, 3.0f),
                                                   parameter(150, P::osc2Wave, 4.0f)};
             case 20: return std::vector<RenderCommand>{parameter(0, P::unisonCount, 2.0f)};
             case 26: return std::vector<RenderCommand>{parameter(0, P::osc1Morph, 0.0f), parameter(0, P::osc1Wave, 4.0f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         40, true, 1, false, true},
        // Ring modulation of slots 1 and 2 in three spread unison layers, its mix moving and the
        // layout's pan (so the ring gains) moved per voice by an LFO: the voices stay in the lanes.
        {"RingModulation",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::ringMix, 0.5f), parameter(0, P::unisonCount, 3.0f),
               parameter(0, P::unisonWidth, 0.8f), parameter(0, P::osc2Wave, 3.0f), parameter(0, P::osc2Coarse, 7.0f),
               parameter(0, P::osc3Level, 0.4f), parameter(0, P::spread, 0.7f), parameter(0, P::mod1Source, 1.0f),
               parameter(0, P::mod1Destination, 4.0f), parameter(0, P::mod1Amount, 0.5f)},
              chord(9, 41, 5)),
         [](int block) {
             switch (block) {
             case 8: return std::vector<RenderCommand>{parameter(100, P::ringMix, 0.0f)};
             case 12: return std::vector<RenderCommand>{parameter(300, P::ringMix, 0.9f), noteOn(20, 70, 0.6f)};
             case 18: return std::vector<RenderCommand>{parameter(0, P::osc1Wave, 3.0f), parameter(50, P::ringMix, 1.0f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         30, true, 1, false, true},
        // A wavetable in slot 1 ring-modulated by a sine in slot 2, noise in slot 3, in two unison
        // layers: the ring takes the blended slot sources.
        {"WavetableRingNoise",
         with({parameter(0, P::unisonCount, 2.0f), parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc1TableA, 2.0f),
               parameter(0, P::osc1Position, 0.4f), parameter(0, P::osc2Wave, 3.0f), parameter(0, P::osc2Coarse, 5.0f),
               parameter(0, P::ringMix, 0.6f), parameter(0, P::osc3Wave, 4.0f), parameter(0, P::osc3Level, 0.2f),
               parameter(0, P::mod1Source, 1.0f), parameter(0, P::mod1Destination, 6.0f),
               parameter(0, P::mod1Amount, 0.5f)},
              chord(8, 43, 4)),
         [](int block) {
             return block == 12 ? std::vector<RenderCommand>{parameter(200, P::ringMix, 0.2f), noteOn(30, 66, 0.7f)}
                                : std::vector<RenderCommand>{};
         },
         30, true, 30 * 512 * 6, false, true},
        // The phase-modulation voice: its index shaped by the aux envelope and held where the
        // sidebands would pass the limit (the high notes), the pitch moved by an LFO, the mix to 0
        // and back under held notes (the phases wait), ratio and index changed: the voices stay in
        // the lanes.
        {"FrequencyModulation",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::fmMix, 0.7f), parameter(0, P::fmRatio, 3.5f),
               parameter(0, P::fmIndex, 4.0f), parameter(0, P::auxAttack, 0.05f), parameter(0, P::auxDecay, 0.3f),
               parameter(0, P::auxSustain, 0.4f), parameter(0, P::osc1Wave, 3.0f), parameter(0, P::unisonCount, 2.0f),
               parameter(0, P::mod1Source, 1.0f), parameter(0, P::mod1Destination, 0.0f),
               parameter(0, P::mod1Amount, 0.3f)},
              chord(10, 40, 7)),
         [](int block) {
             switch (block) {
             case 6: return std::vector<RenderCommand>{parameter(100, P::fmMix, 0.0f)};
             case 9: return std::vector<RenderCommand>{parameter(200, P::fmMix, 0.9f), noteOn(50, 112, 0.8f)};
             case 12:
                 return std::vector<RenderCommand>{parameter(0, P::fmRatio, 7.0f), parameter(300, P::fmIndex, 9.0f)};
             case 16: return std::vector<RenderCommand>{noteOff(20, 47), parameter(400, P::fmRatio, 0.5f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         30, true, 30 * 512 * 9, false, true},
        // The attack transient of notes started on samples of their own, in the lanes from each
        // note's first sample: its mix changed while bursts sound, switched off and on again within
        // a burst (whose window runs on), notes started again into voices whose burst has run out,
        // and FM added.
        {"Transients",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::transientMix, 0.8f), parameter(0, P::osc1Wave, 2.0f)},
              {noteOn(0, 48, 0.9f), noteOn(37, 52, 0.5f), noteOn(150, 55, 0.7f), noteOn(300, 60, 1.0f),
               noteOn(511, 64, 0.6f)}),
         [](int block) {
             switch (block) {
             case 2: return std::vector<RenderCommand>{parameter(100, P::transientMix, 0.3f), noteOn(200, 70, 1.0f)};
             case 5: return std::vector<RenderCommand>{noteOn(10, 72, 0.6f), noteOn(11, 74, 0.9f)};
             case 8: return std::vector<RenderCommand>{parameter(0, P::fmMix, 0.3f), noteOn(40, 76, 0.7f)};
             case 10: return std::vector<RenderCommand>{parameter(0, P::transientMix, 0.0f), noteOn(100, 78, 0.8f)};
             case 11: return std::vector<RenderCommand>{parameter(0, P::transientMix, 0.6f)};
             case 14: return std::vector<RenderCommand>{noteOff(0, 48), noteOff(0, 55)};
             case 15: return std::vector<RenderCommand>{noteOn(5, 48, 0.8f), noteOn(260, 55, 0.4f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         24, true, 24 * 512 * 6, false, true},
        // Hard sync of slot 2 to slot 1 in three detuned unison layers: saw, pulse (its width
        // moved by the aux envelope) and sine slaves, a morph to waveform B, the master on a pulse;
        // sync off and on again under held notes; then the master on its wavetable, slot 2 on its
        // wavetable too, and the master back on its oscillator.
        {"HardSync",
         with({parameter(0, P::polyphony, 24.0f), parameter(0, P::sync, 1.0f), parameter(0, P::osc2Coarse, 7.0f),
               parameter(0, P::osc2Fine, 13.0f), parameter(0, P::osc2Level, 0.8f), parameter(0, P::unisonCount, 3.0f),
               parameter(0, P::unisonDetune, 20.0f), parameter(0, P::mod1Source, 1.0f),
               parameter(0, P::mod1Destination, 0.0f), parameter(0, P::mod1Amount, 0.2f),
               parameter(0, P::mod2Source, 4.0f), parameter(0, P::mod2Destination, 2.0f),
               parameter(0, P::mod2Amount, 0.5f)},
              chord(9, 38, 5)),
         [](int block) {
             switch (block) {
             case 4: return std::vector<RenderCommand>{parameter(50, P::osc2Wave, 1.0f)};
             case 7:
                 return std::vector<RenderCommand>{parameter(0, P::osc2Wave, 3.0f), parameter(0, P::osc2WaveB, 0.0f),
                                                   parameter(0, P::osc2Morph, 0.4f)};
             case 10: return std::vector<RenderCommand>{parameter(0, P::osc1Wave, 1.0f), parameter(0, P::osc2Coarse, 19.0f)};
             case 13: return std::vector<RenderCommand>{parameter(100, P::sync, 0.0f)};
             case 15: return std::vector<RenderCommand>{parameter(300, P::sync, 1.0f), noteOn(30, 81, 0.9f)};
             case 18: return std::vector<RenderCommand>{parameter(0, P::osc1Mode, 1.0f), parameter(0, P::osc1TableA, 2.0f)};
             case 24: return std::vector<RenderCommand>{parameter(0, P::osc2Mode, 1.0f)};
             case 30: return std::vector<RenderCommand>{parameter(0, P::osc1Mode, 0.0f)};
             default: return std::vector<RenderCommand>{};
             }
         },
         36, true, 36 * 512 * 6, false, true},
        // Voices that come and go in either half of a group: a few in its first lanes, more above
        // them, the first ones ending so that only higher lanes sound, then new ones below again.
        // One voice, then two, through a ladder at full resonance, 24 dB then 12 dB: one filter
        // chain, stepped beside the next sample's sources in runs of samples.
        {"LoneResonantLadder",
         {parameter(0, P::resonance, 1.0f), parameter(0, P::cutoff, 300.0f), parameter(0, P::osc1Level, 1.0f),
          parameter(0, P::osc2Level, 1.0f), parameter(0, P::osc3Level, 1.0f), noteOn(0, 33, 1.0f)},
         [](int block) {
             std::vector<RenderCommand> e;
             if (block == 12) e.push_back(parameter(100, P::filterType, 1.0f));
             if (block == 18) e.push_back(noteOn(200, 52, 1.0f));
             if (block == 24) e.push_back(parameter(0, P::cutoff, 4000.0f));
             return e;
         },
         30},
        {"HalvesOfAGroup",
         with({parameter(0, P::ampRelease, 0.005f), parameter(0, P::resonance, 0.7f)}, chord(3, 80, 2)),
         [](int block) {
             std::vector<RenderCommand> e;
             if (block == 5) e = chord(8, 40, 3, 50);
             if (block == 10) {
                 for (int n = 0; n < 3; ++n) e.push_back(noteOff(n, 80 + 2 * n));
                 for (int n = 0; n < 5; ++n) e.push_back(noteOff(n, 40 + 3 * n));
             }
             if (block == 20) e = chord(2, 70, 5, 30);
             if (block == 30) e.push_back(parameter(0, P::filterType, 2.0f));
             return e;
         }},
        {"Sequencer", {parameter(0, P::sequencerOn, 1.0f), parameter(0, P::bpm, 180.0f)}, nothing},
        {"Arpeggiator",
         with({parameter(0, P::arpOn, 1.0f), parameter(0, P::bpm, 200.0f), parameter(0, P::arpOctaves, 3.0f)},
              chord(3, 48, 4)),
         nothing},
        // Gated sequencer notes with every articulation, their releases short and long, the filter
        // envelope and resonance under the cutoff locks and accents: the gates run out in the lanes.
        {"SequencerArticulations",
         with({parameter(0, P::ampRelease, 0.02f), parameter(0, P::filterRelease, 0.3f), parameter(0, P::auxRelease, 0.01f),
               parameter(0, P::filterEnvelope, 0.5f), parameter(0, P::resonance, 0.6f), parameter(0, P::unisonCount, 2.0f),
               parameter(0, P::mod1Source, 4.0f), parameter(0, P::mod1Destination, 1.0f), parameter(0, P::mod1Amount, 0.4f)},
              articulatedSequence(200.0f)),
         [](int block) {
             // A release time that moves, then a keyboard chord over the sequence.
             if (block == 20) return std::vector<RenderCommand>{parameter(100, P::ampRelease, 0.2f)};
             if (block == 35) return chord(3, 60, 4, 40);
             return std::vector<RenderCommand>{};
         },
         60, true, 240000, false, true},
        // The sequence on one voice with legato: ties and slides carry the sounding note on, gliding.
        {"MonoSequence",
         with({parameter(0, P::polyphony, 1.0f), parameter(0, P::legato, 1.0f), parameter(0, P::ampSustain, 0.5f),
               parameter(0, P::ampRelease, 0.05f)},
              articulatedSequence(170.0f)),
         nothing, 50, true, 50 * 500, false, true},
        // A pattern of arpeggio steps with their own gates, velocities and rests over held keys, a
        // short release, then the keys let go while the last notes' gates run out.
        {"ArpeggiatorGates",
         with({parameter(0, P::arpOn, 1.0f), parameter(0, P::bpm, 190.0f), parameter(0, P::division, 2.0f),
               parameter(0, P::arpMode, 4.0f), parameter(0, P::arpOctaves, 2.0f), parameter(0, P::arpGate, 0.35f),
               parameter(0, P::ampRelease, 0.03f), event(0, CommandKind::setArpLength, 0, 6.0f),
               event(0, CommandKind::setArpStep, 0, 0.0f, 0.0f, 1.0f, 1.0f),
               event(0, CommandKind::setArpStep, 1, 2.0f, 1.0f, 0.6f, 0.5f),
               event(0, CommandKind::setArpStep, 2, 1.0f, 0.0f, 0.8f, 2.0f),
               event(0, CommandKind::setArpStep, 3, 3.0f, 1.0f, 0.5f, 0.2f),
               event(0, CommandKind::setArpStepEnabled, 4, 0.0f),
               event(0, CommandKind::setArpStep, 5, 0.0f, 1.0f, 0.9f, 1.5f)},
              chord(4, 45, 5)),
         [](int block) {
             if (block == 25) return std::vector<RenderCommand>{parameter(0, P::arpMode, 2.0f)};
             if (block == 40) {
                 std::vector<RenderCommand> e;
                 for (int n = 0; n < 4; ++n) e.push_back(noteOff(10 * n, 45 + 5 * n));
                 return e;
             }
             return std::vector<RenderCommand>{};
         },
         50, true, 19000},
    };
    return all;
}

class VoiceLanesMatch : public ::testing::TestWithParam<Performance> {};

TEST_P(VoiceLanesMatch, TheVoicesOwnCodeOnEveryTarget) {
    const Performance& performance = GetParam();
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        EngineRig lanes;
        EngineRig reference;
        if (performance.importedTable) {
            lanes.sp().installWavetable(importedTable());
            reference.sp().installWavetable(importedTable());
        }
        Access::laneVoices(reference.sp()) = false;
        bool sounded = false;
        uint64_t fingerprint = 0xcbf29ce484222325ull;
        for (int block = 0; block < performance.blocks; ++block) {
            const std::vector<RenderCommand> events = block == 0 ? performance.setup : performance.play(block);
            lanes.render(512, events);
            reference.render(512, events);
            addToFingerprint(fingerprint, reference.left);
            addToFingerprint(fingerprint, reference.right);
            for (std::size_t i = 0; i < lanes.left.size(); ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.left[i]), std::bit_cast<uint32_t>(reference.left[i]))
                    << "block " << block << " frame " << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.right[i]), std::bit_cast<uint32_t>(reference.right[i]))
                    << "block " << block << " frame " << i;
                sounded = sounded || lanes.left[i] != 0.0f;
            }
        }
        EXPECT_TRUE(sounded);
        if (std::getenv("NOLVE_PRINT_FINGERPRINTS") != nullptr) {
            std::cout << performance.name << " 0x" << std::hex << fingerprint << std::dec << "\n";
        } else {
            EXPECT_EQ(fingerprint, expectedFingerprint(performance.name)) << "the sound changed";
        }
        EXPECT_EQ(Access::laneSamples(lanes.sp()) > 0, performance.inLanes);
        if (performance.inLanes) {
            EXPECT_GE(Access::laneSamples(lanes.sp()), performance.leastLaneSamples);
        }
        if (performance.residentAtEnd) {
            const int resident = Access::residentVoices(lanes.sp());
            EXPECT_GT(resident, 0);
            EXPECT_EQ(resident, lanes.activeVoices());
        }
        EXPECT_EQ(Access::laneSamples(reference.sp()), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Performances, VoiceLanesMatch, ::testing::ValuesIn(performances()),
                         [](const ::testing::TestParamInfo<Performance>& test) { return test.param.name; });

// A factory percussion sound whose staggered chord decays through the flush-to-zero range, where
// a sum of voices can round to -0: five seconds in blocks of `block` frames, the host's tempo
// sent with every block as the audio unit does. Both channels, interleaved.
std::vector<float> staggeredTinBell(int64_t block, bool lanes) {
    const Patch* bell = nullptr;
    for (const Patch& patch : FactoryPresets::all()) {
        if (patch.name == "Tin bell") bell = &patch;
    }
    if (bell == nullptr) {
        ADD_FAILURE() << "no Tin bell";
        return {};
    }
    EngineRig rig;
    Access::laneVoices(rig.sp()) = lanes;
    for (Parameter p : Parameter::allCases()) rig.set(p, (*bell)[p]);
    constexpr int64_t frames = 5 * 48000;
    constexpr int notes[4] = {48, 55, 60, 64};
    constexpr int64_t starts[4] = {0, 14400, 26400, 38400};  // 0, 0.3, 0.55 and 0.8 s
    std::vector<float> out;
    out.reserve(2 * frames);
    for (int64_t at = 0; at < frames; at += block) {
        std::vector<RenderCommand> events{parameter(0, P::bpm, 128.0f)};
        for (std::size_t n = 0; n < 4; ++n) {
            if (starts[n] >= at && starts[n] < at + block) events.push_back(noteOn(starts[n] - at, notes[n], 0.8f));
        }
        rig.render(std::min(block, frames - at), events);
        for (std::size_t i = 0; i < rig.left.size(); ++i) {
            out.push_back(rig.left[i]);
            out.push_back(rig.right[i]);
        }
    }
    return out;
}

// The bits of the output, signs of zeros too, depend neither on the block size nor on whether the
// voices play in the lanes.
TEST(VoiceLanesSignOfZero, TheBlockSizeChangesNoBit) {
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        const std::vector<float> reference = staggeredTinBell(256, false);
        uint64_t fingerprint = 0xcbf29ce484222325ull;
        addToFingerprint(fingerprint, reference);
        EXPECT_EQ(fingerprint, 0xb0831a0869b682d6ull) << "the sound changed";
        bool negativeZero = false;
        for (const float x : reference) negativeZero = negativeZero || std::bit_cast<uint32_t>(x) == 0x80000000u;
        EXPECT_TRUE(negativeZero);  // the case the test is about
        for (const int64_t block : {1, 16, 256}) {
            for (const bool lanes : {false, true}) {
                SCOPED_TRACE("block " + std::to_string(block) + (lanes ? " in the lanes" : " in the voices' own code"));
                const std::vector<float> out = staggeredTinBell(block, lanes);
                ASSERT_EQ(out.size(), reference.size());
                for (std::size_t i = 0; i < out.size(); ++i) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(reference[i]))
                        << "frame " << i / 2 << (i % 2 == 0 ? " left" : " right");
                }
            }
        }
    }
}

}  // namespace
}  // namespace nolve
