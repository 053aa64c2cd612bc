// The song sheet's Controls page on a working copy of a song's settings: the volume and tempo
// controls, the grid rows that follow one another, and what is written back when the page is
// left or applied.
#include "SheetPageFixture.h"

#include "app/product/SongSettings.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicTime.h"
#include "music/basics/MusicValueTypes.h"
#include "music/songsheet/RynSongSectionPage.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using SectionPage = CRynSongSectionPage;
using sheetpages::Must;

// Opens a Controls page on working_, edits it the way a user would and checks what the page shows
// and what it saves. Open must come first in each test, after any values the page should start
// from have been put into working_. Edits then go through TypeTempo, Slide or Set and stay on the
// page until OnKillActive or OnOK writes them to working_. Since the page works on the address of
// working_, a test can also change the settings behind the page's back and watch how it reacts.
class SongSectionPageTest : public sheetpages::SheetPageTest {
protected:
    // May be called again within a test: page_ and sheet_ are then replaced, while working_ keeps
    // whatever the last page saved.
    void Open(bool isProtected = false)
    {
        page_ = std::make_unique<SectionPage>();
        page_->SetSettings(&working_, isProtected);
        sheet_ = std::make_unique<sheetpages::RecordingSheet>(false);
        sheet_->AddPage(page_.get());
        ASSERT_TRUE(sheet_->SetActivePage(0));
        sheet_->show();
        // TypeTempo moves the keyboard focus, which needs an active window, so opening waits for
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get()));
        KepDeliverPosted();
    }
    void TearDown() override
    {
        // The page goes while its sheet still exists, and the base fixture is torn down last.
        page_.reset();
        sheet_.reset();
        SheetPageTest::TearDown();
    }
    CKepPropGridCtrl& Grid() const { return *page_->GetGrid(); }
    CVrxEditCtrl& Box() const { return *Must(page_->GetTempoBox()); }
    std::string VolumeText() const
    {
        return Must(qobject_cast<QLabel*>(page_->GetDlgItem(SectionPage::kVolumeLabel)))->text().toStdString();
    }
    // Replaces the whole text of the tempo box. An empty text needs the Delete key, because
    // clicking the keys of an empty string would send nothing and leave the old tempo selected.
    // Moving the focus to the grid ends the edit, so callers look at the box and the slider only
    // after that.
    void TypeTempo(const QString& text) const
    {
        Box().setFocus();
        QApplication::processEvents();
        Box().selectAll();
        if (text.isEmpty())
            QTest::keyClick(&Box(), Qt::Key_Delete);
        else
            QTest::keyClicks(&Box(), text);
        Grid().setFocus();
        QApplication::processEvents();
    }
    // Moves the slider from code and then sends its changing notification by hand, so that the
    // page reacts as it would to a drag.
    void Slide(CKepSliderCtrl& slider, int32_t position) const
    {
        slider.SetPos(position);
        Notify(*page_, slider.GetDlgCtrlID(), KEP_SN_CHANGING);
    }
    void Set(int32_t row, int32_t value) const { SetRow(*page_, Grid(), row, value); }

    CSongSettings working_;
    std::unique_ptr<SectionPage> page_;
    std::unique_ptr<sheetpages::RecordingSheet> sheet_;
};

TEST_F(SongSectionPageTest, TypedTemposAreBroughtIntoRange)
{
    Open();
    // The slider counts tenths of a beat per minute, so 45 becomes 450. 250 and 25 are pulled to
    // the limits 240 and 30. The empty text comes right after the case that left 30, so its 120
    // cannot be the previous tempo kept.
    const struct {
        const char* typed;
        const char* shown;
        int32_t tempo;
    } cases[] = {
        { "250", "240", 2400 },
        { "45", "45", 450 },
        { "25", "30", 300 },
        { "", "120", 1200 },
        { "123", "123", 1230 },
    };
    for (const auto& c : cases) {
        TypeTempo(c.typed);
        EXPECT_EQ(Box().GetTextCp(), c.shown) << c.typed;
        EXPECT_EQ(page_->GetTempo()->GetPos(), c.tempo) << c.typed;
        EXPECT_TRUE(page_->IsModified());
    }
    // 187.5 shows as 187: the tenth is cut off, not rounded up.
    Slide(*page_->GetTempo(), 1875);
    EXPECT_EQ(Box().GetTextCp(), "187");
    // The box holds whole beats per minute, and the saved tempo is the box's.
    page_->OnOK();
    EXPECT_EQ(working_.GetTempo(), 1870);
}

