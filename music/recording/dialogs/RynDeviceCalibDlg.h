#pragma once
#include "framework/windows/KepDialog.h"
#include "music/recording/model/RynCalibration.h"
#include "music/settings/RynMidiSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRynMusicTrack;

// Calibrate Device: plays a test note on the output while the audio monitor listens on each
// recording source in turn, timing when the sound is heard, then proposes the monitor line,
// the output latency and the monitor gain. Steps run on a 401 ms timer; levels arrive as
// audio-level messages between them.
class CRynDeviceCalibDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8523;
    static constexpr int kIcon = 11664, kDeviceName = 11817, kMonitorName = 11818, kProgress = 11577;
    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 401;
    // The short sound whose delay through the sound card is taken off the test note's.
    static constexpr uint32_t kReferenceSound = 9216;

    explicit CRynDeviceCalibDlg(QWidget* parent = nullptr);
    ~CRynDeviceCalibDlg() override;

    void Setup(uint32_t deviceId, const std::string& name, std::vector<std::string> monitorLines);
    // After IDOK: the monitor line, gain and level, and the latency except for the software synthesizer.
    void GetResult(RynMidiOutputRecord& record) const;
    const RynCalibrationResult& GetCalibration() const { return result_; }
    const std::vector<RynCalibrationTrial>& GetTrials() const { return trials_; }
    int GetStep() const { return step_; }
    int GetCurrentLine() const { return line_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(int id) override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    // The sound service's side, overridden where no sound service runs.
    virtual bool StartMonitor(int line);
    virtual void StopMonitor(bool forget);
    virtual void PlayTestNote();
    virtual void PlayReferenceSound();
    virtual void CancelPlaying();
    // Whether the computer can hear sound at all: a sound card with a recording input. Without
    // one nothing can be measured, and no figure is offered.
    virtual bool HasAudioInput() const;
    virtual int64_t Now() const;          // counter ticks
    virtual int64_t Frequency() const;    // counter ticks a second

private:
    void StartTrial();
    void EndTrial();
    void Finish();
    void NoAudioInput();
    void OnLevels(uint64_t levels);
    void ShowProgress();
    std::string LineName(int line) const;

    uint32_t deviceId_ = 0;
    std::string name_;
    std::vector<std::string> lines_;
    std::unique_ptr<CRynMusicTrack> testNote_;
    int line_ = 0;
    int step_ = -1;
    bool finished_ = false;
    int64_t midiStart_ = 0, midiHeard_ = 0, waveStart_ = 0, waveHeard_ = 0;
    int32_t midiPeak_ = 0, wavePeak_ = 0;
    std::vector<RynCalibrationTrial> trials_;
    RynCalibrationResult result_;
};
