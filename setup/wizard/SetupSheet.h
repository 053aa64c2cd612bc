#pragma once
#include "platform/ui/KepSheetWnd.h"
#include "setup/engine/SetupChoices.h"

#include <cstdint>
#include <string>

class CSetupPage;
class CIntroPage;
class CLegalPage;
class CPreviousPage;
class CInstallPage;
class CInstrumPage;
class CLevelPage;
class COrientPage;
class CMidiPage;
class CProgressPage;
class CFinishPage;

// Setup's wizard: owns its pages, decides which ones appear (by the product's values and
// by what the user keeps of an earlier installation), numbers the steps in its title, and
// answers the install steps' questions about the user's choices.
class CSetupSheet : public KepSheetWnd {
public:
    CSetupSheet();
    ~CSetupSheet() override;

    void BuildSetupPages(bool installedBefore);
    // Takes the pages after the third out and adds the ones the choices call for.
    void RebuildSetupPages();

    void SetWizardButtons(uint32_t flags, bool cancelEnabled);
    void ShowWizardButton(uint32_t buttonFlag, bool show);
    // A string id of 0 gives the button its first caption back.
    void SetWizardButtonText(uint32_t buttonFlag, uint32_t stringId);
    // The title for the active page: "Step n of m" for the numbered steps.
    std::string FormatSetupTitle() const;

    std::string GetSetupFolder() const;
    std::string GetSetupSubFolder(int index) const;
    // 0: the desktop shortcut, 1: the program group.
    bool GetIconOption(int which) const;
    std::string GetInstrumentName() const;
    std::string GetInstrumentValue() const;
    std::string GetTuningValue() const;
    int GetLevelIndex() const;
    int GetHeadLeft() const;
    int GetBassTop() const;
    std::string GetMidiDeviceName(bool output) const;
    bool GetPreserveWorkspace() const;
    bool GetPreserveSamples() const;
    // Every answer at once, for the install run.
    SetupChoices Choices() const;

    CFinishPage* FinishPage() const { return finish_; }
    CProgressPage* ProgressPage() const { return progress_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void reject() override;

private:
    class QPushButton* ButtonOf(uint32_t flag) const;
    void QueryCancel();

    std::string captions_[3]; // Back, Next, Finish as first shown
    CIntroPage* intro_ = nullptr;
    CLegalPage* legal_ = nullptr;
    CPreviousPage* previous_ = nullptr;
    CInstallPage* install_ = nullptr;
    CInstrumPage* instrum_ = nullptr;
    CLevelPage* level_ = nullptr;
    COrientPage* orient_ = nullptr;
    CMidiPage* midi_ = nullptr;
    CProgressPage* progress_ = nullptr;
    CFinishPage* finish_ = nullptr;
};
