/*
 * Pins down the base helpers for Unicode text, JSON, numeric conversion and UUIDs, mostly at the
 * edges where a plain implementation goes wrong. The JSON tests go both ways: values are written
 * and parsed back, and raw texts are parsed and then read through typed readers that throw
 * JsonError on a mismatch. Parsing and reading fail separately, so a document may parse while one
 * of its numbers is refused as an integer. The tests share no mutable state and can run in any
 * order.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/base/Uuid.hpp"

using namespace nolve;

namespace {
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // one cluster, 7 scalars
}  // namespace

TEST(Text, CharacterCountsAreGraphemeClusters) {
    EXPECT_EQ(text::characterCount(""), 0u);
    EXPECT_EQ(text::characterCount("abc"), 3u);
    // CR followed by LF is a single cluster, so these four bytes count as a, the line break and b.
    EXPECT_EQ(text::characterCount("a\r\nb"), 3u);
    EXPECT_EQ(text::characterCount(family), 1u);
    EXPECT_EQ(text::characterCount("e\u0301"), 1u);  // e + combining acute
    // No joiner stands between one family and the next, so each boundary splits: 560 scalars make
    // 80 clusters.
    EXPECT_EQ(text::characterCount(repeat(family, 80)), 80u);
    EXPECT_EQ(text::characterCount("\U0001F1E9\U0001F1EA"), 1u);  // a flag: two regional indicators
}

TEST(Text, PrefixKeepsWholeClusters) {
    // The cut falls after 14 scalars, not after two; counting scalars would leave half a family.
    EXPECT_EQ(text::prefixCharacters(repeat(family, 3) + "x", 2), repeat(family, 2));
    // A limit beyond the end returns the whole text.
    EXPECT_EQ(text::prefixCharacters("abc", 10), "abc");
    EXPECT_EQ(text::prefixCharacters("abc", 0), "");
}

TEST(Text, CanonicalEquivalence) {
    const std::string composed = "caf\u00E9";
    const std::string decomposed = "cafe\u0301";
    // The bytes differ: the single é takes two bytes in UTF-8, while e plus the combining accent
    // takes three, so the strings are 5 and 6 bytes long.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(text::canonicallyEqual(composed, decomposed));
    // Texts that compare equal must hash alike, or a hash table keyed by canonical equality would
    // miss one spelling.
    EXPECT_EQ(text::canonicalHash(composed), text::canonicalHash(decomposed));
    EXPECT_FALSE(text::canonicallyEqual("cafe", composed));
    EXPECT_EQ(text::nfc(decomposed), composed);
}

TEST(Text, RootLocaleCasingAndClasses) {
    EXPECT_EQ(text::lowercased("SIGNAL ARCHIVE \u00B7 ACID"), "signal archive \u00B7 acid");
    EXPECT_EQ(text::uppercased("Berlin Dawn"), "BERLIN DAWN");
    EXPECT_EQ(text::lowercased("I"), "i");  // root locale: no dotless i
    // Upper-casing can lengthen a text: six letters become seven here, so the result cannot be
    // written over the input letter by letter.
    EXPECT_EQ(text::uppercased("stra\u00DFe"), "STRASSE");
    EXPECT_TRUE(text::isControl(U'\n'));
    EXPECT_FALSE(text::isControl(U'a'));
    EXPECT_TRUE(text::isFormat(U'\u200D'));
    EXPECT_TRUE(text::isSpaceSeparator(U'\u00A0'));
    // A tab is a control character in Unicode, not a space separator, unlike the no-break space
    // above.
    EXPECT_FALSE(text::isSpaceSeparator(U'\t'));
    EXPECT_TRUE(text::isLetterMarkOrNumber(U'\u0301'));
    EXPECT_TRUE(text::isLetterMarkOrNumber(U'7'));
    EXPECT_FALSE(text::isLetterMarkOrNumber(U'-'));
}

TEST(Text, Utf8Validation) {
    EXPECT_TRUE(text::isValidUtf8("plain \u00B7 text"));
    // C3 opens a two-byte sequence, and its second byte is absent.
    EXPECT_FALSE(text::isValidUtf8("\xC3"));
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    // FF never occurs in UTF-8. The conversion puts the replacement character in its place rather
    // than failing, so callers that must refuse bad bytes have to validate first.
    EXPECT_EQ(text::toScalars("a\xFF").back(), U'\uFFFD');
    EXPECT_EQ(text::fromScalars(U"a\u00B7"), "a\u00B7");
}

TEST(Json, WritesShortestFloat32AndFieldOrder) {
    json::Value v = json::Value::object();
    v["zeta"] = json::number(0.65f);
    v["alpha"] = json::number(0.1f);
    v["n"] = 3;
    v["big"] = json::number(3.4028235e38f);
    v["tiny"] = json::number(1e-45f);
    v["text"] = "a\"\u00B7";
    // Members come out in insertion order, and each float in the fewest digits that identify it as
    // a float. Widened to a double first, 0.1f would print as 0.10000000149011612.
    EXPECT_EQ(json::write(v),
              "{\"zeta\":0.65,\"alpha\":0.1,\"n\":3,\"big\":3.4028235e+38,\"tiny\":1e-45,\"text\":\"a\\\"\u00B7\"}");
    EXPECT_EQ(json::write(v, {.sortKeys = true}).substr(0, 12), "{\"alpha\":0.1");
    // A float printed this way reads back as the same float.
    const json::Value back = json::parse(json::write(v));
    EXPECT_EQ(json::readFloat(back["zeta"], "zeta"), 0.65f);
    EXPECT_EQ(json::readFloat(back["tiny"], "tiny"), 1e-45f);
}

TEST(Json, WriterRefusesNonFinite) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        // JSON has no spelling for these values. Building the value must succeed, since it happens
        // outside the expectation; the refusal comes from write.
        json::Value v = json::Value::array({json::number(1.0f), json::number(bad)});
        EXPECT_THROW(json::write(v), json::JsonError);
    }
}

TEST(Json, ReadersCheckShape) {
    const json::Value v =
        json::parse(R"({"i":3,"f":3.0,"frac":2.5,"huge":1e300,"big":9223372036854775808,"neg":-9223372036854775808,)"
                    R"("s":"x","b":true,"n":null,"a":[1]})");
    EXPECT_EQ(json::readInt(v["i"], "i"), 3);
    // A fraction of zero still counts as an integer, while 2.5 is refused rather than truncated.
    EXPECT_EQ(json::readInt(v["f"], "f"), 3);
    EXPECT_THROW(json::readInt(v["frac"], "frac"), json::JsonError);
    EXPECT_THROW(json::readInt(v["huge"], "huge"), json::JsonError);
    // This literal is 2^63, one more than the largest int64; its negative, read next, is exactly
    // the smallest.
    EXPECT_THROW(json::readInt(v["big"], "big"), json::JsonError);
    EXPECT_EQ(json::readInt(v["neg"], "neg"), std::numeric_limits<int64_t>::min());
    EXPECT_THROW(json::readInt(v["s"], "s"), json::JsonError);
    // Unlike the integer reader, the float reader does not throw on overflow: 1e300 becomes
    // infinity, so a caller that needs a finite value must check for it.
    EXPECT_EQ(json::readFloat(v["huge"], "huge"), std::numeric_limits<float>::infinity());
    EXPECT_THROW(json::readFloat(v["b"], "b"), json::JsonError);
    EXPECT_THROW(json::readString(v["i"], "i"), json::JsonError);
    EXPECT_THROW(json::readBool(v["n"], "n"), json::JsonError);
    EXPECT_THROW(json::readArray(v["s"], "s"), json::JsonError);
    EXPECT_THROW(json::require(v, "missing"), json::JsonError);
    EXPECT_THROW(json::require(v, "n"), json::JsonError);  // a required key may not be null
    // optional treats an explicit null like an absent key and returns a null pointer for both.
    EXPECT_EQ(json::optional(v, "n"), nullptr);
    EXPECT_EQ(json::optional(v, "missing"), nullptr);
    EXPECT_NE(json::optional(v, "a"), nullptr);
    EXPECT_THROW(json::require(v["a"], "x"), json::JsonError);  // not an object
}

TEST(Json, ParserRefusesHostileText) {
    const std::string cases[] = {
        "",
        "{",
        "{\"a\":}",
        "[1,]",
        "NaN",
        "{\"a\":Infinity}",
        "\"\xC3\"",
        "{\"a\":1} trailing",
        repeat("[", 100000) + repeat("]", 100000),
    };
    // The label is cut to 20 bytes because the nested case is 200000 bytes long.
    for (const auto& c : cases) EXPECT_THROW(json::parse(c), json::JsonError) << c.substr(0, 20);
    // Nesting is bounded: 60 levels must parse and 100000 must be refused, so the limit lies
    // somewhere between them.
    EXPECT_NO_THROW(json::parse(repeat("[", 60) + repeat("]", 60)));
}

// A complete text is every byte up to its end: the lexer would stop at a NUL byte, so a valid
// document followed by a NUL and anything was accepted.
TEST(Json, ANulByteEndsNothing) {
    const std::string document = "{\"name\":\"Init\",\"values\":[0.5,1]}";
    // The lengths are explicit because a string built from a bare literal would stop at the NUL
    // and leave the tail empty.
    for (const std::string& tail : {std::string("\0", 1), std::string("\0garbage", 8), std::string("\0{", 2)}) {
        EXPECT_THROW(json::parse(document + tail), json::JsonError);
    }
    // A raw NUL inside a string literal is refused as well; the 11 bytes run through the closing
    // brace.
    EXPECT_THROW(json::parse(std::string("{\"a\":\"x\0y\"}", 11)), json::JsonError);
    EXPECT_NO_THROW(json::parse(document));
}

// A float is the float nearest the decimal text, not the float nearest the double nearest it.
TEST(Json, FloatsAreRoundedOnceFromTheirText) {
    const float above = std::nextafter(1.0f, 2.0f);
    // The digits are chosen so that rounding twice gives a different answer. The first text lies
    // just above 1 + 2^-24, the midpoint of two floats. Its nearest double is that midpoint, which
    // then rounds to the even neighbour, 1, instead of the float above. Likewise 16777217 is
    // midway between 16777216 and 16777218, and the tiny fraction must tip it upward.
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"1.000000059604644775390625001", above},  // just above the midpoint of 1 and the next float
        {"1.000000059604644775390625", 1.0f},      // the midpoint itself rounds to even
        {"1.000000059604644775390624999", 1.0f},   // just below it
        {"-1.000000059604644775390625001", -above},
        {"16777217.000000000000000001", 16777218.0f},
        {"0.1", 0.1f},
        {"3.4028235677973366e38", std::numeric_limits<float>::max()},  // below the overflow midpoint
        {"340282356779733661637539395458142568448", std::numeric_limits<float>::infinity()},  // on it
        {"3.4028235677973365e38", std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        const json::Value v = json::parse(std::string("[") + c.text + "]");
        EXPECT_EQ(json::readFloat(v[0], "x"), c.expected) << c.text;
    }
    // Nudging the double never makes an inexact text read as an integer.
    EXPECT_THROW(json::readInt(json::parse("[16777217.000000000000000001]")[0], "x"), json::JsonError);
    EXPECT_EQ(json::readInt(json::parse("[16777217.0]")[0], "x"), 16777217);
}

TEST(Json, IntegerLiteralsBeyondSixtyFourBitsAreRefusedOnBothSides) {
    const json::Value v = json::parse(
        "[-9223372036854775809, -9223372036854775808, 9223372036854775807, 9223372036854775808, "
        "-99999999999999999999, 18446744073709551616]");
    // One below -2^63 must be refused, not rounded to the limit; the next two literals are the
    // limits themselves.
    EXPECT_THROW(json::readInt(v[0], "x"), json::JsonError);
    EXPECT_EQ(json::readInt(v[1], "x"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json::readInt(v[2], "x"), std::numeric_limits<int64_t>::max());
    EXPECT_THROW(json::readInt(v[3], "x"), json::JsonError);
    EXPECT_THROW(json::readInt(v[4], "x"), json::JsonError);
    EXPECT_THROW(json::readInt(v[5], "x"), json::JsonError);
    // As floats they are still numbers.
    EXPECT_EQ(json::readFloat(v[0], "x"), -9223372036854775808.0f);
    EXPECT_EQ(json::readFloat(v[5], "x"), 18446744073709551616.0f);
}

TEST(Numeric, CheckedConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Casting NaN or an out-of-range float to an integer is undefined in C++, so the helper
    // defines the results: zero for NaN, the nearest limit for the rest.
    EXPECT_EQ(truncToInt<int32_t>(nan), 0);
    EXPECT_EQ(truncToInt<int32_t>(inf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncToInt<int32_t>(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncToInt<int32_t>(-6.5f), -6);
    EXPECT_EQ(truncToInt<int64_t>(1e30f), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(truncToInt<uint32_t>(-0.5f), 0u);
    EXPECT_EQ(truncToInt<uint32_t>(-3.0f), 0u);
    // NaN compares false with everything and would slip through an ordinary clamp. clampLow turns
    // it into the lower bound, clampOr into its fourth argument.
    EXPECT_EQ(clampLow(nan, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clampOr(nan, 0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_EQ(roundHalfAwayParam(-0.5f), -1.0f);
    // This is the largest float below one half. Adding 0.5 in float arithmetic rounds up to 1, so
    // flooring that sum would give the wrong answer.
    EXPECT_EQ(roundHalfAwayParam(0.49999997f), 0.0f);
    // Signed overflow is undefined, so the sum must stop at the limit without being computed past
    // it.
    EXPECT_EQ(saturatingAdd<int64_t>(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(saturatingAdd<int64_t>(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(toFloat(1e300), inf);
    EXPECT_EQ(toFloat(-1e300), -inf);
    EXPECT_EQ(toFloat(0.1), 0.1f);
}

TEST(Uuid, TextForm) {
    const Uuid a = Uuid::random();
    const std::string t = a.text();
    // That is 32 hexadecimal digits and four hyphens.
    ASSERT_EQ(t.size(), 36u);
    for (char c : t)
        EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << t;
    EXPECT_EQ(Uuid::parse(t), a);
    std::string lower = t;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // text() writes upper case, but parse takes either case and yields the same identifier.
    EXPECT_EQ(Uuid::parse(lower), a);
    EXPECT_FALSE(Uuid::parse("not-a-uuid"));
    // The length stays 36 and only the last digit is invalid, so a check of length alone would not
    // catch it.
    EXPECT_FALSE(Uuid::parse(t.substr(0, 35) + "G"));
    EXPECT_NE(Uuid::random(), a);
}
