/*
 * Edits a fingering as one line of cells, a fret number, a muted mark or an undecided mark per
 * string, and draws text and caret itself. A key press writes entries_ at caret_ and hands the
 * string to Changed, which posts a notification to the owner and then a message to the control
 * itself. Until that second message arrives, GetCurrentString answers with the oldest change still
 * waiting, so fast typing does not blur one change into the next. The mouse only moves the caret,
 * and the setters change entries without notifying. SetModes belongs before SetStrings, which
 * fills the strings with the empty value then in force.
 */
#include "music/tools/dialogs/RynFretShapeCtrl.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/exchange/RynQwertyMap.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QImage>
#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2222;
// Posted to the control itself behind each change notification: the owner has read that change.
constexpr uint32_t kMsgChangeTold = WM_USER + 0x5B8;
} // namespace

CRynFretShapeCtrl::CRynFretShapeCtrl(QWidget* parent)
    : CKepCtrl(parent)
    , text_(KepGetSysColor(COLOR_WINDOWTEXT))
    , background_(KepGetSysColor(COLOR_WINDOW))
{
    CVrxTraceScope trace(kFileId, 9);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // The strings come before the font, because MeasureFont works out the margin and width from
    // their number.
    SetStrings(14, 0, 6);
    MeasureFont(false, 0);
}

// Stores the font and its measures and returns the size the control would like; it does not resize
// anything. With six strings, a cell width of 10 and a character height of 16, the margin is 15
// and the width 60 + 30 = 90. The height is 16 * 5 / 4 = 20, or 19 when a font height was given.
QSize CRynFretShapeCtrl::MeasureFont(bool bold, int height)
{
    CVrxTraceScope trace(kFileId, 1);
    font_ = KepLogFontOf(VrxGetAppFont(true, bold));
    // A height given is the font's cell height, as the chord finder fits it to its room.
    if (height > 0)
        font_.height = height;
    // A one-pixel image supplies a drawing context, so the font can be measured before the control
    // is ever painted.
    QImage probe(1, 1, QImage::Format_RGB32);
    KepPainterDC dc(probe);
    dc.SelectFont(font_);
    cellWidth_ = dc.GetTextExtent("0").cx + 1;
    charHeight_ = dc.GetTextMetrics().tmHeight;
    margin_ = Margin();
    const int wanted = height > 0 ? charHeight_ * 6 / 5 : charHeight_ * 5 / 4;
    return {int(entries_.size()) * cellWidth_ + 2 * margin_, wanted};
}

int CRynFretShapeCtrl::Margin() const
{
    CVrxTraceScope trace(kFileId, 20);
    // A cell and a half, rounded as every scaling of the program is, beside a guitar's six
    // strings; one cell beside more.
    return entries_.size() <= 6 ? MulDiv(cellWidth_, 3, 2) : cellWidth_;
}

// Only the value for later clearing changes here. Entries already held keep what they have until
// SetStrings or a key replaces them.
void CRynFretShapeCtrl::SetModes(bool arrowsAndChars, bool undecided)
{
    CVrxTraceScope trace(kFileId, 10);
    arrowsAndChars_ = arrowsAndChars;
    undecidedMode_ = undecided;
    emptyValue_ = undecided ? kUndecided : kMuted;
}

// Drops the whole shape: every string goes back to the empty value, and a negative count gives no
// strings.
void CRynFretShapeCtrl::SetStrings(int highestFret, int firstStringFloor, int count)
{
    CVrxTraceScope trace(kFileId, 11);
    highestFret_ = highestFret;
    firstStringFloor_ = firstStringFloor;
    entries_.assign(size_t(std::max(count, 0)), emptyValue_);
    // The margin depends on the number of strings, so it has to follow the new count.
    margin_ = Margin();
    update();
}

void CRynFretShapeCtrl::SetColors(KepColor text, KepColor background)
{
    CVrxTraceScope trace(kFileId, 12);
    text_ = text;
    background_ = background;
    update();
}

