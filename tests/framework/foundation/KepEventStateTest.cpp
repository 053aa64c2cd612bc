/*
 * Exercises a state that holds at most one record per kind, in the order the kinds first arrived.
 * Setting, reading and appending go by the kind alone: a present kind is replaced where it stands
 * and a new one goes to the end. The text form joins the records' own texts with "|", and reading
 * adds to what the state already holds, while Copy replaces all of it. Equality compares the
 * records with their flags and data but not their order.
 */
#include "framework/foundation/KepEventState.h"

#include "AssertCapture.h"

#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kControllerKind = 0x100300B0; // three small values
constexpr uint32_t kProgram = 0x100200C0;    // two small values
constexpr uint32_t kVoice = 0x20010C00;      // one small value
constexpr uint32_t kTextMeta = 0x1080FF01;   // data only

CKepEventKernel Controller(uint8_t channel, uint8_t number, uint8_t value)
{
    CKepEventKernel kernel;
    kernel.SetType(kControllerKind);
    kernel.SetByte(0, channel);
    kernel.SetByte(1, number);
    kernel.SetByte(2, value);
    return kernel;
}

CKepEventKernel Program(uint8_t channel, uint8_t program)
{
    CKepEventKernel kernel;
    kernel.SetType(kProgram);
    kernel.SetByte(0, channel);
    kernel.SetByte(1, program);
    return kernel;
}

std::string StateText(const CKepEventState& state)
{
    std::string text;
    state.ToText(text);
    return text;
}

TEST(KepEventStateTest, SettingAPresentKindReplacesItInPlace)
{
    CKepEventState state;
    const CKepEventKernel first = Controller(0, 7, 100);
    const CKepEventKernel program = Program(0, 5);
    // Channel and number differ from the first record, yet it is still replaced, since only the
    // kind counts. In the text 10 and 64 appear as A and 40.
    const CKepEventKernel again = Controller(1, 10, 64);
    state.SetEvent(&first);
    state.SetEvent(&program);
    state.SetEvent(&again);
    ASSERT_EQ(state.GetCount(), 2);
    EXPECT_EQ(state.GetAt(0)->GetType(), kControllerKind);
    EXPECT_EQ(state.GetAt(0)->GetByte(1), 10);
    EXPECT_EQ(state.GetAt(1)->GetType(), kProgram);
    EXPECT_EQ(StateText(state), "100300B0,1,A,40|100200C0,0,5");
}

// A zero answer can mean an absent kind or a stored zero; Find or FindIndex tells the two apart.
TEST(KepEventStateTest, LookupsAnswerZeroOrNoneForAnAbsentKind)
{
    CKepEventState state;
    const CKepEventKernel program = Program(3, 0x81);
    state.SetEvent(&program);
    EXPECT_EQ(state.FindIndex(kProgram), 0);
    EXPECT_EQ(state.FindIndex(kControllerKind), KEP_NONE);
    EXPECT_EQ(state.Find(kControllerKind), nullptr);
    EXPECT_EQ(state.GetByte(kProgram, 1), 0x81);
    EXPECT_EQ(state.GetWord(kProgram, 0), 3);
    EXPECT_EQ(state.GetDword(kProgram, 1), 0x81u);
    EXPECT_EQ(state.GetByte(kControllerKind, 1), 0);
    EXPECT_EQ(state.GetWord(kControllerKind, 0), 0);
    EXPECT_EQ(state.GetDword(kControllerKind, 2), 0u);
}

TEST(KepEventStateTest, ReadingKeepsTheLastRecordOfEachKind)
{
    CKepEventState state;
    // The third item has the kind of the first, so it takes over the first place rather than the
    // last.
    EXPECT_TRUE(state.FromText("100300B0,0,7,64|100200C0,0,5|100300B0,2,B,7F"));
    ASSERT_EQ(state.GetCount(), 2);
    EXPECT_EQ(StateText(state), "100300B0,2,B,7F|100200C0,0,5");
}

