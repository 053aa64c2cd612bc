#include "platform/gdi/KepVisualStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include "platform/gdi/KepPainterDC.h"

namespace {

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
    auto* painterDc = dynamic_cast<KepPainterDC*>(&dc);
    if (painterDc == nullptr) return false;
    QStyle* style = QApplication::style();
    QPainter& painter = painterDc->Painter();
    KepRect device = dc.LPtoDP(rect);
    QRect r(device.left, device.top, device.right - device.left, device.bottom - device.top);
    if (r.isEmpty()) return false;
    QStyleOption option;
    option.rect = r;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    painter.save();
    bool drawn = true;
    if (className == "BUTTON" && part == 1) {
        QStyleOptionButton button;
        button.QStyleOption::operator=(option);
        button.state |= QStyle::State_Raised;
        if (state == 2) button.state |= QStyle::State_MouseOver;
        if (state == 4) button.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter);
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
