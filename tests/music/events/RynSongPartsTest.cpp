/*
 * Exercises CRynSongParts, the ordered list of a song's parts. A part is known by its id, whose
 * high byte is its kind, and it names the parts it follows by id in two links, with flag bits
 * telling what each link is for. The tests cover the text form of a record, list editing that
 * keeps ids unique and links valid, and the questions asked of the list, such as who follows whom,
 * who is silenced and in which order parts come. Misuse raises faults, while bad record text is
 * noted as a load problem.
 */
#include "music/events/RynSongParts.h"

#include <gtest/gtest.h>

#include "framework/foundation/KepSortIndex.h"
#include "music/basics/RynLoadProblem.h"
#include "music/events/RynSegmentEvent.h"
#include "platform/core/MulDiv.h"
#include "tests/support/AssertCapture.h"

namespace {

// Gives a record that is valid on its own: channel 0, no style part, and no range setting unless a
// test adds one. The link arguments must name parts in the same list for Validate to pass.
RynPartRecord MakePart(uint16_t id, const char* name, uint16_t firstLink = 0, uint16_t secondLink = 0,
    uint16_t linkFlags = 0, uint16_t stateFlags = 0)
{
    RynPartRecord record;
    record.trackId = id;
    record.name = name;
    // A name that is not empty gives a short name that is not empty, which Validate asks for.
    record.shortName = std::string(name).substr(0, 2);
    record.channel = 0;
    record.firstLink = firstLink;
    record.secondLink = secondLink;
    record.linkFlags = linkFlags;
    record.stateFlags = stateFlags;
    record.stylePart = kRynNoStylePart;
    return record;
}

std::vector<uint16_t> Ids(const CRynSongParts& parts)
{
    std::vector<uint16_t> ids;
    parts.GetIds(ids);
    return ids;
}

// A chord, a scale, a rhythm, a melody and a drum part, none linked.
void FillBand(CRynSongParts& parts)
{
    // The scale part goes in before the rhythm part, so list order differs from id order and a
    // result that was sorted can be told from one that was not.
    parts.Add(MakePart(0x100, "Chords"));
    parts.Add(MakePart(0x300, "Scales"));
    parts.Add(MakePart(0x200, "Rhythm"));
    parts.Add(MakePart(0x400, "Melody"));
    parts.Add(MakePart(0x500, "Drums"));
}

TEST(SongParts, FormatsTheRecordText)
{
    RynPartRecord record = MakePart(0x400, "Melody", 0, 0x300, 8);
    record.shortName = "Me";
    record.stylePart = 14;
    CRynSegmentEvent range;
    record.rangeSetting = *range.MakeNoteRange(60, 83);
    CRynSongParts parts;
    parts.Add(record);
    std::string text;
    parts.FormatRecord(0, text);
    // The fields are id, name, short name, channel, state flags, first link, second link, link
    // flags, style name and style part. Numbers are in hex, so style part 14 is E, and names are
    // written as the hex of their bytes. The range setting follows after a bar.
    EXPECT_EQ(text, "400,4D656C6F6479,4D65,0,0,0,300,8,,E|34020000,3C,53");

    CRynSongParts read;
    ASSERT_TRUE(read.ParseRecord(0, text));
    std::string again;
    read.FormatRecord(0, again);
    EXPECT_EQ(again, text);
    const RynPartRecord& back = *read.GetAt(0);
    EXPECT_EQ(back.name, "Melody");
    EXPECT_EQ(back.secondLink, 0x300);
    EXPECT_TRUE(back.rangeSetting.IsEqual(record.rangeSetting));
}

TEST(SongParts, RecordTextsRoundTripWithStateStyleAndFlags)
{
    // The first text has a third section with one controller state item. The last has a bare 0 as
    // its range setting, which reads as a null record. The byte E9 in two of the names shows that
    // bytes outside ASCII come through unchanged.
    const char* texts[] = {
        "201,5268E97468,5268,9,C000,100,0,8800,4A617A7A,8|32150001,0,0,0,0,0,0|20010B07,3FFF",
        "100,43686F726473,4368,80,0,0,0,0,,80|31050000,4,28,3,1,0",
        "600,4C797269637320C9,4C79,80,0,0,0,0,,80|0",
    };
    CRynSongParts parts;
    for (int i = 0; i < 3; ++i) {
        // A record is read in at the end of the list, so the index has to equal the number of
        // parts read so far.
        ASSERT_TRUE(parts.ParseRecord(i, texts[i])) << texts[i];
        std::string text;
        parts.FormatRecord(i, text);
        EXPECT_EQ(text, texts[i]);
    }
    EXPECT_EQ(parts.GetAt(0)->name, "Rh\xE9th");
    EXPECT_EQ(parts.GetAt(0)->controllerState.GetCount(), 1);
    EXPECT_TRUE(parts.GetAt(2)->rangeSetting.IsNull());
}

TEST(SongParts, LegacyRangeSettingsAreUpgradedOnRead)
{
    CRynSongParts parts;
    ASSERT_TRUE(parts.ParseRecord(0, "600,4C79,4C79,80,0,0,0,0,,80|36020000,4,10004"));
    std::string text;
    parts.GetAt(0)->rangeSetting.ToText(text);
    EXPECT_EQ(text, "36080000,4,10004,0,F,0,0,0,0");
}

TEST(SongParts, MalformedRecordTextsAreLoadProblems)
{
    // Code 401 stands for a fault in the fields before the first bar; the id is not reported then,
    // and value1 stays at 0xFFFF. Once the fields have been read, the later codes name the part by
    // its id: 402 for the range setting, 403 for a state item that does not read, and 404 for one
    // of the wrong kind.
    const struct {
        const char* text;
        int32_t problem;
        uint16_t value1;
    } cases[] = {
        {"", 401, 0xFFFF},
        {"400,4D65,4D65,0,0,0,0,0,,E", 401, 0xFFFF},                 // no range setting
        {"400,4D65,4D65,10,0,0,0,0,,E|0", 401, 0xFFFF},              // channel 16
        {"400,4D65,4D65,0,0,0,0,0,,7|0", 401, 0xFFFF},               // style part 7
        {"400,,4D65,0,0,0,0,0,,E|0", 401, 0xFFFF},                   // empty name
        {"400,4D6,4D65,0,0,0,0,0,,E|0", 401, 0xFFFF},                // odd hex digits
        {"400,4D65,4D65,0,0,0,0,0,GG,E|0", 401, 0xFFFF},             // bad style name
        {"400,4D65,4D65,0,0,0,0,0,,E,1|0", 401, 0xFFFF},             // eleven fields
        {"400,4D65,4D65,0,0,0,0,0,,|0", 401, 0xFFFF},                // no style part
        {"10000,4D65,4D65,0,0,0,0,0,,E|0", 401, 0xFFFF},             // id past 16 bits
        {"0,4D65,4D65,0,0,0,0,0,,E|0", 401, 0xFFFF},                 // no id
        {"100,4D65,4D65,0,0,0,0,0,,E|0", 401, 0xFFFF},               // id already in the list
        {"400,4D65,4D65,0,0,0,0,0,,E|34020000,3C", 402, 0x400},      // range setting does not read
        {"400,4D65,4D65,0,0,0,0,0,,E|", 402, 0x400},
        {"400,4D65,4D65,0,0,0,0,0,,E|3402XYZ", 402, 0x400},
        {"400,4D65,4D65,0,0,0,0,0,,E|34100009,1", 402, 0x400},       // unknown kind
        {"400,4D65,4D65,0,0,0,0,0,,E|0|20010B07", 403, 0x400},       // state item does not read
        {"400,4D65,4D65,0,0,0,0,0,,E|0|34120001,F0,3C,64", 404, 0x400}, // not a music event
    };
    for (const auto& c : cases) {
        CRynSongParts parts;
        // This part takes index 0, which makes 1 the right index for the text under test, and it
        // supplies the id that one row repeats.
        parts.Add(MakePart(0x100, "Chords"));
        // The load problem is shared state, so it is cleared first; otherwise a row could pass on
        // the problem left by the row before it.
        RynRecordLoadProblem(-1, 0, 0, 0);
        EXPECT_FALSE(parts.ParseRecord(1, c.text)) << c.text;
        EXPECT_EQ(parts.GetCount(), 1) << c.text;
        const RynLoadProblem problem = RynGetLoadProblem();
        EXPECT_EQ(problem.code, c.problem) << c.text;
        EXPECT_EQ(problem.value1, c.value1) << c.text;
        // For code 401 value3 is the index of the record, here 1; for the other codes it stays at
        // 0xFFFF.
        EXPECT_EQ(problem.value3, c.problem == 401 ? 1u : 0xFFFFu) << c.text;
    }
    RynRecordLoadProblem(-1, 0, 0, 0);
}

TEST(SongParts, ChannelAndStylePartMayBeNone)
{
    CRynSongParts parts;
    // Hex 80 is 128, the value for none in both fields, and is accepted although 16 is refused as
    // a channel and 7 as a style part.
    EXPECT_TRUE(parts.ParseRecord(0, "400,4D65,4D65,80,0,0,0,0,,80|0"));
    EXPECT_EQ(parts.GetAt(0)->channel, 128);
    EXPECT_EQ(parts.GetAt(0)->stylePart, 128);
}

TEST(SongParts, ParseAtAnotherIndexIsAFault)
{
    AssertCapture capture;
    CRynSongParts parts;
    // The list is empty, so only index 0 would do. This is a caller's mistake and not bad data,
    // hence a fault.
    EXPECT_FALSE(parts.ParseRecord(1, "400,4D65,4D65,0,0,0,0,0,,E|0"));
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(parts.GetCount(), 0);
}

TEST(SongParts, ListManagementKeepsIdsUnique)
{
    CRynSongParts parts;
    FillBand(parts);
    EXPECT_EQ(Ids(parts), (std::vector<uint16_t> {0x100, 0x300, 0x200, 0x400, 0x500}));
    // The first move gives 500, 100, 300, 200, 400. The second takes 100 from index 1 and puts it
    // last.
    parts.Move(4, 0);
    parts.Move(1, 4);
    EXPECT_EQ(Ids(parts), (std::vector<uint16_t> {0x500, 0x300, 0x200, 0x400, 0x100}));
    // Inserting at an index equal to the count appends.
    parts.InsertAt(5, MakePart(0x401, "Melody 2"));
    EXPECT_EQ(parts.Find(0x401), 5);
    EXPECT_EQ(parts.FindKind(4), 3);
    EXPECT_EQ(parts.GetFirstIdOfKind(4), 0x400);
    // 0 can stand for no part because the list refuses a part with that id.
    EXPECT_EQ(parts.GetFirstIdOfKind(6), 0);
    EXPECT_EQ(parts.Find(0x600), KEP_NONE);
    EXPECT_EQ(parts.Lookup(0x600), nullptr);

    CKepSortIndex indices;
    parts.CollectIndicesOfKind(indices, 4);
    // Collecting the same kind again adds nothing: the index set holds no duplicates.
    parts.CollectIndicesOfKind(indices, 4);
    EXPECT_EQ(indices.GetCount(), 2);

    AssertCapture capture;
    // Four calls are refused with one fault each: an id already in the list, id 0, a replacement
    // whose id differs from the part at that index, and an index past the end. The count stays at
    // 6.
    parts.Add(MakePart(0x400, "Again"));
    parts.Add(MakePart(0, "None"));
    parts.SetAt(0, MakePart(0x501, "Other id"));
    parts.GetAt(9);
    EXPECT_EQ(capture.Count(), 4u);
    EXPECT_EQ(parts.GetCount(), 6);
    EXPECT_TRUE(parts.Validate());

    CRynSongParts copy;
    copy.Copy(parts);
    EXPECT_EQ(Ids(copy), Ids(parts));
}

TEST(SongParts, StyleNamesAndKinds)
{
    CRynSongParts parts;
    // An empty list does not count as harmony only, although no part speaks against it.
    EXPECT_FALSE(parts.HasOnlyHarmonyParts());
    RynPartRecord a = MakePart(0x200, "Rhythm");
    a.styleName = "Jazz";
    a.stylePart = 9;
    RynPartRecord b = MakePart(0x500, "Drums");
    b.styleName = "Jazz";
    RynPartRecord c = MakePart(0x201, "Rhythm 2");
    c.styleName = "Rock";
    parts.Add(a);
    parts.Add(b);
    parts.Add(c);
    std::vector<std::string> names;
    // Names come out once each, in the order in which the parts first use them.
    EXPECT_EQ(parts.GetStyleNames(names), 2);
    EXPECT_EQ(names, (std::vector<std::string> {"Jazz", "Rock"}));
    EXPECT_EQ(parts.FindStylePart(9), 0);
    EXPECT_EQ(parts.FindStylePart(10), KEP_NONE);
    EXPECT_TRUE(parts.HasMelodyOrRhythm());

    CRynSongParts harmony;
    harmony.Add(MakePart(0x100, "Chords"));
    harmony.Add(MakePart(0x300, "Scales"));
    EXPECT_TRUE(harmony.HasOnlyHarmonyParts());
    EXPECT_FALSE(harmony.HasMelodyOrRhythm());
}

TEST(SongParts, RemovingAPartClearsTheLinksThatNamedIt)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x100, "Chords"));
    parts.Add(MakePart(0x300, "Scales", 0x100, 0, 0x0800));
    parts.Add(MakePart(0x400, "Melody", 0x100, 0x300, 0x8808));
    parts.Add(MakePart(0x401, "Melody 2", 0, 0x300, 0x0088));
    // Bits 15 and 11 belong to the first link, bits 7 and 3 to the second. Clearing a link takes
    // its bits along and leaves the other pair alone, so 0x8808 becomes 0x8800 when the melody's
    // second link goes.
    parts.RemoveAt(parts.Find(0x300));
    const RynPartRecord* melody = parts.Lookup(0x400);
    EXPECT_EQ(melody->secondLink, 0);
    EXPECT_EQ(melody->firstLink, 0x100);
    EXPECT_EQ(melody->linkFlags, 0x8800);
    EXPECT_EQ(parts.Lookup(0x401)->secondLink, 0);
    EXPECT_EQ(parts.Lookup(0x401)->linkFlags, 0);
    EXPECT_TRUE(parts.Validate());
}

