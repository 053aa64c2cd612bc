/*
 * Draws the picture of the song's linkable parts and the links between them. DrawSongLinkDiagram
 * paints in three layers: arrows, then part boxes, then link boxes, each covering the line ends
 * beneath it. Positions come from SongLinkSlot and the caller's layout, and colours are indexed by
 * a part's slot in kSongLinkParts. Parts missing from the song are skipped, along with their
 * pairs.
 */
#include "app/shell/SongLinkDiagram.h"

#include "common/VrxTrace.h"
#include "music/events/RynSongParts.h"
#include "platform/gdi/KepDC.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 9225;
}  // namespace

namespace {
constexpr uint16_t kCheckFirstBox = 409;
constexpr uint16_t kCheckSecondBox = 413;
constexpr int kArrowLength = 10;
constexpr int kArrowHeight = 8;
constexpr int kArrowGap = 3;

int SlotOf(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 1);
    for (size_t i = 0; i < kSongLinkParts.size(); ++i)
        if (kSongLinkParts[i] == trackId)
            return int(i);
    return -1;
}

bool Exists(const CRynSongParts& parts, uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 2);
    return parts.Lookup(trackId) != nullptr;
}

// The line starts at the middle of the leading box, 60 percent down, turns at the link box's
// centre and runs left to the following part. It ends at the middle of the height that link box
// and target share: for 110 to 130 against 99 to 200 that is 120. With the target's right edge at
// 100, the tip is at 103 and the head's base at 113.
void DrawArrow(KepDC& dc, const KepRect& from, const KepRect& box, const KepRect& to, KepColor colour)
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t startX = (from.left + from.right) / 2;
    const int32_t startY = from.top + from.Height() * 60 / 100;
    const int32_t middleX = (box.left + box.right) / 2;
    const int32_t sharedTop = std::max(box.top, to.top);
    const int32_t sharedBottom = std::min(box.bottom, to.bottom);
    const int32_t endY = (sharedTop + sharedBottom) / 2;
    const int32_t tipX = to.right + kArrowGap;
    dc.SelectPen(KepPen{PS_SOLID, 1, colour});
    dc.MoveTo(startX, startY);
    dc.LineTo(middleX, startY);
    dc.LineTo(middleX, endY);
    dc.LineTo(tipX + kArrowLength, endY);
    dc.SelectBrush(KepBrush::Solid(colour));
    const KepPoint head[3] = {{tipX, endY}, {tipX + kArrowLength, endY - kArrowHeight / 2},
                              {tipX + kArrowLength, endY + kArrowHeight / 2}};
    dc.Polygon(head, 3);
}
} // namespace

KepRect SongLinkSlot(const KepRect& area, uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 4);
    const int slot = SlotOf(trackId);
    if (slot < 0)
        return KepRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    const int32_t height = area.Height();
    // Multiplying before dividing keeps rounding from adding up: a height of 100 gives bottoms at
    // 14, 28, 42 and so on to exactly 100. The 1 taken off the top makes neighbouring boxes
    // overlap by a pixel.
    return KepRect{area.left, area.top + height * slot / 7 - 1, area.right, area.top + height * (slot + 1) / 7};
}

// The pair is used as an index without a test, so it must be 0 to 5. Pair 0 is led by 0x0400,
// which has slot 1, so its colour is text[1].
KepColor SongLinkPairColour(const SongLinkColours& colours, int pair)
{
    CVrxTraceScope trace(kFileId, 5);
    const int slot = SlotOf(kSongLinkPairs[size_t(pair)].first);
    return slot >= 0 ? colours.text[size_t(slot)] : 0;
}

void DrawSongLinkDiagram(KepDC& dc, const SongLinkLayout& layout, const CRynSongParts& parts,
                         const SongLinkColours& colours, const KepLogFont& font, const std::string& emptyText)
{
    CVrxTraceScope trace(kFileId, 6);
    const int saved = dc.SaveDC();
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < kSongLinkPairs.size(); ++i) {
        const SongLinkPair& pair = kSongLinkPairs[i];
        if (!Exists(parts, pair.first) || !Exists(parts, pair.second))
            continue;
        // Each part in the pair table has a slot at present; this catches a pair added without
        // one, whose none rectangle would spoil the arrow's coordinates.
        if (SlotOf(pair.first) < 0) {
            AssertFail(kCheckFirstBox);
            continue;
        }
        if (SlotOf(pair.second) < 0) {
            AssertFail(kCheckSecondBox);
            continue;
        }
        DrawArrow(dc, SongLinkSlot(layout.area, pair.first), layout.boxes[i], SongLinkSlot(layout.area, pair.second),
                  SongLinkPairColour(colours, int(i)));
    }
    bool any = false;
    for (size_t slot = 0; slot < kSongLinkParts.size(); ++slot) {
        const RynPartRecord* part = parts.Lookup(kSongLinkParts[slot]);
        if (part == nullptr)
            continue;
        any = true;
        KepRect box = SongLinkSlot(layout.area, kSongLinkParts[slot]);
        dc.SelectPen(KepPen{PS_SOLID, 1, 0x000000});
        dc.SelectBrush(KepBrush::Solid(colours.back[slot]));
        dc.Rectangle(box);
        dc.SetTextColor(colours.text[slot]);
        dc.DrawText(part->name, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (size_t i = 0; i < kSongLinkPairs.size(); ++i) {
        if (!Exists(parts, kSongLinkPairs[i].first) || !Exists(parts, kSongLinkPairs[i].second))
            continue;
        const KepRect& box = layout.boxes[i];
        dc.FillSolidRect(box, SongLinkPairColour(colours, int(i)));
        // Filling all but 2 pixels on each side leaves a frame in the pair's colour around the
        // face colour.
        dc.FillSolidRect(KepRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, colours.face);
    }
    // Reached only when none of the seven parts exists; a single part still gets its box, without
    // arrows.
    if (!any) {
        KepRect page = layout.page;
        KepLogFont plain = font;
        plain.weight = FW_NORMAL;
        dc.SelectFont(plain);
        dc.SetTextColor(0x000000);
        dc.DrawText(emptyText, page, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.RestoreDC(saved);
}
