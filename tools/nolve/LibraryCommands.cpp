// The library's interchange commands: previews of pack sounds as 16-bit WAV files, sequences as
// Standard MIDI Files and as handoff URLs, and the factory sounds grouped into rows.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/library/KelmBackingTransfer.hpp"
#include "SynthCore/library/MIDISequence.hpp"
#include "SynthCore/library/SoundLibraryGrouping.hpp"
#include "SynthCore/library/SoundPreview.hpp"
#include "SynthCore/library/SoundRole.hpp"
#include "SynthCore/model/PatchError.hpp"
#include "tools/nolve/Commands.hpp"
#include "tools/nolve/Output.hpp"

namespace nolve::cli {

namespace {

namespace fs = std::filesystem;

// A pack sound by id, else by patch name.
const PackSound& findSound(std::string_view key) {
    // Ids are compared across all packs before any name is looked up, so a key that is one sound's
    // id and another sound's name selects the id. The comparison is by canonical equivalence, so
    // an accented letter matches whether it is typed composed or decomposed. The result refers
    // into the catalogue and is not a copy.
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) {
            if (text::canonicallyEqual(sound.id(), key)) return sound;
        }
    }
    if (const PackSound* sound = FactorySoundPacks::sound(key)) return *sound;
    throw UsageError("preview: no pack sound has the name or id '" + std::string(key) + "'");
}

// Ids only; a sequence's name is not tried. The command serves only to start the error message, so
// export-midi and handoff can share the lookup.
const SequencePattern& findSequence(std::string_view command, std::string_view id) {
    for (const SequencePattern& pattern : FactorySequences::all()) {
        if (text::canonicallyEqual(pattern.id, id)) return pattern;
    }
    throw UsageError(std::string(command) + ": no factory sequence has the id '" + std::string(id) +
                     "' (see 'nolve library sequences')");
}

// Flattens the packs in catalogue order, so the front element is the default sound of runPreview.
// The pointers refer into the catalogue and own nothing.
std::vector<const PackSound*> allPackSounds() {
    std::vector<const PackSound*> out;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) out.push_back(&sound);
    }
    return out;
}

// A factory id as a file name: refused when it could name another directory.
std::string fileNameFor(const std::string& id) {
    // A slash would let the id reach into another folder, and a NUL would cut the path short in
    // the system calls that take C strings. An id such as "a/b" is therefore refused, not
    // rewritten.
    if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos ||
        id.find('\0') != std::string::npos) {
        throw InputError("the sound id '" + id + "' is not a file name");
    }
    return id + ".wav";
}

