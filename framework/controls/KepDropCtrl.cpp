/*
 * Draws a field with a button at its right end and turns mouse and keyboard input into
 * notification codes for the parent. A press calls OnDropDown and the release OnDropRelease, while
 * Enter, Space and Drop call both in that order; a derived class overrides the pair to open a list
 * of its own. The mouse handlers keep the pressed, inside and hot flags, and OnDraw picks the
 * button's look from them. Text and font changes repaint the field and measure again whether the
 * text fits.
 */
#include "framework/controls/KepDropCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/gdi/KepVisualStyle.h"
#include "platform/ui/KepDispatch.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr uint16_t kFileId = 1022;

// The two arrow pictures, 7 x 7: an up-and-down pair, and one down arrow for the combo look.
constexpr uint8_t kUpDown[7] = {0x08, 0x1C, 0x3E, 0x00, 0x3E, 0x1C, 0x08};
constexpr uint8_t kDown[7] = {0x00, 0x00, 0x7F, 0x3E, 0x1C, 0x08, 0x00};
}  // namespace

// The three switches choose who paints the text, whether Tab, Enter and Escape are left to the
// dialog, and which arrow and theme class the button gets. The field's four colours are read from
// the system once, here, and stay until SetColors replaces them.
CKepDropCtrl::CKepDropCtrl(bool ownerDrawnText, bool dialogKeys, bool comboLook, QWidget* parent)
    : CKepCtrl(parent), ownerDrawn_(ownerDrawnText), dialogKeys_(dialogKeys), comboLook_(comboLook),
      textColor_(KepGetSysColor(COLOR_WINDOWTEXT)), background_(KepGetSysColor(COLOR_WINDOW)),
      selectedText_(KepGetSysColor(COLOR_HIGHLIGHTTEXT)), selectedBackground_(KepGetSysColor(COLOR_HIGHLIGHT)) {
    CVrxTraceScope trace(kFileId, 3);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the hot look could not
    // follow the pointer.
    setMouseTracking(true);
}

bool CKepDropCtrl::CreateFromItem(QWidget* parent, int itemId, bool keepText) {
    CVrxTraceScope trace(kFileId, 1);
    QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    std::string text;
    if (keepText) {
        // The text is read before ReplaceItem puts this control in the item's place. An item
        // without a text property gives an empty string.
        const QVariant value = item->property("text");
        text = Utf8ToCp1252(value.toString().toStdString());
    }
    if (!ReplaceItem(parent, itemId))
        return false;
    SetText(text);
    return true;
}

void CKepDropCtrl::SetColors(bool centreText, KepColor text, KepColor background, KepColor selectedText,
                             KepColor selectedBackground) {
    CVrxTraceScope trace(kFileId, 4);
    const bool changed = centre_ != centreText || textColor_ != text || background_ != background ||
                         selectedText_ != selectedText || selectedBackground_ != selectedBackground;
    centre_ = centreText;
    textColor_ = text;
    background_ = background;
    selectedText_ = selectedText;
    selectedBackground_ = selectedBackground;
    if (changed)
        update();
}

void CKepDropCtrl::SetButtonPercent(int percent) {
    CVrxTraceScope trace(kFileId, 5);
    percent_ = percent;
    update();
}

// The width follows the height: at 80 percent, a field 20 high has a button 16 wide.
int CKepDropCtrl::GetButtonWidth(int height) const {
    CVrxTraceScope trace(kFileId, 6);
    return MulDiv(height, percent_, 100);
}

// Does what the Space key does. An override may ignore the post flag and act at once, as
// CKepDropComboCtrl does.
void CKepDropCtrl::Drop() {
    CVrxTraceScope trace(kFileId, 7);
    OnDropDown(true);
    OnDropRelease(true);
}

void CKepDropCtrl::SetText(const std::string& text) {
    CVrxTraceScope trace(kFileId, 8);
    text_ = text;
    update();
    UpdateTextFit();
}

void CKepDropCtrl::SetTextFont(const KepLogFont& font) {
    CVrxTraceScope trace(kFileId, 9);
    font_ = font;
    ownFont_ = true;
    update();
    UpdateTextFit();
}

// Of SetTextFont and a font set on the widget, the later one counts. A font merely inherited from
// the parent does not set WA_SetFont, so font_ is used then.
KepLogFont CKepDropCtrl::GetTextFont() const {
    CVrxTraceScope trace(kFileId, 10);
    if (ownFont_ || !testAttribute(Qt::WA_SetFont))
        return font_;
    return KepLogFontOf(font());
}

void CKepDropCtrl::UpdateTextFit() {
    CVrxTraceScope trace(kFileId, 11);
    const int h = height();
    // The quarter height stands for the margins OnDraw leaves: at height 20 that is 20 / 6 = 3 on
    // the left and 2 on the right, 5 in all. With a width of 100 and a button of 16, text wider
    // than 79 counts as cut.
    const int area = width() - GetButtonWidth(h) - h / 4;
    // The control's own font on a one-pixel image: measuring needs no surface of its size.
    QImage probe(1, 1, QImage::Format_RGB32);
    KepPainterDC measure(probe);
    measure.SelectFont(GetTextFont());
    textCut_ = measure.GetTextExtent(text_).cx > area;
}

