#pragma once
#include "framework/drawing/KepIconProvider.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QListWidget>
#include <QTreeWidget>

#include <functional>
#include <string>

// A list with its own colours and a read-only switch that keeps the mouse from changing
// the selection (the keyboard still moves it).
class CKepListBox : public QListWidget {
public:
    explicit CKepListBox(QWidget* parent = nullptr);
    // Takes the place of a list of a dialog's form: its rectangle, id, stacking and tab order,
    // and the selection notification (LBN_SELCHANGE) the form's list sent. False when the form
    // has no such item.
    bool CreateFromItem(QWidget* parent, int itemId);
    void SetColors(KepColor text, KepColor background);
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return readOnly_; }
    // Tabs in the lines align on stops this many dialog units apart (in the list's font);
    // 0 gives the lines the toolkit's own stops back.
    void SetTabStops(int dialogUnits);
    int GetTabStopPixels() const { return tabStop_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The toolkit makes a clicked row current before it selects it: the owner hears of the
    // change once the row is both, as it reads the selection. A list of one choice never loses
    // its chosen row to the mouse.
    void PassMouse(const std::function<void()>& pass);

    bool readOnly_ = false;
    bool holdNotice_ = false;
    int tabStop_ = 0;
};

inline constexpr uint32_t LVS_EX_GRIDLINES = 0x1;
inline constexpr uint32_t LVS_EX_CHECKBOXES = 0x4;
inline constexpr uint32_t LVS_EX_HEADERDRAGDROP = 0x10;
inline constexpr uint32_t LVS_EX_FULLROWSELECT = 0x20;

// A list view with helpers for check boxes, selection and its header.
class CKepListViewCtrl : public QTreeWidget {
public:
    explicit CKepListViewCtrl(QWidget* parent = nullptr);
    // Switches the given extended-style bits on and keeps the others: check boxes on every row
    // (also rows added later), selection of whole rows, grid lines, headings that can be dragged.
    void SetExtendedStyle(uint32_t bits);
    uint32_t GetExtendedStyle() const { return extended_; }
    void CheckAll(bool on);
    bool IsItemSelected(int index) const;
    void SetHeaderFont(const QFont* font);
    // Buttons: clickable headings; drag: columns can be moved.
    void SetHeaderStyle(bool buttons, bool drag);

private:
    void GiveCheckBoxes(int first, int last);
    uint32_t extended_ = 0;
};

// Large icons with a caption under each on a dark background, to choose among a few kinds.
using KepIconSource = std::function<QIcon(uint32_t iconId)>;
class CKepIconListBox : public QListWidget {
public:
    explicit CKepIconListBox(KepIconSource icons, QWidget* parent = nullptr);
    // Icons drawn by the application's icon manager.
    explicit CKepIconListBox(KepIconProvider* provider, QWidget* parent = nullptr);
    KepIconProvider* Provider() const { return provider_; }
    int AddItem(const std::string& caption, uint32_t iconId);
    QIcon IconOf(uint32_t id) const { return icons_ ? icons_(id) : QIcon(); }
    KepColor TextColor() const { return text_; }
    KepColor BackColor() const { return back_; }
    static constexpr int kItemHeight = 70;
    static constexpr int kIconSize = 32;

private:
    KepIconSource icons_;
    KepIconProvider* provider_ = nullptr;
    KepColor text_;
    KepColor back_;
};
