#pragma once
#include "music/views/RynSectionZone.h"

#include <vector>

class CRynMatrixCtrl;
class CRynPatrelPanel;
class CRynPatternBar;
class CRynSegmentBar;
class CRynSegmentCtrl;
struct RynSegmentView;

// The Track view: the section grid with, under or over it, the editor of the cursor track's
// kind: the chooser of chord and scale types for harmony tracks, the segment editor for
// melody and drum tracks. The editor follows the grid's cursor cell, and every change it
// reports becomes one undo step of the song.
class CRynSectionTrackZone : public CRynSectionZone {
public:
    static constexpr uint16_t kLayoutId = 202;

    CRynSectionTrackZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid,
                         CRynMatrixCtrl* chordChooser, CRynMatrixCtrl* scaleChooser, CRynSegmentCtrl* lyricEditor,
                         CRynSegmentCtrl* melodyEditor, CRynSegmentCtrl* rhythmEditor, CRynSegmentCtrl* drumEditor);
    ~CRynSectionTrackZone() override;

    uint16_t GetShownTrack() const { return currentTrack_; }
    // The bar shown with a segment editor (created by the view, which owns it).
    void SetSegmentBar(CRynSegmentBar* bar) { segmentBar_ = bar; }
    // The bar that edits a harmony cell's root spelling, bass and voicing; made on first use.
    CRynPatternBar* GetPatternBar();
    // The chord and scale in force over the harmony cell; made on first use.
    CRynPatrelPanel* GetRelationPanel();
    // The relation panel when it has been made; null before the Track view first shows it.
    CRynPatrelPanel* FindRelationPanel() const { return relationPanel_; }
    // The segment editor of the shown track's kind, or null (harmony and control tracks, and
    // kinds whose editor the view does not have).
    CRynSegmentCtrl* GetCurrentEditor() const;
    CRynMatrixCtrl* GetCurrentChooser() const;
    void UpdateEditors(bool reset, const std::vector<int32_t>* events);
    // The editors let go of their cells, as when the song they came from is replaced.
    void ClearEditors();
    void ApplySegmentView(const uint32_t* tool);

    // CKepViewZone
    void CreateLayouts() override;
    bool CanActivate(int group, int entry) override;
    void OnActivate(int group, int entry) override;
    bool GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item) override;
    // The layout setting that keeps the size of the pane at a divider of the zone's layout;
    // 0 for none.
    uint16_t DividerSetting(int item) const;
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override;
    bool OnControlCommand(int id, uint16_t code) override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    bool OnSpaceKey() override;
    void FillDynamicMenu(QMenu* menu, int position) override;
    // The Segment menu's placeholder: the current editor's Tools and Events popups.
    void FillSegmentMenu(QMenu* menu, int position);
    // Settings notices (0xD000 + n): the editors and the relation panel show the change; the
    // notice goes on to the rest of the window.
    bool OnCmdMsg(int id) override;

    // CRynSongZone
    void OnPlayStarted(bool restart) override;
    void OnPlayPosition() override;
    void OnPlayStopped(int reason, int command) override;
    bool HasTrackWhilePlaying() const override { return true; }
    bool GetSelectedBars(int& first, int& last, bool special) const override;
    void GetSelection(RynSongSelection& selection) const override;
    void GetHarmonyContext(RynHarmonyContext& context) const override;
    void CommitEdits() override;
    void SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection) override;
    bool UpdateCommand(CKepCmdUI& ui) override;
    bool ExecuteCommand(int id, bool skipCheck) override;

    // CRynSectionZone
    bool IsTrackView() const override { return true; }
    bool OnGridNotify(uint16_t code) override;

private:
    bool OnEditorNotify(uint16_t code);
    bool OnChooserNotify(uint16_t code);
    // A click in the editor's position strip moves the grid to the linked track's cell there.
    void FollowStripClick(CRynSegmentCtrl& editor);
    bool OnPatternBarNotify(uint16_t code);
    void UpdatePatternBar(int32_t shownCell, bool isProtected);
    void ForgetHarmonyCell();
    void MarkPartnerPatterns(CRynMatrixCtrl& chooser, int32_t shownCell);
    void SetCurrentTrack(uint16_t trackId);
    int CurrentKind() const;
    // The cell of the current track that the play is in; KEP_NONE outside this section.
    int32_t PlayedCell();
    // Play Bar and Play Special keep the harmony shown where the cursor is.
    static bool FollowsPlay(int command) { return command != 59916 && command != 59946; }
    // The Record command: the record dialog for the cell at the cursor.

    void StoreView(const RynSegmentView& view);
    // The current track's view also goes to its editor.
    void StoreRecordView(uint16_t trackId, const RynSegmentView& view) override;

    CRynMatrixCtrl* chordChooser_;
    CRynMatrixCtrl* scaleChooser_;
    CRynSegmentCtrl* lyricEditor_;
    CRynSegmentCtrl* melodyEditor_;
    CRynSegmentCtrl* rhythmEditor_;
    CRynSegmentCtrl* drumEditor_;
    CRynSegmentBar* segmentBar_ = nullptr;
    CRynPatternBar* patternBar_ = nullptr;
    CRynPatrelPanel* relationPanel_ = nullptr;
    uint16_t currentTrack_ = 0;
    int32_t shownHarmonyCell_ = KEP_NONE;
    // The events selected before the editor's last change, for the undo step.
    std::vector<int32_t> eventsBefore_;
    std::vector<int32_t> eventsAfter_;
};
