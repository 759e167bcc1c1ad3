#include "SynthCore/dsp/WavetableBank.hpp"

#include <algorithm>
#include <cmath>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/FFT.hpp"
#include "SynthCore/dsp/MathLanes.hpp"

namespace nolve {

namespace {

constexpr std::size_t cycle = static_cast<std::size_t>(Wavetable::cycleSize);
constexpr int32_t highestHarmonic = 32;  // the highest any factory recipe uses

// sin(j × theta) for the harmonics j = 1 ... 32 at every angle theta of the cycle. Every factory
// frame is a weighted sum of these, so each is evaluated once instead of once per frame and table.
struct HarmonicSines {
    std::vector<float> values;  // [j - 1][i]

    // sinInPlace gives std::sin's bits for every argument, many at a time.
    HarmonicSines() : values(static_cast<std::size_t>(highestHarmonic) * cycle) {
        for (int32_t j = 1; j <= highestHarmonic; ++j) {
            const float fj = static_cast<float>(j);
            float* row = values.data() + static_cast<std::size_t>(j - 1) * cycle;
            for (std::size_t i = 0; i < cycle; ++i) {
                const float theta = static_cast<float>(i) * 0.0009765625f * twoPiSixDigits;
                row[i] = fj * theta;  // 1 × theta is theta: harmonic 1 is sin(theta) itself
            }
        }
        sinInPlace(values.data(), values.size());
    }

    const float* harmonic(int32_t j) const { return values.data() + static_cast<std::size_t>(j - 1) * cycle; }
};

// The loops over the cycle below touch arrays that do not alias, so the compiler runs them in
// vectors; every lane computes the same operations, in the same order, as the scalar loop.

// v[i] += (weight × s[i]) / divisor.
void addHarmonic(float* __restrict v, const float* __restrict s, float weight, float divisor) {
    for (std::size_t i = 0; i < cycle; ++i) v[i] += weight * s[i] / divisor;
}

// v[i] += s[i] / divisor.
void addHarmonic(float* __restrict v, const float* __restrict s, float divisor) {
    for (std::size_t i = 0; i < cycle; ++i) v[i] += s[i] / divisor;
}

// v[i] = s[i] + c × u[i].
void sumWithScaled(float* __restrict v, const float* __restrict s, float c, const float* __restrict u) {
    for (std::size_t i = 0; i < cycle; ++i) v[i] = s[i] + c * u[i];
}

// One factory frame before normalisation; c runs from 0 (first frame) to 1 (last). Each sample
// sums its harmonics in rising order, every term computed as (weight × sine) / divisor exactly as
// a per-sample loop would, so only the loop order differs from evaluating sample by sample.
// `classicUpper` holds table 0's harmonics 2 ... 24, which do not depend on c.
void factoryFrame(int32_t table, float c, const HarmonicSines& sines, const std::vector<float>& classicUpper,
                  std::vector<float>& v) {
    std::fill(v.begin(), v.end(), 0.0f);
    switch (table) {
    case 0: {  // a sine turning into a 24-harmonic saw
        sumWithScaled(v.data(), sines.harmonic(1), c, classicUpper.data());
        break;
    }
    case 1: {  // a triangular peak travelling from harmonic 2 to 25
        const float centre = 2.0f + 23.0f * c;
        for (int32_t j = 1; j <= 28; ++j) {
            const float fj = static_cast<float>(j);
            const float w = 1.0f - std::fabs(fj - centre) / 7.0f;
            if (w < 0.0f) continue;
            addHarmonic(v.data(), sines.harmonic(j), w, std::sqrt(fj));
        }
        break;
    }
    case 2: {  // a formant travelling from harmonic 3 to 27 over a 0.15 floor
        for (int32_t j = 1; j <= 32; ++j) {
            const float fj = static_cast<float>(j);
            const float t = (fj - 3.0f - 24.0f * c) * 0.25f;
            const float gain = 0.15f + 0.85f * std::exp(-(t * t));
            addHarmonic(v.data(), sines.harmonic(j), gain, fj);
        }
        break;
    }
    default: {  // odd harmonics, the even ones fading in, every third inverted
        for (int32_t j = 1; j <= 24; ++j) {
            const float fj = static_cast<float>(j);
            const float h = (j % 2 == 1) ? 1.0f : 0.7f * c;
            const float sign = (j % 3 == 0) ? -1.0f : 1.0f;
            addHarmonic(v.data(), sines.harmonic(j), sign * h, fj);
        }
        break;
    }
    }
}

Wavetable makeFactoryTable(int32_t table, const HarmonicSines& sines) {
    Wavetable out;
    out.name = std::string(WavetableBank::names()[static_cast<std::size_t>(table)]);
    out.id = Uuid::random();
    out.frames.assign(Wavetable::frameCount, std::vector<float>(cycle, 0.0f));
    std::vector<float> classicUpper(cycle, 0.0f);
    if (table == 0) {
        for (int32_t j = 2; j <= 24; ++j) {
            addHarmonic(classicUpper.data(), sines.harmonic(j), static_cast<float>(j));
        }
    }
    for (int32_t b = 0; b < Wavetable::frameCount; ++b) {
        const float c = static_cast<float>(b) / 7.0f;
        auto& frame = out.frames[static_cast<std::size_t>(b)];
        factoryFrame(table, c, sines, classicUpper, frame);
        float peak = 0.0f;
        for (const float v : frame) peak = std::max(peak, std::fabs(v));
        if (peak > 0.0f) {
            for (float& v : frame) v /= peak;
        }
    }
    return out;
}

}  // namespace

WavetableBank::Mipmap::Mipmap(const Wavetable& table) {
    NOLVE_CHECK(table.frames.size() == static_cast<std::size_t>(frameCount),
                "wavetable mip levels: the table does not have 8 frames");
    constexpr std::size_t n = static_cast<std::size_t>(cycleSize);
    samples_.reserve(sampleCount);  // filled level by level, in storage order
    std::vector<float> spectrumRe(n), spectrumIm(n), re(n), im(n);
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        const auto& source = table.frames[static_cast<std::size_t>(frame)];
        NOLVE_CHECK(source.size() == n, "wavetable mip levels: a frame does not have 1024 samples");
        std::copy(source.begin(), source.end(), spectrumRe.begin());
        std::fill(spectrumIm.begin(), spectrumIm.end(), 0.0f);
        fft(spectrumRe, spectrumIm, false);
        // Level L keeps bins 0 ... h and their mirrors (harmonics 1 ... h), h = 512 >> L; each level
        // keeps a subset of the one before, so the spectrum is cleared step by step in place.
        std::size_t kept = n / 2;
        for (int32_t lvl = 0; lvl < levelCount; ++lvl) {
            const std::size_t h = 512u >> lvl;
            for (auto* part : {&spectrumRe, &spectrumIm}) {
                std::fill(part->begin() + static_cast<std::ptrdiff_t>(h + 1),
                          part->begin() + static_cast<std::ptrdiff_t>(kept + 1), 0.0f);
                std::fill(part->begin() + static_cast<std::ptrdiff_t>(n - kept),
                          part->begin() + static_cast<std::ptrdiff_t>(n - h), 0.0f);
            }
            kept = h;
            std::copy(spectrumRe.begin(), spectrumRe.end(), re.begin());
            std::copy(spectrumIm.begin(), spectrumIm.end(), im.begin());
            fft(re, im, true);
            samples_.insert(samples_.end(), re.begin(), re.end());
        }
    }
}

