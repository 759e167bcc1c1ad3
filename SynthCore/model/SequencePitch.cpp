#include "SynthCore/model/SequencePitch.hpp"

#include "SynthCore/base/Numeric.hpp"

namespace nolve {

namespace {
constexpr std::array<std::string_view, SequencePitch::scaleCount> names{"Chromatic", "Major", "Minor",
                                                                        "Minor pentatonic", "Major pentatonic"};

constexpr std::array<int64_t, 12> chromatic{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<int64_t, 7> major{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int64_t, 7> minor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int64_t, 5> minorPentatonic{0, 3, 5, 7, 10};
constexpr std::array<int64_t, 5> majorPentatonic{0, 2, 4, 7, 9};

constexpr std::array<std::span<const int64_t>, SequencePitch::scaleCount> intervals{
    std::span<const int64_t>(chromatic), std::span<const int64_t>(major), std::span<const int64_t>(minor),
    std::span<const int64_t>(minorPentatonic), std::span<const int64_t>(majorPentatonic)};

constexpr std::array<std::array<int64_t, 8>, SequencePitch::scaleCount> offsets{{
    {0, 2, 3, 5, 7, 9, 10, 12},  // chromatic and anything unknown
    {0, 2, 4, 5, 7, 9, 11, 12},
    {0, 2, 3, 5, 7, 8, 10, 12},
    {0, 3, 5, 7, 10, 12, 15, 17},
    {0, 2, 4, 7, 9, 12, 14, 16},
}};

constexpr int64_t lowestNote = 0;
constexpr int64_t highestNote = 127;

// a mod 12 in 0...11 for any a.
constexpr int64_t positiveMod12(int64_t a) noexcept {
    const int64_t r = a % 12;
    return r < 0 ? r + 12 : r;
}
}  // namespace

const std::array<std::string_view, SequencePitch::scaleCount>& SequencePitch::scaleNames() noexcept { return names; }

const std::array<std::span<const int64_t>, SequencePitch::scaleCount>& SequencePitch::scaleIntervals() noexcept {
    return intervals;
}

int64_t SequencePitch::resolvedNote(int64_t root, int64_t offset, int64_t scale) noexcept {
    const int64_t n = clampInt(saturatingAdd(root, offset), lowestNote, highestNote);
    if (scale < 1 || scale >= scaleCount) return n;

    // root + 12 x floor((n - root) / 12) is n minus n's position within the root's octave.
    // Working from n keeps every candidate within a few octaves of 0...127, whatever the
    // root, so nothing here can overflow.
    const int64_t position = positiveMod12(positiveMod12(n) - positiveMod12(root));
    const int64_t octaveStart = n - position;

    int64_t best = n;
    int64_t bestDistance = -1;
    // Candidates come in ascending order, so keeping the first of equal distances keeps the lower note.
    for (int64_t octave = -1; octave <= 1; ++octave) {
        for (const int64_t d : intervals[static_cast<std::size_t>(scale)]) {
            const int64_t candidate = octaveStart + 12 * octave + d;
            if (candidate < lowestNote || candidate > highestNote) continue;
            const int64_t distance = candidate > n ? candidate - n : n - candidate;
            if (bestDistance < 0 || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

const std::array<int64_t, 8>& SequencePitch::randomOffsets(int64_t scale) noexcept {
    if (scale < 1 || scale >= scaleCount) return offsets[0];
    return offsets[static_cast<std::size_t>(scale)];
}

}  // namespace nolve
