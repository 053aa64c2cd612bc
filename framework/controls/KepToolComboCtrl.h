/*
 * Adds a complete tool list, a split index and a drop-down list to the tool box; indices passed to
 * or returned by the public methods refer to the complete list, while the base box knows only the
 * tools now shown.
 */
#pragma once
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "framework/controls/KepToolBoxCtrl.h"

#include <QPointer>

// A tool box that shows the first tools as buttons and offers the rest in a drop-down
// list; the last button is a variable slot that takes the tool picked from the list.
class CKepToolComboCtrl : public CKepToolBoxCtrl {
public:
    explicit CKepToolComboCtrl(const QFont* tipFont = nullptr, QWidget* parent = nullptr);
    ~CKepToolComboCtrl() override;

    void SetTools(const CKepToolList& tools, int lastSlot) override;
    bool SelectTool(uint32_t id) override;
    uint32_t GetToolId(int index) const override;
    int GetCurrentIndex() const override;
    KepRect GetToolArea() const override;
    void SetColorScheme(uint16_t scheme) override;
    bool CloseDropList();
    int GetSplit() const { return split_; }
    CKepDropCtrl* DropButton() const { return drop_; }
    CKepDropHolder* Holder() const { return holder_; }
    std::string ToolTipAt(const QPoint& point) const override;

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnSize() override;
    void DrawExtra(KepDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceDropButton();
    void OpenList();
    void DrawEntry(const struct KepDrawItemStruct& item);
    int FullIndexOf(uint32_t id) const;

    int fullCount_ = 0;
    // Every tool given to SetTools, in its order; SelectTool rebuilds the shown buttons from it.
    CKepToolList full_;
    // Index in full_ of the variable slot and of the first list entry; KEP_NONE when every tool
    // has its own button.
    int split_ = KEP_NONE;
    CKepDropCtrl* drop_ = nullptr;
    CKepDropHolder* holder_ = nullptr;
    // Follows holder_ and becomes null if the holder is destroyed elsewhere.
    QPointer<CKepDropHolder> holderAlive_;
    // Tool ids of the last list opened; listData_ points to it.
    std::vector<int32_t> listValues_;
    KepDropListData listData_;
};
