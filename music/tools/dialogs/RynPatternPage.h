#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/KepRect.h"
#include "platform/gdi/KepGdiTypes.h"

#include "framework/controls/KepDropList.h"
#include "music/tools/dialogs/RynPitchListBox.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepDropCtrl;
class CKepDropHolder;
class CRynFormulaSettings;
class CRynInverter;
class CRynLinkContext;
class CRynMarkedMatrixCtrl;
class CRynSegment;

// The first page of the chord and scale picker: the type and root chosen in a matrix of the
// types in force by the twelve roots (the types that fit the other kind's harmony over the
// cell marked), the root's spelling, a chord's bass and voicing, repeating the previous cell,
// and a preview drawn as the song grid draws the cell. It edits only the sheet's one-cell copy.
class CRynPatternPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8463;
    static constexpr int kSetRootName = 11470, kRootName = 11386;
    static constexpr int kSetBass = 11471, kBass = 11473;
    static constexpr int kSetInversion = 11472, kInversion = 11474;
    static constexpr int kCustomInversion = 11566;
    static constexpr int kMatrix = 11475;
    static constexpr int kRepeat = 11451;
    static constexpr int kRaise = 11520, kLower = 11521;
    static constexpr int kKindLabel = 11337;
    static constexpr int kPreview = 11385;
    static constexpr int kPlay = 11326;

    // The cell, the repeat source, the linked harmony and the voicing context stay the sheet's.
    CRynPatternPage(bool scale, uint16_t chordTrackId, uint16_t scaleTrackId, CRynSegment* cell,
        const CRynSegment* repeatSource, const CRynLinkContext* linked, const CRynInverter* voicing);
    ~CRynPatternPage() override;

    // The segment shown and played: the repeat source for a repeating cell, else the cell.
    const CRynSegment* GetEffective() const;
    uint32_t GetPattern() const;
    // The fixed spelling of the root, 0 when it is named automatically.
    uint16_t GetRootNote() const;
    const CRynSegment* GetCell() const { return cell_; }
    // The types the matrix offers and names by; the set in force when none are given.
    void SetTypes(const CRynFormulaSettings* types) { types_ = types; }

    void Refresh();
    // The edits of the page's controls, also reached by their buttons.
    void OnMatrixSelect();
    void OnRepeat();
    void OnSetRootName();
    void OnRootNameClick();
    void OnSetBassPitch();
    // False (after a beep) when no chord tone lies that way within 12..84.
    bool OnShiftInversion(bool raise);
    void OnSetInversion();
    // Applies what the custom inversion dialog answered: its pitches and whether the bass is free.
    void ApplyCustomInversion(const CRynPitchArray& voicing, bool freeBass);
    void PlayPattern(bool explicitRequest, uint32_t overridePattern);
    void PlayNote(int pitch);

    // The bass list's choices: every chord tone from high down to low.
    void FillPitchChoices(int low, int high, bool blanks);
    const std::vector<int32_t>& GetChoiceValues() const { return choiceValues_; }
    const std::vector<std::string>& GetChoiceTexts() const { return choiceTexts_; }
    const CRynPitchArray& GetVoicingInProgress() const { return voicingInProgress_; }

    CRynMarkedMatrixCtrl* GetMatrix() const { return matrix_; }
    CKepButton* Button(int id) const;
    CKepDropCtrl* Drop(int id) const;
    CKepDropHolder* GetHolder() const { return holder_; }
    KepRect GetPreviewRect() const { return preview_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsChordPage() const { return !scale_; }
    bool IsRepeating() const;
    // A repeating cell first becomes its own copy of the chord it repeats.
    void MakeOwnCopy();
    void Changed();
    void VoiceWithContext(CRynInverter& inverter) const;
    uint16_t DisplayedRoot() const;
    const CRynFormulaSettings* Types() const;
    void MarkFittingTypes();
    void SetupBoxes();
    KepRect DropRect(const CKepDropCtrl* box, int rightEdge, bool& downward) const;
    void OnBassDrop(uint16_t code);
    void OnBassChoice();
    void OnBassClosed(uint16_t code);
    void OnInversionDrop(uint16_t code);
    void OnInversionChoice();
    void OnInversionClosed(uint16_t code);
    void OnCustomInversion();
    void PaintPreview(class QPainter& painter);

    bool scale_;
    uint16_t chordTrackId_;
    uint16_t scaleTrackId_;
    CRynSegment* cell_;
    const CRynSegment* repeatSource_;
    const CRynLinkContext* linked_;
    const CRynInverter* voicing_;
    const CRynFormulaSettings* types_ = nullptr;
    KepColor text_ = 0;
    KepColor back_ = 0xFFFFFF;
    CRynPitchArray choicePitches_;
    std::vector<int32_t> choiceValues_;
    std::vector<std::string> choiceTexts_;
    uint8_t chosenBass_ = 128;
    CRynPitchArray voicingInProgress_;
    // The voicing the inversion list opened with: Escape puts it back.
    CRynPitchArray openingVoicing_;
    KepDropListData bassList_;
    RynPitchListFill inversionList_;
    KepRect preview_ {};
    CRynMarkedMatrixCtrl* matrix_ = nullptr;
    CKepDropHolder* holder_ = nullptr;
    std::vector<CKepButton*> buttons_;
};
