// Edit Segment from the song grid: the cell under the cursor in the segment edit dialog,
// written back as one undo step on OK and left alone on Cancel.
#include "tests/app/shell/SongViewHarness.h"

#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentEditDlg.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace {

using songview::SongViewTest;

constexpr int kEditSegment = 59968;
constexpr int kUndo = 57643;

// Acts on the edit dialog as soon as it shows; reached tells whether it was ever found.
void WhenEditing(std::function<void(CRynSegmentEditDlg&)> act, bool& reached)
{
    reached = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, &reached] {
        if (auto* dialog = dynamic_cast<CRynSegmentEditDlg*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            reached = true;
            act(*dialog);
        }
    });
    poll->start(10);
}

class SegmentEditCommandTest : public SongViewTest {
protected:
    void PutCursor(int track, int bar)
    {
        Grid().SetSelection(Section().CellAtBar(track, bar, false), kRynNoneCellRange, false);
        KepDeliverPosted();
    }
};

TEST_F(SegmentEditCommandTest, OkWritesTheEditedCellBackAsOneUndoStepAndCancelChangesNothing)
{
    Start();
    OpenFixtureSong();
    const int melody = Section().FindTrack(0x0400);
    ASSERT_GE(melody, 0);
    PutCursor(melody, 1);
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);

    bool reached = false;
    WhenEditing([](CRynSegmentEditDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString().rfind("Edit ", 0), 0u);
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
        KepDeliverPosted();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore);

    std::string edited;
    WhenEditing([&edited](CRynSegmentEditDlg& dialog) {
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
        KepDeliverPosted();
        dialog.GetSegment()->ToText(edited);
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kEditSegment));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    const RynCell cell = Section().CellAtBar(melody, 1, false);
    std::string written;
    Section().GetSegment(melody, cell.segment)->ToText(written);
    EXPECT_EQ(written, edited);
    EXPECT_NE(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

TEST_F(SegmentEditCommandTest, ChordCellsHaveNoSegmentDialog)
{
    Start();
    OpenFixtureSong();
    const int chords = Section().FindTrack(0x0100);
    ASSERT_GE(chords, 0);
    PutCursor(chords, 1);
    EXPECT_FALSE(Enabled(kEditSegment));
}

} // namespace
