// The view's geometry, tab strips and painting.
#include "framework/app/KepView.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepCtrl.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepEdgePaint.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The first argument of each trace scope in this file; the second argument is a number that
// differs from function to function.
constexpr uint16_t kFileId = 1112;
// Number of the application's general item that Scheme() reads; the value is handed to SchemeColor
// with each element number.
constexpr uint16_t kSchemeItem = 108;
// Number of the general item that Paint reads to choose between border kinds 1 and 2 for outlines
// of the second style.
constexpr uint16_t kFlatItem = 107;

// Asks the theme set on CKepCtrl. While none is set, a default-constructed CKepThemeXP answers
// instead; being a function-local static, it is built once, on first use.
KepColor SchemeColor(uint16_t element, uint16_t scheme)
{
    CVrxTraceScope trace(kFileId, 53);
    static const CKepThemeXP fallback;
    const CKepThemeXP* theme = CKepCtrl::Theme() != nullptr ? CKepCtrl::Theme() : &fallback;
    return theme->GetSchemeColor(element, scheme);
}

// Right and bottom are exclusive, so equal edges already mean empty, and an inverted rectangle
// counts as empty too.
bool IsEmpty(const KepRect& r)
{
    CVrxTraceScope trace(kFileId, 54);
    return r.right <= r.left || r.bottom <= r.top;
}

// The end point is not drawn, so callers pass one pixel past the last one they want: (5, 0) to (8,
// 0) colours x 5, 6 and 7. The previous pen is put back.
void Line(KepDC& dc, KepColor color, int x1, int y1, int x2, int y2)
{
    CVrxTraceScope trace(kFileId, 55);
    const KepPen old = dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

// The null pen keeps the polygon from getting an outline of its own; callers draw the edges
// afterwards with Line, in several colours. Pen and brush are both put back.
void FillPolygon(KepDC& dc, const KepPoint* points, int count, KepColor color)
{
    CVrxTraceScope trace(kFileId, 56);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_NULL, 1, 0});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    dc.Polygon(points, count);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// Left and top are inside, right and bottom are not, so a point on the line shared by two
// neighbouring rectangles belongs to just one of them.
bool Contains(const KepRect& r, KepPoint p)
{
    CVrxTraceScope trace(kFileId, 57);
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
} // namespace

// Without an application object the scheme is 0. The value is read again at each paint, so a
// changed setting shows with the next one.
uint16_t CKepView::Scheme() const
{
    CVrxTraceScope trace(kFileId, 58);
    CKepApp* app = KepGetApp();
    return static_cast<uint16_t>(app != nullptr ? app->GetGeneralItem(kSchemeItem, 0) : 0);
}

