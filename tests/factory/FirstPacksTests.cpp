/*
 * Pins the Berlin Dawn, Bitfield and Breakline factory packs to literal expected values, so an
 * edit to one of their tables shows up as a failed comparison. Each pack is checked twice: the
 * patches, sequences and arps at both ends of its tables are rebuilt through expectedPatch,
 * expectedSequence and arpSteps and compared whole, then a StatedFacts test sweeps the rows in
 * between for counts, exceptions and shared rules. The packs are read through const references and
 * never changed, so the tests need no setup and no running order. Several sweeps compare two
 * booleans with each other, which makes a rule bind in both directions: the named row must have
 * the property and the other rows must lack it.
 */
#include <gtest/gtest.h>

#include "factory/PackExpectations.hpp"
#include "factory/PackLookups.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SynthCore/base/Text.hpp"
#include "SynthCore/factory/FactoryPacks.hpp"
#include "SynthCore/factory/PackBuilder.hpp"

namespace nolve {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// around the anonymous one; moved inside, it would not be found and a failed phrase comparison
// would lose this readable form. A note of 36 at beat 0 with duration 3.5 and velocity 0.85 prints
// as (36 @0 for 3.5 v0.85).
inline void PrintTo(const PreviewNote& n, std::ostream* os) {
    *os << "(" << n.note << " @" << n.beat << " for " << n.duration << " v" << n.velocity << ")";
}

namespace {

using P = Parameter;
// Stands for a rest in the step tables, one character wide so that the entries stay readable as a
// grid. A rest still takes up its position: in {0, _, 4, 7} the 4 belongs to step 2, not step 1.
constexpr std::nullopt_t _ = std::nullopt;

// --- Helpers shared by the pack checks ---

using namespace packlookups;

// The recipe's house echo and no wavetable hold for every sound of these packs.
TEST(FirstPacks, EverySoundKeepsTheSyncedEchoAndHasNoWavetable) {
    // The braced list holds pointers because a list of references is not possible, and a list of
    // values would copy each pack.
    for (const SoundPack* pack :
         {&FactorySoundPacks::berlinDawn(), &FactorySoundPacks::bitfield(), &FactorySoundPacks::breakline()}) {
        for (const PackSound& s : pack->sounds) {
            // Switches are stored as floats like the other patch values, hence the comparison with
            // 1.0f. None of the expected lists below names delaySync, so this sweep is what states
            // its value outright, for the middle rows as well.
            EXPECT_EQ(s.preset.patch[P::delaySync], 1.0f) << s.id();
            // Sounds that play a wavetable oscillator have to pass this too. Timeline lead sets
            // osc1Mode to 1 and picks its tables by number, yet carries no imported table of its
            // own.
            EXPECT_FALSE(s.preset.patch.importedWavetable.has_value()) << s.id();
        }
    }
}

// --- Berlin Dawn ---

TEST(BerlinDawn, FirstAndLastRowsOfEachTable) {
    // Reading the rows through front() and back() pins their position as well as their content: a
    // sound added before the first or after the last row makes this test fail.
    const SoundPack& pack = FactorySoundPacks::berlinDawn();
    const PackSound& modular = pack.sounds.front();
    // The comparison covers the whole patch, so a parameter missing from this list has to agree
    // with what expectedPatch gives it. Master is such a case: it is not listed here, and
    // StatedFacts expects 0.5 for this sound.
    EXPECT_EQ(modular.preset.patch, expectedPatch("BERLIN SCHOOL", "Modular seq", "SEQUENCE PLUCK", 120.0f,
                                                  {{{P::polyphony, 1},
                                                    {P::osc1Level, 0.7f},
                                                    {P::osc2Wave, 1},
                                                    {P::osc2Width, 0.4f},
                                                    {P::osc2Fine, 4},
                                                    {P::osc2Level, 0.3f},
                                                    {P::cutoff, 500},
                                                    {P::filterEnvelope, 2.6f},
                                                    {P::filterDecay, 0.14f},
                                                    {P::filterSustain, 0},
                                                    {P::ampAttack, 0.002f},
                                                    {P::ampDecay, 0.2f},
                                                    {P::ampSustain, 0.1f},
                                                    {P::ampRelease, 0.08f},
                                                    {P::delayMix, 0.3f},
                                                    {P::delayDivision, 4},
                                                    {P::delayFeedback, 0.45f}}}));
    EXPECT_EQ(modular.bpm, 120.0f);
    EXPECT_EQ(modular.root, 48);
    EXPECT_EQ(modular.phrase, PackBuilder::bassPhrase(48, true));
    EXPECT_EQ(modular.summary, "A saw-and-pulse sequence voice with a tight ladder snap and the classic dotted echo.");
    EXPECT_EQ(modular.playingTip, "Pair with Berlin sixteen at MIDI 36–55 and let it run.");

    const PackSound& timeline = pack.sounds.back();
    EXPECT_EQ(timeline.id(), "nolve.sound.berlin.timeline-lead");
    // Vectors compare in order, so the sequence of the tags matters. The first two are the
    // lower-case forms of the two labels passed to expectedPatch below, "BERLIN SCHOOL" and
    // "WAVETABLE LEAD".
    EXPECT_EQ(timeline.preset.tags,
              (std::vector<std::string>{"berlin school", "wavetable lead", "lead", "mid", "wavetable"}));
    EXPECT_EQ(timeline.preset.patch,
              expectedPatch("BERLIN SCHOOL", "Timeline lead", "WAVETABLE LEAD", 108.0f,
                            {{{P::master, 1},          {P::polyphony, 1},        {P::glide, 0.06f},
                              {P::osc1Mode, 1},        {P::osc1TableA, 1},       {P::osc1TableB, 1},
                              {P::osc1Position, 0.5f}, {P::osc1WarpMode, 3},     {P::osc1WarpAmount, 0.3f},
                              {P::osc1Level, 0.83f},   {P::osc2Wave, 0},         {P::osc2Fine, -7},
                              {P::osc2Level, 0.45f},   {P::cutoff, 2600},        {P::lfo1Rate, 0.3f},
                              {P::mod1Source, 1},      {P::mod1Destination, 10}, {P::mod1Amount, 0.4f},
                              {P::ampAttack, 0.01f},   {P::ampRelease, 0.3f},    {P::delayMix, 0.3f},
                              {P::delayDivision, 5},   {P::delayFeedback, 0.4f}, {P::roomMix, 0.25f}}}));
    EXPECT_EQ(timeline.sequenceID, "nolve.seq.berlin.ricochet");
    EXPECT_EQ(timeline.arpID, "nolve.arp.berlin.berlin-cross");
    EXPECT_EQ(timeline.phrase, PackBuilder::leadPhrase(72, false));
    EXPECT_EQ(timeline.playingTip, "Play MIDI 60–84 legato. Motion sets the warp sweep; the echo is a quarter note.");

    // After the tempo come division, length and gate, then the accented steps counted from 0, then
    // one entry per step. The table always has sixteen entries, even for a pattern with a shorter
    // length.
    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.berlin.berlin-sixteen", "Berlin sixteen", "BERLIN DAWN", 120.0f, 1, 16, 0.4f,
                               {0, 4, 8, 12}, {0, 0, 12, 0, 7, 0, 12, 3, 0, 0, 12, 0, 10, 0, 7, 3}));
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.berlin.slow-lift", "Slow lift", "BERLIN DAWN", 100.0f, 0, 16, 1.0f, {0},
                               {0, _, _, _, 3, _, _, _, 7, _, _, _, 10, _, _, _}));

    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.berlin.sequence-up", "Sequence up", "BERLIN DAWN", 16,
                          arpSteps({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
                                   {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}, everyFourthAccent, 0.4f)}));
    // The pattern loops after 13 steps but still stores 16, so the table ends in three rests to
    // fill it. The single 1 in the octave row sits at index 7, the same index as note 3, and lifts
    // just that note.
    EXPECT_EQ(pack.arps.back(),
              (ArpPattern{"nolve.arp.berlin.thirteen", "Thirteen", "BERLIN DAWN", 13,
                          arpSteps({0, _, 1, _, 2, _, _, 3, _, 2, _, 1, _, _, _, _},
                                   {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, everyFourthAccent, 0.9f)}));
}