TEST_F(SongSectionPageTest, VolumeShowsAsPercentOrValueAndIsWidenedWhenSaved)
{
    // The slider takes the upper seven bits of the volume, and saving repeats them in the lower
    // seven. 0x2000 gives position 64 and is saved as 64 << 7 | 64, which is 0x2040; 0x3FFF gives
    // 127 and comes back unchanged.
    const struct {
        int32_t percentItem;
        uint16_t volume;
        int32_t position;
        std::string text;
        uint16_t saved;
    } cases[] = {
        { 0, 100 << 7, 100, "[100]", 100 << 7 | 100 },
        { 1, 100 << 7, 100, std::to_string(VelocityToPercent(100)) + "%", 100 << 7 | 100 },
        { 0, 0x3FFF, 127, "[127]", 0x3FFF },
        { 0, 0x2000, 64, "[64]", 0x2040 },
    };
    for (const auto& c : cases) {
        // This option chooses the form of the label, 0 for the bracketed value and 1 for percent.
        // It is set before the page opens.
        host.items[208] = c.percentItem;
        working_.SetMasterVolume(c.volume);
        Open();
        EXPECT_EQ(page_->GetVolume()->GetPos(), c.position);
        EXPECT_EQ(VolumeText(), c.text);
        // Another change makes the page save the volume as it stands.
        Set(SectionPage::kRowMetronome, 1);
        EXPECT_TRUE(page_->OnKillActive());
        EXPECT_EQ(working_.GetVolume(), c.saved) << c.text;
    }
    // The last case left the option at 0, so the label is still in brackets.
    Slide(*page_->GetVolume(), 20);
    EXPECT_EQ(VolumeText(), "[20]");
    page_->OnOK();
    EXPECT_EQ(working_.GetVolume(), 20 << 7 | 20);
}

TEST_F(SongSectionPageTest, ResolutionRescalesTheTimingRows)
{
    Open();
    ASSERT_EQ(Grid().GetValueById(SectionPage::kRowPrefix), 12);
    ASSERT_EQ(Grid().GetValueById(SectionPage::kRowTiming), 6);
    // Both rows shrink by the same two thirds, 12 to 8 and 6 to 4, so they keep their length in
    // time.
    Set(SectionPage::kRowResolution, 96);
    EXPECT_EQ(Grid().GetValueById(SectionPage::kRowPrefix), 8);
    EXPECT_EQ(Grid().GetValueById(SectionPage::kRowTiming), 4);
    EXPECT_EQ(Grid().GetRow(Grid().FindRow(SectionPage::kRowPrefix)).parameter, 96);
    // From 96 to 24 is a quarter: the prefix goes from 8 to 2, while a timing of 1 would come to
    // less than one tick and stays at 1.
    Set(SectionPage::kRowTiming, 1);
    Set(SectionPage::kRowResolution, 24);
    EXPECT_EQ(Grid().GetValueById(SectionPage::kRowPrefix), 2);
    EXPECT_EQ(Grid().GetValueById(SectionPage::kRowTiming), 1);
    EXPECT_EQ(Grid().GetRow(Grid().FindRow(SectionPage::kRowTiming)).maximum, 24);
    page_->OnOK();
    EXPECT_EQ(working_.resolution, 24);
    // The settings hold these two as fractions, so they are turned back into ticks at the new
    // resolution before comparing.
    EXPECT_EQ(ScaleByFraction(working_.streamPrefix, 24), 2);
    EXPECT_EQ(ScaleByFraction(working_.controlTiming, 24), 1);
}

TEST_F(SongSectionPageTest, RowsFollowApplyToAndTheMeter)
{
    Open();
    const int songSettings = Grid().FindRow(SectionPage::kRowSongSettings);
    Set(SectionPage::kRowApplyTo, 1);
    EXPECT_FALSE(Grid().GetRow(songSettings).enabled);
    EXPECT_EQ(Grid().GetValue(songSettings), 0);
    // Going back must restore the 1 as well as enable the row.
    Set(SectionPage::kRowApplyTo, 0);
    EXPECT_TRUE(Grid().GetRow(songSettings).enabled);
    EXPECT_EQ(Grid().GetValue(songSettings), 1);

    // The high byte is the upper figure of the meter and the low byte the lower one. From the
    // second entry on, each line length differs from the one before, so a row that stopped
    // following the meter would be noticed.
    const struct {
        uint16_t meter;
        int32_t line;
    } meters[] = { { 0x0304, 15 }, { 0x0708, 18 }, { 0x0404, 16 }, { 0x0608, 15 }, { 0x0204, 16 } };
    for (const auto& m : meters) {
        Set(SectionPage::kRowMeter, m.meter);
        EXPECT_EQ(Grid().GetValueById(SectionPage::kRowLineLength), m.line) << FormatTimeSig(m.meter);
    }
}

