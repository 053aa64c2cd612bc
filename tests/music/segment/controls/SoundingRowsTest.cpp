// Following playback in the segment editor: the rows that sound at the play position lit in
// the header while recording, the view following the played rows, the play marker in its
// display element's colours, and the editor's queries about the working segment.
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "framework/drawing/KepColors.h"
#include "music/basics/NoteArithmetic.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"

#include <set>

namespace {

using segtest::Harness;
using segtest::kRes;

std::set<int32_t> LitRows(const CRynSegmentHeaderCtrl& header)
{
    std::set<int32_t> rows;
    for (int32_t row = 0; row < 128; ++row)
        if (header.IsRowHighlighted(row))
            rows.insert(row);
    return rows;
}

// Loads the harness's cell into an editor at four times the normal width, so that its two
// bars do not fit and the view has to follow the play position.
void ShowWide(segtest::TestEditor& editor, Harness& h, int cursorBar)
{
    SegmentViewSettings view = DefaultSegmentView();
    view.horizontalZoom = 400;
    editor.SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, cursorBar, nullptr, false, 0x8000);
    editor.ApplyViewSettings(view, 0x000000, 0xFFFFFF);
}

// An editor whose follow settings the test chooses.
class FollowEditor : public segtest::TestEditor {
public:
    using TestEditor::TestEditor;
    bool continuous = true;

protected:
    void GetFollowSettings(int32_t& step, bool& isContinuous) const override
    {
        step = 12;
        isContinuous = continuous;
    }
};

// A rhythm editor over bars 1 and 2 of the given time line, in record mode.
segtest::TestEditor* RecordingRhythmEditor(segtest::Host& host, CRynRhythmSegment& segment, RynPartRecord& part,
                                           CKepEventKernel& setting, const CRynTimeSigArray& sigs)
{
    SegmentPlacement placement;
    placement.resolution = kRes;
    placement.segmentKind = 2;
    placement.firstBar = 1;
    placement.lastBar = 2;
    placement.timeSigs = &sigs;
    host.resize(800, 400);
    auto* editor = new segtest::TestEditor(new CRynSegmentHeaderCtrl(), new CRynRhythmDataCtrl(), &host);
    editor->setGeometry(0, 0, 800, 400);
    host.show();
    editor->SetSegment(&segment, &part, &setting, placement, 1, nullptr, false, 0x8000);
    editor->SetRecordMode(true);
    return editor;
}

TEST(SoundingRows, RecordModeLightsTheRowsSoundingAtThePlayPositionAndDarkensThemAfter)
{
    Harness h;
    h.AddNote(0, 144, 60);    // bar 1, first beat
    h.AddNote(72, 144, 64);   // overlaps the first from its half
    h.AddNote(576, 72, 67);   // bar 2
    h.AddNote(600, 48, 72, 0); // silent: never lit
    h.Load();
    CRynSegmentHeaderCtrl& header = *h.editor->GetHeader();
    const auto row = [&](int32_t pitch) { return h.Grid()->Model().PitchToRow(pitch); };

    // Outside record mode the play position lights nothing.
    h.editor->ShowPlayPosition(1, 100);
    EXPECT_TRUE(LitRows(header).empty());

    h.editor->SetRecordMode(true);
    struct Case {
        int32_t bar, tick;
        std::set<int32_t> lit;
        int32_t average;
    };
    const Case cases[] = {
        {1, 0, {row(60)}, row(60)},
        {1, 100, {row(60), row(64)}, (row(60) + 1 + row(64) + 1) / 2 - 1},
        {1, 144, {row(64)}, row(64)},   // the first note ended at 144
        {1, 216, {}, KEP_NONE},          // the second at 216
        {2, 0, {row(67)}, row(67)},
        {2, 30, {row(67)}, row(67)},     // the silent note beside it stays dark
        {2, 72, {}, KEP_NONE},
    };
    for (const Case& c : cases) {
        h.editor->ShowPlayPosition(c.bar, c.tick);
        EXPECT_EQ(LitRows(header), c.lit) << c.bar << ":" << c.tick;
        EXPECT_EQ(header.GetAverageLitRow(), c.average) << c.bar << ":" << c.tick;
        EXPECT_EQ(h.Grid()->GetPlayMarkerTick(), h.Layout().BarToTick(c.bar) + c.tick);
    }
    // Only the marker moves with markOnly.
    h.editor->ShowPlayPosition(1, 10, true);
    EXPECT_TRUE(LitRows(header).empty());
    EXPECT_EQ(h.Grid()->GetPlayMarkerTick(), 10);
    // A bar after the cell hides the marker and darkens the rows.
    h.editor->ShowPlayPosition(1, 20);
    EXPECT_FALSE(LitRows(header).empty());
    h.editor->ShowPlayPosition(3, 0);
    EXPECT_TRUE(LitRows(header).empty());
    EXPECT_EQ(h.Grid()->GetPlayMarkerTick(), KEP_NONE);
    // A bar before the cell shows the cursor bar's start.
    h.editor->ShowPlayPosition(0, 50);
    EXPECT_EQ(h.Grid()->GetPlayMarkerTick(), 0);
    EXPECT_EQ(LitRows(header), (std::set<int32_t>{row(60)}));
    // Leaving record mode darkens everything and hides the marker.
    h.editor->SetRecordMode(false);
    EXPECT_TRUE(LitRows(header).empty());
    EXPECT_EQ(h.Grid()->GetPlayMarkerTick(), KEP_NONE);
}

