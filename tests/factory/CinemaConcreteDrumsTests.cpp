// The Cinema, Concrete and Drums & Percussion factory packs: their descriptions, the recipe's
// ids, categories and tags, the stated exceptions, and exact values of the literal tables.

#include <gtest/gtest.h>

#include "factory/PackLookups.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"
#include "SynthCore/model/Parameter.hpp"
#include "SynthCore/model/Patch.hpp"

namespace nolve {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in nolve rather than
// in the unnamed namespace below. Failed comparisons of whole step vectors then print readable
// fields for each element instead of raw bytes.
void PrintTo(const SequenceStep& s, std::ostream* os) {
    *os << "{note " << s.note << ", vel " << s.velocity << ", gate " << s.gate << (s.enabled ? ", on" : ", off")
        << ", prob " << s.probability << ", ratchets " << s.ratchets << ", delay " << s.delay << ", tie " << s.tie
        << ", slide " << s.slide << ", accent " << s.accent << ", lock " << s.cutoffLock << "}";
}

void PrintTo(const ArpStep& s, std::ostream* os) {
    *os << "{index " << s.noteIndex << ", octave " << s.octave << ", vel " << s.velocity << ", gate " << s.gate
        << (s.enabled ? ", on}" : ", off}");
}

namespace {

using namespace packlookups;

using P = Parameter;
using Notes = std::array<std::optional<int64_t>, 16>;
// Marks a silent slot in the sixteen-slot tables. It is not the same as 0: a 0 is a played step
// with note or index 0, while a rest gives a disabled step that also happens to store 0.
constexpr std::nullopt_t rest = std::nullopt;

// Rebuilds the id slug from a display name, so "Rolling tech bass" becomes "rolling-tech-bass".
// Spaces turn into hyphens one for one and nothing is stripped, so a double space would give a
// double hyphen and punctuation would stay in the id.
std::string slugOf(const std::string& name) {
    std::string out;
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative values, which a plain char can hold for non-ASCII bytes.
    for (char c : name) out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Works byte by byte, so spaces and signs pass through unchanged: "Drums & Percussion" gives
// "DRUMS & PERCUSSION", the category that pack's patterns carry.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Collects the names of the sounds that satisfy a predicate. Comparing the resulting set with an
// expected one catches both a sound that lost a property and one that gained it. The predicate is
// a plain function pointer, so the lambdas passed in cannot capture anything.
std::set<std::string> namesWhere(const SoundPack& pack, bool (*pred)(const PackSound&)) {
    std::set<std::string> out;
    for (const PackSound& s : pack.sounds)
        if (pred(s)) out.insert(s.preset.patch.name);
    return out;
}

// The patch a sound of these packs must hold: Init, the house values, then the sound's pairs.
void expectPatch(const PackSound& s, const std::string& category, float bpm,
                 const std::vector<std::pair<P, float>>& pairs) {
    const Patch& actual = s.preset.patch;
    // The expected patch borrows the actual name, so a wrong name cannot fail in this helper. The
    // callers assert the name first, which also makes sure the table is compared with the right
    // sound.
    Patch expected(actual.name, category);
    // These values apply unless a sound's own pairs replace them. The tempo comes from the
    // argument because a sound holds it twice, as a patch parameter and as its own bpm field, and
    // both are checked.
    const std::vector<std::pair<P, float>> house = {
        {P::master, 0.5f},        {P::polyphony, 8.0f},      {P::bpm, bpm},         {P::osc2Level, 0.0f},
        {P::osc3Level, 0.0f},     {P::osc1Pan, 0.0f},        {P::osc2Pan, 0.0f},    {P::osc2Fine, 0.0f},
        {P::drift, 0.03f},        {P::filterEnvelope, 0.0f}, {P::mod1Amount, 0.0f}, {P::mod2Destination, 1.0f},
        {P::mod2Amount, 0.28f},   {P::delayMix, 0.0f},       {P::roomMix, 0.0f},    {P::delaySync, 1.0f},
        {P::delayDivision, 3.0f}, {P::macroProfile, 0.0f},
    };
    for (const auto& [p, v] : house) expected[p] = v;
    // This loop must run after the house loop so that the sound's pairs win. For Braam, master
    // goes from Init to 0.5 and then to 1.0, and roomMix ends at 0.45 instead of 0.
    for (const auto& [p, v] : pairs) expected[p] = v;

    EXPECT_EQ(actual.category, category);
    EXPECT_EQ(s.bpm, bpm);
    // A size mismatch leaves this helper early, but the calling test carries on, because an ASSERT
    // returns only from the function it stands in.
    ASSERT_EQ(actual.values.size(), expected.values.size());
    // Each parameter is compared, not just the listed ones, so a value that a table leaves out
    // must still equal its Init or house value. Exact float equality is intended: the stored
    // values should be the same literals, with no arithmetic in between.
    for (P p : Parameter::allCases()) EXPECT_EQ(actual[p], expected[p]) << s.preset.patch.name << " " << p.name();
    EXPECT_EQ(actual.steps, Patch::defaultSteps());
    EXPECT_FALSE(actual.importedWavetable.has_value());
}

// Steps as the recipe makes them: a rest is note 0 and disabled, an accent step plays at 0.9.
std::vector<SequenceStep> recipeSteps(const Notes& notes, const std::set<int64_t>& accents, float gate) {
    std::vector<SequenceStep> out;
    // Slots are counted from zero, so the accents {4, 12} mean the fifth and thirteenth steps. An
    // accent here changes only the velocity; the step's own accent flag stays false, along with
    // tie and slide.
    for (int64_t i = 0; i < 16; ++i) {
        const auto& n = notes[static_cast<std::size_t>(i)];
        // The initialiser is positional, so reordering the fields of SequenceStep would change
        // what these values mean. A rest still gets the 0.7 or 0.9 velocity and the gate, and
        // those must match too, since whole steps are compared.
        out.push_back(SequenceStep{n.value_or(0), accents.count(i) ? 0.9f : 0.7f, gate, n.has_value(), 1.0f, 1, 0.0f,
                                   false, false, false, 0.0f});
    }
    return out;
}

std::vector<ArpStep> recipeArpSteps(const Notes& indices, const std::array<int64_t, 16>& octaves,
                                    const std::set<int64_t>& accents, float gate) {
    std::vector<ArpStep> out;
    for (int64_t i = 0; i < 16; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out.push_back(ArpStep{indices[k].value_or(0), octaves[k], accents.count(i) ? 0.95f : 0.68f, gate,
                              indices[k].has_value()});
    }
    return out;
}

// Checks the fields around the steps; ids and steps are left to the callers. Swing takes no
// argument because it must be 0 for each pattern checked here. The length is wrapped in an
// optional, so a pattern with no length set fails rather than passing as a default.
void expectHeader(const SequencePattern& s, const std::string& name, const std::string& category, float bpm,
                  int64_t division, int64_t length) {
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.category, category);
    EXPECT_EQ(s.bpm, bpm);
    EXPECT_EQ(s.swing, 0.0f);
    EXPECT_EQ(s.division, division);
    EXPECT_EQ(s.length, std::optional<int64_t>(length));
}

// --- One row per pack ---

struct PackFacts {
    // Becomes the suffix of the generated test name, so it has to be unique and limited to
    // characters GoogleTest accepts. That is why the third row says "Drums" and not the full pack
    // name.
    const char* label;
    // A pointer to the getter rather than the pack itself, so the table can be built without
    // touching a pack; the call happens inside the test bodies.
    const SoundPack& (*get)();
    // Four separate strings because they need not agree. For the third row, ids use "drums",
    // patterns use the upper-cased name "DRUMS & PERCUSSION", sound categories start with "PERC",
    // and the first tag is "instrument".
    std::string code, name, prefix, tag;
    // This set and the four below are compared for equality, so an empty set is a real claim: no
    // sound in the pack may have the property.
    std::set<std::string> motion;          // sounds with the motion flag
    std::set<std::string> houseMaster;     // sounds keeping master 0.5
    std::set<std::string> housePolyphony;  // sounds keeping polyphony 8
    std::set<std::string> mono;            // sounds with one voice
    std::set<std::string> freeDelay;       // sounds with delaySync 0
};

void PrintTo(const PackFacts& f, std::ostream* os) { *os << f.label; }

// The rows are built once, and the static keeps the returned reference valid. When a sound changes
// master, voices or delay sync, its name has to move in these sets as well as in any table further
// down that repeats the value, such as the polyphony and master maps for the drums.
const std::vector<PackFacts>& packFacts() {
    static const std::vector<PackFacts> rows = {
        {"Cinema",
         &FactorySoundPacks::cinemaPack,
         "cinema",
         "Cinema",
         "CINEMATIC",
         "cinematic",
         {"Sub pulse"},
         {"Sub pulse", "Impact", "Glass drone", "Felt piano", "Heartbeat"},
         {"Tension strings", "Felt piano"},
         {"Sub pulse", "Riser", "Heartbeat"},
         {}},
        {"Concrete",
         &FactorySoundPacks::concrete,
         "concrete",
         "Concrete",
         "TECHNO",
         "techno",
         {},
         {"Rumble sub", "Organ bass", "Piano stab", "Hoover", "Detroit stab", "Siren lead", "Dub chord"},
         {"Pipe stab", "Dark pad"},
         {"Rumble sub", "Organ bass", "Rolling tech bass", "Siren lead"},
         {}},
        {"Drums",
         &FactorySoundPacks::drumsAndPercussion,
         "drums",
         "Drums & Percussion",
         "PERC",
         "instrument",
         {},
         {"Boom 808", "Techno kick", "House thump", "Hat closed", "Floor tom"},
         {},
         {"Boom 808", "Techno kick", "House thump"},
         {"Clap burst"}},
    };
    return rows;
}

// Holds no state of its own; it ties the two parameterised tests to PackFacts, so each runs once
// per row.
class PackFactsTest : public ::testing::TestWithParam<PackFacts> {};

// Derives the expected ids, categories and tags from the names and the row's four strings, so a
// new sound or pattern is covered without adding a line here. Uniqueness is checked separately for
// sounds, sequences and arpeggios, since each kind has its own id prefix.
TEST_P(PackFactsTest, IdsSlugsCategoriesAndTagsFollowTheRecipe) {
    const PackFacts& f = GetParam();
    const SoundPack& pack = f.get();
    // The middle dot takes more than one byte in UTF-8. That does no harm here, because size(),
    // rfind and substr all count bytes in the same way.
    const std::string prefix = f.prefix + " · ";
    std::set<std::string> soundIds, sequenceIds, arpIds;
    for (const PackSound& s : pack.sounds) {
        const Patch& patch = s.preset.patch;
        EXPECT_EQ(s.id(), "nolve.sound." + f.code + "." + slugOf(patch.name));
        EXPECT_EQ(s.preset.version, 1);
        // insert reports false in second when the id was already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(soundIds.insert(s.id()).second) << s.id();
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. It has to be an ASSERT because the substr below relies on the prefix
        // being there. For "TECHNO · SUB BASS" the rest is "SUB BASS", and the second tag must
        // then be "sub bass".
        ASSERT_EQ(patch.category.rfind(prefix, 0), 0u) << patch.category;
        const std::string own = patch.category.substr(prefix.size());
        EXPECT_EQ(own, upper(own));
        // Guards the two index accesses that follow. A failure here ends the test for the whole
        // pack, so later sounds go unchecked in that run.
        ASSERT_GE(s.preset.tags.size(), 3u) << s.id();
        EXPECT_EQ(s.preset.tags[0], f.tag);
        EXPECT_EQ(s.preset.tags[1], lower(own));
        for (const std::string& t : s.preset.tags) EXPECT_EQ(t, lower(t));
    }
    for (const SequencePattern& q : pack.sequences) {
        EXPECT_EQ(q.id, "nolve.seq." + f.code + "." + slugOf(q.name));
        // Patterns carry the pack's upper-cased name as their category, while sounds carry the
        // prefix and a category of their own.
        EXPECT_EQ(q.category, upper(f.name));
        EXPECT_TRUE(q.length.has_value()) << q.id;
        EXPECT_EQ(q.swing, 0.0f);
        EXPECT_TRUE(sequenceIds.insert(q.id).second) << q.id;
    }
    for (const ArpPattern& a : pack.arps) {
        EXPECT_EQ(a.id, "nolve.arp." + f.code + "." + slugOf(a.name));
        EXPECT_EQ(a.category, upper(f.name));
        EXPECT_TRUE(arpIds.insert(a.id).second) << a.id;
    }
}

// The loop checks what holds for all sounds of a pack, and the set comparisons after it pin which
// sounds keep or leave a house value. A sound that changes one of those values without a change to
// its row fails here.
TEST_P(PackFactsTest, HouseValuesAndTheStatedExceptions) {
    const PackFacts& f = GetParam();
    const SoundPack& pack = f.get();
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        EXPECT_EQ(p[P::bpm], s.bpm) << s.id();
        EXPECT_EQ(p[P::macroProfile], 0.0f);
        EXPECT_EQ(p[P::mod2Destination], 1.0f);
        EXPECT_EQ(p[P::mod2Amount], 0.28f);
        EXPECT_EQ(p[P::osc1Pan], 0.0f);
        EXPECT_EQ(p[P::osc2Pan], 0.0f);
        // The lane switch stays off even for a sound whose motion flag is set. The flag lives on
        // the PackSound and is compared with the row below.
        EXPECT_EQ(p[P::motionOn], 0.0f) << s.id();
        EXPECT_EQ(p[P::sequencerOn], 0.0f);
        EXPECT_EQ(p.steps, Patch::defaultSteps());
        EXPECT_FALSE(s.phrase.empty()) << s.id();
    }
    // When this fails, the message shows both sets of names, so the sound that differs can be read
    // off directly.
    EXPECT_EQ(namesWhere(pack, [](const PackSound& s) { return s.motion; }), f.motion);
    // Comparing floats with == is sound here: 0.5, 8, 1 and 0 all have exact float values.
    EXPECT_EQ(namesWhere(pack, [](const PackSound& s) { return s.preset.patch[P::master] == 0.5f; }), f.houseMaster);
    EXPECT_EQ(namesWhere(pack, [](const PackSound& s) { return s.preset.patch[P::polyphony] == 8.0f; }),
              f.housePolyphony);
    EXPECT_EQ(namesWhere(pack, [](const PackSound& s) { return s.preset.patch[P::polyphony] == 1.0f; }), f.mono);
    EXPECT_EQ(namesWhere(pack, [](const PackSound& s) { return s.preset.patch[P::delaySync] == 0.0f; }), f.freeDelay);
}

INSTANTIATE_TEST_SUITE_P(Packs, PackFactsTest, ::testing::ValuesIn(packFacts()),
                         [](const ::testing::TestParamInfo<PackFacts>& row) { return std::string(row.param.label); });

// --- Cinema ---

TEST(CinemaPack, FirstAndLastSoundsHoldTheirTables) {
    const SoundPack& pack = FactorySoundPacks::cinemaPack();
    const PackSound& braam = pack.sounds.front();
    // Stops before the table comparison if the pack order has changed; otherwise one reordering
    // would show up as dozens of parameter mismatches.
    ASSERT_EQ(braam.preset.patch.name, "Braam");
    expectPatch(braam, "CINEMATIC · BRAAM", 70.0f,
                {{P::master, 1.0f},        {P::polyphony, 2.0f},      {P::osc1Level, 0.5f},    {P::osc2Wave, 0.0f},
                 {P::osc2Coarse, -12.0f},  {P::osc2Level, 0.45f},     {P::osc3Wave, 1.0f},     {P::osc3Width, 0.5f},
                 {P::osc3Coarse, -24.0f},  {P::osc3Level, 0.3f},      {P::unisonCount, 4.0f},  {P::unisonDetune, 18.0f},
                 {P::unisonWidth, 0.7f},   {P::cutoff, 400.0f},       {P::filterAttack, 1.2f}, {P::filterDecay, 2.0f},
                 {P::filterSustain, 0.5f}, {P::filterEnvelope, 2.5f}, {P::ampAttack, 0.6f},    {P::ampRelease, 2.5f},
                 {P::drive, 0.45f},        {P::roomMix, 0.45f},       {P::roomSize, 0.9f}});
    EXPECT_EQ(braam.root, 36);
    // A preview note holds the note, its start, its duration and its velocity. This phrase plays
    // the root, 36, from the start for 3.5 at 0.85.
    EXPECT_EQ(braam.phrase, (std::vector<PreviewNote>{{36, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(braam.summary, "Four-layer unison saws across three octaves with a slow driven filter bloom.");
    EXPECT_EQ(braam.playingTip, "Hold MIDI 29–43 for two bars. Edge adds distortion; Space adds the hall.");

    const PackSound& field = pack.sounds.back();
    ASSERT_EQ(field.preset.patch.name, "Static field");
    EXPECT_EQ(field.id(), "nolve.sound.cinema.static-field");
    expectPatch(field, "CINEMATIC · STATIC", 80.0f,
                {{P::master, 1.0f},          {P::polyphony, 2.0f},  {P::osc1Wave, 4.0f},   {P::osc1Level, 0.2f},
                 {P::osc2Mode, 1.0f},        {P::osc2TableA, 1.0f}, {P::osc2TableB, 1.0f}, {P::osc2Position, 0.4f},
                 {P::osc2Level, 0.3f},       {P::filterType, 5.0f}, {P::cutoff, 1500.0f},  {P::resonance, 0.4f},
                 {P::lfo1Shape, 3.0f},       {P::lfo1Rate, 4.0f},   {P::mod1Source, 1.0f}, {P::mod1Destination, 7.0f},
                 {P::mod1Amount, 0.3f},      {P::lfo2Shape, 3.0f},  {P::lfo2Rate, 1.5f},   {P::mod3Source, 2.0f},
                 {P::mod3Destination, 4.0f}, {P::mod3Amount, 0.7f}, {P::ampAttack, 1.5f},  {P::ampRelease, 2.0f},
                 {P::roomMix, 0.45f}});
    // "static" appears twice on purpose in the expectation: once as the lower-cased category in
    // second place and once among the sound's own tags. The vector comparison is sensitive to
    // order and to repeats.
    EXPECT_EQ(field.preset.tags,
              (std::vector<std::string>{"cinematic", "static", "texture", "static", "calm", "wavetable"}));
    EXPECT_EQ(field.sequenceID, "nolve.seq.cinema.drone-shift");
    EXPECT_EQ(field.arpID, "nolve.arp.cinema.slow-bloom");
    EXPECT_EQ(field.playingTip, "Hold MIDI 60–84 under a scene. Motion sets how far the jumps go.");
}

TEST(CinemaPack, SubPulseIsTheMotionLaneSound) {
    const PackSound& s = soundNamed(FactorySoundPacks::cinemaPack(), "Sub pulse");
    const Patch& p = s.preset.patch;
    EXPECT_TRUE(s.motion);
    EXPECT_EQ(s.preset.tags, (std::vector<std::string>{"cinematic", "sub pulse", "bass", "sub", "mid", "motion"}));
    // Parameters are stored as floats, so an enum choice is compared through its raw value cast to
    // float. Going through the enumerator keeps this check right if the enum is renumbered along
    // with the pack.
    EXPECT_EQ(p[P::mod3Source], static_cast<float>(rawValue(ModSource::motion)));
    EXPECT_EQ(p[P::mod3Destination], static_cast<float>(rawValue(ModDestination::amplitude)));
    EXPECT_EQ(p[P::mod3Amount], 1.0f);
    EXPECT_EQ(p[P::motionDivision], 0.0f);
    EXPECT_EQ(p[P::motionOn], 0.0f);  // the preview turns the lane on
    // The sixteen lane values use just two levels, 0 and -1. The pairs of equal values at steps 6
    // to 8 and 13 to 14 break the plain alternation, so the positions matter and not just the
    // count.
    const std::array<float, 16> lane = {0, -1, 0, -1, 0, -1, 0, 0, 0, -1, 0, -1, 0, -1, -1, 0};
    // Adding i to motionStep1 relies on the sixteen step parameters being consecutive enumerators.
    // Inserting another one between them would make this loop read the wrong parameters.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[static_cast<Parameter::Case>(P::motionStep1 + i)], lane[static_cast<std::size_t>(i)]) << i;
}

TEST(CinemaPack, CategoriesPhrasesAndSharedPatterns) {
    const SoundPack& pack = FactorySoundPacks::cinemaPack();
    // The category is a label of its own and is not built from the name: the words here are in the
    // opposite order to "Choir breath". The second tag follows the category, not the name, as the
    // next two lines show.
    EXPECT_EQ(soundNamed(pack, "Choir breath").preset.patch.category, "CINEMATIC · BREATH CHOIR");
    EXPECT_EQ(soundNamed(pack, "Ticking pulse").preset.tags[1], "ostinato pluck");
    EXPECT_EQ(soundNamed(pack, "Dark horn").preset.tags[1], "low horn");

    // Fixed one-note phrases on the root at 0.85.
    for (const auto& [name, duration] : std::vector<std::pair<std::string, float>>{
             {"Braam", 3.5f}, {"Sub pulse", 3.5f}, {"Riser", 3.0f}, {"Dark horn", 3.5f}, {"Static field", 3.5f}}) {
        // The phrase is built from the sound's own root, so this checks that the two agree. The
        // roots themselves are pinned by literals elsewhere, for Riser and Dark horn just below.
        const PackSound& s = soundNamed(pack, name);
        EXPECT_EQ(s.phrase, (std::vector<PreviewNote>{{s.root, 0.0f, duration, 0.85f}})) << name;
    }
    EXPECT_EQ(soundNamed(pack, "Riser").root, 55);
    EXPECT_EQ(soundNamed(pack, "Dark horn").root, 43);
    // These lines call the builder again, so they pin which helper and note each sound uses, not
    // the notes the helper produces. A change inside a helper would move both sides together and
    // pass.
    EXPECT_EQ(soundNamed(pack, "Impact").phrase, PackBuilder::hitPhrase(36, false));
    EXPECT_EQ(soundNamed(pack, "Heartbeat").phrase, PackBuilder::hitPhrase(36, true));
    EXPECT_EQ(soundNamed(pack, "Glass drone").phrase, PackBuilder::padPhrase(60, false));
    EXPECT_EQ(soundNamed(pack, "Tension strings").phrase, PackBuilder::padPhrase(67, false));
    EXPECT_EQ(soundNamed(pack, "Choir breath").phrase, PackBuilder::padPhrase(60, true));
    EXPECT_EQ(soundNamed(pack, "Felt piano").phrase, PackBuilder::brokenChordPhrase(60, false));
    EXPECT_EQ(soundNamed(pack, "Ticking pulse").phrase, PackBuilder::pluckPhrase(72));

    int bloom = 0;
    for (const PackSound& s : pack.sounds) {
        // The pack holds the Ticking sequence, but no sound may name it as its own. Someone
        // assigning it to a sound has to change this line too.
        EXPECT_NE(s.sequenceID, "nolve.seq.cinema.ticking");
        // The comparison adds 1 when true and 0 when false, so this counts the sounds that share
        // one arpeggio.
        bloom += s.arpID == "nolve.arp.cinema.slow-bloom";
    }
    EXPECT_EQ(bloom, 7);
    EXPECT_EQ(soundNamed(pack, "Tension strings").preset.patch[P::lfo1Division], 2.0f);
    EXPECT_EQ(soundNamed(pack, "Tension strings").preset.patch[P::mod3Amount], 0.006f);
}

TEST(CinemaPack, Sequences) {
    const SoundPack& pack = FactorySoundPacks::cinemaPack();
    // An ASSERT, because front() and back() on an empty vector would be undefined behaviour.
    ASSERT_EQ(pack.sequences.size(), 6u);
    const SequencePattern& first = pack.sequences.front();
    EXPECT_EQ(first.id, "nolve.seq.cinema.pulse-ostinato");
    expectHeader(first, "Pulse ostinato", "CINEMA", 92.0f, 1, 16);
    // The zeros are played notes here, so all sixteen steps are enabled. Step 12, for example, is
    // note 8 at velocity 0.9 with gate 0.3, while step 2 is note 3 at 0.7.
    EXPECT_EQ(first.steps, recipeSteps({0, 0, 3, 0, 7, 0, 3, 0, 0, 0, 3, 0, 8, 0, 7, 0}, {0, 4, 8, 12}, 0.3f));

    const SequencePattern& last = pack.sequences.back();
    EXPECT_EQ(last.id, "nolve.seq.cinema.trailer-hits");
    expectHeader(last, "Trailer hits", "CINEMA", 84.0f, 1, 16);
    EXPECT_EQ(last.steps,
              recipeSteps({0, rest, rest, rest, rest, rest, rest, rest, rest, rest, 0, rest, rest, rest, rest, rest},
                          {0, 10}, 0.9f));

    const SequencePattern& heart = sequenceWithID(pack, "nolve.seq.cinema.heartbeat");
    auto expected =
        recipeSteps({0, rest, rest, 0, rest, rest, rest, rest, 0, rest, rest, 0, rest, rest, rest, rest}, {0, 8}, 0.5f);
    // Each strong beat at steps 0 and 8 has a softer one three steps later. The recipe gives
    // unaccented steps 0.7, so 0.55 has to be set by hand for steps 3 and 11.
    expected[3].velocity = 0.55f;
    expected[11].velocity = 0.55f;
    EXPECT_EQ(heart.steps, expected);

    const SequencePattern& ticking = sequenceWithID(pack, "nolve.seq.cinema.ticking");
    expectHeader(ticking, "Ticking", "CINEMA", 100.0f, 1, 7);
    // The pattern is 7 steps long but still stores sixteen. The unused tail must be disabled, so
    // lengthening the pattern alone would add silent steps rather than stray notes.
    for (std::size_t i = 7; i < 16; ++i) EXPECT_FALSE(ticking.steps[i].enabled) << i;

    const SequencePattern& drone = sequenceWithID(pack, "nolve.seq.cinema.drone-shift");
    expectHeader(drone, "Drone shift", "CINEMA", 60.0f, 0, 16);
    // Two long notes, the second twelve semitones lower at step 8. Only step 0 is accented, so the
    // lower note plays at 0.7.
    EXPECT_EQ(drone.steps,
              recipeSteps({0, rest, rest, rest, rest, rest, rest, rest, -12, rest, rest, rest, rest, rest, rest, rest},
                          {0}, 1.0f));
    expectHeader(sequenceWithID(pack, "nolve.seq.cinema.slow-tension"), "Slow tension", "CINEMA", 80.0f, 0, 16);
}

TEST(CinemaPack, ArpeggioPatterns) {
    const SoundPack& pack = FactorySoundPacks::cinemaPack();
    ASSERT_EQ(pack.arps.size(), 3u);
    const ArpPattern& first = pack.arps.front();
    EXPECT_EQ(first.id, "nolve.arp.cinema.ostinato-arp");
    EXPECT_EQ(first.name, "Ostinato arp");
    EXPECT_EQ(first.length, 16);
    EXPECT_EQ(first.steps, recipeArpSteps({0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 3, 1, 0, 1, 2, 1}, {}, {0, 4, 8, 12}, 0.3f));

    const ArpPattern& bloom = pack.arps[1];
    EXPECT_EQ(bloom.id, "nolve.arp.cinema.slow-bloom");
    // One new index enters every four steps, and the last two are raised an octave. All four are
    // accented, so each plays at 0.95 with a full gate.
    EXPECT_EQ(bloom.steps,
              recipeArpSteps({0, rest, rest, rest, 1, rest, rest, rest, 2, rest, rest, rest, 3, rest, rest, rest},
                             {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0, 4, 8, 12}, 1.0f));

    const ArpPattern& rise = pack.arps.back();
    EXPECT_EQ(rise.id, "nolve.arp.cinema.trailer-rise");
    EXPECT_EQ(rise.name, "Trailer rise");
    EXPECT_EQ(rise.category, "CINEMA");
    // The index stays at 0 and the octave does the climbing: 0, 1, 2 and 3 at steps 0, 4, 8 and
    // 12, with the top repeated at step 14. The accents skip steps 4 and 8, which play at 0.68.
    EXPECT_EQ(rise.steps,
              recipeArpSteps({0, rest, rest, rest, 0, rest, rest, rest, 0, rest, rest, rest, 0, rest, 0, rest},
                             {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 3, 0}, {0, 12, 14}, 0.9f));
}

// --- Concrete ---

TEST(ConcretePack, FirstAndLastSoundsHoldTheirTables) {
    const SoundPack& pack = FactorySoundPacks::concrete();
    const PackSound& rumble = pack.sounds.front();
    ASSERT_EQ(rumble.preset.patch.name, "Rumble sub");
    // Master is not in this list, so the house value 0.5 is expected, in line with the sound's
    // place in the houseMaster set of its row.
    expectPatch(rumble, "TECHNO · SUB BASS", 130.0f,
                {{P::polyphony, 1.0f},
                 {P::osc1Wave, 3.0f},
                 {P::osc1Level, 0.9f},
                 {P::osc2Wave, 0.0f},
                 {P::osc2Coarse, -12.0f},
                 {P::osc2Level, 0.15f},
                 {P::cutoff, 180.0f},
                 {P::resonance, 0.2f},
                 {P::drive, 0.4f},
                 {P::ampAttack, 0.002f},
                 {P::ampDecay, 0.4f},
                 {P::ampSustain, 0.7f},
                 {P::ampRelease, 0.15f},
                 {P::roomMix, 0.08f},
                 {P::roomSize, 0.9f}});
    // Written out as literals so that, together with the builder comparison below, the output of
    // bassPhrase(36, false) is pinned too. The notes are the root, 7 semitones up, the root again
    // and 10 semitones up.
    const std::vector<PreviewNote> bass = {
        {36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}};
    EXPECT_EQ(rumble.phrase, bass);
    EXPECT_EQ(rumble.phrase, PackBuilder::bassPhrase(36, false));
    EXPECT_EQ(rumble.summary, "A sine sub with a saw whisper, drive and a large dark room for rumble.");

    const PackSound& sweep = pack.sounds.back();
    ASSERT_EQ(sweep.preset.patch.name, "Noise sweep");
    EXPECT_EQ(sweep.id(), "nolve.sound.concrete.noise-sweep");
    expectPatch(sweep, "TECHNO · SWEEP", 128.0f,
                {{P::master, 1.0f},        {P::polyphony, 2.0f},     {P::osc1Wave, 4.0f},       {P::osc1Level, 0.75f},
                 {P::osc2Wave, 0.0f},      {P::osc2Level, 0.22f},    {P::filterType, 4.0f},     {P::cutoff, 400.0f},
                 {P::resonance, 0.55f},    {P::filterAttack, 3.0f},  {P::filterEnvelope, 4.0f}, {P::filterDecay, 2.0f},
                 {P::filterSustain, 0.6f}, {P::ampAttack, 2.5f},     {P::ampSustain, 1.0f},     {P::ampRelease, 1.0f},
                 {P::delayMix, 0.2f},      {P::delayDivision, 3.0f}, {P::roomMix, 0.3f},        {P::drive, 0.33f}});
    EXPECT_EQ(sweep.phrase, (std::vector<PreviewNote>{{60, 0.0f, 3.0f, 0.85f}}));
    EXPECT_EQ(sweep.preset.tags, (std::vector<std::string>{"techno", "sweep", "fx", "sweep", "driving"}));
    EXPECT_EQ(sweep.sequenceID, "nolve.seq.concrete.tunnel");
    EXPECT_EQ(sweep.arpID, "nolve.arp.concrete.rave-climb");
    EXPECT_EQ(sweep.playingTip, "Hold MIDI 48–60 across the last bar before a drop.");
}

TEST(ConcretePack, StatedSoundFacts) {
    const SoundPack& pack = FactorySoundPacks::concrete();
    const PackSound& hoover = soundNamed(pack, "Hoover");
    EXPECT_EQ(hoover.preset.tags,
              (std::vector<std::string>{"techno", "hoover", "lead", "hoover", "driving", "unison"}));
    // Legato and glide are on, yet the sound has four voices, which is why it is absent from the
    // mono set of its row.
    EXPECT_EQ(hoover.preset.patch[P::polyphony], 4.0f);
    EXPECT_EQ(hoover.preset.patch[P::legato], 1.0f);
    EXPECT_EQ(hoover.preset.patch[P::glide], 0.18f);
    EXPECT_EQ(hoover.phrase, PackBuilder::chordPhrase(48, false, false));
    EXPECT_EQ(soundNamed(pack, "Pipe stab").preset.patch[P::master], 0.28f);
    EXPECT_EQ(soundNamed(pack, "Dark pad").preset.patch[P::master], 0.31f);
    EXPECT_EQ(soundNamed(pack, "Detroit stab").preset.patch[P::osc2Fine], -9.0f);
    EXPECT_EQ(soundNamed(pack, "Rolling tech bass").id(), "nolve.sound.concrete.rolling-tech-bass");
    EXPECT_EQ(soundNamed(pack, "Rolling tech bass").preset.patch.category, "TECHNO · ROLLING BASS");
    EXPECT_EQ(soundNamed(pack, "Pipe stab").preset.tags[1], "organ stab");
    EXPECT_EQ(soundNamed(pack, "Siren lead").phrase, (std::vector<PreviewNote>{{67, 0.0f, 3.5f, 0.85f}}));
    EXPECT_EQ(soundNamed(pack, "Organ bass").phrase, PackBuilder::bassPhrase(36, true));
    EXPECT_EQ(soundNamed(pack, "Pipe stab").phrase, PackBuilder::stabPhrase(60, true));
    EXPECT_EQ(soundNamed(pack, "Piano stab").phrase, PackBuilder::stabPhrase(60, false));
    EXPECT_EQ(soundNamed(pack, "Dark pad").phrase, PackBuilder::padPhrase(55, false));
    EXPECT_EQ(soundNamed(pack, "Metal perc").phrase, PackBuilder::hitPhrase(72, true));

    // Counts how often each arpeggio is named. Reading an id that no sound uses creates a 0 entry,
    // so the expectation fails normally instead of throwing.
    std::map<std::string, int> arpUse;
    std::set<std::string> sequencesUsed;
    for (const PackSound& s : pack.sounds) {
        ++arpUse[s.arpID];
        sequencesUsed.insert(s.sequenceID);
    }
    EXPECT_EQ(arpUse["nolve.arp.concrete.offbeat-stab"], 5);
    EXPECT_EQ(arpUse["nolve.arp.concrete.loop-eights"], 4);
    EXPECT_EQ(arpUse["nolve.arp.concrete.rave-climb"], 3);
    // Compares the number of distinct sequence ids with the number of sequences in the pack. As
    // long as the ids name patterns of this pack, equality means each one is used by some sound.
    EXPECT_EQ(sequencesUsed.size(), pack.sequences.size());
}

TEST(ConcretePack, Sequences) {
    const SoundPack& pack = FactorySoundPacks::concrete();
    ASSERT_EQ(pack.sequences.size(), 6u);
    const SequencePattern& first = pack.sequences.front();
    EXPECT_EQ(first.id, "nolve.seq.concrete.rolling-floor");
    expectHeader(first, "Rolling floor", "CONCRETE", 128.0f, 1, 16);
    // The steps at 0, 4, 8 and 12 are rests and the three after each are played. The accent falls
    // on the first note after each gap, at steps 1, 5, 9 and 13.
    EXPECT_EQ(first.steps,
              recipeSteps({rest, 0, 0, 0, rest, 0, 0, 0, rest, 0, 0, 3, rest, 0, 0, -2}, {1, 5, 9, 13}, 0.45f));

    const SequencePattern& last = pack.sequences.back();
    EXPECT_EQ(last.id, "nolve.seq.concrete.dub-skank");
    expectHeader(last, "Dub skank", "CONCRETE", 122.0f, 0, 16);
    EXPECT_EQ(last.steps,
              recipeSteps({rest, 0, rest, 0, rest, 0, rest, 3, rest, 0, rest, 0, rest, 0, rest, -2}, {1, 9}, 0.35f));

    // Dub skank was just shown to have division 0, so a count of exactly one means no other
    // sequence in this pack uses that division.
    int eighths = 0;
    for (const SequencePattern& q : pack.sequences) {
        eighths += q.division == 0;
        for (std::size_t i = 0; i < 16; ++i) {
            // Step 12 of Tunnel is the single place in the pack where a step may be skipped by
            // chance; the other steps must have probability 1. The lines after the loop confirm
            // that this step is enabled, since a probability on a rest would have no audible
            // effect.
            const bool tunnelStep = q.id == "nolve.seq.concrete.tunnel" && i == 12;
            EXPECT_EQ(q.steps[i].probability, tunnelStep ? 0.6f : 1.0f) << q.id << " " << i;
        }
    }
    EXPECT_EQ(eighths, 1);
    const SequenceStep& t12 = sequenceWithID(pack, "nolve.seq.concrete.tunnel").steps[12];
    EXPECT_TRUE(t12.enabled);
    EXPECT_EQ(t12.note, 0);
    EXPECT_EQ(t12.velocity, 0.9f);
}

TEST(ConcretePack, ArpeggioPatterns) {
    const SoundPack& pack = FactorySoundPacks::concrete();
    ASSERT_EQ(pack.arps.size(), 3u);
    const ArpPattern& first = pack.arps.front();
    EXPECT_EQ(first.id, "nolve.arp.concrete.loop-eights");
    EXPECT_EQ(first.name, "Loop eights");
    EXPECT_EQ(first.length, 16);
    EXPECT_EQ(first.steps, recipeArpSteps({0, rest, 1, rest, 2, rest, 1, rest, 0, rest, 1, rest, 2, rest, 3, rest}, {},
                                          {0, 4, 8, 12}, 0.4f));
    const ArpPattern& stab = pack.arps[1];
    EXPECT_EQ(stab.id, "nolve.arp.concrete.offbeat-stab");
    EXPECT_EQ(stab.steps,
              recipeArpSteps({rest, rest, 0, rest, rest, rest, 1, rest, rest, rest, 2, rest, rest, rest, 1, rest}, {},
                             {2, 10}, 0.3f));
    const ArpPattern& last = pack.arps.back();
    EXPECT_EQ(last.id, "nolve.arp.concrete.rave-climb");
    EXPECT_EQ(last.name, "Rave climb");
    EXPECT_EQ(last.category, "CONCRETE");
    // Three climbs through indices 0 to 3, each an octave above the last, then a descent from 3 to
    // 0 that falls through octaves 1, 1, 0 and 0.
    EXPECT_EQ(last.steps, recipeArpSteps({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0},
                                         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0}, {0, 4, 8, 12}, 0.45f));
}

// --- Drums & Percussion ---

TEST(DrumsAndPercussionPack, FirstAndLastSoundsHoldTheirTables) {
    const SoundPack& pack = FactorySoundPacks::drumsAndPercussion();
    const PackSound& boom = pack.sounds.front();
    ASSERT_EQ(boom.preset.patch.name, "Boom 808");
    // The third modulation slot makes the pitch drop. Source 4 and destination 0 are the values
    // the test below reads as the auxiliary envelope and pitch, and that envelope falls from its
    // 0.001 attack to a sustain of 0 with a decay of 0.04.
    expectPatch(boom, "PERC · 808 KICK", 140.0f,
                {{P::polyphony, 1.0f},
                 {P::legato, 1.0f},
                 {P::glide, 0.06f},
                 {P::osc1Wave, 3.0f},
                 {P::osc1Level, 0.9f},
                 {P::cutoff, 600.0f},
                 {P::drive, 0.35f},
                 {P::auxAttack, 0.001f},
                 {P::auxDecay, 0.04f},
                 {P::auxSustain, 0.0f},
                 {P::mod3Source, 4.0f},
                 {P::mod3Destination, 0.0f},
                 {P::mod3Amount, 0.9f},
                 {P::ampAttack, 0.001f},
                 {P::ampDecay, 1.6f},
                 {P::ampSustain, 0.0f},
                 {P::ampRelease, 0.5f}});
    const std::vector<PreviewNote> bass = {
        {36, 0.0f, 0.7f, 0.8f}, {43, 1.5f, 0.35f, 0.8f}, {36, 2.25f, 0.5f, 0.8f}, {46, 3.5f, 0.3f, 0.8f}};
    EXPECT_EQ(boom.phrase, bass);
    EXPECT_EQ(boom.phrase, PackBuilder::bassPhrase(36, false));
    EXPECT_EQ(boom.summary, "A long sine kick with a fast pitch drop, saturation and legato glide for slides.");

    const PackSound& riser = pack.sounds.back();
    ASSERT_EQ(riser.preset.patch.name, "Noise riser");
    EXPECT_EQ(riser.id(), "nolve.sound.drums.noise-riser");
    expectPatch(
        riser, "PERC · RISER", 128.0f,
        {{P::master, 1.0f},         {P::polyphony, 2.0f},       {P::osc1Wave, 4.0f},      {P::osc1Level, 0.75f},
         {P::filterType, 4.0f},     {P::cutoff, 300.0f},        {P::resonance, 0.5f},     {P::filterAttack, 2.5f},
         {P::filterEnvelope, 3.0f}, {P::filterDecay, 1.0f},     {P::filterSustain, 1.0f}, {P::ampAttack, 2.0f},
         {P::ampDecay, 0.5f},       {P::ampSustain, 1.0f},      {P::ampRelease, 0.8f},    {P::lfo2Rate, 8.0f},
         {P::mod3Source, 2.0f},     {P::mod3Destination, 3.0f}, {P::mod3Amount, 0.3f},    {P::delayMix, 0.25f},
         {P::delayDivision, 3.0f},  {P::delayFeedback, 0.4f},   {P::roomMix, 0.4f},       {P::drive, 0.33f}});
    EXPECT_EQ(riser.phrase, (std::vector<PreviewNote>{{60, 0.0f, 3.0f, 0.85f}}));
    EXPECT_EQ(riser.sequenceID, "nolve.seq.drums.breakbeat");
    EXPECT_EQ(riser.arpID, "nolve.arp.drums.hat-shuffle");
    EXPECT_EQ(riser.playingTip, "Hold MIDI 60 for a bar before the drop, then let go.");
}

TEST(DrumsAndPercussionPack, StatedSoundFacts) {
    const SoundPack& pack = FactorySoundPacks::drumsAndPercussion();
    EXPECT_EQ(soundNamed(pack, "Hat closed").preset.tags,
              (std::vector<std::string>{"instrument", "closed hat", "drum", "hat", "driving"}));
    EXPECT_EQ(soundNamed(pack, "Zap").preset.tags,
              (std::vector<std::string>{"instrument", "zap", "fx", "zap", "driving"}));

    // Lists each drum sound by name. The at() calls below throw for a name that is not listed, so
    // adding a sound to the pack fails this test until both maps have an entry for it.
    const std::map<std::string, float> polyphony = {{"Boom 808", 1},   {"Techno kick", 1}, {"House thump", 1},
                                                    {"Snare wire", 4}, {"Clap burst", 4},  {"Hat closed", 2},
                                                    {"Hat open", 2},   {"Floor tom", 4},   {"Rim knock", 4},
                                                    {"Tin bell", 4},   {"Zap", 4},         {"Noise riser", 2}};
    const std::map<std::string, float> master = {
        {"Boom 808", 0.5f},   {"Techno kick", 0.5f}, {"House thump", 0.5f}, {"Snare wire", 1}, {"Clap burst", 1},
        {"Hat closed", 0.5f}, {"Hat open", 0.34f},   {"Floor tom", 0.5f},   {"Rim knock", 1},  {"Tin bell", 1},
        {"Zap", 1},           {"Noise riser", 1}};
    // Sounds whose pitch is driven by the auxiliary envelope. Sounds outside this set are simply
    // not checked for it, so giving another drum the same routing would pass.
    const std::set<std::string> pitched = {"Boom 808", "Techno kick", "House thump", "Snare wire", "Floor tom", "Zap"};
    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        EXPECT_EQ(p[P::polyphony], polyphony.at(p.name)) << p.name;
        EXPECT_EQ(p[P::master], master.at(p.name)) << p.name;
        // Drum sounds die away to silence, so 0 is expected apart from two exceptions: Hat open
        // holds at 0.05 and Noise riser stays at full level.
        const float sustain = p.name == "Hat open" ? 0.05f : p.name == "Noise riser" ? 1.0f : 0.0f;
        EXPECT_EQ(p[P::ampSustain], sustain) << p.name;
        if (pitched.count(p.name)) {
            EXPECT_EQ(p[P::mod3Source], static_cast<float>(rawValue(ModSource::auxEnvelope))) << p.name;
            EXPECT_EQ(p[P::mod3Destination], static_cast<float>(rawValue(ModDestination::pitch))) << p.name;
            EXPECT_EQ(p[P::auxAttack], 0.001f) << p.name;
            EXPECT_EQ(p[P::auxSustain], 0.0f) << p.name;
        }
    }

    const Patch& clap = soundNamed(pack, "Clap burst").preset.patch;
    // With sync off, this sound is checked for a delay time of 0.045 rather than a division. Zap,
    // just below, keeps sync on and is checked for its division instead.
    EXPECT_EQ(clap[P::delaySync], 0.0f);
    EXPECT_EQ(clap[P::delayTime], 0.045f);
    EXPECT_EQ(clap[P::delayMix], 0.25f);
    const Patch& zap = soundNamed(pack, "Zap").preset.patch;
    EXPECT_EQ(zap[P::delaySync], 1.0f);
    EXPECT_EQ(zap[P::delayDivision], 0.0f);
    EXPECT_EQ(soundNamed(pack, "Noise riser").preset.patch[P::delayDivision], 3.0f);
    EXPECT_EQ(soundNamed(pack, "Hat closed").preset.patch[P::filterType],
              static_cast<float>(rawValue(FilterModel::biteHigh)));
    EXPECT_EQ(soundNamed(pack, "Tin bell").preset.patch[P::osc2Coarse], 6.0f);

    EXPECT_EQ(soundNamed(pack, "House thump").phrase, PackBuilder::hitPhrase(38, false));
    EXPECT_EQ(soundNamed(pack, "Hat closed").phrase, PackBuilder::hitPhrase(66, true));
    EXPECT_EQ(soundNamed(pack, "Hat open").phrase, PackBuilder::hitPhrase(66, false));
    EXPECT_EQ(soundNamed(pack, "Floor tom").phrase, PackBuilder::pluckPhrase(45));
    EXPECT_EQ(soundNamed(pack, "Rim knock").phrase, PackBuilder::hitPhrase(65, true));
}

TEST(DrumsAndPercussionPack, Sequences) {
    const SoundPack& pack = FactorySoundPacks::drumsAndPercussion();
    const std::string cat = "DRUMS & PERCUSSION";
    ASSERT_EQ(pack.sequences.size(), 6u);
    const SequencePattern& first = pack.sequences.front();
    EXPECT_EQ(first.id, "nolve.seq.drums.four-floor");
    expectHeader(first, "Four floor", cat, 126.0f, 1, 16);
    EXPECT_EQ(first.steps,
              recipeSteps({0, rest, rest, rest, 0, rest, rest, rest, 0, rest, rest, rest, 0, rest, rest, rest},
                          {0, 4, 8, 12}, 0.5f));

    const SequencePattern& last = pack.sequences.back();
    EXPECT_EQ(last.id, "nolve.seq.drums.breakbeat");
    expectHeader(last, "Breakbeat", cat, 170.0f, 1, 16);
    auto breakbeat = recipeSteps(
        {0, rest, rest, rest, rest, rest, rest, 0, rest, rest, 0, rest, rest, rest, rest, rest}, {0, 10}, 0.5f);
    // Step 7 is the softer of the three hits. The recipe would leave it at 0.7, while the accented
    // steps 0 and 10 stay at 0.9.
    breakbeat[7].velocity = 0.6f;
    EXPECT_EQ(last.steps, breakbeat);

    auto hats = recipeSteps({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 6, 10, 14}, 0.2f);
    // Gives three levels: 0.9 at steps 2, 6, 10 and 14, 0.45 at the odd steps, and the recipe's
    // 0.7 at 0, 4, 8 and 12. The accents are all on even steps, so this loop cannot overwrite one.
    for (std::size_t i = 1; i < 16; i += 2) hats[i].velocity = 0.45f;
    EXPECT_EQ(sequenceWithID(pack, "nolve.seq.drums.hat-sixteenths").steps, hats);

    auto backbeat = recipeSteps({rest, rest, rest, rest, 0, rest, rest, rest, rest, rest, rest, rest, 0, rest, rest, 0},
                                {4, 12}, 0.4f);
    // The last step is a quiet extra hit that plays only some of the time. The two main hits at 4
    // and 12 keep probability 1.
    backbeat[15].probability = 0.4f;
    backbeat[15].velocity = 0.5f;
    EXPECT_EQ(sequenceWithID(pack, "nolve.seq.drums.backbeat").steps, backbeat);

    auto trap = recipeSteps({0, rest, 0, rest, 0, 0, rest, 0, 0, rest, 0, rest, 0, 0, 0, 0}, {0, 8}, 0.25f);
    // The recipe always gives one ratchet and probability 1, so the rolls and the uncertain last
    // hit are set by hand. Steps 5, 12, 14 and 15 are all played steps; on a rest these settings
    // would do nothing.
    trap[5].ratchets = 2;
    trap[12].ratchets = 3;
    trap[14].ratchets = 2;
    trap[15].probability = 0.5f;
    const SequencePattern& trapHats = sequenceWithID(pack, "nolve.seq.drums.trap-hats");
    expectHeader(trapHats, "Trap hats", cat, 140.0f, 1, 16);
    EXPECT_EQ(trapHats.steps, trap);

    const SequencePattern& fill = sequenceWithID(pack, "nolve.seq.drums.tom-fill");
    expectHeader(fill, "Tom fill", cat, 110.0f, 1, 12);
    // The notes step down 12, 7, 5, 0 in pairs and then once each at steps 8 to 11. The four rests
    // at the end fill the sixteen slots beyond the pattern's length of 12.
    EXPECT_EQ(fill.steps,
              recipeSteps({12, 12, 7, 7, 5, 5, 0, 0, 12, 7, 5, 0, rest, rest, rest, rest}, {0, 4, 8}, 0.5f));
}

TEST(DrumsAndPercussionPack, ArpeggioPatterns) {
    const SoundPack& pack = FactorySoundPacks::drumsAndPercussion();
    ASSERT_EQ(pack.arps.size(), 3u);
    const ArpPattern& first = pack.arps.front();
    EXPECT_EQ(first.id, "nolve.arp.drums.hat-shuffle");
    EXPECT_EQ(first.name, "Hat shuffle");
    EXPECT_EQ(first.length, 16);
    // An eight-step figure stated twice, so the accents repeat eight steps apart: 0 and 5, then 8
    // and 13.
    EXPECT_EQ(first.steps, recipeArpSteps({0, rest, 0, 0, rest, 0, 0, rest, 0, rest, 0, 0, rest, 0, 0, rest}, {},
                                          {0, 5, 8, 13}, 0.2f));

    const ArpPattern& tumble = pack.arps[1];
    EXPECT_EQ(tumble.id, "nolve.arp.drums.tom-tumble");
    EXPECT_EQ(tumble.length, 9);
    // Nine played steps match the length of 9, and the remaining seven slots are rests. The
    // indices run downwards, in pairs from 2 to 0 and then singly.
    EXPECT_EQ(tumble.steps, recipeArpSteps({2, 2, 1, 1, 0, 0, 2, 1, 0, rest, rest, rest, rest, rest, rest, rest}, {},
                                           {0, 4, 6}, 0.5f));

    const ArpPattern& last = pack.arps.back();
    EXPECT_EQ(last.id, "nolve.arp.drums.clap-flam");
    EXPECT_EQ(last.name, "Clap flam");
    EXPECT_EQ(last.category, "DRUMS & PERCUSSION");
    EXPECT_EQ(last.length, 16);
    // Two adjacent hits at steps 4 and 5, then two spaced ones at 12 and 14. In each pair the
    // first hit is accented at 0.95 and the second follows at 0.68.
    EXPECT_EQ(last.steps,
              recipeArpSteps({rest, rest, rest, rest, 0, 0, rest, rest, rest, rest, rest, rest, 0, rest, 0, rest}, {},
                             {4, 12}, 0.3f));
}

}  // namespace
}  // namespace nolve
