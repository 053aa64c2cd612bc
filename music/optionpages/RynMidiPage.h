#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/settings/RynMidiSettings.h"

#include <functional>
#include <string>

class QComboBox;
class QListWidget;

// The dialogs the MIDI page opens over a device record or the thru part of its settings;
// each answers true when the user pressed OK. A dialog that is not given leaves its button
// disabled.
struct RynMidiPageDialogs {
    std::function<bool(QWidget* parent, uint32_t deviceId, const std::string& name, bool pending,
                       RynMidiOutputRecord& record)>
        outputDetails;
    std::function<bool(QWidget* parent, uint32_t deviceId, const std::string& name, int numbering,
                       RynMidiInputRecord& record)>
        inputDetails;
    std::function<bool(QWidget* parent, CRynMidiSettings& settings, uint32_t thruMode)> thru;
};

// The device details, calibration and thru dialogs of the recording windows.
RynMidiPageDialogs RynDefaultMidiPageDialogs();

inline constexpr int RYN_CMD_MIDI_APPLIED = 0xC104;

// The Midi Setup page of the workspace options: output and input device, timer precision,
// display updates and scrolling, the program's own channels, device details and the thru.
// It edits the sheet's copy of the MIDI settings; devices open only when the sheet applies,
// so until then a change of output or timer is pending and previews are refused.
class CRynMidiPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8478;
    static constexpr int kOutput = 11296;
    static constexpr int kInput = 11361;
    static constexpr int kTimer = 11499;
    static constexpr int kDisplayUpdates = 11501;
    static constexpr int kScrolling = 11493;
    static constexpr int kSoundChannels = 11494;
    static constexpr int kMetronome = 11496;
    static constexpr int kOutputDetails = 11503;
    static constexpr int kInputDetails = 11504;
    static constexpr int kTestDevice = 11492;
    static constexpr int kThru = 11553;
    static constexpr int kReset = 11286;

    CRynMidiPage(CRynMidiSettings* settings, uint32_t thruMode);

    static void SetDialogs(RynMidiPageDialogs dialogs);
    bool IsChangePending() const { return pending_; }
    int GetNumbering() const { return numbering_; }

    bool OnSetActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // The application's open output (not the one chosen here), and its device test.
    virtual bool HasOpenOutput() const;
    virtual void PlayDeviceTest(uint16_t reverbPercent);

private:
    void FillDevices();
    void FillChannelCombos();
    void UpdateNumbering();
    void FillFromSettings();
    void ReadControls();
    void UpdateEnables();
    void OnOutputDetails();
    void OnInputDetails();
    void OnThru();
    void OnTestDevice();
    void OnReset();
    QComboBox* Combo(int id) const;
    QListWidget* OutputList() const;

    CRynMidiSettings* settings_;
    uint32_t thruMode_;
    bool pending_ = false;
    int numbering_ = -1;
};
