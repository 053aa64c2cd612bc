/*
 * Runs a tool box that has more tools than buttons. full_ keeps the complete list, while the base
 * box gets only the entries up to the split slot; the entries from the split onwards are offered
 * in a drop-down list. The drop button and the list both report to OnCommand, which opens the list
 * or hands a chosen value to SelectTool, and SelectTool rebuilds the shown tools with that value
 * in the last slot. Rows of the list are painted here, on WM_DRAWITEM. A press on the box, a move,
 * a resize or a change of the enabled state cancels an open list.
 */
#include "framework/controls/KepToolComboCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QMouseEvent>
#include <QStyle>

namespace {
constexpr uint16_t kFileId = 1097;
constexpr int kDropId = 1;
}  // namespace

CKepToolComboCtrl::CKepToolComboCtrl(const QFont* tipFont, QWidget* parent) : CKepToolBoxCtrl(tipFont, parent) {
    CVrxTraceScope trace(kFileId, 3);
    drop_ = new CKepDropCtrl(true, false, true, this);
    KepSetControlId(drop_, kDropId);
    drop_->SetButtonPercent(67);
    drop_->hide();
    drop_->installEventFilter(this);  // its hover tip is the control's
    holder_ = new CKepDropHolder;
    // The holder is created without a parent, so the destructor deletes it. It does so through
    // this guarded pointer, which turns null if the holder has been destroyed before, and deleting
    // null does nothing.
    holderAlive_ = holder_;
}

CKepToolComboCtrl::~CKepToolComboCtrl() {
    CVrxTraceScope trace(kFileId, 4);
    delete holderAlive_.get();
}

void CKepToolComboCtrl::SetTools(const CKepToolList& tools, int lastSlot) {
    CVrxTraceScope trace(kFileId, 1);
    // An inconsistent list is refused before any member changes, so the box keeps its former
    // tools.
    if (!tools.IsConsistent())
        return;
    fullCount_ = static_cast<int>(tools.ids.size());
    full_ = tools;
    // The split is both the last button and the first list entry. With 8 tools and a lastSlot of
    // 4, buttons show 0 to 4 and the list offers 4 to 7. A negative lastSlot, or one of 7 and
    // above, leaves nothing for a list, so all tools become buttons.
    split_ = lastSlot >= 0 && lastSlot < fullCount_ - 1 ? lastSlot : KEP_NONE;
    CKepToolList shown = tools;
    if (split_ != KEP_NONE) {
        const auto keep = static_cast<size_t>(split_) + 1;
        shown.ids.resize(keep);
        shown.images.resize(keep);
        shown.names.resize(keep);
    }
    // GetToolArea takes its right edge from the drop button, so the button gets its place and
    // visibility from the new split before the base box receives the tools.
    PlaceDropButton();
    CKepToolBoxCtrl::SetTools(shown, 0);
}

// Tries the buttons now shown first. Only when the base box refuses the id is the shown list
// rebuilt from full_, with the wanted tool in the variable slot.
bool CKepToolComboCtrl::SelectTool(uint32_t id) {
    CVrxTraceScope trace(kFileId, 5);
    if (CKepToolBoxCtrl::SelectTool(id))
        return true;
    if (split_ == KEP_NONE)
        return false;
    CKepToolList shown;
    shown.value = full_.value;
    auto take = [&](size_t i) {
        shown.ids.push_back(full_.ids[i]);
        shown.images.push_back(full_.images[i]);
        shown.names.push_back(full_.names[i]);
    };
    for (size_t i = 0; i < static_cast<size_t>(split_); ++i)
        take(i);
    bool found = false;
    for (size_t i = static_cast<size_t>(split_); i < full_.ids.size(); ++i) {
        if (full_.ids[i] == id) {
            take(i);
            found = true;
        }
    }
    // An id that is not in the list part puts the tool at the split back into the slot, so the box
    // keeps its last button.
    if (!found)
        take(static_cast<size_t>(split_));
    CKepToolBoxCtrl::SetTools(shown, 0);
    return CKepToolBoxCtrl::SelectTool(id);
}

