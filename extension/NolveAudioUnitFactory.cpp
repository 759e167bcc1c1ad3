/*
 * Creates a unit for the given description and returns it as its base type, or returns the
 * creation error in place of a unit.
 */
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve {

PlatformResult<std::shared_ptr<AudioUnitBase>> NolveAudioUnitFactory::createAudioUnit(
    const ComponentDescription& description) {
    auto made = AudioUnitBase::create<NolveAudioUnit>(description);
    if (!made.ok()) return made.error();
    return std::shared_ptr<AudioUnitBase>(std::move(made).value());
}

void NolveAudioUnitFactory::beginRequest(ExtensionContext& context) { static_cast<void>(context); }

}  // namespace nolve
