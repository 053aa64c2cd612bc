// The Edit Segment dialog's play buttons and Part Setup: which buttons a play leaves open,
// the stream messages moving the play marker and the cursor, and Part Setup as one undo step
// that the caller reads back as a changed part.
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "framework/controls/KepButton.h"
#include "framework/foundation/KepTempoArray.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynLyricSegment.h"
#include "music/segment/controls/RynSegmentEditDlg.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/model/RynPlayPosition.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QTest>

namespace {

using segtest::kRes;
using segtest::TextOf;

constexpr int kPlay = 11486;
constexpr int kPlaySolo = 11485;
constexpr int kPlayBar = 11484;
constexpr int kPlayBarSolo = 11483;
constexpr int kPartSetup = 11438;
constexpr int kUndo = 11460;

// Records what would be played and answers the part sheet with a chosen range.
class PlayDialog : public CRynSegmentEditDlg {
public:
    struct Start {
        bool barOnly;
        bool solo;
        std::string segment;
    };
    std::vector<Start> starts;
    int cancels = 0;
    bool refuse = false;
    int32_t latency = 0;
    CKepEventKernel sheetRange;
    bool sheetOk = true;
    std::string sheetPartName;
    bool songSheet = false; // Part Setup goes to the song's part sheet

protected:
    int AskUser(const std::string&) override { return 7; }
    bool StartStream(bool barOnly, bool solo) override
    {
        starts.push_back({barOnly, solo, TextOf(*GetSegment())});
        return !refuse;
    }
    void CancelStream() override { ++cancels; }
    int32_t GetOutputLatencyMs() const override { return latency; }
    bool RunPartSheet(const RynPartContext& context, const CKepMidiMap& notes, CKepEventKernel& range,
                      CKepEventState& setup) override
    {
        if (songSheet)
            return CRynSegmentEditDlg::RunPartSheet(context, notes, range, setup);
        sheetPartName = context.part != nullptr ? context.part->name : "";
        range.Copy(sheetRange);
        setup.Copy(context.part->controllerState);
        return sheetOk;
    }
};

struct PlayFixture {
    CRynTimeSigArray sigs;
    CKepTempoArray tempo;
    RynPartRecord part;
    std::unique_ptr<CRynSegment> segment;
    SegmentPlacement placement;
    PlayDialog dialog;

    // A melody cell over bars 1-2 of four 4/4 bars (or a lyric cell), 120 beats a minute.
    explicit PlayFixture(int kind = 4, int32_t lastBar = 2)
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        tempo.Init(kRes, 500000);
        tempo.Finish(sigs.GetLength());
        CRynSegmentEvent maker;
        part.trackId = uint16_t(kind << 8);
        part.name = "Melody";
        part.rangeSetting.Copy(*maker.MakeNoteRange(60, 72));
        if (kind == 6) {
            segment = std::make_unique<CRynLyricSegment>();
            segment->SetLength(sigs.GetBarsLength(1, lastBar), kRes);
        } else {
            segment = std::make_unique<CRynMelodySegment>();
            segment->SetLength(sigs.GetBarsLength(1, lastBar), kRes);
            CRynSegmentEvent note;
            note.MakeNote(72, 64, 100);
            segment->Insert(0, note.GetKernel(), false);
        }
        placement.resolution = kRes;
        placement.segmentKind = uint8_t(kind);
        placement.sectionId = 2;
        placement.firstBar = 1;
        placement.lastBar = lastBar;
        placement.timeSigs = &sigs;
        placement.tempoMap = &tempo;
        dialog.SetSegment(segment.get(), part, nullptr, placement, nullptr, 0, 0, 1, DefaultSegmentView(), nullptr, true);
        EXPECT_TRUE(dialog.Create());
        KepDeliverPosted();
    }
    bool Enabled(int id) const { return dialog.GetDlgItem(id)->isEnabled(); }
    bool Checked(int id) const
    {
        const auto* button = dynamic_cast<CKepButton*>(dialog.GetDlgItem(id));
        return button != nullptr && button->GetCheck() != 0;
    }
    void Click(int id)
    {
        QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
        KepDeliverPosted();
    }
    void Message(uint32_t message, int32_t bar, int32_t tick)
    {
        dialog.WindowProc(message, 0, LPARAM((uint32_t(uint16_t(bar)) << 16) | uint16_t(tick)));
    }
};

// The song's part sheet as Part Setup opens it: where its Test Bar would play.
class SheetPlaceDialogs : public CRynSongDialogs {
public:
    bool SetupPartCopy(const RynPartContext&, const CKepMidiMap&, CKepEventKernel&, CKepEventState&,
                       const RynPartSheetPlace& given) override
    {
        place = given;
        segmentText = given.segment != nullptr ? TextOf(*given.segment) : "";
        return false;
    }
    RynPartSheetPlace place;
    std::string segmentText;
};

