#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "framework/controls/KepPropRow.h"
#include "framework/controls/VrxEditCtrl.h"
#include "platform/core/KepWheelSteps.h"
#include "platform/core/MulDiv.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <string>
#include <vector>

// Messages the grid sends its parent for rows whose text the parent keeps.
inline constexpr uint32_t KEP_GRID_PARSE = 0x1414;   // wParam row id, lParam const char*; KEP_NONE = invalid
inline constexpr uint32_t KEP_GRID_FORMAT = 0x1415;  // wParam row id, lParam value; answers const char*
// Notifications to the parent.
inline constexpr uint16_t KEP_GN_TABOUT = 0x474;
inline constexpr uint16_t KEP_GN_UPOUT = 0x476;
inline constexpr uint16_t KEP_GN_DOWNOUT = 0x477;
inline constexpr uint16_t KEP_GN_EDITMOVED = 0x478;
inline constexpr uint16_t KEP_GN_CHANGED = 0x479;
inline constexpr int KEP_GRID_SCROLL_ID = 1501;
inline constexpr int KEP_GRID_DROP_ID = 1502;
inline constexpr int KEP_GRID_EDIT_ID = 1503;

// A two-column grid of named values with an editor in place on the row being edited.
class CKepPropGridCtrl : public CKepCtrl {
public:
    explicit CKepPropGridCtrl(QWidget* parent = nullptr);
    ~CKepPropGridCtrl() override;

    bool CreateFromItem(QWidget* parent, int itemId);
    void SetColors(KepColor nameText, KepColor nameBack, bool dotLeaders, KepColor valueText, KepColor valueBack,
                   KepColor headingText, KepColor headingBack, bool headingRule, bool headingBold, KepColor gridLine,
                   KepColor emptyArea);
    void Reset(int nameProportion, int valueProportion, int gridLineWidth);
    void SetFixedRowHeight(int height);
    int GetRowHeight() const;
    int GetTotalHeight() const;
    KepLogFont GetValueFont() const { return normalFont_; }

    void AddRow(const CKepPropRow& row, int32_t value, bool unset);
    void InsertRow(int index, const CKepPropRow& row, int32_t value, bool unset);
    void RemoveRow(int index);
    void RemoveAllRows();
    void SetRow(int index, const CKepPropRow& row);
    void SetRowEnabled(int index, bool enabled);
    const CKepPropRow& GetRow(int index) const;
    int32_t GetRowId(int index) const { return GetRow(index).id; }
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    int FindRow(int32_t id) const;

    int32_t GetValue(int index) const;
    int32_t GetValueById(int32_t id) const { return GetValue(FindRow(id)); }
    bool IsValueUnset(int index) const;
    bool IsValueUnsetById(int32_t id) const;
    void SetValue(int index, int32_t value);
    void SetValueById(int32_t id, int32_t value) { SetValue(FindRow(id), value); }
    void SetValueUnset(int index);
    int FindRowByValue(int32_t value) const;

    void RedrawRow(int index);
    void RedrawRowById(int32_t id);
    void ScrollTo(int topRow);
    void EnsureVisible(int row);
    int GetTopRow() const { return topRow_; }
    int GetVisibleRows() const { return EnsureLayout(), visibleRows_; }
    bool HasScrollBar() const { return EnsureLayout(), scrollVisible_; }
    std::string GetValueText(int index) const;
    // The text the value cell shows when no editor covers it.
    std::string GetCellText(int index) const;

    static int32_t NormalizeValue(int32_t value, const CKepPropRow& row);
    static bool IsEditableType(uint32_t type);
    static bool IsListType(uint32_t type);

    // Editing in place.
    void BeginEdit(int row);
    // Ends editing without storing what was typed: for an owner that replaces the rows' values.
    void DropEdit();
    // For a host told the grid was left past its first or last row (tab-out, up-out, down-out):
    // ends the edit and gives the focus to the tab stop after the grid, or before it for up-out
    // and Shift+Tab. With within, only that window's own controls count.
    void FocusNeighbour(uint16_t code, const QWidget* within = nullptr);
    void SelectRow(int row);
    int GetCurrentRow() const { return current_; }
    bool IsFocusInside(QWidget* window = nullptr) const;
    int FindEditableRow(int start, bool forward, bool wrap) const;
    int HitDropButton(int x, int y) const;
    int MaxValueChars(int row) const;
    bool ParseValueText(int32_t& value, const std::string& text, int row) const;
    // The tooltip text for a point: the value text when it does not fit its cell.
    std::string ToolTipTextAt(const QPoint& point) const;
    // A cut value shows whole once the pointer has rested on it (sooner when moving on from a
    // tip), in the small interface font, for five seconds.
    static constexpr int kTipInitialMs = 800;
    static constexpr int kTipReshowMs = 500;
    static constexpr int kTipShownMs = 5000;
    int GetPendingTipDelay() const { return tipTimer_.isActive() ? tipTimer_.interval() : 0; }
    KepRect GetRowRect(bool nameCell, int index) const;
    int RowFromY(int y) const;

    CVrxEditCtrl* Editor() const { return edit_; }
    CKepDropCtrl* DropControl() const { return drop_; }
    CKepDropHolder* Holder() const { return holder_; }
    void ScrollByWheel(int delta);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void RecalcLayout();
    void PlaceEditor();
    void CreateEditor(bool leftAligned);
    QFont ValueFont() const;
    void ColourEditor();
    void OpenList();
    void OnListClosed(bool committed);
    void Navigate(uint16_t code);
    std::string FormatValue(int32_t value, const CKepPropRow& row) const;
    std::string SwitchText(const CKepPropRow& row, int32_t value) const;
    void DrawListEntry(const struct KepDrawItemStruct& item);
    void CheckIndex(int index, uint16_t check) const;
    void Post(uint16_t code);
    void Send(uint16_t code);
    QWidget* Parent() const;
    void Restart(int row);

    std::vector<int32_t> switchValues_{0, 1};
    KepColor nameText_, nameBack_, headingText_, headingBack_, valueText_, valueBack_, gridLine_, emptyArea_;
    bool dotLeaders_ = true;
    bool headingBold_ = true;
    bool headingRule_ = false;
    int nameProportion_ = 0;
    int valueProportion_ = 0;
    int lineWidth_ = 0;
    int fixedRowHeight_ = 0;
    std::vector<CKepPropRow> rows_;
    std::vector<int32_t> values_;
    std::vector<bool> unset_;
    QScrollBar* scroll_ = nullptr;
    CKepDropCtrl* drop_ = nullptr;
    CKepDropHolder* holder_ = nullptr;
    QPointer<CKepDropHolder> holderAlive_;
    CVrxEditCtrl* edit_ = nullptr;
    bool editLeft_ = false;
    int charWidth_ = 0;
    int margin_ = 0;
    int dropWidth_ = 0;
    int rowHeight_ = 0;
    int nameWidth_ = 0;
    int rowWidth_ = 0;
    int visibleRows_ = 0;
    bool scrollVisible_ = false;
    KepLogFont normalFont_;
    KepLogFont boldFont_;
    int topRow_ = 0;
    int largestTop_ = 0;
    int current_ = KEP_NONE;
    int prefixWidth_ = 0;
    int editorWidth_ = 0;
    int32_t pendingValue_ = 0;
    bool pendingUnset_ = false;
    bool textChanged_ = false;
    bool busy_ = false;
    QPoint lastMouse_;
    QTimer tipTimer_;
    void ShowTip();
    KepDropListData listData_;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
