/*
 * Draws the bar ruler of a segment view and turns presses on it into scrolling or a new cursor
 * bar. The attached layout converts between ticks and pixels, and the shared edit state holds the
 * cursor bar that painting reads and a press writes. Attach has to come before UpdateLayout, which
 * derives the font sizes that every box depends on. Painting and hit testing both go through
 * GetBarBox, so a change there moves the drawn box and its clickable area together. A press sets
 * the drag state, moves act on it, and a release clears it.
 */
#include "music/segment/controls/RynSegmentTimeCtrl.h"

#include "framework/drawing/KepColors.h"
#include "music/basics/BarLabel.h"
#include "music/events/RynTimeSigArray.h"
#include "music/segment/controls/HarmonyStrip.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/gdi/KepSavedDC.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <string>

namespace {
// Passed to each trace scope together with a number that differs from function to function in this
// file.
constexpr uint16_t kFileId = 2315;
}  // namespace

namespace {
// These three select the colour and the font of an element together; the beat marks take their
// colour from the scheme entry below instead.
constexpr uint16_t kBarElement = 211;
constexpr uint16_t kBeatElement = 214;
constexpr uint16_t kSignatureElement = 217;
constexpr uint16_t kBeatMarkScheme = 33;

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them.
bool InRect(const KepRect& rect, int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 1);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
} // namespace

CRynSegmentTimeCtrl::CRynSegmentTimeCtrl(QWidget* parent)
    : CKepScrollCtrl(false, parent)
{
    CVrxTraceScope trace(kFileId, 2);
    // Without tracking, Qt sends move events only while a button is down, and ShowPointer could
    // not change the cursor on hover.
    setMouseTracking(true);
}

CRynSegmentTimeCtrl::~CRynSegmentTimeCtrl() = default;

void CRynSegmentTimeCtrl::Attach(CRynSegmentLayout* layout, SegmentEditState* state)
{
    CVrxTraceScope trace(kFileId, 3);
    // The ruler's bars and fonts come from the shared layout from the start.
    if (layout == nullptr)
        AssertFail(154);
    // Both pointers are kept without taking ownership. The state may be null: painting then shows
    // no cursor bar and presses are ignored.
    layout_ = layout;
    state_ = state;
}

void CRynSegmentTimeCtrl::UpdateLayout()
{
    CVrxTraceScope trace(kFileId, 4);
    if (layout_ == nullptr) {
        AssertFail(175);
        return;
    }
    // An invalid layout leaves the former fonts, geometry and scroll range in place.
    if (!layout_->IsValid())
        return;
    const KepRect& rect = layout_->GetRulerRect();
    const int32_t r = rect.Height();
    const int32_t z = layout_->GetZ();
    // Each font is the smaller of three quarters of Z and a share of the ruler height, with a
    // floor against zero. With Z 16 and height 30, the bar font is min(12, 15) = 12, the beat font
    // min(12, 10) = 10 and the signature font min(12, 16) = 12.
    barFont_ = std::max(1, std::min(z * 3 / 4, r * 50 / 100));
    beatFont_ = std::max(1, std::min(z * 3 / 4, r * 35 / 100));
    sigFont_ = std::max(2, std::min(z * 3 / 4, r * 55 / 100));
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    SetScrollSizes(layout_->GetContentWidth(), r, layout_->GetLineX(), layout_->GetLineY());
    // Cached tiles still show the former sizes, so they go before the repaint is requested.
    ClearTileCache();
    update();
}

void CRynSegmentTimeCtrl::SetRecordMode(bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    recordMode_ = on;
    SetTileCache(on, 2);
    // Set at once, because ShowPointer would otherwise not correct the cursor until the next mouse
    // move.
    setCursor(Qt::ArrowCursor);
}

bool CRynSegmentTimeCtrl::ScrollBy(int32_t dx, int32_t dy, bool fromUser)
{
    CVrxTraceScope trace(kFileId, 6);
    const bool moved = CKepScrollCtrl::ScrollBy(dx, dy, fromUser);
    // repaint() draws immediately where update() would queue, so the ruler keeps step with the
    // pointer during a drag.
    if (moved)
        repaint();
    return moved;
}

