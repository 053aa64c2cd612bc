/*
 * Draws and operates a chooser grid whose twelve columns are roots and whose rows are chord or
 * scale types, with row 0 and column 0 as headings. SetData loads the rows, then Relayout derives
 * the row height, the first visible row top_ and the scroll bar from them. GetCellRect and HitTest
 * convert between cells and pixels, and both painting and input depend on their agreeing. A click
 * or a confirming key goes through SelectCell, which updates chosen_, focus_ and the multiple
 * selection, scrolls, and calls Report to tell the drop holder or the parent. Arrow keys move
 * focus_ alone, and auditioning leaves the choice untouched.
 */
#include "music/grid/controls/RynMatrixCtrl.h"

#include "framework/foundation/KepValueMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/basics/NoteNames.h"
#include "music/grid/controls/RynGridCursors.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <bit>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 3136;
constexpr int kHotTimer = 1;

// The fallback also serves when no application object exists, so the control can be built and
// measured without one.
int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, fallback) : fallback;
}

// The modifiers after the key: a Ctrl key's own event may or may not count it yet.
Qt::KeyboardModifiers ModifiersAfter(const QKeyEvent& e)
{
    CVrxTraceScope trace(kFileId, 11);
    Qt::KeyboardModifiers modifiers = e.modifiers();
    if (e.key() == Qt::Key_Control)
        modifiers.setFlag(Qt::ControlModifier, e.type() == QEvent::KeyPress);
    return modifiers;
}
} // namespace

CRynMatrixCtrl::CRynMatrixCtrl(QWidget* parent) : CKepCtrl(parent)
{
    CVrxTraceScope trace(kFileId, 12);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and neither the hot cell
    // nor the Ctrl cursor would follow a free pointer.
    setMouseTracking(true);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->hide();
    // A page of the bar moves two rows less than it shows, so a row of the last page stays.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        // Read-only, the bar stays where the chooser is.
        if (readOnly_) {
            bar_->setSliderPosition(top_);
            return;
        }
        // Qt has already moved the slider position for the action but not yet the value, so
        // setting the position here replaces its own step. With 10 visible of 20 rows the page is
        // 8: from row 1 to 9, then to 12, the last top row.
        const int page = std::max(0, VisibleRows() - 2);
        if (action == QAbstractSlider::SliderPageStepSub)
            bar_->setSliderPosition(top_ - std::min(page, top_ - 1));
        else if (action == QAbstractSlider::SliderPageStepAdd)
            bar_->setSliderPosition(std::min(LastTopRow(), top_ + page));
    });
    // Handles changes made through the bar itself. The methods that set top_ first block the bar's
    // signals while they copy it over, so they do not come back through here.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != top_ && value >= 1 && value <= LastTopRow()) {
            top_ = value;
            update();
        }
    });
    // Comes last because Relayout works on bar_, which must exist by then.
    Relayout();
}

bool CRynMatrixCtrl::HeadingsLeft() const {
    CVrxTraceScope trace(kFileId, 13);
    return GeneralItem(204, 1) != 0;
}

// Gives the pitch class of column 1, read once and kept. 0 in firstNote_ means not read yet; the
// clamp to 1..12 keeps a real value from looking like that.
int CRynMatrixCtrl::FirstNote() const
{
    CVrxTraceScope trace(kFileId, 14);
    if (firstNote_ == 0)
        firstNote_ = std::clamp<int>(GeneralItem(201, 1), 1, 12);
    return firstNote_;
}

void CRynMatrixCtrl::RefreshNoteOrder()
{
    CVrxTraceScope trace(kFileId, 15);
    // The old value must be fetched before the cached one is dropped, since the shift is the
    // difference of the two.
    const int previous = FirstNote();
    firstNote_ = 0;
    // Going from first note 1 to 4 gives shift 3. A cell in column 5, pitch class 5, moves to (5 -
    // 1 + 12 - 3) % 12 + 1 = 2, and column 2 counted from 4 is again pitch class 5. Heading column
    // 0 stays where it is.
    const int shift = (FirstNote() - previous + 12) % 12;
    // The chosen and selected cells keep their roots under the new column order.
    const auto moved = [shift](int column) { return column < 1 || column > 12 ? column : (column - 1 + 12 - shift) % 12 + 1; };
    // The selection is kept by pitch class and needs no moving.
    chosen_.column = moved(chosen_.column);
    focus_.column = moved(focus_.column);
    update();
}

// Gives 1 to 12, or 0 for the name column and for columns outside the grid. With first note 10,
// column 5 is (9 + 4) % 12 + 1 = 2.
int CRynMatrixCtrl::PitchClassOfColumn(int column) const
{
    CVrxTraceScope trace(kFileId, 16);
    return column < 1 || column > 12 ? 0 : (FirstNote() - 1 + column - 1) % 12 + 1;
}

int CRynMatrixCtrl::GridRight() const
{
    CVrxTraceScope trace(kFileId, 17);
    // The client area loses the bar's width while the bar shows; with the space kept, the
    // cells do not move when it appears.
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The second test is the one Relayout uses to show the bar, so the grid gives way exactly when
    // the bar is there.
    const bool barRoom = keepScrollBarSpace_ || LastTopRow() > 1;
    return std::max(0, width() - (barRoom ? scroll : 0));
}

// The unit is half a column: the twelve columns take 24 units and the names get what is left. A
// width of 416 with a 16 pixel bar gives 400 / 30 = 13 for chords, so columns are 26 wide. The bar
// is subtracted even while hidden, which keeps the columns from changing width when it appears.
int CRynMatrixCtrl::Unit() const
{
    CVrxTraceScope trace(kFileId, 18);
    int divisor = scales_ ? 32 : 30;
    if (fitFonts_)
        divisor = scales_ ? 34 : 33;
    else if (keepScrollBarSpace_)
        divisor = 34;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return std::max(1, std::max(0, width() - scroll) / divisor);
}

