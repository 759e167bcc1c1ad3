#pragma once
// The recipe of the three Signal Archive packs: their own patch base, tags, sequence and arpeggio
// rules, and the literal tables a pack is made from. The three packs share the id infix
// "archive", so a sound of one may name a pattern held by another.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Wavetable.hpp"

namespace nolve::archive {

// What differs between the three packs.
struct ArchiveSettings {
    float master;
    float polyphony;
    float spread;
    bool syncedDelay;               // the base also writes delaySync 1 and delayDivision 3
    std::vector<std::string> tags;  // after "signal archive" and the family tag
    int64_t raisedStep;             // sequence steps with i % 4 == raisedStep get the raised velocity
    float raisedVelocity;
    float otherVelocity;
    std::optional<int64_t> sequenceLength;  // none: played as 16
    float arpFirstVelocity;                 // on steps with i % 4 == 0
    float arpOtherVelocity;
    std::set<int64_t> octaveUp;  // arpeggio steps one octave up, unless a pattern names its own
};

struct ArchivePackInfo {
    std::string id;
    std::string name;
    std::string genre;
    std::string summary;
};

struct ArchiveSound {
    std::string name;
    std::string slug;
    std::string category;  // "SIGNAL ARCHIVE · " + family, written out
    std::string family;
    float bpm;
    int64_t root;
    std::string sequenceSlug;
    std::string arpSlug;
    std::vector<PreviewNote> phrase;
    std::string summary;
    std::string playingTip;
    std::vector<ParameterValue> overrides;  // each parameter at most once
    const Wavetable* wavetable = nullptr;   // carried as the patch's imported table
};

using ArchiveNotes = std::array<std::optional<int64_t>, 16>;  // none = rest
inline constexpr std::nullopt_t rest = std::nullopt;

struct ArchiveSequence {
    std::string slug;
    std::string name;
    float bpm;
    float gate;
    ArchiveNotes notes;
    void (*edits)(std::vector<SequenceStep>& steps) = nullptr;  // run after the rule
};

struct ArchiveArp {
    std::string slug;
    std::string name;
    float gate;
    ArchiveNotes steps;
    std::optional<std::set<int64_t>> octaveUp;  // none: the pack's rule
};

// The Init patch with the archive base values, the wavetable when given, then the overrides,
// all stored unclamped. Stops the program when the overrides name a parameter twice.
Patch archivePatch(const ArchiveSettings& settings, const std::string& name, const std::string& category, float bpm,
                   const std::vector<ParameterValue>& overrides, const Wavetable* wavetable);

// Sounds, then sequences, then arpeggio patterns, in table order.
SoundPack buildArchivePack(const ArchivePackInfo& info, const ArchiveSettings& settings,
                           const std::vector<ArchiveSound>& sounds, const std::vector<ArchiveSequence>& sequences,
                           const std::vector<ArchiveArp>& arps);

}  // namespace nolve::archive
