/*
 * Shows a column of values inside a drop holder and turns keys and mouse presses into reports to
 * it. The holder sends KEP_DROP_FILL first; Fill copies the entries, selects the opening one and
 * answers with the height they need. Each entry keeps its value under Qt::UserRole, where
 * KEP_DROP_GET_VALUE and the drawer find it. ToHolder carries the reports: posted ones reach the
 * holder after the key handler has returned, sent ones are handled before the call comes back and
 * may close the list.
 */
#include "framework/controls/KepDropList.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepDropHolder.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
constexpr uint16_t kFileId = 1024;

// Entries of a list in drawer mode are drawn by the drawer window.
class DrawerDelegate : public QStyledItemDelegate {
public:
    explicit DrawerDelegate(CKepDropList* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 2);
        // Drawn off-screen first, so that what the drawer draws in inverting modes (the focus
        // rectangle) shows, then copied into the list in one go.
        const QRect r = option.rect;
        QImage face(r.size(), QImage::Format_RGB32);
        face.fill(list_->palette().color(QPalette::Base));
        {
            // This painter must be gone before the image is copied, hence the inner block.
            QPainter facePainter(&face);
            facePainter.setFont(painter->font());
            KepPainterDC dc(facePainter);
            // The drawer works in the list's coordinates: a row from 36 to 54 is shifted up by 36
            // and fills the image from 0 to 18.
            dc.SetViewportOrg(-r.left(), -r.top());
            KepDrawItemStruct item;
            item.ctlId = KEP_DROP_LIST_ID;
            item.itemId = index.row();
            item.itemState = (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0;
            // The entry with the list's caret, while the list has the focus.
            if (option.state & QStyle::State_HasFocus)
                item.itemState |= ODS_FOCUS;
            item.dc = &dc;
            item.rcItem = KepRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            item.itemData = index.data(Qt::UserRole).toInt();
            KepSendMessage(list_->Drawer(), WM_DRAWITEM, KEP_DROP_LIST_ID, reinterpret_cast<LPARAM>(&item));
        }
        painter->drawImage(r.topLeft(), face);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 3);
        const int height = list_->ItemHeight();
        return height > 0 ? QSize(option.rect.width(), height) : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    CKepDropList* list_;
};

QColor ToQColor(KepColor c) {
    CVrxTraceScope trace(kFileId, 4);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}
}  // namespace

CKepDropList::CKepDropList(QWidget* holder, int itemHeight) : QListWidget(holder), itemHeight_(itemHeight) {
    CVrxTraceScope trace(kFileId, 5);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

int CKepDropList::ItemHeight() const {
    CVrxTraceScope trace(kFileId, 6);
    if (itemHeight_ > 0)
        return itemHeight_;
    if (count() > 0) {
        const int row = sizeHintForRow(0);
        if (row > 0)
            return row;
    }
    return fontMetrics().height() + 2;
}

LRESULT CKepDropList::WindowProc(uint32_t message, WPARAM, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 7);
    switch (message) {
    case KEP_DROP_FILL: return Fill(*reinterpret_cast<const KepDropFill*>(lParam));
    case KEP_DROP_GET_VALUE: {
        QListWidgetItem* item = currentItem();
        // Qt can keep a current row that is not selected; that counts as no value.
        if (item == nullptr || !item->isSelected())
            return KEP_NONE;
        return item->data(Qt::UserRole).toInt();
    }
    case KEP_DROP_GET_SECOND: return 0;
    default: return 0;
    }
}

