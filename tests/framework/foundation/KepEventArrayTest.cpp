/*
 * Exercises the time-sorted event list by making small lists, editing them and comparing indices,
 * times, tags or text with expected values. Most tests build events through Tagged, insert them
 * directly or through FillFourEvents, and read the outcome back through Times, Tags or ListText,
 * so one comparison checks both order and content. Tests that provoke a refused call hold an
 * AssertCapture to count the reports. Tests of ordered lists call RegisterOrderedKinds before
 * using its kinds. The last tests look below the list's interface, at record addresses, shared
 * blocks and a plain model that receives the same random edits.
 */
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepEventBlocks.h"

#include "AssertCapture.h"

#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kNoteOn = 0x10030090;
constexpr uint32_t kController = 0x100300B0;
constexpr uint32_t kClock = 0x100000F8;
constexpr uint32_t kMusicNote = 0x20120900; // one int value (a length), two small values
// Kinds of a family of this test only, registered with order keys 1, 2 and 3.
constexpr uint32_t kLow = 0x72010001;
constexpr uint32_t kMiddle = 0x72010002;
constexpr uint32_t kHigh = 0x72010003;

// The function-local static runs the lambda on the first call only, so several tests can call this
// in any order, or alone, and the three kinds are registered once per process.
void RegisterOrderedKinds()
{
    static const bool registered = [] {
        KepRegisterEventKind(kLow, 1);
        KepRegisterEventKind(kMiddle, 2);
        KepRegisterEventKind(kHigh, 3);
        return true;
    }();
    (void)registered;
}

// A record whose first small value tells the events apart.
CKepEventKernel Tagged(uint32_t type, uint8_t tag)
{
    CKepEventKernel kernel;
    kernel.SetType(type);
    // Int values and small values share one numbering, ints first. A kind without ints keeps its
    // tag at index 0; one with a single int, such as kMusicNote, has its first small value at
    // index 1.
    kernel.SetByte(KepEventIntCount(type), tag);
    return kernel;
}

// The index must be valid: the record pointer is used without a null check, and GetEvent gives
// null for a bad index.
uint8_t TagAt(const CKepEventArray& list, int index)
{
    const CKepEventKernel* kernel = list.GetEvent(index);
    return kernel->GetByte(KepEventIntCount(kernel->GetType()));
}

std::vector<int32_t> Times(const CKepEventArray& list)
{
    std::vector<int32_t> times;
    for (int i = 0; i < list.GetCount(); ++i)
        times.push_back(list.GetTime(i));
    return times;
}

std::vector<int> Tags(const CKepEventArray& list)
{
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i)
        tags.push_back(TagAt(list, i));
    return tags;
}

std::string ListText(const CKepEventArray& list)
{
    std::string text;
    list.ToText(text);
    return text;
}

// Events tagged 1-4 at the times 0, 10, 10, 20.
void FillFourEvents(CKepEventArray& list)
{
    // The times already ascend and each insert goes behind its tick, so tag n ends up at index n -
    // 1. Many expectations in the tests rely on this.
    const int32_t times[] = { 0, 10, 10, 20 };
    for (int i = 0; i < 4; ++i) {
        const CKepEventKernel kernel = Tagged(kNoteOn, uint8_t(i + 1));
        list.Insert(times[i], &kernel, false);
    }
}

TEST(KepEventArrayTest, EventsOfOneTickGoBeforeOrAfterAsAsked)
{
    CKepEventArray list;
    const CKepEventKernel a = Tagged(kNoteOn, 'A');
    const CKepEventKernel b = Tagged(kController, 'B');
    const CKepEventKernel c = Tagged(kNoteOn, 'C');
    const CKepEventKernel d = Tagged(kController, 'D');
    // Insert returns the index where the event landed. A, B and C each go behind the others at
    // tick 5, giving 0, 1, 2; D asks to go before and takes 0, pushing the rest up.
    EXPECT_EQ(list.Insert(5, &a, false), 0);
    EXPECT_EQ(list.Insert(5, &b, false), 1);
    EXPECT_EQ(list.Insert(5, &c, false), 2);
    EXPECT_EQ(list.Insert(5, &d, true), 0);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 'D', 'A', 'B', 'C' }));
    const CKepEventKernel early = Tagged(kNoteOn, 'E');
    const CKepEventKernel late = Tagged(kNoteOn, 'L');
    // The before flag matters only among events of the same tick. E at 4 lands first although it
    // asked to go after, and L at 6 lands last, at index 5, although it asked to go before.
    EXPECT_EQ(list.Insert(4, &early, false), 0);
    EXPECT_EQ(list.Insert(6, &late, true), 5);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 4, 5, 5, 5, 5, 6 }));
}

TEST(KepEventArrayTest, TheListKeepsItsOwnCopies)
{
    CKepEventArray list;
    CKepEventKernel kernel = Tagged(kNoteOn, 1);
    kernel.SetFlags(0x0800, true);
    list.Insert(0, &kernel, false);
    // Changing the caller's record after the insert must not reach the list, which still shows tag
    // 1. The flag set before the insert was copied along with the values.
    kernel.SetByte(0, 2);
    EXPECT_EQ(TagAt(list, 0), 1);
    EXPECT_NE(list.GetEvent(0), &kernel);
    EXPECT_TRUE(list.TestFlagsAt(0, 0x0800));
}

