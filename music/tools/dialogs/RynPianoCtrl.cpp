/*
 * Shows a scrollable piano keyboard that can be played with the mouse and that paints key states,
 * marks and computer-key labels. Setup has to succeed first: until then painting stops at the
 * background and SetKeyStates ignores its input. The layout object owns the geometry, and both
 * painting and mouse handling go through it with the current scroll position. A left press starts
 * a playing phase that lasts until the release, and selected_, sounding_ and playing_ carry it
 * between the mouse handlers. The owner hears of it through posted notifications, with
 * lastPressedKey_ set before each key press is posted.
 */
#include "music/tools/dialogs/RynPianoCtrl.h"

#include "common/VrxTrace.h"
#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2251;
}  // namespace

namespace {

constexpr KepColor kBlack = 0;
constexpr KepColor kWhite = 0xFFFFFF;
constexpr uint8_t kNoKey = CRynPianoLayout::kNoKey;

int32_t EventX(const QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 1);
    return int32_t(event->position().x());
}

} // namespace

CRynPianoCtrl::CRynPianoCtrl(QWidget* parent)
    : CKepScrollCtrl(false, parent), pressed_(GetStandardColor(7)), background_(GetStandardColor(15))
{
    CVrxTraceScope trace(kFileId, 2);
    // Every key starts disabled; Setup brings the map that enables some.
    enabled_.Fill(CKepMidiMap::kUnmapped);
    states_.Fill(0);
    marks_.Fill(0);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on merely passing over a key.
    setMouseTracking(true);
}

bool CRynPianoCtrl::CreateOverItem(QWidget* dialog, int itemId)
{
    CVrxTraceScope trace(kFileId, 3);
    // A tab stop of its form, in its placeholder's place of the tab order; a click does not
    // take the focus from the control that has it.
    setFocusPolicy(Qt::TabFocus);
    return ReplaceItem(dialog, itemId);
}

bool CRynPianoCtrl::Setup(uint8_t lowest, uint8_t highest, int32_t keyWidth, KepColor pressed, KepColor background,
                          const CKepMidiMap& enabled, bool readOnly, const std::string& labels)
{
    CVrxTraceScope trace(kFileId, 4);
    // A rejected call returns before any member changes, so an earlier setup stays in force.
    if (lowest > 127 || highest > 127 || lowest > highest || keyWidth < 1) {
        AssertFail(192);
        return false;
    }
    // A label text longer than the range has no key for its last characters.
    if (labels.size() > size_t(highest - lowest + 1))
        AssertFail(637);
    // Character i belongs to key lowest + i, so the text is cut to the number of keys: a range of
    // 60 to 71 keeps at most 12 characters.
    labels_ = labels.substr(0, size_t(highest - lowest + 1));
    pressed_ = pressed;
    background_ = background;
    enabled_ = enabled;
    readOnly_ = readOnly;
    // This first layout stores the range and key width, which RecalcLayout reads back; without it
    // a first Setup would return there with no scroll range.
    layout_.Layout(lowest, highest, keyWidth, width(), height());
    RecalcLayout();
    return true;
}

// Lays the keys out for the present size and scrolls to the layout's middle position. A resize
// therefore drops the position the user had scrolled to.
void CRynPianoCtrl::RecalcLayout()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!layout_.IsSetUp())
        return;
    const int32_t total = layout_.Layout(layout_.GetLowest(), layout_.GetHighest(), layout_.GetKeyWidth(), width(), height());
    SetScrollSizes(total, height(), layout_.GetKeyWidth(), layout_.GetKeyWidth());
    ScrollTo(layout_.MiddleScroll(), 0);
    update();
}

void CRynPianoCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepScrollCtrl::OnSize();
    RecalcLayout();
}

// A key looks pressed if the mouse holds it or the states map marks it. The bound comes first, so
// a value past 127 never reaches the map.
bool CRynPianoCtrl::IsKeyDown(uint8_t key) const
{
    CVrxTraceScope trace(kFileId, 7);
    return key < 128 && (key == selected_ || states_.GetAt(key) != 0);
}

bool CRynPianoCtrl::IsKeyEnabled(uint8_t key) const
{
    CVrxTraceScope trace(kFileId, 8);
    return key < 128 && enabled_.GetAt(key) != CKepMidiMap::kUnmapped;
}

