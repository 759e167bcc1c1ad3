// The wavetable JSON reader: a valid table writes and reads back equal.

#include <string>

#include "SynthCore/model/Wavetable.hpp"
#include "fuzz/FuzzCheck.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nolve;
    Wavetable table;
    try {
        table = Wavetable::fromJson(json::parse(fuzz::textOf(data, size)));
    } catch (const json::JsonError&) {
        return 0;
    }
    if (!table.isValid()) return 0;
    const std::string written = json::write(table.toJson());
    fuzz::check(Wavetable::fromJson(json::parse(written)) == table, "a wavetable changed on its way through JSON");
    return 0;
}