// Divides the client area into zone area, strips and corner, and derives the slopes from the
// strips' thickness. It reads the text height, so it has to run again after a change of fonts or
// tab sides as well as after a change of size.
void CKepView::RecalcRects()
{
    CVrxTraceScope trace(kFileId, 59);
    const int cx = width();
    const int cy = height();
    zoneArea_ = entryStrip_ = groupStrip_ = corner_ = KepRect{};
    const int thickness = fonts_.textHeight + border_ + 7;
    // Each line is the strip's edge towards the zone area. With a text height of 13 the thickness
    // is 13 + 2 + 7 = 22, so in a view 600 high the line is 22 for a strip at the top and 578 for
    // one at the bottom.
    int entryLine = entrySide_ == 1 ? thickness : entrySide_ == 2 ? cy - thickness : 0;
    int groupLine = groupSide_ == 1 ? thickness : groupSide_ == 2 ? cx - thickness : 0;
    // In a view smaller than the strip, the line stays inside the client area. With a height of 10
    // and a bottom strip of 22, the line is -12 and becomes 0: the strip takes the full height and
    // the zone area has none.
    entryLine = std::clamp(entryLine, 0, std::max(cy, 0));
    groupLine = std::clamp(groupLine, 0, std::max(cx, 0));
    zoneArea_ = {0, 0, cx, cy};
    if (entrySide_ == 1) {
        entryStrip_ = {0, 0, cx, entryLine};
        zoneArea_.top = entryLine;
    } else if (entrySide_ == 2) {
        entryStrip_ = {0, entryLine, cx, cy};
        zoneArea_.bottom = entryLine;
    }
    if (groupSide_ == 1) {
        groupStrip_ = {0, 0, groupLine, cy};
        zoneArea_.left = groupLine;
    } else if (groupSide_ == 2) {
        groupStrip_ = {groupLine, 0, cx, cy};
        zoneArea_.right = groupLine;
    }
    // With both strips shown, the square where they meet goes to the corner and is cut from both.
    // In 800 by 600 with groups left, entries at the bottom and 22 pixels each, the corner is (0,
    // 578, 22, 600), the entry strip starts at x 22 and the group strip ends at y 578.
    if (entrySide_ != 0 && groupSide_ != 0) {
        corner_ = {groupSide_ == 1 ? 0 : groupLine, entrySide_ == 1 ? 0 : entryLine, groupSide_ == 1 ? groupLine : cx,
                   entrySide_ == 1 ? entryLine : cy};
        if (groupSide_ == 1)
            entryStrip_.left = groupLine;
        else
            entryStrip_.right = groupLine;
        if (entrySide_ == 1)
            groupStrip_.top = entryLine;
        else
            groupStrip_.bottom = entryLine;
    }
    // The slanted side of a tab goes one pixel along the strip for two across it, hence the half:
    // (22 - 2 - 2) / 2 = 9. A hidden strip has no thickness and gives (0 - 2 - 2) / 2 = -2, so
    // code using the slopes must check the pitch or the strip first.
    entrySlope_ = (entryStrip_.Height() - border_ - 2) / 2;
    groupSlope_ = (groupStrip_.Width() - border_ - 2) / 2;
}

// Depends on the fonts alone. With an average character width of 6 and 15 characters, a tab is 90
// pixels long. The group bitmap is measured before it is turned: 88 wide and, for a text height of
// 13, 14 high.
void CKepView::RecalcTabSizes()
{
    CVrxTraceScope trace(kFileId, 60);
    entryTabWidth_ = fonts_.averageCharWidth * entryTabChars_;
    groupTabLength_ = fonts_.averageCharWidth * groupTabChars_;
    groupBitmapWidth_ = groupTabLength_ - 2;
    groupBitmapHeight_ = fonts_.textHeight + 1;
}

// Works out how many steps the entry tabs can scroll. It needs current strips, slopes and tab
// sizes, so RecalcRects and RecalcTabSizes come first, and it must run again when the number of
// entries or the current group changes.
void CKepView::UpdateEntryScroll()
{
    CVrxTraceScope trace(kFileId, 61);
    const int before = entryLimit_;
    const int beforeFirst = firstEntry_;
    const int pitch = EntryPitch();
    const int count = GetEntryCount(currentGroup_);
    entryLimit_ = 0;
    if (currentGroup_ != kNone && pitch > 0) {
        // The tabs share what is left after two slopes at each end, where the scroll buttons go,
        // and one for the first tab's slant. With width 600, slope 9 and pitch 99, (600 - 45 - 1)
        // / 99 = 5 tabs fit, so 8 entries give a limit of 3. At least one tab counts as visible,
        // however narrow the strip.
        const int visible = std::max(1, (entryStrip_.Width() - 5 * entrySlope_ - 1) / pitch);
        entryLimit_ = count > visible ? count - visible : 0;
    }
    // When the strip grows or entries go, the old scroll position may lie past the new limit:
    // first entry 3 with a limit of 1 becomes 1, which leaves no needless gap at the end.
    firstEntry_ = std::min(firstEntry_, entryLimit_);
    // A repaint is needed only if the scroll buttons appear or vanish, or the tabs shift. A limit
    // going from 3 to 2 with the same first tab changes nothing on the screen.
    if ((before > 0) != (entryLimit_ > 0) || beforeFirst != firstEntry_)
        InvalidateEntryStrip();
}

