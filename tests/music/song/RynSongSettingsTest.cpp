/*
 * Checks a song's settings through the map of keys and texts they are stored in, and through the
 * questions asked of their parts. Most read tests write a valid map, change something in it, and
 * compare the problem code that ReadFromMap leaves behind. The remaining tests change parts or
 * events directly and look at ranges, channels, styles, captions and removed events. The load
 * problem record and the source of part kinds are global, so whoever changes them here puts them
 * back before the test ends.
 */
#include "TestSongSettings.h"

#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/RynLoadProblem.h"
#include "music/tracks/RynKindSource.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

// Turns a read into one number: 0 when it succeeds, otherwise the recorded problem code. The
// record is reset before the read so that an old code cannot be taken for a new one, and after it
// so that nothing leaks into the next test.
int32_t ReadProblem(TestSongSettings& settings, const KepStringMap& map)
{
    RynRecordLoadProblem(-1, 0, 0, 0);
    const bool ok = settings.ReadFromMap(map);
    const int32_t code = RynGetLoadProblem().code;
    RynRecordLoadProblem(-1, 0, 0, 0);
    return ok ? 0 : code;
}

// Gives a map that reads without a problem and holds parts of four kinds, as the starting point
// for tests that spoil one thing at a time.
KepStringMap DefaultMap()
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x400, 0x300, 0x100, 0x200});
    KepStringMap map;
    settings.WriteToMap(map);
    return map;
}

TEST(SongSettings, WritesEveryKeyAndReadsItBack)
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x400, 0x100});
    settings.SetTempo(900);
    settings.protectionFlags = 0x104;
    settings.protectionPassword = "secret";
    settings.resolution = 96;
    KepStringMap map;
    settings.WriteToMap(map);
    EXPECT_EQ(map.at("Plan"), "1,1");
    EXPECT_EQ(map.at("Section0"), "1,53656374696F6E,0,0");
    // Numbers are stored in hex: resolution 96 is 60. A fraction is packed into one number with
    // the numerator in the high word, so Prefix 1000C is 1/12 and Timing 10018 is 1/24.
    EXPECT_EQ(map.at("Tpq"), "60");
    EXPECT_EQ(map.at("Prefix"), "1000C");
    EXPECT_EQ(map.at("Timing"), "10018");
    EXPECT_EQ(map.at("StyleFlags"), "4E00");
    EXPECT_EQ(map.at("ProtFlags"), "104");
    EXPECT_EQ(map.at("PickupLoop"), "1");
    // Parts are numbered from Part0, so Part1 is the second of the two.
    EXPECT_EQ(map.count("Part1"), 1u);

    TestSongSettings back;
    ASSERT_EQ(ReadProblem(back, map), 0);
    EXPECT_EQ(back.GetTempo(), 900);
    EXPECT_EQ(back.GetMeter(), 0x0404);
    EXPECT_EQ(back.resolution, 96);
    EXPECT_EQ(back.protectionPassword, "secret");
    EXPECT_EQ(back.GetParts().GetCount(), 2);
    // Comparing a second write with the first map also covers the keys that have no check of their
    // own above.
    KepStringMap again;
    back.WriteToMap(again);
    EXPECT_EQ(again, map);
}

