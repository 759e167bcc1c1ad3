/*
 * Turns the current parameter values and sequencer steps into descriptions of the editor's cards:
 * a heading plus named rows of controls, with the texts to show already formatted. describeCard
 * copies the fixed heading for the card's kind, adjusts it to the values, then hands the card to
 * one row builder, which appends to card.rows in display order. The row builders assemble their
 * controls from small helpers that read the value vector by raw parameter number. A description is
 * a snapshot that holds no link to the values, so a changed value shows only in a newly built one.
 * sameStructure compares two such snapshots and tells a change of mere values from a change of
 * controls.
 */
#include "editor/EditorCards.hpp"

#include <cstdio>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/dsp/WavetableBank.hpp"
#include "SynthCore/model/LFOTiming.hpp"
#include "editor/ValueFormatting.hpp"

namespace nolve {

namespace {

// The raw parameter number is the position in the vector and is not checked against its size. The
// vector must therefore have an entry for the highest parameter a card reads, not just for those
// that changed.
float valueOf(const std::vector<float>& values, Parameter parameter) {
    return values[static_cast<std::size_t>(parameter.rawValue())];
}

// Strictly greater, so a value of exactly 0.5 counts as off.
bool above(const std::vector<float>& values, Parameter parameter) { return valueOf(values, parameter) > 0.5f; }

// Pads to at least two digits: 3 gives "03", 16 gives "16" and 100 stays "100". Sixteen bytes hold
// any 32-bit int with its sign and the terminating zero.
std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// The lookup result is dereferenced directly, so rawValue must belong to an existing parameter.
// Callers compute it by adding offsets to a base, which makes the numbering of the parameters part
// of this code's contract.
Parameter at(int rawValue) { return *Parameter::fromRawValue(rawValue); }

// The text for a choice's current value. An index outside the list falls back to the number
// itself, so with three options a value of 7 shows "7".
std::string optionText(const std::vector<std::string>& options, float value) {
    const auto index = truncToInt<std::int64_t>(value);
    // The sign is tested before the cast to std::size_t, as a negative index would turn into a
    // huge position.
    if (index >= 0 && index < static_cast<std::int64_t>(options.size()))
        return options[static_cast<std::size_t>(index)];
    return std::to_string(index);
}

// A control bound to a parameter, showing its formatted value.
ControlSpec bound(ControlKind kind, const std::vector<float>& values, Parameter parameter, std::string label,
                  EditorTint tint = EditorTint::accent) {
    ControlSpec c;
    c.kind = kind;
    c.parameter = parameter;
    c.label = std::move(label);
    c.tint = tint;
    // The text is formatted here, once; setting another value in the description later would not
    // update it.
    c.value = formatParameterValue(parameter, valueOf(values, parameter));
    return c;
}

ControlSpec knob(const std::vector<float>& values, Parameter parameter, std::string label, double size,
                 EditorTint tint) {
    ControlSpec c = bound(ControlKind::knob, values, parameter, std::move(label), tint);
    c.size = size;
    return c;
}

ControlSpec slider(const std::vector<float>& values, Parameter parameter, std::string label, EditorTint tint) {
    return bound(ControlKind::slider, values, parameter, std::move(label), tint);
}

// A choice's value is the position of its option, so the order of the options has to follow the
// parameter's numbering. Reordering a list changes which setting each name selects.
ControlSpec choice(const std::vector<float>& values, Parameter parameter, std::vector<std::string> options,
                   std::string label) {
    ControlSpec c;
    c.kind = ControlKind::choice;
    c.parameter = parameter;
    c.label = std::move(label);
    // The index is stored as it is, without clamping, so it can lie outside options when the value
    // does; only the text below has a fallback.
    c.selectedOption = truncToInt<std::int64_t>(valueOf(values, parameter));
    // This must come before options is moved from, or the lookup would run on an emptied list.
    c.value = optionText(options, valueOf(values, parameter));
    c.options = std::move(options);
    return c;
}

ControlSpec toggle(const std::vector<float>& values, Parameter parameter, std::string title) {
    ControlSpec c;
    c.kind = ControlKind::toggle;
    c.parameter = parameter;
    c.label = std::move(title);
    // The switch asks switchIsOn, while the rows that depend on a switch ask above(). The two have
    // to agree on the threshold, or a switch could show On beside the rows for off.
    c.on = switchIsOn(valueOf(values, parameter));
    c.value = c.on ? "On" : "Off";
    return c;
}

// The two waves are plain numbers and no parameter is set, so the control shows a picture without
// being bound to a value. The filter and LFO cards use it too and get the same accessibility
// label.
ControlSpec wave(std::int64_t first, std::int64_t second, float blend, bool tintedMint) {
    ControlSpec c;
    c.kind = ControlKind::wave;
    c.waveFirst = first;
    c.waveSecond = second;
    c.blend = blend;
    c.tintedMint = tintedMint;
    c.accessibilityLabel = "Waveform blend preview";
    return c;
}

// A control with no parameter; callers fill in the remaining fields. For a symbol the label
// carries the symbol's name, as with "arrow.right" in the matrix.
ControlSpec plain(ControlKind kind, std::string label = {}) {
    ControlSpec c;
    c.kind = kind;
    c.label = std::move(label);
    return c;
}

ControlSpec tab(std::string label, int index, int selected) {
    ControlSpec c = plain(ControlKind::tab, std::move(label));
    c.index = index;
    // With a selection that matches no tab's index, none of the tabs is on.
    c.on = index == selected;
    return c;
}

// The name is compared by sameStructure, so renaming a row counts as a structural change. Names
// need not be unique within a card: the effects card has two rows called "divider", told apart by
// position.
RowSpec row(std::string name, std::vector<ControlSpec> controls, bool fullWidth = false) {
    RowSpec r;
    r.name = std::move(name);
    r.controls = std::move(controls);
    r.fullWidth = fullWidth;
    return r;
}

// One knob of a knob row; a size of 0 takes the row's.
struct KnobEntry {
    Parameter parameter;
    const char* label;
    double size = 0.0;
};

// A full-width row of knobs of one size and tint, then any further controls.
RowSpec knobRow(const std::vector<float>& v, std::string name, double size, EditorTint tint,
                std::initializer_list<KnobEntry> knobs, std::vector<ControlSpec> after = {}) {
    std::vector<ControlSpec> controls;
    // An entry's own size wins over the row's. In the filter row, which passes 38, Cutoff gives 46
    // and keeps it, while Resonance leaves 0 and gets 38.
    for (const KnobEntry& k : knobs) controls.push_back(knob(v, k.parameter, k.label, k.size > 0.0 ? k.size : size, tint));
    for (ControlSpec& c : after) controls.push_back(std::move(c));
    return row(std::move(name), std::move(controls), true);
}

// Keeps the order of the cases. The result serves as a choice's options, so that order must match
// the values the parameter takes.
std::vector<std::string> labelsOf(auto cases) {
    std::vector<std::string> out;
    for (const auto c : cases) out.emplace_back(label(c));
    return out;
}

// Built on the first call and kept for the life of the process, so the reference stays valid. The
// motion and sequencer cards share it, and choice takes its own copy.
const std::vector<std::string>& divisionNames() {
    static const std::vector<std::string> names{"1/8", "1/16", "1/32"};
    return names;
}

void oscillatorRows(CardSpec& card, const std::vector<float>& v, int number) {
    // Each oscillator owns six consecutive raw numbers: wave, level, tune, fine, width and pan.
    // Oscillator 2 starts at 6, so its pan is 11. The second wave and the morph sit apart, in
    // pairs from 86: oscillator 2 uses 88 and 89, oscillator 3 uses 90 and 91.
    const int b = 6 * (number - 1);
    const Parameter waveA = at(b);
    const Parameter waveB = at(86 + 2 * (number - 1));
    const Parameter morph = at(87 + 2 * (number - 1));
    const bool wavetable = oscillatorIsWavetable(v, number);
    const EditorTint accent = EditorTint::accent;
    // Oscillator 3 has no mode parameter, so it gets no mode row, and oscillatorIsWavetable is
    // false for it.
    if (number == 1 || number == 2) {
        // The five parameters after the mode must follow it in this order: table A, table B,
        // position, warp mode and warp amount. They are reached below as mode + 1 to mode + 5.
        const int mode = number == 1 ? Parameter::osc1Mode : Parameter::osc2Mode;
        card.rows.push_back(row("mode", {toggle(v, at(mode), "WAVETABLE"), plain(ControlKind::spacer)}));
        if (wavetable) {
            std::vector<std::string> tables;
            for (const std::string_view name : WavetableBank::names()) tables.emplace_back(name);
            // Added after the factory names, so its index equals their count; a further factory
            // table would shift it.
            tables.emplace_back("User");
            card.rows.push_back(
                row("table", {choice(v, at(mode + 1), tables, "Table A"), choice(v, at(mode + 2), tables, "Table B")}));
            card.rows.push_back(row("position", {slider(v, at(mode + 3), "Position", accent)}));
            card.rows.push_back(
                row("warpMode", {choice(v, at(mode + 4), {"Off", "Bend", "Mirror", "Phase", "Quantize"}, "Warp")}));
            card.rows.push_back(row("warpAmount", {slider(v, at(mode + 5), "Warp", accent)}));
        }
    }
    const std::vector<std::string> waveNames = labelsOf(allCases<Waveform>());
    if (!wavetable) {
        card.rows.push_back(
            row("wave", {choice(v, waveA, waveNames, "Wave A"), choice(v, waveB, waveNames, "Wave B")}));
    }
    card.rows.push_back(row("preview", {wave(truncToInt<std::int64_t>(valueOf(v, waveA)),
                                             truncToInt<std::int64_t>(valueOf(v, waveB)), valueOf(v, morph), false)}));
    card.rows.push_back(row("morph", {slider(v, morph, "A / B", accent)}));
    card.rows.push_back(knobRow(v, "tuning", 38, accent, {{at(b + 1), "Level"}, {at(b + 2), "Tune"}, {at(b + 3), "Fine"}}));
    // Left out in wavetable mode, like the wave choices. Oscillator 1 thus has seven rows in
    // analog mode and nine in wavetable mode, which sameStructure reports as a different
    // structure.
    if (!wavetable) card.rows.push_back(row("width", {slider(v, at(b + 4), "Width", accent)}));
    card.rows.push_back(row("pan", {slider(v, at(b + 5), "Pan", accent)}));
}

void filterRows(CardSpec& card, const std::vector<float>& v) {
    const EditorTint mint = EditorTint::mint;
    card.rows.push_back(
        row("model", {choice(v, Parameter::filterType, labelsOf(allCases<FilterModel>()), "Filter model")}));
    // Fixed arguments: the picture takes nothing from the values, so it is the same for each
    // filter setting.
    ControlSpec response = wave(3, 3, 0.0f, true);
    response.label = "FILTER RESPONSE";
    card.rows.push_back(row("response", {response}));
    card.rows.push_back(knobRow(v, "knobs", 38, mint,
                                {{Parameter::cutoff, "Cutoff", 46}, {Parameter::resonance, "Resonance"},
                                 {Parameter::drive, "Drive"}}));
    card.rows.push_back(row("envelope", {slider(v, Parameter::filterEnvelope, "Env", mint)}));
    card.rows.push_back(row("keyTrack", {slider(v, Parameter::keyTrack, "Key", mint)}));
}

// Selection 1 is the filter envelope, 2 the auxiliary one, and any other number the amp envelope.
// Each envelope's attack, decay, sustain and release must have consecutive raw numbers, since only
// the first is named and the rest are reached by offset.
void envelopeRows(CardSpec& card, const std::vector<float>& v, int selected) {
    const int first = selected == 1   ? Parameter::filterAttack
                      : selected == 2 ? Parameter::auxAttack
                                      : Parameter::ampAttack;
    RowSpec tabs = row("tabs", {tab("01 AMP", 0, selected), tab("02 FILTER", 1, selected), tab("03 AUX", 2, selected)});
    tabs.spacing = 4.0;
    card.rows.push_back(std::move(tabs));
    ControlSpec shape = plain(ControlKind::envelopeShape);
    // Sustain is the third of the four, hence the offset of 2. It is the only envelope value
    // passed to the shape.
    shape.sustain = valueOf(v, at(first + 2));
    card.rows.push_back(row("shape", {shape}));
    card.rows.push_back(knobRow(v, "knobs", 38, EditorTint::mint,
                                {{at(first), "Attack"}, {at(first + 1), "Decay"}, {at(first + 2), "Sustain"},
                                 {at(first + 3), "Release"}}));
}

// Any selection other than 0 means the second LFO, the same rule lfoIsSynced follows, so the
// chosen parameters and the sync test refer to the same LFO.
void lfoRows(CardSpec& card, const std::vector<float>& v, int selected) {
    const bool first = selected == 0;
    const Parameter shape = first ? Parameter::lfo1Shape : Parameter::lfo2Shape;
    const Parameter rate = first ? Parameter::lfo1Rate : Parameter::lfo2Rate;
    const Parameter depth = first ? Parameter::lfo1Depth : Parameter::lfo2Depth;
    const Parameter sync = first ? Parameter::lfo1Sync : Parameter::lfo2Sync;
    const Parameter division = first ? Parameter::lfo1Division : Parameter::lfo2Division;
    card.rows.push_back(
        row("header", {tab("LFO 01", 0, selected), tab("LFO 02", 1, selected), plain(ControlKind::spacer),
                       choice(v, shape, {"Sine", "Triangle", "Saw", "Square"}, "LFO shape")}));
    const auto s = truncToInt<std::int64_t>(valueOf(v, shape));
    // LFO shapes and preview waves are numbered differently, so the shape is translated: shape 0
    // draws wave 3, shape 1 draws wave 2 and any other shape wave 0.
    card.rows.push_back(row("preview", {wave(s == 0 ? 3 : s == 1 ? 2 : 0, 3, 0.0f, true)}));
    const EditorTint mint = EditorTint::mint;
    std::vector<ControlSpec> rateRow;
    // The division choice takes the place of the rate knob. The row keeps its name and its three
    // controls, so sameStructure sees the switch only through the first control's kind, parameter
    // and label.
    if (lfoIsSynced(v, selected)) {
        std::vector<std::string> divisions;
        for (const std::string_view name : LFOTiming::labels()) divisions.emplace_back(name);
        rateRow.push_back(choice(v, division, divisions, "LFO division"));
    } else {
        rateRow.push_back(knob(v, rate, "Rate", 38, mint));
    }
    rateRow.push_back(knob(v, depth, "Depth", 38, mint));
    rateRow.push_back(toggle(v, sync, "SYNC"));
    card.rows.push_back(row("rate", std::move(rateRow), true));
}

void effectsRows(CardSpec& card, const std::vector<float>& v) {
    const EditorTint accent = EditorTint::accent;
    const EditorTint mint = EditorTint::mint;
    card.rows.push_back(knobRow(v, "echo", 38, accent,
                                {{Parameter::delayMix, "Echo"}, {Parameter::delayTime, "Time"},
                                 {Parameter::delayFeedback, "Feedback"}}));
    card.rows.push_back(row("divider", {plain(ControlKind::divider)}));
    // The SYNC switch sits in the room row but is bound to delaySync, so it belongs to the echo
    // above.
    card.rows.push_back(knobRow(v, "room", 38, mint, {{Parameter::roomMix, "Room"}, {Parameter::roomSize, "Size"}},
                                {toggle(v, Parameter::delaySync, "SYNC")}));
    card.rows.push_back(row("divider", {plain(ControlKind::divider)}));
    card.rows.push_back(knobRow(v, "chorus", 38, accent,
                                {{Parameter::chorusMix, "Chorus"}, {Parameter::chorusRate, "Rate"},
                                 {Parameter::chorusDepth, "Depth"}}));
}

void matrixRows(CardSpec& card, const std::vector<float>& v) {
    const std::vector<std::string> sources = labelsOf(allCases<ModSource>());
    const std::vector<std::string> destinations = labelsOf(allCases<ModDestination>());
    for (int r = 0; r < 4; ++r) {
        // Each route takes three consecutive raw numbers from 61: source, destination, amount.
        // Route 1 has 61 to 63 and route 4, with r = 3, has 70 to 72.
        ControlSpec amount = slider(v, at(63 + 3 * r), "Amount", EditorTint::mint);
        amount.maxWidth = 240.0;
        RowSpec route = row("route" + twoDigits(r + 1),
                            {plain(ControlKind::text, twoDigits(r + 1)), choice(v, at(61 + 3 * r), sources, "Source"),
                             plain(ControlKind::symbol, "arrow.right"),
                             choice(v, at(62 + 3 * r), destinations, "Destination"), amount});
        route.spacing = 10.0;
        route.padding = 7.0;
        route.backdropOpacity = 0.16;
        card.rows.push_back(std::move(route));
    }
}

void motionRows(CardSpec& card, const std::vector<float>& v) {
    card.rows.push_back(row("header", {toggle(v, Parameter::motionOn, "MOTION ON"), plain(ControlKind::spacer),
                                       choice(v, Parameter::motionDivision, divisionNames(), "Division")}));
    RowSpec lane = row("lane", {});
    lane.scrolls = true;
    lane.spacing = 6.0;
    for (int i = 0; i < 16; ++i) {
        // The sixteen steps must have consecutive raw numbers after motionStep1. The index stays
        // zero-based, while the label and the accessibility text count from one: i = 0 gives "01"
        // and "Motion step 1".
        const Parameter parameter = at(Parameter::motionStep1 + i);
        ControlSpec step = plain(ControlKind::motionStep, twoDigits(i + 1));
        // Set by hand, as plain() binds no parameter and sameStructure compares this field.
        step.parameter = parameter;
        step.index = i;
        step.bar = motionBar(valueOf(v, parameter));
        step.value = formatParameterValue(parameter, valueOf(v, parameter));
        step.accessibilityLabel = "Motion step " + std::to_string(i + 1);
        lane.controls.push_back(std::move(step));
    }
    card.rows.push_back(std::move(lane));
}

void macroRows(CardSpec& card, const std::vector<float>& v) {
    // Both versions use the same four parameters; only the first two labels differ. describeCard
    // applies the same test to the heading, so title and labels change together.
    const bool living = macrosUseLivingMaterials(v);
    card.rows.push_back(knobRow(v, "knobs", 52, EditorTint::mint,
                                {{Parameter::macroBrightness, living ? "Material" : "Brightness"},
                                 {Parameter::macroEdge, living ? "Attack" : "Edge"},
                                 {Parameter::macroMotion, "Motion"},
                                 {Parameter::macroSpace, "Space"}}));
}

// Kinds, labels and parameters are fixed here, so two descriptions of this card differ only in the
// values shown.
void voiceRows(CardSpec& card, const std::vector<float>& v) {
    const EditorTint accent = EditorTint::accent;
    card.rows.push_back(knobRow(v, "voice", 38, accent,
                                {{Parameter::polyphony, "Voices"}, {Parameter::glide, "Glide"},
                                 {Parameter::drift, "Drift"}}));
    card.rows.push_back(knobRow(v, "unison", 38, accent,
                                {{Parameter::unisonCount, "Unison"}, {Parameter::unisonDetune, "Detune"},
                                 {Parameter::spread, "Spread"}}));
    card.rows.push_back(row("legato", {toggle(v, Parameter::legato, "LEGATO")}));
}

void arpRows(CardSpec& card, const std::vector<float>& v) {
    const EditorTint accent = EditorTint::accent;
    card.rows.push_back(row("switches", {toggle(v, Parameter::arpOn, "ARP ON"), plain(ControlKind::spacer),
                                         toggle(v, Parameter::arpLatch, "LATCH")}));
    card.rows.push_back(row("direction", {choice(v, Parameter::arpMode,
                                                 {"Up", "Down", "Up / Down", "Random", "Pattern"}, "Arp direction")}));
    card.rows.push_back(
        knobRow(v, "knobs", 38, accent, {{Parameter::arpOctaves, "Octaves"}, {Parameter::arpGate, "Gate"}}));
}

// Edits a field of a sequence step, not a parameter, so the value and its range travel in the
// control itself.
ControlSpec stepSlider(std::string label, float value, float lower, float upper) {
    ControlSpec c = plain(ControlKind::stepSlider, std::move(label));
    c.sliderValue = value;
    c.lower = lower;
    c.upper = upper;
    return c;
}

// The selection must be a valid index into steps, because the step editor reads that step
// unchecked; describeCard tests this before calling.
void sequencerRows(CardSpec& card, const std::vector<float>& v, const std::vector<SequenceStep>& steps, int selected) {
    const EditorTint accent = EditorTint::accent;
    RowSpec transport =
        row("transport", {toggle(v, Parameter::sequencerOn, "PLAY"), knob(v, Parameter::bpm, "Tempo", 32, accent),
                          knob(v, Parameter::swing, "Swing", 32, accent),
                          choice(v, Parameter::division, divisionNames(), "Division"), plain(ControlKind::spacer),
                          knob(v, Parameter::sequenceLength, "Length", 32, accent)});
    transport.spacing = 14.0;
    card.rows.push_back(std::move(transport));

    RowSpec strip = row("steps", {});
    strip.scrolls = true;
    strip.spacing = 5.0;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const SequenceStep& s = steps[static_cast<std::size_t>(i)];
        ControlSpec button = plain(ControlKind::stepButton, twoDigits(i + 1));
        button.index = i;
        // Here on marks the selected step, so whether the step is enabled has to travel in
        // bar.positive below.
        button.on = i == selected;
        button.value = stepNoteText(s.note);
        button.bar.positive = s.enabled;
        button.barHeight = stepVelocityBarHeight(s.velocity);
        button.accessibilityLabel = "Step " + std::to_string(i + 1) + ", note offset " + std::to_string(s.note);
        strip.controls.push_back(std::move(button));
    }
    card.rows.push_back(std::move(strip));

