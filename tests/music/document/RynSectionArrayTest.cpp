/*
 * Checks the array that holds one section for each section descriptor of the song settings.
 * Rebuild makes the sections, TakeFrom moves them from another array, CopyFrom duplicates them,
 * and GetSongStatistics sums up their notes. The fixture supplies the settings with two
 * descriptors, ids 1 and 2, and the object whose address the arrays are given. That object is a
 * fixture member, so it outlives the arrays local to a test.
 */
#include "music/document/RynSectionArray.h"

#include "app/product/SongSettings.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSections.h"
#include "music/tracks/RynSegmentArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t kArrayMelody = 0x0400;
constexpr uint16_t kArrayVelocityStats = 2;

// Song settings with a plain section and one that starts with two pickup bars.
class SectionArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings.Init(0, 0);
        CRynSongSections& sections = m_settings.GetSections();
        // Starts from an empty list, so that the counts and indexes in the tests depend only on
        // the two sections added here.
        sections.RemoveAll();
        sections.AddNew(1, "Verse", 0, 0);
        sections.AddNew(2, "Chorus", 2, 0);
    }

    // Replaces the melody's first cell by one holding a quarter note of each velocity.
    static void PutNotes(CRynSection& section, const std::vector<int>& velocities)
    {
        const int track = section.FindTrack(kArrayMelody);
        // A failed assertion leaves only this helper, and the test that called it goes on.
        ASSERT_GE(track, 0);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, 0), false);
        cell->RemoveAll();
        int32_t tick = 0;
        for (int velocity : velocities) {
            CRynSegmentEvent note;
            cell->Insert(tick, note.MakeNote(120, 60, velocity), false);
            // Notes start 480 ticks apart, so {40, 40} gives two events, at 0 and 480.
            tick += 480;
        }
        section.SetSegment(track, 0, *cell);
    }

    CSongSettings m_settings;
    CRynSectionRefex m_refex;
};

TEST_F(SectionArrayTest, RebuildGivesEachDescriptorEightBarsAndItsPickups)
{
    CRynSectionArray sections(&m_refex, nullptr);
    sections.Rebuild(m_settings);
    ASSERT_EQ(sections.GetCount(), 2);
    EXPECT_EQ(sections.GetAt(0)->GetBarCount(), 8);
    EXPECT_EQ(sections.GetAt(1)->GetBarCount(), 10);
    EXPECT_EQ(sections.FindIndex(2), 1);
    EXPECT_EQ(sections.FindSection(1), sections.GetAt(0));
    // An id without a section gives KEP_NONE as index and a null pointer.
    EXPECT_EQ(sections.FindIndex(7), KEP_NONE);
    EXPECT_EQ(sections.FindSection(7), nullptr);
}

TEST_F(SectionArrayTest, TakeMovesTheSectionsAndCopyDuplicatesThem)
{
    CRynSectionArray source(&m_refex, nullptr);
    source.Rebuild(m_settings);
    const CRynSection* first = source.GetAt(0);
    const CRynSection* second = source.GetAt(1);

    // Declared before the taker, which is given its address, so that it is destroyed after it.
    CRynSectionRefex otherRefex;
    CRynSectionArray taker(&otherRefex, nullptr);
    // The taker starts with two sections of its own. The count of 2 after TakeFrom shows that they
    // were replaced, not added to.
    taker.Rebuild(m_settings);
    taker.TakeFrom(source);
    EXPECT_EQ(source.GetCount(), 0);
    ASSERT_EQ(taker.GetCount(), 2);
    // The same addresses as before: the objects themselves changed hands.
    EXPECT_EQ(taker.GetAt(0), first);
    EXPECT_EQ(taker.GetAt(1), second);
    EXPECT_EQ(taker.GetAt(1)->GetBarCount(), 10);

    CRynSectionArray copy(&m_refex, nullptr);
    copy.CopyFrom(taker);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetAt(1), second);
    EXPECT_EQ(copy.GetAt(1)->GetBarCount(), 10);
    EXPECT_EQ(copy.GetAt(1)->GetDescriptor().id, 2);
}

TEST_F(SectionArrayTest, SongStatisticsWeighEachSectionsMeanByItsNotes)
{
    CRynSectionArray sections(&m_refex, nullptr);
    sections.Rebuild(m_settings);
    RynAdjustStats stats;
    sections.GetSongStatistics(stats, kArrayVelocityStats, 0);
    // With no notes, the count is 0 and the other values are 128, one above the highest MIDI
    // velocity.
    EXPECT_EQ(stats.eventCount, 0);
    EXPECT_EQ(stats.mean, 128);
    EXPECT_EQ(stats.highest, 128);
    EXPECT_EQ(stats.lowest, 128);

    PutNotes(*sections.GetAt(0), {100});
    PutNotes(*sections.GetAt(1), {40, 40});
    // The same stats object is used again, so the 128s of the empty song must not carry over into
    // the highest or the mean.
    sections.GetSongStatistics(stats, kArrayVelocityStats, 0);
    EXPECT_EQ(stats.eventCount, 3);
    EXPECT_EQ(stats.highest, 100);
    EXPECT_EQ(stats.lowest, 40);
    // (100 * 1 + 40 * 2) / 3, not the mean of the two sections' means (70).
    EXPECT_EQ(stats.mean, 60);
}

} // namespace
