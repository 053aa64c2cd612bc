/*
 * Draws a rotary knob and turns mouse and wheel input into a value between min_ and max_. OnSize
 * derives the centre and radii that the drawing and hit-testing rely on; RebuildFaces then renders
 * ring and labels into bitmaps, and OnDraw copies one of them and draws the pointer on top.
 * ValueToAngle and PointToValue map in opposite directions over a 270 degree sweep, with the
 * minimum at lower left, centre_ at the top and the maximum at lower right. state_ is 0 when idle,
 * 1 when hovered and 2 while dragged. Mouse and wheel changes are notified through Changed,
 * whereas SetPos and SetRange only repaint.
 */
#include "framework/controls/KepKnobCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr uint16_t kFileId = 1046;
constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;
constexpr double kTwoPi = 6.283185308;
constexpr double kThreeQuarterPi = 2.3561944905;
constexpr double kQuarterPi = 0.7853981635;
constexpr double kFiveEighthPi = 1.96349540875;
constexpr double kThreeEighthPi = 1.17809724525;
constexpr double kFiveQuarterPi = 3.9269908175;

// Luminance sits in bits 16 to 23 and is capped at 240, so 220 raised by 40 gives 240. The low 16
// bits, the rest of the colour, pass through unchanged.
KepColor RaiseLuminance(KepColor color, int by) {
    CVrxTraceScope trace(kFileId, 8);
    const uint32_t hls = ColorToHls(color);
    const int l = std::min(240, static_cast<int>((hls >> 16) & 0xFF) + by);
    return HlsToColor((hls & 0xFFFF) | (static_cast<uint32_t>(l) << 16));
}

// Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, which keeps rotated points
// symmetrical about the centre.
int32_t RoundHalfAway(double v) {
    CVrxTraceScope trace(kFileId, 9);
    return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}
}  // namespace

CKepKnobCtrl::CKepKnobCtrl(QWidget* parent) : CKepCtrl(parent), background_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 10);
    // Without tracking, Qt sends move events only while a button is down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void CKepKnobCtrl::SetRange(int32_t minimum, int32_t maximum) {
    CVrxTraceScope trace(kFileId, 1);
    // A reversed range is refused and the old one stays in force.
    if (maximum < minimum) {
        AssertFail(186);
        return;
    }
    min_ = minimum;
    max_ = maximum;
    value_ = std::clamp(value_, min_, max_);
    // An odd span is rounded so that the centre is a whole value: 0 to 127 gives 64, -64 to 63
    // gives 0, and 0 to 100 gives 50.
    centre_ = (min_ + max_ + (max_ - min_) % 2) / 2;
    repaint();
}

void CKepKnobCtrl::SetPos(int32_t value) {
    CVrxTraceScope trace(kFileId, 11);
    value_ = std::clamp(value, min_, max_);
    repaint();
}

void CKepKnobCtrl::SetLook(KepColor marker, KepColor background, KepColor face, char leftLabel, char rightLabel,
                           int leftIndent, int rightIndent, bool hoverHighlight) {
    CVrxTraceScope trace(kFileId, 12);
    marker_ = marker;
    background_ = background;
    face_ = face;
    leftLabel_ = leftLabel;
    rightLabel_ = rightLabel;
    leftIndent_ = leftIndent;
    rightIndent_ = rightIndent;
    // Any state other than 0 lights the pointer, so a hover left over from before has to be
    // dropped here. A drag in progress is kept.
    if (!hoverHighlight && state_ == 1)
        state_ = 0;
    hoverHighlight_ = hoverHighlight;
    RebuildFaces();
    repaint();
}

void CKepKnobCtrl::SetColorScheme(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 13);
    CKepCtrl::SetColorScheme(scheme);
    // The faces are cached bitmaps with the scheme's colours drawn in, so a repaint alone would
    // still show the old scheme.
    if (width() > 0 && height() > 0)
        RebuildFaces();
    repaint();
}

void CKepKnobCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 14);
    const int w = width();
    const int h = height();
    cx_ = w / 2;
    cy_ = h / 2;
    // Both radii follow from the height alone. A height of 40 gives an outer radius of 19 and an
    // inner one of 19 - 4 = 15.
    outer_ = h / 2 - 1;
    inner_ = outer_ - std::max(1, outer_ / 4);
    knob_ = KepRect{cx_ - outer_, cy_ - outer_, cx_ + h / 2, cy_ + h / 2};
    labelFont_ = KepLogFont{};
    labelFont_.weight = FW_BOLD;
    labelFont_.height = std::max(1, h / 4);
    labelFont_.charSet = DEFAULT_CHARSET;
    labelFont_.faceName = CVrxApp::SetUiFaceName(nullptr);
    if (w > 0 && h > 0)
        RebuildFaces();
}

