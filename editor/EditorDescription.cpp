/*
 * Turns the editor's description structs into a JSON tree. describeWindow builds the header, body
 * and footer and calls describeCard for its cards, which in turn calls describeControl for the
 * controls of each row. Every function fills a fresh object from its argument and returns it, so
 * no state is shared and the order of calls does not matter. Values that do not apply are left out
 * instead of being written as null.
 */
#include "editor/EditorDescription.hpp"

#include <charconv>
#include <string>

namespace nolve {

namespace {

// The float's shortest text, read back as a double, so the JSON shows 0.8 rather than 0.800000011920929.
double shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the text has to be cut at result.ptr. The shortest
    // form of a float, such as -1.1754944e-38, fits easily in 32 characters.
    return std::stod(std::string(buffer, result.ptr));
}

}  // namespace

json::Value describeControl(const ControlSpec& control) {
    json::Value out = json::Value::object();
    out["kind"] = std::string(controlKindName(control.kind));
    out["label"] = control.label;
    out["value"] = control.value;
    // From here on a key appears only when it applies: a bound parameter, a choice's options, a
    // step slider's position, a label that is not empty. A reader must test for the key before
    // using it.
    if (control.parameter) out["parameter"] = std::string(control.parameter->name());
    if (control.kind == ControlKind::choice) out["options"] = control.options;
    if (control.kind == ControlKind::stepSlider) out["position"] = shortest(control.sliderValue);
    if (!control.accessibilityLabel.empty()) out["accessibilityLabel"] = control.accessibilityLabel;
    return out;
}

json::Value describeCard(const CardSpec& card) {
    json::Value out = json::Value::object();
    out["title"] = card.title;
    out["detail"] = card.detail;
    out["tint"] = std::string(tintName(card.tint));
    json::Value rows = json::Value::array();
    // Rows and their controls keep the order of the spec, so comparing two descriptions also
    // compares the layout order. Each inner value is filled first and then moved into its parent.
    for (const RowSpec& row : card.rows) {
        json::Value described = json::Value::object();
        described["name"] = row.name;
        json::Value controls = json::Value::array();
        for (const ControlSpec& control : row.controls) controls.push_back(describeControl(control));
        described["controls"] = std::move(controls);
        rows.push_back(std::move(described));
    }
    out["rows"] = std::move(rows);
    return out;
}

json::Value describeWindow(const WindowDescription& window) {
    json::Value out = json::Value::object();
    out["width"] = window.width;
    out["height"] = window.height;

    json::Value header = json::Value::object();
    header["glyph"] = std::string(EditorTexts::glyph);
    header["title"] = std::string(EditorTexts::productName);
    header["tagline"] = std::string(EditorTexts::tagline);
    header["presetCategory"] = window.presetCategory;
    header["presetName"] = window.presetName;
    header["masterOutput"] = std::string(EditorTexts::masterOutput);
    header["master"] = window.masterValue;
    out["header"] = std::move(header);

    json::Value section = json::Value::object();
    // The same raw text is used in the picker list below, so the chosen section can be found by
    // matching "section" against "picker".
    section["section"] = std::string(EditorSections::rawValue(window.section));
    section["title"] = std::string(EditorSections::title(window.section));
    section["subtitle"] = std::string(EditorSections::subtitle(window.section));
    json::Value picker = json::Value::array();
    for (const EditorSection s : EditorSections::allCases) picker.push_back(std::string(EditorSections::rawValue(s)));
    section["picker"] = std::move(picker);
    json::Value grids = json::Value::array();
    for (const GridDescription& grid : window.grids) {
        json::Value described = json::Value::object();
        // A missing minimum marks a single full-width card. The column count is written either
        // way, and is 1 unless the caller set it.
        if (grid.minimum) described["minimum"] = *grid.minimum;
        described["columns"] = grid.columns;
        json::Value cards = json::Value::array();
        for (const CardSpec& card : grid.cards) cards.push_back(describeCard(card));
        described["cards"] = std::move(cards);
        grids.push_back(std::move(described));
    }
    section["grids"] = std::move(grids);
    out["body"] = std::move(section);

    json::Value footer = json::Value::array();
    // The footer is an array, so position carries the meaning: leading text first, trailing text
    // second.
    footer.push_back(std::string(EditorTexts::footerLeading));
    footer.push_back(std::string(EditorTexts::footerTrailing));
    out["footer"] = std::move(footer);
    return out;
}

}  // namespace nolve
