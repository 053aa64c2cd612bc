/*
 * Resolves the application font at 8.5 points to its pixel size.
 */
#include "platform/ui/KepReadableText.h"

#include <QApplication>
#include <QFontInfo>

int KepReadableTextHeight()
{
    QFont font = QApplication::font();
    font.setPointSizeF(8.5);
    return QFontInfo(font).pixelSize();
}