void CKepKnobCtrl::RebuildFaces() {
    CVrxTraceScope trace(kFileId, 15);
    if (width() <= 0 || height() <= 0)
        return;
    normalFace_ = DrawFace(false);
    // The hover face is drawn only when it can be shown; OnDraw falls back to the normal face
    // while this one is empty.
    if (hoverHighlight_)
        hoverFace_ = DrawFace(true);
}

// Returns the pointer's angle in radians, counter-clockwise from the right. Each side of centre_
// is spread over three quarters of pi, even if the two sides differ by a step. For 0 to 100, value
// 75 gives pi/2 - 3pi/8 = pi/8, and value 0 gives 5pi/4, which is wrapped to -3pi/4.
double CKepKnobCtrl::ValueToAngle(int32_t v) const {
    CVrxTraceScope trace(kFileId, 7);
    if (v < min_ || v > max_)
        AssertFail(292);
    double a = kHalfPi;
    if (v > centre_ && max_ != centre_)
        a = kHalfPi - (v - centre_) * 3 * kPi / ((max_ - centre_) * 4.0);
    else if (v < centre_ && centre_ != min_)
        a = kHalfPi + (centre_ - v) * 3 * kPi / ((centre_ - min_) * 4.0);
    if (a > kPi)
        a -= kTwoPi;
    else if (a < -kPi)
        a += kTwoPi;
    return a;
}

int32_t CKepKnobCtrl::PointToValue(int x, int y) const {
    CVrxTraceScope trace(kFileId, 16);
    EnsureLayout();
    // Straight above or below the centre means the centre value; this also covers the centre point
    // itself, which has no direction.
    if (x == cx_)
        return centre_;
    // y is subtracted from cy_ because screen rows grow downward while the angle is measured with
    // up as positive.
    double e = std::atan2(static_cast<double>(cy_ - y), static_cast<double>(x - cx_));
    // The quarter at the bottom, which the pointer never enters, is split up: within 22.5 degrees
    // of either end it snaps to that end's value, and the 45 degrees between give the centre.
    if (e > -kThreeQuarterPi && e < -kQuarterPi) {
        if (e < -kFiveEighthPi)
            return min_;
        if (e > -kThreeEighthPi)
            return max_;
        return centre_;
    }
    // Moves the lower left past pi, so the left half runs without a break from pi/2 at the top to
    // 5pi/4 at the minimum.
    if (e < -kHalfPi)
        e += kTwoPi;
    if (e == kHalfPi)
        return centre_;
    // For 0 to 100, pointing right (angle 0) gives 50 + trunc(33.3) = 83; pointing left (angle pi)
    // gives trunc(16.7) = 16 in the line below.
    if (e < kHalfPi)
        return centre_ + static_cast<int32_t>(std::trunc((max_ - centre_) * (kHalfPi - e) / kThreeQuarterPi));
    return min_ + static_cast<int32_t>(std::trunc((centre_ - min_) * (kFiveQuarterPi - e) / kThreeQuarterPi));
}

// Rotates counter-clockwise by a about the knob's centre, turning y upward for the calculation and
// back again for the result.
KepPoint CKepKnobCtrl::RotatePoint(int x, int y, double a) const {
    CVrxTraceScope trace(kFileId, 17);
    const double dx = x - cx_;
    const double dy = cy_ - y;
    return KepPoint{cx_ + RoundHalfAway(dx * std::cos(a) - dy * std::sin(a)),
                    cy_ - RoundHalfAway(dx * std::sin(a) + dy * std::cos(a))};
}

