#pragma once
// One JSON reader under fuzzing: a document either fails with the reader's or the validation's
// error, or it validates, writes and reads back as the same record.

#include <string>
#include <string_view>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "fuzz/FuzzCheck.hpp"

namespace nolve::fuzz {

template <typename Record>
void readValidateAndRoundTrip(std::string_view text) {
    Record record;
    try {
        record = Record::fromJsonText(text).validated();
    } catch (const json::JsonError&) {
        return;
    } catch (const PatchError&) {
        return;
    }
    // A validated record is finite and within its limits, so it always writes.
    std::string written;
    try {
        written = record.toJsonText();
    } catch (const json::JsonError&) {
        check(false, "a validated record did not write");
    }
    Record back;
    try {
        back = Record::fromJsonText(written).validated();
    } catch (const std::exception&) {
        check(false, "a written record did not read back");
    }
    check(back == record, "a record changed on its way through JSON");
}

}  // namespace nolve::fuzz