TEST(KepEventArrayTest, FindTimeIsALowerBound)
{
    CKepEventArray list;
    EXPECT_EQ(list.FindTime(7), 0);
    FillFourEvents(list);
    // Each pair is a time and the index of the first event not earlier than it. With times 0, 10,
    // 10, 20, a search for 10 gives the first of the two equal events, 11 skips both and gives 3,
    // and anything past 20 gives the count, 4.
    const std::pair<int32_t, int> cases[] = {
        { 5, 1 }, { 10, 1 }, { 11, 3 }, { 25, 4 }, { -3, 0 }, { 0, 0 }, { 20, 3 }, { 21, 4 },
        { KEP_NONE, 0 }, { INT32_MAX, 4 },
    };
    for (const auto& [time, index] : cases)
        EXPECT_EQ(list.FindTime(time), index) << time;
}

TEST(KepEventArrayTest, CountingByTimeRange)
{
    CKepEventArray list;
    FillFourEvents(list);
    struct Case {
        int32_t from, to;
        int count;
    };
    // Ranges include their start and exclude their end, and KEP_NONE leaves a side open. From 10
    // to 20 counts indices 1 and 2 but not the event at 20; to reach that one the end must be 21
    // or open. A reversed range such as 20 to 10 counts 0, not a negative number.
    const Case cases[] = {
        { 10, 20, 2 }, { 0, 21, 4 }, { KEP_NONE, KEP_NONE, 4 }, { KEP_NONE, 10, 1 }, { 11, KEP_NONE, 1 },
        { 20, 10, 0 }, { 10, 10, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.CountRange(c.from, c.to), c.count) << c.from << ".." << c.to;
    EXPECT_EQ(list.CountAt(10), 2);
    EXPECT_EQ(list.CountAt(11), 0);
    EXPECT_TRUE(list.HasTime(20));
    EXPECT_FALSE(list.HasTime(19));
    EXPECT_EQ(list.GetFirstTime(), 0);
    EXPECT_EQ(list.GetLastTime(), 20);
    list.RemoveAll();
    // An empty list has no first or last time, so both answer KEP_NONE rather than 0, which is a
    // valid tick.
    EXPECT_EQ(list.GetFirstTime(), KEP_NONE);
    EXPECT_EQ(list.GetLastTime(), KEP_NONE);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(KepEventArrayTest, TheLargestTickIsHandledWithoutOverflow)
{
    CKepEventArray list;
    const CKepEventKernel a = Tagged(kNoteOn, 1);
    const CKepEventKernel b = Tagged(kNoteOn, 2);
    list.Insert(INT32_MAX, &a, false);
    list.Insert(INT32_MAX, &b, false);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 1, 2 }));
    // The tick after INT32_MAX cannot be represented, so counting this tick as a range ending at
    // time + 1 would overflow.
    EXPECT_EQ(list.CountAt(INT32_MAX), 2);
    // No excluded end can lie beyond INT32_MAX, so only an open end takes in events at that tick.
    EXPECT_TRUE(list.RemoveRange(KEP_NONE, KEP_NONE));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(KepEventArrayTest, MovingAnEventReordersOnlyThatEvent)
{
    CKepEventArray list;
    FillFourEvents(list);
    // Tag 4 goes from tick 20 to tick 5, between 0 and the first 10. The result is the event's new
    // index.
    EXPECT_EQ(list.MoveEvent(3, 5, false), 1);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 5, 10, 10 }));
    EXPECT_EQ(Tags(list), (std::vector<int>{ 1, 4, 2, 3 }));

    // Forward past a tick, and in place when the order does not change.
    EXPECT_EQ(list.MoveEvent(1, 10, false), 3);
    // The returned index counts the list with the event already taken out: tags 1, 2, 3 remain,
    // and tag 4 goes behind both events at 10, to index 3.
    EXPECT_EQ(Tags(list), (std::vector<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ(list.MoveEvent(3, 30, true), 3);
    // Moving an event to its own tick still applies the before-or-after rule. Tag 2 is already
    // ahead of tag 3, so asking for before leaves it at 1, while asking for after puts it behind
    // tag 3, at 2.
    EXPECT_EQ(list.MoveEvent(1, 10, true), 1);
    EXPECT_EQ(list.MoveEvent(1, 10, false), 2);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 10, 10, 30 }));
    EXPECT_EQ(Tags(list), (std::vector<int>{ 1, 3, 2, 4 }));
}

