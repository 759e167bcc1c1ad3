// Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from Nolve's own writers:
// factory records as JSON, a state the unit saves, audio the engine renders, and fixed byte runs
// for the structured targets. Run by hand when a format changes: fuzz_make_corpus DIR.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/model/RenderCommand.hpp"
#include "SynthCore/model/Wavetable.hpp"
#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace fs = std::filesystem;
using namespace nolve;

namespace {

fs::path root;

// Creates the target's directory on first use and replaces a file of the same name, so running
// again with the same DIR overwrites seeds rather than adding to them. Binary mode keeps the audio
// and noise bytes unchanged.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string bytesOf(const void* data, std::size_t size) { return std::string(static_cast<const char*>(data), size); }

// Fills size bytes from the generator, with seedValue choosing its starting state. The scaling
// turns -1 into 0, 0 into 127 and 1 into 255; the cast goes through int first because converting a
// float above 127 straight to a signed char would be undefined.
std::string noise(std::uint32_t seedValue, std::size_t size) {
    NoiseGenerator generator;
    generator.state = seedValue;
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(static_cast<int>((generator.next() + 1.0f) * 127.5f));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
        return 2;
    }
    // Must be set before the first seed() call, which builds its paths from it.
    root = argv[1];

    const auto& presets = FactoryPresets::all();
    // Takes presets 0, 45, 90 and so on; file names carry the list index, not a running count.
    for (std::size_t i = 0; i < presets.size(); i += 45) {
        seed("patch_json", "preset-" + std::to_string(i), presets[i].toJsonText());
    }
    // A copy of the first preset, so that patch_json also gets a patch carrying its own wavetable.
    Patch withTable = presets.front();
    withTable.importedWavetable = WavetableBank::factories()[1];
    withTable.importedWavetable->name = "Spectral copy";
    seed("patch_json", "with-wavetable", withTable.toJsonText());
    seed("wavetable_json", "spectral", json::write(WavetableBank::factories()[1].toJson()));
    seed("wavetable_json", "glass", json::write(WavetableBank::factories()[3].toJson()));

    // Pass i takes step i of preset i * 40 and of arp i, so the last pass reads step 3 of preset
    // 120 and needs at least 121 presets. Both kinds share step_json because that target gives
    // every document to both step readers.
    for (std::size_t i = 0; i < 4; ++i) {
        seed("step_json", "sequence-step-" + std::to_string(i), json::write(presets[i * 40].steps[i].toJson()));
        seed("step_json", "arp-step-" + std::to_string(i), json::write(FactoryArps::all()[i].steps[i].toJson()));
    }
    const auto& sequences = FactorySequences::all();
    // Sequences and arps share one target directory; the name prefixes keep sequence-0 and arp-0
    // apart.
    for (std::size_t i = 0; i < sequences.size(); i += 40) {
        seed("patterns_json", "sequence-" + std::to_string(i), sequences[i].toJsonText());
    }
    const auto& arps = FactoryArps::all();
    for (std::size_t i = 0; i < arps.size(); i += 25)
        seed("patterns_json", "arp-" + std::to_string(i), arps[i].toJsonText());
    const auto& sounds = FactorySounds::all();
    for (std::size_t i = 0; i < sounds.size(); i += 60) {
        seed("preset_json", "sound-" + std::to_string(i), sounds[i].toJsonText());
    }

    // The state a unit saves after a factory preset, in the full-state target's layout.
    NolveAudioUnitFactory factory;
    for (const std::int64_t preset : {std::int64_t{0}, std::int64_t{120}}) {
        // A new unit for each preset keeps the first preset's state out of the second seed.
        auto unit = factory.createAudioUnit(nolveComponentDescription).value();
        unit->setCurrentPreset(AudioUnitPreset{preset, ""});
        const StateDictionary state = *unit->fullState();
        // Both entries must exist and hold data, since the lookups are dereferenced directly.
        const auto& patch = *state.find("nolve.patch")->asData();
        const auto& arp = *state.find("nolve.arp")->asData();
        // The layout is one zero byte, the patch, a 0xFF separator, then the arp. 0xFF never
        // occurs in valid UTF-8, so it cannot be mistaken for part of a text payload.
        std::string bytes(1, '\0');
        bytes.append(patch.begin(), patch.end());
        bytes.push_back('\xFF');
        bytes.append(arp.begin(), arp.end());
        seed("full_state", "preset-" + std::to_string(preset), bytes);
    }

    // Audio the engine renders, as the import target reads it: the rate, then the samples.
    auto processor = SynthProcessor::create(48000.0f);
    std::vector<float> left(4096), right(4096);
    const std::vector<RenderCommand> note = {
        RenderCommand{0, static_cast<std::int32_t>(CommandKind::noteOn), 57, 0.9f}};
    processor->render(left.data(), right.data(), 4096, 0, note);
    const float rate = 48000.0f;
    // Skips the first 1024 samples, about 21 ms, and keeps the other 3072 of the left channel.
    // With the 4-byte rate in front the seed is 12292 bytes.
    seed("wavetable_import", "rendered-a3",
         bytesOf(&rate, sizeof rate) + bytesOf(left.data() + 1024, 3072 * sizeof(float)));

    // Counting from 1 avoids an empty seed: the sizes are 256, 512, 768 and 1024 bytes. The
    // products are unsigned and may wrap, as 0x9E3779B9 * 2 does to 0x3C6EF372.
    for (std::uint32_t i = 1; i <= 4; ++i) {
        seed("render_block", "bytes-" + std::to_string(i), noise(0x1234ABCDu * i, 256 * i));
        seed("commands", "bytes-" + std::to_string(i), noise(0x9E3779B9u * i, 256 * i));
    }
    std::printf("corpora written to %s\n", root.c_str());
    return 0;
}
