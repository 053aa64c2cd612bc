#pragma once
#include "platform/ui/VrxDialog.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// Message to an open drop holder: a mouse button went down on another window (first
// parameter); the holder closes its list unless that is its owner or opener.
inline constexpr uint32_t KEP_DROP_CLICK_OUTSIDE = 0x1408;
// Widgets that hold an open drop-down list carry this property set to true.
inline constexpr const char* kKepDropHolderProperty = "kepDropHolder";

// The base of the program's dialogs: a help topic chosen by dialog id and help context,
// tooltips that show each control's own text, the closing of an open drop-down list when
// the user clicks elsewhere, and on request resizing by dragging a border symmetrically
// about the dialog's centre.
class CKepDialog : public CVrxDialog {
public:
    CKepDialog(int templateId, QWidget* parent = nullptr, uint16_t helpContext = 0);
    ~CKepDialog() override;

    uint32_t GetDialogId32() const { return dialogId_; }
    uint16_t GetHelpContext() const { return helpContext_; }

    // Gives each listed control a tooltip with its text at this moment, in place of the tips
    // of an earlier list; nothing for an empty list.
    void AddToolTips(const std::vector<int>& controlIds);
    bool HasToolTips() const { return hasToolTips_; }

    void EnableBorderResize(bool on);
    bool IsBorderResizeOn() const { return resizeOn_; }
    QSize GetMinimumSize() const { return minSize_; }
    QSize GetMaximumSize() const { return maxSize_; }
    // Clamps the size to the limits (the minimum wins), centres the dialog on the
    // reference rectangle (the work area for a null one) and answers the size used.
    QSize PlaceCentred(int width, int height, const QRect& reference);
    // The border band under a screen point: 0 none, 1-8 clockwise from the top-left corner.
    int HitTestBorder(const QPoint& screenPoint) const;
    int GetDragEdge() const { return dragEdge_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // WM_COMMANDHELP: shows the dialog's topic; false when it has none.
    virtual bool OnCommandHelp();

    // A dialog whose topic depends on how it was set up chooses the help variant after construction.
    void SetHelpContext(uint16_t helpContext) { helpContext_ = helpContext; }

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearDrag();
    void ShowEdgeCursor(int edge);

    uint32_t dialogId_;
    uint16_t helpContext_;
    bool resizeOn_ = false;
    QSize minSize_{INT32_MIN, INT32_MIN};
    QSize maxSize_{INT32_MIN, INT32_MIN};
    int dragEdge_ = 0;
    QRect dragStartRect_;
    QPoint dragStartPoint_;
    bool hasToolTips_ = false;
    std::vector<int> tipIds_;
    bool filtering_ = false;
};
