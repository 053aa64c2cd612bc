/*
 * Paints a bevelled button that shows its lamp colour while lit, and toggles it with the left
 * mouse button. A press flips lit_, notifies the owner and repaints, while SetLit changes the same
 * state without a notification. SetLook derives the two shades that OnDraw uses for the edges and
 * the letter. The move and leave handlers maintain hovered_, which affects the unlit look. For the
 * letter, GetTextFont picks the font given last and LetterFont shrinks it to the pad.
 */
#include "framework/controls/KepLightButton.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QMouseEvent>

#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 1051;
}

CKepLightButton::CKepLightButton(QWidget* parent) : CKepCtrl(parent), lamp_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 2);
    // Without tracking, Qt sends move events only while a button is down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    font_.weight = FW_BOLD;
}

void CKepLightButton::SetLit(bool lit) {
    CVrxTraceScope trace(kFileId, 3);
    // Setting the state it already has costs no repaint.
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void CKepLightButton::SetLook(char letter, KepColor lampColor, int labelOffset, bool hoverHighlight) {
    CVrxTraceScope trace(kFileId, 4);
    // A letter of 0 gives an empty label, and OnDraw then stops after the bevel.
    label_ = letter == 0 ? std::string() : std::string(1, letter);
    offset_ = labelOffset;
    hover_ = hoverHighlight;
    // With highlighting off, mouseMoveEvent no longer updates hovered_, so a highlight showing now
    // has to be cleared here.
    if (!hover_)
        hovered_ = false;
    lamp_ = lampColor;
    const uint32_t hls = ColorToHls(lamp_);
    light_ = HlsToColor(AdjustHls(hls, 100, 65));
    dark_ = HlsToColor(AdjustHls(hls, 0, -10));
    update();
}

void CKepLightButton::SetTextFont(const KepLogFont& font) {
    CVrxTraceScope trace(kFileId, 5);
    font_ = font;
    // Puts font_ ahead of a font set through Qt, until changeEvent sees a later setFont.
    ownFont_ = true;
    update();
}

KepLogFont CKepLightButton::GetTextFont() const {
    CVrxTraceScope trace(kFileId, 6);
    // Qt sets WA_SetFont only for a font set on this widget itself. A font merely inherited from
    // the parent does not count, and font_, bold by default, is used.
    if (ownFont_ || !testAttribute(Qt::WA_SetFont))
        return font_;
    return KepLogFontOf(font());
}

KepLogFont CKepLightButton::LetterFont(KepDC& dc, const KepRect& pad) const {
    CVrxTraceScope trace(kFileId, 7);
    // A letter taller or wider than the pad is made smaller, so that it stays inside; its
    // width shrinks with its height.
    const KepLogFont given = GetTextFont();
    // A height of 0 names no size to shrink from, so 16 stands in for it. A negative height keeps
    // its sign and is stepped up towards zero.
    const int32_t natural = given.height == 0 ? 16 : given.height;
    KepLogFont font = given;
    font.height = natural;
    // Each try leaves its font selected in the dc, so the caller must save the previous font
    // before calling LetterFont.
    const auto fits = [&] {
        dc.SelectFont(font);
        const KepSize extent = dc.GetTextExtent(label_);
        const KepTextMetrics metrics = dc.GetTextMetrics();
        // A capital's height: the ascent without the room above the letters.
        return metrics.tmAscent - metrics.tmInternalLeading <= pad.Height() && extent.cx <= pad.Width();
    };
    // Stops at a height of 1 even if the letter still does not fit, so a tiny pad cannot loop
    // forever. The width is scaled from the given font, not from the last try, so rounding does
    // not add up: height 20 and width 10 become 16 and 8.
    while (!fits() && std::abs(font.height) > 1) {
        font.height += font.height > 0 ? -1 : 1;
        if (given.width > 0)
            font.width = std::max(1, MulDiv(given.width, std::abs(font.height), std::abs(natural)));
    }
    return font;
}

void CKepLightButton::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 8);
    if (event->button() != Qt::LeftButton) {
        CKepCtrl::mousePressEvent(event);
        return;
    }
    // Flipped before the notification, so that an owner asking IsLit in response gets the new
    // state.
    lit_ = !lit_;
    KepPostNotify(this, 0);
    repaint();
}

// Every press toggles, however quickly it follows the last.
void CKepLightButton::mouseDoubleClickEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 9);
    mousePressEvent(event);
}

