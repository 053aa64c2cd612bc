#pragma once
#include "framework/foundation/KepMidiTrack.h"
#include "framework/windows/KepDialog.h"
#include "music/exchange/RynAudioCodec.h"
#include "music/settings/RynExportSettings.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepLevelMeter;
class CKepMidiStream;
class CKepPositionCtrl;
class CRynAudioFileWriter;
class VrmRenderJob;
struct RynRenderRequest;

// "Exporting to ..." : renders compiled tracks through the software synthesizer, brings the
// recording to its level and writes it as a WAVE file or, through the codec, as an MP3 file
// with the credits' tag. Every step runs on a window timer, so the meters, the times and
// Cancel stay alive; the target file appears only when it is complete.
class CRynRenderWaveDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8493;
    static constexpr int kProgress = 11577;
    static constexpr int kElapsed = 11578;
    static constexpr int kTotal = 11579;
    static constexpr int kLeftMeter = 11580;
    static constexpr int kRightMeter = 11581;
    static constexpr int kStatus = 11795;
    static constexpr int kPath = 11796;

    explicit CRynRenderWaveDlg(QWidget* parent = nullptr);
    ~CRynRenderWaveDlg() override;

    // The tracks, the song's playback values and the options the wizard edited. An empty
    // SoundFont path renders with the system's General MIDI SoundFont.
    void Setup(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
               const RynExportOptions& options, const std::string& soundFont = {});
    // Percent applied by normalisation; 0 before, -1 for a silent recording.
    int32_t GetAppliedGain() const { return m_appliedGain; }
    int32_t GetDuration() const { return m_duration; }
    // A meter's level (0-100) for a 16-bit peak: scaled by the options' gain, or by the
    // device's monitor gain when the options leave the gain to the program.
    static int32_t MeterLevel(int32_t peak, int32_t optionsGain, int32_t monitorGain);
    const std::string& GetOutputPath() const { return m_path; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowTime(bool total, int32_t ms);
    void OnRendered();
    int32_t Normalize();
    bool WriteStep(int& percent);
    void WriteCompressed();
    bool OpenOutputFailed();
    void StopAll();
    void Fail();
    void SetStatus(int stringId);

    RynExportOptions m_options;
    std::vector<uint8_t> m_id3Tag;
    std::string m_soundFont;
    std::string m_path;
    uint32_t m_captureFormat = 0;
    std::unique_ptr<CKepMidiStream> m_stream;
    int32_t m_duration = 0;
    int32_t m_appliedGain = 0;
    bool m_normalized = false;
    int32_t m_monitorGain = 100;
    std::unique_ptr<VrmRenderJob> m_job;
    std::vector<int16_t> m_recording;
    CRynAudioCodec m_codec;
    std::unique_ptr<CRynAudioFileWriter> m_writer;
    CKepLevelMeter* m_left = nullptr;
    CKepLevelMeter* m_right = nullptr;
    CKepPositionCtrl* m_elapsedDisplay = nullptr;
    CKepPositionCtrl* m_totalDisplay = nullptr;
    QRect m_pathRect;
};