TEST(SongParts, SettingAndClearingLinks)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x100, "Chords"));
    parts.Add(MakePart(0x300, "Scales"));
    parts.Add(MakePart(0x200, "Rhythm", 0x300, 0, 0x0800));

    // The first argument is the part to follow, the second the follower. The flag 0x8000 selects
    // the first link, and since that link named 0x300 before, its old flag 0x0800 goes with it.
    // The returned pointer is the list's own record, so the later calls show through it.
    const RynPartRecord* rhythm = parts.SetLink(0x100, 0x200, 0x8000, true);
    EXPECT_EQ(rhythm->firstLink, 0x100);
    EXPECT_EQ(rhythm->linkFlags, 0x8000);
    // The link already names 0x100, so the new flag joins the old one.
    parts.SetLink(0x100, 0x200, 0x0800, true);
    EXPECT_EQ(rhythm->linkFlags, 0x8800);
    EXPECT_EQ(parts.GetLinkFlags(0x100, 0x200), 0x8800);
    EXPECT_EQ(parts.GetLinkFlags(0x300, 0x200), 0);

    parts.SetLink(0x100, 0x200, 0x8000, false);
    EXPECT_EQ(rhythm->firstLink, 0x100); // bit 11 remains
    EXPECT_EQ(rhythm->linkFlags, 0x0800);
    parts.SetLink(0x300, 0x200, 0x0800, false); // not its link: nothing
    EXPECT_EQ(rhythm->firstLink, 0x100);
    // With its last flag gone the link itself is cleared; a link without flags would mean nothing.
    parts.SetLink(0x100, 0x200, 0x0800, false);
    EXPECT_EQ(rhythm->firstLink, 0);
    EXPECT_EQ(rhythm->linkFlags, 0);

    // A flag from the low pair goes to the second link and leaves the first as it is.
    parts.SetLink(0x300, 0x200, 0x0008, true);
    EXPECT_EQ(rhythm->secondLink, 0x300);
    EXPECT_EQ(parts.GetLinkFlags(0x300, 0x200), 0x0008);

    AssertCapture capture;
    // Refused with a fault each: a part that follows itself, a call without flags, and a part that
    // is not in the list.
    parts.SetLink(0x200, 0x200, 0x8000, true);
    parts.SetLink(0x100, 0x200, 0, true);
    parts.SetLink(0x700, 0x200, 0x8000, true);
    EXPECT_EQ(capture.Count(), 3u);
}

