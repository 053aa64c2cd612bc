#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <vector>

class CRynMarkedMatrixCtrl;

// Relations: every active scale type at every root beside every active chord type at every
// root. Selecting scales marks the chords inside them; selecting chords marks the scales
// around them; with several selected the marks count how many each relates to.
class CRynRelationsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8456;
    static constexpr int kScaleMatrix = 11348;
    static constexpr int kChordMatrix = 11347;
    static constexpr int kScaleName = 11342;
    static constexpr int kChordName = 11343;
    static constexpr int kCopyScale = 11936;
    static constexpr int kCopyChord = 11937;
    static constexpr int kPlayScale = 11345;
    static constexpr int kPlayChord = 11344;
    static constexpr int kMultiple = 11340;
    static constexpr int kShowSizes = 11341;

    explicit CRynRelationsDlg(QWidget* parent = nullptr);

    void SetPatterns(const std::vector<uint32_t>& chords, const std::vector<uint32_t>& scales, uint16_t part);
    CRynMarkedMatrixCtrl* GetMatrix(bool scales) const { return scales ? scaleMatrix_ : chordMatrix_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ResetMatrices(bool initial);
    void MarkOtherSide(bool fromScales);
    // The chords inside the selected scales marked, and the scales holding the selected chords.
    void MarkChordsOfScales();
    void MarkScalesOfChords();
    // Heard when forced (a button, an audition drag) or when the sounds' Action switch is on.
    void Play(uint32_t pattern, bool scale, bool forced);
    std::vector<uint32_t> Selection(bool scales) const;
    uint32_t CurrentPattern(bool scales) const;

    std::vector<uint32_t> chords_;
    std::vector<uint32_t> scales_;
    uint16_t part_ = 0;
    bool multiple_ = false;
    CRynMarkedMatrixCtrl* scaleMatrix_ = nullptr;
    CRynMarkedMatrixCtrl* chordMatrix_ = nullptr;
};
