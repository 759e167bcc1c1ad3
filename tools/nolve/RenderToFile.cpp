// `nolve render`: plays the unit block by block as a host's render thread would and writes a
// 32-bit float stereo WAV file (RF64 when the data outgrows a WAV).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "SynthCore/base/Numeric.hpp"
#include "platform/AudioBufferList.hpp"
#include "platform/RenderEvent.hpp"
#include "tools/nolve/Commands.hpp"
#include "tools/nolve/SoundFile.hpp"

namespace nolve::cli {

namespace {

// Plays the given notes, or the patch's own steps, through a unit and writes the result to a sound
// file. The output format and block size are set first, then the sound and tempo, and only after
// that are render resources allocated. Notes become events at absolute frames, sorted once. The
// loop then hands each block the events that fall inside it, renders two separate channels and
// interleaves them for the file.
struct Note {
    std::int64_t note = 60;
    double start = 0.0;   // seconds
    double length = 0.0;  // seconds
    std::int64_t velocity = 100;
};

// The values here apply when an option is left out. Without a tempo the unit gets no musical
// context at all, and a missing output is refused at the end of parsing.
struct RenderOptions {
    SoundOptions sound;
    std::vector<Note> notes;
    double seconds = 6.0;
    std::int64_t rate = 48000;
    std::int64_t block = 512;
    std::optional<double> tempo;
    std::optional<std::string> output;
};

Note parseNote(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // Splits at each colon and keeps empty fields, so '60::1' still counts as three and the empty
    // one goes to parseNumber. '60:0.5:1' gives note 60 at 0.5 s for 1 s with the default velocity
    // of 100.
    while (true) {
        const std::size_t colon = text.find(':', begin);
        fields.push_back(text.substr(begin, colon == std::string_view::npos ? std::string_view::npos : colon - begin));
        if (colon == std::string_view::npos) break;
        begin = colon + 1;
    }
    if (fields.size() != 3 && fields.size() != 4) {
        throw UsageError("--note: '" + std::string(text) + "' is not NOTE:START:LENGTH[:VELOCITY]");
    }
    Note note;
    note.note = parseInteger(fields[0], "--note NOTE");
    note.start = parseNumber(fields[1], "--note START");
    note.length = parseNumber(fields[2], "--note LENGTH");
    if (fields.size() == 4) note.velocity = parseInteger(fields[3], "--note VELOCITY");
    // These limits also allow eventsOf to narrow note and velocity to one byte without loss.
    if (note.note < 0 || note.note > 127) throw UsageError("--note: NOTE must be a MIDI note, 0...127");
    if (note.start < 0.0) throw UsageError("--note: START must be 0 or more seconds");
    if (note.length <= 0.0) throw UsageError("--note: LENGTH must be more than 0 seconds");
    if (note.velocity < 1 || note.velocity > 127) throw UsageError("--note: VELOCITY must be 1...127");
    return note;
}

RenderOptions parseRenderOptions(ArgumentReader& reader) {
    RenderOptions options;
    while (!reader.done()) {
        const std::string_view option = reader.take();
        if (readSoundOption(option, reader, options.sound)) continue;
        if (option == "--note") {
            options.notes.push_back(parseNote(reader.value(option)));
        } else if (option == "--seconds") {
            options.seconds = parseNumber(reader.value(option), "--seconds");
            // Bounds the frame count as well: 3600 s at the highest rate of 384000 Hz is
            // 1,382,400,000 frames.
            if (options.seconds <= 0.0 || options.seconds > 3600.0) {
                throw UsageError("--seconds must be more than 0 and at most 3600");
            }
        } else if (option == "--rate") {
            options.rate = parseInteger(reader.value(option), "--rate");
            if (options.rate < 8000 || options.rate > 384000) throw UsageError("--rate must be 8000...384000 Hz");
        } else if (option == "--block") {
            options.block = parseInteger(reader.value(option), "--block");
            if (options.block < 1 || options.block > 16384) throw UsageError("--block must be 1...16384 frames");
        } else if (option == "--tempo") {
            options.tempo = parseNumber(reader.value(option), "--tempo");
            if (*options.tempo < 40.0 || *options.tempo > 240.0) throw UsageError("--tempo must be 40...240 BPM");
        } else if (option == "-o" || option == "--output") {
            options.output = std::string(reader.value(option));
        } else {
            throw UsageError("render: unknown option '" + std::string(option) + "'");
        }
    }
    if (!options.output) throw UsageError("render: name the WAV file to write with -o FILE.wav");
    return options;
}

// A MIDI event at an absolute frame; at equal frames a note-off goes before a note-on, so a note
// played again right after it ends starts anew.
struct TimedEvent {
    std::int64_t frame;
    bool noteOn;
    RenderEvent event;
};

// The events of notes that start inside the file's `totalFrames`; a note that starts at or after
// the end is never sent, and a note-off past the end is never reached.
std::vector<TimedEvent> eventsOf(const std::vector<Note>& notes, double rate, std::int64_t totalFrames) {
    std::vector<TimedEvent> events;
    const auto end = static_cast<double>(totalFrames);
    for (const Note& note : notes) {
        const double start = note.start * rate;
        // Written as a negated comparison so that a NaN is skipped too. It also keeps a huge start
        // time away from the integer conversion. With 6 s at 48000 Hz the end is 288000, so a note
        // starting at 6.0 is dropped.
        if (!(start < end)) continue;
        // At 48000 Hz a note from 0.5 s lasting 1 s is on at frame 24000 and off at 72000. A note
        // shorter than a frame is still held for one, because its off is at least on + 1.
        const auto on = truncToInt<std::int64_t>(start);
        // Both ends lie within 0...totalFrames, so neither the cast nor the + 1 can overflow.
        const auto off = std::max(on + 1, truncToInt<std::int64_t>(std::min((note.start + note.length) * rate, end)));
        const auto key = static_cast<std::uint8_t>(note.note);
        // 0x90 and 0x80 are the MIDI status bytes for note-on and note-off on the first channel.
        events.push_back({on, true, RenderEvent::midiEvent(on, 0x90, key, static_cast<std::uint8_t>(note.velocity))});
        events.push_back({off, false, RenderEvent::midiEvent(off, 0x80, key, 0)});
    }
    // Stable, so events of the same kind at the same frame, such as the notes of a chord, keep the
    // order in which they were given.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.noteOn && b.noteOn);
    });
    return events;
}

