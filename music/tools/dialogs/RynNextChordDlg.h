#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/dialogs/RynPatternPopup.h"

#include <cstdint>

class CRynMarkedMatrixCtrl;

// Next Chord: a prior chord chosen from the chooser, and every active chord at every root
// in a matrix whose marks show the prior chord's siblings, the chords that differ from it by
// the chosen number of notes. The prior chord, the candidate and the change between them
// play. This is the tool as the Tools menu opens it; it changes nothing in the song.
class CRynNextChordDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8501;
    static constexpr int kPrior = 11875;
    static constexpr int kChordFrame = 11877;
    static constexpr int kMatrix = 11347;
    static constexpr int kPlayPrior = 11344;
    static constexpr int kPlayChord = 11704;
    static constexpr int kPlayChange = 11705;
    static constexpr int kHighlight = 11700;
    static constexpr int kSameSizes = 11702;
    static constexpr int kShowSizes = 11341;
    static constexpr int kUpdateMove = 11876;
    static constexpr int kPriorCell = 11873;
    static constexpr int kNextCell = 11874;
    static constexpr int kUpdate = 11902;
    static constexpr int kChangeMs = 600;

    explicit CRynNextChordDlg(QWidget* parent = nullptr);

    void SetPriorChord(uint32_t prior);
    uint32_t GetPriorChord() const { return prior_; }
    CRynMarkedMatrixCtrl* GetMatrix() const { return matrix_; }
    CRynPatternPopup& GetPopup() { return popup_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void UpdateHighlight();
    void UpdateControls();
    void Play(bool prior, bool candidate, uint32_t override);

    uint32_t prior_ = 0;
    CRynMarkedMatrixCtrl* matrix_ = nullptr;
    CRynPatternPopup popup_;
};