TEST(SongParts, LinkedPartsRangeAndDrivers)
{
    CRynSongParts parts;
    RynPartRecord chords = MakePart(0x100, "Chords");
    CRynSegmentEvent range;
    chords.rangeSetting = *range.MakeChordRange(4, 40, 3, 1, 0);
    parts.Add(chords);
    parts.Add(MakePart(0x200, "Rhythm", 0x100, 0, 0x8800));
    parts.Add(MakePart(0x201, "Rhythm 2", 0x100, 0, 0x0800));
    parts.Add(MakePart(0x202, "Rhythm 3", 0x100, 0, 0x8000));
    parts.Add(MakePart(0x400, "Melody", 0, 0x100, 0x0088));

    std::vector<uint16_t> ids;
    // The last argument chooses how flags match: false asks for every given flag, true for at
    // least one. For 0x8800 that gives one part, 0x200, against three. The vector is refilled on
    // each call, and flags of the low pair are looked up through the second link.
    EXPECT_EQ(parts.GetLinkedParts(ids, 0x100, 0x0800, false), 2);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x200, 0x201}));
    EXPECT_EQ(parts.GetLinkedParts(ids, 0x100, 0x8800, false), 1);
    EXPECT_EQ(parts.GetLinkedParts(ids, 0x100, 0x8800, true), 3);
    EXPECT_EQ(parts.GetLinkedParts(ids, 0x100, 0x0088, false), 1);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x400}));

    // Returns a pointer into the chord part's record and not a copy, which is why the reset below
    // is seen at once.
    EXPECT_EQ(parts.GetLinkedRange(0x200), &parts.Lookup(0x100)->rangeSetting);
    EXPECT_EQ(parts.GetLinkedRange(0x201), nullptr); // no bit 15
    EXPECT_EQ(parts.GetLinkedRange(0x100), nullptr);
    parts.Lookup(0x100)->rangeSetting.Reset();
    EXPECT_EQ(parts.GetLinkedRange(0x200), nullptr); // null kind

    // A part drives others when some link names it. The rhythm part has a link but nobody follows
    // it, and 0x300 is not in the list.
    EXPECT_TRUE(parts.DrivesOtherParts(0x100));
    EXPECT_FALSE(parts.DrivesOtherParts(0x300));
    EXPECT_FALSE(parts.DrivesOtherParts(0x200));
}

