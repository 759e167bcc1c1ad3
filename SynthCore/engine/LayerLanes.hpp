#pragma once
// The unison layers of one voice for one sample: the analog and wavetable oscillators of the
// three slots of every layer, hard sync, ring modulation, the layer levels and the pan gains.

#include <algorithm>
#include <array>
#include <cstdint>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/Oscillator.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/dsp/WavetableOscillator.hpp"

namespace nolve {

inline constexpr int unisonLayerCount = 7;

// What every layer reads in one sample; the voice works it out once per sample.
struct LayerSample {
    float sampleRate = 48000.0f;
    int unison = 1;  // layers below it glide to layerTarget, the others to 0 (1 ... 7)
    float layerTarget = 1.0f;
    float layerRate = 0.0f;
    float blend1 = 0.0f, blend2 = 0.0f;  // analog (0) to wavetable (1) blends of slots 1 and 2
    bool analog1 = true, table1 = false, analog2 = true, table2 = false;
    std::array<int32_t, 3> wave{}, waveB{};
    std::array<float, 3> morph{}, width{}, level{}, base{};
    // The wavetable settings of slots 1 and 2, read only while a slot plays its wavetable layers.
    std::array<int32_t, 2> tableA{}, tableB{}, warp{};
    std::array<float, 2> position{}, tableMorph{}, warpAmount{};
    bool sync = false;
    float ringMix = 0.0f;
};

// A voice's layers, which the sample advances.
struct UnisonLayers {
    using Values = std::array<float, unisonLayerCount>;
    std::array<std::array<Oscillator, unisonLayerCount>*, 3> osc;
    std::array<std::array<WavetableOscillator, unisonLayerCount>*, 2> wav;
    Values* level;
    const Values* ratio;
    std::array<const Values*, 3> gainL, gainR;
    const Values* ringL;  // sqrt(g1 × g2) per layer, for ring modulation
    const Values* ringR;
    // Layers from here up have a level of exactly 0 (unless below the unison count).
    int* span;
};

// The sample of every layer, summed in layer order into left and right: the definition of the
// layers' arithmetic.
inline void renderLayers(const LayerSample& s, UnisonLayers& u, const WavetableBank& bank, float& outL,
                         float& outR) noexcept {
    const float sr = s.sampleRate;
    const int n = s.unison;
    const float mb1 = s.blend1, mb2 = s.blend2;
    const bool analog1 = s.analog1, table1 = s.table1, analog2 = s.analog2, table2 = s.table2;
    const float base1 = s.base[0], base2 = s.base[1], base3 = s.base[2];
    const float level1 = s.level[0], level2 = s.level[1], level3 = s.level[2];
    const float width2 = s.width[1];
    const float ringMix = s.ringMix;
    auto& osc1 = *u.osc[0];
    auto& osc2 = *u.osc[1];
    auto& osc3 = *u.osc[2];
    auto& wav1 = *u.wav[0];
    auto& wav2 = *u.wav[1];
    auto& layerGain = *u.level;

    float L = 0.0f;
    float R = 0.0f;
    // Layers above the unison count whose level has reached exactly 0 stay at 0 and are
    // skipped, so the loop stops short of them.
    const int span = std::max(n, *u.span);
    int top = 0;
    for (int k = 0; k < span; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float target = k < n ? s.layerTarget : 0.0f;
        layerGain[i] += (target - layerGain[i]) * s.layerRate;
        const float level = layerGain[i];
        if (level != 0.0f) top = k + 1;
        if (level < 1e-4f && target == 0.0f) continue;  // a silent layer that is fading out
        const float ratio = (*u.ratio)[i];
        const float freq1 = base1 * ratio;
        const float freq2 = base2 * ratio;

        float a1 = 0.0f;
        float w1 = 0.0f;
        if (analog1) a1 = osc1[i].next(s.wave[0], s.waveB[0], freq1, sr, s.morph[0], s.width[0]);
        if (table1) {
            w1 = wav1[i].next(bank, s.tableA[0], s.tableB[0], s.warp[0], freq1, sr, s.position[0], s.tableMorph[0],
                              s.warpAmount[0]);
        }
        const float s1 = (w1 * mb1 + a1 * (1.0f - mb1)) * level1;

        float a2 = 0.0f;
        float w2 = 0.0f;
        if (analog2) a2 = osc2[i].next(s.wave[1], s.waveB[1], freq2, sr, s.morph[1], width2);
        if (table2) {
            w2 = wav2[i].next(bank, s.tableA[1], s.tableB[1], s.warp[1], freq2, sr, s.position[1], s.tableMorph[1],
                              s.warpAmount[1]);
        }
        float x2 = w2 * mb2 + a2 * (1.0f - mb2);

        if (s.sync) {
            const bool fromTable = mb1 >= 0.5f;
            const bool wrapped = fromTable ? wav1[i].wrapped : osc1[i].wrapped;
            if (wrapped) {
                const float increment = fromTable ? freq1 / sr : osc1[i].dt;
                const float phase = fromTable ? wav1[i].phase : osc1[i].phase;
                const float fraction = phase / std::max(increment, 1e-6f);
                if (analog2) x2 += (1.0f - mb2) * osc2[i].hardSync(fraction, width2);
                if (table2) wav2[i].phase = clampLow(fraction * base2 * ratio / sr, 0.0f, 0.49f);
            }
        }
        const float s2 = x2 * level2;
        const float s3 = osc3[i].next(s.wave[2], s.waveB[2], base3 * ratio, sr, s.morph[2], s.width[2]) * level3;

        const auto& gain1L = *u.gainL[0];
        const auto& gain2L = *u.gainL[1];
        const auto& gain3L = *u.gainL[2];
        const auto& gain1R = *u.gainR[0];
        const auto& gain2R = *u.gainR[1];
        const auto& gain3R = *u.gainR[2];
        float lk;
        float rk;
        if (ringMix > 0.0f) {
            const float ring = s1 * s2 * 1.5f;
            lk = (*u.ringL)[i] * ring * ringMix + (gain1L[i] * s1 + gain2L[i] * s2) * (1.0f - ringMix) + gain3L[i] * s3;
            rk = (*u.ringR)[i] * ring * ringMix + (gain1R[i] * s1 + gain2R[i] * s2) * (1.0f - ringMix) + gain3R[i] * s3;
        } else {
            lk = gain1L[i] * s1 + gain2L[i] * s2 + gain3L[i] * s3;
            rk = gain1R[i] * s1 + gain2R[i] * s2 + gain3R[i] * s3;
        }
        L += lk * level;
        R += rk * level;
    }
    *u.span = top;
    outL = L;
    outR = R;
}

// renderLayers with the layers in the lanes of vectors, the same results bit for bit, on the
// widest vectors the processor runs. Returns false, having changed nothing, for a sample that
// needs what the lanes leave to the scalar code: hard sync, the noise waveform, a layer whose
// waveforms change or crossfade, or a span beyond the layers.
bool renderLayersInLanes(const LayerSample& s, UnisonLayers& u, const WavetableBank& bank, float& outL,
                         float& outR) noexcept;

}  // namespace nolve