void CKepLightButton::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 10);
    if (hover_) {
        // While a button is held, Qt keeps sending moves from outside the widget, so the position
        // has to be tested.
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != hovered_) {
            hovered_ = inside;
            repaint();
        }
    }
    CKepCtrl::mouseMoveEvent(event);
}

void CKepLightButton::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 11);
    CKepCtrl::leaveEvent(event);
    if (hovered_) {
        hovered_ = false;
        repaint();
    }
}

void CKepLightButton::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 12);
    CKepCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        repaint();
    // A font set on the lamp itself is the one its letter takes from now on.
    if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        // The WA_SetFont test keeps a font change inherited from the parent from displacing one
        // given by SetTextFont.
        ownFont_ = false;
        update();
    }
}

void CKepLightButton::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 1);
    const int L = 0, T = 0, Rt = width(), B = height();
    // A lit lamp counts as active even when disabled, so it keeps its full colours.
    const bool active = isEnabled() || lit_;
    const KepColor e3 = SchemeColor(3), e4 = SchemeColor(4), e5 = SchemeColor(5), e26 = SchemeColor(26);
    const KepColor outline = active ? e26 : e4;
    dc.FillSolidRect(KepRect{L, T, Rt, B}, e3);
    dc.FillSolidRect(KepRect{L, T + 1, L + 1, B - 1}, outline);
    dc.FillSolidRect(KepRect{L + 1, T, Rt - 1, T + 1}, outline);
    dc.FillSolidRect(KepRect{Rt - 1, T + 1, Rt, B - 1}, outline);
    dc.FillSolidRect(KepRect{L + 1, B - 1, Rt - 1, B}, outline);
    // The outline leaves out the four corner pixels; a softer colour there rounds the shape.
    const KepColor corner = active ? e4 : e3;
    dc.SetPixel(L, T, corner);
    dc.SetPixel(Rt - 1, T, corner);
    dc.SetPixel(Rt - 1, B - 1, corner);
    dc.SetPixel(L, B - 1, corner);
    // W is the body, A the top and left edges, D the bottom and right edges.
    KepColor W = e4, A = e3, D = e26;
    const bool litActive = lit_ && active;
    if (litActive) {
        W = lamp_;
        A = light_;
        D = dark_;
    } else if (hovered_) {
        W = e3;
        A = e5;
        D = e4;
    }
    const KepRect r{L + 1, T + 1, Rt - 1, B - 1};
    const uint32_t body = litActive ? AdjustHls(ColorToHls(W), -10, -10) : AdjustHls(ColorToHls(W), 0, 100);
    const int h = std::max(1, r.Height());
    for (int y = r.top; y < r.bottom; ++y) {
        // The shift grows row by row, in opposite directions for lit and unlit. Halfway down a
        // body of 20 rows it is 20 when lit and -10 when not.
        const int g = litActive ? MulDiv(y - r.top, 40, h) : -MulDiv(y - r.top, 20, h);
        dc.FillSolidRect(KepRect{r.left, y, r.right, y + 1}, HlsToColor(AdjustHls(body, 0, g)));
    }
    dc.FillSolidRect(KepRect{r.left, r.top, r.left + 1, r.bottom - 1}, A);
    dc.FillSolidRect(KepRect{r.left, r.top, r.right - 1, r.top + 1}, A);
    dc.FillSolidRect(KepRect{r.right - 1, r.top + 1, r.right, r.bottom}, D);
    dc.FillSolidRect(KepRect{r.left + 1, r.bottom - 1, r.right, r.bottom}, D);
    if (label_.empty())
        return;
    // The offset moves the letter sideways only; its size is still fitted to the unshifted pad.
    const KepRect base{r.left + offset_, r.top, r.right + offset_, r.bottom};
    const KepLogFont old = dc.GetFont();
    dc.SelectFont(LetterFont(dc, r));
    dc.SetBkMode(TRANSPARENT);
    struct Pass {
        int dx, dy;
        KepColor color;
    };
    // Drawn in this order, the first two copies leave an edge above and below the letter, and the
    // last covers their middle.
    const Pass passes[3] = {
        {0, -1, !active ? e5 : litActive ? D : A},
        {litActive ? 1 : 0, 1, !active ? e3 : litActive ? W : D},
        {0, 0, !active ? e4 : litActive ? A : (hovered_ ? light_ : lamp_)},
    };
    for (const Pass& p : passes) {
        KepRect at{base.left + p.dx, base.top + p.dy, base.right + p.dx, base.bottom + p.dy};
        dc.SetTextColor(p.color);
        dc.DrawText(label_, at, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectFont(old);
}
