/*
 * Runs and paints a push button, check box or radio button on top of CKepCtrl. Mouse, key and
 * timer events change the pressed, hot and checked flags, repaint, and report clicks to the parent
 * as BN_CLICKED. OnDraw paints the face, which yields the content rectangle, and CalcLayout
 * divides that between picture and text. On a screen with a pixel ratio above 1, OnDraw can leave
 * the picture in sharpImage_ for paintEvent to draw afterwards. Focus changes move the default
 * look between the buttons of a dialog, and the lenders are remembered so that it can be given
 * back.
 */
#include "framework/controls/KepButton.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/gdi/KepVisualStyle.h"
#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {
constexpr uint16_t kFileId = 1004;
constexpr int kRepeatTimer = 1;
// Marks a picture or text that is not to be drawn. OnDraw tests only the left edge against
// INT32_MIN, so a real rectangle must never start there.
const KepRect kNoneRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

KepRect Shrink(const KepRect& r, int by) {
    CVrxTraceScope trace(kFileId, 3);
    return KepRect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}
KepRect Offset(const KepRect& r, int dx, int dy) {
    CVrxTraceScope trace(kFileId, 4);
    return KepRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A picture larger than the room for it is scaled down to fit, its aspect kept: a small
// button shows the whole picture rather than its middle.
void FitInside(int32_t& width, int32_t& height, int32_t roomWidth, int32_t roomHeight) {
    CVrxTraceScope trace(kFileId, 5);
    if (width <= 0 || height <= 0 || (width <= roomWidth && height <= roomHeight))
        return;
    // The room can be zero or negative on a tiny button: 6 pixels wide less a margin of 4 on both
    // sides leaves -2. Raising it to 1 keeps the results positive.
    roomWidth = std::max(1, roomWidth);
    roomHeight = std::max(1, roomHeight);
    // Compares the two aspect ratios by cross multiplication, in 64 bits so that it cannot
    // overflow. A 48x32 picture in a 24x24 room gives 1152 against 768, so the width is the limit:
    // the height becomes 32 * 24 / 48 = 16 and the width 24. The side that is scaled must be
    // worked out first, as it needs the old value of the other.
    if (int64_t(width) * roomHeight > int64_t(height) * roomWidth) {
        height = std::max(1, MulDiv(height, roomWidth, width));
        width = roomWidth;
    } else {
        width = std::max(1, MulDiv(width, roomHeight, height));
        height = roomHeight;
    }
}
}  // namespace

CKepButton::CKepButton(QWidget* parent)
    : CKepCtrl(parent), textColor_(KepGetSysColor(COLOR_BTNTEXT)), background_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 6);
    // Without tracking, Qt sends move events only while a mouse button is down, and mouseMoveEvent
    // could not set hot_ when the cursor merely passes over.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CKepButton::Create(const std::string& text, uint32_t buttonType, int id) {
    CVrxTraceScope trace(kFileId, 7);
    text_ = text;
    // The window text that tooltips and dialogs read, as with any other button.
    setAccessibleName(QString::fromStdString(Cp1252ToUtf8(text)));
    // Only the low four bits are the button type. Other style bits are dropped here so that the
    // comparisons with the BS_ values work.
    type_ = buttonType & 0xF;
    KepSetControlId(this, id);
    update();
}

bool CKepButton::CreateFromItem(int itemId, QWidget* parent) {
    CVrxTraceScope trace(kFileId, 1);
    QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    // An item that is not a button at all is still replaced, by a plain push button without text.
    uint32_t type = BS_PUSHBUTTON;
    std::string text;
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        text = Utf8ToCp1252(button->text().toStdString());
        if (qobject_cast<QCheckBox*>(item) != nullptr)
            type = BS_AUTOCHECKBOX;
        else if (qobject_cast<QRadioButton*>(item) != nullptr)
            type = BS_AUTORADIOBUTTON;
        else if (auto* push = qobject_cast<QPushButton*>(item); push != nullptr && push->isCheckable())
            type = BS_CHECKBOX;  // push-like: looks pressed while its owner says so, a click never flips it
        else if (push != nullptr && push->isDefault())
            type = BS_DEFPUSHBUTTON;
    }
    // The text and type have been read by now, and the old item is not touched again once this
    // button takes its place.
    if (!ReplaceItem(parent, itemId))
        return false;
    Create(text, type, itemId);
    return true;
}

