/*
 * Shows a value as a thumb on a channel and lets mouse and wheel change it within min_ and max_.
 * OnSize works out the channel and thumb size, ThumbRect turns a value into pixels and ValueAt
 * turns pixels back, and both painting and hit testing rely on that pair. The mouse handlers share
 * state_: 0 is idle, 1 hovered, 2 dragging. User input that changes pos_ goes through Moved, which
 * repaints and notifies, while SetPos and SetRange repaint without a notification.
 */
#include "framework/controls/KepSliderCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepQuadril.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
constexpr uint16_t kFileId = 1084;

// Swaps the luminance byte, bits 16 to 23, and keeps the two lower bytes. The clamp lets callers
// add or subtract freely: 20 less 40 ends at 0, 240 plus 40 at 240.
KepColor WithLuminance(KepColor color, int luminance) {
    CVrxTraceScope trace(kFileId, 3);
    const uint32_t hls = ColorToHls(color);
    return HlsToColor((hls & 0xFFFF) | (static_cast<uint32_t>(std::clamp(luminance, 0, 240)) << 16));
}
int Luminance(KepColor color) {
    CVrxTraceScope trace(kFileId, 4);
    return static_cast<int>((ColorToHls(color) >> 16) & 0xFF);
}
}  // namespace

CKepSliderCtrl::CKepSliderCtrl(QWidget* parent) : CKepCtrl(parent), background_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 5);
    // Without tracking, moves arrive only with a button down and the hover state could not start.
    setMouseTracking(true);
}

// A bad range is refused and the old one stays. An equal minimum and maximum is allowed, and the
// position is pulled into the new range.
void CKepSliderCtrl::SetRange(int32_t minimum, int32_t maximum, int32_t lineStep) {
    CVrxTraceScope trace(kFileId, 1);
    if (maximum < minimum || lineStep < 0) {
        AssertFail(225);
        return;
    }
    min_ = minimum;
    max_ = maximum;
    line_ = lineStep;
    pos_ = std::clamp(pos_, min_, max_);
    repaint();
}

void CKepSliderCtrl::SetPos(int32_t position) {
    CVrxTraceScope trace(kFileId, 6);
    pos_ = std::clamp(position, min_, max_);
    repaint();
}

// The ratio is in millionths of the position: at position 50, 500000 puts the indicator at 25. A
// ratio of 1000000 would lie under the thumb, and OnDraw then leaves the indicator out.
void CKepSliderCtrl::SetIndicatorRatio(int32_t ratio) {
    CVrxTraceScope trace(kFileId, 7);
    if (ratio == ratio_)
        return;
    ratio_ = ratio;
    repaint();
}

void CKepSliderCtrl::SetBackgroundColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 8);
    background_ = color;
    gradient_ = nullptr;
    update();
}

// The colour 0xFFFFFFFF is the mark that makes OnDraw look at the gradient. Only the pointer is
// kept, so the vector must live as long as it is in use here; a null one gives the button face
// colour.
void CKepSliderCtrl::SetBackgroundGradient(const std::vector<KepColor>* colors, int offset, bool vertical) {
    CVrxTraceScope trace(kFileId, 9);
    background_ = 0xFFFFFFFF;
    gradient_ = colors;
    gradientOffset_ = offset;
    gradientVertical_ = vertical;
    update();
}

void CKepSliderCtrl::SetLook(int thumbLength, int thumbWidth, KepColor thumbColor, int tickIntervals, int tickPercent,
                             KepColor tickColor, bool hoverTracking) {
    CVrxTraceScope trace(kFileId, 10);
    thumbLength_ = thumbLength;
    thumbWidth_ = thumbWidth;
    thumbColor_ = thumbColor;
    ticks_ = tickIntervals;
    tickPercent_ = tickPercent;
    tickColor_ = tickColor;
    hover_ = hoverTracking;
    // Only a hover is ended; a drag in progress goes on.
    if (!hover_ && state_ == 1)
        state_ = 0;
    OnSize();
    update();
}

