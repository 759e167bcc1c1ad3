/*
 * Keeps a bus's format, type, position and owner behind one mutex, so getters return copies. A
 * format change passes a validity check, then the live owner's consent, and only then is stored.
 * Owner, type and index arrive together through join, which the bus array calls.
 */
#include "platform/AudioUnitBus.hpp"

#include <utility>

#include "platform/AudioUnitBase.hpp"

namespace nolve {
namespace {

PlatformError formatNotSupported() {
    return PlatformError{platformErrorDomain, platform_error_code::formatNotSupported};
}

}  // namespace

PlatformResult<std::shared_ptr<AudioUnitBus>> AudioUnitBus::create(const AudioFormat& format) {
    if (!format.isValid()) return formatNotSupported();
    return std::shared_ptr<AudioUnitBus>(new AudioUnitBus(format));
}

AudioFormat AudioUnitBus::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

PlatformStatus AudioUnitBus::setFormat(const AudioFormat& format) {
    if (!format.isValid()) return formatNotSupported();
    std::shared_ptr<AudioUnitBase> owner;
    {
        std::lock_guard lock(mutex_);
        // The strong reference keeps the unit alive while its hook runs. It is null for an unowned
        // bus or a destroyed unit, and the question is then skipped.
        owner = owner_.lock();
    }
    // Asked without the lock held: the unit's hook may read this bus's format.
    if (owner != nullptr && !owner->shouldChangeToFormat(format, *this)) return formatNotSupported();
    std::lock_guard lock(mutex_);
    format_ = format;
    return std::nullopt;
}

BusType AudioUnitBus::busType() const {
    std::lock_guard lock(mutex_);
    return busType_;
}

std::uint32_t AudioUnitBus::index() const {
    std::lock_guard lock(mutex_);
    return index_;
}

std::weak_ptr<AudioUnitBase> AudioUnitBus::ownerAudioUnit() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

// One lock covers all three writes, and a later join overwrites an earlier one.
void AudioUnitBus::join(std::weak_ptr<AudioUnitBase> owner, BusType type, std::uint32_t index) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
    busType_ = type;
    index_ = index;
}

}  // namespace nolve
