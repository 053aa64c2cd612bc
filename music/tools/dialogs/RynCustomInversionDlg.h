#pragma once
#include "framework/windows/KepDialog.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPitchArray.h"
#include "platform/gdi/KepGdiTypes.h"

#include <memory>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepPropGridCtrl;
class CRynFormulaSettings;
class QCheckBox;

// Voices one chord freely: a row per voice of the chord part (highest voice on top), each
// with a check box and a list of the chord's tones. Answers the chosen pitches and whether
// they make a plain inversion or a custom voicing.
class CRynCustomInversionDlg : public CKepDialog {
public:
    static constexpr int kTemplateId = 8488;
    static constexpr int kFirstCheck = 1000;
    static constexpr int kMaxVoices = 11;

    explicit CRynCustomInversionDlg(QWidget* parent = nullptr);
    ~CRynCustomInversionDlg() override;

    // The chord event and the voicing context stay the caller's and must outlive the dialog.
    // Without formulas the application's chord set in force names the tones.
    void Setup(const CKepEventKernel* event, const CRynInverter* voicingContext, KepColor textColour,
               KepColor backColour, const CRynFormulaSettings* formulas = nullptr);
    // After OK: the pitches, voice 0 first (128 = empty voice); true for a custom voicing.
    bool GetResult(CRynPitchArray& pitches) const;
    using KepDialogWnd::GetResult;

    // The tone list of a chord, highest pitch first, each text " " + the pitch's name.
    static void BuildToneList(uint32_t pattern, uint16_t rootName, const CRynFormulaSettings* formulas,
                              std::vector<int32_t>& values, std::vector<std::string>& texts);
    // A plain inversion: every voice set, rising strictly from voice 0, on a complete pattern.
    static bool IsPlainInversion(const CRynPitchArray& pitches, bool patternValid);

    int GetVoiceCount() const { return voiceCount_; }
    CKepPropGridCtrl* GetGrid() const { return grid_; }
    QCheckBox* GetCheck(int voice) const;
    int32_t GetVoice(int voice) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    void SetVoice(int voice, int32_t pitch);
    void OnCheck(int voice);
    int RowOf(int voice) const { return voiceCount_ - 1 - voice; }

    const CKepEventKernel* event_ = nullptr;
    const CRynInverter* voicingContext_ = nullptr;
    KepColor textColour_ = 0;
    KepColor backColour_ = 0;
    bool patternValid_ = false;
    int voiceCount_ = 0;
    CKepPropGridCtrl* grid_ = nullptr;
    std::vector<QCheckBox*> checks_;
    std::vector<int32_t> toneValues_;
    std::vector<std::string> toneTexts_;
    std::vector<int32_t> noneValues_{128};
    std::vector<std::string> noneTexts_{" "};
    CRynPitchArray result_;
};
