/*
 * Turns literal tables of sounds, sequences and arpeggios into one SoundPack, with the values the
 * tables leave out supplied by a settings record. buildArchivePack drives the work: each sound
 * becomes a patch through archivePatch and is wrapped with its tags and preview data, then the
 * pattern rows go through the two file-local builders. Sounds refer to patterns by slug, and
 * archiveID expands the slug the same way on both sides, which is what makes the references match.
 * Nothing here looks a reference up, and no state outlives a call.
 */
#include "SynthCore/factory/ArchiveRecipe.hpp"

#include <cstddef>
#include <utility>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve::archive {
namespace {

constexpr const char* listCategory = "SIGNAL ARCHIVE";
constexpr const char* familyTag = "signal archive";

// The kind keeps ids apart when slugs coincide: slug "x" gives "nolve.seq.archive.x" as a sequence
// and "nolve.arp.archive.x" as an arpeggio. Changing the format changes the ids of sounds and
// patterns together.
std::string archiveID(const char* kind, const std::string& slug) {
    return std::string("nolve.") + kind + ".archive." + slug;
}

SequencePattern archiveSequence(const ArchiveSettings& settings, const ArchiveSequence& row) {
    SequencePattern pattern;
    pattern.id = archiveID("seq", row.slug);
    pattern.name = row.name;
    pattern.category = listCategory;
    pattern.bpm = row.bpm;
    pattern.swing = 0.0f;
    pattern.division = 1;
    pattern.length = settings.sequenceLength;
    pattern.steps.reserve(16);
    // All sixteen steps are filled even when the pattern's length is shorter. A raisedStep of 2
    // raises steps 2, 6, 10 and 14; a value outside 0...3 raises none.
    for (int64_t i = 0; i < 16; ++i) {
        // Rests follow the same velocity rule; the raised velocity never sets the accent flag.
        const float velocity = i % 4 == settings.raisedStep ? settings.raisedVelocity : settings.otherVelocity;
        pattern.steps.push_back(SequenceStep::plain(row.notes[static_cast<std::size_t>(i)], velocity, row.gate));
    }
    // The steps are complete by now, so an edit can index any of the sixteen, and nothing
    // overwrites it afterwards.
    if (row.edits != nullptr) row.edits(pattern.steps);
    return pattern;
}

ArpPattern archiveArp(const ArchiveSettings& settings, const ArchiveArp& row) {
    // A pattern's own set replaces the pack's instead of adding to it, so a set that is present
    // but empty keeps every step at octave 0.
    const std::set<int64_t>& octaveUp = row.octaveUp ? *row.octaveUp : settings.octaveUp;
    ArpPattern pattern;
    pattern.id = archiveID("arp", row.slug);
    pattern.name = row.name;
    pattern.category = listCategory;
    pattern.length = 16;
    pattern.steps.reserve(16);
    for (int64_t i = 0; i < 16; ++i) {
        const std::optional<int64_t>& entry = row.steps[static_cast<std::size_t>(i)];
        ArpStep step;
        // A rest also stores index 0; only the enabled flag tells it from a step that plays note
        // 0.
        step.noteIndex = entry.value_or(0);
        step.octave = octaveUp.count(i) > 0 ? 1 : 0;
        step.velocity = i % 4 == 0 ? settings.arpFirstVelocity : settings.arpOtherVelocity;
        step.gate = row.gate;
        step.enabled = entry.has_value();
        pattern.steps.push_back(step);
    }
    return pattern;
}

}  // namespace

Patch archivePatch(const ArchiveSettings& settings, const std::string& name, const std::string& category, float bpm,
                   const std::vector<ParameterValue>& overrides, const Wavetable* wavetable) {
    // Without this check the assignment loop at the end would let the later duplicate win
    // silently.
    NOLVE_CHECK(!holdsParameterTwice(overrides), "archivePatch: a sound names a parameter twice");
    Patch patch(name, category);
    // One centred, dry oscillator with no modulation amounts; the sound's own values go over it.
    patch[Parameter::master] = settings.master;
    patch[Parameter::polyphony] = settings.polyphony;
    patch[Parameter::bpm] = bpm;
    patch[Parameter::osc1Level] = 0.7f;
    patch[Parameter::osc2Level] = 0.0f;
    patch[Parameter::osc3Level] = 0.0f;
    patch[Parameter::osc1Pan] = 0.0f;
    patch[Parameter::osc2Pan] = 0.0f;
    patch[Parameter::osc2Fine] = 0.0f;
    patch[Parameter::drift] = 0.02f;
    patch[Parameter::spread] = settings.spread;
    patch[Parameter::filterEnvelope] = 0.0f;
    patch[Parameter::mod1Amount] = 0.0f;
    patch[Parameter::mod2Amount] = 0.0f;
    patch[Parameter::delayMix] = 0.0f;
    patch[Parameter::roomMix] = 0.0f;
    // When off, both delay parameters keep what the Patch constructor gave them.
    if (settings.syncedDelay) {
        patch[Parameter::delaySync] = 1.0f;
        patch[Parameter::delayDivision] = 3.0f;
    }
    if (wavetable != nullptr) patch.importedWavetable = *wavetable;
    for (const ParameterValue& entry : overrides) patch[entry.parameter] = entry.value;
    return patch;
}

SoundPack buildArchivePack(const ArchivePackInfo& info, const ArchiveSettings& settings,
                           const std::vector<ArchiveSound>& sounds, const std::vector<ArchiveSequence>& sequences,
                           const std::vector<ArchiveArp>& arps) {
    SoundPack pack;
    pack.id = info.id;
    pack.name = info.name;
    pack.genre = info.genre;
    pack.summary = info.summary;

    pack.sounds.reserve(sounds.size());
    for (const ArchiveSound& sound : sounds) {
        Patch patch = archivePatch(settings, sound.name, sound.category, sound.bpm, sound.overrides, sound.wavetable);
        std::vector<std::string> tags{familyTag, text::lowercased(sound.family)};
        tags.insert(tags.end(), settings.tags.begin(), settings.tags.end());
        SoundPreset preset(archiveID("sound", sound.slug), std::move(tags), std::move(patch), 1);
        // The tempo goes into the patch and into this record; an override of Parameter::bpm would
        // change only the patch.
        pack.sounds.push_back(PackSound{std::move(preset), sound.summary, sound.playingTip, sound.bpm, sound.root,
                                        archiveID("seq", sound.sequenceSlug), archiveID("arp", sound.arpSlug),
                                        sound.phrase, false});
    }

    pack.sequences.reserve(sequences.size());
    for (const ArchiveSequence& row : sequences) pack.sequences.push_back(archiveSequence(settings, row));

    pack.arps.reserve(arps.size());
    for (const ArchiveArp& row : arps) pack.arps.push_back(archiveArp(settings, row));
    return pack;
}

}  // namespace nolve::archive
