/*
 * Shows a list of named folders with their paths and lets the user change the path of the selected
 * row. Names and paths are parallel vectors of equal length, and a list item holds only its index
 * into them. The delegate reads both from the dialog each time it paints, so a changed path needs
 * just a repaint. Selecting a row enables the browse button, whose click leads to Browse, which
 * writes the path back and marks the dialog modified.
 */
#include "framework/windows/KepFoldersDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/windows/KepBrowseFolder.h"
#include "framework/windows/KepFileDialog.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 1031;

// Each row: the folder's name, then its path from the column of "Location", shortened in
// the middle when it does not fit.
class FolderRowDelegate : public QStyledItemDelegate {
public:
    // The dialog pointer is borrowed; the delegate belongs to the list it is parented to.
    FolderRowDelegate(CKepFoldersDlg* dialog, QObject* parent) : QStyledItemDelegate(parent), dialog_(dialog) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CVrxTraceScope trace(kFileId, 4);
        const int i = index.data(Qt::UserRole).toInt();
        if (i < 0 || static_cast<size_t>(i) >= dialog_->Names().size()) {
            AssertFail(215);
            return;
        }
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const int margin = TextMargin(option);
        const int column = dialog_->ColumnOffset();
        const QRect r = option.rect;
        // With a row 400 wide, a column at 120 and a margin of 6, the name gets x 6 and width 114,
        // the path x 126 and width 268, ending 6 before the right edge. The lower bound of 0 keeps
        // a narrow row from giving negative widths.
        const QRect nameRect(r.left() + margin, r.top(), std::max(0, column - margin), r.height());
        const QRect pathRect(r.left() + column + margin, r.top(), std::max(0, r.width() - column - 2 * margin),
                             r.height());
        const auto& names = dialog_->Names();
        const QString name = i >= 0 && static_cast<size_t>(i) < names.size()
                                 ? QString::fromStdString(Cp1252ToUtf8(names[static_cast<size_t>(i)]))
                                 : QString();
        // Paths are file-system bytes and need one conversion more than the names, which are
        // already in the program's code page.
        const QString path = i >= 0 && static_cast<size_t>(i) < dialog_->paths.size()
                                 ? QString::fromStdString(Cp1252ToUtf8(FileNameToCp1252(dialog_->paths[static_cast<size_t>(i)])))
                                 : QString();
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        painter->drawText(pathRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(path, Qt::ElideMiddle, pathRect.width()));
        if (option.state & QStyle::State_HasFocus)
            DrawFocusDots(*painter, r, FocusTurn());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        CVrxTraceScope trace(kFileId, 5);
        // The small interface font's height plus one, as every list of the settings pages.
        const CVrxApp* app = VrxGetVrxApp();
        return {option.rect.width(), (app != nullptr ? app->GetFontHeight(false, false, false)
                                                     : option.fontMetrics.height()) + 1};
    }

private:
    // Black on white (standard colours 0 and 15) turned, as the system draws the focus.
    static QColor FocusTurn() {
        CVrxTraceScope trace(kFileId, 9);
        // Exclusive-or of black and white sets all bits of each channel, which gives 255, 255,
        // 255.
        const KepColor turn = GetStandardColor(0) ^ GetStandardColor(15);
        return QColor(int(KepRed(turn)), int(KepGreen(turn)), int(KepBlue(turn)));
    }
    static int TextMargin(const QStyleOptionViewItem& option) {
        CVrxTraceScope trace(kFileId, 8);
        const CVrxApp* app = VrxGetVrxApp();
        return app != nullptr ? app->GetFontWidth(false, false, false) : option.fontMetrics.averageCharWidth();
    }

    CKepFoldersDlg* dialog_;
};
}  // namespace