// A string out of range raises an assertion and reads as muted.
uint8_t CRynFretShapeCtrl::GetStringFret(int string) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (string < 0 || string >= GetStringCount()) {
        AssertFail(331);
        return kMuted;
    }
    return entries_[size_t(string)];
}

// Stores the value as given, without a range check against the highest fret. No notification is
// sent, so an owner can call this while handling one without setting off another.
void CRynFretShapeCtrl::SetStringFret(int string, uint8_t fret)
{
    CVrxTraceScope trace(kFileId, 8);
    if (string < 0 || string >= GetStringCount()) {
        AssertFail(331);
        return;
    }
    entries_[size_t(string)] = fret;
    update();
}

// Also true when there are no strings at all.
bool CRynFretShapeCtrl::IsAllUndecided() const
{
    CVrxTraceScope trace(kFileId, 13);
    return std::all_of(entries_.begin(), entries_.end(), [](uint8_t e) { return e == kUndecided; });
}

// An open string, fret 0, counts as a fret.
bool CRynFretShapeCtrl::HasFret() const
{
    CVrxTraceScope trace(kFileId, 14);
    return std::any_of(entries_.begin(), entries_.end(), [this](uint8_t e) { return e <= highestFret_; });
}

void CRynFretShapeCtrl::Changed(int string)
{
    CVrxTraceScope trace(kFileId, 15);
    lastChanged_ = string;
    update();
    // Queued before the posts, so the owner finds the string waiting when its notification
    // arrives. If strings 0 and 1 are typed before the owner runs, untold_ holds 0, 1: the first
    // notification reads 0, the message behind it removes that, and the second reads 1.
    untold_.push_back(string);
    KepPostNotify(this, RYN_FSN_CHANGED);
    // Has to be posted after the notification; the other way round the entry would be gone before
    // the owner could read it.
    KepPostMessage(this, kMsgChangeTold, 0, 0);
}

int CRynFretShapeCtrl::GetCurrentString() const
{
    CVrxTraceScope trace(kFileId, 21);
    return untold_.empty() ? lastChanged_ : untold_.front();
}

LRESULT CRynFretShapeCtrl::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 22);
    if (message != kMsgChangeTold)
        return CKepCtrl::WindowProc(message, wParam, lParam);
    if (!untold_.empty())
        untold_.pop_front();
    return 0;
}

