#pragma once
#include "music/views/RynSongZone.h"

#include <string>

class CRynStaffCtrl;
class CRynStaffSettings;

// The song zone that shows the current section as staff notation: it keeps the staff view
// in step with playback and the song view's selection, carries the staff commands (stave
// size, kerning, bars per line, wrapping, resolution, track clef) as undoable changes of the
// song's staff settings, and turns the staff view's notifications into song actions.
class CRynStaffZone : public CRynSongZone {
public:
    CRynStaffZone(CRynSongView* view, CRynStaffCtrl* staff);
    ~CRynStaffZone() override;

    CRynStaffCtrl* GetStaffCtrl() const { return staff_; }
    // "Selection:  %d Bars x %d Tracks"; false (no text) for a single cell.
    bool GetSelectionText(std::string& text) const;
    // The staff resolution divisor that suits the shown tracks of the section best.
    int AutoResolution() const;
    virtual bool OnStaffNotify(uint16_t code);
    virtual void AfterSelection() {}
    // A song notice: after a change of the song's structure (53510) or of its staff settings
    // (53523, 53524) the zone menu is built again when "Fixed Bars" no longer matches it (an undo
    // may have switched it). Answers 0.
    int OnSettingsNotify(int code);
    int GetMenuFixedBars() const { return menuFixedBars_; }
    virtual void OnCurrentTrackChanged() {}

    // CKepViewZone
    void OnViewFocus(QWidget* lost) override;
    void OnActivate(int group, int entry) override;
    bool OnControlCommand(int id, uint16_t code) override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    // The staff items (wrapping, fixed bars, stave size, kerning or bars per line, resolution)
    // go after the zone menu's placeholder.
    void FillDynamicMenu(QMenu* menu, int position) override;

    // CRynSongZone
    void OnPlayStarted(bool restart) override;
    void OnPlayPosition() override;
    void OnPlayStopped(int reason, int command) override;
    uint16_t GetCurrentSection() const override;
    uint16_t GetCurrentTrack() const override;
    bool GetSelectedBars(int& first, int& last, bool special) const override;
    void GetSelection(RynSongSelection& selection) const override;
    void SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection) override;
    bool UpdateCommand(CKepCmdUI& ui) override;
    bool ExecuteCommand(int id, bool skipCheck) override;
    bool OnCmdMsg(int id) override;
    // The staff icon takes the colour of the current track's part.
    void UpdateCommandIcons() override;

protected:
    const CRynStaffSettings* Settings() const;
    // The current track's index among the staff items when it can take a clef, else none.
    int ClefItem() const;
    // Copies the song's staff settings, lets the change edit the copy and applies it as one
    // undoable step.
    template <typename Change> void ChangeSettings(Change change);

private:
    bool StaffCommandState(CKepCmdUI& ui);

    CRynStaffCtrl* staff_;
    int32_t menuFixedBars_ = -1;
};

class CRynStaffBar;
class CRynTransportBar;

// The Staff view of the main window: the staff zone with the transport bar and the staff bar
// docked above or below the staff view, as the layout settings place them.
class CRynStaffEditorZone : public CRynStaffZone {
public:
    CRynStaffEditorZone(CRynSongView* view, CRynTransportBar* transportBar, CRynStaffCtrl* staff,
                        CRynStaffBar* staffBar);
    ~CRynStaffEditorZone() override;

    void Initialize(bool focus);
    CRynTransportBar* GetTransportBar() const { return transportBar_; }

    void CreateLayouts() override;
    bool OnControlCommand(int id, uint16_t code) override;
    // A style picked in the transport bar opens Change Style with that name.
    bool OnTransportNotify(uint16_t code);
    bool ExecuteCommand(int id, bool skipCheck) override;
    bool UpdateCommand(CKepCmdUI& ui) override;
    void OnCurrentTrackChanged() override;
    CRynStaffBar* GetStaffBar() const { return staffBar_; }

private:
    // Guitar Chord and Next Chord as tools, with the section's chord part for their sound.
    void OpenChordTool(int id);

    CRynTransportBar* transportBar_;
    CRynStaffBar* staffBar_;
};
