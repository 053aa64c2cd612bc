/*
 * Paints real pixels into a bitmap and compares them with stored pictures through
 * MatchesDrawingGolden. Three pictures are covered: cells of six segment kinds, a row of notation
 * glyphs, and the colours of three schemes with a gradient. Each test makes a bitmap, draws
 * through a context on it, releases the context and then compares. A deliberate change in drawing
 * needs new golden pictures.
 */
#include <gtest/gtest.h>

#include "DrawingGolden.h"
#include "SegmentFixtures.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepGlyph.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"

namespace {

using namespace segtest;

// One row of four 60 x 24 cells for each kind, drawn with a fixed face.
TEST(CellGolden, CellsOfEachKind) {
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                g_rynStandardScales);
    CRynFormulaSettings chords;
    chords.Init(1, 2);
    CRynFormulaSettings scales;
    scales.Init(0, 2);

    CRynChordSegment chord;
    chord.SetLength(1920, 480);
    chord.SetPattern(0x91000000 | 10);  // A minor
    CRynScaleSegment scale;
    scale.SetLength(1920, 480);
    scale.SetPattern(0xAD500000 | 8);  // G major
    CRynRhythmSegment rhythm;
    rhythm.SetLength(1920, 480);
    Add(rhythm, 0, Hit(240, 0, 3));
    Add(rhythm, 480, Strum(480, 40, 0, 3));
    Add(rhythm, 1200, Hit(240, 1, 2, 60));
    CRynMelodySegment melody;
    melody.SetLength(1920, 480);
    // The pitches are 60, 65, 70, 63, 68, 61, 66 and 71: eight different ones, all inside the
    // range 60..71 given to the row below.
    for (int i = 0; i < 8; ++i) Add(melody, i * 240, Note(200, 60 + (i * 5) % 12));
    CRynDrumSegment drum;
    drum.SetLength(1920, 480);
    // Sixteen beats of 120 ticks fill the 1920. Each fourth one is 36 and the rest are 42, both of
    // which are in the kit below.
    for (int i = 0; i < 16; ++i) Add(drum, i * 120, Beat(60, i % 4 == 0 ? 36 : 42));
    CRynLyricSegment lyric;
    lyric.SetLength(1920, 480);
    Add(lyric, 0, Text(900, "Sing & play"));
    Add(lyric, 960, Text(960, "along"));

    // One factory makes all three settings, and each is copied into its own variable before the
    // next is made.
    CRynSegmentEvent factory;
    CKepEventKernel voices = *factory.MakeChordRange(4, 48, 0, 0, 0);
    CKepEventKernel range = *factory.MakeNoteRange(60, 71);
    const uint8_t kit[] = {36, 38, 42, 46};
    CKepEventKernel drums = *factory.MakeDrumKit(4, kit);

    KepBitmap picture(240, 6 * 24, 0xFFFFFF);
    auto dc = KepCreateBitmapDC(picture);
    // Pairs a segment with the setting or formulas its row is drawn with. The order here is the
    // order of the rows in the picture, so moving an entry changes the golden picture.
    struct RowCase {
        const CRynSegment* segment;
        const CKepEventKernel* setting;
        const CRynFormulaSettings* formulas;
    } rows[] = {{&chord, nullptr, &chords}, {&rhythm, &voices, nullptr}, {&scale, nullptr, &scales},
                {&melody, &range, nullptr},  {&drum, &drums, nullptr},   {&lyric, nullptr, nullptr}};
    for (int r = 0; r < 6; ++r) {
        CKepRectArray cells;
        for (int c = 0; c < 4; ++c) cells.Add({c * 60, r * 24, (c + 1) * 60, (r + 1) * 24});
        RynCellDrawRequest request;
        request.dc = dc.get();
        request.cells = &cells;
        request.lastCell = 3;
        // The melody row shows a cursor on its third cell and the drum row a selected range over
        // cells 1 and 2; the other rows have neither. Rows 0, 2 and 4 are shaded, so both
        // backgrounds appear in the picture.
        request.cursorCell = r == 3 ? 2 : KEP_NONE;
        request.rangeFirst = r == 4 ? 1 : KEP_NONE;
        request.rangeLast = r == 4 ? 2 : KEP_NONE;
        request.font.faceName = "DejaVu Sans";
        request.textColor = 0x602000;
        request.backColor = 0xF0F8FF;
        request.separatorColor = 0x808080;
        request.separatorWidth = 1;
        request.separators = true;
        request.shaded = r % 2 == 0;
        request.partSetting = rows[r].setting;
        request.formulas = rows[r].formulas;
        rows[r].segment->DrawCells(request);
    }
    // The context goes before the picture is read, so that drawing into the bitmap is finished.
    dc.reset();
    EXPECT_TRUE(MatchesDrawingGolden(picture, "cells"));
}

TEST(CellGolden, NotationGlyphRow) {
    KepBitmap picture(35 * 24, 64, 0xFFFFFF);
    auto dc = KepCreateBitmapDC(picture);
    // No outline and a black fill, so the shapes show the glyphs' filled areas alone.
    dc->SelectPen({PS_NULL, 1, 0});
    dc->SelectBrush(KepBrush::Solid(0));
    dc->SetPolyFillMode(WINDING);
    for (uint32_t id = 8960; id <= 8994; ++id) {
        CKepGlyph glyph;
        ASSERT_TRUE(glyph.Load(id)) << id;
        // Each glyph has a slot 24 wide: id 8962 starts at x = 48.
        int32_t x = int32_t(id - 8960) * 24;
        KepSize size = glyph.GetSizeForHeight(56);
        // A glyph too wide at height 56 is sized by width instead. At most 22 pixels leave one
        // free on each side of the slot.
        if (size.cx > 22) size = glyph.GetSizeForWidth(22);
        glyph.DrawInRect(*dc, {x + 1, 4, x + 1 + size.cx, 4 + size.cy});
    }
    dc.reset();
    EXPECT_TRUE(MatchesDrawingGolden(picture, "glyphs"));
}

TEST(CellGolden, ColourSchemeSample) {
    KepBitmap picture(33 * 8, 4 * 16, 0);
    auto dc = KepCreateBitmapDC(picture);
    // Each scheme is a band 16 high and each element a block 8 wide: element 5 of scheme 2 fills
    // 32..40 by 16..32. The fourth band is left for the gradient.
    for (uint16_t scheme = 1; scheme <= 3; ++scheme)
        for (uint16_t element = 1; element <= 33; ++element)
            dc->FillSolidRect({(element - 1) * 8, (scheme - 1) * 16, element * 8, scheme * 16},
                              GetSchemeElementColor(element, scheme));
    KepColorArray gradient;
    MakeGradient(gradient, 33 * 8, GetSchemeElementColor(16, 1), GetSchemeElementColor(17, 1),
                 GetSchemeElementColor(18, 1));
    DrawGradient(*dc, {0, 48, 33 * 8, 64}, &gradient, 0, false);
    dc.reset();
    // There is no text to smooth here, so the limits are much tighter than the defaults: 2 per
    // channel and no pixel beyond that.
    EXPECT_TRUE(MatchesDrawingGolden(picture, "schemes", 2, 0));
}

}  // namespace
