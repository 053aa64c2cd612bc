/*
 * Makes a tree widget serve as a flat list with the extended looks of a list view: check boxes,
 * full-row selection, grid lines and movable header sections. SetExtendedStyle adds to the bits
 * kept in extended_, and the constructor's rowsInserted handler reads them, so rows added later
 * also get their boxes through GiveCheckBoxes. The header setters report an assertion and leave
 * when there is no header.
 */
#include "framework/controls/KepListBox.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QHeaderView>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1053;
}  // namespace

CKepListViewCtrl::CKepListViewCtrl(QWidget* parent) : QTreeWidget(parent) {
    CVrxTraceScope trace(kFileId, 1);
    setRootIsDecorated(false);
    // A row added while the list shows check boxes gets one too, unchecked.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& under, int first, int last) {
        if (!under.isValid() && (extended_ & LVS_EX_CHECKBOXES) != 0)
            GiveCheckBoxes(first, last);
    });
}

// Bits add up over calls: a style given once stays on, and a later call with other bits leaves it
// alone.
void CKepListViewCtrl::SetExtendedStyle(uint32_t bits) {
    CVrxTraceScope trace(kFileId, 6);
    extended_ |= bits;
    if ((bits & LVS_EX_CHECKBOXES) != 0)
        GiveCheckBoxes(0, topLevelItemCount() - 1);
    if ((bits & LVS_EX_FULLROWSELECT) != 0) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setAllColumnsShowFocus(true);
    }
    if ((bits & LVS_EX_HEADERDRAGDROP) != 0 && header() != nullptr)
        header()->setSectionsMovable(true);
    if ((bits & LVS_EX_GRIDLINES) != 0)
        setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                                     "border-bottom: 1px solid palette(mid); }"));
}

void CKepListViewCtrl::GiveCheckBoxes(int first, int last) {
    CVrxTraceScope trace(kFileId, 7);
    // An empty list passes -1 as last, and the loop does not run.
    for (int i = std::max(0, first); i <= last && i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // A row that already has a check state keeps it, so a second call does not clear ticks.
        if (row->data(0, Qt::CheckStateRole).isNull())
            row->setCheckState(0, Qt::Unchecked);
    }
}

void CKepListViewCtrl::CheckAll(bool on) {
    CVrxTraceScope trace(kFileId, 2);
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

bool CKepListViewCtrl::IsItemSelected(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    const QTreeWidgetItem* it = topLevelItem(index);
    return it != nullptr && it->isSelected();
}

void CKepListViewCtrl::SetHeaderFont(const QFont* font) {
    CVrxTraceScope trace(kFileId, 4);
    if (header() == nullptr) {
        AssertFail(129);
        return;
    }
    // A null font puts a default-constructed QFont on the header, which is the application's
    // default font.
    header()->setFont(font != nullptr ? *font : QFont());
}

void CKepListViewCtrl::SetHeaderStyle(bool buttons, bool drag) {
    CVrxTraceScope trace(kFileId, 5);
    if (header() == nullptr) {
        AssertFail(129);
        return;
    }
    header()->setSectionsClickable(buttons);
    header()->setSectionsMovable(drag);
}