    const SequenceStep& current = steps[static_cast<std::size_t>(selected)];
    // The number is part of the label, so selecting another step, say "STEP 02" after "STEP 01",
    // makes sameStructure return false although the controls are of the same kinds.
    ControlSpec heading = plain(ControlKind::text, "STEP " + twoDigits(selected + 1));
    heading.size = 9.0;  // the heading style: semibold, accent
    ControlSpec enabled = plain(ControlKind::stepToggle, "Enabled");
    enabled.on = current.enabled;
    enabled.value = current.enabled ? "On" : "Off";
    RowSpec editor =
        row("stepEditor",
            {heading, enabled, stepSlider("PITCH", static_cast<float>(current.note), -24.0f, 24.0f),
             stepSlider("VELOCITY", current.velocity, 0.0f, 1.0f), stepSlider("GATE", current.gate, 0.0f, 1.0f)});
    editor.spacing = 14.0;
    card.rows.push_back(std::move(editor));
}

// The fixed part of a card's heading, found by kind.
struct CardHeading {
    CardKind kind;
    std::string title;  // the oscillator's number follows it
    std::string detail;
    EditorTint tint;
};

// Each card's title, detail and tint as the mirror leaves them at Init.
const CardHeading& cardHeading(CardKind kind) {
    using K = CardKind;
    const EditorTint accent = EditorTint::accent;
    const EditorTint mint = EditorTint::mint;
    // Initialised on the first call only and returned by reference; describeCard copies the texts
    // before changing them, so the table itself stays as written.
    static const CardHeading headings[] = {
        {K::oscillator, "OSCILLATOR ", "ANALOG", accent},
        {K::filter, "CHARACTER FILTER", "2\u00D7 OVERSAMPLED", mint},
        {K::envelope, "ENVELOPE SHAPER", "ADSR", mint},
        {K::lfo, "LOW FREQUENCY", "FREE RUN", mint},
        {K::effects, "SPACE & ECHO", "STEREO", accent},
        {K::matrix, "MODULATION MATRIX", "4 BIPOLAR ROUTES", mint},
        {K::motion, "MOTION LANE", "16 STEPS", mint},
        {K::macros, "PERFORMANCE MACROS", "CENTER = ORIGINAL SOUND", mint},
        {K::voice, "VOICE ARCHITECTURE", "24 VOICES", accent},
        {K::arp, "ARPEGGIATOR", "HOST MIDI", accent},
        {K::sequencer, "STEP SEQUENCER", "16 STEPS \u00B7 ROOT C3", accent},
    };
    for (const CardHeading& heading : headings) {
        if (heading.kind == kind) return heading;
    }
    // A kind with no entry gets the oscillator's heading, so a new kind of card needs a line in
    // the table as well as a case in describeCard.
    return headings[0];
}

}  // namespace

