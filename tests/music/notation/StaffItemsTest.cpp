/*
 * Exercises the staff event wrapper and the helpers for note values and dynamics. Each event is
 * built by one of the Make methods and read back through getters that accept any kind and answer a
 * default where the kind lacks the value. The later tests run tables of value codes and
 * percentages through the free functions.
 */
#include <gtest/gtest.h>

#include "music/notation/RynStaffEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"

#include <memory>

namespace {

TEST(StaffItems, ReadersAnswerDefaultsForKindsWithoutTheValue)
{
    CRynStaffEvent rest;
    rest.MakeRest(144, 0, 0x10001);
    // A rest answers 128, one above the highest MIDI pitch, so it cannot be mistaken for a note.
    EXPECT_EQ(rest.GetPitch(), 128);
    EXPECT_EQ(rest.GetTempo(), KEP_NONE);
    CRynStaffEvent note;
    note.MakeNote(67, 0, 4, 5, -1, 0x80, -4, 288, 0, 288, 0x20001);
    EXPECT_EQ(note.GetTempo(), KEP_NONE);
    EXPECT_EQ(note.GetText(), "");
    EXPECT_EQ(note.GetPitch(), 67);
    EXPECT_EQ(note.GetHeadOffsetDown(), 4);
    EXPECT_EQ(note.GetOctaveShift(), -1);
    // 0x80 comes back as 128 and not as -128, while the -1 of the flat below keeps its sign.
    EXPECT_EQ(note.GetAccidental(), 0x80);
    EXPECT_EQ(note.GetAccidentalOffset(), -4);
    EXPECT_EQ(note.GetTie(false), 288);
    CRynStaffEvent flat;
    flat.MakeNote(63, 0, 0, 6, 0, -1, -4, 144, 0, 0, 0);
    EXPECT_EQ(flat.GetAccidental(), -1);
    CRynStaffEvent text;
    text.MakeText(144, "Cm7");
    EXPECT_EQ(text.GetText(), "Cm7");
    EXPECT_EQ(text.GetDuration(), 144);
}

TEST(StaffItems, NoteValueLandsInTheKindsOwnSlot)
{
    CRynStaffEvent rest;
    rest.MakeRest(144, 0, 0);
    rest.SetNoteValue(0x10001);
    // The value sits in slot 2 of a rest but in slot 10 of a note, so the setter has to go by the
    // kind.
    EXPECT_EQ(rest.GetOwnedKernel()->GetLong(2), 0x10001);
    CRynStaffEvent note;
    note.MakeNote(60, 0, 0, 10, 0, 0, 0, 144, 0, 0, 0);
    note.SetNoteValue(0x10002);
    EXPECT_EQ(note.GetOwnedKernel()->GetLong(10), 0x10002);
    CRynStaffEvent text;
    text.MakeText(144, "la");
    // A text has no place for a note value: the call changes nothing, and the text must come
    // through intact.
    text.SetNoteValue(0x10001);
    EXPECT_EQ(text.GetNoteValue(), 0);
    EXPECT_EQ(text.GetText(), "la");
}

TEST(StaffItems, ValidOnlyForTheFourKinds)
{
    CRynStaffEvent empty;
    EXPECT_FALSE(empty.IsValid());
    CKepEventKernel music;
    music.SetType(RYN_MUSIC_NOTE);
    CRynStaffEvent borrowed;
    borrowed.AttachKernel(&music);
    EXPECT_FALSE(borrowed.IsValid());
    // Lets go of the kernel on the stack, which the wrapper only borrowed.
    borrowed.AttachKernel(nullptr);
    CRynStaffEvent mark;
    mark.MakeControlMark(KEP_NONE, 120, "Verse");
    EXPECT_TRUE(mark.IsValid());
    EXPECT_EQ(mark.GetTempo(), 120);
    // Volume and tempo are independent: the mark was made with KEP_NONE for the volume and still
    // carries a tempo.
    EXPECT_EQ(mark.GetVolume(), KEP_NONE);
    EXPECT_EQ(mark.GetText(), "Verse");
    // CreateObject hands over a bare pointer, which the caller has to delete.
    std::unique_ptr<CKepEventShell> made(CRynStaffEvent::CreateObject());
    EXPECT_FALSE(made->IsValid());
    EXPECT_EQ(made->GetName(), "");
}

TEST(StaffItems, DynamicsMarks)
{
    // Pairs such as 90 and 89 or 40 and 39 sit on both sides of a limit, and the upper number
    // belongs to the louder mark. Negative percentages have no mark.
    const struct {
        int32_t percent;
        const char* mark;
    } cases[] = {{150, "fff"}, {90, "fff"}, {89, "ff"}, {80, "ff"}, {79, "f"}, {65, "mf"}, {55, "mp"},
                 {40, "p"},    {39, "pp"},  {29, "ppp"}, {0, "ppp"}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(GetDynamicsMark(c.percent), c.mark) << c.percent;
}

TEST(StaffItems, ValueCodePredicates)
{
    // In these rows a denominator divisible by 3 means a triplet, as in 0x1000C with 12. The stem
    // is missing from 4 quarters upwards, and flags start below a quarter: 0x30008, a dotted
    // sixteenth, has 2. 0x50001, five quarters, is neither dotted nor a triplet.
    const struct {
        int32_t value;
        bool dotted, triplet, stem;
        int flags;
    } cases[] = {
        {0x60001, true, false, false, 0}, {0x40001, false, false, false, 0}, {0x30001, true, false, true, 0},
        {0x40003, false, true, true, 0},  {0x10001, false, false, true, 0},  {0x30004, true, false, true, 1},
        {0x10002, false, false, true, 1}, {0x10003, false, true, true, 1},   {0x30008, true, false, true, 2},
        {0x10006, false, true, true, 2},  {0x1000C, false, true, true, 3},   {0x10010, false, false, true, 4},
        {0x10018, false, true, true, 4},  {0x50001, false, false, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDottedValue(c.value), c.dotted) << std::hex << c.value;
        EXPECT_EQ(IsTripletValue(c.value), c.triplet) << std::hex << c.value;
        EXPECT_EQ(ValueHasStem(c.value), c.stem) << std::hex << c.value;
        EXPECT_EQ(ValueFlagCount(c.value), c.flags) << std::hex << c.value;
    }
}

} // namespace
