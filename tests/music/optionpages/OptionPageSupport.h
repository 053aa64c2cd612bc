#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/windows/DialogTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <cstring>
#include <map>
#include <string>

// The pages' messages are checked by their last field.
class MessageHost : public DialogMessageHost {
public:
    MessageHost() : DialogMessageHost(true) {}
};

// A sheet that answers its pages' questions from a table (0 for the others).
class QuerySheet : public CKepPropertySheet {
public:
    QuerySheet() : CKepPropertySheet("Options") {}
    std::map<WPARAM, LRESULT> answers;
    // Queries the sheet answers by writing a 32-bit number where the page points.
    std::map<WPARAM, int32_t> numberAnswers;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KEP_PAGE_ASK_SHEET) {
            const auto number = numberAnswers.find(wParam);
            if (number != numberAnswers.end() && lParam != 0)
                std::memcpy(reinterpret_cast<void*>(lParam), &number->second, sizeof number->second);
            const auto found = answers.find(wParam);
            return found != answers.end() ? found->second : 0;
        }
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

inline QComboBox* ComboOf(const KepPageWnd& page, int id) { return qobject_cast<QComboBox*>(page.GetDlgItem(id)); }
inline QListWidget* ListOf(const KepPageWnd& page, int id) { return qobject_cast<QListWidget*>(page.GetDlgItem(id)); }
inline QAbstractButton* ButtonOf(const KepPageWnd& page, int id)
{
    return qobject_cast<QAbstractButton*>(page.GetDlgItem(id));
}
inline std::string ItemText(const QComboBox* combo, int index) { return combo->itemText(index).toStdString(); }
// A choice as the user makes it: the selection, then the control's notification.
inline void ChooseItem(KepPageWnd& page, int id, int index)
{
    ComboOf(page, id)->setCurrentIndex(index);
    KepSendMessage(&page, WM_COMMAND, MakeWParam(uint16_t(id), 1), 0);
}