// The index counts through the full list, not the buttons shown; outside it the answer is 0.
uint32_t CKepToolComboCtrl::GetToolId(int index) const {
    CVrxTraceScope trace(kFileId, 6);
    return index >= 0 && index < fullCount_ ? full_.ids[static_cast<size_t>(index)] : 0;
}

int CKepToolComboCtrl::FullIndexOf(uint32_t id) const {
    CVrxTraceScope trace(kFileId, 7);
    for (size_t i = 0; i < full_.ids.size(); ++i) {
        if (full_.ids[i] == id)
            return static_cast<int>(i);
    }
    return KEP_NONE;
}

// Gives the position in the full list, which can differ from the button's. With a split of 4, a
// tool picked from entry 6 sits in button 4 but reports 6.
int CKepToolComboCtrl::GetCurrentIndex() const {
    CVrxTraceScope trace(kFileId, 8);
    return FullIndexOf(GetCurrentTool());
}

KepRect CKepToolComboCtrl::GetToolArea() const {
    CVrxTraceScope trace(kFileId, 9);
    // The geometry is read even while the button is hidden, so the room for it stays reserved.
    const QRect button = drop_->geometry();
    return KepRect{0, 0, button.left() - 2, height()};
}

void CKepToolComboCtrl::SetColorScheme(uint16_t scheme) {
    CVrxTraceScope trace(kFileId, 10);
    CKepToolBoxCtrl::SetColorScheme(scheme);
    drop_->SetColorScheme(scheme);
}

void CKepToolComboCtrl::PlaceDropButton() {
    CVrxTraceScope trace(kFileId, 11);
    const int h = height();
    // An eighth of the height stays free above and below, and one pixel at the right. For a box
    // 200 by 24 and a button width of 12, the rectangle first spans 188 to 200 across and 3 to 21
    // down, then moves to 187 to 199.
    KepRect r{0, h / 8, width(), h - h / 8};
    r.left = r.right - drop_->GetButtonWidth(r.Height());
    r.left -= 1;
    r.right -= 1;
    drop_->setGeometry(r.left, r.top, r.Width(), r.Height());
    drop_->setVisible(split_ != KEP_NONE);
}

void CKepToolComboCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 12);
    // An open list was placed from the box's old position and size, so it is cancelled before the
    // layout changes.
    holder_->CancelDrop(false);
    PlaceDropButton();
    CKepToolBoxCtrl::OnSize();
}

// Returns true only if the holder's list belonged to this control's drop button, so a caller can
// tell whether there was something to close.
bool CKepToolComboCtrl::CloseDropList() {
    CVrxTraceScope trace(kFileId, 13);
    if (holder_->GetOwnerId() != kDropId)
        return false;
    holder_->CancelDrop(false);
    return true;
}

void CKepToolComboCtrl::DrawExtra(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 14);
    if (!drop_->isVisible())
        return;
    const QRect b = drop_->geometry();
    if (Theme() != nullptr) {
        const KepRect button{b.left() + 1, b.top() + 1, b.right(), b.bottom()};
        Theme()->DrawEditFrames(dc, GetColorScheme(), this, {button}, 2);
        return;
    }
    // QRect::right() is the last pixel inside, hence the 2 added here. A button at 187 with width
    // 12 has right() 198, and the frame runs from 186 to 200, one pixel outside the button on
    // either side.
    dc.Draw3dRect(KepRect{b.left() - 1, b.top() - 1, b.right() + 2, b.bottom() + 2}, KepGetSysColor(COLOR_BTNSHADOW),
                  KepGetSysColor(COLOR_BTNHIGHLIGHT));
}

void CKepToolComboCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 15);
    holder_->CancelDrop(false);
    CKepToolBoxCtrl::mousePressEvent(event);
}

void CKepToolComboCtrl::moveEvent(QMoveEvent* event) {
    CVrxTraceScope trace(kFileId, 16);
    holder_->CancelDrop(false);
    CKepToolBoxCtrl::moveEvent(event);
}

void CKepToolComboCtrl::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 17);
    CKepToolBoxCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        holder_->CancelDrop(false);
        drop_->setEnabled(isEnabled());
    }
}

