#pragma once
// What an extension offers a host that asks it for units.

#include <memory>

#include "platform/AudioUnitBase.hpp"
#include "platform/ComponentDescription.hpp"
#include "platform/PlatformError.hpp"

namespace nolve {

// The request a host opens with an extension. The stand-in's carries nothing.
class ExtensionContext {};

class AudioUnitFactory {
public:
    virtual ~AudioUnitFactory() = default;

    // A new unit on every call, or the error that prevented it, handed on unchanged.
    virtual PlatformResult<std::shared_ptr<AudioUnitBase>> createAudioUnit(const ComponentDescription& description) = 0;

    // Called when the host opens a request; the base does nothing.
    virtual void beginRequest(ExtensionContext& context) { static_cast<void>(context); }
};

}  // namespace nolve
