/*
 * Holds the limits of a single sequencer step and its JSON form. Patch and SequencePattern call
 * these methods for their step lists and turn a failed limit check into a PatchError. Reading
 * accepts out-of-range numbers, which the limit check then catches.
 */
#include "SynthCore/model/SequenceStep.hpp"

#include "SynthCore/model/RecordChecks.hpp"

namespace nolve {

using records::finiteNumber;
using records::finiteWithin;

// These bounds match the clamps normaliseCommand() applies to live step edits, so change both
// together. The outcome differs: a note of 25 fails here but becomes 24 there. The gate starts at
// 0.05, so 0 is refused.
bool SequenceStep::isWithinLimits() const {
    return note >= -24 && note <= 24 && finiteWithin(velocity, 0.0f, 1.0f) && finiteWithin(gate, 0.05f, 1.0f) &&
           finiteWithin(probability, 0.0f, 1.0f) && ratchets >= 1 && ratchets <= 4 && finiteWithin(delay, 0.0f, 0.5f) &&
           finiteWithin(cutoffLock, -2.0f, 2.0f);
}

// Writes all eleven keys, even those at their defaults, though fromJson() requires just four.
json::Value SequenceStep::toJson() const {
    json::Value out = json::Value::object();
    out["note"] = note;
    out["velocity"] = finiteNumber(velocity, "velocity");
    out["gate"] = finiteNumber(gate, "gate");
    out["enabled"] = enabled;
    out["probability"] = finiteNumber(probability, "probability");
    out["ratchets"] = ratchets;
    out["delay"] = finiteNumber(delay, "delay");
    out["tie"] = tie;
    out["slide"] = slide;
    out["accent"] = accent;
    out["cutoffLock"] = finiteNumber(cutoffLock, "cutoffLock");
    return out;
}

SequenceStep SequenceStep::fromJson(const json::Value& v) {
    json::requireObject(v, "step");
    SequenceStep out;
    out.note = json::readInt(json::require(v, "note"), "note");
    out.velocity = json::readFloat(json::require(v, "velocity"), "velocity");
    out.gate = json::readFloat(json::require(v, "gate"), "gate");
    out.enabled = json::readBool(json::require(v, "enabled"), "enabled");
    // Older steps carry only the four keys above; the rest take the plain defaults.
    const json::Value* p = json::optional(v, "probability");
    // A null pointer from json::optional() means the default applies; p is then reused for the
    // next key, so each lookup must stay directly before its read.
    out.probability = p ? json::readFloat(*p, "probability") : 1.0f;
    p = json::optional(v, "ratchets");
    out.ratchets = p ? json::readInt(*p, "ratchets") : 1;
    p = json::optional(v, "delay");
    out.delay = p ? json::readFloat(*p, "delay") : 0.0f;
    p = json::optional(v, "tie");
    out.tie = p ? json::readBool(*p, "tie") : false;
    p = json::optional(v, "slide");
    out.slide = p ? json::readBool(*p, "slide") : false;
    p = json::optional(v, "accent");
    out.accent = p ? json::readBool(*p, "accent") : false;
    p = json::optional(v, "cutoffLock");
    out.cutoffLock = p ? json::readFloat(*p, "cutoffLock") : 0.0f;
    return out;
}

}  // namespace nolve
