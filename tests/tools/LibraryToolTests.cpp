// The library's commands of the built `nolve` binary: previews, MIDI export, handoff and rows,
// checked against the library's own operations and read back with libsndfile.

#include <gtest/gtest.h>

#include "RunProcess.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sndfile.h>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/library/KelmBackingTransfer.hpp"
#include "SynthCore/library/MIDISequence.hpp"
#include "SynthCore/library/SoundPreview.hpp"

namespace nolve {
namespace {

namespace fs = std::filesystem;

using CommandRun = testing::ProcessRun;
using testing::slurpFile;

// Runs the built binary as a child process in a fresh directory for each test, then compares its
// exit status, output streams and files with results computed in this process by the library. The
// expected values are not stored images: a change to the library's sound or MIDI data moves both
// sides together, so the tests catch a command that departs from the library, not a change in the
// sound itself. Reading the WAV files back through libsndfile adds a check that does not depend on
// the library's own writer.
std::vector<uint8_t> bytesOf(const fs::path& path) {
    const std::string s = slurpFile(path);
    // Plain char may be signed; the conversion to uint8_t wraps modulo 256, so a byte held as -1
    // becomes 255 and compares equal to the library's bytes.
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A fresh working directory per test; the binary runs inside it.
class LibraryToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test runs going on at the same time out of each
        // other's folders. Process ids are reused, so a folder left by a run that crashed is
        // cleared before the new one is made.
        dir = fs::temp_directory_path() / ("nolve-librarytool-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // GoogleTest calls this after a failed ASSERT too, so the files of a failing test are gone
    // once it ends.
    void TearDown() override { fs::remove_all(dir); }

    // Puts the binary's path in front of the arguments and runs it in dir, which is why the tests
    // can pass bare names such as "first.wav" and then look for them under dir.
    CommandRun nolve(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{NOLVE_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::runProcess(std::move(command), dir);
    }

    // Directory iteration has no defined order, so the names are sorted and callers must compare
    // with a sorted list. Subfolders are listed by name but not entered, and a folder that does
    // not exist throws.
    std::vector<std::string> entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// Needs a first pack holding at least one sound, since front() on an empty container is undefined.
const PackSound& firstPackSound() { return FactorySoundPacks::all().front().sounds.front(); }
const SequencePattern& firstSequence() { return FactorySequences::all().front(); }

struct Wav {
    // Zeroed because libsndfile expects the format field to be 0 when a file is opened for
    // reading.
    SF_INFO info{};
    std::vector<short> samples;
};

// A file that cannot be opened gives zero frames and no samples instead of an error, so callers
// have to check the frame count before they index the samples.
Wav readWav(const fs::path& path) {
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) return wav;
    // Samples are interleaved: 48000 stereo frames need 96000 shorts. The read below counts in
    // frames, not in single samples.
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_readf_short(file, wav.samples.data(), wav.info.frames);
    sf_close(file);
    return wav;
}

// With no sound named, the command takes the first sound of the first pack. The exact folder
// listing also shows that no temporary file stays behind.
TEST_F(LibraryToolTest, PreviewWritesTheImageOfAPackSound) {
    const CommandRun run = nolve({"preview", "-o", "first.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"first.wav"});
    const PackSound& sound = firstPackSound();
    EXPECT_EQ(bytesOf(dir / "first.wav"), SoundPreview::waveData(sound, false));

    const Wav wav = readWav(dir / "first.wav");
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.samplerate, 48000);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.frames, SoundPreview::plan(sound).totalFrames);

    // By name and by id, dry or not.
    ASSERT_EQ(nolve({"preview", sound.preset.patch.name, "-o", "by-name.wav"}).status, 0);
    ASSERT_EQ(nolve({"preview", sound.id(), "--dry", "-o", "dry.wav"}).status, 0);
    EXPECT_EQ(bytesOf(dir / "by-name.wav"), bytesOf(dir / "first.wav"));
    EXPECT_EQ(bytesOf(dir / "dry.wav"), SoundPreview::waveData(sound, true));
}

// Every pack sound of the catalogue, rendered concurrently: each file is a preview that is
// audible and ends in silence.
TEST_F(LibraryToolTest, PreviewAllWritesEveryPackSound) {
    // A link planted in the folder under a sound's file name is replaced, not written through.
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "outside";
    fs::create_directories(dir / "previews");
    fs::create_symlink(outside, dir / "previews" / (firstPackSound().id() + ".wav"));

    const CommandRun run = nolve({"preview", "--all", "-o", "previews"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected;
    std::vector<const PackSound*> sounds;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) {
            expected.push_back(sound.id() + ".wav");
            sounds.push_back(&sound);
        }
    }
    // Sorted to match entries(). Comparing whole lists also exposes a repeated id: two sounds
    // sharing one would be expected twice but leave a single file.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir / "previews"), expected);
    // Standard error is a file here, not a terminal: one line at the end, no running count.
    EXPECT_EQ(run.err, "preview: " + std::to_string(sounds.size()) + "/" + std::to_string(sounds.size()) + " sounds\n");
    EXPECT_TRUE(run.out.empty());
    // Writing through the link would change this text; the check after it fails if the link itself
    // was left in place.
    EXPECT_EQ(slurpFile(outside), "outside");
    EXPECT_FALSE(fs::is_symlink(dir / "previews" / (firstPackSound().id() + ".wav")));

    for (const PackSound* sound : sounds) {
        const Wav wav = readWav(dir / "previews" / (sound->id() + ".wav"));
        // This has to stop the test on a mismatch: an unreadable file has no samples, and size() -
        // 1 below would then wrap around.
        ASSERT_EQ(wav.info.frames, SoundPreview::plan(*sound).totalFrames) << sound->id();
        ASSERT_EQ(wav.info.channels, 2);
        int peak = 0;
        // Widened to int so that the magnitude of -32768, which does not fit a 16-bit short, is
        // still correct.
        for (short s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // 300 of 32768 is about -41 dB relative to full scale, a low bar that only a nearly silent
        // render misses.
        EXPECT_GT(peak, 300) << sound->id();
        // In interleaved stereo the last two samples are the right and left of the final frame.
        EXPECT_EQ(wav.samples[wav.samples.size() - 1], 0) << sound->id();
        EXPECT_EQ(wav.samples[wav.samples.size() - 2], 0) << sound->id();
    }
}

TEST_F(LibraryToolTest, ExportMidiWritesTheSequenceFile) {
    const SequencePattern& pattern = firstSequence();
    ASSERT_EQ(nolve({"export-midi", pattern.id, "-o", "a.mid"}).status, 0);
    // Without options the root is 48 and the scale 0; the handoff command is held to the same
    // defaults.
    EXPECT_EQ(bytesOf(dir / "a.mid"), MIDISequence::data(pattern, 48, 0));
    ASSERT_EQ(nolve({"export-midi", pattern.id, "--root", "60", "--scale", "3", "-o", "b.mid"}).status, 0);
    EXPECT_EQ(bytesOf(dir / "b.mid"), MIDISequence::data(pattern, 60, 3));
    // Both ends of the stated ranges.
    ASSERT_EQ(nolve({"export-midi", pattern.id, "--root", "0", "--scale", "0", "-o", "c.mid"}).status, 0);
    EXPECT_EQ(bytesOf(dir / "c.mid"), MIDISequence::data(pattern, 0, 0));
    ASSERT_EQ(nolve({"export-midi", pattern.id, "--root", "127", "--scale", "4", "-o", "d.mid"}).status, 0);
    EXPECT_EQ(bytesOf(dir / "d.mid"), MIDISequence::data(pattern, 127, 4));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.mid", "b.mid", "c.mid", "d.mid"}));
}

TEST_F(LibraryToolTest, HandoffPrintsTheUrl) {
    const SequencePattern& pattern = FactorySequences::all().back();
    CommandRun run = nolve({"handoff", pattern.id});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, KelmBackingTransfer(pattern, 48, 0).handoffURL() + "\n");
    run = nolve({"handoff", pattern.id, "--root", "72", "--scale", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, KelmBackingTransfer(pattern, 72, 4).handoffURL() + "\n");
    // The URL goes to standard output only, so the folder must stay empty.
    EXPECT_TRUE(entries(dir).empty());
}

TEST_F(LibraryToolTest, LibraryRowsGroupTheFactorySounds) {
    const CommandRun run = nolve({"library", "rows", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json::Value rows = json::parse(run.out);
    ASSERT_TRUE(rows.is_array());
    std::set<std::string> seen;
    std::size_t listed = 0;
    bool foundSubCurrent = false;
    for (const json::Value& row : rows) {
        std::vector<std::string> keys;
        for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
        // The keys are compared in the order they are iterated, so reordering them fails as well.
        // A mismatch ends the test before the lookups below rely on them.
        ASSERT_EQ(keys, (std::vector<std::string>{"sound", "name", "role", "variations"}));
        seen.insert(row["sound"].get<std::string>());
        ++listed;
        for (const json::Value& v : row["variations"]) {
            seen.insert(v.get<std::string>());
            ++listed;
        }
        if (row["name"] == "Sub current") {
            foundSubCurrent = true;
            EXPECT_EQ(row["role"], "BASS");
            EXPECT_EQ(row["variations"].size(), 2u);
        }
    }
    EXPECT_TRUE(foundSubCurrent);
    // Both counts are needed. With ten sounds, listing one twice and dropping another still gives
    // listed = 10, but seen holds only 9.
    EXPECT_EQ(listed, FactorySounds::all().size());
    EXPECT_EQ(seen.size(), FactorySounds::all().size());

    const CommandRun text = nolve({"library", "rows"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The text form prints a line for each sound, variations included, not one for each row.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), static_cast<long>(listed));
    EXPECT_EQ(text.out.substr(0, 2), "0\t");
}

struct BadCase {
    std::vector<std::string> arguments;
    int status;
    const char* message;  // a piece of the error text
};

TEST_F(LibraryToolTest, BadArgumentsFailClearlyAndWriteNothing) {
    const std::string seq = firstSequence().id;
    // This ordinary file blocks the last case, which asks for a folder of that name, and is the
    // only entry allowed to exist after any case.
    std::ofstream(dir / "taken") << "x";
    // Status 2 is for arguments that are refused, 1 for output that cannot be written. The long
    // numbers are the edges of a signed 64-bit integer: 9223372036854775807 still parses and fails
    // the range check, while one more no longer fits and is reported as not an integer. The
    // handoff root has a narrower range than the export root, so 35 and 73 are refused there.
    const std::vector<BadCase> cases{
        {{"preview", "No such sound", "-o", "x.wav"}, 2, "no pack sound"},
        {{"preview"}, 2, "-o FILE.wav is required"},
        {{"preview", "--all", firstPackSound().id(), "-o", "d"}, 2, "not both"},
        {{"preview", "--loud", "-o", "x.wav"}, 2, "unexpected argument"},
        {{"preview", "-o"}, 2, "needs a value"},
        {{"export-midi", "nolve.seq.none", "-o", "x.mid"}, 2, "no factory sequence"},
        {{"export-midi", seq}, 2, "-o FILE.mid is required"},
        {{"export-midi", seq, "--root", "9223372036854775807", "-o", "x.mid"}, 2, "--root must be 0...127"},
        {{"export-midi", seq, "--root", "-1", "-o", "x.mid"}, 2, "--root must be 0...127"},
        {{"export-midi", seq, "--root", "128", "-o", "x.mid"}, 2, "--root must be 0...127"},
        {{"export-midi", seq, "--scale", "5", "-o", "x.mid"}, 2, "--scale must be 0...4"},
        {{"export-midi", seq, "--scale", "-1", "-o", "x.mid"}, 2, "--scale must be 0...4"},
        {{"export-midi", seq, "--scale", "-9223372036854775808", "-o", "x.mid"}, 2, "--scale must be 0...4"},
        {{"export-midi", seq, "--scale", "9223372036854775808", "-o", "x.mid"}, 2, "not an integer"},
        {{"export-midi", seq, "--root", "high", "-o", "x.mid"}, 2, "not an integer"},
        {{"handoff"}, 2, "name a factory sequence"},
        {{"handoff", seq, "--root", "35"}, 2, "--root must be 36...72"},
        {{"handoff", seq, "--root", "73"}, 2, "--root must be 36...72"},
        {{"handoff", seq, "--scale", "-1"}, 2, "--scale must be 0...4"},
        {{"handoff", seq, "--scale", "5"}, 2, "--scale must be 0...4"},
        {{"library", "rows", "--xml"}, 2, "unknown option"},
        {{"library", "songs"}, 2, "(presets, sounds, sequences, arps, rows)"},
        {{"library"}, 2, "presets, sounds, sequences, arps or rows"},
        {{"preview", "-o", "missing/x.wav"}, 1, "cannot write"},
        {{"preview", "-o", "."}, 1, "cannot write"},
        {{"export-midi", seq, "-o", "missing/x.mid"}, 1, "cannot write"},
        {{"preview", "--all", "-o", "taken"}, 1, "cannot write"},
    };
    for (const BadCase& c : cases) {
        const CommandRun run = nolve(c.arguments);
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        EXPECT_EQ(run.status, c.status) << joined;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << joined;
        // Checked after each case, so a stray file is first reported with the arguments that made
        // it.
        EXPECT_EQ(entries(dir), std::vector<std::string>{"taken"}) << joined;
    }
}

TEST_F(LibraryToolTest, HelpListsTheLibraryCommands) {
    const CommandRun run = nolve({"--help"});
    ASSERT_EQ(run.status, 0);
    // Each usage is searched for as a piece of the help text, so its order and the text around it
    // may change, but not its wording or inner spacing.
    for (const char* usage : {"preview [SOUND] [--dry] -o FILE.wav", "preview --all [--dry] -o DIR",
                              "export-midi SEQUENCE [--root N] [--scale S] -o FILE.mid",
                              "handoff SEQUENCE [--root N] [--scale S]", "library rows [--json]"}) {
        EXPECT_NE(run.out.find(usage), std::string::npos) << usage;
    }
}

}  // namespace
}  // namespace nolve
