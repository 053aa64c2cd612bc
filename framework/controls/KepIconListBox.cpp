/*
 * Draws a list of icons with captions, using an item delegate in place of the standard item
 * painting. AddItem stores the icon id with the item under Qt::UserRole, and the delegate's paint
 * reads it back to fetch the image. The two constructors differ only in the source of the icons:
 * paint draws through the provider if there is one and otherwise asks the list's IconOf. Text and
 * background colours are taken from the system colours at construction and shared by the palette
 * and the delegate.
 */
#include "framework/controls/KepListBox.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepFormWiring.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr uint16_t kFileId = 1043;
}  // namespace

namespace {
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 1);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}

void ApplyColors(QWidget* widget, KepColor text, KepColor background) {
    CVrxTraceScope trace(kFileId, 2);
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Text, Q(text));
    colors.setColor(QPalette::Base, Q(background));
    colors.setColor(QPalette::Window, Q(background));
    widget->setPalette(colors);
    widget->update();
}

// A dotted ring of inverted pixels round the focused caption: every other pixel is turned
// over (black leaves it, white inverts it), so the ring shows on any background.
void DrawFocusRing(QPainter& painter, const QRect& r) {
    CVrxTraceScope trace(kFileId, 8);
    // Saved and restored so that the XOR mode does not leak into whatever the painter draws next.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    auto dot = [&painter](int x, int y) {
        // Parity comes from the coordinates, not from a running count, so the pattern carries on
        // evenly round the corners: (4, 6) is inverted, (5, 6) is not.
        if (((x + y) & 1) == 0)
            painter.fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        dot(x, r.bottom());
    }
    // The sides leave out the top and bottom rows. A corner inverted a second time would return to
    // its old colour and vanish from the ring.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        dot(r.right(), y);
    }
    painter.restore();
}

// The icon in the upper part of the item, the caption in a box below it that alone shows
// the selection.
class IconDelegate : public QStyledItemDelegate {
public:
    explicit IconDelegate(CKepIconListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 6);
        const QRect r = option.rect;
        const QString caption = index.data().toString();
        const QFontMetrics metrics(list_->font());
        const int w = metrics.horizontalAdvance(caption);
        const int h = metrics.height();
        // Clears the whole item in the plain background first, selected or not, so earlier
        // highlights and focus dots are gone.
        painter->fillRect(r, Q(list_->BackColor()));
        // A quarter of the height that icon and caption leave over. With 20 pixels spare g is 5:
        // the icon starts at 10, the caption follows 5 below it, and 5 remain at the bottom.
        const int g = (CKepIconListBox::kItemHeight - CKepIconListBox::kIconSize - h) / 4;
        const auto id = static_cast<uint32_t>(index.data(Qt::UserRole).toUInt());
        const int size = CKepIconListBox::kIconSize;
        if (KepIconProvider* provider = list_->Provider()) {
            // The manager draws at the top, centred horizontally (position 2), normal image.
            KepPainterDC dc(*painter);
            // QRect's right and bottom name the last pixel inside, so 1 is added to get the
            // exclusive edges of a KepRect.
            provider->DrawIcon(dc, id, KepRect{r.left(), r.top() + 2 * g, r.right() + 1, r.bottom() + 1}, 1, 2);
        } else if (const QIcon icon = list_->IconOf(id); !icon.isNull()) {
            icon.paint(painter, QRect(r.left() + (r.width() - size) / 2, r.top() + 2 * g, size, size));
        }
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // Half the caption's width either side of the middle, one pixel less than its height,
        // then a rim of 2 pixels beside it and 1 above and below.
        const int middle = r.left() + r.width() / 2;
        const int top = r.top() + 3 * g + size;
        // With middle 50, w 30, top 40 and h 13 the box covers x 35 to 64 and y 40 to 51, and the
        // rim widens it to 33 to 66 and 39 to 52.
        QRect box(QPoint(middle - w / 2, top), QPoint(middle + w / 2 - 1, top + h - 2));
        box.adjust(-2, -1, 2, 1);
        painter->fillRect(box, selected ? Q(KepGetSysColor(COLOR_HIGHLIGHT)) : Q(list_->BackColor()));
        painter->setPen(selected ? Q(KepGetSysColor(COLOR_HIGHLIGHTTEXT)) : Q(list_->TextColor()));
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, caption);
        // Focus is independent of selection, and its ring lies one pixel outside the caption box.
        if (option.state & QStyle::State_HasFocus)
            DrawFocusRing(*painter, box.adjusted(-1, -1, 1, 1));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        CVrxTraceScope trace(kFileId, 7);
        return {list_->viewport()->width(), CKepIconListBox::kItemHeight};
    }

private:
    CKepIconListBox* list_;
};
}  // namespace

CKepIconListBox::CKepIconListBox(KepIconSource icons, QWidget* parent)
    : QListWidget(parent),
      icons_(std::move(icons)),
      text_(KepGetSysColor(COLOR_BTNHIGHLIGHT)),
      back_(KepGetSysColor(COLOR_3DDKSHADOW)) {
          CVrxTraceScope trace(kFileId, 3);
    if (!icons_)
        AssertFail(46);
    // setItemDelegate does not take ownership; the delegate is freed with the list because the
    // list is its parent.
    setItemDelegate(new IconDelegate(this));
    ApplyColors(this, text_, back_);
    KepKeepListUnchosenOnFocus(this);
}

CKepIconListBox::CKepIconListBox(KepIconProvider* provider, QWidget* parent)
    : QListWidget(parent),
      provider_(provider),
      text_(KepGetSysColor(COLOR_BTNHIGHLIGHT)),
      back_(KepGetSysColor(COLOR_3DDKSHADOW)) {
          CVrxTraceScope trace(kFileId, 4);
    // The provider is kept as a pointer and used at each paint, so it has to outlive the list's
    // painting.
    if (provider_ == nullptr)
        AssertFail(46);
    setItemDelegate(new IconDelegate(this));
    ApplyColors(this, text_, back_);
    KepKeepListUnchosenOnFocus(this);
}

int CKepIconListBox::AddItem(const std::string& caption, uint32_t iconId) {
    CVrxTraceScope trace(kFileId, 5);
    // Passing the list as parent both appends the item and hands over its ownership, so row()
    // below gives the new last index.
    auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(caption)), this);
    item->setData(Qt::UserRole, iconId);
    return row(item);
}
