// Living Materials: four struck or sustained bodies (wood, alloy, glass, ceramic) played by the
// modal voice; the four macros are its material, attack, motion and space.

#include <optional>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::FactorySoundPacks {
namespace {

using P = Parameter;

// The pack's description lives only inside its builder: nothing else reads it.
SoundPack makeLivingMaterialsPack() {
    const PackSpec spec{
        .code = "living-materials",
        .name = "Living Materials",
        .genre = "Modal instruments",
        .categoryPrefix = "MATERIALS",
        .summary = "Strike or sustain six resonant modes. Material, Attack, Motion and Space shape the body.",
        .tag = "modal",
        .suffixTags = {},
        .macroProfile = 0.0f,
        .id = "nolve.pack.living-materials",
    };

    // Columns: name, category, slug, bpm, root, phrase, motion, static tags, sequence, arp, summary,
    // playing tip, overrides (modal voice on, level, then material, attack, motion and space).
    const std::vector<SoundRecipe> sounds{
        {"Warm Cedar", "KEYS", "warm-cedar", 108.0f, 60,
         PackBuilder::brokenChordPhrase(60, /*major=*/true), false,
         {}, "body-study", "resonance",
         "A rounded wooden body with a short strike.",
         "Play overlapping notes to hear the release of each resonance.",
         {
             {P::livingMaterialsVersion, 1.0f}, {P::master, 0.75f}, {P::macroBrightness, 0.06f},
             {P::macroEdge, 0.42f}, {P::macroMotion, 0.16f}, {P::macroSpace, 0.23f},
         }},
        {"Hammered Alloy", "MALLET", "hammered-alloy", 108.0f, 60,
         PackBuilder::hitPhrase(60, /*eighths=*/true), false,
         {}, "body-study", "resonance",
         "An alloy body with a bright, percussive onset.",
         "Alternate soft and hard attacks across the middle register.",
         {
             {P::livingMaterialsVersion, 1.0f}, {P::master, 0.75f}, {P::macroBrightness, 0.49f},
             {P::macroEdge, 0.83f}, {P::macroMotion, 0.19f}, {P::macroSpace, 0.38f},
         }},
        {"Bowed Glass", "PAD", "bowed-glass", 108.0f, 55,
         PackBuilder::padPhrase(55, /*major=*/false), false,
         {}, "body-study", "resonance",
         "A slowly sustained glass body with a wide decay.",
         "Hold a note or chord to hear the sustained excitation after the strike.",
         {
             {P::livingMaterialsVersion, 1.0f}, {P::master, 0.75f}, {P::macroBrightness, 0.91f},
             {P::macroEdge, 0.35f}, {P::macroMotion, 0.82f}, {P::macroSpace, 0.77f},
         }},
        {"Ceramic Bloom", "KEYS", "ceramic-bloom", 108.0f, 57,
         PackBuilder::brokenChordPhrase(57, /*major=*/false), false,
         {}, "body-study", "resonance",
         "A ceramic-like strike with a spreading tail.",
         "Try short arpeggios and raise Space to lengthen the body decay.",
         {
             {P::livingMaterialsVersion, 1.0f}, {P::master, 0.75f}, {P::macroBrightness, 0.72f},
             {P::macroEdge, 0.61f}, {P::macroMotion, 0.42f}, {P::macroSpace, 0.6f},
         }},
    };

    // Columns: slug, name, bpm, swing, division, length, gate, accent steps (none: the step default),
    // notes of steps 0-15, per-step edits.
    const std::vector<SequenceRecipe> sequences{
        {"body-study", "Body Study", 108.0f, 0.0f, 1, 16, 0.65f, std::nullopt,
         {0, rest, 7, rest, 12, rest, 10, 7, 3, rest, 7, rest, 15, rest, 12, rest},
         {}},
    };

    // Columns: slug, name, length, gate, note indices of steps 0-15, octave-up steps, per-step octaves,
    // accent steps (none: the arpeggio default). Steps 8-15 repeat the first half beyond the loop.
    const std::vector<ArpRecipe> arps{
        {"resonance", "Resonance", 8, 0.72f,
         {0, 2, 1, rest, 2, 1, 0, rest, 0, 2, 1, rest, 2, 1, 0, rest},
         {}, std::nullopt, std::nullopt},
    };

    return buildPack(spec, sounds, sequences, arps);
}

}  // namespace

const SoundPack& livingMaterials() {
    static const SoundPack pack = makeLivingMaterialsPack();
    return pack;
}

}  // namespace nolve::FactorySoundPacks
