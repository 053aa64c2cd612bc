/*
 * Shows a manager's topics as a tree of books and pages and reports the selection to its owner.
 * Fill builds the items and keeps two parallel lists, items_ and numbers_, in the manager's order;
 * lookups between item, position and topic number depend on both having the same length and order.
 * A change of the current item passes through OnCurrentChanged, which opens a closed book and
 * sends kNotifySelection, except while filling_ is set. Changes to rows, titles, font, expansion
 * or window size end in FitColumn, which sets the width the list can scroll over.
 */
#include "music/tutorials/controls/KepTopicTreeCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/devices/KepInstanceGateway.h"
#include "framework/drawing/KepIcon.h"
#include "framework/drawing/KepVgaColours.h"
#include "framework/frame/KepButtonBar.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1107;
constexpr uint16_t kTutorialsBackground = 102;
constexpr uint16_t kTutorialsText = 103;
constexpr int kItemHighColour = 109;
// The item's image in the list: 0 page, 1 closed book, 2 open book.
constexpr int kImageRole = Qt::UserRole + 1;
// The tree's connecting lines, and the room left around a book's expand button.
const QColor kLineColour(128, 128, 128);
constexpr int kButtonHalf = 5;

QString ToQt(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Null when there is no program object, no settings store or no display settings; callers then
// keep the font and colours the tree already has.
const CKepDisplaySettings* DisplaySettings()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepApp* app = KepGetApp();
    CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    return store != nullptr ? store->GetDisplaySettings() : nullptr;
}

QColor ToColor(uint32_t colour)
{
    CVrxTraceScope trace(kFileId, 4);
    // Red is in the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128 and blue
    // 0.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}
} // namespace

CKepTopicTreeCtrl::CKepTopicTreeCtrl(uint32_t pageIcon, uint32_t closedIcon, uint32_t openIcon, QWidget* parent)
    : QTreeWidget(parent)
    , iconIds_{pageIcon, closedIcon, openIcon}
{
    CVrxTraceScope trace(kFileId, 5);
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(20);
    // Buttons and lines inside the books only: the books themselves stand at the edge.
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // A title wider than the list is shown whole and the list scrolls sideways to it, as the
    // desktop's trees do; the column is never narrower than the list.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    LoadImages();
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
    // These two handlers keep the book's image right however it is opened or closed, by mouse,
    // keyboard or code, and measure again because other rows now show.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        SetImage(item, 2);
        FitColumn();
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        SetImage(item, 1);
        FitColumn();
    });
}

void CKepTopicTreeCtrl::FitColumn()
{
    CVrxTraceScope trace(kFileId, 27);
    // The widest row that shows (a closed book hides its topics), or the list's width. The
    // items carry only their height as a size hint, so their width is measured here.
    int widest = 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    for (QTreeWidgetItem* item : items_) {
        int depth = 0;
        bool shown = true;
        for (const QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent()) {
            // One closed ancestor at any level is enough to hide the row, so the walk goes up to
            // the root, counting the depth on the way.
            shown = shown && above->isExpanded();
            ++depth;
        }
        if (!shown)
            continue;
        // A topic without a font of its own is drawn in the tree's font, not the program's.
        option.font = item->data(0, Qt::FontRole).isValid() ? item->font(0) : font();
        option.fontMetrics = QFontMetrics(option.font);
        option.text = item->text(0);
        option.icon = item->icon(0);
        const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
        // Top-level rows start at the edge, so only the depth adds indentation: at 20 pixels a
        // step, a topic one level down that is 150 wide needs 170.
        widest = std::max(widest, depth * indentation() + size.width());
    }
    header()->resizeSection(0, std::max(viewport()->width(), widest));
}

void CKepTopicTreeCtrl::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 28);
    QTreeWidget::resizeEvent(event);
    FitColumn();
}

CKepTopicTreeCtrl::~CKepTopicTreeCtrl() = default;

bool CKepTopicTreeCtrl::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 6);
    setParent(parent);
    KepSetControlId(this, id);
    // Sets the font and the row height. Items already in the tree are brought up to date as well,
    // so Create may come before or after Fill.
    ApplyDisplaySettings();
    return true;
}