// The counterpart of UpdateEntryScroll down the group strip: height takes the place of width, and
// the groups are counted whether or not one is current.
void CKepView::UpdateGroupScroll()
{
    CVrxTraceScope trace(kFileId, 62);
    const int before = groupLimit_;
    const int beforeFirst = firstGroup_;
    const int pitch = GroupPitch();
    groupLimit_ = 0;
    if (pitch > 0) {
        const int visible = std::max(1, (groupStrip_.Height() - 5 * groupSlope_ - 1) / pitch);
        groupLimit_ = GetGroupCount() > visible ? GetGroupCount() - visible : 0;
    }
    firstGroup_ = std::min(firstGroup_, groupLimit_);
    if ((before > 0) != (groupLimit_ > 0) || beforeFirst != firstGroup_)
        InvalidateGroupStrip();
}

// Scrolls by the least amount that shows the current group and its current entry. It relies on the
// limits from UpdateGroupScroll and UpdateEntryScroll; where a limit is 0 all tabs fit and nothing
// moves.
void CKepView::EnsureCurrentVisible()
{
    CVrxTraceScope trace(kFileId, 63);
    if (groupLimit_ > 0 && currentGroup_ != kNone && GroupPitch() > 0) {
        const int visible = std::max(1, (groupStrip_.Height() - 5 * groupSlope_ - 1) / GroupPitch());
        const int before = firstGroup_;
        if (currentGroup_ < firstGroup_)
            firstGroup_ = currentGroup_;
        else if (currentGroup_ >= firstGroup_ + visible)
            firstGroup_ = groupLimit_ + currentGroup_ - GetGroupCount() + 1;
        if (before != firstGroup_)
            InvalidateGroupStrip();
    }
    const KepViewGroup* group = GetGroup(currentGroup_);
    if (entryLimit_ > 0 && group != nullptr && group->currentEntry != kNone && EntryPitch() > 0) {
        const int visible = std::max(1, (entryStrip_.Width() - 5 * entrySlope_ - 1) / EntryPitch());
        const int before = firstEntry_;
        const int current = group->currentEntry;
        if (current < firstEntry_)
            firstEntry_ = current;
        else if (current >= firstEntry_ + visible)
            firstEntry_ = entryLimit_ + current - GetEntryCount(currentGroup_) + 1;
        if (before != firstEntry_)
            InvalidateEntryStrip();
    }
}

// A hit on a group tab sets the group and leaves the entry at kNone; a hit on an entry tab sets
// both. On a miss both are kNone. Callers tell the two strips apart by the entry.
bool CKepView::HitTestTab(KepPoint point, int& group, int& entry) const
{
    CVrxTraceScope trace(kFileId, 64);
    group = kNone;
    entry = kNone;
    if (!IsEmpty(groupStrip_)) {
        KepRect area = groupStrip_;
        // Two slopes at each end are left out even when no scroll buttons are shown, just as the
        // painting clips its tabs there.
        area.top += 2 * groupSlope_;
        area.bottom -= 2 * groupSlope_;
        if (groupSide_ == 1)
            area.left += border_;
        else
            area.right -= border_;
        if (Contains(area, point)) {
            for (int i = firstGroup_; i < GetGroupCount(); ++i) {
                const int y0 = groupStrip_.top + 3 * groupSlope_ + (i - firstGroup_) * GroupPitch();
                // Only the straight part of a tab counts. The slants between two tabs, one slope
                // long, belong to neither, so a click there misses.
                if (point.y >= y0 && point.y < y0 + groupTabLength_) {
                    group = i;
                    return true;
                }
            }
        }
    }
    if (!IsEmpty(entryStrip_) && currentGroup_ != kNone) {
        KepRect area = entryStrip_;
        area.left += 2 * entrySlope_;
        area.right -= 2 * entrySlope_;
        if (entrySide_ == 1)
            area.top += border_;
        else
            area.bottom -= border_;
        if (Contains(area, point)) {
            for (int i = firstEntry_; i < GetEntryCount(currentGroup_); ++i) {
                // Must stay in step with x0 in PaintEntryTabs, or clicks would land beside the
                // tabs drawn. With slope 9, pitch 99 and first entry 2, entry 3 starts 27 + 99 =
                // 126 pixels into the strip.
                const int x0 = entryStrip_.left + 3 * entrySlope_ + (i - firstEntry_) * EntryPitch();
                if (point.x >= x0 && point.x < x0 + entryTabWidth_) {
                    group = currentGroup_;
                    entry = i;
                    return true;
                }
            }
        }
    }
    return false;
}