// The largest first row that still fills the view, with the heading row counted among the visible
// rows. For 20 rows and 10 visible it is 12, showing rows 12 to 20; when the rows fit, it is 1 and
// no bar is needed.
int CRynMatrixCtrl::LastTopRow() const
{
    CVrxTraceScope trace(kFileId, 19);
    const int n = int(rows_.size());
    const int visible = VisibleRows();
    return n > visible - 1 ? n - visible + 2 : 1;
}

// Looks up a colour by the chord id or the scale id, depending on what the rows are. The display
// settings are fetched on first need and kept, hence the const_cast; until they can be found,
// fixed colours chosen by the chord id stand in.
KepColor CRynMatrixCtrl::Element(uint16_t chordId, uint16_t scaleId) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (display_ == nullptr)
        if (CKepApp* app = KepGetApp())
            if (const auto* store = app->GetSettingsStore())
                const_cast<CRynMatrixCtrl*>(this)->display_ = store->GetDisplaySettings();
    if (display_ == nullptr)
        return chordId == 202 ? 0xFFFFFF : (chordId == 204 ? 0x0000C0 : 0x000000);
    return display_->GetColor(scales_ ? scaleId : chordId);
}

void CRynMatrixCtrl::SetData(bool multiple, bool headings, bool fitFonts, const CRynFormulaSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 1);
    if (formulas == nullptr) {
        AssertFail(273);
        return;
    }
    // Runs before the early return below, so the counts are cleared even when the rows are
    // unchanged. A caller that wants counts must set them after SetData, as WindowProc does.
    SetCellCounts(nullptr, false, 0, 0, 0);
    // Handed the same rows again, the chooser keeps its selection.
    const bool same = multiple == multiple_ && headings == headings_ && fitFonts == fitFonts_
                      && scales_ == !formulas->IsChordSet() && selection_.IsSameAs(formulas);
    if (same)
        return;
    // These flags are set before the fonts and layout are worked out, because RebuildFonts picks
    // its elements and width share by scales_ and returns at once without fitFonts_.
    scales_ = !formulas->IsChordSet();
    multiple_ = multiple;
    headings_ = headings;
    fitFonts_ = fitFonts;
    selection_.Load(formulas);
    marks_.Load(formulas);
    rows_.clear();
    for (int row = 0; row < selection_.GetRowCount(); ++row)
        rows_.push_back({selection_.GetRowKey(row), selection_.GetRowName(row), selection_.GetRowSize(row)});
    chosen_ = {};
    focus_ = {};
    top_ = 1;
    if (fitFonts_)
        RebuildFonts();
    // Needs the new rows for the bar range and the new font for the row height, so it follows
    // both.
    Relayout();
    update();
}

// Sizes the text font to the grid width: the digit 0 is measured at height 100 and the result
// scaled. With a 360 pixel grid and a zero 50 wide, chords get 35 * 360 / (18 * 50) = 14 and
// scales 35 * 360 / (21 * 50) = 12. It does not adjust the rows, so callers follow it with
// Relayout.
void CRynMatrixCtrl::RebuildFonts()
{
    CVrxTraceScope trace(kFileId, 21);
    if (!fitFonts_)
        return;
    Element(202, 206); // finds the display settings
    const int gridWidth = GridRight();
    const auto elementFont = [&](uint16_t id) {
        const CKepDisplayElement* element = display_ != nullptr ? display_->GetElement(id) : nullptr;
        KepLogFont font = element != nullptr ? CKepDisplaySettings::GetElementLogFont(*element) : KepLogFont{};
        if (gridWidth < 280)
            font.weight = FW_NORMAL; // bold letters do not fit a narrow chooser
        return font;
    };
    KepLogFont text = elementFont(scales_ ? 207 : 203);
    text.height = 100;
    // One pixel is enough, as the image is there to measure text and nothing is drawn on it.
    QImage probe(1, 1, QImage::Format_RGB32);
    KepPainterDC dc(probe);
    dc.SelectFont(text);
    // Kept at 1 or more because it becomes a divisor below.
    const int zeroWidth = std::max(1, dc.GetTextExtent("0").cx);
    // Scale names are longer: they get a smaller share of the width per character.
    text.height = std::max(1, MulDiv(35, gridWidth, (scales_ ? 21 : 18) * zeroWidth));
    KepLogFont value = elementFont(scales_ ? 208 : 204);
    value.height = text.height;
    textFont_ = text;
    valueFont_ = value;
    setFont(dc.ResolveFont(text));
}

void CRynMatrixCtrl::OnSettingsChanged()
{
    CVrxTraceScope trace(kFileId, 22);
    // Fitted fonts come from the display settings, so they and the row height are worked out
    // again; otherwise a repaint picks up the new colours.
    if (fitFonts_) {
        RebuildFonts();
        Relayout();
    }
    update();
}

void CRynMatrixCtrl::SetCellStyle(bool boxStyle, bool crosshair, bool readOnly)
{
    CVrxTraceScope trace(kFileId, 23);
    boxStyle_ = boxStyle;
    crosshair_ = crosshair;
    readOnly_ = readOnly;
    update();
}

// Relayout reads neither flag: GridRight and Unit take the reserved space into account at the next
// paint or hit test.
void CRynMatrixCtrl::SetLabelOptions(bool keepScrollBarSpace, bool showToneCount)
{
    CVrxTraceScope trace(kFileId, 24);
    keepScrollBarSpace_ = keepScrollBarSpace;
    showToneCount_ = showToneCount;
    update();
}

