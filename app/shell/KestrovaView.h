#pragma once
#include "music/views/RynSongView.h"

#include <memory>
#include <vector>

class CKepViewZone;
class CRynMatrixCtrl;
class CRynMixerPanel;
class CRynSectionCtrl;
class CRynSectionMixerZone;
class CRynSectionTrackZone;
class CRynSegmentBar;
class CRynSegmentCtrl;
class CRynStaffBar;
class CRynStaffCtrl;
class CRynStaffEditorZone;
class CRynTransportBar;
class CKepTutorialsZone;
class CRynNetworkZone;

// The program's one view: an entry tab strip along the bottom and no group strip, one
// unnamed group holding an entry for each zone of the zone table, the Mixer view first. It
// owns the children the zones show (the section grid, the matrix choosers, the mixer panel
// and the transport bar) and gives them the song's section whenever the song changes.
class CKestrovaView : public CRynSongView {
public:
    // Child ids.
    static constexpr int kGridId = 1;
    static constexpr int kFirstMatrixId = 2;
    static constexpr int kSecondMatrixId = 3;
    static constexpr int kMixerPanelId = 14;
    static constexpr int kTransportBarId = 15;
    static constexpr int kStaffBarId = 16;
    static constexpr int kStaffId = 17;

    explicit CKestrovaView(CKepDoc* document, QWidget* parent = nullptr);
    ~CKestrovaView() override;

    CKepViewZone* GetZoneAt(int row) const;
    CRynSectionCtrl* GetGrid() const { return grid_; }
    CRynMixerPanel* GetMixerPanel() const { return mixerPanel_; }
    CRynTransportBar* GetTransportBar() const { return transportBar_; }
    CRynSectionMixerZone* GetMixerZone() const { return mixerZone_; }
    CKepTutorialsZone* GetTutorialsZone() const { return tutorialsZone_; }
    CRynNetworkZone* GetNetworkZone() const { return networkZone_; }
    CRynSectionTrackZone* GetTrackZone() const { return trackZone_; }
    CRynSegmentCtrl* GetMelodyEditor() const { return melodyEditor_; }
    CRynSegmentCtrl* GetDrumEditor() const { return drumEditor_; }
    CRynSegmentCtrl* GetLyricEditor() const { return lyricEditor_; }
    CRynSegmentCtrl* GetRhythmEditor() const { return rhythmEditor_; }
    CRynSegmentBar* GetSegmentBar() const { return segmentBar_; }
    CRynStaffCtrl* GetStaffCtrl() const { return staff_; }
    CRynStaffEditorZone* GetStaffZone() const { return staffZone_; }
    // The zones lay themselves out anew (layout or display settings changed).
    void CreateAllLayouts();
    // The grid shows the song's section; reset also puts its cursor at the start.
    void ShowSongSection(bool reset);
    bool ShowSection(uint16_t sectionId) override;
    // Both banners take the song's caption and credits; true when the song is protected.
    bool ShowSongTitle();
    void OnSongChanged(bool replaced) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;
    // A modal window over the frame, or the view hidden: this window's playing song stops.
    void OnFrameDisabled() override;
    // The program ends: a community session is logged out first.
    void OnAppExit() override;
    // While the song plays: the transport bar's location shows the play position.
    void RefreshLocationText();
    // A dragged divider: the other windows take the layout anew.
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override;

protected:
    void hideEvent(QHideEvent* event) override;
    // The transport bar shows the commands' states from the first picture on.
    void showEvent(QShowEvent* event) override;

private:
    void OnNotice(int id);
    // 0xD005: the bars and panels of the view take the scheme, gradients and flat look.
    void OnSchemeChanged();
    // The Tutorials zone with its tree, page and bar.
    std::unique_ptr<CKepViewZone> CreateTutorialsZone();
    // The Network zone with its browser and bar.
    std::unique_ptr<CKepViewZone> CreateNetworkZone();

    CRynSectionCtrl* grid_ = nullptr;
    CRynMatrixCtrl* firstMatrix_ = nullptr;
    CRynMatrixCtrl* secondMatrix_ = nullptr;
    CRynMixerPanel* mixerPanel_ = nullptr;
    CRynTransportBar* transportBar_ = nullptr;
    CRynSectionMixerZone* mixerZone_ = nullptr;
    CKepTutorialsZone* tutorialsZone_ = nullptr;
    CRynNetworkZone* networkZone_ = nullptr;
    CRynSectionTrackZone* trackZone_ = nullptr;
    CRynSegmentCtrl* melodyEditor_ = nullptr;
    CRynSegmentCtrl* drumEditor_ = nullptr;
    CRynSegmentCtrl* lyricEditor_ = nullptr;
    CRynSegmentCtrl* rhythmEditor_ = nullptr;
    CRynSegmentBar* segmentBar_ = nullptr;
    CRynStaffCtrl* staff_ = nullptr;
    CRynStaffBar* staffBar_ = nullptr;
    CRynStaffEditorZone* staffZone_ = nullptr;
    std::vector<std::unique_ptr<CKepViewZone>> zones_;
};
