#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/model/RynGuitarFingering.h"
#include "music/tools/model/RynGuitarShape.h"

#include <cstdint>
#include <memory>
#include <vector>

class CKepEventKernel;
class CRynFretShapeCtrl;
class CRynInverter;
class QListWidget;

// The guitar chord finder: a shape entered string by string names the chords it sounds; a
// chord chosen in the song, or among those named, offers its playable fingerings for either
// hand. Opened for a chord cell, Update hands back the chosen chord with the shape's bass or
// voicing as the inversion mode asks.
class CRynGuitarChordDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8487;
    static constexpr int kShape = 11559;
    static constexpr int kPlayShape = 11558;
    static constexpr int kPlayChord = 11561;
    static constexpr int kMatches = 11560;
    static constexpr int kInversionLabel = 11694;
    static constexpr int kInversion = 11692;
    static constexpr int kFingerings = 11938;
    static constexpr int kLeftHanded = 11939;

    explicit CRynGuitarChordDlg(QWidget* parent = nullptr);
    ~CRynGuitarChordDlg() override;

    // context: the voicing of the chord track at the cell to write to (borrowed for the run),
    // null without one. chord: the cell's chord, whose easiest fingering the shape starts
    // with (0 for an empty shape).
    void Setup(const CRynInverter* context, uint16_t part, uint16_t inversionMode, uint32_t chord);
    // The chord event for the cell (owned by the dialog), null without a chord cell; the
    // inversion mode is reported either way.
    const CKepEventKernel* GetChordEvent(uint16_t* inversionMode);

    CRynFretShapeCtrl* GetShapeCtrl() const { return shape_; }
    uint32_t GetSelectedChord() const { return selected_; }
    const std::vector<RynFingering>& GetFingerings() const { return fingerings_; }
    CRynGuitarShape GetShape() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnTimer(int id) override;
    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillMatches();
    void FillFingerings(uint32_t chord);
    void ApplyFingering(int index);
    void UpdateControls();
    void PlayChord(bool shape);
    void PlayPitches(const std::vector<int>& pitches) const;
    // A string's note rings for about a second; strings entered one after another ring
    // together, and the second after the last one they stop together.
    void PlayStringNote(uint8_t pitch);
    // A string's entry changed: its note sounds, and the matches follow the new shape.
    void OnFretChanged();
    void StopNotes();
    // The channel string notes sound on: the part's, else the preview channel.
    uint8_t StringChannel() const;
    QListWidget* List(int id) const;

    CRynFretShapeCtrl* shape_ = nullptr;
    const CRynInverter* context_ = nullptr;
    int voices_ = 0;
    uint16_t part_ = 0;
    uint16_t inversionMode_ = 0;
    uint32_t startChord_ = 0;
    uint32_t selected_ = 0;
    std::vector<RynFingering> fingerings_;
    std::unique_ptr<CKepEventKernel> result_;
    std::vector<uint8_t> sounding_; // string notes whose note-off is still due, in order
};
