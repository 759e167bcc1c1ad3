#pragma once
// Offline audition of a pack sound: its preview phrase played through a private engine, and the
// 16-bit stereo WAV image of two channels. Not for the audio render thread: every call makes its
// own processor and buffers. Calls may run concurrently on any threads.

#include <cstdint>
#include <vector>

#include "SynthCore/model/PackRecords.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace nolve {

struct PreviewChannels {
    std::vector<float> left;
    std::vector<float> right;
};

namespace SoundPreview {

inline constexpr int64_t sampleRate = 48000;
inline constexpr int64_t warmUpFrames = 48000;
inline constexpr int64_t tailFrames = 96000;
inline constexpr int64_t fadeFrames = 4800;
// The longest image whose RIFF size (4n + 36) fits 32 bits.
inline constexpr int64_t maximumFrames = 1073741814;

// Where the phrase's notes fall and how long the preview is.
struct Plan {
    std::vector<RenderCommand> events;  // note ons and offs, ordered by frame, note offs first
    int64_t totalFrames = 0;            // phrase frames + the tail
};

// The timing of render(): throws PatchError::invalidData for a bpm that is not finite and
// positive, a note outside 32 bits, note frames that are not finite or do not fit 64 bits, or
// a preview longer than maximumFrames.
Plan plan(const PackSound& sound);

// The sound's phrase at 48 kHz after a second of warm-up, its last 4800 frames faded to 0;
// `dry` mutes delay, room, ensemble, chorus and duck. Throws PatchError::invalidData, before
// anything is allocated, for a patch of fewer than 140 values or anything plan() refuses.
PreviewChannels render(const PackSound& sound, bool dry);

// The WAV image of render(sound, dry).
std::vector<uint8_t> waveData(const PackSound& sound, bool dry);

// RIFF/WAVE, 16-bit PCM, 2 channels, 48 kHz, whatever rate the samples were made at. Samples
// map min(x, 1) x 32767 truncated, and anything below -1 (or NaN) to -32767. Throws
// PatchError::invalidData for channels of unequal length or longer than maximumFrames.
std::vector<uint8_t> waveData(const std::vector<float>& left, const std::vector<float>& right);

}  // namespace SoundPreview

}  // namespace nolve
