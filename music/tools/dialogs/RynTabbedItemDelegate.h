#pragma once
#include <QStyledItemDelegate>

// Draws a list entry whose text holds a tab with the part after the tab starting at a fixed
// column, as a list with one tab stop shows it.
class CRynTabbedItemDelegate : public QStyledItemDelegate {
public:
    // tabStop: the column in dialog units (a quarter of the list font's average character width).
    CRynTabbedItemDelegate(int tabStop, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // As wide as the entry is drawn: the name from the tab stop on, not from a plain tab.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int TabStop() const { return tabStop_; }

private:
    int tabStop_;
};
