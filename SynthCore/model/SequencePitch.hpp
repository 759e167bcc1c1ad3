#pragma once
// The sequencer's scales and the rule that moves a sequencer note onto its scale.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace nolve {

struct SequencePitch {
    static constexpr int64_t scaleCount = 5;

    // Indexed by the sequenceScale parameter.
    static const std::array<std::string_view, scaleCount>& scaleNames() noexcept;
    // Semitone intervals above the root, ascending, of every scale.
    static const std::array<std::span<const int64_t>, scaleCount>& scaleIntervals() noexcept;

    // The MIDI note (0...127) a sequencer step plays: root + offset clamped to the MIDI
    // range, then moved to the nearest note of the scale (the lower one on a tie). Scale 0
    // and unknown scales play the clamped note unchanged. Allocation-free: render thread.
    static int64_t resolvedNote(int64_t root, int64_t offset, int64_t scale) noexcept;

    // Eight semitone offsets that fit a scale, for generating note offsets.
    static const std::array<int64_t, 8>& randomOffsets(int64_t scale) noexcept;
};

}  // namespace nolve
