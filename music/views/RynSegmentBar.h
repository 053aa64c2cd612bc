#pragma once
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/frame/KepDialogBar.h"

#include <QFont>

#include <string>
#include <vector>

class CKepButton;
class CKepToolComboCtrl;
class CKepDropComboCtrl;
class CKepDropValueCtrl;

// The segment editor's bar in the Track view: zoom, grid, snap, play, part and tool controls.
// Each control sends its command to the main window and shows the state the zone gives it.
class CRynSegmentBar : public CKepDialogBar {
public:
    static constexpr int kHZoomListId = 11387;
    static constexpr int kVZoomListId = 11390;
    static constexpr int kGridListId = 11393;
    static constexpr int kToolBoxId = 11402;
    static constexpr int kZoomToWidthId = 11449;
    static constexpr int kHZoomInId = 11388;
    static constexpr int kHZoomOutId = 11389;
    static constexpr int kZoomToHeightId = 11450;
    static constexpr int kVZoomInId = 11391;
    static constexpr int kVZoomOutId = 11392;
    static constexpr int kSnapId = 11394;
    static constexpr int kMoreGridId = 11395;
    static constexpr int kLessGridId = 11396;
    static constexpr int kPlayBarId = 11484;
    static constexpr int kPlayBarSoloId = 11483;
    static constexpr int kPartSetupId = 11438;
    static constexpr int kPartMuteId = 11871;
    static constexpr int kPropertiesId = 11454;
    static constexpr int kSelectAllId = 11452;

    explicit CRynSegmentBar(QWidget* parent = nullptr);

    bool Create(QWidget* parent, int id);
    // Shows a new part: its image on "Part Setup" and its tools in the tool box. The same
    // track again changes nothing.
    void SetPart(uint16_t trackId, const std::string& name, uint32_t imageId, const CKepToolList& tools);
    uint16_t GetTrackId() const { return trackId_; }
    void OnUpdateControls();
    CKepButton* GetButton(int id) const;
    CKepDropComboCtrl* GetList(int id) const;
    CKepToolComboCtrl* GetToolBox() const { return toolBox_; }
    // The command a control sends now; 0 when it sends nothing (a step past either end).
    int CommandOf(int id) const;
    bool CancelDropDown();
    // The buttons' tips again, with the placeholders expanded anew (the word for a bar).
    void RefreshToolTips();
    // After a change of the display colours: the part look again, when the bar is shown.
    void RefreshColors();

    KepSize CalcFixedLayout(bool stretch, bool horizontal) const override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;
    void moveEvent(QMoveEvent* event) override;
    void OnDraw(KepDC& dc) override;
    void GetSeparatorPositions(std::vector<int>& positions) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part's buttons repainted and the tool box given its tools again.
    void ApplyPartLook();
    void Send(int command);
    void Picked(int listId);

    std::vector<CKepButton*> buttons_;
    CKepDropValueCtrl* hzoom_ = nullptr;
    CKepDropValueCtrl* vzoom_ = nullptr;
    CKepDropComboCtrl* grid_ = nullptr;
    CKepToolComboCtrl* toolBox_ = nullptr;
    QFont toolTipFont_;
    CKepToolList tools_;
    // The tool box's tool as the bar last showed or sent it. Another one there is the user's
    // choice on its way: the command-state update, which may run first, leaves it alone.
    int shownTool_ = 0;
    std::string name_;
    uint16_t trackId_ = 0;
    bool updating_ = false;
};
