/*
 * Finds and splits text on whole characters. Each input is wrapped in a Searchable, which composes
 * it canonically and picks one of two forms: bytes when the text is pure ASCII, UTF-16 otherwise.
 * The free functions take positions from find() and hand them back to slice() on the same object,
 * since an offset has meaning only in the form of the text that was searched.
 */
#include "SynthCore/library/TextSearch.hpp"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "SynthCore/Numeric.hpp"
#include "SynthCore/Text.hpp"

namespace nolve::library {
namespace {

bool hasOnlyAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Break iterators are costly to make; each thread keeps one.
icu::BreakIterator& characterIterator() {
    // One per thread because setText() changes the iterator, so sharing it would let threads
    // disturb each other. The root locale keeps the boundaries independent of the user's language.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        NOLVE_CHECK(U_SUCCESS(status) && it, "ICU character break iterator unavailable");
        return it;
    }();
    return *iterator;
}

icu::UnicodeString toUnicode(const std::string& s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Only CR LF joins two ASCII scalars into one character.
bool asciiBoundary(std::string_view s, std::size_t at) {
    // Both ends of the text are boundaries. In "a\r\nb" position 2 is not, so a search for "\n"
    // alone finds nothing there.
    return at == 0 || at >= s.size() || !(s[at - 1] == '\r' && s[at] == '\n');
}

// A searchable text: the canonical composition of the input, with its character boundaries.
class Searchable {
public:
    // The ASCII test reads the composed text, which works because nfc_ is declared before ascii_
    // and so is built first; keep that member order.
    explicit Searchable(std::string_view s) : nfc_(text::nfc(s)), ascii_(hasOnlyAscii(nfc_)) {
        if (!ascii_) unicode_ = toUnicode(nfc_);
    }

    // Start (in code units of the form searched) of the first whole-character occurrence of
    // `needle` at or after `from`, or -1.
    long find(const Searchable& needle, long from) const {
        if (ascii_ && needle.ascii_) {
            // A candidate that cuts a character is skipped and the search resumes one unit later,
            // so overlapping candidates are still tried.
            for (std::size_t at = nfc_.find(needle.nfc_, static_cast<std::size_t>(from)); at != std::string::npos;
                 at = nfc_.find(needle.nfc_, at + 1)) {
                if (asciiBoundary(nfc_, at) && asciiBoundary(nfc_, at + needle.nfc_.size())) {
                    return static_cast<long>(at);
                }
            }
            return -1;
        }
        if (ascii_) return -1;  // a needle outside ASCII never occurs in an ASCII text
        // An ASCII needle has left its UTF-16 form empty, so it is converted here.
        const icu::UnicodeString n = needle.ascii_ ? toUnicode(needle.nfc_) : needle.unicode_;
        icu::BreakIterator& it = characterIterator();
        it.setText(unicode_);
        for (int32_t at = unicode_.indexOf(n, static_cast<int32_t>(from)); at >= 0;
             at = unicode_.indexOf(n, at + 1)) {
            // Both ends must be boundaries: a plain letter followed by a combining mark with no
            // composed form matches at its start but fails at its end.
            if (it.isBoundary(at) && it.isBoundary(at + n.length())) return at;
        }
        return -1;
    }

    long length() const { return ascii_ ? static_cast<long>(nfc_.size()) : unicode_.length(); }

    std::string slice(long begin, long end) const {
        if (ascii_) return nfc_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
        return toUtf8(unicode_.tempSubStringBetween(static_cast<int32_t>(begin), static_cast<int32_t>(end)));
    }

private:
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
    // An empty separator counts as not found.
    const long at = separator.empty() ? -1 : t.find(s, 0);
    if (at < 0) return std::nullopt;
    // Adding the separator's own length is valid although the two texts may differ in form: an
    // ASCII separator has as many bytes as UTF-16 units, and one outside ASCII is never found in
    // an ASCII text.
    return SplitText{t.slice(0, at), t.slice(at + s.length(), t.length())};
}

std::vector<std::string> splitAll(std::string_view text, std::string_view separator) {
    const Searchable t(text);
    const Searchable s(separator);
    std::vector<std::string> parts;
    long begin = 0;
    // An empty separator would be found at `begin` again and again without moving on, so the whole
    // text becomes the single part.
    if (!separator.empty()) {
        // The search resumes behind each separator, so "a--b" split at "-" gives "a", an empty
        // part and "b".
        for (long at = t.find(s, 0); at >= 0; at = t.find(s, begin)) {
            parts.push_back(t.slice(begin, at));
            begin = at + s.length();
        }
    }
    parts.push_back(t.slice(begin, t.length()));
    return parts;
}

}  // namespace nolve::library
