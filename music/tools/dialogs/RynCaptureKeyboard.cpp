/*
 * Draws a piano keyboard and reports mouse clicks on it to the parent. KeyRect is the single
 * source of the layout: painting and hit testing both use it, so a change there moves both
 * together. The keys held from outside and the key clicked with the mouse are separate state that
 * only the painting combines. Setters store their value and request a repaint.
 */
#include "music/tools/dialogs/RynCaptureKeyboard.h"

#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2279;
}  // namespace

CRynCaptureKeyboard::CRynCaptureKeyboard(QWidget* parent) : CKepCtrl(parent)
{
    CVrxTraceScope trace(kFileId, 1);
    // Clicking a key must not take the keyboard focus from another control.
    setFocusPolicy(Qt::NoFocus);
}

bool CRynCaptureKeyboard::IsBlack(int key)
{
    CVrxTraceScope trace(kFileId, 2);
    const int n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

// A reversed range collapses to the lower key. A range of 37 to 94 has black keys at both ends and
// widens to 36 to 95.
void CRynCaptureKeyboard::SetRange(int lowest, int highest)
{
    CVrxTraceScope trace(kFileId, 3);
    lowest_ = std::clamp(lowest, 0, 127);
    highest_ = std::clamp(highest, lowest_, 127);
    // Whole white keys at both ends.
    if (IsBlack(lowest_) && lowest_ > 0)
        --lowest_;
    if (IsBlack(highest_) && highest_ < 127)
        ++highest_;
    update();
}

void CRynCaptureKeyboard::SetPressedColor(KepColor color)
{
    CVrxTraceScope trace(kFileId, 4);
    pressed_ = color;
    update();
}

void CRynCaptureKeyboard::SetKeyLabels(const std::string& labels)
{
    CVrxTraceScope trace(kFileId, 5);
    labels_ = labels;
    update();
}

void CRynCaptureKeyboard::SetKeyStates(const std::array<bool, 128>& held)
{
    CVrxTraceScope trace(kFileId, 6);
    held_ = held;
    update();
}

// Counts the white keys from lowest_ up to, but not including, key. For a black key this is the
// index of the white key after it: with lowest_ 36, both 37 and 38 give 1.
int CRynCaptureKeyboard::WhiteIndex(int key) const
{
    CVrxTraceScope trace(kFileId, 7);
    int index = 0;
    for (int k = lowest_; k < key; ++k)
        index += IsBlack(k) ? 0 : 1;
    return index;
}

int CRynCaptureKeyboard::WhiteCount() const
{
    CVrxTraceScope trace(kFileId, 8);
    // At least 1, because KeyRect divides by it.
    return std::max(WhiteIndex(highest_ + 1), 1);
}

// Black keys straddle the boundary between two white ones. With 36 to 95 there are 35 white keys,
// so a width of 360 gives 10 pixels each and leaves 10 unused at the right; black key 37 is 6 wide
// and spans 7 to 13.
KepRect CRynCaptureKeyboard::KeyRect(int key) const
{
    CVrxTraceScope trace(kFileId, 9);
    const int w = std::max(width() / WhiteCount(), 1);
    const int left = WhiteIndex(key) * w;
    if (!IsBlack(key))
        return {left, 0, left + w, height() - 1};
    const int bw = std::max(w * 6 / 10, 1);
    return {left - bw / 2, 0, left - bw / 2 + bw, height() * 6 / 10};
}

int CRynCaptureKeyboard::KeyAtPoint(const QPoint& point) const
{
    CVrxTraceScope trace(kFileId, 10);
    auto inside = [&](int key) {
        const KepRect r = KeyRect(key);
        return point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom;
    };
    // Black keys overlap the white ones, so they are tested first.
    for (int key = lowest_; key <= highest_; ++key)
        if (IsBlack(key) && inside(key))
            return key;
    for (int key = lowest_; key <= highest_; ++key)
        if (!IsBlack(key) && inside(key))
            return key;
    return kNoKey;
}

void CRynCaptureKeyboard::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 11);
    dc.FillSolidRect({0, 0, width(), height()}, KepGetSysColor(COLOR_BTNFACE));
    const KepPen outline {PS_SOLID, 1, 0x404040};
    const KepPen oldPen = dc.SelectPen(outline);
    auto shown = [&](int key) { return held_[size_t(key)] || key == selected_; };
    // White keys are painted in the first pass and black ones in the second, which puts the black
    // keys on top.
    for (int pass = 0; pass < 2; ++pass) {
        for (int key = lowest_; key <= highest_; ++key) {
            if (IsBlack(key) != (pass == 1))
                continue;
            const KepRect r = KeyRect(key);
            const KepColor face = shown(key) ? pressed_ : (pass == 1 ? 0x202020 : 0xFFFFFF);
            const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(face));
            dc.Rectangle(r);
            dc.SelectBrush(oldBrush);
            // Labels may be shorter than the range; the keys beyond them stay blank.
            const size_t index = size_t(key - lowest_);
            if (index < labels_.size()) {
                KepRect text {r.left, r.bottom - (r.bottom - r.top) / 3, r.right, r.bottom};
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextColor(pass == 1 && !shown(key) ? 0xFFFFFF : 0);
                dc.DrawText(std::string(1, labels_[index]), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
    }
    dc.SelectPen(oldPen);
}

void CRynCaptureKeyboard::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const int key = KeyAtPoint(event->position().toPoint());
    if (key == kNoKey)
        return;
    // Set before the parent is told, so that it can read the key with GetSelectedKey.
    selected_ = key;
    update();
    KepNotifyParent(this, RYN_CKN_KEYDOWN);
}

void CRynCaptureKeyboard::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    if (event->button() != Qt::LeftButton || selected_ == kNoKey)
        return;
    // Cleared before the notification, so a parent that needs the released key must remember it
    // from the press.
    selected_ = kNoKey;
    update();
    KepNotifyParent(this, RYN_CKN_KEYUP);
}
