/*
 * Adapts Qt's item painting to the page's own row drawing, so that row content, look and height
 * are all decided by the page. The page is held as a plain pointer and must outlive the delegate's
 * use.
 */
#include "music/songdialogs/RynFormulaRowDelegate.h"

#include "music/songdialogs/RynFormulaPage.h"
#include "platform/gdi/KepPainterDC.h"
#include "common/VrxTraceScope.h"

#include <QPainter>

namespace {
constexpr uint16_t kFileId = 2271;
}  // namespace

CRynFormulaRowDelegate::CRynFormulaRowDelegate(const CRynFormulaPage* page, QObject* parent)
    : QStyledItemDelegate(parent)
    , page_(page)
{
}

void CRynFormulaRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    CVrxTraceScope trace(kFileId, 1);
    painter->save();
    KepPainterDC dc(*painter);
    const QRect r = option.rect;
    // Right and bottom are exclusive here: left 0 and width 400 give 400, where QRect::right()
    // would give 399.
    page_->DrawRow(dc, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, index.row(),
                   (option.state & QStyle::State_Selected) != 0, (option.state & QStyle::State_HasFocus) != 0);
    painter->restore();
}

QSize CRynFormulaRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    CVrxTraceScope trace(kFileId, 2);
    return {option.rect.width(), page_->GetItemHeight()};
}
