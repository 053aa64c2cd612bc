/*
 * Shows a grid of fragments against time signatures, with the file's title above and a legend of
 * the states. Setup builds the grid and has to run before OnInitDialog, which adds one list item
 * per row and measures the fonts and controls. The items carry only a fragment code; RowDelegate
 * asks the dialog's grid for the cells while painting. The headings, title and legend are painted
 * by the dialog itself in paintEvent. Delegate and dialog share the label and column widths, which
 * is what keeps the headings above their cells.
 */
#include "music/songdialogs/RynStyleVerifyDlg.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepListBox.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/basics/MusicTime.h"
#include "music/basics/StyleFragment.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2187;
}  // namespace

namespace {
constexpr int kNotSaved = 10576;
constexpr uint16_t kHeadingColour = 217;
constexpr uint16_t kTitleColour = 101;

// Gives the three telling states fixed colours; anything else gets the system's button shadow
// grey, split from its low byte upwards into red, green and blue.
QColor ToneColour(RynVerifyTone tone, const QPalette& palette)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (tone) {
    case RynVerifyTone::Missing:
        return QColor(255, 0, 255);
    case RynVerifyTone::NoHarmony:
        return QColor(255, 0, 0);
    case RynVerifyTone::Complete:
        return QColor(0, 128, 0);
    default: {
        (void)palette;
        const KepColor grey = KepGetSysColor(COLOR_BTNSHADOW);
        return QColor(int(grey & 0xFF), int((grey >> 8) & 0xFF), int((grey >> 16) & 0xFF));
    }
    }
}

// Draws one fragment's row: its name, then a cell per time signature.
class RowDelegate : public QStyledItemDelegate {
public:
    // Qt needs a non-const parent, hence the cast. As a child of the dialog the delegate is
    // deleted with it, so the stored reference stays valid for as long as the delegate lives.
    explicit RowDelegate(const CRynStyleVerifyDlg& dialog)
        : QStyledItemDelegate(const_cast<CRynStyleVerifyDlg*>(&dialog))
        , m_dialog(dialog)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CVrxTraceScope trace(kFileId, 5);
        // This is the code OnInitDialog stored in the item; the name and all cells of the row
        // follow from it.
        const auto code = uint16_t(index.data(Qt::UserRole).toUInt());
        const QRect row = option.rect;
        const int height = row.height();
        painter->save();
        painter->setPen(Qt::black);
        painter->setFont(VrxGetAppFont(true, false));
        painter->drawText(row.adjusted(height / 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            RynQText(CRynStyleVerifyGrid::RowName(code)));
        const CRynStyleVerifyGrid& grid = m_dialog.GetGrid();
        const int u = m_dialog.GetColumnWidth();
        for (size_t i = 0; i < grid.GetColumns().size(); ++i) {
            const RynVerifyCell cell = grid.FormatCell(code, grid.GetColumns()[i]);
            // Column centres stand one column width apart, the first a full width past the label.
            // With a label of 100 and u = 40 they lie at 140, 180 and 220 from the row's left
            // edge.
            const int centre = row.left() + m_dialog.GetLabelWidth() + u + int(i) * u;
            painter->setFont(VrxGetAppFont(true, cell.bold));
            painter->setPen(ToneColour(cell.tone, option.palette));
            // The box is two columns wide around the centre, so a wide text may reach half a
            // column into its neighbours' space before it is cut.
            painter->drawText(QRect(centre - u, row.top(), 2 * u, height), Qt::AlignCenter, RynQText(cell.text));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        CVrxTraceScope trace(kFileId, 6);
        return { 0, m_dialog.GetRowHeight() };
    }

private:
    const CRynStyleVerifyDlg& m_dialog;
};
} // namespace

CRynStyleVerifyDlg::CRynStyleVerifyDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

// Takes the title, which is empty for a style without a file, and builds the grid at once, so the
// sections are not needed after this call.
void CRynStyleVerifyDlg::Setup(const std::string& title, const CRynSectionArray& sections)
{
    CVrxTraceScope trace(kFileId, 2);
    m_setUp = true;
    m_title = title;
    m_grid.Build(sections);
}

