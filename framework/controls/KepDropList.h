#pragma once
#include "platform/gdi/KepGdiTypes.h"
#include "platform/ui/KepMessageTarget.h"

#include <QListWidget>

#include <string>
#include <vector>

class CKepDropHolder;
class QObject;

// The list data of the plain drop list: the entries' values in display order, their
// texts (unless a drawer draws them), the drawer, and the colours.
struct KepDropListData {
    const std::vector<int32_t>* values = nullptr;
    const std::vector<std::string>* texts = nullptr;  // Windows-1252
    QObject* drawer = nullptr;
    KepColor textColor = 0;
    KepColor background = 0xFFFFFF;
};

// The plain list that opens in a drop holder. Fill flag bit 0: a drawer draws the entries.
class CKepDropList : public QListWidget, public KepMessageTarget {
public:
    CKepDropList(QWidget* holder, int itemHeight);
    static QWidget* Make(QWidget* holder, int itemHeight) { return new CKepDropList(holder, itemHeight); }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int ItemHeight() const;
    QObject* Drawer() const { return drawer_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    LRESULT Fill(const struct KepDropFill& fill);
    void ToHolder(uint16_t code, bool post);
    void ReflectSelChange();

    CKepDropHolder* holder_ = nullptr;
    bool drawerMode_ = false;
    QObject* drawer_ = nullptr;
    int itemHeight_ = 0;
};
