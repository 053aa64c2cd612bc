// The topic drawer's drawing and hit testing.
#include "music/tutorials/topics/KepTopicDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2161;
constexpr KepColor kBlack = 0;
} // namespace

// Nothing is drawn before layout has run or when it gave no lines. A page of one line and one
// picture goes to DrawCover, which centres it both ways; other pages are drawn from the line at
// the scroll position down to the last one.
void CKepTopicDrawer::PaintScreen(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  int32_t scrollX, int32_t scrollY, bool fullColour)
{
    CVrxTraceScope trace(kFileId, 20);
    if (!laidOut_ || lines_.empty())
        return;
    if (lines_.size() == 1 && pictures_.size() == 1) {
        DrawCover(dc, left, top, right, bottom, scrollX, scrollY);
        return;
    }
    int32_t first = -1;
    int32_t offset = 0;
    // The first line starting below scrollY ends the search, and the line before it is the one at
    // the top of the view. With lines at 0, 20 and 40 and scrollY 25, the loop stops at index 2,
    // so first is 1 and offset is 20 - 25 = -5: the line starts five units above the view.
    for (size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i]->y > scrollY) {
            first = static_cast<int32_t>(i) - 1;
            offset = lines_[i - 1]->y - scrollY;
            break;
        }
    }
    // A single line never enters the loop, so it is chosen here and keeps offset 0.
    if (lines_.size() == 1)
        first = 0;
    if (first < 0)
        return;
    DrawLines(dc, left, top, right, bottom, scrollX, offset, first, static_cast<int32_t>(lines_.size()) - 1, fullColour);
}

void CKepTopicDrawer::DrawCover(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scrollX,
                                int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 53);
    // The cover is a page of one picture alone.
    if (pictures_.size() != 1) {
        AssertFail(1442);
        return;
    }
    KepTopicPicture& picture = *pictures_[0];
    const int32_t width = picture.width * scale_;
    const int32_t height = picture.height * scale_;
    // The max keeps a picture larger than the area at its left or top edge instead of pushing it
    // to a negative position. An area 640 wide and a picture 200 wide at scale 2 give (640 - 400)
    // / 2 = 120 before scrolling.
    const int32_t x = std::max(0, right - left - width) / 2 - scrollX;
    const int32_t y = std::max(0, bottom - top - height) / 2 - scrollY;
    // Adding scrollX back stores the unscrolled position, which HitTest uses for centred pictures.
    picture.drawnX = x + scrollX;
    if (picture.bitmap.IsEmpty())
        return;
    const KepColor oldColour = dc.SetTextColor(kBlack);
    dc.StretchBlt({x, y, x + width, y + height}, picture.bitmap, {0, 0, picture.width, picture.height}, SRCCOPY);
    dc.SetTextColor(oldColour);
}

// Draws the part of an inset box that belongs to one line of kind 2, chosen by whether its
// neighbours are also of that kind. The pieces of successive lines join into one outline, so they
// share the height in lineHeights_[2].
void CKepTopicDrawer::DrawInsetEdges(KepDC& dc, size_t index, int32_t y, int32_t leftEdge, int32_t rightEdge) const
{
    CVrxTraceScope trace(kFileId, 54);
    const int32_t h = lineHeights_[2];
    const auto isInset = [&](size_t at) { return at < lines_.size() && lines_[at]->kind == 2; };
    const bool previous = index > 0 && isInset(index - 1);
    const bool next = isInset(index + 1);
    if (!previous) {
        // The top edge runs through the middle of the box's first line.
        dc.MoveTo(leftEdge, y + h);
        dc.LineTo(leftEdge, y + h - h / 2);
        dc.LineTo(rightEdge, y + h - h / 2);
        dc.LineTo(rightEdge, y + h);
    } else if (next) {
        dc.MoveTo(leftEdge, y);
        dc.LineTo(leftEdge, y + h);
        dc.MoveTo(rightEdge, y);
        dc.LineTo(rightEdge, y + h);
    } else {
        dc.MoveTo(leftEdge, y);
        dc.LineTo(leftEdge, y + h / 2);
        dc.LineTo(rightEdge, y + h / 2);
        // GDI's LineTo leaves out its end point, so the side must aim at y - 1 for the pixel at y
        // to be painted and meet the line above.
        dc.LineTo(rightEdge, y - 1);
    }
}

