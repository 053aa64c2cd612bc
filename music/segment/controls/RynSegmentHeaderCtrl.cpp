/*
 * Draws the column of row labels beside the segment grid and turns pointer input on it into
 * notifications for the parent. Geometry, labels and colours come from a shared CRynSegmentLayout,
 * so Attach has to come before UpdateLayout. Mouse moves set the hover row, and a press sets
 * pressState_ (0 none, 1 plain, 2 with Shift), which decides the notification and the cursor.
 * Hovered, marked, held and sounding rows are stored separately and joined by IsRowHighlighted
 * during painting. Record mode replaces the hover and mark display with the sounding rows.
 */
#include "music/segment/controls/RynSegmentHeaderCtrl.h"

#include "music/grid/controls/RynGridCursors.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/gdi/KepSavedDC.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipNow.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2005;
}  // namespace

namespace {
constexpr uint16_t kLabelElement = 215;
}

CRynSegmentHeaderCtrl::CRynSegmentHeaderCtrl(QWidget* parent)
    : CKepScrollCtrl(false, parent)
{
    CVrxTraceScope trace(kFileId, 1);
    // Mouse tracking delivers moves with no button down, which the hover row and the tooltip timer
    // depend on. The timer reads hoverRow_ when it fires, not when it is started.
    setMouseTracking(true);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowRowTip(hoverRow_); });
}

CRynSegmentHeaderCtrl::~CRynSegmentHeaderCtrl() = default;

void CRynSegmentHeaderCtrl::Attach(CRynSegmentLayout* layout)
{
    CVrxTraceScope trace(kFileId, 25);
    // The rows and labels come from the shared layout from the start.
    if (layout == nullptr)
        AssertFail(165);
    // The pointer is borrowed: the layout has to outlive this control, which does not delete it.
    layout_ = layout;
}

void CRynSegmentHeaderCtrl::UpdateLayout()
{
    CVrxTraceScope trace(kFileId, 2);
    if (layout_ == nullptr) {
        AssertFail(226);
        return;
    }
    if (!layout_->IsValid())
        return;
    const KepRect& rect = layout_->GetHeaderRect();
    size_t longest = 1;
    for (const std::string& label : layout_->GetRowLabels())
        longest = std::max(longest, label.size());
    // Sizes the font so that the longest label fits the width, then caps it one below the row
    // height and keeps it at 1 or more. With a width of 60 and a longest label of 6 characters,
    // 600 / 40 gives 15; a row height of 12 cuts that to 11.
    labelFont_ = std::max(1, std::min(MulDiv(rect.Width(), 10, int32_t(longest) * 4 + 16),
                                      layout_->GetRowHeight() - 1));
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    setVisible(rect.Width() > 0);
    SetScrollSizes(rect.Width(), layout_->GetContentHeight(), layout_->GetLineX(), layout_->GetLineY());
    update();
}

void CRynSegmentHeaderCtrl::SetMarkRange(int32_t from, int32_t to)
{
    CVrxTraceScope trace(kFileId, 3);
    if (from == markFrom_ && to == markTo_)
        return;
    markFrom_ = from;
    markTo_ = to;
    update();
}

void CRynSegmentHeaderCtrl::SetMarkedRow(int32_t row)
{
    CVrxTraceScope trace(kFileId, 23);
    if (row == markedRow_)
        return;
    // Two calls are needed, one to clear the old row's band and one to light the new one. KEP_NONE
    // on either side is skipped by RepaintRow.
    RepaintRow(markedRow_);
    markedRow_ = row;
    RepaintRow(markedRow_);
}

void CRynSegmentHeaderCtrl::SetHeldRows(const std::array<uint8_t, 128>& held)
{
    // Held rows are taken in and out of record mode, unlike the sounding ones, and SetRecordMode
    // does not clear them.
    CVrxTraceScope trace(kFileId, 4);
    if (held != held_) {
        held_ = held;
        update();
    }
}

void CRynSegmentHeaderCtrl::SetSoundingRows(const std::array<uint8_t, 128>& sounding)
{
    CVrxTraceScope trace(kFileId, 5);
    if (!recordMode_)
        return;
    // Compares row by row and repaints just the bands that changed, since this runs as the play
    // position moves.
    for (size_t row = 0; row < sounding.size(); ++row) {
        if (sounding[row] != sounding_[row]) {
            sounding_[row] = sounding[row];
            RepaintRow(int32_t(row));
        }
    }
}