void CKepButton::SetLayout(int layout) {
    CVrxTraceScope trace(kFileId, 8);
    layout_ = layout;
    update();
}

void CKepButton::SetTextColor(KepColor color) {
    CVrxTraceScope trace(kFileId, 9);
    textColor_ = color;
    update();
}

void CKepButton::SetFlat(bool flat) {
    CVrxTraceScope trace(kFileId, 10);
    flat_ = flat;
    update();
}

void CKepButton::SetBackground(KepColor color, const std::vector<KepColor>* gradient, int offset, bool vertical) {
    CVrxTraceScope trace(kFileId, 11);
    if (gradient != nullptr) {
        // Only the pointer is kept, so the caller's colour list must live for as long as the
        // button may paint with it.
        gradient_ = gradient;
        gradientOffset_ = offset;
        vertical_ = vertical;
        // This value stands for "no solid colour". FillBackground then draws the gradient, and
        // code that needs one plain colour falls back to COLOR_BTNFACE.
        background_ = 0xFFFFFFFF;
    } else {
        gradient_ = nullptr;
        background_ = color;
        gradientOffset_ = 0;
        vertical_ = true;
    }
    update();
}

// A first delay of 0 means an ordinary button that clicks on release. Any other value makes it
// click on the press and then by timer: with 400 and 100 the clicks come at about 0, 400, 500 and
// 600 while the button is held.
void CKepButton::SetAutoRepeat(int firstDelay, int interval) {
    CVrxTraceScope trace(kFileId, 12);
    firstDelay_ = firstDelay;
    interval_ = interval;
}

void CKepButton::SetIcons(const QIcon& normal, const QIcon& disabled) {
    CVrxTraceScope trace(kFileId, 13);
    // An image id and a pair of icons exclude each other, so each setter clears what the other one
    // set. OnDraw looks at the id first, and a stale one would hide the new icons.
    imageId_ = 0;
    normalIcon_ = QIcon();
    disabledIcon_ = QIcon();
    // Without both icons the button shows none: the image it had goes at once.
    if (normal.isNull() || disabled.isNull()) {
        update();
        return;
    }
    normalIcon_ = normal;
    disabledIcon_ = disabled;
    // The first size the normal icon offers sets the layout for both icons. An icon that lists no
    // sizes is laid out as 16x16.
    const QSize size = normal.availableSizes().isEmpty() ? QSize(16, 16) : normal.availableSizes().front();
    imageWidth_ = size.width();
    imageHeight_ = size.height();
    update();
}

// An id of 0 leaves the button without a picture. A width or height of INT32_MIN means the size is
// not known yet, and CalcLayout then asks the icon source for it.
void CKepButton::SetImage(uint32_t imageId, int32_t width, int32_t height) {
    CVrxTraceScope trace(kFileId, 14);
    normalIcon_ = QIcon();
    disabledIcon_ = QIcon();
    imageId_ = imageId;
    imageWidth_ = width;
    imageHeight_ = height;
    update();
}

// Does not notify the parent, so an owner can set the state from its own click handler without
// causing another click.
void CKepButton::SetCheck(bool checked) {
    CVrxTraceScope trace(kFileId, 15);
    if (checked == checked_)
        return;
    checked_ = checked;
    update();
}

void CKepButton::SetText(const std::string& text) {
    CVrxTraceScope trace(kFileId, 16);
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(QString::fromStdString(Cp1252ToUtf8(text)));
    update();
}

void CKepButton::SetTextFont(const KepLogFont& font) {
    CVrxTraceScope trace(kFileId, 17);
    font_ = font;
    ownFont_ = true;
    update();
}