// Takes over and repaints just the keys in range that change between zero and nonzero. A change
// from 3 to 5 is no change here, and the old value stays stored.
void CRynPianoCtrl::SetKeyStates(const CKepMidiMap& states)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!layout_.IsSetUp())
        return;
    for (int key = layout_.GetLowest(); key <= layout_.GetHighest(); ++key) {
        if ((states.GetAt(uint8_t(key)) != 0) != (states_.GetAt(uint8_t(key)) != 0)) {
            states_.SetAt(uint8_t(key), states.GetAt(uint8_t(key)));
            InvalidateKey(uint8_t(key));
        }
    }
}

void CRynPianoCtrl::SetKeyMarks(const CKepMidiMap& marks)
{
    CVrxTraceScope trace(kFileId, 10);
    marks_ = marks;
    update();
}

void CRynPianoCtrl::InvalidateKey(uint8_t key)
{
    CVrxTraceScope trace(kFileId, 11);
    // A key scrolled out of view yields no width, and the update is skipped.
    const KepRect r = layout_.GetKeyUpdateRect(key, GetScrollX(), width());
    if (r.Width() > 0)
        update(r.left, r.top, r.Width(), r.Height());
}

void CRynPianoCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t)
{
    CVrxTraceScope trace(kFileId, 12);
    dc.FillSolidRect(rect, background_);
    if (!layout_.IsSetUp())
        return;
    const int32_t w = layout_.GetKeyWidth();
    uint8_t first = layout_.HitTest(rect.left, offsetX);
    // The search reaches one key width past the right edge, so a key that only partly enters the
    // repainted strip is drawn too. Where either test finds no key, the end of the range stands
    // in.
    uint8_t last = layout_.HitTest(rect.right + w, offsetX);
    if (first == kNoKey)
        first = layout_.GetLowest();
    if (last == kNoKey)
        last = layout_.GetHighest();
    dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
    const KepColor disabled = KepGetSysColor(COLOR_BTNSHADOW);
    int32_t leftMost = INT32_MAX, rightMost = INT32_MIN;
    // White keys are painted in a first pass and black ones in a second, as the black keys overlap
    // their white neighbours and would otherwise be partly covered.
    for (int key = first; key <= last; ++key) {
        if (CRynPianoLayout::IsBlack(uint8_t(key)))
            continue;
        const KepRect r = layout_.GetKeyRect(uint8_t(key), offsetX);
        const KepColor fill = IsKeyDown(uint8_t(key)) ? pressed_ : IsKeyEnabled(uint8_t(key)) ? kWhite : disabled;
        dc.SelectBrush(KepBrush::Solid(fill));
        dc.Rectangle(r);
        leftMost = std::min(leftMost, r.left);
        rightMost = std::max(rightMost, r.right);
    }
    for (int key = first; key <= last; ++key) {
        if (!CRynPianoLayout::IsBlack(uint8_t(key)))
            continue;
        const KepRect r = layout_.GetKeyRect(uint8_t(key), offsetX);
        const bool down = IsKeyDown(uint8_t(key));
        const bool enabled = IsKeyEnabled(uint8_t(key));
        dc.SelectBrush(KepBrush::Solid(down ? pressed_ : enabled ? kBlack : disabled));
        dc.Rectangle(r);
        const int32_t bevel = w / 5;
        // Only an enabled black key that is up gets the grey bevel, so a pressed or disabled one
        // looks flat. Its width is a fifth of the key width: 2 pixels at 14, and none below 5.
        if (!down && enabled && bevel > 0) {
            const KepColor grey = GetStandardColor(7);
            dc.FillSolidRect({r.right - bevel - 1, r.top + 1, r.right - 1, r.bottom - 1}, grey);
            // Each row upwards is one pixel shorter at both ends, which slants the lower edge of
            // the bevel.
            for (int32_t i = 0; i < bevel; ++i)
                dc.FillSolidRect({r.left + i + 1, r.bottom - i - 2, r.right - i - 1, r.bottom - i - 1}, grey);
        }
        leftMost = std::min(leftMost, r.left);
        rightMost = std::max(rightMost, r.right);
    }
    // With no key painted, leftMost is still above rightMost and the shadow line is left out.
    if (leftMost < rightMost)
        dc.FillSolidRect({leftMost, 0, rightMost, 2}, KepGetSysColor(COLOR_3DDKSHADOW));

    // The dot marks middle C, key 60, when it is in range. It is inset by a pixel all round and
    // then widened to at least 3: a place 4 wide shrinks to 2 and grows back by 1.
    if (layout_.GetLowest() <= 60 && layout_.GetHighest() >= 60) {
        KepRect dot = layout_.GetMarkRect(60, !labels_.empty(), offsetX);
        dot = {dot.left + 1, dot.top + 1, dot.right - 1, dot.bottom - 1};
        if (dot.Width() < 3) {
            const int32_t grow = 3 - dot.Width();
            dot.right += grow;
            dot.bottom += grow;
        }
        dc.SelectPen(KepPen{PS_SOLID, 1, kBlack});
        dc.SelectBrush(KepBrush::Solid(kBlack));
        dc.Ellipse(dot);
    }
    // Marks and labels come after both key passes, or the keys would cover them. Mark values
    // outside 1 to 4 draw nothing.
    for (int key = layout_.GetLowest(); key <= layout_.GetHighest(); ++key) {
        if (const int mark = marks_.GetAt(uint8_t(key)); mark >= 1 && mark <= 4)
            DrawMark(dc, layout_.GetMarkRect(uint8_t(key), false, offsetX), mark);
    }
    for (size_t i = 0; i < labels_.size(); ++i)
        DrawLabel(dc, uint8_t(layout_.GetLowest() + i), labels_[i], offsetX);
}

