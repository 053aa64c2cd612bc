/*
 * Paints and measures the menus that have a CKepMenu wrapper and hands everything else to the base
 * style. Sizing and painting both start from the widget's wrapper, find the record that the Qt
 * option stands for and let the wrapper do the work. Sizing finds it by text, painting by
 * position. Painting also feeds screen positions back: an open bar item stores its rectangle and a
 * themed popup stores its own, so that the wrapper has them when it draws the popup's frame.
 */
#include "framework/frame/KepMenuStyle.h"

#include "framework/drawing/KepThemeXP.h"
#include "framework/frame/KepMenu.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
// Goes to the trace scopes with a number that differs in each function, 1 to 8 here.
constexpr uint16_t kFileId = 1012;
}  // namespace

namespace {

// The wrapper and record index of the item an option stands for; -1 when it is none of ours.
int ItemOf(const QStyleOption* option, const QWidget* widget, const CKepMenu*& wrapper)
{
    CVrxTraceScope trace(kFileId, 1);
    wrapper = CKepMenu::FromHandle(widget);
    if (wrapper == nullptr)
        return -1;
    QAction* action = nullptr;
    // The option carries no QAction, so the centre of its rectangle is used to ask the widget
    // which action lies there. This relies on the widget having laid out its items.
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        action = menu->actionAt(option->rect.center());
    else if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
        action = bar->actionAt(option->rect.center());
    return action != nullptr ? wrapper->FindRecord(action) : -1;
}

// The record an item being measured stands for: found by its text, in order.
int MeasuredItem(const QStyleOptionMenuItem* item, const QWidget* widget, const CKepMenu*& wrapper)
{
    CVrxTraceScope trace(kFileId, 2);
    wrapper = CKepMenu::FromHandle(widget);
    if (wrapper == nullptr)
        return -1;
    for (int i = 0; i < wrapper->GetItemCount(); ++i) {
        const KepMenuRecord* record = wrapper->GetRecord(i);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            if (record->flags & MF_SEPARATOR)
                return i;
            continue;
        }
        // Positions are of no use here, since sizes are asked for while the layout is still being
        // worked out. Where two items have the same text, the first record is returned.
        if (record->action != nullptr && record->action->text() == item->text)
            return i;
    }
    return -1;
}

