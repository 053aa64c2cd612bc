#pragma once
#include "music/songdialogs/RynPartRangePage.h"

#include <vector>

class CKepButton;
class CRynPatternStaffCtrl;
class QComboBox;

// The Note Range page of a melody part: the bottom and top pitch of its range, which always
// holds the pitches the part uses and spans at least an octave.
class CRynMelodyRangePage : public CRynPartRangePage {
public:
    enum : int {
        kBottom = 11413,
        kTop = 11414,
        kPlayTop = 11447,
        kRaiseTop = 11439,
        kLowerTop = 11441,
        kPlayBottom = 11444,
        kRaiseBottom = 11443,
        kLowerBottom = 11442,
        kStaff = 11476,
        kRangeText = 11506,
        kReset = 11286,
    };

    CRynMelodyRangePage();
    ~CRynMelodyRangePage() override;

    void GetRangeSetting(CKepEventKernel& setting) const override;
    int32_t GetOctave() const override;
    uint8_t GetBottom() const { return m_bottom; }
    uint8_t GetTop() const { return m_top; }
    CRynPatternStaffCtrl* GetStaff() const { return m_staff; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* Combo(bool bottom) const;
    void Select(QComboBox* combo, uint8_t pitch);
    // Widens the working range to hold the used pitches and an octave; true when it changed.
    bool FitRange(bool bottomChanged);
    bool OnPitchChanged(bool bottom);
    void OnRaiseLower(bool bottom, bool up, int buttonId);
    void UpdatePreview();
    void PlayNote(bool bottom, bool always);
    void OnResetClicked();

    uint8_t m_lowest = 128;
    uint8_t m_highest = 128;
    uint8_t m_bottom = 128;
    uint8_t m_top = 128;
    std::vector<CKepButton*> m_buttons;
    CRynPatternStaffCtrl* m_staff = nullptr;
};
