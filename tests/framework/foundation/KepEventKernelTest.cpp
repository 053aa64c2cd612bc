/*
 * Pins down the event record: a kind code whose bits fix how many int values, how many small
 * values and whether data bytes the record holds, plus a separate flag word. SetType lays the
 * record out and zeroes it, so it must come before the typed setters, and indexes count the int
 * values first and the small values after them. Access that does not fit the layout is expected to
 * raise one captured fault and leave the record unchanged. The later tests take records through
 * copies, moves, scaling and the comma-separated hex text form, including what a rejected text
 * leaves behind.
 */
#include "framework/foundation/KepEventKernel.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The second byte describes the layout: 0x03 here means no data, no int values and three small
// values.
constexpr uint32_t kNoteOnKind = 0x10030090;
constexpr uint32_t kClockKind = 0x100000F8;
// Bit 0x00800000 marks a kind with data bytes, so 0x80 in the second byte means data and no values
// at all.
constexpr uint32_t kTextMetaKind = 0x1080FF01;
constexpr uint32_t kTempoMeta = 0x1080FF51;
constexpr uint32_t kMusicNoteKind = 0x20120900;
constexpr uint32_t kSegmentEvent = 0x34940006;

// Builds a record from a flat list, with the int values first and the small values after them, as
// the kind's layout orders them. The list is not checked against the kind: values left out stay
// zero, and surplus ones go to SetDword past the end, which is a fault.
CKepEventKernel MakeKernel(uint32_t type, std::initializer_list<uint32_t> values, std::string_view data = {})
{
    CKepEventKernel kernel;
    kernel.SetType(type);
    int i = 0;
    for (uint32_t value : values) {
        if (i < KepEventIntCount(type))
            kernel.SetInt(i++, int32_t(value));
        else
            kernel.SetDword(i++, value);
    }
    // SetDataString is a fault on a kind without data, so it is called only when there are bytes
    // to store.
    if (!data.empty())
        kernel.SetDataString(data);
    return kernel;
}