TEST(KepEventArrayTest, ScaleTimeRescalesTicksAndIntValues)
{
    CKepEventArray list;
    FillFourEvents(list);
    CKepEventKernel note;
    note.SetType(kMusicNote);
    note.SetInt(0, 481);
    note.SetByte(1, 60);
    list.Insert(20, &note, false);
    // The arguments are the old and the new resolution: a tick of 10 becomes 10 * 96 / 480 = 2 and
    // 20 becomes 4. Int values scale the same way because they can hold lengths, while small
    // values, such as the 60 at index 1, stay as they are.
    list.ScaleTime(480, 96);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 2, 2, 4, 4 }));
    EXPECT_EQ(list.GetEvent(4)->GetInt(0), 96); // 96.2
    EXPECT_EQ(list.GetEvent(4)->GetByte(1), 60);
    EXPECT_EQ(TagAt(list, 3), 4);
}

TEST(KepEventArrayTest, ScaleTimeByZeroIsRefused)
{
    AssertCapture capture;
    CKepEventArray list;
    FillFourEvents(list);
    // The first argument is the divisor, so zero cannot be applied. The call reports once and
    // leaves the times alone.
    list.ScaleTime(0, 96);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 10, 10, 20 }));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(KepEventArrayTest, TextFormRoundTripsByteForByte)
{
    // Items are split by bars and fields by commas, with numbers in upper-case hex without
    // padding: 1E0 is tick 480 and FFFFFFFF is tick -1. Each text is already in time order;
    // otherwise the list would sort it and the output would differ from the input. An empty data
    // field keeps its comma.
    const char* const texts[] = {
        "",
        "1E0,10030090,0,3C,64|1E0,100300B0,0,7,64",
        "FFFFFFFF,100000F8|0,1080FF01,|0,1080FF01,4869|7FFFFFFF,20120900,FFFFFFFF,0,7F",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CKepEventArray list;
        ASSERT_TRUE(list.FromText(text));
        EXPECT_EQ(ListText(list), text);
    }
}

TEST(KepEventArrayTest, ReadingKeepsTextOrderAtOneTickAndSkipsEmptyItems)
{
    CKepEventArray list;
    // The two events at tick A, which is 10, keep their order in the text, 2 before 3, although an
    // earlier tick stands between them. Leading, doubled and trailing bars add no events.
    ASSERT_TRUE(list.FromText("||A,100300B0,0,2,0||5,100300B0,0,1,0|A,100300B0,0,3,0|0,100000F8|"));
    EXPECT_EQ(ListText(list), "0,100000F8|5,100300B0,0,1,0|A,100300B0,0,2,0|A,100300B0,0,3,0");
    // Reading replaces what the list held, so the count is 1 and not 5.
    ASSERT_TRUE(list.FromText("0,100000F8|"));
    EXPECT_EQ(list.GetCount(), 1);
}

// Reading must give the list that inserting each item in turn, after the events already at
// its tick, gives; texts out of time order are read in one sort instead of item by item.
TEST(KepEventArrayTest, ReadingATextOutOfTimeOrderGivesTheListOfInsertingEachItem)
{
    RegisterOrderedKinds();
    struct Item {
        int32_t time;
        uint32_t type;
        uint8_t tag;
    };
    // Ticks 2, 5 and 9 each occur several times with different kinds, so an ordered list must
    // arrange them by key and a plain list by position in the text. The item at -1 comes last in
    // the text and must end up first.
    const std::vector<Item> items = {
        { 5, kMiddle, 1 }, { 9, kHigh, 2 }, { 9, kLow, 3 }, { 2, kMiddle, 4 }, { 9, kMiddle, 5 },
        { 5, kLow, 6 }, { 12, kHigh, 7 }, { 2, kLow, 8 }, { 9, kLow, 9 }, { -1, kHigh, 10 },
    };
    std::string text;
    for (const Item& item : items) {
        if (!text.empty())
            text += '|';
        // A list of one event writes that item in the list's own format, so the joined text keeps
        // the order of items instead of the sorted order.
        CKepEventArray single;
        const CKepEventKernel kernel = Tagged(item.type, item.tag);
        single.Insert(item.time, &kernel, false);
        text += ListText(single);
    }
    for (const bool ordered : { false, true }) {
        SCOPED_TRACE(ordered);
        CKepEventArray expected(ordered);
        for (const Item& item : items) {
            const CKepEventKernel kernel = Tagged(item.type, item.tag);
            expected.Insert(item.time, &kernel, false);
        }
        CKepEventArray read(ordered);
        ASSERT_TRUE(read.FromText(text));
        EXPECT_EQ(ListText(read), ListText(expected));

        // A failing item after the text went back in time keeps the items before it, in order.
        ASSERT_FALSE(read.FromText("9,72010003,0|5,72010002,1|5,72010001,2|9,72010001,3|2,zz|1,72010001,4"));
        // The bad item at tick 2 ends the reading, so the valid item after it never arrives. The
        // four before it are still sorted: at tick 5 the ordered list puts kLow ahead of kMiddle,
        // while the plain list keeps them as read.
        EXPECT_EQ(ListText(read), ordered ? "5,72010001,2|5,72010002,1|9,72010001,3|9,72010003,0"
                                        : "5,72010002,1|5,72010001,2|9,72010003,0|9,72010001,3");
    }
}

