/*
 * Exercises the audio unit base class through a small stereo unit, a unit with an empty render
 * block, and a view controller. Creation runs initialise, which builds the bus and the parameter
 * tree; allocation then sizes the scratch buffers, and rendering fills the output with two atomic
 * levels that the parameters write. The format, the frame limit and the musical context are set
 * before allocation and stay fixed until deallocation. The tree, the buses and the view refer back
 * to the unit weakly, so they don't keep it alive.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/AudioUnitBase.hpp"
#include "platform/AudioUnitStatus.hpp"
#include "platform/AudioUnitViewController.hpp"

namespace nolve {
namespace {

constexpr ComponentDescription toneDescription{fourCharCode("test"), fourCharCode("tone"), fourCharCode("Nolv"), 0, 0};

// A small unit built the way a real one is: a stereo output bus, a two-parameter tree whose
// provider and observer read and write the unit's own slots through a weak reference, scratch
// buffers sized at allocation and a render function that fills each channel with its level.
class ToneUnit : public AudioUnitBase {
public:
    struct Options {
        // Makes initialise return its own error before the base is set up, to show which error
        // reaches the creator.
        bool failCreation = false;
    };

    // create supplies the key and passes on further arguments such as Options. The constructor
    // just stores them: a weak self reference needs the shared pointer, which does not exist yet
    // during construction, so the rest waits for initialise.
    ToneUnit(ConstructionKey key, Options options) : AudioUnitBase(key), options_(options) {}
    explicit ToneUnit(ConstructionKey key) : ToneUnit(key, Options{}) {}

    static constexpr double highestSampleRate = 192000.0;

    // Atomic because parameter writes and the render call may come from different threads; render
    // reads the levels without a lock.
    std::array<std::atomic<float>, 2> levels{};  // addresses 0 (left) and 1 (right)
    std::shared_ptr<AudioUnitBus> stereoBus;
    int allocations = 0;
    int deallocations = 0;
    std::uint32_t lastEventCount = 0;
    double lastTempo = 0.0;
    // Usable while allocated: a later allocation or deallocation can replace the memory.
    const float* scratchBegin() const { return scratch_.data(); }

    std::shared_ptr<AudioUnitBusArray> outputBusses() override { return outputs_; }
    // A pair of input and output channel counts: no input, two outputs.
    std::vector<std::int32_t> channelCapabilities() const override { return {0, 2}; }

    bool shouldChangeToFormat(const AudioFormat& format, const AudioUnitBus& bus) override {
        // The bus is compared by address, so another bus of this unit is refused even with a
        // suitable format. The rate is not checked here; one above highestSampleRate is turned
        // down at allocation.
        return &bus == stereoBus.get() && format.channelCount == 2 && format.isStandard() &&
               !renderResourcesAllocated();
    }

    std::optional<StateDictionary> fullState() const override {
        // Starts from the base's entries so that type and subtype survive, or from an empty
        // dictionary when the base has none.
        StateDictionary state = AudioUnitBase::fullState().value_or(StateDictionary{});
        state.set("tone.left", StateValue::ofNumber(levels[0].load()));
        return state;
    }

    // The block carries a raw pointer to the unit, so whoever calls it must keep the unit alive.
    RenderBlock internalRenderBlock() override { return RenderBlock{&ToneUnit::render, this}; }

protected:
    PlatformStatus initialise(const ComponentDescription& description, InstantiationOptions options) override {
        if (options_.failCreation) return PlatformError{"ToneUnit", -1};
        // A PlatformStatus that holds a value is an error; std::nullopt is success.
        if (PlatformStatus error = AudioUnitBase::initialise(description, options)) return error;

        auto bus = AudioUnitBus::create(AudioFormat::standard(48000.0, 2));
        if (!bus) return bus.error();
        stereoBus = bus.value();
        // The array records this unit as the owner, which lets a bus ask shouldChangeToFormat
        // before it changes.
        outputs_ = std::make_shared<AudioUnitBusArray>(this, BusType::output,
                                                       std::vector<std::shared_ptr<AudioUnitBus>>{stereoBus});

        // Set before the parameters are built, because each one takes its starting value from its
        // slot.
        levels[0] = 0.25f;
        levels[1] = 0.5f;
        std::vector<std::shared_ptr<AudioParameter>> parameters;
        for (ParameterAddress address : {0u, 1u}) {
            auto parameter = AudioParameter::create(ParameterAttributes{
                address == 0 ? "left" : "right", address == 0 ? "Left" : "Right", address, 0.0f, 1.0f});
            parameter->setValue(levels[address]);
            parameters.push_back(parameter);
        }
        auto tree = ParameterTree::create(std::move(parameters));
        // The unit holds the tree and the tree holds these callbacks, so a shared pointer captured
        // here would form a cycle and keep the unit from being destroyed.
        const std::weak_ptr<ToneUnit> weak = weakSelf<ToneUnit>();
        tree->setImplementorValueProvider([weak](const AudioParameter& p) {
            // The lock keeps the unit alive during the read. An expired unit or an address above 1
            // reads as 0.
            const auto unit = weak.lock();
            return unit != nullptr && p.address() < 2 ? unit->levels[p.address()].load() : 0.0f;
        });
        tree->setImplementorValueObserver([weak](const AudioParameter& p, float value) {
            // A write after the unit is gone is dropped, so the parameter still reads as 0.
            if (const auto unit = weak.lock(); unit != nullptr && p.address() < 2) unit->levels[p.address()] = value;
        });
        setParameterTree(std::move(tree));
        return std::nullopt;
    }

    PlatformStatus onAllocateRenderResources() override {
        ++allocations;
        // Refused before scratch_ is sized, so it stays empty and render reports an uninitialised
        // unit.
        if (stereoBus->format().sampleRate > highestSampleRate) return PlatformError{"ToneUnit", -2};
        // One block serves both channels, left half first: a maximum of 1024 frames gives 2048
        // floats. Sizing it here keeps memory allocation out of render.
        scratch_.assign(2 * std::size_t{maximumFramesToRender()}, 0.0f);
        return std::nullopt;
    }

    void onDeallocateRenderResources() override {
        ++deallocations;
        // An empty vector is what render tests for. shrink_to_fit asks for the memory back as
        // well, since clear keeps the capacity.
        scratch_.clear();
        scratch_.shrink_to_fit();
    }

private:
    // A plain function that reaches the unit through the context pointer set in
    // internalRenderBlock. The checks go from allocation to frame count to buffer count, and no
    // buffer is written until they have passed, so an error leaves host memory as it was.
    static AudioUnitStatus render(void* context, AudioUnitRenderActionFlags*, const AudioTimeStamp&,
                                  std::uint32_t frameCount, std::int64_t, AudioBufferList& output,
                                  const RenderEvent* events, const PullInputBlock*) noexcept {
        ToneUnit& unit = *static_cast<ToneUnit*>(context);
        if (unit.scratch_.empty()) return audio_unit_status::uninitialized;
        // The limit protects the scratch halves: more frames would run from the left half into the
        // right, or past the end.
        if (frameCount == 0 || frameCount > unit.maximumFramesToRender()) {
            return audio_unit_status::tooManyFramesToProcess;
        }
        const std::span<AudioBuffer> buffers = output.view();
        if (buffers.size() != 2) return audio_unit_status::formatNotSupported;

        unit.lastEventCount = 0;
        for (const RenderEvent* event = events; event != nullptr; event = event->next) ++unit.lastEventCount;
        double tempo = 0.0;
        // When the host gives no tempo, 0 is stored rather than the value of an earlier call.
        unit.lastTempo = unit.musicalContextBlock().tempo(&tempo) ? tempo : 0.0;

        for (std::size_t channel = 0; channel < 2; ++channel) {
            auto* samples = static_cast<float*>(buffers[channel].data);
            // A null pointer means the host supplies no memory, so the channel uses its half of
            // scratch_: channel 1 starts at maximumFramesToRender.
            if (samples == nullptr) samples = unit.scratch_.data() + channel * unit.maximumFramesToRender();
            // Read once per channel, so a parameter change during the loop takes effect with the
            // next call.
            const float level = unit.levels[channel].load();
            for (std::uint32_t frame = 0; frame < frameCount; ++frame) samples[frame] = level;
            // Written back so that the host finds the samples when scratch_ was used. The size
            // follows the frames rendered: 32 frames are 128 bytes.
            buffers[channel].data = samples;
            buffers[channel].dataByteSize = frameCount * sizeof(float);
        }
        return audio_unit_status::noError;
    }

    Options options_;
    std::shared_ptr<AudioUnitBusArray> outputs_;
    std::vector<float> scratch_;
};

// Overrides only what every unit must: shows the base's defaults.
class BareUnit : public AudioUnitBase {
public:
    explicit BareUnit(ConstructionKey key) : AudioUnitBase(key) {}
    RenderBlock internalRenderBlock() override { return RenderBlock{}; }
};

std::shared_ptr<ToneUnit> makeTone() {
    auto made = AudioUnitBase::create<ToneUnit>(toneDescription);
    // ASSERT macros need a function that returns void, so a failed creation is caught by a
    // platform check here.
    NOLVE_PLATFORM_CHECK(made.ok(), "the tone unit could not be made");
    return std::move(made).value();
}

class ToneUnitTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's counters, format or
    // levels.
    std::shared_ptr<ToneUnit> unit = makeTone();

    AudioUnitStatus renderInto(std::array<AudioBuffer, 2>& buffers, std::uint32_t frames,
                               const RenderEvent* events = nullptr) {
        // The list points into the caller's array, so the data pointers and sizes that render
        // writes show up in buffers.
        AudioBufferList list{2, buffers.data()};
        AudioUnitRenderActionFlags flags = 0;
        const AudioTimeStamp time{0.0, 0, audio_time_stamp_flags::sampleTimeValid};
        return unit->renderBlock()(&flags, time, frames, 0, list, events);
    }
};

TEST(AudioUnitCreation, RecordsTheRequestAndLivesInASharedPointer) {
    auto made = AudioUnitBase::create<ToneUnit>(toneDescription, InstantiationOptions::loadInProcess);
    ASSERT_TRUE(made.ok());
    std::shared_ptr<ToneUnit> unit = std::move(made).value();
    EXPECT_EQ(unit->componentDescription(), toneDescription);
    EXPECT_EQ(unit->instantiationOptions(), InstantiationOptions::loadInProcess);
    EXPECT_FALSE(unit->renderResourcesAllocated());
    EXPECT_EQ(unit->maximumFramesToRender(), AudioUnitBase::defaultMaximumFramesToRender);

    // Nothing the unit made holds it strongly: releasing the host's reference destroys it.
    const std::weak_ptr<ToneUnit> weak = unit;
    // Held separately so that the tree and the bus can be examined after the unit is destroyed.
    const auto tree = unit->parameterTree();
    const auto bus = unit->stereoBus;
    unit.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(bus->ownerAudioUnit().expired());
    // The tree outlives the unit: its provider answers 0 and its observer does nothing.
    const auto left = tree->parameterWithAddress(0);
    EXPECT_EQ(left->value(), 0.0f);
    left->setValue(0.75f);
    EXPECT_EQ(left->value(), 0.0f);
}

TEST(AudioUnitCreation, ErrorsReachTheCreatorUnchanged) {
    const auto unitError = AudioUnitBase::create<ToneUnit>(toneDescription, InstantiationOptions::none,
                                                           ToneUnit::Options{.failCreation = true});
    ASSERT_FALSE(unitError.ok());
    EXPECT_EQ(unitError.error(), (PlatformError{"ToneUnit", -1}));

    // With failCreation off, initialise gets as far as the base, which rejects the empty
    // description, and its error is passed on as it is.
    const auto baseError = AudioUnitBase::create<ToneUnit>(ComponentDescription{});
    ASSERT_FALSE(baseError.ok());
    EXPECT_EQ(baseError.error(),
              (PlatformError{platformErrorDomain, platform_error_code::invalidComponentDescription}));
}

TEST(AudioUnitCreation, BaseDefaults) {
    auto made = AudioUnitBase::create<BareUnit>(toneDescription);
    ASSERT_TRUE(made.ok());
    auto unit = std::move(made).value();
    EXPECT_EQ(unit->parameterTree(), nullptr);
    EXPECT_TRUE(unit->channelCapabilities().empty());
    EXPECT_TRUE(unit->factoryPresets().empty());
    EXPECT_EQ(unit->outputBusses()->count(), 0u);
    EXPECT_EQ(unit->outputBusses()->busType(), BusType::output);

    // The base remembers whatever preset it is given.
    EXPECT_FALSE(unit->currentPreset().has_value());
    unit->setCurrentPreset(AudioUnitPreset{-3, "Mine"});
    EXPECT_EQ(unit->currentPreset(), (AudioUnitPreset{-3, "Mine"}));
    unit->setCurrentPreset(std::nullopt);
    EXPECT_FALSE(unit->currentPreset().has_value());

    const auto state = unit->fullState();
    ASSERT_TRUE(state.has_value());
    ASSERT_NE(state->find("subtype"), nullptr);
    EXPECT_EQ(*state->find("subtype")->asNumber(), double{fourCharCode("tone")});
    EXPECT_EQ(state->size(), 3u);

    // An empty render block reports an uninitialised unit.
    AudioBufferList none;
    EXPECT_EQ(unit->renderBlock()(nullptr, AudioTimeStamp{}, 16, 0, none, nullptr), audio_unit_status::uninitialized);
}

TEST_F(ToneUnitTest, BusesAndCapabilities) {
    const auto outputs = unit->outputBusses();
    ASSERT_EQ(outputs->count(), 1u);
    EXPECT_EQ((*outputs)[0], unit->stereoBus);
    // An index past the end gives null instead of throwing.
    EXPECT_EQ((*outputs)[1], nullptr);
    EXPECT_EQ(outputs->ownerAudioUnit().lock(), unit);
    EXPECT_EQ(unit->stereoBus->busType(), BusType::output);
    EXPECT_EQ(unit->stereoBus->index(), 0u);
    EXPECT_EQ(unit->stereoBus->format(), AudioFormat::standard(48000.0, 2));

    const auto inputs = unit->inputBusses();
    EXPECT_EQ(inputs->count(), 0u);
    EXPECT_EQ(inputs->busType(), BusType::input);
    EXPECT_NE(inputs, unit->inputBusses());  // a new array on every call
    EXPECT_EQ(unit->channelCapabilities(), (std::vector<std::int32_t>{0, 2}));

    // Overriding fullState keeps what the base put in.
    const auto state = unit->fullState();
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->contains("type"));
    EXPECT_EQ(*state->find("tone.left")->asNumber(), 0.25);
}

struct FormatCase {
    const char* name;
    AudioFormat format;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share FormatCase's namespace;
// failures then show the name rather than raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class BusFormatChange : public ToneUnitTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BusFormatChange, AskedOfTheUnitAndRefusalsChangeNothing) {
    const FormatCase& c = GetParam();
    const AudioFormat before = unit->stereoBus->format();
    const PlatformStatus result = unit->stereoBus->setFormat(c.format);
    EXPECT_EQ(!result.has_value(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(unit->stereoBus->format(), c.format);
    } else {
        EXPECT_EQ(*result, (PlatformError{platformErrorDomain, platform_error_code::formatNotSupported}));
        EXPECT_EQ(unit->stereoBus->format(), before);
    }
}

// The accepted rows are stereo and standard with a usable rate; 384000 passes too, because the
// unit checks its own rate limit at allocation. The row names become part of the test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Formats, BusFormatChange,
    ::testing::Values(FormatCase{"OtherRate", AudioFormat::standard(44100.0, 2), true},
                      FormatCase{"HighRate", AudioFormat::standard(384000.0, 2), true},
                      FormatCase{"Mono", AudioFormat::standard(48000.0, 1), false},
                      FormatCase{"FourChannels", AudioFormat::standard(48000.0, 4), false},
                      FormatCase{"Interleaved", AudioFormat{48000.0, 2, CommonFormat::float32, true}, false},
                      FormatCase{"Int16", AudioFormat{48000.0, 2, CommonFormat::int16, false}, false},
                      FormatCase{"NoChannels", AudioFormat::standard(48000.0, 0), false},
                      FormatCase{"ZeroRate", AudioFormat::standard(0.0, 2), false},
                      FormatCase{"NaNRate", AudioFormat::standard(std::nan(""), 2), false},
                      FormatCase{"UnknownType", AudioFormat{48000.0, 2, CommonFormat::otherFormat, false}, false}),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return std::string(row.param.name); });

TEST_F(ToneUnitTest, FormatChangesRefusedOnOtherBusesAndWhileAllocated) {
    // A second bus of the same unit is not the stereo bus, so the unit refuses it.
    auto other = AudioUnitBus::create(AudioFormat::standard(48000.0, 2));
    ASSERT_TRUE(other.ok());
    // Building the array is what ties the bus to the unit; until then it belongs to no unit, like
    // the loose bus below.
    const AudioUnitBusArray extra(unit.get(), BusType::output, {other.value()});
    EXPECT_TRUE(other.value()->setFormat(AudioFormat::standard(44100.0, 2)).has_value());

    // A bus of no unit takes any valid format.
    auto loose = AudioUnitBus::create(AudioFormat::standard(48000.0, 2));
    ASSERT_TRUE(loose.ok());
    // With no unit to ask, even 7 channels are taken; zero channels fail already at creation.
    EXPECT_FALSE(loose.value()->setFormat(AudioFormat::standard(22050.0, 7)).has_value());
    EXPECT_FALSE(AudioUnitBus::create(AudioFormat::standard(48000.0, 0)).ok());

    ASSERT_FALSE(unit->allocateRenderResources().has_value());
    EXPECT_TRUE(unit->stereoBus->setFormat(AudioFormat::standard(44100.0, 2)).has_value());
    unit->deallocateRenderResources();
    EXPECT_FALSE(unit->stereoBus->setFormat(AudioFormat::standard(44100.0, 2)).has_value());

    // The base's own rule, for units that keep it: refused only while allocated.
    auto bare = std::move(AudioUnitBase::create<BareUnit>(toneDescription)).value();
    auto bareBus = std::move(AudioUnitBus::create(AudioFormat::standard(48000.0, 2))).value();
    // BareUnit keeps the base's answer, so mono at 96000 is accepted before allocation, though
    // ToneUnit would refuse it.
    const AudioUnitBusArray bareArray(bare.get(), BusType::output, {bareBus});
    EXPECT_FALSE(bareBus->setFormat(AudioFormat::standard(96000.0, 1)).has_value());
    ASSERT_FALSE(bare->allocateRenderResources().has_value());
    EXPECT_TRUE(bareBus->setFormat(AudioFormat::standard(48000.0, 2)).has_value());
}

TEST_F(ToneUnitTest, MaximumFramesToRenderIsFixedWhileAllocated) {
    EXPECT_FALSE(unit->setMaximumFramesToRender(0));
    ASSERT_TRUE(unit->setMaximumFramesToRender(1024));
    ASSERT_FALSE(unit->allocateRenderResources().has_value());
    ASSERT_TRUE(unit->renderResourcesAllocated());

    // Lowering is refused as well as raising: render uses the limit to find channel 1 in scratch_,
    // so it must not move while allocated.
    EXPECT_FALSE(unit->setMaximumFramesToRender(256));
    EXPECT_FALSE(unit->setMaximumFramesToRender(4096));
    EXPECT_EQ(unit->maximumFramesToRender(), 1024u);

    // The scratch buffers made at allocation fit every frame count the block accepts.
    std::array<AudioBuffer, 2> buffers{AudioBuffer{1, 0, nullptr}, AudioBuffer{1, 0, nullptr}};
    EXPECT_EQ(renderInto(buffers, 1024), audio_unit_status::noError);
    EXPECT_EQ(renderInto(buffers, 1025), audio_unit_status::tooManyFramesToProcess);
    EXPECT_EQ(renderInto(buffers, 0), audio_unit_status::tooManyFramesToProcess);

    unit->deallocateRenderResources();
    EXPECT_FALSE(unit->renderResourcesAllocated());
    EXPECT_TRUE(unit->setMaximumFramesToRender(256));
    EXPECT_EQ(unit->maximumFramesToRender(), 256u);
}

TEST_F(ToneUnitTest, AllocationFailureLeavesTheUnitUnallocated) {
    // The bus accepts this rate; the limit of 192000 applies at allocation, so the failure comes
    // from the unit's own hook.
    ASSERT_FALSE(unit->stereoBus->setFormat(AudioFormat::standard(384000.0, 2)).has_value());
    EXPECT_EQ(unit->allocateRenderResources(), (PlatformError{"ToneUnit", -2}));
    EXPECT_FALSE(unit->renderResourcesAllocated());
    EXPECT_EQ(unit->deallocations, 1);  // the base frees a half-made allocation
    EXPECT_TRUE(unit->setMaximumFramesToRender(64));
    std::array<AudioBuffer, 2> buffers{};
    EXPECT_EQ(renderInto(buffers, 64), audio_unit_status::uninitialized);
}

TEST_F(ToneUnitTest, AllocatingTwiceDeallocatesFirst) {
    ASSERT_FALSE(unit->allocateRenderResources().has_value());
    ASSERT_FALSE(unit->allocateRenderResources().has_value());
    EXPECT_EQ(unit->allocations, 2);
    // The second allocation releases the first before it runs: two allocations, one release, and
    // one still held.
    EXPECT_EQ(unit->deallocations, 1);
    EXPECT_TRUE(unit->renderResourcesAllocated());
}

TEST_F(ToneUnitTest, RendersIntoHostMemoryOrItsOwnWhenTheHostGivesNone) {
    std::array<AudioBuffer, 2> buffers{AudioBuffer{1, 0, nullptr}, AudioBuffer{1, 0, nullptr}};
    // Scratch is empty until allocation, so this fails before the buffers are touched and their
    // data stays null for the next call.
    EXPECT_EQ(renderInto(buffers, 32), audio_unit_status::uninitialized);
    ASSERT_FALSE(unit->allocateRenderResources().has_value());

    ASSERT_EQ(renderInto(buffers, 32), audio_unit_status::noError);
    EXPECT_EQ(buffers[0].data, unit->scratchBegin());
    EXPECT_EQ(buffers[1].data, unit->scratchBegin() + unit->maximumFramesToRender());
    EXPECT_EQ(buffers[0].dataByteSize, 32u * 4u);
    EXPECT_EQ(buffers[1].dataByteSize, 32u * 4u);
    EXPECT_EQ(static_cast<const float*>(buffers[1].data)[31], 0.5f);

    std::array<float, 16> left{};
    std::array<float, 16> right{};
    // 16 frames of 4 bytes are the 64 bytes given. Replacing the buffers matters because the call
    // before left pointers to scratch_ in them.
    buffers = {AudioBuffer{1, 64, left.data()}, AudioBuffer{1, 64, right.data()}};
    // The write goes through the tree's observer into levels[0], which the next render reads; the
    // right level stays at 0.5.
    unit->parameterTree()->parameterWithIdentifier("left")->setValue(0.125f);
    ASSERT_EQ(renderInto(buffers, 16), audio_unit_status::noError);
    EXPECT_EQ(buffers[0].data, left.data());
    EXPECT_EQ(left[15], 0.125f);
    EXPECT_EQ(right[0], 0.5f);

    std::array<AudioBuffer, 3> three{};
    AudioBufferList threeList{3, three.data()};
    EXPECT_EQ(unit->renderBlock()(nullptr, AudioTimeStamp{}, 16, 0, threeList, nullptr),
              audio_unit_status::formatNotSupported);
}

TEST_F(ToneUnitTest, EventListsAndTheMusicalContextReachTheRenderCall) {
    // It captures nothing, so it converts to a plain function pointer. The tempo arrives through
    // context, which must outlive the render call.
    static constexpr auto hostTempo = [](void* context, double* tempo, double*, std::int64_t*, double*, std::int64_t*,
                                         double*) noexcept {
        if (tempo != nullptr) *tempo = *static_cast<const double*>(context);
        return true;
    };
    double tempo = 128.5;
    ASSERT_TRUE(unit->setMusicalContextBlock(MusicalContextBlock{hostTempo, &tempo}));
    ASSERT_FALSE(unit->allocateRenderResources().has_value());
    // The refused block leaves the old one in place, which is why render still reads 128.5 below.
    EXPECT_FALSE(unit->setMusicalContextBlock(MusicalContextBlock{}));  // fixed while allocated

    // Linked events refer to one another by pointer, so the array has to stay alive through the
    // render call.
    std::array<RenderEvent, 3> events{RenderEvent::midiEvent(0, 0x90, 60, 100), RenderEvent::parameterEvent(4, 0, 0.5f),
                                      RenderEvent::midiEvent(eventSampleTimeImmediate, 0x80, 60, 0)};
    std::array<AudioBuffer, 2> buffers{};
    ASSERT_EQ(renderInto(buffers, 8, linkRenderEvents(events)), audio_unit_status::noError);
    EXPECT_EQ(unit->lastEventCount, 3u);
    EXPECT_EQ(unit->lastTempo, 128.5);
}

// A controller keeps the unit it made and shows its content only once a view exists; the host may
// create the unit and load the view in either order.
class ToneViewController : public AudioUnitViewController {
public:
    struct Content : HostedContent {
        std::weak_ptr<AudioUnitBase> shownUnit;
    };

    std::shared_ptr<ToneUnit> audioUnit;
    std::shared_ptr<Content> content;

    PlatformResult<std::shared_ptr<AudioUnitBase>> createAudioUnit(const ComponentDescription& description) override {
        auto made = AudioUnitBase::create<ToneUnit>(description);
        if (!made) return made.error();
        audioUnit = std::move(made).value();
        // content is null until loadView has run; when the view comes later, loadView picks up
        // audioUnit itself.
        if (isViewLoaded()) content->shownUnit = audioUnit;
        return audioUnit;
    }

protected:
    void loadView() override {
        content = std::make_shared<Content>();
        auto hosting = std::make_unique<HostingView>(content);
        hosting->setFrame(ViewRect{0.0, 0.0, 1120.0, 790.0});
        setView(std::move(hosting));
        setPreferredContentSize(ViewSize{1120.0, 790.0});
        // audioUnit may still be null here, which leaves shownUnit empty until createAudioUnit
        // fills it in.
        content->shownUnit = audioUnit;
    }
};

TEST(AudioUnitViewControllerUse, UnitAndViewInEitherOrder) {
    ToneViewController viewFirst;
    EXPECT_FALSE(viewFirst.isViewLoaded());
    // Asking for the view loads it, so loadView runs here without an explicit call.
    ASSERT_NE(viewFirst.view(), nullptr);
    EXPECT_EQ(viewFirst.view()->frame().size(), (ViewSize{1120.0, 790.0}));
    EXPECT_EQ(viewFirst.preferredContentSize(), (ViewSize{1120.0, 790.0}));
    EXPECT_EQ(viewFirst.view()->rootView(), viewFirst.content);
    EXPECT_TRUE(viewFirst.content->shownUnit.expired());
    ASSERT_TRUE(viewFirst.createAudioUnit(toneDescription).ok());
    EXPECT_EQ(viewFirst.content->shownUnit.lock(), viewFirst.audioUnit);

    ToneViewController unitFirst;
    const auto made = unitFirst.createAudioUnit(toneDescription);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(unitFirst.content, nullptr);
    unitFirst.loadViewIfNeeded();
    EXPECT_EQ(unitFirst.content->shownUnit.lock(), made.value());

    // A failed creation keeps the unit made before.
    const auto failed = unitFirst.createAudioUnit(ComponentDescription{});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(unitFirst.audioUnit, made.value());
}

}  // namespace
}  // namespace nolve