// Buttons 1 and 3 are the left and right ends of the entry strip, 2 and 4 the top and bottom ends
// of the group strip. A button exists only while its strip can scroll; otherwise the result is
// false and rect is left as it was.
bool CKepView::GetScrollButtonRect(int button, KepRect& rect) const
{
    CVrxTraceScope trace(kFileId, 65);
    const bool entryButton = button == 1 || button == 3;
    const bool groupButton = button == 2 || button == 4;
    // The limit alone is not enough: a hidden strip still counts one visible tab, so 8 entries
    // give it a limit of 7. The side must be checked too.
    if (entryButton && entryLimit_ > 0 && entrySide_ != 0) {
        rect = entryStrip_;
        if (button == 1)
            rect.right = rect.left + 2 * entrySlope_;
        else
            rect.left = rect.right - 2 * entrySlope_;
        return true;
    }
    if (groupButton && groupLimit_ > 0 && groupSide_ != 0) {
        rect = groupStrip_;
        if (button == 2)
            rect.bottom = rect.top + 2 * groupSlope_;
        else
            rect.top = rect.bottom - 2 * groupSlope_;
        return true;
    }
    return false;
}

// Sets button to 0 on a miss, a number no scroll button has.
bool CKepView::HitTestScrollButton(KepPoint point, int& button) const
{
    CVrxTraceScope trace(kFileId, 66);
    for (int b = 1; b <= 4; ++b) {
        KepRect r;
        if (GetScrollButtonRect(b, r) && Contains(r, point)) {
            button = b;
            return true;
        }
    }
    button = 0;
    return false;
}

// Moves one tab per call and keeps the first tab between 0 and the limit. At either end, or for an
// unknown button, it returns before the repaint.
void CKepView::ScrollTabs(int button)
{
    CVrxTraceScope trace(kFileId, 67);
    if (button == 1 && firstEntry_ > 0)
        --firstEntry_;
    else if (button == 3 && firstEntry_ < entryLimit_)
        ++firstEntry_;
    else if (button == 2 && firstGroup_ > 0)
        --firstGroup_;
    else if (button == 4 && firstGroup_ < groupLimit_)
        ++firstGroup_;
    else
        return;
    if (button == 1 || button == 3)
        InvalidateEntryStrip();
    else
        InvalidateGroupStrip();
}

// Only queues the area through QWidget::update; the painting follows from the event loop, and
// requests made before then are merged.
void CKepView::Invalidate(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 68);
    if (!IsEmpty(rect))
        update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void CKepView::InvalidateEntryStrip()
{
    CVrxTraceScope trace(kFileId, 69);
    Invalidate(entryStrip_);
}

void CKepView::InvalidateGroupStrip()
{
    CVrxTraceScope trace(kFileId, 70);
    Invalidate(groupStrip_);
}

// Width and height are those of the upright text; a turned result has them swapped. With both
// direction flags set, counterclockwise wins; with neither, the upright bitmap is returned. A size
// without pixels gives an empty bitmap.
KepBitmap CKepView::MakeRotatedTextBitmap(int width, int height, KepColor text, KepColor back, const KepLogFont& font,
                                          const std::string& name, bool counterClockwise, bool clockwise)
{
    CVrxTraceScope trace(kFileId, 71);
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    KepBitmap upright;
    {
        KepPainterDC dc(image);
        const KepLogFont old = dc.SelectFont(font);
        dc.SetTextColor(text);
        dc.SetBkColor(back);
        dc.SetTextAlign(TA_CENTER);
        const KepRect all{0, 0, width, height};
        // A new QImage has undefined pixels, so the opaque rectangle is needed to fill the
        // background around the text as well as behind it.
        dc.ExtTextOut(width / 2, 0, ETO_OPAQUE, &all, name);
        dc.SelectFont(old);
        upright = dc.ReadPixels(all);
    }
    if (!counterClockwise && !clockwise)
        return upright;
    KepBitmap turned(height, width);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            // Counterclockwise, the text reads from bottom to top: in an 88 by 14 bitmap, pixel
            // (0, 0) goes to (0, 87). Clockwise it goes to (13, 0), and the text reads downwards.
            if (counterClockwise)
                turned.SetPixel(j, width - 1 - i, upright.GetPixel(i, j));
            else
                turned.SetPixel(height - 1 - j, i, upright.GetPixel(i, j));
        }
    }
    return turned;
}

