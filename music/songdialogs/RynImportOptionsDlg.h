#pragma once
#include "music/exchange/MidiImportOptions.h"
#include "framework/windows/KepDialog.h"
#include "music/exchange/ChordExtractOptions.h"

#include <vector>

class CKepPropGridCtrl;

// "Import Midi Options" or "Extract Chord Options": the options of the MIDI import or of the
// chord and rhythm extraction, one row each, on a copy that the caller takes back after Update.
class CRynImportOptionsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8486;
    static constexpr int kRows = 11411;
    // Row ids.
    static constexpr int kOriginTick = 101;
    static constexpr int kTicksPerQtn = 102;
    static constexpr int kMasterVolume = 103;
    static constexpr int kCombineDrums = 104;
    static constexpr int kPickupLength = 105;
    static constexpr int kVoiceBank = 106;
    static constexpr int kEventControls = 107;
    static constexpr int kChordTones = 201;
    static constexpr int kChordInversions = 202;
    static constexpr int kMinimumDuration = 203;
    static constexpr int kSnapToBeat = 204;
    static constexpr int kMergeSubtriads = 205;
    static constexpr int kBassGuide = 206;
    static constexpr int kMultitone = 207;

    CRynImportOptionsDlg(const ChordExtractOptions* options, QWidget* parent = nullptr);
    CRynImportOptionsDlg(const MidiImportOptions* options, QWidget* parent = nullptr);
    ~CRynImportOptionsDlg() override;

    const ChordExtractOptions& GetExtractOptions() const { return m_options; }
    const MidiImportOptions& GetImportOptions() const { return m_import; }
    // The grid of option rows, by the row ids above.
    CKepPropGridCtrl* GetGrid() const { return m_grid; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    // A list row (lists given) or a switch row (texts of a "|"-separated string).
    void AddRow(int rowId, const std::string& name, const std::vector<int32_t>* values,
                const std::vector<std::string>* texts, int32_t value);
    void AddSwitch(int rowId, const std::string& name, int stringId, int32_t value);
    void AddImportRows(const std::vector<std::string>& names);
    void AddExtractRows(const std::vector<std::string>& names);
    int32_t RowValue(int rowId) const;

    bool m_importMode = false;
    ChordExtractOptions m_options;
    MidiImportOptions m_import;
    CKepPropGridCtrl* m_grid = nullptr;
    // Values and texts of the list rows: resolutions, volume sources, pickup lengths, chord
    // tones, inversions, durations and bass guides.
    std::vector<int32_t> m_listValues[7];
    std::vector<std::string> m_listTexts[7];
};