// The box is centred on the line where the bar starts, not on the bar's width. With a bar font of
// 12, half is 10, so a bar starting at x 100 gets 91 to 111. With the ruler on top and a height of
// 40, the box runs from 15 to 28. The layout is not checked here, so callers must have a valid
// one.
KepRect CRynSegmentTimeCtrl::GetBarBox(int32_t bar, int32_t originX) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int32_t half = barFont_ * 7 / 8;
    const int32_t x = layout_->TickToViewX(layout_->BarToTick(bar), originX);
    const int32_t top = layout_->IsRulerOnTop() ? height() * 7 / 10 - barFont_ - 1 : height() * 3 / 10;
    return KepRect{x - half + 1, top, x + half + 1, top + barFont_ + 1};
}

int32_t CRynSegmentTimeCtrl::HitBar(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (layout_ == nullptr || !layout_->IsValid())
        return KEP_NONE;
    const SegmentPlacement* placement = layout_->GetPlacement();
    if (placement == nullptr)
        return KEP_NONE;
    // A box straddles its bar's starting line: its right half lies in the bar itself, its left
    // half in the bar before. A point can therefore hit the box of the bar it falls in or that of
    // the next one, and both are tried.
    const int32_t bar = layout_->TickToBar(layout_->ViewXToTick(x, GetScrollX()));
    // When the point falls in no bar, the first bar is still tried, since the left half of its box
    // sticks out before the start.
    int32_t candidates[2] = {placement->firstBar, KEP_NONE};
    if (bar != KEP_NONE) {
        candidates[0] = bar;
        candidates[1] = bar < placement->lastBar ? bar + 1 : KEP_NONE;
    }
    for (int32_t candidate : candidates) {
        if (candidate != KEP_NONE && InRect(GetBarBox(candidate, GetScrollX()), x, y))
            return candidate;
    }
    return KEP_NONE;
}

void CRynSegmentTimeCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t)
{
    CVrxTraceScope trace(kFileId, 9);
    // The background is filled before the validity checks, so the requested area gets painted even
    // when there is nothing to show on it.
    const KepColor back = layout_ != nullptr ? layout_->GetColour(false) : 0xFFFFFF;
    dc.FillSolidRect(rect, back);
    if (layout_ == nullptr || !layout_->IsValid() || layout_->GetPlacement() == nullptr ||
        layout_->GetPlacement()->timeSigs == nullptr)
        return;
    const CRynSegmentLayout& l = *layout_;
    const SegmentPlacement& placement = *l.GetPlacement();
    const int32_t h = height();
    const int32_t cursor = state_ != nullptr ? state_->cursorBar : KEP_NONE;
    if (cursor != KEP_NONE) {
        // The band covers the whole bar, up to the start of the next one, cut to the area being
        // painted.
        const int32_t x1 = l.TickToViewX(l.BarToTick(cursor), scrollX);
        const int32_t x2 = l.TickToViewX(l.BarToTick(cursor + 1), scrollX);
        dc.FillSolidRect(KepRect{std::max(rect.left, x1), 0, std::min(rect.right, x2), h}, l.GetColour(true));
    }
    // Beat marks in the grid-line colour of the workspace colour scheme.
    const KepColor beatPen = RynSchemeColour(kBeatMarkScheme);
    const KepColor barPen = SegmentElementColour(kBarElement, l.GetForeColour());
    const KepColor beatText = SegmentElementColour(kBeatElement, l.GetForeColour());
    const KepColor sigText = SegmentElementColour(kSignatureElement, l.GetForeColour());
    const KepSavedDC saved(dc);
    dc.SetBkMode(TRANSPARENT);
    const int32_t w = l.GetLineWidth();
    const bool onTop = l.IsRulerOnTop();
    const int32_t baseY = onTop ? h - 1 : 0;
    // The base line reaches as far as the outer edges of the first and last bar lines. With a
    // width of 3 it starts 1 pixel before the start position and ends 2 pixels after the end
    // position, just as a bar line is drawn around its x.
    const int32_t lineLeft = std::max(rect.left, l.TickToViewX(0, scrollX) - w / 2);
    const int32_t lineRight = std::min(rect.right, l.TickToViewX(l.GetLength(), scrollX) + w - w / 2);
    if (lineLeft < lineRight)
        dc.FillSolidRect(KepRect{lineLeft, baseY, lineRight, baseY + 1}, barPen);

    // Boxes reach half their width past their bar line, so the search is widened by that much;
    // otherwise a partial repaint would cut off boxes whose line lies just outside the area.
    const int32_t half = barFont_ * 7 / 8;
    const int32_t firstTick = std::max(0, l.ViewXToTick(rect.left - half, scrollX));
    const int32_t lastTick = std::max(0, l.ViewXToTick(rect.right + half, scrollX));
    const CRynTimeSigArray& sigs = *placement.timeSigs;
    // FindBar takes ticks counted from the start of the piece, while the layout counts from the
    // segment's start, hence the added GetStart. The extra bar at the end brings in a box whose
    // left half reaches into the area.
    const int32_t firstBar = std::max(placement.firstBar, sigs.FindBar(l.GetStart() + firstTick));
    const int32_t lastBar = std::min(placement.lastBar, sigs.FindBar(l.GetStart() + lastTick) + 1);
    const int32_t markHeight = std::max(1, h / 5);
    const int32_t markTop = onTop ? h - markHeight : 0;
    // Starts from the bar before the first one painted, so a partial repaint shows the same
    // signature changes as a full one. Bar 0 has no predecessor and is compared with the
    // placement's meter.
    uint16_t previous = firstBar > 0 ? l.GetTimeSig(firstBar - 1) : placement.meter;
    const int32_t resolution = l.GetResolution();
    for (int32_t bar = firstBar; bar <= lastBar; ++bar) {
        const uint16_t ts = l.GetTimeSig(bar);
        // The high byte holds the upper number and the low byte the lower one: 0x0608 is 6/8. The
        // lower number is raised to at least 1 because it is a divisor below.
        const int32_t n = ts >> 8;
        const int32_t d = std::max(1, ts & 0xFF);
        const int32_t beat = resolution * (8 / d) / 2;
        const int32_t start = l.BarToTick(bar);
        const bool isCursor = bar == cursor;
        // A bar's closing line is the opening line of the next bar, so only the last bar goes on
        // to k == n and draws its own.
        const int32_t beats = bar == placement.lastBar ? n : n - 1;
        for (int32_t k = 0; k <= beats; ++k) {
            const int32_t x = k == n ? l.TickToViewX(l.BarToTick(bar + 1), scrollX)
                                     : l.TickToViewX(start + k * beat, scrollX);
            if (x < rect.left - half || x > rect.right + half)
                continue;
            // Bar lines have the layout's line width and are centred on x; beat marks are one
            // pixel wide.
            if (k == 0 || k == n)
                dc.FillSolidRect(KepRect{x - w / 2, markTop, x - w / 2 + w, markTop + markHeight}, barPen);
            else
                dc.FillSolidRect(KepRect{x, markTop, x + 1, markTop + markHeight}, beatPen);
            if (k > 0 && k < n) {
                KepRect box = GetBarBox(bar, scrollX);
                const int32_t shift = k * l.GetZ() * (8 / d);
                box.left += shift;
                box.right += shift;
                dc.SelectFont(SegmentElementFont(kBeatElement, -beatFont_, isCursor ? 700 : 400));
                dc.SetTextColor(beatText);
                // The first beat carries the bar's label instead of a number, so the numbers begin
                // with 2 at k = 1.
                dc.DrawText(std::to_string(k + 1), box,
                            DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | (onTop ? DT_BOTTOM : 0));
            }
        }
        if (bar > placement.lastBar)
            break;
        // Drawn after this bar's marks and numbers, so the filled box covers any of them that
        // reach under it. The cursor bar's box is one pixel larger on each side, but HitBar still
        // tests the plain size.
        KepRect box = GetBarBox(bar, scrollX);
        if (isCursor) {
            box = KepRect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
            dc.FillSolidRect(box, l.GetColour(true));
        } else {
            dc.FillSolidRect(box, back);
        }
        dc.FrameRect(box, KepBrush::Solid(barPen));
        dc.SelectFont(SegmentElementFont(kBarElement, -barFont_, isCursor ? 700 : 400));
        dc.SetTextColor(barPen);
        dc.DrawText(GetBarLabel(bar, placement.pickupBars), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // A signature appears only where it differs from the bar before. It stands just right of
        // the bar box: for a box from 91 to 111 it spans 112 to 122.
        if (ts != previous) {
            const KepRect barBox = GetBarBox(bar, scrollX);
            const int32_t width = barBox.Width();
            KepRect sig{barBox.left + width * 17 / 16, 0, barBox.left + width * 17 / 16 + width / 2, 0};
            sig.bottom = (barBox.top + barBox.bottom) / 2 + 1;
            sig.top = sig.bottom - sigFont_;
            dc.SelectFont(SegmentElementFont(kSignatureElement, -(sigFont_ / 2 + 2), 400));
            dc.SetTextColor(sigText);
            dc.DrawText(std::to_string(n), sig, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
            // The lower number reuses the rectangle of the upper one, moved down by half the
            // signature font: 6 pixels for 12, and one less than half above 19, so 9 for 20.
            const int32_t down = sigFont_ / 2 - (sigFont_ > 19 ? 1 : 0);
            sig.top += down;
            sig.bottom += down;
            dc.DrawText(std::to_string(d), sig, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
        }
        previous = ts;
    }
}

void CRynSegmentTimeCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    if (layout_ == nullptr || !layout_->IsValid() || state_ == nullptr || state_->segment == nullptr)
        return;
    const int32_t x = int32_t(event->position().x());
    const int32_t y = int32_t(event->position().y());
    if (event->button() == Qt::RightButton) {
        if (dragState_ == 0 && !recordMode_)
            KepPostNotify(this, kRightButton);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press on the ruler hands the keys to the editor it belongs to, recording or not.
    if (QWidget* editor = parentWidget(); editor != nullptr && !editor->isAncestorOf(QApplication::focusWidget()) &&
        QApplication::focusWidget() != editor)
        editor->setFocus(Qt::MouseFocusReason);
    // While recording, a press moves the focus but neither scrolls nor changes the cursor bar.
    if (recordMode_)
        return;
    const int32_t bar = HitBar(x, y);
    // The cursor bar's own box counts as empty ruler, since choosing it again would change
    // nothing; a press there begins a scroll.
    if (bar == KEP_NONE || bar == state_->cursorBar) {
        dragState_ = 1;
        lastX_ = x;
        // The pointer stays on its row, and goes sideways only as far as the view can scroll:
        // the content can reach exactly the start and the end.
        const int32_t origin = GetScrollX();
        // With x 200, a width of 600, a scroll position of 100 and a maximum of 250, the pointer
        // may go left by min(200, 150) to 50 and right by min(400, 100) to 300.
        const int32_t left = x - std::min(x, std::max(0, layout_->GetMaxScrollX() - origin));
        const int32_t right = x + std::min(width() - x, origin);
        clip_.Confine(QRect(QPoint(left, y), QPoint(right, y)));
        // The scrolling hand, the same as over the ruler before the press.
        setCursor(Qt::OpenHandCursor);
    } else {
        // Stored before the notification, so that whoever handles kBarChosen finds the new bar in
        // the shared state.
        state_->cursorBar = bar;
        update();
        KepPostNotify(this, kBarChosen);
        dragState_ = 2;
        const KepRect box = GetBarBox(bar, GetScrollX());
        clip_.Confine(QRect(box.left, box.top, box.Width(), box.Height()));
        // The bar-choosing hand stays while the bar is held down.
        setCursor(Qt::PointingHandCursor);
    }
}

void CRynSegmentTimeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    const QPoint point = dragState_ != 0 ? clip_.Hold(*this, event->position().toPoint()) : event->position().toPoint();
    const int32_t x = point.x();
    if (dragState_ == 1) {
        // Purely vertical movement is ignored. Each step scrolls by the distance since the last
        // one, so lastX_ has to advance with it or the same distance would be scrolled again.
        if (x != lastX_) {
            ScrollBy(x - lastX_, 0, true);
            lastX_ = x;
            KepPostNotify(this, kDragScrolled);
        }
        return;
    }
    if (dragState_ == 2) {
        setCursor(Qt::PointingHandCursor);
        return;
    }
    ShowPointer(x, int32_t(event->position().y()));
}

void CRynSegmentTimeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    // Cleared before the cursor is chosen anew, because the press had set a hand that may not fit
    // the place of release.
    dragState_ = 0;
    clip_.Release();
    const QPoint point = event->position().toPoint();
    ShowPointer(point.x(), point.y());
}

void CRynSegmentTimeCtrl::ShowPointer(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 13);
    if (recordMode_ || layout_ == nullptr || !layout_->IsValid()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const int32_t bar = HitBar(x, y);
    // The pointing hand shows where a press would choose a bar; the current cursor bar is left out
    // because a press on it scrolls.
    if (bar != KEP_NONE && state_ != nullptr && bar != state_->cursorBar)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(RangeX() > 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}
