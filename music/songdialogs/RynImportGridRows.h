#pragma once
#include <cstdint>

// Where the track rows of a section grid laid out on one line stand, worked out from the
// grid's size and the section's track count alone, so that a table beside the grid can
// be placed row for row before the grid has ever been shown or painted.
struct RynImportGridRows {
    int32_t top = 0;     // the first track row's top, in the grid's window
    int32_t height = 0;  // one track row
};

// boxWidth and boxHeight: the grid's window less its scroll bar extent; lineQuarters and
// lineHeight: the layout values given to the grid with the section.
RynImportGridRows RynSingleLineGridRows(int32_t boxWidth, int32_t boxHeight, int trackCount, int32_t lineQuarters,
                                        int32_t lineHeight);
