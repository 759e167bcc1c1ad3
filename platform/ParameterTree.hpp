#pragma once
// A flat tree of parameters, the unit's value provider and observer behind them, and the
// host-side observers of every write.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/AudioParameter.hpp"

namespace nolve {

// The tree holds its parameters strongly; the unit holds the tree. Callbacks that refer back to
// the unit must capture it weakly (std::weak_ptr), or the unit would never be released.
//
// Thread-safety: non-real-time. Any thread may read and write parameters, install callbacks and
// add or remove observers concurrently. Callbacks run on the writer's or reader's thread, with no
// lock of the tree held, so they may read and write parameters and add or remove observers
// themselves. An observer removed while a write is being delivered may still receive that one
// write; it receives none that starts after its removal returned.
class ParameterTree : public std::enable_shared_from_this<ParameterTree> {
public:
    // Asked for a parameter's value whenever one is read.
    using ValueProvider = std::function<float(const AudioParameter&)>;
    // Told of every write, with the value written.
    using ValueObserver = std::function<void(const AudioParameter&, float)>;
    // A host-side observer of every write to any parameter of the tree.
    using Observer = std::function<void(const ParameterChange&)>;

    // The children become this tree's parameters, in order (a parameter put into a second tree
    // belongs to the last one). Null children are a programming error.
    static std::shared_ptr<ParameterTree> create(std::vector<std::shared_ptr<AudioParameter>> children);

    ParameterTree(const ParameterTree&) = delete;
    ParameterTree& operator=(const ParameterTree&) = delete;

    const std::vector<std::shared_ptr<AudioParameter>>& allParameters() const noexcept { return parameters_; }
    // The first parameter with that address or identifier; null when there is none.
    std::shared_ptr<AudioParameter> parameterWithAddress(ParameterAddress address) const;
    std::shared_ptr<AudioParameter> parameterWithIdentifier(std::string_view identifier) const;

    // An empty function removes the callback.
    void setImplementorValueProvider(ValueProvider provider);
    void setImplementorValueObserver(ValueObserver observer);

    ParameterObserverToken addParameterObserver(Observer observer);
    // Unknown or empty tokens are ignored.
    void removeParameterObserver(ParameterObserverToken token);

private:
    friend class AudioParameter;
    struct ObserverEntry {
        ParameterObserverToken token;
        std::shared_ptr<const Observer> observer;
    };
    using ObserverList = std::vector<ObserverEntry>;

    explicit ParameterTree(std::vector<std::shared_ptr<AudioParameter>> children);

    // Empty when no provider is installed.
    std::shared_ptr<const ValueProvider> valueProvider() const;
    void valueWasSet(const AudioParameter& parameter, float value, ParameterObserverToken originator,
                     std::uint64_t hostTime, ParameterEventType eventType) const;

    const std::vector<std::shared_ptr<AudioParameter>> parameters_;
    std::unordered_map<ParameterAddress, std::size_t> byAddress_;

    mutable std::mutex mutex_;
    std::shared_ptr<const ValueProvider> provider_;
    std::shared_ptr<const ValueObserver> valueObserver_;
    // Replaced whole on every change, so a delivery iterates a snapshot without the lock.
    std::shared_ptr<const ObserverList> observers_;
};

}  // namespace nolve