// The musical context a host with a fixed tempo answers with.
bool fixedTempo(void* context, double* currentTempo, double*, std::int64_t*, double*, std::int64_t*, double*) noexcept {
    // Only the tempo is answered, and the other outputs stay as the caller left them. The context
    // is the address of the tempo variable in runRender.
    if (currentTempo != nullptr) *currentTempo = *static_cast<const double*>(context);
    return true;
}

}  // namespace

int runRender(ArgumentReader& reader) {
    RenderOptions options = parseRenderOptions(reader);
    const auto unit = makeUnit();
    const LoadedSound loaded = loadSound(*unit, options.sound);

    const auto bus = unit->outputBusses()->operator[](0);
    // setFormat returns an error when it refuses and nothing when it accepts, so a true result
    // here means failure.
    if (bus == nullptr || bus->setFormat(AudioFormat::standard(static_cast<double>(options.rate), 2))) {
        throw std::runtime_error("the unit refused a stereo bus at " + std::to_string(options.rate) + " Hz");
    }
    const auto block = static_cast<std::uint32_t>(options.block);
    // The largest frame count a render call below will ask for; the last block may be shorter.
    if (!unit->setMaximumFramesToRender(block)) throw std::runtime_error("the unit refused the block size");

    restoreSound(*unit, options.sound, loaded);
    // Without notes of its own the patch's 16 steps play.
    if (options.notes.empty() && !options.sound.setsParameter("sequencerOn")) {
        // Done after restoreSound, so it overrides what a preset or document says about the
        // sequencer. A sequencerOn value given by the user skips this step.
        unit->parameterTree()->parameterWithIdentifier("sequencerOn")->setValue(1.0f);
    }
    setParameters(*unit, options.sound);

    // The context block keeps this variable's address, so it must live until rendering is over.
    // The 0.0 is never handed out, as the block is set only when a tempo was given.
    double tempo = options.tempo.value_or(0.0);
    if (options.tempo && !unit->setMusicalContextBlock(MusicalContextBlock{&fixedTempo, &tempo})) {
        throw std::runtime_error("the unit refused the musical context");
    }
    if (PlatformStatus error = unit->allocateRenderResources()) {
        throw std::runtime_error("allocating render resources failed (" + error->domain + " " +
                                 std::to_string(error->code) + ")");
    }

    const auto rate = static_cast<double>(options.rate);
    // Rounded to the nearest frame and raised to at least 1: 0.00001 s at 48000 Hz is 0.48 frames,
    // which rounds to 0 and becomes 1.
    const std::int64_t totalFrames =
        std::max<std::int64_t>(1, truncToInt<std::int64_t>(std::round(options.seconds * rate)));
    const std::vector<TimedEvent> events = eventsOf(options.notes, rate, totalFrames);
    // Built after the setup steps above that can throw, and told the full length in advance. The
    // loop has written exactly that many frames when it completes.
    FloatSoundFile file(*options.output, static_cast<int>(options.rate), 2, static_cast<std::uint64_t>(totalFrames));

    const RenderBlock renderBlock = unit->renderBlock();
    std::vector<float> left(block);
    std::vector<float> right(block);
    std::vector<float> interleaved(2 * std::size_t{block});
    std::vector<RenderEvent> blockEvents;
    std::size_t nextEvent = 0;

    for (std::int64_t position = 0; position < totalFrames; position += block) {
        // The last block takes what is left: 288000 frames in blocks of 512 make 562 full blocks
        // and one of 256.
        const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(block, totalFrames - position));
        blockEvents.clear();
        // The events are sorted, so one index that only moves forward is enough. With blocks of
        // 512, an event at frame 1000 goes into the second block, which covers 512 to 1023, and
        // keeps its absolute frame.
        while (nextEvent < events.size() && events[nextEvent].frame < position + frames) {
            blockEvents.push_back(events[nextEvent++].event);
        }
        // Linked only once the block's events are all in the vector, because adding more could
        // move them in memory.
        const RenderEvent* head = linkRenderEvents(blockEvents);

        // Rebuilt for each block, since the byte size follows the frame count at 4 bytes per float
        // and the data pointers must lead back to the two vectors.
        std::array<AudioBuffer, 2> buffers{AudioBuffer{1, frames * 4u, left.data()},
                                           AudioBuffer{1, frames * 4u, right.data()}};
        AudioBufferList list{2, buffers.data()};
        AudioUnitRenderActionFlags flags = 0;
        // Only the sample time is flagged as valid, so the zero host time is not to be read as a
        // real one.
        const AudioTimeStamp time{static_cast<double>(position), 0, audio_time_stamp_flags::sampleTimeValid};
        const AudioUnitStatus status = renderBlock(&flags, time, frames, 0, list, head);
        if (status != audio_unit_status::noError) {
            throw std::runtime_error("the render block returned " + std::to_string(status));
        }
        // Read through the buffer list and not from left and right, because an audio unit may
        // point the buffers at memory of its own.
        const auto* l = static_cast<const float*>(buffers[0].data);
        const auto* r = static_cast<const float*>(buffers[1].data);
        for (std::uint32_t k = 0; k < frames; ++k) {
            interleaved[2 * std::size_t{k}] = l[k];
            interleaved[2 * std::size_t{k} + 1] = r[k];
        }
        file.write(interleaved.data(), frames);
    }
    unit->deallocateRenderResources();
    // Reached only when every block was rendered, since a failing block throws out of the loop.
    file.finish();
    return 0;
}

}  // namespace nolve::cli
