/*
 * Routes reads and writes between a parameter's own atomic and the tree it belongs to. The tree is
 * held weakly and locked afresh for each access, so a parameter can outlive it. The mutex is
 * released before any provider or observer runs, so those callbacks may call tree() themselves.
 */
#include "platform/AudioParameter.hpp"

#include <utility>

#include "platform/ParameterTree.hpp"

namespace nolve {

static_assert(std::atomic<float>::is_always_lock_free);

std::shared_ptr<AudioParameter> AudioParameter::create(ParameterAttributes attributes) {
    return std::shared_ptr<AudioParameter>(new AudioParameter(std::move(attributes)));
}

AudioParameter::AudioParameter(ParameterAttributes attributes) : attributes_(std::move(attributes)) {}

// A provider must not call value() on the parameter it is given, as that would recurse without
// end.
float AudioParameter::value() const {
    if (const std::shared_ptr<ParameterTree> owner = tree()) {
        if (const auto provider = owner->valueProvider()) return (*provider)(*this);
    }
    return value_.load(std::memory_order_relaxed);
}

void AudioParameter::setValue(float value) { setValue(value, noOriginator, 0, ParameterEventType::value); }

void AudioParameter::setValue(float value, ParameterObserverToken originator, std::uint64_t hostTime,
                              ParameterEventType eventType) {
    value_.store(value, std::memory_order_relaxed);
    if (const std::shared_ptr<ParameterTree> owner = tree()) {
        owner->valueWasSet(*this, value, originator, hostTime, eventType);
    }
}

std::shared_ptr<ParameterTree> AudioParameter::tree() const {
    std::lock_guard lock(treeMutex_);
    return tree_.lock();
}

void AudioParameter::joinTree(std::weak_ptr<ParameterTree> tree) {
    std::lock_guard lock(treeMutex_);
    tree_ = std::move(tree);
}

}  // namespace nolve
