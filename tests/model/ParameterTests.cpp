/*
 * Pins down the parameter table and the enumerations that go with it. One test walks through all
 * 140 parameters for general rules such as ordered bounds and unique names, and another compares
 * chosen rows with exact figures. The remaining tests cover lookup by number, the normalising of
 * single values, and labels. Stored patches address values by position, so a changed number here
 * would change what an existing patch means.
 */
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "SynthCore/model/Parameter.hpp"

using namespace nolve;

TEST(Parameter, NumberingAndCounts) {
    const auto& all = Parameter::allCases();
    ASSERT_EQ(all.size(), 140u);
    for (int i = 0; i < 140; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)].rawValue(), i);
    EXPECT_EQ(Parameter::count, 140);
    EXPECT_EQ(Parameter::legacyCount, 73);
    // mod4Amount is number 72, the last of the 73 values that a legacy patch holds.
    EXPECT_EQ(Parameter(Parameter::mod4Amount).rawValue(), Parameter::legacyCount - 1);

    int discrete = 0, logarithmic = 0;
    std::set<std::string_view> names;
    for (Parameter p : all) {
        // A parameter may be discrete or logarithmic, but not both; neither is allowed and means a
        // plain continuous range.
        EXPECT_FALSE(p.isDiscrete() && p.isLogarithmic()) << p.name();
        discrete += p.isDiscrete();
        logarithmic += p.isLogarithmic();
        names.insert(p.name());
        const auto r = p.range();
        EXPECT_LT(r.lower, r.upper) << p.name();
        EXPECT_GE(p.initValue(), r.lower) << p.name();
        EXPECT_LE(p.initValue(), r.upper) << p.name();
        if (p.isDiscrete()) {
            // Normalising rounds discrete values, so a fractional init value would not survive
            // validation unchanged.
            EXPECT_EQ(p.initValue(), std::trunc(p.initValue())) << p.name();
        }
    }
    EXPECT_EQ(discrete, 49);
    EXPECT_EQ(logarithmic, 13);
    // The set drops duplicates, so a size of 140 proves that the names are all different.
    EXPECT_EQ(names.size(), 140u);
}

TEST(Parameter, RawValueLookup) {
    // 140 is the first number past the end. The lookup returns an empty optional for it instead of
    // a clamped parameter.
    EXPECT_FALSE(Parameter::fromRawValue(140));
    EXPECT_FALSE(Parameter::fromRawValue(-1));
    EXPECT_FALSE(Parameter::fromRawValue(1000));
    ASSERT_TRUE(Parameter::fromRawValue(139));
    EXPECT_EQ(*Parameter::fromRawValue(139), Parameter::livingMaterialsVersion);
    EXPECT_EQ(Parameter(Parameter::livingMaterialsVersion).name(), "livingMaterialsVersion");
}

TEST(Parameter, TableRows) {
    struct Row {
        Parameter p;
        float lower, upper, init;
        bool discrete, logarithmic;
    };
    // Has examples of discrete, linear and logarithmic parameters. The logarithmic rows start
    // above zero (20, 0.001 and 0.05), as a logarithmic scale cannot reach zero.
    const Row rows[] = {
        {Parameter::osc1Wave, 0, 4, 0, true, false},
        {Parameter::osc1Pan, -1, 1, -0.12f, false, false},
        {Parameter::cutoff, 20, 20000, 2600, false, true},
        {Parameter::ampAttack, 0.001f, 12, 0.008f, false, true},
        {Parameter::polyphony, 1, 24, 16, true, false},
        {Parameter::bpm, 40, 240, 112, false, false},
        {Parameter::sequencerOn, 0, 1, 0, true, false},
        {Parameter::arpOn, 0, 1, 0, true, false},
        {Parameter::motionOn, 0, 1, 0, true, false},
        {Parameter::sequenceRoot, 36, 72, 48, true, false},
        {Parameter::delayFeedback, 0, 0.85f, 0.32f, false, false},
        {Parameter::chorusRate, 0.05f, 5, 0.8f, false, true},
        {Parameter::transientMix, 0, 1, 0, false, false},
        {Parameter::ringMix, 0, 1, 0, false, false},
        {Parameter::livingMaterialsVersion, 0, 1, 0, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.p.name());
        EXPECT_EQ(r.p.range().lower, r.lower);
        EXPECT_EQ(r.p.range().upper, r.upper);
        EXPECT_EQ(r.p.initValue(), r.init);
        EXPECT_EQ(r.p.isDiscrete(), r.discrete);
        EXPECT_EQ(r.p.isLogarithmic(), r.logarithmic);
    }
}

TEST(Parameter, Normalise) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Parameter p;
        float in, out;
    };
    // Clamping comes before rounding, and halves round up here: 2.5 gives 3, but 7.5 voices of
    // unison are first cut to the upper bound 7. 0.49999997 must give 0; adding 0.5f to it in
    // float arithmetic yields exactly 1, so rounding by adding a half and cutting would fail.
    const Case cases[] = {
        {Parameter::cutoff, 25000, 20000},     {Parameter::cutoff, 5, 20},
        {Parameter::cutoff, 1234.5f, 1234.5f},  // continuous: no rounding
        {Parameter::polyphony, 2.5f, 3},       {Parameter::polyphony, 3.6f, 4},
        {Parameter::polyphony, 30, 24},        {Parameter::arpOctaves, 0.5f, 1},  // clamped to the lower bound first
        {Parameter::unisonCount, 7.5f, 7},     {Parameter::motionStep1, -0.7f, -0.7f},
        {Parameter::osc1Coarse, nan, -24},  // NaN becomes the lower bound
        {Parameter::polyphony, nan, 1},        {Parameter::sequenceScale, 0.49999997f, 0},
        {Parameter::sequenceScale, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.p.name()) + " " + std::to_string(c.in));
        EXPECT_EQ(c.p.normalise(c.in), c.out);
    }
}

TEST(Parameter, EnumerationsAndLabels) {
    // Raw values start at 0, so a count of 8 makes 7 the last valid filter model. Lookups outside
    // the range give an empty optional.
    EXPECT_FALSE(fromRawValue<FilterModel>(8));
    EXPECT_FALSE(fromRawValue<Waveform>(5));
    EXPECT_FALSE(fromRawValue<Waveform>(-1));
    EXPECT_EQ(fromRawValue<ModSource>(9), ModSource::polyPressure);
    EXPECT_FALSE(fromRawValue<ModDestination>(12));
    EXPECT_EQ(allCases<FilterModel>().size(), 8u);
    EXPECT_EQ(label(Waveform::triangle), "TRI");
    EXPECT_EQ(label(FilterModel::ladder24), "LADDER \u00B7 24 dB");
    EXPECT_EQ(label(FilterModel::biteHigh), "BITE \u00B7 HIGH PASS");
    EXPECT_EQ(label(ModSource::motion), "Motion seq");
    EXPECT_EQ(label(ModSource::polyPressure), "Key pressure");
    EXPECT_EQ(label(ModDestination::osc2Warp), "OSC 2 warp");
}