void CKepTopicTreeCtrl::LoadImages()
{
    CVrxTraceScope trace(kFileId, 7);
    // With high-colour images off the icons' 16-colour forms are shown, in VGA colours.
    CKepApp* app = KepGetApp();
    // Without a program object the high-colour forms are used.
    highColour_ = app == nullptr || app->GetGeneralItem(kItemHighColour, 1) != 0;
    for (int i = 0; i < 3; ++i) {
        const KepBitmap bitmap = LoadIconImage(iconIds_[i], 16, 16, highColour_);
        // An image that fails to load leaves an empty icon in its slot, so the other image numbers
        // keep their meaning.
        if (bitmap.IsEmpty()) {
            icons_[i] = QIcon();
            continue;
        }
        // The QImage only borrows the bitmap's pixels, and the bitmap is gone at the end of this
        // pass; copy() gives the image its own. Each pixel takes 4 bytes, hence the line length.
        QImage image = QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                              bitmap.Width() * 4, QImage::Format_ARGB32)
                           .copy();
        if (!highColour_)
            image = KepToVgaColours(image);
        icons_[i] = QIcon(QPixmap::fromImage(image));
    }
}

void CKepTopicTreeCtrl::RefreshImages()
{
    CVrxTraceScope trace(kFileId, 8);
    LoadImages();
    // Each item holds its own copy of an icon, so new icons reach the tree only by setting them
    // again from the image number stored under kImageRole.
    for (QTreeWidgetItem* item : items_)
        SetImage(item, item->data(0, kImageRole).toInt());
    viewport()->update();
}

// Stores the number beside the icon so that RefreshImages can find the matching icon later. The
// number indexes icons_ and has to be 0, 1 or 2.
void CKepTopicTreeCtrl::SetImage(QTreeWidgetItem* item, int image)
{
    CVrxTraceScope trace(kFileId, 9);
    if (item == nullptr)
        return;
    item->setData(0, kImageRole, image);
    item->setIcon(0, icons_[image]);
}

QIcon CKepTopicTreeCtrl::GetItemIcon(int index) const
{
    CVrxTraceScope trace(kFileId, 10);
    const QTreeWidgetItem* item = GetItem(index);
    return item != nullptr ? item->icon(0) : QIcon();
}

// Answers -1 for an item that is not in the list, and so for null too; GetSelectedTopic and
// GetSelectedPosition rely on this when nothing is selected.
int CKepTopicTreeCtrl::IndexOf(const QTreeWidgetItem* item) const
{
    CVrxTraceScope trace(kFileId, 11);
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

QTreeWidgetItem* CKepTopicTreeCtrl::GetItem(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    return index >= 0 && index < GetTopicCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

void CKepTopicTreeCtrl::Fill(const CKepTopicManager* manager, int numbering, bool selectFirst)
{
    CVrxTraceScope trace(kFileId, 1);
    // Read before clear(), which deletes the items this lookup needs.
    const int32_t remembered = GetSelectedTopic();
    // Holds back OnCurrentChanged while the old items go and the new ones come, when items_ and
    // numbers_ do not yet match the tree.
    filling_ = true;
    clear();
    items_.clear();
    numbers_.clear();
    manager_ = manager;
    QTreeWidgetItem* parent = nullptr;
    const int32_t count = manager != nullptr ? manager->GetTopicCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = manager->GetTopicNumber(i);
        const bool tutorial = manager->IsTutorialTopic(i);
        std::string title;
        manager->FormatTopicTitle(title, number, numbering);
        // Topics arrive as a flat list, and parent carries the nesting: a top-level topic ends the
        // current book, and a tutorial becomes the parent of what follows. The order tutorial A,
        // topic, topic, tutorial B, with A and B top-level, gives two books, the first with two
        // pages.
        if (manager->IsTopLevelTopic(i))
            parent = nullptr;
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, ToQt(title));
        item->setSizeHint(0, QSize(0, itemHeight_));
        SetImage(item, tutorial ? 1 : 0);
        if (tutorial) {
            // The tree's own font in bold: an item font of its own would replace the tree's.
            QFont bold = font();
            bold.setBold(true);
            item->setFont(0, bold);
            parent = item;
        }
        items_.push_back(item);
        numbers_.push_back(number);
    }
    // Lowered before the selection below, so that choosing an item opens its book and notifies the
    // owner as usual.
    filling_ = false;
    FitColumn();
    if (items_.empty())
        return;
    // Otherwise the topic selected before the refill is looked for by number. If the manager no
    // longer has it, SelectTopic finds nothing and selects nothing.
    if (selectFirst)
        setCurrentItem(items_.front());
    else if (remembered != 0)
        SelectTopic(remembered);
}

// Renames the rows in place, for instance after a change of numbering, so the selection and the
// open books stay as they are. It uses the manager and the topic numbers of the last Fill.
void CKepTopicTreeCtrl::RefreshTitles(int numbering)
{
    CVrxTraceScope trace(kFileId, 13);
    if (manager_ == nullptr)
        return;
    for (size_t i = 0; i < items_.size(); ++i) {
        std::string title;
        manager_->FormatTopicTitle(title, numbers_[i], numbering);
        const QString text = ToQt(title);
        // Unchanged titles are left alone, which spares the view needless updates.
        if (items_[i]->text(0) != text)
            items_[i]->setText(0, text);
    }
    FitColumn();
}

