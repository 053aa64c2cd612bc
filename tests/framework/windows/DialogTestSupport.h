#pragma once
#include "framework/document/KepDocHost.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <string>
#include <vector>

// Records the messages that dialogs and pages show and answers each with one button. Each
// message's text is its first field, or its last one for a host made with lastField.
class DialogMessageHost : public CKepDocHost {
public:
    explicit DialogMessageHost(bool lastField = false) : lastField_(lastField) { KepSetDocHost(this); }
    ~DialogMessageHost() override { KepSetDocHost(nullptr); }
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override
    {
        shown.push_back(stringId);
        styles.push_back(style);
        texts.push_back(fields.empty() ? std::string() : lastField_ ? fields.back().text : fields.front().text);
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
    std::vector<unsigned> styles;
    std::vector<std::string> texts;
    int answer = kKepIdOk;

private:
    bool lastField_;
};

// The program's own dialog forms.
inline void UseProgramForms()
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
}
