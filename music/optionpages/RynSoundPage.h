#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <string>

class CKepSliderCtrl;
class CRynSoundSettings;
class CRynSoundElement;
class QComboBox;

inline constexpr int RYN_CMD_SOUND_APPLIED = 0xC102;

// The Sounds page of the workspace options: the interactive sounds (chord, scale and
// metronome previews, the tutorial sound) of the sheet's copy of the sound settings, one
// element at a time, with the play switch, the chord style and the global reverb.
class CRynSoundPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8452;
    static constexpr int kElements = 11289;
    static constexpr int kTest = 11287;
    static constexpr int kVoice = 11370;
    static constexpr int kTiming = 11371;
    static constexpr int kDuration = 11373;
    static constexpr int kPitch = 11374;
    static constexpr int kOctave = 11384;
    static constexpr int kLevel = 11290;
    static constexpr int kLevelText = 11298;
    static constexpr int kAction = 11497;
    static constexpr int kChordStyle = 11294;
    static constexpr int kChordStyleLabel = 11903;
    static constexpr int kReverb = 11440;
    static constexpr int kReset = 11286;
    static constexpr int kResetAll = 11291;
    static constexpr int kVoiceLabel = 11375;
    static constexpr int kTimingLabel = 11378;
    static constexpr int kDurationLabel = 11376;
    static constexpr int kPitchLabel = 11377;
    static constexpr int kOctaveLabel = 11383;
    static constexpr int kLevelLabel = 11379;

    CRynSoundPage(CRynSoundSettings* settings, bool hideChordStyle);

    uint16_t GetCurrentElement() const { return current_; }
    CKepSliderCtrl* GetLevelSlider() const { return slider_; }
    // The element that lends its value of a property the element does not own; 0 for none.
    static uint16_t GetLinkedElement(uint16_t id);

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // The application's open output, and playing an element's test (settings as shown).
    virtual bool HasOpenOutput(bool report) const;
    virtual void PlayTest(uint16_t id);

private:
    void FillVoices();
    void FillPitches();
    void ShowElement(uint16_t id);
    void ShowLevel(int level);
    void SaveElement(uint16_t id);
    void SaveControls();
    void RefreshAll();
    bool PlayTutorialSound(int level) const;
    void TestElement();
    QComboBox* Combo(int id) const;

    CRynSoundSettings* settings_;
    bool hideChordStyle_;
    uint16_t current_ = 0;
    CKepSliderCtrl* slider_ = nullptr;
    bool pending_ = false;
    int percent_ = -1;
    int numbering_ = -1;
    std::string voiceDefinition_;
    bool voicesFilled_ = false;
    int pitchNaming_ = 4256;
    int pitchLower_ = 0;
};