CKepQuadril CKepKnobCtrl::MakePointer(int32_t value) const {
    CVrxTraceScope trace(kFileId, 18);
    EnsureLayout();
    // The pointer is laid out as a bar pointing right and then rotated. With outer_ 40 it runs
    // from 12 to 30 pixels from the centre and reaches 4 to either side.
    const int b = std::max(1, MulDiv(outer_, 25, 100));
    const int t = outer_ / 10;
    const int s = MulDiv(outer_, 3, 10);
    const double a = ValueToAngle(value);
    const KepPoint p1 = RotatePoint(cx_ + outer_ - b, cy_ - t, a);
    const KepPoint p2 = RotatePoint(cx_ + outer_ - b, cy_ + t, a);
    const KepPoint p3 = RotatePoint(cx_ + s, cy_ + t, a);
    const KepPoint p4 = RotatePoint(cx_ + s, cy_ - t, a);
    CKepQuadril pointer;
    pointer.SetCorners(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
    return pointer;
}

KepBitmap CKepKnobCtrl::DrawFace(bool hover) const {
    CVrxTraceScope trace(kFileId, 2);
    const int w = width();
    const int h = height();
    KepBitmap bitmap(w, h, background_);
    {
        auto dc = KepCreateBitmapDC(bitmap);
        dc->SelectPen(KepPen{PS_SOLID, 1, face_});
        dc->SelectBrush(KepBrush::Solid(face_));
        dc->Ellipse(KepRect{0, 0, w, h});
    }
    const KepColor B = hover ? SchemeColor(29) : SchemeColor(3);
    const KepColor H = hover ? SchemeColor(27) : SchemeColor(29);
    const KepColor Hr = hover ? KepColor{0xFFFFFF} : SchemeColor(27);
    const KepColor S = hover ? SchemeColor(3) : SchemeColor(28);
    const KepColor Sr = hover ? SchemeColor(28) : SchemeColor(26);
    const KepColor K = hover ? RaiseLuminance(marker_, 40) : marker_;
    const double R = outer_;
    const double r = inner_;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx_, y - cy_);
            // Only the ring and its soft edges are computed. The interior already has the face
            // colour from the ellipse, and skipping d == 0 avoids dividing by zero below.
            if (d == 0 || d <= r - 1 || d > R + 1)
                continue;
            // The cosine of the angle between the pixel's direction and the lower right: -1 at the
            // upper left, 1 at the lower right. Its sign selects the pair of colours to blend
            // towards and its size the percentage, so the ring is shaded as if lit along that
            // diagonal.
            const double k = ((x - cx_) + (y - cy_)) * 1.414213562 / (2 * d);
            KepColor L = 0;
            KepColor N = 0;
            if (k < 0) {
                const int p = static_cast<int>(std::trunc(-k * 100));
                L = BlendColors(B, H, p);
                N = BlendColors(B, Hr, p);
            } else {
                const int p = static_cast<int>(std::trunc(k * 100));
                L = BlendColors(B, S, p);
                N = BlendColors(B, Sr, p);
            }
            KepColor pixel = 0;
            // Each edge is smoothed over one pixel, with the distance in hundredths as the blend
            // percentage: r = 15 and d = 14.25 give 75. The marker colour forms a thin line at
            // radius r between face and ring.
            if (d <= r)
                pixel = BlendColors(K, face_, static_cast<int>(std::trunc((r - d) * 100)));
            else if (d <= r + 1)
                pixel = BlendColors(L, K, static_cast<int>(std::trunc((r + 1 - d) * 100)));
            else if (d <= R - 1)
                pixel = L;
            else if (d <= R)
                pixel = BlendColors(N, L, static_cast<int>(std::trunc((R - d) * 100)));
            else
                pixel = BlendColors(background_, N, static_cast<int>(std::trunc((R + 1 - d) * 100)));
            bitmap.SetPixel(x, y, pixel);
        }
    }
    auto dc = KepCreateBitmapDC(bitmap);
    dc->SelectFont(labelFont_);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(marker_);
    const KepTextMetrics metrics = dc->GetTextMetrics();
    const int average = metrics.tmAveCharWidth;
    // Indents count in thirds of the average character width, so an indent of 2 with width 6 is 4
    // pixels. The band is one ascent high and ends at the bottom edge.
    KepRect band{MulDiv(leftIndent_, average, 3), h - metrics.tmAscent, w - MulDiv(rightIndent_, average, 3), h};
    dc->DrawText(std::string(1, leftLabel_), band, DT_LEFT | DT_SINGLELINE);
    dc->DrawText(std::string(1, rightLabel_), band, DT_RIGHT | DT_SINGLELINE);
    return bitmap;
}

void CKepKnobCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 3);
    const KepBitmap& face = hoverHighlight_ && state_ != 0 && !hoverFace_.IsEmpty() ? hoverFace_ : normalFace_;
    // A face whose size does not match the control is not copied; plain background takes its
    // place.
    if (face.Width() == width() && face.Height() == height())
        dc.BitBlt(0, 0, width(), height(), face, 0, 0);
    else
        dc.FillSolidRect(KepRect{0, 0, width(), height()}, background_);
    // Without a valid value there is no pointer to draw, and ValueToAngle would assert.
    if (max_ < min_ || value_ < min_ || value_ > max_)
        return;
    // Lit while the knob holds the mouse: dragged, or hovered with the highlight on.
    const KepColor pointerColor = state_ != 0 ? RaiseLuminance(marker_, 40) : marker_;
    const CKepQuadril pointer = MakePointer(value_);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, marker_});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(pointerColor));
    dc.Polygon(pointer.GetCorners(), 4);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    const KepPoint first = pointer.GetCorners()[0];
    dc.SetPixel(first.x, first.y, marker_);
    // The pixel is set and read back so that SmoothColors gets the colour as the surface really
    // holds it, which can differ from marker_.
    const KepColor rendered = dc.GetPixel(first.x, first.y);
    KepRect box = pointer.GetBoundingRect();
    box = KepRect{box.left - 1, box.top - 1, box.right + 2, box.bottom + 2};
    SmoothColors(dc, box, &rendered, 1);
}

