/*
 * Looks up system colours by number, from the application's palette where a role matches and from
 * a fixed table otherwise. KepGetSysColor falls back to KepGetClassicSysColor both without a
 * graphical application and for numbers with no palette role.
 */
#include "platform/gdi/KepSysColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The position is the COLOR_ number, so the order must not change. Number 25 has no constant but
// keeps its place, or those after it would shift.
constexpr KepColor kClassic[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x544E43, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

KepColor FromQColor(const QColor& color) {
    return KepRgb(uint32_t(color.red()), uint32_t(color.green()), uint32_t(color.blue()));
}

}  // namespace

KepColor KepGetClassicSysColor(int index) {
    // The limit follows the table's 31 entries. A number outside gives 0, which can't be told from
    // a black entry.
    if (index < 0 || index > 30) return 0;
    return kClassic[index];
}

KepColor KepGetSysColor(int index) {
    // The cast also fails for a plain QCoreApplication, which has no palette. The palette is
    // fetched anew on each call, so a change of theme shows the next time a colour is asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return KepGetClassicSysColor(index);
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(palette.color(QPalette::Text));
    case COLOR_MENU:
    case COLOR_MENUBAR: return FromQColor(palette.color(QPalette::Window));
    case COLOR_MENUTEXT: return FromQColor(palette.color(QPalette::WindowText));
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNTEXT: return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_BTNSHADOW: return FromQColor(palette.color(QPalette::Dark));
    case COLOR_BTNHIGHLIGHT: return FromQColor(palette.color(QPalette::Light));
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME: return FromQColor(palette.color(QPalette::Shadow));
    case COLOR_3DLIGHT: return FromQColor(palette.color(QPalette::Midlight));
    // Grey text is the one colour taken from the disabled group; the others use the palette's
    // current group.
    case COLOR_GRAYTEXT: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOBK: return FromQColor(palette.color(QPalette::ToolTipBase));
    case COLOR_INFOTEXT: return FromQColor(palette.color(QPalette::ToolTipText));
    case COLOR_HOTLIGHT: return FromQColor(palette.color(QPalette::Link));
    default: return KepGetClassicSysColor(index);
    }
}
