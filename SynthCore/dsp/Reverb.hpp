#pragma once
// A room: four all-pass diffusers into an eight-line damped feedback delay network.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SynthCore/dsp/DelayLine.hpp"

namespace nolve {

class Reverb {
public:
    static constexpr std::size_t lineCount = 8;
    // Unrelated lengths keep the echoes of the eight lines from lining up on one period.
    static constexpr std::array<float, lineCount> lineMilliseconds{31.3f, 37.9f, 41.7f, 47.3f,
                                                                   53.1f, 59.9f, 67.3f, 73.1f};
    static constexpr std::array<float, 4> diffuserMilliseconds{4.77f, 3.59f, 12.73f, 9.3f};
    // Each line gets the input with its own sign, so the two output sums decorrelate.
    static constexpr std::array<float, lineCount> inputSigns{1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f};

    // The eight lines side by side in one buffer, laid out in the columns the vector step loads:
    // line i is lineBuffer[lineStart[i] ... lineEnd[i]), and position[i] is its oldest value,
    // the one the next push overwrites. Only process writes them.
    std::vector<float> lineBuffer;
    std::array<std::int32_t, lineCount> position{};
    // The values at the positions, read at the end of a sample for the next one, so that the
    // scattered reads are under way while the rest of the next frame is worked out.
    alignas(32) std::array<float, lineCount> nextTaps{};
    bool tapsRead = false;
    std::array<std::int32_t, lineCount> lineStart{};
    std::array<std::int32_t, lineCount> lineEnd{};
    std::array<float, lineCount> gains{};
    std::array<float, lineCount> damped{};
    std::array<Allpass, 4> diffusers;
    float dampCoefficient;
    float sampleRate;
    // The room size the gains belong to; -1 makes the first sample compute them.
    float currentSize = -1.0f;
    // Every value in the lines, diffusers and dampers is +0: known so from a scan of them, and
    // kept while only zeros come in (they give +0 everywhere); any other input clears it.
    bool quiet = true;
    int64_t nextScan = 0;  // the sample from which atRest may scan again
    static constexpr int64_t scanInterval = 4096;

    explicit Reverb(float sampleRate);

    // Whole samples of line i (DelayLine::lengthFor its milliseconds at the sample rate).
    std::size_t lineLength(std::size_t i) const noexcept { return static_cast<std::size_t>(lineEnd[i] - lineStart[i]); }

    // Decay time to -60 dB in seconds: 0.45 s at size 0 up to 3.45 s at size 1.
    static float decaySeconds(float roomSize) noexcept { return 3.0f * roomSize * roomSize * roomSize + 0.45f; }

    // Adds the room to the running frame (left, right). A size outside 0...1 is held at the
    // nearer end (NaN at 0): beyond them the loop gains would exceed 1. The network runs on
    // vectors of lines (ReverbLines.cpp).
    void process(float& left, float& right, float roomMix, float roomSize) noexcept;

    // Whether the lines, diffusers and dampers hold only +0: then a zero in gives +0 out at any
    // finite mix, and a sample only moves the positions on, which rest does for `frames` samples
    // at once (a room size to set is set as process would). Once the input has not been a zero,
    // the state is scanned to tell, at most once in scanInterval samples (`now` counts them).
    bool atRest(int64_t now) noexcept;
    void rest(int64_t frames, float roomSize) noexcept;

    // The Highway target (HWY_AVX2, HWY_SSE4, ...) the lines' vector step runs on now.
    static std::int64_t linesTarget() noexcept;

private:
    // Recomputes the eight loop gains so every line loses 60 dB over the decay time.
    void setSize(float size) noexcept;
};

}  // namespace nolve
