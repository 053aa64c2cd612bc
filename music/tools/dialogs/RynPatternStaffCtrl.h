#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/drawing/KepGlyph.h"
#include "music/tools/model/RynPatternStaffLayout.h"
#include "platform/gdi/KepBitmap.h"

#include <array>

class CKepDisplayElement;
class CRynStaffDC;

// Up to three chord or scale patterns drawn as notes on a grand staff joined at middle C, with
// clefs, ledger lines, accidentals and optional tone labels; rows stand side by side, and a
// row that names a reference row draws what the two do not share in its second colour. An
// optional band marks a note range. The control only shows.
class CRynPatternStaffCtrl : public CKepCtrl {
public:
    static constexpr int kNoNote = 128;

    // sizePercent: 100 in most owners; the line spacing is height x 100 / percent / 20.
    explicit CRynPatternStaffCtrl(int sizePercent = 100, QWidget* parent = nullptr);
    ~CRynPatternStaffCtrl() override;

    // Takes the place of a form's placeholder.
    bool CreateOverItem(QWidget* dialog, int itemId) { return ReplaceItem(dialog, itemId); }
    bool SetStaffMode(int rows, bool lineLabels);
    bool SetPattern(int row, int kind, int labelMode, const CRynPitchArray& pitches, uint16_t root,
        const CRynFormula* formula, KepColor colour, int reference, KepColor mismatch);
    void SetRangeBand(int low, int high, KepColor colour);
    int GetBandLow() const { return bandLow_; }
    int GetBandHigh() const { return bandHigh_; }
    // Lays out every row and places the staff again.
    void Refresh();

    const CRynPatternStaffLayout& GetLayout() const { return layout_; }
    int GetLineSpacing() const { return spacing_; }
    int GetMiddleCY() const { return middleC_; }
    // The bold font of the tone labels, in the program's interface face.
    const KepLogFont& GetLabelFont() const { return bold_; }
    // How much smoothed drawing magnifies at a line spacing (1: not at all).
    static int SmoothingFactor(bool smooth, int spacing);

protected:
    void OnSize() override;
    void OnDraw(KepDC& dc) override;

private:
    void DrawStaff(CRynStaffDC& dc, KepColor lines);
    void DrawNotes(CRynStaffDC& dc, const CRynPatternStaffLayout::Row& row, int origin, int unit, KepColor lines);
    void DrawToneLabels(CRynStaffDC& dc, const CRynPatternStaffLayout::Row& row, int origin, int unit,
        KepColor background, const CKepDisplayElement* element);
    int StepY(int step) const;
    KepColor ElementColor(uint16_t element, KepColor fallback) const;
    const CKepGlyph& Glyph(int index) const { return glyphs_[size_t(index)]; }

    int percent_;
    CRynPatternStaffLayout layout_;
    int bandLow_ = kNoNote;
    int bandHigh_ = kNoNote;
    KepColor bandColour_ = KepColor(-1);
    int spacing_ = 0;
    int margin_ = 0;
    KepSize head_ {};
    KepSize accidental_ {};
    int middleC_ = 0;
    KepLogFont font_;
    KepLogFont bold_;
    KepBitmap work_;
    // Treble clef, bass clef, notehead, sharp, flat, natural.
    std::array<CKepGlyph, 6> glyphs_;
};
