#pragma once
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "platform/core/MulDiv.h"

#include <QPointer>

#include <string>
#include <vector>

// A drop-down list in the manner of a combo box: items of a text and a 32-bit value,
// the selected item's text in the field, and CBN_SELCHANGE when the list closes after the
// user moved through it.
class CKepDropComboCtrl : public CKepDropCtrl {
public:
    explicit CKepDropComboCtrl(QWidget* parent = nullptr);
    ~CKepDropComboCtrl() override;

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(texts_.size()); }
    int GetCurSel() const { return selection_; }
    int SetCurSel(int index);
    int SetItemData(int index, int32_t value);
    int32_t GetItemData(int index) const;
    std::string GetItemText(int index) const;
    int SelectItemData(int32_t value);
    int32_t GetCurItemData(int32_t fallback) const;
    int32_t GetAdjacentItemData(bool forward, int32_t fallback) const;
    void SetVisibleRows(int rows) { rows_ = rows; }
    bool IsDroppedDown() const { return holder_->IsOpen(); }
    void ShowDropDown(bool show);
    CKepDropHolder& Holder() { return *holder_; }
    // The list last closed on an entry the user chose (a click, Enter, Space or Tab), not
    // with Escape, by a click elsewhere or from the program.
    bool WasPicked() const { return picked_; }

    void OnDropDown(bool post) override;
    void OnDropRelease(bool post) override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void Renumber();
    void ShowSelection();

    // Made by the control; it lives in the window the list opens in while open.
    CKepDropHolder* holder_;
    QPointer<CKepDropHolder> holderAlive_;
    int rows_ = 12;
    int selection_ = -1;
    std::vector<int32_t> data_;
    std::vector<int32_t> positions_;
    std::vector<std::string> texts_;
    bool changed_ = false;
    bool picked_ = false;
    KepDropListData listData_;
};

// Most places that hold a drop combo also fill one with values.
#include "framework/controls/KepDropValueCtrl.h"
