/*
 * Keeps a list whose rows each carry a check state, an enabled flag, an owner value, a colour and
 * two fonts, and draws those rows itself. The whole record lives in the item's data roles: the
 * setters write it and the delegate reads it back through the list while painting. A mouse press
 * or Space ends in Toggle, which stores the new state and then calls OnCheckChanged to notify and
 * repaint. Indexes are checked against the current count before an item is touched, so a bad one
 * yields a fallback value or does nothing.
 */
#include "framework/controls/KepCheckListBox.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Passed to every trace scope here together with a second number that differs from method to
// method.
constexpr uint16_t kFileId = 1006;
// Owner data is the item data every list helper reads (Qt::UserRole).
enum Role { kOwnerData = Qt::UserRole, kCheck, kEnabled, kColor, kFont, kCheckedFont };
// Marks an item without its own colour. It is a value of the colour type itself, so drawing has to
// compare against it before using an item's colour.
constexpr KepColor kNoColor = 0xFFFFFFFF;

QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 3);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}

// The item: the check box in the check colour on the item's background, then the text.
class CheckDelegate : public QStyledItemDelegate {
public:
    explicit CheckDelegate(CKepCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 4);
        const int row = index.row();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QRect r = option.rect;
        const KepColor back = list_->DrawColor(false, selected, row);
        const KepColor own = list_->GetItemColor(row);
        // Black when enabled and grey when disabled, but selection overrides both. A selected row
        // with its own colour is filled with that colour, so its check takes the list's background
        // colour to stay visible.
        KepColor check = list_->IsItemEnabled(row) ? KepColor{0} : KepGetSysColor(COLOR_GRAYTEXT);
        if (selected)
            check = own != kNoColor ? list_->GetBackColor() : KepGetSysColor(COLOR_HIGHLIGHTTEXT);
        const int checkLeft = r.left() + 1;
        // The max keeps the box from starting above the row when the row is lower than the box.
        const int checkTop = r.top() + std::max(0, (r.height() - CKepCheckListBox::kCheckHeight) / 2) + 1;
        const KepRect placed = list_->OnGetCheckPosition(
            KepRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
            KepRect{checkLeft, checkTop, checkLeft + CKepCheckListBox::kCheckWidth,
                    checkTop + CKepCheckListBox::kCheckHeight});
        const QRect box(placed.left, placed.top, placed.Width(), placed.Height());
        // This strip and the text rectangle meet without gap or overlap. With a row from 0 to 99
        // and box.right() at 15, the strip is 18 wide and covers 0 to 17, and the text starts at
        // 18 with width 82 and ends at 99.
        painter->fillRect(QRect(r.left(), r.top(), box.right() + 3 - r.left(), r.height()), Q(back));
        painter->setPen(Q(check));
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
        // height, so the rectangle is shrunk by one to stay inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const int state = list_->GetCheck(row);
        if (state == 1) {
            // The tick points are fixed offsets from the box's corner and do not scale with its
            // size.
            const QPoint tick[3] = {QPoint(box.left() + 2, box.top() + 5), QPoint(box.left() + 4, box.top() + 7),
                                    QPoint(box.left() + 8, box.top() + 3)};
            painter->drawPolyline(tick, 3);
        } else if (state == 2) {
            painter->fillRect(box.adjusted(3, 3, -3, -3), Q(check));
        }
        const QRect text(box.right() + 3, r.top(), r.right() - box.right() - 2, r.height());
        painter->fillRect(text, Q(back));
        painter->setPen(Q(list_->DrawColor(true, selected, row)));
        QFont font = list_->font();
        const QVariant own1 = index.data(kFont);
        const QVariant own2 = index.data(kCheckedFont);
        // The checked font counts only in state 1. A checked item without one falls back to its
        // ordinary font, and then to the list's font.
        if (state == 1 && own2.isValid())
            font = own2.value<QFont>();
        else if (own1.isValid())
            font = own1.value<QFont>();
        painter->setFont(font);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, index.data().toString());
        if (option.state & QStyle::State_HasFocus)
            DrawFocusDots(*painter, r, Qt::white);
    }
    // The height is the same for every row and comes from the list's font, so a larger font on one
    // item does not make its row higher.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        CVrxTraceScope trace(kFileId, 5);
        return {option.rect.width(), list_->MinimumItemHeight()};
    }

private:
    CKepCheckListBox* list_;
};
}  // namespace

// The delegate is a child of the list, which deletes it, since setItemDelegate takes no ownership.
// Uniform sizes let Qt measure one row for all, which holds only while sizeHint does not depend on
// the item.
CKepCheckListBox::CKepCheckListBox(QWidget* parent) : QListWidget(parent) {
    CVrxTraceScope trace(kFileId, 6);
    setItemDelegate(new CheckDelegate(this));
    setUniformItemSizes(true);
}

// The extra pixel matches the box's offset in paint: at kCheckHeight + 1 the centring gives 1 / 2
// = 0, the box starts one pixel down and ends exactly at the row's bottom.
int CKepCheckListBox::MinimumItemHeight() const {
    CVrxTraceScope trace(kFileId, 7);
    return std::max(fontMetrics().height(), kCheckHeight + 1);
}