int32_t CRynSegmentHeaderCtrl::GetAverageLitRow() const
{
    CVrxTraceScope trace(kFileId, 6);
    int32_t sum = 0;
    int32_t count = 0;
    for (size_t row = 0; row < sounding_.size(); ++row) {
        // A row that is both sounding and held counts once. Integer division rounds the mean down:
        // rows 60, 64 and 67 sum to 194 with the added ones, 194 / 3 is 64, and taking one off
        // gives 63.
        if (sounding_[row] != 0 || held_[row] != 0) {
            sum += int32_t(row) + 1;
            ++count;
        }
    }
    return count == 0 ? KEP_NONE : sum / count - 1;
}

void CRynSegmentHeaderCtrl::RepaintRow(int32_t row)
{
    CVrxTraceScope trace(kFileId, 7);
    if (row == KEP_NONE || layout_ == nullptr || !layout_->IsValid())
        return;
    const int32_t grow = RowOverlap() + 2;
    // Rows are numbered from the bottom up, so the edge of row + 1 is the top of this row. The
    // margin covers frame lines and drawing that reaches over: a row from y 100 to 110 without
    // overlap repaints 98 to 112.
    const int32_t top = layout_->RowToViewY(row + 1, GetScrollY()) - grow;
    const int32_t bottom = layout_->RowToViewY(row, GetScrollY()) + grow;
    update(0, top, width(), bottom - top);
}

void CRynSegmentHeaderCtrl::SetRecordMode(bool on)
{
    CVrxTraceScope trace(kFileId, 8);
    recordMode_ = on;
    tipTimer_.stop();
    // Switching either way drops the marks, the hover row and the sounding rows, so nothing from
    // one mode stays lit in the other. No mouse event is at hand, so the keyboard is asked for its
    // modifiers.
    markFrom_ = markTo_ = markedRow_ = hoverRow_ = KEP_NONE;
    sounding_.fill(0);
    UpdateCursorShape(QGuiApplication::queryKeyboardModifiers());
    update();
}

// Tests in order of precedence: held rows light in both modes, record mode then looks at the
// sounding rows alone, and otherwise the hovered, marked and ranged rows count. Rows outside 0 to
// 127 are refused before the arrays are indexed.
bool CRynSegmentHeaderCtrl::IsRowHighlighted(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (row < 0 || row >= 128)
        return false;
    if (held_[size_t(row)] != 0)
        return true;
    if (recordMode_)
        return sounding_[size_t(row)] != 0;
    if (row == hoverRow_ || row == markedRow_)
        return true;
    // The ends may come in either order: 64 to 60 lights rows 60 through 64. With just the first
    // end set, that single row is lit.
    if (markFrom_ != KEP_NONE && markTo_ != KEP_NONE)
        return row >= std::min(markFrom_, markTo_) && row <= std::max(markFrom_, markTo_);
    return row == markFrom_;
}

std::string CRynSegmentHeaderCtrl::GetRowTip(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 10);
    // An empty string means no tip, and ShowRowTip then hides one that is showing. Longer labels
    // are cut to 79 characters.
    if (layout_ == nullptr || row == KEP_NONE || recordMode_ || row < 0 || row >= layout_->GetRows())
        return {};
    return layout_->GetRowLabels()[size_t(row)].substr(0, 79);
}

void CRynSegmentHeaderCtrl::SetHoverRow(int32_t row)
{
    CVrxTraceScope trace(kFileId, 11);
    if (row == hoverRow_)
        return;
    // The row is stored before the notification, so the parent reads the new one through
    // GetHoverRow. During a press, each new row posts the press notification again, which lets a
    // drag run over several rows.
    hoverRow_ = row;
    update();
    if (pressState_ != 0 && row != KEP_NONE)
        KepPostNotify(this, pressState_ == 2 ? kShiftPressed : kPressed);
}

