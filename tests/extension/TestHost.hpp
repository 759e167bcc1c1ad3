/*
 * Sets up what a render test needs and reads back what the unit did. makeUnit() gives a unit that
 * still refuses to render, and makeAllocatedUnit() one that is ready. Events, StereoBuffers and
 * timeAt() build the arguments that render() passes to the unit's render block, and RingTap then
 * reads the control commands the call pushed. A RingTap needs a unit with render resources,
 * because it looks up the processor's ring when it is made.
 */
#pragma once
// A small host for driving NolveAudioUnit in tests: making units through the factory, recording
// parameter notifications, a tempo stub, event lists, buffer lists and a tap on the command ring.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/bridge/synth_controls.h"
#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::testhost {

inline std::shared_ptr<NolveAudioUnit> makeUnit() {
    NolveAudioUnitFactory factory;
    auto made = factory.createAudioUnit(nolveComponentDescription);
    NOLVE_CHECK(made.ok(), "the test host could not make a unit");
    auto unit = std::dynamic_pointer_cast<NolveAudioUnit>(std::move(made).value());
    NOLVE_CHECK(unit != nullptr, "the factory made something other than a NolveAudioUnit");
    return unit;
}

inline float slot(const NolveAudioUnit& unit, std::uint32_t index) {
    return synth_controls_get(unit.controls(), index);
}
inline void setSlot(NolveAudioUnit& unit, std::uint32_t index, float value) {
    synth_controls_set(unit.controls(), index, value);
}

// The 385 compared slots, for before/after comparisons (bitwise, so NaN equals NaN).
inline std::vector<std::uint32_t> slotBits(const NolveAudioUnit& unit) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t k = 0; k < NolveAudioUnit::comparedSlotCount; ++k) {
        bits.push_back(std::bit_cast<std::uint32_t>(slot(unit, k)));
    }
    return bits;
}

// Every notification the host's observer of the tree receives.
class ObserverRecorder {
public:
    // Holding the tree through a shared_ptr lets the destructor unregister even if the unit is
    // gone by then. The callback captures this, so a copied recorder would not be the one that
    // gets notified.
    explicit ObserverRecorder(const NolveAudioUnit& unit) : tree_(unit.parameterTree()) {
        token_ = tree_->addParameterObserver([this](const ParameterChange& change) {
            std::lock_guard lock(mutex_);
            changes_.push_back(change);
        });
    }
    ~ObserverRecorder() { tree_->removeParameterObserver(token_); }
    ObserverRecorder(const ObserverRecorder&) = delete;
    ObserverRecorder& operator=(const ObserverRecorder&) = delete;

    std::vector<ParameterChange> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    // Works on the copy that changes() returns. Taking the lock here as well would risk a
    // deadlock, since one thread can't lock a std::mutex twice.
    std::vector<ParameterAddress> addresses() const {
        std::vector<ParameterAddress> out;
        for (const ParameterChange& change : changes()) out.push_back(change.address);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        changes_.clear();
    }

private:
    std::shared_ptr<ParameterTree> tree_;
    ParameterObserverToken token_;
    mutable std::mutex mutex_;
    std::vector<ParameterChange> changes_;
};

// A host's musical context with a settable answer.
struct TempoStub {
    double tempo = 120.0;
    bool answers = true;
    int asked = 0;

    // The block keeps a plain pointer to this stub, so the stub must stay in place while the unit
    // can ask it. A new tempo or answers value takes effect at the next question.
    MusicalContextBlock block() { return MusicalContextBlock{&TempoStub::call, this}; }

private:
    static bool call(void* context, double* currentTempo, double*, std::int64_t*, double*, std::int64_t*,
                     double*) noexcept {
        auto& stub = *static_cast<TempoStub*>(context);
        ++stub.asked;
        // The tempo is written even when the answer is false, so a caller that overlooks the
        // return value would pick it up and be noticed.
        if (currentTempo != nullptr) *currentTempo = stub.tempo;
        return stub.answers;
    }
};