void CKepToolComboCtrl::OpenList() {
    CVrxTraceScope trace(kFileId, 2);
    // A nonzero owner id means a list is already open; without a split there are no entries to
    // offer.
    if (holder_->GetOwnerId() != 0 || split_ == KEP_NONE)
        return;
    listValues_.clear();
    // The list starts at the split itself, so the tool that first filled the slot can be chosen
    // again after another has replaced it.
    for (size_t i = static_cast<size_t>(split_); i < full_.ids.size(); ++i)
        listValues_.push_back(static_cast<int32_t>(full_.ids[i]));
    const auto opening = static_cast<int32_t>(GetCurrentTool());
    // A current tool that belongs to the fixed buttons is not in the list, which then opens
    // without a selected row.
    const bool mark = std::find(listValues_.begin(), listValues_.end(), opening) != listValues_.end();
    const QFontMetrics metrics(TipFont() != nullptr ? *TipFont() : font());
    int widest = 0;
    for (size_t i = static_cast<size_t>(split_); i < full_.names.size(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(Cp1252ToUtf8(full_.names[i]))));
    // Room for the icon column, the widest name and a scroll bar: 24, 90 and 16 pixels give 130.
    const int listWidth = widest + ToolWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int itemHeight = ToolHeight() + 1;
    const int listHeight = static_cast<int>(listValues_.size()) * itemHeight + 2;
    // The list opens in the popup the box sits in, else in its window: a popup open elsewhere
    // is not one of the box's ancestors, and nothing can be placed in it from here.
    QWidget* active = VrxGetVrxApp() != nullptr ? VrxGetVrxApp()->GetActivePopup() : nullptr;
    QWidget* popup = active != nullptr && active->isAncestorOf(this) ? active : window();
    // The list hangs from the box's bottom right corner and extends to the left, in the
    // coordinates of the widget that will hold it.
    const QPoint bottomRight = mapTo(popup, QPoint(width(), height()));
    QRect l(bottomRight.x() - listWidth, bottomRight.y(), listWidth, listHeight);
    const QRect client = popup->rect();
    bool down = true;
    // Opens upwards only if the list would pass the lower edge and fits above. In a client 300
    // high, a box 24 high ending at 250 with a list of 102 would reach 352, so the list moves to
    // 250 - 102 - 24 = 124 and ends where the box begins. If it does not fit above either, it is
    // cut at the lower edge.
    if (l.bottom() + 1 > client.bottom() + 1 && l.top() - client.top() > listHeight) {
        l.moveTop(l.top() - listHeight - height());
        down = false;
    } else if (l.bottom() + 1 >= client.bottom() + 1) {
        l.setBottom(client.bottom() - 1);
    }
    // The values and this structure are handed over by pointer. They are members so that they
    // outlive this call while the list is open.
    listData_ = KepDropListData{&listValues_, nullptr, this, 0, KepGetSysColor(COLOR_MENU)};
    KepDropOpen open;
    open.rect = l;
    open.parent = popup;
    open.ownerId = kDropId;
    open.dropDown = down;
    open.fitHeight = true;
    open.makeList = &CKepDropList::Make;
    open.fillFlags = 1;
    open.font = TipFont();
    open.select = mark;
    open.value = opening;
    open.listData = &listData_;
    open.itemHeight = itemHeight;
    if (holder_->Open(open))
        holder_->SetOwner(this);
    update();
}

bool CKepToolComboCtrl::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 18);
    if (id != kDropId)
        return CKepToolBoxCtrl::OnCommand(id, code, lParam);
    // The holder and the drop button share one control id; lParam tells them apart, being the
    // holder's own address for messages about the list.
    if (reinterpret_cast<CKepDropHolder*>(lParam) == holder_) {
        if (code == KEP_DH_VALUE) {
            // The tool is selected before the owner is notified, so an owner asking for the
            // current tool gets the new one.
            SelectTool(static_cast<uint32_t>(holder_->GetValue()));
            // A step with the arrow keys leaves the keys with the list, which stays open for the
            // next step; the drop button takes the focus once the list closes.
            const QWidget* list = holder_->GetList();
            if (holder_->IsCancelling() || list == nullptr || !list->hasFocus())
                drop_->setFocus();
            KepPostNotify(this, KEP_TN_TOOL);
        } else if (code == KEP_DH_COMMITTED) {
            drop_->setFocus();
        }
        return true;
    }
    // From here on the message comes from the button. Its release passes the focus to the list
    // only if the open list is this control's.
    if (code == KEP_DC_DROPDOWN)
        OpenList();
    else if (code == KEP_DC_DROPRELEASE && holder_->GetOwnerId() == kDropId)
        holder_->FocusList();
    return true;
}

