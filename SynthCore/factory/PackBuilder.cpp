/*
 * Turns the literal tables of a sound pack into finished records, stopping the program where a
 * table breaks a rule it checks. buildPack drives the work: for each sound it starts from the
 * house patch, writes the row's overrides over it, and joins prefix, pack code and slug into ids.
 * Sequences get sixteen steps first and their single-field edits afterwards, while arpeggios go
 * through makeArp. The phrase generators stand apart from this path; pack tables call them
 * beforehand to fill the preview column. Nothing is shared between calls except the constant id
 * prefixes.
 */
#include "SynthCore/factory/PackBuilder.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"

namespace nolve {
namespace {

const std::string soundPrefix = "nolve.sound.";
// Used for a pattern's own id and for the reference a sound holds to it; both have to be built
// from the same prefix or the two no longer match.
const std::string sequencePrefix = "nolve.seq.";
const std::string arpPrefix = "nolve.arp.";

// Phrase notes are root plus an offset; an overflowing sum is a coding error in a pack table.
int64_t noteAt(int64_t root, int64_t offset) {
    // Filled in by the check's own condition on the next line, so that condition has to be
    // evaluated in every build.
    int64_t out = 0;
    // The builtin reports overflow instead of performing a signed addition that would be
    // undefined, so the test cannot be made on the sum afterwards.
    NOLVE_CHECK(!__builtin_add_overflow(root, offset, &out), "PackBuilder: phrase note overflows");
    return out;
}

// Semitones from the root to the third: above 60 this gives 64 for major and 63 for minor.
int64_t thirdOf(bool major) { return major ? 4 : 3; }

// The parts are joined as they are: nolve.arp. with orbit and drip-arp gives
// nolve.arp.orbit.drip-arp. Two rows of one kind with the same slug would get the same id.
std::string joinedID(const std::string& prefix, const std::string& code, const std::string& slug) {
    return prefix + code + "." + slug;
}

int64_t wholeValue(float v) {
    // 2^63 is exact as a float; every whole float below it in magnitude fits an int64.
    constexpr float limit = 9223372036854775808.0f;
    // Infinity and NaN fail first, then fractions such as 2.5. The range is half open because
    // int64 holds -2^63 but ends one below 2^63.
    NOLVE_CHECK(std::isfinite(v) && std::trunc(v) == v && v < limit && v >= -limit,
                "PackBuilder: step edit needs a whole value");
    return truncToInt<int64_t>(v);
}

// Overwrites one field of a finished step in place. Other fields keep what makeStep gave them, so
// setting accent does not raise the velocity.
void applyEdit(std::vector<SequenceStep>& steps, const StepEdit& edit) {
    // The negative test comes before the cast to an unsigned index. The bound is the number of
    // stored steps, not the pattern's length, so step 10 of a seven-step cycle is accepted.
    NOLVE_CHECK(edit.step >= 0 && edit.step < static_cast<int64_t>(steps.size()),
                "PackBuilder: step edit beyond the sequence's steps");
    SequenceStep& step = steps[static_cast<std::size_t>(edit.step)];
    // Read only by the on/off fields; a value of exactly 0.5 counts as off.
    const bool on = edit.value > 0.5f;
    switch (edit.field) {
        case StepEdit::Field::velocity: step.velocity = edit.value; break;
        case StepEdit::Field::gate: step.gate = edit.value; break;
        case StepEdit::Field::probability: step.probability = edit.value; break;
        case StepEdit::Field::ratchets: step.ratchets = wholeValue(edit.value); break;
        case StepEdit::Field::delay: step.delay = edit.value; break;
        case StepEdit::Field::tie: step.tie = on; break;
        case StepEdit::Field::slide: step.slide = on; break;
        case StepEdit::Field::accent: step.accent = on; break;
        case StepEdit::Field::cutoffLock: step.cutoffLock = edit.value; break;
        case StepEdit::Field::enabled: step.enabled = on; break;
        case StepEdit::Field::note: step.note = wholeValue(edit.value); break;
    }
}

}  // namespace

bool holdsParameterTwice(const std::vector<ParameterValue>& table) {
    // One flag per parameter, all false at first, makes a single pass enough. Raw values have to
    // lie between 0 and count - 1, as they are used as indices unchecked.
    bool seen[Parameter::count] = {};
    for (const ParameterValue& entry : table) {
        bool& mark = seen[static_cast<std::size_t>(entry.parameter.rawValue())];
        // Only the parameter matters, so two entries with equal values still count as a repeat.
        if (mark) return true;
        mark = true;
    }
    return false;
}

// Sets the starting point that a sound's overrides are written over, so changing a value here
// changes each sound that does not set it itself.
Patch PackBuilder::makePatch(const std::string& name, const std::string& category, float bpm) const {
    Patch patch(name, spec.categoryPrefix + " · " + category);
    // The house sound: one oscillator, wheel to cutoff, dry, synced delay ready, eight voices.
    patch[Parameter::master] = 0.5f;
    patch[Parameter::polyphony] = 8.0f;
    patch[Parameter::bpm] = bpm;
    // A sound that wants its second or third oscillator heard has to raise the level itself;
    // choosing a waveform is not enough.
    patch[Parameter::osc2Level] = 0.0f;
    patch[Parameter::osc3Level] = 0.0f;
    patch[Parameter::osc1Pan] = 0.0f;
    patch[Parameter::osc2Pan] = 0.0f;
    patch[Parameter::osc2Fine] = 0.0f;
    patch[Parameter::drift] = 0.03f;
    patch[Parameter::filterEnvelope] = 0.0f;
    patch[Parameter::mod1Amount] = 0.0f;
    patch[Parameter::mod2Destination] = float(ModDestination::cutoff);
    patch[Parameter::mod2Amount] = 0.28f;
    patch[Parameter::delayMix] = 0.0f;
    patch[Parameter::roomMix] = 0.0f;
    // Sync and division are set although the mix is 0, so a sound gets a tempo-synced echo by
    // raising delayMix alone.
    patch[Parameter::delaySync] = 1.0f;
    patch[Parameter::delayDivision] = 3.0f;
    patch[Parameter::macroProfile] = spec.macroProfile;
    return patch;
}

SequenceStep PackBuilder::makeStep(int64_t index, std::optional<int64_t> note,
                                   const std::optional<std::set<int64_t>>& accents, float gate) {
    // Rests follow the same velocity rule; accenting only raises the velocity, never the flag.
    const bool accented = accents ? accents->count(index) > 0 : index % 4 == 1;
    return SequenceStep::plain(note, accented ? 0.9f : 0.7f, gate);
}

ArpPattern PackBuilder::makeArp(const std::string& slug, const std::string& name,
                                const std::vector<std::optional<int64_t>>& steps, int64_t length, float gate,
                                const std::set<int64_t>& octaveUp, const std::optional<std::vector<int64_t>>& octaves,
                                const std::optional<std::set<int64_t>>& accents) const {
    NOLVE_CHECK(steps.size() == 16, "PackBuilder: an arpeggio needs exactly 16 step entries");
    // A longer list passes, and its entries after the sixteenth are ignored.
    NOLVE_CHECK(!octaves || octaves->size() >= 16, "PackBuilder: an arpeggio octave list needs 16 entries");
    ArpPattern pattern;
    pattern.id = joinedID(arpPrefix, spec.code, slug);
    pattern.name = name;
    pattern.category = text::uppercased(spec.name);
    // The length is stored unchecked beside a fixed sixteen steps; a shorter cycle still carries
    // the rest of its row.
    pattern.length = length;
    pattern.steps.reserve(16);
    for (int64_t i = 0; i < 16; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // The default falls on steps 0, 4, 8 and 12, one step earlier than the default of
        // makeStep.
        const bool accented = accents ? accents->count(i) > 0 : i % 4 == 0;
        ArpStep step;
        step.noteIndex = steps[at].value_or(0);
        step.octave = octaves ? (*octaves)[at] : (octaveUp.count(i) > 0 ? 1 : 0);
        step.velocity = accented ? 0.95f : 0.68f;
        step.gate = gate;
        // This flag is what tells a rest from a real note index 0, since both store 0 above.
        step.enabled = steps[at].has_value();
        pattern.steps.push_back(step);
    }
    return pattern;
}

std::vector<PreviewNote> PackBuilder::bassPhrase(int64_t root, bool offbeat) {
    std::vector<PreviewNote> out;
    if (offbeat) {
        for (int64_t i = 0; i < 16; ++i) {
            if (i % 4 == 0) continue;
            // Beats are quarters of i: with root 36, step 5 gives note 36 at beat 1.25 with
            // velocity 0.9, and step 15 gives 43 at beat 3.75.
            out.emplace_back(noteAt(root, i == 15 ? 7 : 0), float(i) * 0.25f, 0.14f, i % 4 == 1 ? 0.9f : 0.65f);
        }
        return out;
    }
    // The three arrays are read by the same index and have to stay equally long and in step.
    static constexpr int64_t offsets[4] = {0, 7, 0, 10};
    static constexpr float beats[4] = {0.0f, 1.5f, 2.25f, 3.5f};
    static constexpr float durations[4] = {0.7f, 0.35f, 0.5f, 0.3f};
    for (std::size_t i = 0; i < 4; ++i) out.emplace_back(noteAt(root, offsets[i]), beats[i], durations[i], 0.8f);
    return out;
}

std::vector<PreviewNote> PackBuilder::pluckPhrase(int64_t root) {
    static constexpr int64_t offsets[8] = {0, 7, 12, 3, 10, 7, 15, 12};
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < 8; ++i) {
        out.emplace_back(noteAt(root, offsets[i]), float(i) * 0.5f, 0.28f, i % 2 == 0 ? 0.85f : 0.65f);
    }
    return out;
}

