// The sequencer-step and arpeggio-step JSON readers: a step that reads and writes reads back equal.

#include <string>

#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/SequenceStep.hpp"
#include "fuzz/FuzzCheck.hpp"

namespace {

template <typename Step>
void roundTrip(const nolve::json::Value& document) {
    using nolve::json::JsonError;
    Step step;
    try {
        step = Step::fromJson(document);
    } catch (const JsonError&) {
        return;
    }
    std::string written;
    try {
        written = nolve::json::write(step.toJson());
    } catch (const JsonError&) {
        return;  // a number beyond the float range reads as an infinity, which no writer accepts
    }
    nolve::fuzz::check(Step::fromJson(nolve::json::parse(written)) == step, "a step changed on its way through JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nolve::json::Value document;
    try {
        document = nolve::json::parse(nolve::fuzz::textOf(data, size));
    } catch (const nolve::json::JsonError&) {
        return 0;
    }
    roundTrip<nolve::SequenceStep>(document);
    roundTrip<nolve::ArpStep>(document);
    return 0;
}