TEST(SongSettings, ReadingRecordsTheFirstProblem)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> changes;
        std::vector<const char*> removed;
        int32_t problem;
    };
    // Values are the stored hex texts: 3C0 is 960, the largest resolution accepted, and 3C1 is one
    // more. The meter 400 is 0x0400, which has 0 where 4/4 (0x0404) has its beat unit. Without
    // Section0 the plan still names section 1, which gives 206 and not a section problem. Section1
    // in the duplicate row uses id 1 again.
    const Case cases[] = {
        {"no plan", {}, {"Plan"}, 201},
        {"bad plan", {{"Plan", "1,0"}}, {}, 202},
        {"plan names no section", {}, {"Section0"}, 206},
        {"bad section line", {{"Section0", "1,4D61696,0,0"}}, {}, 301},
        {"Tpq 960", {{"Tpq", "3C0"}}, {}, 0},
        {"Tpq 961", {{"Tpq", "3C1"}}, {}, 203},
        {"CountOff 3", {{"CountOff", "3"}}, {}, 203},
        {"LineQtn 7", {{"LineQtn", "7"}}, {}, 203},
        {"LineQtn 25", {{"LineQtn", "25"}}, {}, 203},
        {"reverb 101", {{"SongReverb", "101"}}, {}, 203},
        {"Publish not hex", {{"Publish", "zz"}}, {}, 203},
        // Values that later divide or become MIDI bytes are checked on the way in.
        {"tempo 0", {{"SongEv", "20020104,0,0"}}, {}, 203},
        {"master volume too high", {{"SongEv", "20020103,4000,4000"}}, {}, 203},
        {"unknown meter", {{"SongEv", "20010200,400"}}, {}, 203},
        {"key that is no major key", {{"SongEv", "20010203,7"}}, {}, 203},
        {"no key", {{"SongEv", "20010203,0"}}, {}, 203},
        {"B flat major", {{"SongEv", "20010203,FF0A"}}, {}, 0},
        {"duplicate section", {{"Section1", "1,41,0,0"}}, {}, 301},
        {"part outside the layout", {{"Part0", ""}}, {}, 209},
    };
    for (const Case& c : cases) {
        // A fresh map for each case, so changes do not add up.
        KepStringMap map = DefaultMap();
        for (const auto& [key, value] : c.changes)
            map[key] = value;
        for (const char* key : c.removed)
            map.erase(key);
        // The table cannot hold a stored part as plain text, so the empty Part0 of this row is
        // replaced here by one that a settings object has written.
        if (std::string(c.name) == "part outside the layout") {
            // A melody part of an id the layout does not hold.
            TestSongSettings free;
            free.withLayout = false;
            TestSongSettings layout;
            layout.CreateLayoutParts({0x400});
            // Copying a melody made by the layout gives the new part a valid kind and note range,
            // which leaves the id 0x401 as the only thing to refuse.
            RynPartRecord riff = *layout.GetParts().Lookup(0x400);
            riff.trackId = 0x401;
            free.GetParts().Add(riff);
            KepStringMap parts;
            // Only Part0 is taken from this map. The other keys stay those of the default song.
            free.WriteToMap(parts);
            map["Part0"] = parts.at("Part0");
        }
        TestSongSettings settings;
        EXPECT_EQ(ReadProblem(settings, map), c.problem) << c.name;
    }
}

// Parts stand in the layout's order however they were chosen; parts stored in another
// order still read, and sort into it.
TEST(SongSettings, PartsTakeTheLayoutsOrder)
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x500, 0x100, 0x400, 0x600});
    const auto ids = [](const TestSongSettings& s) {
        std::vector<uint16_t> list;
        for (int i = 0; i < s.GetParts().GetCount(); ++i)
            list.push_back(s.GetParts().GetAt(i)->trackId);
        return list;
    };
    EXPECT_EQ(ids(settings), (std::vector<uint16_t> {0x600, 0x400, 0x100, 0x500}));
    // False means that the order was already right and nothing moved.
    EXPECT_FALSE(settings.SortPartsByLayout());

    // Move takes the old index and the new one. 600,400,100,500 becomes 500,600,400,100 and then
    // 500,100,600,400.
    settings.GetParts().Move(3, 0);
    settings.GetParts().Move(3, 1);
    ASSERT_EQ(ids(settings), (std::vector<uint16_t> {0x500, 0x100, 0x600, 0x400}));
    KepStringMap map;
    settings.WriteToMap(map);
    TestSongSettings back;
    ASSERT_EQ(ReadProblem(back, map), 0);
    // Reading keeps the stored order. The parts are only put in order by the separate call to
    // SortPartsByLayout, which returns true when it changed something.
    EXPECT_EQ(ids(back), ids(settings));
    EXPECT_TRUE(back.SortPartsByLayout());
    EXPECT_EQ(ids(back), (std::vector<uint16_t> {0x600, 0x400, 0x100, 0x500}));
}

TEST(SongSettings, PartChecksRecordTheirProblems)
{
    TestSongSettings source;
    source.withLayout = false;
    RynPartRecord part;
    // The high byte of a track id is the part's kind, and 7 is not one that the standard kinds
    // accept, hence 207.
    part.trackId = 0x700;
    part.name = "Odd";
    part.shortName = "O";
    part.stylePart = kRynNoStylePart;
    source.GetParts().Add(part);
    KepStringMap map;
    source.WriteToMap(map);
    TestSongSettings settings;
    settings.withLayout = false;
    EXPECT_EQ(ReadProblem(settings, map), 207);

    TestSongSettings wrongRange;
    wrongRange.withLayout = false;
    part.trackId = 0x400;
    wrongRange.GetParts().Add(part); // a melody without its note range
    wrongRange.WriteToMap(map);
    EXPECT_EQ(ReadProblem(settings, map), 208);
}

