#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/dialogs/RynPatternPopup.h"

#include <QRect>

#include <cstdint>
#include <memory>

class CKepDropCtrl;
class CRynMarkedMatrixCtrl;
class CRynMusicTrack;
class CRynSegment;
class CRynSegmentArray;
class QPainter;
struct RynPartRecord;

// Next Chord: a prior chord chosen from the chooser, and every active chord at every root
// in a matrix whose marks show the prior chord's siblings, the chords that differ from it by
// the chosen number of notes. The prior chord, the candidate and the change between them
// play. Opened on a chord track of the song (song mode) it walks the track's cells: the prior
// chord is the cell before the current one, and a picked chord is written into the current
// cell through the song view's request 0x1500, which the view's zone applies as an edit.
// Otherwise (tool mode) it changes nothing in the song.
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
    // The song view's cell request and its flags.
    static constexpr uint32_t kMsgCellRequest = 0x1500;
    static constexpr uint32_t kRequestNext = 0x01;
    static constexpr uint32_t kRequestPrior = 0x02;
    static constexpr uint32_t kRequestWrite = 0x10;

    explicit CRynNextChordDlg(QWidget* parent = nullptr);
    ~CRynNextChordDlg() override;

    // Before the modal run. A chord track (with the song view that applies its changes)
    // makes song mode; a part alone gives the previews its sound.
    void Setup(const CRynSegmentArray* chordTrack, const RynPartRecord* part, QWidget* songView);
    bool IsSongMode() const { return chordTrack_ != nullptr; }
    int32_t GetCurrentCell() const { return current_; }
    // The chord picked for the current cell and not written yet; null when none.
    const CRynSegment* GetPendingSegment() const { return pending_.get(); }

    void SetPriorChord(uint32_t prior);
    uint32_t GetPriorChord() const { return prior_; }
    CRynMarkedMatrixCtrl* GetMatrix() const { return matrix_; }
    CRynPatternPopup& GetPopup() { return popup_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateHighlight();
    void UpdateControls();
    void Play(bool prior, bool candidate, uint32_t override);
    void CompileToolPreview(CRynMusicTrack& track, bool prior, bool candidate, uint32_t override);
    // Tool mode: the chooser of the prior chord, dropped from its box, and its choice.
    void OnPriorChordDrop();
    void OnPriorChordChosen(uint32_t chosen);

    // Song mode (RynNextChordDlgSong.cpp).
    void SetCurrentCell(int32_t index);
    // Asks the song view to write the pending chord (write) and to move a cell; answers the
    // current cell afterwards, none without a view.
    int32_t SendToView(bool write, bool next, bool prior);
    void OnMatrixSelect();
    // The segment that sounds in a cell (a repeat cell sounds its source); null outside.
    const CRynSegment* SoundingSegment(int32_t index) const;
    uint32_t SoundingChord(int32_t index) const;
    // The prior and current chords voiced as the song voices them there.
    void CompileSongPreview(CRynMusicTrack& track, bool prior, bool candidate, uint32_t override);
    void UpdateSongControls();
    void PaintCell(QPainter& painter, const QRect& frame, int32_t index);
    void PaintCandidate(QPainter& painter);

    const CRynSegmentArray* chordTrack_ = nullptr;
    const RynPartRecord* part_ = nullptr;
    QWidget* songView_ = nullptr;
    int32_t current_;
    std::unique_ptr<CRynSegment> pending_;
    QRect priorFrame_;
    QRect chordFrame_;
    uint32_t prior_ = 0;
    CRynMarkedMatrixCtrl* matrix_ = nullptr;
    CRynPatternPopup popup_;
    CKepDropCtrl* priorBox_ = nullptr;
};
