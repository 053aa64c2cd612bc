#pragma once
#include <cstdint>

#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"

class CKepEventKernel;
class CKepRectArray;
class CRynFormulaSettings;
class CRynSegment;

// What a view hands to CRynSegment::DrawCells to draw a segment over some of its cells.
struct RynCellDrawRequest {
    KepDC* dc = nullptr;
    const CKepRectArray* cells = nullptr;  // every cell of the segment, in order
    int32_t separatorWidth = 0;
    const CRynSegment* content = nullptr;  // what a repeat, autostyle or transient cell shows
    int firstCell = 0;                     // the inclusive run of cells to draw now
    int lastCell = 0;
    int rangeFirst = KEP_NONE;  // the selected range, when both are set
    int rangeLast = KEP_NONE;
    int cursorCell = KEP_NONE;
    KepLogFont font;
    KepColor textColor = 0;
    KepColor backColor = 0xFFFFFF;
    KepColor separatorColor = 0x808080;
    bool focus = false;
    bool separators = false;
    bool shaded = false;
    int32_t focusInset = 0;
    const CKepEventKernel* partSetting = nullptr;  // the track's part setting event
    uint16_t namingA = 0;
    uint16_t namingB = 0;  // sharp or flat preference for note names
    uint32_t namingC = 0;
    const CRynFormulaSettings* formulas = nullptr;  // the default set when null
};

// One run of cells with one look, as DrawCells hands it to the kinds' DrawPreview.
struct RynCellRunContext {
    KepDC* dc = nullptr;
    KepRect run;      // the union of the run's cells
    KepRect segment;  // where the whole segment would lie on this row
    int32_t separatorWidth = 0;
    const CRynSegment* content = nullptr;
    KepLogFont font;
    KepColor ownColor = 0;
    KepColor backColor = 0xFFFFFF;
    KepColor repeatColor = 0xC0C0C0;
    const CKepEventKernel* partSetting = nullptr;
    uint16_t namingA = 0;
    uint16_t namingB = 0;
    uint32_t namingC = 0;
    const CRynFormulaSettings* formulas = nullptr;
};

// Zoom steps of the music views, 25 % to 400 %, and their commands.
const int32_t* GetZoomSteps(int& count);
int32_t GetZoomStep(int index);
int FindZoomStep(int32_t percent, bool exact);
// The next listed step above (or below) a zoom, which Zoom To Width or Height may have left
// between two steps; KEP_NONE past the end of the list.
int32_t NextZoomStep(int32_t percent, bool larger);
uint32_t GetZoomCommand(int index, bool horizontal);
int ZoomCommandToIndex(uint32_t command, bool horizontal);

// The background of a grid cell: plain, or shaded from light at the top to dark below.
void FillCellBackground(KepDC& dc, const KepRect& rect, KepColor color, bool shaded);
// A small note (head and stem) standing in the rectangle.
void DrawNoteIcon(KepDC& dc, const KepRect& rect, KepColor color);
// Text whose "b" and "#" are drawn as flat and sharp signs.
void DrawAccidentalText(KepDC& dc, std::string_view text, const KepRect& place, int scale, bool large);