TEST(SoundingRows, HeldKeysLightTooAndCountInTheAverageRow)
{
    Harness h;
    h.AddNote(0, 144, 60);
    h.Load();
    CRynSegmentHeaderCtrl& header = *h.editor->GetHeader();
    h.editor->SetRecordMode(true);
    h.editor->ShowPlayPosition(1, 0);
    std::array<uint8_t, 128> held{};
    held[10] = 1;
    header.SetHeldRows(held);
    // Rows 0 and 10 lit: the mean of 1 and 11, less 1.
    EXPECT_EQ(LitRows(header), (std::set<int32_t>{0, 10}));
    EXPECT_EQ(header.GetAverageLitRow(), 5);
    // While recording, hovering marks nothing.
    header.SetHoverRow(3);
    EXPECT_FALSE(header.IsRowHighlighted(3));
}

TEST(SoundingRows, AStrumMarksItsVoicesOneAfterAnother)
{
    segtest::Host host;
    CRynTimeSigArray sigs;
    sigs.Reset(kRes);
    sigs.AppendBars(0x0404, 4);
    CRynSegmentEvent maker;
    CKepEventKernel setting;
    setting.Copy(*maker.MakeChordRange(4, 48, 0, 0, 0));
    RynPartRecord part;
    part.trackId = 0x0200;
    CRynRhythmSegment segment;
    segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
    // Timing 10 over voices 0-2, from tick 100 for 480 ticks (not a long strum).
    segment.Insert(100, maker.MakeStrumChord(480, 10, 0, 2, 100, 0, 0), false);
    segtest::TestEditor* editor = RecordingRhythmEditor(host, segment, part, setting, sigs);
    const struct {
        int32_t tick;
        std::set<int32_t> lit;
    } cases[] = {{89, {}}, {90, {0}}, {99, {0}}, {100, {0, 1}}, {110, {0, 1, 2}}, {579, {0, 1, 2}}, {580, {}}};
    for (const auto& c : cases) {
        editor->ShowPlayPosition(1, c.tick);
        EXPECT_EQ(LitRows(*editor->GetHeader()), c.lit) << c.tick;
    }
}

// A Human Chord plays its voices spread by offsets seeded by the hit's tick within its bar; the
// rows light as they play, in a later bar of the cell as in its first.
TEST(SoundingRows, AHumanChordMarksItsVoicesAsTheyPlay)
{
    segtest::Host host;
    CRynTimeSigArray sigs;
    sigs.Reset(kRes);
    sigs.AppendBars(0x0404, 4);
    CRynSegmentEvent maker;
    CKepEventKernel setting;
    setting.Copy(*maker.MakeChordRange(4, 48, 0, 0, 0));
    RynPartRecord part;
    part.trackId = 0x0200;
    CRynRhythmSegment segment;
    segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
    const int32_t bar = kRes * 4;
    constexpr int32_t kInBar = 120;
    segment.Insert(bar + kInBar, maker.MakeHumanChord(288, 60, 0, 3, 100, 0, 0), false);
    segtest::TestEditor* editor = RecordingRhythmEditor(host, segment, part, setting, sigs);
    std::vector<int32_t> offsets;
    MakeHumanOffsets(offsets, 4, 60, 288, kInBar);
    ASSERT_EQ(offsets.size(), 4u);
    for (int32_t voice = 0; voice < 4; ++voice) {
        const int32_t starts = kInBar + offsets[size_t(voice)];
        editor->ShowPlayPosition(2, starts - 1);
        EXPECT_FALSE(LitRows(*editor->GetHeader()).count(voice)) << voice;
        editor->ShowPlayPosition(2, starts);
        EXPECT_TRUE(LitRows(*editor->GetHeader()).count(voice)) << voice;
    }
}

