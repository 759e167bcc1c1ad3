// The JSON forms of the model's cases, and whole-text reading of a patch.

#include <gtest/gtest.h>

#include <string>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/CaseJson.hpp"
#include "SynthCore/model/Patch.hpp"

using namespace nolve;

TEST(CaseJson, WaveformAndFilterModelAreTheirRawValues) {
    for (const Waveform w : allCases<Waveform>()) {
        // The written text is the bare number, and parsing it must lead back to the same case.
        EXPECT_EQ(json::write(toJson(w)), std::to_string(rawValue(w)));
        EXPECT_EQ(waveformFromJson(json::parse(json::write(toJson(w)))), w);
    }
    for (const FilterModel m : allCases<FilterModel>()) {
        EXPECT_EQ(json::write(toJson(m)), std::to_string(rawValue(m)));
        EXPECT_EQ(filterModelFromJson(json::parse(json::write(toJson(m)))), m);
    }
    EXPECT_EQ(filterModelFromJson(json::parse("7")), FilterModel::biteHigh);
    // Waveforms run from 0 to 4, so 5 is the first number refused. Fractions, text and arrays are
    // refused too, not converted.
    for (const char* bad : {"5", "-1", "2.5", "\"2\"", "null", "1e300", "[1]"}) {
        EXPECT_THROW(waveformFromJson(json::parse(bad)), json::JsonError) << bad;
    }
    // 9223372036854775808 is 2^63, one more than int64 can hold, and true must not pass as 1.
    for (const char* bad : {"8", "-1", "true", "9223372036854775808"}) {
        EXPECT_THROW(filterModelFromJson(json::parse(bad)), json::JsonError) << bad;
    }
}

// A patch document followed by a NUL byte and anything is not a patch document.
TEST(CaseJson, APatchTextEndsAtItsLastByte) {
    const std::string document = Patch("Init", "INIT").toJsonText();
    // The explicit lengths matter: without them each string would end at its leading NUL and be
    // empty.
    for (const std::string& tail : {std::string("\0", 1), std::string("\0garbage", 8), std::string("\0{", 2)}) {
        EXPECT_THROW(Patch::fromJsonText(document + tail), json::JsonError);
    }
    // The same document without a tail reads, so the errors above come from the tail.
    EXPECT_NO_THROW(Patch::fromJsonText(document));
}
