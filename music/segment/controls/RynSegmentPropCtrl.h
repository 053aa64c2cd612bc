#pragma once
#include "framework/controls/KepCtrl.h"
#include "music/segment/model/RynEventGridModel.h"

#include <QPoint>
#include <QTimer>

#include <string>
#include <vector>

class CKepPropGridCtrl;
class CRynSegmentLayout;

// The property lane beside the event grid: the attributes of the selected events (mode 1)
// or the creation tool's defaults (mode 2) in a property grid, under a header that names
// what it shows and carries a button that hides the lane. The lane never changes events:
// it tells its parent that a value changed, and the parent reads the values back.
class CRynSegmentPropCtrl : public CKepCtrl {
public:
    static constexpr int kGridId = 1;
    // Notifications to the parent.
    static constexpr uint16_t kValuesChanged = 0x5F8;
    static constexpr uint16_t kHideClicked = 0x5F9;
    static constexpr uint16_t kRightButton = 0x5FC;

    explicit CRynSegmentPropCtrl(QWidget* parent = nullptr);
    ~CRynSegmentPropCtrl() override;

    void Attach(const CRynSegmentLayout* layout);
    // Moves the lane to the layout's lane rectangle and arranges its parts.
    void Reposition();
    // Shows a content: mode 0 nothing, 1 the selection, 2 the tool defaults. Rows are rebuilt
    // only when more than the values changed (or when forced), so an open editor stays open.
    void Update(int mode, const RynLaneValues& values, int32_t timingLimit, bool force);
    // The values of every row that has one; rows left empty are left out.
    void GetValues(RynLaneValues& out) const;
    int GetMode() const { return mode_; }
    // The kinds the Type row offers: those of the edited segment's class.
    void SetKinds(const std::vector<uint32_t>& kinds);
    // The current row's editor opened again, what was typed in it stored first (F2).
    void EditCurrentRow();
    // The band just left of the lane that drags its width, in the parent's coordinates.
    KepRect GetSplitterRect(int32_t width) const;

    CKepPropGridCtrl* Grid() const { return grid_; }
    const KepRect& GetHeaderRect() const { return headerRect_; }
    const KepRect& GetHideRect() const { return hideRect_; }
    // The text the grid shows for a row, by attribute.
    std::string GetRowText(uint32_t attribute) const;

protected:
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(int id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // F2, the editor's edit key, reaches the lane from the row's editor or the grid.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

public:
    // The hide button's tip shows 1000 ms after the pointer came to rest on it (also when moving
    // on from a tip) and hides after 5000 ms. The delay now pending, 0 for none.
    static constexpr int kTipDelayMs = 1000;
    static constexpr int kTipShownMs = 5000;
    int GetPendingTipDelay() const { return tipTimer_.isActive() ? tipTimer_.interval() : 0; }

private:
    void ShowHideTip();
    void ArrangeParts();
    bool NeedsRebuild(int mode, const RynLaneValues& values, int32_t timingLimit) const;
    void BuildRows(const RynLaneValues& values);
    void AddRow(uint32_t attribute, const RynLaneValues& values);
    void RefreshValues(const RynLaneValues& values);
    int32_t ShownValue(uint32_t attribute, int32_t value) const;
    void BuildToneList(bool low);
    bool PercentVelocities() const;
    std::string FormatRow(uint32_t attribute, int32_t value) const;
    int32_t ParseRow(uint32_t attribute, const std::string& text) const;
    void SetHover(bool hover);

    const CRynSegmentLayout* layout_ = nullptr;
    CKepPropGridCtrl* grid_ = nullptr;
    int mode_ = 0;
    int32_t timingLimit_ = 0;
    int32_t minimumDuration_ = 1;
    int32_t lowCeiling_ = 0;
    int32_t highFloor_ = 0;
    std::string dataBytes_;
    std::vector<int32_t> dynamicValues_, rollValues_, equalizeValues_;
    std::vector<int32_t> pitchValues_, lowValues_, highValues_, typeValues_, intervalValues_, bendValues_,
        sustainValues_;
    std::vector<std::string> pitchTexts_, lowTexts_, highTexts_, typeTexts_, intervalTexts_, bendTexts_,
        sustainTexts_;
    mutable std::string formatted_;
    KepRect gridRect_{}, headerRect_{}, hideRect_{};
    bool hover_ = false;
    bool pressed_ = false;
    QTimer tipTimer_;
    QPoint lastMouse_{-1, -1};
};