KepLogFont CKepButton::GetTextFont() const {
    CVrxTraceScope trace(kFileId, 18);
    // The latest choice wins: SetTextFont sets ownFont_, and changeEvent clears it when a font is
    // set on the widget itself. With neither, the button's initial font_ is used.
    if (ownFont_ || !testAttribute(Qt::WA_SetFont))
        return font_;
    return KepLogFontOf(font());
}

void CKepButton::CancelPress() {
    CVrxTraceScope trace(kFileId, 19);
    KillTimer(kRepeatTimer);
    // The flag is needed besides stopping the timer. If a click handler calls this from within
    // OnTimer, the timer is started again after the handler returns, and the flag stops it at the
    // next tick.
    repeatCancelled_ = true;
    if (pressed_) {
        // With the press forgotten, the mouse release that still follows returns early in
        // mouseReleaseEvent and makes no click.
        pressed_ = false;
        repaint();
    }
}

bool CKepButton::IsCheckType() const {
    CVrxTraceScope trace(kFileId, 20);
    return type_ == BS_CHECKBOX || type_ == BS_AUTOCHECKBOX || type_ == BS_RADIOBUTTON || type_ == BS_3STATE ||
           type_ == BS_AUTO3STATE || type_ == BS_AUTORADIOBUTTON;
}

bool CKepButton::CursorInside() const {
    CVrxTraceScope trace(kFileId, 21);
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

bool CKepButton::IsPushed() const {
    CVrxTraceScope trace(kFileId, 22);
    // A mouse press looks sunk only while the cursor is over the button, so dragging off raises it
    // and dragging back sinks it again. A held key does not depend on the cursor.
    return (pressed_ && CursorInside()) || keyPressed_;
}

void CKepButton::Click() {
    CVrxTraceScope trace(kFileId, 23);
    KepNotifyParent(this, BN_CLICKED);
}

void CKepButton::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 24);
    CKepCtrl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a button in the tab order takes the focus: a bar's buttons leave it where it is.
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    // Mouse and keyboard share one press at a time: while either holds the button down, a new
    // mouse press is ignored.
    if (pressed_ || keyPressed_)
        return;
    pressed_ = true;
    repaint();
    if (firstDelay_ != 0) {
        // The flag and the timer are set before the first click, so that a handler which calls
        // CancelPress during that click really ends the repeat.
        repeatCancelled_ = false;
        SetTimer(kRepeatTimer, firstDelay_);
        Click();
    }
}

// Without double clicks: a fast second click is a second press.
void CKepButton::mouseDoubleClickEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 25);
    mousePressEvent(event);
}

void CKepButton::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 26);
    CKepCtrl::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    if (type_ == BS_AUTOCHECKBOX || type_ == BS_AUTO3STATE || type_ == BS_AUTORADIOBUTTON)
        checked_ = !checked_;
    pressed_ = false;
    repaint();
    // A repeating button has already clicked on the press, so its release only ends the repeat.
    // Any other button clicks here, and only when the mouse is let go inside it.
    if (firstDelay_ != 0) {
        KillTimer(kRepeatTimer);
        repeatCancelled_ = true;
    } else if (rect().contains(event->position().toPoint())) {
        Click();
    }
}

void CKepButton::OnTimer(int id) {
    CVrxTraceScope trace(kFileId, 27);
    if (id != kRepeatTimer)
        return;
    if (repeatCancelled_ || !CursorInside()) {
        KillTimer(kRepeatTimer);
        repeatCancelled_ = true;  // leaving the button ends the repeat for this press
        return;
    }
    Click();
    // Sets the timer anew after each click, as the first tick came after firstDelay_ and the
    // following ones use interval_.
    SetTimer(kRepeatTimer, interval_);
}

void CKepButton::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 28);
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != hot_) {
        hot_ = inside;
        repaint();
    } else if (pressed_) {
        // IsPushed reads the cursor position when it is asked, not a stored flag, so a held button
        // is painted again as the mouse moves.
        repaint();
    }
    CKepCtrl::mouseMoveEvent(event);
}

void CKepButton::leaveEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 29);
    CKepCtrl::leaveEvent(event);
    if (hot_) {
        hot_ = false;
        repaint();
    }
}

