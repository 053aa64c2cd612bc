#include "music/songdialogs/RynImportGridRows.h"

#include "platform/ui/KepReadableText.h"

#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2125;
}  // namespace

// The section grid's single-line layout: a margin of 5 % each side, whole eighth-note
// units across, a row height from the width capped so that the rows and a header fit the
// height, and the line of the header row plus the track rows centred vertically.
RynImportGridRows RynSingleLineGridRows(int32_t boxWidth, int32_t boxHeight, int trackCount, int32_t lineQuarters,
                                        int32_t lineHeight)
{
    CVrxTraceScope trace(kFileId, 1);
    RynImportGridRows rows;
    if (boxWidth <= 0 || boxHeight <= 0 || trackCount <= 0)
        return rows;
    // The grid takes the line length and row ratio as given (seven quarters at 250 here).
    const int32_t eighths = 2 * std::max<int32_t>(1, lineQuarters);
    const int32_t ratio = std::max<int32_t>(1, lineHeight);
    const int32_t margin = MulDiv(boxWidth, 5, 100);
    const int32_t unit = std::max<int32_t>(1, (boxWidth - 2 * margin) / eighths);
    int32_t height = std::max<int32_t>(1, MulDiv(unit * eighths, ratio, 3600));
    // As the grid lays its one line out on screen: rows never lower than readable text, the
    // markers' margins kept.
    height = std::max<int32_t>(std::max<int32_t>(1, KepReadableTextHeight()),
                               std::min(height, boxHeight / (trackCount + 4)));
    const int32_t lineTop = std::max((boxHeight - (trackCount + 1) * height) / 2, height * 3 / 2);
    rows.top = lineTop + height;
    rows.height = height;
    return rows;
}