TEST(BerlinDawn, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::berlinDawn();
    // Sounds refer to their sequence and arp by ID string, so changing this ID means changing five
    // sounds with it. The count catches a reference that was missed or reassigned.
    EXPECT_EQ(soundsUsingSequence(pack, "nolve.seq.berlin.slow-lift"), 5u);
    EXPECT_EQ(soundsUsingArp(pack, "nolve.arp.berlin.thirteen"), 5u);

    for (const char* name : {"Dawn eight", "Five dawn", "Twelve dawn"}) {
        const SequencePattern& q = sequenceNamed(pack, name);
        // Steps past the end of a shortened pattern must be rests. The length is an optional and
        // is dereferenced without a test, so the three named patterns need one set. With a length
        // of 12, steps 12 to 15 are checked; with 16 the loop would run zero times and check
        // nothing.
        for (std::size_t i = std::size_t(*q.length); i < 16; ++i) EXPECT_FALSE(q.steps[i].enabled) << name << " " << i;
    }
    for (const SequencePattern& q : pack.sequences) {
        // Works in both directions: Slow lift must have a gate of exactly 1 on its first step, and
        // no other sequence of the pack may have that.
        EXPECT_EQ(q.name == "Slow lift", q.steps[0].gate == 1.0f) << q.name;
    }
    EXPECT_EQ(sequenceNamed(pack, "Slow lift").division, 0);

    const SequencePattern& ricochet = sequenceNamed(pack, "Ricochet");
    for (std::size_t i = 0; i < 16; ++i) {
        // A ratchet count of 1 is the plain step. Step 2 is expected to have 2 and step 11 to have
        // 3, and the rest of the row is checked too, so a ratchet that slips to a neighbouring
        // step fails twice.
        EXPECT_EQ(ricochet.steps[i].ratchets, i == 2 ? 2 : i == 11 ? 3 : 1) << i;
        EXPECT_EQ(ricochet.steps[i].probability, i == 5 ? 0.6f : i == 13 ? 0.7f : 1.0f) << i;
    }

    const ArpPattern& thirteen = arpNamed(pack, "Thirteen");
    EXPECT_EQ(thirteen.length, 13);
    for (std::size_t i = 13; i < 16; ++i) EXPECT_FALSE(thirteen.steps[i].enabled);
    const ArpPattern& up = arpNamed(pack, "Sequence up");
    for (std::size_t i = 0; i < 16; ++i) {
        // The conditional operator binds last, so the whole chain of conditions selects 1. That
        // gives steps 4 to 7, 12 and 13 the raised octave, the same positions as in the octave row
        // of the first test.
        EXPECT_EQ(up.steps[i].octave, (i >= 4 && i <= 7) || i == 12 || i == 13 ? 1 : 0) << i;
    }

    EXPECT_EQ(soundNamed(pack, "Phase drone").phrase, (std::vector<PreviewNote>{PreviewNote(36, 0.0f, 3.5f, 0.85f)}));
    EXPECT_EQ(soundNamed(pack, "Noise wind").phrase, (std::vector<PreviewNote>{PreviewNote(60, 0.0f, 3.0f, 0.85f)}));
    for (const PackSound& s : pack.sounds) {
        const bool oneNote = s.preset.patch.name == "Phase drone" || s.preset.patch.name == "Noise wind";
        // Ties the phrase length to the two names: those sounds preview with one held note, and a
        // one-note phrase anywhere else in the pack fails.
        EXPECT_EQ(s.phrase.size() == 1, oneNote) << s.id();
        EXPECT_FALSE(s.motion) << s.id();
    }

    const Patch& choir = soundNamed(pack, "Tape choir").preset.patch;
    EXPECT_EQ(choir[P::master], 0.5f);
    EXPECT_EQ(choir[P::polyphony], 8.0f);
    // Lists only the sounds whose master differs from 0.5. A sound that gets its own level in the
    // pack needs an entry here, and a renamed sound falls back to 0.5 in the loop below and fails
    // unless its entry is renamed with it.
    const std::vector<std::pair<std::string, float>> masters{{"Ratio pluck", 0.73f},
                                                             {"Tape strings", 0.32f},
                                                             {"Portamento lead", 0.82f},
                                                             {"Phase drone", 1.0f},
                                                             {"Timeline lead", 1.0f}};
    for (const PackSound& s : pack.sounds) {
        float expected = 0.5f;
        for (const auto& [name, value] : masters) {
            // The loop does not stop at a match, so if a name were listed twice the later entry
            // would win. The names above are distinct.
            if (name == s.preset.patch.name) expected = value;
        }
        EXPECT_EQ(s.preset.patch[P::master], expected) << s.id();
    }
}

