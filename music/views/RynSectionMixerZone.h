#pragma once
#include "music/views/RynSectionZone.h"

class CRynMixerPanel;

// The Mixer view: the section grid beside the mixer panel, with the transport bar above or
// below. Panel changes become undoable song changes and, while playing, reach the stream.
class CRynSectionMixerZone : public CRynSectionZone {
public:
    static constexpr uint16_t kLayoutId = 201;

    CRynSectionMixerZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid,
                         CRynMixerPanel* panel);
    ~CRynSectionMixerZone() override;

    CRynMixerPanel* GetPanel() const { return panel_; }
    void Initialize(bool focus);
    // The section's tempo and volume factors at the play position, on the master sliders.
    void UpdateFactors();

    void CreateLayouts() override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    void OnActivate(int group, int entry) override;
    bool GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item) override;
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override;
    bool OnControlCommand(int id, uint16_t code) override;
    void OnPlayPosition() override;
    void OnPlayLevels(int left, int right) override;
    void OnPlayStopped(int reason, int command) override;
    bool UpdateCommand(CKepCmdUI& ui) override;

private:
    bool OnPanelNotify(uint16_t code);

    CRynMixerPanel* panel_;
};