CKepFoldersDlg::CKepFoldersDlg(int count, uint32_t namesId, std::string defaultFolder, QWidget* parent)
    : CKepDialog(4361, parent), defaultFolder_(std::move(defaultFolder)) {
    CVrxTraceScope trace(kFileId, 1);
    const std::string names = KepLoadStringOr(namesId, "");
    // KepField answers an empty text for a missing field, so "A|B" with a count of 3 gives "A",
    // "B" and an empty name; the lengths still match.
    for (int i = 0; i < count; ++i)
        names_.push_back(KepField(names, i));
    // A negative count gives no rows: the loop above does not run and the size is held at 0.
    paths.resize(static_cast<size_t>(std::max(0, count)));
}

QListWidget* CKepFoldersDlg::List() const {
    CVrxTraceScope trace(kFileId, 6);
    return qobject_cast<QListWidget*>(GetDlgItem(7173));
}

bool CKepFoldersDlg::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    QWidget* folder = GetDlgItem(7284);
    QWidget* location = GetDlgItem(7285);
    // Global coordinates make the distance right even if the two labels have different parents:
    // 340 and 220 give a column at 120. It is measured once, here.
    if (folder != nullptr && location != nullptr)
        columnOffset_ = location->mapToGlobal(QPoint(0, 0)).x() - folder->mapToGlobal(QPoint(0, 0)).x();
    // The column headings in the theme's group text colour.
    const KepColor heading = CKepThemeXP().GetGroupTextColor();
    for (QWidget* label : {folder, location}) {
        if (label == nullptr)
            continue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(int(KepRed(heading)), int(KepGreen(heading)), int(KepBlue(heading))));
        label->setPalette(palette);
    }
    QListWidget* list = List();
    if (list != nullptr) {
        // Emptied first, so that a second initialisation does not double the rows.
        list->clear();
        // The view does not take ownership of a delegate; the list as its parent deletes it.
        list->setItemDelegate(new FolderRowDelegate(this, list));
        for (size_t i = 0; i < names_.size(); ++i) {
            // Constructing the item with the list appends it, so row numbers equal the indexes
            // stored below.
            auto* item = new QListWidgetItem(list);
            item->setData(Qt::UserRole, static_cast<int>(i));
        }
        list->setCurrentRow(-1);
        list->clearSelection();
        // Browse... waits for a row the user selects. A click makes its row current (the list's
        // notice) before it selects it, and Ctrl and a click can unselect the current row: the
        // button follows the selection itself.
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this] { EnableDlgItem(7176, SelectedRow() >= 0); });
    }
    // Outside the block above, so the button is disabled even when there is no list.
    EnableDlgItem(7176, false);
    return true;
}

bool CKepFoldersDlg::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 7);
    if (id == 7173 && code == LBN_SELCHANGE) {
        // The current row can change before it is selected, so the state is worked out from the
        // selection here too, not taken from the notice.
        EnableDlgItem(7176, SelectedRow() >= 0);
        return true;
    }
    if (id == 7176 && code == BN_CLICKED) {
        Browse();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

int CKepFoldersDlg::SelectedRow() const {
    CVrxTraceScope trace(kFileId, 10);
    const QListWidget* list = List();
    const QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
    // A row must be both current and selected; being current alone gives -1, the same answer as
    // having no list.
    return item != nullptr && item->isSelected() ? list->row(item) : -1;
}

void CKepFoldersDlg::Browse() {
    CVrxTraceScope trace(kFileId, 3);
    QListWidget* list = List();
    const int row = SelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= paths.size())
        return;
    char title[512];
    // The resource text serves as the format and must hold exactly one %s. Its temporary string
    // lives until the call ends, and a long title is cut at 511 bytes.
    std::snprintf(title, sizeof title, KepLoadStringOr(6228, "Browse Folder : %s").c_str(),
                  names_[static_cast<size_t>(row)].c_str());
    // The browser works on a copy, starting from the default folder when the row has no path.
    // Cancelling therefore leaves the row's entry untouched, even an empty one.
    std::string path = paths[static_cast<size_t>(row)].empty() ? defaultFolder_ : paths[static_cast<size_t>(row)];
    if (KepBrowseFolder(path, title, this)) {
        modified_ = true;
        paths[static_cast<size_t>(row)] = path;
        // The items themselves have not changed, so the list would not repaint the new path on its
        // own.
        list->viewport()->update();
    }
}
