#include "framework/controls/KepColourEntries.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepSysColors.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {
constexpr uint16_t kFileId = 1132;
}  // namespace

namespace {

QColor ToQColor(KepColor color)
{
    CVrxTraceScope trace(kFileId, 1);
    return QColor(int(KepRed(color)), int(KepGreen(color)), int(KepBlue(color)));
}

// One colour entry: its colour over the whole entry, framed in black (a blank and "(none)"
// for the entry without a colour), 2 pixels in from the sides in the open list and 1 in the
// selection field, 1 from top and bottom; a focus rectangle around the selected one.
void DrawColourEntry(QPainter& painter, const QRect& item, const QVariant& data, const QString& text, bool inList,
                     bool selected)
{
    CVrxTraceScope trace(kFileId, 2);
    const QRect r = item.adjusted(inList ? 2 : 1, 1, inList ? -2 : -1, -1);
    const QColor ink = ToQColor(KepGetSysColor(COLOR_WINDOWTEXT));
    if (data.isValid() && static_cast<uint32_t>(data.toLongLong()) == kKepNoColourEntry) {
        painter.setPen(ink);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else if (data.isValid()) {
        painter.fillRect(r, ToQColor(static_cast<KepColor>(data.toLongLong())));
        painter.setPen(QColor(0, 0, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (selected) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

// The open colour list draws its entries as the page wants them.
class ColourEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CVrxTraceScope trace(kFileId, 4);
        painter->save();
        painter->fillRect(option.rect, ToQColor(KepGetSysColor(COLOR_WINDOW)));
        painter->setFont(option.font);
        DrawColourEntry(*painter, option.rect, index.data(Qt::UserRole), index.data(Qt::DisplayRole).toString(), true,
                        (option.state & QStyle::State_Selected) != 0);
        painter->restore();
    }
};

// The colour list's selection field shows the chosen entry the same way.
class ColourFieldPainter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 5);
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo == nullptr || event->type() != QEvent::Paint)
            return false;
        QStylePainter painter(combo);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = true;
        option.subControls = QStyle::SC_All;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        if (combo->currentIndex() >= 0)
            DrawColourEntry(painter, field, combo->currentData(), combo->currentText(), false, combo->hasFocus());
        return true;
    }
};

} // namespace

void KepDrawColourEntries(QComboBox* combo)
{
    CVrxTraceScope trace(kFileId, 3);
    if (combo == nullptr)
        return;
    combo->setItemDelegate(new ColourEntryDelegate(combo));
    combo->installEventFilter(new ColourFieldPainter(combo));
}
