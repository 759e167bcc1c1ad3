#pragma once
// A soak of one audio unit: many minutes of musical time in render calls of random sizes, with
// random notes at random frames, every parameter swept through and beyond its range (NaN and the
// infinities included), the sequencer, arpeggiator and motion lane switched on and off, while
// another thread restores states, selects presets and installs wavetables. Shared by the soak test
// and its ThreadSanitizer build.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SynthCore/base/Uuid.hpp"
#include "SynthCore/dsp/NoiseGenerator.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/Wavetable.hpp"
#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::soak {

struct Plan {
    double sampleRate = 48000.0;
    double musicalSeconds = 600.0;  // of audio rendered
    int wavetableChanges = 2000;    // by the other thread, spread over the run
    std::uint32_t maximumFrames = 512;
    // Allocations made by the calling thread so far, or null when not counted.
    long (*threadAllocations)() = nullptr;
    // Heap bytes in use, or null when not measured.
    std::size_t (*heapInUse)() = nullptr;
};

struct Report {
    std::int64_t frames = 0;
    std::int64_t renderCalls = 0;
    std::int64_t badSamples = 0;   // not finite or beyond +-1
    std::int64_t failedCalls = 0;  // a status other than success
    long renderAllocations = 0;    // on the render thread, during render calls
    int wavetableChanges = 0;
    std::size_t mostRetainedBanks = 0;  // after an install, the most banks the processor held
    std::size_t heapAtTenth = 0;        // in use after a tenth of the run
    std::size_t heapAtEnd = 0;          // in use at the end, render resources still allocated
    std::string error;
};

