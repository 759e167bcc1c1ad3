// Runs the built `nolve` binary as a user would and checks its output, files and exit codes.

#include <gtest/gtest.h>

#include "RunProcess.hpp"
#include "LimitedRun.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/engine/SynthProcessor.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/model/ArpPattern.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"
#include "SynthCore/model/SequencePattern.hpp"
#include "SynthCore/model/SoundPreset.hpp"
#include "tools/nolve/CommandLine.hpp"
#include "tools/nolve/SoundFile.hpp"

namespace nolve {
namespace {

namespace fs = std::filesystem;

using ToolRun = testing::ProcessRun;
using testing::slurpFile;

// A fresh directory per test, removed afterwards.
class ToolTest : public ::testing::Test {
protected:
    // The directory name joins the process id and the test name, so test processes running side by
    // side do not share one. Removing it first clears what an earlier process with the same id may
    // have left, since filesInDir() must see nothing but this test's own files.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("nolve-tool-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // GoogleTest calls this after a failed ASSERT too, so a test may return early without leaving
    // its directory behind.
    void TearDown() override { fs::remove_all(dir); }

    // Runs nolve with the arguments in `dir`, stdout and stderr captured through files.
    ToolRun nolve(const std::vector<std::string>& arguments) {
        // The binary's path goes first because it serves as both the program and its argv[0].
        // Relative names in the arguments, such as "x.wav", then land in `dir`, where filesInDir()
        // can find them.
        std::vector<std::string> command{NOLVE_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::runProcess(std::move(command), dir);
    }

    fs::path write(const std::string& name, const std::string& content) {
        const fs::path path = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a child process. An existing file of that name is
        // truncated.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Sorted, because directory iteration has no defined order and the tests compare the result
    // with fixed lists. Dot files and subdirectories are listed as well, so a leftover temporary
    // file shows up whatever its name.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// A final newline adds no empty entry: "a\nb\n" gives two lines, and an empty text gives none. Row
// counts in the tests therefore equal the number of printed records.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits at tabs by the same rule as lines(): an empty field in the middle is kept, an empty one
// at the end is dropped. "19\tcutoff\tcutoff" gives three fields, with the index at 0.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
    return out;
}

struct Wav {
    // Zeroed because libsndfile requires the format field to be 0 when a file is opened for
    // reading; sf_open then fills in the rest.
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

// A file that cannot be opened gives an empty sample vector instead of an error, so callers notice
// it through the frame count, format or peak they expect.
Wav readWav(const fs::path& path) {
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) return wav;
    // Frames count sample groups, not single values: 44100 stereo frames need 88200 floats.
    // sf_readf_float also counts in frames, so passing it the vector's size would write past the
    // end.
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_readf_float(file, wav.samples.data(), wav.info.frames);
    sf_close(file);
    return wav;
}

// Takes the largest magnitude over both channels, and 0 for no samples. A NaN never becomes the
// peak, because std::max keeps its first argument when the comparison is false; tests that care
// about such values check std::isfinite separately.
float peakOf(const Wav& wav) {
    float peak = 0.0f;
    for (float v : wav.samples) peak = std::max(peak, std::abs(v));
    return peak;
}

TEST_F(ToolTest, ParametersListTheTree) {
    const ToolRun text = nolve({"parameters"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto rows = lines(text.out);
    // The count is pinned, so adding a parameter means changing it here and in the JSON half,
    // along with the checks on row 139, the last one.
    ASSERT_EQ(rows.size(), 140u);
    // Pins a whole row literally, with its column order: index, identifier, display name, minimum,
    // maximum and initial value. The JSON half below compares with the parameter table instead, so
    // a changed range elsewhere needs no edit there.
    EXPECT_EQ(rows[19], "19\tcutoff\tcutoff\t20\t20000\t2600");
    EXPECT_EQ(fields(rows[139])[2], "Living Materials");
    EXPECT_EQ(fields(rows[139])[1], "livingMaterialsVersion");

    const ToolRun asJson = nolve({"parameters", "--json"});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    const json::Value array = json::parse(asJson.out);
    ASSERT_EQ(array.size(), 140u);
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Parameter p = Parameter::allCases()[i];
        EXPECT_EQ(array[i]["address"].get<std::uint64_t>(), i);
        EXPECT_EQ(array[i]["identifier"].get<std::string>(), p.name());
        // Compared for exact equality, so the printed number must have enough digits to read back
        // as the same float.
        EXPECT_EQ(json::readFloat(array[i]["minimum"], "minimum"), p.range().lower);
        EXPECT_EQ(json::readFloat(array[i]["maximum"], "maximum"), p.range().upper);
        EXPECT_EQ(json::readFloat(array[i]["value"], "value"), p.initValue());
    }
    EXPECT_EQ(array[139]["displayName"].get<std::string>(), "Living Materials");
}

TEST_F(ToolTest, PresetsAsTheHostSeesThem) {
    const ToolRun text = nolve({"presets"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto rows = lines(text.out);
    const auto& patches = FactoryPresets::all();
    ASSERT_EQ(rows.size(), patches.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row number is the preset's index in FactoryPresets::all(), which is also the number
        // that `--preset` takes. Reordering the presets changes what a given number means to
        // users.
        EXPECT_EQ(rows[i], std::to_string(i) + "\t" + FactorySoundPacks::hostName(patches[i]));
    }

    const ToolRun asJson = nolve({"presets", "--json"});
    ASSERT_EQ(asJson.status, 0);
    const json::Value array = json::parse(asJson.out);
    ASSERT_EQ(array.size(), patches.size());
    EXPECT_EQ(array[80]["number"].get<int>(), 80);
    EXPECT_EQ(array[80]["name"].get<std::string>(), FactorySoundPacks::hostName(patches[80]));
}

TEST_F(ToolTest, StatePrintsBothDocuments) {
    const ToolRun plain = nolve({"state"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    auto rows = lines(plain.out);
    ASSERT_EQ(rows.size(), 2u);
    // The patch document comes first and the arp pattern second, one per line. Both sides pass
    // through validated(), so values that validation normalises do not count as differences.
    EXPECT_EQ(Patch::fromJsonText(rows[0]).validated(), Patch("Init \u00B7 a new beginning", "INIT").validated());
    EXPECT_EQ(ArpPattern::fromJsonText(rows[1]), FactoryArps::all().front());

    const ToolRun preset = nolve({"state", "--preset", "2", "--set", "cutoff=500", "--set", "sequencerOn=1"});
    ASSERT_EQ(preset.status, 0) << preset.err;
    rows = lines(preset.out);
    ASSERT_EQ(rows.size(), 2u);
    Patch expected = FactoryPresets::all()[2];
    expected[Parameter::cutoff] = 500.0f;
    const Patch saved = Patch::fromJsonText(rows[0]);
    EXPECT_EQ(saved.values.size() >= 139u, true);
    for (std::size_t i = 0; i < saved.values.size(); ++i) {
        // sequencerOn is expected as 0 although the command line set it to 1: the saved state does
        // not carry a running sequencer. The remaining values must match the preset with cutoff
        // replaced by 500, which shows that `--set` changes nothing else.
        EXPECT_EQ(saved.values[i], i == Parameter::sequencerOn ? 0.0f : expected.values[i]) << i;
    }
    EXPECT_EQ(saved.steps, expected.steps);
}

TEST_F(ToolTest, StateRestoresPatchAndArpFiles) {
    Patch patch = FactoryPresets::all()[9];
    // Set to 1 to tell raw output from validated output: validated() turns this value back to 0,
    // while the tool must print the 1 it read.
    patch[Parameter::motionOn] = 1.0f;
    ArpPattern arp = FactoryArps::all()[5];
    // Changing the length makes the pattern differ from the factory one, so the 7 found in the
    // output can only have come through the file.
    arp.length = 7;
    const fs::path patchFile = write("sound.json", patch.toJsonText());
    const fs::path arpFile = write("arp.json", arp.toJsonText());

    const ToolRun run = nolve({"state", "--patch", patchFile.string(), "--arp", arpFile.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2u);
    const Patch saved = Patch::fromJsonText(rows[0]).validated();
    Patch expected = patch.validated();
    expected.name = "Init \u00B7 a new beginning";
    expected.category = "INIT";
    EXPECT_EQ(saved.values, expected.values);  // motionOn 0 after validation of both
    // Parsed afresh without validated(), because `saved` above has already lost the 1.
    EXPECT_EQ(Patch::fromJsonText(rows[0])[Parameter::motionOn], 1.0f);
    const ArpPattern savedArp = ArpPattern::fromJsonText(rows[1]);
    EXPECT_EQ(savedArp.length, 7);
    EXPECT_EQ(savedArp.steps, arp.steps);

    // A later preset brings the first factory pattern, as documented.
    const ToolRun both = nolve({"state", "--arp", arpFile.string(), "--preset", "0"});
    // Options act in the order given. The pattern from `--arp` is loaded first, then `--preset`
    // puts the first factory pattern in its place; the other order would keep the file's pattern.
    ASSERT_EQ(both.status, 0);
    EXPECT_EQ(ArpPattern::fromJsonText(lines(both.out)[1]), FactoryArps::all().front());
}

TEST_F(ToolTest, BadArgumentsExitWithTwo) {
    // Mistakes that show in the arguments themselves exit with 2, whereas well-formed arguments
    // naming a bad file exit with 1. A note reads number:start:length with an optional fourth
    // field, so "60:0" lacks its length, "60:0:0" has a zero length and "60:0:1:0" a zero fourth
    // field.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play"},
        {"parameters", "--xml"},
        {"presets", "extra"},
        {"state", "--preset"},
        {"state", "--preset", "x"},
        {"state", "--preset", "100000"},
        {"state", "--preset", "-1"},
        {"state", "--set", "nosuch=1"},
        {"state", "--set", "cutoff"},
        {"state", "--set", "cutoff=abc"},
        {"state", "--set", "cutoff=nan"},
        {"state", "--set", "cutoff=1e60"},
        {"render", "--seconds", "1"},
        {"render", "--note", "200:0:1", "-o", "x.wav"},
        {"render", "--note", "60:0", "-o", "x.wav"},
        {"render", "--note", "60:-1:1", "-o", "x.wav"},
        {"render", "--note", "60:0:0", "-o", "x.wav"},
        {"render", "--note", "60:0:1:0", "-o", "x.wav"},
        {"render", "--rate", "1000", "-o", "x.wav"},
        {"render", "--rate", "48000.5", "-o", "x.wav"},
        {"render", "--block", "0", "-o", "x.wav"},
        {"render", "--seconds", "0", "-o", "x.wav"},
        {"render", "--tempo", "300", "-o", "x.wav"},
        {"render", "--set", "nosuch=1", "-o", "x.wav"},
        {"render", "--preset", "100000", "-o", "x.wav"},
        {"render", "-o"},
        {"library"},
        {"library", "patches"},
        {"export-midi", FactorySequences::all().front().id, "--scale", "5", "-o", "x.mid"},
        {"library", "arps", "--yaml"},
    };
    for (const auto& arguments : cases) {
        // Joins the arguments for the failure message; with one loop over many cases, the status
        // alone would not tell which command failed.
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        const ToolRun run = nolve(arguments);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_FALSE(run.err.empty()) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
    // Checked once after the loop: none of the render or export cases may have created its output
    // file, so arguments have to be rejected before the target is touched.
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(ToolTest, UnreadableInputsExitWithOne) {
    const fs::path garbage = write("garbage.json", "{not json");
    const fs::path arpAsPatch = write("arp.json", FactoryArps::all().front().toJsonText());
    Patch badPatch = FactoryPresets::all()[0];
    // Drops one step, so the document is well-formed JSON of the right kind but with the wrong
    // number of steps. It covers a different refusal from the broken JSON and from the arp pattern
    // given as a patch.
    badPatch.steps.pop_back();
    const fs::path fifteen = write("fifteen.json", badPatch.toJsonText());
    const std::vector<std::vector<std::string>> cases = {
        {"state", "--patch", (dir / "missing.json").string()},
        {"state", "--patch", dir.string()},
        {"state", "--patch", garbage.string()},
        {"state", "--patch", arpAsPatch.string()},
        {"state", "--patch", fifteen.string()},
        {"state", "--arp", garbage.string()},
        {"render", "--patch", garbage.string(), "-o", "x.wav"},
        {"render", "--seconds", "0.1", "-o", (dir / "no-such-dir" / "x.wav").string()},
    };
    for (const auto& arguments : cases) {
        const ToolRun run = nolve(arguments);
        EXPECT_EQ(run.status, 1) << arguments[2];
        EXPECT_FALSE(run.err.empty()) << arguments[2];
    }
    // The three inputs are still there and no x.wav has appeared: a render that fails on its input
    // leaves no output behind. The names are in sorted order to match filesInDir().
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"arp.json", "fifteen.json", "garbage.json"}));
}

TEST_F(ToolTest, HelpDocumentsTheOrderOfEffects) {
    const ToolRun run = nolve({"--help"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Render takes its steps in this order"), std::string::npos);
    EXPECT_NE(run.out.find("sequencerOn"), std::string::npos);
    // The line break is part of the expected text, so rewrapping this paragraph of the help makes
    // the test fail.
    EXPECT_NE(run.out.find("written\nwhole or not at all"), std::string::npos);
}

// `nolve COMMAND --help` gives that command's usage and the option groups it takes, not the whole text.
TEST_F(ToolTest, CommandHelpIsThatCommandsUsage) {
    // Serves as the upper bound for the length of each command's own help below. A command that
    // fell back to the full text would be exactly as long and fail the comparison.
    const std::string whole = nolve({"--help"}).out;
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {{"render", "--help"},
         {"  render [SOUND OPTIONS]", "Sound options", "Render options:", "Render takes its steps", "Exit status"},
         {"  export-midi", "  editor [", "  library "}},
        {{"state", "-h"}, {"  state [SOUND OPTIONS]", "Sound options", "'state' takes steps"}, {"Render options:"}},
        {{"export-midi", "--help"}, {"  export-midi SEQUENCE", "0...127"}, {"Sound options", "  handoff"}},
        {{"handoff", "x", "--help"}, {"  handoff SEQUENCE", "36...72"}, {"  export-midi", "Render options:"}},
        {{"library", "--help"}, {"  library presets|sounds", "  library rows [--json]"}, {"  preview"}},
        {{"editor", "--describe", "--help"}, {"  editor [--preset N]", "Sound options"}, {"Render options:"}},
    };
    // Some cases put `--help` after other arguments, such as "handoff x --help", where "x" names
    // no real sequence. Help has to win before those arguments are examined, or the status would
    // not be 0.
    for (const auto& c : cases) {
        const ToolRun run = nolve(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments[0];
        EXPECT_LT(run.out.size(), whole.size()) << c.arguments[0];
        for (const std::string& text : c.present) EXPECT_NE(run.out.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(run.out.find(text), std::string::npos) << text;
    }
    // An unknown command is an error, help or not.
    EXPECT_EQ(nolve({"play", "--help"}).status, 2);
}

TEST_F(ToolTest, RenderWritesAFloatStereoWavAtTheBusRate) {
    // The block size does not divide the note starts: 0.1 s at 44100 Hz is frame 4410, and 4410 /
    // 300 = 14.7, so the first note begins inside a block. A renderer that moved notes to block
    // starts would sound early, at frame 4200.
    const ToolRun run = nolve({"render", "--note", "60:0.1:0.5", "--note", "64:0.25:0.5:80", "--seconds", "1", "--rate",
                               "44100", "--block", "300", "-o", "notes.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"notes.wav"}));
    const Wav wav = readWav(dir / "notes.wav");
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.samplerate, 44100);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(wav.info.frames, 44100);
    const float peak = peakOf(wav);
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 1.0f);
    for (float v : wav.samples) ASSERT_TRUE(std::isfinite(v));
    // Nothing sounds before the first note, 0.1 s in.
    for (std::size_t i = 0; i < 2 * 4410; ++i) ASSERT_LT(std::abs(wav.samples[i]), 1e-4f) << i;
    // Samples are interleaved, so frame 4410 starts at index 8820. The window runs from 0.1 s to
    // 0.2 s and ends before the second note at 0.25 s, so the level found here belongs to the
    // first note alone.
    float early = 0.0f;
    for (std::size_t i = 2 * 4410; i < 2 * 8820; ++i) early = std::max(early, std::abs(wav.samples[i]));
    EXPECT_GT(early, 1e-3f);

    // The default length is 6 s at 48 kHz.
    ASSERT_EQ(nolve({"render", "--note", "60:0:0.1", "-o", "default.wav"}).status, 0);
    const Wav defaults = readWav(dir / "default.wav");
    EXPECT_EQ(defaults.info.samplerate, 48000);
    EXPECT_EQ(defaults.info.frames, 6 * 48000);
}

TEST_F(ToolTest, EqualArgumentsGiveIdenticalFiles) {
    const std::vector<std::string> arguments = {"--preset", "12",           "--note",    "48:0:1",
                                                "--note",   "55:0.5:1:127", "--set",     "cutoff=900",
                                                "--tempo",  "100",          "--seconds", "2"};
    std::vector<std::string> first = arguments;
    // The command goes in front and the output name at the end; the two runs differ in nothing but
    // that name.
    first.insert(first.begin(), "render");
    first.insert(first.end(), {"-o", "a.wav"});
    std::vector<std::string> second = arguments;
    second.insert(second.begin(), "render");
    second.insert(second.end(), {"-o", "b.wav"});
    ASSERT_EQ(nolve(first).status, 0);
    ASSERT_EQ(nolve(second).status, 0);
    const std::string a = slurpFile(dir / "a.wav");
    // Two seconds of stereo float at 48 kHz take 2 * 48000 * 2 * 4 = 768000 bytes, and the header
    // makes the file larger than that. Without this check two empty files would also count as
    // equal.
    EXPECT_GT(a.size(), 2u * 48000u * 2u * 4u);
    EXPECT_EQ(a, slurpFile(dir / "b.wav"));
    // No chunk that records the time of writing, so renders a second apart match too.
    EXPECT_EQ(a.substr(0, 200).find("PEAK"), std::string::npos);
    // Two identical silent files would pass the comparison as well, so the render must also be
    // heard.
    EXPECT_GT(peakOf(readWav(dir / "a.wav")), 0.01f);
}

// Whether the engine plays a patch's own steps once its sequencer is on (asked of the engine
// alone, without the tool).
bool engineSequencerPlays() {
    // Builds a processor directly and sends it the values of preset 0 as commands, with
    // sequencerOn forced to 1. The commands are queued before the render call so that they apply
    // to the one second measured. The 0.01 threshold is the one the test below uses for the tool's
    // own file.
    auto processor = SynthProcessor::create(48000.0f);
    const Patch& patch = FactoryPresets::all()[0];
    for (std::int32_t p = 0; p < Parameter::count; ++p) {
        const float value = p == Parameter::sequencerOn ? 1.0f : patch.values[static_cast<std::size_t>(p)];
        synth_bridge_push(processor->bridge(), SynthCommand::init(1, p, value));
    }
    std::vector<float> left(48000), right(48000);
    processor->render(left.data(), right.data(), 48000, 0, {});
    float peak = 0.0f;
    for (float v : left) peak = std::max(peak, std::abs(v));
    return peak > 0.01f;
}

TEST_F(ToolTest, WithoutNotesAFactoryPresetPlaysItsOwnSteps) {
    // Separates a limit of the engine from an error in the tool: when the engine alone stays
    // silent, the test is skipped rather than failed.
    if (!engineSequencerPlays()) GTEST_SKIP() << "the engine's sequencer does not play steps yet";
    const ToolRun run = nolve({"render", "--preset", "0", "--seconds", "3", "-o", "steps.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(peakOf(readWav(dir / "steps.wav")), 0.01f);

    // With the sequencer set off the file is silent: the sound came from the steps.
    ASSERT_EQ(nolve({"render", "--preset", "0", "--set", "sequencerOn=0", "--seconds", "1", "-o", "off.wav"}).status,
              0);
    EXPECT_EQ(peakOf(readWav(dir / "off.wav")), 0.0f);
}

TEST_F(ToolTest, TheDemoIsAudible) {
    // The arguments scripts/demo passes: factory preset 0 plays its own 16 steps for 6 s.
    const ToolRun run = nolve({"render", "--preset", "0", "-o", "demo.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = readWav(dir / "demo.wav");
    // Fatal on a mismatch, because the loop below indexes six full seconds of samples without
    // checking the size again.
    ASSERT_EQ(wav.info.frames, 6 * 48000);
    // It keeps sounding: every second has a clear level.
    for (int second = 0; second < 6; ++second) {
        // Measures the root mean square of each second over both channels; second 1 starts at
        // index 96000. A peak over the whole file would still pass if the sound died after the
        // first second. The sum is a double because adding 96000 small squares in float loses
        // precision.
        double energy = 0.0;
        const std::size_t first = static_cast<std::size_t>(second) * 2 * 48000;
        for (std::size_t i = first; i < first + 2 * 48000; ++i) energy += double{wav.samples[i]} * wav.samples[i];
        EXPECT_GT(std::sqrt(energy / (2 * 48000)), 0.01) << "second " << second;
    }
    EXPECT_LE(peakOf(wav), 1.0f);
}

// The output is the factory records' JSON forms; each reads back with the record's own reader,
// and writing what was read gives the same text again.
template <typename Record>
void expectRoundTrip(const std::string& output, const std::vector<Record>& expected) {
    const json::Value array = json::parse(output);
    // A fatal assertion here ends this helper but not the test that called it. It still has to
    // come before the loop, which indexes `array` and `expected` by the same position.
    ASSERT_TRUE(array.is_array());
    ASSERT_EQ(array.size(), expected.size());
    // Two arrays are rebuilt for two separate claims: `factory` shows that the tool printed the
    // records' own JSON, and `again` that reading a record back and writing it loses nothing.
    json::Value factory = json::Value::array();
    json::Value again = json::Value::array();
    for (std::size_t i = 0; i < array.size(); ++i) {
        factory.push_back(expected[i].toJson());
        again.push_back(Record::fromJson(array[i]).toJson());
    }
    // Compared byte for byte, including the single newline that ends the output. With EXPECT_TRUE
    // a mismatch does not print the two long texts.
    EXPECT_TRUE(json::write(factory) + "\n" == output);
    EXPECT_TRUE(json::write(again) + "\n" == output);
}

TEST_F(ToolTest, LibraryListsRoundTripThroughTheReaders) {
    const ToolRun presets = nolve({"library", "presets", "--json"});
    ASSERT_EQ(presets.status, 0) << presets.err;
    expectRoundTrip(presets.out, FactoryPresets::all());
    const ToolRun sounds = nolve({"library", "sounds", "--json"});
    ASSERT_EQ(sounds.status, 0);
    expectRoundTrip(sounds.out, FactorySounds::all());
    const ToolRun sequences = nolve({"library", "sequences", "--json"});
    ASSERT_EQ(sequences.status, 0);
    expectRoundTrip(sequences.out, FactorySequences::all());
    const ToolRun arps = nolve({"library", "arps", "--json"});
    ASSERT_EQ(arps.status, 0);
    expectRoundTrip(arps.out, FactoryArps::all());

    // The pack sounds follow the built-in ones, in catalogue order.
    const json::Value array = json::parse(sounds.out);
    std::vector<std::string> packIds;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) packIds.push_back(sound.preset.id);
    }
    ASSERT_FALSE(packIds.empty());
    // What remains after taking away the pack sounds is the built-in part, so the first pack sound
    // is expected at index 80. The loops below check both sides: pack ids in order from there on,
    // and none of them before.
    const std::size_t builtIn = array.size() - packIds.size();
    EXPECT_EQ(builtIn, 80u);
    for (std::size_t i = 0; i < packIds.size(); ++i) EXPECT_EQ(array[builtIn + i]["id"].get<std::string>(), packIds[i]);
    for (std::size_t i = 0; i < builtIn; ++i) {
        EXPECT_EQ(std::find(packIds.begin(), packIds.end(), array[i]["id"].get<std::string>()), packIds.end());
    }
}

TEST_F(ToolTest, LibraryLinesGiveIndexIdAndCategory) {
    struct Case {
        const char* list;
        std::size_t count;
        // Holds the whole expected row, built from the factory data at run time. Presets show
        // their name in the second column, where the other three lists show an id.
        std::string firstLine;
    };
    const Case cases[] = {
        {"presets", FactoryPresets::all().size(),
         "0\t" + FactoryPresets::all()[0].name + "\t" + FactoryPresets::all()[0].category},
        {"sounds", FactorySounds::all().size(),
         "0\t" + FactorySounds::all()[0].id + "\t" + FactorySounds::all()[0].category()},
        {"sequences", FactorySequences::all().size(),
         "0\t" + FactorySequences::all()[0].id + "\t" + FactorySequences::all()[0].category},
        {"arps", FactoryArps::all().size(), "0\tnolve.arp.eight-up\t" + FactoryArps::all()[0].category},
    };
    for (const Case& c : cases) {
        const ToolRun run = nolve({"library", c.list});
        ASSERT_EQ(run.status, 0) << c.list;
        const auto rows = lines(run.out);
        ASSERT_EQ(rows.size(), c.count) << c.list;
        EXPECT_EQ(rows[0], c.firstLine);
        // The last row's index must be one less than the count, which together with the first row
        // shows that numbering starts at 0 and runs to the end.
        EXPECT_EQ(fields(rows.back())[0], std::to_string(c.count - 1));
    }
}

// --- nolve editor.

TEST_F(ToolTest, EditorDescribesTheSameWindowWhicheverComesFirst) {
    const ToolRun unitFirst = nolve({"editor", "--describe", "--preset", "3", "--set", "cutoff=999.9"});
    ASSERT_EQ(unitFirst.status, 0) << unitFirst.err;
    const ToolRun viewFirst = nolve({"editor", "--view-first", "--describe", "--preset", "3", "--set", "cutoff=999.9"});
    ASSERT_EQ(viewFirst.status, 0) << viewFirst.err;
    // The whole description is compared as text, so the order in which unit and view are created
    // must not show in any value, including the preset and the changed cutoff.
    EXPECT_EQ(unitFirst.out, viewFirst.out);

    const json::Value tree = json::parse(unitFirst.out);
    EXPECT_EQ(tree["width"], 1120.0);
    EXPECT_EQ(tree["height"], 790.0);
    EXPECT_EQ(tree["header"]["presetName"], FactoryPresets::all()[3].name);
    EXPECT_EQ(tree["body"]["section"], "SYNTHESIS");
    EXPECT_EQ(tree["body"]["grids"][0]["columns"], 4);
    EXPECT_EQ(tree["body"]["grids"][0]["cards"][3]["title"], "CHARACTER FILTER");
    // Follows the layout by position: first grid, fourth card, third row, first control. Moving a
    // card or a row in the editor breaks this path even if the knob itself is unchanged.
    const json::Value& cutoff = tree["body"]["grids"][0]["cards"][3]["rows"][2]["controls"][0];
    EXPECT_EQ(cutoff["kind"], "knob");
    EXPECT_EQ(cutoff["label"], "Cutoff");
    // The knob shows 999.9 as a rounded whole number, so this checks the display text and not the
    // stored value.
    EXPECT_EQ(cutoff["value"], "1000 Hz");
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(ToolTest, EditorShowsTheChosenSectionAndWritesAScreenshot) {
    const ToolRun run = nolve({"editor", "--section", "performance", "--describe", "--screenshot", "editor.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["body"]["title"], "Play your way");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"editor.png"});
    // The first eight bytes of any PNG are this fixed signature, which shows that an image was
    // written and not just a file with that name.
    EXPECT_EQ(slurpFile(dir / "editor.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ToolTest, EditorRefusesBadArguments) {
    EXPECT_EQ(nolve({"editor", "--section", "space", "--describe"}).status, 2);
    EXPECT_EQ(nolve({"editor", "--preset", "100000", "--describe"}).status, 2);
    EXPECT_EQ(nolve({"editor", "--set", "nothing=1", "--describe"}).status, 2);
    // The arguments are valid here, but the directory does not exist, so this is a failed write
    // with status 1, unlike the three refusals above.
    EXPECT_EQ(nolve({"editor", "--describe", "--screenshot", "missing/dir/editor.png"}).status, 1);
}

// More than 4 GiB of samples wrapped the WAV's 32-bit RIFF and data sizes; such a file is an RF64.
TEST(SoundFile, DataBeyondAWavGoesIntoRF64) {
    EXPECT_EQ(cli::soundFileContainer(6 * 48000, 2), SF_FORMAT_WAV);
    // 3600 * 384000 / 4 is 345600000 frames; at 8 bytes each that is 2764800000 bytes, below the
    // 32-bit limit of 4294967295. The next case has 537600000 frames, or 4300800000 bytes, which
    // is just above it.
    EXPECT_EQ(cli::soundFileContainer(std::uint64_t{3600} * 384000 / 4, 2), SF_FORMAT_WAV);
    EXPECT_EQ(cli::soundFileContainer(std::uint64_t{1400} * 384000, 2), SF_FORMAT_RF64);
    // The last frame count whose data and header still fit 32-bit sizes.
    std::uint64_t wav = 0;
    // Finds the boundary by halving: each step from 2^40 down to 1 is added if the larger count
    // still gives a WAV. This yields the largest such count, provided that the choice switches
    // once and never back.
    for (std::uint64_t step = std::uint64_t{1} << 40; step > 0; step /= 2) {
        if (cli::soundFileContainer(wav + step, 2) == SF_FORMAT_WAV) wav += step;
    }
    // Two checks hold the boundary from both sides. At 8 bytes per stereo frame the data must
    // leave 1024 bytes for the header, yet come within 8192 bytes of the limit, so the switch
    // happens neither too late nor needlessly early.
    EXPECT_LE(wav * 8 + 1024, std::uint64_t{0xFFFFFFFF});
    EXPECT_GT(wav * 8, std::uint64_t{0xFFFFFFFF} - 8192);
    EXPECT_EQ(cli::soundFileContainer(wav + 1, 2), SF_FORMAT_RF64);
    // Mono frames take half the bytes, so twice as many still fit: the choice has to depend on the
    // data size and not on the frame count.
    EXPECT_EQ(cli::soundFileContainer(wav * 2, 1), SF_FORMAT_WAV);
}

TEST(SoundFile, WritesAreChecked) {
    const fs::path path = fs::temp_directory_path() / ("nolve-soundfile-" + std::to_string(::getpid()) + ".wav");
    {
        // The inner scope destroys the writer before the file is read back. The last argument is
        // the expected frame count, 4 here, matching the eight interleaved values.
        cli::FloatSoundFile file(path.string(), 48000, 2, 4);
        EXPECT_EQ(file.container(), SF_FORMAT_WAV);
        const float frames[8] = {0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 0.0f, 1.0f, -1.0f};
        file.write(frames, 4);
        file.finish();
    }
    const Wav back = readWav(path);
    // Removed before the checks, so nothing stays behind when one of them fails; `back` already
    // holds the content. The samples can be compared exactly because they are stored as floats.
    fs::remove(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(back.samples, (std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 0.0f, 1.0f, -1.0f}));

    // A device that takes nothing: either the header or the first frames fail, never silently.
    const auto fillFull = [] {
        // Opening, writing and finishing all sit inside the lambda, because buffering decides at
        // which of them the full device is noticed. An exception from any of the three satisfies
        // the test.
        cli::FloatSoundFile file("/dev/full", 48000, 2, 48000);
        const std::vector<float> silence(2 * 48000, 0.0f);
        file.write(silence.data(), 48000);
        file.finish();
    };
    EXPECT_THROW(fillFull(), cli::InputError);
}

// The commands that write a file, each under a file-size limit that its output outgrows (a disk
// that fills up part-way): every one exits 1 with the reason, and leaves the earlier file at the
// path whole, or no file where there was none, and no temporary file beside it.
struct FileCommand {
    std::vector<std::string> arguments;  // the target is the last argument
    // Must be smaller than the command's normal output, or the write succeeds and the test fails.
    // One second of render is 384000 bytes of samples against a limit of 102400.
    rlim_t limit;
};

// Built on the first call and shared by the tests below through a const reference, so a test that
// needs another target has to work on a copy.
const std::vector<FileCommand>& fileCommands() {
    static const std::vector<FileCommand> commands{
        {{"render", "--note", "60:0:0.5", "--seconds", "1", "-o", "out.wav"}, 100 * 1024},
        {{"preview", "-o", "out.wav"}, 100 * 1024},
        {{"export-midi", FactorySequences::all().front().id, "-o", "out.mid"}, 64},
        {{"editor", "--screenshot", "out.png"}, 16 * 1024},
    };
    return commands;
}

TEST_F(ToolTest, AWriteThatFallsShortLeavesTheEarlierFileWhole) {
    for (const FileCommand& c : fileCommands()) {
        const std::string target = c.arguments.back();
        for (const bool earlier : {true, false}) {
            if (earlier) write(target, "the earlier file");
            std::vector<std::string> command{NOLVE_BINARY};
            command.insert(command.end(), c.arguments.begin(), c.arguments.end());
            // The limit holds for each file the child writes, including the one that captures its
            // error output. With 64 bytes for the MIDI export, the message "cannot write
            // 'out.mid': File too large" at 38 characters still fits; a much smaller limit would
            // cut it off.
            const ToolRun run = testing::runLimited(command, dir, testing::Limits{c.limit, std::nullopt});
            EXPECT_EQ(run.status, 1) << c.arguments[0];
            EXPECT_NE(run.err.find("cannot write '" + target + "': File too large"), std::string::npos) << run.err;
            if (earlier) {
                EXPECT_EQ(filesInDir(), std::vector<std::string>{target}) << c.arguments[0];
                EXPECT_EQ(slurpFile(dir / target), "the earlier file") << c.arguments[0];
            } else {
                EXPECT_TRUE(filesInDir().empty()) << c.arguments[0];
            }
            // Clears the target for the next pass. In the pass without an earlier file there is
            // nothing to remove, which fs::remove reports as false and not as an error.
            fs::remove(dir / target);
        }
    }
    // Without the limit the same commands replace the earlier file.
    for (const FileCommand& c : fileCommands()) {
        const std::string target = c.arguments.back();
        write(target, "the earlier file");
        ASSERT_EQ(nolve(c.arguments).status, 0) << c.arguments[0];
        // The earlier content is 16 bytes long, so a larger file shows that it was really
        // replaced.
        EXPECT_GT(fs::file_size(dir / target), 16u) << c.arguments[0];
        EXPECT_EQ(filesInDir(), std::vector<std::string>{target});
        fs::remove(dir / target);
    }
}

// A link planted at the target is replaced by the new file; what it pointed to is not touched.
TEST_F(ToolTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    // Lies outside `dir`, so TearDown does not remove it and the test does so itself at the end.
    const fs::path outside = fs::temp_directory_path() / ("nolve-outside-" + std::to_string(::getpid()));
    std::ofstream(outside) << "outside";
    for (const FileCommand& c : fileCommands()) {
        const fs::path target = dir / c.arguments.back();
        fs::create_symlink(outside, target);
        const ToolRun run = nolve(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments[0] << run.err;
        // is_symlink looks at the link itself while is_regular_file follows it, so the second
        // check alone would pass for an untouched link.
        EXPECT_FALSE(fs::is_symlink(target)) << c.arguments[0];
        EXPECT_TRUE(fs::is_regular_file(target)) << c.arguments[0];
        EXPECT_EQ(slurpFile(outside), "outside") << c.arguments[0];
        // Needed before the next round: render and preview share the name out.wav, and
        // create_symlink fails when the path already exists.
        fs::remove(target);
    }
    fs::remove(outside);
}

// A device cannot be replaced, so it is written in place, and a full one is an error with its
// reason; even a program run by root leaves the device node alone.
TEST_F(ToolTest, AFullDeviceFailsTheWriteWithItsReason) {
    // Copied by value, because the target is overwritten in the next line and the shared list must
    // keep its names for the other tests.
    for (FileCommand c : fileCommands()) {
        c.arguments.back() = "/dev/full";
        const ToolRun run = nolve(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[0];
        EXPECT_NE(run.err.find("cannot write '/dev/full': No space left on device"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    // The counterpart to the full device: /dev/null accepts the data, so writing in place must
    // succeed and leave the node a character device.
    EXPECT_EQ(nolve({"render", "--seconds", "0.1", "-o", "/dev/null"}).status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(filesInDir().empty());
}

// Every command that prints fails when standard output takes nothing, instead of reporting success.
TEST_F(ToolTest, AFailedWriteToStandardOutputFailsTheCommand) {
    const std::vector<std::vector<std::string>> printing = {
        {"--help"},
        {"parameters"},
        {"parameters", "--json"},
        {"presets", "--json"},
        {"state"},
        {"library", "presets", "--json"},
        {"library", "arps"},
        {"library", "rows", "--json"},
        {"handoff", FactorySequences::all().front().id},
        {"editor", "--describe"},
    };
    for (const auto& arguments : printing) {
        std::vector<std::string> command{NOLVE_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // Standard output is on the device while error output still goes to a file, so the message
        // can be read. run.out stays empty here because runLimited() reads nothing back when an
        // output path is given.
        const ToolRun run = testing::runLimited(command, dir, testing::Limits{std::nullopt, "/dev/full"});
        EXPECT_EQ(run.status, 1) << arguments[0];
        EXPECT_NE(run.err.find("cannot write to standard output: No space left on device"), std::string::npos)
            << arguments[0] << ": " << run.err;
    }

    // Redirected into a file under a 4 KiB limit, the listing stops at the limit and says so.
    const ToolRun whole = nolve({"library", "rows", "--json"});
    ASSERT_EQ(whole.status, 0);
    // The limit has an effect only if the full listing is longer than it; otherwise the command
    // below would rightly succeed.
    ASSERT_GT(whole.out.size(), 4096u);
    const std::string file = (dir / "rows.json").string();
    const ToolRun limited = testing::runLimited({NOLVE_BINARY, "library", "rows", "--json"}, dir,
                                                testing::Limits{4096, file});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("cannot write to standard output: File too large"), std::string::npos) << limited.err;
    // Redirected output keeps what fitted, unlike a file named with `-o`, which is written whole
    // or not at all. The first 4096 bytes must be the same as those of the unlimited run.
    EXPECT_EQ(slurpFile(file), whole.out.substr(0, 4096));
}

// A start frame beyond the signed 64-bit range overflowed when its note-off was placed.
TEST_F(ToolTest, NotesThatStartAfterTheEndAreNeverSent) {
    // The render ends at frame 24000. "60:0.5:1" starts exactly there and is already too late,
    // while 1e15 s would be frame 4.8e19, beyond the signed 64-bit maximum of about 9.2e18.
    // "60:0.2:0.1" covers frames 9600 to 14400 and must be heard, which shows that silence in the
    // others is due to their start.
    for (const char* note : {"60:1e15:1", "60:0.5:1", "60:1e300:1e300", "60:0.2:0.1"}) {
        const ToolRun run = nolve({"render", "--note", note, "--seconds", "0.5", "--block", "64", "-o", "late.wav"});
        ASSERT_EQ(run.status, 0) << note << run.err;
        const Wav wav = readWav(dir / "late.wav");
        ASSERT_EQ(wav.info.frames, 24000) << note;
        // Converted to std::string because comparing two `const char*` values would compare
        // addresses and not text.
        if (std::string(note) == "60:0.2:0.1") {
            EXPECT_GT(peakOf(wav), 0.01f);
        } else {
            EXPECT_EQ(peakOf(wav), 0.0f) << note;
        }
    }
    // A note that runs past the end is played up to it.
    const ToolRun longNote = nolve({"render", "--note", "60:0:1e300", "--seconds", "0.2", "-o", "long.wav"});
    ASSERT_EQ(longNote.status, 0) << longNote.err;
    EXPECT_GT(peakOf(readWav(dir / "long.wav")), 0.01f);
}

// `--patch /dev/zero` grew without bound; input files are regular files of at most 64 MiB.
TEST_F(ToolTest, InputFilesMustBeSmallRegularFiles) {
    const fs::path large = dir / "large.json";
    std::ofstream(large).put(' ');
    // Grows the one-byte file to 67108865 bytes, one more than allowed, without the test writing
    // that much data.
    fs::resize_file(large, (std::uintmax_t{64} << 20) + 1);
    const fs::path fifo = dir / "fifo.json";
    // Nothing ever opens the other end, so a plain blocking open for reading would wait forever.
    // The tool has to find out the file type without getting stuck there.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo.string(), "not a regular file"},
        {dir.string(), "not a regular file"},
        {large.string(), "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--patch", "--arp"}) {
            const ToolRun run = nolve({"state", option, c.path});
            EXPECT_EQ(run.status, 1) << c.path;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
    }
    // Just under the limit is read (and then refused as no patch document).
    fs::resize_file(large, std::uintmax_t{64} << 20);
    const ToolRun run = nolve({"state", "--patch", large.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no valid patch document"), std::string::npos) << run.err;
}

TEST_F(ToolTest, HelpStatesTheLimits) {
    const ToolRun run = nolve({"--help"});
    ASSERT_EQ(run.status, 0);
    for (const char* limit : {"1...16384", "a whole number in 8000...384000", "64 MiB", "RF64"}) {
        EXPECT_NE(run.out.find(limit), std::string::npos) << limit;
    }
    // The help text and the checks must agree: a fractional rate is refused although it lies
    // within the stated range, and 16385 is one more than the largest block.
    EXPECT_EQ(nolve({"render", "--rate", "44100.5", "-o", "x.wav"}).status, 2);
    EXPECT_EQ(nolve({"render", "--block", "16385", "-o", "x.wav"}).status, 2);
}

}  // namespace
}  // namespace nolve
