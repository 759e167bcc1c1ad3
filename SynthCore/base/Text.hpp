#pragma once
// Unicode text rules shared by every record: user-perceived characters, canonical
// equivalence, root-locale casing and character classes. Texts are UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolve::text {

bool isValidUtf8(std::string_view s);

// Number of extended grapheme clusters (user-perceived characters).
std::size_t characterCount(std::string_view s);

// The first `count` user-perceived characters of s.
std::string prefixCharacters(std::string_view s, std::size_t count);

// Canonical composition (NFC).
std::string nfc(std::string_view s);

// Equality and hashing under canonical equivalence.
bool canonicallyEqual(std::string_view a, std::string_view b);
std::size_t canonicalHash(std::string_view s);

// Root-locale case mapping.
std::string lowercased(std::string_view s);
std::string uppercased(std::string_view s);

// General-category tests on one scalar value.
bool isControl(char32_t c);             // Cc
bool isFormat(char32_t c);              // Cf
bool isSpaceSeparator(char32_t c);      // Zs
bool isWhitespace(char32_t c);          // the White_Space property
bool isLetterMarkOrNumber(char32_t c);  // L*, M*, N*

// Decodes UTF-8 into scalar values (ill-formed sequences become U+FFFD) and back.
std::u32string toScalars(std::string_view s);
std::string fromScalars(std::u32string_view s);

// Search under canonical equivalence and only on whole user-perceived characters, so "e" is not
// found inside "é" however it is encoded.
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

// Hasher and equality for unordered containers keyed by text under canonical equivalence.
struct CanonicalHash {
    std::size_t operator()(std::string_view s) const { return canonicalHash(s); }
};
struct CanonicalEqual {
    bool operator()(std::string_view a, std::string_view b) const { return canonicallyEqual(a, b); }
};

}  // namespace nolve::text
