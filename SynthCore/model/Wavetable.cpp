/*
 * Checks, serialises and compares wavetables. Reading accepts any number of frames of any length,
 * so isValid() has to pass before code indexes a table as 8 by 1024.
 */
#include "SynthCore/model/Wavetable.hpp"

#include <cmath>

#include "SynthCore/base/Text.hpp"

namespace nolve {

bool Wavetable::isValid() const {
    if (text::characterCount(name) > 80) return false;
    if (frames.size() != static_cast<std::size_t>(frameCount)) return false;
    for (const auto& frame : frames) {
        if (frame.size() != static_cast<std::size_t>(cycleSize)) return false;
        for (float s : frame) {
            // NaN needs the finite test, since its comparison with 2 is false and would let it
            // through; exactly 2 or -2 passes.
            if (!std::isfinite(s) || std::fabs(s) > 2.0f) return false;
        }
    }
    return true;
}

json::Value Wavetable::toJson() const {
    json::Value out = json::Value::object();
    out["name"] = name;
    json::Value framesJson = json::Value::array();
    for (const auto& frame : frames) {
        json::Value samples = json::Value::array();
        for (float s : frame) samples.push_back(json::number(s));
        framesJson.push_back(std::move(samples));
    }
    out["frames"] = std::move(framesJson);
    out["id"] = id.text();
    return out;
}

Wavetable Wavetable::fromJson(const json::Value& v) {
    json::requireObject(v, "wavetable");
    Wavetable out;
    out.name = json::readString(json::require(v, "name"), "name");
    for (const auto& frame : json::readArray(json::require(v, "frames"), "frames")) {
        std::vector<float> samples;
        const auto& values = json::readArray(frame, "frames");
        samples.reserve(values.size());
        for (const auto& s : values) samples.push_back(json::readFloat(s, "frames"));
        out.frames.push_back(std::move(samples));
    }
    // Without an id, reading the same text twice gives two tables that compare unequal. A
    // malformed id throws instead of being replaced by a fresh one.
    if (const json::Value* idValue = json::optional(v, "id")) {
        const auto parsed = Uuid::parse(json::readString(*idValue, "id"));
        if (!parsed) throw json::JsonError("id: not a UUID");
        out.id = *parsed;
    } else {
        out.id = Uuid::random();
    }
    return out;
}

bool operator==(const Wavetable& a, const Wavetable& b) {
    // Samples must match exactly, with no tolerance, and a NaN sample makes a table unequal even
    // to its own copy.
    return a.id == b.id && a.frames == b.frames && text::canonicallyEqual(a.name, b.name);
}

}  // namespace nolve
