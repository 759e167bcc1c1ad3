#include "editor/EditorCards.hpp"

#include <cstdio>

#include "SynthCore/Numeric.hpp"
#include "editor/ValueFormatting.hpp"

namespace nolve {

namespace {

float valueOf(const std::vector<float>& values, Parameter parameter) {
    return values[static_cast<std::size_t>(parameter.rawValue())];
}

bool above(const std::vector<float>& values, Parameter parameter) { return valueOf(values, parameter) > 0.5f; }

std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

}  // namespace

std::string_view controlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::knob: return "knob";
    case ControlKind::slider: return "slider";
    case ControlKind::choice: return "choice";
    case ControlKind::toggle: return "switch";
    case ControlKind::wave: return "wave";
    case ControlKind::envelopeShape: return "envelopeShape";
    case ControlKind::tab: return "tab";
    case ControlKind::text: return "text";
    case ControlKind::symbol: return "symbol";
    case ControlKind::spacer: return "spacer";
    case ControlKind::divider: return "divider";
    case ControlKind::motionStep: return "motionStep";
    case ControlKind::stepButton: return "stepButton";
    case ControlKind::stepToggle: return "stepToggle";
    case ControlKind::stepSlider: return "stepSlider";
    }
    return "text";
}

bool oscillatorIsWavetable(const std::vector<float>& values, int number) {
    if (number == 1) return above(values, Parameter::osc1Mode);
    if (number == 2) return above(values, Parameter::osc2Mode);
    return false;
}

bool lfoIsSynced(const std::vector<float>& values, int selected) {
    return above(values, selected == 0 ? Parameter::lfo1Sync : Parameter::lfo2Sync);
}

bool macrosUseLivingMaterials(const std::vector<float>& values) {
    return above(values, Parameter::livingMaterialsVersion);
}

CardSpec describeCard(CardKind kind, const CardState& state, const std::vector<float>& values,
                      const std::vector<SequenceStep>& steps) {
    static_cast<void>(steps);
    CardSpec card;
    card.kind = kind;
    switch (kind) {
    case CardKind::oscillator:
        card.title = "OSCILLATOR " + twoDigits(state.number);
        card.detail = oscillatorIsWavetable(values, state.number) ? "WAVETABLE"
                      : state.number == 1                          ? "MASTER"
                                                                   : "ANALOG";
        card.tint = EditorTint::accent;
        break;
    case CardKind::filter:
        card.title = "CHARACTER FILTER";
        card.detail = "2\u00D7 OVERSAMPLED";
        card.tint = EditorTint::mint;
        break;
    case CardKind::envelope:
        card.title = "ENVELOPE SHAPER";
        card.detail = "ADSR";
        card.tint = EditorTint::mint;
        break;
    case CardKind::lfo:
        card.title = "LOW FREQUENCY";
        card.detail = lfoIsSynced(values, state.selected) ? "TEMPO SYNC" : "FREE RUN";
        card.tint = EditorTint::mint;
        break;
    case CardKind::effects:
        card.title = "SPACE & ECHO";
        card.detail = "STEREO";
        card.tint = EditorTint::accent;
        break;
    case CardKind::matrix:
        card.title = "MODULATION MATRIX";
        card.detail = "4 BIPOLAR ROUTES";
        card.tint = EditorTint::mint;
        break;
    case CardKind::motion:
        card.title = "MOTION LANE";
        card.detail = "16 STEPS";
        card.tint = EditorTint::mint;
        break;
    case CardKind::macros: {
        const bool living = macrosUseLivingMaterials(values);
        card.title = living ? "LIVING MATERIALS" : "PERFORMANCE MACROS";
        card.detail = living ? "" : "CENTER = ORIGINAL SOUND";
        card.tint = EditorTint::mint;
        break;
    }
    case CardKind::voice:
        card.title = "VOICE ARCHITECTURE";
        card.detail = "24 VOICES";
        card.tint = EditorTint::accent;
        break;
    case CardKind::arp:
        card.title = "ARPEGGIATOR";
        card.detail = "HOST MIDI";
        card.tint = EditorTint::accent;
        break;
    case CardKind::sequencer:
        card.title = "STEP SEQUENCER";
        card.detail = "16 STEPS \u00B7 ROOT C3";
        card.tint = EditorTint::accent;
        break;
    }
    return card;
}

bool sameStructure(const CardSpec& a, const CardSpec& b) {
    if (a.rows.size() != b.rows.size()) return false;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const RowSpec& x = a.rows[r];
        const RowSpec& y = b.rows[r];
        if (x.name != y.name || x.controls.size() != y.controls.size()) return false;
        for (std::size_t c = 0; c < x.controls.size(); ++c) {
            const ControlSpec& p = x.controls[c];
            const ControlSpec& q = y.controls[c];
            if (p.kind != q.kind || p.parameter != q.parameter || p.label != q.label || p.options != q.options) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace nolve