LRESULT CKepToolComboCtrl::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 19);
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        if (item != nullptr && item->ctlId == KEP_DROP_LIST_ID)
            DrawEntry(*item);
        return 1;
    }
    return CKepToolBoxCtrl::WindowProc(message, wParam, lParam);
}

void CKepToolComboCtrl::DrawEntry(const KepDrawItemStruct& item) {
    CVrxTraceScope trace(kFileId, 20);
    // A row carries the tool's id, not its position, because OpenList fills the list with ids; the
    // id leads back to the name and image in full_.
    const int index = FullIndexOf(static_cast<uint32_t>(item.itemData));
    if (index == KEP_NONE)
        return;
    KepDC& dc = *item.dc;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    dc.SetBkMode(TRANSPARENT);
    if (selected && IsThemed()) {
        const KepRect r = item.rcItem;
        // The second fill is one pixel smaller on each side, so the first remains as a frame. A
        // row of 100 by 25 gets a frame from 1 to 99 across and a filling from 2 to 98 across and
        // 1 to 24 down.
        dc.FillSolidRect(KepRect{r.left + 1, r.top, r.right - 1, r.bottom}, SchemeColor(12));
        dc.FillSolidRect(KepRect{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1}, SchemeColor(14));
        dc.SetTextColor(KepColor{0});
    } else {
        dc.FillSolidRect(item.rcItem, selected ? KepGetSysColor(COLOR_HIGHLIGHT) : SchemeColor(5));
        dc.SetTextColor(selected ? KepGetSysColor(COLOR_HIGHLIGHTTEXT) : KepColor{0});
    }
    // The icon column is as wide as the share OpenList reserved for it; the name takes the rest of
    // the row.
    const KepRect icon{item.rcItem.left, item.rcItem.top, item.rcItem.left + ToolWidth(), item.rcItem.bottom};
    DrawIcon(dc, full_.images[static_cast<size_t>(index)], icon, true);
    // The names are written in the tooltip font, as the list was measured.
    const QFont tip = TipFont() != nullptr ? *TipFont() : font();
    const KepLogFont previous = dc.SelectFont(KepLogFontOf(tip));
    KepRect text{icon.right, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    dc.DrawText(full_.names[static_cast<size_t>(index)], text, DT_SINGLELINE | DT_VCENTER);
    dc.SelectFont(previous);
}

std::string CKepToolComboCtrl::ToolTipAt(const QPoint& point) const {
    CVrxTraceScope trace(kFileId, 21);
    // A tool's own text comes first; the drop button is considered only where the base box has
    // none.
    std::string text = CKepToolBoxCtrl::ToolTipAt(point);
    if (!text.empty())
        return text;
    if (drop_->isVisible() && drop_->geometry().contains(point))
        return KepLoadStringOr(6264, "Other Tools");
    return {};
}

bool CKepToolComboCtrl::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 22);
    // The drop button is one more place of the box's own tip: the pointer on it has left the
    // tools, and its tip follows the box's delays and font.
    if (watched == drop_ && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        LeaveToolArea();
        // The event holds button coordinates, while ToolTipAt compares with the button's place in
        // the box, so the point is mapped first.
        RestTipAt(drop_->mapTo(this, move->position().toPoint()));
    } else if (watched == drop_ && event->type() == QEvent::ToolTip) {
        // The box answers the request and the event ends here, so the button shows no second tip
        // of its own.
        OnTipRequest();
        return true;
    }
    return CKepToolBoxCtrl::eventFilter(watched, event);
}
