/*
 * Checks the table of MIDI event kinds and the predicates that look kinds up in it. A kind is a
 * 32-bit code that must match a row in full; a kind without a row gets false from each predicate.
 * Sample kinds are tried from outside first, then the table is walked row by row to check that its
 * flags agree with the bits of the code and that its totals are as expected.
 */
#include "framework/foundation/KepMidiKinds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Expected answers for one kind. The flags are listed in the order channel, data, meta, stream,
// file, and the rows below rely on it.
struct KindCase {
    uint32_t kind;
    bool channel, data, meta, stream, file;
};

// One representative of every group of rows, plus kinds outside the family.
const KindCase kKindCases[] = {
    {0x10000000, false, false, false, true, false},
    {0x10030090, true, false, false, true, true},
    {0x100200C0, true, false, false, true, true},
    {0x100300E0, true, false, false, true, true},
    {0x108000F0, false, true, false, true, true},
    {0x100200F2, false, false, false, true, false},
    {0x100000FF, false, false, false, true, false},
    {0x1080FF01, false, true, true, false, true},
    {0x1080FF21, false, true, true, false, true},
    {0x1080FF51, false, true, true, true, true},
    {0x1081FF80, false, true, true, false, true},
};

TEST(KepMidiKindsTest, FlagsOfEachRow)
{
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        // A kind with no flag but the stream one is still a member of the family.
        EXPECT_TRUE(KepIsMidiKind(c.kind));
        EXPECT_EQ(KepIsChannelKind(c.kind), c.channel);
        EXPECT_EQ(KepIsDataKind(c.kind), c.data);
        EXPECT_EQ(KepIsMetaKind(c.kind), c.meta);
        EXPECT_EQ(KepIsStreamKind(c.kind), c.stream);
        EXPECT_EQ(KepIsFileKind(c.kind), c.file);
    }
}

TEST(KepMidiKindsTest, KindsOutsideTheTableAnswerFalse)
{
    // The last three share a row's low bytes but not its full code.
    for (uint32_t kind : {0u, 0x10030091u, 0x100000F4u, 0x1080FF08u, 0x20120900u, 0x34940006u, 0x20030090u,
                          0x1081FF51u, 0x10037F80u}) {
        // 0x10030091 has a channel in its low bits, and 0x1081FF51 claims one value where the
        // tempo row has none. A lookup by the status alone would accept the latter.
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        EXPECT_FALSE(KepIsMidiKind(kind));
        EXPECT_FALSE(KepIsChannelKind(kind));
        EXPECT_FALSE(KepIsDataKind(kind));
        EXPECT_FALSE(KepIsMetaKind(kind));
        EXPECT_FALSE(KepIsStreamKind(kind));
        EXPECT_FALSE(KepIsFileKind(kind));
    }
}

TEST(KepMidiKindsTest, EveryRowIsFoundByItsKind)
{
    const KepMidiKindRow* rows = KepMidiKindTable();
    for (int i = 0; i < KEP_MIDI_KIND_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << rows[i].kind);
        // Comparing addresses shows that the lookup returns the row in the table itself. A
        // duplicate kind would also fail here or in the check of unique kinds.
        EXPECT_EQ(KepFindMidiKind(rows[i].kind), &rows[i]);
    }
}

TEST(KepMidiKindsTest, TableIsConsistentWithTheKindCodes)
{
    const KepMidiKindRow* rows = KepMidiKindTable();
    std::set<uint32_t> seen;
    int channelRows = 0, streamRows = 0, fileRows = 0;
    for (int i = 0; i < KEP_MIDI_KIND_COUNT; ++i) {
        const KepMidiKindRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << std::hex << row.kind);
        // The insertion reports false if the kind was seen in an earlier row.
        EXPECT_TRUE(seen.insert(row.kind).second);
        // The top byte marks the family. Bits 16 to 22 give the number of plain values: 3 in
        // 0x10030090, 2 in 0x100200C0.
        EXPECT_EQ(row.kind >> 24, 0x10u);
        // The data flag is bit 23 of the kind; meta kinds carry FF in the status.
        EXPECT_EQ(row.data != 0, (row.kind & 0x00800000) != 0);
        EXPECT_EQ(row.meta != 0, (row.kind & 0xFF00) == 0xFF00);
        EXPECT_EQ(row.orderKey, 0);
        EXPECT_EQ(row.nameIndex, 0);
        // Adding the flags up counts rows only because a set flag is stored as 1.
        channelRows += row.channel;
        streamRows += row.stream;
        fileRows += row.file;
    }
    // The seven channel rows are the statuses 0x80 to 0xE0. A row added to the table changes these
    // totals, so they must be updated together.
    EXPECT_EQ(channelRows, 7);
    EXPECT_EQ(streamRows, 21);
    EXPECT_EQ(fileRows, 25);
}

TEST(KepMidiKindsTest, MidiStatusLooksAtTheLowSixteenBits)
{
    // Here the argument is just the status, without the family byte and value count that a full
    // kind needs.
    EXPECT_TRUE(KepIsMidiStatus(0x90));
    EXPECT_TRUE(KepIsMidiStatus(0xFF51));
    EXPECT_TRUE(KepIsMidiStatus(0xFF80));
    EXPECT_FALSE(KepIsMidiStatus(0x91));  // channel bits are not part of the kind
    EXPECT_FALSE(KepIsMidiStatus(0xF4));
    EXPECT_FALSE(KepIsMidiStatus(0xFF08));
}

} // namespace