// Names, fonts and colours are fixed in the bitmaps, so a change of any of them needs remake;
// without it only groups that have no bitmap yet get one. The two bitmaps are made together, so
// testing the normal one is enough.
void CKepView::BuildGroupBitmaps(bool remake)
{
    CVrxTraceScope trace(kFileId, 72);
    if (!hasFonts_ || groupBitmapWidth_ <= 0 || groupBitmapHeight_ <= 0)
        return;
    for (auto& group : groups_) {
        if (!remake && !group->normalBitmap.IsEmpty())
            continue;
        group->normalBitmap = MakeRotatedTextBitmap(groupBitmapWidth_, groupBitmapHeight_, KepGetSysColor(COLOR_BTNTEXT),
                                                    KepGetSysColor(COLOR_BTNFACE), fonts_.normal, group->name, true, false);
        group->selectedBitmap = MakeRotatedTextBitmap(groupBitmapWidth_, groupBitmapHeight_,
                                                      KepGetSysColor(COLOR_BTNTEXT), KepGetSysColor(COLOR_BTNHIGHLIGHT),
                                                      fonts_.bold, group->name, true, false);
    }
}

// The order matters: the scroll limits divide the strip lengths from RecalcRects by a pitch made
// of its slopes and the sizes from RecalcTabSizes.
void CKepView::OnSizeChanged()
{
    CVrxTraceScope trace(kFileId, 73);
    RecalcRects();
    Relayout();
    RecalcTabSizes();
    UpdateEntryScroll();
    UpdateGroupScroll();
}

void CKepView::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 74);
    QWidget::resizeEvent(event);
    OnSizeChanged();
}

