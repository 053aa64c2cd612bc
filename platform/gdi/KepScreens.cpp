/*
 * Answers questions about screens and fonts from Qt in the program's own types. Each public
 * function calls KepEnsureGraphics before it touches Qt, and the screen and base unit functions
 * fall back to fixed sizes when Qt has nothing useful to give.
 */
#include "platform/gdi/KepScreens.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "platform/gdi/KepGraphics.h"

namespace {
// The far edges are computed because QRect::right() and bottom() name the last pixel inside: for a
// width of 1920 from 0, right() is 1919, but a KepRect needs 1920.
KepRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
}  // namespace

KepRect KepGetWorkArea() {
    KepEnsureGraphics();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FromQRect(screen->availableGeometry()) : KepRect{0, 0, 1024, 768};
}

KepRect KepGetMonitorWorkArea(KepPoint point) {
    KepEnsureGraphics();
    QScreen* screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (screen != nullptr) return FromQRect(screen->availableGeometry());
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? FromQRect(primary->virtualGeometry()) : KepRect{0, 0, 1024, 768};
}

KepSize KepGetDialogBaseUnits() {
    KepEnsureGraphics();
    return KepGetDialogBaseUnits(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

KepSize KepGetDialogBaseUnits(const QFont& font) {
    KepEnsureGraphics();
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it to nearest: 338 gives 13, then 7.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {average > 0 ? average : 6, metrics.height() > 0 ? metrics.height() : 13};
}

#include "platform/core/Cp1252.h"

std::vector<std::string> KepListOutlineFaces(bool symbolCharset) {
    KepEnsureGraphics();
    std::vector<std::string> faces;
    const QFontDatabase::WritingSystem system = symbolCharset ? QFontDatabase::Symbol : QFontDatabase::Latin;
    for (const QString& family : QFontDatabase::families(system)) {
        // Bitmap fonts and families the system keeps for its own use are left out.
        if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family)) continue;
        faces.push_back(Utf8ToCp1252(family.toStdString()));
    }
    return faces;
}
