#pragma once
// One automatable parameter: its attributes and a value that the owning tree's implementor
// provides and observes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nolve {

class ParameterTree;

using ParameterAddress = std::uint64_t;

// The unit of a parameter's value, as a unit code.
enum class ParameterUnit : std::uint32_t {
    generic = 0,
};

namespace parameter_flags {
inline constexpr std::uint32_t readable = 1u << 30;
inline constexpr std::uint32_t writable = 1u << 31;
}  // namespace parameter_flags

// What a value write means to a host recording automation.
enum class ParameterEventType : std::uint32_t {
    value = 0,
    touch = 1,    // a gesture begins
    release = 2,  // a gesture ends
};

// Identifies a host-side observer of a tree. The empty token (id 0) is "no originator".
struct ParameterObserverToken {
    std::uint64_t id = 0;

    explicit operator bool() const noexcept { return id != 0; }
    friend bool operator==(const ParameterObserverToken&, const ParameterObserverToken&) = default;
};

inline constexpr ParameterObserverToken noOriginator{};

// What host-side observers are told of each write.
struct ParameterChange {
    ParameterAddress address = 0;
    float value = 0.0f;
    std::uint64_t hostTime = 0;  // 0 when the writer gave none
    ParameterEventType eventType = ParameterEventType::value;
};

struct ParameterAttributes {
    std::string identifier{};
    std::string displayName{};
    ParameterAddress address = 0;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    ParameterUnit unit = ParameterUnit::generic;
    std::optional<std::string> unitName{};
    std::uint32_t flags = parameter_flags::readable | parameter_flags::writable;
    std::vector<std::string> valueStrings{};
    std::vector<ParameterAddress> dependentParameters{};
};

// Parameters are reference objects, shared by their tree and by whoever holds them (a host, the
// editor); a parameter holds its tree weakly. Values are neither clamped nor checked: a
// non-finite or out-of-range write reaches the implementor as given.
//
// Reading the value asks the tree's value provider; without a live tree or provider it is the
// value last written. Every setValue form stores the value, then tells the tree's value observer
// (the unit), then every host-side observer except the originator; all of it synchronously on
// the caller's thread.
//
// Thread-safety: non-real-time; any thread may read or write values concurrently. The attributes
// never change after creation.
class AudioParameter {
public:
    static std::shared_ptr<AudioParameter> create(ParameterAttributes attributes);

    AudioParameter(const AudioParameter&) = delete;
    AudioParameter& operator=(const AudioParameter&) = delete;

    const ParameterAttributes& attributes() const noexcept { return attributes_; }
    const std::string& identifier() const noexcept { return attributes_.identifier; }
    const std::string& displayName() const noexcept { return attributes_.displayName; }
    ParameterAddress address() const noexcept { return attributes_.address; }
    float minValue() const noexcept { return attributes_.minValue; }
    float maxValue() const noexcept { return attributes_.maxValue; }
    ParameterUnit unit() const noexcept { return attributes_.unit; }
    std::uint32_t flags() const noexcept { return attributes_.flags; }

    float value() const;

    void setValue(float value);
    void setValue(float value, ParameterObserverToken originator, std::uint64_t hostTime = 0,
                  ParameterEventType eventType = ParameterEventType::value);

    // Null when the parameter is in no tree, or its tree is gone.
    std::shared_ptr<ParameterTree> tree() const;

private:
    friend class ParameterTree;
    explicit AudioParameter(ParameterAttributes attributes);
    void joinTree(std::weak_ptr<ParameterTree> tree);

    const ParameterAttributes attributes_;
    std::atomic<float> value_{0.0f};
    mutable std::mutex treeMutex_;
    std::weak_ptr<ParameterTree> tree_;
};

}  // namespace nolve