// Thumb sizes are thousandths of the control, and a square control counts as vertical. The channel
// is one thumb shorter than the control, leaving half a thumb free at each end, and at least 4
// thick. A 200 by 30 control with thumbLength_ 100 gets a thumb 20 long and a channel 5 thick from
// x 10 to 190.
void CKepSliderCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 11);
    const int w = width();
    const int h = height();
    horizontal_ = h < w;
    int length = 0;
    int thick = 0;
    if (horizontal_) {
        thumbThick_ = MulDiv(h, thumbWidth_, 1000);
        thumbLen_ = MulDiv(w, thumbLength_, 1000);
        length = w - thumbLen_;
        thick = MulDiv(w, 1, 40) > 3 ? MulDiv(w, 1, 40) : 4;
        channel_ = KepRect{(w - length) / 2, (h - thick) / 2, (w + length) / 2, (h + thick) / 2};
    } else {
        thumbThick_ = MulDiv(w, thumbWidth_, 1000);
        thumbLen_ = MulDiv(h, thumbLength_, 1000);
        length = h - thumbLen_;
        thick = MulDiv(h, 1, 40) > 3 ? MulDiv(h, 1, 40) : 4;
        channel_ = KepRect{(w - thick) / 2, (h - length) / 2, (w + thick) / 2, (h + length) / 2};
    }
}

// The thumb stays inside the channel, so its leading edge travels the channel's length less one
// thumb. With the channel from 10 to 190, a thumb of 20 and a range of 0 to 100, value 50 gives
// left 10 + 80 = 90. Vertical sliders have the minimum at the bottom. The span of at least 1
// avoids a division by 0 when minimum and maximum are equal.
KepRect CKepSliderCtrl::ThumbRect(int32_t v) const {
    CVrxTraceScope trace(kFileId, 12);
    EnsureLayout();
    const KepRect& c = channel_;
    const int32_t span = std::max(1, max_ - min_);
    if (horizontal_) {
        const int left = c.left + MulDiv(c.right - c.left - thumbLen_, v - min_, span);
        const int top = (c.top + c.bottom) / 2 - thumbThick_ / 2;
        return KepRect{left, top, left + thumbLen_, top + thumbThick_};
    }
    const int top = c.bottom - thumbLen_ - MulDiv(c.bottom - thumbLen_ - c.top, v - min_, span);
    const int left = (c.left + c.right) / 2 - thumbThick_ / 2;
    return KepRect{left, top, left + thumbThick_, top + thumbLen_};
}

// The inverse of ThumbRect: it takes the thumb's left or top edge, not the mouse position. In the
// same layout edge 90 gives 100 * 80 / 160 = 50. The result is not clamped, so the caller has to
// do it.
int32_t CKepSliderCtrl::ValueAt(int t) const {
    CVrxTraceScope trace(kFileId, 13);
    EnsureLayout();
    const KepRect& c = channel_;
    if (horizontal_)
        return min_ + MulDiv(max_ - min_, t - c.left, std::max(1, c.right - thumbLen_ - c.left));
    return min_ + MulDiv(max_ - min_, c.bottom - thumbLen_ - t, std::max(1, c.bottom - c.top - thumbLen_));
}

// Within the range the indicator is the thumb's rectangle cut by 3/8 of its length at both ends: a
// thumb of 16 leaves 4. A scaled value outside the range is shown beyond the channel, in the free
// half thumb at that end of the control, so it cannot be mistaken for the minimum or maximum.
KepRect CKepSliderCtrl::IndicatorRect() const {
    CVrxTraceScope trace(kFileId, 14);
    EnsureLayout();
    const int32_t v = MulDiv(pos_, ratio_, 1000000);
    if (v >= min_ && v <= max_) {
        KepRect r = ThumbRect(v);
        const int cut = thumbLen_ * 3 / 8;
        if (horizontal_) {
            r.left += cut;
            r.right -= cut;
        } else {
            r.top += cut;
            r.bottom -= cut;
        }
        return r;
    }
    const int quarter = thumbLen_ / 4;
    const KepRect t = ThumbRect(pos_);
    if (horizontal_) {
        const int left = v < min_ ? 0 : width() - thumbLen_ / 2;
        return KepRect{left, t.top, left + quarter, t.bottom};
    }
    const int top = v < min_ ? height() - thumbLen_ / 2 : 0;
    return KepRect{t.left, top, t.right, top + quarter};
}

