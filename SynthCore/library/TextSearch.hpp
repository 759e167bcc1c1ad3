#pragma once
// Text search for the library services: occurrences found under canonical equivalence and only
// on whole user-perceived characters, so "e" is not found inside "é" however it is encoded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolve::library {

// Whether `needle` occurs in `haystack`. An empty needle is found in every text.
bool containsText(std::string_view haystack, std::string_view needle);

// The texts before and after the first occurrence of `separator` (both in canonical
// composition), or none when it does not occur.
struct SplitText {
    std::string before;
    std::string after;
};
std::optional<SplitText> splitFirst(std::string_view text, std::string_view separator);

// The parts between every occurrence of `separator`: a text without it is its only part, so an
// empty text gives one empty part.
std::vector<std::string> splitAll(std::string_view text, std::string_view separator);

}  // namespace nolve::library
