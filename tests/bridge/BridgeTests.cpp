/*
 * Exercises the bridge that passes commands, a bank pointer and telemetry between two sides, and
 * the block of 512 float controls. Ring tests run on a fixture that creates a fresh bridge each
 * time, push and pop through the functions, and also read or set the indices and slots directly to
 * reach rare states. Everything runs on one thread, so what is checked is order, values and
 * refusals, not concurrent access. The null-handle tests expect reads to give the same defaults as
 * a new object and writes to do nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "SynthCore/bridge/synth_bridge.h"
#include "SynthCore/bridge/synth_controls.h"

namespace nolve {
namespace {

// Frees the handle through its own destroy function, also when a failed ASSERT returns from a test
// early.
struct BridgeDeleter {
    void operator()(synth_bridge* b) const noexcept { synth_bridge_destroy(b); }
};
struct ControlsDeleter {
    void operator()(synth_controls* b) const noexcept { synth_controls_destroy(b); }
};

// Derives every field from n, so a popped command can be matched to its number. The index keeps
// the low 31 bits, so 0xFFFFFFFF gives 0x7FFFFFFF and never a negative value; n = 8192 gives index
// 8192 and a = 192.
SynthCommand numbered(uint32_t n) {
    return SynthCommand::init(1, static_cast<int32_t>(n & 0x7fffffff), static_cast<float>(n % 1000), 0.5f, -1.0f, 2.0f);
}

// Commands waiting. The indices run freely and the unsigned difference stays right across a wrap:
// write 0 with read 0xFFFFFFFA gives 6.
uint32_t fill(const synth_bridge& b) { return b.write_index.load() - b.read_index.load(); }

class Bridge : public ::testing::Test {
protected:
    // Must be declared before `bridge`, whose initialiser reads it.
    std::unique_ptr<synth_bridge, BridgeDeleter> owner{synth_bridge_create()};
    synth_bridge* bridge = owner.get();

    // A fatal failure here skips the test body, so the tests can dereference `bridge` without
    // checking it.
    void SetUp() override { ASSERT_NE(bridge, nullptr); }
};

TEST(SynthCommandRecord, InitLeavesTimeZeroAndZeroValueIsKindZero) {
    static_assert(std::is_trivially_copyable_v<SynthCommand>);
    static_assert(sizeof(SynthCommand) == 32);
    const SynthCommand c = SynthCommand::init(5, 3, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.index, 3);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(c.d, 4.0f);
    EXPECT_EQ(c.time, 0u);
    const SynthCommand empty{};
    EXPECT_EQ(empty.kind, 0);
    EXPECT_EQ(empty.time, 0u);
}

TEST_F(Bridge, StartsEmptyWithNoStepReported) {
    EXPECT_EQ(bridge->read_index.load(), 0u);
    EXPECT_EQ(bridge->write_index.load(), 0u);
    EXPECT_EQ(synth_telemetry_step(bridge), -1);
    EXPECT_EQ(synth_telemetry_voices(bridge), 0);
    EXPECT_EQ(synth_telemetry_left(bridge), 0.0f);
    EXPECT_EQ(synth_telemetry_right(bridge), 0.0f);
    EXPECT_EQ(synth_bridge_get_bank(bridge), nullptr);
    for (const SynthCommand& slot : bridge->ring) ASSERT_EQ(slot.kind, 0);
}

TEST_F(Bridge, FullRingRefusesAndRecoversAfterOnePop) {
    // Every slot is usable: full is a difference of 8192 and empty a difference of 0, so no slot
    // has to stay free to tell them apart.
    for (uint32_t n = 0; n < synth_bridge_capacity; ++n) ASSERT_TRUE(synth_bridge_push(bridge, numbered(n))) << n;
    EXPECT_EQ(fill(*bridge), 8192u);

    // The next write would land in slot 8192 & 8191 = 0, which still holds the oldest command;
    // hence the look at ring[0] below.
    EXPECT_FALSE(synth_bridge_push(bridge, numbered(99999)));
    EXPECT_EQ(bridge->write_index.load(), 8192u);
    EXPECT_EQ(bridge->read_index.load(), 0u);
    EXPECT_EQ(bridge->ring[0].index, 0);  // the oldest command is not overwritten

    SynthCommand out{};
    ASSERT_TRUE(synth_bridge_pop(bridge, &out));
    EXPECT_EQ(out.index, 0);
    // One pop makes room for exactly one push: 8192 goes into slot 0 and 8193 is refused.
    ASSERT_TRUE(synth_bridge_push(bridge, numbered(8192)));
    EXPECT_FALSE(synth_bridge_push(bridge, numbered(8193)));

    for (uint32_t n = 1; n <= 8192; ++n) {
        ASSERT_TRUE(synth_bridge_pop(bridge, &out));
        ASSERT_EQ(out.index, static_cast<int32_t>(n));
        ASSERT_EQ(out.a, static_cast<float>(n % 1000));
    }
    EXPECT_FALSE(synth_bridge_pop(bridge, &out));
}

TEST_F(Bridge, IndicesWrapAtTwoToThe32) {
    constexpr uint32_t top = std::numeric_limits<uint32_t>::max();
    // Sets the indices by hand, since pushing up to the wrap would take about four billion
    // commands.
    bridge->write_index.store(top);
    bridge->read_index.store(top - 5);
    // Fills the five slots the indices claim, 8186 to 8190. Because 8192 divides 2^32, slot 8191
    // is followed by slot 0 just as the index wraps.
    for (uint32_t n = top - 5; n != top; ++n) bridge->ring[n & 8191] = numbered(n);
    EXPECT_EQ(fill(*bridge), 5u);

    ASSERT_TRUE(synth_bridge_push(bridge, numbered(top)));
    EXPECT_EQ(bridge->ring[8191].index, numbered(top).index);
    EXPECT_EQ(bridge->write_index.load(), 0u);
    EXPECT_EQ(fill(*bridge), 6u);
    ASSERT_TRUE(synth_bridge_push(bridge, numbered(0)));
    EXPECT_EQ(bridge->ring[0].index, 0);

    // Pops cross the wrap in order.
    uint32_t expected = top - 5;
    SynthCommand out{};
    // Five commands placed by hand plus two pushed. `expected` wraps along with the read index,
    // which ends at 1.
    for (int i = 0; i < 7; ++i, ++expected) {
        ASSERT_TRUE(synth_bridge_pop(bridge, &out));
        EXPECT_EQ(out.index, numbered(expected).index) << i;
    }
    EXPECT_EQ(bridge->read_index.load(), 1u);
    EXPECT_FALSE(synth_bridge_pop(bridge, &out));
}

TEST_F(Bridge, PopOnEmptyLeavesTheDestinationAlone) {
    SynthCommand out = SynthCommand::init(7, 42, 1.5f);
    out.time = 99;
    EXPECT_FALSE(synth_bridge_pop(bridge, &out));
    EXPECT_EQ(out.kind, 7);
    EXPECT_EQ(out.index, 42);
    EXPECT_EQ(out.a, 1.5f);
    EXPECT_EQ(out.time, 99u);
    EXPECT_FALSE(synth_bridge_pop(bridge, nullptr));
}

TEST_F(Bridge, CommandsArriveWhole) {
    SynthCommand sent = SynthCommand::init(17, 15, 5.0f, -2.0f, 0.25f, 1e-9f);
    // Wider than 32 bits, so a truncated time would show.
    sent.time = 123456789012345ull;
    ASSERT_TRUE(synth_bridge_push(bridge, sent));
    SynthCommand out{};
    ASSERT_TRUE(synth_bridge_pop(bridge, &out));
    EXPECT_EQ(out.kind, 17);
    EXPECT_EQ(out.index, 15);
    EXPECT_EQ(out.a, 5.0f);
    EXPECT_EQ(out.b, -2.0f);
    EXPECT_EQ(out.c, 0.25f);
    EXPECT_EQ(out.d, 1e-9f);
    EXPECT_EQ(out.time, 123456789012345ull);
}

TEST_F(Bridge, BankAndTelemetry) {
    // Only the pointer's identity is compared, so any local's address can serve as a bank.
    int bank = 0;
    synth_bridge_set_bank(bridge, &bank);
    EXPECT_EQ(synth_bridge_get_bank(bridge), &bank);
    synth_bridge_set_bank(bridge, nullptr);
    EXPECT_EQ(synth_bridge_get_bank(bridge), nullptr);

    synth_telemetry_write(bridge, 7, 12, 0.5f, 0.75f);
    EXPECT_EQ(synth_telemetry_step(bridge), 7);
    EXPECT_EQ(synth_telemetry_voices(bridge), 12);
    EXPECT_EQ(synth_telemetry_left(bridge), 0.5f);
    EXPECT_EQ(synth_telemetry_right(bridge), 0.75f);
}

// What each side gets back tells it whether the other has taken the bank: an offer the render
// side never took comes back to the publisher, one it took does not.
TEST_F(Bridge, BanksPassThroughTheOfferSlot) {
    int first = 0;
    int second = 0;
    int third = 0;
    EXPECT_EQ(synth_bridge_take_bank(bridge), nullptr);  // nothing offered yet
    EXPECT_EQ(synth_bridge_offer_bank(bridge, &first), nullptr);
    EXPECT_EQ(synth_bridge_offer_bank(bridge, &second), &first);  // never taken
    // Reading the bank does not take it: the take that follows still gets `second`.
    EXPECT_EQ(synth_bridge_get_bank(bridge), &second);
    EXPECT_EQ(synth_bridge_take_bank(bridge), &second);
    EXPECT_EQ(synth_bridge_take_bank(bridge), nullptr);  // nothing new since
    EXPECT_EQ(synth_bridge_offer_bank(bridge, &third), nullptr);  // the last offer was taken
    EXPECT_EQ(synth_bridge_get_bank(bridge), &third);
    EXPECT_EQ(synth_bridge_take_bank(bridge), &third);
}

TEST(BridgeNullHandle, DoesNothing) {
    SynthCommand out = SynthCommand::init(3, 1);
    EXPECT_FALSE(synth_bridge_push(nullptr, out));
    EXPECT_FALSE(synth_bridge_pop(nullptr, &out));
    // The failed pop left the destination as it was.
    EXPECT_EQ(out.kind, 3);
    synth_bridge_set_bank(nullptr, &out);
    EXPECT_EQ(synth_bridge_get_bank(nullptr), nullptr);
    EXPECT_EQ(synth_bridge_offer_bank(nullptr, &out), nullptr);
    EXPECT_EQ(synth_bridge_take_bank(nullptr), nullptr);
    synth_telemetry_write(nullptr, 1, 2, 3.0f, 4.0f);
    EXPECT_EQ(synth_telemetry_step(nullptr), -1);
    EXPECT_EQ(synth_telemetry_voices(nullptr), 0);
    EXPECT_EQ(synth_telemetry_left(nullptr), 0.0f);
    EXPECT_EQ(synth_telemetry_right(nullptr), 0.0f);
    synth_bridge_destroy(nullptr);
}

TEST(Controls, SlotsStartZeroAndHoldWhatIsSet) {
    std::unique_ptr<synth_controls, ControlsDeleter> owner{synth_controls_create()};
    synth_controls* block = owner.get();
    ASSERT_NE(block, nullptr);
    for (uint32_t n = 0; n < 512; ++n) ASSERT_EQ(synth_controls_get(block, n), 0.0f);

    synth_controls_set(block, 0, 1.25f);
    synth_controls_set(block, 511, -3.5f);
    EXPECT_EQ(synth_controls_get(block, 0), 1.25f);
    EXPECT_EQ(synth_controls_get(block, 511), -3.5f);
    EXPECT_EQ(block->slots[511], -3.5f);

    // 512 is the first index past the end. Writes there are dropped, not wrapped: 600 masked to 9
    // bits would be slot 88, which the last loop checks.
    synth_controls_set(block, 512, 9.0f);
    synth_controls_set(block, 600, 9.0f);
    synth_controls_set(block, std::numeric_limits<uint32_t>::max(), 9.0f);
    EXPECT_EQ(synth_controls_get(block, 512), 0.0f);
    EXPECT_EQ(synth_controls_get(block, 600), 0.0f);
    // Slots 0 and 511 are left out because they hold the values set above.
    for (uint32_t n = 1; n < 511; ++n) ASSERT_EQ(synth_controls_get(block, n), 0.0f) << n;
}

TEST(Controls, NullBlockReadsZeroAndIgnoresWrites) {
    synth_controls_set(nullptr, 3, 1.0f);
    EXPECT_EQ(synth_controls_get(nullptr, 3), 0.0f);
    synth_controls_destroy(nullptr);
}

}  // namespace
}  // namespace nolve
