// The Standard MIDI File export byte for byte, its timing rules, and a file read back by an
// independent MIDI reader (Debian's python3-mido).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryTestSupport.hpp"
#include "SynthCore/library/MIDISequence.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/PatchError.hpp"

namespace nolve {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks how MIDISequence::data turns a SequencePattern, a root note and a scale number into the
// bytes of a Standard MIDI File. Small builders make the patterns; some tests compare raw bytes at
// fixed positions, while others send the file through parse and compare notes in absolute ticks.
// The file counts 480 ticks per quarter note, so an unswung step lasts 120 ticks at division 1 and
// sixteen of them 1920. The last test gives a file to an outside reader, which would expose a
// mistake that the export and parse had in common.
SequencePattern defaultPattern(float bpm = 120.0f) {
    SequencePattern p;
    p.id = "nolve.seq.test";
    p.name = "Test";
    p.category = "TEST";
    p.bpm = bpm;
    p.steps = Patch::defaultSteps();
    return p;
}

// A pattern of rests apart from the steps given.
SequencePattern patternOf(std::vector<SequenceStep> steps, int64_t division = 1, float swing = 0.0f) {
    SequencePattern p = defaultPattern();
    p.division = division;
    p.swing = swing;
    // Fills up to sixteen steps with rests, which have no offset. The export refuses a pattern
    // with a step missing, so a test can list just the steps it cares about. Steps after the
    // sixteenth would be cut off.
    steps.resize(16, SequenceStep::plain(std::nullopt, 0.8f, 0.65f));
    p.steps = std::move(steps);
    return p;
}

// With the defaults a note has MIDI velocity 102 (0.8 x 127 = 101.6, rounded) and sounds for 78 of
// a step's 120 ticks (0.65 x 120).
SequenceStep note(int64_t offset, float velocity = 0.8f, float gate = 0.65f) {
    return SequenceStep::plain(offset, velocity, gate);
}

// Ticks count from the start of the track. An off of -1 marks a note that has not been ended yet,
// and it stays in the result if the track has no note off for it, so a comparison with the
// expected notes fails.
struct Note {
    int64_t on;
    int64_t off;
    int note;
    int velocity;
    friend bool operator==(const Note&, const Note&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Note& n) {
        return o << "{" << n.on << "-" << n.off << " note " << n.note << " vel " << n.velocity << "}";
    }
};

// Our own reading of a track: the notes with absolute ticks, the tempo and the end tick.
struct Track {
    // Microseconds per quarter note, as the file stores it; -1 means no tempo event was found.
    int64_t tempo = -1;
    std::vector<Note> notes;
    int64_t end = -1;
};

// Reads seven bits per byte, most significant group first, until a byte has its high bit clear,
// and leaves the position after it. 83 60 gives 3 x 128 + 96 = 480. Reading past the end throws
// through at().
int64_t readVariableLength(const Bytes& b, std::size_t& at) {
    int64_t v = 0;
    while (true) {
        const uint8_t byte = b.at(at++);
        v = (v << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) return v;
    }
}

// Handles just the events these tests expect: meta events, and note on and note off on channel 0
// with their status byte written out each time. Running status would be misread.
Track parse(const Bytes& file) {
    Track t;
    // The first event follows the 14-byte header chunk and the 8 bytes of the track's tag and
    // length.
    std::size_t at = 22;
    int64_t tick = 0;
    std::vector<std::pair<int64_t, std::size_t>> open;  // note -> index in notes
    while (at < file.size()) {
        // Delta times are added up, so the notes carry absolute ticks that can be compared
        // directly.
        tick += readVariableLength(file, at);
        const uint8_t status = file.at(at);
        if (status == 0xFF) {
            const uint8_t type = file.at(at + 1);
            // The length is taken as one byte, which holds for meta events shorter than 128 bytes.
            const uint8_t length = file.at(at + 2);
            if (type == 0x51) t.tempo = file.at(at + 3) << 16 | file.at(at + 4) << 8 | file.at(at + 5);
            if (type == 0x2F) t.end = tick;
            at += 3 + length;
        } else if (status == 0x90) {
            t.notes.push_back(Note{tick, -1, file.at(at + 1), file.at(at + 2)});
            at += 3;
        } else {
            EXPECT_EQ(status, 0x80);
            EXPECT_EQ(file.at(at + 2), 0);
            // Ends the earliest note of this pitch that is still open, so repeated notes pair up
            // in the order they started. Without the break one note off would end every open note
            // of the pitch.
            for (Note& n : t.notes) {
                if (n.note == file.at(at + 1) && n.off < 0) {
                    n.off = tick;
                    break;
                }
            }
            at += 3;
        }
    }
    return t;
}

TEST(MIDISequenceTest, VariableLengthQuantities) {
    // The values sit on both sides of each change in size: 127 and 128, 16383 and 16384.
    // 0x0FFFFFFF is the greatest value four bytes can hold, and a negative time is written as 0.
    const std::vector<std::pair<int64_t, Bytes>> cases{
        {-5, {0x00}},
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {480, {0x83, 0x60}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, expected] : cases) {
        Bytes out;
        MIDISequence::appendVariableLength(out, value);
        EXPECT_EQ(out, expected) << value;
    }
}

TEST(MIDISequenceTest, TempoBytes) {
    // The three bytes are 60,000,000 / bpm, rounded and big-endian. 128 bpm gives 468,750 = 07 27
    // 0E, and 90 bpm gives 666,666.67, which becomes 666,667 = 0A 2C 2B.
    const std::vector<std::pair<float, Bytes>> cases{
        {120.0f, {0x07, 0xA1, 0x20}}, {128.0f, {0x07, 0x27, 0x0E}}, {90.0f, {0x0A, 0x2C, 0x2B}},
        {40.0f, {0x16, 0xE3, 0x60}},  {240.0f, {0x03, 0xD0, 0x90}},
    };
    for (const auto& [bpm, expected] : cases) {
        const Bytes file = MIDISequence::data(defaultPattern(bpm), 48, 0);
        EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 29),
                  (Bytes{0x00, 0xFF, 0x51, 0x03, expected[0], expected[1], expected[2]}))
            << bpm;
    }
}