// An event list that owns its records.
class Events {
public:
    Events& midi(std::int64_t sampleTime, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                 std::uint16_t length = 3) {
        events_.push_back(RenderEvent::midiEvent(sampleTime, status, data1, data2, length));
        return *this;
    }
    Events& parameter(std::int64_t sampleTime, std::uint64_t address, float value) {
        events_.push_back(RenderEvent::parameterEvent(sampleTime, address, value));
        return *this;
    }
    Events& add(const RenderEvent& event) {
        events_.push_back(event);
        return *this;
    }
    // Call this after the last event is added: growing the vector can move its records and leave
    // the returned pointer dangling.
    const RenderEvent* head() { return linkRenderEvents(events_); }
    std::size_t size() const { return events_.size(); }

private:
    std::vector<RenderEvent> events_;
};

// Two host channel buffers (or null ones) as one buffer list.
struct StereoBuffers {
    // The buffer records point into this object's own vectors, so a copy would still refer to the
    // original's memory. The -7.0 fill makes untouched samples recognisable.
    explicit StereoBuffers(std::uint32_t frames, bool withMemory = true)
        : left(withMemory ? frames : 0, -7.0f), right(withMemory ? frames : 0, -7.0f) {
        buffers[0] = AudioBuffer{1, frames * 4u, withMemory ? left.data() : nullptr};
        buffers[1] = AudioBuffer{1, frames * 4u, withMemory ? right.data() : nullptr};
    }
    AudioBufferList list() { return AudioBufferList{2, buffers.data()}; }
    const float* leftOut() const { return static_cast<const float*>(buffers[0].data); }
    const float* rightOut() const { return static_cast<const float*>(buffers[1].data); }

    std::vector<float> left;
    std::vector<float> right;
    std::array<AudioBuffer, 2> buffers{};
};

inline AudioTimeStamp timeAt(double sampleTime, bool valid = true) {
    return AudioTimeStamp{sampleTime, 0, valid ? audio_time_stamp_flags::sampleTimeValid : 0u};
}

// The list is passed by value but points at the caller's buffer records, so pointers and sizes set
// by the unit are visible afterwards. With the default time of 0, an event's sample time is also
// its frame.
inline AudioUnitStatus render(NolveAudioUnit& unit, std::uint32_t frames, AudioBufferList list,
                              const RenderEvent* events = nullptr, AudioTimeStamp time = timeAt(0.0)) {
    AudioUnitRenderActionFlags flags = 0;
    return unit.renderBlock()(&flags, time, frames, 0, list, events);
}

inline AudioUnitStatus render(NolveAudioUnit& unit, std::uint32_t frames, const RenderEvent* events = nullptr,
                              AudioTimeStamp time = timeAt(0.0)) {
    // Sized to the requested frames, so a refusal of 513 frames comes from the count and not from
    // short buffers.
    StereoBuffers buffers(frames);
    return render(unit, frames, buffers.list(), events, time);
}

// The commands pushed into the processor's ring between mark() and pushed(). The ring keeps a
// slot's record after the processor pops it, so they can be read back after a render call.
class RingTap {
public:
    explicit RingTap(const NolveAudioUnit& unit) : bridge_(unit.processor()->bridge()) { mark(); }
    void mark() { start_ = bridge_->write_index.load(); }
    std::vector<SynthCommand> pushed() const {
        std::vector<SynthCommand> out;
        // The index runs on unmasked and may wrap at 2^32, hence != and not <. The mask picks the
        // record and relies on a capacity that is a power of two. Read the commands before the
        // ring has gone round once, or later ones will have replaced them.
        for (std::uint32_t n = start_; n != bridge_->write_index.load(); ++n) {
            out.push_back(bridge_->ring[n & (synth_bridge_capacity - 1)]);
        }
        return out;
    }

private:
    synth_bridge* bridge_;
    std::uint32_t start_ = 0;
};

inline std::shared_ptr<NolveAudioUnit> makeAllocatedUnit(std::uint32_t maximumFrames = 512) {
    auto unit = makeUnit();
    // The maximum has to be set before the allocation, since it is refused while resources are
    // allocated.
    NOLVE_CHECK(unit->setMaximumFramesToRender(maximumFrames), "maximumFramesToRender refused");
    NOLVE_CHECK(!unit->allocateRenderResources(), "render resources could not be allocated");
    return unit;
}

}  // namespace nolve::testhost