void CKepButton::keyPressEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 30);
    const int key = event->key();
    // Key repeats do not count as new presses. The first press only sinks the button, and the
    // click waits for the release.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
        if (!keyPressed_ && !pressed_) {
            keyPressed_ = true;
            repaint();
        }
        return;
    }
    CKepCtrl::keyPressEvent(event);
}

void CKepButton::keyReleaseEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 31);
    const int key = event->key();
    // keyPressed_ shows that the press arrived here as well. A key pressed in another control and
    // let go after the focus moved here clicks nothing, and the repeats of a held key do not click
    // either.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat() &&
        keyPressed_) {
        // Cleared and repainted before the click, so the button is already up while the handler
        // runs.
        keyPressed_ = false;
        repaint();
        Click();
        return;
    }
    CKepCtrl::keyReleaseEvent(event);
}

void CKepButton::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 32);
    CKepCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A press does not survive disabling: the release that follows finds no flag set and makes
        // no click.
        if (!isEnabled())
            keyPressed_ = pressed_ = hot_ = false;
        // Not repaint(): a button enabled in the middle of its owner's update would paint the
        // owner, and what it borrows, before the update is done.
        update();
    }
    // A font set on the button itself (its dialog's font) is the one it writes in from now on.
    if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        ownFont_ = false;
        update();
    }
}

void CKepButton::focusInEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 33);
    CKepCtrl::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        BorrowDefaultLook();
    update();
}

void CKepButton::focusOutEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 34);
    // A popup or another window taking the input leaves the look where it is, as the focus
    // comes back here; so does a window on its way out, which gives it back when it closes.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && window()->isVisible())
        ReturnDefaultLook();
    update();
    CKepCtrl::focusOutEvent(event);
}

bool CKepButton::ShowsDefault() const {
    CVrxTraceScope trace(kFileId, 46);
    // Two flags shift the look without changing the type: lentDefault_ hides it on the dialog's
    // real default button, and borrowedDefault_ shows it on the focused push button.
    return (type_ == BS_DEFPUSHBUTTON && !lentDefault_) || borrowedDefault_;
}

void CKepButton::BorrowDefaultLook() {
    CVrxTraceScope trace(kFileId, 47);
    // A push button with the focus is the one Enter presses, so it looks the default, and the
    // dialog's default looks plain until the focus leaves.
    auto* dialog = qobject_cast<QDialog*>(window());
    if (borrowedDefault_ || type_ != BS_PUSHBUTTON || dialog == nullptr || !dialog->isVisible())
        return;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // findChildren also reaches into dialogs that are children of this one. The window test
        // leaves their default buttons alone.
        if (button->window() == dialog && button->isDefault()) {
            // Remembered so that ReturnDefaultLook can restore it. The list holds guarded
            // pointers, as a button may be deleted before then.
            lentButtons_.emplace_back(button);
            button->setDefault(false);
        }
    }
    // The framework's buttons carry no meta-object of their own: they are told by their type.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        auto* button = dynamic_cast<CKepButton*>(child);
        if (button != nullptr && button != this && button->window() == dialog && button->ShowsDefault()) {
            lentKepButtons_.emplace_back(button);
            button->lentDefault_ = true;
            button->update();
        }
    }
    // Only where there is a default to lend: a dialog without one keeps its buttons' look.
    if (lentButtons_.empty() && lentKepButtons_.empty())
        return;
    borrowedDefault_ = true;
    // The dialog takes its default back when it closes with the focus still here.
    connect(dialog, &QDialog::finished, this, &CKepButton::ReturnDefaultLook, Qt::UniqueConnection);
}

void CKepButton::ReturnDefaultLook() {
    CVrxTraceScope trace(kFileId, 48);
    // The look can be returned both on losing the focus and when the dialog finishes. The second
    // call stops here, as the flag is already cleared.
    if (!borrowedDefault_)
        return;
    borrowedDefault_ = false;
    QWidget* dialog = window();
    for (const QPointer<QPushButton>& button : lentButtons_) {
        // A button that has been deleted, or moved to another window in the meantime, does not
        // become a default again.
        if (button != nullptr && button->window() == dialog)
            button->setDefault(true);
    }
    for (const QPointer<CKepButton>& button : lentKepButtons_) {
        if (button != nullptr) {
            button->lentDefault_ = false;
            button->update();
        }
    }
    lentButtons_.clear();
    lentKepButtons_.clear();
    update();
}

