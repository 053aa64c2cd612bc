/*
 * Turns form buttons of a wizard page into picture buttons and later sets their state. Setup must
 * see the form's own buttons, since it marks the toggles checkable before KepSetupButtons takes
 * over.
 */
#include "music/songdialogs/RynPageButtons.h"

#include "framework/controls/KepButton.h"
#include "framework/windows/KepPropertyPage.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 2136;
}  // namespace

namespace RynPageButtons {

void Setup(CKepPropertyPage& page, const std::vector<int>& ids, const std::vector<uint32_t>& images,
           const std::vector<int>& toggles)
{
    CVrxTraceScope trace(kFileId, 1);
    // A checkable form button becomes a button the page presses and releases.
    for (const int id : toggles)
        if (auto* button = qobject_cast<QPushButton*>(page.GetDlgItem(id)))
            button->setCheckable(true);
    // Only receives the pointers; it can go at the end of the function because the page owns the
    // buttons.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(&page, buttons, ids, images, INT32_MIN, INT32_MIN);
    page.AddToolTips(ids);
}

void Set(QWidget* item, bool enabled, bool pressed)
{
    CVrxTraceScope trace(kFileId, 2);
    if (item == nullptr)
        return;
    item->setEnabled(enabled);
    // Qt buttons take the pressed state directly, and only if checkable, so a plain button ignores
    // it. A CKepButton that is no QAbstractButton gets it as a BM_SETCHECK message.
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        if (button->isCheckable())
            button->setChecked(pressed);
    } else if (dynamic_cast<CKepButton*>(item) != nullptr) {
        KepSendMessage(item, BM_SETCHECK, pressed ? 1 : 0);
    }
}

}  // namespace RynPageButtons
