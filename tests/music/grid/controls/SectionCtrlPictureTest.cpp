/*
 * Checks the section grid's picture and its play marker. The picture is judged three ways: against
 * golden images, against a grab of the shown window, and through the draw calls a recording DC
 * collects. The image tests fill the section first, then show the grid, set its title and refresh
 * it, and only then render. The marker tests compare its geometry with the drawer's rectangles
 * less the scroll offset, then drive a marker on its own to check hiding, immediate painting and
 * shading.
 */
#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"

#include "GoldenImage.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "framework/drawing/KepColors.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/grid/drawer/GridRects.h"
#include "platform/gdi/KepRecordingDC.h"

#include <QPainter>
#include <QTest>
#include <QStyle>

#include <string>
#include <vector>

namespace {

using gridtest::GridHarness;

// Eight tracks over ten bars with a stretch of 3/4, chords, section markers with a
// substyle and a key, a tempo jump, a tempo ramp and a volume change.
void Decorate(CRynSection& section)
{
    // The two bars go in first, because the bar numbers below count the lengthened section: eight
    // bars become ten, and 0x0304 holds 3 in its high byte and 4 in its low one.
    section.InsertBars(4, 2, 0x0304);
    CRynSegmentEvent e;
    section.SetBarControl(0, RYN_SEG_SECTION_MARKER, e.MakeSectionMarker(1, 0, 0, "Verse"));
    // SongTextIsPlainAndStaysInItsPlace looks for this exact text, so the two must change
    // together, along with the golden pictures.
    section.SetBarControl(4, RYN_SEG_SECTION_MARKER, e.MakeSectionMarker(2, 0x0008, 0, "Waltz & <b>Bridge</b>"));
    // Two equal values make the jump; the differing pair at bar 6 makes the ramp.
    section.SetBarControl(2, RYN_SEG_TEMPO_CHANGE, e.MakeTempoChange(0, 1166667, 1166667));
    section.SetBarControl(6, RYN_SEG_TEMPO_CHANGE, e.MakeTempoChange(1, 1166667, 750000));
    section.SetBarControl(7, RYN_SEG_VOLUME_CHANGE, e.MakeVolumeChange(0, 800000, 800000));
}

TEST(SectionCtrlPicture, GridOfEightTracksAt100And200Percent)
{
    GridHarness h(8, true);
    Decorate(*h.song.section);
    h.Show();
    h.grid->SetTitle("Sunday Morning", false, false, {"Words and music: A. Writer"});
    h.grid->Refresh(false, true, 0, 0);
    const QImage normal = h.grid->RenderImage(1.0);
    EXPECT_EQ(normal.size(), QSize(800, 600));
    EXPECT_TRUE(MatchesGolden(normal, "section_grid", 24, 600));
    const QImage doubled = h.grid->RenderImage(2.0);
    EXPECT_EQ(doubled.size(), QSize(1600, 1200));
    // The limit is four times the 600 above, since doubling both sides gives four times the
    // pixels.
    EXPECT_TRUE(MatchesGolden(doubled, "section_grid_2x", 24, 2400));
}

TEST(SectionCtrlPicture, TheWindowShowsWhatTheGridPaints)
{
    GridHarness h(8, true);
    Decorate(*h.song.section);
    h.Show();
    h.grid->SetTitle("Sunday Morning", false, false, {"Words and music: A. Writer"});
    h.grid->Refresh(false, true, 0, 0);
    h.sink.show();
    // The window must be on screen before its grid is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.sink));
    const QImage shot = h.grid->grab().toImage();
    // The scroll bars are the window's own; the grid's face is compared left of and above them.
    const int extent = h.grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The extent is in logical pixels and the grab in device pixels: at a ratio of 2, a bar of 16
    // takes 32 off each side.
    const QImage face = shot.copy(0, 0, shot.width() - int(extent * shot.devicePixelRatio()),
                                  shot.height() - int(extent * shot.devicePixelRatio()));
    QImage painted = h.grid->RenderImage(shot.devicePixelRatio()).copy(face.rect());
    // The cursor cell's chooser button is a window of its own, over the face.
    QImage screen = face.convertToFormat(QImage::Format_RGB32);
    painted = painted.convertToFormat(QImage::Format_RGB32);
    // The button may be missing or hidden, and then nothing is masked. Otherwise the same
    // rectangle is blackened in both pictures, so that it doesn't count as a difference.
    if (const QWidget* chooser = KepGetDlgItem(h.grid, CRynSectionCtrl::kChooserId); chooser != nullptr && !chooser->isHidden()) {
        const qreal ratio = shot.devicePixelRatio();
        const QRect covered(QPointF(chooser->geometry().topLeft()) .toPoint() * ratio, chooser->size() * ratio);
        QPainter(&screen).fillRect(covered, Qt::black);
        QPainter(&painted).fillRect(covered, Qt::black);
    }
    // Saving comes before the comparison, so a failing run leaves its picture too.
    if (qEnvironmentVariableIsSet("KES_GRID_SHOT"))
        shot.save(qEnvironmentVariable("KES_GRID_SHOT"));
    ASSERT_EQ(screen.size(), painted.size());
    // Counts each pixel that differs at all, however little. One in a thousand may: a face of 784
    // x 584 has 457856 pixels, which allows 457.
    int differing = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            differing += screen.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
    // At a pixel ratio of 1 the two are the same; scaled, child windows' edges may round apart.
    EXPECT_LE(differing, screen.width() * screen.height() / 1000);
}

TEST(SectionCtrlPicture, SongTextIsPlainAndStaysInItsPlace)
{
    GridHarness h(8, true);
    Decorate(*h.song.section);
    h.song.section->GetParts().GetAt(0)->shortName = "<&";
    h.Show();
    KepRecordingDC dc(800, 600);
    h.grid->Render(dc);
    bool sawLabel = false;
    bool sawName = false;
    for (const KepDrawCall& call : dc.CallsOf("DrawText")) {
        if (call.text.find('<') == std::string::npos && call.text.find('&') == std::string::npos)
            continue;
        // Without DT_NOPREFIX, DrawText would take the & as a mark to underline the next
        // character; with DT_NOCLIP the text could run out of its rectangle.
        EXPECT_NE(call.flags & DT_NOPREFIX, 0u) << call.text;
        EXPECT_EQ(call.flags & DT_NOCLIP, 0u) << call.text;
        sawLabel = sawLabel || call.text == "Waltz & <b>Bridge</b>";
        sawName = sawName || call.text == "<&";
    }
    // Without these two checks the loop would also pass if neither text had been drawn.
    EXPECT_TRUE(sawLabel);
    EXPECT_TRUE(sawName);
}

TEST(SectionCtrlPicture, ThePictureOfTheBackgroundElementLiesUnderTheGrid)
{
    GridHarness h;
    KepRecordingDC plain(800, 600);
    h.grid->Render(plain);
    ASSERT_FALSE(plain.Calls().empty());
    EXPECT_EQ(plain.Calls()[0].op, "FillSolidRect") << "without a picture, the element's colour";
    EXPECT_EQ(plain.Calls()[0].color, h.display.GetColor(210));

    h.display.GetElement(210)->SetImage(1001); // a background of the image library
    h.grid->OnColorsChanged();
    // A fresh recorder, so that call 0 is the first of this rendering: whatever is drawn first
    // lies under the rest.
    KepRecordingDC pictured(800, 600);
    h.grid->Render(pictured);
    ASSERT_FALSE(pictured.Calls().empty());
    EXPECT_EQ(pictured.Calls()[0].op, "StretchBlt") << "the picture, tiled under the bars";
}

TEST(SectionCtrlPlayMarker, FollowsThePlayPositionAndHides)
{
    GridHarness h(8);
    h.grid->Refresh(false, true, 1, 0);
    CRynPlayMarker* marker = h.grid->GetPlayMarker();
    const CRynSectionDrawer& drawer = h.grid->GetDrawer();
    h.grid->SetPlayPosition(1, sectiontest::kBar / 2);
    ASSERT_TRUE(!marker->isHidden());
    const KepRect bar = drawer.GetBarRect(1, 0);
    // The marker is centred on the position: in a bar 176 wide, a marker 4 wide starts 88 - 2 = 86
    // pixels after the bar's left edge.
    const int32_t x = bar.left - h.grid->GetScrollX() + bar.Width() / 2 - marker->width() / 2;
    EXPECT_EQ(marker->x(), x);
    // One pixel is left free at the top, and the height is one less, so the marker still ends at
    // the bar's bottom.
    EXPECT_EQ(marker->y(), bar.top - h.grid->GetScrollY() + 1);
    EXPECT_EQ(marker->height(), bar.Height() - 1);
    // Bars count from 0, so 8 is the first one past the end. The marker only hides: the next valid
    // position shows it again.
    h.grid->SetPlayPosition(8, 0);  // past the last bar
    EXPECT_FALSE(!marker->isHidden());
    h.grid->SetPlayPosition(0, 0);
    EXPECT_TRUE(!marker->isHidden());
    // Stopping at a position puts the cursor on that bar and hides the marker.
    h.grid->SetPlayPosition(5, 10);
    h.grid->Refresh(false, true, 2, 0);
    EXPECT_FALSE(!marker->isHidden());
    EXPECT_EQ(h.grid->GetCursor().bar, 5);
}

// The marker rows name the number of rows in the high byte and the first row in the low one:
// 0x100 plus a track's index is that track alone (a solo), 0 every track.
TEST(SectionCtrlPlayMarker, SpansTheMarkedRowsOnly)
{
    GridHarness h(8);
    const int tracks = h.song.section->GetTrackCount();
    // The cases use track 2 and the last two tracks, so they need at least four.
    ASSERT_GE(tracks, 4);
    CRynPlayMarker* marker = h.grid->GetPlayMarker();
    const CRynSectionDrawer& drawer = h.grid->GetDrawer();
    struct Case {
        uint16_t rows;
        int first;
        int count;
    };
    // With four tracks the last two cases are 0x200, rows 0 and 1, and 0x202, rows 2 and 3.
    const Case cases[] = {{0, 0, tracks},
                          {uint16_t(0x100 | 2), 2, 1},
                          {uint16_t((tracks - 2) << 8), 0, tracks - 2},
                          {uint16_t(0x200 | (tracks - 2)), tracks - 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        h.grid->Refresh(false, true, 1, c.rows);
        h.grid->SetPlayPosition(1, 0);
        ASSERT_FALSE(marker->isHidden());
        const KepRect top = drawer.GetCellRect(c.first, 1);
        const KepRect bottom = drawer.GetCellRect(c.first + c.count - 1, 1);
        EXPECT_EQ(marker->y(), top.top - h.grid->GetScrollY() + 1);
        EXPECT_EQ(marker->y() + marker->height(), bottom.bottom - h.grid->GetScrollY());
    }
}

// A marker that counts its paints.
class CountedMarker : public CRynPlayMarker {
public:
    int paints = 0;

protected:
    // Counts, then lets the base class paint, so the marker behaves as usual.
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CRynPlayMarker::paintEvent(event);
    }
};

TEST(SectionCtrlPlayMarker, MovesHidesAndIsPaintedAtOnce)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Declared after its parent and so destroyed before it: a QWidget deletes its children, which
    // must not happen to one on the stack.
    CountedMarker marker;
    ASSERT_TRUE(marker.Create(&parent, 77));
    EXPECT_TRUE(marker.isHidden()) << "created hidden";

