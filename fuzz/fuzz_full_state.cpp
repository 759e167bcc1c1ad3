// The full-state setter with random dictionaries and documents. A state is either refused and
// leaves the control block exactly as it was, or taken whole: saved again and restored into a new
// unit it gives the same control block.
//
// Input: one byte of layout flags, then the "nolve.patch" bytes, 0xFF, the "nolve.arp" bytes, 0xFF
// and the bytes of one more key and value (0xFF never occurs in UTF-8 JSON text).

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SynthCore/bridge/synth_controls.h"
#include "SynthCore/model/Patch.hpp"
#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"
#include "fuzz/FuzzCheck.hpp"

namespace {

using namespace nolve;

std::shared_ptr<NolveAudioUnit> makeUnit() {
    NolveAudioUnitFactory factory;
    auto made = factory.createAudioUnit(nolveComponentDescription);
    fuzz::check(made.ok(), "no unit");
    return std::dynamic_pointer_cast<NolveAudioUnit>(std::move(made).value());
}

std::vector<std::uint32_t> slotBits(const NolveAudioUnit& unit) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t k = 0; k < NolveAudioUnit::comparedSlotCount; ++k) {
        bits.push_back(std::bit_cast<std::uint32_t>(synth_controls_get(unit.controls(), k)));
    }
    return bits;
}

// The value under a key, of the kind the two flag bits name.
StateValue valueOf(unsigned kind, const std::string& bytes) {
    switch (kind & 3u) {
    case 0: return StateValue::ofData(StateValue::Data(bytes.begin(), bytes.end()));
    case 1: return StateValue::ofText(bytes);
    case 2: {
        double number = 0.0;
        std::memcpy(&number, bytes.data(), std::min(bytes.size(), sizeof number));
        return StateValue::ofNumber(number);
    }
    default: {
        StateDictionary nested;
        nested.set("nolve.patch", StateValue::ofData(StateValue::Data(bytes.begin(), bytes.end())));
        return StateValue::ofDictionary(std::move(nested));
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned flags = data[0];
    std::vector<std::string> parts(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && parts.size() < 3) {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    parts.resize(3);

    StateDictionary state;
    if ((flags & 0x10u) == 0) state.set("nolve.patch", valueOf(flags, parts[0]));
    if ((flags & 0x20u) == 0) state.set("nolve.arp", valueOf(flags >> 2, parts[1]));
    if ((flags & 0x40u) != 0) {
        const std::size_t split = parts[2].size() / 2;
        state.set(parts[2].substr(0, split), valueOf(flags >> 7, parts[2].substr(split)));
    }

    auto unit = makeUnit();
    if ((flags & 0x80u) != 0) unit->setCurrentPreset(AudioUnitPreset{static_cast<std::int64_t>(parts[2].size()), ""});
    const std::vector<std::uint32_t> before = slotBits(*unit);
    const auto presetBefore = unit->selectedFactoryPreset();
    unit->setFullState(state);
    // Taken exactly when "nolve.patch" holds bytes of a patch document that validates.
    bool taken = false;
    if (const StateValue* patch = state.find("nolve.patch"); patch != nullptr && patch->asData() != nullptr) {
        const StateValue::Data& bytes = *patch->asData();
        try {
            static_cast<void>(
                Patch::fromJsonText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                    .validated());
            taken = true;
        } catch (const std::exception&) {}
    }
    if (!taken) {
        fuzz::check(slotBits(*unit) == before && unit->selectedFactoryPreset() == presetBefore,
                    "a refused state changed the unit");
        return 0;
    }

    fuzz::check(!unit->selectedFactoryPreset().has_value(), "a taken state kept the factory preset");
    const auto saved = unit->fullState();
    fuzz::check(saved.has_value(), "no state to save");
    auto restored = makeUnit();
    restored->setFullState(saved);
    fuzz::check(slotBits(*restored) == slotBits(*unit), "a saved state restored to a different control block");
    return 0;
}
