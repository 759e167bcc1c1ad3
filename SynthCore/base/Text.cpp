/*
 * Text work is done by converting UTF-8 to ICU's UTF-16 strings, processing it there and
 * converting the result back. Counting, composing, comparing, hashing and searching take a
 * shortcut for ASCII, which composition leaves unchanged. Searching and splitting wrap each text
 * in a Searchable, so their offsets and results refer to the composed form, not to the caller's
 * bytes. Character boundaries come from one break iterator per thread, which has to be given the
 * current text before each use.
 */
#include "SynthCore/base/Text.hpp"

#include <functional>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "SynthCore/base/Numeric.hpp"

namespace nolve::text {
namespace {

// The length is narrowed to int32_t, so callers must stay within INT32_MAX bytes. Ill-formed UTF-8
// becomes U+FFFD instead of failing.
icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Break iterators are costly to make; each thread keeps one.
icu::BreakIterator& characterIterator() {
    // The lambda runs once per thread, on first use. An iterator holds a position and a text, so
    // threads cannot share one; the root locale keeps boundaries independent of the user's
    // settings.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        NOLVE_CHECK(U_SUCCESS(status) && it, "ICU character break iterator unavailable");
        return it;
    }();
    return *iterator;
}

// The returned instance is a singleton owned by ICU and must not be deleted.
const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    NOLVE_CHECK(U_SUCCESS(status) && n, "ICU NFC normalizer unavailable");
    return *n;
}

// Every byte of a multi-byte UTF-8 sequence is 0x80 or above. Reading as unsigned char matters
// because a signed char would never compare that high. An empty text counts as ASCII.
bool hasOnlyAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t length = static_cast<int32_t>(s.size());
    // ICU indexes with int32_t, so a longer text is reported as invalid before the narrowed length
    // is used.
    if (s.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads and sets c negative when that sequence is
        // ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::size_t characterCount(std::string_view s) {
    if (hasOnlyAscii(s)) {
        // Only CR LF joins two ASCII scalars into one cluster.
        std::size_t count = s.size();
        // For "a\r\nb" the count starts at 4 and drops to 3.
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i - 1] == '\r' && s[i] == '\n') --count;
        }
        return count;
    }
    const icu::UnicodeString u = toUnicode(s);
    icu::BreakIterator& it = characterIterator();
    // The iterator refers to u without copying it, so u must stay alive and unchanged while the
    // iterator is in use.
    it.setText(u);
    std::size_t count = 0;
    // Each next() gives the end of one cluster. For "e", U+0301, "x" the ends are 2 and 3, so the
    // count is 2.
    for (int32_t p = it.next(); p != icu::BreakIterator::DONE; p = it.next()) ++count;
    return count;
}

std::string prefixCharacters(std::string_view s, std::size_t count) {
    const icu::UnicodeString u = toUnicode(s);
    icu::BreakIterator& it = characterIterator();
    it.setText(u);
    std::size_t seen = 0;
    int32_t end = 0;
    // A count of 0 leaves end at 0 and gives an empty text; a count beyond the text's length gives
    // all of it. The result is cut from the input as spelled, without composing it.
    for (int32_t p = it.next(); p != icu::BreakIterator::DONE && seen < count; p = it.next()) {
        end = p;
        ++seen;
    }
    return toUtf8(u.tempSubString(0, end));
}

std::string nfc(std::string_view s) {
    if (hasOnlyAscii(s)) return std::string(s);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normalised = nfcNormalizer().normalize(toUnicode(s), status);
    NOLVE_CHECK(U_SUCCESS(status), "ICU normalisation failed");
    return toUtf8(normalised);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two different ASCII texts cannot be equivalent. If only one is ASCII they still can be: the
    // Kelvin sign U+212A composes to a plain "K".
    if (hasOnlyAscii(a) && hasOnlyAscii(b)) return false;
    return nfc(a) == nfc(b);
}

// Equivalent texts must hash alike, also across the two branches. This holds because the standard
// library gives a string and a string_view of the same content the same hash.
std::size_t canonicalHash(std::string_view s) {
    if (hasOnlyAscii(s)) return std::hash<std::string_view>{}(s);
    return std::hash<std::string>{}(nfc(s));
}