TEST(MIDISequenceTest, SixteenDefaultStepsAreA161ByteFile) {
    const Bytes file = MIDISequence::data(defaultPattern(), 48, 0);
    // 22 bytes of headers, 7 of tempo, 16 notes of 8 bytes and 4 for the end of track make 161.
    // Every delta here is below 128 and so takes one byte.
    ASSERT_EQ(file.size(), 161u);
    // Format 0 with one track, 01 E0 = 480 ticks per quarter note, and a track length of 161 - 22
    // = 139.
    const Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 139};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 22), header);
    // The first note: on at 0, off 78 ticks later, then the second note 42 ticks after that.
    EXPECT_EQ(Bytes(file.begin() + 29, file.begin() + 41),
              (Bytes{0x00, 0x90, 48, 102, 78, 0x80, 48, 0, 42, 0x90, 48, 102}));
    // The last note ends at 1800 + 78 = 1878, so the end of track waits 42 ticks more to complete
    // the sixteenth step at 1920.
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{42, 0xFF, 0x2F, 0x00}));

    const Track track = parse(file);
    EXPECT_EQ(track.tempo, 500000);
    ASSERT_EQ(track.notes.size(), 16u);
    const int offsets[16] = {0, 0, 7, 12, 0, 3, 7, 10, 0, 0, 7, 15, 12, 7, 3, 7};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(track.notes[static_cast<std::size_t>(i)], (Note{120 * i, 120 * i + 78, 48 + offsets[i], 102}));
    }
    EXPECT_EQ(track.end, 1920);
}

TEST(MIDISequenceTest, Velocities) {
    // 0.5 x 127 = 63.5 rounds up to 64. 0.001 and 0.0039 would round to 0, but a note on with
    // velocity 0 means note off in MIDI, so a sounding step gets at least 1.
    const std::vector<std::pair<float, int>> cases{{0.5f, 64}, {0.001f, 1}, {1.0f, 127}, {0.8f, 102}, {0.0039f, 1}};
    for (const auto& [velocity, expected] : cases) {
        const Track track = parse(MIDISequence::data(patternOf({note(0, velocity)}), 60, 0));
        ASSERT_EQ(track.notes.size(), 1u);
        EXPECT_EQ(track.notes[0].velocity, expected) << velocity;
    }
}

