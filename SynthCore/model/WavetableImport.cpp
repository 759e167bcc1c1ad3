#include "SynthCore/model/WavetableImport.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve {

namespace {

constexpr int64_t minimumSamples = 256;
constexpr int64_t maximumSamples = 20'000'000;
constexpr int64_t minimumWorkingSamples = 32;
constexpr std::size_t nameLimit = 80;

[[noreturn]] void fail(Wavetable::ImportError::Code code) { throw Wavetable::ImportError(code); }

// One cycle of length `period` from index `start`, resampled to 1024 samples, with its mean and
// its end-to-start step removed, normalised to a peak of 1 unless it is flat.
std::vector<float> cutFrame(const std::vector<float>& d, int64_t start, int64_t period) {
    const int64_t m = static_cast<int64_t>(d.size());
    const int64_t lastLeft = m - 2;
    const float startF = static_cast<float>(start);
    std::vector<float> frame(static_cast<std::size_t>(Wavetable::cycleSize));

    for (int64_t i = 0; i < Wavetable::cycleSize; ++i) {
        const float x = static_cast<float>(i * period) * 0.0009765625f + startF;
        const int64_t j = clampInt<int64_t>(truncToInt<int64_t>(x), 0, lastLeft);
        const float a = d[static_cast<std::size_t>(j)];
        const float b = d[static_cast<std::size_t>(j + 1)];
        frame[static_cast<std::size_t>(i)] = a + (b - a) * (x - static_cast<float>(j));
    }

    float sum = 0.0f;
    for (float s : frame) sum += s;
    const float mean = sum / 1024.0f;
    for (float& s : frame) s -= mean;

    const float step = frame.back() - frame.front();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] -= (static_cast<float>(i) / 1024.0f - 0.5f) * step;
    }

    float peak = 0.0f;
    for (float s : frame) {
        const float magnitude = std::fabs(s);
        if (magnitude > peak) peak = magnitude;
    }
    // Divide rather than multiply by the reciprocal, so the peak lands on exactly 1.
    if (peak > 0.00001f) {
        for (float& s : frame) s /= peak;
    }
    return frame;
}

// The rising zero crossing nearest to `centre` within half a period either side
// (the lower index on a tie), or `centre` itself when there is none.
int64_t snapToRisingCrossing(const std::vector<float>& d, int64_t centre, int64_t period, int64_t usable) {
    const int64_t lo = std::max<int64_t>(centre - period / 2, 1);
    const int64_t hi = std::min<int64_t>(centre + period / 2, usable);
    int64_t best = centre;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int64_t k = lo; k <= hi; ++k) {
        if (d[static_cast<std::size_t>(k - 1)] <= 0.0f && d[static_cast<std::size_t>(k)] > 0.0f) {
            const int64_t distance = k > centre ? k - centre : centre - k;
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace

namespace detail {

std::vector<float> wavetableWorkingSignal(std::span<const float> samples, float sampleRate) {
    if (!std::isfinite(sampleRate)) fail(Wavetable::ImportError::invalidAudio);
    const float ratio = sampleRate / 48000.0f;
    // 2^63: at and beyond it the checked conversion would saturate instead of giving the step.
    if (!(ratio < 9223372036854775808.0f)) fail(Wavetable::ImportError::invalidAudio);
    const int64_t step = std::max<int64_t>(truncToInt<int64_t>(ratio), 1);

    const int64_t n = static_cast<int64_t>(samples.size());
    const int64_t m = n / step + (n % step != 0 ? 1 : 0);
    if (m < minimumWorkingSamples) fail(Wavetable::ImportError::invalidAudio);

    std::vector<float> d;
    d.reserve(static_cast<std::size_t>(m));
    for (int64_t i = 0; i < n; i += step) d.push_back(samples[static_cast<std::size_t>(i)]);
    return d;
}

int64_t detectPeriod(std::span<const float> d) {
    const int64_t m = static_cast<int64_t>(d.size());
    NOLVE_CHECK(m >= minimumWorkingSamples, "detectPeriod: working signal shorter than 32 samples");

    const int64_t window = m < 8192 ? m / 2 : 4096;
    const int64_t begin = m / 2 - window / 2;
    const int64_t largestLag = m >= 64 ? window / 2 : 16;
    const float* w = d.data() + begin;

    int64_t bestLag = -1;
    float bestScore = 0.0f;
    for (int64_t lag = 16; lag <= largestLag; ++lag) {
        float cross = 0.0f;
        float energyA = 0.0f;
        float energyB = 0.0f;
        for (int64_t k = 0; k < window - lag; ++k) {
            const float a = w[k];
            const float b = w[k + lag];
            cross += a * b;
            energyA += a * a;
            energyB += b * b;
        }
        // A NaN product (huge input) stays NaN, so the lag takes no part in the choice.
        const float product = energyA * energyB;
        const float energy = product < 0.000001f ? 0.000001f : product;
        const float score = cross / std::sqrt(energy) - 0.00002f * static_cast<float>(lag);
        if (score != score) continue;
        if (bestLag < 0 || score > bestScore) {
            bestLag = lag;
            bestScore = score;
        }
    }
    return bestLag < 0 ? 64 : bestLag;
}

}  // namespace detail

Wavetable Wavetable::fromAudio(std::span<const float> samples, float sampleRate, std::string_view name) {
    const int64_t n = static_cast<int64_t>(samples.size());
    if (!(sampleRate >= minimumSampleRate)) fail(ImportError::invalidAudio);
    if (n < minimumSamples || n > maximumSamples) fail(ImportError::invalidAudio);
    for (float s : samples) {
        if (!std::isfinite(s)) fail(ImportError::invalidAudio);
    }

    const std::vector<float> d = detail::wavetableWorkingSignal(samples, sampleRate);
    const int64_t m = static_cast<int64_t>(d.size());
    const int64_t period = detail::detectPeriod(d);

    // Room for a whole period plus the interpolation's right neighbour after every frame start.
    const int64_t usable = m - period - 2;
    if (usable < 1) fail(ImportError::invalidAudio);

    Wavetable table;
    table.frames.reserve(static_cast<std::size_t>(frameCount));
    for (int64_t frame = 0; frame < frameCount; ++frame) {
        // trunc((frame + 0.5) * usable / 8), exactly.
        const int64_t centre = (2 * frame + 1) * usable / 16;
        const int64_t start = snapToRisingCrossing(d, centre, period, usable);
        if (start < 0) fail(ImportError::invalidAudio);
        table.frames.push_back(cutFrame(d, start, period));
    }

    // Overflowing sums of huge samples leave non-finite frames: that is bad audio, not silence.
    bool audible = false;
    for (const auto& frame : table.frames) {
        for (float s : frame) {
            if (!std::isfinite(s)) fail(ImportError::invalidAudio);
            if (std::fabs(s) > 0.01f) audible = true;
        }
    }
    if (!audible) fail(ImportError::silentAudio);

    table.name = text::prefixCharacters(name, nameLimit);
    table.id = Uuid::random();
    if (!table.isValid()) fail(ImportError::invalidAudio);
    return table;
}

}  // namespace nolve
