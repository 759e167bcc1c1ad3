#include "SynthCore/model/RenderCommand.hpp"

#include <cmath>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

namespace {

constexpr int32_t lastStep = 15;
constexpr int32_t lastNote = 127;

bool inRange(int32_t index, int32_t last) noexcept { return index >= 0 && index <= last; }

bool finite(float v) noexcept { return std::isfinite(v); }

// Booleans are "above 0.5"; NaN compares false and so reads as off.
float flag(float v) noexcept { return v > 0.5f ? 1.0f : 0.0f; }

// Clamp, then truncate toward zero; the result is a whole float. Callers have rejected
// non-finite values, and after the clamp the int32 conversion cannot saturate.
float clampTruncated(float v, float lo, float hi) noexcept {
    return static_cast<float>(truncToInt<int32_t>(clampLow(v, lo, hi)));
}

// Round half away from zero, then clamp; the result is a whole float.
float roundedClamped(float v, float lo, float hi) noexcept { return clampLow(roundHalfAwayParam(v), lo, hi); }

NormalisedCommand make(CommandKind kind, int32_t index = 0, float a = 0.0f, float b = 0.0f, float c = 0.0f,
                       float d = 0.0f) noexcept {
    return NormalisedCommand{kind, index, a, b, c, d};
}

}  // namespace

// Every clamp below runs on a value already checked finite unless noted, so the NaN rule of
// clampLow (NaN gives the lower bound) only matters where a kind accepts any argument.
std::optional<NormalisedCommand> normaliseCommand(int32_t kind, int32_t index, float a, float b, float c,
                                                  float d) noexcept {
    switch (static_cast<CommandKind>(kind)) {
    case CommandKind::setParameter: {
        if (!inRange(index, Parameter::count - 1) || !finite(a)) return std::nullopt;
        const Parameter p(static_cast<Parameter::Case>(index));
        return make(CommandKind::setParameter, index, p.normalise(a));
    }
    case CommandKind::noteOn:
        if (!inRange(index, lastNote) || !finite(a)) return std::nullopt;
        return make(CommandKind::noteOn, index, clampLow(a, 0.0f, 1.0f));
    case CommandKind::noteOff:
        if (!inRange(index, lastNote)) return std::nullopt;
        return make(CommandKind::noteOff, index);
    case CommandKind::allNotesOff: return make(CommandKind::allNotesOff);
    case CommandKind::setSequenceStep:
        if (!inRange(index, lastStep) || !finite(a) || !finite(b) || !finite(c)) return std::nullopt;
        return make(CommandKind::setSequenceStep, index, clampTruncated(a, -24.0f, 24.0f), clampLow(b, 0.0f, 1.0f),
                    clampLow(c, 0.05f, 1.0f), flag(d));
    case CommandKind::pitchBend:
        if (!finite(a)) return std::nullopt;
        return make(CommandKind::pitchBend, 0, clampLow(a, -1.0f, 1.0f));
    case CommandKind::modWheel:
        if (!finite(a)) return std::nullopt;
        return make(CommandKind::modWheel, 0, clampLow(a, 0.0f, 1.0f));
    case CommandKind::sustainPedal: return make(CommandKind::sustainPedal, 0, flag(a));
    case CommandKind::channelPressure:
        if (!finite(a)) return std::nullopt;
        return make(CommandKind::channelPressure, 0, clampLow(a, 0.0f, 1.0f));
    case CommandKind::setSequenceStepTiming:
        if (!inRange(index, lastStep) || !finite(a) || !finite(b) || !finite(c)) return std::nullopt;
        return make(CommandKind::setSequenceStepTiming, index, clampLow(a, 0.0f, 1.0f), roundedClamped(b, 1.0f, 4.0f),
                    clampLow(c, 0.0f, 0.5f));
    case CommandKind::setArpStep:
        if (!inRange(index, lastStep) || !finite(a) || !finite(b) || !finite(c) || !finite(d)) return std::nullopt;
        return make(CommandKind::setArpStep, index, clampTruncated(a, 0.0f, 7.0f), clampTruncated(b, 0.0f, 3.0f),
                    clampLow(c, 0.0f, 1.0f), clampLow(d, 0.05f, 1.0f));
    case CommandKind::setArpLength:
        if (!finite(a)) return std::nullopt;
        return make(CommandKind::setArpLength, 0, clampTruncated(a, 1.0f, 16.0f));
    case CommandKind::setArpStepEnabled:
        if (!inRange(index, lastStep)) return std::nullopt;
        return make(CommandKind::setArpStepEnabled, index, flag(a));
    case CommandKind::clockPulse:
        // Dropped by the engine while its clock source is internal; that needs engine state.
        return make(CommandKind::clockPulse);
    case CommandKind::transportStart: return make(CommandKind::transportStart);
    case CommandKind::transportStop: return make(CommandKind::transportStop);
    case CommandKind::setSequenceStepArticulation:
        if (!inRange(index, lastStep) || !finite(a) || !finite(b)) return std::nullopt;
        return make(CommandKind::setSequenceStepArticulation, index, roundedClamped(a, 0.0f, 7.0f),
                    clampLow(b, -2.0f, 2.0f));
    case CommandKind::polyPressure:
        if (!inRange(index, lastNote) || !finite(a)) return std::nullopt;
        return make(CommandKind::polyPressure, index, clampLow(a, 0.0f, 1.0f));
    }
    // Kind 0 (the empty slot value) and every number beyond 18.
    return std::nullopt;
}

}  // namespace nolve