// The check number is handed to AssertFail and differs per caller, so it tells which method got
// the bad index.
bool CKepCheckListBox::Valid(int index, uint16_t check) const {
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= count()) {
        AssertFail(check);
        return false;
    }
    return true;
}

// An index below 0 or above the count appends, and the return value is the row really used. The
// roles are filled before the insertion, so the view never sees a row with a partial record.
int CKepCheckListBox::InsertString(int index, const std::string& text) {
    CVrxTraceScope trace(kFileId, 8);
    auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(text)));
    item->setData(kCheck, 0);
    item->setData(kEnabled, true);
    item->setData(kOwnerData, QVariant::fromValue<qlonglong>(0));
    item->setData(kColor, QVariant::fromValue<qlonglong>(kNoColor));
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, item);
    return at;
}

int CKepCheckListBox::AddString(const std::string& text) {
    CVrxTraceScope trace(kFileId, 9);
    return InsertString(-1, text);
}

// The answer for a bad index is -1, which an item may also hold as its own value.
intptr_t CKepCheckListBox::GetItemData(int index) const {
    CVrxTraceScope trace(kFileId, 10);
    if (!Valid(index, 1132))
        return -1;
    return static_cast<intptr_t>(item(index)->data(kOwnerData).toLongLong());
}

void CKepCheckListBox::SetItemData(int index, intptr_t ownerData) {
    CVrxTraceScope trace(kFileId, 11);
    if (Valid(index, 1150))
        item(index)->setData(kOwnerData, QVariant::fromValue<qlonglong>(ownerData));
}

// The search includes start and returns the first match, so passing the last result plus one finds
// the next duplicate. A negative start begins at 0, and one past the end gives -1.
int CKepCheckListBox::FindItemData(int start, intptr_t ownerData) const {
    CVrxTraceScope trace(kFileId, 12);
    for (int i = std::max(0, start); i < count(); ++i) {
        if (static_cast<intptr_t>(item(i)->data(kOwnerData).toLongLong()) == ownerData)
            return i;
    }
    return -1;
}

int CKepCheckListBox::GetCheck(int index) const {
    CVrxTraceScope trace(kFileId, 13);
    return Valid(index, 204) ? item(index)->data(kCheck).toInt() : 0;
}

// Setting the state from code does not go through OnCheckChanged, so no notification is posted;
// only Toggle does that.
void CKepCheckListBox::SetCheck(int index, int state) {
    CVrxTraceScope trace(kFileId, 14);
    if (Valid(index, 188))
        item(index)->setData(kCheck, state);
}

bool CKepCheckListBox::IsItemEnabled(int index) const {
    CVrxTraceScope trace(kFileId, 15);
    return Valid(index, 232) && item(index)->data(kEnabled).toBool();
}

// Only the stored flag changes, not Qt's item flags: a disabled row can still be selected by a
// click, but Toggle refuses it.
void CKepCheckListBox::EnableItem(int index, bool on) {
    CVrxTraceScope trace(kFileId, 16);
    if (Valid(index, 217))
        item(index)->setData(kEnabled, on);
}

KepColor CKepCheckListBox::GetItemColor(int index) const {
    CVrxTraceScope trace(kFileId, 17);
    return Valid(index, 260) ? static_cast<KepColor>(item(index)->data(kColor).toLongLong()) : kNoColor;
}

void CKepCheckListBox::SetItemColor(int index, KepColor color) {
    CVrxTraceScope trace(kFileId, 18);
    if (Valid(index, 245))
        item(index)->setData(kColor, QVariant::fromValue<qlonglong>(color));
}

// The fonts are copied into the item, so the pointers need not outlive the call. A null pointer
// clears that font.
void CKepCheckListBox::SetItemFonts(int index, const QFont* font, const QFont* checkedFont) {
    CVrxTraceScope trace(kFileId, 19);
    if (!Valid(index, 273))
        return;
    item(index)->setData(kFont, font != nullptr ? QVariant(*font) : QVariant());
    item(index)->setData(kCheckedFont, checkedFont != nullptr ? QVariant(*checkedFont) : QVariant());
}

QFont CKepCheckListBox::GetItemFont(int index) const {
    CVrxTraceScope trace(kFileId, 20);
    if (index < 0 || index >= count())
        return font();
    const QVariant own = item(index)->data(kFont);
    return own.isValid() ? own.value<QFont>() : font();
}

// Both directions lift one row by one place. Moving row 2 up takes row 2 and inserts it at 1;
// moving row 2 down takes row 3 and inserts it at 2, which pushes the old row 2 to 3. The first
// row up and the last row down give false.
bool CKepCheckListBox::MoveItem(int index, bool up) {
    CVrxTraceScope trace(kFileId, 21);
    const int from = up ? index : index + 1;
    if (from <= 0 || from >= count())
        return false;
    // Read before takeItem, because removing the current row makes Qt choose another one.
    const bool wasCurrent = currentRow() == from;
    QListWidgetItem* moved = takeItem(from);
    insertItem(from - 1, moved);  // the whole record goes with it
    if (wasCurrent)
        setCurrentRow(from - 1);
    return true;
}