// The names are string literals, so the returned views stay valid for the whole run. Toggle is the
// one kind whose name differs from its enumerator: "switch".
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
    // Reached only by a value outside the listed kinds. The switch has no default, which lets a
    // compiler with that warning enabled point out a kind left out.
    return "text";
}

bool oscillatorIsWavetable(const std::vector<float>& values, int number) {
    if (number == 1) return above(values, Parameter::osc1Mode);
    if (number == 2) return above(values, Parameter::osc2Mode);
    // Any number other than 1 or 2, oscillator 3 included, is analog.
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
    CardSpec card;
    card.kind = kind;
    const CardHeading& heading = cardHeading(kind);
    card.title = heading.title;
    card.detail = heading.detail;
    card.tint = heading.tint;
    // The headings that follow the mirror or the card's own choices.
    if (kind == CardKind::oscillator) {
        // The title in the table ends with a space, so oscillator 2 becomes "OSCILLATOR 02".
        card.title += twoDigits(state.number);
        // Wavetable mode comes first: oscillator 1 reads "MASTER" only while it is analog.
        card.detail = oscillatorIsWavetable(values, state.number) ? "WAVETABLE"
                      : state.number == 1                         ? "MASTER"
                                                                  : "ANALOG";
    } else if (kind == CardKind::lfo && lfoIsSynced(values, state.selected)) {
        card.detail = "TEMPO SYNC";
    } else if (kind == CardKind::macros && macrosUseLivingMaterials(values)) {
        card.title = "LIVING MATERIALS";
        card.detail = "";
    }
    switch (kind) {
    case CardKind::oscillator: oscillatorRows(card, values, state.number); break;
    case CardKind::filter: filterRows(card, values); break;
    case CardKind::envelope: envelopeRows(card, values, state.selected); break;
    case CardKind::lfo: lfoRows(card, values, state.selected); break;
    case CardKind::effects: effectsRows(card, values); break;
    case CardKind::matrix: matrixRows(card, values); break;
    case CardKind::motion: motionRows(card, values); break;
    case CardKind::macros: macroRows(card, values); break;
    case CardKind::voice: voiceRows(card, values); break;
    case CardKind::arp: arpRows(card, values); break;
    case CardKind::sequencer:
        // With no steps, or a selection outside them, the card keeps its heading but has no rows.
        if (state.selected >= 0 && state.selected < static_cast<int>(steps.size())) {
            sequencerRows(card, values, steps, state.selected);
        }
        break;
    }
    return card;
}

// True when both cards have the same rows and controls in the same order, whatever they show.
// Turning a knob keeps the result true; switching an oscillator to wavetable makes it false.
// Titles, details, tints, sizes, values and on states are not compared, so equal structure does
// not mean equal cards.
bool sameStructure(const CardSpec& a, const CardSpec& b) {
    if (a.rows.size() != b.rows.size()) return false;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const RowSpec& x = a.rows[r];
        const RowSpec& y = b.rows[r];
        // The counts are compared first, so the loop below can index both rows with the same c.
        if (x.name != y.name || x.controls.size() != y.controls.size()) return false;
        for (std::size_t c = 0; c < x.controls.size(); ++c) {
            const ControlSpec& p = x.controls[c];
            const ControlSpec& q = y.controls[c];
            // The parameter matters where labels repeat: the amp and filter envelopes both show
            // Attack to Release, and only their parameters tell them apart.
            if (p.kind != q.kind || p.parameter != q.parameter || p.label != q.label || p.options != q.options) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace nolve