// CHANGING goes out for each move and CHANGED follows when the move is complete. A drag passes
// false, and mouseReleaseEvent posts its CHANGED.
void CKepSliderCtrl::Moved(bool ended) {
    CVrxTraceScope trace(kFileId, 15);
    repaint();
    KepPostNotify(this, KEP_SN_CHANGING);
    if (ended)
        KepPostNotify(this, KEP_SN_CHANGED);
}

void CKepSliderCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    CKepCtrl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || state_ == 2)
        return;
    const QPoint p = event->position().toPoint();
    const KepRect t = ThumbRect(pos_);
    if (p.x() >= t.left && p.x() < t.right && p.y() >= t.top && p.y() < t.bottom) {
        dragThumb_ = horizontal_ ? t.left : t.top;
        dragMouse_ = horizontal_ ? p.x() : p.y();
        state_ = 2;
        clip_.Confine(rect());
        return;
    }
    // A click beside the thumb moves a tenth of the range plus 1, 11 for 0 to 100; the 1 keeps
    // ranges below 10 moving. Taking the smaller of step and remaining distance stops at the limit
    // without overflow.
    const int32_t step = (max_ - min_) / 10 + 1;
    const int32_t before = pos_;
    if (horizontal_ && p.y() >= t.top && p.y() < t.bottom) {
        if (p.x() < t.left && p.x() >= channel_.left)
            pos_ -= std::min(step, pos_ - min_);
        else if (p.x() >= t.right && p.x() < channel_.right)
            pos_ += std::min(step, max_ - pos_);
    } else if (!horizontal_ && p.x() >= t.left && p.x() < t.right) {
        if (p.y() < t.top && p.y() >= channel_.top)
            pos_ += std::min(step, max_ - pos_);
        else if (p.y() >= t.bottom && p.y() < channel_.bottom)
            pos_ -= std::min(step, pos_ - min_);
    }
    if (pos_ != before)
        Moved(true);
}

void CKepSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 17);
    if (state_ == 2) {
        const QPoint p = clip_.Hold(*this, event->position().toPoint());
        // Measured from the press, not the last move, so rounding does not add up. A thumb at 90
        // gripped at 95 and pulled to 111 has its edge at 106, which is value 60 in the layout
        // above.
        const int coordinate = dragThumb_ + (horizontal_ ? p.x() : p.y()) - dragMouse_;
        const int32_t value = std::clamp(ValueAt(coordinate), min_, max_);
        if (value != pos_) {
            pos_ = value;
            Moved(false);
        }
        return;
    }
    const QPoint p = event->position().toPoint();
    const bool inside = rect().contains(p);
    if (hover_ && state_ == 0 && inside) {
        state_ = 1;
        update();
    } else if (state_ == 1 && !inside) {
        state_ = 0;
        update();
    }
}

// A drag outlasts the pointer leaving the control; only a hover ends here.
void CKepSliderCtrl::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 18);
    CKepCtrl::leaveEvent(event);
    if (state_ == 1) {
        state_ = 0;
        update();
    }
}

void CKepSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 19);
    CKepCtrl::mouseReleaseEvent(event);
    if (state_ != 2)
        return;
    state_ = hover_ && rect().contains(event->position().toPoint()) ? 1 : 0;
    clip_.Release();
    repaint();
    // Posted even when the thumb was gripped and let go without moving.
    KepPostNotify(this, KEP_SN_CHANGED);
}

