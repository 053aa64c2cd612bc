/*
 * Reaches Qt's own tip label by its class name among the top-level windows, then moves or hides it
 * directly.
 */
#include "platform/ui/KepTipNow.h"

#include <QApplication>
#include <QRect>
#include <QToolTip>
#include <QWidget>

QWidget* KepShownTip()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return window;
    }
    return nullptr;
}

void KepShowTipAt(const QPoint& at, const QString& text, QWidget* owner, int shownMs)
{
    QToolTip::showText(at, text, owner, QRect(), shownMs);
    // Null here when the text is empty, since showText then shows no tip.
    if (QWidget* tip = KepShownTip())
        tip->move(at);
}

void KepHideTipNow()
{
    QToolTip::hideText();
    if (QWidget* tip = KepShownTip())
        tip->hide();
}