void CRynFretShapeCtrl::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 2);
    // A key held with Alt belongs to the window (its mnemonics), never to the shape.
    if ((event->modifiers() & Qt::AltModifier) != 0) {
        // An ignored key event is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    const int count = GetStringCount();
    // Keys reach only the focused control: its caret starts on the first string.
    if (caret_ < 0)
        caret_ = 0;
    // False when the caret stands behind the last string, where digits and marks have no cell to
    // go to but Backspace still works.
    const bool onString = caret_ >= 0 && caret_ < count;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    int changed = -1;
    int digit = -1;
    // A keypad digit that comes with Shift held means Num Lock is off (Shift turns a keypad
    // navigation key into its digit): the key navigates, as it does without Shift.
    int key = event->key();
    if (keypad && shift) {
        static const std::pair<int, int> navigation[] = {{Qt::Key_7, Qt::Key_Home}, {Qt::Key_1, Qt::Key_End},
            {Qt::Key_4, Qt::Key_Left}, {Qt::Key_6, Qt::Key_Right}, {Qt::Key_8, Qt::Key_Up}, {Qt::Key_2, Qt::Key_Down},
            {Qt::Key_Period, Qt::Key_Delete}, {Qt::Key_0, Qt::Key_Insert}, {Qt::Key_3, Qt::Key_PageDown},
            {Qt::Key_9, Qt::Key_PageUp}, {Qt::Key_5, Qt::Key_Clear}};
        for (const auto& [padDigit, navigationKey] : navigation)
            if (key == padDigit)
                key = navigationKey;
    }
    // Shifted digits arrive as their shifted characters; the key of the digit row still names
    // the digit.
    const uint32_t code = keypad ? uint32_t(key) : QwertyMapKeyCode(event->key(), false, shift,
                                                                              event->nativeScanCode());
    if (code >= '0' && code <= '9')
        digit = int(code - '0');
    else if (keypad && shift) {
        // With Num Lock on, Shift turns keypad 3 into Page Down; this table turns it back into 3,
        // which Shift then makes fret 13. The comparison with the event's own key leaves out keys
        // the table above has just changed into navigation keys.
        static const std::pair<int, int> pad[] = {{Qt::Key_Insert, 0}, {Qt::Key_End, 1}, {Qt::Key_Down, 2},
            {Qt::Key_PageDown, 3}, {Qt::Key_Left, 4}, {Qt::Key_Clear, 5}, {Qt::Key_Right, 6}, {Qt::Key_Home, 7},
            {Qt::Key_Up, 8}, {Qt::Key_PageUp, 9}};
        for (const auto& [padKey, value] : pad)
            if (key == padKey && key == event->key())
                digit = value;
    }
    if (digit >= 0) {
        // Shift adds ten: Shift with 2 enters fret 12 in a single key press.
        const int value = shift ? digit + 10 : digit;
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        // With a highest fret of 14, Shift takes the digits 0 to 4 and refuses 5 to 9. With a
        // highest fret below 10 it refuses them all.
        const bool refusedHigh = shift && digit > highestFret_ - 10;
        // With a floor of 5, the first string refuses a plain 1 to 5 but still takes 0, 6 to 9 and
        // the shifted digits.
        const bool refusedFloor = caret_ == 0 && !shift && digit >= 1 && digit <= firstStringFloor_;
        if (onString && !ctrl && !refusedHigh && !refusedFloor) {
            entries_[size_t(caret_)] = uint8_t(value);
            changed = caret_;
            // The caret moves on by itself, so a shape can be typed straight through; a refused
            // digit leaves it where it is.
            ++caret_;
        }
    } else {
        switch (key) {
        case Qt::Key_Backspace:
            if (caret_ > 0) {
                // Steps back first and then clears: from behind the sixth string this empties
                // string 5.
                --caret_;
                entries_[size_t(caret_)] = emptyValue_;
                changed = caret_;
            }
            break;
        // In the arrows-and-characters mode these keys are the dialog's, not the control's.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!arrowsAndChars_)
                KepPostNotify(this, RYN_FSN_TAB);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!arrowsAndChars_)
                KepPostNotify(this, RYN_FSN_ENTER);
            break;
        case Qt::Key_Escape:
            if (!arrowsAndChars_)
                KepPostNotify(this, RYN_FSN_ESCAPE);
            break;
        case Qt::Key_Home:
            caret_ = 0;
            break;
        case Qt::Key_End:
            // One place behind the last string, the highest value the caret takes from the keys.
            caret_ = count;
            break;
        case Qt::Key_Left:
            caret_ = std::max(caret_ - 1, 0);
            break;
        case Qt::Key_Right:
            caret_ = std::min(caret_ + 1, count);
            break;
        case Qt::Key_Up:
            KepPostNotify(this, RYN_FSN_UP);
            break;
        case Qt::Key_Down:
            KepPostNotify(this, RYN_FSN_DOWN);
            break;
        case Qt::Key_Delete:
            // The keypad's "." held with Shift while Num Lock is on arrives as Delete: not the
            // Delete key itself, so it clears nothing.
            if (onString && !(keypad && shift && key == event->key())) {
                // Unlike a digit, Delete leaves the caret on the string it cleared, and so do the
                // muted and undecided marks.
                entries_[size_t(caret_)] = emptyValue_;
                changed = caret_;
            }
            break;
        case Qt::Key_X:
            if (onString) {
                entries_[size_t(caret_)] = kMuted;
                changed = caret_;
            }
            break;
        case Qt::Key_Question:
        case Qt::Key_Slash:
            // The key of "/" and "?" beside the letters; the keypad's divide key is another key.
            if (onString && undecidedMode_ && !keypad) {
                entries_[size_t(caret_)] = kUndecided;
                changed = caret_;
            }
            break;
        default:
            break;
        }
    }
    // Tab, Enter and Escape belong to the dialog in the arrows-and-characters mode.
    const bool dialogKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                           event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                           event->key() == Qt::Key_Escape;
    if (arrowsAndChars_ && dialogKey)
        event->ignore();
    else
        event->accept();
    update();
    // Comes last, with entry and caret already updated. Typing the value a string already has
    // still notifies.
    if (changed >= 0)
        Changed(changed);
}