void CRynMatrixCtrl::Relayout()
{
    CVrxTraceScope trace(kFileId, 25);
    // The rows are half again the height of a font given in pixels, a quarter more of one
    // given in cells.
    const int fontHeight = fitFonts_ && textFont_.height != 0 ? textFont_.height : KepLogFontOf(font()).height;
    // The sign tells the two kinds of height apart: -12 is a pixel height and gives rows of 18,
    // while +12 is a cell height and gives 15. A height of 0 says nothing, so the font's real
    // metrics are used.
    if (fontHeight != 0)
        rowHeight_ = std::max(1, fontHeight < 0 ? MulDiv(fontHeight, -3, 2) : MulDiv(fontHeight, 5, 4));
    else
        rowHeight_ = std::max(1, QFontMetrics(font()).height() + 3);
    const int last = LastTopRow();
    // Fewer rows or a taller window can leave top_ past the new end, so it is brought back before
    // the bar takes it over.
    top_ = std::clamp(top_, 1, last);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bar_->setGeometry(width() - extent, 0, extent, height());
    // setRange and setValue may both emit valueChanged; blocked, they cannot write an intermediate
    // value into top_.
    const QSignalBlocker block(bar_);
    bar_->setRange(1, last);
    bar_->setPageStep(VisibleRows());
    bar_->setValue(top_);
    bar_->setVisible(last > 1);
}

void CRynMatrixCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 26);
    if (!fitFonts_) {
        Relayout();
        return;
    }
    // The fonts follow the width; the chosen cell stays in view.
    RebuildFonts();
    Relayout();
    // Choosing the same cell again scrolls it into view without a report. With multiple selection
    // this is left out, because SelectCell would clear or toggle what is selected.
    if (!multiple_ && chosen_.row > 0)
        SelectCell(chosen_, false, false);
    update();
}

// Height at which the whole grid fits: the heading row, the rows and one closing line. 20 rows of
// 18 pixels need 21 * 18 + 1 = 379.
int CRynMatrixCtrl::GetIdealHeight() const {
    CVrxTraceScope trace(kFileId, 27);
    return (int(rows_.size()) + 1) * rowHeight_ + 1;
}

// With names on the left, unit 10 and right edge 340, the names take 0 to 97, column 1 100 to 120
// and column 2 121 to 140. The free pixel at 120 is for the grid line, the gap of 3 for the double
// line beside the names.
KepRect CRynMatrixCtrl::GetCellRect(const RynMatrixCell& cell) const
{
    CVrxTraceScope trace(kFileId, 28);
    const int u = Unit();
    const int r = GridRight();
    const int h = rowHeight_;
    KepRect rect;
    if (HeadingsLeft()) {
        const int start = r - 24 * u;
        if (cell.column == 0) {
            rect.left = 0;
            rect.right = start - 3;
        } else {
            rect.left = start + 2 * u * (cell.column - 1) + (cell.column != 1 ? 1 : 0);
            rect.right = cell.column == 12 ? r : start + 2 * u * cell.column;
        }
    } else if (cell.column == 0) {
        rect.left = 24 * u + 3;
        rect.right = r;
    } else {
        rect.left = 2 * u * (cell.column - 1) + (cell.column != 1 ? 1 : 0);
        rect.right = 2 * u * cell.column;
    }
    if (cell.row == 0) {
        rect.top = 0;
    } else if (cell.row >= top_) {
        // The 2 extra pixels make room for the double line under the headings. With height 18 and
        // top_ 5, row 5 starts at 20.
        rect.top = (cell.row - top_ + 1) * h + 2;
    } else {
        // Rows scrolled off lie wholly above the control, not under the heading row: row 4 with
        // top_ 5 runs from -18 to 0. Painting them has no visible effect, and ShowChosenCell
        // recognises them by the negative top.
        rect.top = (cell.row - top_) * h;
    }
    rect.bottom = rect.top + h;
    return rect;
}

// Inverse of GetCellRect; gives -1 for row and column outside the grid or below the last row, so
// callers test row < 0. With names on the left, unit 10 and right edge 340, x = 125 gives 12 - 215
// / 20 = 2.
RynMatrixCell CRynMatrixCtrl::HitTest(int32_t x, int32_t y) const
{
    CVrxTraceScope trace(kFileId, 29);
    const int u = Unit();
    const int r = GridRight();
    if (x < 0 || x >= r || y < 0 || y >= height())
        return {-1, -1};
    RynMatrixCell cell;
    if (HeadingsLeft())
        cell.column = x > r - 24 * u ? std::max(1, 12 - (r - x) / (2 * u)) : 0;
    else
        cell.column = x < 24 * u ? x / (2 * u) + 1 : 0;
    // Subtracting 1 lets a grid line count with the row below it. With height 18 and top_ 5, y =
    // 20 gives 19 / 18 + 5 - 1 = 5.
    cell.row = y <= rowHeight_ ? 0 : (y - 1) / rowHeight_ + top_ - 1;
    if (cell.row > int(rows_.size()))
        return {-1, -1};
    return cell;
}

// A heading cell gives half a pattern: the root alone for row 0, the type with root 0 for column
// 0. The corner gives 0.
uint32_t CRynMatrixCtrl::CellToPattern(const RynMatrixCell& cell) const
{
    CVrxTraceScope trace(kFileId, 30);
    const int root = PitchClassOfColumn(cell.column);
    if (cell.row >= 1 && cell.row <= int(rows_.size()))
        return RynMakePattern(uint8_t(root), rows_[size_t(cell.row - 1)].key);
    return uint32_t(root);
}

