#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/dialogs/RynMidiFileBatch.h"

#include <string>

struct KepSettingsClass;
struct RynRefexClass;

// "Dev Tools": batch tools over a folder of files: check that every MIDI file reads, find the
// MIDI files that hold (or lack) events of a status, and resave a folder of song files into its
// parent folder by loading and saving each one.
class CRynDevToolsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8471;
    static constexpr int kValidate = 11426;
    static constexpr int kResave = 11427;
    static constexpr int kProgress = 11428;
    static constexpr int kSeek = 11429;
    static constexpr int kSubfolders = 11430;
    static constexpr int kChooseFolder = 11431;
    static constexpr int kFolder = 11432;
    static constexpr int kSeekTerm = 11433;
    static constexpr int kNot = 11518;
    static constexpr int kSeekHelp = 11669;

    // The classes a song document of the program is made with, for resaving songs.
    CRynDevToolsDlg(const KepSettingsClass& songSettings, const KepSettingsClass& staffSettings,
        const RynRefexClass& refexClass, QWidget* parent = nullptr);

    // The folder the MIDI batches scan (what the folder button chooses).
    void SetFolder(const std::string& folder);
    // The last batch's log, and its heading.
    const std::string& GetLog() const { return log_; }
    const std::string& GetLogHeading() const { return heading_; }
    // Resaves the song files of a folder into its parent; the number resaved, -1 when refused
    // or stopped. Asks before it may replace files in the parent.
    int ResaveSongs(const std::string& folder);
    // Shows the logs of the batches; off in tests, which read them instead.
    void SetShowLogs(bool show) { showLogs_ = show; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void OnChooseFolder();
    void OnIncludeSubfolders();
    void OnSeekHelp();
    void OnValidateFiles();
    void OnSeekEvent();
    void OnResaveSongs();
    void ShowLog(const std::string& heading, const std::string& text);
    void Progress(const std::string& text);
    int Message(const std::string& text, unsigned style);

    const KepSettingsClass& songSettings_;
    const KepSettingsClass& staffSettings_;
    const RynRefexClass& refexClass_;
    std::string caption_;
    std::string folder_;
    std::string log_;
    std::string heading_;
    bool subfolders_ = true;
    bool showLogs_ = true;
    CRynMidiFileBatch batch_;
};
