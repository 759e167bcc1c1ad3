#pragma once
// The shared recipe of the factory sound packs: the pack description, the patch, step and
// arpeggio builders, the preview-phrase generators, and the literal tables a pack is made from.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/model/Parameter.hpp"

namespace nolve {

struct PackSpec {
    std::string code;            // infix of every sound, sequence and arpeggio id
    std::string name;            // display name; upper-cased, the category of sequences and patterns
    std::string genre;
    std::string categoryPrefix;  // put before " · " in every sound's category
    std::string summary;
    std::string tag;             // first tag of every sound
    std::vector<std::string> suffixTags;
    float macroProfile = 0.0f;
    std::string id;              // "nolve.pack." + slug
};

struct PackBuilder {
    PackSpec spec;

    // Init patch with the full category, then the eighteen house values, unclamped.
    Patch makePatch(const std::string& name, const std::string& category, float bpm) const;
    static SequenceStep makeStep(int64_t index, std::optional<int64_t> note,
                                 const std::optional<std::set<int64_t>>& accents, float gate);
    // Stops the program unless `steps` has 16 entries and `octaves`, when given, at least 16.
    ArpPattern makeArp(const std::string& slug, const std::string& name, const std::vector<std::optional<int64_t>>& steps,
                       int64_t length, float gate, const std::set<int64_t>& octaveUp,
                       const std::optional<std::vector<int64_t>>& octaves,
                       const std::optional<std::set<int64_t>>& accents) const;

    static std::vector<PreviewNote> bassPhrase(int64_t root, bool offbeat);
    static std::vector<PreviewNote> pluckPhrase(int64_t root);
    static std::vector<PreviewNote> chordPhrase(int64_t root, bool sustained, bool major);
    static std::vector<PreviewNote> brokenChordPhrase(int64_t root, bool major);
    static std::vector<PreviewNote> stabPhrase(int64_t root, bool major);
    static std::vector<PreviewNote> padPhrase(int64_t root, bool major);
    static std::vector<PreviewNote> leadPhrase(int64_t root, bool major);
    static std::vector<PreviewNote> hitPhrase(int64_t root, bool eighths);
};

// --- The literal tables of one pack ---

struct SoundRecipe {
    std::string name;
    std::string category;  // without the pack prefix
    std::string slug;
    float bpm;
    int64_t root;
    std::vector<PreviewNote> phrase;  // a generator call or a literal list
    bool motion;
    std::vector<std::string> tags;    // the sound's own tags
    std::string sequenceSlug;
    std::string arpSlug;
    std::string summary;
    std::string playingTip;
    std::vector<ParameterValue> overrides;  // each parameter at most once
};

// One field of one sequence step set after the steps are made.
struct StepEdit {
    enum class Field { velocity, gate, probability, ratchets, delay, tie, slide, accent, cutoffLock, enabled, note };
    int64_t step;
    Field field;
    float value;  // booleans: > 0.5 is true; integers: whole values (others stop the program)
};

using StepNotes = std::array<std::optional<int64_t>, 16>;  // none = rest
inline constexpr std::nullopt_t rest = std::nullopt;

struct SequenceRecipe {
    std::string slug;
    std::string name;
    float bpm;
    float swing;
    int64_t division;
    int64_t length;
    float gate;
    std::optional<std::set<int64_t>> accents;  // none: the makeStep default
    StepNotes notes;
    std::vector<StepEdit> edits;  // applied in order
};

struct ArpRecipe {
    std::string slug;
    std::string name;
    int64_t length;
    float gate;
    StepNotes steps;
    std::set<int64_t> octaveUp;
    std::optional<std::vector<int64_t>> octaves;
    std::optional<std::set<int64_t>> accents;
};

// Whether a table names a parameter more than once.
bool holdsParameterTwice(const std::vector<ParameterValue>& table);

// A pack-wide base table with one sound's own table put over it: the base entries in their
// order (a sound's value replacing the base's), then the sound's other entries in theirs.
// Stops the program when either table names a parameter twice.
std::vector<ParameterValue> mergedOverrides(const std::vector<ParameterValue>& base,
                                            const std::vector<ParameterValue>& own);

// Runs the recipe: sounds, then sequences, then arpeggio patterns, in table order. Stops the
// program on a repeated override parameter or an edit of a step beyond 15; values are stored
// as given, never clamped or rounded.
SoundPack buildPack(const PackSpec& spec, const std::vector<SoundRecipe>& sounds,
                    const std::vector<SequenceRecipe>& sequences, const std::vector<ArpRecipe>& arps);

}  // namespace nolve