// Reverses CellToPattern: the low four bits are the root, the upper 24 the type. With first note
// 10, root 2 lands in column (2 - 10 + 12) % 12 + 1 = 5. Neither focus nor host is touched.
void CRynMatrixCtrl::SelectPattern(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 4);
    if (multiple_) {
        AssertFail(353);
        return;
    }
    const int root = int(pattern & 0xF);
    RynMatrixCell cell;
    cell.column = root == 0 ? 0 : (root - FirstNote() + 12) % 12 + 1;
    const uint32_t mask = pattern & 0xFFFFFF00u;
    // A pattern without a type, or with one not listed, keeps row 0 and so names a heading or the
    // corner. If headings cannot be selected, SelectCell refuses and the corner is chosen instead.
    for (size_t i = 0; i < rows_.size(); ++i)
        if ((rows_[i].key & 0xFFFFFF00u) == mask && mask != 0)
            cell.row = int(i) + 1;
    if (!SelectCell(cell, false, false))
        SelectCell({}, false, false);
}

// Rows count from 1 in this class and from 0 in selection_, hence the subtraction. The heading row
// is not full by definition.
bool CRynMatrixCtrl::IsRowFull(int row) const
{
    CVrxTraceScope trace(kFileId, 31);
    return row >= 1 && row <= selection_.GetRowCount() && selection_.IsRowFull(row - 1);
}

// The selection is kept by pitch class, so the column is translated first. Without rows no column
// counts as full.
bool CRynMatrixCtrl::IsColumnFull(int column) const
{
    CVrxTraceScope trace(kFileId, 32);
    return column >= 1 && column <= 12 && !rows_.empty() && selection_.IsColumnFull(PitchClassOfColumn(column));
}

bool CRynMatrixCtrl::IsCellSelected(const RynMatrixCell& cell) const
{
    CVrxTraceScope trace(kFileId, 57);
    const int pitchClass = PitchClassOfColumn(cell.column);
    return pitchClass != 0 && cell.row >= 1 && cell.row <= selection_.GetRowCount() &&
           selection_.GetCell(cell.row - 1, pitchClass) != 0;
}

// Stops after the row in which the second selected cell turns up, since more than one is the whole
// question.
bool CRynMatrixCtrl::HasSeveralSelected() const
{
    CVrxTraceScope trace(kFileId, 58);
    int count = 0;
    for (int row = 0; row < selection_.GetRowCount() && count < 2; ++row)
        for (int pitchClass = 1; pitchClass <= 12; ++pitchClass)
            count += selection_.GetCell(row, pitchClass) != 0 ? 1 : 0;
    return count > 1;
}

// Replaces the contents of patterns and returns their number.
int CRynMatrixCtrl::GetSelectedPatterns(std::vector<uint32_t>& patterns) const
{
    CVrxTraceScope trace(kFileId, 33);
    // With selectable headings a full column or row is reported once, as its root or type.
    CKepValueMap list;
    selection_.GetSelectedPatterns(list, headings_);
    patterns.clear();
    for (int i = 0; i < list.GetCount(); ++i)
        patterns.push_back(list.GetKeyAt(i));
    return int(patterns.size());
}

void CRynMatrixCtrl::SetSelectedPatterns(const std::vector<uint32_t>& patterns)
{
    CVrxTraceScope trace(kFileId, 34);
    const auto rowOf = [this](uint32_t pattern) {
        const uint32_t mask = pattern & 0xFFFFFF00u;
        for (size_t i = 0; i < rows_.size(); ++i)
            if (mask != 0 && (rows_[i].key & 0xFFFFFF00u) == mask)
                return int(i) + 1;
        return 0;
    };
    // Scrolls to the first pattern that has a row here; root-only patterns are passed over. With
    // 10 visible rows, 9 of them below the headings, and top_ 1, row 15 moves top_ to 15 - 9 + 1 =
    // 7, which makes it the last row shown.
    for (uint32_t pattern : patterns)
        if (const int row = rowOf(pattern); row > 0) {
            const int visible = VisibleRows() - 1;
            if (row < top_)
                top_ = row;
            else if (row > top_ + visible - 1)
                top_ = row - visible + 1;
            top_ = std::clamp(top_, 1, LastTopRow());
            const QSignalBlocker block(bar_);
            bar_->setValue(top_);
            break;
        }
    CKepValueMap list;
    for (uint32_t pattern : patterns)
        list.SetAt(pattern, 1);
    selection_.SelectPatterns(list);
    chosen_ = {};
    update();
}

// Moves top_ by the least amount that shows the row: with 10 visible and top_ 1, row 15 gives 7.
// Row 0 needs no scrolling because the headings stay in place. It does not repaint, so callers do
// that.
void CRynMatrixCtrl::ScrollToRow(int row)
{
    CVrxTraceScope trace(kFileId, 35);
    if (row < 1)
        return;
    const int visible = VisibleRows();
    if (row < top_)
        top_ = row;
    else if (row > top_ + visible - 2)
        top_ = row - visible + 2;
    top_ = std::clamp(top_, 1, LastTopRow());
    const QSignalBlocker block(bar_);
    bar_->setValue(top_);
}

