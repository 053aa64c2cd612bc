#pragma once
#include "framework/windows/KepDialog.h"
#include "music/exchange/ChordExtractOptions.h"

#include <vector>

class QComboBox;

// "Extract Chord Options": the options of the chord and rhythm extraction, one row each, on a
// copy that the caller takes back after Update.
class CRynImportOptionsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8486;
    static constexpr int kRows = 11411;
    // Row ids.
    static constexpr int kChordTones = 201;
    static constexpr int kChordInversions = 202;
    static constexpr int kMinimumDuration = 203;
    static constexpr int kSnapToBeat = 204;
    static constexpr int kMergeSubtriads = 205;
    static constexpr int kBassGuide = 206;
    static constexpr int kMultitone = 207;

    CRynImportOptionsDlg(const ChordExtractOptions* options, QWidget* parent = nullptr);

    const ChordExtractOptions& GetExtractOptions() const { return m_options; }
    // The chooser of a row, for the page that looks at it.
    QComboBox* GetRow(int rowId) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void AddRow(int rowId, const std::string& name, const std::vector<int>& values,
                const std::vector<std::string>& texts, int value);
    int RowValue(int rowId) const;

    ChordExtractOptions m_options;
    std::vector<std::pair<int, QComboBox*>> m_rows;
};
