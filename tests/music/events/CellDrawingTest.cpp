/*
 * Draws segments of several kinds into rows of cells on a recording context and checks the exact
 * calls, their order, coordinates and colours. CellRow supplies the context, the cell rectangles
 * and a request that joins them; a test adjusts the request, calls DrawCells on a segment and
 * reads the calls back. Because the order is checked too, a change in painting order fails here
 * even if the picture stays the same. The last tests cover the zoom steps, the note icon and the
 * shaded background.
 */
#include <gtest/gtest.h>

#include "AssertCapture.h"
#include "SegmentFixtures.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"

namespace {

using namespace segtest;

constexpr KepColor kInk = 0x000000;
constexpr KepColor kPaper = 0xFFFFFF;

// A row of equal cells and a request that draws all of them.
struct CellRow {
    // Neighbouring cells share an edge: four cells of width 20 span 0..80. The request points at
    // this object's own dc and cells, so a copied row would still draw into the original; keep a
    // CellRow where it was made.
    CellRow(int count, int32_t width, int32_t height) {
        for (int i = 0; i < count; ++i) cells.Add({i * width, 0, (i + 1) * width, height});
        request.dc = &dc;
        request.cells = &cells;
        request.firstCell = 0;
        request.lastCell = count - 1;
        request.textColor = kInk;
        request.backColor = kPaper;
    }
    std::vector<std::string> Lines() const { return dc.Lines(); }
    KepRecordingDC dc;
    CKepRectArray cells;
    RynCellDrawRequest request;
};

// Returned by value, so the event outlives the local factory e.
CKepEventKernel NoteRangeEvent(int lowest, int highest) {
    CRynSegmentEvent e;
    return *e.MakeNoteRange(lowest, highest);
}

CKepEventKernel ChordRange(int voices) {
    CRynSegmentEvent e;
    return *e.MakeChordRange(voices, 48, 0, 0, 0);
}

TEST(CellDrawing, RunsSplitByStateWithTheirColours) {
    CRynMelodySegment empty;
    // 1920 ticks at 480 a cell make the four cells of the row.
    empty.SetLength(1920, 480);
    CellRow row(4, 20, 16);
    row.request.cursorCell = 0;
    row.request.rangeFirst = 1;
    row.request.rangeLast = 3;
    row.request.focus = true;
    row.request.separators = true;
    row.request.separatorWidth = 1;
    row.request.separatorColor = 0x808080;
    empty.DrawCells(row.request);
    // The highlight colour is read from the system colours and written the way the recorder prints
    // colours, so the test does not depend on one scheme.
    const std::string highlight = [] {
        char text[16];
        std::snprintf(text, sizeof text, "0x%06X", KepGetSysColor(COLOR_HIGHLIGHT));
        return std::string(text);
    }();
    std::vector<std::string> lines = row.Lines();
    // Cell 0 holds the cursor and cells 1 to 3 the range, so there are two runs. Each is filled
    // once over its full width, and the outer separators come last, on top of the fills.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "FillSolidRect(0,0,20,16) " + highlight);
    EXPECT_EQ(lines[1], "Rectangle(1,0,20,16) pen=" + highlight + " brush=null");
    // The first 24 characters stop just after "pen", which leaves the pen's description open here;
    // its style is checked at the end through the recorded call.
    EXPECT_EQ(lines[2].substr(0, 24), "Rectangle(1,0,20,16) pen");
    EXPECT_EQ(lines[3], "FillSolidRect(20,0,80,16) 0x000000") << "a range swaps text and background";
    // 0xD3 is 211, which fits 65 percent of the paper's 255 plus 35 percent of the separator's 128
    // (210.55). The blend starts from the paper colour although the range itself is filled black.
    EXPECT_EQ(lines[4], "FillSolidRect(79,0,80,16) 0xD3D3D3") << "the row ends: an inner bar, blended";
    EXPECT_EQ(lines[5], "FillSolidRect(0,0,1,16) 0x808080");
    EXPECT_EQ(lines[6], "FillSolidRect(79,0,80,16) 0x808080");
    EXPECT_EQ(row.dc.Calls()[2].pen.style, PS_ALTERNATE);
}

TEST(CellDrawing, WrappedRowsGetInnerSeparatorsInTheBlendedColour) {
    CRynMelodySegment empty;
    empty.SetLength(1920, 480);
    CellRow row(2, 20, 16);
    row.cells.SetAt(1, {0, 20, 20, 36});  // the second cell wraps onto the next row
    row.request.separators = true;
    row.request.separatorWidth = 2;
    row.request.separatorColor = 0x000000;
    empty.DrawCells(row.request);
    // Each row is filled and gets pale bars where it breaks: at the right of the first cell, and
    // at both sides of the second. The segment's true start and end are then drawn in the full
    // colour, which covers the pale bar at 18,20. 0xA6 is 166, or 65 percent of 255.
    std::vector<std::string> expected = {
        "FillSolidRect(0,0,20,16) 0xFFFFFF", "FillSolidRect(18,0,20,16) 0xA6A6A6",
        "FillSolidRect(0,20,20,36) 0xFFFFFF", "FillSolidRect(0,20,2,36) 0xA6A6A6",
        "FillSolidRect(18,20,20,36) 0xA6A6A6", "FillSolidRect(0,0,2,16) 0x000000",
        "FillSolidRect(18,20,20,36) 0x000000",
    };
    EXPECT_EQ(row.Lines(), expected);
}

TEST(CellDrawing, MelodyNotesAsBlocksAndRollsAsDashes) {
    CRynMelodySegment melody;
    melody.SetLength(1920, 480);
    // The row is 160 pixels for 1920 ticks, so 480 ticks cover 0..40, drawn as 1..39 with one
    // pixel free at each side.
    Add(melody, 0, Note(480, 60));
    CRynSegmentEvent roll;
    Add(melody, 960, *roll.MakeNoteRoll(960, 120, 61, 100, 0, 0));
    CKepEventKernel range = NoteRangeEvent(60, 63);
    CellRow row(4, 40, 30);
    row.request.separatorWidth = 1;
    // The request keeps a pointer, so range has to live until DrawCells returns.
    row.request.partSetting = &range;
    melody.DrawCells(row.request);
    std::vector<std::string> lines = row.Lines();
    // H = 30, row height 5; pitch 60 is row 0, at 20; pitch 61 is row 1, at 15.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "FillSolidRect(0,0,160,30) 0xFFFFFF");
    EXPECT_EQ(lines[1], "FillSolidRect(1,20,39,25) 0x000000");
    // The roll spans 81..159: 78 pixels in dashes of 6 makes 13 dashes, each the first half.
    EXPECT_EQ(lines[2], "FillSolidRect(81,15,84,20) 0x000000");
    // One background fill, one note block and 13 dashes.
    EXPECT_EQ(lines.size(), 2u + 13u);
}

TEST(CellDrawing, RepeatCellsTileTheirContent) {
    CRynMelodySegment content;
    content.SetLength(960, 480);
    Add(content, 0, Note(480, 60));
    CRynMelodySegment repeat;
    repeat.SetLength(1920, 480);
    repeat.SetFillMode(CRynSegment::kFillRepeat);
    CKepEventKernel range = NoteRangeEvent(60, 63);
    CellRow row(4, 40, 30);
    row.request.separatorWidth = 1;
    row.request.partSetting = &range;
    row.request.content = &content;
    repeat.DrawCells(row.request);
    std::vector<KepDrawCall> fills = row.dc.CallsOf("FillSolidRect");
    // The content is 960 ticks long and fits twice into 1920. Its note therefore shows at 1..39
    // and again 80 pixels further on, at 81..119, after the background fill.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[1].args, (std::vector<int32_t>{1, 20, 39, 25}));
    EXPECT_EQ(fills[2].args, (std::vector<int32_t>{81, 20, 119, 25}));
    EXPECT_EQ(fills[1].color, 0xC0C0C0u) << "repeated content in light grey";
    EXPECT_FALSE(row.dc.CallsOf("Ellipse").empty()) << "the repeat sign's dots";
}

TEST(CellDrawing, RhythmHitsAsQuadrilateralsWithAParting) {
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    Add(rhythm, 0, Hit(480, 0, 1));
    CKepEventKernel voices = ChordRange(4);
    CellRow row(4, 40, 30);
    row.request.partSetting = &voices;
    rhythm.DrawCells(row.request);
    std::vector<std::string> expected = {
        "FillSolidRect(0,0,160,30) 0xFFFFFF",
        "Polygon(1,15,39,15,39,24,1,24) pen=0x000000 brush=0x000000",
        "Line(0,15,0,24) pen=0xFFFFFF",
    };
    EXPECT_EQ(row.Lines(), expected);
}

TEST(CellDrawing, StrumHitsLeanByTheirSpread) {
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    Add(rhythm, 0, Strum(480, 60, 0, 1));
    CKepEventKernel voices = ChordRange(4);
    CellRow row(4, 40, 30);
    row.request.partSetting = &voices;
    rhythm.DrawCells(row.request);
    // R = MulDiv(2 x 60, 160, 1920) = 10; the strum is short, so S = 0.
    EXPECT_EQ(row.dc.CallsOf("Polygon")[0].args, (std::vector<int32_t>{6, 15, 39, 15, 39, 24, -4, 24}));
}

TEST(CellDrawing, ChordLabelInNormalAndBoldPieces) {
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    CRynFormulaSettings chords;
    chords.Init(1, 2);
    CRynChordSegment chord;
    chord.SetLength(1920, 480);
    chord.SetPattern(0x89000001);
    CellRow row(4, 40, 30);
    row.request.formulas = &chords;
    chord.DrawCells(row.request);
    std::vector<KepDrawCall> texts = row.dc.CallsOf("DrawText");
    // The expected text is asked from the segment with the same request, so the test does not pin
    // down how the chord is spelled.
    const std::string label = chord.GetLabel(row.request);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, label) << "a plain chord is its name alone";
    EXPECT_EQ(texts[0].font.weight, FW_BOLD);
    EXPECT_EQ(texts[0].font.height, 24);
    // Each character counts as 12 wide, half the font height. A label of three characters would be
    // drawn from 9 to 45 and measured as 7 + 36 = 43, since 30 / 4 truncates to 7.
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{9, 0, 9 + 12 * int32_t(label.size()), 30}));
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    EXPECT_EQ(chord.MeasureLabel(row.request), 30 / 4 + 12 * int32_t(label.size()));
}