// Makes a cell the chosen one and scrolls to it; false means it was refused and nothing changed.
// The corner does not count as a heading, so it is accepted even without selectable headings and
// means no choice.
bool CRynMatrixCtrl::SelectCell(const RynMatrixCell& cell, bool notify, bool byRightButton)
{
    CVrxTraceScope trace(kFileId, 2);
    const bool heading = (cell.column == 0 && cell.row >= 1) || (cell.row == 0 && cell.column >= 1);
    if (!headings_ && heading)
        return false;
    if (cell.column < 0 || cell.column > 12 || cell.row < 0 || cell.row > int(rows_.size())) {
        AssertFail(721);
        return false;
    }
    chosen_ = cell;
    focus_ = cell;
    if (multiple_) {
        // Without Shift a click starts a new selection; a heading fills its row or column,
        // or empties it when it was full; a body cell toggles.
        const bool rowFull = cell.column == 0 && IsRowFull(cell.row);
        // Fullness has to be read before ClearAll below, or a second click on a full row or column
        // would find it empty and fill it again.
        const bool columnFull = cell.row == 0 && IsColumnFull(cell.column);
        // A body cell is tested after this clearing, so without Shift it ends up selected and with
        // Shift it toggles. The corner clears the selection even with Shift held.
        if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) == 0 || (cell.column == 0 && cell.row == 0))
            selection_.ClearAll();
        if (cell.column == 0 && cell.row >= 1)
            selection_.SetRow(cell.row - 1, rowFull ? 0 : 1);
        else if (cell.row == 0 && cell.column >= 1)
            selection_.SetColumn(PitchClassOfColumn(cell.column), columnFull ? 0 : 1);
        else if (cell.column != 0 && cell.row != 0)
            selection_.SetCell(cell.row - 1, PitchClassOfColumn(cell.column), IsCellSelected(cell) ? 0 : 1);
    }
    ScrollToRow(cell.row);
    if (notify)
        setFocus();
    update();
    // Reported last, when the new state is complete and the host can ask for it.
    if (notify)
        Report(byRightButton ? RYN_MXN_RIGHTCHOSEN : RYN_MXN_CHOSEN, KEP_DL_SELCHANGE, false);
    return true;
}

// In drop mode the holder gets a WM_COMMAND with the control id and dropCode; otherwise the parent
// is notified with code. A sent report is handled before this returns, a posted one after the
// current handler has ended.
void CRynMatrixCtrl::Report(uint16_t code, uint16_t dropCode, bool send)
{
    CVrxTraceScope trace(kFileId, 36);
    if (dropMode_ && dropOwner_ != nullptr) {
        const WPARAM wParam = MakeWParam(uint16_t(KepControlId(this)), dropCode);
        if (send)
            KepSendMessage(dropOwner_, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(this));
        else
            KepPostMessage(dropOwner_, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(this));
        return;
    }
    if (send)
        KepNotifyParent(this, code);
    else
        KepPostNotify(this, code);
}

// Answers the drop holder: a fill request loads the grid and returns the height it would like, and
// two queries give the chosen and the auditioned pattern. listData is cast unchecked, so the
// holder must pass RynMatrixDropData.
LRESULT CRynMatrixCtrl::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if (message == KEP_DROP_FILL) {
        const auto& fill = *reinterpret_cast<const KepDropFill*>(lParam);
        const auto* dropData = static_cast<const RynMatrixDropData*>(fill.listData);
        if (dropData == nullptr || dropData->formulas == nullptr)
            return 0;
        if (!rows_.empty())
            AssertFail(580);
        dropMode_ = true;
        dropOwner_ = fill.holder;
        // The order matters: SetData clears the counts, so they are set after it, and
        // SelectPattern needs the rows loaded and multiple selection off.
        SetData(false, (fill.flags & 0x1) != 0, false, dropData->formulas);
        if (dropData->counts != nullptr)
            SetCellCounts(dropData->counts, dropData->dotsMode != 0, dropData->referenceRoot, dropData->countColor, 0);
        SetLabelOptions(false, (fill.flags & 0x10) != 0);
        SetCellStyle((fill.flags & 0x100) != 0, (fill.flags & 0x200) != 0, (fill.flags & 0x400) != 0);
        if (fill.select)
            SelectPattern(uint32_t(fill.value));
        return GetIdealHeight();
    }
    if (message == KEP_DROP_GET_VALUE)
        return LRESULT(GetSelectedPattern());
    if (message == KEP_DROP_GET_SECOND)
        return LRESULT(audition_);
    return CKepCtrl::WindowProc(message, wParam, lParam);
}

