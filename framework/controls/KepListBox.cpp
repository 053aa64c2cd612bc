#include "framework/controls/KepListBox.h"

#include "common/VrxTrace.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr uint16_t kFileId = 1068;
}  // namespace

namespace {
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 1);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}

void ApplyColors(QWidget* widget, KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 2);
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Text, Q(text));
    colors.setColor(QPalette::Base, Q(background));
    colors.setColor(QPalette::Window, Q(background));
    widget->setPalette(colors);
    widget->update();
}

// The icon in the upper part of the item, the caption in a box below it that alone shows
// the selection.
class IconDelegate : public QStyledItemDelegate {
public:
    explicit IconDelegate(CKepIconListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 18);
        const QRect r = option.rect;
        const QString caption = index.data().toString();
        const QFontMetrics metrics(list_->font());
        const int w = metrics.horizontalAdvance(caption);
        const int h = metrics.height();
        painter->fillRect(r, Q(list_->BackColor()));
        const int g = (CKepIconListBox::kItemHeight - CKepIconListBox::kIconSize - h) / 4;
        const auto id = static_cast<uint32_t>(index.data(Qt::UserRole).toUInt());
        const int size = CKepIconListBox::kIconSize;
        if (KepIconProvider* provider = list_->Provider()) {
            // The manager draws at the top, centred horizontally (position 2), normal image.
            KepPainterDC dc(*painter);
            provider->DrawIcon(dc, id, KepRect{r.left(), r.top() + 2 * g, r.right() + 1, r.bottom() + 1}, 1, 2);
        } else if (const QIcon icon = list_->IconOf(id); !icon.isNull()) {
            icon.paint(painter, QRect(r.left() + (r.width() - size) / 2, r.top() + 2 * g, size, size));
        }
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        QRect box(r.left() + r.width() / 2 - w / 2, r.top() + 3 * g + size, w, h);
        box.adjust(-2, -1, 2, 1);
        painter->fillRect(box, selected ? Q(KepGetSysColor(COLOR_HIGHLIGHT)) : Q(list_->BackColor()));
        painter->setPen(selected ? Q(KepGetSysColor(COLOR_HIGHLIGHTTEXT)) : Q(list_->TextColor()));
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, caption);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = box.adjusted(-1, -1, 1, 1);
            list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        CVrxTraceScope trace(kFileId, 19);
        return {list_->viewport()->width(), CKepIconListBox::kItemHeight};
    }

private:
    CKepIconListBox* list_;
};
}  // namespace

CKepListBox::CKepListBox(QWidget* parent) : QListWidget(parent) {
    CVrxTraceScope trace(kFileId, 3);
    ApplyColors(this, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW));
}

bool CKepListBox::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 17);
    const QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    if (const auto* form = qobject_cast<const QListWidget*>(item))
        setSelectionMode(form->selectionMode());
    setEnabled(item->isEnabled());
    KepReplaceDlgItem(parent, itemId, this);
    connect(this, &QListWidget::currentRowChanged, this, [this] { KepNotifyParent(this, LBN_SELCHANGE); });
    return true;
}

void CKepListBox::SetColors(KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 4);
    ApplyColors(this, text, background);
}

void CKepListBox::SetReadOnly(bool on) {
    CVrxTraceScope trace(kFileId, 5);
    readOnly_ = on;
    if (on) {
        setCurrentRow(-1);
        clearSelection();
    }
}

void CKepListBox::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 6);
    if (!readOnly_)
        QListWidget::mousePressEvent(event);
}

void CKepListBox::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 7);
    if (!readOnly_)
        QListWidget::mouseReleaseEvent(event);
}

void CKepListBox::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 8);
    if (!readOnly_)
        QListWidget::mouseMoveEvent(event);
}

CKepListViewCtrl::CKepListViewCtrl(QWidget* parent) : QTreeWidget(parent) {
    CVrxTraceScope trace(kFileId, 9);
    setRootIsDecorated(false);
}

void CKepListViewCtrl::CheckAll(bool on) {
    CVrxTraceScope trace(kFileId, 10);
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

bool CKepListViewCtrl::IsItemSelected(int index) const {
    CVrxTraceScope trace(kFileId, 11);
    const QTreeWidgetItem* it = topLevelItem(index);
    return it != nullptr && it->isSelected();
}

void CKepListViewCtrl::SetHeaderFont(const QFont* font) {
    CVrxTraceScope trace(kFileId, 12);
    if (header() == nullptr) {
        AssertFail(129);
        return;
    }
    header()->setFont(font != nullptr ? *font : QFont());
}

void CKepListViewCtrl::SetHeaderStyle(bool buttons, bool drag) {
    CVrxTraceScope trace(kFileId, 13);
    if (header() == nullptr) {
        AssertFail(129);
        return;
    }
    header()->setSectionsClickable(buttons);
    header()->setSectionsMovable(drag);
}

CKepIconListBox::CKepIconListBox(KepIconSource icons, QWidget* parent)
    : QListWidget(parent),
      icons_(std::move(icons)),
      text_(KepGetSysColor(COLOR_BTNHIGHLIGHT)),
      back_(KepGetSysColor(COLOR_3DDKSHADOW)) {
          CVrxTraceScope trace(kFileId, 14);
    if (!icons_)
        AssertFail(46);
    setItemDelegate(new IconDelegate(this));
    ApplyColors(this, text_, back_);
}

CKepIconListBox::CKepIconListBox(KepIconProvider* provider, QWidget* parent)
    : QListWidget(parent),
      provider_(provider),
      text_(KepGetSysColor(COLOR_BTNHIGHLIGHT)),
      back_(KepGetSysColor(COLOR_3DDKSHADOW)) {
          CVrxTraceScope trace(kFileId, 15);
    if (provider_ == nullptr)
        AssertFail(46);
    setItemDelegate(new IconDelegate(this));
    ApplyColors(this, text_, back_);
}

int CKepIconListBox::AddItem(const std::string& caption, uint32_t iconId) {
    CVrxTraceScope trace(kFileId, 16);
    auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(caption)), this);
    item->setData(Qt::UserRole, iconId);
    return row(item);
}