// The hits are used only for the short form, which gives 4 × 3 = 12 notes off the beat; the
// sustained form gives three notes from beat 0 to 3.
std::vector<PreviewNote> PackBuilder::chordPhrase(int64_t root, bool sustained, bool major) {
    static constexpr float hits[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    const int64_t chord[3] = {0, thirdOf(major), 7};
    std::vector<PreviewNote> out;
    if (sustained) {
        for (int64_t offset : chord) out.emplace_back(noteAt(root, offset), 0.0f, 3.0f, 0.8f);
        return out;
    }
    for (float beat : hits) {
        for (int64_t offset : chord) out.emplace_back(noteAt(root, offset), beat, 0.16f, 0.8f);
    }
    return out;
}

std::vector<PreviewNote> PackBuilder::brokenChordPhrase(int64_t root, bool major) {
    const int64_t t = thirdOf(major);
    const int64_t offsets[8] = {0, t, 7, 12, 7, t, 0, -5};
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < 8; ++i) {
        // Notes last 0.9 beats but start 0.5 apart, so neighbours overlap. With a minor root of 60
        // they run 60, 63, 67, 72, 67, 63, 60, 55.
        out.emplace_back(noteAt(root, offsets[i]), float(i) * 0.5f, 0.9f, i == 0 ? 0.9f : 0.7f);
    }
    return out;
}

