// The sound-preset JSON reader and validation.

#include "SynthCore/model/SoundPreset.hpp"
#include "fuzz/JsonRecords.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nolve::fuzz::readValidateAndRoundTrip<nolve::SoundPreset>(nolve::fuzz::textOf(data, size));
    return 0;
}
