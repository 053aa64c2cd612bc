/*
 * Breaks a run of bars into printed lines, then breaks those lines into pages. The first step
 * walks the bars while tracking the eighths already used and the current top edge, and leaves each
 * line with a rectangle, a start bar and a section flag. The second step needs only those
 * rectangles and flags, so it must run on the layout's output and with the same row height.
 */
#include "music/printing/RynFrameLines.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2276;
}  // namespace

namespace {
KepRect Union(const KepRect& a, const KepRect& b)
{
    CVrxTraceScope trace(kFileId, 1);
    // An extentless rectangle counts as nothing, so growing a line does not drag in that
    // rectangle's corner.
    if (a.right <= a.left && a.bottom <= a.top)
        return b;
    return KepRect {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}
} // namespace

int32_t RynLayoutFrameLines(const std::vector<RynFrameBar>& bars, int32_t pickupCount, int32_t first, int32_t last,
                            const RynFrameMeasures& m, std::vector<RynFrameLine>& lines)
{
    CVrxTraceScope trace(kFileId, 2);
    lines.clear();
    const int32_t count = int32_t(bars.size());
    if (count == 0)
        return 0;
    if (first < 0 || last >= count || last < first) {
        first = 0;
        last = count - 1;
    }
    const int32_t r = m.rowHeight;
    const int32_t u = m.eighthWidth;
    // Six rows are kept free above the first line.
    int32_t y = 6 * r;
    if (first < pickupCount) {
        RynFrameLine line;
        line.startBar = first;
        int32_t end = m.lineEighths;
        // Pickup bars are placed from last to first, each ending where its successor starts. With
        // 32 eighths, bars of 4 and 2 take 26 to 30 and 30 to 32.
        for (int32_t bar = std::min(pickupCount, last + 1) - 1; bar >= first; --bar) {
            const int32_t start = end - bars[size_t(bar)].eighths;
            line.rect = Union(line.rect, KepRect {start * u, y, end * u, y + 3 * r});
            end = start;
        }
        lines.push_back(line);
        y += r + 3 * r;
    }
    int32_t g = 0;
    RynFrameLine line;
    line.startBar = std::max(first, pickupCount);
    bool any = false;
    for (int32_t bar = std::max(first, pickupCount); bar <= last; ++bar) {
        const int32_t units = bars[size_t(bar)].eighths;
        const bool flag = bars[size_t(bar)].labelled && m.sectionDivider != 0;
        // The test on g keeps a bar wider than the line from leaving an empty line behind it, and
        // a label on the very first bar from starting a break. With 32 eighths, four bars of 8
        // fill a line and the fifth makes 40, so it wraps.
        if (g > 0 && (g + units > m.lineEighths || flag)) {
            lines.push_back(line);
            y += m.lineSpacing + 3 * r;
            if (flag && m.sectionDivider == 2)
                y += 2 * m.lineSpacing;
            line = RynFrameLine {};
            line.startBar = bar;
            line.sectionFlag = flag ? 1 : 0;
            g = 0;
        }
        line.rect = Union(line.rect, KepRect {g * u, y, (g + units) * u, y + 3 * r});
        g += units;
        any = true;
    }
    if (any) {
        lines.push_back(line);
        y += 3 * r;
    }
    return y;
}

void RynPaginateFrameLines(const std::vector<RynFrameLine>& lines, int32_t rowHeight, int32_t contentHeight,
                           uint16_t sectionDivider, std::vector<std::pair<int, int>>& pages)
{
    CVrxTraceScope trace(kFileId, 3);
    pages.clear();
    int32_t available = contentHeight;
    int32_t prev = 0;
    int first = 0;
    for (int i = 0; i < int(lines.size()); ++i) {
        // Each line's need runs from the previous line's end, so gaps count too, plus one row
        // below it.
        const int32_t g = lines[size_t(i)].rect.bottom + rowHeight;
        const bool sectionBreak = lines[size_t(i)].sectionFlag == 1 && sectionDivider == 3;
        if (available < g - prev || sectionBreak) {
            // A page break before the very first line would leave the first page empty
            // only when that line does not fit below the banner; a section break there has
            // nothing to separate.
            if (i > 0 || !sectionBreak) {
                pages.emplace_back(first, i - 1);
                first = i;
                // After a page with the banner alone, the first line stands at the top.
                available = contentHeight - (g - (i == 0 ? lines[0].rect.top : prev));
            } else {
                available -= g - prev;
            }
        } else {
            available -= g - prev;
        }
        prev = g;
    }
    // The last page is still open here; without lines this yields the single pair 0, -1.
    pages.emplace_back(first, int(lines.size()) - 1);
}