TEST(KepEventStateTest, ReadingAddsToTheStateAndSkipsEmptyItems)
{
    CKepEventState state;
    const CKepEventKernel program = Program(0, 5);
    state.SetEvent(&program);
    for (const char* text : { "", "|", "|||" }) {
        SCOPED_TRACE(text);
        // Texts made only of separators count as success and leave the state alone.
        EXPECT_TRUE(state.FromText(text));
        EXPECT_EQ(StateText(state), "100200C0,0,5");
    }
    EXPECT_TRUE(state.FromText("||1080FF01,4869||"));
    EXPECT_EQ(StateText(state), "100200C0,0,5|1080FF01,4869");
}

TEST(KepEventStateTest, ReadingReplacesRecordsHeldBeforeInTheirPlace)
{
    CKepEventState state;
    ASSERT_TRUE(state.FromText("100200C0,0,5|100300B0,0,7,64"));
    // Text carries no flags, so the replacement read below must clear this one rather than keep it
    // from the old record.
    state.GetAt(0)->SetFlags(0x4000, true);
    // The text kind is new and goes to the end, then its second item replaces it there with empty
    // data; the program record changes in first place.
    EXPECT_TRUE(state.FromText("1080FF01,4869|100200C0,1,9|1080FF01,"));
    EXPECT_EQ(StateText(state), "100200C0,1,9|100300B0,0,7,64|1080FF01,");
    EXPECT_EQ(state.GetAt(0)->GetFlags(), 0);
}

TEST(KepEventStateTest, AnUnreadableItemStopsTheReadingAndKeepsWhatCameBefore)
{
    CKepEventState state;
    // The second item lacks its third value. Reading stops there, so the valid item after it is
    // not taken, but the first one stays: a failed read is not undone.
    EXPECT_FALSE(state.FromText("100200C0,0,5|100300B0,0,7|20010C00,3"));
    EXPECT_EQ(StateText(state), "100200C0,0,5");
}

TEST(KepEventStateTest, TextRoundTripsByteForByte)
{
    const char* const texts[] = {
        "",
        "100300B0,0,7,64",
        "100300B0,F,5B,0|100200C0,9,0|20010C00,FFFFFFFF|1080FF01,|1080FF51,07A120",
    };
    // Each text already has the form ToText writes, with upper-case digits and no leading zeros or
    // empty items; otherwise it would not come back unchanged.
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CKepEventState state;
        ASSERT_TRUE(state.FromText(text));
        EXPECT_EQ(StateText(state), text);
    }
}

TEST(KepEventStateTest, EqualityIgnoresOrderButNotFlagsOrData)
{
    CKepEventState first;
    CKepEventState second;
    ASSERT_TRUE(first.FromText("100300B0,0,7,64|100200C0,0,5|1080FF01,41"));
    ASSERT_TRUE(second.FromText("1080FF01,41|100200C0,0,5|100300B0,0,7,64"));
    EXPECT_TRUE(first.IsEqual(second));
    EXPECT_TRUE(second.IsEqual(first));

    second.Find(kProgram)->SetFlags(0x0100, true);
    EXPECT_FALSE(first.IsEqual(second));
    second.Find(kProgram)->ClearFlags();
    second.Find(kTextMeta)->SetDataString("AB");
    EXPECT_FALSE(first.IsEqual(second));
    // What remains in the second state also differs from the first in its data, and the comparison
    // must fail from either side, whichever state holds more records.
    second.Remove(kTextMeta);
    EXPECT_FALSE(first.IsEqual(second));
    EXPECT_FALSE(second.IsEqual(first));
}

