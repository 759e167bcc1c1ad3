/*
 * Turns a pack sound into audio and then into WAV bytes. plan() converts the phrase from beats to
 * sorted frame events and refuses bad input, render() plays those events through a processor of
 * its own, and waveData() packs the two channels behind a 44-byte header. The constants in the
 * header depend on each other: the tail is longer than both the warm-up and the fade, so the
 * output buffers hold either one even for an empty phrase.
 */
#include "SynthCore/library/SoundPreview.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve::SoundPreview {
namespace {

void ensure(bool condition) {
    if (!condition) throw PatchError(PatchError::invalidData);
}

// A finite float whose whole part fits a signed 64-bit number, truncated toward zero.
int64_t frameOf(float position) {
    // -2^63 and 2^63 are exact floats; the whole part of anything strictly inside fits.
    constexpr float limit = 9.223372036854775808e18f;
    ensure(std::isfinite(position) && position > -limit && position < limit);
    return truncToInt<int64_t>(position);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, as RIFF requires, whatever the byte order of the machine: 44 is written
    // as 2C 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The array of five is four letters and the terminating zero, which is not written; a tag of
// another length does not compile.
void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

int16_t sampleOf(float x) {
    // The comparison is negated so that NaN takes this branch and never reaches the integer
    // conversion. In range, 0.5 gives 16383.5 and is truncated to 16383.
    if (!(x >= -1.0f)) return -32767;
    return static_cast<int16_t>(truncToInt<int32_t>(std::min(x, 1.0f) * 32767.0f));
}

}  // namespace

Plan plan(const PackSound& sound) {
    ensure(std::isfinite(sound.bpm) && sound.bpm > 0.0f);
    // 2880000 is 60 seconds of 48000 frames, so 120 bpm gives 24000 frames per beat.
    const float framesPerBeat = 2880000.0f / sound.bpm;

    // Everything is checked before anything is allocated.
    float length = 4.0f;
    // The length starts at four beats, so a short or empty phrase still gets that much: at 120 bpm
    // 96000 frames, or 192000 with the tail.
    for (const PreviewNote& note : sound.phrase) {
        // Checked in 64 bits here because the second loop narrows the note number to 32 bits.
        ensure(note.note >= std::numeric_limits<int32_t>::min() && note.note <= std::numeric_limits<int32_t>::max());
        const float end = note.beat + note.duration;
        // These two calls are made only for their checks, and the results are dropped. The second
        // loop converts the same positions again once the event list is reserved.
        frameOf(note.beat * framesPerBeat);
        frameOf(end * framesPerBeat);
        if (end > length) length = end;
    }
    const float phraseFrames = framesPerBeat * length;
    // Bounding the float first keeps the conversion below well defined; the exact limit is then
    // tested on the integer total, tail included.
    ensure(std::isfinite(phraseFrames) && phraseFrames < 2147483648.0f);
    Plan out;
    out.totalFrames = truncToInt<int64_t>(phraseFrames) + tailFrames;
    ensure(out.totalFrames <= maximumFrames);

    out.events.reserve(sound.phrase.size() * 2);
    for (const PreviewNote& note : sound.phrase) {
        const auto index = static_cast<int32_t>(note.note);
        out.events.push_back(RenderCommand{frameOf(note.beat * framesPerBeat),
                                           static_cast<int32_t>(CommandKind::noteOn), index, note.velocity});
        out.events.push_back(RenderCommand{frameOf((note.beat + note.duration) * framesPerBeat),
                                           static_cast<int32_t>(CommandKind::noteOff), index, 0.0f});
    }
    // At equal frames the higher kind goes first, which puts note offs ahead of note ons: a key
    // repeated without a gap is released before it is struck again, not cut off just after. The
    // stable sort keeps phrase order among the remaining ties, such as the notes of a chord.
    std::stable_sort(out.events.begin(), out.events.end(), [](const RenderCommand& a, const RenderCommand& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.kind > b.kind;
    });
    return out;
}

PreviewChannels render(const PackSound& sound, bool dry) {
    const Patch& patch = sound.preset.patch;
    // Must come before the copy below, which reads Parameter::count values without looking at the
    // size.
    ensure(patch.values.size() >= static_cast<std::size_t>(Parameter::count));
    const Plan timing = plan(sound);

    std::array<float, Parameter::count> values{};
    std::copy_n(patch.values.begin(), Parameter::count, values.begin());
    // The overrides go into the local copy, so the caller's patch keeps its own settings.
    const auto set = [&values](Parameter p, float v) { values[static_cast<std::size_t>(p.rawValue())] = v; };
    set(Parameter::sequencerOn, 0.0f);
    set(Parameter::arpOn, 0.0f);
    set(Parameter::clockSource, 0.0f);
    set(Parameter::motionOn, sound.motion ? 1.0f : 0.0f);
    if (dry) {
        for (Parameter p : {Parameter::delayMix, Parameter::roomMix, Parameter::ensembleMix, Parameter::duckDepth,
                            Parameter::chorusMix}) {
            set(p, 0.0f);
        }
    }

    // The processor must run at the rate plan() counted in, or the events would fall at the wrong
    // times.
    const auto processor = SynthProcessor::create(static_cast<float>(sampleRate), patch.importedWavetable);
    NOLVE_CHECK(processor != nullptr, "Cannot allocate real-time bridge");
    for (Parameter p : Parameter::allCases()) {
        // 140 commands always fit the empty ring of 8192.
        synth_bridge_push(processor->bridge(),
                          SynthCommand::init(static_cast<int32_t>(CommandKind::setParameter), p.rawValue(),
                                             values[static_cast<std::size_t>(p.rawValue())]));
    }

    const auto frames = static_cast<std::size_t>(timing.totalFrames);
    PreviewChannels out{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    // The first call applies the patch; its second lets the gliding parameters settle. Its
    // samples are overwritten by the preview itself.
    processor->render(out.left.data(), out.right.data(), warmUpFrames, 0, {});
    // The same processor continues here, so the phrase starts from the settled parameters.
    processor->render(out.left.data(), out.right.data(), timing.totalFrames, 0, timing.events);

    // The subtraction cannot wrap, since the total includes 96000 tail frames. The fade therefore
    // starts 91200 frames after the phrase has ended.
    const std::size_t fadeStart = frames - static_cast<std::size_t>(fadeFrames);
    for (std::size_t i = 0; i < static_cast<std::size_t>(fadeFrames); ++i) {
        // Falls in a straight line from 4799/4800 at the first faded frame to exactly 0 at the
        // last.
        const float gain =
            static_cast<float>(fadeFrames - 1 - static_cast<int64_t>(i)) / static_cast<float>(fadeFrames);
        out.left[fadeStart + i] *= gain;
        out.right[fadeStart + i] *= gain;
    }
    return out;
}

std::vector<uint8_t> waveData(const PackSound& sound, bool dry) {
    const PreviewChannels channels = render(sound, dry);
    return waveData(channels.left, channels.right);
}

std::vector<uint8_t> waveData(const std::vector<float>& left, const std::vector<float>& right) {
    // At the maximum of 1073741814 frames the RIFF size is 4294967292, just inside 32 bits, so
    // neither the cast nor the size fields below can overflow.
    ensure(left.size() == right.size() && left.size() <= static_cast<std::size_t>(maximumFrames));
    const auto n = static_cast<uint32_t>(left.size());
    std::vector<uint8_t> out;
    out.reserve(4 * static_cast<std::size_t>(n) + 44);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 are 36, plus 4
    // bytes per frame.
    put32(out, 4 * n + 36);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);       // integer PCM
    put16(out, 2);       // channels
    put32(out, 48000);   // frames per second
    put32(out, 192000);  // bytes per second
    put16(out, 4);       // bytes per frame
    put16(out, 16);      // bits per sample
    putTag(out, "data");
    put32(out, 4 * n);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Frames are interleaved, left before right. The cast to unsigned keeps the bit pattern,
        // so -32767 becomes 8001 hex and is written as 01 80.
        put16(out, static_cast<uint16_t>(sampleOf(left[i])));
        put16(out, static_cast<uint16_t>(sampleOf(right[i])));
    }
    return out;
}

}  // namespace nolve::SoundPreview