void CKepButton::CalcLayout(const KepRect& c, KepRect& image, KepRect& text) const {
    CVrxTraceScope trace(kFileId, 35);
    const bool sunk = IsPushed() || (checked_ && IsCheckType());
    // Layout 0 shows the picture only and layout 1 the text only. The others show both: 2 puts the
    // picture on top, 3 and 5 on the left, 4 and 6 on the right.
    const bool showText = !text_.empty() && layout_ != 0;
    const bool showImage = (!normalIcon_.isNull() || imageId_ != 0) && layout_ != 1;
    image = text = kNoneRect;
    int32_t imageWidth = imageWidth_;
    int32_t imageHeight = imageHeight_;
    if ((imageWidth == INT32_MIN || imageHeight == INT32_MIN) && imageId_ != 0 && Icons() != nullptr)
        Icons()->GetIconSize(imageWidth, imageHeight, imageId_, c.Width(), c.Height());
    const bool knownSize = imageWidth != INT32_MIN && imageHeight != INT32_MIN;
    if (knownSize)
        FitInside(imageWidth, imageHeight, c.Width(), c.Height());
    // A picture of unknown size is given the whole content area.
    KepRect i = knownSize ? CenterRect(c, imageWidth, imageHeight) : c;
    // Content moves one pixel right and down while the button looks sunk, whether pressed or
    // checked.
    const int d = sunk ? 1 : 0;
    if (showImage && showText) {
        KepRect t = c;
        const int m = flat_ ? 2 : 5;
        switch (layout_) {
        case 2:
            i = Offset(i, 0, c.top + 5 - i.top);
            t.top = i.bottom + 3;
            break;
        case 3:
        case 5:
            // For a content area from 4 to 76 across, a picture 16 wide and a button that is not
            // flat, the picture lands at 9 to 25 and the text gets 30 to 76.
            i = Offset(i, c.left + m - i.left, 0);
            t.left = i.right + 5;
            break;
        case 4:
        case 6:
            i = Offset(i, c.right - m - i.right, 0);
            t.right = i.left - 5;
            break;
        default: break;
        }
        t = Offset(t, 0, -1);
        image = Offset(i, d, d);
        text = Offset(t, d, d);
    } else if (showText) {
        KepRect t = c;
        // OnDraw centres the text in this height, so two pixels off the bottom raise it by one, as
        // the shift above does for text beside a picture.
        t.bottom -= 2;
        text = Offset(t, d, d);
    } else if (showImage) {
        image = Offset(i, d, d);
    }
}

void CKepButton::FillBackground(KepDC& dc, const KepRect& r) const {
    CVrxTraceScope trace(kFileId, 36);
    if (background_ == 0xFFFFFFFF && gradient_ != nullptr)
        DrawGradient(dc, r, gradient_, gradientOffset_, vertical_);
    else
        dc.FillSolidRect(r, background_ == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : background_);
}

// Paints everything behind the content and returns the rectangle left for it, which OnDraw uses
// for the layout and for the focus frame. With visual styles active, the themed or scheme painter
// takes over completely.
KepRect CKepButton::DrawFace(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 37);
    const KepRect client{0, 0, width(), height()};
    if (IsThemed())
        return flat_ ? DrawSchemeFace(dc) : DrawThemedFace(dc);
    const bool pushed = IsPushed();
    const bool shownChecked = checked_ && IsCheckType();
    const bool sunk = pushed || shownChecked;
    KepRect r = client;
    if (ShowsDefault()) {
        dc.FrameRect(r, KepBrush::Solid(KepGetSysColor(COLOR_WINDOWFRAME)));
        r = Shrink(r, 1);
    }
    const KepColor solid = background_ == 0xFFFFFFFF ? KepGetSysColor(COLOR_BTNFACE) : background_;
    if (!flat_) {
        dc.FillSolidRect(r, shownChecked ? LightenColor(solid) : solid);
        if (sunk) {
            dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
        } else {
            dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_3DDKSHADOW));
            dc.Draw3dRect(Shrink(r, 1), KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_BTNSHADOW));
        }
        // Taken from the client rectangle and not from r, so the content does not jump by a pixel
        // when the default frame comes or goes.
        return Shrink(client, 4);
    }
    if (shownChecked)
        dc.FillSolidRect(r, LightenColor(solid));
    else
        FillBackground(dc, r);
    if (sunk)
        dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
    else if (hot_)
        dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
    return Shrink(client, 3);
}

