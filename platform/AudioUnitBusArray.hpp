#pragma once
// The input or output buses of a unit, in order.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/AudioUnitBus.hpp"

namespace nolve {

// Immutable once made. Making it for a unit makes every bus in it that unit's bus of this type,
// numbered by position (a bus put into a second array belongs to the last one).
class AudioUnitBusArray {
public:
    // `owner` may be null for an array that belongs to no unit. A non-null owner must already
    // live in its std::shared_ptr (made by AudioUnitBase::create), which is checked.
    AudioUnitBusArray(AudioUnitBase* owner, BusType busType, std::vector<std::shared_ptr<AudioUnitBus>> busses);

    std::size_t count() const noexcept { return busses_.size(); }
    // Null when the index is out of range.
    std::shared_ptr<AudioUnitBus> operator[](std::size_t index) const noexcept;
    const std::vector<std::shared_ptr<AudioUnitBus>>& busses() const noexcept { return busses_; }

    BusType busType() const noexcept { return busType_; }
    std::weak_ptr<AudioUnitBase> ownerAudioUnit() const noexcept { return owner_; }

private:
    std::weak_ptr<AudioUnitBase> owner_;
    BusType busType_;
    std::vector<std::shared_ptr<AudioUnitBus>> busses_;
};

}  // namespace nolve