TEST(KepEventArrayTest, ATextThatGoesBackInTimeAfterEmptyItemsKeepsEveryItem)
{
    CKepEventArray list;
    // The step back from 9 to 3 comes after six bars but only two events, so the number of bars
    // passed is no measure of the events read so far.
    ASSERT_TRUE(list.FromText("|7,100300B0,0,0,1||9,100300B0,0,0,2|||3,100300B0,0,0,3|9,100300B0,0,0,4|"));
    EXPECT_EQ(ListText(list), "3,100300B0,0,0,3|7,100300B0,0,0,1|9,100300B0,0,0,2|9,100300B0,0,0,4");
}

TEST(KepEventArrayTest, AnUnreadableItemStopsTheReadingAndKeepsWhatCameBefore)
{
    // The faults in turn: a small value too few, no kind, no time, a character that is not hex,
    // and an odd number of hex digits for data bytes. Valid items behind a fault are not read.
    const std::pair<const char*, const char*> cases[] = {
        { "0,100000F8|5,10030090,0,3C|9,100000F8", "0,100000F8" },
        { "0,100000F8|5|9,100000F8", "0,100000F8" },
        { "0,100000F8|,100000F8", "0,100000F8" },
        { "G,100000F8", "" },
        { "1,100000F8|2,1080FF01,ABC", "1,100000F8" },
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        CKepEventArray list;
        // The list starts with an event so that the test also shows a failed reading discarding
        // the old contents, even when nothing new is kept.
        ASSERT_TRUE(list.FromText("3,100000F8"));
        EXPECT_FALSE(list.FromText(text));
        EXPECT_EQ(ListText(list), kept);
    }
}

TEST(KepEventArrayTest, ToTextOfWritesTheListedEventsInListOrder)
{
    CKepEventArray list;
    FillFourEvents(list);
    std::string text;
    const int indices[] = { 3, 0 };
    list.ToTextOf(text, indices);
    // Index 3 is listed first, so its event at tick 20, written 14 in hex, leads although it is
    // later in time.
    EXPECT_EQ(text, "14,10030090,4,0,0|0,10030090,1,0,0");
    // An empty selection clears the text left by the call before instead of leaving or extending
    // it.
    list.ToTextOf(text, {});
    EXPECT_EQ(text, "");
}

TEST(KepEventArrayTest, CopyClearsFlagsUnlessAskedToKeepThem)
{
    CKepEventArray source;
    FillFourEvents(source);
    source.SetFlagsAll(0x4400, true);
    CKepEventArray target;
    // The target starts with an event of its own, so Copy must replace and not append.
    ASSERT_TRUE(target.FromText("99,100000F8"));
    target.Copy(source, false);
    // The texts match although the flags differ, because the text form leaves flags out. The loops
    // below therefore read them from the records.
    EXPECT_EQ(ListText(target), ListText(source));
    for (int i = 0; i < target.GetCount(); ++i)
        EXPECT_EQ(target.GetEvent(i)->GetFlags(), 0);
    target.Copy(source, true);
    for (int i = 0; i < target.GetCount(); ++i)
        EXPECT_EQ(target.GetEvent(i)->GetFlags(), 0x4400);
    EXPECT_NE(target.GetEvent(0), source.GetEvent(0));
    // Copying a list onto itself keeps its events.
    target.Copy(target, false);
    // Emptying the target before reading the source would lose everything here, as both are the
    // same list. The request to drop flags still applies.
    EXPECT_EQ(ListText(target), ListText(source));
    EXPECT_FALSE(target.TestFlagsAt(0, 0x4000));
}

TEST(KepEventArrayTest, FindingByKindAndFlagsInBothDirections)
{
    CKepEventArray list;
    FillFourEvents(list);
    const CKepEventKernel clock = Tagged(kController, 9);
    list.Insert(10, &clock, false); // index 3
    list.SetFlagsAt(1, 0x0300, true);
    list.SetFlagsAt(4, 0x0100, true);
    struct Case {
        int start;
        bool forward;
        int type, flags;
    };
    // The search includes its start index: forward from 4 finds the flag at 4 itself. Starts just
    // outside the list, -1 and 5, find nothing in either search, even in the direction that leads
    // back into it.
    const Case cases[] = {
        { 0, true, 3, 1 }, { 4, false, 3, 4 }, { 2, false, KEP_NONE, 1 }, { 4, true, KEP_NONE, 4 },
        { -1, true, KEP_NONE, KEP_NONE }, { 5, false, KEP_NONE, KEP_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(list.FindType(kController, c.start, c.forward), c.type);
        EXPECT_EQ(list.FindFlags(0x0100, c.start, c.forward), c.flags);
    }
    // Every bit of the mask must be set. Index 4 carries 0x0100 alone, so it does not match
    // 0x0300, and searching backward from it goes on to index 1.
    EXPECT_EQ(list.FindFlags(0x0300, 2, true), KEP_NONE);
    EXPECT_EQ(list.FindFlags(0x0300, 4, false), 1);
    EXPECT_EQ(list.GetTypeAt(3), kController);
}

TEST(KepEventArrayTest, FlagEditsAcrossTheList)
{
    CKepEventArray list;
    FillFourEvents(list);
    list.SetFlagsAt(0, 0x4000, true);
    list.SetFlagsAt(1, 0x4100, true);
    list.SetFlagsAt(2, 0x0100, true);
    // Only an event with the whole mask changes: index 1 has 0x4100 and becomes 0x0800, while
    // indices 0 and 2 hold one of the two bits each and stay.
    list.ReplaceFlags(0x4100, 0x0800);
    EXPECT_EQ(list.GetEvent(0)->GetFlags(), 0x4000);
    EXPECT_EQ(list.GetEvent(1)->GetFlags(), 0x0800);
    EXPECT_EQ(list.GetEvent(2)->GetFlags(), 0x0100);
    list.SetFlagsAll(0x0100, true);
    // After the line above the flags are 0x4100, 0x0900, 0x0100 and 0x0100, so only tag 1 has both
    // bits and goes.
    list.RemoveByFlags(0x4100, true);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 2, 3, 4 }));
    // With false the choice is reversed: events lacking the flag are removed, so tags 3 and 4 go
    // and tag 2, which has 0x0800, stays.
    list.RemoveByFlags(0x0800, false);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 2 }));
    list.SetFlagsAll(0xFFFF, false);
    EXPECT_EQ(list.GetEvent(0)->GetFlags(), 0);
}

