#pragma once
#include <QProxyStyle>

// Draws and measures the items of wrapped menus (and the bar's empty part and the popups'
// borders) the way their wrappers draw them; anything else is the desktop style's.
class KepMenuStyle : public QProxyStyle {
public:
    KepMenuStyle();
    // The one style of the program's menus.
    static KepMenuStyle* Instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};
