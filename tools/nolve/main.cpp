// nolve: the command-line host. It loads the audio unit through the extension's factory and
// drives it as a host would, and lists the factory library.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/nolve/Commands.hpp"
#include "tools/nolve/Output.hpp"

namespace {

// Each command's entry of the help text; `nolve COMMAND --help` prints its own with the option
// groups it takes.
struct CommandHelp {
    // Compared with argv[1] exactly. "library rows" therefore has no entry of its own and is
    // described under "library".
    std::string_view command;
    std::string_view text;
    // Also adds the text on the order of steps, not just the sound options.
    bool soundOptions = false;
    bool renderOptions = false;
};

// Feeds the help only; run has its own chain of comparisons, so a new command needs an entry in
// both. The texts are joined unchanged, so each brings its own indentation and final newline, and
// the order here is the order of the full help.
constexpr CommandHelp commandHelp[] = {
    {"parameters", R"(  parameters [--json]
      The unit's parameter tree: address, identifier, display name, minimum, maximum, value.
)"},
    {"presets", R"(  presets [--json]
      The factory presets as a host sees them: number and name.
)"},
    {"state", R"(  state [SOUND OPTIONS]
      The unit's full state after the sound options: the "nolve.patch" document on the first
      line, the "nolve.arp" document on the second.
)",
     true, false},
    {"render", R"(  render [SOUND OPTIONS] [--note NOTE:START:LENGTH[:VELOCITY]]... [--seconds S] [--rate HZ]
         [--block FRAMES] [--tempo BPM] -o FILE.wav
      Plays the unit and writes a 32-bit float stereo WAV file at the bus rate.
)",
     true, true},
    {"library", R"(  library presets|sounds|sequences|arps [--json]
      The factory lists in order: one line per entry (index, name or id, category), or with
      --json one array of their JSON forms.
  library rows [--json]
      The factory sounds grouped into rows, variations under their parent: one line per row
      (index, sound id, role, name) and one indented line per variation (id, name), or with
      --json an array of {"sound", "name", "role", "variations": [ids]}.
)"},
    {"preview", R"(  preview [SOUND] [--dry] -o FILE.wav
  preview --all [--dry] -o DIR
      The preview phrase of a pack sound (by name or id; default the catalogue's first) as a
      16-bit stereo WAV file at 48 kHz; --all writes DIR/<sound id>.wav for every pack sound,
      rendered on all cores. --dry leaves out delay, room, ensemble, chorus and duck.
)"},
    {"export-midi", R"(  export-midi SEQUENCE [--root N] [--scale S] -o FILE.mid
      A factory sequence (by id) as a Standard MIDI File; root a MIDI note 0...127, default 48;
      scale 0...4 (chromatic, major, minor, minor pentatonic, major pentatonic), default 0.
)"},
    {"handoff", R"(  handoff SEQUENCE [--root N] [--scale S]
      The URL that hands a factory sequence to the performer app; root 36...72, scale 0...4.
)"},
    {"editor", R"(  editor [--preset N] [--set NAME=VALUE]... [--section synthesis|modulation|performance]
         [--screenshot FILE.png] [--describe] [--view-first]
      The editor window (1120 x 790) over a new unit, made through the view controller (with
      --view-first the view is loaded before the unit exists). --screenshot renders it once
      offscreen into a PNG file and --describe prints its view tree as JSON; without either
      it opens the window.
)",
     true, false},
};

constexpr std::string_view soundOptionsHelp = R"(Sound options (state, render and editor):
  --preset N          factory preset N (see 'nolve presets')
  --patch FILE        a patch document (JSON), restored through the full state
  --arp FILE          an arpeggio pattern document (JSON), restored through the full state
                      (files must be regular files of at most 64 MiB)
  --set NAME=VALUE    sets the parameter with identifier NAME (see 'nolve parameters'); repeatable
)";

constexpr std::string_view renderOptionsHelp = R"(Render options:
  --note NOTE:START:LENGTH[:VELOCITY]
                      a MIDI note (0...127) from START for LENGTH seconds, velocity 1...127
                      (default 100); repeatable
  --seconds S         length of the file, more than 0 and at most 3600 (default 6); a file
                      whose data outgrows a WAV's 4 GiB is written as RF64
  --rate HZ           sample rate of the output bus, a whole number in 8000...384000
                      (default 48000)
  --block FRAMES      frames per render call, the unit's maximumFramesToRender, 1...16384
                      (default 512)
  --tempo BPM         the host tempo, 40...240, reported through the musical context
  -o FILE.wav         the file to write (required)
)";

// Tied to the soundOptions flag and not to renderOptions, so the help of state and editor includes
// it as well as that of render.
constexpr std::string_view stepsHelp = R"(Render takes its steps in this order:
  1. makes the unit and sets the bus rate and maximumFramesToRender;
  2. restores --patch and --arp through the full-state setter (with --arp alone, the unit's
     own patch is kept);
  3. sets the current preset to --preset (which brings the first factory arpeggio pattern);
  4. without any --note (and without --set sequencerOn=...), sets sequencerOn to 1, so the
     patch's own 16 steps play;
  5. sets each --set parameter in the order given;
  6. installs the --tempo musical context, allocates render resources and calls the render
     block block by block, delivering each --note as MIDI note-on and note-off events at
     their sample offsets.
