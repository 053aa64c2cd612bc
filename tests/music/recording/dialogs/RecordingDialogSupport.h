#pragma once
#include "framework/controls/KepDropComboCtrl.h"
#include "music/tools/dialogs/RynQwertyKeyRelay.h"
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/windows/DialogTestSupport.h"

#include <QComboBox>
#include <QTest>

#include <vector>

using RecordingMessageHost = DialogMessageHost;

// Waits until the dialog has sent `count` messages: a released computer key ends its note only
// once the wait for a repeat's press is over.
inline bool SentCount(const std::vector<uint32_t>& sent, size_t count)
{
    return QTest::qWaitFor([&] { return sent.size() >= count; }, 5000) && sent.size() == count;
}

inline QComboBox* ComboOf(const KepDialogWnd& dialog, int id) { return qobject_cast<QComboBox*>(dialog.GetDlgItem(id)); }

// A choice as the user makes it: the selection, then the control's notification.
inline void Choose(KepDialogWnd& dialog, int id, long long data)
{
    if (auto* list = dynamic_cast<CKepDropComboCtrl*>(dialog.GetDlgItem(id)))
        list->SelectItemData(int32_t(data));
    else if (QComboBox* combo = ComboOf(dialog, id))
        combo->setCurrentIndex(combo->findData(QVariant::fromValue(data)));
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(id), 1), 0);
}

inline void Press(KepDialogWnd& dialog, int id)
{
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(id), 0), 0);
}

inline long long SelectedData(const KepDialogWnd& dialog, int id)
{
    if (const auto* list = dynamic_cast<const CKepDropComboCtrl*>(dialog.GetDlgItem(id)))
        return list->GetCurSel() < 0 ? -1 : list->GetCurItemData(-1);
    const QComboBox* combo = ComboOf(dialog, id);
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toLongLong();
}
