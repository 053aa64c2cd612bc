/*
 * Pins down what CSongSettings lays down for the parts of a song: the parts a new song or style
 * starts with, the default events, ranges, colours and icons by track id, the names taken from the
 * string table, and the events a part may carry. The track id is the key that ties these together.
 * Each test makes its own object, so none depends on another.
 */
#include "app/product/SongSettings.h"
#include "common/VrxUtility.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/resources/KepResources.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the order of the part list, so the comparisons below check the order of the parts as well
// as their names.
std::vector<std::string> PartNames(const CSongSettings& song)
{
    std::vector<std::string> names;
    for (int i = 0; i < song.GetParts().GetCount(); ++i)
        names.push_back(song.GetParts().GetAt(i)->name);
    return names;
}

} // namespace

TEST(SongSettings, NewSongsAndStylesGetTheirParts)
{
    CSongSettings song;
    EXPECT_EQ(PartNames(song), (std::vector<std::string> { "Melody", "Riff", "Chords", "Rhythm", "Bass", "Drums" }));
    EXPECT_FALSE(song.isStyle);
    // Positions count from 0: Melody, Riff and Chords come first, so Rhythm is at 3.
    const RynPartRecord* rhythm = song.GetParts().GetAt(3);
    EXPECT_EQ(rhythm->trackId, 0x0200);
    EXPECT_EQ(rhythm->channel, 2);
    EXPECT_EQ(rhythm->stylePart, 11);
    // Both bits, 0x8000 and 0x0008, have to be set; one alone fails the comparison.
    EXPECT_EQ(rhythm->linkFlags & 0x8008, 0x8008); // follows the chord part
    EXPECT_EQ(song.GetTempo(), 1200);
    EXPECT_EQ(song.GetMeter(), 0x0404);
    EXPECT_EQ(song.GetVolume(), 12384);

    // The same object is turned into a style, which drops the Melody part and keeps the order of
    // the rest.
    song.ResetAsStyle();
    EXPECT_EQ(PartNames(song), (std::vector<std::string> { "Riff", "Chords", "Rhythm", "Bass", "Drums" }));
    EXPECT_TRUE(song.isStyle);
}

TEST(SongSettings, PartTypesRangesAndSetUp)
{
    CSongSettings song;
    RynPartRecord record;
    record.name = "untouched";
    // The layout has entries 0 to 7. An index past the end answers 0 and leaves the caller's
    // record alone.
    EXPECT_EQ(song.GetLayoutEntry(8, &record), 0);
    EXPECT_EQ(record.name, "untouched");

    CKepEventState events;
    song.SetDefaultPartEvents(events, 0x0100);
    EXPECT_EQ(events.GetCount(), 0);
    song.SetDefaultPartEvents(events, 0x0500);
    EXPECT_EQ(events.GetCount(), 6);
    EXPECT_EQ(events.GetDword(RYN_MUSIC_REVERB, 0), 32u);
    song.SetDefaultPartEvents(events, 0x0400);
    EXPECT_EQ(events.GetCount(), 9);
    EXPECT_EQ(events.GetDword(RYN_MUSIC_VOICE, 0), 71u);
    EXPECT_EQ(events.GetDword(RYN_MUSIC_REPEAT_MODE, 0), 2u);

    CKepEventKernel range;
    song.SetDefaultRange(range, 0x0402);
    // The type is 0x30000000 plus the track id in the upper half: 0x0402 gives 0x34020000. The
    // drums add 0x00800000 on top, so 0x0500 gives 0x35800000.
    EXPECT_EQ(range.GetType(), 0x34020000u);
    song.SetDefaultRange(range, 0x0500);
    EXPECT_EQ(range.GetType(), 0x35800000u);
    EXPECT_EQ(range.GetDataSize(), 10);
    // A track without a default range clears the kernel; the drum range from the call before must
    // not stay in it.
    song.SetDefaultRange(range, 0x0200);
    EXPECT_TRUE(range.IsNull());

    EXPECT_EQ(song.GetPartColourId(0x0401), 406);
    EXPECT_EQ(song.GetPartShadeId(0x0300), 206);
    AssertCapture faults;
    // An unknown part still gets an icon id, but the call reports one fault.
    EXPECT_EQ(song.GetPartIconId(0x0700), 5391);
    EXPECT_EQ(faults.Count(), 1u);
}

// The part names come from the string table, so that a translated table names the parts too.
TEST(SongSettings, PartTypesTakeTheirNamesFromTheStringTable)
{
    // The rows are in layout order, which is also the order of the fields in strings 26643 and
    // 26644. A new part type needs its place in all three.
    const struct {
        uint16_t trackId;
        const char* name;
        const char* shortName;
    } kTypes[] = { { 0x0600, "Lyrics", "Ly" }, { 0x0400, "Melody", "Me" }, { 0x0401, "Riff", "Rf" },
        { 0x0300, "Scales", "Sc" }, { 0x0100, "Chords", "Ch" }, { 0x0200, "Rhythm", "Rh" }, { 0x0402, "Bass", "Bs" },
        { 0x0500, "Drums", "Dr" } };
    CSongSettings song;
    ASSERT_EQ(song.GetLayoutCount(), 8);
    for (int index = 0; index < 8; ++index) {
        RynPartRecord record;
        EXPECT_EQ(song.GetLayoutEntry(index, &record), kTypes[index].trackId);
        EXPECT_EQ(record.name, kTypes[index].name);
        EXPECT_EQ(record.shortName, kTypes[index].shortName);
        EXPECT_EQ(record.name, VrxListField(KepLoadString(26643), index)) << index;
        EXPECT_EQ(record.shortName, VrxListField(KepLoadString(26644), index)) << index;
    }
}

TEST(SongSettings, EventsAPartMayCarry)
{
    CSongSettings song;
    struct Case {
        uint16_t trackId;
        uint32_t kind;
        bool allowed;
    };
    const Case cases[] = {
        { 0x0500, RYN_MUSIC_SUSTAIN_MODE, false },
        { 0x0401, RYN_MUSIC_REPEAT_MODE, true },
        { 0x0200, RYN_MUSIC_REPEAT_MODE, false },
        { 0, RYN_MUSIC_TEMPO, true },
        { 0x0100, RYN_MUSIC_TEMPO, false },
        { 0x0100, RYN_MUSIC_VOICE, false },
        { 0x0500, RYN_MUSIC_VOICE, true },
        { 0x0400, RYN_MUSIC_SUSTAIN, false },
    };
    // The answer depends on the pair of track and event: the repeat mode is allowed for 0x0401 and
    // refused for 0x0200, and the tempo is allowed for track 0 but not for 0x0100.
    for (const Case& c : cases)
        EXPECT_EQ(song.IsEventAllowed(c.trackId, c.kind), c.allowed) << std::hex << c.trackId << " " << c.kind;
}
