// Wavetable.fromAudio with random samples, lengths and rates: it either refuses the recording or
// gives a valid table.
//
// Input: the sample rate as 4 bytes of a float, then the samples as floats (any bit patterns).

#include <cstring>
#include <vector>

#include "SynthCore/model/Wavetable.hpp"
#include "fuzz/FuzzCheck.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nolve;
    if (size < sizeof(float)) return 0;
    float rate = 0.0f;
    std::memcpy(&rate, data, sizeof rate);
    std::vector<float> samples((size - sizeof rate) / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), data + sizeof rate, samples.size() * sizeof(float));
    try {
        const Wavetable table = Wavetable::fromAudio(samples, rate, "Fuzzed");
        fuzz::check(table.isValid(), "an imported table is not valid");
    } catch (const Wavetable::ImportError&) {}
    return 0;
}
