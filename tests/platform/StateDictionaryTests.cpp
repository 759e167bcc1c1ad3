/*
 * Checks a dictionary whose values each hold one kind of content. An accessor gives a pointer when
 * its kind matches and null otherwise, with no conversion between kinds. Dictionaries nest, and
 * copying or storing one duplicates its contents, so later changes to the source do not reach the
 * copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/StateDictionary.hpp"

namespace nolve {
namespace {

TEST(StateDictionary, TypedValuesAnswerOnlyForTheirKind) {
    StateDictionary state;
    state.set("patch", StateValue::ofData({'{', '}'}));
    state.set("name", StateValue::ofText("Init"));
    state.set("version", StateValue::ofNumber(2.0));
    state.set("bypass", StateValue::ofBool(false));

    const StateValue* patch = state.find("patch");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->kind(), StateValue::Kind::data);
    EXPECT_EQ(*patch->asData(), (StateValue::Data{'{', '}'}));
    EXPECT_EQ(patch->asText(), nullptr);

    // Text that reads like data is still text: a reader asking for bytes gets none.
    state.set("patch", StateValue::ofText("{}"));
    EXPECT_EQ(state.find("patch")->asData(), nullptr);
    EXPECT_EQ(*state.find("patch")->asText(), "{}");

    EXPECT_EQ(*state.find("version")->asNumber(), 2.0);
    EXPECT_EQ(state.find("version")->asBool(), nullptr);
    EXPECT_FALSE(*state.find("bypass")->asBool());
    EXPECT_EQ(state.find("absent"), nullptr);
    // Setting patch a second time replaced it, so four names remain.
    EXPECT_EQ(state.size(), 4u);
    // erase reports whether the name was there, hence true and then false.
    EXPECT_TRUE(state.erase("name"));
    EXPECT_FALSE(state.erase("name"));
    EXPECT_FALSE(state.contains("name"));
}

TEST(StateDictionary, NestedDictionariesCompareAndCopyByValue) {
    StateDictionary inner;
    inner.set("a", StateValue::ofNumber(1.0));
    StateDictionary outer;
    outer.set("inner", StateValue::ofDictionary(inner));

    StateDictionary copy = outer;
    EXPECT_EQ(copy, outer);
    inner.set("a", StateValue::ofNumber(2.0));  // the stored dictionary was copied in
    EXPECT_EQ(*outer.find("inner")->asDictionary()->find("a")->asNumber(), 1.0);

    StateDictionary other;
    other.set("inner", StateValue::ofDictionary(inner));
    // Same key, but the inner a is 2 here and 1 in outer, so equality compares nested contents.
    EXPECT_FALSE(other == outer);
    copy.set("extra", StateValue::ofBool(true));
    EXPECT_FALSE(copy == outer);

    // Numbers compare as floating point does, so NaN differs from itself.
    EXPECT_FALSE(StateValue::ofNumber(std::nan("")) == StateValue::ofNumber(std::nan("")));
    EXPECT_FALSE(StateValue::ofNumber(1.0) == StateValue::ofBool(true));
    EXPECT_EQ(StateValue::ofDictionary({}).kind(), StateValue::Kind::dictionary);
}

}  // namespace
}  // namespace nolve