KepRect CKepButton::DrawThemedFace(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 38);
    const KepRect client{0, 0, width(), height()};
    // The paint handler only asks for the themed face while visual styles are active.
    if (!IsThemed())
        AssertFail(554);
    const bool shownChecked = checked_ && IsCheckType();
    // The order of the tests ranks the states: disabled beats pushed, pushed beats hot, and hot
    // beats default. A disabled default button therefore just looks disabled.
    int state = 1;
    if (!isEnabled())
        state = 4;
    else if (IsPushed())
        state = 3;
    else if (hot_)
        state = 2;
    else if (ShowsDefault())
        state = 5;
    FillBackground(dc, client);
    if (shownChecked) {
        KepDrawThemeBackground(dc, "TOOLBAR", 1, 5, client);
        // The face is already drawn, so this only affects the tint test below: a checked button is
        // tinted even under the cursor, where an unchecked one is not.
        state = 5;
    } else {
        KepDrawThemeBackground(dc, "BUTTON", 1, state, client);
    }
    if (GetColorScheme() != 0 && state != 2)
        TintRect(dc, client, ColorToHls(SchemeColor(32)));
    return Shrink(client, 4);
}

KepRect CKepButton::DrawSchemeFace(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 39);
    KepRect r{0, 0, width(), height()};
    const bool pushed = IsPushed();
    const bool shownChecked = checked_ && IsCheckType();
    KepColor border = KepGetSysColor(COLOR_BTNSHADOW);
    KepColor fill = KepGetSysColor(COLOR_BTNHIGHLIGHT);
    if (isEnabled()) {
        border = SchemeColor(12);
        // Pushed outranks checked. The hover colour is the remaining case, and it is painted only
        // if hot_ is set, as the fill below is skipped otherwise.
        fill = pushed ? SchemeColor(15) : shownChecked ? SchemeColor(14) : SchemeColor(13);
    }
    FillBackground(dc, r);
    if (shownChecked)
        dc.Draw3dRect(r, border, border);
    r = Shrink(r, 1);
    if (shownChecked || pushed || hot_)
        dc.FillSolidRect(r, fill);
    if (pushed || hot_)
        dc.Draw3dRect(r, border, border);
    // Together with the shrink by 1 above, this leaves a margin of 3, the same as the flat face
    // has without visual styles.
    return Shrink(r, 2);
}

