/*
 * Renders a pattern as a complete one-track MIDI file in memory. data() validates the pattern,
 * turns each sounding step into note-on and note-off events at absolute ticks, sorts them, and
 * only then writes the gaps between them as variable-length delta times. Swing, delay, ratchets
 * and gate are all worked into the tick positions, while a step's probability only decides whether
 * it sounds at all: anything above zero is written as a certain note.
 */
#include "SynthCore/library/MIDISequence.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "SynthCore/base/Numeric.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "SynthCore/model/SequencePitch.hpp"

namespace nolve::MIDISequence {
namespace {

struct Event {
    int64_t tick;
    int64_t order;  // among events of one tick: 0 tempo, 1 note off, 2 note on
    std::array<uint8_t, 6> bytes;
    std::size_t size;
};

// Rounds half away from zero; every quantity rounded here is small and finite.
int64_t rounded(double v) { return roundToInt<int64_t>(v); }

void putBigEndian(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

bool sounds(const SequenceStep& step) { return step.velocity > 0.0f && step.enabled && step.probability > 0.0f; }

}  // namespace

void appendVariableLength(std::vector<uint8_t>& out, int64_t value) {
    if (value <= 0) {
        out.push_back(0);
        return;
    }
    std::array<uint8_t, 10> groups{};
    std::size_t count = 0;
    // Seven-bit groups are collected lowest first and written highest first, with the top bit set
    // on all but the last: 240 splits into 0x70 and 0x01 and goes out as 0x81 0x70.
    for (auto v = static_cast<uint64_t>(value); v != 0; v >>= 7) groups[count++] = static_cast<uint8_t>(v & 0x7F);
    while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

std::vector<uint8_t> data(const SequencePattern& input, int64_t root, int64_t scale) {
    const SequencePattern pattern = input.validated();
    const std::size_t used =
        std::min<std::size_t>(static_cast<std::size_t>(pattern.length.value_or(16)), pattern.steps.size());
    // Root plus note is tested for overflow before any event is built, so such a pattern is
    // refused as a whole.
    for (std::size_t i = 0; i < used; ++i) {
        int64_t note = 0;
        if (sounds(pattern.steps[i]) && __builtin_add_overflow(root, pattern.steps[i].note, &note)) {
            throw PatchError(PatchError::invalidData);
        }
    }

    std::vector<Event> events;
    events.reserve(1 + used * 8);
    // Microseconds per quarter note, stored in three bytes: 120 bpm gives 500000, or 07 A1 20.
    const int64_t tempo = rounded(60000000.0 / static_cast<double>(pattern.bpm));
    events.push_back(Event{0,
                           0,
                           {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                            static_cast<uint8_t>(tempo)},
                           6});

    // Eighth, sixteenth and thirty-second steps, which holds only while a quarter note is 480
    // ticks; change it together with ticksPerQuarter.
    constexpr std::array<int64_t, 3> ticksPerStep{240, 120, 60};
    const int64_t stepLength = ticksPerStep[static_cast<std::size_t>(pattern.division)];
    const auto swing = static_cast<double>(pattern.swing);
    int64_t stepStart = 0;
    for (std::size_t i = 0; i < used; ++i) {
        const SequenceStep& step = pattern.steps[i];
        // Even steps gain what odd steps lose, so a pair keeps its length: with swing 0.2, 120
        // ticks become 144 and 96.
        const double stretch = i % 2 == 0 ? 1.0 + swing : 1.0 - swing;
        const int64_t stepTicks = std::max<int64_t>(1, rounded(stretch * static_cast<double>(stepLength)));
        if (sounds(step)) {
            const int64_t delayTicks = rounded(static_cast<double>(step.delay) * static_cast<double>(stepTicks));
            const int64_t start = stepStart + delayTicks;
            // Ratchets share the time left after the delay: 120 ticks with no delay and two
            // ratchets give 60 each, and a gate of 0.4 sounds 24 of them.
            const int64_t ratchetTicks = std::max<int64_t>(1, (stepTicks - delayTicks) / step.ratchets);
            const int64_t noteTicks =
                std::max<int64_t>(1, rounded(static_cast<double>(step.gate) * static_cast<double>(ratchetTicks)));
            const auto note = static_cast<uint8_t>(SequencePitch::resolvedNote(root, step.note, scale));
            // The floor of 1 matters because MIDI reads a note-on with velocity 0 as a note-off.
            const auto velocity =
                static_cast<uint8_t>(clampInt<int64_t>(roundToInt<int64_t>(step.velocity * 127.0f), 1, 127));
            const int64_t stepEnd = stepStart + stepTicks;
            for (int64_t r = 0; r < step.ratchets; ++r) {
                const int64_t on = start + r * ratchetTicks;
                events.push_back(Event{on, 2, {0x90, note, velocity}, 3});
                events.push_back(Event{std::min(on + noteTicks, stepEnd), 1, {0x80, note, 0}, 3});
            }
        }
        stepStart += stepTicks;
    }
    const int64_t totalTicks = stepStart;

    // At full gate one ratchet ends on the tick where the next begins. Putting the note-off first
    // keeps it from silencing the new note of the same pitch.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<uint8_t> track;
    track.reserve(events.size() * 5 + 8);
    int64_t previous = 0;
    for (const Event& event : events) {
        appendVariableLength(track, event.tick - previous);
        track.insert(track.end(), event.bytes.begin(), event.bytes.begin() + static_cast<std::ptrdiff_t>(event.size));
        previous = event.tick;
    }
    // The end marker sits at the end of the last step, so trailing rests still count towards the
    // length of a loop.
    appendVariableLength(track, totalTicks - previous);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> out;
    out.reserve(22 + track.size());
    putTag(out, "MThd");
    putBigEndian(out, 6, 4);
    putBigEndian(out, 0, 2);  // format 0
    putBigEndian(out, 1, 2);  // one track
    putBigEndian(out, static_cast<uint64_t>(ticksPerQuarter), 2);
    putTag(out, "MTrk");
    // The chunk's byte count comes before its data, which is why the track is built in its own
    // buffer first.
    putBigEndian(out, track.size(), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace nolve::MIDISequence