TEST(SoundingRows, PageWiseFollowJumpsPastFiveSixthsAndContinuousKeepsTheMarkerCentred)
{
    for (bool continuous : {false, true}) {
        Harness h(false, 400, 300);
        auto* editor = new FollowEditor(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), &h.host);
        editor->continuous = continuous;
        editor->setGeometry(0, 0, 400, 300);
        editor->show();
        ShowWide(*editor, h, KEP_NONE);
        const CRynSegmentLayout& layout = editor->GetLayout();
        CRynSegmentDataCtrl& grid = *editor->GetGrid();
        ASSERT_GT(layout.GetRangeX(), 0);
        editor->SetRecordMode(true);
        const int32_t gw = grid.width();
        const int32_t centre = editor->width() / 2 - layout.GetGridRect().left;
        bool jumped = false;
        for (int32_t tick = 0; tick < 2 * 576 && !jumped; tick += 6) {
            const int32_t before = grid.GetScrollX();
            editor->ShowPlayPosition(1 + tick / 576, tick % 576);
            const int32_t x = layout.TickToViewX(tick, grid.GetScrollX());
            if (continuous) {
                // Once past the centre the marker stays there (within a scroll unit).
                if (grid.GetScrollX() > 0 && grid.GetScrollX() < layout.GetMaxScrollX()) {
                    EXPECT_LE(std::abs(x - centre), layout.GetUnitX()) << tick;
                }
            } else if (grid.GetScrollX() != before) {
                // The jump comes once the marker passed five sixths and puts it at one sixth.
                EXPECT_GT(layout.TickToViewX(tick, before), gw - gw / 6) << tick;
                EXPECT_LE(std::abs(x - gw / 6), layout.GetUnitX()) << tick;
                jumped = true;
            } else {
                EXPECT_LE(x, gw - gw / 6 + layout.TicksToPixels(6)) << tick;
            }
        }
        EXPECT_TRUE(continuous || jumped);
    }
}

TEST(SoundingRows, ContinuousFollowDriftsTowardsThePlayedRowsAndPageWiseWaitsForAPageTurn)
{
    for (bool continuous : {true, false}) {
        Harness h(false, 400, 300);
        auto* editor = new FollowEditor(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), &h.host);
        editor->continuous = continuous;
        editor->setGeometry(0, 0, 400, 300);
        editor->show();
        // The top row sounds through both bars; rows tall enough that the view scrolls.
        h.AddNote(0, 1152, 72);
        SegmentViewSettings view = DefaultSegmentView();
        view.verticalZoom = 300;
        editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, KEP_NONE, nullptr, false, 0x8000);
        editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
        const CRynSegmentLayout& layout = editor->GetLayout();
        CRynSegmentDataCtrl& grid = *editor->GetGrid();
        ASSERT_GT(layout.GetPageY(), 0);
        editor->ScrollTo(grid.GetScrollX(), layout.GetMaxScrollY());
        ASSERT_EQ(grid.GetScrollY(), layout.GetMaxScrollY()) << "the top row out of sight";
        const int32_t row = grid.Model().PitchToRow(72);
        const int32_t u = grid.height() * 2 / 5;
        const int32_t before = u - layout.RowToViewY(row, grid.GetScrollY());
        ASSERT_GT(before, 0);
        editor->SetRecordMode(true);
        for (int32_t tick = 0; tick < 288; tick += 12)
            editor->ShowPlayPosition(1, tick);
        EXPECT_EQ(editor->GetHeader()->GetAverageLitRow(), row);
        const int32_t after = u - layout.RowToViewY(row, grid.GetScrollY());
        if (continuous) {
            EXPECT_LT(after, before) << "the view drifts up towards the played row";
        } else {
            EXPECT_EQ(after, before) << "no page turn yet, so no vertical move";
        }
    }
}

TEST(SoundingRows, LeavingRecordModeBringsTheViewBackUnlessAskedToKeepIt)
{
    for (bool keep : {false, true}) {
        Harness h(false, 400, 300);
        ShowWide(*h.editor, h, KEP_NONE);
        CRynSegmentDataCtrl& grid = *h.Grid();
        const int32_t before = grid.GetScrollX();
        h.editor->SetRecordMode(true);
        for (int32_t tick = 0; tick < 576; tick += 12)
            h.editor->ShowPlayPosition(2, tick);
        const int32_t followed = grid.GetScrollX();
        ASSERT_GT(followed, before);
        h.editor->SetRecordMode(false, false, keep);
        EXPECT_EQ(grid.GetScrollX(), keep ? followed : before) << keep;
    }
}

