#include "framework/controls/KepListBox.h"

#include "common/VrxTraceScope.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <QMouseEvent>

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
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Text, Q(text));
    colors.setColor(QPalette::Base, Q(background));
    colors.setColor(QPalette::Window, Q(background));
    widget->setPalette(colors);
    widget->update();
}

}  // namespace

CKepListBox::CKepListBox(QWidget* parent) : QListWidget(parent) {
    CVrxTraceScope trace(kFileId, 3);
    ApplyColors(this, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW));
}

bool CKepListBox::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 4);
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
    CVrxTraceScope trace(kFileId, 5);
    ApplyColors(this, text, background);
}

void CKepListBox::SetReadOnly(bool on) {
    CVrxTraceScope trace(kFileId, 6);
    readOnly_ = on;
    if (on) {
        setCurrentRow(-1);
        clearSelection();
    }
}

void CKepListBox::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 7);
    if (!readOnly_)
        QListWidget::mousePressEvent(event);
}

void CKepListBox::mouseReleaseEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 8);
    if (!readOnly_)
        QListWidget::mouseReleaseEvent(event);
}

void CKepListBox::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 9);
    if (!readOnly_)
        QListWidget::mouseMoveEvent(event);
}

