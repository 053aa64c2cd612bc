#pragma once
#include "music/song/RynFillMode.h"
#include "music/views/RynSongZone.h"

class CKepEventKernel;
class CRynLinkContext;
class CRynSectionCtrl;
class CRynSegmentRecordDlg;
class CRynTransportBar;
struct RynSegmentView;

// The song zone that shows one section in the section grid, with the transport bar: it
// answers the song zone's questions from the grid, turns the grid's notifications into song
// edits and previews, follows playback in the grid and carries the cell commands.
class CRynSectionZone : public CRynSongZone {
public:
    CRynSectionZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid);
    ~CRynSectionZone() override;

    CRynSectionCtrl* GetGrid() const { return grid_; }
    CRynTransportBar* GetTransportBar() const { return transportBar_; }

    virtual bool IsTrackView() const;
    virtual bool OnGridNotify(uint16_t code);
    virtual bool OnBarNotify(uint16_t code);

    // CKepViewZone
    void OnViewFocus(QWidget* lost) override;
    void OnActivate(int group, int entry) override;
    bool OnControlCommand(int id, uint16_t code) override;

    // CRynSongZone
    void OnPlayStarted(bool restart) override;
    void OnPlayPosition() override;
    void OnPlayStopped(int reason, int command) override;
    uint16_t GetCurrentSection() const override;
    uint16_t GetCurrentTrack() const override;
    // The editing icons in the cursor track's colour, with the cursor cell's tools.
    void UpdateCommandIcons() override;
    bool GetSelectedBars(int& first, int& last, bool special) const override;
    void GetSelection(RynSongSelection& selection) const override;
    void SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection) override;
    bool UpdateCommand(CKepCmdUI& ui) override;
    bool ExecuteCommand(int id, bool skipCheck) override;
    // Next Chord's request: 0x10 writes the chord value into the cursor cell first, then 0x01
    // moves to the next cell or 0x02 to the prior one; answers the cursor's segment index.
    int32_t OnZoneQuery(int32_t value, uint32_t flags) override;
    // On a track of the kind asked for, the finder's Update writes the chosen chord or scale
    // into the cursor cell.
    void OpenNotesTool(bool chords) override;

protected:
    // A segment boundary dragged in the grid moves in the song, as one undo step.
    void MoveBoundary();
    // Sounds a chord or scale being chosen for the cursor cell (with a MIDI output only).
    void PreviewValue(uint32_t value);
    // While playing with a solo track: 0x100 plus that track's index; else 0.
    uint16_t SoloHighlight() const;
    // The transport bar shows the commands' states and the location now.
    void UpdateTransport();
    // "Selection:  n #Bar#s x m Tracks" while the grid has the focus and a range of more than
    // one bar or track; empty otherwise. The status panes show it with the bar term expanded.
    std::string SelectionStatus() const;
    void SetCellValue();
    // A chord or scale type with its root from the clipboard into the cursor cell.
    void PasteFormula();
    // The guitar chord finder for the chord cell under the cursor (moved to the first chord
    // track when it is on another kind); its chord is written back as one undoable edit.
    void GuitarChord();
    // The cursor's cell when it is on a chord track; else the cursor moves to the first
    // chord track's cell at the same bar. None without a chord track.
    RynCell MoveToChordTrack();
    // Next Chord walking the chord track's cells; the tool alone without a chord track.
    void NextChord();
    // Record on a chord or scale cell: the chord or scale captured from played notes (or the
    // mouse without a MIDI input) replaces the cell as one edit.
    void RecordPattern();
    // While a record window runs the workspace's MIDI thru is off (the window sounds the keys
    // as it records them); afterwards the workspace's thru is back as its settings ask.
    static void SetRecordingThru(bool recording);
    // Not playing, with a chord or scale cell under the cursor.
    bool CanRecordPattern() const;
    // The cursor cell replaced by a cell of its length holding the one event, as one edit.
    void InsertHarmonyEvent(int operation, const CKepEventKernel* event);
    void StepCell(bool forward);
    void SplitOrJoin(bool split);
    static RynFillMode SegmentModeOf(int command);
    void SegmentMode(RynFillMode mode);
    // Tells the user (once per setting) when autostyle cells would make nothing in the range.
    void WarnIfAutostyleIdle(const RynCellRange& range);
    // The cell under the cursor in the segment edit dialog (rhythm, melody, drum, lyric).
    bool CanEditSegment() const;
    void EditSegment();
    // The colours a linked harmony is drawn in: its track's colour over its track's background,
    // or over the muted background while its part is muted.
    void SetHarmonyColours(CRynLinkContext& harmony, uint16_t linkedId) const;
    // The chord or scale cell under the cursor in the pattern sheet.
    void EditPatternSegment();
    // Record: not playing, no other instance recording, and a cell of a kind that makes notes
    // or of a harmony kind under the cursor.
    bool CanRecordSegment() const;
    void RecordSegment();
    // No MIDI input, or a thru too slow to play along that the user will not accept: false
    // after saying so.
    bool CheckRecordInput() const;
    void RecordCell();
    // Puts the dialog's take into the cell, in one undo step with the part set up while recording.
    void StoreTake(const CRynSegmentRecordDlg& dialog, const RynCell& cell, uint16_t trackId);
    // Keeps the view chosen in the record dialog for the track's kind.
    virtual void StoreRecordView(uint16_t trackId, const RynSegmentView& view);

private:
    CRynTransportBar* transportBar_;
    CRynSectionCtrl* grid_;
};