TEST(KepEventArrayTest, RemovingByKindAndTimeRange)
{
    struct Case {
        const char* what;
        int32_t from, to;
        uint32_t type;
        // Turns the kind filter round, removing every kind except the given one. A type of 0 means
        // no filter. In the list 1, 2, 3, 5, 4, 6, the range 10 to 20 covers 2, 3, 5: filtering on
        // kController removes 5, all but it removes 2 and 3.
        bool allBut;
        bool removed;
        std::vector<int> kept;
    };
    // Tags 1-4 at 0, 10, 10, 20 are note-ons; tags 5 and 6 are controllers at 10 and 20.
    const Case cases[] = {
        { "one kind inside the range", 10, 20, kController, false, true, { 1, 2, 3, 4, 6 } },
        { "every other kind", 10, 20, kController, true, true, { 1, 5, 4, 6 } },
        { "every kind", 10, 20, 0, false, true, { 1, 4, 6 } },
        { "open ends", KEP_NONE, KEP_NONE, kNoteOn, false, true, { 5, 6 } },
        { "open start", KEP_NONE, 10, 0, false, true, { 2, 3, 5, 4, 6 } },
        { "open end", 11, KEP_NONE, kController, false, true, { 1, 2, 3, 5, 4 } },
        { "nothing of that kind", 0, 30, kClock, false, false, { 1, 2, 3, 5, 4, 6 } },
        { "empty range", 20, 10, 0, false, false, { 1, 2, 3, 5, 4, 6 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKepEventArray list;
        FillFourEvents(list);
        const CKepEventKernel five = Tagged(kController, 5);
        const CKepEventKernel six = Tagged(kController, 6);
        list.Insert(10, &five, false);
        list.Insert(20, &six, false);
        // The result tells whether anything was removed, which is how a range without a match
        // differs from a successful removal.
        EXPECT_EQ(list.RemoveRangeOfType(c.from, c.to, c.type, c.allBut), c.removed);
        EXPECT_EQ(Tags(list), c.kept);
    }
    CKepEventArray empty;
    EXPECT_FALSE(empty.RemoveRange(KEP_NONE, KEP_NONE));
}

TEST(KepEventArrayTest, RemoveTypeRemovesEveryEventOfTheKind)
{
    CKepEventArray list;
    FillFourEvents(list);
    const CKepEventKernel five = Tagged(kController, 5);
    list.Insert(10, &five, true);
    list.RemoveType(kNoteOn);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 5 }));
}

TEST(KepEventArrayTest, InsertRangeCopiesAWindowShiftedBehindExistingEvents)
{
    CKepEventArray source;
    FillFourEvents(source);
    CKepEventArray target;
    const CKepEventKernel marker = Tagged(kController, 9);
    target.Insert(110, &marker, false);
    // Tags 2, 3 and 4 arrive at 10 + 100, 10 + 100 and 20 + 100. The two at 110 go behind the
    // marker already there and keep their own order.
    target.InsertRange(source, 10, KEP_NONE, 100);
    EXPECT_EQ(Times(target), (std::vector<int32_t>{ 110, 110, 110, 120 }));
    EXPECT_EQ(Tags(target), (std::vector<int>{ 9, 2, 3, 4 }));
    target.InsertRange(source, KEP_NONE, 10, 0);
    EXPECT_EQ(Tags(target), (std::vector<int>{ 1, 9, 2, 3, 4 }));

    // A list repeated into itself copies only what it held before.
    target.InsertRange(target, KEP_NONE, KEP_NONE, 1000);
    // The five events double to ten. Copies of a list inserted into itself land behind their
    // originals, so a loop running to the current end would go on copying its own copies.
    EXPECT_EQ(target.GetCount(), 10);
    EXPECT_EQ(target.GetTime(5), 1000);
    EXPECT_EQ(target.GetTime(9), 1120);
}

