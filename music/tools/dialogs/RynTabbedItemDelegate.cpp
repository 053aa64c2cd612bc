#include "music/tools/dialogs/RynTabbedItemDelegate.h"

#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr uint16_t kFileId = 2329;
}  // namespace

CRynTabbedItemDelegate::CRynTabbedItemDelegate(int tabStop, QObject* parent)
    : QStyledItemDelegate(parent)
    , tabStop_(tabStop)
{
}

void CRynTabbedItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    CVrxTraceScope trace(kFileId, 1);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int column = item.fontMetrics.averageCharWidth() * tabStop_ / 4;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                       item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(area, flags, tab < 0 ? text : text.left(tab));
    if (tab >= 0)
        painter->drawText(area.adjusted(column, 0, 0, 0), flags, text.mid(tab + 1));
    painter->restore();
}