TEST(MIDISequenceTest, SwingLengthensEvenStepsAndShortensOdd) {
    std::vector<SequenceStep> steps(16, note(0));
    Track track = parse(MIDISequence::data(patternOf(steps, 1, 0.2f), 60, 0));
    ASSERT_EQ(track.notes.size(), 16u);
    // Swing 0.2 makes the pair 144 and 96 ticks, which still adds up to 240.
    EXPECT_EQ(track.notes[1].on, 144);
    EXPECT_EQ(track.notes[2].on, 240);
    EXPECT_EQ(track.end, 1920);

    // Division 2 halves the step to 60 ticks. Swing 0.125 gives 67.5 and 52.5, rounded separately
    // to 68 and 53, so a pair lasts 121 ticks and the pattern 968 instead of 960.
    track = parse(MIDISequence::data(patternOf(steps, 2, 0.125f), 60, 0));
    EXPECT_EQ(track.notes[1].on, 68);
    EXPECT_EQ(track.notes[2].on, 121);
    EXPECT_EQ(track.notes[15].on, 7 * 121 + 68);
    EXPECT_EQ(track.end, 8 * 121);

    // Division 0 doubles the step to 240 ticks.
    track = parse(MIDISequence::data(patternOf(steps, 0, 0.0f), 60, 0));
    EXPECT_EQ(track.notes[1].on, 240);
    EXPECT_EQ(track.notes[0].off, 156);  // 0.65 x 240
}

TEST(MIDISequenceTest, RatchetsDelayAndGate) {
    SequenceStep ratchet = note(0);
    // Three ratchets split 120 ticks into slots of 40, and the gate applies to the slot: 0.65 x 40
    // = 26.
    ratchet.ratchets = 3;
    SequenceStep delayed = note(2, 0.8f, 1.0f);
    // Half a step of delay moves the start from 120 to 180. Even with a full gate the note stops
    // at 240, where its step ends.
    delayed.delay = 0.5f;
    SequenceStep shortGate = note(4, 0.8f, 0.05f);
    // Slots of 30 ticks with gate 0.05 give 1.5, which is written as 2 ticks.
    shortGate.ratchets = 4;
    const Track track = parse(MIDISequence::data(patternOf({ratchet, delayed, shortGate}), 60, 0));
    EXPECT_THAT(track.notes,
                ::testing::ElementsAre(Note{0, 26, 60, 102}, Note{40, 66, 60, 102}, Note{80, 106, 60, 102},
                                       Note{180, 240, 62, 102}, Note{240, 242, 64, 102}, Note{270, 272, 64, 102},
                                       Note{300, 302, 64, 102}, Note{330, 332, 64, 102}));
}

TEST(MIDISequenceTest, NoteOffBeforeNoteOnAtOneTick) {
    // In the opposite order the note off would cut the note of the same pitch that has just
    // started.
    const Bytes file = MIDISequence::data(patternOf({note(0, 0.8f, 1.0f), note(0, 0.8f, 1.0f)}), 60, 0);
    // Step 1 ends at tick 120, where step 2 starts: the note off is written first.
    EXPECT_EQ(Bytes(file.begin() + 29, file.begin() + 41),
              (Bytes{0x00, 0x90, 60, 102, 0x78, 0x80, 60, 0, 0x00, 0x90, 60, 102}));
}

TEST(MIDISequenceTest, SilentStepsAdvanceTimeOnly) {
    SequenceStep disabled = note(0);
    disabled.enabled = false;
    SequenceStep never = note(0);
    never.probability = 0.0f;
    const SequenceStep quiet = note(0, 0.0f);
    SequencePattern p = patternOf({disabled, never, quiet, note(5)});
    // Three silent steps of 120 ticks put the one audible note at 360.
    Track track = parse(MIDISequence::data(p, 60, 0));
    EXPECT_THAT(track.notes, ::testing::ElementsAre(Note{360, 438, 65, 102}));

    p = patternOf({});
    const Bytes file = MIDISequence::data(p, 60, 0);
    // With no notes, the whole duration lies in the delta before the end of track: 8F 00 is 15 x
    // 128 = 1920.
    EXPECT_EQ(Bytes(file.begin() + 29, file.end()), (Bytes{0x8F, 0x00, 0xFF, 0x2F, 0x00}));  // 1920 ticks
}

TEST(MIDISequenceTest, LengthDecidesTheStepsUsed) {
    SequencePattern p = defaultPattern();
    p.length = 1;
    Track track = parse(MIDISequence::data(p, 48, 0));
    EXPECT_EQ(track.notes.size(), 1u);
    EXPECT_EQ(track.end, 120);
    p.length = 5;
    track = parse(MIDISequence::data(p, 48, 0));
    EXPECT_EQ(track.notes.size(), 5u);
    EXPECT_EQ(track.end, 600);
}

