#pragma once
#include "framework/document/KepDocHost.h"
#include "framework/windows/KepPropertyPage.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <map>
#include <string>
#include <vector>

// Records the messages the pages show and answers each with one button.
class MessageHost : public CKepDocHost {
public:
    MessageHost() { KepSetDocHost(this); }
    ~MessageHost() override { KepSetDocHost(nullptr); }
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        shown.push_back(stringId);
        texts.push_back(fields.empty() ? std::string() : fields.back().text);
        return answer;
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int, bool) override {}
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    std::vector<int> shown;
    std::vector<std::string> texts;
    int answer = kKepIdOk;
};

// A sheet that answers its pages' questions from a table (0 for the others).
class QuerySheet : public CKepPropertySheet {
public:
    QuerySheet() : CKepPropertySheet("Options") {}
    std::map<WPARAM, LRESULT> answers;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KEP_PAGE_ASK_SHEET) {
            const auto found = answers.find(wParam);
            return found != answers.end() ? found->second : 0;
        }
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

inline void UseProgramForms()
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
}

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
