#pragma once
#include "framework/app/KepView.h"

#include <memory>
#include <vector>

class CKepViewZone;

// The program's one view: an entry tab strip along the bottom and no group strip, one
// unnamed group holding an entry for each zone of the zone table, the Mixer view first.
class CKestrovaView : public CKepView {
public:
    explicit CKestrovaView(CKepDoc* document, QWidget* parent = nullptr);
    ~CKestrovaView() override;

    CKepViewZone* GetZoneAt(int row) const;
    // The zones lay themselves out anew (layout or display settings changed).
    void CreateAllLayouts();
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;
    // A modal window over the frame, or the view hidden: this window's playing song stops.
    void OnFrameDisabled() override;
    // A dragged divider: the other windows take the layout anew.
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<std::unique_ptr<CKepViewZone>> zones_;
};