void CKepView::DrawScrollButton(KepDC& dc, const KepRect& rect, bool horizontal, bool end, bool pressed,
                                uint16_t scheme) const
{
    CVrxTraceScope trace(kFileId, 75);
    const KepRect face{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    dc.FillSolidRect(face, SchemeColor(8, scheme));
    const KepColor edge = SchemeColor(9, scheme);
    // The same edge colour along the left and top makes the button look raised; along the bottom
    // and right it makes it look pushed in.
    if (!pressed) {
        Line(dc, edge, face.left, face.bottom - 1, face.left, face.top);
        Line(dc, edge, face.left, face.top, face.right, face.top);
    } else {
        Line(dc, edge, face.left, face.bottom - 1, face.right - 1, face.bottom - 1);
        Line(dc, edge, face.right - 1, face.bottom - 1, face.right - 1, face.top - 1);
    }
    const int size = std::min(face.Width(), face.Height());
    // For a face of 16 by 20 the arrow has 16 / 3 = 5 lines, 1 to 9 pixels long, and its tip lies
    // 16 * 2 / 14 = 2 pixels from the middle. A pressed button moves the arrow one pixel right and
    // down.
    const int lines = size / 3;
    const int shift = pressed ? 1 : 0;
    const int cx = (face.left + face.right) / 2 + shift;
    const int cy = (face.top + face.bottom) / 2 + shift;
    const int first = size * 2 / 14;
    const KepColor arrow = KepGetSysColor(COLOR_BTNTEXT);
    for (int n = 0; n < lines; ++n) {
        // Line n of the triangle: at its tip it is one pixel long, widening by two each line.
        const int along = end ? cx + first - n : cx - first + n;
        if (horizontal)
            Line(dc, arrow, along, cy - n, along, cy + n + 1);
        else
            Line(dc, arrow, cx - n, end ? cy + first - n : cy - first + n, cx + n + 1,
                 end ? cy + first - n : cy - first + n);
    }
}

void CKepView::PaintEntryTabs(KepDC& dc, uint16_t scheme) const
{
    CVrxTraceScope trace(kFileId, 76);
    KepRect strip = entryStrip_;
    const bool top = entrySide_ == 1;
    dc.FillSolidRect(strip, SchemeColor(7, scheme));
    if (top)
        strip.top += border_ - 1;
    else
        strip.bottom -= border_ - 1;
    if (entryLimit_ > 0) {
        KepRect r;
        if (GetScrollButtonRect(1, r))
            DrawScrollButton(dc, r, true, false, pressedButton_ == 1 && pressedIn_, scheme);
        if (GetScrollButtonRect(3, r))
            DrawScrollButton(dc, r, true, true, pressedButton_ == 3 && pressedIn_, scheme);
    }
    const int count = GetEntryCount(currentGroup_);
    const KepViewGroup* group = GetGroup(currentGroup_);
    // The strip's background and scroll buttons are already painted here, so a group without
    // entries still shows a plain strip.
    if (count == 0 || group == nullptr)
        return;
    const int saved = dc.SaveDC();
    // Keeps the tabs, which are drawn at full length, off the two slopes at each end where the
    // scroll buttons are.
    dc.IntersectClipRect({strip.left + 2 * entrySlope_, entryStrip_.top, strip.right - 2 * entrySlope_, entryStrip_.bottom});
    const int inner = top ? entryStrip_.bottom : entryStrip_.top;
    const int outer = top ? strip.top : strip.bottom;
    const int s = entrySlope_;
    const int w = entryTabWidth_;
    // Points from the outer edge towards the zone area, so the same offsets serve a strip at the
    // top and one at the bottom.
    const int dir = top ? 1 : -1;
    const auto paintTab = [&](int index, bool current) {
        const int x0 = entryStrip_.left + 3 * s + (index - firstEntry_) * EntryPitch();
        KepPoint pts[4];
        if (!current) {
            // The other tabs stop one pixel short of the strip's inner edge, while the current one
            // runs right up to it and so appears joined to the zone area.
            const int base = inner - dir;
            pts[0] = {x0 - s + 1, base};
            pts[1] = {x0 + 1, outer + 2 * dir};
            pts[2] = {x0 + w, outer + 2 * dir};
            pts[3] = {x0 + w + s, base};
        } else if (top) {
            pts[0] = {x0 - s - 1, inner};
            pts[1] = {x0, outer + 2};
            pts[2] = {x0 + w + 1, outer + 2};
            pts[3] = {x0 + w + s + 1, inner};
        } else {
            pts[0] = {x0 - s, inner};
            pts[1] = {x0, outer - 2};
            pts[2] = {x0 + w, outer - 2};
            pts[3] = {x0 + w + s + 1, inner};
        }
        FillPolygon(dc, pts, 4, SchemeColor(current ? 9 : 8, scheme));
        const KepColor edge = SchemeColor(6, scheme);
        Line(dc, edge, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
        Line(dc, edge, pts[1].x, pts[1].y, pts[2].x, pts[2].y);
        Line(dc, edge, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
        if (!current) {
            // A second pair of lines just inside the slants shades the tabs that are not current.
            Line(dc, SchemeColor(5, scheme), pts[0].x + 1, pts[0].y, pts[1].x + 1, pts[1].y + dir);
            Line(dc, SchemeColor(4, scheme), pts[3].x - 1, pts[3].y, pts[2].x - 1, pts[2].y + dir);
        }
        const KepViewEntry* entry = GetEntry(currentGroup_, index);
        const KepLogFont old = dc.SelectFont(current ? fonts_.bold : fonts_.normal);
        dc.SetTextColor(KepGetSysColor(COLOR_BTNTEXT));
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        // From 2 pixels below the upper corners down to the lower ones: the short base is on top
        // in a strip at the top, the long base in a strip at the bottom.
        KepRect label{pts[1].x, 0, pts[2].x, 0};
        if (top) {
            label.top = pts[1].y + 2;
            label.bottom = pts[0].y;
        } else {
            label.top = pts[0].y + 2;
            label.bottom = pts[1].y;
        }
        dc.DrawText(entry->name, label, DT_CENTER | DT_VCENTER);
        dc.SetBkMode(oldMode);
        dc.SelectFont(old);
    };
    // Every tab, scrolled-off ones too: the clip keeps what shows, and the tab before the first
    // visible one lends its slant to the strip's start.
    for (int i = count - 1; i >= 0; --i) {
        // Neighbouring slants cross, and going from the last tab to the first lets each tab cover
        // the start of the next one. The current tab is left for the end so that it covers both
        // neighbours.
        if (i != group->currentEntry)
            paintTab(i, false);
    }
    // The current entry must be kNone or a valid index here, because paintTab uses the entry
    // without testing for null.
    if (group->currentEntry != kNone)
        paintTab(group->currentEntry, true);
    dc.RestoreDC(saved);
}

// Draws the entry strip's scheme turned by a quarter, except that the labels are bitmaps prepared
// by BuildGroupBitmaps, since this method is const and cannot make them.
void CKepView::PaintGroupTabs(KepDC& dc, uint16_t scheme) const
{
    CVrxTraceScope trace(kFileId, 77);
    KepRect strip = groupStrip_;
    const bool left = groupSide_ == 1;
    dc.FillSolidRect(strip, SchemeColor(7, scheme));
    if (left)
        strip.left += border_ - 1;
    else
        strip.right -= border_ - 1;
    if (groupLimit_ > 0) {
        KepRect r;
        if (GetScrollButtonRect(2, r))
            DrawScrollButton(dc, r, false, false, pressedButton_ == 2 && pressedIn_, scheme);
        if (GetScrollButtonRect(4, r))
            DrawScrollButton(dc, r, false, true, pressedButton_ == 4 && pressedIn_, scheme);
    }
    if (groups_.empty())
        return;
    const int saved = dc.SaveDC();
    dc.IntersectClipRect({groupStrip_.left, strip.top + 2 * groupSlope_, groupStrip_.right, strip.bottom - 2 * groupSlope_});
    const int inner = left ? groupStrip_.right : groupStrip_.left;
    const int outer = left ? strip.left : strip.right;
    const int s = groupSlope_;
    const int dir = left ? 1 : -1;
    const auto paintTab = [&](int index, bool current) {
        const int y0 = groupStrip_.top + 3 * s + (index - firstGroup_) * GroupPitch();
        const int y1 = y0 + groupTabLength_;
        KepPoint pts[4];
        if (!current) {
            pts[0] = {inner - dir, y0 - s + 1};
            pts[1] = {outer + 2 * dir, y0 + 1};
            pts[2] = {outer + 2 * dir, y1};
            pts[3] = {inner - dir, y1 + s};
        } else {
            pts[0] = {inner, y0 - s - 1};
            pts[1] = {outer + 2 * dir, y0};
            pts[2] = {outer + 2 * dir, y1};
            pts[3] = {inner, y1 + s + 1};
        }
        FillPolygon(dc, pts, 4, SchemeColor(current ? 9 : 8, scheme));
        const KepColor edge = SchemeColor(6, scheme);
        Line(dc, edge, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
        Line(dc, edge, pts[1].x, pts[1].y, pts[2].x, pts[2].y);
        Line(dc, edge, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
        if (!current) {
            Line(dc, SchemeColor(5, scheme), pts[0].x, pts[0].y + 1, pts[1].x + dir, pts[1].y + 1);
            Line(dc, SchemeColor(4, scheme), pts[3].x, pts[3].y - 1, pts[2].x + dir, pts[2].y - 1);
        }
        const KepBitmap& bitmap = current ? groups_[static_cast<size_t>(index)]->selectedBitmap
                                          : groups_[static_cast<size_t>(index)]->normalBitmap;
        // Until fonts are set there is no bitmap, and the tab is drawn without a label. An
        // 88-pixel label placed 2 pixels down ends exactly with a tab 90 pixels long.
        if (!bitmap.IsEmpty())
            dc.BitBlt(groupStrip_.left + (left ? 6 : 3), y0 + 2, bitmap.Width(), bitmap.Height(), bitmap, 0, 0, SRCCOPY);
    };
    for (int i = GetGroupCount() - 1; i >= 0; --i) {
        if (i != currentGroup_)
            paintTab(i, false);
    }
    if (currentGroup_ != kNone)
        paintTab(currentGroup_, true);
    dc.RestoreDC(saved);
}

// Later steps paint over earlier ones: the background first, then corner and strips, then the
// frames. It always draws the whole view and leaves it to the caller's clip to limit the work.
void CKepView::Paint(KepDC& dc, uint16_t scheme) const
{
    CVrxTraceScope trace(kFileId, 78);
    const KepColor background = SchemeColor(3, scheme);
    dc.FillSolidRect({0, 0, width(), height()}, background);
    if (!IsEmpty(corner_))
        dc.FillSolidRect(corner_, SchemeColor(7, scheme));
    if (!IsEmpty(entryStrip_))
        PaintEntryTabs(dc, scheme);
    if (!IsEmpty(groupStrip_))
        PaintGroupTabs(dc, scheme);
    const int saved = dc.SaveDC();
    // Keeps the frames from running over the tab strips.
    dc.IntersectClipRect(zoneArea_);
    const KepRect& z = zoneArea_;
    if (entrySide_ == 1)
        Line(dc, background, z.left, z.top, z.right, z.top);
    else if (entrySide_ == 2)
        Line(dc, background, z.left, z.bottom - 1, z.right, z.bottom - 1);
    if (groupSide_ == 1)
        Line(dc, background, z.left, z.top, z.left, z.bottom);
    else if (groupSide_ == 2)
        Line(dc, background, z.right - 1, z.top, z.right - 1, z.bottom);
    CKepApp* app = KepGetApp();
    const bool raised = (app != nullptr ? app->GetGeneralItem(kFlatItem, 0) : 0) == 0;
    for (const KepLayoutOutline& outline : frames_) {
        // Outlines of the first style get kind 0. Those of the second get 2 while the general item
        // is 0 or there is no application, and 1 otherwise.
        const int kind = !outline.secondStyle ? 0 : raised ? 2 : 1;
        DrawPathBorder(dc, static_cast<int>(outline.points.size()), outline.points.data(), wideFrames_, kind, true,
                       SchemeColor(3, scheme), SchemeColor(5, scheme), SchemeColor(4, scheme), SchemeColor(6, scheme));
    }
    dc.RestoreDC(saved);
}

// A drag can move a vertical divider, a horizontal one or both at once, giving up to two lines. An
// item of -1 means that direction is not being dragged.
std::vector<KepRect> CKepView::GetDragLines() const
{
    CVrxTraceScope trace(kFileId, 79);
    std::vector<KepRect> lines;
    if (dragLayout_ == 0)
        return lines;
    if (vItem_ >= 0)
        lines.push_back({dragPoint_.x - 2, vTop_ < 0 ? dragPoint_.y : vTop_, dragPoint_.x + 2,
                         vBottom_ < 0 ? dragPoint_.y : vBottom_});
    if (hItem_ >= 0)
        lines.push_back({hLeft_ < 0 ? dragPoint_.x : hLeft_, dragPoint_.y - 2, hRight_ < 0 ? dragPoint_.x : hRight_,
                         dragPoint_.y + 2});
    return lines;
}

void CKepView::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 80);
    if (width() <= 0 || height() <= 0)
        return;
    // The buffer is replaced only when the view's size has changed.
    if (paintBuffer_.size() != size())
        paintBuffer_ = QImage(width(), height(), QImage::Format_RGB32);
    const QRect area = event->rect();
    {
        KepPainterDC dc(paintBuffer_);
        // Only what is shown is drawn.
        dc.IntersectClipRect({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        Paint(dc, Scheme());
    }
    QPainter painter(this);
    // The same rectangle serves as target and source, since buffer and view share their
    // coordinates.
    painter.drawImage(area, paintBuffer_, area);
    KepPaintEdges(painter, paintBuffer_);
}