// The application's own kinds decide: a song with a part of a kind it does not play is refused.
TEST(SongSettings, PartKindsAreTheApplications)
{
    // The map is written while the standard kinds still apply, so it contains the part 0x300 that
    // is refused below.
    const KepStringMap map = DefaultMap();
    // Refuses kind 3 and passes every other question on to the standard functions, so the part
    // 0x300 is the only difference between the two reads.
    const RynKindClassSource noBass {
        [](const void*, int32_t kind) { return (kind & 0xFF) != 3 && RynStandardKindIsValid(kind); },
        [](const void*, int32_t kind) { return RynStandardKindArrayClass(kind); }, nullptr};
    RynSetKindClassSource(&noBass);
    TestSongSettings refused;
    const int32_t problem = ReadProblem(refused, map);
    // The source is global and noBass is a local variable, so it is taken out again before the
    // first check and before the variable goes away.
    RynSetKindClassSource(nullptr);
    EXPECT_EQ(problem, 207);
    TestSongSettings accepted;
    EXPECT_EQ(ReadProblem(accepted, map), 0);
}

TEST(SongSettings, TimingProtectionAndLineLengths)
{
    TestSongSettings settings;
    // With 144 ticks to the quarter, the default prefix of 1/12 gives 12 ticks and the default
    // timing of 1/24 gives 6.
    EXPECT_EQ(settings.GetTimingTicks(true), 12);
    EXPECT_EQ(settings.GetTimingTicks(false), 6);
    settings.controlTiming = MakeFraction(0, 24);
    // The result never drops below one tick. A numerator of 0 and a denominator of 0 both end
    // there instead of giving 0 or dividing by zero.
    EXPECT_EQ(settings.GetTimingTicks(false), 1);
    settings.controlTiming = MakeFraction(1, 0);
    EXPECT_EQ(settings.GetTimingTicks(false), 1);
    // 4/1 of 144 ticks would be 576, but the result is held to one quarter.
    settings.streamPrefix = MakeFraction(4, 1);
    EXPECT_EQ(settings.GetTimingTicks(true), 144);

    settings.protectionFlags = 0x0004;
    // The second argument chooses between any and all of the asked flags. Only 0x0004 of 0x0104 is
    // set, so any is true and all is false.
    EXPECT_TRUE(settings.HasProtection(0x0104, true));
    EXPECT_FALSE(settings.HasProtection(0x0104, false));
    EXPECT_EQ(RynProtectionFlagName(0x1000), "Prevent Resave");
    EXPECT_EQ(RynProtectionFlagName(0x0008), "");

    // The lengths are in quarter notes and come out as whole bars: 6/8 has 3 quarters, so 18 is
    // six bars. 16 is four bars of 4/4, 15 is six bars of 5/8 and 14 is four bars of 7/8.
    EXPECT_EQ(RynDefaultLineLength(0x0608), 18);
    EXPECT_EQ(RynDefaultLineLength(0x0404), 16);
    EXPECT_EQ(RynDefaultLineLength(0x0508), 15);
    EXPECT_EQ(RynDefaultLineLength(0x0708), 14);
    // With true the line length follows the new meter: a 3/8 bar has 1.5 quarters, so 18 is twelve
    // bars.
    settings.SetMeter(0x0308, true);
    EXPECT_EQ(settings.lineLength, 18);
}

TEST(SongSettings, DisallowedEventsAreRemovedAndCounted)
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x400});
    CRynMusicEvent event;
    // Voice and pan belong to a part, so the song's own list may not keep them. The tempo given to
    // the melody below is the reverse case.
    settings.GetSongEvents().SetEvent(event.SetVoice(3));
    settings.GetSongEvents().SetEvent(event.SetPanPos(100));
    RynPartRecord melody = *settings.GetParts().GetAt(0);
    melody.controllerState.SetEvent(event.SetVoice(3));
    melody.controllerState.SetEvent(event.SetTempo(1, 1));
    settings.GetParts().SetAt(0, melody);

    CKepValueMap tally;
    // False reports that something was removed. The tally is kept by track id, with 0 for the
    // song's own events: two there and one for the melody, whose voice event stays.
    EXPECT_FALSE(settings.DropUnknownEvents(tally));
    EXPECT_EQ(tally.GetValue(0), 2);
    EXPECT_EQ(tally.GetValue(0x400), 1);
    EXPECT_EQ(settings.GetSongEvents().GetCount(), 4);
    EXPECT_EQ(settings.GetParts().GetAt(0)->controllerState.GetCount(), 1);
    // A second pass finds nothing left to remove, so it returns true.
    EXPECT_TRUE(settings.DropUnknownEvents(tally));
}

