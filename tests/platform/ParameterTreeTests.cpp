/*
 * Checks how a parameter tree moves values between its parameters, the unit that stores them and
 * the observers a host adds. A write goes first to the implementor's observer, which the fixture
 * backs with a map, and then to host observers except the one whose token came with the write. A
 * read asks the implementor's provider, and falls back on the parameter's last written value when
 * there is no provider or no tree. Tokens identify host observers for both removal and this
 * suppression.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ParameterTree.hpp"

namespace nolve {
namespace {

// The range is 20 to 20000 for each parameter, and unit and flags stay at their defaults, which
// LookupsAndAttributes relies on.
std::shared_ptr<AudioParameter> makeParameter(const std::string& identifier, ParameterAddress address) {
    ParameterAttributes attributes;
    attributes.identifier = identifier;
    attributes.displayName = identifier;
    attributes.address = address;
    attributes.minValue = 20.0f;
    attributes.maxValue = 20000.0f;
    return AudioParameter::create(std::move(attributes));
}

// A tree over a plain map of values, standing in for a unit's storage.
class Tree : public ::testing::Test {
protected:
    // The addresses have gaps, so an address cannot pass for an index: 139 sits at index 2.
    std::map<ParameterAddress, float> store{{0, 1.0f}, {7, 2.0f}, {139, 3.0f}};
    std::vector<std::pair<ParameterAddress, float>> implementorWrites;
    std::shared_ptr<ParameterTree> tree =
        ParameterTree::create({makeParameter("osc1Wave", 0), makeParameter("cutoff", 7), makeParameter("last", 139)});

    void SetUp() override {
        // Both lambdas capture the fixture, so they use the live map; store is declared before
        // tree and so outlives the fixture's hold on it.
        tree->setImplementorValueProvider([this](const AudioParameter& p) { return store[p.address()]; });
        tree->setImplementorValueObserver([this](const AudioParameter& p, float value) {
            implementorWrites.emplace_back(p.address(), value);
            store[p.address()] = value;
        });
    }

    std::shared_ptr<AudioParameter> cutoff() const { return tree->parameterWithAddress(7); }
};

TEST_F(Tree, LookupsAndAttributes) {
    ASSERT_EQ(tree->allParameters().size(), 3u);
    EXPECT_EQ(tree->allParameters()[2]->address(), 139u);
    EXPECT_EQ(tree->parameterWithIdentifier("cutoff"), cutoff());
    EXPECT_EQ(tree->parameterWithAddress(8), nullptr);
    EXPECT_EQ(tree->parameterWithIdentifier("missing"), nullptr);
    EXPECT_EQ(cutoff()->tree(), tree);
    EXPECT_EQ(cutoff()->minValue(), 20.0f);
    EXPECT_EQ(cutoff()->maxValue(), 20000.0f);
    EXPECT_EQ(cutoff()->unit(), ParameterUnit::generic);
    EXPECT_EQ(cutoff()->flags(), parameter_flags::readable | parameter_flags::writable);
    EXPECT_EQ(parameter_flags::readable, 1u << 30);
    EXPECT_EQ(parameter_flags::writable, 1u << 31);

    // The first of two parameters with one address is the one found.
    const auto first = makeParameter("a", 5);
    const auto twin = ParameterTree::create({first, makeParameter("b", 5)});
    EXPECT_EQ(twin->parameterWithAddress(5), first);
}

TEST_F(Tree, ValuesRoundTripThroughTheImplementor) {
    EXPECT_EQ(cutoff()->value(), 2.0f);
    store[7] = 2600.0f;  // the unit changed its storage: the next read sees it
    EXPECT_EQ(cutoff()->value(), 2600.0f);

    cutoff()->setValue(440.0f);
    ASSERT_EQ(implementorWrites.size(), 1u);
    EXPECT_EQ(implementorWrites[0], (std::pair<ParameterAddress, float>{7, 440.0f}));
    EXPECT_EQ(store[7], 440.0f);

    // Every setValue form informs the implementor, whatever the event type, unclamped.
    cutoff()->setValue(1.0e9f, noOriginator, 55, ParameterEventType::touch);
    // NaN never equals itself, so the check below has to use isnan.
    cutoff()->setValue(std::numeric_limits<float>::quiet_NaN(), noOriginator, 56, ParameterEventType::release);
    ASSERT_EQ(implementorWrites.size(), 3u);
    EXPECT_EQ(implementorWrites[1].second, 1.0e9f);
    EXPECT_TRUE(std::isnan(implementorWrites[2].second));
}

TEST_F(Tree, WithoutProviderOrTreeTheLastWrittenValueIsRead) {
    const auto loose = makeParameter("loose", 1);
    EXPECT_EQ(loose->value(), 0.0f);
    loose->setValue(0.3f);
    EXPECT_EQ(loose->value(), 0.3f);
    EXPECT_EQ(loose->tree(), nullptr);

    // Without a provider the tree's parameters read their last written value too.
    tree->setImplementorValueProvider(nullptr);
    cutoff()->setValue(123.0f);
    EXPECT_EQ(cutoff()->value(), 123.0f);

    // A parameter whose tree is gone keeps working on its own value.
    const auto held = cutoff();
    // This drops the fixture's reference, and held->tree() turning null shows that a parameter
    // does not keep its tree alive.
    tree.reset();
    EXPECT_EQ(held->tree(), nullptr);
    held->setValue(9.0f);
    EXPECT_EQ(held->value(), 9.0f);
}

TEST_F(Tree, HostObserversHearEveryWriteExceptTheirOwn) {
    std::vector<ParameterChange> heardByA;
    std::vector<ParameterChange> heardByB;
    std::vector<float> valueSeenByB;
    const ParameterObserverToken a =
        tree->addParameterObserver([&](const ParameterChange& c) { heardByA.push_back(c); });
    const ParameterObserverToken b = tree->addParameterObserver([&](const ParameterChange& c) {
        heardByB.push_back(c);
        // Reads back through the tree during the callback, which records what the provider returns
        // at that moment.
        valueSeenByB.push_back(tree->parameterWithAddress(c.address)->value());
    });
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    ASSERT_NE(a, b);

    // Passing a as originator silences a alone: b hears the write, with time and event type passed
    // on unchanged.
    cutoff()->setValue(500.0f, a, 1234, ParameterEventType::value);
    EXPECT_TRUE(heardByA.empty());
    ASSERT_EQ(heardByB.size(), 1u);
    EXPECT_EQ(heardByB[0].address, 7u);
    EXPECT_EQ(heardByB[0].value, 500.0f);
    EXPECT_EQ(heardByB[0].hostTime, 1234u);
    EXPECT_EQ(heardByB[0].eventType, ParameterEventType::value);
    // The implementor is told first, so an observer reading the value sees the new one.
    EXPECT_EQ(valueSeenByB[0], 500.0f);

    tree->parameterWithAddress(139)->setValue(4.0f, noOriginator, 99, ParameterEventType::release);
    ASSERT_EQ(heardByA.size(), 1u);
    EXPECT_EQ(heardByA[0].address, 139u);
    EXPECT_EQ(heardByA[0].eventType, ParameterEventType::release);
    EXPECT_EQ(heardByB.size(), 2u);

    tree->removeParameterObserver(b);
    tree->removeParameterObserver(b);                         // twice: harmless
    tree->removeParameterObserver(ParameterObserverToken{});  // empty: harmless
    // Only a is left to hear this, and with no time given the change carries 0.
    cutoff()->setValue(600.0f);
    EXPECT_EQ(heardByA.size(), 2u);
    EXPECT_EQ(heardByB.size(), 2u);
    EXPECT_EQ(heardByA[1].hostTime, 0u);

    // A token of another tree suppresses nothing here.
    const auto otherTree = ParameterTree::create({makeParameter("x", 0)});
    // Both a and foreign were the first observer in their own tree, so tokens numbered per tree
    // would clash here and wrongly silence a.
    const ParameterObserverToken foreign = otherTree->addParameterObserver([](const ParameterChange&) {});
    cutoff()->setValue(700.0f, foreign);
    EXPECT_EQ(heardByA.size(), 3u);
}

TEST_F(Tree, ObserversMayRemoveThemselvesWhileBeingTold) {
    int calls = 0;
    ParameterObserverToken self;
    // self is captured by reference because it is assigned only once addParameterObserver has
    // returned; the callback first runs on a later write.
    self = tree->addParameterObserver([&](const ParameterChange&) {
        ++calls;
        tree->removeParameterObserver(self);
    });
    int others = 0;
    // Registered after the one that removes itself, so it would be skipped if that removal upset
    // the round: two writes must give calls 1 and others 2.
    tree->addParameterObserver([&](const ParameterChange&) { ++others; });
    cutoff()->setValue(1.0f);
    cutoff()->setValue(2.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

}  // namespace
}  // namespace nolve