TEST(KepEventArrayTest, ShiftTimesMovesEveryEvent)
{
    CKepEventArray list;
    FillFourEvents(list);
    list.ShiftTimes(-10);
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ -10, 0, 0, 10 }));
}

TEST(KepEventArrayTest, OrderedListsSortOneTickByOrderKey)
{
    RegisterOrderedKinds();
    CKepEventArray list(true);
    const CKepEventKernel high = Tagged(kHigh, 'H');
    const CKepEventKernel low = Tagged(kLow, 'L');
    const CKepEventKernel middle1 = Tagged(kMiddle, '1');
    const CKepEventKernel middle2 = Tagged(kMiddle, '2');
    const CKepEventKernel middle3 = Tagged(kMiddle, '3');
    const CKepEventKernel unregistered = Tagged(kNoteOn, 'U');
    // The key decides first, and the before flag only orders events with equal keys: H stays last,
    // while middle3 goes ahead of middle1 and middle2. The kind without a registered key sorts
    // ahead of key 1.
    list.Insert(0, &high, true);
    list.Insert(0, &low, false);
    list.Insert(0, &middle1, false);
    list.Insert(0, &middle2, false);
    list.Insert(0, &middle3, true);
    list.Insert(0, &unregistered, false);
    EXPECT_EQ(Tags(list), (std::vector<int>{ 'U', 'L', '3', '1', '2', 'H' }));

    // The same inserts into an unordered list follow the before-or-after rule alone.
    CKepEventArray plain;
    // Only middle3 asks to go before. H asked for it in the ordered list too, but that list was
    // empty then, so the difference has no effect.
    for (const CKepEventKernel* kernel : { &high, &low, &middle1, &middle2, &middle3, &unregistered })
        plain.Insert(0, kernel, kernel == &middle3);
    EXPECT_EQ(Tags(plain), (std::vector<int>{ '3', 'H', 'L', '1', '2', 'U' }));
}

TEST(KepEventArrayTest, ReplacingAnEvent)
{
    AssertCapture capture;
    RegisterOrderedKinds();
    CKepEventArray list(true);
    const CKepEventKernel low = Tagged(kLow, 1);
    list.Insert(0, &low, false);
    CKepEventKernel replacement = Tagged(kLow, 2);
    replacement.SetFlags(0x4000, true);
    // A record of the same kind has the same key, so it can be replaced in place without
    // disturbing the order. Its flags come with it.
    list.SetAt(0, &replacement);
    EXPECT_EQ(TagAt(list, 0), 2);
    EXPECT_TRUE(list.TestFlagsAt(0, 0x4000));
    EXPECT_TRUE(capture.Empty());

    const CKepEventKernel other = Tagged(kHigh, 3);
    // A different key at the same position could break the order within the tick, so an ordered
    // list refuses it. The next two calls fail on an index past the end and on a null record,
    // making three reports.
    list.SetAt(0, &other); // another kind in an ordered list
    list.SetAt(1, &low);
    list.SetAt(0, nullptr);
    EXPECT_EQ(capture.Count(), 3u);
    EXPECT_EQ(TagAt(list, 0), 2);

    CKepEventArray plain;
    plain.Insert(0, &low, false);
    // A plain list has no key order to protect and accepts the other kind.
    plain.SetAt(0, &other);
    EXPECT_EQ(plain.GetTypeAt(0), kHigh);
}

TEST(KepEventArrayTest, BadIndicesAreFaultsThatChangeNothing)
{
    AssertCapture capture;
    CKepEventArray list;
    FillFourEvents(list);
    // Each of the seven calls reports once and answers with its neutral value: null, KEP_NONE or
    // 0. The last of them fails on its null record, not on an index.
    EXPECT_EQ(list.GetEvent(4), nullptr);
    EXPECT_EQ(list.GetTime(-1), KEP_NONE);
    EXPECT_EQ(list.GetTypeAt(4), 0u);
    list.RemoveAt(4);
    list.SetFlagsAt(-1, 1, true);
    EXPECT_EQ(list.MoveEvent(4, 0, false), KEP_NONE);
    EXPECT_EQ(list.Insert(0, nullptr, false), KEP_NONE);
    EXPECT_EQ(capture.Count(), 7u);
    // A bad index gives false even for an empty mask.
    EXPECT_FALSE(list.TestFlagsAt(9, 0));
    EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 10, 10, 20 }));
}

// A subclass sees every removal and insertion through the virtual operations.
class CCountingArray : public CKepEventArray {
public:
    // Counts the call before passing it on, so calls that the base class refuses would be counted
    // too.
    int Insert(int32_t time, const CKepEventKernel* kernel, bool before) override
    {
        ++inserts;
        return CKepEventArray::Insert(time, kernel, before);
    }
    void RemoveAt(int index) override
    {
        ++removals;
        CKepEventArray::RemoveAt(index);
    }
    int inserts = 0;
    int removals = 0;
};

