/*
 * Gives the editor tests both ends of one path: writes go in through the model, and the recorder
 * collects what comes out of the unit's parameter tree.
 */
#pragma once
// A unit made as a host makes it, a model attached to it, and a recorder of what the host hears.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/NolvePluginModel.hpp"
#include "extension/NolveAudioUnit.hpp"
#include "extension/NolveAudioUnitFactory.hpp"

namespace nolve::test {

inline std::shared_ptr<NolveAudioUnit> makeNolveUnit() {
    auto made = AudioUnitBase::create<NolveAudioUnit>(nolveComponentDescription);
    // A fatal assertion needs a function returning void, so a failed creation is recorded here and
    // value() is still called.
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
}

// The callback captures this, so a recorder must stay at one address while registered. Holding the
// tree itself lets the destructor unregister even after the unit has been released.
struct HostRecorder {
    std::vector<ParameterChange> changes;
    std::shared_ptr<ParameterTree> tree;
    ParameterObserverToken token;

    explicit HostRecorder(const std::shared_ptr<NolveAudioUnit>& unit) : tree(unit->parameterTree()) {
        token = tree->addParameterObserver([this](const ParameterChange& change) { changes.push_back(change); });
    }
    ~HostRecorder() { tree->removeParameterObserver(token); }

    std::vector<ParameterEventType> eventTypes() const {
        std::vector<ParameterEventType> out;
        for (const auto& change : changes) out.push_back(change.eventType);
        return out;
    }
};

class AttachedModel : public ::testing::Test {
protected:
    std::shared_ptr<NolveAudioUnit> unit = makeNolveUnit();
    NolvePluginModel model;
    void SetUp() override { model.attach(unit); }
    float unitValue(Parameter p) const { return unit->parameterValue(static_cast<ParameterAddress>(p.rawValue())); }
};

}  // namespace nolve::test
