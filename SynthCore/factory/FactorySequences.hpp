#pragma once
// The factory step-sequencer phrases: Nolve's own, the core phrases, then every pack's.

#include <vector>

#include "SynthCore/model/SequencePattern.hpp"

namespace nolve {

namespace FactorySequences {

// The whole list: the 24 built-in phrases, the 24 core phrases, then the sequences of each
// pack of the catalogue in catalogue order. Built once on first use (concurrent first readers
// wait for the one build) and never changed.
const std::vector<SequencePattern>& all();

// The two literal lists all() starts with, each built once on first use.
const std::vector<SequencePattern>& builtInSequences();
const std::vector<SequencePattern>& coreSequences();

}  // namespace FactorySequences

}  // namespace nolve
