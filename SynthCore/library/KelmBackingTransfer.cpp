/*
 * Reduces a sequence to the few values a simpler player understands, and names what was lost on
 * the way. The constructor does all the musical work: it validates a copy of the pattern, collects
 * the active steps, and derives from them one shared gate, the semitone offsets and the list of
 * adjustments. encoded() then writes the fields as JSON, and handoffURL() passes that text through
 * base64url() into a link. The fields are public and read at the time of encoding, so a change
 * made after construction shows up in the output.
 */
#include "SynthCore/library/KelmBackingTransfer.hpp"

#include <algorithm>
#include <array>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "SynthCore/model/SequencePitch.hpp"

namespace nolve {
namespace {

using Adjustment = KelmBackingTransfer::Adjustment;

// Indexed by the enum's numeric value in both directions, so the order must match the Adjustment
// cases; a swapped pair would compile and export the wrong names.
constexpr std::array<std::string_view, 7> adjustmentNames{
    "stepVelocity", "stepGate", "probability", "ratchets", "stepDelay", "articulation", "filterLocks",
};

void ensure(bool condition) {
    if (!condition) throw PatchError(PatchError::invalidData);
}

// Every control character becomes a space; spaces and tabs are trimmed from both ends.
std::string cleanName(std::string_view name) {
    std::u32string scalars = text::toScalars(name);
    for (char32_t& c : scalars) {
        if (text::isControl(c) || text::isFormat(c)) c = U' ';
    }
    const auto trimmed = [](char32_t c) { return c == U'\t' || text::isSpaceSeparator(c); };
    const auto first = std::find_if_not(scalars.begin(), scalars.end(), trimmed);
    const auto last = std::find_if_not(scalars.rbegin(), scalars.rend(), trimmed).base();
    // With nothing but blanks, first is the end and last is the beginning, so this test catches it
    // before first is dereferenced below.
    if (first >= last) return "Nolve Pattern";
    return text::fromScalars(std::u32string_view(&*first, static_cast<std::size_t>(last - first)));
}

// A step is silent if any one of the three switches it off. The MIDI export applies the same test,
// so a change here should be made there too, or the two exports will disagree on which steps play.
bool isActive(const SequenceStep& step) { return step.enabled && step.velocity > 0.0f && step.probability > 0.0f; }

}  // namespace

std::string_view KelmBackingTransfer::rawValue(Adjustment adjustment) noexcept {
    return adjustmentNames[static_cast<std::size_t>(adjustment)];
}

std::optional<Adjustment> KelmBackingTransfer::adjustment(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < adjustmentNames.size(); ++i) {
        if (adjustmentNames[i] == raw) return static_cast<Adjustment>(i);
    }
    return std::nullopt;
}