// Qt spends Tab on moving the focus inside QWidget::event, before keyPressEvent would see it, so
// it has to be caught here.
bool CRynMatrixCtrl::event(QEvent* e)
{
    CVrxTraceScope trace(kFileId, 37);
    // Tab is the chooser's own key, to report to its host, except on a dialog, where it goes on
    // to the next control.
    if (!DialogTakesKeys() && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return CKepCtrl::event(e);
}

// True for a chooser that sits on a dialog without being dropped down or asking for every key.
// Tab, Enter and Escape then belong to the dialog.
bool CRynMatrixCtrl::DialogTakesKeys() const
{
    CVrxTraceScope trace(kFileId, 38);
    return !dropMode_ && !wantAllKeys_ && qobject_cast<const QDialog*>(window()) != nullptr;
}

// Arrow and paging keys move focus_ and scroll, while chosen_ stays until Enter or Space confirms.
// An ignored event goes on to the parent, which is how a dialog gets its Enter and Escape.
void CRynMatrixCtrl::keyPressEvent(QKeyEvent* e)
{
    CVrxTraceScope trace(kFileId, 39);
    if (readOnly_) {
        e->ignore();
        return;
    }
    UpdateCursorShape(ModifiersAfter(*e));
    const int n = int(rows_.size());
    const int visible = VisibleRows();
    const bool left = HeadingsLeft();
    RynMatrixCell focus = focus_;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: Report(RYN_MXN_TAB, KEP_DL_TAB, false); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (DialogTakesKeys()) {
            e->ignore();
            return;
        }
        // Both reports are posted, the choice first, so the host learns of the new cell before the
        // commit.
        SelectCell(focus_, true, false);
        Report(RYN_MXN_COMMIT, KEP_DL_COMMIT, false);
        return;
    case Qt::Key_Escape:
        if (DialogTakesKeys()) {
            e->ignore();
            return;
        }
        Report(RYN_MXN_CANCEL, KEP_DL_CANCEL, false);
        return;
    case Qt::Key_Space:
        // On a dialog Space chooses the focused cell, because Enter is left to the dialog there.
        if (!DialogTakesKeys()) {
            CKepCtrl::keyPressEvent(e);
            return;
        }
        SelectCell(focus_, true, false);
        return;
    case Qt::Key_PageUp:
        // Focus and view move by the same step and so keep their distance. With 10 visible rows,
        // focus 12 and top_ 9 go to 4 and 1.
        focus.row = focus.row < visible - 2 ? 0 : focus.row - (visible - 2);
        top_ = focus.row == 0 ? 1 : top_ - std::min(std::max(0, visible - 2), top_ - 1);
        break;
    case Qt::Key_PageDown:
        // With 20 rows and 10 visible, focus 5 and top_ 1 go to 13 and 9. From row 13 on, the
        // focus goes straight to the last row.
        focus.row = focus.row > n - visible + 2 ? n : focus.row + (visible - 2);
        top_ = focus.row == n ? LastTopRow() : std::min(LastTopRow(), top_ + std::max(0, visible - 2));
        break;
    // Columns follow the screen: with names on the right, column 0 comes after column 12. Home is
    // then column 1, End is column 0, and Right from 12 reaches the names.
    case Qt::Key_Home: focus.column = left ? 0 : 1; break;
    case Qt::Key_End: focus.column = left ? 12 : 0; break;
    case Qt::Key_Left:
        if (left)
            focus.column = std::max(0, focus.column - 1);
        else
            focus.column = focus.column == 0 ? 12 : std::max(1, focus.column - 1);
        break;
    case Qt::Key_Right:
        if (left)
            focus.column = std::min(12, focus.column + 1);
        else
            focus.column = focus.column == 12 ? 0 : (focus.column == 0 ? 0 : focus.column + 1);
        break;
    case Qt::Key_Up:
        focus.row = std::max(0, focus.row - 1);
        if (focus.row == 0)
            top_ = 1;  // onto the heading row: the first row comes back into view
        break;
    case Qt::Key_Down: focus.row = std::min(n, focus.row + 1); break;
    default: CKepCtrl::keyPressEvent(e); return;
    }
    // In a very low window the paging step turns negative, and this keeps the row within the grid.
    focus.row = std::clamp(focus.row, 0, n);
    focus_ = focus;
    ScrollToRow(focus_.row);
    {
        // ScrollToRow returns early for row 0, so the bar would miss a top_ set to 1 above without
        // this.
        const QSignalBlocker block(bar_);
        bar_->setValue(top_);
    }
    update();
}

// Reports a pattern when it differs from the last one, so moving inside one cell is silent. A
// heading resets audition_, and coming back to the same cell reports it again; outside the grid
// the last pattern stays.
void CRynMatrixCtrl::Audition(int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 40);
    const RynMatrixCell cell = HitTest(x, y);
    if (cell.row < 0)
        return;
    if (cell.row == 0 || cell.column == 0) {
        audition_ = 0;
        return;
    }
    const uint32_t pattern = CellToPattern(cell);
    if (pattern != audition_) {
        audition_ = pattern;
        Report(RYN_MXN_AUDITION, KEP_DL_SECONDCHANGE, false);
    }
}

void CRynMatrixCtrl::UpdateCursorShape(Qt::KeyboardModifiers modifiers)
{
    CVrxTraceScope trace(kFileId, 41);
    // The hand while a drag auditions, or while Ctrl would start one inside the chooser.
    const bool inside = underMouse() || rect().contains(mapFromGlobal(QCursor::pos()));
    const bool hand = auditioning_ || ((modifiers & Qt::ControlModifier) != 0 && inside);
    setCursor(hand ? RynGridCursor(4224) : QCursor(Qt::ArrowCursor));
}

void CRynMatrixCtrl::keyReleaseEvent(QKeyEvent* e)
{
    CVrxTraceScope trace(kFileId, 42);
    UpdateCursorShape(ModifiersAfter(*e));
    CKepCtrl::keyReleaseEvent(e);
}

// The middle button or Ctrl with the left one starts an audition drag, during which further
// presses are ignored. A plain left click chooses cells and headings, a right click body cells
// alone, with its own report code.
void CRynMatrixCtrl::mousePressEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 43);
    if (readOnly_ || auditioning_)
        return;
    const QPoint p = e->position().toPoint();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && ctrl)) {
        auditioning_ = true;
        // The pointer stays on the chooser until the button is let go.
        clip_.Confine(rect());
        UpdateCursorShape(e->modifiers());
        Audition(p.x(), p.y());
        return;
    }
    const RynMatrixCell cell = HitTest(p.x(), p.y());
    if (cell.row < 0)
        return;
    if (e->button() == Qt::LeftButton)
        SelectCell(cell, true, false);
    else if (e->button() == Qt::RightButton && cell.row >= 1 && cell.column >= 1)
        SelectCell(cell, true, true);
}

void CRynMatrixCtrl::mouseMoveEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 44);
    const QPoint p = auditioning_ ? clip_.Hold(*this, e->position().toPoint()) : e->position().toPoint();
    UpdateCursorShape(e->modifiers());
    if (auditioning_)
        Audition(p.x(), p.y());
    TrackHotCell(p);
}

// The hot cell is the body cell under the pointer; headings and the outside count as none. It
// repaints only on a change, as moves and timer ticks arrive often.
void CRynMatrixCtrl::TrackHotCell(const QPoint& p)
{
    CVrxTraceScope trace(kFileId, 45);
    const RynMatrixCell cell = HitTest(p.x(), p.y());
    const RynMatrixCell hot = cell.row >= 1 && cell.column >= 1 ? cell : RynMatrixCell {};
    if (!(hot == hot_)) {
        hot_ = hot;
        update();
    }
    // While a body cell is hot a timer watches for the pointer leaving it.
    if (hot_.row > 0 && !HasTimer(kHotTimer))
        SetTimer(kHotTimer, 100);
    else if (hot_.row == 0)
        KillTimer(kHotTimer);
}

