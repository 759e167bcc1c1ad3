#pragma once
// The extension's plain factory: makes a new Nolve audio unit for every request of a host.

#include <memory>

#include "extension/NolveAudioUnit.hpp"
#include "platform/AudioUnitFactory.hpp"
#include "platform/ComponentDescription.hpp"

namespace nolve {

// The component Nolve registers as: a music device ("aumu"), subtype and manufacturer "Nolv".
inline constexpr ComponentDescription nolveComponentDescription{fourCharCode("aumu"), fourCharCode("Nolv"),
                                                                fourCharCode("Nolv"), 0, 0};

// Keeps no reference to the units it makes; errors of a unit's creation reach the host unchanged.
class NolveAudioUnitFactory : public AudioUnitFactory {
public:
    PlatformResult<std::shared_ptr<AudioUnitBase>> createAudioUnit(const ComponentDescription& description) override;

    // Opening a request needs nothing.
    void beginRequest(ExtensionContext& context) override;
};

}  // namespace nolve
