// The Living Materials lanes against lm_tick: every lane's samples and, after storing, every bit
// of its record the same as a record ticked by lm_tick alone, on every instruction set the run-time
// dispatch can choose; over many voices with notes starting and ending, retunes, macro changes,
// custom profiles and the built-in mode sets, silent lanes and lanes loaded and stored mid-note.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SynthCore/bridge/living_materials.h"
#include "SynthCore/engine/LivingLanes.hpp"
#include "engine/EngineRig.hpp"

namespace nolve {
namespace {

constexpr int kVoices = LivingLanes::lanes;

// A deterministic stream of numbers for the voices' settings and the events.
struct Dice {
    uint32_t state = 0x9e3779b9u;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return static_cast<float>(next() >> 8) * 0x1p-24f; }
};

lm_profile customProfile(uint32_t count, Dice& dice) {
    lm_profile p{};
    for (uint32_t i = 0; i < count; ++i) {
        const float ratio = i == 0 ? 1.0f : 1.0f + 15.0f * dice.unit();
        lm_profile_put(&p, i, lm_mode{ratio, 0.05f + 0.9f * dice.unit(), 0.02f + 3.0f * dice.unit()});
    }
    return p;
}

// One voice's settings, applied to both records alike.
void setUp(lm_voice& v, int index, Dice& dice) {
    static constexpr float rates[] = {44100.0f, 48000.0f, 96000.0f};
    lm_init(&v, rates[index % 3]);
    if (index % 4 == 1) {
        const lm_profile p = customProfile(1 + static_cast<uint32_t>(index) % lm_mode_count, dice);
        ASSERT_EQ(lm_profile_set(&v, &p), 1);
    }
    lm_control(&v, lm_macros{dice.unit(), dice.unit(), dice.unit(), dice.unit()});
    // Lane 5 keeps the record's initial silence (velocity 0): it gives 0 and keeps its state.
    if (index != 5) lm_note_on(&v, 24 + static_cast<uint32_t>(index) * 3, dice.next(), 0.2f + 0.8f * dice.unit());
}

// An event of the performance on both records: what a voice's own code may do between samples.
void change(lm_voice& v, int kind, float a, float b, uint32_t n) {
    switch (kind) {
    case 0: lm_note_off(&v); break;
    case 1: lm_retune(&v, 30.0f + 20000.0f * a, b); break;
    case 2: lm_control(&v, lm_macros{a, b, 1.0f - a, 1.0f - b}); break;
    case 3: lm_note_on(&v, n % 128, n, a); break;
    default: lm_retune(&v, a * 60.0f, 0.0f); break;  // silent: velocity 0
    }
}

void expectSameRecord(const lm_voice& lanes, const lm_voice& reference, int lane) {
    EXPECT_EQ(std::memcmp(&lanes, &reference, sizeof(lm_voice)), 0) << "lane " << lane;
}

TEST(LivingLanes, LmTickOnEveryTarget) {
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        Dice dice;
        std::vector<lm_voice> lanesRecord(kVoices), reference(kVoices);
        LivingLanes lanes;
        for (int i = 0; i < kVoices; ++i) {
            setUp(reference[static_cast<std::size_t>(i)], i, dice);
            lanesRecord[static_cast<std::size_t>(i)] = reference[static_cast<std::size_t>(i)];
            if (i % 7 != 3) lanes.load(lanesRecord[static_cast<std::size_t>(i)], i);  // some start later
        }
        for (int sample = 0; sample < 6000; ++sample) {
            // Every 97 samples a few voices change: stored, changed alike, and mostly loaded again.
            if (sample % 97 == 0) {
                for (int k = 0; k < 3; ++k) {
                    const int i = static_cast<int>(dice.next() % kVoices);
                    const auto u = static_cast<std::size_t>(i);
                    if (lanes.resident(i)) lanes.store(i);
                    const int kind = static_cast<int>(dice.next() % 5);
                    const float a = dice.unit();
                    const float b = dice.unit();
                    const uint32_t n = dice.next();
                    change(lanesRecord[u], kind, a, b, n);
                    change(reference[u], kind, a, b, n);
                    if (dice.next() % 4 != 0) lanes.load(lanesRecord[u], i);
                }
            }
            lanes.tick();
            for (int i = 0; i < kVoices; ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (!lanes.resident(i)) continue;
                float l = 1.0f;
                float r = 1.0f;
                lm_tick(&reference[u], &l, &r);
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.left(i)), std::bit_cast<uint32_t>(l))
                    << "lane " << i << " sample " << sample;
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.right(i)), std::bit_cast<uint32_t>(r))
                    << "lane " << i << " sample " << sample;
            }
        }
        for (int i = 0; i < kVoices; ++i) {
            if (lanes.resident(i)) lanes.store(i);
            expectSameRecord(lanesRecord[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)], i);
        }
        EXPECT_EQ(lanes.residentCount(), 0);
        EXPECT_GT(lanes.laneSamples(), 0u);
    }
}

// Values at the edges of what the modal voice takes: a fundamental above the modes' ceiling, the
// flush-to-zero range of a long silent tail, and the saturating age.
TEST(LivingLanes, EdgesOfTheRange) {
    for (const int64_t target : everyTarget()) {
        const TargetScope scope(target);
        SCOPED_TRACE(hwy::TargetName(target));
        std::array<lm_voice, 3> reference{};
        for (lm_voice& v : reference) {
            lm_init(&v, 48000.0f);
            lm_note_on(&v, 60, 7, 1.0f);
        }
        lm_retune(&reference[0], 30000.0f, 1.0f);  // above 0.43 of the rate
        lm_note_off(&reference[1]);                // dies away into the flush range
        reference[2].age = 0xFFFFFFFEu;            // saturates
        std::array<lm_voice, 3> records = reference;
        LivingLanes lanes;
        for (int i = 0; i < 3; ++i) lanes.load(records[static_cast<std::size_t>(i)], i * 9);
        for (int sample = 0; sample < 96000; ++sample) {
            lanes.tick();
            for (int i = 0; i < 3; ++i) {
                float l = 0.0f;
                float r = 0.0f;
                lm_tick(&reference[static_cast<std::size_t>(i)], &l, &r);
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.left(i * 9)), std::bit_cast<uint32_t>(l)) << i << " " << sample;
                ASSERT_EQ(std::bit_cast<uint32_t>(lanes.right(i * 9)), std::bit_cast<uint32_t>(r))
                    << i << " " << sample;
            }
        }
        for (int i = 0; i < 3; ++i) {
            lanes.store(i * 9);
            expectSameRecord(records[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)], i);
        }
        EXPECT_EQ(lm_is_active(&records[1]), 0);
    }
}

}  // namespace
}  // namespace nolve
