#pragma once
#include "music/exchange/MidiImportOptions.h"
#include "framework/windows/KepDialog.h"
#include "music/exchange/ChordExtractOptions.h"

#include <vector>

class QComboBox;
class QSpinBox;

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

    const ChordExtractOptions& GetExtractOptions() const { return m_options; }
    const MidiImportOptions& GetImportOptions() const { return m_import; }
    // The chooser of a row, for the page that looks at it.
    QComboBox* GetRow(int rowId) const;
    // The origin tick's editor (Import Midi mode).
    QSpinBox* GetOriginEdit() const { return m_origin; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void AddRow(int rowId, const std::string& name, const std::vector<int>& values,
                const std::vector<std::string>& texts, int value);
    int RowValue(int rowId) const;

    void AddImportRows();

    bool m_importMode = false;
    ChordExtractOptions m_options;
    MidiImportOptions m_import;
    QSpinBox* m_origin = nullptr;
    std::vector<std::pair<int, QComboBox*>> m_rows;
};
