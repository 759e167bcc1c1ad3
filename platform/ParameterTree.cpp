/*
 * Stores a fixed list of parameters and routes each reported write to the unit's own observer
 * first, then to the host-side observers. One mutex guards the callback pointers, while the
 * parameter list and address index are filled at construction and read without it. Callbacks sit
 * behind shared pointers to const, so a caller copies the pointer under the lock and runs the
 * callable after releasing it.
 */
#include "platform/ParameterTree.hpp"

#include <atomic>
#include <utility>

#include "platform/PlatformCheck.hpp"

namespace nolve {
namespace {

// Tokens are unique across all trees, so a token of one tree never suppresses an observer of
// another.
std::atomic<std::uint64_t> nextObserverId{1};

}  // namespace

std::shared_ptr<ParameterTree> ParameterTree::create(std::vector<std::shared_ptr<AudioParameter>> children) {
    for (const std::shared_ptr<AudioParameter>& child : children) {
        NOLVE_PLATFORM_CHECK(child != nullptr, "a parameter tree was given a null parameter");
    }
    std::shared_ptr<ParameterTree> tree(new ParameterTree(std::move(children)));
    // Joining waits until here because joinTree takes the tree's shared_ptr, which does not exist
    // while the constructor runs.
    for (const std::shared_ptr<AudioParameter>& parameter : tree->parameters_) parameter->joinTree(tree);
    return tree;
}

ParameterTree::ParameterTree(std::vector<std::shared_ptr<AudioParameter>> children)
    : parameters_(std::move(children)), observers_(std::make_shared<const ObserverList>()) {
    // try_emplace keeps the existing entry, so the first of two equal addresses wins: addresses 5,
    // 7, 5 give 5 -> 0 and 7 -> 1.
    for (std::size_t i = 0; i < parameters_.size(); ++i) byAddress_.try_emplace(parameters_[i]->address(), i);
}

std::shared_ptr<AudioParameter> ParameterTree::parameterWithAddress(ParameterAddress address) const {
    const auto found = byAddress_.find(address);
    return found == byAddress_.end() ? nullptr : parameters_[found->second];
}

std::shared_ptr<AudioParameter> ParameterTree::parameterWithIdentifier(std::string_view identifier) const {
    for (const std::shared_ptr<AudioParameter>& parameter : parameters_) {
        if (parameter->identifier() == identifier) return parameter;
    }
    return nullptr;
}

void ParameterTree::setImplementorValueProvider(ValueProvider provider) {
    // An empty function becomes a null pointer, so readers need to test only the pointer to learn
    // that no provider is installed.
    auto shared = provider ? std::make_shared<const ValueProvider>(std::move(provider)) : nullptr;
    std::lock_guard lock(mutex_);
    provider_ = std::move(shared);
}

void ParameterTree::setImplementorValueObserver(ValueObserver observer) {
    auto shared = observer ? std::make_shared<const ValueObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(mutex_);
    valueObserver_ = std::move(shared);
}

ParameterObserverToken ParameterTree::addParameterObserver(Observer observer) {
    // Relaxed order is enough, since the counter only has to give distinct numbers and publishes
    // no other data.
    const ParameterObserverToken token{nextObserverId.fetch_add(1, std::memory_order_relaxed)};
    auto shared = std::make_shared<const Observer>(std::move(observer));
    std::lock_guard lock(mutex_);
    // The list is copied and swapped, never edited in place, because a delivery may be iterating
    // the old one without the lock.
    auto list = std::make_shared<ObserverList>(*observers_);
    list->push_back(ObserverEntry{token, std::move(shared)});
    observers_ = std::move(list);
    return token;
}

void ParameterTree::removeParameterObserver(ParameterObserverToken token) {
    if (!token) return;
    std::lock_guard lock(mutex_);
    auto list = std::make_shared<ObserverList>();
    list->reserve(observers_->size());
    for (const ObserverEntry& entry : *observers_) {
        if (entry.token != token) list->push_back(entry);
    }
    observers_ = std::move(list);
}

// The returned pointer shares ownership, so a provider replaced in the meantime stays alive until
// its caller is done with it.
std::shared_ptr<const ParameterTree::ValueProvider> ParameterTree::valueProvider() const {
    std::lock_guard lock(mutex_);
    return provider_;
}

void ParameterTree::valueWasSet(const AudioParameter& parameter, float value, ParameterObserverToken originator,
                                std::uint64_t hostTime, ParameterEventType eventType) const {
    std::shared_ptr<const ValueObserver> implementor;
    std::shared_ptr<const ObserverList> observers;
    {
        // Both pointers are taken under one lock, so the write is delivered to callbacks that were
        // installed at the same moment.
        std::lock_guard lock(mutex_);
        implementor = valueObserver_;
        observers = observers_;
    }
    if (implementor && *implementor) (*implementor)(parameter, value);
    const ParameterChange change{parameter.address(), value, hostTime, eventType};
    for (const ObserverEntry& entry : *observers) {
        // Spares the writer an echo of its own change: with tokens 1, 2 and 3 and originator 2,
        // only 1 and 3 are called. An empty originator skips nobody.
        if (originator && entry.token == originator) continue;
        if (*entry.observer) (*entry.observer)(change);
    }
}

}  // namespace nolve