std::vector<PreviewNote> PackBuilder::stabPhrase(int64_t root, bool major) {
    static constexpr float hits[6] = {0.0f, 0.75f, 1.5f, 2.5f, 3.0f, 3.5f};
    const int64_t chord[4] = {0, thirdOf(major), 7, 12};
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < 6; ++i) {
        const float velocity = i == 0 || i == 3 ? 0.95f : 0.72f;  // the hits at beats 0 and 2.5
        for (int64_t offset : chord) out.emplace_back(noteAt(root, offset), hits[i], 0.2f, velocity);
    }
    return out;
}

std::vector<PreviewNote> PackBuilder::padPhrase(int64_t root, bool major) {
    const int64_t chord[5] = {-12, 0, thirdOf(major), 7, 12};
    std::vector<PreviewNote> out;
    for (int64_t offset : chord) out.emplace_back(noteAt(root, offset), 0.0f, 3.5f, 0.8f);
    return out;
}

std::vector<PreviewNote> PackBuilder::leadPhrase(int64_t root, bool major) {
    static constexpr float beats[8] = {0.0f, 0.5f, 1.0f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f};
    // Each duration ends before the next start, such as 1.0 + 0.7 = 1.7 before 1.75, so the line
    // stays monophonic.
    static constexpr float durations[8] = {0.45f, 0.45f, 0.7f, 0.2f, 0.45f, 0.45f, 0.45f, 0.45f};
    const int64_t t = thirdOf(major);
    // Only the third follows the major flag; the 10 is a minor seventh in both cases.
    const int64_t offsets[8] = {0, t, 7, 10, 7, t, 12, 7};
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < 8; ++i) {
        out.emplace_back(noteAt(root, offsets[i]), beats[i], durations[i], i % 4 == 0 ? 0.9f : 0.7f);
    }
    return out;
}

std::vector<PreviewNote> PackBuilder::hitPhrase(int64_t root, bool eighths) {
    const std::size_t count = eighths ? 8 : 4;
    // Both forms fill four beats: 8 × 0.5 or 4 × 1.0.
    const float spacing = eighths ? 0.5f : 1.0f;
    const int64_t note = noteAt(root, 0);
    std::vector<PreviewNote> out;
    for (std::size_t i = 0; i < count; ++i) out.emplace_back(note, float(i) * spacing, 0.1f, i % 2 == 0 ? 1.0f : 0.6f);
    return out;
}

