#pragma once
// A sequence as a Standard MIDI File: format 0, one track, 480 ticks per quarter note, one pass
// through the used steps at the pattern's tempo with swing, delay, ratchets, gate and velocity
// written out as plain notes on channel 1.

#include <cstdint>
#include <vector>

#include "SynthCore/model/SequencePattern.hpp"

namespace nolve::MIDISequence {

inline constexpr int64_t ticksPerQuarter = 480;

// The file's bytes. Throws PatchError::invalidData when the pattern fails validated(), or when
// root plus the note offset of a sounding step would overflow 64 bits; nothing is written then.
// A scale outside 1...4 is chromatic.
std::vector<uint8_t> data(const SequencePattern& pattern, int64_t root, int64_t scale);

// The standard variable-length quantity; 0 or less is the single byte 0.
void appendVariableLength(std::vector<uint8_t>& out, int64_t value);

}  // namespace nolve::MIDISequence