TEST(SongParts, Silencing)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x100, "Chords", 0, 0, 0, RYN_PART_MUTED));
    parts.Add(MakePart(0x400, "Melody", 0, 0, 0, RYN_PART_MUTED));
    parts.Add(MakePart(0x401, "Melody 2"));
    EXPECT_TRUE(parts.IsPartSilenced(0x400));  // muted, nothing soloed
    EXPECT_FALSE(parts.IsPartSilenced(0x401));
    EXPECT_FALSE(parts.IsPartSilenced(0x100)); // a chord part is never silenced

    parts.Add(MakePart(0x200, "Rhythm", 0, 0, 0, RYN_PART_SOLOED));
    // Once a part that makes notes is soloed, parts without a solo fall silent whether they are
    // muted or not.
    EXPECT_TRUE(parts.IsPartSilenced(0x400));
    EXPECT_TRUE(parts.IsPartSilenced(0x401));
    EXPECT_FALSE(parts.IsPartSilenced(0x200));
    EXPECT_FALSE(parts.IsPartSilenced(0x100));

    // A soloed part that makes no notes silences nobody.
    CRynSongParts quiet;
    quiet.Add(MakePart(0x300, "Scales", 0, 0, 0, RYN_PART_SOLOED));
    quiet.Add(MakePart(0x400, "Melody"));
    EXPECT_FALSE(quiet.IsPartSilenced(0x400));

    AssertCapture capture;
    // An unknown id counts as not silenced, but raises a fault.
    EXPECT_FALSE(parts.IsPartSilenced(0x999));
    ASSERT_EQ(capture.Count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(capture.Faults()[0].rfind("A384@", 0), 0u) << capture.Faults()[0];
}

