/*
 * Paints and measures list entries of the form "lead, tab, name", with the name starting at a
 * fixed column. The style draws the entry without its text, and the two parts are then drawn over
 * it. Painting and measuring compute the column by the same formula and must stay in step, or
 * names would be cut off.
 */
#include "music/tools/dialogs/RynTabbedItemDelegate.h"

#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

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
    // Left in place, the style would draw the whole text too, under the two parts.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // Multiplying before dividing keeps the precision: an average width of 6 with a tab stop of 40
    // gives 60 pixels.
    const int column = item.fontMetrics.averageCharWidth() * tabStop_ / 4;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // The view goes on using this painter, so font and pen must not leak out.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                       item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(area, flags, tab < 0 ? text : text.left(tab));
    // Only the first tab splits the text; any further one stays in the second part.
    if (tab >= 0)
        painter->drawText(area.adjusted(column, 0, 0, 0), flags, text.mid(tab + 1));
    painter->restore();
}

QSize CRynTabbedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CVrxTraceScope trace(kFileId, 2);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return QStyledItemDelegate::sizeHint(option, index);
    const QString text = item.text;
    // The height is the style's; the width is the entry's frame without its text plus the
    // text's margins and the wider of its two parts.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    item.text.clear();
    // Without text and display flag the style counts only what surrounds the text, such as an icon
    // or a check box.
    item.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int frame = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget).width();
    // One focus margin plus a pixel on either side: a margin of 2 gives 2 * (2 + 1) = 6.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
    const int column = item.fontMetrics.averageCharWidth() * tabStop_ / 4;
    const int lead = item.fontMetrics.horizontalAdvance(text.left(tab));
    // The two parts overlap in range and are not added up: a lead of 30 against a name of 50
    // starting at 60 needs 110.
    const int name = column + item.fontMetrics.horizontalAdvance(text.mid(tab + 1));
    size.setWidth(frame + margins + std::max(lead, name));
    return size;
}