KelmBackingTransfer::KelmBackingTransfer(const SequencePattern& input, int64_t root, int64_t scale) {
    ensure(root >= 36 && root <= 72 && scale >= 0 && scale <= 4);
    const SequencePattern pattern = input.validated();

    // A pattern without a length counts as 16 steps, and the cap keeps the loops within the steps
    // that exist.
    const std::size_t used =
        std::min<std::size_t>(static_cast<std::size_t>(pattern.length.value_or(16)), pattern.steps.size());
    // These pointers refer to the local validated copy, so they must not be stored in a field.
    std::vector<const SequenceStep*> active;
    for (std::size_t i = 0; i < used; ++i) {
        if (isActive(pattern.steps[i])) active.push_back(&pattern.steps[i]);
    }

    name = cleanName(pattern.name);
    tempo = pattern.bpm;
    swing = pattern.swing;
    constexpr std::array<int64_t, 3> divisions{8, 16, 32};
    division = divisions[static_cast<std::size_t>(pattern.division)];

    // With no active step the mean would divide by zero, so gate keeps its default of 0.72.
    if (!active.empty()) {
        double sum = 0.0;
        for (const SequenceStep* step : active) sum += static_cast<double>(step->gate);
        const float mean = static_cast<float>(sum / static_cast<double>(active.size()));
        gate = std::max(std::min(mean, 1.0f), 0.05f);
    }

    steps.reserve(used);
    for (std::size_t i = 0; i < used; ++i) {
        const SequenceStep& step = pattern.steps[i];
        if (isActive(step)) {
            // The scale is applied to the absolute note first and the root taken off afterwards,
            // so the result is an offset already fitted to the scale.
            steps.emplace_back(SequencePitch::resolvedNote(root, step.note, scale) - root);
        } else {
            steps.emplace_back(std::nullopt);
        }
    }

    const auto any = [&active](auto rule) { return std::any_of(active.begin(), active.end(), rule); };
    // Gates are compared with the first active one: 0.5 and 1.0 export a shared gate of 0.75, and
    // stepGate is flagged because the steps differ.
    const float firstGate = active.empty() ? 0.0f : active.front()->gate;
    // The seven tests stand in the order of the Adjustment cases, as the loop below casts the
    // position straight to the enum. They look at active steps only, so a ratchet on a silent step
    // is not reported.
    const std::array<bool, 7> present{
        any([](const SequenceStep* s) { return s->velocity != 0.8f || s->accent; }),
        any([firstGate](const SequenceStep* s) { return s->gate != firstGate; }),
        any([](const SequenceStep* s) { return s->probability < 1.0f; }),
        any([](const SequenceStep* s) { return s->ratchets > 1; }),
        any([](const SequenceStep* s) { return s->delay > 0.0f; }),
        any([](const SequenceStep* s) { return s->tie || s->slide; }),
        any([](const SequenceStep* s) { return s->cutoffLock != 0.0f; }),
    };
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (present[i]) adjustments.push_back(static_cast<Adjustment>(i));
    }
}

std::string KelmBackingTransfer::encoded() const {
    json::Value out = json::Value::object();
    out["version"] = version;
    out["name"] = name;
    out["tempo"] = json::number(tempo);
    out["swing"] = json::number(swing);
    out["division"] = division;
    out["gate"] = json::number(gate);
    json::Value stepsJson = json::Value::array();
    for (const std::optional<int64_t>& step : steps) {
        // A silent step is written as null to hold its place; dropping it would shift each later
        // step forward.
        stepsJson.push_back(step ? json::Value(*step) : json::Value(nullptr));
    }
    out["steps"] = std::move(stepsJson);
    json::Value adjustmentsJson = json::Value::array();
    for (Adjustment a : adjustments) adjustmentsJson.push_back(std::string(rawValue(a)));
    out["adjustments"] = std::move(adjustmentsJson);
    return json::write(out, json::WriteOptions{.sortKeys = true});
}

std::string KelmBackingTransfer::handoffURL() const {
    const std::string phrase = base64url(encoded());
    // Only the base64url alphabet may stand unescaped in the query.
    ensure(std::all_of(phrase.begin(), phrase.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }));
    return "kelm-performer://backing?phrase=" + phrase;
}

std::string base64url(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string standard;
    // Rounds up to whole groups of three, four characters each: 4 bytes give (4 + 2) / 3 * 4 = 8.
    standard.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6) standard.push_back(alphabet[(v >> shift) & 0x3F]);
    }
    // One leftover byte yields two characters and two leftover bytes yield three, the missing bits
    // being zero. The "=" padding is added here and dropped below, so 4 bytes end as 6 characters.
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        standard.push_back(alphabet[(v >> 18) & 0x3F]);
        standard.push_back(alphabet[(v >> 12) & 0x3F]);
        standard.push_back(rest == 2 ? alphabet[(v >> 6) & 0x3F] : '=');
        standard.push_back('=');
    }
    std::string out;
    out.reserve(standard.size());
    for (char c : standard) {
        if (c == '+') {
            out.push_back('-');
        } else if (c == '/') {
            out.push_back('_');
        } else if (c != '=') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace nolve