// Kind 1 is a filled disc, 2 the same disc with a ring inside it, 3 a triangle pointing right and
// 4 a cross.
void CRynPianoCtrl::DrawMark(KepDC& dc, const KepRect& r, int kind) const
{
    CVrxTraceScope trace(kFileId, 13);
    const KepColor maroon = GetStandardColor(4);
    switch (kind) {
    case 1:
    case 2:
        dc.SelectPen(KepPen{PS_SOLID, 1, maroon});
        dc.SelectBrush(KepBrush::Solid(maroon));
        dc.Ellipse(r);
        if (kind == 2) {
            dc.SelectPen(KepPen{PS_SOLID, 1, GetStandardColor(14)});
            dc.SelectBrush(KepBrush::Null());
            dc.Ellipse({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        }
        break;
    case 3: {
        const KepColor navy = GetStandardColor(1);
        dc.SelectPen(KepPen{PS_SOLID, 1, navy});
        dc.SelectBrush(KepBrush::Solid(navy));
        const KepPoint points[3] = {{r.left, r.top}, {r.right - 1, (r.top + r.bottom - 1) / 2}, {r.left, r.bottom - 1}};
        dc.Polygon(points, 3);
        break;
    }
    case 4: {
        const bool narrow = r.Width() < 6;
        // LineTo leaves out its end point, which shows with the one-pixel pen used under 6 pixels.
        // Both strokes then run one further: at left 0 and width 5 the first goes to (4, 4) and so
        // covers 0 to 3.
        const int32_t f = narrow ? 1 : 0;
        dc.SelectPen(KepPen{PS_SOLID, narrow ? 1 : 2, maroon});
        const int32_t right = r.right - 2, bottom = r.bottom - 2;
        dc.MoveTo(r.left, r.top);
        dc.LineTo(right + f, bottom + f);
        dc.MoveTo(r.left, bottom);
        dc.LineTo(right + f, r.top - f);
        break;
    }
    default:
        break;
    }
}

void CRynPianoCtrl::DrawLabel(KepDC& dc, uint8_t key, char label, int32_t scrollX) const
{
    CVrxTraceScope trace(kFileId, 14);
    // The computer key in the small interface font, given room of half a character of the
    // large one on every side of the mark's place.
    KepRect r = layout_.GetMarkRect(key, false, scrollX);
    const CVrxApp* app = VrxGetVrxApp();
    const int32_t width = app != nullptr ? app->GetFontWidth(true, false, false)
                                         : QFontMetrics(VrxGetAppFont(true, false)).averageCharWidth();
    const int32_t grow = width / 2;
    r = {r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
    dc.SelectFont(KepLogFontOf(VrxGetAppFont(false, false)));
    dc.SetBkMode(TRANSPARENT);
    // White text is for a black key that is up; a pressed one has the pressed colour, so its label
    // turns black like those on white keys.
    const bool white = CRynPianoLayout::IsBlack(key) && !IsKeyDown(key);
    dc.SetTextColor(white ? kWhite : kBlack);
    dc.DrawText(std::string(1, label), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CRynPianoCtrl::UpdateCursor(uint8_t keyUnderMouse)
{
    CVrxTraceScope trace(kFileId, 15);
    // During play the hand stays even over a disabled key or a gap, since the drag is still
    // active.
    const bool play = playing_ || (!readOnly_ && IsKeyEnabled(keyUnderMouse));
    setCursor(play ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CRynPianoCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    const uint8_t key = layout_.HitTest(EventX(event), GetScrollX());
    // A right click is reported wherever it lands, on a read-only keyboard too, but not in the
    // middle of play.
    if (event->button() == Qt::RightButton && !playing_) {
        KepPostNotify(this, kRightClick);
        return;
    }
    if (event->button() != Qt::LeftButton || playing_ || key == kNoKey || readOnly_)
        return;
    playing_ = true;
    sounding_ = false;
    // Pressing a disabled key still starts play, only silently, so that dragging on to an enabled
    // key sounds it.
    selected_ = IsKeyEnabled(key) ? key : kNoKey;
    if (selected_ != kNoKey) {
        InvalidateKey(key);
        lastPressedKey_ = key;
        KepPostNotify(this, kKeyPressed);
        sounding_ = true;
    }
    UpdateCursor(key);
}

// The part of the keyboard now in view, in the control's coordinates. It is at least one pixel
// wide, so the clamp in mouseMoveEvent gets a valid range.
QRect CRynPianoCtrl::GetPlayArea() const
{
    CVrxTraceScope trace(kFileId, 19);
    if (!layout_.IsSetUp())
        return rect();
    const int32_t left = std::max<int32_t>(0, layout_.GetKeyX(layout_.GetLowest(), GetScrollX()));
    const int32_t right =
        std::min<int32_t>(width(), layout_.GetKeyX(layout_.GetHighest(), GetScrollX()) + layout_.GetKeyWidth());
    return QRect(left, 0, std::max<int32_t>(1, right - left), height());
}

void CRynPianoCtrl::MoveCursorTo(const QPoint& global)
{
    CVrxTraceScope trace(kFileId, 20);
    QCursor::setPos(global);
}

void CRynPianoCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    // While a key plays, the cursor stays over the keys, as if held in the play area.
    if (playing_) {
        const QPoint at = event->position().toPoint();
        const QRect area = GetPlayArea();
        if (!area.contains(at))
            MoveCursorTo(mapToGlobal(QPoint(std::clamp(at.x(), area.left(), area.right()),
                                            std::clamp(at.y(), area.top(), area.bottom()))));
    }
    // The key is found from x alone, so moving up or down does not change it. The position is the
    // event's own, even if the cursor has just been moved back.
    uint8_t key = layout_.HitTest(EventX(event), GetScrollX());
    UpdateCursor(key);
    if (!playing_)
        return;
    if (!IsKeyEnabled(key))
        key = kNoKey;
    if (key == selected_)
        return;
    if (selected_ != kNoKey)
        InvalidateKey(selected_);
    // A release is posted only when the drag reaches a place with no enabled key. Sliding straight
    // from one key to another posts just a new kKeyPressed, which the owner has to take as the end
    // of the previous key.
    if (key == kNoKey && sounding_) {
        KepPostNotify(this, kKeyReleased);
        sounding_ = false;
    }
    selected_ = key;
    if (key != kNoKey) {
        InvalidateKey(key);
        lastPressedKey_ = key;
        KepPostNotify(this, kKeyPressed);
        sounding_ = true;
    }
}

void CRynPianoCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 18);
    if (event->button() != Qt::LeftButton || !playing_)
        return;
    playing_ = false;
    // The key is invalidated while selected_ still names it; once that is cleared, the repaint
    // shows it up unless the states map holds it down.
    if (selected_ != kNoKey)
        InvalidateKey(selected_);
    selected_ = kNoKey;
    // If the drag ended off the enabled keys, the release has already been posted, and sounding_
    // prevents a second one.
    if (sounding_)
        KepPostNotify(this, kKeyReleased);
    sounding_ = false;
    UpdateCursor(layout_.HitTest(EventX(event), GetScrollX()));
}