// Places lines relative to firstLine, whose top lands at top + firstOffset, and returns the summed
// height of what it drew. A picture line without a picture adds nothing to that sum.
int32_t CKepTopicDrawer::DrawLines(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   int32_t scrollX, int32_t firstOffset, int32_t firstLine, int32_t lastLine,
                                   bool fullColour)
{
    CVrxTraceScope trace(kFileId, 21);
    (void)bottom;
    if (firstLine < 0 || firstLine >= static_cast<int32_t>(lines_.size()))
        return 0;
    const int32_t margin = printing_ ? 0 : MulDiv(right - left, 3, 100);
    const int32_t indent = MulDiv(right - left - 2 * margin, 15, 100);
    // The box sides stand half an inset line's height outside the indented text. On screen, a
    // width of 1000 gives margin 30 and indent 15% of 940, which is 141; with an inset height of
    // 20 the edge is 171 - 10 = 161.
    const int32_t edge = std::max(0, margin + indent - lineHeights_[2] / 2);
    const int saved = dc.SaveDC();
    dc.SelectPen(KepPen{PS_SOLID, penWidth_, colours_[2]});
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SetStretchBltMode(BLACKONWHITE);
    const KepBitmap& marker = markers_[fullColour ? 1 : 0];
    const int32_t firstY = lines_[static_cast<size_t>(firstLine)]->y;
    int32_t drawn = 0;
    const int32_t last = std::min(lastLine, static_cast<int32_t>(lines_.size()) - 1);
    for (int32_t i = firstLine; i <= last; ++i) {
        const KepTopicLine& line = *lines_[static_cast<size_t>(i)];
        const int32_t y = top + (line.y - firstY) + firstOffset;
        if (line.kind != 3) {
            dc.SetTextColor(colours_[line.kind]);
            int32_t x = left + (line.kind == 2 ? margin + indent : margin) - scrollX;
            bool bold = line.boldStart;
            // Runs alternate between plain and bold, starting from boldStart. The font has to be
            // selected before the run is measured, because its width decides where the next run
            // begins.
            for (const std::string& run : line.runs) {
                SelectFont(dc, line.kind, bold);
                dc.TextOut(x, y, run);
                x += dc.GetTextExtent(run).cx;
                bold = !bold;
            }
            if (line.kind == 2)
                DrawInsetEdges(dc, static_cast<size_t>(i), y, left + edge - scrollX, right - edge - scrollX);
            drawn += lineHeights_[line.kind];
            continue;
        }
        if (line.picture < 0)
            continue;
        KepTopicPicture& picture = *pictures_[static_cast<size_t>(line.picture)];
        const int32_t width = picture.width * scale_;
        const int32_t height = picture.height * scale_;
        const int32_t x = picture.x == -1 ? std::max(0, (right - left - width) / 2) : margin;
        // HitTest reads this position for a picture whose x is -1, so a centred picture must be
        // drawn before its hot spots can be found where they appear.
        picture.drawnX = x;
        dc.SetTextColor(kBlack);
        // White parts of the picture leave the page's background visible.
        dc.StretchBlt({left + x - scrollX, y, left + x - scrollX + width, y + height}, picture.bitmap,
                      {0, 0, picture.width, picture.height}, SRCAND);
        if (!marker.IsEmpty()) {
            for (uint32_t spot : picture.hotSpots) {
                // A spot packs a signed x in its low 16 bits and an unsigned y in its high 16
                // bits. 0x0014FFFE is x -2 and y 20, which at scale 2 puts the marker 4 left of
                // the picture's edge and 40 below its top.
                const int32_t hx = static_cast<int16_t>(spot & 0xFFFF);
                const int32_t hy = static_cast<int32_t>(spot >> 16);
                const int32_t mx = left + x + scale_ * hx - scrollX;
                const int32_t my = y + scale_ * hy;
                dc.StretchBlt({mx, my, mx + marker.Width() * scale_, my + marker.Height() * scale_}, marker,
                              {0, 0, marker.Width(), marker.Height()}, SRCCOPY);
            }
        }
        drawn += height;
    }
    dc.RestoreDC(saved);
    return drawn;
}

// Takes x and y in page coordinates, without scrolling, since they are compared with the stored
// picture positions. The first marker containing the point wins, and sound is left untouched on a
// miss.
bool CKepTopicDrawer::HitTest(int32_t x, int32_t y, uint16_t& sound) const
{
    CVrxTraceScope trace(kFileId, 55);
    for (const auto& picture : pictures_) {
        const int32_t px = picture->x == -1 ? picture->drawnX : picture->x;
        for (size_t i = 0; i < picture->hotSpots.size(); ++i) {
            const int32_t left = px + scale_ * static_cast<int16_t>(picture->hotSpots[i] & 0xFFFF);
            const int32_t top = picture->y + scale_ * static_cast<int32_t>(picture->hotSpots[i] >> 16);
            if (x >= left && x < left + scale_ * markerSize_.cx && y >= top && y < top + scale_ * markerSize_.cy) {
                // sounds runs parallel to hotSpots: entry i of one belongs to entry i of the
                // other, so both must be changed together.
                sound = static_cast<uint16_t>(picture->sounds[i]);
                return true;
            }
        }
    }
    return false;
}
