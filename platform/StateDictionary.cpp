/*
 * Builds, tells apart, reads and compares the typed values of a host's state, and keeps them in a
 * map by text key. A value's kind is the index of the alternative its variant holds, so the
 * factories, kind(), the accessors and the comparison must agree on the numbers 0 to 4. Reordering
 * the variant's alternatives means changing them all together.
 */
#include "platform/StateDictionary.hpp"

#include <utility>

namespace nolve {

StateValue StateValue::ofData(Data bytes) { return StateValue(std::in_place_index<0>, std::move(bytes)); }
StateValue StateValue::ofText(std::string text) { return StateValue(std::in_place_index<1>, std::move(text)); }
StateValue StateValue::ofNumber(double number) { return StateValue(std::in_place_index<2>, number); }
StateValue StateValue::ofBool(bool value) { return StateValue(std::in_place_index<3>, value); }
// The dictionary moves to the heap behind a pointer to const. A value cannot hold a dictionary
// directly, because the dictionary's map itself holds values.
StateValue StateValue::ofDictionary(StateDictionary dictionary) {
    return StateValue(std::in_place_index<4>, std::make_shared<const StateDictionary>(std::move(dictionary)));
}

StateValue::Kind StateValue::kind() const noexcept {
    switch (content_.index()) {
    case 0: return Kind::data;
    case 1: return Kind::text;
    case 2: return Kind::number;
    case 3: return Kind::boolean;
    default: return Kind::dictionary;
    }
}

const StateValue::Data* StateValue::asData() const noexcept { return std::get_if<0>(&content_); }
const std::string* StateValue::asText() const noexcept { return std::get_if<1>(&content_); }
const double* StateValue::asNumber() const noexcept { return std::get_if<2>(&content_); }
const bool* StateValue::asBool() const noexcept { return std::get_if<3>(&content_); }
const StateDictionary* StateValue::asDictionary() const noexcept {
    const auto* nested = std::get_if<4>(&content_);
    return nested != nullptr ? nested->get() : nullptr;
}

bool operator==(const StateValue& a, const StateValue& b) {
    if (a.content_.index() != b.content_.index()) return false;
    // The variant's own comparison would compare the shared pointers by address, so two equal
    // dictionaries built separately would differ. The index check above guarantees that b holds a
    // dictionary too.
    if (const StateDictionary* nested = a.asDictionary()) return *nested == *b.asDictionary();
    return a.content_ == b.content_;
}

void StateDictionary::set(std::string key, StateValue value) {
    // operator[] would need a default-constructed value, which StateValue does not offer.
    values_.insert_or_assign(std::move(key), std::move(value));
}

// The map's transparent comparison looks up the view without building a string. The returned
// pointer is valid until that key is erased or the dictionary is destroyed.
const StateValue* StateDictionary::find(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

bool StateDictionary::erase(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return false;
    values_.erase(found);
    return true;
}

}  // namespace nolve
