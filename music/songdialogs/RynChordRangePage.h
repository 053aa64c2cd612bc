#pragma once
#include "music/songdialogs/RynPartRangePage.h"

#include <string>
#include <vector>

class CKepButton;
class CKepDropCtrl;
class CKepDropHolder;
class CKepPropGridCtrl;
class CRynPatternStaffCtrl;

// The Inversions page of a chord part: how many tones its chords are voiced with, the bass pitch
// and spacing the voicing aims at, and how closely a voicing follows the one before. A sample
// chord is voiced with these values and can be played.
class CRynChordRangePage : public CRynPartRangePage {
public:
    enum : int { kGrid = 11411, kSample = 11469, kTestChord = 11468, kStaff = 11467, kReset = 11286 };
    enum : int32_t { kRowVoices = 1, kRowBass = 2, kRowInterval = 3, kRowContinuity = 4 };

    CRynChordRangePage();
    ~CRynChordRangePage() override;

    void GetRangeSetting(CKepEventKernel& setting) const override;
    int32_t GetOctave() const override;
    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    CRynPatternStaffCtrl* GetStaff() const { return m_staff; }
    CKepDropCtrl* GetSampleControl() const { return m_sampleCtrl; }
    CKepDropHolder* GetChordList() const { return m_holder; }
    int32_t GetMinimumVoices() const { return m_minimumVoices; }
    uint32_t GetSample() const { return m_sample; }
    // The sample chord voiced with the page's values.
    const std::vector<int>& GetVoicedSample() const { return m_voiced; }
    const std::vector<std::string>& GetBassTexts() const { return m_bassTexts; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadFromPart();
    void BuildRows();
    void SetSample(uint32_t pattern);
    void UpdateSample();
    std::vector<int> Voice(uint32_t pattern) const;
    void PlaySample(const std::vector<int>& pitches, bool always);
    void OnResetClicked();
    void OpenChordList();
    void OnChordChosen(uint32_t pattern);
    void PreviewChord(uint32_t pattern);

    CKepPropGridCtrl* m_grid = nullptr;
    CRynPatternStaffCtrl* m_staff = nullptr;
    CKepDropCtrl* m_sampleCtrl = nullptr;
    CKepDropHolder* m_holder = nullptr;
    std::vector<CKepButton*> m_buttons;
    int32_t m_minimumVoices = 3;
    int32_t m_voices = 4;
    uint8_t m_bass = 48;
    uint8_t m_interval = 4;
    int32_t m_continuity = 0;
    uint16_t m_carried = 0;
    uint32_t m_sample = 0;
    std::vector<int> m_voiced;
    std::vector<int32_t> m_voiceValues, m_bassValues, m_intervalValues, m_continuityValues;
    std::vector<std::string> m_voiceTexts, m_bassTexts, m_intervalTexts, m_continuityTexts;
};
