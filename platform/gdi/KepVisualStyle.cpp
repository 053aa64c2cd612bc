/*
 * Answers theme queries by asking the running Qt style. KepIsAppThemed is the gate: the colour and
 * drawing calls return false at once when it fails, so callers need no check of their own. Colours
 * come from the application palette for two fixed combinations. Drawing maps the rectangle to
 * device coordinates, fills a Qt style option from the state number and has the style paint one
 * primitive on the device's own painter.
 */
#include "platform/gdi/KepVisualStyle.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include "platform/gdi/KepPainterDC.h"

namespace {

// The cast gives null both when no application object exists and when it is not a widget
// application, so a console program counts as unthemed.
QApplication* WidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

KepColor FromQColor(const QColor& color) {
    return KepRgb(uint32_t(color.red()), uint32_t(color.green()), uint32_t(color.blue()));
}

}  // namespace

bool KepIsAppThemed() { return WidgetApplication() != nullptr && QApplication::style() != nullptr; }

bool KepGetThemeColor(std::string_view className, int part, int state, int property, KepColor& color) {
    if (!KepIsAppThemed()) return false;
    const QPalette palette = QApplication::palette();
    if (className == "BUTTON" && part == 4 && state == 1 && property == 3803) {
        color = FromQColor(palette.color(QPalette::WindowText));
        return true;
    }
    if (className == "EDIT" && part == 1 && state == 6 && property == 3802) {
        color = FromQColor(palette.color(QPalette::Window));
        return true;
    }
    return false;
}

bool KepDrawThemeBackground(KepDC& dc, std::string_view className, int part, int state, const KepRect& rect) {
    if (!KepIsAppThemed()) return false;
    // Only this device type exposes a QPainter, so any other kind is refused here before anything
    // is drawn.
    auto* painterDc = dynamic_cast<KepPainterDC*>(&dc);
    if (painterDc == nullptr) return false;
    QStyle* style = QApplication::style();
    QPainter& painter = painterDc->Painter();
    // QRect takes a width and height, so the right and bottom edges stay outside: left 10 and
    // right 30 give a width of 20. A rectangle that is empty or reversed after the mapping is
    // refused below.
    KepRect device = dc.LPtoDP(rect);
    QRect r(device.left, device.top, device.right - device.left, device.bottom - device.top);
    if (r.isEmpty()) return false;
    QStyleOption option;
    option.rect = r;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    // The style may change pen, brush or clipping; the matching restore keeps that out of later
    // drawing on this device, and runs for unknown parts too.
    painter.save();
    bool drawn = true;
    if ((className == "BUTTON" || className == "COMBOBOX") && part == 1) {
        // States: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 default button.
        QStyleOptionButton button;
        // The base assignment copies just the shared part (rectangle, palette, state), leaving the
        // button's own fields at their defaults.
        button.QStyleOption::operator=(option);
        button.state |= state == 3 ? QStyle::State_Sunken : QStyle::State_Raised;
        if (state == 2) button.state |= QStyle::State_MouseOver;
        if (state == 4) button.state &= ~QStyle::State_Enabled;
        if (state == 5) button.features |= QStyleOptionButton::DefaultButton;
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter);
        if (className == "COMBOBOX") {
            // The combo box's drop button carries its own arrow.
            QStyleOption arrow = button;
            // The arrow takes half the shorter side, at least one pixel. The +1 makes up for
            // QRect's centre rounding down: for 40 by 20 at the origin the centre is 19,9 and side
            // is 10, so the arrow starts at 15,5 and has equal margins.
            const int side = std::max(1, std::min(r.width(), r.height()) / 2);
            arrow.rect = QRect(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side, side);
            style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter);
        }
    } else if (className == "TOOLBAR" && part == 1) {
        option.state |= QStyle::State_On | QStyle::State_Sunken;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter);
    } else if (className == "EDIT" && part == 1) {
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.lineWidth = 1;
        if (state == 6) frame.state |= QStyle::State_ReadOnly;
        style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter);
    } else if (className == "BUTTON" && part == 4) {
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.lineWidth = 1;
        style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter);
    } else if (className == "TRACKBAR" && part == 1) {
        option.state |= QStyle::State_Sunken;
        style->drawPrimitive(QStyle::PE_Frame, &option, &painter);
    } else {
        drawn = false;
    }
    painter.restore();
    return drawn;
}