TEST(SongParts, AdjustableParts)
{
    CRynSongParts parts;
    FillBand(parts);
    std::vector<uint16_t> ids;
    // The second argument picks a fixed set of kinds, and the result follows the set's own order
    // and not the list's. Set 1 gives melody, scale and chord, set 2 drums, melody and rhythm, and
    // set 6 is set 2 followed by scale and chord. An unknown set empties the vector.
    EXPECT_EQ(parts.GetAdjustableParts(ids, 1), 3);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x400, 0x300, 0x100}));
    parts.GetAdjustableParts(ids, 2);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x500, 0x400, 0x200}));
    parts.GetAdjustableParts(ids, 6);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x500, 0x400, 0x200, 0x300, 0x100}));
    EXPECT_EQ(parts.GetAdjustableParts(ids, 9), 0);
    EXPECT_TRUE(ids.empty());
    // With id 0 no single part is meant: the answer is true for set 1, which has parts here, and
    // false for set 0.
    EXPECT_TRUE(parts.IsAdjustable(0, 1));
    EXPECT_TRUE(parts.IsAdjustable(0x300, 1));
    EXPECT_FALSE(parts.IsAdjustable(0x500, 1));
    EXPECT_FALSE(parts.IsAdjustable(0x300, 3));
    EXPECT_FALSE(parts.IsAdjustable(0, 0));

    CRynSongParts harmony;
    harmony.Add(MakePart(0x100, "Chords"));
    EXPECT_FALSE(harmony.IsAdjustable(0, 4));
}