// Shifts the proposed box two pixels right. Paint proposes one pixel from the row's left edge, so
// the box lands at three.
KepRect CKepCheckListBox::OnGetCheckPosition(const KepRect&, const KepRect& check) const {
    CVrxTraceScope trace(kFileId, 31);
    return KepRect{check.left + 2, check.top, check.right + 2, check.bottom};
}

KepColor CKepCheckListBox::GetTextColor() const {
    CVrxTraceScope trace(kFileId, 22);
    return KepGetSysColor(COLOR_WINDOWTEXT);
}
KepColor CKepCheckListBox::GetBackColor() const {
    CVrxTraceScope trace(kFileId, 23);
    return KepGetSysColor(COLOR_WINDOW);
}

// Selection swaps the colours of an item that has its own: red text on the list's background
// becomes background-coloured text on red. Items without one use the system highlight pair.
KepColor CKepCheckListBox::DrawColor(bool text, bool selected, int index) const {
    CVrxTraceScope trace(kFileId, 24);
    const KepColor own = GetItemColor(index);
    if (text) {
        if (!selected)
            return own != kNoColor ? own : GetTextColor();
        return own != kNoColor ? GetBackColor() : KepGetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (!selected)
        return GetBackColor();
    return own != kNoColor ? own : KepGetSysColor(COLOR_HIGHLIGHT);
}

void CKepCheckListBox::OnCheckChanged(int index, int) {
    CVrxTraceScope trace(kFileId, 25);
    KepPostNotify(this, KEP_CLN_CHECKCHANGE);
    if (QListWidgetItem* it = item(index))
        it->setData(kCheck, it->data(kCheck));
    viewport()->update();
}

// The whole row height left of the limit counts as the check, not just the box. Below the last
// item the result is -1 with inCheck false.
int CKepCheckListBox::CheckFromPoint(const QPoint& point, bool& inCheck) const {
    CVrxTraceScope trace(kFileId, 26);
    QListWidgetItem* hit = itemAt(point);
    inCheck = false;
    if (hit == nullptr)
        return -1;
    const QRect r = visualItemRect(hit);
    inCheck = point.x() < r.left() + kCheckWidth + 2;
    return row(hit);
}

// States 0 and 1 swap, and the third state 2 is first treated as 1, so it becomes (1 + 1) % 2 = 0.
// A user can therefore clear state 2 but never set it. False means nothing changed.
bool CKepCheckListBox::Toggle(int index) {
    CVrxTraceScope trace(kFileId, 1);
    if (!IsItemEnabled(index))
        return false;
    int state = GetCheck(index);
    if (state == 2)
        state = 1;
    const int next = (state + 1) % 2;
    // Stored before OnCheckChanged, so a receiver that asks for the state gets the new one.
    SetCheck(index, next);
    OnCheckChanged(index, next);
    return true;
}

void CKepCheckListBox::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 27);
    setFocus(Qt::MouseFocusReason);
    bool inCheck = false;
    const int index = CheckFromPoint(event->position().toPoint(), inCheck);
    // Below the last item a click only takes the focus: the selection stays.
    if (index < 0 && event->button() == Qt::LeftButton)
        return;
    // A disabled item makes Toggle return false, so a click on its check goes on to the base class
    // and selects the row like any other click.
    if (index >= 0 && inCheck && event->button() == Qt::LeftButton && Toggle(index))
        return;  // the click does not select
    QListWidget::mousePressEvent(event);
}

void CKepCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 28);
    bool inCheck = false;
    const int index = CheckFromPoint(event->position().toPoint(), inCheck);
    // Qt sends a double click in place of the second press. Handing it to the press handler makes
    // two quick clicks on the check toggle twice.
    if (index >= 0 && inCheck) {
        mousePressEvent(event);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CKepCheckListBox::paintEvent(QPaintEvent* event) {
    CVrxTraceScope trace(kFileId, 29);
    // The whole list, below the last item and when empty too, in the list's background colour.
    {
        // The inner block ends this painter before the base class opens its own on the viewport,
        // as a widget takes only one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Q(GetBackColor()));
    }
    QListWidget::paintEvent(event);
}

bool CKepCheckListBox::event(QEvent* event) {
    CVrxTraceScope trace(kFileId, 32);
    // Space is the list's own key (it toggles the caret item): the list claims it before a
    // window's shortcut or key filter (the main window's Space plays the song) can take it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so it does not matter here, while Space with Shift, Ctrl
        // or Alt is not claimed.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void CKepCheckListBox::keyPressEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 30);
    // Space on a disabled item removes its selection instead of toggling. Either way the key stops
    // here; without a current row it goes to the base class.
    if (event->key() == Qt::Key_Space && currentRow() >= 0) {
        const int index = currentRow();
        if (!IsItemEnabled(index))
            item(index)->setSelected(false);
        else
            Toggle(index);
        return;
    }
    QListWidget::keyPressEvent(event);
}
