/*
 * Paints mouse cursors in code and keeps them for reuse. A request looks its id up in a static
 * map; on a miss, a transparent pixmap gets a cross and then the small picture chosen by the id,
 * both stroked wide in white and again thinner in black. The picture is built as a bare path, so
 * the same shape serves both passes. Coordinates are in a 16 x 16 grid that the painter doubles to
 * the 32 x 32 pixels of the pixmap.
 */
#include "music/segment/controls/RynToolCursors.h"
#include "common/VrxTraceScope.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2330;
}  // namespace

namespace {

// What a tool makes, drawn in the lower right quarter of a 16 x 16 grid.
QPainterPath Picture(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    QPainterPath path;
    const auto bar = [&path](qreal x, qreal y, qreal w, qreal h) { path.addRect(x, y, w, h); };
    // Starts at x = 8 and zigzags through x = 9, 11, 13 and 15, in turn 1.5 above and 1.5 below y,
    // so wave(11.5) stays between 10 and 13.
    const auto wave = [&path](qreal y) {
        path.moveTo(8, y);
        for (int i = 0; i < 4; ++i)
            path.lineTo(9 + 2 * i, y + (i % 2 == 0 ? -1.5 : 1.5));
    };
    switch (id) {
    case 8324: bar(8, 10, 7, 3); break;                                   // a note
    case 8325: for (int i = 0; i < 3; ++i) bar(8 + 2.5 * i, 10, 1.6, 3); break;  // a roll
    case 8334: path.addPolygon(QPolygonF({{8, 12}, {15, 9}, {15, 14}})); break;  // swelling
    case 8335: path.addPolygon(QPolygonF({{8, 14}, {11, 14}, {15, 9}, {12, 9}})); break;  // sliding
    case 8336: wave(11.5); break;                                         // vibrato
    case 8339: path.moveTo(8, 14); path.quadTo(11.5, 6, 15, 14); break;  // a bend
    case 8343: bar(8, 9, 7, 2.5); bar(8, 13, 7, 1); break;                // held by the pedal
    case 8322: path.addEllipse(QPointF(11.5, 11.5), 2.5, 2.5); break;    // a hit
    case 8323: for (int i = 0; i < 3; ++i) path.addEllipse(QPointF(9 + 2.5 * i, 11.5), 1, 1); break;
    case 8320: for (int i = 0; i < 3; ++i) bar(8, 8 + 2.5 * i, 7, 1.6); break;  // voices together
    // Each bar begins 1.5 further right and is 1.5 shorter, so the three end together at x = 15: 8
    // + 7, 9.5 + 5.5 and 11 + 4.
    case 8321: for (int i = 0; i < 3; ++i) bar(8 + 1.5 * i, 8 + 2.5 * i, 7 - 1.5 * i, 1.6); break;
    case 8337: for (int i = 0; i < 2; ++i)
            path.addPolygon(QPolygonF({{8, 11.0 + 3 * i}, {10, 11.0 + 3 * i}, {15, 8.0 + 3 * i}, {13, 8.0 + 3 * i}}));
        break;
    case 8338: wave(9.5); wave(13.5); break;
    case 8340: path.moveTo(8, 11); path.quadTo(11.5, 5, 15, 11); path.moveTo(8, 15); path.quadTo(11.5, 9, 15, 15); break;
    case 8342: bar(8, 8, 6, 1.6); bar(9.5, 10.5, 5.5, 1.6); bar(8.5, 13, 6.5, 1.6); break;  // loosely played
    case 8344: bar(8, 8, 7, 1.6); bar(8, 10.5, 7, 1.6); bar(8, 14, 7, 1); break;
    case 8333:  // a letter
        path.moveTo(8, 8.5); path.lineTo(15, 8.5); path.moveTo(11.5, 8.5); path.lineTo(11.5, 15);
        break;
    default: break;
    }
    return path;
}

QCursor Make(int id)
{
    CVrxTraceScope trace(kFileId, 2);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths are scaled along with the coordinates, so a width of 0.9 comes out as 1.8 pixels.
    painter.scale(2.0, 2.0);
    // The cross, black with a white rim so it shows over any event.
    QPainterPath cross;
    cross.moveTo(5, 0);
    cross.lineTo(5, 10);
    cross.moveTo(0, 5);
    cross.lineTo(10, 5);
    // White has to come first: the black stroke then covers its middle and leaves (2.4 - 0.9) / 2
    // = 0.75 grid units of rim on either side.
    for (const auto& [colour, width] : {std::pair{Qt::white, 2.4}, std::pair{Qt::black, 0.9}}) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(cross);
    }
    const QPainterPath picture = Picture(id);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The white pass only needs the outline, as the black pass fills the shape itself.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(picture);
    painter.setPen(QPen(Qt::black, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(picture);
    // Painting ends before the pixmap is handed on, so that no painter is active on it when the
    // cursor takes it.
    painter.end();
    // The hot spot counts in pixels, not grid units: the arms cross at (5, 5), which the scale of
    // 2 puts at (10, 10).
    return QCursor(pixmap, 10, 10);
}

} // namespace

QCursor RynToolCursor(int id)
{
    CVrxTraceScope trace(kFileId, 3);
    // Filled on demand and kept until the program ends, so an id is painted on its first request
    // only.
    static std::map<int, QCursor> cursors;
    auto found = cursors.find(id);
    if (found == cursors.end())
        found = cursors.emplace(id, Make(id)).first;
    return found->second;
}
