// The arpeggio-pattern and sequence JSON readers and their validation.

#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/SequencePattern.hpp"
#include "fuzz/JsonRecords.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = nolve::fuzz::textOf(data, size);
    nolve::fuzz::readValidateAndRoundTrip<nolve::ArpPattern>(text);
    nolve::fuzz::readValidateAndRoundTrip<nolve::SequencePattern>(text);
    return 0;
}
