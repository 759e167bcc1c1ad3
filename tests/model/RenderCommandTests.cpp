/*
 * Checks how normaliseCommand turns a raw kind, index and four floats into either a command with
 * values in range or nothing. A table drives the main test: a row without an expected result must
 * be ignored, and any other row must match in kind, index and all four values. The rows show a
 * common pattern: finite values are brought into range, non-finite ones drop the command, and
 * arguments a kind does not use come out as 0. On/off values differ, since NaN there reads as off.
 * A sweep over the parameters and a check of the overload that takes a whole record follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/RenderCommand.hpp"

namespace nolve {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Clamping alone would turn infinity into the upper limit. The rows expect such commands to be
// dropped, so finiteness has to be tested before the clamp.
constexpr float inf = std::numeric_limits<float>::infinity();

// Holds no kind, because the test compares the result's kind with the one that was sent.
struct Expected {
    int32_t index;
    float a, b, c, d;
};

// Rows are filled by position, so a field added or moved here shifts the meaning of the whole
// table. The kind is a plain integer so that unknown ones, such as 19 or -1, can be sent too.
struct Case {
    // Becomes part of the test name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    int32_t kind;
    int32_t index;
    float a, b, c, d;
    std::optional<Expected> expected;  // none: the command is ignored
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Fractions are treated by kind. Polyphony, ratchets and articulation round, with halves going up:
// 2.5 becomes 3, where rounding to even would give 2. Step notes, arp notes and arp length drop
// the fraction: -3.7 becomes -3 and 8.9 becomes 8. Limits apply as well, so 0.4 ratchets end as 1.
// On/off values need more than 0.5: 0.51 is on, 0.5 is off. A bad index drops the command instead
// of being clamped, but kinds that do not use the index ignore it, so bend with 77 gives 0. The
// length 1e30 must be limited before any conversion to an integer, which would overflow.
const Case cases[] = {
    // setParameter
    {"param_index_140", 1, 140, 1.0f, 0, 0, 0, std::nullopt},
    {"param_index_minus_1", 1, -1, 1.0f, 0, 0, 0, std::nullopt},
    {"param_nan", 1, Parameter::cutoff, nan, 0, 0, 0, std::nullopt},
    {"param_inf", 1, Parameter::cutoff, inf, 0, 0, 0, std::nullopt},
    {"polyphony_30", 1, Parameter::polyphony, 30.0f, 0, 0, 0, Expected{Parameter::polyphony, 24.0f, 0, 0, 0}},
    {"polyphony_2_5", 1, Parameter::polyphony, 2.5f, 0, 0, 0, Expected{Parameter::polyphony, 3.0f, 0, 0, 0}},
    {"cutoff_5", 1, Parameter::cutoff, 5.0f, 0, 0, 0, Expected{Parameter::cutoff, 20.0f, 0, 0, 0}},
    {"cutoff_kept_unrounded", 1, Parameter::cutoff, 440.5f, 9, 9, 9, Expected{Parameter::cutoff, 440.5f, 0, 0, 0}},
    {"last_parameter", 1, 139, 1.0f, 0, 0, 0, Expected{139, 1.0f, 0, 0, 0}},
    // noteOn / noteOff / allNotesOff
    {"note_on", 2, 60, 0.5f, nan, nan, nan, Expected{60, 0.5f, 0, 0, 0}},
    {"note_on_loud", 2, 127, 3.0f, 0, 0, 0, Expected{127, 1.0f, 0, 0, 0}},
    {"note_on_128", 2, 128, 0.5f, 0, 0, 0, std::nullopt},
    {"note_on_negative", 2, -5, 0.5f, 0, 0, 0, std::nullopt},
    {"note_on_nan", 2, 60, nan, 0, 0, 0, std::nullopt},
    {"note_off_any_velocity", 3, 0, nan, 0, 0, 0, Expected{0, 0, 0, 0, 0}},
    {"note_off_128", 3, 128, 0, 0, 0, 0, std::nullopt},
    {"all_notes_off_ignores_arguments", 4, 999, nan, nan, nan, nan, Expected{0, 0, 0, 0, 0}},
    // setSequenceStep
    {"step_note_minus_3_7", 5, 2, -3.7f, 0.5f, 0.5f, 1.0f, Expected{2, -3.0f, 0.5f, 0.5f, 1.0f}},
    {"step_note_30", 5, 2, 30.0f, 0.5f, 0.5f, 1.0f, Expected{2, 24.0f, 0.5f, 0.5f, 1.0f}},
    {"step_clamps_velocity_and_gate", 5, 15, -30.0f, 2.0f, 0.0f, 0.51f, Expected{15, -24.0f, 1.0f, 0.05f, 1.0f}},
    {"step_enabled_nan", 5, 0, 1.0f, 0.5f, 0.5f, nan, Expected{0, 1.0f, 0.5f, 0.5f, 0.0f}},
    {"step_enabled_half", 5, 0, 1.0f, 0.5f, 0.5f, 0.5f, Expected{0, 1.0f, 0.5f, 0.5f, 0.0f}},
    {"step_index_16", 5, 16, 1.0f, 0.5f, 0.5f, 1.0f, std::nullopt},
    {"step_index_minus_1", 5, -1, 1.0f, 0.5f, 0.5f, 1.0f, std::nullopt},
    {"step_note_nan", 5, 0, nan, 0.5f, 0.5f, 1.0f, std::nullopt},
    {"step_gate_inf", 5, 0, 1.0f, 0.5f, inf, 1.0f, std::nullopt},
    // pitchBend / modWheel / sustainPedal / channelPressure
    {"bend_clamped", 6, 77, -4.0f, 0, 0, 0, Expected{0, -1.0f, 0, 0, 0}},
    {"bend_nan", 6, 0, nan, 0, 0, 0, std::nullopt},
    {"wheel_clamped", 7, 0, 1.5f, 0, 0, 0, Expected{0, 1.0f, 0, 0, 0}},
    {"wheel_inf", 7, 0, -inf, 0, 0, 0, std::nullopt},
    {"pedal_half_is_up", 8, 0, 0.5f, 0, 0, 0, Expected{0, 0.0f, 0, 0, 0}},
    {"pedal_down", 8, 0, 0.6f, 0, 0, 0, Expected{0, 1.0f, 0, 0, 0}},
    {"pedal_nan_is_up", 8, 0, nan, 0, 0, 0, Expected{0, 0.0f, 0, 0, 0}},
    {"pressure_clamped", 9, 0, -0.5f, 0, 0, 0, Expected{0, 0.0f, 0, 0, 0}},
    {"pressure_nan", 9, 0, nan, 0, 0, 0, std::nullopt},
    // setSequenceStepTiming
    {"ratchets_0_4", 10, 1, 0.5f, 0.4f, 0.25f, nan, Expected{1, 0.5f, 1.0f, 0.25f, 0}},
    {"ratchets_3_5", 10, 1, 0.5f, 3.5f, 0.25f, 0, Expected{1, 0.5f, 4.0f, 0.25f, 0}},
    {"ratchets_2_5", 10, 1, 0.5f, 2.5f, 0.25f, 0, Expected{1, 0.5f, 3.0f, 0.25f, 0}},
    {"timing_clamps", 10, 1, 2.0f, 40.0f, 0.9f, 0, Expected{1, 1.0f, 4.0f, 0.5f, 0}},
    {"timing_probability_nan", 10, 1, nan, 2.0f, 0.1f, 0, std::nullopt},
    {"timing_index_16", 10, 16, 0.5f, 2.0f, 0.1f, 0, std::nullopt},
    // setArpStep
    {"arp_note_7_9", 11, 3, 7.9f, 1.0f, 0.5f, 0.5f, Expected{3, 7.0f, 1.0f, 0.5f, 0.5f}},
    {"arp_octave_minus_1", 11, 3, 1.0f, -1.0f, 0.5f, 0.5f, Expected{3, 1.0f, 0.0f, 0.5f, 0.5f}},
    {"arp_clamps", 11, 3, -2.0f, 3.9f, 1.5f, 0.0f, Expected{3, 0.0f, 3.0f, 1.0f, 0.05f}},
    {"arp_gate_nan", 11, 3, 1.0f, 1.0f, 0.5f, nan, std::nullopt},
    {"arp_index_16", 11, 16, 1.0f, 1.0f, 0.5f, 0.5f, std::nullopt},
    // setArpLength / setArpStepEnabled
    {"arp_length_truncated", 12, 5, 8.9f, 0, 0, 0, Expected{0, 8.0f, 0, 0, 0}},
    {"arp_length_clamped", 12, 0, 0.0f, 0, 0, 0, Expected{0, 1.0f, 0, 0, 0}},
    {"arp_length_large", 12, 0, 1e30f, 0, 0, 0, Expected{0, 16.0f, 0, 0, 0}},
    {"arp_length_nan", 12, 0, nan, 0, 0, 0, std::nullopt},
    {"arp_enabled", 13, 15, 0.51f, 0, 0, 0, Expected{15, 1.0f, 0, 0, 0}},
    {"arp_enabled_nan", 13, 15, nan, 0, 0, 0, Expected{15, 0.0f, 0, 0, 0}},
    {"arp_enabled_index_16", 13, 16, 1.0f, 0, 0, 0, std::nullopt},
    // clock kinds
    {"clock_pulse", 14, 3, nan, 0, 0, 0, Expected{0, 0, 0, 0, 0}},
    {"transport_start", 15, 0, 0, 0, 0, 0, Expected{0, 0, 0, 0, 0}},
    {"transport_stop", 16, 0, 0, 0, 0, 0, Expected{0, 0, 0, 0, 0}},
    // setSequenceStepArticulation
    {"articulation_5", 17, 0, 5.0f, 0.0f, 0, 0, Expected{0, 5.0f, 0.0f, 0, 0}},
    {"articulation_9_clamped", 17, 0, 9.0f, 0.0f, 0, 0, Expected{0, 7.0f, 0.0f, 0, 0}},
    {"articulation_rounded", 17, 0, 2.5f, 0.0f, 0, 0, Expected{0, 3.0f, 0.0f, 0, 0}},
    {"articulation_negative", 17, 0, -3.0f, 0.0f, 0, 0, Expected{0, 0.0f, 0.0f, 0, 0}},
    {"cutoff_lock_minus_3", 17, 0, 0.0f, -3.0f, 0, 0, Expected{0, 0.0f, -2.0f, 0, 0}},
    {"articulation_nan", 17, 0, nan, 0.0f, 0, 0, std::nullopt},
    {"cutoff_lock_inf", 17, 0, 1.0f, inf, 0, 0, std::nullopt},
    // polyPressure
    {"poly_pressure", 18, 127, 2.0f, 0, 0, 0, Expected{127, 1.0f, 0, 0, 0}},
    {"poly_pressure_128", 18, 128, 0.5f, 0, 0, 0, std::nullopt},
    {"poly_pressure_nan", 18, 64, nan, 0, 0, 0, std::nullopt},
    // unknown kinds
    {"kind_0", 0, 0, 0, 0, 0, 0, std::nullopt},
    {"kind_19", 19, 0, 0, 0, 0, 0, std::nullopt},
    {"kind_negative", -1, 0, 0, 0, 0, 0, std::nullopt},
    {"kind_max", std::numeric_limits<int32_t>::max(), 0, 0, 0, 0, 0, std::nullopt},
};

class NormaliseCommand : public ::testing::TestWithParam<Case> {};

TEST_P(NormaliseCommand, AppliesTheKindsRules) {
    const Case& c = GetParam();
    const auto got = normaliseCommand(c.kind, c.index, c.a, c.b, c.c, c.d);
    if (!c.expected) {
        EXPECT_FALSE(got.has_value());
        // Leaves before the lines below, which read an expected result that this row does not
        // have.
        return;
    }
    // ASSERT stops the test here when nothing came back; reading through an empty optional would
    // be undefined behaviour.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(static_cast<int32_t>(got->kind), c.kind);
    EXPECT_EQ(got->index, c.expected->index);
    // The comparison is exact, so a clamped gate must be the very float 0.05f. NaN equals nothing,
    // so a NaN copied through from an unused argument, as in the row note_on, fails against the
    // expected 0.
    EXPECT_EQ(got->a, c.expected->a);
    EXPECT_EQ(got->b, c.expected->b);
    EXPECT_EQ(got->c, c.expected->c);
    EXPECT_EQ(got->d, c.expected->d);
}

// The generator names each test after its row, so rows can be reordered without changing test
// names.
INSTANTIATE_TEST_SUITE_P(Kinds, NormaliseCommand, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Every discrete parameter comes out whole and every value inside its range, whatever finite
// value is sent.
TEST(NormaliseCommandParameters, ResultsLieInTheParameterRange) {
    // The halves probe rounding ties, 0.49 lies just below one, and the values of 1e30 in size are
    // far outside what an integer type of 32 or 64 bits can hold.
    const float probes[] = {-1e30f, -100.0f, -2.5f, -0.5f, 0.0f, 0.49f, 0.5f, 1.5f, 7.5f, 1000.0f, 1e30f};
    for (const Parameter p : Parameter::allCases()) {
        for (const float v : probes) {
            // Kind 1 is setParameter, with the parameter's raw value as the index.
            const auto got = normaliseCommand(1, p.rawValue(), v, 0, 0, 0);
            ASSERT_TRUE(got.has_value());
            EXPECT_GE(got->a, p.range().lower) << p.name() << " " << v;
            EXPECT_LE(got->a, p.range().upper) << p.name() << " " << v;
            if (p.isDiscrete()) {
                // Since the range is checked too, this fails if a discrete value is limited to a
                // fractional bound after it was rounded.
                EXPECT_EQ(got->a, std::trunc(got->a)) << p.name() << " " << v;
            }
        }
    }
}

TEST(RenderCommandRecord, OverloadReadsTheRecordFields) {
    // The leading 12 is itself a known kind number, setArpLength, so an overload that took it for
    // the kind would fail the kind check below.
    const RenderCommand command{12, static_cast<int32_t>(CommandKind::noteOn), 64, 0.25f, 0, 0, 0};
    const auto got = normaliseCommand(command);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, CommandKind::noteOn);
    EXPECT_EQ(got->index, 64);
    EXPECT_EQ(got->a, 0.25f);
    // The table sends bare numbers, so renumbering the enum would silently part the two. These
    // lines pin two of the values.
    EXPECT_EQ(static_cast<int32_t>(CommandKind::polyPressure), 18);
    EXPECT_EQ(static_cast<int32_t>(CommandKind::setSequenceStepArticulation), 17);
}

}  // namespace
}  // namespace nolve
