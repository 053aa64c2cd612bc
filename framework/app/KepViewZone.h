#pragma once
#include "framework/frame/KepCmdTarget.h"
#include "platform/ui/UiDefs.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepView;
class QMenu;
class QWidget;

// Divider limits travel as one value: the smallest percent in the low 16 bits, the largest
// in the high 16 bits.
inline constexpr uint32_t kKepDefaultDividerLimits = 0x004B0019;

// The base of every zone of the view: not a window but a command target that owns or
// borrows the child windows of one page of the main window, tells the view how to lay
// them out, and receives what the view routes to its current entry.
class CKepViewZone : public CKepCmdTarget {
public:
    explicit CKepViewZone(CKepView* view);
    ~CKepViewZone() override;

    CKepView* GetView() const { return view_; }

    // Makes one layout per layout id that the zone's entries use and hands each to
    // CKepView::SetLayout; on start-up and after the layout or display settings change.
    virtual void CreateLayouts() = 0;
    // The space bar in the main window; true swallows it.
    virtual bool OnSpaceKey();
    // Replaces the "DYNMENU" placeholder at the position; the default removes it.
    virtual void FillDynamicMenu(QMenu* menu, int position);
    // One text and one command id (0 for none) per status bar pane; the default gives none.
    virtual void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids);
    virtual void OnViewFocus(QWidget* lost);
    // Asked on the current zone before the view changes its selection; false keeps it.
    virtual bool CanActivate(int group, int entry);
    // On the new current zone after the change; the default lays the view out.
    virtual void OnActivate(int group, int entry);
    // When a drag of a divider of the current layout starts; false forbids it.
    virtual bool GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item);
    virtual void OnDividerMoved(uint16_t layoutId, int item, int percent);
    // A control notification (a code other than 0) that reaches the view; true when handled.
    virtual bool OnControlCommand(int id, uint16_t code);
    virtual bool OnControlNotify(int id, const void* header, LRESULT* result);
    // Printable reports: their table and count; flag bit 0 allows a preview, bit 15 says
    // the zone prints by itself through the three calls below.
    virtual const void* GetReportInfo(int& count, uint16_t& flags);
    virtual void PrintPreview(int value);
    virtual void Print();
    virtual void PageSetup();

    // The zone's own commands and their states; a zone that declares none handles none.
    virtual bool OnCmdMsg(int id);
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;

private:
    CKepView* view_;
};