// Part Setup opens the part sheet on the dialog's section and current bar, with the cell as
// edited, so that Test Bar plays what the user hears in the dialog.
TEST(SegmentEditPlay, PartSetupSheetTestsTheCurrentBarWithTheEditedCell)
{
    PlayFixture f(4, 3);
    SheetPlaceDialogs dialogs;
    CRynSong::SetDialogs(&dialogs);
    f.dialog.songSheet = true;
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
    KepDeliverPosted();
    f.Click(kPartSetup);
    CRynSong::SetDialogs(nullptr);
    EXPECT_EQ(dialogs.place.sectionId, 2);
    EXPECT_EQ(dialogs.place.bar, 1);
    EXPECT_EQ(dialogs.segmentText, TextOf(*f.dialog.GetSegment()));
    EXPECT_EQ(dialogs.segmentText.find('|'), std::string::npos) << "the deleted note is not played";
}

TEST(SegmentEditPlay, EachButtonPlaysTheEditedCellAndOnlyItStopsThePlay)
{
    const struct {
        int id;
        bool barOnly;
        bool solo;
    } buttons[] = {{kPlay, false, false}, {kPlaySolo, false, true}, {kPlayBar, true, false}, {kPlayBarSolo, true, true}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        PlayFixture f;
        f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
        f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
        KepDeliverPosted();
        f.Click(b.id);
        ASSERT_EQ(f.dialog.starts.size(), 1u);
        EXPECT_EQ(f.dialog.starts[0].barOnly, b.barOnly);
        EXPECT_EQ(f.dialog.starts[0].solo, b.solo);
        EXPECT_EQ(f.dialog.starts[0].segment, "480,0") << "the edited segment plays, not the stored one";
        f.Message(0x140A, 0, 0);
        EXPECT_TRUE(f.dialog.IsPlaying());
        for (const auto& other : buttons)
            EXPECT_EQ(f.Enabled(other.id), other.id == b.id) << other.id;
        EXPECT_TRUE(f.Checked(b.id));
        for (int id : {kPartSetup, 11451, 11328, 11456, 11458, 11452})
            EXPECT_FALSE(f.Enabled(id)) << id;
        f.Click(b.id);
        EXPECT_EQ(f.dialog.cancels, 1) << "the same button stops";
        EXPECT_EQ(f.dialog.starts.size(), 1u);
        f.Message(0x140D, 0, 0);
        EXPECT_FALSE(f.dialog.IsPlaying());
        EXPECT_EQ(f.dialog.GetPlayingCommand(), 0);
        EXPECT_TRUE(f.Enabled(kPartSetup));
        EXPECT_FALSE(f.Checked(b.id));
    }
}

TEST(SegmentEditPlay, ButtonsFollowTheKindAndTheCellsBars)
{
    PlayFixture oneBar(4, 1);
    EXPECT_TRUE(oneBar.Enabled(kPlay));
    EXPECT_TRUE(oneBar.Enabled(kPlaySolo));
    EXPECT_FALSE(oneBar.Enabled(kPlayBar));
    EXPECT_FALSE(oneBar.Enabled(kPlayBarSolo));
    PlayFixture lyric(6, 2);
    EXPECT_TRUE(lyric.Enabled(kPlay));
    EXPECT_FALSE(lyric.Enabled(kPlaySolo)) << "lyrics make no notes";
    EXPECT_TRUE(lyric.Enabled(kPlayBar));
    EXPECT_FALSE(lyric.Enabled(kPlayBarSolo));
    // A refused start leaves the dialog idle.
    lyric.dialog.refuse = true;
    lyric.Click(kPlay);
    EXPECT_EQ(lyric.dialog.GetPlayingCommand(), 0);
    EXPECT_TRUE(lyric.Enabled(kPlayBar));
}

TEST(SegmentEditPlay, EscapeStopsAndAStoppedPlayLeavesTheCursorWhereItWas)
{
    PlayFixture f;
    f.Click(kPlay);
    f.Message(0x140A, 0, 0);
    f.Message(0x140B, 2, 100);
    QTest::keyClick(&f.dialog, Qt::Key_Escape);
    EXPECT_EQ(f.dialog.cancels, 1);
    EXPECT_TRUE(f.dialog.isVisible()) << "Escape never closes";
    f.dialog.WindowProc(0x140D, 0, 1);
    EXPECT_EQ(f.dialog.GetCurrentBar(), 2);
    EXPECT_TRUE(f.dialog.IsBarChanged());
    EXPECT_EQ(f.dialog.GetEditor()->GetCursor(), 2);
    // A play that ran to its end leaves the cursor alone.
    f.Click(kPlay);
    f.Message(0x140A, 0, 0);
    f.Message(0x140B, 1, 10);
    f.dialog.WindowProc(0x140D, 0, 0);
    EXPECT_EQ(f.dialog.GetCurrentBar(), 2);
}