TEST_F(SongSectionPageTest, CommittedRowsReachTheSettings)
{
    Open();
    // The meter has to come before the line length: setting 6/8 also sets the line length to 15,
    // which would overwrite the 20.
    const struct {
        int32_t row;
        int32_t value;
        std::function<int32_t(const CSongSettings&)> stored;
    } cases[] = {
        { SectionPage::kRowMeter, 0x0608, [](const CSongSettings& s) { return s.GetMeter(); } },
        { SectionPage::kRowKey, 0x0106, [](const CSongSettings& s) { return s.GetKeySignature(); } },
        { SectionPage::kRowPickup, 2, [](const CSongSettings& s) { return s.GetSections().GetAt(0)->pickupBars; } },
        { SectionPage::kRowLineLength, 20, [](const CSongSettings& s) { return s.lineLength; } },
        { SectionPage::kRowCellHeight, 150, [](const CSongSettings& s) { return s.cellHeight; } },
        { SectionPage::kRowCountOff, 2, [](const CSongSettings& s) { return int32_t(s.countOff); } },
        { SectionPage::kRowMetronome, 1, [](const CSongSettings& s) { return int32_t(s.metronome); } },
        { SectionPage::kRowReverb, 75, [](const CSongSettings& s) { return s.songReverb; } },
        { SectionPage::kRowTrackSetup, 0,
            [](const CSongSettings& s) { return int32_t(s.TestStyleFlag(CRynSongSettings::kUpdateTrackSetup)); } },
        { SectionPage::kRowCompound, 0,
            [](const CSongSettings& s) { return int32_t(s.TestStyleFlag(CRynSongSettings::kSimplifyCompoundTime)); } },
        { SectionPage::kRowApplyTo, 1,
            [](const CSongSettings& s) { return int32_t(s.TestStyleFlag(CRynSongSettings::kApplyToEachTrack)); } },
        { SectionPage::kRowPartialNotes, 0, [](const CSongSettings& s) { return int32_t(s.partialNotes); } },
        { SectionPage::kRowLoopPickup, 0, [](const CSongSettings& s) { return int32_t(s.pickupLoop); } },
    };
    for (const auto& c : cases)
        Set(c.row, c.value);
    EXPECT_TRUE(page_->OnKillActive());
    // Compared only after the one save, so a row that disturbs another row's setting shows up
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(c.stored(working_), c.value) << c.row;
    // Each Track turned Song Settings to Retain.
    EXPECT_FALSE(working_.TestStyleFlag(CRynSongSettings::kUpdateSongSettings));
}

TEST_F(SongSectionPageTest, LeavingUnchangedSavesNothingAndATempoFromElsewhereStays)
{
    // Saving would turn 0x2000 into 0x2040, so this value reveals even a save that changes nothing
    // else.
    working_.SetMasterVolume(0x2000);
    Open();
    EXPECT_TRUE(page_->OnKillActive());
    EXPECT_EQ(working_.GetVolume(), 0x2000);

    Set(SectionPage::kRowCountOff, 0);
    // This saves the count-off, so the OK further down has no edit left to write and must not put
    // the page's older tempo back.
    EXPECT_TRUE(page_->OnKillActive());
    EXPECT_EQ(working_.countOff, 0);
    // Another page gives the settings a style's tempo: OK keeps it, and the page shows it.
    working_.SetTempo(900);
    page_->OnOK();
    EXPECT_EQ(working_.GetTempo(), 900);
    EXPECT_TRUE(page_->OnSetActive());
    EXPECT_EQ(page_->GetTempo()->GetPos(), 900);
    EXPECT_EQ(Box().GetTextCp(), "90");
}

TEST_F(SongSectionPageTest, ProtectionLocksPickupAndApplyToOnly)
{
    Open(true);
    for (int i = 0; i < Grid().GetRowCount(); ++i) {
        const int32_t id = Grid().GetRowId(i);
        // Rows with id 0 are left out of the lock check.
        if (id == 0)
            continue;
        const bool locked = id == SectionPage::kRowPickup || id == SectionPage::kRowApplyTo;
        EXPECT_EQ(Grid().GetRow(i).enabled, !locked) << Grid().GetRow(i).name;
    }
    EXPECT_EQ(Grid().GetRowCount(), 23);
    EXPECT_EQ(Grid().GetRow(0).name, " Structure");
    EXPECT_EQ(Grid().GetRow(22).name, "Loop Pickup");
}

} // namespace

TEST_F(SongSectionPageTest, TabFromTheTempoBoxGoesIntoTheGrid)
{
    Open();
    Box().setFocus();
    QApplication::processEvents();
    QTest::keyClick(&Box(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on the grid itself or on a child widget inside it.
    EXPECT_TRUE(focus == &Grid() || Grid().isAncestorOf(focus));
}
