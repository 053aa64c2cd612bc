#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>

class CKepItemSettings;

// Edits how the program spells notes, on general settings items: the name each black key
// gets (202, a bit per key chooses its flat name), the degree note names (203), the octave
// number of middle C (212) and the note the note order starts from (201).
class CRynNoteNamesDlg : public CKepDialog {
public:
    CRynNoteNamesDlg(const CKepItemSettings& general, QWidget* parent = nullptr);

    // Writes the items back; 203 only when the settings offer it.
    void Store(CKepItemSettings& general) const;
    bool IsChanged() const { return changed_; }
    bool IsNamingStyleHidden() const { return namingStyleHidden_; }
    uint16_t GetAccidentals() const { return accidentals_; }
    uint16_t GetNamingStyle() const { return namingStyle_; }
    int32_t GetMiddleC() const { return middleC_; }
    uint8_t GetFirstNote() const { return firstNote_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadControls();
    void SaveControls();
    void FillNoteCombo();
    void UpdateToLabel();

    uint16_t accidentals_ = 0;
    uint16_t namingStyle_ = 0;
    int32_t middleC_ = 0;
    uint8_t firstNote_ = 1;
    bool namingStyleHidden_ = false;
    bool changed_ = false;
};