TEST(CellDrawing, LyricsAreDrawnAsPlainText) {
    CRynLyricSegment lyric;
    lyric.SetLength(1920, 480);
    Add(lyric, 0, Text(960, "Rock & <b>roll</b>"));
    CellRow row(4, 40, 30);
    lyric.DrawCells(row.request);
    std::vector<KepDrawCall> texts = row.dc.CallsOf("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Rock & <b>roll</b>");
    EXPECT_NE(texts[0].flags & DT_NOPREFIX, 0u) << "an ampersand is no mnemonic";
    // 960 ticks are 80 pixels, and the text rectangle is one pixel smaller on each side.
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{1, 1, 79, 29}));
}

TEST(CellDrawing, AutostyleMarkIsAnOutlinedAtSignInTheFirstRunOnly) {
    CRynMelodySegment autostyle;
    autostyle.SetLength(3840, 480);
    autostyle.SetFillMode(CRynSegment::kFillAutostyle);
    CellRow row(8, 20, 20);
    // The cells' texts in a font of the user's choice; the mark keeps the interface font.
    row.request.font.faceName = "Courier New";
    row.request.font.italic = 1;
    row.request.font.weight = FW_BOLD;
    autostyle.DrawCells(row.request);
    std::vector<KepDrawCall> ats = row.dc.CallsOf("TextOut");
    // The sign is written several times: the paper colour goes first to form the outline, and the
    // ink comes last, on top.
    ASSERT_EQ(ats.size(), 5u);
    EXPECT_EQ(ats[4].text, "@");
    EXPECT_EQ(ats[4].textColor, kInk);
    EXPECT_EQ(ats[0].textColor, kPaper);
    for (const KepDrawCall& at : ats) {
        EXPECT_EQ(at.font.faceName, GetInterfaceLogFont(0, false).faceName);
        EXPECT_NE(at.font.faceName, "Courier New");
        EXPECT_EQ(at.font.weight, FW_NORMAL);
        EXPECT_EQ(at.font.italic, 0);
        EXPECT_EQ(at.font.height, 19) << "19/20 of the row's height";
    }

    CellRow later(8, 20, 20);
    // Drawing starts at x = 40, past the limit of 1.5 x 20 = 30, so no mark is due.
    later.request.firstCell = 2;
    autostyle.DrawCells(later.request);
    EXPECT_TRUE(later.dc.CallsOf("TextOut").empty()) << "a run beyond 1.5 cell heights has no mark";
}

