#pragma once
#include "framework/windows/KepDialog.h"

// Chooses which aspects of the workspace's chord or scale types return to the standard
// tables, and the playing level whose standard activations apply.
class CRynFormulaResetDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8449;
    static constexpr int kActivations = 11283;
    static constexpr int kOrder = 11281;
    static constexpr int kNames = 11278;
    static constexpr int kRequired = 11279;
    static constexpr int kDegreeNames = 11285;
    static constexpr int kRemoveCustom = 11280;
    static constexpr int kLevel = 11487;
    static constexpr int kLevelLabel = 11489;

    // The level is kept within 1-3.
    CRynFormulaResetDlg(bool chord, uint16_t level, QWidget* parent = nullptr);

    uint16_t GetFlags() const;
    uint16_t GetLevel() const { return level_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void ReadControls();
    void UpdateLevelChoice();

    bool chord_;
    uint16_t level_;
    bool activations_ = true;
    bool order_ = false;
    bool names_ = false;
    bool required_ = false;
    bool degreeNames_ = false;
    bool removeCustom_ = false;
};
