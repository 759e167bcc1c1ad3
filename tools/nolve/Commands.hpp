#pragma once
// The commands of the command-line host. Each reads its own arguments, writes to stdout and
// returns the exit status; failures are thrown as UsageError or InputError.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AudioUnitBase.hpp"
#include "tools/nolve/CommandLine.hpp"

namespace nolve::cli {

int runParameters(ArgumentReader& reader);
int runPresets(ArgumentReader& reader);
int runState(ArgumentReader& reader);
int runRender(ArgumentReader& reader);
int runLibrary(ArgumentReader& reader);
int runLibraryRows(ArgumentReader& reader);
int runPreview(ArgumentReader& reader);
int runExportMidi(ArgumentReader& reader);
int runHandoff(ArgumentReader& reader);
int runEditor(ArgumentReader& reader);

// A new unit from the extension's factory, as a host makes one.
std::shared_ptr<AudioUnitBase> makeUnit();

// The documents of --patch and --arp, read and checked with the library's own readers.
struct LoadedSound {
    std::optional<std::string> patchDocument;
    std::optional<std::string> arpDocument;
};

// Checks everything before the unit changes: a preset number outside the unit's list or an
// unknown --set identifier is a UsageError; a file that cannot be read or holds no valid
// document is an InputError.
LoadedSound loadSound(const AudioUnitBase& unit, const SoundOptions& sound);
// Restores the documents through the full-state setter, then sets the current preset.
void restoreSound(AudioUnitBase& unit, const SoundOptions& sound, const LoadedSound& loaded);
// Sets each --set parameter through its tree parameter.
void setParameters(AudioUnitBase& unit, const SoundOptions& sound);

// The float in its shortest form that reads back as the same float.
std::string formatFloat(float value);

}  // namespace nolve::cli