// --- Bitfield ---

const std::vector<ParameterValue> bitfieldBase{
    {P::cutoff, 12000}, {P::resonance, 0},      {P::drive, 0},       {P::drift, 0},         {P::spread, 0},
    {P::keyTrack, 0},   {P::ampAttack, 0.001f}, {P::ampDecay, 0.1f}, {P::ampSustain, 0.8f}, {P::ampRelease, 0.03f}};

// The chip sounds are described by two lists, the shared bitfieldBase and the values of the sound
// itself. A change to the shared list therefore moves the expectation for both patches compared
// here.
TEST(Bitfield, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::bitfield();
    const PackSound& square = pack.sounds.front();
    EXPECT_EQ(square.preset.patch, expectedPatch("CHIPTUNE", "Square lead", "50% PULSE", 160.0f,
                                                 {bitfieldBase,
                                                  {{P::master, 0.31f},
                                                   {P::polyphony, 1},
                                                   {P::osc1Wave, 1},
                                                   {P::osc1Width, 0.5f},
                                                   {P::osc1Level, 0.7f},
                                                   {P::lfo2Rate, 6},
                                                   {P::mod3Source, 2},
                                                   {P::mod3Destination, 0},
                                                   {P::mod3Amount, 0.02f}}}));
    EXPECT_EQ(square.root, 72);
    EXPECT_EQ(square.phrase, PackBuilder::leadPhrase(72, true));
    EXPECT_EQ(square.summary, "A 50% square lead with a quick chip vibrato from LFO 2.");

    const PackSound& coin = pack.sounds.back();
    EXPECT_EQ(coin.id(), "nolve.sound.bit.coin-bell");
    // Repeated tags are kept, not merged: "coin" appears once as the label of the sound and once
    // more near the end, and both are expected.
    EXPECT_EQ(coin.preset.tags, (std::vector<std::string>{"chiptune", "coin", "fx", "coin", "mid"}));
    // The attack and decay times of the amplifier show how the lists share the work. ampAttack
    // appears in bitfieldBase alone, while ampDecay stands in both, 0.1 in the base and 0.5 here,
    // so the base is passed first and the sound's own list second.
    EXPECT_EQ(coin.preset.patch, expectedPatch("CHIPTUNE", "Coin bell", "COIN", 160.0f,
                                               {bitfieldBase,
                                                {{P::polyphony, 4},
                                                 {P::osc1Wave, 1},
                                                 {P::osc1Width, 0.5f},
                                                 {P::osc1Level, 0.5f},
                                                 {P::osc2Wave, 1},
                                                 {P::osc2Width, 0.5f},
                                                 {P::osc2Coarse, 12},
                                                 {P::osc2Level, 0.3f},
                                                 {P::auxAttack, 0.001f},
                                                 {P::auxDecay, 0.02f},
                                                 {P::auxSustain, 0},
                                                 {P::mod3Source, 4},
                                                 {P::mod3Destination, 0},
                                                 {P::mod3Amount, -0.3f},
                                                 {P::ampDecay, 0.5f},
                                                 {P::ampSustain, 0},
                                                 {P::ampRelease, 0.2f},
                                                 {P::delayMix, 0.2f},
                                                 {P::delayDivision, 3}}}));
    EXPECT_EQ(coin.phrase, PackBuilder::hitPhrase(84, false));
    EXPECT_EQ(coin.sequenceID, "nolve.seq.bit.level-clear");
    EXPECT_EQ(coin.arpID, "nolve.arp.bit.power-up");
    EXPECT_EQ(coin.playingTip, "Play MIDI 84–96. Each note starts low and snaps up.");

    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.bit.stage-one", "Stage one", "BITFIELD", 160.0f, 1, 16, 0.5f, {0, 8},
                               {0, _, 4, 7, _, 12, _, 7, 9, _, 7, _, 4, _, 2, _}));
    // Castle is 12 steps long, and its last sounding entry is index 10. Index 11 is a rest inside
    // the loop, and the four after it are filler up to sixteen.
    EXPECT_EQ(pack.sequences.back(),
              expectedSequence("nolve.seq.bit.castle", "Castle", "BITFIELD", 165.0f, 1, 12, 0.55f, {0, 4, 8},
                               {0, _, 3, _, 7, _, 8, _, 7, _, 3, _, _, _, _, _}));

    // The parentheses matter in these vectors: (16, 0) makes sixteen zeros, while braces would
    // make a vector of the two numbers 16 and 0. The flat 0.68 leaves this three-step loop without
    // an accent.
    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.bit.chip-chord", "Chip chord", "BITFIELD", 3,
                          arpSteps({0, 1, 2, _, _, _, _, _, _, _, _, _, _, _, _, _}, std::vector<int64_t>(16, 0),
                                   std::vector<float>(16, 0.68f), 0.95f)}));
    // The note indices cycle through 0, 1, 2 while the octave row climbs one octave for every
    // three steps. It peaks at 3 on steps 9 to 11, then falls back to 0 by step 15 so the loop
    // restarts from the bottom.
    EXPECT_EQ(pack.arps.back(),
              (ArpPattern{"nolve.arp.bit.power-up", "Power-up", "BITFIELD", 16,
                          arpSteps({0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0},
                                   {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 2, 1, 0}, everyFourthAccent, 0.4f)}));
}

