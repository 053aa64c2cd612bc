#pragma once
#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepDC.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepIconManager;
class CKepThemeXP;
class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_CHECKED = 0x8;
inline constexpr uint32_t MF_POPUP = 0x10;
inline constexpr uint32_t MF_OWNERDRAW = 0x100;
inline constexpr uint32_t MF_SEPARATOR = 0x800;

// Item states while an item is drawn.
inline constexpr uint32_t ODS_SELECTED = 0x1;
inline constexpr uint32_t ODS_GRAYED = 0x2;
inline constexpr uint32_t ODS_CHECKED = 0x8;
inline constexpr uint32_t ODS_HOTLIGHT = 0x40;
inline constexpr uint32_t ODS_INACTIVE = 0x80;
inline constexpr uint32_t ODS_NOACCEL = 0x100;

// The result of a menu character: the item it chooses, or the item it moves the highlight to.
inline constexpr uint32_t MNC_EXECUTE = 2;
inline constexpr uint32_t MNC_SELECT = 3;

// What a menu item shows: its text (mnemonics and, after a tab, the accelerator), flags
// and command id (0 for a separator).
struct KepMenuRecord {
    std::string text;
    uint32_t flags = 0;
    int id = 0;
    QAction* action = nullptr;
    QMenu* submenu = nullptr;
};

// The program's menu bar and every popup under it, drawn in the colours of the colour
// scheme: icons of the commands beside the text, check marks, accelerators right-aligned in
// one column. One wrapper per menu; the bar's wrapper owns those of its popups.
class CKepMenu {
public:
    explicit CKepMenu(int menuBar);
    ~CKepMenu();
    CKepMenu(const CKepMenu&) = delete;
    CKepMenu& operator=(const CKepMenu&) = delete;

    // Once at start-up: the look, the icons and the menu font's face.
    static void InitMenus(CKepIconManager* icons, const std::string& faceName, bool gradients);
    // The icons are going away: menus drawn from now on show none of them.
    static void ForgetIcons(const CKepIconManager* icons);
    static void BuildMenuBrushes(bool gradients);
    static bool IsThemed();
    static const KepLogFont& GetMenuFont();

    // Wraps a menu bar or a popup menu and its sub-menus.
    void Attach(QWidget* menu);
    QWidget* GetMenu() const { return menu_; }
    bool IsMenuBar() const { return menuBar_ != 0; }
    void SetColorScheme(uint16_t scheme);
    uint16_t GetColorScheme() const { return scheme_; }

    QAction* AppendItem(const std::string& text, uint32_t flags, int id, QMenu* submenu = nullptr);
    // Brings the records in line with the menu's items and wraps new sub-menus.
    void MakeOwnerDraw();
    bool ReplacePopup(int position, QMenu* submenu, const std::string& text);
    bool DeleteSubmenuWrapper(int position);
    void DestroyAll();
    // Pads each label so all accelerators start in one column.
    void AlignAccelerators();

    int GetItemCount() const { return static_cast<int>(records_.size()); }
    const KepMenuRecord* GetRecord(int index) const;
    int FindRecord(const QAction* action) const;
    KepSize MeasureItem(int index) const;
    void DrawItem(KepDC& dc, int index, const KepRect& rect, uint32_t state) const;
    // What a character typed in the open popup does, among the items shown and not greyed
    // whose mnemonic it is: the one such item is chosen (its position, MNC_EXECUTE in the high
    // word); where several share it the highlight moves to the next of them after the item at
    // `current` (MNC_SELECT), round to the first; 0 when no such item has it.
    uint32_t OnMenuChar(char character, int current = -1);
    // A key pressed in the open popup: a character chooses or highlights as OnMenuChar says
    // (a chosen submenu opens); a character no available item has is ignored. True when the
    // key was a character and so taken.
    bool OnMenuKey(const QKeyEvent& key);

    // The wrapper of a menu, or null.
    static CKepMenu* FromHandle(const QWidget* menu);
    CKepMenu* FindMenuWithSubmenu(const QMenu* submenu);
    static std::string GetItemText(QWidget* menu, int position);
    static std::string StripMnemonics(const std::string& text);
    static void DrawCheckMark(KepDC& dc, const KepRect& rect, KepColor color, bool raised);
    // Draws the border of a popup menu of the given size. A popup dropped from the menu bar
    // opens into the bar item it came from: no border line under that item.
    void DrawMenuFrame(KepDC& dc, const KepRect& window, const KepRect& client) const;
    // The screen rectangle of the bar item last drawn open, and where the popup window that
    // shows this menu stands (screen coordinates).
    void SetLastItemRect(const KepRect& screen) { lastItemRect_ = screen; }
    void SetPopupPosition(const KepRect& screen) { popup_ = screen; }
    // The wrapper of the menu that holds this one as a sub-menu, or null.
    CKepMenu* GetParentMenu() const;

private:
    QList<QAction*> Actions() const;
    KepColor Scheme(uint16_t element) const;
    void DrawBarItem(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, uint32_t state, bool themed) const;
    void DrawPopupItem(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, uint32_t state, bool themed) const;
    void DrawSubmenuArrow(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, KepColor colour) const;
    void DrawLabel(KepDC& dc, const KepMenuRecord& record, KepRect text, uint32_t state, KepColor color) const;

    int menuBar_;
    uint16_t scheme_ = 0;
    QWidget* menu_ = nullptr;
    KepRect lastItemRect_;
    KepRect popup_;
    std::vector<std::unique_ptr<KepMenuRecord>> records_;
    std::vector<std::unique_ptr<CKepMenu>> submenus_;
};

// Replaces every item that reads "DYNMENU" (string 6286), in sub-menus too, by what build
// puts at its position (build removes the placeholder); the walk goes on after what it put.
void KepExpandDynamicMenus(QWidget* menu, const std::function<void(QMenu*, int)>& build);
