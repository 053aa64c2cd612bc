#include "music/grid/controls/RynGridCursors.h"
#include "common/VrxTraceScope.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {
constexpr uint16_t kFileId = 2284;
}  // namespace

namespace {

// A 32 x 32 picture drawn on a 16 x 16 grid, black with a white rim so it shows on any cell.
QCursor Drawn(const QPainterPath& shape, int hotX, int hotY)
{
    CVrxTraceScope trace(kFileId, 1);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2.0, 2.0);
    painter.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(shape);
    painter.end();
    return QCursor(pixmap, hotX * 2, hotY * 2);
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    CVrxTraceScope trace(kFileId, 2);
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QCursor Make(int id)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (id) {
    case 8326: // a fat cross: pick a cell
        return Drawn(Polygon({{6, 1}, {10, 1}, {10, 6}, {15, 6}, {15, 10}, {10, 10}, {10, 15}, {6, 15}, {6, 10},
                              {1, 10}, {1, 6}, {6, 6}}),
                     8, 8);
    case 8327: { // an arrow onto a drop-down mark: open the chooser
        QPainterPath path = Polygon({{1, 1}, {1, 11}, {4, 8}, {6, 12}, {8, 11}, {6, 7}, {10, 7}});
        path.addPath(Polygon({{9, 10}, {15, 10}, {12, 14}}));
        return Drawn(path, 1, 1);
    }
    case 8328: // a thick arrow down: pick a bar
        return Drawn(Polygon({{6, 1}, {10, 1}, {10, 8}, {14, 8}, {8, 15}, {2, 8}, {6, 8}}), 8, 15);
    case 8329: // a thick arrow right: pick a track
        return Drawn(Polygon({{1, 6}, {8, 6}, {8, 2}, {15, 8}, {8, 14}, {8, 10}, {1, 10}}), 15, 8);
    case 8341: { // a short arrow right onto a bar: select a row's events
        QPainterPath path = Polygon({{1, 6}, {6, 6}, {6, 2}, {12, 8}, {6, 14}, {6, 10}, {1, 10}});
        path.addPath(Polygon({{13, 1}, {15, 1}, {15, 15}, {13, 15}}));
        return Drawn(path, 12, 8);
    }
    case 8330:
        return QCursor(Qt::ForbiddenCursor);
    case 4224:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

QCursor RynGridCursor(int id)
{
    CVrxTraceScope trace(kFileId, 4);
    static std::map<int, QCursor> cursors;
    auto found = cursors.find(id);
    if (found == cursors.end())
        found = cursors.emplace(id, Make(id)).first;
    return found->second;
}