// OK or Cancel while the cell plays: the play stops as the dialog ends, not later when the
// caller has applied the edit and the dialog object goes; an idle dialog cancels nothing.
TEST(SegmentEditPlay, EndingTheDialogStopsItsPlay)
{
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        PlayFixture f;
        f.Click(kPlay);
        f.Message(0x140A, 0, 0);
        f.Click(button);
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_EQ(f.dialog.cancels, 1);
    }
    PlayFixture idle;
    idle.Click(IDOK);
    EXPECT_EQ(idle.dialog.cancels, 0);
}

// With an output latency the first position is not heard yet: the marker waits at the start
// of the current bar and the keyboard lights no note until the music gets there.
TEST(SegmentEditPlay, ALatencyLeadInLightsNoNoteAtTheBarStart)
{
    for (int32_t latency : {0, 200}) {
        SCOPED_TRACE(latency);
        PlayFixture f;
        f.dialog.latency = latency;
        f.Click(kPlay);
        f.Message(0x140A, 0, 0);
        f.Message(0x140B, 1, 0);
        const CRynSegmentCtrl* editor = f.dialog.GetEditor();
        const int32_t row = editor->GetGrid()->Model().PitchToRow(64);
        ASSERT_GE(row, 0);
        EXPECT_EQ(editor->GetHeader()->GetSoundingRows()[size_t(row)] != 0, latency == 0);
        EXPECT_EQ(editor->GetGrid()->GetPlayMarkerTick(), 0);
    }
}

TEST(SegmentEditPlay, ThePlayPositionMovesBackByTheOutputLatency)
{
    CRynTimeSigArray sigs;
    sigs.Reset(kRes);
    sigs.AppendBars(0x0404, 4);
    CKepTempoArray tempo;
    tempo.Init(kRes, 500000); // 120 beats a minute: a bar lasts 2000 ms
    tempo.Finish(sigs.GetLength());
    const CRynPlayPosition timing(sigs, tempo, 1200, 0x0404);
    const struct {
        int32_t bar, tick, latency, firstBar;
        int32_t wantBar, wantTick;
        bool leadIn;
    } cases[] = {
        {2, 288, 0, 1, 2, 288, false},     // no latency: as reported
        {2, 288, 500, 1, 2, 144, false},   // a quarter note earlier
        {2, 72, 500, 1, 1, 504, false},    // back into the bar before
        {1, 72, 500, 1, 1, 0, true},       // before the cell: its start, as lead-in
        {4, 0, 1000, 0, 3, 288, false},    // after the section, at the master tempo
        {0, 0, 1000, -2, -1, 288, false},  // before the section
    };
    for (const auto& c : cases) {
        int32_t bar = c.bar;
        int32_t tick = c.tick;
        bool leadIn = false;
        timing.Corrected(bar, tick, c.latency, c.firstBar, leadIn);
        EXPECT_EQ(bar, c.wantBar) << c.bar << "." << c.tick << " - " << c.latency;
        EXPECT_EQ(tick, c.wantTick) << c.bar << "." << c.tick << " - " << c.latency;
        EXPECT_EQ(leadIn, c.leadIn);
    }
}

TEST(SegmentEditPlay, PartSetupIsOneUndoStepAndTheCallerSeesTheChangedPart)
{
    PlayFixture f;
    CRynSegmentEvent maker;
    f.dialog.sheetRange.Copy(*maker.MakeNoteRange(48, 84));
    f.dialog.GetEditor()->GetGrid()->Model().SetSelected(0, true);
    ASSERT_TRUE(f.Enabled(kPartSetup));
    f.Click(kPartSetup);
    EXPECT_EQ(f.dialog.sheetPartName, "Melody");
    EXPECT_TRUE(f.dialog.IsPartChanged());
    EXPECT_TRUE(f.dialog.GetPart().rangeSetting.IsEqual(*maker.MakeNoteRange(48, 84)));
    EXPECT_EQ(f.dialog.GetEditor()->GetSelection(), (std::vector<int32_t>{0})) << "the selection is kept";
    EXPECT_EQ(f.dialog.GetEditor()->GetLayout().GetRows(), 37) << "the grid shows the new range";
    ASSERT_TRUE(f.Enabled(kUndo));
    f.Click(kUndo);
    EXPECT_TRUE(f.dialog.GetPart().rangeSetting.IsEqual(*maker.MakeNoteRange(60, 72)));
    EXPECT_EQ(f.dialog.GetEditor()->GetLayout().GetRows(), 13);
    // Cancelled, the sheet changes nothing and records nothing.
    PlayFixture g;
    g.dialog.sheetOk = false;
    g.Click(kPartSetup);
    EXPECT_FALSE(g.dialog.IsPartChanged());
    EXPECT_FALSE(g.Enabled(kUndo));
}

} // namespace
