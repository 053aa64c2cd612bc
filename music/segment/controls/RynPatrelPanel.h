#pragma once
#include "framework/controls/KepForm.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynLinkContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepButton;
class CRynFormulaSettings;
class CRynPatternStaffCtrl;

// The chord and scale in force over the current harmony cell, side by side in two labelled
// boxes, with buttons to raise or lower the chord's inversion and to set up the track. It
// never changes the song: Raise and Lower are reported to the parent.
class CRynPatrelPanel : public CKepForm {
public:
    static constexpr int kStaff = 1;
    static constexpr int kPlayChord = 2;
    static constexpr int kPlayScale = 3;
    static constexpr int kRaiseInversion = 6;
    static constexpr int kLowerInversion = 7;
    static constexpr int kSetup = 8;
    static constexpr uint16_t kRaise = 0x598;
    static constexpr uint16_t kLower = 0x599;
    static constexpr int kSetupTrackCommand = 59936;

    explicit CRynPatrelPanel(QWidget* parent = nullptr);
    ~CRynPatrelPanel() override;

    bool Create(QWidget* parent, int id);
    // The zone's refresh; the contexts are copied (null: no harmony of that kind over the span).
    void SetCell(bool chordCell, bool placementRight, bool hideButtons, bool readOnly, uint32_t setupImage,
                 const CRynLinkContext* chordContext, const CRynLinkContext* scaleContext);
    // The chord and scale types named in the boxes; the sets in force when not given.
    void SetFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales);

    CKepButton* Button(int id) const;
    // The text shown in a box: the harmony's name, "(multiple)", or empty.
    std::string GetBoxText(bool chord) const;
    bool IsPlacementRight() const { return placement_ == 1; }
    CRynPatternStaffCtrl* GetStaff() const { return staff_; }
    // The pitches on the staff (and played): the chord's window, the scale's relative to it.
    const CRynPitchArray& GetPitches(bool chord) const { return chord ? chordPitches_ : scalePitches_; }
    // After a settings notice: the font, the button images and the staff again.
    void OnSettingsChanged();
    void RefreshStaff();
    // The colour scheme of the settings to every child and the form, with the header again.
    void ApplyColorScheme();
    // The header band's colours, one per pixel row; empty when gradients are off.
    const std::vector<KepColor>& GetHeaderGradient() const { return gradient_; }

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PaintDecoration(KepDC& dc, const KepRect& rect) override;
    void OnSize() override;

private:
    void RebuildLayout();
    void UpdateBackgrounds();
    void UpdateButtons();
    void UpdateStaff();
    void PaintHalf(KepDC& dc, bool chord);
    void Play(bool chord);
    const CRynLinkContext* Context(bool chord) const;
    const CRynFormulaSettings* Formulas(bool chord) const;
    int HalfOf(bool chord) const { return (placement_ == 1) == chord ? 0 : 1; }

    int chordFlag_ = -1;
    int placement_ = -1;
    bool hideButtons_ = false;
    bool readOnly_ = false;
    std::unique_ptr<CRynLinkContext> chordContext_;
    std::unique_ptr<CRynLinkContext> scaleContext_;
    const CRynFormulaSettings* chords_ = nullptr;
    const CRynFormulaSettings* scales_ = nullptr;
    CRynPitchArray chordPitches_;
    CRynPitchArray scalePitches_;
    std::vector<KepColor> gradient_;
    CRynPatternStaffCtrl* staff_ = nullptr;
};