    // The rectangle gives left, top, right and bottom, so the width is 14 - 10 = 4 and the height
    // 60 - 5 = 55.
    marker.MoveMarker({10, 5, 14, 60});
    EXPECT_FALSE(marker.isHidden());
    EXPECT_EQ(marker.geometry(), QRect(10, 5, 4, 55));
    // No events are processed after the move, so a paint that was merely queued would leave the
    // count at 0.
    EXPECT_GT(marker.paints, 0) << "painted before the next event loop turn";

    // The same place again changes nothing; the empty rectangle hides it there.
    const int paints = marker.paints;
    marker.MoveMarker({10, 5, 14, 60});
    EXPECT_EQ(marker.paints, paints);
    marker.MoveMarker({0, 0, 0, 0});
    EXPECT_TRUE(marker.isHidden());
    EXPECT_EQ(marker.geometry(), QRect(0, 0, 0, 0));
    marker.MoveMarker({30, 5, 34, 60});
    EXPECT_FALSE(marker.isHidden());
    EXPECT_EQ(marker.geometry(), QRect(30, 5, 4, 55));
}

TEST(SectionCtrlPlayMarker, ShadedMarkersHaveDarkerEdges)
{
    CRynPlayMarker marker;
    EXPECT_EQ(marker.GetMarkerColor(), GetStandardColor(9)) << "a new marker is blue";
    marker.SetMarkerColor(0x6060FF, true);
    EXPECT_NE(marker.GetEdgeColor(), 0x6060FFu);
    struct Case {
        int width;
        std::vector<std::string> fills;
    };
    // A marker 2 wide is a single fill with no edges; one 8 wide has 2-pixel edges around a middle
    // from 2 to 6.
    const Case cases[] = {
        {2, {"FillSolidRect(0,0,2,10) 0x6060FF"}},
        {8, {"FillSolidRect(0,0,2,10)", "FillSolidRect(2,0,6,10) 0x6060FF", "FillSolidRect(6,0,8,10)"}},
    };
    for (const Case& c : cases) {
        marker.setGeometry(0, 0, c.width, 10);
        KepRecordingDC dc(c.width, 10);
        marker.Draw(dc);
        const std::vector<KepDrawCall> calls = dc.CallsOf("FillSolidRect");
        // The sizes must agree before the loop indexes both lists. Each expected text need only
        // begin the call's text, so the edges, listed without a colour, are checked for place
        // alone.
        ASSERT_EQ(calls.size(), c.fills.size());
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].ToString().rfind(c.fills[i], 0), 0u) << calls[i].ToString();
    }
}

} // namespace
