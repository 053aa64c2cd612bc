#pragma once
#include "framework/document/KepDocHost.h"
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <QComboBox>

#include <string>
#include <vector>

// Records the messages the dialogs show and answers each with one button.
class RecordingMessageHost : public CKepDocHost {
public:
    RecordingMessageHost() { KepSetDocHost(this); }
    ~RecordingMessageHost() override { KepSetDocHost(nullptr); }
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        shown.push_back(stringId);
        texts.push_back(fields.empty() ? std::string() : fields.front().text);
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

inline void UseProgramForms()
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
}

inline QComboBox* ComboOf(const KepDialogWnd& dialog, int id) { return qobject_cast<QComboBox*>(dialog.GetDlgItem(id)); }

// A choice as the user makes it: the selection, then the control's notification.
inline void Choose(KepDialogWnd& dialog, int id, long long data)
{
    QComboBox* combo = ComboOf(dialog, id);
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(data)));
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(id), 1), 0);
}

inline void Press(KepDialogWnd& dialog, int id)
{
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(id), 0), 0);
}

inline long long SelectedData(const KepDialogWnd& dialog, int id)
{
    const QComboBox* combo = ComboOf(dialog, id);
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toLongLong();
}
