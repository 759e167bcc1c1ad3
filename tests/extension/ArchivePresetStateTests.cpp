#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/Patch.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;

std::optional<std::int64_t> presetNumber(const std::string& name) {
    const std::vector<Patch>& patches = FactoryPresets::all();
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (patches[i].name == name) return static_cast<std::int64_t>(i);
    }
    return std::nullopt;
}

Patch savedPatch(const StateDictionary& state) {
    const StateValue* value = state.find("nolve.patch");
    NOLVE_CHECK(value != nullptr && value->asData() != nullptr, "state document missing");
    return Patch::fromJsonText(std::string(value->asData()->begin(), value->asData()->end()));
}

// The one factory preset that carries its own wavetable keeps it through a save and a restore.
TEST(AudioUnitState, OrganSparkTakesItsDrawbarTableThroughTheState) {
    const Wavetable& drawbars = IconicCompletion::archiveDrawbars();
    const std::optional<std::int64_t> number = presetNumber("Organ Spark");
    ASSERT_TRUE(number.has_value());

    const auto source = makeUnit();
    ASSERT_FALSE(source->allocateRenderResources());
    source->setCurrentPreset(AudioUnitPreset{*number, ""});
    ASSERT_TRUE(source->currentPreset().has_value());
    EXPECT_EQ(source->currentPreset()->name, "Signal Archive: Spectrum \u00B7 Organ Spark");
    EXPECT_EQ(source->stateWavetable(), drawbars);

    const std::optional<StateDictionary> state = source->fullState();
    ASSERT_TRUE(state.has_value());
    const Patch saved = savedPatch(*state);
    EXPECT_EQ(saved.importedWavetable, drawbars);  // every sample, the name and the id
    // The unit saves under its own name; the sound is the preset's.
    EXPECT_EQ(saved.validated().values, FactoryPresets::all()[static_cast<std::size_t>(*number)].validated().values);

    const auto target = makeUnit();
    target->setFullState(state);
    ASSERT_TRUE(target->stateWavetable().has_value());
    EXPECT_EQ(*target->stateWavetable(), drawbars);
    EXPECT_EQ(target->stateWavetable()->id.text(), "9BC025A0-E326-4EA1-934E-F6BFF00D0A01");
    EXPECT_FALSE(target->allocateRenderResources());

    // Another preset without a table takes it away again.
    target->setCurrentPreset(AudioUnitPreset{0, ""});
    EXPECT_FALSE(target->stateWavetable().has_value());
    EXPECT_FALSE(savedPatch(*target->fullState()).importedWavetable.has_value());
}

}  // namespace
}  // namespace nolve
