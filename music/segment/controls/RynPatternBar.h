#pragma once
#include <QFont>
#include "framework/frame/KepDialogBar.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPitchArray.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepButton;
class CKepDropHolder;
class CKepDropCtrl;
class CKepEventKernel;
class CRynFormula;
class CRynFormulaSettings;

// The bar of the Track view that edits the harmony of the current chord or scale cell: the
// spelling of its root, a chord's bass pitch and its voicing. It never changes the song: it
// works out the new value and tells its parent, which applies it and hands the new event back.
class CRynPatternBar : public CKepDialogBar {
public:
    static constexpr int kSetRootName = 11470;
    static constexpr int kRootName = 11386;
    static constexpr int kSetBass = 11471;
    static constexpr int kBass = 11473;
    static constexpr int kSetInversion = 11472;
    static constexpr int kInversion = 11474;
    static constexpr int kCustomInversion = 11566;
    // Notifications to the parent (WM_COMMAND, the bar's id in the low word).
    static constexpr uint16_t kRootNameChanged = 0x576;
    static constexpr uint16_t kBassChanged = 0x577;
    static constexpr uint16_t kVoicingChanged = 0x578;
    static constexpr uint16_t kCustomVoicing = 0x57A;

    explicit CRynPatternBar(QWidget* parent = nullptr);
    ~CRynPatternBar() override;

    bool Create(QWidget* parent, int id);
    // The caller's refresh after every change of the cell. The event stays the caller's;
    // the voicing context is copied. Without formulas the chord set in force is used.
    void SetEvent(const CKepEventKernel* event, uint16_t trackId, bool repeatCell, bool readOnly,
                  const CRynInverter* voicingContext, const CRynFormulaSettings* formulas = nullptr);
    uint16_t GetRootName() const { return newRootName_; }
    uint8_t GetBass() const { return newBass_; }
    const CRynPitchArray& GetVoicing() const { return newVoicing_; }
    // Whether the bar shows a chord cell (else a scale cell).
    bool IsChord() const { return chord_; }
    // The bass one chord tone up (to 84) or down (to 12) of a chord cell; false (and a beep)
    // when there is none.
    bool StepBass(bool up);
    void OnSettingsChanged();

    // A control's tip: for Bass Pitch and Inversion their label, or their whole text when the
    // control cuts it off; the control's own text for the others.
    std::string ToolTipText(int id) const;

    CKepButton* Button(int id) const;
    CKepDropCtrl* Drop(int id) const;
    KepSize CalcFixedLayout(bool stretch, bool horizontal) const override;
    // Cancels an open list; true when one was open.
    bool CloseDropLists() override;
    CKepDropHolder* GetHolder() const { return holder_; }
    // The bass list's candidates: the chord's tones from 87 down to 9 after a blank entry.
    void FillBassList(std::vector<int32_t>& values, std::vector<std::string>& texts) const;
    // The inversion list's candidates: the chord's tones from the bass (or the lowest voiced
    // tone) up to 127, lowest first.
    void FillInversionList(CRynPitchArray& pitches) const;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An open list stays where the bar was: moving, resizing or hiding the bar cancels it.
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The template's places; a bar narrower than its template takes the missing width from
    // the fields, Inversion first, so that every button stays inside the bar.
    void ArrangeControls();
    // Cancels an open list, visible bar or not; true when one was open.
    bool CancelList();
    void UpdateControls();
    void UpdateBarColors();
    void Notify(uint16_t code);
    void VoiceEvent(CRynPitchArray& voicing) const;
    uint16_t DefaultSpelling() const;
    uint16_t EventRootName() const;
    uint8_t EventBass() const;
    bool HasExplicitVoicing() const;
    void OnCustomInversion();
    // The chord type of the pattern, null when it has none or there are no formulas.
    const CRynFormula* PatternFormula() const;
    // Where a drop list of the control opens in the main window, width wide: below the control
    // and twelve rows high, else above it when there is more room there (downward false).
    QRect DropListRect(const QWidget* control, int width, bool& downward) const;
    void OpenBassList();
    void OnBassListReport(uint16_t code);
    void OpenInversionList();
    void OnInversionListReport(uint16_t code);
    void AuditionPitch(uint8_t pitch) const;

    KepColor text_ = 0;
    KepColor back_ = 0;
    uint16_t trackId_ = 0;
    bool chord_ = false;
    bool repeat_ = false;
    bool readOnly_ = false;
    std::unique_ptr<CRynInverter> context_;
    const CKepEventKernel* event_ = nullptr;
    const CRynFormulaSettings* formulas_ = nullptr;
    uint32_t pattern_ = 0;
    uint16_t rootName_ = 0;
    uint16_t newRootName_ = 0;
    uint8_t newBass_ = 128;
    CRynPitchArray newVoicing_;
    CKepDropHolder* holder_ = nullptr;
    QFont listFont_;  // the large interface font of the three fields and their lists
    std::vector<int32_t> listValues_;
    std::vector<std::string> listTexts_;
    CRynPitchArray listPitches_;
    CRynPitchArray oldVoicing_;
};