TEST(SongParts, LinkOrderPutsFollowersAfterTheirHarmony)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x400, "Melody", 0x300, 0, 0x0800));
    parts.Add(MakePart(0x500, "Drums"));
    parts.Add(MakePart(0x200, "Rhythm", 0x100, 0, 0x0800));
    parts.Add(MakePart(0x300, "Scales", 0x100, 0, 0x0800));
    parts.Add(MakePart(0x100, "Chords"));
    std::vector<uint16_t> ids;
    // The melody is first in the list but comes fourth, because it follows the scale part, which
    // itself follows the chord part. The drums have no link and come last.
    EXPECT_EQ(parts.GetLinkOrder(ids), 5);
    EXPECT_EQ(ids, (std::vector<uint16_t> {0x100, 0x200, 0x300, 0x400, 0x500}));
}

TEST(SongParts, ApplyingALinkTableNeverReplacesLinks)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x100, "Chords"));
    parts.Add(MakePart(0x300, "Scales"));
    parts.Add(MakePart(0x400, "Melody"));
    parts.Add(MakePart(0x401, "Melody 2", 0, 0x100, 0x0080));
    // Each end of an entry is either one part by id or, with id 0, a whole kind, so the second
    // entry reaches every melody part. Its flag 0x0008 sets the second link alone; 0x0808 has a
    // bit in both pairs and sets both links.
    const RynLinkEntry table[] = {
        {0, 0x100, 0, 0x300, 0x0808},
        {0, 0x300, 4, 0, 0x0008},
    };
    parts.ApplyLinks(table, 2, 0);
    const RynPartRecord* scales = parts.Lookup(0x300);
    EXPECT_EQ(scales->firstLink, 0x100);
    EXPECT_EQ(scales->secondLink, 0x100);
    EXPECT_EQ(scales->linkFlags, 0x0808);
    const RynPartRecord* melody = parts.Lookup(0x400);
    EXPECT_EQ(melody->firstLink, 0);
    EXPECT_EQ(melody->secondLink, 0x300);
    EXPECT_EQ(melody->linkFlags, 0x0008);
    // The second melody part already had a second link, so the table leaves it and its flag alone.
    const RynPartRecord* melody2 = parts.Lookup(0x401);
    EXPECT_EQ(melody2->secondLink, 0x100);
    EXPECT_EQ(melody2->linkFlags, 0x0080);

    // A filter limits the pairs to those that hold the filtered part.
    CRynSongParts filtered;
    filtered.Add(MakePart(0x300, "Scales"));
    filtered.Add(MakePart(0x400, "Melody"));
    filtered.Add(MakePart(0x401, "Melody 2"));
    // Passes the second entry alone, with 0x401 as the filter, so the other melody part stays
    // without a link although its kind matches.
    filtered.ApplyLinks(&table[1], 1, 0x401);
    EXPECT_EQ(filtered.Lookup(0x400)->secondLink, 0);
    EXPECT_EQ(filtered.Lookup(0x401)->secondLink, 0x300);
}

TEST(SongParts, ValidateFindsDanglingLinksAndEmptyNames)
{
    CRynSongParts parts;
    parts.Add(MakePart(0x100, "Chords"));
    parts.Add(MakePart(0x200, "Rhythm", 0x100, 0, 0x0800));
    EXPECT_TRUE(parts.Validate());
    // Writing the field directly bypasses SetLink and its check that the part exists, so the link
    // can name a part that is not there.
    parts.GetAt(1)->firstLink = 0x300;
    EXPECT_FALSE(parts.Validate());
    // The link is put right first, so that the empty short name is the one reason left for the
    // second failure.
    parts.GetAt(1)->firstLink = 0x100;
    parts.GetAt(0)->shortName.clear();
    EXPECT_FALSE(parts.Validate());
}

} // namespace