TEST(Bitfield, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::bitfield();
    // Fetched by position, so the ID check on the next line also pins this sound as the third row.
    // The index is not range-checked and relies on the pack having at least three sounds.
    const PackSound& pulse12 = pack.sounds[2];
    EXPECT_EQ(pulse12.id(), "nolve.sound.bit.pulse-lead-12");
    // The category is the two labels joined by a spaced middle dot, and the first two tags are the
    // same labels in lower case. The dot is not an ASCII character, so this source has to keep its
    // encoding.
    EXPECT_EQ(pulse12.preset.patch.category, "CHIPTUNE · 12% PULSE");
    EXPECT_EQ(pulse12.preset.tags, (std::vector<std::string>{"chiptune", "12% pulse", "lead", "pulse", "driving"}));
    EXPECT_EQ(pulse12.sequenceID, "nolve.seq.bit.level-clear");
    EXPECT_EQ(pulse12.arpID, "nolve.arp.bit.power-up");

    EXPECT_EQ(soundsUsingArp(pack, "nolve.arp.bit.chip-octave"), 6u);
    EXPECT_EQ(soundsUsingArp(pack, "nolve.arp.bit.power-up"), 5u);

    // Shows both sides of the shared base in one sound. Sustain 1.0 and release 0.02 replace the
    // base's 0.8 and 0.03, cutoff 12000 and attack 0.001 come through unchanged, and master and
    // polyphony are in neither group.
    const Patch& triangle = soundNamed(pack, "Triangle bass").preset.patch;
    EXPECT_EQ(triangle[P::ampSustain], 1.0f);
    EXPECT_EQ(triangle[P::ampRelease], 0.02f);
    EXPECT_EQ(triangle[P::cutoff], 12000.0f);
    EXPECT_EQ(triangle[P::ampAttack], 0.001f);
    EXPECT_EQ(triangle[P::master], 0.5f);
    EXPECT_EQ(triangle[P::polyphony], 1.0f);

    for (const PackSound& s : pack.sounds) {
        const Patch& p = s.preset.patch;
        // Adds the sound's name to each failure inside this pass of the loop, since the checks
        // below do not print it themselves.
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p[P::drift], 0.0f);
        EXPECT_EQ(p[P::spread], 0.0f);
        EXPECT_EQ(p[P::keyTrack], 0.0f);
        EXPECT_EQ(p[P::resonance], 0.0f);
        // Drive is the one value in this group with exceptions: Noise drum has 0.33, Bit bass has
        // 0.2, and the others keep the 0 of the shared base.
        EXPECT_EQ(p[P::drive], p.name == "Noise drum" ? 0.33f : p.name == "Bit bass" ? 0.2f : 0.0f);
        EXPECT_EQ(s.preset.tags.size() == 6, p.name == "Crush pad");
        EXPECT_FALSE(s.motion);
    }
    EXPECT_EQ(soundNamed(pack, "Crush pad").preset.patch[P::polyphony], 8.0f);

    const SequencePattern& castle = sequenceNamed(pack, "Castle");
    EXPECT_EQ(castle.length, std::optional<int64_t>(12));
    // Starts at 11, one step before the end of the 12-step loop, because step 11 is itself a rest.
    for (std::size_t i = 11; i < 16; ++i) EXPECT_FALSE(castle.steps[i].enabled) << i;
    for (const SequencePattern& q : pack.sequences) {
        EXPECT_EQ(q.division == 2, q.name == "Bonus arp") << q.name;
        for (std::size_t i = 0; i < 16; ++i) {
            // The only ratcheted step in the pack. Because the loop visits each step of each
            // sequence, a second roll elsewhere would fail, as would a step with a chance below 1.
            const bool roll = q.name == "Chip drums" && i == 14;
            EXPECT_EQ(q.steps[i].ratchets, roll ? 2 : 1) << q.name << " " << i;
            EXPECT_EQ(q.steps[i].probability, 1.0f) << q.name << " " << i;
        }
    }
    const SequenceStep& roll = sequenceNamed(pack, "Chip drums").steps[14];
    EXPECT_EQ(roll.note, 0);
    EXPECT_EQ(roll.velocity, 0.7f);
    EXPECT_TRUE(roll.enabled);

    const ArpPattern& chord = arpNamed(pack, "Chip chord");
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(chord.steps[i].velocity, 0.68f) << i;
        if (i >= 3) {
            // A rest is a full step whose last field, enabled, is false. Its note index, octave,
            // velocity and gate still count in the comparison, so a rest built with another
            // velocity would not be equal even though it makes no sound.
            EXPECT_EQ(chord.steps[i], (ArpStep{0, 0, 0.68f, 0.95f, false})) << i;
        }
    }
    const ArpPattern& octave = arpNamed(pack, "Chip octave");
    EXPECT_EQ(octave.steps[0].velocity, 0.95f);
    EXPECT_EQ(octave.steps[0].octave, 0);
    EXPECT_EQ(octave.steps[1].velocity, 0.68f);
    EXPECT_EQ(octave.steps[1].octave, 1);
    const ArpPattern& power = arpNamed(pack, "Power-up");
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(power.steps[i].octave == 3, i >= 9 && i <= 11) << i;
}