std::vector<ParameterValue> mergedOverrides(const std::vector<ParameterValue>& base,
                                            const std::vector<ParameterValue>& own) {
    NOLVE_CHECK(!holdsParameterTwice(base), "PackBuilder: a base table names a parameter twice");
    // Without this check, the later of two entries would silently win in the loop below.
    NOLVE_CHECK(!holdsParameterTwice(own), "PackBuilder: an override table names a parameter twice");
    std::vector<ParameterValue> out = base;
    for (const ParameterValue& entry : own) {
        bool replaced = false;
        for (ParameterValue& existing : out) {
            if (existing.parameter == entry.parameter) {
                existing.value = entry.value;
                replaced = true;
                // One match is enough because base has no repeats. Appending waits until this
                // inner loop is over, as push_back may invalidate its iterators.
                break;
            }
        }
        if (!replaced) out.push_back(entry);
    }
    return out;
}

SoundPack buildPack(const PackSpec& spec, const std::vector<SoundRecipe>& sounds,
                    const std::vector<SequenceRecipe>& sequences, const std::vector<ArpRecipe>& arps) {
    const PackBuilder builder{spec};
    const std::string listCategory = text::uppercased(spec.name);

    SoundPack pack;
    pack.id = spec.id;
    pack.name = spec.name;
    pack.genre = spec.genre;
    pack.summary = spec.summary;

    pack.sounds.reserve(sounds.size());
    for (const SoundRecipe& sound : sounds) {
        NOLVE_CHECK(!holdsParameterTwice(sound.overrides), "PackBuilder: a sound names a parameter twice");
        Patch patch = builder.makePatch(sound.name, sound.category, sound.bpm);
        // Runs after makePatch so that the row wins: Orbit bass turns the polyphony of 8 into 1.
        for (const ParameterValue& entry : sound.overrides) patch[entry.parameter] = entry.value;

        // Repeats stay: a category word may come back among the sound's own tags.
        std::vector<std::string> tags{spec.tag, text::lowercased(sound.category)};
        tags.insert(tags.end(), sound.tags.begin(), sound.tags.end());
        tags.insert(tags.end(), spec.suffixTags.begin(), spec.suffixTags.end());

        // Tags and patch are moved from here and must not be read again in this pass.
        SoundPreset preset(joinedID(soundPrefix, spec.code, sound.slug), std::move(tags), std::move(patch), 1);
        pack.sounds.push_back(PackSound{std::move(preset), sound.summary, sound.playingTip, sound.bpm, sound.root,
                                        joinedID(sequencePrefix, spec.code, sound.sequenceSlug),
                                        joinedID(arpPrefix, spec.code, sound.arpSlug), sound.phrase, sound.motion});
    }

    pack.sequences.reserve(sequences.size());
    for (const SequenceRecipe& sequence : sequences) {
        SequencePattern pattern;
        pattern.id = joinedID(sequencePrefix, spec.code, sequence.slug);
        pattern.name = sequence.name;
        pattern.category = listCategory;
        pattern.bpm = sequence.bpm;
        pattern.swing = sequence.swing;
        pattern.division = sequence.division;
        pattern.length = sequence.length;
        pattern.steps.reserve(16);
        // Sixteen steps are made whatever the length, so edits can reach indices 0 to 15.
        for (int64_t i = 0; i < 16; ++i) {
            pattern.steps.push_back(PackBuilder::makeStep(i, sequence.notes[static_cast<std::size_t>(i)],
                                                          sequence.accents, sequence.gate));
        }
        // Edits need the finished steps, and of two edits to the same field the later one stays.
        for (const StepEdit& edit : sequence.edits) applyEdit(pattern.steps, edit);
        pack.sequences.push_back(std::move(pattern));
    }

    pack.arps.reserve(arps.size());
    for (const ArpRecipe& arp : arps) {
        // makeArp takes a vector, so the fixed array is copied; its size of 16 satisfies the check
        // there.
        const std::vector<std::optional<int64_t>> steps(arp.steps.begin(), arp.steps.end());
        pack.arps.push_back(
            builder.makeArp(arp.slug, arp.name, steps, arp.length, arp.gate, arp.octaveUp, arp.octaves, arp.accents));
    }
    return pack;
}

}  // namespace nolve