void CRynMatrixCtrl::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 46);
    if (id != kHotTimer) {
        CKepCtrl::OnTimer(id);
        return;
    }
    // Asks for the pointer itself, since no move events arrive once it is outside. HitTest then
    // gives -1, hot_ is cleared and the timer stops.
    TrackHotCell(mapFromGlobal(QCursor::pos()));
}

void CRynMatrixCtrl::changeEvent(QEvent* e)
{
    CVrxTraceScope trace(kFileId, 47);
    CKepCtrl::changeEvent(e);
    // RebuildFonts calls setFont and so triggers this event itself; with fitted fonts its callers
    // do the layout, so nothing is done here.
    if (e->type() == QEvent::FontChange && !fitFonts_) {
        Relayout();
        update();
    } else if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            ShowChosenCell();
        update();
    }
}

// With 20 rows, 10 visible and row 15 chosen out of view, top_ becomes 15 - 5 = 10. With nothing
// chosen, or several cells selected, the view goes back to the top.
void CRynMatrixCtrl::ShowChosenCell()
{
    CVrxTraceScope trace(kFileId, 48);
    // Disabled, the chooser shows what was chosen: its row centred when it is not in view.
    const int visible = VisibleRows();
    if (chosen_ == RynMatrixCell {} || (multiple_ && HasSeveralSelected())) {
        top_ = 1;
    } else {
        const KepRect r = GetCellRect(chosen_);
        if (r.top < 0 || r.bottom > height())
            top_ = std::clamp(chosen_.row - visible / 2, 1, LastTopRow());
    }
    const QSignalBlocker block(bar_);
    bar_->setValue(top_);
}

void CRynMatrixCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 49);
    if (auditioning_ && (e->button() == Qt::MiddleButton || e->button() == Qt::LeftButton)) {
        auditioning_ = false;
        clip_.Release();
        // Forgets the pattern, so that the next drag reports its first cell even if it is the same
        // one.
        audition_ = 0;
        UpdateCursorShape(e->modifiers());
    }
}

void CRynMatrixCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    CVrxTraceScope trace(kFileId, 50);
    // Only the left button confirms with a second click; the others press again.
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    // Without Ctrl, the first press of the pair has already chosen the cell, so just the
    // confirmation is left to report.
    if (!readOnly_ && !auditioning_)
        Report(RYN_MXN_COMMIT, KEP_DL_COMMIT, false);
}

// Scrolls the view and leaves chosen_ and focus_ alone. During an audition another row comes to
// lie under a pointer that has not moved, so its pattern is looked up again.
void CRynMatrixCtrl::wheelEvent(QWheelEvent* e)
{
    CVrxTraceScope trace(kFileId, 51);
    const int rows = wheel_.Take(e->angleDelta().y());
    top_ = std::clamp(top_ - rows, 1, LastTopRow());
    {
        const QSignalBlocker block(bar_);
        bar_->setValue(top_);
    }
    update();
    if (auditioning_) {
        const QPoint p = e->position().toPoint();
        Audition(p.x(), p.y());
    }
    e->accept();
}

void CRynMatrixCtrl::focusInEvent(QFocusEvent* e)
{
    CVrxTraceScope trace(kFileId, 52);
    CKepCtrl::focusInEvent(e);
    // Drops focus moves that were not confirmed before the control lost the focus.
    focus_ = chosen_;
    update();
}

// Sent, not posted, so the receiver has dealt with the loss of focus before this returns.
void CRynMatrixCtrl::focusOutEvent(QFocusEvent* e)
{
    CVrxTraceScope trace(kFileId, 53);
    CKepCtrl::focusOutEvent(e);
    update();
    if (parentWidget() != nullptr)
        Report(RYN_MXN_KILLFOCUS, KEP_DL_KILLFOCUS, true);
}