// The second byte splits into one data bit, three bits for the int count and four bits for the
// small-value count. For 0x34940006 that byte is 0x94, binary 1 001 0100: data, one int value,
// four small values. The top byte is the family (0x34), its high half the group (0x30), and the
// low 16 bits are the status (0x0006). The all-ones code shows the upper limits, 7 int values and
// 15 small ones.
TEST(KepEventKindCodeTest, FieldsAreDecodedFromTheCode)
{
    struct Case {
        uint32_t type;
        bool hasData;
        int ints, params;
        uint32_t family, group, status;
    };
    const Case cases[] = {
        { kNoteOnKind, false, 0, 3, 0x10, 0x10, 0x0090 },
        { kTempoMeta, true, 0, 0, 0x10, 0x10, 0xFF51 },
        { kMusicNoteKind, false, 1, 2, 0x20, 0x20, 0x0900 },
        { kSegmentEvent, true, 1, 4, 0x34, 0x30, 0x0006 },
        { 0xFFFFFFFF, true, 7, 15, 0xFF, 0xF0, 0xFFFF },
        { 0, false, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(KepEventHasData(c.type), c.hasData);
        EXPECT_EQ(KepEventIntCount(c.type), c.ints);
        EXPECT_EQ(KepEventParamCount(c.type), c.params);
        EXPECT_EQ(KepEventValueCount(c.type), c.ints + c.params);
        EXPECT_EQ(KepEventFamily(c.type), c.family);
        EXPECT_EQ(KepEventFamilyGroup(c.type), c.group);
        EXPECT_EQ(KepEventStatus(c.type), c.status);
    }
}

// Both kinds carry data, so the zero size afterwards shows that SetType drops the old bytes even
// when the new kind could hold them. Index 4 is the last value of the new kind: one int value plus
// four small values.
TEST(KepEventKernelTest, SetTypeSizesTheValuesAndClearsEverythingElse)
{
    CKepEventKernel kernel = MakeKernel(kTextMetaKind, {}, "Hi");
    kernel.SetFlags(0x4000, true);
    kernel.SetType(kSegmentEvent);
    EXPECT_EQ(kernel.GetType(), kSegmentEvent);
    EXPECT_EQ(kernel.GetDataSize(), 0);
    EXPECT_EQ(kernel.GetFlags(), 0);
    EXPECT_EQ(kernel.GetInt(0), 0);
    EXPECT_EQ(kernel.GetDword(4), 0u);
    EXPECT_FALSE(kernel.IsNull());
    kernel.Reset();
    EXPECT_TRUE(kernel.IsNull());
}

// Small values are stored 32 bits wide. Unsigned setters extend with zeros (0xFFFF reads back as
// 65535), SetShort extends the sign (-1 stays -1), and the narrow getters return the low bits, so
// 0x12348765 gives the word 0x8765 and the byte 0x65.
TEST(KepEventKernelTest, SmallValuesKeepTheirWidthOnTheWayInAndOut)
{
    CKepEventKernel kernel;
    kernel.SetType(kSegmentEvent); // int value at 0, small values at 1-4
    kernel.SetWord(1, 0xFFFF);
    EXPECT_EQ(kernel.GetLong(1), 65535);
    kernel.SetShort(1, int16_t(-1));
    EXPECT_EQ(kernel.GetLong(1), -1);
    EXPECT_EQ(kernel.GetWord(1), 0xFFFF);
    kernel.SetDword(2, 0x12348765);
    EXPECT_EQ(kernel.GetWord(2), 0x8765);
    EXPECT_EQ(kernel.GetShort(2), int16_t(0x8765));
    EXPECT_EQ(kernel.GetByte(2), 0x65);
    kernel.SetLong(3, -2);
    EXPECT_EQ(kernel.GetDword(3), 0xFFFFFFFEu);
    kernel.SetByte(4, 0xAB);
    EXPECT_EQ(kernel.GetLong(4), 0xAB);
    kernel.SetInt(0, -480);
    EXPECT_EQ(kernel.GetInt(0), -480);
}

TEST(KepEventKernelTest, AccessOutsideTheKindsLayoutIsAnInternalFault)
{
    // The capture must be in place before the first bad access, since it collects the faults the
    // cases count.
    AssertCapture capture;
    CKepEventKernel kernel;
    kernel.SetType(kMusicNoteKind); // int value at 0, small values at 1-2, no data
    struct Case {
        const char* what;
        std::function<void()> access;
        const char* fault;
    };
    // With one int value and two small ones, index 0 belongs to the int accessors, 1 and 2 to the
    // small-value accessors, and 3 is past the end. Each case crosses one of these borders, and
    // the getters must still return zero or null after the fault.
    const Case cases[] = {
        { "GetInt on a small value", [&] { EXPECT_EQ(kernel.GetInt(1), 0); }, "A359@1002" },
        { "SetInt below 0", [&] { kernel.SetInt(-1, 5); }, "A495@1002" },
        { "GetLong on the int value", [&] { EXPECT_EQ(kernel.GetLong(0), 0); }, "A370@1002" },
        { "GetDword past the end", [&] { EXPECT_EQ(kernel.GetDword(3), 0u); }, "A381@1002" },
        { "GetWord past the end", [&] { EXPECT_EQ(kernel.GetWord(3), 0); }, "A392@1002" },
        { "GetShort on the int value", [&] { EXPECT_EQ(kernel.GetShort(0), 0); }, "A403@1002" },
        { "GetByte past the end", [&] { EXPECT_EQ(kernel.GetByte(3), 0); }, "A414@1002" },
        { "SetLong on the int value", [&] { kernel.SetLong(0, 1); }, "A506@1002" },
        { "SetDword past the end", [&] { kernel.SetDword(3, 1); }, "A517@1002" },
        { "SetWord past the end", [&] { kernel.SetWord(3, 1); }, "A528@1002" },
        { "SetShort past the end", [&] { kernel.SetShort(3, 1); }, "A539@1002" },
        { "SetByte on the int value", [&] { kernel.SetByte(0, 1); }, "A550@1002" },
        { "GetDataByte without data", [&] { EXPECT_EQ(kernel.GetDataByte(0), 0); }, "A561@1002" },
        { "GetData without data", [&] { EXPECT_EQ(kernel.GetData(), nullptr); }, "A572@1002" },
        { "SetDataString without data", [&] { kernel.SetDataString("x"); }, "A594@1002" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults add up in the capture, so it is emptied for each case; otherwise the count of one
        // would hold for the first case alone.
        capture.Clear();
        c.access();
        ASSERT_EQ(capture.Count(), 1u);
        // The check number and this file's id; the function number is the innermost scope.
        EXPECT_EQ(capture.Faults()[0].rfind(c.fault, 0), 0u) << capture.Faults()[0];
    }
    // The refused writes above must not have reached a neighbouring value: SetByte(0, 1), for
    // instance, leaves the int value at 0.
    EXPECT_EQ(kernel.GetInt(0), 0);
    EXPECT_EQ(kernel.GetDword(1), 0u);
    EXPECT_EQ(kernel.GetDataSize(), 0);
}

// The kind has data here, so the check that fires is the one on the index (A562), not the one on
// the kind (A561). Two bytes allow indexes 0 and 1; index 2 returns 0 along with the fault.
TEST(KepEventKernelTest, DataBytesReadPastTheEndAreAFault)
{
    AssertCapture capture;
    CKepEventKernel kernel = MakeKernel(kTextMetaKind, {}, "AB");
    EXPECT_EQ(kernel.GetDataByte(1), 'B');
    EXPECT_EQ(kernel.GetDataByte(2), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].rfind("A562@1002", 0), 0u);
}

TEST(KepEventKernelTest, DataBytesAreReplacedNeverAppended)
{
    CKepEventKernel kernel = MakeKernel(kTextMetaKind, {}, "Hello");
    const uint8_t bytes[] = { 1, 2, 3 };
    kernel.SetData(3, bytes);
    EXPECT_EQ(kernel.GetDataArray(), (std::vector<uint8_t>{ 1, 2, 3 }));
    // A zero count empties the data even with a valid source pointer, and GetData then returns
    // null rather than a pointer to nothing.
    kernel.SetData(0, bytes);
    EXPECT_EQ(kernel.GetDataSize(), 0);
    EXPECT_EQ(kernel.GetData(), nullptr);
    // A null source with a nonzero count stores nothing instead of reading three bytes from it.
    kernel.SetData(3, nullptr);
    EXPECT_EQ(kernel.GetDataSize(), 0);
    kernel.FillData(0x7F, 4);
    EXPECT_EQ(kernel.GetDataArray(), (std::vector<uint8_t>(4, 0x7F)));
    // The explicit length keeps the zero byte inside the string; built from the bare literal, the
    // view would end after "a".
    kernel.SetDataString(std::string_view("a\0b", 3));
    EXPECT_EQ(kernel.GetDataString(), std::string("a\0b", 3));
    kernel.SetDataArray({ 9 });
    EXPECT_EQ(kernel.GetDataByte(0), 9);
}

TEST(KepEventKernelTest, FlagsSetClearTestAndCopy)
{
    CKepEventKernel kernel;
    kernel.SetFlags(0x4100, true);
    EXPECT_TRUE(kernel.TestFlags(0x4000));
    EXPECT_TRUE(kernel.TestFlags(0x4100));
    // TestFlags needs the whole mask: 0x4000 is set but 0x0200 is not, so 0x4200 fails.
    EXPECT_FALSE(kernel.TestFlags(0x4200));
    kernel.SetFlags(0x0100, false);
    EXPECT_EQ(kernel.GetFlags(), 0x4000);
    CKepEventKernel other;
    other.CopyFlags(kernel);
    EXPECT_EQ(other.GetFlags(), 0x4000);
    other.ClearFlags();
    EXPECT_EQ(other.GetFlags(), 0);
}

TEST(KepEventKernelTest, CopyAndIsEqualCoverKindValuesDataAndFlags)
{
    CKepEventKernel source = MakeKernel(kTextMetaKind, {}, "AB");
    source.SetFlags(0x0800, true);
    // The target starts with another layout, three small values and no data, so Copy has to
    // replace the kind as well as the contents.
    CKepEventKernel copy = MakeKernel(kNoteOnKind, { 1, 2, 3 });
    copy.Copy(source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_EQ(copy.GetDataString(), "AB");
    EXPECT_EQ(copy.GetFlags(), 0x0800);

    CKepEventKernel shorter = MakeKernel(kTextMetaKind, {}, "A");
    // Giving both records the same flags leaves the data length as the only difference IsEqual can
    // find.
    shorter.SetFlags(0x0800, true);
    EXPECT_FALSE(shorter.IsEqual(source));
    copy.SetFlags(0x0800, false);
    EXPECT_FALSE(copy.IsEqual(source));
    EXPECT_FALSE(MakeKernel(kNoteOnKind, { 0, 60, 100 }).IsEqual(MakeKernel(kNoteOnKind, { 0, 60, 101 })));
    EXPECT_TRUE(MakeKernel(kNoteOnKind, { 0, 60, 100 }).IsEqual(MakeKernel(kNoteOnKind, { 0, 60, 100 })));
}

// Short records keep their values inside the record and long ones on the heap; copies,
// moves and re-typing across that boundary must keep every value and share none.
TEST(KepEventKernelTest, CopiesAndMovesAcrossRecordSizesKeepEveryValue)
{
    // These kinds hold 0, 3, 8, 9 and 22 values, so the pairs below cover growing, shrinking and
    // keeping the size. For example, 0x2027 means two int values and seven small ones.
    const uint32_t kinds[] = { kClockKind, kNoteOnKind, 0x20170000u, 0x20270000u, 0x207F0000u };
    auto filled = [](uint32_t type, uint32_t seed) {
        CKepEventKernel kernel;
        kernel.SetType(type);
        for (int i = 0; i < KepEventValueCount(type); ++i) {
            if (i < KepEventIntCount(type))
                kernel.SetInt(i, int32_t(seed + uint32_t(i)));
            else
                kernel.SetDword(i, seed + uint32_t(i));
        }
        return kernel;
    };
    // The ASSERT leaves only this lambda when the kind is wrong, which keeps it from reading
    // values by the wrong layout; the loops that call it go on.
    auto expectValues = [](const CKepEventKernel& kernel, uint32_t type, uint32_t seed) {
        ASSERT_EQ(kernel.GetType(), type);
        for (int i = 0; i < KepEventValueCount(type); ++i) {
            const uint32_t value = i < KepEventIntCount(type) ? uint32_t(kernel.GetInt(i)) : kernel.GetDword(i);
            EXPECT_EQ(value, seed + uint32_t(i)) << std::hex << type << " value " << i;
        }
    };
    AssertCapture capture;
    for (uint32_t from : kinds) {
        for (uint32_t to : kinds) {
            CKepEventKernel source = filled(from, 100);
            // The target is filled from another seed so that a value left over from it cannot pass
            // for a copied one: at most 22 values give 100 to 121 against 500 to 521, and 700 to
            // 721 further down.
            CKepEventKernel copy = filled(to, 500);
            copy = source;
            source.SetType(from);  // the copy shares nothing with its source
            expectValues(copy, from, 100);

            CKepEventKernel target = filled(to, 700);
            // The values now travel by move assignment and then by move construction, and are
            // checked after each step. The moved-from records are not read again.
            target = std::move(copy);
            expectValues(target, from, 100);
            CKepEventKernel moved(std::move(target));
            expectValues(moved, from, 100);
            EXPECT_TRUE(moved.IsEqual(filled(from, 100)));

            moved.SetType(to);
            // The loop starts after the int values because GetDword on one of them is a fault,
            // which would spoil the count of zero checked at the end.
            for (int i = KepEventIntCount(to); i < KepEventValueCount(to); ++i)
                EXPECT_EQ(moved.GetDword(i), 0u);
        }
    }
    EXPECT_EQ(capture.Count(), 0u);
}

// Each int value becomes value * numerator / denominator and is then held between low and high. 51
// * 3 / 2 is 76.5 and rounds to 77, -51 gives -77, and 90 * 3 / 2 is 135, cut to the limit of 100.
// Note that the denominator comes before the numerator in the arguments.
TEST(KepEventKernelTest, ScaleIntsRoundsHalvesAwayAndClamps)
{
    CKepEventKernel kernel;
    kernel.SetType(0x00220000); // two int values, two small values
    struct Case {
        int32_t value, denominator, numerator, low, high, expected;
    };
    const Case cases[] = {
        { 51, 2, 3, 0, 100, 77 },
        { 90, 2, 3, 0, 100, 100 },
        { -51, 2, 3, INT32_MIN, INT32_MAX, -77 },
        { -5, 1, 1, 0, 100, 0 },
        { 480, 480, 96, INT32_MIN, INT32_MAX, 96 },
        { 7, 0, 3, INT32_MIN, INT32_MAX, -1 }, // MulDiv's answer to a zero divisor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        kernel.SetInt(0, c.value);
        kernel.SetInt(1, c.value);
        // The same number goes into a small value, which must come through unscaled.
        kernel.SetLong(2, c.value);
        kernel.ScaleInts(c.denominator, c.numerator, c.low, c.high);
        EXPECT_EQ(kernel.GetInt(0), c.expected);
        EXPECT_EQ(kernel.GetInt(1), c.expected);
        EXPECT_EQ(kernel.GetLong(2), c.value);
    }
}

// The text is the kind, then each value in upper-case hex without leading zeros, then the data as
// two digits per byte with no separators. A kind with data keeps the comma before the data even
// when there are no bytes ("1080FF01,"), while a kind without values or data has no comma. A
// negative int value is written as its 32-bit pattern, so -1 becomes FFFFFFFF.
TEST(KepEventKernelTest, TextFormRoundTripsByteForByte)
{
    struct Case {
        CKepEventKernel kernel;
        const char* text;
    };
    const Case cases[] = {
        { MakeKernel(kNoteOnKind, { 0, 60, 100 }), "10030090,0,3C,64" },
        { MakeKernel(kTextMetaKind, {}, "Hi"), "1080FF01,4869" },
        { MakeKernel(kClockKind, {}), "100000F8" },
        { MakeKernel(kTextMetaKind, {}), "1080FF01," },
        { MakeKernel(kTempoMeta, {}, std::string_view("\x07\xA1\x20", 3)), "1080FF51,07A120" },
        { MakeKernel(kMusicNoteKind, { 0xFFFFFFFF, 0, 0x7F }), "20120900,FFFFFFFF,0,7F" },
        { MakeKernel(kSegmentEvent, { 0x1E0, 1, 2, 3, 0xABCDEF01 }, "\x01\xFF"), "34940006,1E0,1,2,3,ABCDEF01,01FF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Old contents show that ToText replaces the string and does not append to it.
        std::string text = "stale";
        c.kernel.ToText(text);
        EXPECT_EQ(text, c.text);
        CKepEventKernel read;
        ASSERT_TRUE(read.FromText(c.text));
        EXPECT_TRUE(read.IsEqual(c.kernel));
        read.ToText(text);
        EXPECT_EQ(text, c.text);
    }
}

// With all 16 flag bits set the text is the same as without them, so flags do not survive a trip
// through text.
TEST(KepEventKernelTest, FlagsAreNeverWritten)
{
    CKepEventKernel kernel = MakeKernel(kNoteOnKind, { 0, 60, 100 });
    kernel.SetFlags(0xFFFF, true);
    std::string text;
    kernel.ToText(text);
    EXPECT_EQ(text, "10030090,0,3C,64");
}

TEST(KepEventKernelTest, ReadingAcceptsWhatTheFormattedScanAccepts)
{
    CKepEventKernel kernel;
    // Leading blanks and lower-case digits are accepted, and a value ends at its first non-hex
    // character: "3cxyz" reads as 3C and the rest up to the comma is skipped. Writing it back
    // gives the plain form.
    ASSERT_TRUE(kernel.FromText(" 10030090,  0,3cxyz,64"));
    std::string text;
    kernel.ToText(text);
    EXPECT_EQ(text, "10030090,0,3C,64");
}

// The number of fields must match the kind exactly, and a value field needs at least one hex digit
// at its start. Data is stricter, taking whole pairs of hex digits only, so "486" fails. The last
// two texts mirror each other: a kind with data must have its comma, and a kind without values or
// data must not.
TEST(KepEventKernelTest, MalformedTextsAreRefused)
{
    const char* const texts[] = {
        "",
        "xyz",
        ",0,3C,64",
        "10030090,0,3C",
        "10030090,0,3C,64,1",
        "10030090,0,,64",
        "10030090,0,G,64",
        "1080FF01,486",
        "1080FF01,G4",
        "1080FF01",
        "100000F8,",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CKepEventKernel kernel;
        EXPECT_FALSE(kernel.FromText(text));
    }
}

TEST(KepEventKernelTest, ReadingClearsTheFlagsEvenWhenTheTextIsRejected)
{
    CKepEventKernel kernel = MakeKernel(kNoteOnKind, { 0, 60, 100 });
    for (const char* text : { "zz", "10030090,0,3C" }) {
        SCOPED_TRACE(text);
        // The flag is set anew for each text, because the call before has already cleared it.
        kernel.SetFlags(0x4000, true);
        EXPECT_FALSE(kernel.FromText(text));
        EXPECT_EQ(kernel.GetFlags(), 0);
        // Rejected before the kind was taken: the values are untouched.
        EXPECT_EQ(kernel.GetByte(1), 60);
    }
    // Rejected after the kind was taken: the kernel holds that kind, zeroed past the failure.
    EXPECT_FALSE(kernel.FromText("100300B0,1,G,3"));
    // Three fields match the kind's three values, so the kind is taken and the first value stored;
    // G then stops the reading, and the 3 after it never reaches index 2.
    EXPECT_EQ(kernel.GetType(), 0x100300B0u);
    EXPECT_EQ(kernel.GetByte(0), 1);
    EXPECT_EQ(kernel.GetByte(2), 0);
}

} // namespace