bool CKepTopicTreeCtrl::SelectTopic(int32_t number)
{
    CVrxTraceScope trace(kFileId, 14);
    const auto found = std::find(numbers_.begin(), numbers_.end(), number);
    if (found == numbers_.end())
        return false;
    QTreeWidgetItem* item = items_[static_cast<size_t>(found - numbers_.begin())];
    setCurrentItem(item);
    // Scrolling to a topic inside a closed book also opens that book, since Qt's tree expands the
    // parents of the item it scrolls to.
    scrollToItem(item);
    return true;
}

int32_t CKepTopicTreeCtrl::GetSelectedTopic() const
{
    CVrxTraceScope trace(kFileId, 15);
    const int index = IndexOf(currentItem());
    // 0 stands for no selection, which Fill relies on when it decides whether to restore one.
    return index < 0 ? 0 : numbers_[static_cast<size_t>(index)];
}

int CKepTopicTreeCtrl::GetSelectedPosition() const
{
    CVrxTraceScope trace(kFileId, 16);
    // Counts from 1 in the manager's order, hidden rows included; with nothing selected, -1 + 1
    // gives 0.
    return IndexOf(currentItem()) + 1;
}

std::string CKepTopicTreeCtrl::GetSelectedText() const
{
    CVrxTraceScope trace(kFileId, 17);
    const QTreeWidgetItem* item = currentItem();
    return item != nullptr ? Utf8ToCp1252(item->text(0).toStdString()) : std::string();
}

void CKepTopicTreeCtrl::OnCurrentChanged(QTreeWidgetItem* current)
{
    CVrxTraceScope trace(kFileId, 18);
    if (filling_)
        return;
    // Selecting a closed tutorial opens it.
    if (current != nullptr && current->childCount() > 0 && !current->isExpanded()) {
        current->setExpanded(true);
        SetImage(current, 2);
    }
    KepPostNotify(this, kNotifySelection);
}

// Steps through items_, so headings and topics take their turn in the manager's order even when
// their book is closed. Going back from a heading reaches the last topic of the book before it.
// There is no wrapping: with 5 items, next at index 4 and previous at index 0 do nothing, nor does
// either without a selection.
void CKepTopicTreeCtrl::MoveSelection(bool next)
{
    CVrxTraceScope trace(kFileId, 19);
    const int index = IndexOf(currentItem());
    if (index < 0 || (next && index == GetTopicCount() - 1) || (!next && index == 0))
        return;
    QTreeWidgetItem* item = items_[static_cast<size_t>(index + (next ? 1 : -1))];
    setCurrentItem(item);
    scrollToItem(item);
    if (item->childCount() > 0) {
        item->setExpanded(true);
        SetImage(item, 2);
    }
}

void CKepTopicTreeCtrl::ExpandSelected(bool expand)
{
    CVrxTraceScope trace(kFileId, 20);
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr)
        return;
    if (expand && item->childCount() > 0 && !item->isExpanded()) {
        item->setExpanded(true);
        SetImage(item, 2);
    } else if (!expand && item->childCount() > 0 && item->isExpanded()) {
        item->setExpanded(false);
        SetImage(item, 1);
    } else if (item->parent() != nullptr) {
        QTreeWidgetItem* parent = item->parent();
        // The parent is selected first and closed afterwards. The other way round,
        // OnCurrentChanged would find it closed and open it again.
        setCurrentItem(parent);
        parent->setExpanded(false);
        SetImage(parent, 1);
    }
    scrollToItem(currentItem());
}

bool CKepTopicTreeCtrl::CanExpandSelected(bool expand) const
{
    CVrxTraceScope trace(kFileId, 21);
    const QTreeWidgetItem* item = currentItem();
    if (item == nullptr)
        return false;
    if (expand)
        return item->childCount() > 0 && !item->isExpanded();
    // Collapsing is also offered for an item inside a book, even one without children, because
    // ExpandSelected then moves up to the parent and closes that.
    return (item->childCount() > 0 && item->isExpanded()) || item->parent() != nullptr;
}

void CKepTopicTreeCtrl::ExpandAll(bool expand)
{
    CVrxTraceScope trace(kFileId, 22);
    // Before closing, the selection leaves any topic that is about to be hidden. Selecting the
    // first item may open its book through OnCurrentChanged, so this has to come before the loop,
    // which closes it again.
    if (!expand && !items_.empty())
        setCurrentItem(items_.front());
    for (QTreeWidgetItem* item : items_) {
        if (item->childCount() == 0)
            continue;
        item->setExpanded(expand);
        SetImage(item, expand ? 2 : 1);
    }
    if (currentItem() != nullptr)
        scrollToItem(currentItem());
}

