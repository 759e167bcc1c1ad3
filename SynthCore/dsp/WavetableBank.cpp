#include "SynthCore/dsp/WavetableBank.hpp"

#include <algorithm>
#include <cmath>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/FFT.hpp"

namespace nolve {

namespace {

// One factory frame before normalisation at angle theta; c runs from 0 (first frame) to 1 (last).
float factorySample(int32_t table, float c, float theta) {
    float v = 0.0f;
    switch (table) {
    case 0: {  // a sine turning into a 24-harmonic saw
        float upper = 0.0f;
        for (int32_t j = 2; j <= 24; ++j) {
            const float fj = static_cast<float>(j);
            upper += std::sin(fj * theta) / fj;
        }
        v = std::sin(theta) + c * upper;
        break;
    }
    case 1: {  // a triangular peak travelling from harmonic 2 to 25
        const float centre = 2.0f + 23.0f * c;
        for (int32_t j = 1; j <= 28; ++j) {
            const float fj = static_cast<float>(j);
            const float w = 1.0f - std::fabs(fj - centre) / 7.0f;
            if (w < 0.0f) continue;
            v += w * std::sin(fj * theta) / std::sqrt(fj);
        }
        break;
    }
    case 2: {  // a formant travelling from harmonic 3 to 27 over a 0.15 floor
        for (int32_t j = 1; j <= 32; ++j) {
            const float fj = static_cast<float>(j);
            const float t = (fj - 3.0f - 24.0f * c) * 0.25f;
            const float gain = 0.15f + 0.85f * std::exp(-(t * t));
            v += gain * std::sin(fj * theta) / fj;
        }
        break;
    }
    default: {  // odd harmonics, the even ones fading in, every third inverted
        for (int32_t j = 1; j <= 24; ++j) {
            const float fj = static_cast<float>(j);
            const float h = (j % 2 == 1) ? 1.0f : 0.7f * c;
            const float s = (j % 3 == 0) ? -1.0f : 1.0f;
            v += s * h * std::sin(fj * theta) / fj;
        }
        break;
    }
    }
    return v;
}

Wavetable makeFactoryTable(int32_t table) {
    Wavetable out;
    out.name = std::string(WavetableBank::names()[static_cast<std::size_t>(table)]);
    out.id = Uuid::random();
    out.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
    for (int32_t b = 0; b < Wavetable::frameCount; ++b) {
        const float c = static_cast<float>(b) / 7.0f;
        auto& frame = out.frames[static_cast<std::size_t>(b)];
        float peak = 0.0f;
        for (int32_t i = 0; i < Wavetable::cycleSize; ++i) {
            const float theta = static_cast<float>(i) * 0.0009765625f * twoPiSixDigits;
            const float v = factorySample(table, c, theta);
            frame[static_cast<std::size_t>(i)] = v;
            peak = std::max(peak, std::fabs(v));
        }
        if (peak > 0.0f) {
            for (float& v : frame) v /= peak;
        }
    }
    return out;
}

}  // namespace

WavetableBank::Mipmap::Mipmap(const Wavetable& table) : samples_(sampleCount, 0.0f) {
    NOLVE_CHECK(table.frames.size() == static_cast<std::size_t>(frameCount),
                "wavetable mip levels: the table does not have 8 frames");
    constexpr std::size_t n = static_cast<std::size_t>(cycleSize);
    std::vector<float> spectrumRe(n), spectrumIm(n), re(n), im(n);
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        const auto& source = table.frames[static_cast<std::size_t>(frame)];
        NOLVE_CHECK(source.size() == n, "wavetable mip levels: a frame does not have 1024 samples");
        std::copy(source.begin(), source.end(), spectrumRe.begin());
        std::fill(spectrumIm.begin(), spectrumIm.end(), 0.0f);
        fft(spectrumRe, spectrumIm, false);
        for (int32_t lvl = 0; lvl < levelCount; ++lvl) {
            re = spectrumRe;
            im = spectrumIm;
            if (lvl >= 1) {
                // Keep bins 0 ... h and their mirrors, i.e. harmonics 1 ... h.
                const std::size_t h = 512u >> lvl;
                std::fill(re.begin() + static_cast<std::ptrdiff_t>(h + 1),
                          re.begin() + static_cast<std::ptrdiff_t>(n - h), 0.0f);
                std::fill(im.begin() + static_cast<std::ptrdiff_t>(h + 1),
                          im.begin() + static_cast<std::ptrdiff_t>(n - h), 0.0f);
            }
            fft(re, im, true);
            const std::size_t offset = static_cast<std::size_t>(frame * levelCount + lvl) * n;
            std::copy(re.begin(), re.end(), samples_.begin() + static_cast<std::ptrdiff_t>(offset));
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
    static const std::array<Wavetable, factoryCount> tables{makeFactoryTable(0), makeFactoryTable(1),
                                                            makeFactoryTable(2), makeFactoryTable(3)};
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