void CKepButton::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 2);
    const KepRect content = DrawFace(dc);
    KepRect image;
    KepRect text;
    CalcLayout(content, image, text);
    const bool enabled = isEnabled();
    if (image.left != INT32_MIN && imageId_ != 0 && Icons() != nullptr) {
        const int state = enabled ? 1 : GetColorScheme() != 0 && IsThemed() ? 4 : 3;
        // When the sharp image is ready nothing is drawn here, as paintEvent puts it on the screen
        // later. Otherwise the picture is drawn at plain resolution.
        if (!PrepareSharpImage(image, state))
            DrawImage(dc, image, state);
    } else if (image.left != INT32_MIN && !normalIcon_.isNull() && sharpRatio_ > 1.0) {
        const QIcon& icon = enabled ? normalIcon_ : disabledIcon_;
        sharpImage_ = icon.pixmap(QSize(image.Width(), image.Height()), sharpRatio_).toImage();
        sharpAt_ = QPointF(image.left, image.top);
    } else if (image.left != INT32_MIN && !normalIcon_.isNull()) {
        const QIcon& icon = enabled ? normalIcon_ : disabledIcon_;
        const QImage picture = icon.pixmap(image.Width(), image.Height()).toImage().convertToFormat(QImage::Format_ARGB32);
        KepBitmap bitmap(picture.width(), picture.height());
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
            std::copy(row, row + picture.width(), bitmap.Bits() + static_cast<ptrdiff_t>(y) * picture.width());
        }
        dc.AlphaBlend(image, bitmap, KepRect{0, 0, bitmap.Width(), bitmap.Height()});
    }
    if (text.left != INT32_MIN) {
        const KepLogFont old = dc.SelectFont(GetTextFont());
        dc.SetBkMode(TRANSPARENT);
        // Layouts 5 and 6 place the picture as 3 and 4 do but centre the text in the remaining
        // room.
        const uint32_t align = layout_ == 3 ? DT_LEFT : layout_ == 4 ? DT_RIGHT : DT_CENTER;
        // DT_CALCRECT changes the rectangle it is given, so a copy is measured. Only the height is
        // taken from it: the full width stays, so that left and right alignment work against the
        // edges of the text area.
        KepRect measure = text;
        dc.DrawText(text_, measure, align | DT_CALCRECT);
        KepRect centred = CenterRect(text, text.Width(), measure.Height());
        if (enabled) {
            dc.SetTextColor(textColor_);
            dc.DrawText(text_, centred, align);
        } else {
            if (!IsThemed()) {
                // A light copy one pixel right and down, with the grey text drawn over it, gives
                // the engraved look of disabled text. With visual styles the grey text stands
                // alone.
                KepRect shadow = Offset(centred, 1, 1);
                dc.SetTextColor(KepGetSysColor(COLOR_BTNHIGHLIGHT));
                dc.DrawText(text_, shadow, align);
            }
            dc.SetTextColor(SchemeColor(30));
            dc.DrawText(text_, centred, align);
        }
        dc.SelectFont(old);
    }
    if (hasFocus()) {
        dc.SetTextColor(0x000000);
        dc.SetBkColor(0xFFFFFF);
        dc.DrawFocusRect(content);
    }
}

void CKepButton::DrawImage(KepDC& dc, const KepRect& rect, int state) {
    CVrxTraceScope trace(kFileId, 40);
    int32_t width = KEP_NONE;
    int32_t height = KEP_NONE;
    Icons()->GetIconSize(width, height, imageId_, rect.Width(), rect.Height());
    KepBitmap bitmap;
    // Only a picture larger than its rectangle needs scaling; the others are drawn as they are.
    if (width == KEP_NONE || height == KEP_NONE || (width <= rect.Width() && height <= rect.Height()) ||
        !Icons()->RenderIcon(imageId_, width, height, state, bitmap) || bitmap.IsEmpty()) {
        Icons()->DrawIcon(dc, imageId_, rect, state, 0);
        return;
    }
    // Fitted from the size of the bitmap that was really rendered, which need not be the size
    // asked for.
    int32_t fitWidth = bitmap.Width();
    int32_t fitHeight = bitmap.Height();
    FitInside(fitWidth, fitHeight, rect.Width(), rect.Height());
    // Scaled smoothly here: the device context would pick pixels and lose thin lines.
    const QImage picture = QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                                  bitmap.BytesPerLine(), QImage::Format_ARGB32_Premultiplied)
                               .scaled(fitWidth, fitHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    KepBitmap scaled(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        std::copy(row, row + picture.width(), scaled.Bits() + static_cast<ptrdiff_t>(y) * picture.width());
    }
    dc.AlphaBlend(CenterRect(rect, fitWidth, fitHeight), scaled, KepRect{0, 0, scaled.Width(), scaled.Height()});
}