// The data must have values, plus a drawer in drawer mode or otherwise a text for each value. If
// not, the result is 0 and the entries stay as they were.
LRESULT CKepDropList::Fill(const KepDropFill& fill) {
    CVrxTraceScope trace(kFileId, 1);
    const auto* listData = static_cast<const KepDropListData*>(fill.listData);
    if (listData == nullptr || listData->values == nullptr) {
        AssertFail(107);
        return 0;
    }
    drawerMode_ = (fill.flags & 1) != 0;
    if (drawerMode_ && listData->drawer == nullptr) {
        AssertFail(111);
        return 0;
    }
    if (!drawerMode_ && (listData->texts == nullptr || listData->texts->size() < listData->values->size())) {
        AssertFail(115);
        return 0;
    }
    clear();
    int selected = -1;
    for (size_t i = 0; i < listData->values->size(); ++i) {
        auto* item = new QListWidgetItem(
            drawerMode_ ? QString() : QString::fromStdString(Cp1252ToUtf8((*listData->texts)[i])), this);
        item->setData(Qt::UserRole, (*listData->values)[i]);
        if (itemHeight_ > 0)
            item->setSizeHint(QSize(0, itemHeight_));
        if (fill.select && (*listData->values)[i] == fill.value)
            selected = static_cast<int>(i);  // the last such entry
    }
    {
        // The opening selection is no choice by the user, so it raises no signal. The entry before
        // it goes to the top to show that there is more above: with row 5 selected, row 4 leads;
        // with row 0, the max keeps row 0.
        const QSignalBlocker block(this);
        if (selected >= 0) {
            setCurrentRow(selected);
            scrollToItem(item(std::max(0, selected - 1)), QAbstractItemView::PositionAtTop);
        } else {
            setCurrentRow(-1);
            clearSelection();
        }
    }
    // Until this is set ToHolder sends nothing, so the list stays silent during its first fill.
    holder_ = fill.holder;
    drawer_ = listData->drawer;
    // setItemDelegate takes no ownership; the delegate goes with the list, its parent.
    if (drawerMode_)
        setItemDelegate(new DrawerDelegate(this));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, ToQColor(listData->textColor));
    colors.setColor(QPalette::Base, ToQColor(listData->background));
    setPalette(colors);
    // Five rows of 18 give 90. The holder shrinks its frame to that or, if it is too much, lets
    // the list scroll.
    return static_cast<LRESULT>(ItemHeight()) * static_cast<LRESULT>(listData->values->size());
}

void CKepDropList::ToHolder(uint16_t code, bool post) {
    CVrxTraceScope trace(kFileId, 8);
    // A list that its holder has let go reports nothing more (its focus loss would
    // otherwise close the next list).
    if (holder_ == nullptr || holder_->GetList() != this)
        return;
    const WPARAM w = MakeWParam(KEP_DROP_LIST_ID, code);
    if (post)
        KepPostMessage(holder_, WM_COMMAND, w, reinterpret_cast<LPARAM>(this));
    else
        KepSendMessage(holder_, WM_COMMAND, w, reinterpret_cast<LPARAM>(this));
}

void CKepDropList::ReflectSelChange() {
    CVrxTraceScope trace(kFileId, 9);
    // The user chose an entry: report it, then commit unless the report closed the list.
    QPointer<CKepDropList> self(this);
    ToHolder(KEP_DL_SELCHANGE, false);
    // self is tested first: the report may have destroyed the list, and holder_ with it.
    if (!self.isNull() && holder_ != nullptr && holder_->GetList() == this)
        ToHolder(KEP_DL_COMMIT, false);
}

bool CKepDropList::event(QEvent* e) {
    CVrxTraceScope trace(kFileId, 10);
    // Space takes the choice, as Enter does: the list claims it before a window's shortcut or
    // key filter (the main window's Space plays the song) can take it.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver Space as a plain key press, which keyPressEvent
        // turns into a commit. With Shift, Ctrl or Alt the key is not claimed.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    // The list wants every key, Tab included.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // QWidget would use Tab to move the focus before keyPressEvent saw it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QListWidget::event(e);
}

void CKepDropList::keyPressEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 11);
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: ToHolder(KEP_DL_TAB, true); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: ToHolder(KEP_DL_COMMIT, true); return;
    case Qt::Key_Escape: ToHolder(KEP_DL_CANCEL, true); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // An unselected row counts as -1, so Down starts at row 0 and Up does nothing. At either
        // end next stays -1: with 5 rows, Down on row 4 finds 5 < 5 false and reports nothing.
        const int current = currentItem() != nullptr && currentItem()->isSelected() ? currentRow() : -1;
        const int next = event->key() == Qt::Key_Up ? (current > 0 ? current - 1 : -1)
                                                    : (current + 1 < count() ? current + 1 : -1);
        if (next >= 0) {
            setCurrentRow(next);
            // Up and Down report without committing, so the user can walk through the entries with
            // the list open.
            ToHolder(KEP_DL_SELCHANGE, true);
        }
        return;
    }
    default: {
        // Keys left to QListWidget, such as Home or a typed letter, count as a choice if they move
        // the current row, and so also commit.
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0)
            ReflectSelChange();
        return;
    }
    }
}

void CKepDropList::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 12);
    // Entries are chosen with the left button; another button moves nothing, so the highlight
    // never strays from the value the list last reported.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // Unlike the keys, a press on the entry already selected still reports and commits. A press
    // below the last entry does neither.
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    QListWidget::mousePressEvent(event);
    if (hit != nullptr)
        ReflectSelChange();
}

void CKepDropList::focusOutEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 13);
    QListWidget::focusOutEvent(event);
    // Reported last, since the holder answers by closing; it deletes the list later, so returning
    // from here is still possible.
    ToHolder(KEP_DL_KILLFOCUS, false);
}