bool CKepTopicTreeCtrl::CanExpandAll(bool expand) const
{
    CVrxTraceScope trace(kFileId, 23);
    // True when at least one book is not yet in the wanted state; pages have no children and do
    // not count, and an empty tree answers false.
    return std::any_of(items_.begin(), items_.end(), [expand](const QTreeWidgetItem* item) {
        return item->childCount() > 0 && item->isExpanded() != expand;
    });
}

void CKepTopicTreeCtrl::ApplyFont()
{
    CVrxTraceScope trace(kFileId, 24);
    // Starts from the present font, so whatever the settings do not supply, such as an empty face
    // name, stays as it was.
    QFont qfont = font();
    if (const CKepDisplaySettings* display = DisplaySettings()) {
        if (const CKepDisplayElement* element = display->GetElement(kTutorialsText)) {
            const KepLogFont logFont = CKepDisplaySettings::GetElementLogFont(*element);
            if (!logFont.faceName.empty())
                qfont.setFamily(QString::fromStdString(Cp1252ToUtf8(logFont.faceName)));
            qfont.setBold(logFont.weight >= 700);
            qfont.setItalic(logFont.italic != 0);
        }
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The text height follows the screen, not the settings: 1080 lines give 1080 / 54 = 20 pixels,
    // 768 give 14, and 600 would give 11 but are raised to the minimum of 13. Without a screen 768
    // is assumed.
    const int height = std::max(13, (screen != nullptr ? screen->size().height() : 768) / 54);
    qfont.setPixelSize(height);
    setFont(qfont);
    // Leaves 4 pixels around the text, with 19 as the least: a height of 20 makes rows of 24,
    // while 14 makes 19 instead of 18.
    itemHeight_ = std::max(19, height + 4);
    QFont bold = qfont;
    bold.setBold(true);
    for (QTreeWidgetItem* item : items_) {
        item->setSizeHint(0, QSize(0, itemHeight_));
        // Tutorials carry a font of their own and would not follow setFont, so they are given the
        // new one in bold; plain topics inherit it.
        if (item->data(0, Qt::FontRole).isValid())
            item->setFont(0, bold);
    }
    FitColumn();
}

void CKepTopicTreeCtrl::ApplyDisplaySettings()
{
    CVrxTraceScope trace(kFileId, 25);
    // Without display settings the palette is left alone, but the font is still sized to the
    // screen.
    if (const CKepDisplaySettings* display = DisplaySettings()) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, ToColor(display->GetColor(kTutorialsText)));
        colours.setColor(QPalette::Base, ToColor(display->GetColor(kTutorialsBackground)));
        setPalette(colours);
    }
    ApplyFont();
    update();
}

void CKepTopicTreeCtrl::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    CVrxTraceScope trace(kFileId, 26);
    QTreeWidget::drawBranches(painter, rect, index);
    const int step = indentation();
    if (step <= 0 || !index.isValid())
        return;
    painter->save();
    QPen pen(kLineColour);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    const int midY = rect.top() + rect.height() / 2;
    // The item's own column is the last; each column to its left belongs to an ancestor.
    int column = rect.right() + 1 - step;
    const bool hasChildren = model()->hasChildren(index);
    // On a row with children the lines stop 5 pixels from the centre, so they do not run through
    // the expand button.
    const int gap = hasChildren ? kButtonHalf : 0;
    const int midX = column + step / 2;
    const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
    // A first child still joins upwards, to its parent; only the very first top-level item has
    // nothing above it.
    const bool hasPrior = index.row() > 0 || index.parent().isValid();
    painter->drawLine(midX + gap, midY, column + step - 2, midY);
    if (hasPrior)
        painter->drawLine(midX, rect.top(), midX, midY - gap);
    if (hasNext)
        painter->drawLine(midX, midY + gap, midX, rect.bottom());
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        column -= step;
        // Stops once a column lies wholly left of the rect. For a rect from 0 to 19 the item's
        // column starts at 0 and its parent's at -20, ending at the edge, so no line is drawn for
        // the book level.
        if (column + step <= rect.left())
            break;
        // An ancestor's line passes through this row only if a later sibling of that ancestor
        // follows further down; after the last one the column stays empty.
        if (ancestor.sibling(ancestor.row() + 1, 0).isValid())
            painter->drawLine(column + step / 2, rect.top(), column + step / 2, rect.bottom());
    }
    painter->restore();
}