bool CKepButton::PrepareSharpImage(const KepRect& rect, int state) {
    CVrxTraceScope trace(kFileId, 41);
    // The ratio is above 1 only while paintEvent runs the base class's painting. A false result
    // here or further down makes OnDraw use DrawImage instead.
    if (sharpRatio_ <= 1.0)
        return false;
    int32_t width = KEP_NONE;
    int32_t height = KEP_NONE;
    Icons()->GetIconSize(width, height, imageId_, rect.Width(), rect.Height());
    if (width == KEP_NONE || height == KEP_NONE || width <= 0 || height <= 0)
        return false;
    FitInside(width, height, rect.Width(), rect.Height());
    // Sizes are rounded up to whole device pixels: 16 at a ratio of 1.5 gives 24, and 15 at 1.25
    // gives 18.75 and so 19.
    const int32_t pixelsWide = int32_t(std::ceil(width * sharpRatio_));
    const int32_t pixelsHigh = int32_t(std::ceil(height * sharpRatio_));
    KepBitmap bitmap;
    if (!Icons()->RenderIcon(imageId_, pixelsWide, pixelsHigh, state, bitmap) || bitmap.IsEmpty())
        return false;
    QImage picture(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                   bitmap.BytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    if (picture.width() != pixelsWide || picture.height() != pixelsHigh)
        picture = picture.scaled(pixelsWide, pixelsHigh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else
        picture = picture.copy();  // the bitmap goes when this returns
    // Tells Qt that these are device pixels, so a picture 24 pixels wide at a ratio of 1.5 covers
    // 16 units when it is drawn.
    picture.setDevicePixelRatio(sharpRatio_);
    sharpImage_ = picture;
    // Centred as the plain drawing centres the image in its rectangle.
    sharpAt_ = QPointF(rect.left + (rect.Width() - width) / 2, rect.top + (rect.Height() - height) / 2);
    return true;
}

void CKepButton::paintEvent(QPaintEvent* event) {
    CVrxTraceScope trace(kFileId, 42);
    qreal ratio = 1.0;
    {
        // The ratio of what is painted on: a window's screen, or the image a picture is rendered into.
        QPainter probe(this);
        // The block around the probe ends it before the base class paints, as Qt allows only one
        // active painter on a device at a time.
        ratio = std::max(probe.deviceTransform().m11(), probe.deviceTransform().m22());
    }
    if (ratio <= 1.0 || (imageId_ == 0 && normalIcon_.isNull())) {
        CKepCtrl::paintEvent(event);
        return;
    }
    sharpRatio_ = ratio;
    // Emptied before painting, so that a picture found afterwards is known to come from this pass.
    sharpImage_ = QImage();
    CKepCtrl::paintEvent(event);
    sharpRatio_ = 1.0;
    if (sharpImage_.isNull())
        return;
    QPainter painter(this);
    // Drawn last and straight onto the widget, so the extra pixels are kept and the picture lies
    // over what the base class painted.
    painter.drawImage(sharpAt_, sharpImage_);
    sharpImage_ = QImage();
}

LRESULT CKepButton::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 43);
    if (message == BM_GETCHECK)
        return checked_ ? 1 : 0;
    if (message == BM_SETCHECK) {
        // Any value other than 0 counts as checked and reads back as 1.
        SetCheck(wParam != 0);
        return 0;
    }
    return CKepCtrl::OnMessage(message, wParam, lParam);
}

void KepSetupButtons(QWidget* parent, std::vector<CKepButton*>& buttons, const std::vector<int>& itemIds,
                     const std::vector<uint32_t>& imageIds, int32_t width, int32_t height) {
    CVrxTraceScope trace(kFileId, 44);
    // New slots start as null and filled ones are kept, so a second call with the same list
    // changes only the pictures and retries the items that were not found.
    buttons.resize(itemIds.size(), nullptr);
    for (size_t i = 0; i < itemIds.size(); ++i) {
        if (buttons[i] == nullptr) {
            auto* button = new CKepButton;
            if (!button->CreateFromItem(itemIds[i], parent)) {
                // The slot stays null when the item is missing, so callers must test an entry
                // before they use it.
                delete button;
                continue;
            }
            buttons[i] = button;
        }
        // The image list may be shorter than the item list. Buttons beyond its end keep the
        // picture they have.
        if (i < imageIds.size())
            buttons[i]->SetImage(imageIds[i], width, height);
    }
}
