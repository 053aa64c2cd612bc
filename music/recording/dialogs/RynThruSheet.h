#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/settings/RynMidiSettings.h"

#include <memory>

class CRynMidiThruPage;
class CRynPartSetupPage;

// Midi Thru: the sheet over the thru part of the MIDI settings. It works on its own copy,
// which the MIDI setup page takes back after OK. While it is open it listens to program and
// controller changes played on the input, which update the set-up in force.
class CRynThruSheet : public CKepPropertySheet {
public:
    static constexpr int kCaption = 10405;

    // The MIDI setup page names the sheet with string kCaption, "Midi Thru".
    explicit CRynThruSheet(uint32_t captionId = kCaption, QWidget* parent = nullptr);
    ~CRynThruSheet() override;

    void Setup(const CRynMidiSettings& settings, bool hideRecording);
    const CRynMidiSettings& GetThruRecord() const { return record_; }
    CRynMidiThruPage* GetThruPage() const { return thruPage_.get(); }
    // The set-up stored with the settings, and the one in force now (shown, not edited).
    CRynPartSetupPage* GetDefaultPage() const { return defaultPage_.get(); }
    CRynPartSetupPage* GetSessionPage() const { return sessionPage_.get(); }
    int GetSetupPagesWanted() const { return setupPages_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnPageDeactivated(CKepPropertyPage* page) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The thru set-up in force now; the application's by default.
    virtual void ReadCurrentSetup(CKepEventState& events) const;

private:
    // Window creation and destruction, and the application turning active or inactive: the
    // sheet hears the input's program and controller changes only while it is there to show them.
    void OnCreate();
    void OnDestroy();
    LRESULT OnActivateApp(int command);
    // A page's question (message 0x1402): the code and its out pointer.
    LRESULT OnPageQuery(WPARAM code, LPARAM answer);
    void HookMidiInput();
    void UnhookMidiInput();
    void OnMidiInput(uint32_t message);
    void ShowSetupPages(int wanted);
    std::string DefinitionName() const;
    void KeepDefaultSetup();

    CRynMidiSettings record_;
    bool keyboardInput_ = false;
    std::unique_ptr<CRynMidiThruPage> thruPage_;
    std::unique_ptr<CRynPartSetupPage> defaultPage_;
    std::unique_ptr<CRynPartSetupPage> sessionPage_;
    const CRynMidiSettings* settings_ = nullptr;
    CKepEventState reference_;
    CKepEventState current_;
    int setupPages_ = 0;
    bool hooked_ = false;
};
