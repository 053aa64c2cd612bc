/*
 * Keeps the entries of a drop-down list with the index of the selected one, and runs the list the
 * user chooses from. Texts, values and positions are parallel vectors, so an index means the same
 * entry in each. OnDropDown places the list and hands the holder pointers to the texts and
 * positions; the holder answers with WM_COMMAND, and WindowProc turns that into a new selection
 * and a notice to the parent. The base class draws the field and passes on presses and keys
 * through OnDropDown and OnDropRelease.
 */
#include "framework/controls/KepDropComboCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropList.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"

#include <QApplication>
#include <QDialog>
#include <QImage>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1021;
}  // namespace

namespace {
// Comes back in the low word of the holder's WM_COMMAND. It must not be 0, because OnDropDown
// opens the list only while the holder's owner id is 0.
constexpr int kOwnerId = 1;
}  // namespace

// The base draws the text itself, leaves Tab, Enter and Escape to the dialog and uses the single
// down arrow.
CKepDropComboCtrl::CKepDropComboCtrl(QWidget* parent)
    : CKepDropCtrl(false, true, true, parent), holder_(new CKepDropHolder), holderAlive_(holder_) {}

CKepDropComboCtrl::~CKepDropComboCtrl() {
    CVrxTraceScope trace(kFileId, 1);
    // The holder may have been destroyed with the window it was opened in; the guarded pointer is
    // null then and the delete does nothing.
    delete holderAlive_.get();
}

// Each position equals its index, so three texts give 0, 1, 2 and the value the list reports can
// be used directly on texts_ and data_.
void CKepDropComboCtrl::Renumber() {
    CVrxTraceScope trace(kFileId, 2);
    positions_.resize(texts_.size());
    for (size_t i = 0; i < positions_.size(); ++i)
        positions_[i] = static_cast<int32_t>(i);
}

void CKepDropComboCtrl::ShowSelection() {
    CVrxTraceScope trace(kFileId, 3);
    CKepDropCtrl::SetText(selection_ >= 0 ? texts_[static_cast<size_t>(selection_)] : std::string());
}

int CKepDropComboCtrl::AddString(const std::string& text) {
    CVrxTraceScope trace(kFileId, 4);
    texts_.push_back(text);
    data_.push_back(0);
    Renumber();
    return GetCount() - 1;
}

int CKepDropComboCtrl::InsertString(int index, const std::string& text) {
    CVrxTraceScope trace(kFileId, 5);
    if (index == -1)
        return AddString(text);
    // The index just past the end is refused: with three entries, 0 to 2 insert, -1 appends and 3
    // fails.
    if (index < 0 || index >= GetCount())
        return -1;
    texts_.insert(texts_.begin() + index, text);
    data_.insert(data_.begin() + index, 0);
    Renumber();
    return index;
}

int CKepDropComboCtrl::DeleteString(int index) {
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetCount())
        return -1;
    texts_.erase(texts_.begin() + index);
    data_.erase(data_.begin() + index);
    Renumber();
    if (index == selection_) {
        selection_ = -1;  // the field keeps its text
        update();
    } else if (index < selection_) {
        // The same entry stays selected: with entry 4 selected, deleting entry 2 makes it entry 3.
        --selection_;
    }
    return GetCount();
}

void CKepDropComboCtrl::ResetContent() {
    CVrxTraceScope trace(kFileId, 7);
    // The list goes first, because it was given pointers to the vectors emptied below.
    holder_->CancelDrop(true);
    texts_.clear();
    data_.clear();
    positions_.clear();
    selection_ = -1;
    CKepDropCtrl::SetText("");
}

int CKepDropComboCtrl::SetCurSel(int index) {
    CVrxTraceScope trace(kFileId, 8);
    holder_->CancelDrop(true);
    // An index out of range clears the selection and the field as well as returning -1.
    if (index < 0 || index >= GetCount()) {
        selection_ = -1;
        ShowSelection();
        return -1;
    }
    selection_ = index;
    ShowSelection();
    return 0;
}

int CKepDropComboCtrl::SetItemData(int index, int32_t value) {
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index >= GetCount())
        return -1;
    data_[static_cast<size_t>(index)] = value;
    return 0;
}

int32_t CKepDropComboCtrl::GetItemData(int index) const {
    CVrxTraceScope trace(kFileId, 10);
    return index >= 0 && index < GetCount() ? data_[static_cast<size_t>(index)] : -1;
}

std::string CKepDropComboCtrl::GetItemText(int index) const {
    CVrxTraceScope trace(kFileId, 11);
    return index >= 0 && index < GetCount() ? texts_[static_cast<size_t>(index)] : std::string();
}

