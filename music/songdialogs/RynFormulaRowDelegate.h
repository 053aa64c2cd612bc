#pragma once
#include <QStyledItemDelegate>

class CRynFormulaPage;

// Paints the rows of the chord and scale types list through the page's own row drawing.
class CRynFormulaRowDelegate : public QStyledItemDelegate {
public:
    CRynFormulaRowDelegate(const CRynFormulaPage* page, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CRynFormulaPage* page_;
};