// Renders every pack sound on all cores, one file each. Progress is a line that rewrites itself
// on a terminal; anywhere else (a log) only the last count is written, once.
void previewAll(bool dry, const std::string& directory) {
    std::error_code error;
    // The error code overload keeps this from throwing, and its result is not examined: the
    // is_directory check that follows decides, so a folder that already exists is as good as a new
    // one.
    fs::create_directories(directory, error);
    if (!fs::is_directory(directory, error)) throw InputError("cannot write into '" + directory + "'");

    // One file per id: a later sound with an id already taken would write the same file.
    std::vector<const PackSound*> sounds;
    // Runs parallel to sounds: index i names the same entry in both. Both are complete before the
    // first thread starts and are only read afterwards, so the workers need no lock for them.
    std::vector<fs::path> paths;
    std::set<std::string> names;
    for (const PackSound* sound : allPackSounds()) {
        // Normalizing first makes canonically equivalent ids give one name, in line with how
        // findSound compares them. The whole list is checked here, so one unusable id stops the
        // command before anything is rendered.
        std::string name = fileNameFor(text::nfc(sound->id()));
        if (!names.insert(name).second) continue;
        sounds.push_back(sound);
        paths.push_back(fs::path(directory) / name);
    }

    // Hands out the work: fetch_add gives each index to exactly one worker, and a fast worker
    // simply takes more of them. Each worker stops at its first index past the end, so the counter
    // finishes above sounds.size().
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex reportLock;  // guards done, firstError and stderr
    std::size_t done = 0;
    std::string firstError;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    // Captures the locals by reference, which holds only because every thread is joined before
    // previewAll returns.
    const auto worker = [&] {
        // The failed flag is looked at between sounds, not during one. After a failure the other
        // workers still complete the file they are on, and files already written stay in the
        // folder.
        for (std::size_t i = next.fetch_add(1); i < sounds.size() && !failed.load(); i = next.fetch_add(1)) {
            std::string problem;
            // An exception that left a thread's function would end the program, so failures become
            // text here and are thrown again on the calling thread after the join.
            try {
                writeWholeFile(paths[i].string(), SoundPreview::waveData(*sounds[i], dry));
            } catch (const PatchError&) {
                problem = "cannot render the preview of '" + sounds[i]->id() + "'";
            } catch (const std::exception& e) {
                problem = e.what();
            }
            // Taken only after rendering and writing, so the slow part runs in parallel and just
            // the bookkeeping is serialized.
            const std::lock_guard<std::mutex> lock(reportLock);
            if (!problem.empty()) {
                // Several workers can fail before they see the flag; the first to get the lock
                // provides the message.
                if (firstError.empty()) firstError = problem;
                failed.store(true);
                continue;
            }
            ++done;
            // The carriage return goes back to the start of the line. The count only grows and the
            // total is fixed, so each text is at least as long as the one it covers.
            if (terminal) std::cerr << "\rpreview: " << done << "/" << sounds.size() << " sounds" << std::flush;
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    // The inner max keeps the upper bound from falling below it for an empty list, which
    // std::clamp does not allow. With 8 cores, 3 sounds get 3 threads and 100 sounds get 8.
    const std::size_t threadCount =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(1, sounds.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    // After the joins no worker is left, so done and firstError can be read without the lock.
    for (std::thread& t : threads) t.join();
    if (!terminal) std::cerr << "preview: " << done << "/" << sounds.size() << " sounds";
    // Ends the progress line in both cases, before the throw, so the error message starts on a
    // line of its own.
    std::cerr << '\n';
    if (!firstError.empty()) throw InputError(firstError);
}

struct SequenceOptions {
    std::optional<std::string> sequence;
    // The default of 48 lies inside both ranges that are checked later, 0...127 for export-midi
    // and 36...72 for handoff.
    std::int64_t root = 48;
    std::int64_t scale = 0;
    std::optional<std::string> output;
};

// On return sequence is set, and output too when takesOutput is true, so callers dereference them
// without a check. A repeated option replaces the earlier value, while a second sequence id is an
// error. With takesOutput false, -o falls through to the unexpected argument error.
SequenceOptions parseSequenceOptions(ArgumentReader& reader, std::string_view command, bool takesOutput) {
    SequenceOptions options;
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        if (argument == "--root") {
            options.root = parseInteger(reader.value(argument), "--root");
        } else if (argument == "--scale") {
            options.scale = parseInteger(reader.value(argument), "--scale");
        } else if (takesOutput && argument == "-o") {
            options.output = std::string(reader.value(argument));
        } else if (!argument.starts_with("-") && !options.sequence) {
            options.sequence = std::string(argument);
        } else {
            throw UsageError(std::string(command) + ": unexpected argument '" + std::string(argument) + "'");
        }
    }
    if (!options.sequence) throw UsageError(std::string(command) + ": name a factory sequence by its id");
    if (takesOutput && !options.output) throw UsageError(std::string(command) + ": -o FILE.mid is required");
    return options;
}

// The ranges the help states: a scale is one of the five of the sequencer.
void requireRanges(const SequenceOptions& options, std::string_view command, std::int64_t lowestRoot,
                   std::int64_t highestRoot) {
    // Both bounds are inclusive. For handoff, a root of 73 gives "handoff: --root must be
    // 36...72".
    const auto require = [command](std::int64_t value, std::string_view option, std::int64_t low, std::int64_t high) {
        if (value < low || value > high) {
            throw UsageError(std::string(command) + ": " + std::string(option) + " must be " + std::to_string(low) +
                             "..." + std::to_string(high));
        }
    };
    require(options.root, "--root", lowestRoot, highestRoot);
    require(options.scale, "--scale", 0, 4);
}

}  // namespace

// Options may come in any order, so conflicts and missing values are judged only after the loop.
int runPreview(ArgumentReader& reader) {
    std::optional<std::string> soundKey;
    std::optional<std::string> output;
    bool all = false;
    bool dry = false;
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        if (argument == "--all") {
            all = true;
        } else if (argument == "--dry") {
            dry = true;
        } else if (argument == "-o") {
            output = std::string(reader.value(argument));
        } else if (!argument.starts_with("-") && !soundKey) {
            soundKey = std::string(argument);
        } else {
            throw UsageError("preview: unexpected argument '" + std::string(argument) + "'");
        }
    }
    if (all && soundKey) throw UsageError("preview: name a sound or give --all, not both");
    if (!output) throw UsageError(all ? "preview: -o DIR is required" : "preview: -o FILE.wav is required");
    if (all) {
        previewAll(dry, *output);
        return 0;
    }
    const std::vector<const PackSound*> sounds = allPackSounds();
    if (!soundKey && sounds.empty()) throw UsageError("preview: the catalogue holds no pack sound");
    // The emptiness check above is what makes front() valid when no sound was named.
    const PackSound& sound = soundKey ? findSound(*soundKey) : *sounds.front();
    std::vector<uint8_t> image;
    try {
        // The complete image is made in memory before the output is opened, so a sound that cannot
        // be rendered leaves an existing file at the path alone.
        image = SoundPreview::waveData(sound, dry);
    } catch (const PatchError&) {
        throw InputError("cannot render the preview of '" + sound.id() + "'");
    }
    writeWholeFile(*output, image);
    return 0;
}