namespace detail {

// A value for parameter p: mostly within its range, sometimes beyond it or not finite.
inline float sweepValue(Parameter p, NoiseGenerator& noise, std::int64_t call) {
    const ParameterRange range = p.range();
    const float u = 0.5f * (noise.next() + 1.0f);
    switch (call % 11) {
    case 3: return range.lower - 10.0f * (range.upper - range.lower) * u;
    case 5: return range.upper + 10.0f * (range.upper - range.lower) * u;
    case 7: return std::numeric_limits<float>::quiet_NaN();
    case 9: return (call & 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    default: return range.lower + (range.upper - range.lower) * u;
    }
}

inline Wavetable tableNumber(int n) {
    Wavetable out;
    out.name = "Soak " + std::to_string(n);
    out.id = Uuid::random();
    out.frames.assign(Wavetable::frameCount, std::vector<float>(Wavetable::cycleSize, 0.0f));
    const float harmonic = static_cast<float>(1 + n % 11);
    for (std::size_t f = 0; f < out.frames.size(); ++f) {
        for (std::size_t i = 0; i < out.frames[f].size(); ++i) {
            const float theta = 6.283185f * static_cast<float>(i) / 1024.0f;
            out.frames[f][i] = 0.8f * std::sin(harmonic * theta + 0.1f * static_cast<float>(f));
        }
    }
    return out;
}

}  // namespace detail

inline Report run(const Plan& plan) {
    Report report;
    NolveAudioUnitFactory factory;
    auto made = factory.createAudioUnit(nolveComponentDescription);
    if (!made.ok()) {
        report.error = "no unit";
        return report;
    }
    auto unit = std::dynamic_pointer_cast<NolveAudioUnit>(std::move(made).value());
    if (unit->stereoBus()->setFormat(AudioFormat::standard(plan.sampleRate, 2)) ||
        !unit->setMaximumFramesToRender(plan.maximumFrames) || unit->allocateRenderResources()) {
        report.error = "render resources refused";
        return report;
    }
    WavetableBank::prepareFactoryTables();
    const std::vector<Patch>& presets = FactoryPresets::all();
    const std::int64_t totalFrames = static_cast<std::int64_t>(plan.musicalSeconds * plan.sampleRate);

    // The other thread: wavetable installs, state restores, preset selections and parameter writes.
    // After each install it waits for two more render calls, the second of which began after the
    // install and so read the new bank; the next install may then free every older one.
    std::atomic<std::int64_t> completedCalls{0};
    std::atomic<bool> hostDone{false};
    std::atomic<bool> renderDone{false};
    std::thread host([&] {
        NoiseGenerator noise;
        noise.state = 0x5EED1234u;
        const StateDictionary initState = *unit->fullState();
        for (int n = 0; n < plan.wavetableChanges; ++n) {
            Patch patch = presets[static_cast<std::size_t>(n) % presets.size()];
            patch.importedWavetable = n % 3 == 2 ? std::nullopt : std::optional<Wavetable>(detail::tableNumber(n));
            unit->apply(patch, FactoryArps::all()[static_cast<std::size_t>(n) % FactoryArps::all().size()]);
            ++report.wavetableChanges;
            if (const SynthProcessor* processor = unit->processor()) {
                report.mostRetainedBanks = std::max(report.mostRetainedBanks, processor->retainedWavetableBanks());
            }
            if (n % 7 == 0) unit->setFullState(initState);
            if (n % 5 == 0) unit->setCurrentPreset(AudioUnitPreset{static_cast<std::int64_t>(noise.state % 300), ""});
            if (n % 4 == 0) {
                const auto p = static_cast<std::uint64_t>(noise.state % Parameter::count);
                unit->setParameterValue(p, detail::sweepValue(Parameter(static_cast<Parameter::Case>(p)), noise, n));
            }
            noise.next();
            const std::int64_t seen = completedCalls.load(std::memory_order_acquire);
            while (completedCalls.load(std::memory_order_acquire) < seen + 2 &&
                   !renderDone.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        hostDone.store(true, std::memory_order_release);
    });

    // The render thread: this one.
    const RenderBlock render = unit->renderBlock();
    NoiseGenerator noise;
    std::vector<float> left(plan.maximumFrames), right(plan.maximumFrames);
    std::vector<RenderEvent> events;
    events.reserve(64);
    std::int64_t position = 0;
    std::int64_t call = 0;
    // Until the planned music is played and the other thread is through.
    while (position < totalFrames || !hostDone.load(std::memory_order_acquire)) {
        const auto frames = static_cast<std::uint32_t>(1 + (noise.state >> 8) % plan.maximumFrames);
        noise.next();
        events.clear();
        // Notes at random frames, mostly on, sometimes off or all off.
        for (int k = 0; k < 3; ++k) {
            if (noise.next() > 0.3f) continue;
            const auto frame = position + static_cast<std::int64_t>((noise.state >> 4) % frames);
            const auto key = static_cast<std::uint8_t>(24 + (noise.state >> 12) % 84);
            const float what = noise.next();
            if (what < 0.2f) {
                events.push_back(RenderEvent::midiEvent(frame, 0x80, key, 0));
            } else if (what < 0.23f) {
                events.push_back(RenderEvent::midiEvent(frame, 0xB0, 123, 0));
            } else if (what < 0.3f) {
                events.push_back(RenderEvent::midiEvent(frame, 0xE0, key, static_cast<std::uint8_t>(key / 2)));
            } else {
                events.push_back(RenderEvent::midiEvent(frame, 0x90, key, static_cast<std::uint8_t>(1 + key % 127)));
            }
        }
        // Every parameter swept in turn, and the sequencer, arpeggiator and motion lane switched.
        const Parameter swept(static_cast<Parameter::Case>(call % Parameter::count));
        events.push_back(RenderEvent::parameterEvent(position, static_cast<std::uint64_t>(swept.rawValue()),
                                                     detail::sweepValue(swept, noise, call / Parameter::count)));
        if (call % 97 == 0) {
            for (const Parameter p : {Parameter::sequencerOn, Parameter::arpOn, Parameter::motionOn}) {
                events.push_back(RenderEvent::parameterEvent(position, static_cast<std::uint64_t>(p.rawValue()),
                                                             noise.next() > 0.0f ? 1.0f : 0.0f));
            }
        }
        // Sorted by frame, as a host delivers them.
        std::stable_sort(events.begin(), events.end(), [](const RenderEvent& a, const RenderEvent& b) {
            return a.eventSampleTime < b.eventSampleTime;
        });
        const RenderEvent* head = linkRenderEvents(events);

        std::array<AudioBuffer, 2> buffers{AudioBuffer{1, frames * 4u, left.data()},
                                           AudioBuffer{1, frames * 4u, right.data()}};
        AudioBufferList list{2, buffers.data()};
        AudioUnitRenderActionFlags flags = 0;
        const AudioTimeStamp time{static_cast<double>(position), 0, audio_time_stamp_flags::sampleTimeValid};
        const long before = plan.threadAllocations != nullptr ? plan.threadAllocations() : 0;
        const AudioUnitStatus status = render(&flags, time, frames, 0, list, head);
        if (plan.threadAllocations != nullptr) report.renderAllocations += plan.threadAllocations() - before;
        if (status != audio_unit_status::noError) ++report.failedCalls;
        for (std::uint32_t k = 0; k < frames; ++k) {
            if (!(std::abs(left[k]) <= 1.0f) || !(std::abs(right[k]) <= 1.0f)) ++report.badSamples;
        }
        const bool passedTenth = position < totalFrames / 10 && position + frames >= totalFrames / 10;
        position += frames;
        ++call;
        completedCalls.store(call, std::memory_order_release);
        if (passedTenth && plan.heapInUse != nullptr) report.heapAtTenth = plan.heapInUse();
    }
    renderDone.store(true, std::memory_order_release);
    host.join();
    if (plan.heapInUse != nullptr) report.heapAtEnd = plan.heapInUse();
    report.frames = position;
    report.renderCalls = call;
    unit->deallocateRenderResources();
    return report;
}

}  // namespace nolve::soak
