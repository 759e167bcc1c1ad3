// The commands that print: the parameter tree, the factory presets, the full state and the
// factory library.

#include <cstdio>
#include <iostream>
#include <string>

#include "SynthCore/base/Json.hpp"
#include "SynthCore/factory/FactoryArps.hpp"
#include "SynthCore/factory/FactoryPresets.hpp"
#include "SynthCore/factory/FactorySequences.hpp"
#include "SynthCore/factory/FactorySounds.hpp"
#include "tools/nolve/Commands.hpp"

namespace nolve::cli {

namespace {

// Reads the only option of the listing commands.
bool readJsonFlag(ArgumentReader& reader, std::string_view command) {
    // Takes every remaining argument, so a stray word after --json is a usage error too, while a
    // repeated --json changes nothing.
    bool asJson = false;
    while (!reader.done()) {
        const std::string_view option = reader.take();
        if (option == "--json") {
            asJson = true;
        } else {
            throw UsageError(std::string(command) + ": unknown option '" + std::string(option) + "'");
        }
    }
    return asJson;
}

// A null value and one that holds no data both give an empty string, so callers can pass the
// result of a lookup without testing it.
std::string textOf(const StateValue* value) {
    const StateValue::Data* data = value != nullptr ? value->asData() : nullptr;
    return data != nullptr ? std::string(data->begin(), data->end()) : std::string();
}

// One array of the records' JSON forms, or one line per record: index, name or id, category.
template <typename Record, typename Label>
void printList(const std::vector<Record>& records, bool asJson, Label label) {
    // Record must offer toJson() and category() as methods. The label is used only in the text
    // form; in JSON the record's own form decides what is written.
    if (asJson) {
        json::Value array = json::Value::array();
        for (const Record& record : records) array.push_back(record.toJson());
        std::cout << json::write(array) << '\n';
        return;
    }
    // The first column is the position in the list, counted from 0. An empty list prints nothing
    // here, whereas the JSON form still writes an array.
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::cout << i << '\t' << label(records[i]) << '\t' << records[i].category() << '\n';
    }
}

// Uniform access for printList: patches and patterns keep their category as a field.
struct PatchRow {
    // Borrowed, not copied: the patch must outlive the row.
    const Patch& patch;
    json::Value toJson() const { return patch.toJson(); }
    const std::string& category() const { return patch.category; }
};

}  // namespace

int runParameters(ArgumentReader& reader) {
    // Arguments are read before the unit is made, so a wrong option fails without building one.
    const bool asJson = readJsonFlag(reader, "parameters");
    const auto unit = makeUnit();
    const auto tree = unit->parameterTree();
    if (asJson) {
        json::Value array = json::Value::array();
        for (const auto& parameter : tree->allParameters()) {
            json::Value row = json::Value::object();
            row["address"] = parameter->address();
            row["identifier"] = parameter->identifier();
            row["displayName"] = parameter->displayName();
            // JSON numbers go through json::number, the text columns through formatFloat; both
            // forms carry the same six values in the same order.
            row["minimum"] = json::number(parameter->minValue());
            row["maximum"] = json::number(parameter->maxValue());
            row["value"] = json::number(parameter->value());
            array.push_back(std::move(row));
        }
        std::cout << json::write(array) << '\n';
        return 0;
    }
    for (const auto& parameter : tree->allParameters()) {
        // Tab-separated columns: address, identifier, display name, minimum, maximum, current
        // value. The unit is new, so the last column shows the values it starts with.
        std::cout << parameter->address() << '\t' << parameter->identifier() << '\t' << parameter->displayName() << '\t'
                  << formatFloat(parameter->minValue()) << '\t' << formatFloat(parameter->maxValue()) << '\t'
                  << formatFloat(parameter->value()) << '\n';
    }
    return 0;
}

