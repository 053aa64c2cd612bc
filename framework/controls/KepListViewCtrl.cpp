#include "framework/controls/KepListBox.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QHeaderView>

namespace {
constexpr uint16_t kFileId = 1053;
}  // namespace

CKepListViewCtrl::CKepListViewCtrl(QWidget* parent) : QTreeWidget(parent) {
    CVrxTraceScope trace(kFileId, 1);
    setRootIsDecorated(false);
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