// A posted code reaches the parent later, after the current handler has returned; otherwise the
// parent runs before this call returns.
void CKepDropCtrl::Report(uint16_t code, bool post) {
    CVrxTraceScope trace(kFileId, 12);
    if (post)
        KepPostNotify(this, code);
    else
        KepNotifyParent(this, code);
}

void CKepDropCtrl::OnDropDown(bool post) {
    CVrxTraceScope trace(kFileId, 13);
    Report(KEP_DC_DROPDOWN, post);
}

void CKepDropCtrl::OnDropRelease(bool post) {
    CVrxTraceScope trace(kFileId, 14);
    Report(KEP_DC_DROPRELEASE, post);
}

bool CKepDropCtrl::event(QEvent* e) {
    CVrxTraceScope trace(kFileId, 15);
    // Asking for all keys: Tab is the control's own, reported to the owner.
    if (!dialogKeys_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // The base event handler would use Tab to move the focus before keyPressEvent saw it,
            // so the key is handed over directly and reported as handled.
            keyPressEvent(key);
            return true;
        }
    }
    return CKepCtrl::event(e);
}

void CKepDropCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    if (event->button() != Qt::LeftButton) {
        CKepCtrl::mousePressEvent(event);
        return;
    }
    // Runs before the grab and the focus change, so whatever opening a list does to either is put
    // right below.
    OnDropDown(false);
    // The control holds the mouse until the button comes up, so the release reaches it (and
    // the list gets the focus) also when the list opened under the press took the pointer's
    // implicit grab away.
    if (isVisible() && QWidget::mouseGrabber() != this)
        grabMouse();
    // The field keeps the focus while the button is down; an opened list can take it in
    // OnDropRelease.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The press replaces the hot look. The flag stays off until the pointer moves again after the
    // release.
    pressed_ = pressedInside_ = true;
    hot_ = false;
    repaint();
}

void CKepDropCtrl::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 17);
    const bool inside = rect().contains(event->position().toPoint());
    // While the button is held, only the inside flag follows the pointer: sliding off the control
    // shows the button raised, sliding back shows it pressed. The whole control counts, not just
    // the button.
    if (pressed_) {
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            update();
        }
        return;
    }
    if (hot_ != inside) {
        hot_ = inside;
        update();
    }
}

void CKepDropCtrl::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 18);
    CKepCtrl::leaveEvent(event);
    if (hot_ && !pressed_) {
        hot_ = false;
        update();
    }
}

void CKepDropCtrl::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 19);
    // A release without a press seen here must not reach OnDropRelease, which belongs to an
    // earlier OnDropDown.
    if (!pressed_ || event->button() != Qt::LeftButton) {
        CKepCtrl::mouseReleaseEvent(event);
        return;
    }
    // The flags, the grab and the picture are all settled before OnDropRelease, since the owner
    // may move the focus or open something from there. Painting at once shows the button raised
    // before that work starts.
    pressed_ = pressedInside_ = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    repaint();
    OnDropRelease(false);  // wherever the pointer is
}

// Returning from a case consumes the key, as Qt hands it over already accepted; breaking passes it
// to the base class. The keys that are reported use posted codes, so the parent acts after this
// handler is done.
void CKepDropCtrl::keyPressEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 20);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A field that leaves the dialog its keys leaves it Enter too: the dialog's default
        // button answers it.
        if (dialogKeys_) {
            // Ignoring the event lets it travel up to the dialog.
            event->ignore();
            return;
        }
        OnDropDown(true);
        OnDropRelease(true);
        return;
    case Qt::Key_Space:
        OnDropDown(true);
        OnDropRelease(true);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!dialogKeys_) {
            Report(KEP_DC_TAB, true);
            return;
        }
        break;
    case Qt::Key_Escape:
        // A field that asks for all keys keeps Escape: it does not cancel the dialog around it.
        if (!dialogKeys_)
            return;
        break;
    case Qt::Key_Delete: Report(KEP_DC_DELETE, true); return;
    case Qt::Key_Up: Report(KEP_DC_UP, true); return;
    case Qt::Key_Down: Report(KEP_DC_DOWN, true); return;
    case Qt::Key_Left: Report(KEP_DC_LEFT, true); return;
    case Qt::Key_Right: Report(KEP_DC_RIGHT, true); return;
    case Qt::Key_PageUp: Report(KEP_DC_PAGEUP, true); return;
    case Qt::Key_PageDown: Report(KEP_DC_PAGEDOWN, true); return;
    case Qt::Key_Home: Report(KEP_DC_HOME, true); return;
    case Qt::Key_End: Report(KEP_DC_END, true); return;
    default: break;
    }
    CKepCtrl::keyPressEvent(event);
}

void CKepDropCtrl::focusInEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 21);
    CKepCtrl::focusInEvent(event);
    update();
}