TEST(SongSettings, PartRangesTransposeWithinTheirLimits)
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x400, 0x100});
    RynPartRecord melody = *settings.GetParts().GetAt(0);
    melody.rangeSetting.SetByte(0, 60);
    melody.rangeSetting.SetByte(1, 72);
    settings.GetParts().SetAt(0, melody);
    RynPartRecord chord = *settings.GetParts().GetAt(1);
    chord.rangeSetting.SetByte(1, 80);
    settings.GetParts().SetAt(1, chord);

    struct Case {
        int index;
        int32_t semitones;
        bool both;
        uint8_t low;
        uint8_t high;
    };
    // Without both, a melody range only widens: -5 lowers the bottom of 60 to 72 to 55, and +5
    // raises the top to 77. With both, the two ends move together and stop at 127, so 72 + 60
    // gives 127. The chord's low byte 4 is not moved, and its high byte stops at 84 although 80 +
    // 7 is 87.
    const Case cases[] = {{0, -5, false, 55, 72}, {0, 5, false, 60, 77}, {0, 60, true, 120, 127},
                          {1, 7, true, 4, 84},    {1, 7, false, 4, 80}};
    for (const Case& c : cases) {
        CKepEventKernel range;
        // The result goes into range and the part itself stays as it was, which the later cases
        // and the centre pitches below rely on.
        settings.TransposePartRange(range, c.index, c.semitones, c.both);
        EXPECT_EQ(range.GetByte(0), c.low) << c.index << " " << c.semitones;
        EXPECT_EQ(range.GetByte(1), c.high) << c.index << " " << c.semitones;
    }
    // A melody's centre is the middle of its range, (60 + 72) / 2. For the chord part it is the
    // high byte, and an unknown part gives 128, one past the highest MIDI note.
    EXPECT_EQ(settings.GetPartCentrePitch(0x400), 66);
    EXPECT_EQ(settings.GetPartCentrePitch(0x100), 80);
    EXPECT_EQ(settings.GetPartCentrePitch(0x999), 128);
}

TEST(SongSettings, SetupStylesAndLayout)
{
    TestSongSettings settings;
    settings.CreateLayoutParts({0x200, 0x100, 0x400, 0x500});
    // The rhythm part follows the chord track through its first link (flags 0x8008).
    RynPartRecord rhythm = *settings.GetParts().Lookup(0x200);
    rhythm.channel = 2;
    settings.GetParts().SetAt(settings.GetParts().Find(0x200), rhythm);
    // The answer for the chord track is the channel just given to the rhythm part linked to it. A
    // track without a part gives 128.
    EXPECT_EQ(settings.GetPartSetup(0x100, nullptr), 2);
    EXPECT_EQ(settings.GetPartSetup(0x300, nullptr), 128);
    // The mask has one bit per channel counted from 0, so 1 << 9 is the tenth channel, which
    // General MIDI reserves for drums.
    EXPECT_EQ(settings.GetUsedChannelMask(), (1 << 2) | (1 << 3) | (1 << 1) | (1 << 9));
    EXPECT_TRUE(settings.IsGeneralMidiLayout());

    std::vector<uint16_t> changed;
    EXPECT_TRUE(settings.AssignStyle("A", true, changed));
    // In the layout's order, not the order the parts were asked for.
    EXPECT_EQ(changed, (std::vector<uint16_t> {0x400, 0x200, 0x500}));
    RynPartRecord melody = *settings.GetParts().Lookup(0x400);
    melody.styleName = "B";
    settings.GetParts().SetAt(settings.GetParts().Find(0x400), melody);
    // One part with a style of its own does not change the main style, as 0x200 and 0x500 still
    // use A.
    EXPECT_EQ(settings.GetMainStyleName(), "A");
    EXPECT_FALSE(settings.AssignStyle("", false, changed));
    EXPECT_EQ(settings.GetMainStyleName(), "");

    // An id that the layout does not know yields no part. As none is left, the song gets 0x600
    // instead of staying empty.
    settings.CreateLayoutParts({0x999});
    ASSERT_EQ(settings.GetParts().GetCount(), 1);
    EXPECT_EQ(settings.GetParts().GetAt(0)->trackId, 0x600);
    std::string caption;
    // Captions come from the layout, as 0x600 is the only part left by now. When two tracks share
    // a caption the result packs both ids, here 0x100 in the high word and 0x200 in the low word.
    // A single track returns its own id, and 0 with an empty text means that the id has no caption
    // of its own.
    EXPECT_EQ(settings.GetPartCaption(caption, 0x200), 0x01000200u);
    EXPECT_EQ(caption, "Cho + Rhy");
    EXPECT_EQ(settings.GetPartCaption(caption, 0x400), 0x400u);
    EXPECT_EQ(caption, "Melody");
    EXPECT_EQ(settings.GetPartCaption(caption, 0x100), 0u);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(settings.CountLayoutKind(4), 1);
    EXPECT_EQ(settings.FindLayoutKind(3), 2);
}

} // namespace
