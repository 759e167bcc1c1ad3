/*
 * Picks a unit, precision and sign style for a parameter and prints its value as short display
 * text. The switch groups parameters that share a format, and anything not listed is shown as a
 * percentage.
 */
#include "editor/ValueFormatting.hpp"

#include <cmath>
#include <cstdio>

namespace nolve {

namespace {

// The format must consume exactly one double. snprintf cuts off text that would not fit the
// buffer.
std::string printed(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

}  // namespace

std::string formatParameterValue(Parameter parameter, float value) {
    const double v = value;
    switch (parameter) {
    case Parameter::osc1Coarse:
    case Parameter::osc2Coarse:
    case Parameter::osc3Coarse: return printed("%+.0f st", v);
    case Parameter::osc1Fine:
    case Parameter::osc2Fine:
    case Parameter::osc3Fine:
    case Parameter::unisonDetune: return printed("%+.0f ct", v);
    case Parameter::osc1Pan:
    case Parameter::osc2Pan:
    case Parameter::osc3Pan:
        // Values closer to zero than 0.02 read as centred. Beyond that the sign becomes a letter
        // and the number is a percentage: -0.25 gives "25 L".
        if (std::fabs(value) < 0.02f) return "CENTER";
        return printed("%.0f", std::fabs(v) * 100.0) + (value < 0.0f ? " L" : " R");
    // 440 gives "440 Hz" and 1500 gives "1.50 kHz".
    case Parameter::cutoff: return v >= 1000.0 ? printed("%.2f kHz", v / 1000.0) : printed("%.0f Hz", v);
    case Parameter::filterEnvelope: return printed("%+.1f oct", v);
    case Parameter::ampAttack:
    case Parameter::ampDecay:
    case Parameter::ampRelease:
    case Parameter::filterAttack:
    case Parameter::filterDecay:
    case Parameter::filterRelease:
    case Parameter::auxAttack:
    case Parameter::auxDecay:
    case Parameter::auxRelease:
    case Parameter::glide:
    // The value is in seconds: 0.25 gives "250 ms" and 1.5 gives "1.50 s".
    case Parameter::delayTime: return v < 1.0 ? printed("%.0f ms", v * 1000.0) : printed("%.2f s", v);
    case Parameter::lfo1Rate:
    case Parameter::lfo2Rate:
    case Parameter::chorusRate: return printed("%.2f Hz", v);
    case Parameter::polyphony:
    case Parameter::bpm:
    case Parameter::arpOctaves:
    case Parameter::sequenceLength:
    case Parameter::unisonCount: return printed("%.0f", v);
    // The doubled sign prints one literal percent, so 0.5 gives "50%".
    default: return printed("%.0f%%", v * 100.0);
    }
}

}  // namespace nolve