int CKepDropComboCtrl::SelectItemData(int32_t value) {
    CVrxTraceScope trace(kFileId, 12);
    // The selected entry wins over an earlier one with the same value: with values 5, 7, 5 and
    // entry 2 selected, asking for 5 keeps entry 2, where the search would give entry 0.
    if (selection_ >= 0 && data_[static_cast<size_t>(selection_)] == value)
        return 0;
    const auto it = std::find(data_.begin(), data_.end(), value);
    if (it != data_.end())
        return SetCurSel(static_cast<int>(it - data_.begin()));
    holder_->CancelDrop(true);
    selection_ = -1;
    ShowSelection();
    return -1;
}

int32_t CKepDropComboCtrl::GetCurItemData(int32_t fallback) const {
    CVrxTraceScope trace(kFileId, 13);
    return selection_ >= 0 ? data_[static_cast<size_t>(selection_)] : fallback;
}

// There is no wrapping: going back from entry 0 or forward from the last one gives the fallback,
// as does having no selection.
int32_t CKepDropComboCtrl::GetAdjacentItemData(bool forward, int32_t fallback) const {
    CVrxTraceScope trace(kFileId, 14);
    if (selection_ < 0)
        return fallback;
    const int index = selection_ + (forward ? 1 : -1);
    return index >= 0 && index < GetCount() ? data_[static_cast<size_t>(index)] : fallback;
}

void CKepDropComboCtrl::ShowDropDown(bool show) {
    CVrxTraceScope trace(kFileId, 15);
    if (show && !holder_->IsOpen()) {
        OnDropDown(false);
        OnDropRelease(false);
    } else {
        // Asked again while open, the list closes as it does for a hide.
        holder_->CancelDrop(true);
    }
}

void CKepDropComboCtrl::OnDropDown(bool) {
    CVrxTraceScope trace(kFileId, 22);
    if (holder_->GetOwnerId() != 0)
        return;
    // The list opens in the nearest window of its own (a dialog), else the top window.
    QWidget* parent = window();
    const QPoint topLeft = mapTo(parent, QPoint(0, 0));
    const int h = height();
    // With a field 100 wide and 20 high and 12 rows, the list is 107 by 239 and starts 22 below
    // the field's top.
    QRect list(topLeft.x() - 2, topLeft.y() + h + 2, width() + 7, h * rows_ - 1);
    const QRect p = parent->rect();
    if (list.bottom() + 1 > p.bottom() + 1) {
        // The list goes above only if there is more room there. In a parent 400 high, a field at
        // 300 leaves 78 below and 300 above, so the list runs from 59 to 297; otherwise it stays
        // below and is cut short at the parent's edge.
        if (topLeft.y() - p.top() > p.bottom() + 1 - list.top()) {
            const int bottom = topLeft.y() - 2;
            list.setTop(std::max(p.top() + 1, bottom - list.height()));
            list.setBottom(bottom - 1);
        } else {
            list.setBottom(p.bottom() - 1);
        }
    }
    // Cleared for each opening, so closing without a move sends no CBN_SELCHANGE.
    changed_ = false;
    listData_ = KepDropListData{&positions_, &texts_, nullptr, GetTextColor(), GetBackgroundColor()};
    KepDropOpen open;
    open.rect = list;
    open.parent = parent;
    open.ownerId = kOwnerId;
    open.dropDown = list.top() > topLeft.y();
    open.fitHeight = true;
    open.makeList = &CKepDropList::Make;
    // The list writes in the font the field is written in, however the control was given it.
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFont listFont = KepPainterDC(probe).ResolveFont(GetTextFont());
    open.font = &listFont;
    open.select = selection_ >= 0;
    open.value = selection_;
    open.listData = &listData_;
    if (holder_->Open(open))
        holder_->SetOwner(this);
}

void CKepDropComboCtrl::OnDropRelease(bool) {
    CVrxTraceScope trace(kFileId, 16);
    holder_->FocusList();
}

LRESULT CKepDropComboCtrl::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 17);
    if (message == WM_COMMAND && LoWord(wParam) == kOwnerId &&
        reinterpret_cast<CKepDropHolder*>(lParam) == holder_) {
        switch (HiWord(wParam)) {
        case KEP_DH_VALUE: {
            const int32_t value = holder_->GetValue();
            // The field follows the list while it is still open; the parent hears of it on
            // closing. A value that is no index leaves nothing selected.
            selection_ = value >= 0 && value < GetCount() ? value : -1;
            ShowSelection();
            changed_ = true;
            return 0;
        }
        case KEP_DH_CLOSED:
        case KEP_DH_COMMITTED:
            // Set before the notice below, so the parent can ask WasPicked while it handles
            // CBN_SELCHANGE.
            picked_ = HiWord(wParam) == KEP_DH_COMMITTED && !holder_->IsCancelling();
            if (HiWord(wParam) == KEP_DH_COMMITTED)
                setFocus();
            if (changed_) {
                // Cleared before the parent is told, so a second closing message, or one that
                // arrives during the handler, does not notify again.
                changed_ = false;
                KepNotifyParent(this, CBN_SELCHANGE);
            }
            return 0;
        default: return 0;
        }
    }
    return CKepDropCtrl::WindowProc(message, wParam, lParam);
}
