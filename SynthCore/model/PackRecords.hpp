/*
 * Groups the data of a sound pack: a SoundPack owns its sounds, sequences and arpeggios by value,
 * and each PackSound holds its preset together with a phrase of PreviewNotes.
 */
#pragma once
// The read-only records of a factory sound pack.

#include <cstdint>
#include <string>
#include <vector>

#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/SequencePattern.hpp"
#include "SynthCore/model/SoundPreset.hpp"

namespace nolve {

struct PreviewNote {
    int64_t note;    // MIDI note
    float beat;      // start, beats from the phrase start
    float duration;  // beats
    float velocity;  // 0...1

    // PreviewNote(_:at:duration:velocity:)
    constexpr PreviewNote(int64_t note, float at, float duration, float velocity);

    // Compares all four fields exactly, with no tolerance on the floats.
    friend bool operator==(const PreviewNote&, const PreviewNote&) = default;
};

constexpr PreviewNote::PreviewNote(int64_t midiNote, float at, float beats, float level)
    : note(midiNote), beat(at), duration(beats), velocity(level) {}

// bpm, root and motion have no default values, so whoever builds a PackSound must set them.
struct PackSound {
    SoundPreset preset;
    std::string summary;
    std::string playingTip;
    float bpm;
    int64_t root;
    std::string sequenceID;
    std::string arpID;
    std::vector<PreviewNote> phrase;
    bool motion;

    // The reference is valid only as long as this PackSound lives.
    const std::string& id() const { return preset.id; }
};

struct SoundPack {
    std::string id;
    std::string name;
    std::string genre;
    std::string summary;
    std::vector<PackSound> sounds;
    std::vector<SequencePattern> sequences;
    std::vector<ArpPattern> arps;
};

}  // namespace nolve