'state' takes steps 2, 3 and 5. A restored state never starts the sequencer by itself.
)";

// The numbers are spelled out here, while run returns exitUsage and exitInput; the text and those
// constants have to be changed together.
constexpr std::string_view exitHelp = R"(Exit status: 0 on success, 2 for bad arguments, 1 for files that cannot be read (or hold no
valid document) or written, and for standard output that cannot be written. A file is written
whole or not at all: a failed write leaves no partial file, and an earlier file at that path
as it was.
)";

// Every command entry comes first, then each option group once, although several commands share
// them.
std::string fullUsage() {
    std::string text = "usage: nolve COMMAND [OPTIONS]\n\nCommands:\n";
    for (const CommandHelp& help : commandHelp) text += help.text;
    text += "\n";
    text += soundOptionsHelp;
    text += "\n";
    text += renderOptionsHelp;
    text += "\n";
    text += stepsHelp;
    text += "\n";
    text += exitHelp;
    return text;
}

// One command's entry with the option groups it takes; none for an unknown command.
std::optional<std::string> commandUsage(std::string_view command) {
    for (const CommandHelp& help : commandHelp) {
        if (help.command != command) continue;
        std::string text = "usage:\n";
        text += help.text;
        // The inner += yields the string itself, so the blank line and the group are appended in
        // one statement under one condition. For state this gives its entry, the sound options,
        // the steps and the exit text.
        if (help.soundOptions) (text += "\n") += soundOptionsHelp;
        if (help.renderOptions) (text += "\n") += renderOptionsHelp;
        if (help.soundOptions) (text += "\n") += stepsHelp;
        (text += "\n") += exitHelp;
        return text;
    }
    return std::nullopt;
}

// Turns each outcome into an exit status. Errors derived from std::exception are caught here and
// do not reach main, which can then still close standard output and check it.
int run(int argc, char** argv) {
    using namespace nolve::cli;
    if (argc < 2) {
        // Help nobody asked for goes to standard error with a failing status; help that was asked
        // for goes to standard output with status 0.
        std::cerr << fullUsage();
        return exitUsage;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << fullUsage();
        return 0;
    }
    // Looks through all arguments before any command parses its own, so "render --bogus --help"
    // prints the help of render and does not complain about --bogus.
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // An unknown command goes on to its error below.
            if (const std::optional<std::string> usage = commandUsage(command)) {
                std::cout << *usage;
                return 0;
            }
            // The answer depends only on the command, so looking at further arguments would change
            // nothing.
            break;
        }
    }

    // Index 2 skips the program name and the command, so a command's parser sees only its own
    // arguments.
    ArgumentReader reader(argc, argv, 2);
    try {
        if (command == "parameters") return runParameters(reader);
        if (command == "presets") return runPresets(reader);
        if (command == "state") return runState(reader);
        if (command == "render") return runRender(reader);
        if (command == "library") return runLibrary(reader);
        if (command == "preview") return runPreview(reader);
        if (command == "export-midi") return runExportMidi(reader);
        if (command == "handoff") return runHandoff(reader);
        if (command == "editor") return runEditor(reader);
        // Thrown inside the try block so that an unknown command is reported like any other usage
        // error, with the hint and exitUsage.
        throw UsageError("unknown command '" + std::string(command) + "'");
    } catch (const UsageError& error) {
        // Handlers are tried from top to bottom, so the two specific ones stand before the general
        // std::exception. Only a usage error adds the pointer to --help.
        std::cerr << "nolve: " << error.what() << "\nRun 'nolve --help' for usage.\n";
        return exitUsage;
    } catch (const InputError& error) {
        std::cerr << "nolve: " << error.what() << '\n';
        return exitInput;
    } catch (const std::exception& error) {
        std::cerr << "nolve: " << error.what() << '\n';
        return exitInput;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nolve::cli;
    // Comes before anything is opened. With descriptor 1 closed at the start, the first file
    // opened could receive that number, and printed text would then end up in it.
    keepStandardDescriptors();
    int status = 0;
    std::string lost;
    {
        // The block ends the redirection of std::cout as soon as the result is known; the
        // destructor puts the earlier buffer back.
        StandardOutput output;
        status = run(argc, argv);
        // Runs after failed commands too, since they may have printed something first. Without
        // this call the destructor would still write the rest, but an error would go unreported.
        lost = output.finish();
    }
    if (lost.empty()) return status;
    // Standard error uses its own descriptor, so it still works after finish has closed standard
    // output.
    std::cerr << "nolve: cannot write to standard output: " << lost << '\n';
    // A command's own failure takes precedence: exitUsage stays exitUsage, and only a status of 0
    // becomes exitInput because of the lost output.
    return status == 0 ? exitInput : status;
}