std::span<const float> WavetableBank::Mipmap::level(int32_t frame, int32_t lvl) const {
    NOLVE_CHECK(frame >= 0 && frame < frameCount && lvl >= 0 && lvl < levelCount,
                "wavetable mip levels: frame or level out of range");
    const std::size_t offset = static_cast<std::size_t>(frame * levelCount + lvl) * cycleSize;
    return std::span<const float>(samples_).subspan(offset, static_cast<std::size_t>(cycleSize));
}

const std::array<std::string_view, WavetableBank::factoryCount>& WavetableBank::names() {
    static constexpr std::array<std::string_view, factoryCount> list{"Classic", "Spectral", "Formant", "Glass"};
    return list;
}

const std::array<Wavetable, WavetableBank::factoryCount>& WavetableBank::factories() {
    static const std::array<Wavetable, factoryCount> tables = [] {
        const HarmonicSines sines;
        return std::array<Wavetable, factoryCount>{makeFactoryTable(0, sines), makeFactoryTable(1, sines),
                                                   makeFactoryTable(2, sines), makeFactoryTable(3, sines)};
    }();
    return tables;
}

const std::array<std::shared_ptr<const WavetableBank::Mipmap>, WavetableBank::factoryCount>&
WavetableBank::factoryMipmaps() {
    static const std::array<std::shared_ptr<const Mipmap>, factoryCount> mipmaps = [] {
        std::array<std::shared_ptr<const Mipmap>, factoryCount> out;
        for (std::size_t t = 0; t < out.size(); ++t) out[t] = std::make_shared<const Mipmap>(factories()[t]);
        return out;
    }();
    return mipmaps;
}

void WavetableBank::prepareFactoryTables() { (void)factoryMipmaps(); }

WavetableBank::WavetableBank() : WavetableBank(std::nullopt) {}

WavetableBank::WavetableBank(const std::optional<Wavetable>& imported) {
    const auto& factory = factoryMipmaps();
    for (std::size_t t = 0; t < factory.size(); ++t) owners_[t] = factory[t];
    count_ = factoryCount;
    if (imported && imported->isValid()) {
        owners_[userSlot] = std::make_shared<const Mipmap>(*imported);
        count_ = userSlot + 1;
    }
    for (int32_t t = 0; t < count_; ++t)
        tables_[static_cast<std::size_t>(t)] = owners_[static_cast<std::size_t>(t)]->data();
}

std::span<const float> WavetableBank::levelSamples(int32_t table, int32_t frame, int32_t level) const {
    NOLVE_CHECK(table >= 0 && table < count_, "wavetable bank: table out of range");
    return owners_[static_cast<std::size_t>(table)]->level(frame, level);
}

float WavetableBank::value(int32_t table, int32_t frame, int32_t level, int32_t sample) const {
    NOLVE_CHECK(sample >= 0 && sample < cycleSize, "wavetable bank: sample out of range");
    return levelSamples(table, frame, level)[static_cast<std::size_t>(sample)];
}

}  // namespace nolve