bool CRynStyleVerifyDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    // The rows and the column count below come from the grid, so opening the dialog without Setup
    // is a programming error.
    if (!m_setUp)
        AssertFail(382);
    RynExpandItemText(this, kGrid);
    // Window text on the button face, like the rest of the dialog.
    auto* own = new CKepListBox(this);
    // The new box takes over the item's place and id, and the lookup below relies on that. If the
    // replacement fails, the original item stays in use and the new box is deleted.
    if (RynReplaceItem(own, this, kList))
        own->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE));
    else
        delete own;
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kList));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Measured before the delegate is installed and the rows are added, because sizeHint returns
    // this height.
    m_rowHeight = QFontMetrics(VrxGetAppFont(true, false)).height();
    list->setItemDelegate(new RowDelegate(*this));
    for (const uint16_t code : m_grid.GetRows()) {
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, code);
    }
    const QFontMetrics bold(VrxGetAppFont(true, true));
    // One sample fragment name in the bold font sets the width of the label column for every row.
    m_labelWidth = bold.horizontalAdvance(RynQText(GetFragmentName(2, 1, 1)));
    const int columns = std::max(int(m_grid.GetColumns().size()), 1);
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The space left is shared among the columns plus one half, so that half a column remains to
    // the right of the last centre. With 440 left and 5 columns this is 880 / 11 = 80. The cap of
    // a fifth of the list's width keeps a few columns from spreading too far.
    m_columnWidth = std::min(MulDiv(list->width() - m_labelWidth - scrollBar, 2, 2 * columns + 1), list->width() / 5);
    const QRect file = GetDlgItem(kFile)->geometry();
    const QRect grid = GetDlgItem(kGrid)->geometry();
    // From the file's frame down past the grid's top edge by half the gap, so that the
    // headings stand on that edge.
    const int fileBottom = file.y() + file.height();
    const int headingBottom = grid.y() + (grid.y() - fileBottom) / 2;
    // This is the box of the first heading, two column widths wide like a cell's box in
    // RowDelegate; paintEvent moves it one column width on for each further heading.
    m_headingRect = QRect(list->x() + m_labelWidth, fileBottom, 2 * m_columnWidth, headingBottom - fileBottom);
    // The inset is 22 percent of the frame's height and counts double at the top: a frame 50 high
    // gives 11 at the sides and bottom and 22 at the top.
    const int inset = MulDiv(file.height(), 22, 100);
    m_titleRect = file.adjusted(inset, 2 * inset, -inset, -inset);
    return true;
}

// Used both to measure and to draw the title; a different font in either place would make the
// shortening in GetShownTitle wrong.
QFont CRynStyleVerifyDlg::TitleFont() const
{
    CVrxTraceScope trace(kFileId, 7);
    return m_title.empty() ? dialogFont_ : VrxGetAppFont(false, true);
}