// Tests the ellipse inscribed in knob_, so the corners of that square do not count. The radius
// checks keep an empty knob from dividing by zero.
bool CKepKnobCtrl::InKnob(int x, int y) const {
    CVrxTraceScope trace(kFileId, 19);
    EnsureLayout();
    const double dx = x - (knob_.left + knob_.right) / 2.0;
    const double dy = y - (knob_.top + knob_.bottom) / 2.0;
    const double rx = knob_.Width() / 2.0;
    const double ry = knob_.Height() / 2.0;
    return rx > 0 && ry > 0 && (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
}

void CKepKnobCtrl::Changed() {
    CVrxTraceScope trace(kFileId, 20);
    KepPostNotify(this, KEP_KN_CHANGED);
    repaint();
}

void CKepKnobCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 21);
    CKepCtrl::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    // A second press during a drag is ignored, as are presses beside the round knob.
    if (event->button() != Qt::LeftButton || state_ == 2 || !InKnob(p.x(), p.y()))
        return;
    value_ = PointToValue(p.x(), p.y());
    clip_.Confine(QRect(knob_.left, knob_.top, knob_.Width(), knob_.Height()));
    state_ = 2;
    Changed();  // also when the value did not change
}

void CKepKnobCtrl::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 22);
    const QPoint p = event->position().toPoint();
    if (state_ == 2) {
        // The value follows the position returned by Hold, not the raw mouse position.
        const QPoint held = clip_.Hold(*this, p);
        const int32_t v = PointToValue(held.x(), held.y());
        if (v != value_) {
            value_ = v;
            Changed();
        }
        return;
    }
    // Hovering counts over the whole control, while a press has to land on the knob itself.
    const bool inside = rect().contains(p);
    if (state_ == 1 && !inside) {
        state_ = 0;
        repaint();
    } else if (state_ == 0 && hoverHighlight_ && inside) {
        state_ = 1;
        repaint();
    }
}

void CKepKnobCtrl::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 23);
    CKepCtrl::leaveEvent(event);
    // Leaving ends only a hover; a drag goes on until the left button is released.
    if (state_ == 1) {
        state_ = 0;
        repaint();
    }
}

void CKepKnobCtrl::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 24);
    CKepCtrl::mouseReleaseEvent(event);
    // Only the left button ends a drag; another button let go meanwhile changes nothing.
    if (state_ != 2 || event->button() != Qt::LeftButton)
        return;
    clip_.Release();
    // The mouse may by now be outside the control; the next move or leave event then clears the
    // hover. The end of the drag is notified even if the value never changed.
    state_ = hoverHighlight_ ? 1 : 0;
    repaint();
    KepPostNotify(this, KEP_KN_DRAGEND);
}

void CKepKnobCtrl::wheelEvent(QWheelEvent* event) {
    CVrxTraceScope trace(kFileId, 25);
    // The wheel turns the knob; a sideways tilt or swipe does not.
    if (event->angleDelta().y() == 0) {
        CKepCtrl::wheelEvent(event);
        return;
    }
    // An event that completes a notch moves one step, however many notches it holds.
    const int32_t notches = wheel_.Take(event->angleDelta().y());
    // A partial notch is accepted too, so that it does not travel on to a parent widget while the
    // knob is collecting it.
    if (notches == 0) {
        event->accept();
        return;
    }
    const QPoint p = event->position().toPoint();
    const bool towardUser = notches < 0;
    const bool right = p.x() > cx_;
    const int32_t before = value_;
    // The wheel acts like a finger on the rim: on the right half, rolling towards the user raises
    // the value, and on the left half rolling away does. The centre column counts as left. At
    // either limit nothing changes and no notification is sent.
    if (towardUser == right) {
        if (value_ < max_)
            ++value_;
    } else if (value_ > min_) {
        --value_;
    }
    if (value_ != before)
        Changed();
    event->accept();
}