// --- Breakline ---

TEST(Breakline, FirstAndLastRowsOfEachTable) {
    const SoundPack& pack = FactorySoundPacks::breakline();
    const PackSound& reese = pack.sounds.front();
    EXPECT_EQ(reese.preset.patch, expectedPatch("BASS MUSIC", "Reese", "REESE BASS", 174.0f,
                                                {{{P::master, 0.84f},
                                                  {P::polyphony, 1},
                                                  {P::legato, 1},
                                                  {P::glide, 0.05f},
                                                  {P::osc1Level, 0.55f},
                                                  {P::osc2Wave, 0},
                                                  {P::osc2Fine, 14},
                                                  {P::osc2Level, 0.5f},
                                                  {P::unisonCount, 2},
                                                  {P::unisonDetune, 16},
                                                  {P::unisonWidth, 0.3f},
                                                  {P::cutoff, 500},
                                                  {P::resonance, 0.2f},
                                                  {P::drive, 0.35f},
                                                  {P::ampSustain, 1},
                                                  {P::ampRelease, 0.1f}}}));
    EXPECT_EQ(reese.bpm, 174.0f);
    EXPECT_EQ(reese.root, 36);
    EXPECT_EQ(reese.summary, "Two detuned saws in unison through a dark ladder, with legato slides.");

    const PackSound& rain = pack.sounds.back();
    EXPECT_EQ(rain.id(), "nolve.sound.break.rain-texture");
    EXPECT_EQ(rain.preset.tags,
              (std::vector<std::string>{"bass music", "texture", "texture", "rain", "calm", "wavetable"}));
    EXPECT_EQ(
        rain.preset.patch,
        expectedPatch("BASS MUSIC", "Rain texture", "TEXTURE", 170.0f,
                      {{{P::master, 1},        {P::polyphony, 2},  {P::osc1Wave, 4},        {P::osc1Level, 0.38f},
                        {P::osc2Mode, 1},      {P::osc2TableA, 3}, {P::osc2TableB, 3},      {P::osc2Position, 0.5f},
                        {P::osc2Level, 0.45f}, {P::filterType, 4}, {P::cutoff, 2500},       {P::resonance, 0.4f},
                        {P::lfo1Rate, 0.3f},   {P::mod1Source, 1}, {P::mod1Destination, 1}, {P::mod1Amount, 0.3f},
                        {P::lfo2Rate, 0.25f},  {P::mod3Source, 2}, {P::mod3Destination, 4}, {P::mod3Amount, 0.6f},
                        {P::ampAttack, 1},     {P::ampRelease, 2}, {P::roomMix, 0.5f},      {P::roomSize, 0.8f},
                        {P::drive, 0.33f}}}));
    EXPECT_EQ(rain.phrase, (std::vector<PreviewNote>{PreviewNote(72, 0.0f, 3.5f, 0.85f)}));
    EXPECT_EQ(rain.sequenceID, "nolve.seq.break.liquid-chords");
    EXPECT_EQ(rain.arpID, "nolve.arp.break.liquid-spread");
    EXPECT_EQ(rain.playingTip, "Hold MIDI 60–84 behind a liquid section. Space adds the sky.");

    EXPECT_EQ(pack.sequences.front(),
              expectedSequence("nolve.seq.break.two-step", "Two step", "BREAKLINE", 174.0f, 1, 16, 0.6f, {0, 10},
                               {0, _, _, _, _, _, 0, _, _, _, 0, _, _, _, 3, _}));
    // expectedSequence has no argument for ratchets or probability, so the pattern is built plain
    // and then adjusted on a local copy before it is compared. Step 7 is the second of two
    // adjacent hits, at 6 and 7, and step 14 is the last hit of the bar.
    SequencePattern stabs = expectedSequence("nolve.seq.break.jungle-stabs", "Jungle stabs", "BREAKLINE", 170.0f, 1, 16,
                                             0.3f, {2, 10}, {_, _, 0, _, _, _, 0, 0, _, _, 3, _, _, _, 0, _});
    stabs.steps[7].ratchets = 2;
    stabs.steps[14].probability = 0.7f;
    EXPECT_EQ(pack.sequences.back(), stabs);

    // The velocities are written out because the accents do not fall on a regular grid: 0.95
    // stands at steps 0, 7 and 12, and all three of those steps sound.
    EXPECT_EQ(pack.arps.front(),
              (ArpPattern{"nolve.arp.break.roller-arp", "Roller arp", "BREAKLINE", 16,
                          arpSteps({0, 0, _, 1, 0, _, 2, 0, _, 1, 0, _, 2, _, 1, 0}, std::vector<int64_t>(16, 0),
                                   {0.95f, 0.68f, 0.68f, 0.68f, 0.68f, 0.68f, 0.68f, 0.95f, 0.68f, 0.68f, 0.68f, 0.68f,
                                    0.95f, 0.68f, 0.68f, 0.68f},
                                   0.35f)}));
    std::vector<float> onlyFirst(16, 0.68f);
    onlyFirst[0] = 0.95f;
    EXPECT_EQ(pack.arps.back(), (ArpPattern{"nolve.arp.break.half-wobble", "Half wobble", "BREAKLINE", 8,
                                            arpSteps({0, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _},
                                                     std::vector<int64_t>(16, 0), onlyFirst, 0.95f)}));
}