void CKepSliderCtrl::wheelEvent(QWheelEvent* event) {
    CVrxTraceScope trace(kFileId, 20);
    // Only the wheel turned up or down moves the thumb; a sideways tilt or swipe does not.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        CKepCtrl::wheelEvent(event);
        return;
    }
    // An event that completes a notch moves one line step, however many notches it holds.
    const int32_t notches = wheel_.Take(delta);
    // Part of a notch is accepted too, so the parent does not scroll on it.
    if (notches == 0) {
        event->accept();
        return;
    }
    const int32_t before = pos_;
    if (notches < 0)
        pos_ = std::max(min_, pos_ - line_);
    else
        pos_ = std::min(max_, pos_ + line_);
    if (pos_ != before)
        Moved(false);
    event->accept();
}

void CKepSliderCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 2);
    const bool lit = hover_ && state_ != 0;
    // Light and dark lie 40 to either side of this: luminance 120 gives 160 and 80, or 184 and 104
    // when lit.
    const int l = std::min(240, Luminance(thumbColor_) + (lit ? 24 : 0));
    const KepColor light = WithLuminance(thumbColor_, l + 40);
    const KepColor dark = WithLuminance(thumbColor_, l - 40);
    const KepColor edge = WithLuminance(thumbColor_, l);
    const KepRect client{0, 0, width(), height()};
    if (background_ == 0xFFFFFFFF && gradient_ != nullptr)
        DrawGradient(dc, client, gradient_, gradientOffset_, gradientVertical_);
    else
        dc.FillSolidRect(client, background_ == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : background_);
    const KepColor tick = tickColor_ == 0xFFFFFFFF ? BlendColors(SchemeColor(3), SchemeColor(4), 50) : tickColor_;
    if (ticks_ > 0) {
        const KepPen old = dc.SelectPen(KepPen{PS_SOLID, 1, tick});
        // Ticks run between the thumb's centre at the minimum and at the maximum, not between the
        // channel's ends. With the channel from 10 to 190 and a thumb of 20, four intervals give
        // five ticks, at 20, 60, 100, 140 and 180.
        const int start = (horizontal_ ? channel_.left : channel_.top) + thumbLen_ / 2;
        const int end = (horizontal_ ? channel_.right : channel_.bottom) - thumbLen_ / 2;
        for (int i = 0; i <= ticks_; ++i) {
            const int at = start + MulDiv(i, end - start, ticks_);
            if (horizontal_) {
                const int gapNear = channel_.top;
                const int gapFar = client.bottom - channel_.bottom;
                // The percentage is the share of the gap to the control's edge that a tick fills;
                // 100 reaches the edge.
                dc.MoveTo(at, MulDiv(gapNear, 100 - tickPercent_, 100));
                dc.LineTo(at, channel_.top - 2);
                dc.MoveTo(at, channel_.bottom + 2);
                dc.LineTo(at, channel_.bottom + MulDiv(gapFar, tickPercent_, 100));
            } else {
                const int gapNear = channel_.left;
                const int gapFar = client.right - channel_.right;
                dc.MoveTo(MulDiv(gapNear, 100 - tickPercent_, 100), at);
                dc.LineTo(channel_.left - 2, at);
                dc.MoveTo(channel_.right + 2, at);
                dc.LineTo(channel_.right + MulDiv(gapFar, tickPercent_, 100), at);
            }
        }
        dc.SelectPen(old);
    }
    // The channel, sunk into the face.
    if (Theme() != nullptr) {
        Theme()->DrawTrackChannel(dc, channel_, GetColorScheme());
    } else {
        dc.FillSolidRect(channel_, SchemeColor(3));
        dc.Draw3dRect(channel_, SchemeColor(4), SchemeColor(5));
    }
    if (ratio_ != 1000000) {
        KepRect r = IndicatorRect();
        dc.FillSolidRect(r, thumbColor_);
        const int rings = std::min(r.Width(), r.Height()) < 8 ? 1 : 2;
        for (int i = 0; i < rings; ++i) {
            dc.FillSolidRect(KepRect{r.right - 1, r.top, r.right, r.bottom}, dark);
            dc.FillSolidRect(KepRect{r.left, r.bottom - 1, r.right, r.bottom}, dark);
            dc.FillSolidRect(KepRect{r.left, r.top, r.left + 1, r.bottom}, light);
            dc.FillSolidRect(KepRect{r.left, r.top, r.right, r.top + 1}, light);
            r = KepRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    }
    const KepRect t = ThumbRect(pos_);
    // Read after the background, ticks, channel and indicator are drawn and before the thumb
    // covers them; putting these pixels back at the end makes the corners look rounded.
    const KepColor corners[4] = {dc.GetPixel(t.left, t.top), dc.GetPixel(t.right - 1, t.top),
                                 dc.GetPixel(t.left, t.bottom - 1), dc.GetPixel(t.right - 1, t.bottom - 1)};
    const int q = thumbLen_ / 4;
    // The bevel is a quarter of the thumb's length on all four sides, so a thin thumb may leave no
    // face: length 20 and thickness 8 give a height of -2, and the fill below is skipped.
    const KepRect face{t.left + q, t.top + q, t.right - q, t.bottom - q};
    dc.FillSolidRect(t, thumbColor_);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, edge});
    auto trapezoid = [&dc](KepPoint a, KepPoint b, KepPoint c, KepPoint d, KepColor fill) {
        const KepBrush old = dc.SelectBrush(KepBrush::Solid(fill));
        const KepPoint points[4] = {a, b, c, d};
        dc.Polygon(points, 4);
        dc.SelectBrush(old);
    };
    trapezoid({t.left, t.top}, {t.right - 1, t.top}, {face.right - 1, face.top}, {face.left, face.top}, light);
    trapezoid({t.left, t.top}, {face.left, face.top}, {face.left, face.bottom - 1}, {t.left, t.bottom - 1}, light);
    trapezoid({t.right - 1, t.top}, {t.right - 1, t.bottom - 1}, {face.right - 1, face.bottom - 1}, {face.right - 1, face.top}, dark);
    trapezoid({t.left, t.bottom - 1}, {face.left, face.bottom - 1}, {face.right - 1, face.bottom - 1}, {t.right - 1, t.bottom - 1}, dark);
    dc.SelectPen(oldPen);
    if (face.Width() > 0 && face.Height() > 0)
        dc.FillSolidRect(face, thumbColor_);
    // The grip across the middle of the thumb.
    const KepColor a = lit ? KepCtrlStandardColor(15) : SchemeColor(27);
    // When lit, the colours shift along by one band: 27 and 29 move from the first two bands to
    // the last two.
    const KepColor b = lit ? SchemeColor(27) : SchemeColor(29);
    const KepColor c = lit ? SchemeColor(29) : SchemeColor(30);
    if (horizontal_) {
        const int top = t.top + t.Height() / 4 + 1;
        const int bottom = t.bottom - t.Height() / 4;
        dc.FillSolidRect(KepRect{t.left + 1, top, face.left, bottom}, a);
        dc.FillSolidRect(KepRect{face.left, top, face.right + 1, bottom}, b);
        dc.FillSolidRect(KepRect{face.right + 1, top, t.right, bottom}, c);
    } else {
        const int left = t.left + t.Width() / 4 + 1;
        const int right = t.right - t.Width() / 4;
        dc.FillSolidRect(KepRect{left, t.top + 1, right, face.top}, a);
        dc.FillSolidRect(KepRect{left, face.top, right, face.bottom + 1}, b);
        dc.FillSolidRect(KepRect{left, face.bottom + 1, right, t.bottom}, c);
    }
    dc.SetPixel(t.left, t.top, corners[0]);
    dc.SetPixel(t.right - 1, t.top, corners[1]);
    dc.SetPixel(t.left, t.bottom - 1, corners[2]);
    dc.SetPixel(t.right - 1, t.bottom - 1, corners[3]);
}