void CKepDropCtrl::focusOutEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 22);
    CKepCtrl::focusOutEvent(event);
    update();
    // Sent directly, not posted, and whatever takes the focus, so a list opened from this field
    // causes it too when it gets the focus.
    Report(KEP_DC_KILLFOCUS, false);
}

void CKepDropCtrl::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 23);
    CKepCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
    // A font set on the control itself is the one it draws its text in from now on.
    if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        ownFont_ = false;
        update();
        UpdateTextFit();
    }
}

// In a button 16 wide and 20 high at x = 84, the 7 x 7 picture starts at 84 + 4 = 88 and y = 6.
void CKepDropCtrl::DrawArrow(KepDC& dc, const KepRect& b, bool enabled) const {
    CVrxTraceScope trace(kFileId, 24);
    const uint8_t* arrow = comboLook_ ? kDown : kUpDown;
    // Centred in the button, pressed or not: only the frame shows the press.
    const int ax = b.left + (b.Width() - 7) / 2;
    const int ay = b.top + (b.Height() - 7) / 2;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // A byte is one row, with bit 6 as the leftmost column and bit 0 as the rightmost.
            if ((arrow[y] >> (6 - x)) & 1) {
                if (enabled) {
                    dc.SetPixel(ax + x, ay + y, KepGetSysColor(COLOR_BTNTEXT));
                } else {
                    // The highlight lands one pixel right and down, on a spot the loops visit
                    // later. If the arrow covers that spot too, its shadow pixel is drawn over the
                    // highlight, so the scan order matters.
                    dc.SetPixel(ax + x + 1, ay + y + 1, KepGetSysColor(COLOR_BTNHIGHLIGHT));  // embossed
                    dc.SetPixel(ax + x, ay + y, KepGetSysColor(COLOR_BTNSHADOW));
                }
            }
        }
    }
}

void CKepDropCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 2);
    const int w = width();
    const int h = height();
    // The button takes the right end and the text area the rest, so a wider button leaves less
    // room for text.
    const KepRect b{w - GetButtonWidth(h), 0, w, h};
    const KepRect t{0, 0, b.left, h};
    const bool enabled = isEnabled();
    const bool focused = hasFocus();
    // The themed button, else the classic face.
    const int state = !enabled ? 4 : pressedInside_ ? 3 : hot_ ? 2 : 1;
    const bool themed = IsThemed() && KepDrawThemeBackground(dc, comboLook_ ? "COMBOBOX" : "BUTTON", 1, state, b);
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    const KepColor shadow = KepGetSysColor(COLOR_BTNSHADOW);
    // The classic look also steps in when the theme drawing reports failure. Pressed is a flat
    // frame of one pixel; raised is two nested edges around the face.
    if (!themed && pressedInside_) {
        dc.FrameRect(b, KepBrush::Solid(shadow));
        dc.FillSolidRect(KepRect{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, face);
    } else if (!themed) {
        dc.Draw3dRect(b, face, KepGetSysColor(COLOR_WINDOWFRAME));
        dc.Draw3dRect(KepRect{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, KepGetSysColor(COLOR_BTNHIGHLIGHT), shadow);
        dc.FillSolidRect(KepRect{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, face);
    }
    // With the combo theme drawn, the theme's own picture stands and no arrow pixels are added.
    if (!(themed && comboLook_))
        DrawArrow(dc, b, enabled);
    // Comes after the arrow, so the tint covers it too. The hot look stays untinted, which keeps
    // it apart from the normal one.
    if (themed && GetColorScheme() != 0 && !hot_)
        TintRect(dc, b, ColorToHls(SchemeColor(32)));
    if (ownerDrawn_) {
        // The record lives on the stack and holds the address of the DC in use, so it has to be
        // sent, not posted. The owner gets the text area without the button and must paint all of
        // it, background included.
        KepDrawItemStruct item;
        item.ctlId = GetDlgCtrlID();
        item.itemState = focused ? ODS_FOCUS : (!enabled ? ODS_DISABLED : 0);
        item.dc = &dc;
        item.rcItem = t;
        KepSendMessage(KepOwnerOf(this), WM_DRAWITEM, static_cast<WPARAM>(item.ctlId), reinterpret_cast<LPARAM>(&item));
        return;
    }
    // Focus decides first, then enabled: a focused field uses the selection colours.
    const KepColor fill = focused ? selectedBackground_ : enabled ? background_ : SchemeColor(3);
    const KepColor ink = focused ? selectedText_ : enabled ? textColor_ : SchemeColor(30);
    dc.FillSolidRect(t, fill);
    const KepLogFont old = dc.SelectFont(GetTextFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    KepRect textRect{t.left + h / 6, t.top, t.right - 2, t.bottom - 1};
    // DT_NOPREFIX prints an ampersand as it is instead of underlining the next letter.
    dc.DrawText(text_, textRect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | (centre_ ? DT_CENTER : 0));
    dc.SelectFont(old);
    // Drawn last, because the fill above would cover it.
    if (focused)
        dc.DrawFocusRect(t);
}