TEST(Breakline, StatedFacts) {
    const SoundPack& pack = FactorySoundPacks::breakline();
    EXPECT_EQ(soundNamed(pack, "Amen stab").preset.tags,
              (std::vector<std::string>{"bass music", "stab", "chord", "stab", "driving"}));
    // Eight tags, which is exactly the ceiling that the sweep below sets for this pack. Another
    // tag on this sound would break that check as well as this one.
    EXPECT_EQ(soundNamed(pack, "Liquid pad").preset.tags,
              (std::vector<std::string>{"bass music", "liquid pad", "synced lfo", "chorus", "pad", "liquid", "calm",
                                        "unison"}));
    EXPECT_EQ(soundsUsingArp(pack, "nolve.arp.break.roller-arp"), 5u);
    EXPECT_EQ(soundsUsingArp(pack, "nolve.arp.break.liquid-spread"), 5u);

    for (const PackSound& s : pack.sounds) {
        EXPECT_EQ(s.motion, s.preset.patch.name == "Wobble") << s.id();
        EXPECT_LE(s.preset.tags.size(), 8u);
    }
    const Patch& wobble = soundNamed(pack, "Wobble").preset.patch;
    const float lane[16] = {1, 0.5f, 0, -0.5f, -1, -0.5f, 0, 0.5f, 1, 0, -1, 0, 1, 0.5f, -0.5f, -1};
    for (int32_t i = 0; i < 16; ++i) {
        // Indexes the raw value array by parameter number, which relies on the sixteen lane
        // parameters following motionStep1 without a gap. For i = 4 it reads the fifth lane value
        // and expects -1.
        EXPECT_EQ(wobble.values[std::size_t(P::motionStep1 + i)], lane[i]) << i;
    }
    EXPECT_EQ(wobble[P::motionDivision], 0.0f);
    // Patch values are floats, so the enumerator is cast before it is compared. Using the names
    // keeps this check right if the enumerators are renumbered together with the pack.
    EXPECT_EQ(wobble[P::mod3Source], float(ModSource::motion));
    EXPECT_EQ(wobble[P::mod3Destination], float(ModDestination::cutoff));
    EXPECT_EQ(wobble[P::mod3Amount], 0.35f);
    // The lane is stored switched off even though the sound is flagged as a motion sound above;
    // the flag and the parameter are separate and have to be kept apart.
    EXPECT_EQ(wobble[P::motionOn], 0.0f);

    for (const char* name : {"Liquid keys", "Liquid pad"}) {
        EXPECT_EQ(soundNamed(pack, name).preset.patch[P::master], 0.5f) << name;
        EXPECT_EQ(soundNamed(pack, name).preset.patch[P::polyphony], 8.0f) << name;
    }

    // Four phrases are written out note by note; they are the straight bass phrase of their root.
    for (const char* name : {"Reese", "Neuro growl", "Sub drop", "Rave hoover"}) {
        const PackSound& s = soundNamed(pack, name);
        // The expected phrase is computed from the sound's own root, so root and phrase have to
        // move together. Changing the root alone would fail here.
        EXPECT_EQ(s.phrase, PackBuilder::bassPhrase(s.root, false)) << name;
    }

    const SequencePattern& stabs = sequenceNamed(pack, "Jungle stabs");
    EXPECT_FALSE(stabs.steps[0].enabled);
    EXPECT_FALSE(stabs.steps[1].enabled);
    EXPECT_TRUE(stabs.steps[2].enabled);
    EXPECT_TRUE(stabs.steps[10].enabled);
    EXPECT_EQ(stabs.steps[2].velocity, 0.9f);
    EXPECT_EQ(stabs.steps[10].velocity, 0.9f);
    const SequenceStep& rollerEnd = sequenceNamed(pack, "Roller").steps[15];
    EXPECT_EQ(rollerEnd.probability, 0.6f);
    EXPECT_EQ(rollerEnd.note, 0);
    EXPECT_EQ(rollerEnd.velocity, 0.7f);
    for (const SequencePattern& q : pack.sequences) {
        for (std::size_t i = 0; i < 16; ++i) {
            const bool ratchet = q.name == "Jungle stabs" && i == 7;
            const bool chance = (q.name == "Jungle stabs" && i == 14) || (q.name == "Roller" && i == 15);
            // Both sides are negated forms, so the check reads as: a step has a ratchet count
            // other than 1 exactly when it is the named one. The exact counts and chances are
            // pinned separately.
            EXPECT_EQ(q.steps[i].ratchets == 1, !ratchet) << q.name << " " << i;
            EXPECT_EQ(q.steps[i].probability == 1.0f, !chance) << q.name << " " << i;
        }
    }

    EXPECT_EQ(sequenceNamed(pack, "Liquid chords").steps[0].gate, 1.0f);
    const ArpPattern& spread = arpNamed(pack, "Liquid spread");
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(spread.steps[i].gate, 1.0f);
        EXPECT_EQ(spread.steps[i].enabled, i % 4 == 0) << i;
        if (i % 4 == 0) {
            // Integer division turns the step into a chord position: steps 0, 4, 8 and 12 play
            // notes 0, 1, 2 and 3, and the last two are an octave up. The cast avoids comparing a
            // signed with an unsigned number.
            EXPECT_EQ(spread.steps[i].noteIndex, int64_t(i / 4));
            EXPECT_EQ(spread.steps[i].velocity, 0.95f);
            EXPECT_EQ(spread.steps[i].octave, i >= 8 ? 1 : 0);
        }
    }
    const ArpPattern& half = arpNamed(pack, "Half wobble");
    EXPECT_EQ(half.length, 8);
    EXPECT_EQ(half.steps[0], (ArpStep{0, 0, 0.95f, 0.95f, true}));
    for (std::size_t i = 1; i < 16; ++i) {
        EXPECT_FALSE(half.steps[i].enabled);
        // The rests keep the unaccented velocity, so the only 0.95 in the row is on the first
        // step.
        EXPECT_EQ(half.steps[i].velocity, 0.68f);
    }
}

}  // namespace
}  // namespace nolve