// Ranges are checked before the id is looked up, so with both wrong the range is what gets
// reported. The bytes are complete before the file is opened.
int runExportMidi(ArgumentReader& reader) {
    const SequenceOptions options = parseSequenceOptions(reader, "export-midi", true);
    requireRanges(options, "export-midi", 0, 127);
    const SequencePattern& pattern = findSequence("export-midi", *options.sequence);
    std::vector<uint8_t> bytes;
    try {
        bytes = MIDISequence::data(pattern, options.root, options.scale);
    } catch (const PatchError&) {
        throw InputError("export-midi: the sequence '" + pattern.id + "' cannot be exported");
    }
    writeWholeFile(*options.output, bytes);
    return 0;
}

// Takes a narrower root range than export-midi and no -o. The URL is built in full before anything
// is printed, so a failure leaves standard output empty.
int runHandoff(ArgumentReader& reader) {
    const SequenceOptions options = parseSequenceOptions(reader, "handoff", false);
    requireRanges(options, "handoff", 36, 72);
    const SequencePattern& pattern = findSequence("handoff", *options.sequence);
    std::string url;
    try {
        url = KelmBackingTransfer(pattern, options.root, options.scale).handoffURL();
    } catch (const PatchError&) {
        throw InputError("handoff: the sequence '" + pattern.id + "' cannot be handed off");
    }
    std::cout << url << '\n';
    return 0;
}

// Repeating --json is harmless; anything else is a usage error. Both forms come from the same rows
// in the same order.
int runLibraryRows(ArgumentReader& reader) {
    bool asJson = false;
    while (!reader.done()) {
        const std::string_view option = reader.take();
        if (option != "--json") throw UsageError("library rows: unknown option '" + std::string(option) + "'");
        asJson = true;
    }
    const std::vector<SoundRow> rows = SoundLibraryGrouping::rows(FactorySounds::all());
    if (asJson) {
        json::Value array = json::Value::array();
        for (const SoundRow& row : rows) {
            json::Value item = json::Value::object();
            item["sound"] = row.sound.id;
            item["name"] = row.sound.patch.name;
            item["role"] = std::string(SoundRole::classify(row.sound).label());
            json::Value variations = json::Value::array();
            // Variations appear as bare ids here, while the text form prints their names as well.
            for (const SoundPreset& variation : row.variations) variations.push_back(variation.id);
            item["variations"] = std::move(variations);
            array.push_back(std::move(item));
        }
        std::cout << json::write(array) << '\n';
        return 0;
    }
    // Fields are separated by tabs. A row line starts with its index from 0, a variation line with
    // an empty first field, which is how a reader of the output tells them apart.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SoundRow& row = rows[i];
        std::cout << i << '\t' << row.sound.id << '\t' << SoundRole::classify(row.sound).label() << '\t'
                  << row.sound.patch.name << '\n';
        for (const SoundPreset& variation : row.variations) {
            std::cout << '\t' << variation.id << '\t' << variation.patch.name << '\n';
        }
    }
    return 0;
}

}  // namespace nolve::cli