TEST(SoundingRows, ResizingWhileRecordingKeepsFollowingThePlayPosition)
{
    Harness h(false, 400, 300);
    ShowWide(*h.editor, h, 1);
    const CRynSegmentLayout& layout = h.editor->GetLayout();
    CRynSegmentDataCtrl& grid = *h.Grid();
    ASSERT_GT(layout.GetRangeX(), 0);
    h.editor->SetRecordMode(true);
    for (int32_t tick = 0; tick <= 288; tick += 12)
        h.editor->ShowPlayPosition(2, tick);
    ASSERT_GT(grid.GetScrollX(), 0);
    // A new size (or a view applied) lays the editor out again: the play position stays in
    // sight instead of the view going back to the cursor bar.
    h.editor->resize(440, 320);
    const int32_t played = layout.TickToViewX(576 + 288, grid.GetScrollX());
    EXPECT_GT(grid.GetScrollX(), 0);
    EXPECT_GE(played, 0);
    EXPECT_LT(played, grid.width());
}

TEST(SoundingRows, TheCentreTickIsAtTheMiddleOfTheWholeEditor)
{
    Harness h(false, 400, 300);
    ShowWide(*h.editor, h, 1);
    const CRynSegmentLayout& layout = h.editor->GetLayout();
    CRynSegmentDataCtrl& grid = *h.Grid();
    ASSERT_GT(layout.GetRangeX(), 0);
    const int32_t middle = h.editor->width() / 2 - layout.GetGridRect().left;
    ASSERT_NE(middle, grid.width() / 2) << "the header makes the two middles differ";
    const int32_t songTick = layout.GetStart() + 700;
    h.editor->ScrollToTick(songTick);
    EXPECT_LE(std::abs(layout.TickToViewX(700, grid.GetScrollX()) - middle), layout.GetUnitX());
    EXPECT_LE(std::abs(h.editor->GetCentreTick() - songTick), layout.GetResolution() / 8);
}

TEST(SoundingRows, ThePlayMarkerTakesTheRecordingElementsColourAndShowsOnlyInView)
{
    Harness h;
    h.AddNote(0, 144, 60);
    h.Load();
    h.editor->SetRecordMode(true);
    // Without settings the element's colour falls back to the standard red.
    EXPECT_EQ(h.Grid()->GetMarkerColour(), GetStandardColor(12));
    EXPECT_TRUE(h.Grid()->IsRecordDisplay());
    h.editor->ShowPlayPosition(1, 144);
    const KepRect marker = h.Grid()->GetPlayMarkerRect();
    ASSERT_GT(marker.Width(), 0);
    // The recording display draws the grid through at most four cached tiles.
    (void)h.editor->RenderImage(1.0);
    EXPECT_GE(h.Grid()->TileCount(), 1u);
    EXPECT_LE(h.Grid()->TileCount(), 4u);
    EXPECT_EQ((marker.left + marker.right) / 2, h.Layout().TickToViewX(144, h.Grid()->GetScrollX()));
    // Presses are ignored while recording: nothing is created or selected.
    const std::string before = h.Text();
    const uint32_t tool = RYN_SEG_NOTE;
    h.editor->SetToolState(&tool, nullptr);
    h.Drag(h.At(200, 64), h.At(300, 64));
    EXPECT_EQ(h.Text(), before);
    // And so are the keys: Delete on a selection changes nothing.
    h.editor->GetGrid()->Model().SelectAll(true);
    h.Key(Qt::Key_Delete);
    EXPECT_EQ(h.Text(), before);
    h.editor->SetRecordMode(false);
    EXPECT_FALSE(h.Grid()->IsRecordDisplay());
    EXPECT_EQ(h.Grid()->GetPlayMarkerRect().Width(), 0);
    EXPECT_EQ(h.Grid()->TileCount(), 0u);
}

TEST(SegmentQueries, SelectedPitchClassesAndFlaggedEvents)
{
    Harness h;
    h.AddNote(0, 72, 60);
    h.AddNote(144, 72, 64);
    h.AddNote(288, 72, 72); // another C
    h.Load();
    EXPECT_EQ(h.editor->GetSelectedPitchClasses(), 0);
    h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    // C and E: bit per note, C the lowest.
    EXPECT_EQ(h.editor->GetSelectedPitchClasses(), NoteToMask(1) | NoteToMask(5));
    EXPECT_TRUE(h.editor->HasFlaggedEvents(kSegFlagSelected));
    EXPECT_FALSE(h.editor->HasFlaggedEvents(kSegFlagRecorded | kSegFlagMarkA));
}

} // namespace
