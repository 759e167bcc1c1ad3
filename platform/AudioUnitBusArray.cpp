/*
 * Ties a list of buses to one unit by joining each to it under its position, and keeps only a weak
 * reference to that unit.
 */
#include "platform/AudioUnitBusArray.hpp"

#include <utility>

#include "platform/AudioUnitBase.hpp"

namespace nolve {

AudioUnitBusArray::AudioUnitBusArray(AudioUnitBase* owner, BusType busType,
                                     std::vector<std::shared_ptr<AudioUnitBus>> busses)
    : busType_(busType), busses_(std::move(busses)) {
    if (owner != nullptr) {
        // weak_from_this() stays empty until a shared_ptr owns the unit, so calling this from the
        // unit's own constructor aborts.
        owner_ = owner->weak_from_this();
        NOLVE_PLATFORM_CHECK(!owner_.expired(),
                             "a bus array was made for a unit that does not live in a shared_ptr yet");
    }
    std::uint32_t index = 0;
    for (const std::shared_ptr<AudioUnitBus>& bus : busses_) {
        NOLVE_PLATFORM_CHECK(bus != nullptr, "a bus array was given a null bus");
        // Three buses get indexes 0, 1 and 2.
        bus->join(owner_, busType_, index++);
    }
}

std::shared_ptr<AudioUnitBus> AudioUnitBusArray::operator[](std::size_t index) const noexcept {
    return index < busses_.size() ? busses_[index] : nullptr;
}

}  // namespace nolve