// Returns the title with a space at each end, shortened to the width of m_titleRect if needed.
// That rectangle is set in OnInitDialog, so the result means something only after it.
QString CRynStyleVerifyDlg::GetShownTitle() const
{
    CVrxTraceScope trace(kFileId, 8);
    // The path is spelled as the file system spells it; the program's texts are Windows-1252.
    const QString title = RynQText(" " + (m_title.empty() ? RynDialogText(kNotSaved) : FileNameToCp1252(m_title)) + " ");
    const QFontMetrics metrics(TitleFont());
    const int width = m_titleRect.width();
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    // A long path loses the middle of its folders first; its file name stays whole as long as
    // it fits.
    const int slash = title.lastIndexOf('/');
    // The name keeps its leading slash, and it is empty when there is no slash.
    const QString name = slash >= 0 ? title.mid(slash) : QString();
    const QString ellipsis = QStringLiteral("...");
    // Each pass drops one more character from the end of the folders. For " /home/songs/a.sty " it
    // tries " /home/songs.../a.sty ", then " /home/song.../a.sty ", and the first that fits is
    // shown.
    for (int kept = slash; kept > 0; --kept) {
        const QString shown = title.left(kept) + ellipsis + name;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    if (slash < 0)
        return metrics.elidedText(title, Qt::ElideMiddle, width);
    // Not even the bare file name fits behind the ellipsis, so its end is cut too.
    return metrics.elidedText(ellipsis + name, Qt::ElideRight, width);
}

void CRynStyleVerifyDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDialog::paintEvent(event);
    // The width is 0 until OnInitDialog has measured the layout, and before that there is nowhere
    // to put the texts.
    if (m_columnWidth == 0)
        return;
    QPainter painter(this);
    painter.setFont(VrxGetAppFont(true, true));
    painter.setPen(RynElementColor(kHeadingColour, QColor(0, 0, 128)));
    for (size_t i = 0; i < m_grid.GetColumns().size(); ++i)
        painter.drawText(m_headingRect.translated(int(i) * m_columnWidth, 0), Qt::AlignCenter,
            RynQText(FormatTimeSig(m_grid.GetColumns()[i])));
    // The file: its path, or a note that the style was never saved.
    {
        KepPainterDC dc(painter);
        const QRect& t = m_titleRect;
        // QRect::right() is the last pixel inside, so adding 2 puts the frame one pixel outside: a
        // title at left 10, 100 wide, is framed from 9 to 111.
        CKepThemeXP().DrawPanelFrames(dc, 0, this, {KepRect {t.left() - 1, t.top() - 1, t.right() + 2, t.bottom() + 2}},
                                      0, 0);
    }
    painter.setFont(TitleFont());
    painter.setPen(RynElementColor(kTitleColour, Qt::black));
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetShownTitle());
    // The legend of the states that occur, spread evenly.
    const std::vector<std::string> legend = m_grid.GetLegend();
    const std::vector<QRect> places = GetLegendRects();
    painter.setFont(VrxGetAppFont(false, true));
    const std::string texts = RynDialogText(10574);
    for (size_t i = 0; i < legend.size() && i < places.size(); ++i) {
        const std::string& text = legend[i];
        // The legend holds texts only, so the tone is found by comparing each with the fields
        // GetLegend took it from. Field 0 is missing, 5 complete and 4 grey; the remaining harmony
        // wordings, 1 to 3, share one tone.
        RynVerifyTone tone = RynVerifyTone::Grey;
        if (text == RynTextField(texts, 0))
            tone = RynVerifyTone::Missing;
        else if (text == RynTextField(texts, 5))
            tone = RynVerifyTone::Complete;
        else if (text != RynTextField(texts, 4))
            tone = RynVerifyTone::NoHarmony;
        painter.setPen(ToneColour(tone, palette()));
        painter.drawText(places[i], Qt::AlignCenter, RynQText(text));
    }
}

// Lays the legend texts out left to right with equal gaps between them and at both ends. It
// measures in the font paintEvent draws them with. The result is empty when the group or the
// legend is.
std::vector<QRect> CRynStyleVerifyDlg::GetLegendRects() const
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<QRect> places;
    const QWidget* group = GetDlgItem(kStatus);
    const std::vector<std::string> legend = m_grid.GetLegend();
    if (group == nullptr || legend.empty())
        return places;
    const QRect status = group->geometry();
    const QFontMetrics metrics(VrxGetAppFont(false, true));
    int total = 0;
    for (const std::string& text : legend)
        total += metrics.horizontalAdvance(RynQText(text));
    // There is one gap more than there are texts: a group 400 wide with three texts totalling 280
    // leaves 120 / 4 = 30 for each.
    const int gap = (status.width() - total) / int(legend.size() + 1);
    int x = status.left() + gap;
    for (const std::string& text : legend) {
        const int width = metrics.horizontalAdvance(RynQText(text));
        // From a quarter of the group's height below its top down to its bottom.
        const int top = status.height() / 4;
        places.emplace_back(x, status.top() + top, width, status.height() - top);
        x += width + gap;
    }
    return places;
}