TEST(KepEventArrayTest, BulkEditsGoThroughTheVirtualOperations)
{
    CCountingArray list;
    ASSERT_TRUE(list.FromText("0,100000F8|5,100000F8|5,100300B0,0,0,0|9,100000F8"));
    EXPECT_EQ(list.inserts, 4);
    list.RemoveType(kClock);
    EXPECT_EQ(list.removals, 3);
    // One event is left after the removal, so the self-insert adds a single call, from 4 to 5.
    list.InsertRange(list, KEP_NONE, KEP_NONE, 1);
    EXPECT_EQ(list.inserts, 5);
    // A move is one removal and one insertion through the overridable operations, so a subclass
    // that tracks contents needs no separate handling for it.
    list.MoveEvent(1, 0, false);
    EXPECT_EQ(list.inserts, 6);
    EXPECT_EQ(list.removals, 4);
    list.RemoveRange(KEP_NONE, KEP_NONE);
    EXPECT_EQ(list.removals, 6);
}

// Records live in blocks owned by the list: a record keeps its address while the list grows
// and shrinks around it and when the list itself is moved, and freed places are reused
// without one record's contents showing through another's.
TEST(KepEventArrayTest, RecordsKeepTheirAddressesAndContentsThroughEdits)
{
    CKepEventArray list;
    CKepEventKernel data;
    data.SetType(0x1080FF01);
    data.SetDataString("kept");
    list.Insert(1000, &data, false);
    const CKepEventKernel* kept = list.GetEvent(0);
    // Inserts spread over ticks 0 to 1999, on both sides of the kept record at 1000. Every fourth
    // step removes the first kNoteOn event, so the list grows and frees places at once while the
    // data record is never chosen.
    for (int i = 0; i < 5000; ++i) {
        const CKepEventKernel kernel = Tagged(kNoteOn, uint8_t(i));
        list.Insert(i % 2000, &kernel, i % 3 == 0);
        if (i % 4 == 3)
            list.RemoveAt(list.FindType(kNoteOn, 0, true));
    }
    // Moving hands over the records themselves and leaves the source empty. The position has
    // changed with the edits and must be searched again, but the pointer taken at the start still
    // holds.
    CKepEventArray moved(std::move(list));
    EXPECT_EQ(list.GetCount(), 0);
    const int index = moved.FindType(0x1080FF01, 0, true);
    ASSERT_NE(index, KEP_NONE);
    EXPECT_EQ(moved.GetEvent(index), kept);
    EXPECT_EQ(kept->GetDataString(), "kept");
    EXPECT_EQ(moved.GetTime(index), 1000);
}

// Room taken beforehand changes nothing the list holds: its events, their order and the
// records' addresses stay, and later inserts follow the same-tick rule.
TEST(KepEventArrayTest, ReservingRoomKeepsTheEventsAndTheirRecords)
{
    CKepEventArray list;
    FillFourEvents(list);
    std::vector<const CKepEventKernel*> records;
    for (int i = 0; i < list.GetCount(); ++i)
        records.push_back(list.GetEvent(i));
    // The first value is below the four events present, so reserving must not cut the list down.
    for (int count : { 2, 600, 5000 }) {
        list.Reserve(count);
        EXPECT_EQ(Times(list), (std::vector<int32_t>{ 0, 10, 10, 20 }));
        EXPECT_EQ(Tags(list), (std::vector<int>{ 1, 2, 3, 4 }));
    }
    for (int i = 0; i < 700; ++i) {
        // Tags run from 5 to 204, which fits a byte and never repeats the first four tags. The
        // first 600 events go at 20 and later, the last 100 ahead of tick 10.
        const CKepEventKernel kernel = Tagged(kNoteOn, uint8_t(5 + i % 200));
        list.Insert(i < 600 ? 20 + i : 10, &kernel, i >= 600);
    }
    // The hundred events put before tick 10 come ahead of the two already there.
    EXPECT_EQ(list.GetCount(), 704);
    // One event at 0, a hundred new ones and two old ones at 10 come first: 1 + 100 + 2 = 103.
    EXPECT_EQ(list.FindTime(20), 103);
    const int places[] = { 0, 101, 102, 103 };
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(list.GetEvent(places[i]), records[i]);
    // The first event of the loop went to tick 20 behind the original there, so it follows at 104.
    EXPECT_EQ(TagAt(list, 104), 5);
}