KepRect ToKep(const QRect& r)
{
    CVrxTraceScope trace(kFileId, 3);
    // QRect's right() and bottom() are the last pixels inside, while KepRect's edges lie one past
    // them. A QRect at 10,5 of size 20x8 has right 29 and bottom 12 and becomes {10, 5, 30, 13}.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

// A new style is created from the application style's name because QProxyStyle takes ownership of
// its base; passing the application's own style object would take it over.
KepMenuStyle::KepMenuStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

KepMenuStyle* KepMenuStyle::Instance()
{
    CVrxTraceScope trace(kFileId, 4);
    // Created on the first call and shared from then on. The parent is qApp, so the application
    // object must exist by then and deletes the style when it goes.
    static KepMenuStyle* style = [] {
        auto* created = new KepMenuStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void KepMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepMenu* wrapper = nullptr;
    if (element == CE_MenuItem || element == CE_MenuBarItem) {
        const int index = ItemOf(option, widget, wrapper);
        if (index >= 0) {
            // The bits add up: an open bar item in an inactive window, with mnemonic underlines
            // hidden, gets 0x100 + 0x80 + 0x1 = 0x181.
            uint32_t state = 0;
            // Mnemonics are underlined only where the desktop shows keyboard cues.
            if (styleHint(SH_UnderlineShortcut, option, widget) == 0)
                state |= ODS_NOACCEL;
            if (element == CE_MenuBarItem && widget != nullptr && !widget->isActiveWindow())
                state |= ODS_INACTIVE;
            const bool enabled = (option->state & State_Enabled) != 0;
            if (!enabled)
                state |= ODS_GRAYED;
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item != nullptr && item->checked)
                state |= ODS_CHECKED;
            // On the bar, Sunken means the item is open and wins over Selected, which only gives
            // the hot look. In a popup there is no such difference, and Selected is the full
            // highlight.
            if (element == CE_MenuBarItem) {
                if (option->state & State_Sunken)
                    state |= ODS_SELECTED;
                else if (option->state & State_Selected)
                    state |= ODS_HOTLIGHT;
            } else if (option->state & State_Selected) {
                state |= ODS_SELECTED;
            }
            // The bar item drawn open is the one its popup drops from.
            if (element == CE_MenuBarItem && (state & ODS_SELECTED) != 0 && widget != nullptr) {
                const QPoint origin = widget->mapToGlobal(option->rect.topLeft());
                CKepMenu::FromHandle(widget)->SetLastItemRect(
                    KepRect{origin.x(), origin.y(), origin.x() + option->rect.width(), origin.y() + option->rect.height()});
            }
            // The device context changes the painter's clipping, pen and font; the widget goes on
            // painting with its own afterwards.
            painter->save();
            {
                // The inner block ends the device context's life before restore() is called on the
                // painter it works on.
                KepPainterDC dc(*painter);
                wrapper->DrawItem(dc, index, ToKep(option->rect), state);
            }
            painter->restore();
            return;
        }
    }
    // Covers the part of the bar that no item occupies, so that it matches the colour scheme, or
    // the system menu colour when unthemed.
    if (element == CE_MenuBarEmptyArea && CKepMenu::FromHandle(widget) != nullptr) {
        wrapper = CKepMenu::FromHandle(widget);
        const KepColor fill = CKepMenu::IsThemed() ? CKepThemeXP().GetSchemeColor(10, wrapper->GetColorScheme()) : KepGetSysColor(COLOR_MENU);
        painter->fillRect(option->rect, QColor(KepRed(fill), KepGreen(fill), KepBlue(fill)));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KepMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CKepMenu* wrapper = CKepMenu::FromHandle(widget);
    if (wrapper != nullptr && CKepMenu::IsThemed() && (element == PE_FrameMenu || element == PE_PanelMenu)) {
        KepPainterDC dc(*painter);
        const KepRect window = ToKep(option->rect);
        const QPoint origin = widget->mapToGlobal(option->rect.topLeft());
        // Must come before DrawMenuFrame below, which works with the popup's screen position to
        // leave out the border under its bar item.
        CKepMenu::FromHandle(widget)->SetPopupPosition(
            KepRect{origin.x(), origin.y(), origin.x() + option->rect.width(), origin.y() + option->rect.height()});
        // The panel's background is filled first; filling after the frame would paint over the
        // border.
        if (element == PE_PanelMenu) {
            const KepColor fill = BlendColors(KepGetSysColor(COLOR_WINDOW), 0, 2);
            dc.FillSolidRect(window, fill);
        }
        // The inset of 2 equals the PM_MenuPanelWidth that pixelMetric returns; change both
        // together. A 100x60 window at 0,0 gives the client {2, 2, 98, 58}.
        wrapper->DrawMenuFrame(dc, window, KepRect{window.left + 2, window.top + 2, window.right - 2, window.bottom - 2});
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize KepMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (type == CT_MenuItem || type == CT_MenuBarItem) {
        const CKepMenu* wrapper = nullptr;
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const int index = item != nullptr ? MeasuredItem(item, widget, wrapper) : -1;
        if (index >= 0) {
            // A bar text measured at 40x18 becomes 56x18, while a separator measured 0 wide
            // becomes 1 wide.
            const KepSize measured = wrapper->MeasureItem(index);
            // A bar item keeps room on both sides of its text.
            // A separator measures no width, and Qt drops an item of empty size: it keeps one
            // pixel so that the groups of a menu stay apart.
            return type == CT_MenuBarItem ? QSize(measured.cx + 16, measured.cy)
                                          : QSize(std::max(1, measured.cx), measured.cy);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int KepMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Zero margins and spacing let the items fill the menu right up to its 2-pixel frame and touch
    // each other on the bar. Other metrics still come from the base style.
    if (CKepMenu::FromHandle(widget) != nullptr) {
        switch (metric) {
        case PM_MenuPanelWidth: return 2;
        case PM_MenuHMargin:
        case PM_MenuVMargin: return 0;
        case PM_MenuBarItemSpacing: return 0;
        default: break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
