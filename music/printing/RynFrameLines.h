#pragma once
#include "platform/core/KepRect.h"

#include <cstdint>
#include <utility>
#include <vector>

// One bar as the chord sheet's line layout sees it.
struct RynFrameBar {
    int32_t eighths = 8;
    bool labelled = false; // the bar starts a section marker with a label
};

// One printed line of the chord sheet, in content coordinates.
struct RynFrameLine {
    int32_t startBar = 0;
    int32_t sectionFlag = 0; // the line begins at a labelled bar that divides sections
    KepRect rect;
};

struct RynFrameMeasures {
    int32_t lineEighths = 32; // 2t
    int32_t eighthWidth = 1;  // u
    int32_t rowHeight = 1;    // R, one of a line's three strips
    int32_t lineSpacing = 0;  // L
    uint16_t sectionDivider = 0;
};

// Lays the printed bars into lines of a fixed number of eighths, below the banner: pickup
// bars right-aligned on a line of their own, a new line where the next bar does not fit
// or where a labelled bar divides sections. Answers the total height of the lines.
int32_t RynLayoutFrameLines(const std::vector<RynFrameBar>& bars, int32_t pickupCount, int32_t first, int32_t last,
                            const RynFrameMeasures& m, std::vector<RynFrameLine>& lines);

// The pages as (first line, last line) pairs: a page ends where the next line does not
// fit in the content height, or before a section line when sections break pages. A first
// line too tall for the room below the banner gives a page with the banner alone (last < first).
void RynPaginateFrameLines(const std::vector<RynFrameLine>& lines, int32_t rowHeight, int32_t contentHeight,
                           uint16_t sectionDivider, std::vector<std::pair<int, int>>& pages);
