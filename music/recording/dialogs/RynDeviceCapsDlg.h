#pragma once
#include "framework/controls/KepPropRow.h"
#include "framework/windows/KepDialog.h"
#include "music/settings/RynMidiSettings.h"

#include <functional>
#include <string>
#include <vector>

class CKepPropGridCtrl;

// Midi Output or Midi Input Details: the device's capabilities and its options kept with the
// MIDI settings. For an output the instrument definitions, master volume mode, latency,
// monitor line and levels and the General MIDI reset, with a calibration of the latency; for
// an input the latency and the channels taken from it. Works on a copy of the record.
class CRynDeviceCapsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8479;
    static constexpr int kGroup = 11502, kName = 11500, kCaps = 11498, kGrid = 11411, kReset = 11286, kCalibrate = 11870;
    static constexpr uint32_t kComputerKeyboard = 0x4001FFFF;
    static constexpr uint32_t kSoftSynth = 0x8003FFFF;

    // The calibration the Calibrate button runs: true with the record filled when accepted.
    using Calibration = std::function<bool(QWidget* parent, uint32_t deviceId, const std::string& name,
                                           RynMidiOutputRecord& record)>;

    explicit CRynDeviceCapsDlg(QWidget* parent = nullptr);
    ~CRynDeviceCapsDlg() override;

    void SetupOutput(uint32_t deviceId, const std::string& name, bool settingsChanged, const RynMidiOutputRecord& record);
    void SetupInput(uint32_t deviceId, const std::string& name, bool channelsFromOne, const RynMidiInputRecord& record);
    void SetCalibration(Calibration calibration) { calibration_ = std::move(calibration); }
    // Capability text, instrument definitions and recording sources; the application's by default.
    void SetSources(std::string caps, std::vector<std::string> melodic, std::vector<std::string> drums,
                    std::vector<std::string> monitorLines);

    bool IsModified() const { return modified_; }
    bool IsMasterVolumeChanged() const { return volumeChanged_; }
    // Each record belongs to its kind of device: asking an input's dialog for the output
    // record, or the reverse, is a fault.
    const RynMidiOutputRecord& GetOutputRecord() const;
    const RynMidiInputRecord& GetInputRecord() const;
    CKepPropGridCtrl* GetGrid() const { return grid_; }

    // The position of a definition name in its list from position 1 on, 0 ("(none)") when absent.
    static int32_t FindDefinitionIndex(const std::vector<std::string>& names, const std::string& name);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void ReadSources();
    // The channel choices of the input rows, counted from 0 or from 1.
    void BuildChannelLists();
    void BuildOutputRows();
    void BuildInputRows();
    void ShowOutputValues();
    void ShowInputValues();
    void UpdateMonitorLevelRow();
    void OnGridChange();
    void OnGridLeave(uint16_t code);
    void OnReset();
    void OnCalibrate();
    void AddRow(int32_t id, uint32_t type, const std::string& name, int32_t value, const std::vector<int32_t>* values,
                const std::vector<std::string>* texts, int32_t minimum, int32_t maximum, const std::string& suffix);

    bool output_flag_ = false;
    bool settingsChanged_ = false;
    bool channelsFromOne_ = false;
    bool modified_ = false;
    bool volumeChanged_ = false;
    bool sourcesGiven_ = false;
    uint32_t deviceId_ = 0;
    std::string name_;
    RynMidiOutputRecord output_;
    RynMidiInputRecord input_;
    CKepPropGridCtrl* grid_;
    Calibration calibration_;
    std::string caps_;
    std::vector<std::string> melodicNames_, drumNames_, lineNames_;
    std::vector<int32_t> melodicValues_, drumValues_, lineValues_, volumeValues_, channelValues_;
    std::vector<std::string> volumeTexts_, channelTexts_;
};