// Paints in layers: background, shading and marks, then texts, counts, grid lines and the focus
// frame. A later layer covers an earlier one, so marks must come before the labels they lie under.
void CRynMatrixCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepColor background = Element(202, 206);
    const KepColor text = Element(203, 207);
    const KepColor indicator = Element(204, 208);
    const KepColor white = GetStandardColor(15);
    const KepColor crossShade = BlendColors(background, 0x000000, 30);
    const KepColor lightShade = BlendColors(background, 0x000000, 20);
    const KepColor strongShade = BlendColors(background, 0x000000, 40);
    const bool enabled = isEnabled();
    const KepColor greyText = KepGetSysColor(COLOR_GRAYTEXT);
    const KepColor gridColor = enabled ? BlendColors(text, GetStandardColor(7), 70) : greyText;
    const int n = int(rows_.size());
    const int h = rowHeight_;
    const int u = Unit();
    const bool left = HeadingsLeft();
    dc.FillSolidRect({0, 0, width(), height()}, background);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(fitFonts_ ? textFont_ : KepLogFontOf(font()));

    // The box is inset at the top left because a pen two pixels wide also reaches outside its
    // outline. A disabled chooser gets a filled grey mark in either style.
    auto mark = [&](const RynMatrixCell& cell) {
        const KepRect r = GetCellRect(cell);
        if (boxStyle_ && enabled) {
            dc.SelectPen({PS_SOLID, 2, indicator});
            dc.SelectBrush(KepBrush::Null());
            dc.Rectangle({r.left + 1, r.top + 1, r.right, r.bottom});
        } else {
            dc.FillSolidRect(r, enabled ? KepGetSysColor(COLOR_WINDOWFRAME) : greyText);
        }
    };
    if (!multiple_) {
        if (crosshair_ && enabled && chosen_.row > 0 && chosen_.column > 0) {
            for (int row = 0; row < chosen_.row; ++row)
                dc.FillSolidRect(GetCellRect({chosen_.column, row}), crossShade);
            // The cross runs from the chosen cell towards the names: over columns 0 to chosen - 1
            // when they are on the left, over chosen + 1 to 12 and then column 0 when they are on
            // the right.
            const int from = left ? 0 : chosen_.column + 1;
            const int to = left ? chosen_.column - 1 : 12;
            for (int column = from; column <= to; ++column)
                dc.FillSolidRect(GetCellRect({column, chosen_.row}), crossShade);
            if (!left)
                dc.FillSolidRect(GetCellRect({0, chosen_.row}), crossShade);
        }
        // A hot cell shades its headings, more strongly where they head the chosen row or column.
        if (hot_.row > 0) {
            dc.FillSolidRect(GetCellRect({0, hot_.row}), hot_.row == chosen_.row ? strongShade : lightShade);
            dc.FillSolidRect(GetCellRect({hot_.column, 0}), hot_.column == chosen_.column ? strongShade : lightShade);
        }
        // The chosen cell is marked with or without the cross: a repeat cell shows the chord it
        // repeats, told apart from a cell of its own by the missing cross.
        mark(chosen_);
    } else if (enabled) {
        for (int row = top_; row <= n; ++row)
            for (int column = 1; column <= 12; ++column)
                if (IsCellSelected({column, row}))
                    mark({column, row});
        // Box style leaves full headings unmarked, and headingColour likewise does not light them
        // then.
        if (!boxStyle_) {
            for (int row = top_; row <= n; ++row)
                if (IsRowFull(row))
                    mark({0, row});
            for (int column = 1; column <= 12; ++column)
                if (IsColumnFull(column))
                    mark({column, 0});
        }
        // The marked corner shows that nothing is selected.
        if (selection_.IsEmpty())
            mark({});
    }
    // A heading is lit white when its column or row is full (multiple selection, filled
    // marks) or chosen under the cross or hot (single selection); disabled, it is grey, but
    // the chosen one of a single selection takes the background over its grey mark.
    const auto headingColour = [&](bool full, bool chosenLine, bool chosenCell, bool hot) {
        if (!enabled)
            return !multiple_ && chosenCell ? background : greyText;
        // The hot and cross tests belong to single selection alone; with multiple selection just
        // fullness counts.
        const bool lit = multiple_ ? full && !boxStyle_ : (crosshair_ && chosenLine) || hot;
        return lit ? white : text;
    };
    for (int column = 1; column <= 12; ++column) {
        const KepRect r = GetCellRect({column, 0});
        dc.SetTextColor(headingColour(multiple_ && IsColumnFull(column), chosen_.column == column,
                                      chosen_ == RynMatrixCell {column, 0}, hot_.row > 0 && hot_.column == column));
        KepRect place {r.left, 1, r.right, r.bottom};
        dc.DrawText(GetNoteName(SpellNote(PitchClassOfColumn(column), uint16_t(GeneralItem(202, 0)))), place,
                    DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    const std::string toneCountForm = KepLoadString(10271);
    for (int row = top_; row <= n; ++row) {
        const int i = row - top_;
        const KepRect cell = GetCellRect({0, row});
        if (cell.top >= height())
            break;
        const Row& entry = rows_[size_t(row - 1)];
        std::string label = entry.name;
        if (showToneCount_) {
            char buffer[160];
            // The loaded text serves as the printf format and gets the name, then the tone count,
            // so its placeholders must match in type and order. Labels longer than 159 bytes are
            // cut.
            std::snprintf(buffer, sizeof buffer, toneCountForm.c_str(), entry.name.c_str(), entry.tones);
            label = buffer;
        }
        dc.SetTextColor(headingColour(multiple_ && IsRowFull(row), chosen_.row == row, chosen_ == RynMatrixCell {0, row},
                                      hot_.row == row));
        // The clip keeps a long name out of the neighbouring cells; saving and restoring removes
        // it again before the next row.
        dc.SaveDC();
        dc.IntersectClipRect(cell);
        KepRect place {left ? u : 25 * u, (i + 1) * h + 3, cell.right, cell.bottom};
        dc.DrawText(label, place, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        dc.RestoreDC(-1);
    }
    DrawCounts(dc, background);
    const int right = GridRight();
    // Ends the vertical lines at the last row's bottom line when the rows do not fill the window:
    // rows 12 to 20 at height 18 give 10 * 18 + 1 = 181.
    const int bottom = std::min(height(), (n - top_ + 2) * h + 1);
    for (int column = 1; column < 12; ++column) {
        const int x = GetCellRect({column, 0}).right;
        dc.FillSolidRect({x, 0, x + 1, bottom}, gridColor);
    }
    // Two lines with a pixel between them part the names from the cells, in the gap that
    // GetCellRect leaves: at 97 and 99 for unit 10 and right edge 340.
    const int edge = left ? right - 24 * u - 3 : 24 * u;
    dc.FillSolidRect({edge, 0, edge + 1, bottom}, gridColor);
    dc.FillSolidRect({edge + 2, 0, edge + 3, bottom}, gridColor);
    if (keepScrollBarSpace_ && right < width())
        dc.FillSolidRect({right, 0, right + 1, bottom}, gridColor);
    dc.FillSolidRect({0, h - 1, right, h}, gridColor);
    // Second half of the double line under the headings; the first body row starts just below it,
    // at h + 2.
    dc.FillSolidRect({0, h + 1, right, h + 2}, gridColor);
    for (int i = 0; i <= n - top_ && (i + 2) * h + 1 < height(); ++i)
        dc.FillSolidRect({0, (i + 2) * h + 1, right, (i + 2) * h + 2}, gridColor);
    if (hasFocus() && enabled) {
        // Follows focus_, which can be away from the chosen cell after arrow keys.
        KepRect r = GetCellRect(focus_);
        dc.DrawFocusRect({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    }
}
