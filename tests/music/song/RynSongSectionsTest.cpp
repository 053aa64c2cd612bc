/*
 * Checks the list of section descriptors and the small registry through which a section reaches
 * its type sets and style manager. Descriptors go in through ParseLine, AddNew or SetAt and come
 * out through FormatLine, GetAt and Find, while IsValid judges the list as a whole. A refused line
 * leaves its reason in a load problem record shared by the whole program, so the test resets that
 * record around its reads.
 */
#include "music/basics/RynLoadProblem.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSections.h"
#include "platform/core/MulDiv.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(SongSections, DescriptorLinesRoundTrip)
{
    CRynSongSections sections;
    ASSERT_TRUE(sections.ParseLine(0, "1,4D61696E,0,0"));
    // The name travels as hex bytes, so E9 is one character beyond ASCII. The fifth field is
    // accepted but not kept: FormatLine writes four fields below.
    ASSERT_TRUE(sections.ParseLine(1, "1A,E9,2,1,7"));
    EXPECT_EQ(sections.GetAt(0)->name, "Main");
    EXPECT_EQ(sections.GetAt(1)->id, 0x1A);
    EXPECT_EQ(sections.GetAt(1)->name, "\xE9");
    EXPECT_EQ(sections.GetAt(1)->pickupBars, 2);
    EXPECT_EQ(sections.GetAt(1)->linkedId, 1);
    std::string line;
    sections.FormatLine(0, line);
    EXPECT_EQ(line, "1,4D61696E,0,0");
    sections.FormatLine(1, line);
    EXPECT_EQ(line, "1A,E9,2,1");
    // Only the low 16 bits of the id count in the search, so 0x1001A finds section 0x1A.
    EXPECT_EQ(sections.Find(0x1001A), 1);
    EXPECT_EQ(sections.Find(5), KEP_NONE);
}

TEST(SongSections, BadLinesRecordProblem301WithTheLineIndex)
{
    // In order: an odd number of hex digits, pickup 3, an empty name, a missing field, an id
    // beyond 16 bits, a digit that is not hex, and id 2, which the section added below already
    // has.
    for (const char* text : {"1,4D61696,0,0", "1,4D61696E,3,0", "1,,0,0", "1,4D61696E,0", "10000,41,0,0",
                             "1,4G,0,0", "2,41,0,0"}) {
        CRynSongSections sections;
        sections.AddNew(2, "B", 0, 0);
        // Resets the shared record, so the 301 checked below has to come from this line and not
        // from the one before.
        RynRecordLoadProblem(-1, 0, 0, 0);
        EXPECT_FALSE(sections.ParseLine(1, text)) << text;
        EXPECT_EQ(sections.GetCount(), 1) << text;
        const RynLoadProblem problem = RynGetLoadProblem();
        EXPECT_EQ(problem.code, 301) << text;
        EXPECT_EQ(problem.value3, 1u) << text;
    }
    RynRecordLoadProblem(-1, 0, 0, 0);
}

TEST(SongSections, ValidityChecksIdsNamesPickupsAndLinks)
{
    CRynSongSections sections;
    sections.AddNew(1, "A", 0, 0);
    sections.AddNew(2, "B", 2, 1);
    EXPECT_TRUE(sections.IsValid());
    std::vector<uint32_t> ids;
    sections.CollectIds(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t> {1, 2}));

    CRynSongSections badLink;
    badLink.Copy(sections);
    // Section 2 now links to 9, an id that no section in the list has.
    badLink.SetAt(1, {2, "B", 0, 9});
    EXPECT_FALSE(badLink.IsValid());
    CRynSongSections emptyName;
    emptyName.Copy(sections);
    emptyName.SetAt(0, {1, "", 0, 0});
    EXPECT_FALSE(emptyName.IsValid());

    AssertCapture faults;
    // Both calls would give two sections the same id. Each raises a fault and leaves the list as
    // it was.
    sections.SetAt(0, {2, "A", 0, 0});
    sections.AddNew(1, "again", 0, 0);
    EXPECT_EQ(faults.Count(), 2u);
    EXPECT_EQ(sections.GetAt(0)->id, 1);
}

TEST(SectionRefex, SetsAreFoundByTheLowByteOfTheKind)
{
    CRynSectionRefex refex;
    // The address is made up. The test only compares the pointer and never follows it.
    auto* chords = reinterpret_cast<CRynFormulaSettings*>(0x10);
    EXPECT_EQ(refex.GetFormulaSet(1), nullptr);
    // The low byte of 0x0101 is 1, so the set is found under 1 as well.
    refex.SetFormulaSet(0x0101, chords);
    EXPECT_EQ(refex.GetFormulaSet(1), chords);
    refex.SetFormulaSet(1, nullptr);
    EXPECT_EQ(refex.GetFormulaSet(1), nullptr);
    refex.SetFormulaSet(3, chords);
    refex.SetStyleManager(reinterpret_cast<CRynStyleManager*>(0x20));
    refex.Clear();
    EXPECT_EQ(refex.GetStyleManager(), nullptr);
    EXPECT_EQ(refex.GetFormulaSet(3), nullptr);
}

} // namespace
