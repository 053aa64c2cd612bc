#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/RynAudioCodec.h"

#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class CKepListBox;

class CKepPropGridCtrl;
class CRynSection;
class QListWidget;
struct RynExportOptions;

// Export Song, step 2: how the chosen type is written (MIDI file layout and tracks; audio
// rate, resolution, channels or codec, and levels), where the file or files go, the size an
// audio file will have, and a check of what Finish would overwrite.
class CRynExportFormatPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8470;
    enum : int {
        kSmf0 = 11419, kSmf1 = 11421, kMultiple = 11423,
        kFrequencyLabel = 11573, kFrequency = 11569, kResolutionLabel = 11572, kResolution = 11570,
        kStereo = 11571, kCodecText = 11793, kSelectCodec = 11794,
        kDestination = 11576, kBrowse = 11424, kPaths = 11575, kEstimate = 11574, kGrid = 11411,
    };
    enum : int32_t {
        kRowControl = 101, kRowLyrics = 102, kRowMasterVolume = 103, kRowSuffix = 104, kRowTempo = 105,
        kRowSamplePeriod = 201, kRowLevels = 202, kRowGain = 203,
    };

    CRynExportFormatPage();
    ~CRynExportFormatPage() override;
    // The section gives the span's times for the size estimate.
    void Setup(RynExportOptions* options, int32_t manualGain, bool hasLyrics, const CRynSection* section);

    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    // The destination paths shown, without their leading blank.
    std::vector<std::string> GetPaths() const;
    // The estimated size of an audio file in bytes (0 for MIDI).
    uint64_t EstimateBytes() const;

    bool OnSetActive() override;
    bool OnWizardFinish() override;

protected:
    // The files the export writes, as the writer names them.
    std::vector<std::string> DestinationPaths();
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void UpdateFormatControls();
    void WaveFormatFromControls();
    void BuildRows();
    void AddRow(int32_t id, int index = -1);
    void OnOptionChanged();
    void OnMidiFormat(uint16_t format);
    void UpdateDestination();
    void UpdateEstimate();
    void OnBrowse();
    void OnSelectCodec();
    RynCodecChoice Choice() const;
    void SetChoice(const RynCodecChoice& choice);

    RynExportOptions* m_options = nullptr;
    int32_t m_manualGain = 100;
    bool m_hasLyrics = false;
    const CRynSection* m_section = nullptr;
    int32_t m_firstBar = 0;
    int32_t m_lastBar = 0;
    std::string m_groupTemplate;
    std::string m_estimateTemplate;
    QRect m_groupRect;
    QRect m_listRect;
    QRect m_estimateRect;
    CRynAudioCodec m_codec;
    CKepPropGridCtrl* m_grid = nullptr;
    CKepListBox* m_list = nullptr;
    std::vector<int32_t> m_includeValues, m_tempoValues, m_volumeValues, m_suffixValues, m_levelValues;
    std::vector<std::string> m_includeTexts, m_tempoTexts, m_volumeTexts, m_suffixTexts, m_levelTexts;
};
