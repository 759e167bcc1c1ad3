#pragma once
// The editor window's view tree as JSON: what `nolve editor --describe` prints and the tests
// compare.

#include <string>
#include <vector>

#include "SynthCore/base/Json.hpp"
#include "editor/EditorCards.hpp"
#include "editor/EditorLayout.hpp"

namespace nolve {

struct GridDescription {
    std::optional<double> minimum;  // none: a single full-width card
    std::int64_t columns = 1;
    std::vector<CardSpec> cards;
};

struct WindowDescription {
    double width = 0.0;
    double height = 0.0;
    std::string presetCategory;
    std::string presetName;
    std::string masterValue;
    EditorSection section = EditorSection::synthesis;
    std::vector<GridDescription> grids;
};

json::Value describeControl(const ControlSpec& control);
json::Value describeCard(const CardSpec& card);
json::Value describeWindow(const WindowDescription& window);

}  // namespace nolve
