/*
 * Describes a QFont as a KepLogFont; weights reduce to bold or normal.
 */
#include "platform/gdi/KepLogFontOf.h"

#include "platform/core/Cp1252.h"
#include "platform/gdi/KepGraphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

KepLogFont KepLogFontOf(const QFont& font)
{
    KepLogFont logFont;
    logFont.faceName = Utf8ToCp1252(font.family().toStdString());
    // Negative means character height; QFontInfo yields pixels even for a font sized in points.
    logFont.height = -QFontInfo(font).pixelSize();
    logFont.weight = font.bold() ? FW_BOLD : FW_NORMAL;
    logFont.italic = font.italic() ? 1 : 0;
    return logFont;
}

KepLogFont KepSystemFixedLogFont()
{
    KepEnsureGraphics();
    return KepLogFontOf(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