TEST(CellDrawing, InvalidCellIndicesAreAnInternalFault) {
    CRynMelodySegment melody;
    melody.SetLength(1920, 480);
    CellRow row(2, 20, 20);
    // Two cells allow the indices 0 and 1. The request must be refused with a single assertion
    // before anything is drawn, and the capture has to exist before the call to count it.
    row.request.lastCell = 2;
    AssertCapture capture;
    melody.DrawCells(row.request);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(row.dc.Calls().empty());
}

TEST(MusicDrawingHelpers, ZoomSteps) {
    // With true an exact step is required, so 99 finds none. With false a step is found anyway: 31
    // gives the first and 1000 the last of the 13.
    EXPECT_EQ(FindZoomStep(99, true), KEP_NONE);
    EXPECT_EQ(FindZoomStep(99, false), 5);
    EXPECT_EQ(FindZoomStep(31, false), 0);
    EXPECT_EQ(FindZoomStep(1000, false), 12);
    EXPECT_EQ(FindZoomStep(160, true), 8);
    EXPECT_EQ(GetZoomCommand(6, true), 59848u);
    EXPECT_EQ(ZoomCommandToIndex(59870, false), 12);
    // Each step's command tells on the status bar what it does, and names itself in its tip.
    for (int i = 0; i < 13; ++i) {
        const std::string percent = std::to_string(GetZoomStep(i)) + "%";
        EXPECT_EQ(KepLoadString(GetZoomCommand(i, true)), "Set the horizontal zoom to " + percent + "\nH-Zoom " + percent);
        EXPECT_EQ(KepLoadString(GetZoomCommand(i, false)), "Set the vertical zoom to " + percent + "\nV-Zoom " + percent);
    }
}

TEST(MusicDrawingHelpers, NoteIconAndShadedBackground) {
    KepRecordingDC dc;
    DrawNoteIcon(dc, {0, 0, 20, 14}, 0x0000FF);
    // Head 7 wide and 6 high on the bottom edge, its right side 2 inside.
    EXPECT_EQ(dc.Lines()[0], "Ellipse(11,8,18,14) pen=0x0000FF brush=0x0000FF");
    // The stem stands on the head's last pixel column, 17, because the right edge 18 is exclusive,
    // and it runs down to the middle of the head (8 + 3 = 11).
    EXPECT_EQ(dc.Lines()[1], "Line(17,0,17,11) pen=0x0000FF");
    // Drops the icon's calls so that the indices below start at the background.
    dc.Clear();
    FillCellBackground(dc, {0, 0, 10, 5}, 0x808080, true);
    // One fill for each of the five pixel rows. At the top, 128 + 20 percent of 127 gives 153, or
    // 0x99.
    ASSERT_EQ(dc.Calls().size(), 5u);
    EXPECT_EQ(dc.Calls()[0].color, 0x999999u) << "20 percent toward white at the top";
}

}  // namespace
