/*
 * Adapts QListWidget to stand in for a list on a dialog form and to report row changes to the
 * parent as LBN_SELCHANGE. CreateFromItem swaps it in and connects the row signal, which reports
 * changes made by keyboard or by code. Mouse events go through PassMouse instead, which uses
 * holdNotice_ to silence that signal and sends one notice when the toolkit has finished. Colours
 * are applied through the palette, and tab stops through a delegate that draws the text itself.
 */
#include "framework/controls/KepListBox.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepFormWiring.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace {
constexpr uint16_t kFileId = 1052;
}  // namespace

namespace {
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 1);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}

void ApplyColors(QWidget* widget, KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 2);
    // Works on a copy of the palette, so the roles not set here, such as the selection colours,
    // stay as they were.
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Text, Q(text));
    colors.setColor(QPalette::Base, Q(background));
    colors.setColor(QPalette::Window, Q(background));
    widget->setPalette(colors);
    widget->update();
}

// Draws an item's text with tab stops a fixed distance apart; the rest (background, selection,
// focus) is the style's.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject* parent, int distance) : QStyledItemDelegate(parent), distance_(distance) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CVrxTraceScope trace(kFileId, 10);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // The text is kept aside and removed from the option; otherwise the style would draw it
        // too, beneath the copy with the tab stops.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        // Matches the inset Qt's common style puts beside item text, so lines start where they
        // would without this delegate.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(distance_);
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        // The view uses one painter for all its rows, so the font and pen set here must not carry
        // over to the next.
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(area), text, layout);
        painter->restore();
    }

private:
    int distance_;
};

}  // namespace

CKepListBox::CKepListBox(QWidget* parent) : QListWidget(parent) {
    CVrxTraceScope trace(kFileId, 3);
    ApplyColors(this, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW));
    KepKeepListUnchosenOnFocus(this);
}

bool CKepListBox::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 4);
    const QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    // Only a QListWidget has a selection mode to take over; for another kind of widget this list
    // keeps its own.
    if (const auto* form = qobject_cast<const QListWidget*>(item))
        setSelectionMode(form->selectionMode());
    setEnabled(item->isEnabled());
    KepReplaceDlgItem(parent, itemId, this);
    // Connected after the swap, so row changes made before it send nothing. Each successful call
    // adds a connection, so call CreateFromItem once per list, or the owner hears of every change
    // more than once.
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!holdNotice_)
            KepNotifyParent(this, LBN_SELCHANGE);
    });
    return true;
}

void CKepListBox::SetColors(KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 5);
    ApplyColors(this, text, background);
}

void CKepListBox::SetReadOnly(bool on) {
    CVrxTraceScope trace(kFileId, 6);
    readOnly_ = on;
    if (on) {
        // Qt keeps the current row and the selection apart, so both are cleared. If a row was
        // current, losing it notifies the owner like any other change. Switching read-only off
        // does not bring the row back.
        setCurrentRow(-1);
        clearSelection();
    }
}

void CKepListBox::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 7);
    if (!readOnly_)
        PassMouse([this, event] { QListWidget::mousePressEvent(event); });
}

void CKepListBox::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 8);
    if (!readOnly_)
        PassMouse([this, event] { QListWidget::mouseReleaseEvent(event); });
}

void CKepListBox::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 9);
    if (!readOnly_)
        PassMouse([this, event] { QListWidget::mouseMoveEvent(event); });
}

void CKepListBox::PassMouse(const std::function<void()>& pass) {
    CVrxTraceScope trace(kFileId, 12);
    const int before = currentRow();
    // Only the outermost call releases the hold and notifies. A call nested inside pass() finds
    // holdNotice_ already set and leaves both to the outer one.
    const bool outer = !holdNotice_;
    holdNotice_ = true;
    pass();
    // A list of one choice keeps its row when a click lands below the rows or Ctrl with a click
    // takes the row back: its owner hears of no change and goes on acting on that row.
    if (selectionMode() == QAbstractItemView::SingleSelection && currentItem() != nullptr
        && !currentItem()->isSelected())
        currentItem()->setSelected(true);
    if (outer)
        holdNotice_ = false;
    // Rows are compared across the whole event: a press that moves from row 2 to row 5 sends one
    // notice, and a press on the row already current sends none.
    if (outer && currentRow() != before)
        KepNotifyParent(this, LBN_SELCHANGE);
}


void CKepListBox::SetTabStops(int dialogUnits) {
    CVrxTraceScope trace(kFileId, 11);
    // Four horizontal dialog units make one base width, so 20 units with a base width of 8 give
    // stops 40 pixels apart. The font is read only here; after a font change, call SetTabStops
    // again to have the distance follow it.
    tabStop_ = dialogUnits > 0 ? MulDiv(dialogUnits, KepGetDialogBaseUnits(font()).cx, 4) : 0;
    // The replaced delegate stays the list's child until the list goes.
    setItemDelegate(tabStop_ > 0 ? static_cast<QAbstractItemDelegate*>(new TabStopDelegate(this, tabStop_))
                                 : new QStyledItemDelegate(this));
    viewport()->update();
}