TEST(KepEventStateTest, CopyReplacesAppendMerges)
{
    CKepEventState source;
    ASSERT_TRUE(source.FromText("100300B0,0,7,64|100200C0,0,5"));
    source.Find(kProgram)->SetFlags(0x4000, true);
    CKepEventState target;
    ASSERT_TRUE(target.FromText("20010C00,3|100200C0,1,1"));

    CKepEventState appended(target);
    // The program kind is present, so it changes from 1,1 to 0,5 in second place, while the
    // controller kind is new and goes to the end. Flags come along with the record.
    appended.Append(source);
    EXPECT_EQ(StateText(appended), "20010C00,3|100200C0,0,5|100300B0,0,7,64");
    EXPECT_TRUE(appended.Find(kProgram)->TestFlags(0x4000));

    target.Copy(source);
    EXPECT_TRUE(target.IsEqual(source));
    // Copy also takes over the source's order, which IsEqual would not notice.
    EXPECT_EQ(StateText(target), "100300B0,0,7,64|100200C0,0,5");

    // The records are the copy's own.
    target.Find(kControllerKind)->SetByte(2, 1);
    EXPECT_EQ(source.GetByte(kControllerKind, 2), 0x64);
    // Copying a state onto itself must not empty it before its records are read.
    target.Copy(target);
    EXPECT_EQ(target.GetCount(), 2);
}

TEST(KepEventStateTest, StatesHeldByValueCopyTheirRecords)
{
    CKepEventState original;
    ASSERT_TRUE(original.FromText("100300B0,0,7,64"));
    std::vector<CKepEventState> states;
    states.push_back(original);
    states.push_back(original); // the first is moved when the vector grows
    // Changing the original after the copies were made shows whether any of them still shares its
    // record.
    original.Find(kControllerKind)->SetByte(2, 0);
    CKepEventState assigned;
    assigned = states[0];
    assigned.Find(kControllerKind)->SetByte(1, 1);
    EXPECT_EQ(StateText(states[0]), "100300B0,0,7,64");
    EXPECT_EQ(StateText(states[1]), "100300B0,0,7,64");
    EXPECT_EQ(StateText(assigned), "100300B0,0,1,64");
}

TEST(KepEventStateTest, SetValuesFillsOneOrTwoSmallValuesPerRow)
{
    AssertCapture capture;
    // Each row is a kind and up to two values; for a kind with one small value the third column is
    // not used.
    static const uint32_t kRows[][3] = {
        { kVoice, 0x15, 0 },
        { kProgram, 9, 0x7F },
        { kControllerKind, 1, 2 }, // three values: refused
        { kVoice, 0x16, 0 },
        { 0x00010001, 0xFFFFFFFF, 0 },
    };
    CKepEventState state;
    ASSERT_TRUE(state.FromText("1080FF01,41"));
    // The refused row raises one fault and the rows after it are still applied. The second voice
    // row replaces 15 with 16 in place, and without the final flag the text record held before
    // stays. Kind 0x00010001 is written as 10001, without leading zeros.
    state.SetValues(5, kRows, false);
    EXPECT_EQ(StateText(state), "1080FF01,41|20010C00,16|100200C0,9,7F|10001,FFFFFFFF");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].rfind("A368@1154", 0), 0u);

    // With the flag set the state is emptied first, so only the single row passed, the program
    // one, remains.
    state.SetValues(1, kRows + 1, true);
    EXPECT_EQ(StateText(state), "100200C0,9,7F");
}

TEST(KepEventStateTest, RemovingRecords)
{
    AssertCapture capture;
    CKepEventState state;
    ASSERT_TRUE(state.FromText("100300B0,0,7,64|100200C0,0,5|20010C00,3"));
    EXPECT_TRUE(state.Remove(kProgram));
    // Removing a kind that is absent just returns false; it is not a fault, as the empty capture
    // below confirms.
    EXPECT_FALSE(state.Remove(kProgram));
    // After the program record is gone the voice record has moved up to index 1.
    state.RemoveAt(1);
    EXPECT_EQ(StateText(state), "100300B0,0,7,64");
    EXPECT_TRUE(capture.Empty());
    // One record is left, so index 1 is now out of range; this call and GetAt(-1) raise one fault
    // each, which makes the two counted.
    state.RemoveAt(1);
    EXPECT_EQ(state.GetAt(-1), nullptr);
    EXPECT_EQ(capture.Count(), 2u);
    state.RemoveAll();
    EXPECT_EQ(state.GetCount(), 0);
}

} // namespace
