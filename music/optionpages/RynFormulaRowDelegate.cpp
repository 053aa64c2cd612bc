/*
 * Lets a formula page draw the rows of a Qt item view: paint requests and the row height are
 * passed on to the page, which the delegate only points to.
 */
#include "music/optionpages/RynFormulaRowDelegate.h"

#include "music/optionpages/RynFormulaPage.h"
#include "platform/gdi/KepPainterDC.h"

#include <QPainter>

CRynFormulaRowDelegate::CRynFormulaRowDelegate(const CRynFormulaPage* page, QObject* parent)
    : QStyledItemDelegate(parent)
    , page_(page)
{
}

void CRynFormulaRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    KepPainterDC dc(*painter);
    const QRect r = option.rect;
    // Right and bottom are computed because QRect::right() is one less than left plus width: a row
    // at 10 with width 100 ends at 110 here, not 109.
    page_->DrawRow(dc, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, index.row(),
                   (option.state & QStyle::State_Selected) != 0, (option.state & QStyle::State_HasFocus) != 0);
    painter->restore();
}

QSize CRynFormulaRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), page_->GetItemHeight()};
}
