/*
 * Checks that a recorded take reaches a song's cell as one undoable step. Captured tracks are
 * collected in a take, which builds a new segment from the cell's present content plus the
 * captures; the store call then puts that segment into the section and records the change with the
 * song's undo manager. The fixture supplies the song, section and track that the tests work on,
 * and event counts show whether a cell holds the old or the new content.
 */
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/recording/model/RynRecordEdit.h"
#include "music/recording/model/RynRecordTake.h"
#include "music/song/RynSection.h"
#include "music/song/RynSegmentFactory.h"
#include "music/song/RynUndoManager.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicTrack.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A new song and its first melody track that holds a cell.
class RecordEdit : public ::testing::Test {
protected:
    // The kinds are known before the song is made.
    static void SetUpTestSuite() { RegisterSegmentEventKindsOnce(); }
    void SetUp() override
    {
        song.OnNewDocument();
        section = song.GetSections().GetAt(0);
        ASSERT_NE(section, nullptr);
        // The kind is the high byte of the track id, so 0x0401 >> 8 gives 4 and matches. The
        // search ends at the first match because track is then no longer negative; a track without
        // cells is passed over, since the tests read cell 0.
        for (int t = 0; t < section->GetTrackCount() && track < 0; ++t)
            if (section->GetTrackId(t) >> 8 == 4 && section->GetSegmentCount(t) > 0)
                track = t;
        ASSERT_GE(track, 0) << "a new song has a melody track";
    }

    CRynSong song{false, CSongSettings::ThisClass(), CStaffSettings::ThisClass()};
    CRynSection* section = nullptr;
    int track = -1;
};

} // namespace

TEST_F(RecordEdit, UndoRemovesTheWholeLoopTakeInOneStep)
{
    const CRynSegment* before = section->GetSegment(track, 0);
    ASSERT_NE(before, nullptr);
    // Kept as a number because the store changes the cell; later checks fetch the segment again
    // instead of using this pointer.
    const int eventsBefore = before->GetCount();

    // Two loop passes, each with its own note.
    CRynRecordTake take;
    // The passes differ in both pitch and position (24 at 0, 25 at 480), so each adds one event of
    // its own and the total grows by two.
    for (int pass = 0; pass < 2; ++pass) {
        auto capture = std::make_unique<CRynMusicTrack>();
        CRynMusicEvent note;
        capture->Insert(pass * 480, note.SetNote(uint8_t(24 + pass), 90, 240), false);
        take.AddCapture(std::move(capture));
    }
    CRynSegmentEvent range;
    const auto recorded = take.BuildSegment(*before, true, range.MakeNoteRange(36, 96));
    ASSERT_EQ(recorded->GetCount(), eventsBefore + 2);

    RynStoreRecordedCell(*section, song.GetUndoManager(), {}, track, 0, *recorded);
    EXPECT_EQ(section->GetSegment(track, 0)->GetCount(), eventsBefore + 2);
    std::string undoText;
    ASSERT_TRUE(song.GetUndoManager().GetUndoMenuText(&undoText));
    EXPECT_EQ(undoText, "&Undo Record\tCtrl+Z") << "the Edit menu names the step";
    // True steps back and false steps forward again, as the two counts show.
    ASSERT_TRUE(song.Undo(true));
    EXPECT_EQ(section->GetSegment(track, 0)->GetCount(), eventsBefore);
    ASSERT_TRUE(song.Undo(false));
    EXPECT_EQ(section->GetSegment(track, 0)->GetCount(), eventsBefore + 2);
}

// A part set up from the record dialog is stored with the take, and one Undo takes back both.
TEST_F(RecordEdit, APartSetUpWhileRecordingIsUndoneWithTheTake)
{
    const uint16_t partId = section->GetTrackId(track);
    const CRynSongParts& parts = song.GetSongSettings().GetParts();
    const RynPartRecord* stored = parts.GetAt(parts.Find(partId));
    ASSERT_NE(stored, nullptr);
    // Copied before the part is replaced, so the comparison after Undo does not depend on the
    // stored record.
    const std::string oldName = stored->name;
    RynPartRecord changed = *stored;
    changed.name = "Lead Voice";
    const int eventsBefore = section->GetSegment(track, 0)->GetCount();
    CRynRecordTake take;
    auto capture = std::make_unique<CRynMusicTrack>();
    CRynMusicEvent note;
    capture->Insert(0, note.SetNote(30, 90, 240), false);
    take.AddCapture(std::move(capture));
    CRynSegmentEvent range;
    const auto recorded = take.BuildSegment(*section->GetSegment(track, 0), true, range.MakeNoteRange(36, 96));

    // The part is replaced from within the store call, which puts both changes into the same undo
    // step.
    RynStoreRecordedCell(*section, song.GetUndoManager(), {}, track, 0, *recorded,
                         [&] { song.ReplacePart(partId, changed); });
    EXPECT_EQ(parts.GetAt(parts.Find(partId))->name, "Lead Voice");
    EXPECT_EQ(section->GetSegment(track, 0)->GetCount(), eventsBefore + 1);
    // Called once only: the name and the event count must both return.
    ASSERT_TRUE(song.Undo(true));
    EXPECT_EQ(parts.GetAt(parts.Find(partId))->name, oldName);
    EXPECT_EQ(section->GetSegment(track, 0)->GetCount(), eventsBefore);
}