// Long lists take large blocks shared by all lists; every way of emptying or ending a list
// gives them back.
TEST(KepEventArrayTest, ALongListGivesItsLargeBlocksBackHoweverItIsEmptied)
{
    // The count covers all lists in the process, so the test compares against this starting value
    // and not against zero.
    const size_t before = CKepEventBlocks::CountTaken();
    const CKepEventKernel kernel = Tagged(kNoteOn, 1);
    auto fill = [&kernel, before](CKepEventArray& list) {
        for (int i = 0; i < 20000; ++i)
            list.Insert(i, &kernel, false);
        EXPECT_GT(CKepEventBlocks::CountTaken(), before);
    };
    {
        CKepEventArray list;
        fill(list);
        CKepEventArray moved(std::move(list));
        CKepEventArray assigned;
        fill(assigned);
        // The target is already full: its own blocks must be given back while those of the source
        // change owner. Losing either set would show in the count once the scope has ended.
        assigned = std::move(moved);
    }
    EXPECT_EQ(CKepEventBlocks::CountTaken(), before);
    CKepEventArray list;
    fill(list);
    list.RemoveAll();
    EXPECT_EQ(CKepEventBlocks::CountTaken(), before);
    fill(list);
    list.RemoveRange(KEP_NONE, KEP_NONE);
    EXPECT_EQ(CKepEventBlocks::CountTaken(), before);
    fill(list);
    // Reading a short text over a long list must also release the large blocks; the one event left
    // does not need any.
    ASSERT_TRUE(list.FromText("0,100000F8"));
    EXPECT_EQ(CKepEventBlocks::CountTaken(), before);
}

// The list against a plain model of (time, record text) pairs, under a random mix of every
// edit, with records of inline values, values on the heap and data bytes.
TEST(KepEventArrayTest, RandomEditsMatchAPlainModel)
{
    RegisterOrderedKinds();
    const uint32_t kinds[] = { kNoteOn, 0x1080FF01, 0x717F0001, kClock };
    // The fixed seed gives the same sequence of edits on each run, so a failure can be repeated.
    std::mt19937 random(36);
    using Model = std::vector<std::pair<int32_t, std::string>>;
    auto recordText = [](const CKepEventKernel& kernel) {
        std::string text;
        kernel.ToText(text);
        return text;
    };
    auto modelText = [](const Model& model) {
        std::string text;
        for (const auto& [time, record] : model) {
            if (!text.empty())
                text += '|';
            char head[16];
            // The cast prints negative ticks as eight hex digits, the way the list writes them.
            // Eight digits, a comma and the terminator fit in 16 bytes.
            std::snprintf(head, sizeof head, "%X,", unsigned(time));
            text += head + record;
        }
        return text;
    };
    CKepEventArray list;
    Model model;
    for (int step = 0; step < 6000; ++step) {
        const int action = int(random() % 10);
        // Half of the steps insert, three in ten remove, so the list grows over time. An empty
        // model forces an insert, which also keeps the remainders by its size below from dividing
        // by zero.
        if (action < 5 || model.empty()) {
            const uint32_t kind = kinds[random() % 4];
            CKepEventKernel kernel;
            kernel.SetType(kind);
            if (KepEventHasData(kind))
                kernel.SetDataString(std::string(random() % 40, char('a' + step % 26)));
            if (KepEventIntCount(kind) > 0)
                kernel.SetInt(0, int32_t(step));
            // With only 300 ticks for thousands of steps, many events share one, so the same-tick
            // rule is tested constantly.
            const int32_t time = int32_t(random() % 300);
            const bool before = random() % 2 == 0;
            const int index = list.Insert(time, &kernel, before);
            // The lower bound is the place before all events of the tick, the upper bound the
            // place behind them. Both are found before the model changes, since an insert can
            // invalidate iterators.
            auto first = std::lower_bound(model.begin(), model.end(), time,
                                          [](const auto& e, int32_t t) { return e.first < t; });
            auto last = std::upper_bound(model.begin(), model.end(), time,
                                         [](int32_t t, const auto& e) { return t < e.first; });
            const auto at = model.insert(before ? first : last, { time, recordText(kernel) });
            ASSERT_EQ(index, int(at - model.begin()));
        } else if (action < 8) {
            const int index = int(random() % model.size());
            list.RemoveAt(index);
            model.erase(model.begin() + index);
        } else if (action == 8) {
            const int index = int(random() % model.size());
            const int32_t time = int32_t(random() % 300);
            auto entry = model[size_t(index)];
            const int moved = list.MoveEvent(index, time, false);
            model.erase(model.begin() + index);
            // Searched after the erase, because MoveEvent also reports its index for the list
            // without the moved event.
            auto last = std::upper_bound(model.begin(), model.end(), time,
                                         [](int32_t t, const auto& e) { return t < e.first; });
            entry.first = time;
            ASSERT_EQ(moved, int(model.insert(last, entry) - model.begin()));
        } else {
            // A copy and back, the original emptied in between.
            CKepEventArray copy;
            // The model is left alone in this branch: the list must come back unchanged after
            // being emptied and refilled by a move.
            copy.Copy(list, true);
            if (random() % 2 == 0)
                list.RemoveAll();
            else
                list.RemoveRange(KEP_NONE, KEP_NONE);
            EXPECT_TRUE(list.IsEmpty());
            list = std::move(copy);
        }
    }
    // The steps compare only indices, so this final comparison is what checks times and record
    // contents. Reading the model's text then shows that the text form alone can rebuild the same
    // list.
    EXPECT_EQ(ListText(list), modelText(model));
    CKepEventArray read;
    ASSERT_TRUE(read.FromText(modelText(model)));
    EXPECT_EQ(ListText(read), modelText(model));
}

} // namespace