void CRynSegmentHeaderCtrl::PaintContent(KepDC& dc, const KepRect& rect, int32_t, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 12);
    const KepColor back = layout_ != nullptr ? layout_->GetColour(false) : 0xFFFFFF;
    dc.FillSolidRect(rect, back);
    if (layout_ == nullptr || !layout_->IsValid())
        return;
    const KepSavedDC saved(dc);
    const KepColor fore = layout_->GetForeColour();
    dc.SelectPen(KepPen{PS_SOLID, 1, layout_->GetLineColour(false)});
    dc.SelectBrush(KepBrush::Null());
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(SegmentElementFont(kLabelElement, labelFont_, 0));
    const std::vector<std::string>& labels = layout_->GetRowLabels();
    for (int32_t row = 0; row < layout_->GetRows(); ++row) {
        // Box bottoms reach one pixel into the next row, so neighbouring frames share a line. The
        // loop climbs from the lowest row: boxes below the damaged area are skipped, and the first
        // one above it ends the loop.
        KepRect box{0, layout_->RowToViewY(row + 1, scrollY), width(), layout_->RowToViewY(row, scrollY) + 1};
        if (box.bottom < rect.top)
            break;
        if (box.top > rect.bottom)
            continue;
        const bool lit = IsRowHighlighted(row);
        if (lit)
            dc.FillSolidRect(box, fore);
        dc.Rectangle(box);
        dc.SetTextColor(lit ? back : fore);
        KepRect text{box.left + labelFont_ / 2, box.top, box.right, box.bottom};
        dc.DrawText(labels[size_t(row)], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CRynSegmentHeaderCtrl::UpdateCursorShape(Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 13);
    // The arrow while recording; the selecting cursor for a Shift press, or for Shift held
    // before a press; otherwise the hand that auditions a row.
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (recordMode_)
        setCursor(Qt::ArrowCursor);
    else if (pressState_ == 2 || (pressState_ == 0 && shift))
        setCursor(RynGridCursor(kSelectCursor));
    else
        setCursor(RynGridCursor(kAuditionCursor));
}

void CRynSegmentHeaderCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    if (event->button() == Qt::RightButton) {
        // A right click is reported when no other press is under way, and it does not change
        // pressState_.
        if (pressState_ == 0)
            KepPostNotify(this, kRightButton);
        return;
    }
    // A press needs a hover row, which mouse moves provide, and it is ignored while another press
    // lasts or in record mode. The middle button acts as a plain press whatever Shift says.
    if (pressState_ != 0 || hoverRow_ == KEP_NONE || recordMode_)
        return;
    if (event->button() == Qt::LeftButton) {
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        pressState_ = shift ? 2 : 1;
        ConfinePointer();
        UpdateCursorShape(event->modifiers());
        KepPostNotify(this, shift ? kShiftPressed : kPressed);
    } else if (event->button() == Qt::MiddleButton) {
        pressState_ = 1;
        ConfinePointer();
        UpdateCursorShape(event->modifiers());
        KepPostNotify(this, kPressed);
    }
}

void CRynSegmentHeaderCtrl::ConfinePointer()
{
    CVrxTraceScope trace(kFileId, 24);
    if (layout_ == nullptr || !layout_->IsValid()) {
        clip_.Release();
        return;
    }
    // Limits the pointer to the part of the rows that is visible. Rows from y -40 to 300 in a
    // header 200 high give 0 to 200. When nothing is left, an earlier confinement is released
    // instead of being kept.
    const int32_t top = std::max(0, layout_->RowToViewY(layout_->GetRows(), GetScrollY()));
    const int32_t bottom = std::min(height(), layout_->RowToViewY(0, GetScrollY()));
    if (bottom > top && width() > 0)
        clip_.Confine(QRect(0, top, width(), bottom - top));
    else
        clip_.Release();
}

void CRynSegmentHeaderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    UpdateCursorShape(event->modifiers());
    // A real move hides the tip; it shows again once the pointer rests, sooner after one shown.
    const QPoint at = event->position().toPoint();
    // A move event at an unchanged position must not hide the tip or restart its delay, so the
    // last position is compared first.
    const bool realMove = at != lastMouse_;
    bool tipWasShown = false;
    if (realMove) {
        lastMouse_ = at;
        tipWasShown = QToolTip::isVisible();
        if (tipWasShown)
            HideTipNow();
        tipTimer_.stop();
    }
    if (layout_ == nullptr || !layout_->IsValid() || recordMode_)
        return;
    const QPoint held = pressState_ != 0 ? clip_.Hold(*this, at) : at;
    int32_t row = layout_->ViewYToRow(held.y(), GetScrollY());
    // During a drag a position that hits no row is replaced by the clamped row, so the hover row
    // does not drop to none while a button is down.
    if (pressState_ != 0 && row == KEP_NONE)
        row = layout_->ViewYToRowClamped(held.y(), GetScrollY());
    SetHoverRow(row);
    if (realMove && WantsToolTips() && hoverRow_ != KEP_NONE)
        tipTimer_.start(tipWasShown ? kTipReshowMs : kTipInitialMs);
}

void CRynSegmentHeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    // A Shift press ends with the left button alone; the middle button ends just a plain one. The
    // state and the pointer confinement are cleared before the parent is notified.
    if (event->button() == Qt::LeftButton && pressState_ != 0) {
        pressState_ = 0;
        clip_.Release();
        KepPostNotify(this, kReleased);
    } else if (event->button() == Qt::MiddleButton && pressState_ == 1) {
        pressState_ = 0;
        clip_.Release();
        UpdateCursorShape(event->modifiers());
        KepPostNotify(this, kMiddleReleased);
    }
}

void CRynSegmentHeaderCtrl::leaveEvent(QEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    tipTimer_.stop();
    // A press keeps its hover row when the pointer leaves, since the drag goes on until release.
    if (pressState_ == 0)
        SetHoverRow(KEP_NONE);
    CKepScrollCtrl::leaveEvent(event);
}

void CRynSegmentHeaderCtrl::wheelEvent(QWheelEvent* event)
{
    CVrxTraceScope trace(kFileId, 18);
    if (recordMode_ || layout_ == nullptr)
        return;
    // The parent is notified when ScrollBy reports a change. The tip is hidden then because its
    // row has moved away from it.
    if (ScrollBy(0, wheelY_.Take(event->angleDelta().y(), layout_->GetLineY()), true)) {
        KepPostNotify(this, kWheelScrolled);
        QToolTip::hideText();
    }
}

bool CRynSegmentHeaderCtrl::event(QEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    // Swallows tooltip requests for headers that want none, so the base class does not handle
    // them.
    if (event->type() == QEvent::ToolTip && !WantsToolTips())
        return true;
    if (event->type() == QEvent::ToolTip && layout_ != nullptr && layout_->IsValid()) {
        // The header keeps its own delays: a request while one runs waits for it.
        if (!tipTimer_.isActive()) {
            auto* help = static_cast<QHelpEvent*>(event);
            ShowRowTip(layout_->ViewYToRow(help->pos().y(), GetScrollY()));
        }
        return true;
    }
    return CKepScrollCtrl::event(event);
}

QPoint CRynSegmentHeaderCtrl::GetTipPosition(const QPoint& pointer) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (layout_ == nullptr || !layout_->IsValid() || hoverRow_ == KEP_NONE)
        return pointer;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // With the header at screen x 100 and 80 wide, a pointer at 130 gives max(160, 144), so the
    // tip stands at 160; a pointer at 170 moves it to 184.
    const int x = std::max(origin.x() + width() * 3 / 4, pointer.x() + 14);
    const int y = origin.y() + layout_->RowToViewY(hoverRow_, GetScrollY()) - layout_->GetRowHeight() / 2;
    return QPoint(x, y);
}

void CRynSegmentHeaderCtrl::ShowRowTip(int32_t row)
{
    CVrxTraceScope trace(kFileId, 21);
    const std::string tip = GetRowTip(row);
    if (tip.empty()) {
        QToolTip::hideText();
        return;
    }
    // GetTipPosition places the tip by hoverRow_, so the requested row has to become the hover row
    // first.
    if (row != hoverRow_)
        SetHoverRow(row);
    // In the small interface font, beside the keyboard at the row it names.
    QToolTip::setFont(VrxGetAppFont(false, false));
    const QPoint at = GetTipPosition(QCursor::pos());
    KepShowTipAt(at, QString::fromStdString(Cp1252ToUtf8(tip)), this, kTipShownMs);
}

void CRynSegmentHeaderCtrl::HideTipNow()
{
    CVrxTraceScope trace(kFileId, 22);
    // Qt lets a tip fade out; the pointer's move takes it away at once.
    KepHideTipNow();
}
