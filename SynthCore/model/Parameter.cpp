/*
 * Holds the numeric facts of each patch parameter in one constexpr table and answers the Parameter
 * queries from it. A parameter's raw value is its row number, so the range, Init value, kind, name
 * and normalise calls all go through row() and differ only in what they take from it. fromRawValue
 * is the checked way from a stored number to a parameter. The label functions do a similar lookup
 * for the enumerations, with the enumerator as index into a list of texts. All data is constant,
 * so the calls need no particular order.
 */
#include "SynthCore/model/Parameter.hpp"

#include <utility>

#include "SynthCore/base/Numeric.hpp"

namespace nolve {
namespace {

// A parameter has exactly one kind. discrete makes normalise round; logarithmic only marks the
// scale for callers and leaves normalise unchanged. Every logarithmic row has a lower bound above
// zero, which a log scale needs.
enum class Kind { continuous, discrete, logarithmic };

// Rows are found by position alone, and the name is not checked against the enumerator. A row
// inserted or dropped in the middle shifts every later parameter onto the wrong bounds. The
// compiler rejects a surplus row but accepts a short table, filling the tail with empty names and
// zero bounds, so rows, Parameter::Case and Parameter::count must change together.
struct Row {
    std::string_view name;
    float lower;
    float upper;
    float init;
    Kind kind;
};

// One row per parameter, in raw-value order: name, lower, upper, Init value, kind.
constexpr std::array<Row, Parameter::count> rows{{
    {"osc1Wave", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc1Level", 0.0f, 1.0f, 0.65f, Kind::continuous},
    {"osc1Coarse", -24.0f, 24.0f, 0.0f, Kind::continuous},
    {"osc1Fine", -50.0f, 50.0f, 0.0f, Kind::continuous},
    {"osc1Width", 0.05f, 0.95f, 0.5f, Kind::continuous},
    {"osc1Pan", -1.0f, 1.0f, -0.12f, Kind::continuous},
    {"osc2Wave", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc2Level", 0.0f, 1.0f, 0.3f, Kind::continuous},
    {"osc2Coarse", -24.0f, 24.0f, 0.0f, Kind::continuous},
    {"osc2Fine", -50.0f, 50.0f, 7.0f, Kind::continuous},
    {"osc2Width", 0.05f, 0.95f, 0.5f, Kind::continuous},
    {"osc2Pan", -1.0f, 1.0f, 0.12f, Kind::continuous},
    {"osc3Wave", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc3Level", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc3Coarse", -24.0f, 24.0f, -12.0f, Kind::continuous},
    {"osc3Fine", -50.0f, 50.0f, 0.0f, Kind::continuous},
    {"osc3Width", 0.05f, 0.95f, 0.5f, Kind::continuous},
    {"osc3Pan", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"filterType", 0.0f, 7.0f, 0.0f, Kind::discrete},
    {"cutoff", 20.0f, 20000.0f, 2600.0f, Kind::logarithmic},
    {"resonance", 0.0f, 1.0f, 0.22f, Kind::continuous},
    {"drive", 0.0f, 1.0f, 0.18f, Kind::continuous},
    {"filterEnvelope", -6.0f, 6.0f, 2.5f, Kind::continuous},
    {"keyTrack", 0.0f, 1.0f, 0.35f, Kind::continuous},
    {"ampAttack", 0.001f, 12.0f, 0.008f, Kind::logarithmic},
    {"ampDecay", 0.005f, 16.0f, 0.5f, Kind::logarithmic},
    {"ampSustain", 0.0f, 1.0f, 0.72f, Kind::continuous},
    {"ampRelease", 0.005f, 16.0f, 0.5f, Kind::logarithmic},
    {"filterAttack", 0.001f, 12.0f, 0.008f, Kind::logarithmic},
    {"filterDecay", 0.005f, 16.0f, 0.7f, Kind::logarithmic},
    {"filterSustain", 0.0f, 1.0f, 0.2f, Kind::continuous},
    {"filterRelease", 0.005f, 16.0f, 0.4f, Kind::logarithmic},
    {"auxAttack", 0.001f, 12.0f, 0.3f, Kind::logarithmic},
    {"auxDecay", 0.005f, 16.0f, 0.7f, Kind::logarithmic},
    {"auxSustain", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"auxRelease", 0.005f, 16.0f, 0.8f, Kind::logarithmic},
    {"lfo1Shape", 0.0f, 3.0f, 0.0f, Kind::discrete},
    {"lfo1Rate", 0.03f, 30.0f, 0.45f, Kind::logarithmic},
    {"lfo1Depth", 0.0f, 1.0f, 1.0f, Kind::continuous},
    {"lfo2Shape", 0.0f, 3.0f, 0.0f, Kind::discrete},
    {"lfo2Rate", 0.03f, 30.0f, 5.2f, Kind::logarithmic},
    {"lfo2Depth", 0.0f, 1.0f, 1.0f, Kind::continuous},
    {"master", 0.0f, 1.0f, 0.65f, Kind::continuous},
    {"glide", 0.0f, 1.5f, 0.0f, Kind::continuous},
    {"drift", 0.0f, 1.0f, 0.12f, Kind::continuous},
    {"spread", 0.0f, 1.0f, 0.55f, Kind::continuous},
    {"polyphony", 1.0f, 24.0f, 16.0f, Kind::discrete},
    {"sync", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"delayMix", 0.0f, 1.0f, 0.12f, Kind::continuous},
    {"delayTime", 0.04f, 1.5f, 0.375f, Kind::continuous},
    {"delayFeedback", 0.0f, 0.85f, 0.32f, Kind::continuous},
    {"roomMix", 0.0f, 1.0f, 0.12f, Kind::continuous},
    {"roomSize", 0.0f, 1.0f, 0.6f, Kind::continuous},
    {"bpm", 40.0f, 240.0f, 112.0f, Kind::continuous},
    {"swing", 0.0f, 0.65f, 0.0f, Kind::continuous},
    {"division", 0.0f, 2.0f, 1.0f, Kind::discrete},
    {"sequencerOn", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"arpOn", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"arpMode", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"arpOctaves", 1.0f, 4.0f, 2.0f, Kind::discrete},
    {"arpGate", 0.05f, 0.95f, 0.6f, Kind::continuous},
    {"mod1Source", 0.0f, 9.0f, 1.0f, Kind::discrete},
    {"mod1Destination", 0.0f, 11.0f, 1.0f, Kind::discrete},
    {"mod1Amount", -1.0f, 1.0f, 0.12f, Kind::continuous},
    {"mod2Source", 0.0f, 9.0f, 6.0f, Kind::discrete},
    {"mod2Destination", 0.0f, 11.0f, 0.0f, Kind::discrete},
    {"mod2Amount", -1.0f, 1.0f, 0.08f, Kind::continuous},
    {"mod3Source", 0.0f, 9.0f, 0.0f, Kind::discrete},
    {"mod3Destination", 0.0f, 11.0f, 0.0f, Kind::discrete},
    {"mod3Amount", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"mod4Source", 0.0f, 9.0f, 0.0f, Kind::discrete},
    {"mod4Destination", 0.0f, 11.0f, 0.0f, Kind::discrete},
    {"mod4Amount", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"legato", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"sequenceLength", 1.0f, 16.0f, 16.0f, Kind::discrete},
    {"arpLatch", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"macroBrightness", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"macroEdge", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"macroMotion", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"macroSpace", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"sequenceRoot", 36.0f, 72.0f, 48.0f, Kind::discrete},
    {"sequenceScale", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"clockSource", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"delaySync", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"delayDivision", 0.0f, 5.0f, 3.0f, Kind::discrete},
    {"macroProfile", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"osc1WaveB", 0.0f, 4.0f, 1.0f, Kind::discrete},
    {"osc1Morph", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc2WaveB", 0.0f, 4.0f, 2.0f, Kind::discrete},
    {"osc2Morph", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc3WaveB", 0.0f, 4.0f, 3.0f, Kind::discrete},
    {"osc3Morph", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"unisonCount", 1.0f, 7.0f, 1.0f, Kind::discrete},
    {"unisonDetune", 0.0f, 50.0f, 8.0f, Kind::continuous},
    {"unisonWidth", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"osc1Mode", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"osc1TableA", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc1TableB", 0.0f, 4.0f, 1.0f, Kind::discrete},
    {"osc1Position", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc1WarpMode", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc1WarpAmount", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc2Mode", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"osc2TableA", 0.0f, 4.0f, 2.0f, Kind::discrete},
    {"osc2TableB", 0.0f, 4.0f, 3.0f, Kind::discrete},
    {"osc2Position", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"osc2WarpMode", 0.0f, 4.0f, 0.0f, Kind::discrete},
    {"osc2WarpAmount", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionOn", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"motionDivision", 0.0f, 2.0f, 1.0f, Kind::discrete},
    {"motionStep1", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep2", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep3", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep4", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep5", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep6", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep7", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep8", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep9", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep10", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep11", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep12", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep13", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep14", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep15", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"motionStep16", -1.0f, 1.0f, 0.0f, Kind::continuous},
    {"lfo1Sync", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"lfo1Division", 0.0f, 11.0f, 5.0f, Kind::discrete},
    {"lfo2Sync", 0.0f, 1.0f, 0.0f, Kind::discrete},
    {"lfo2Division", 0.0f, 11.0f, 5.0f, Kind::discrete},
    {"chorusMix", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"chorusRate", 0.05f, 5.0f, 0.8f, Kind::logarithmic},
    {"chorusDepth", 0.0f, 1.0f, 0.5f, Kind::continuous},
    {"ensembleMix", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"duckDepth", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"fmMix", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"fmRatio", 0.5f, 12.0f, 2.0f, Kind::continuous},
    {"fmIndex", 0.0f, 10.0f, 2.0f, Kind::continuous},
    {"transientMix", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"ringMix", 0.0f, 1.0f, 0.0f, Kind::continuous},
    {"livingMaterialsVersion", 0.0f, 1.0f, 0.0f, Kind::discrete},
}};

// No bounds check: the raw value must lie in 0...139. The named cases and results of fromRawValue
// do; a number cast to Parameter::Case by hand may not.
constexpr const Row& row(Parameter p) noexcept { return rows[static_cast<std::size_t>(p.rawValue())]; }

template <typename E, std::size_t N>
std::string_view labelOf(E e, const std::array<std::string_view, N>& labels) noexcept {
    // A negative enumerator value turns into a huge unsigned number here, so the single test below
    // covers both ends.
    const auto i = static_cast<std::size_t>(e);
    // An enumerator without a label, such as a Waveform cast from 5, gives an empty view instead
    // of reading past the array.
    return i < N ? labels[i] : std::string_view{};
}

}  // namespace

std::optional<Parameter> Parameter::fromRawValue(int64_t rawValue) noexcept {
    // The number is tested at 64 bits, before it is narrowed to the 32-bit Case; narrowed first,
    // 4294967296 would become 0 and pass as osc1Wave.
    if (rawValue < 0 || rawValue >= count) return std::nullopt;
    return Parameter(static_cast<Case>(rawValue));
}

namespace {
// Parameter has no default constructor, so an array of them cannot be created empty and then
// filled in a loop. The index pack expands to one initialiser per element instead.
template <std::size_t... I>
constexpr std::array<Parameter, sizeof...(I)> makeAllCases(std::index_sequence<I...>) noexcept {
    // Index 19 becomes Parameter::cutoff; this relies on the cases being numbered 0...139 without
    // gaps.
    return {Parameter(static_cast<Parameter::Case>(I))...};
}
}  // namespace

const std::array<Parameter, Parameter::count>& Parameter::allCases() noexcept {
    // Built at compile time with static storage, so the returned reference stays valid and each
    // call gives the same array.
    static constexpr std::array<Parameter, count> cases = makeAllCases(std::make_index_sequence<count>{});
    return cases;
}

ParameterRange Parameter::range() const noexcept { return {row(*this).lower, row(*this).upper}; }
// The table value as written. It does not pass through normalise, so a new row needs an Init value
// inside its range, and a whole one if the row is discrete.
float Parameter::initValue() const noexcept { return row(*this).init; }
// A continuous parameter answers false both here and in isLogarithmic.
bool Parameter::isDiscrete() const noexcept { return row(*this).kind == Kind::discrete; }
bool Parameter::isLogarithmic() const noexcept { return row(*this).kind == Kind::logarithmic; }
// The view points at a string literal, so it outlives the Parameter it was asked from.
std::string_view Parameter::name() const noexcept { return row(*this).name; }

float Parameter::normalise(float value) const noexcept {
    const Row& r = row(*this);
    // Clamping comes before rounding, and the bounds of every discrete row are whole numbers, so
    // rounding cannot leave the range. polyphony at 30.2 is cut to 24 and stays 24.
    const float clamped = clampLow(value, r.lower, r.upper);
    // filterType at 2.5 becomes 3, while a cutoff of 440.5 keeps its fraction.
    return r.kind == Kind::discrete ? roundHalfAwayParam(clamped) : clamped;
}

// The labels follow the Waveform order, and the wave rows end at 4 to match. A new waveform needs
// its enumerator, EnumCases count, label and row bounds changed together.
std::string_view label(Waveform w) noexcept {
    static constexpr std::array<std::string_view, 5> labels{"SAW", "PULSE", "TRI", "SINE", "NOISE"};
    return labelOf(w, labels);
}

std::string_view label(FilterModel m) noexcept {
    static constexpr std::array<std::string_view, 8> labels{
        "LADDER \u00B7 24 dB",    "LADDER \u00B7 12 dB", "STATE \u00B7 LOW PASS", "STATE \u00B7 HIGH PASS",
        "STATE \u00B7 BAND PASS", "STATE \u00B7 NOTCH",  "BITE \u00B7 LOW PASS",  "BITE \u00B7 HIGH PASS"};
    return labelOf(m, labels);
}

std::string_view label(ModSource s) noexcept {
    // Raw value 0 is Off, where mod3Source and mod4Source start. mod2Source starts at 6, which is
    // Mod wheel.
    static constexpr std::array<std::string_view, 10> labels{"Off",        "LFO 1",       "LFO 2",     "Filter env",
                                                             "Aux env",    "Velocity",    "Mod wheel", "Pressure",
                                                             "Motion seq", "Key pressure"};
    return labelOf(s, labels);
}

std::string_view label(ModDestination d) noexcept {
    // There is no Off entry: raw value 0 is Pitch, so a route is marked unused by its source, not
    // by its destination. With the Init values, route 1 leads from LFO 1 to Cutoff with amount
    // 0.12.
    static constexpr std::array<std::string_view, 12> labels{
        "Pitch",          "Cutoff",         "Pulse width", "Amplitude",   "Pan",        "Resonance",
        "OSC 1 position", "OSC 2 position", "OSC 1 morph", "OSC 2 morph", "OSC 1 warp", "OSC 2 warp"};
    return labelOf(d, labels);
}

}  // namespace nolve
