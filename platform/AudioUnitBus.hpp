#pragma once
// One bus of a unit: its stream format, which the owning unit may refuse to change.

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/AudioFormat.hpp"
#include "platform/PlatformError.hpp"

namespace nolve {

class AudioUnitBase;

enum class BusType : std::uint32_t {
    input = 1,
    output = 2,
};

// Buses are reference objects: a unit recognises its own bus by identity. A bus joins a unit
// when an AudioUnitBusArray is made for that unit with it; the bus then holds the unit weakly.
//
// Thread-safety: non-real-time; any thread may read or set the format, one setter at a time
// (a format check and its store are not one atomic step). The render thread never touches a bus.
class AudioUnitBus {
public:
    // Fails with (platformErrorDomain, formatNotSupported) when the format is not valid.
    static PlatformResult<std::shared_ptr<AudioUnitBus>> create(const AudioFormat& format);

    AudioUnitBus(const AudioUnitBus&) = delete;
    AudioUnitBus& operator=(const AudioUnitBus&) = delete;

    AudioFormat format() const;

    // An invalid format, or one the owning unit refuses through shouldChangeToFormat, fails with
    // (platformErrorDomain, formatNotSupported) and leaves the bus as it was. A bus that belongs
    // to no live unit accepts any valid format.
    [[nodiscard]] PlatformStatus setFormat(const AudioFormat& format);

    // Position and type within the array that made the bus a unit's bus (0 and output before).
    BusType busType() const;
    std::uint32_t index() const;
    std::weak_ptr<AudioUnitBase> ownerAudioUnit() const;

private:
    friend class AudioUnitBusArray;
    explicit AudioUnitBus(const AudioFormat& format) : format_(format) {}
    void join(std::weak_ptr<AudioUnitBase> owner, BusType type, std::uint32_t index);

    mutable std::mutex mutex_;
    AudioFormat format_;
    BusType busType_ = BusType::output;
    std::uint32_t index_ = 0;
    std::weak_ptr<AudioUnitBase> owner_;
};

}  // namespace nolve