// The root locale maps "I" to "i" whatever the user's language. Case mapping can change the
// length: uppercasing "ß" gives "SS".
std::string lowercased(std::string_view s) {
    icu::UnicodeString u = toUnicode(s);
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string uppercased(std::string_view s) {
    icu::UnicodeString u = toUnicode(s);
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

// A character has exactly one general category, while White_Space is a separate property. A tab is
// therefore a control and whitespace, but not a space separator.
bool isControl(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR; }
bool isFormat(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR; }
bool isSpaceSeparator(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }
bool isWhitespace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool isLetterMarkOrNumber(char32_t c) {
    const uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::u32string toScalars(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    // Only the first INT32_MAX bytes are decoded, the most that the int32_t index can cover.
    const int32_t length = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string fromScalars(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        // Surrogates and values above U+10FFFF have no UTF-8 form, and the macro below does not
        // check for them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
        uint8_t buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));  // c is a valid scalar here
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

// --- Search ---

namespace {

// Only CR LF joins two ASCII scalars into one character.
bool asciiBoundary(std::string_view s, std::size_t at) {
    // Both ends of the text are boundaries; testing them first also keeps the two index reads in
    // range.
    return at == 0 || at >= s.size() || !(s[at - 1] == '\r' && s[at] == '\n');
}

// A searchable text: the canonical composition of the input, with its character boundaries.
class Searchable {
public:
    // ASCII is tested on the composed text, since composing can turn a non-ASCII input into ASCII.
    // The UTF-16 copy is filled only when it is needed.
    explicit Searchable(std::string_view s) : nfc_(nfc(s)), ascii_(hasOnlyAscii(nfc_)) {
        if (!ascii_) unicode_ = toUnicode(nfc_);
    }

    // Start (in code units of the form searched) of the first whole-character occurrence of
    // `needle` at or after `from`, or -1.
    long find(const Searchable& needle, long from) const {
        if (ascii_ && needle.ascii_) {
            for (std::size_t at = nfc_.find(needle.nfc_, static_cast<std::size_t>(from)); at != std::string::npos;
                 at = nfc_.find(needle.nfc_, at + 1)) {
                // Searching "\n" in "a\r\nb" hits offset 2, but that lies inside CR LF, so the hit
                // is skipped and the search goes on one unit later.
                if (asciiBoundary(nfc_, at) && asciiBoundary(nfc_, at + needle.nfc_.size())) {
                    return static_cast<long>(at);
                }
            }
            return -1;
        }
        if (ascii_) return -1;  // a needle outside ASCII never occurs in an ASCII text
        const icu::UnicodeString n = needle.ascii_ ? toUnicode(needle.nfc_) : needle.unicode_;
        icu::BreakIterator& it = characterIterator();
        it.setText(unicode_);
        for (int32_t at = unicode_.indexOf(n, static_cast<int32_t>(from)); at >= 0; at = unicode_.indexOf(n, at + 1)) {
            // Both ends must be boundaries. In "x" followed by U+0301, the needle "x" matches at 0
            // but ends at 1, inside the character, so it is rejected.
            if (it.isBoundary(at) && it.isBoundary(at + n.length())) return at;
        }
        return -1;
    }

    // Counts bytes for an ASCII text and UTF-16 units otherwise, the same units that find returns
    // and slice takes.
    long length() const { return ascii_ ? static_cast<long>(nfc_.size()) : unicode_.length(); }

    std::string slice(long begin, long end) const {
        if (ascii_) return nfc_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
        return toUtf8(unicode_.tempSubStringBetween(static_cast<int32_t>(begin), static_cast<int32_t>(end)));
    }

private:
    // Must stay declared before ascii_, whose initialiser reads it.
    std::string nfc_;
    bool ascii_;
    icu::UnicodeString unicode_;
};

}  // namespace

bool containsText(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    return Searchable(haystack).find(Searchable(needle), 0) >= 0;
}

std::optional<SplitText> splitFirst(std::string_view text, std::string_view separator) {
    const Searchable t(text);
    const Searchable s(separator);
    const long at = separator.empty() ? -1 : t.find(s, 0);
    if (at < 0) return std::nullopt;
    // Adding the separator's length is valid even when only the text is non-ASCII, because an
    // ASCII separator has as many bytes as UTF-16 units.
    return SplitText{t.slice(0, at), t.slice(at + s.length(), t.length())};
}

std::vector<std::string> splitAll(std::string_view text, std::string_view separator) {
    const Searchable t(text);
    const Searchable s(separator);
    std::vector<std::string> parts;
    long begin = 0;
    if (!separator.empty()) {
        // An empty separator never enters this loop, so begin moves forward on each pass and the
        // loop ends. "a,,b" gives "a", an empty part and "b".
        for (long at = t.find(s, 0); at >= 0; at = t.find(s, begin)) {
            parts.push_back(t.slice(begin, at));
            begin = at + s.length();
        }
    }
    // The rest is added even when empty, so a text ending in the separator ends with an empty
    // part.
    parts.push_back(t.slice(begin, t.length()));
    return parts;
}

}  // namespace nolve::text