bool CRynFretShapeCtrl::focusNextPrevChild(bool next)
{
    CVrxTraceScope trace(kFileId, 16);
    // Refusing the focus move makes Qt deliver Tab to keyPressEvent, which passes it to the owner
    // as a notification.
    if (!arrowsAndChars_)
        return false;
    return CKepCtrl::focusNextPrevChild(next);
}

void CRynFretShapeCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    if (event->button() != Qt::LeftButton) {
        CKepCtrl::mousePressEvent(event);
        return;
    }
    const int x = int(event->position().x());
    int string = 0;
    for (int s = 0; s < GetStringCount(); ++s) {
        if (CellLeft(s + 1) > x) {
            string = s;
            break;
        }
    }
    // Set before the focus is taken, because focusInEvent puts the caret on the first string only
    // if there is none yet.
    caret_ = string;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    update();
}

void CRynFretShapeCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 18);
    if (caret_ < 0)
        caret_ = 0;
    update();
    CKepCtrl::focusInEvent(event);
}

void CRynFretShapeCtrl::focusOutEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepCtrl::focusOutEvent(event);
    // -1 stands for no caret, so focus gained later by keyboard begins at the first string again.
    caret_ = -1;
    update();
    KepPostNotify(this, RYN_FSN_KILLFOCUS);
}

void CRynFretShapeCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 3);
    const int w = width();
    const int h = height();
    dc.FillSolidRect(KepRect{0, 0, w, h}, background_);
    // A shape with nothing decided stays blank until the control has the focus; then its question
    // marks appear.
    if (!IsAllUndecided() || hasFocus()) {
        dc.SelectFont(font_);
        dc.SetTextColor(text_);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_CENTER);
        for (int s = 0; s < GetStringCount(); ++s) {
            const uint8_t entry = entries_[size_t(s)];
            const int x = CellLeft(s) + cellWidth_ / 2;
            // Only the last digit is written, so fret 12 shows as 2 and the bar below tells it
            // from fret 2.
            std::string text = entry == kMuted ? "x" : entry == kUndecided ? "?" : std::to_string(entry % 10);
            // From the top: the bar of a fret above 9 goes in the room the height leaves below.
            dc.TextOut(x, 0, text);
            if (entry >= 10 && entry <= 19) {
                // In a control 20 high the bar starts at 15 and is 1 thick. It stops one pixel
                // short of each cell side, which keeps the bars of neighbouring strings apart.
                const int top = h - h / 4;
                dc.FillSolidRect(KepRect{x - cellWidth_ / 2 + 1, top, x + cellWidth_ / 2 - 1, top + std::max(1, h / 12)},
                    text_);
            }
        }
    }
    if (caret_ >= 0 && hasFocus()) {
        const int caretWidth = std::max(1, cellWidth_ / 8);
        const int caretHeight = charHeight_ * 3 / 4;
        // The caret is centred on the left border of its cell: with cell width 10 and margin 15,
        // caret 2 stands at 35. Behind the last string it falls on that cell's right border.
        const int x = caret_ * cellWidth_ + margin_ - caretWidth / 2;
        const int y = (h - caretHeight) / 2;
        dc.FillSolidRect(KepRect{x, y, x + caretWidth, y + caretHeight}, text_);
    }
}
