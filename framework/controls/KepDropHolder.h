#pragma once
#include "framework/windows/KepDialog.h"
#include "platform/gdi/KepGdiTypes.h"
#include "platform/ui/KepMessageTarget.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>

// Messages from the holder to its list, and the list's id inside the holder.
inline constexpr uint32_t KEP_DROP_FILL = 0x1405;
inline constexpr uint32_t KEP_DROP_GET_VALUE = 0x1406;
inline constexpr uint32_t KEP_DROP_GET_SECOND = 0x1407;
inline constexpr int KEP_DROP_LIST_ID = 7273;
inline constexpr int KEP_DROP_HOLDER_ID = 7275;
// Codes from the list to the holder.
inline constexpr uint16_t KEP_DL_KILLFOCUS = 0x441;
inline constexpr uint16_t KEP_DL_COMMIT = 0x442;
inline constexpr uint16_t KEP_DL_CANCEL = 0x443;
inline constexpr uint16_t KEP_DL_TAB = 0x444;
inline constexpr uint16_t KEP_DL_SELCHANGE = 0x448;
inline constexpr uint16_t KEP_DL_SECONDCHANGE = 0x449;
inline constexpr uint16_t KEP_DL_ACTION = 0x44A;
// Codes from the holder to its owner.
inline constexpr uint16_t KEP_DH_ACTION = 0x436;
inline constexpr uint16_t KEP_DH_SECOND = 0x437;
inline constexpr uint16_t KEP_DH_VALUE = 0x438;
inline constexpr uint16_t KEP_DH_CLOSED = 0x439;
inline constexpr uint16_t KEP_DH_COMMITTED = 0x43A;

class CKepDropHolder;

// The fill block of KEP_DROP_FILL: the list reads its entries from listData, whose
// layout the list class fixes.
struct KepDropFill {
    CKepDropHolder* holder = nullptr;
    uint16_t flags = 0;
    bool select = false;
    int32_t value = 0;
    const void* listData = nullptr;
};

// Makes the list window inside the holder: the "run-time class" of the list. The
// creation parameter is the item height (0 keeps the list's own).
using KepDropListFactory = std::function<QWidget*(QWidget* holder, int itemHeight)>;

struct KepDropOpen {
    QRect rect;                 // in the parent's client coordinates
    QWidget* parent = nullptr;
    int ownerId = 0;
    bool thickBorder = false;
    bool dropDown = true;
    bool fitHeight = true;
    KepDropListFactory makeList;
    uint16_t fillFlags = 0;
    const QFont* font = nullptr;
    bool select = false;
    int32_t value = 0;
    const void* listData = nullptr;
    int itemHeight = 0;
};

// The frame in which every drop-down list of the program opens. It fills the list,
// relays the list's reports to its owner as WM_COMMAND notifications, and closes the list
// when the user commits, cancels, tabs away, loses the focus or clicks elsewhere.
class CKepDropHolder : public QWidget, public KepMessageTarget {
public:
    CKepDropHolder();
    ~CKepDropHolder() override;

    bool Open(const KepDropOpen& request);
    void Close(bool committed);
    void CancelDrop(bool committed);
    void FocusList();
    bool IsOpen() const { return !list_.isNull(); }
    int GetOwnerId() const { return ownerId_; }
    // True while the list is being cancelled: the value reported is the opening value.
    bool IsCancelling() const { return cancelling_; }
    int32_t GetValue() const { return value_; }
    int32_t GetSecondValue() const { return second_; }
    QWidget* GetList() const { return list_.data(); }
    // The window that receives the notifications instead of the parent.
    void SetOwner(QObject* owner) { owner_ = owner; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QObject* NotifyTarget() const;
    void Notify(uint16_t code);

    QPointer<QWidget> list_;
    QPointer<QObject> owner_;
    int ownerId_ = 0;
    bool closing_ = false;
    bool cancelling_ = false;
    bool thick_ = false;
    int32_t opening_ = 0;
    int32_t value_ = 0;
    int32_t second_ = 0;
};
