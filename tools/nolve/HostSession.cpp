// Making a unit and setting up its sound, the way a host does it.

#include <array>
#include <charconv>
#include <exception>

#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Patch.hpp"
#include "extension/NolveAudioUnitFactory.hpp"
#include "tools/nolve/Commands.hpp"

namespace nolve::cli {

namespace {

// Makes an audio unit through the factory and gives it the sound the command line asked for, in
// steps that callers run in a fixed order. loadSound checks the options against the unit and reads
// the documents without changing the unit. restoreSound then puts the documents into the unit's
// state and selects the preset, and setParameters comes last so that single values are laid over
// both.
StateValue::Data bytesOf(const std::string& text) { return StateValue::Data(text.begin(), text.end()); }

}  // namespace

std::shared_ptr<AudioUnitBase> makeUnit() {
    NolveAudioUnitFactory factory;
    auto made = factory.createAudioUnit(nolveComponentDescription);
    if (!made.ok()) {
        throw std::runtime_error("the audio unit could not be made (" + made.error().domain + " " +
                                 std::to_string(made.error().code) + ")");
    }
    return std::move(made).value();
}

LoadedSound loadSound(const AudioUnitBase& unit, const SoundOptions& sound) {
    if (sound.preset) {
        const auto count = static_cast<std::int64_t>(unit.factoryPresets().size());
        if (*sound.preset < 0 || *sound.preset >= count) {
            throw UsageError("--preset: " + std::to_string(*sound.preset) + " is not a factory preset (0..." +
                             std::to_string(count - 1) + ")");
        }
    }
    // Names are checked here, before a file is read, because setParameters uses each lookup
    // without a null test.
    const auto tree = unit.parameterTree();
    for (const auto& [name, value] : sound.sets) {
        if (tree == nullptr || tree->parameterWithIdentifier(name) == nullptr) {
            throw UsageError("--set: no parameter is named '" + name + "' (see 'nolve parameters')");
        }
    }

    LoadedSound loaded;
    if (sound.patchFile) {
        std::string text = readFile(*sound.patchFile);
        try {
            // Parsed and validated only for the exception a bad document raises. The parsed value
            // is dropped and the file's own text is kept, so the unit receives the bytes as they
            // were written.
            static_cast<void>(Patch::fromJsonText(text).validated());
        } catch (const std::exception&) {
            throw InputError("'" + *sound.patchFile + "' holds no valid patch document");
        }
        loaded.patchDocument = std::move(text);
    }
    if (sound.arpFile) {
        std::string text = readFile(*sound.arpFile);
        try {
            static_cast<void>(ArpPattern::fromJsonText(text).validated());
        } catch (const std::exception&) {
            throw InputError("'" + *sound.arpFile + "' holds no valid arpeggio pattern document");
        }
        loaded.arpDocument = std::move(text);
    }
    return loaded;
}

void restoreSound(AudioUnitBase& unit, const SoundOptions& sound, const LoadedSound& loaded) {
    if (loaded.patchDocument || loaded.arpDocument) {
        // A host hands back a whole state: the unit's own, with the given documents in it.
        StateDictionary state = unit.fullState().value_or(StateDictionary{});
        if (loaded.patchDocument) state.set("nolve.patch", StateValue::ofData(bytesOf(*loaded.patchDocument)));
        if (loaded.arpDocument) state.set("nolve.arp", StateValue::ofData(bytesOf(*loaded.arpDocument)));
        unit.setFullState(state);
    }
    // Selected after the documents are restored, so with both given the preset is applied on top
    // of them. The range was checked in loadSound.
    if (sound.preset) unit.setCurrentPreset(AudioUnitPreset{*sound.preset, std::string()});
}

// Needs a loadSound call with the same options to have succeeded on this unit, as neither the tree
// nor the lookup is tested here.
void setParameters(AudioUnitBase& unit, const SoundOptions& sound) {
    const auto tree = unit.parameterTree();
    for (const auto& [name, value] : sound.sets) tree->parameterWithIdentifier(name)->setValue(value);
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// float, whatever the locale: 0.1f gives 0.1, not 0.100000001. The buffer holds any float in that
// form, so the question mark is only a fallback.
std::string formatFloat(float value) {
    std::array<char, 64> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{}) return "?";
    return std::string(text.data(), end);
}

}  // namespace nolve::cli
