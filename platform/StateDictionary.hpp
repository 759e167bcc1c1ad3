#pragma once
// The full state a host stores with its project: text keys mapped to typed values (bytes, text,
// a number, a Boolean or a nested dictionary).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nolve {

class StateDictionary;

// One value. The accessors return null when the value holds another kind, so a reader checks
// the kind and reads in one step.
class StateValue {
public:
    enum class Kind { data, text, number, boolean, dictionary };
    using Data = std::vector<std::uint8_t>;

    static StateValue ofData(Data bytes);
    static StateValue ofText(std::string text);
    static StateValue ofNumber(double number);
    static StateValue ofBool(bool value);
    static StateValue ofDictionary(StateDictionary dictionary);

    Kind kind() const noexcept;
    const Data* asData() const noexcept;
    const std::string* asText() const noexcept;
    const double* asNumber() const noexcept;
    const bool* asBool() const noexcept;
    const StateDictionary* asDictionary() const noexcept;

    // Deep: nested dictionaries compare by content; numbers compare as doubles (NaN is unequal).
    friend bool operator==(const StateValue& a, const StateValue& b);

private:
    // A nested dictionary is immutable once stored, so copies of a value can share it.
    using Content = std::variant<Data, std::string, double, bool, std::shared_ptr<const StateDictionary>>;
    // Built in place: no variant is ever moved into another.
    template <std::size_t I, typename... A>
    explicit StateValue(std::in_place_index_t<I> kind, A&&... args) : content_(kind, std::forward<A>(args)...) {}
    Content content_;
};

// An ordinary value type; keys are kept sorted.
class StateDictionary {
public:
    using Map = std::map<std::string, StateValue, std::less<>>;

    // Replaces any value under the key.
    void set(std::string key, StateValue value);
    // Null when the key is absent.
    const StateValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    bool erase(std::string_view key);

    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }
    Map::const_iterator begin() const noexcept { return values_.begin(); }
    Map::const_iterator end() const noexcept { return values_.end(); }

    friend bool operator==(const StateDictionary& a, const StateDictionary& b) { return a.values_ == b.values_; }

private:
    Map values_;
};

}  // namespace nolve