int runPresets(ArgumentReader& reader) {
    const bool asJson = readJsonFlag(reader, "presets");
    const auto unit = makeUnit();
    const std::vector<AudioUnitPreset> presets = unit->factoryPresets();
    if (asJson) {
        json::Value array = json::Value::array();
        for (const AudioUnitPreset& preset : presets) {
            json::Value row = json::Value::object();
            // This is the preset's own number, not its position in the list.
            row["number"] = preset.number;
            row["name"] = preset.name;
            array.push_back(std::move(row));
        }
        std::cout << json::write(array) << '\n';
        return 0;
    }
    for (const AudioUnitPreset& preset : presets) std::cout << preset.number << '\t' << preset.name << '\n';
    return 0;
}

int runState(ArgumentReader& reader) {
    // Options are only collected here and take effect later in a fixed order, so a --set written
    // before --preset is still applied after it.
    SoundOptions sound;
    while (!reader.done()) {
        const std::string_view option = reader.take();
        if (!readSoundOption(option, reader, sound)) {
            throw UsageError("state: unknown option '" + std::string(option) + "'");
        }
    }
    const auto unit = makeUnit();
    // All checks come before the first change to the unit. The --set values are applied last and
    // so show up in the state printed below.
    const LoadedSound loaded = loadSound(*unit, sound);
    restoreSound(*unit, sound, loaded);
    setParameters(*unit, sound);

    // A unit without a full state is treated as an empty dictionary: neither key is found, and two
    // empty lines are printed. The patch document comes first, then the arp document.
    const StateDictionary state = unit->fullState().value_or(StateDictionary{});
    std::cout << textOf(state.find("nolve.patch")) << '\n' << textOf(state.find("nolve.arp")) << '\n';
    return 0;
}

int runLibrary(ArgumentReader& reader) {
    // take() does not check for the end of the arguments, so done() has to be asked first.
    if (reader.done()) throw UsageError("library: name a list: presets, sounds, sequences, arps or rows");
    const std::string_view list = reader.take();
    // Handed over before readJsonFlag, which would consume the remaining arguments and reject any
    // option but --json.
    if (list == "rows") return runLibraryRows(reader);
    // Checking the name here lets the last branch below stand for arps without a test of its own.
    if (list != "presets" && list != "sounds" && list != "sequences" && list != "arps") {
        throw UsageError("library: unknown list '" + std::string(list) + "' (presets, sounds, sequences, arps, rows)");
    }
    // The flag follows the list name: "library sounds --json" works, while "library --json sounds"
    // fails with '--json' as an unknown list.
    const bool asJson = readJsonFlag(reader, "library");

    if (list == "presets") {
        // Patches are labelled by name; the other three lists use the id.
        std::vector<PatchRow> rows;
        for (const Patch& patch : FactoryPresets::all()) rows.push_back(PatchRow{patch});
        printList(rows, asJson, [](const PatchRow& row) { return row.patch.name; });
    } else if (list == "sounds") {
        // Passed on without a row wrapper, since SoundPreset has category() as a method already.
        printList(FactorySounds::all(), asJson, [](const SoundPreset& preset) { return preset.id; });
    } else if (list == "sequences") {
        // Does for sequence patterns what PatchRow does for patches: turns the category field into
        // the method printList calls, and borrows the pattern rather than copying it.
        struct Row {
            const SequencePattern& pattern;
            json::Value toJson() const { return pattern.toJson(); }
            const std::string& category() const { return pattern.category; }
        };
        std::vector<Row> rows;
        for (const SequencePattern& pattern : FactorySequences::all()) rows.push_back(Row{pattern});
        printList(rows, asJson, [](const Row& row) { return row.pattern.id; });
    } else {
        // A separate type from the Row above, as each is local to its own branch.
        struct Row {
            const ArpPattern& pattern;
            json::Value toJson() const { return pattern.toJson(); }
            const std::string& category() const { return pattern.category; }
        };
        std::vector<Row> rows;
        for (const ArpPattern& pattern : FactoryArps::all()) rows.push_back(Row{pattern});
        printList(rows, asJson, [](const Row& row) { return row.pattern.id; });
    }
    return 0;
}

}  // namespace nolve::cli
