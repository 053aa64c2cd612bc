#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>
#include <QListWidget>

#include <string>

inline constexpr uint16_t KEP_CLN_CHECKCHANGE = 0x458;

// A list whose items each carry a check box (unchecked, checked, indeterminate), an
// enabled flag, an own text colour and own fonts for the unchecked and checked states.
// The owner's item data travels beside the list's own record of each item.
class CKepCheckListBox : public QListWidget {
public:
    explicit CKepCheckListBox(QWidget* parent = nullptr);

    int AddString(const std::string& text);                 // Windows-1252
    int InsertString(int index, const std::string& text);   // -1 appends
    intptr_t GetItemData(int index) const;
    void SetItemData(int index, intptr_t ownerData);
    // From start (-1: 0) to the last item, the first whose owner data equals data; -1 none.
    int FindItemData(int start, intptr_t ownerData) const;
    int GetCheck(int index) const;
    void SetCheck(int index, int state);
    bool IsItemEnabled(int index) const;
    void EnableItem(int index, bool on);
    KepColor GetItemColor(int index) const;
    void SetItemColor(int index, KepColor color);
    void SetItemFonts(int index, const QFont* font, const QFont* checkedFont);
    // The font an item is drawn in, unchecked: its own, else the list's.
    QFont GetItemFont(int index) const;
    bool MoveItem(int index, bool up);
    // The item under a point and whether the point is on its check box; -1 for none.
    int CheckFromPoint(const QPoint& point, bool& inCheck) const;
    int MinimumItemHeight() const;

    // Where the check box of an item goes: by default 2 pixels right of where it is offered.
    virtual KepRect OnGetCheckPosition(const KepRect& item, const KepRect& check) const;
    virtual KepColor GetTextColor() const;
    virtual KepColor GetBackColor() const;
    virtual void OnCheckChanged(int index, int state);
    // Text and background of an item as drawn.
    KepColor DrawColor(bool text, bool selected, int index) const;

    static constexpr int kCheckWidth = 11;
    static constexpr int kCheckHeight = 11;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Toggle(int index);
    bool Valid(int index, uint16_t check) const;
};