TEST(MIDISequenceTest, ScaleAndClamping) {
    // Major scale on 48: offset 3 is halfway between 2 and 4 and takes the lower, 10 goes to 9...
    Track track = parse(MIDISequence::data(patternOf({note(3), note(10), note(1), note(-1)}), 48, 1));
    ASSERT_EQ(track.notes.size(), 4u);
    EXPECT_EQ(track.notes[0].note, 50);
    EXPECT_EQ(track.notes[1].note, 57);
    EXPECT_EQ(track.notes[2].note, 48);
    // -1 is the major seventh of the octave below, already in the scale, so it is kept.
    EXPECT_EQ(track.notes[3].note, 47);
    // ... and notes stay within 0...127, whatever the root; scales outside 1...4 are chromatic.
    track = parse(MIDISequence::data(patternOf({note(24), note(-24)}), 120, 9));
    // 120 + 24 = 144 is cut to 127, while 120 - 24 = 96 is in range and stays.
    EXPECT_EQ(track.notes[0].note, 127);
    EXPECT_EQ(track.notes[1].note, 96);
    track = parse(MIDISequence::data(patternOf({note(-24)}), -1000, 0));
    EXPECT_EQ(track.notes[0].note, 0);
}

TEST(MIDISequenceTest, RefusesInvalidPatternsAndOverflowingRoots) {
    SequencePattern p = defaultPattern();
    // 40 bpm is accepted by the tempo test above, so this lies just outside the range; likewise
    // four ratchets are accepted and five are not.
    p.bpm = 39.0f;
    EXPECT_THROW(MIDISequence::data(p, 48, 0), PatchError);
    p = defaultPattern();
    p.steps.pop_back();
    EXPECT_THROW(MIDISequence::data(p, 48, 0), PatchError);
    p = defaultPattern();
    p.steps[3].ratchets = 5;
    EXPECT_THROW(MIDISequence::data(p, 48, 0), PatchError);

    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    // The sum of root and offset would leave the 64-bit range, so it has to be refused before it
    // is formed: signed overflow is undefined behaviour.
    EXPECT_THROW(MIDISequence::data(patternOf({note(1)}), top, 0), PatchError);
    EXPECT_THROW(MIDISequence::data(patternOf({note(-1)}), bottom, 0), PatchError);
    // Offsets that cannot overflow, or steps that never sound, leave an extreme root usable.
    EXPECT_EQ(parse(MIDISequence::data(patternOf({note(0)}), top, 0)).notes.at(0).note, 127);
    EXPECT_EQ(parse(MIDISequence::data(patternOf({note(-24)}), top, 0)).notes.at(0).note, 127);
    SequenceStep silent = note(24);
    silent.enabled = false;
    // The disabled step's +24 would overflow here, so a range check that included silent steps
    // would fail this line.
    EXPECT_NO_THROW(MIDISequence::data(patternOf({silent, note(-3)}), top, 0));
}

// The reading of an independent MIDI library agrees with the notes and ticks the pattern implies.
TEST(MIDISequenceTest, IndependentReaderAgrees) {
    SequenceStep ratchet = note(7, 1.0f, 0.5f);
    ratchet.ratchets = 2;
    SequenceStep delayed = note(12, 0.5f, 1.0f);
    delayed.delay = 0.25f;
    SequencePattern p = patternOf({note(0), ratchet, delayed, note(-5, 0.3f, 0.2f)}, 1, 0.1f);
    p.bpm = 90.0f;
    p.length = 4;
    // The file is removed with this object, so it has to outlive the Python run below.
    const librarytests::TemporaryFile file("export.mid");
    file.write(MIDISequence::data(p, 60, 0));
    const librarytests::ProcessResult read = librarytests::runPython("read_midi.py", {file.path().string()});
    ASSERT_EQ(read.status, 0) << "python3-mido could not read the file";
    // Steps: 132, 108, 132, 108 ticks. Step 2 ratchets 2 x 54 with 27-tick notes; step 3 waits
    // 33 ticks and fills the step; step 4 plays 22 ticks (0.2 x 108 rounded).
    const std::string expected =
        "file 0 1 480\n"
        "tempo 0 666667\n"
        "note_on 0 0 60 102\n"
        "note_off 86 0 60 0\n"
        "note_on 132 0 67 127\n"
        "note_off 159 0 67 0\n"
        "note_on 186 0 67 127\n"
        "note_off 213 0 67 0\n"
        "note_on 273 0 72 64\n"
        "note_off 372 0 72 0\n"
        "note_on 372 0 55 38\n"
        "note_off 394 0 55 0\n"
        "end 480\n";
    // The first note plays 0.65 x 132 = 85.8, so 86 ticks. At 372 the note off of 72 comes before
    // the note on of 55, and the end is two swung pairs of 240.
    EXPECT_EQ(read.out, expected);
}

}  // namespace
}  // namespace nolve
