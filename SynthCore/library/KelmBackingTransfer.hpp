#pragma once
// One sequence, placed on a root and a scale, as the backing phrase a companion performer app
// takes: a small JSON document, and the URL that carries it there in base64url.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthCore/model/SequencePattern.hpp"

namespace nolve {

struct KelmBackingTransfer {
    // The step features in use that the other fields do not carry, in case order.
    enum class Adjustment { stepVelocity, stepGate, probability, ratchets, stepDelay, articulation, filterLocks };

    static std::string_view rawValue(Adjustment adjustment) noexcept;
    // Exactly the seven raw values; none for any other text.
    static std::optional<Adjustment> adjustment(std::string_view rawValue) noexcept;

    int64_t version = 1;
    std::string name;
    float tempo = 0.0f;
    float swing = 0.0f;
    int64_t division = 16;  // notes per whole note: 8, 16 or 32
    float gate = 0.72f;
    std::vector<std::optional<int64_t>> steps;  // semitones above the root; none for a silent step
    std::vector<Adjustment> adjustments;

    // Throws PatchError::invalidData for a root outside 36...72 or a scale outside 0...4 (both
    // checked before the pattern), or a pattern that fails validated().
    KelmBackingTransfer(const SequencePattern& pattern, int64_t root, int64_t scale);

    // Compact JSON with sorted keys. Throws json::JsonError from the writer.
    std::string encoded() const;
    // "kelm-performer://backing?phrase=" and the JSON in base64url without padding. Throws
    // json::JsonError from the writer, PatchError::invalidData when no URL can be formed.
    std::string handoffURL() const;
};

// RFC 4648 base64 with "+" and "/" replaced by "-" and "_", and no "=" padding.
std::string base64url(std::string_view bytes);

}  // namespace nolve
