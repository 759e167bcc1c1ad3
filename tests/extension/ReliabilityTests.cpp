// Faults found under bad input and load: render resources for any maximumFramesToRender, and
// host automation that a state restore or a preset selection must undo.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SynthCore/model/Parameter.hpp"
#include "TestHost.hpp"

namespace nolve {
namespace {

using namespace testhost;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Resident memory of this process in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// What the child of the test below checks, as an exit code (0: all held).
int allocateUnderAddressLimit() {
    auto unit = makeUnit();
    const rlim_t fourGiB = rlim_t{4} << 30;
    const rlimit limit{fourGiB, fourGiB};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    if (!unit->setMaximumFramesToRender(536870912u)) return 4;
    const PlatformStatus error = unit->allocateRenderResources();
    if (!error || error->domain != NolveAudioUnit::errorDomain || error->code != NolveAudioUnit::memoryUnavailable) {
        return 5;
    }
    if (unit->renderResourcesAllocated() || unit->processor() != nullptr) return 6;
    if (render(*unit, 512) != audio_unit_status::uninitialized) return 7;
    // Still usable: a sensible size allocates and plays.
    if (!unit->setMaximumFramesToRender(512) || unit->allocateRenderResources()) return 8;
    if (render(*unit, 512) != audio_unit_status::noError) return 9;
    return 0;
}

// 536,870,912 frames need 8 GiB of scratch buffers; under a 4 GiB address-space limit that memory
// cannot be had, and std::bad_alloc escaped from the allocation.
TEST(RenderResources, MemoryThatCannotBeHadFailsTheAllocationAndKeepsTheUnitUsable) {
    if (underAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(allocateUnderAddressLimit()), ::testing::ExitedWithCode(0), "");
}

// The scratch buffers are uninitialised by definition: allocating them touches none of their pages.
TEST(RenderResources, LargeScratchBuffersAreNotTouched) {
    auto unit = makeUnit();
    const std::uint32_t frames = 64u << 20;  // 1 GiB of scratch buffers in all
    ASSERT_TRUE(unit->setMaximumFramesToRender(frames));
    const std::size_t before = residentBytes();
    ASSERT_FALSE(unit->allocateRenderResources());
    const std::size_t after = residentBytes();
    if (!underAddressSanitizer) {
        EXPECT_LT(after, before + (std::size_t{128} << 20));
    }
    EXPECT_EQ(render(*unit, 256), audio_unit_status::noError);
    unit->deallocateRenderResources();
}

// A restore of the Init sound, by state or by factory preset 0.
struct Restore {
    const char* name;
    void (*apply)(NolveAudioUnit& unit, const StateDictionary& initState);
};

const Restore restores[] = {
    {"fullState", [](NolveAudioUnit& unit, const StateDictionary& initState) { unit.setFullState(initState); }},
    {"preset",
     [](NolveAudioUnit& unit, const StateDictionary&) {
         unit.setCurrentPreset(AudioUnitPreset{0, ""});
     }},
};

class AutomationAfterRestore : public ::testing::TestWithParam<Restore> {};

// Plays note 60 for `blocks` blocks and returns the left channel.
std::vector<float> playNote(NolveAudioUnit& unit, int blocks) {
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        Events events;
        if (b == 0) events.midi(0, 0x90, 60, 100);
        StereoBuffers buffers(512);
        EXPECT_EQ(render(unit, 512, buffers.list(), events.head()), audio_unit_status::noError);
        out.insert(out.end(), buffers.leftOut(), buffers.leftOut() + 512);
    }
    return out;
}

double powerDb(const std::vector<float>& samples, std::size_t from) {
    double sum = 0.0;
    for (std::size_t k = from; k < samples.size(); ++k) sum += double{samples[k]} * samples[k];
    return 10.0 * std::log10(sum / static_cast<double>(samples.size() - from) + 1e-30);
}

// Host automation goes to the engine as render events and never lands in the control block. A
// restore that leaves the block as it was found no changed slot, and the engine kept the automated
// cutoff: the note played 25 dB quieter than on a fresh unit.
TEST_P(AutomationAfterRestore, TheEngineFollowsTheRestoredBlock) {
    const StateDictionary initState = *makeUnit()->fullState();

    auto fresh = makeAllocatedUnit();
    GetParam().apply(*fresh, initState);
    const std::vector<float> expected = playNote(*fresh, 40);

    auto automated = makeAllocatedUnit();
    GetParam().apply(*automated, initState);
    ASSERT_EQ(render(*automated, 512), audio_unit_status::noError);
    Events automation;
    automation.parameter(0, static_cast<std::uint64_t>(Parameter::cutoff), 20.0f);
    automation.parameter(0, static_cast<std::uint64_t>(Parameter::resonance), 0.0f);
    ASSERT_EQ(render(*automated, 512, automation.head()), audio_unit_status::noError);
    for (int b = 0; b < 20; ++b) ASSERT_EQ(render(*automated, 512), audio_unit_status::noError);

    GetParam().apply(*automated, initState);
    // A resend can be asked for only once per restore; a second render sends nothing more.
    RingTap tap(*automated);
    ASSERT_EQ(render(*automated, 512), audio_unit_status::noError);
    EXPECT_GE(tap.pushed().size(), 221u);
    tap.mark();
    ASSERT_EQ(render(*automated, 512), audio_unit_status::noError);
    EXPECT_TRUE(tap.pushed().empty());

    const std::vector<float> played = playNote(*automated, 40);
    const double expectedDb = powerDb(expected, 4800);
    ASSERT_GT(expectedDb, -40.0);
    EXPECT_NEAR(powerDb(played, 4800), expectedDb, 0.5);
}

INSTANTIATE_TEST_SUITE_P(RenderBlock, AutomationAfterRestore, ::testing::ValuesIn(restores),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nolve
