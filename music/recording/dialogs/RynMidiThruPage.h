#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <string>
#include <vector>

class CRynMidiSettings;

// Thru Mode, the first page of the Midi Thru sheet: whether live input passes through to an
// output in the workspace, after deactivation and while recording, to which output and
// channel, and what program and controller changes played live update. It edits the sheet's
// copy of the thru settings and tells the sheet which set-up pages to show.
class CRynMidiThruPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8495;
    static constexpr int kWorkspace = 11583, kRetain = 11588, kRecording = 11586, kOutput = 11819, kChannel = 11584;
    static constexpr int kSetupGroup = 11592, kIgnore = 11589, kSessionOnly = 11590, kUpdateDefault = 11591;
    static constexpr int kReset = 11286;
    static constexpr int kAskSetupPages = 1050;

    CRynMidiThruPage(CRynMidiSettings* record, bool keyboardInput, bool hideRecording);

    // The outputs offered (after "(main device)"); the system's by default.
    void SetOutputs(std::vector<std::string> outputs);
    int GetPagesWanted() const { return pagesWanted_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void LoadControls();
    void SaveControls();
    void UpdateControls();
    void Check(int id, bool on);
    bool Checked(int id) const;
    void Enable(int id, bool on);

    CRynMidiSettings* record_;
    bool keyboardInput_;
    bool hideRecording_;
    bool outputsGiven_ = false;
    std::vector<std::string> outputs_;
    int pagesWanted_ = 0;
};
