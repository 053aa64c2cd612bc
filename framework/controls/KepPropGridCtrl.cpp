/*
 * Shows rows of a name and a value in two columns and lets one row at a time be edited in place.
 * rows_, values_ and unset_ run in parallel and change together. current_ is the row being edited,
 * by edit_ for numbers and texts, or by drop_ and the list of holder_ for lists and switches.
 * BeginEdit moves the edit: it stores what was typed in the old row, then sets up the new one.
 * RecalcLayout derives the sizes from the width. busy_ marks focus moves the grid makes itself, so
 * that they do not end the edit.
 */
#include "framework/controls/KepPropGridCtrl.h"

#include "common/VrxFaceText.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 1075;
constexpr uint16_t EN_KILLFOCUS_CODE = 0x0200;

std::string Trim(const std::string& text) {
    CVrxTraceScope trace(kFileId, 21);
    // Text made of blanks alone gives an empty string, which BeginEdit treats as no number typed.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The piece of a "|"-separated text at a position; empty when there are fewer pieces.
std::string Piece(const std::string& text, int position) {
    CVrxTraceScope trace(kFileId, 22);
    // Each round of the loop steps past one bar. For position 1 of "False|True" start becomes 6,
    // no further bar is found, and the rest, "True", is the piece.
    size_t start = 0;
    for (int i = 0; i < position; ++i) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            return {};
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The face the grid measures and draws with: the first installed of the interface faces.
std::string GridFace() {
    CVrxTraceScope trace(kFileId, 24);
    std::string face;
    VrxPickInstalledFace(face, VrxGetUiFaceList());
    return face;
}

int Digits(int64_t magnitude) {
    CVrxTraceScope trace(kFileId, 25);
    // Starts at 1 because 0 still takes one digit. The magnitude must not be negative: a negative
    // number would count as one digit whatever its length.
    int n = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++n;
    }
    return n;
}
}  // namespace

CKepPropGridCtrl::CKepPropGridCtrl(QWidget* parent)
    : CKepCtrl(parent),
      nameText_(KepGetSysColor(COLOR_WINDOWTEXT)),
      nameBack_(KepGetSysColor(COLOR_BTNFACE)),
      headingText_(KepGetSysColor(COLOR_WINDOWTEXT)),
      headingBack_(KepGetSysColor(COLOR_BTNFACE)),
      valueText_(KepGetSysColor(COLOR_WINDOWTEXT)),
      valueBack_(KepGetSysColor(COLOR_WINDOW)),
      gridLine_(KepGetSysColor(COLOR_BTNFACE)),
      emptyArea_(KepGetSysColor(COLOR_BTNFACE)) {
    CVrxTraceScope trace(kFileId, 1);
    // Tabbing reaches the grid; a click leaves the focus with the editor it moves.
    setFocusPolicy(Qt::TabFocus);
    // Moves have to arrive with no button held, or neither the tip nor the hand cursor over the
    // drop buttons would work.
    setMouseTracking(true);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    KepSetControlId(scroll_, KEP_GRID_SCROLL_ID);
    scroll_->hide();
    // A page keeps one row of the last page in view.
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
        // With top row 5 and 10 visible rows a page down goes to 5 + 9 = 14, and a page up from 20
        // goes to 20 + 1 - 10 = 11. The inner bounds keep the step at one row when the grid is too
        // low for two. Qt emits actionTriggered before it passes the slider position on as the
        // value, so setting the position here replaces the step Qt had worked out.
        if (action == QAbstractSlider::SliderPageStepAdd)
            scroll_->setSliderPosition(std::min(largestTop_, topRow_ + std::max(1, visibleRows_ - 1)));
        else if (action == QAbstractSlider::SliderPageStepSub)
            scroll_->setSliderPosition(std::max(0, topRow_ + 1 - std::max(2, visibleRows_)));
    });
    // ScrollTo sets the bar with its signals blocked, so this handles moves that start at the bar
    // and does not call itself again.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) {
        if (position != topRow_)
            ScrollTo(std::min(largestTop_, position));
    });
    drop_ = new CKepDropCtrl(true, false, true, this);
    KepSetControlId(drop_, KEP_GRID_DROP_ID);
    drop_->hide();
    drop_->installEventFilter(this);
    // The holder gets no parent here, so the destructor deletes it, through holderAlive_.
    holder_ = new CKepDropHolder;
    holderAlive_ = holder_;
    // RecalcLayout uses both drop_ and edit_ without a test, so both exist before the constructor
    // ends.
    CreateEditor(false);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowTip(); });
}

CKepPropGridCtrl::~CKepPropGridCtrl() {
    CVrxTraceScope trace(kFileId, 26);
    delete holderAlive_.get();
}

bool CKepPropGridCtrl::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 27);
    return ReplaceItem(parent, itemId);
}

// Replaces the editor, which BeginEdit asks for when a row needs the other alignment. edit_ points
// to a new object afterwards, so the id, the event filter, the signal and the colours are set
// again here, and a pointer to the old editor must not be kept across a change of row.
void CKepPropGridCtrl::CreateEditor(bool leftAligned) {
    CVrxTraceScope trace(kFileId, 28);
    delete edit_;
    edit_ = new CVrxEditCtrl(this);
    KepSetControlId(edit_, KEP_GRID_EDIT_ID);
    edit_->hide();
    edit_->setFrame(false);
    edit_->setAlignment(leftAligned ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->installEventFilter(this);
    // Filling the editor from code fires this too, which is why BeginEdit clears the flag after it
    // has put the row's value in.
    connect(edit_, &QLineEdit::textChanged, this, [this] { textChanged_ = true; });
    editLeft_ = leftAligned;
    // Before the first layout there is no row height to size a font by; RecalcLayout then sets the
    // editor's font itself.
    if (rowHeight_ > 0)
        edit_->setFont(ValueFont());
    ColourEditor();
}

void CKepPropGridCtrl::ColourEditor() {
    CVrxTraceScope trace(kFileId, 29);
    // Typed text in the value cells' own colours, on the grid's value background.
    QPalette palette = edit_->palette();
    const auto qt = [](KepColor c) { return QColor(int(KepRed(c)), int(KepGreen(c)), int(KepBlue(c))); };
    palette.setColor(QPalette::Text, qt(valueText_));
    palette.setColor(QPalette::Base, qt(valueBack_));
    edit_->setPalette(palette);
}

QFont CKepPropGridCtrl::ValueFont() const {
    CVrxTraceScope trace(kFileId, 30);
    // The font the value cells are drawn in, so that the editor's text matches theirs.
    QImage probe(1, 1, QImage::Format_RGB32);
    // The one-pixel picture is there because a painter needs something to paint on; fonts can then
    // be resolved outside a paint event.
    const KepPainterDC dc(probe);
    return dc.ResolveFont(normalFont_);
}

void CKepPropGridCtrl::SetColors(KepColor nameText, KepColor nameBack, bool dotLeaders, KepColor valueText,
                                 KepColor valueBack, KepColor headingText, KepColor headingBack, bool headingRule,
                                 bool headingBold, KepColor gridLine, KepColor emptyArea) {
    CVrxTraceScope trace(kFileId, 31);
    nameText_ = nameText;
    nameBack_ = nameBack;
    dotLeaders_ = dotLeaders;
    valueText_ = valueText;
    valueBack_ = valueBack;
    headingText_ = headingText;
    headingBack_ = headingBack;
    headingRule_ = headingRule;
    headingBold_ = headingBold;
    gridLine_ = gridLine;
    emptyArea_ = emptyArea;
    // The editor gets its new colours at once. The cells take theirs at the next paint, as no
    // update is asked for here.
    if (edit_ != nullptr)
        ColourEditor();
}

// The proportions are widths in digits. With 16 and 24 a row is 40 digits wide, and RecalcLayout
// looks for the row height at which 40 digits fill the grid. Negative arguments count as 0.
void CKepPropGridCtrl::Reset(int nameProportion, int valueProportion, int gridLineWidth) {
    CVrxTraceScope trace(kFileId, 2);
    // Rows go first, since ending an edit redraws its row and still needs the old sizes.
    RemoveAllRows();
    nameProportion_ = std::max(0, nameProportion);
    valueProportion_ = std::max(0, valueProportion);
    lineWidth_ = std::max(0, gridLineWidth);
    charWidth_ = margin_ = dropWidth_ = rowHeight_ = nameWidth_ = rowWidth_ = visibleRows_ = 0;
    topRow_ = largestTop_ = 0;
    current_ = KEP_NONE;
    textChanged_ = busy_ = false;
    RecalcLayout();
}

void CKepPropGridCtrl::SetFixedRowHeight(int height) {
    CVrxTraceScope trace(kFileId, 32);
    fixedRowHeight_ = height;
    RecalcLayout();
}

int CKepPropGridCtrl::GetRowHeight() const {
    CVrxTraceScope trace(kFileId, 33);
    EnsureLayout();
    return fixedRowHeight_ >= 1 ? fixedRowHeight_ : rowHeight_;
}

int CKepPropGridCtrl::GetTotalHeight() const {
    CVrxTraceScope trace(kFileId, 34);
    // Ten rows of 20 with a line of 1 come to 210; the line under the last row is counted.
    return GetRowCount() * (GetRowHeight() + lineWidth_);
}

void CKepPropGridCtrl::CheckIndex(int index, uint16_t check) const {
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetRowCount())
        AssertFail(check);
}

void CKepPropGridCtrl::AddRow(const CKepPropRow& row, int32_t value, bool unset) {
    CVrxTraceScope trace(kFileId, 8);
    // A list row without its values is refused before any of the three vectors grows, so they keep
    // the same length.
    if (row.Type() == KEP_ROW_LIST && row.values == nullptr) {
        AssertFail(494);
        return;
    }
    rows_.push_back(row);
    // The number is brought into the row's range on the way in, and unset is kept beside it, so a
    // row can hold a number and still count as having no value.
    values_.push_back(NormalizeValue(value, row));
    unset_.push_back(unset);
    RecalcLayout();
}

void CKepPropGridCtrl::InsertRow(int index, const CKepPropRow& row, int32_t value, bool unset) {
    CVrxTraceScope trace(kFileId, 9);
    if (row.Type() == KEP_ROW_LIST && row.values == nullptr) {
        AssertFail(539);
        return;
    }
    // An index equal to the row count is allowed and appends the row.
    if (index < 0 || index > GetRowCount()) {
        AssertFail(540);
        return;
    }
    rows_.insert(rows_.begin() + index, row);
    values_.insert(values_.begin() + index, NormalizeValue(value, row));
    unset_.insert(unset_.begin() + index, unset);
    RecalcLayout();
}

void CKepPropGridCtrl::RemoveRow(int index) {
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(518);
        return;
    }
    // The three vectors lose the same position; dropping it in one alone would give the rows after
    // it each other's values.
    rows_.erase(rows_.begin() + index);
    values_.erase(values_.begin() + index);
    unset_.erase(unset_.begin() + index);
    RecalcLayout();
}

void CKepPropGridCtrl::RemoveAllRows() {
    CVrxTraceScope trace(kFileId, 35);
    // This has to come before the vectors are cleared. BeginEdit returns at once when there are no
    // rows, and current_ would go on pointing at a row that is gone.
    if (current_ != KEP_NONE)
        BeginEdit(KEP_NONE);
    rows_.clear();
    values_.clear();
    unset_.clear();
}

void CKepPropGridCtrl::Restart(int row) {
    CVrxTraceScope trace(kFileId, 36);
    // The editor shows the row's new state.
    if (row != KEP_NONE && row == current_) {
        // Unlike DropEdit, this first stores what was typed so far, so the editor comes back with
        // the typed text as the row's value if it was accepted.
        BeginEdit(KEP_NONE);
        BeginEdit(row);
    }
}

void CKepPropGridCtrl::SetRow(int index, const CKepPropRow& row) {
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(811);
        return;
    }
    const int editing = current_;
    // The edit ends while the old definition is in place, so typed text is parsed and limited by
    // the row it was typed in. Editing resumes below when the new row is of an editable type and
    // enabled.
    if (editing == index)
        BeginEdit(KEP_NONE);
    rows_[static_cast<size_t>(index)] = row;
    RedrawRow(index);
    if (editing == index && IsEditableType(row.Type()) && row.enabled)
        BeginEdit(index);
}

void CKepPropGridCtrl::SetRowEnabled(int index, bool enabled) {
    CVrxTraceScope trace(kFileId, 37);
    // Works on a copy, because SetRow needs the old row unchanged while it ends an edit. An index
    // out of range is reported by both calls and changes nothing.
    CKepPropRow row = GetRow(index);
    row.enabled = enabled;
    SetRow(index, row);
}

const CKepPropRow& CKepPropGridCtrl::GetRow(int index) const {
    CVrxTraceScope trace(kFileId, 12);
    // Returned for a bad index. It is static because the caller gets a reference that must outlive
    // the call.
    static const CKepPropRow none;
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(913);
        return none;
    }
    return rows_[static_cast<size_t>(index)];
}

int CKepPropGridCtrl::FindRow(int32_t id) const {
    CVrxTraceScope trace(kFileId, 38);
    // When several rows share an id, the first one is found.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id)
            return static_cast<int>(i);
    }
    return KEP_NONE;
}

int32_t CKepPropGridCtrl::GetValue(int index) const {
    CVrxTraceScope trace(kFileId, 13);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(646);
        return 0;
    }
    // Reading a row that has no value is reported, but the stored number is still returned.
    // Callers ask IsValueUnset first.
    if (unset_[static_cast<size_t>(index)])
        AssertFail(647);
    return values_[static_cast<size_t>(index)];
}

bool CKepPropGridCtrl::IsValueUnset(int index) const {
    CVrxTraceScope trace(kFileId, 14);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(759);
        return true;
    }
    return unset_[static_cast<size_t>(index)];
}

bool CKepPropGridCtrl::IsValueUnsetById(int32_t id) const {
    CVrxTraceScope trace(kFileId, 39);
    const int index = FindRow(id);
    // An unknown id counts as a row without a value and is not reported, unlike a bad index in
    // IsValueUnset.
    return index == KEP_NONE || unset_[static_cast<size_t>(index)];
}

void CKepPropGridCtrl::SetValue(int index, int32_t value) {
    CVrxTraceScope trace(kFileId, 15);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(646);
        return;
    }
    const int editing = current_;
    // The value set here is the row's new state: text typed before it is not stored over it.
    if (editing == index)
        DropEdit();
    // The value is limited like one passed to AddRow, so 200 in a row with a maximum of 127 is
    // kept as 127. This method does not send KEP_GN_CHANGED itself; when the row is being edited,
    // the two BeginEdit calls each post KEP_GN_EDITMOVED.
    values_[static_cast<size_t>(index)] = NormalizeValue(value, rows_[static_cast<size_t>(index)]);
    unset_[static_cast<size_t>(index)] = false;
    RedrawRow(index);
    if (editing == index)
        BeginEdit(index);
}

void CKepPropGridCtrl::SetValueUnset(int index) {
    CVrxTraceScope trace(kFileId, 16);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(785);
        return;
    }
    const int editing = current_;
    if (editing == index)
        DropEdit();
    unset_[static_cast<size_t>(index)] = true;
    // The 0 is a filler. BeginEdit looks at unset_ as well as at the number, so a 0 typed into
    // such a row still counts as a change.
    values_[static_cast<size_t>(index)] = 0;
    RedrawRow(index);
    if (editing == index)
        BeginEdit(index);
}

int CKepPropGridCtrl::FindRowByValue(int32_t value) const {
    CVrxTraceScope trace(kFileId, 40);
    for (int i = 0; i < GetRowCount(); ++i) {
        if (GetValue(i) == value)
            return i;
    }
    return KEP_NONE;
}

void CKepPropGridCtrl::RedrawRow(int index) {
    CVrxTraceScope trace(kFileId, 17);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(924);
        return;
    }
    const KepRect r = GetRowRect(false, index);
    update(r.left, r.top, r.Width(), r.Height());
}

void CKepPropGridCtrl::RedrawRowById(int32_t id) {
    CVrxTraceScope trace(kFileId, 41);
    const int index = FindRow(id);
    if (index != KEP_NONE)
        RedrawRow(index);
}

int32_t CKepPropGridCtrl::NormalizeValue(int32_t value, const CKepPropRow& row) {
    CVrxTraceScope trace(kFileId, 42);
    // With a range of 0 to 127, 200 becomes 127 and -5 becomes 0; a switch given 7 holds 1.
    // Labels, headings and texts hold no number of their own. A list value passes through even
    // when it is not among the row's values, and GetValueText then marks it.
    switch (row.Type()) {
    case KEP_ROW_LABEL:
    case KEP_ROW_HEADING:
    case KEP_ROW_TEXT: return 0;
    case KEP_ROW_INTEGER:
    case KEP_ROW_UNITS:
    case KEP_ROW_FORMATTED:
        if (value > row.maximum)
            return row.maximum;
        return value < row.minimum ? row.minimum : value;
    case KEP_ROW_SWITCH: return value != 0 ? 1 : 0;
    default: return value;
    }
}

bool CKepPropGridCtrl::IsEditableType(uint32_t type) {
    CVrxTraceScope trace(kFileId, 43);
    const uint32_t t = type & 0xFFFF;
    // Only the low 16 bits are compared. The range test relies on the editable types being
    // numbered in one run from KEP_ROW_INTEGER to KEP_ROW_SWITCH, so a new type inside that run
    // becomes editable.
    return t >= KEP_ROW_INTEGER && t <= KEP_ROW_SWITCH;
}

bool CKepPropGridCtrl::IsListType(uint32_t type) {
    CVrxTraceScope trace(kFileId, 44);
    const uint32_t t = type & 0xFFFF;
    // These two are edited with drop_ and the pending values; the other editable types use edit_.
    return t == KEP_ROW_LIST || t == KEP_ROW_SWITCH;
}

void CKepPropGridCtrl::OnSize() {
    CVrxTraceScope trace(kFileId, 45);
    // An open list was placed and sized for the old cell, so it is closed before the cells move.
    holder_->CancelDrop(true);
    RecalcLayout();
}

void CKepPropGridCtrl::RecalcLayout() {
    CVrxTraceScope trace(kFileId, 3);
    const int units = nameProportion_ + valueProportion_;
    // The digit width is measured once at a font height of 100 and then scaled. If "0" is 50 wide
    // at 100, a row 400 wide holding 40 digits gets the height 100 * 400 / (50 * 40) = 20, at
    // which a digit is 10 wide.
    KepLogFont measuring;
    measuring.height = 100;
    measuring.faceName = GridFace();
    QImage probe(1, 1, QImage::Format_RGB32);
    int w = 1;
    {
        KepPainterDC dc(probe);
        dc.SelectFont(measuring);
        w = std::max(1, dc.GetTextExtent("0").cx);
    }
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    const int H = height();
    const int n = GetRowCount();
    bool withBar = false;
    int h = 0;
    int A = 0;
    const int denominator = std::max(1, w * units);
    // The scroll bar narrows the rows, narrower rows are lower, and lower rows may no longer need
    // the bar. The first pass tries without it and the second checks the result with it; two
    // passes are the limit, so the layout cannot swing back and forth.
    for (int pass = 0; pass < 2; ++pass) {
        A = std::max(0, width() - (withBar ? s : 0) - lineWidth_);
        h = fixedRowHeight_ >= 1 ? fixedRowHeight_ : MulDiv(100, A, denominator);
        if (!withBar) {
            if ((lineWidth_ + h) * n > H) {
                withBar = true;
                continue;
            }
        } else {
            const int computed = MulDiv(100, A, denominator);
            // The case where the bar removes its own need. Take 10 rows, a height of 205, a line
            // of 1 and a bar of 15: rows of 20 need 210, but at 385 wide they are 19 high and need
            // 200. The bar is dropped, the rows get the full width back and keep the lower height.
            if ((lineWidth_ + computed) * n <= H) {
                withBar = false;
                A += s;
                h = computed;
            }
        }
        break;
    }
    if (withBar) {
        A = std::max(0, width() - s - lineWidth_);
    }
    rowHeight_ = std::max(0, h);
    dropWidth_ = drop_->GetButtonWidth(rowHeight_);
    nameWidth_ = units > 0 ? MulDiv(A, nameProportion_, units) : 0;
    rowWidth_ = A;
    margin_ = MulDiv(rowHeight_, 1, 2);
    charWidth_ = MulDiv(rowHeight_, w, 100);
    // The last row needs no line under it, hence the added line width: 10 rows of 20 with lines of
    // 1 fit into 209, and (1 + 209) / 21 gives 10. A row cut off at the bottom is not counted.
    visibleRows_ = (lineWidth_ + H) / std::max(1, rowHeight_ + lineWidth_);
    if (n - visibleRows_ > 0) {
        // The largest top row puts the last row at the bottom: 12 rows with 10 visible give 2. A
        // top row beyond that, left over from a longer list or a lower window, is pulled back.
        largestTop_ = n - visibleRows_;
        topRow_ = std::min(topRow_, largestTop_);
    } else {
        largestTop_ = topRow_ = 0;
    }
    normalFont_ = measuring;
    // The text is a little lower than its row: a row of 25 gets a font height of 22.
    normalFont_.height = MulDiv(rowHeight_, 88, 100);
    boldFont_ = normalFont_;
    boldFont_.weight = FW_BOLD;
    drop_->SetTextFont(normalFont_);
    edit_->setFont(ValueFont());
    scrollVisible_ = withBar;
    if (withBar) {
        scroll_->setGeometry(std::max(0, width() - s), 0, s, H);
        // Without the blocker, setRange and setValue could fire valueChanged and start ScrollTo in
        // the middle of the layout.
        const QSignalBlocker block(scroll_);
        scroll_->setRange(0, largestTop_);
        scroll_->setPageStep(visibleRows_);
        scroll_->setValue(topRow_);
        scroll_->show();
    } else {
        scroll_->hide();
    }
    // The editor is moved last, when the row height, the margin and the top row are final.
    PlaceEditor();
    update();
}

KepRect CKepPropGridCtrl::GetRowRect(bool nameCell, int index) const {
    CVrxTraceScope trace(kFileId, 18);
    if (index < 0 || index >= GetRowCount())
        AssertFail(1071);
    EnsureLayout();
    const int pitch = rowHeight_ + lineWidth_;
    // Rows above the top row get a negative top, which keeps their place relative to the rest.
    // With top row 3 and a pitch of 21, row 5 starts at 42 and row 2 at -21. An index out of range
    // is reported but still gets its rectangle by the same sum.
    const int top = (index - topRow_) * pitch;
    if (nameCell)
        return KepRect{0, top, nameWidth_, top + rowHeight_};
    return KepRect{nameWidth_ + lineWidth_, top, rowWidth_, top + rowHeight_};
}

int CKepPropGridCtrl::RowFromY(int y) const {
    CVrxTraceScope trace(kFileId, 46);
    EnsureLayout();
    const int pitch = std::max(1, rowHeight_ + lineWidth_);
    // Negative y is sorted out first because integer division rounds toward zero and would put y
    // -5 in the top row. The line under a row belongs to that row: with rows of 20, a line of 1
    // and top row 3, both y 42 and y 62 are row 5.
    const int row = (y < 0 ? -1 : y / pitch + topRow_);
    return row >= 0 && row < GetRowCount() ? row : KEP_NONE;
}

std::string CKepPropGridCtrl::SwitchText(const CKepPropRow& row, int32_t value) const {
    CVrxTraceScope trace(kFileId, 47);
    // For a switch, parameter is the id of a string with the two texts, off before on; 0 takes the
    // common one. "False|True" stands in when the string cannot be loaded.
    const std::string texts = row.parameter != 0 ? KepLoadStringOr(static_cast<uint32_t>(row.parameter), "False|True")
                                                 : KepLoadStringOr(6284, "False|True");
    return Piece(texts, value != 0 ? 1 : 0);
}

std::string CKepPropGridCtrl::FormatValue(int32_t value, const CKepPropRow& row) const {
    CVrxTraceScope trace(kFileId, 48);
    switch (row.Type()) {
    case KEP_ROW_INTEGER: return VrxIntToText(value);
    case KEP_ROW_UNITS: return KepFormatCompound(value, std::max(1, row.parameter));
    case KEP_ROW_FORMATTED:
    case KEP_ROW_TEXT: {
        // The parent turns the number into text and answers with a pointer. The text is copied at
        // once, so the grid keeps nothing that points into the parent's memory; a null answer
        // gives an empty text.
        const auto* text = reinterpret_cast<const char*>(
            KepSendMessage(Parent(), KEP_GRID_FORMAT, static_cast<WPARAM>(row.id), value));
        return text != nullptr ? std::string(text) : std::string();
    }
    default: return {};
    }
}

std::string CKepPropGridCtrl::GetValueText(int index) const {
    CVrxTraceScope trace(kFileId, 19);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(1253);
        return {};
    }
    const CKepPropRow& row = rows_[static_cast<size_t>(index)];
    // While a list or switch is being edited, the choice lives in pendingValue_ and pendingUnset_
    // and reaches values_ when the list is committed. Showing the pending pair lets the cell
    // follow the choice while the list is open.
    const bool editingList = index == current_ && IsListType(row.Type());
    const int32_t value = editingList ? pendingValue_ : values_[static_cast<size_t>(index)];
    const bool unset = editingList ? pendingUnset_ : unset_[static_cast<size_t>(index)];
    if (row.Type() == KEP_ROW_LIST) {
        if (unset)
            return {};
        std::string text;
        if (row.texts != nullptr && row.values != nullptr) {
            // Values and texts are matched by position, and the list of texts may be the shorter
            // one, so the position is checked against both.
            const auto it = std::find(row.values->begin(), row.values->end(), value);
            const auto at = static_cast<size_t>(it - row.values->begin());
            if (it != row.values->end() && at < row.texts->size())
                text = (*row.texts)[at];
        }
        // A value without a text shows as "!! 7" instead of an empty cell, which would look like a
        // row with no value.
        return text.empty() ? "!! " + std::to_string(value) : text;
    }
    if (row.Type() == KEP_ROW_SWITCH)
        return unset ? std::string() : SwitchText(row, value);
    if (unset)
        return {};
    std::string suffix = row.suffix;
    // A units row shows its base as part of the suffix: base 16 with the suffix "beats" gives "/16
    // beats". OnDraw builds the same suffix beside the editor, and the two have to agree.
    if (row.Type() == KEP_ROW_UNITS)
        suffix = "/" + std::to_string(std::max(1, row.parameter)) + " " + row.suffix;
    return row.prefix + FormatValue(value, row) + suffix;
}

std::string CKepPropGridCtrl::GetCellText(int index) const {
    CVrxTraceScope trace(kFileId, 75);
    // A row without a value shows its no-value text, also while its list is the one being
    // edited; a value picked there shows at once.
    const bool editingList = index == current_ && IsListType(GetRow(index).Type());
    const bool unset = editingList ? pendingUnset_ : IsValueUnset(index);
    return unset ? GetRow(index).noValueText : GetValueText(index);
}

void CKepPropGridCtrl::ScrollTo(int topRow) {
    CVrxTraceScope trace(kFileId, 49);
    topRow = std::max(0, std::min(topRow, largestTop_));
    if (topRow == topRow_)
        return;
    // An open list would stay where it is while its row moves away, so it is cancelled. This comes
    // after the test above, so a call that changes nothing leaves the list open.
    holder_->CancelDrop(true);
    topRow_ = topRow;
    {
        const QSignalBlocker block(scroll_);
        scroll_->setValue(topRow_);
    }
    // The editor is a child widget and does not move with the painted rows, so it is put back over
    // its cell.
    PlaceEditor();
    update();
}

void CKepPropGridCtrl::EnsureVisible(int row) {
    CVrxTraceScope trace(kFileId, 50);
    EnsureLayout();
    // Scrolls no further than needed: a row above the view becomes the top row, one below it
    // becomes the last whole row. With 10 visible rows and top row 0, row 12 gives top row 3.
    if (row < topRow_)
        ScrollTo(row);
    else if (row >= topRow_ + visibleRows_)
        ScrollTo(row + 1 - visibleRows_);
}

void CKepPropGridCtrl::ScrollByWheel(int delta) {
    CVrxTraceScope trace(kFileId, 51);
    // Take turns the wheel's movement into whole rows, positive for up. A negative n is subtracted
    // and so moves down: top row 4 and n -3 give 7.
    const int n = wheel_.Take(delta);
    if (n > 0 && topRow_ > 0)
        ScrollTo(std::max(0, topRow_ - n));
    else if (n < 0 && topRow_ < largestTop_)
        ScrollTo(std::min(largestTop_, topRow_ - n));
    // The tip described the row that was under the pointer before the scroll.
    QToolTip::hideText();
}

void CKepPropGridCtrl::wheelEvent(QWheelEvent* event) {
    CVrxTraceScope trace(kFileId, 52);
    ScrollByWheel(event->angleDelta().y());
    // Accepted even at either end of the grid, so a window around it does not start to scroll when
    // the grid can go no further.
    event->accept();
}

QWidget* CKepPropGridCtrl::Parent() const {
    CVrxTraceScope trace(kFileId, 53);
    return KepOwnerOf(this);
}

void CKepPropGridCtrl::Post(uint16_t code) {
    CVrxTraceScope trace(kFileId, 54);
    KepPostNotify(this, code);
}

void CKepPropGridCtrl::Send(uint16_t code) {
    CVrxTraceScope trace(kFileId, 55);
    KepNotifyParent(this, code);
}

int CKepPropGridCtrl::FindEditableRow(int start, bool forward, bool wrap) const {
    CVrxTraceScope trace(kFileId, 56);
    const int n = GetRowCount();
    auto qualifies = [this](int i) {
        const CKepPropRow& row = rows_[static_cast<size_t>(i)];
        return row.enabled && IsEditableType(row.Type());
    };
    // A start outside the rows skips this loop and is no error, so callers can pass the current
    // row plus or minus one without a test.
    for (int i = start; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (qualifies(i))
            return i;
    }
    if (wrap) {
        // The second search runs over the whole grid from its far end and may come back to the row
        // the caller started from, when that is the one editable row.
        for (int i = forward ? 0 : n - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
            if (qualifies(i))
                return i;
        }
    }
    return KEP_NONE;
}

int CKepPropGridCtrl::HitDropButton(int x, int y) const {
    CVrxTraceScope trace(kFileId, 57);
    const int row = RowFromY(y);
    if (row == KEP_NONE)
        return KEP_NONE;
    const CKepPropRow& r = rows_[static_cast<size_t>(row)];
    if (!r.enabled || !IsListType(r.Type()))
        return KEP_NONE;
    // The strip at the right end counts on an enabled list row even when it is not being edited
    // and shows no button yet; mousePressEvent uses this to open the list with the first click.
    // Both borders lie outside the strip.
    return x > rowWidth_ - dropWidth_ && x < rowWidth_ ? row : KEP_NONE;
}

int CKepPropGridCtrl::MaxValueChars(int index) const {
    CVrxTraceScope trace(kFileId, 58);
    const CKepPropRow& row = GetRow(index);
    auto bound = [&row](int32_t v) {
        // Widened to 64 bits before the sign is turned, because the lowest 32-bit number has no
        // positive counterpart in 32 bits.
        const int64_t magnitude = v < 0 ? -static_cast<int64_t>(v) : v;
        const int sign = v < 0 ? 1 : 0;
        if (row.Type() == KEP_ROW_UNITS) {
            const int64_t b = std::max(1, row.parameter);
            // Room for the whole part, the largest remainder and one character between them. With
            // base 16, 1000 is 62 and 8: two digits, two for a remainder up to 15, and one more
            // make 5.
            if (b >= 2 && magnitude >= b)
                return sign + Digits(magnitude / b) + Digits(b - 1) + 1;
        }
        return sign + Digits(magnitude);
    };
    // Both ends are measured, since the sign can make the lower one longer: -100 to 50 needs 4
    // characters, not 2. For formatted and text rows parameter is the length itself, whereas a
    // units row keeps its base there and a switch a string id.
    switch (row.Type()) {
    case KEP_ROW_INTEGER:
    case KEP_ROW_UNITS: return std::max(bound(row.minimum), bound(row.maximum));
    case KEP_ROW_FORMATTED:
    case KEP_ROW_TEXT: return row.parameter;
    default: return 0;
    }
}

// False means the text is no value for this row, and value is then left as it was. The row's
// limits are not applied here; BeginEdit does that.
bool CKepPropGridCtrl::ParseValueText(int32_t& value, const std::string& text, int index) const {
    CVrxTraceScope trace(kFileId, 59);
    const CKepPropRow& row = GetRow(index);
    switch (row.Type()) {
    case KEP_ROW_INTEGER: {
        int v = 0;
        if (!VrxTextToInt(v, text))
            return false;
        value = v;
        return true;
    }
    case KEP_ROW_UNITS: {
        int count = 0;
        if (!KepParseCompound(count, text, std::max(1, row.parameter)))
            return false;
        value = count;
        return true;
    }
    case KEP_ROW_FORMATTED:
    case KEP_ROW_TEXT: {
        const auto answer = static_cast<int32_t>(KepSendMessage(
            Parent(), KEP_GRID_PARSE, static_cast<WPARAM>(row.id), reinterpret_cast<LPARAM>(text.c_str())));
        // KEP_NONE is the parent's way to refuse the text, so a row of these types cannot take
        // that number as a parsed value.
        if (answer == KEP_NONE)
            return false;
        value = answer;
        return true;
    }
    default: return false;
    }
}

bool CKepPropGridCtrl::IsFocusInside(QWidget* window) const {
    CVrxTraceScope trace(kFileId, 60);
    // Without a window this asks about the widget that has the focus now. The grid's own children
    // count as inside, so a move from the editor to the drop button does not look like leaving.
    QWidget* w = window != nullptr ? window : QApplication::focusWidget();
    return w != nullptr && (w == this || isAncestorOf(w));
}

void CKepPropGridCtrl::PlaceEditor() {
    CVrxTraceScope trace(kFileId, 61);
    // Layout and scrolling call this whether or not a row is being edited.
    if (current_ == KEP_NONE || current_ >= GetRowCount())
        return;
    const CKepPropRow& row = rows_[static_cast<size_t>(current_)];
    const KepRect cell = GetRowRect(false, current_);
    QRect r;
    if (IsListType(row.Type())) {
        // A list row shows just the button at the right end of its cell; its text is painted by
        // OnDraw, which leaves this strip out.
        r = QRect(cell.right - dropWidth_, cell.top, dropWidth_, cell.Height());
        if (drop_->geometry() != r)
            drop_->setGeometry(r);
    } else {
        // The editor starts after the margin and the prefix, the place OnDraw leaves between
        // prefix and suffix. With the cell at 161, a margin of 10 and a prefix 10 wide it starts
        // at 181, and an editor 50 wide ends at 231 unless the cell ends sooner.
        const int left = cell.left + margin_ + prefixWidth_;
        const int right = std::min(left + editorWidth_, cell.right - margin_ / 4);
        r = QRect(left, cell.top, std::max(0, right - left), cell.Height());
        if (edit_->geometry() != r)
            edit_->setGeometry(r);
    }
}

void CKepPropGridCtrl::FocusNeighbour(uint16_t code, const QWidget* within) {
    CVrxTraceScope trace(kFileId, 76);
    // An up code goes backward and a down code forward. A tab code says nothing about direction,
    // so the Shift key is read at the time of this call.
    bool backward = code == KEP_GN_UPOUT;
    if (code == KEP_GN_TABOUT)
        backward = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    // Typed text is stored and the editor hidden before the search for the next control begins.
    BeginEdit(KEP_NONE);
    QWidget* next = backward ? previousInFocusChain() : nextInFocusChain();
    // Passes over controls that are hidden, disabled or not reached by Tab, the grid's own
    // children, and those outside within when it is given. The focus chain is a ring, so coming
    // back to the grid means nothing was found and the focus stays.
    while (next != nullptr && next != this
           && (!next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus) || isAncestorOf(next)
               || (within != nullptr && !within->isAncestorOf(next))))
        next = backward ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next != nullptr && next != this)
        next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void CKepPropGridCtrl::DropEdit() {
    CVrxTraceScope trace(kFileId, 89);
    // BeginEdit stores the editor's text only while this flag is set, so clearing it first throws
    // the text away.
    textChanged_ = false;
    BeginEdit(KEP_NONE);
}

void CKepPropGridCtrl::BeginEdit(int newRow) {
    CVrxTraceScope trace(kFileId, 4);
    // With no rows there is nothing to end or begin. The call also posts nothing.
    if (rows_.empty())
        return;
    // Hiding one editor and showing the next moves the focus, and each loss would come back
    // through OnCommand as the end of the edit. busy_ makes OnCommand and focusInEvent let those
    // pass.
    busy_ = true;
    if (current_ != KEP_NONE && current_ < GetRowCount()) {
        const int row = current_;
        const CKepPropRow& def = rows_[static_cast<size_t>(row)];
        if (textChanged_ && !IsListType(def.Type())) {
            const std::string text = Trim(edit_->GetTextCp());
            int32_t parsed = 0;
            // An empty field is no number and leaves the row as it was, but for a text row empty
            // is a text like another. Text that cannot be parsed is dropped without a message and
            // the old value shows again.
            if ((!text.empty() || def.Type() == KEP_ROW_TEXT) && ParseValueText(parsed, text, row)) {
                if (def.Type() != KEP_ROW_TEXT) {
                    if (parsed > def.maximum)
                        parsed = def.maximum;
                    else if (parsed < def.minimum)
                        parsed = def.minimum;
                }
                auto& stored = values_[static_cast<size_t>(row)];
                // Storing the same number again is no change. A row without a value changes even
                // when the number matches its filler. A text row counts as changed because its
                // number is merely the parent's answer, which can be equal for different texts.
                if (parsed != stored || unset_[static_cast<size_t>(row)] || def.Type() == KEP_ROW_TEXT) {
                    stored = parsed;
                    unset_[static_cast<size_t>(row)] = false;
                    Send(KEP_GN_CHANGED);
                }
            }
        }
        textChanged_ = false;
        holder_->CancelDrop(false);
        drop_->hide();
        edit_->hide();
        current_ = KEP_NONE;
        RedrawRow(row);
    }
    current_ = newRow;
    if (newRow != KEP_NONE && newRow >= 0 && newRow < GetRowCount()) {
        const CKepPropRow& def = rows_[static_cast<size_t>(newRow)];
        // A label or heading cannot be edited; it is reported, and the grid is left with no row in
        // edit.
        if (!IsEditableType(def.Type())) {
            AssertFail(1377);
            current_ = KEP_NONE;
        } else {
            RedrawRow(newRow);
            // Scrolling comes before the editor is placed, so the editor appears at the row's
            // final position.
            EnsureVisible(newRow);
            if (IsListType(def.Type())) {
                // The choice starts as what the row holds, so a list closed without a pick
                // compares equal and sends no change.
                pendingValue_ = values_[static_cast<size_t>(newRow)];
                pendingUnset_ = unset_[static_cast<size_t>(newRow)];
                prefixWidth_ = editorWidth_ = 0;
                drop_->show();
                PlaceEditor();
                drop_->setFocus();
            } else {
                // Widths are counted in digits, one for each prefix character, and the editor gets
                // one more than its longest text for the cursor. A value of 4 characters with
                // digits 10 wide gives an editor of 50.
                prefixWidth_ = static_cast<int>(def.prefix.size()) * charWidth_;
                const int n = MaxValueChars(newRow);
                editorWidth_ = (n + 1) * charWidth_;
                const bool left = def.Type() == KEP_ROW_TEXT;
                // Text rows are typed from the left, numbers from the right. From here on edit_
                // may be a different object.
                if (left != editLeft_)
                    CreateEditor(left);
                edit_->clear();
                // QLineEdit cuts what is longer than this, so text formatted by the parent has to
                // fit into the row's parameter. At least one character can be typed even when the
                // parameter is 0.
                edit_->setMaxLength(std::max(1, n));
                edit_->SetNavigationMode(true);
                if (def.Type() == KEP_ROW_TEXT) {
                    std::string refused;
                    if (def.Flags() & KEP_ROWF_NOSPACE)
                        refused += ' ';
                    if (def.Flags() & KEP_ROWF_NOMINUS)
                        refused += '-';
                    edit_->SetFilter(true, false, "", refused);
                } else {
                    std::string allowed;
                    // A units row gets the plus without asking for signs, since MaxValueChars
                    // counts on two numbers with a character between them.
                    if (def.Flags() & KEP_ROWF_SIGNS)
                        allowed += "+-";
                    else if (def.Type() == KEP_ROW_UNITS)
                        allowed += "+";
                    if (def.Flags() & KEP_ROWF_POINT)
                        allowed += ".";
                    if (def.Flags() & KEP_ROWF_I)
                        allowed += "i";
                    edit_->SetFilter(false, true, allowed, "");
                }
                edit_->show();
                PlaceEditor();
                edit_->SetTextCp(unset_[static_cast<size_t>(newRow)]
                                     ? std::string()
                                     : FormatValue(values_[static_cast<size_t>(newRow)], def));
                edit_->selectAll();
                // Filling the editor has just set the flag. Left on, leaving the row untouched
                // would parse and store its text as if it had been typed.
                textChanged_ = false;
                edit_->setFocus();
            }
        }
    }
    // Posted when an edit ends as well as when one begins, and once more for each call, so the
    // parent reads the current state instead of counting.
    Post(KEP_GN_EDITMOVED);
    busy_ = false;
}

void CKepPropGridCtrl::SelectRow(int row) {
    CVrxTraceScope trace(kFileId, 20);
    if (row < 0 || row >= GetRowCount()) {
        AssertFail(597);
        return;
    }
    // Selecting the row that is already in edit stores its text and opens it afresh with
    // everything selected.
    if (current_ != KEP_NONE)
        BeginEdit(KEP_NONE);
    BeginEdit(row);
}

void CKepPropGridCtrl::Navigate(uint16_t code) {
    CVrxTraceScope trace(kFileId, 62);
    const bool shift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    int found = KEP_NONE;
    uint16_t out = 0;
    switch (code) {
    case KEP_EN_ENTER:
        // Enter goes round from the last editable row to the first, so it leaves the grid only
        // when no row can be edited. Tab and the arrow keys stop at the ends.
        found = FindEditableRow(current_ + 1, true, true);
        out = KEP_GN_DOWNOUT;
        break;
    case KEP_EN_TAB:
    case KEP_DC_TAB:
        found = shift ? FindEditableRow(current_ - 1, false, false) : FindEditableRow(current_ + 1, true, false);
        out = KEP_GN_TABOUT;
        break;
    case KEP_EN_UP:
    case KEP_DC_UP:
        found = FindEditableRow(current_ - 1, false, false);
        out = KEP_GN_UPOUT;
        break;
    case KEP_EN_DOWN:
    case KEP_DC_DOWN:
        found = FindEditableRow(current_ + 1, true, false);
        out = KEP_GN_DOWNOUT;
        break;
    default: return;
    }
    // When no row is left in that direction the edit stays where it is and the parent is told the
    // way out; FocusNeighbour takes such a code and moves the focus on.
    if (found != KEP_NONE)
        BeginEdit(found);
    else
        Post(out);
}

void CKepPropGridCtrl::OpenList() {
    CVrxTraceScope trace(kFileId, 5);
    // A holder that already has an owner id is in use, so a second request while the list is up
    // does nothing.
    if (holder_->GetOwnerId() != 0 || current_ == KEP_NONE)
        return;
    const CKepPropRow& row = rows_[static_cast<size_t>(current_)];
    const std::vector<int32_t>* values = row.Type() == KEP_ROW_SWITCH ? &switchValues_ : row.values;
    if (values == nullptr || values->empty())
        return;
    QWidget* parent = parentWidget() != nullptr ? parentWidget() : this;
    const KepRect cell = GetRowRect(false, current_);
    // The list becomes a child of the grid's parent so that it can reach beyond the grid, which
    // means the cell has to be converted to that window's coordinates.
    const QPoint topLeft = mapTo(parent, QPoint(cell.left, cell.top));
    const QRect c(topLeft, QSize(cell.Width(), cell.Height()));
    const int cBottom = c.top() + c.height();
    QRect l(c.left(), cBottom, c.width(), static_cast<int>(values->size()) * rowHeight_ + 2);
    const QRect p = parent->rect();
    const int pBottom = p.top() + p.height();
    bool down = true;
    // The list goes up only when there is more room above. In a window 300 high with the cell from
    // 200 to 220, a list of 162 would end at 382; 200 above beats 80 below, so it runs from 38 to
    // 200. When below is the larger side it opens downward, cut to end one pixel before the edge.
    if (l.top() + l.height() > pBottom) {
        if (c.top() - p.top() > pBottom - cBottom) {
            const int room = c.top() - p.top() - 1;
            const int height = std::min(l.height(), room);
            l = QRect(c.left(), c.top() - height, c.width(), height);
            down = false;
        } else {
            l.setHeight(pBottom - 1 - l.top());
        }
    } else if (l.top() + l.height() == pBottom) {
        // An exact fit is shortened as well, so the list stops one pixel before the window's edge
        // as in the case above.
        l.setHeight(l.height() - 1);
    }
    // Kept as a member because the holder is handed a pointer to it, which has to stay valid after
    // this method returns.
    listData_ = KepDropListData{values, nullptr, this, valueText_, valueBack_};
    KepDropOpen open;
    open.rect = l;
    open.parent = parent;
    open.ownerId = KEP_GRID_DROP_ID;
    open.dropDown = down;
    open.fitHeight = true;
    open.makeList = &CKepDropList::Make;
    open.fillFlags = 1;
    // A row without a value opens with nothing selected; the 0 that goes with it is not a choice.
    open.select = !unset_[static_cast<size_t>(current_)];
    open.value = open.select ? values_[static_cast<size_t>(current_)] : 0;
    open.listData = &listData_;
    open.itemHeight = rowHeight_;
    const QFont font = ValueFont();
    open.font = &font;
    if (holder_->Open(open))
        holder_->SetOwner(this);
    update();
}

void CKepPropGridCtrl::OnListClosed(bool committed) {
    CVrxTraceScope trace(kFileId, 63);
    if (current_ == KEP_NONE)
        return;
    const size_t row = static_cast<size_t>(current_);
    if (committed) {
        // Picking the entry the row already had sends nothing. For a row without a value any pick
        // is a change, since the unset flags differ.
        if (pendingValue_ != values_[row] || pendingUnset_ != unset_[row]) {
            values_[row] = pendingValue_;
            unset_[row] = pendingUnset_;
            Send(KEP_GN_CHANGED);
        }
        // The focus goes from the list back to the button, and busy_ keeps that move from ending
        // the edit.
        busy_ = true;
        drop_->setFocus();
        busy_ = false;
        RedrawRow(current_);
        return;
    }
    // The list closed without a choice. If the focus is still in the grid the row stays in edit;
    // if closing came from a click elsewhere, the edit ends too.
    if (IsFocusInside())
        RedrawRow(current_);
    else
        BeginEdit(KEP_NONE);
}

bool CKepPropGridCtrl::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 64);
    // The holder reports under the same id as the drop button, because OpenList gave it that id as
    // owner. The pointer in lParam tells them apart, so this test has to come before the one for
    // the button.
    if (id == KEP_GRID_DROP_ID && reinterpret_cast<CKepDropHolder*>(lParam) == holder_) {
        switch (code) {
        case KEP_DH_VALUE:
            if (holder_->IsCancelling() && current_ != KEP_NONE) {
                // Cancelled: back to what the row holds, a missing value included.
                pendingValue_ = values_[static_cast<size_t>(current_)];
                pendingUnset_ = unset_[static_cast<size_t>(current_)];
            } else {
                // Moving through the open list changes the pending value alone. values_ stays as
                // it was until the list is committed, which is what makes cancelling possible.
                pendingValue_ = holder_->GetValue();
                pendingUnset_ = false;
            }
            if (current_ != KEP_NONE)
                RedrawRow(current_);
            return true;
        case KEP_DH_CLOSED: OnListClosed(false); return true;
        case KEP_DH_COMMITTED: OnListClosed(true); return true;
        default: return true;
        }
    }
    if (id == KEP_GRID_DROP_ID) {
        switch (code) {
        case KEP_DC_KILLFOCUS:
            // Losing the focus ends the edit unless the grid moved it itself, the open list took
            // it, or it went to another part of the grid.
            if (!busy_ && !holder_->IsOpen() && !IsFocusInside())
                BeginEdit(KEP_NONE);
            return true;
        case KEP_DC_TAB:
        case KEP_DC_UP:
        case KEP_DC_DOWN: Navigate(code); return true;
        case KEP_DC_DROPDOWN: OpenList(); return true;
        case KEP_DC_DROPRELEASE:
            if (holder_->IsOpen() && holder_->GetOwnerId() == KEP_GRID_DROP_ID) {
                // The button loses the focus to the list here, and busy_ keeps that from being
                // taken as leaving the row.
                busy_ = true;
                holder_->FocusList();
                if (current_ != KEP_NONE)
                    RedrawRow(current_);
                busy_ = false;
            }
            return true;
        default: return true;
        }
    }
    if (id == KEP_GRID_EDIT_ID) {
        switch (code) {
        case EN_KILLFOCUS_CODE:
            if (!busy_ && !IsFocusInside())
                BeginEdit(KEP_NONE);
            return true;
        case KEP_EN_ESCAPE: {
            // Typed text is dropped and the row shows what it holds again; nothing is stored.
            const int row = current_;
            DropEdit();
            if (row != KEP_NONE)
                BeginEdit(row);
            return true;
        }
        case KEP_EN_ENTER:
        case KEP_EN_TAB:
        case KEP_EN_UP:
        case KEP_EN_DOWN: Navigate(code); return true;
        default: return true;
        }
    }
    return false;
}

LRESULT CKepPropGridCtrl::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 65);
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        if (item != nullptr && item->ctlId == KEP_DROP_LIST_ID)
            DrawListEntry(*item);
        return 1;
    }
    return CKepCtrl::WindowProc(message, wParam, lParam);
}

void CKepPropGridCtrl::DrawListEntry(const KepDrawItemStruct& item) {
    CVrxTraceScope trace(kFileId, 66);
    // Entries are drawn from the row in edit, so a late request after the edit has ended draws
    // nothing.
    if (current_ == KEP_NONE || !IsListType(rows_[static_cast<size_t>(current_)].Type()))
        return;
    const CKepPropRow& row = rows_[static_cast<size_t>(current_)];
    KepDC& dc = *item.dc;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const KepColor ink = selected ? KepGetSysColor(COLOR_HIGHLIGHTTEXT) : valueText_;
    const KepColor back = selected ? KepGetSysColor(COLOR_HIGHLIGHT) : valueBack_;
    if (row.Type() == KEP_ROW_LIST && (row.Flags() & KEP_ROWF_OWNERDRAW)) {
        // The copy carries the row's id in place of the list's own item id, so the parent can tell
        // which row's value it draws. Colours and background are left to the parent as well.
        KepDrawItemStruct copy = item;
        copy.ctlType = 1;
        copy.itemId = row.id;
        // The parent draws in the font it is handed: the values' font, so its texts fit the entry.
        const KepLogFont oldFont = dc.SelectFont(normalFont_);
        KepSendMessage(Parent(), WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&copy));
        dc.SelectFont(oldFont);
        return;
    }
    std::string text;
    const auto value = static_cast<int32_t>(item.itemData);
    if (row.Type() == KEP_ROW_SWITCH) {
        text = SwitchText(row, value);
    } else if (row.texts != nullptr && row.values != nullptr) {
        const auto it = std::find(row.values->begin(), row.values->end(), value);
        const auto at = static_cast<size_t>(it - row.values->begin());
        if (it != row.values->end() && at < row.texts->size())
            text = (*row.texts)[at];
    }
    const KepColor oldText = dc.SetTextColor(ink);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(item.rcItem, back);
    const KepLogFont oldFont = dc.SelectFont(normalFont_);
    KepRect r{item.rcItem.left + margin_, item.rcItem.top, item.rcItem.right - margin_ / 2, item.rcItem.bottom};
    // A tab splits a text in two: the part before it stands at the left, the rest at the right
    // edge. OnDraw splits the cell's text in the same way, so an entry looks alike in the list and
    // in the grid.
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        dc.DrawText(text, r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        KepRect right = r;
        dc.DrawText(text.substr(0, tab), r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        dc.DrawText(text.substr(tab + 1), right, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (item.itemState & ODS_FOCUS) {
        dc.SetTextColor(0x000000);
        dc.SetBkColor(0xFFFFFF);
        dc.DrawFocusRect(KepRect{item.rcItem.left + 1, item.rcItem.top + 1, item.rcItem.right - 1, item.rcItem.bottom - 1});
    }
    // The DC is shared with the list that asked for the entry, so its font, mode and text colour
    // go back as they were.
    dc.SelectFont(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

void CKepPropGridCtrl::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 6);
    std::string leaders;
    // One dot for each digit of the name column's width, drawn straight after the name. The clip
    // below cuts off what reaches past the cell, so the dots need no exact count.
    if (dotLeaders_) {
        for (int i = 0; i < nameProportion_; ++i)
            leaders += " .";
    }
    const KepRect client{0, 0, width(), height()};
    dc.FillSolidRect(client, emptyArea_);
    const int n = GetRowCount();
    // The lines are drawn in a pass of their own before the cells. A heading is filled across both
    // columns later and so covers the piece of the vertical line in its row.
    for (int i = topRow_; i < n; ++i) {
        const KepRect name = GetRowRect(true, i);
        if (name.top - lineWidth_ >= client.bottom)
            break;
        if (lineWidth_ > 0) {
            dc.FillSolidRect(KepRect{nameWidth_, name.top, nameWidth_ + lineWidth_, name.bottom}, gridLine_);
            dc.FillSolidRect(KepRect{0, name.bottom, rowWidth_, name.bottom + lineWidth_}, gridLine_);
        }
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT);
    const KepLogFont oldFont = dc.SelectFont(normalFont_);
    const bool enabled = isEnabled();
    for (int i = topRow_; i < n; ++i) {
        const KepRect nameCell = GetRowRect(true, i);
        if (nameCell.top >= client.bottom)
            break;
        KepRect valueCell = GetRowRect(false, i);
        const CKepPropRow& row = rows_[static_cast<size_t>(i)];
        if (row.Type() == KEP_ROW_HEADING) {
            KepRect cell{0, nameCell.top, valueCell.right, nameCell.bottom};
            dc.FillSolidRect(cell, headingBack_);
            dc.SelectFont(headingBold_ ? boldFont_ : normalFont_);
            dc.SetTextColor(headingText_);
            KepRect text = cell;
            dc.DrawText(row.name, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (headingRule_) {
                // Measured while the heading's own font, bold or not, is selected, so the rule
                // begins half a row height after the end of the text. It is one pixel high, at the
                // middle of the row.
                const int textWidth = dc.GetTextExtent(row.name).cx;
                const int y = cell.top + cell.Height() / 2;
                dc.FillSolidRect(KepRect{cell.left + textWidth + cell.Height() / 2, y, cell.right, y + 1}, headingText_);
            }
            dc.SelectFont(normalFont_);
            continue;
        }
        if (nameCell.Width() > 0) {
            dc.FillSolidRect(nameCell, nameBack_);
            dc.SetTextColor(enabled ? nameText_ : KepGetSysColor(COLOR_GRAYTEXT));
            KepRect text{nameCell.left + rowHeight_ / 4, nameCell.top, nameCell.right - rowHeight_ / 4, nameCell.bottom};
            // Save and restore undo the clip, which would otherwise stay on and shrink with the
            // next row.
            dc.SaveDC();
            dc.IntersectClipRect(text);
            dc.DrawText(row.name + leaders, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.RestoreDC(-1);
        }
        if (!IsEditableType(row.Type()))
            continue;
        const bool editing = i == current_;
        const bool list = IsListType(row.Type());
        // A list row in edit looks selected while its list is closed. With the list open the
        // highlight belongs to the entry there, and the cell goes back to the normal colours.
        const bool selectionLook = enabled && editing && list && !holder_->IsOpen();
        KepColor ink = !enabled ? KepGetSysColor(COLOR_GRAYTEXT) : selectionLook ? KepGetSysColor(COLOR_HIGHLIGHTTEXT) : valueText_;
        KepColor back = selectionLook ? KepGetSysColor(COLOR_HIGHLIGHT) : row.enabled ? valueBack_ : emptyArea_;
        // The drop button covers this strip, so text and fill end before it.
        if (editing && list)
            valueCell.right -= dropWidth_;
        dc.SetTextColor(ink);
        dc.SetBkColor(back);
        if (row.Type() == KEP_ROW_LIST && (row.Flags() & KEP_ROWF_OWNERDRAW)) {
            KepDrawItemStruct item;
            item.ctlId = GetDlgCtrlID();
            item.itemId = row.id;
            item.itemState = (editing && drop_->hasFocus()) ? (ODS_SELECTED | ODS_FOCUS) : 0;
            if (!row.enabled)
                item.itemState |= ODS_DISABLED;
            item.dc = &dc;
            item.rcItem = valueCell;
            const bool unset = editing ? pendingUnset_ : unset_[static_cast<size_t>(i)];
            // The parent is given the pending choice for the row in edit and the stored value for
            // the others, so an owner-drawn cell follows the open list like a text cell does.
            item.itemData = editing ? pendingValue_ : values_[static_cast<size_t>(i)];
            item.itemAction = ODA_DRAWENTIRE;
            item.ctlType = unset ? 0 : 1;  // 1: there is a value to draw
            KepSendMessage(Parent(), WM_DRAWITEM, static_cast<WPARAM>(item.ctlId), reinterpret_cast<LPARAM>(&item));
            continue;
        }
        dc.FillSolidRect(valueCell, back);
        const KepRect inner{valueCell.left + margin_, valueCell.top, valueCell.right - margin_, valueCell.bottom};
        dc.SaveDC();
        dc.IntersectClipRect(inner);
        // The editor widget covers the value itself. Only what stands before and after it is
        // painted, at the offsets PlaceEditor uses; if either place changes its sum, the other has
        // to follow.
        if (editing && !list) {
            dc.TextOut(inner.left, inner.top, row.prefix);
            std::string suffix = row.suffix;
            if (row.Type() == KEP_ROW_UNITS)
                suffix = "/" + std::to_string(std::max(1, row.parameter)) + " " + row.suffix;
            dc.TextOut(inner.left + prefixWidth_ + editorWidth_, inner.top, suffix);
        } else {
            const std::string text = GetCellText(i);
            const size_t tab = text.find('\t');
            KepRect left = inner;
            if (tab == std::string::npos) {
                dc.DrawText(text, left, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            } else {
                KepRect right = inner;
                dc.DrawText(text.substr(0, tab), left, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
                dc.DrawText(text.substr(tab + 1), right, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            }
        }
        dc.RestoreDC(-1);
        if (selectionLook) {
            dc.SetTextColor(0x000000);
            dc.SetBkColor(0xFFFFFF);
            dc.DrawFocusRect(KepRect{valueCell.left + 1, valueCell.top + 1, valueCell.right - 1, valueCell.bottom - 1});
        }
    }
    dc.SelectFont(oldFont);
}

void CKepPropGridCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 67);
    CKepCtrl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int row = RowFromY(p.y());
    if (row == KEP_NONE)
        return;
    const CKepPropRow& def = rows_[static_cast<size_t>(row)];
    if (!def.enabled || !IsEditableType(def.Type()))
        return;
    // Reports the press and the release of the drop button in one go. The first opens the list and
    // the second gives it the focus, so a single click in the cell is enough.
    auto openList = [this] {
        const LPARAM control = reinterpret_cast<LPARAM>(drop_);
        WindowProc(WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPDOWN), control);
        WindowProc(WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPRELEASE), control);
    };
    // A click anywhere in the list row being edited works like its button: it opens the list, or
    // closes an open one without a choice. In a number or text row it changes nothing.
    if (row == current_) {
        if (holder_->IsOpen())
            holder_->CancelDrop(true);
        else if (IsListType(def.Type()))
            openList();
        return;
    }
    BeginEdit(row);
    // Tested after BeginEdit, which may have scrolled a half-visible bottom row into view. The
    // pointer is then over a different row, and the click just starts the edit.
    if (HitDropButton(p.x(), p.y()) == row)
        openList();
}

void CKepPropGridCtrl::mouseMoveEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 68);
    const QPoint p = event->position().toPoint();
    // A move event at the same point is ignored, so it does not hide a tip that is showing or
    // start its delay again. After a tip has been seen the next one uses the other delay,
    // kTipReshowMs.
    if (p != lastMouse_) {
        lastMouse_ = p;
        const bool tipWasShown = QToolTip::isVisible();
        QToolTip::hideText();
        tipTimer_.start(tipWasShown ? kTipReshowMs : kTipInitialMs);
    }
    setCursor(HitDropButton(p.x(), p.y()) != KEP_NONE ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CKepCtrl::mouseMoveEvent(event);
}

std::string CKepPropGridCtrl::ToolTipTextAt(const QPoint& point) const {
    CVrxTraceScope trace(kFileId, 69);
    if (holder_->IsOpen())
        return {};
    const int row = RowFromY(point.y());
    if (row == KEP_NONE || point.x() < nameWidth_)
        return {};
    // The width left for text in the value cell. With a row 400 wide, names 160 wide and a margin
    // of 8 it is 400 - 160 - 18 = 222, less the button when the list row is in edit.
    int room = rowWidth_ - nameWidth_ - MulDiv(margin_, 9, 4);
    if (row == current_ && IsListType(rows_[static_cast<size_t>(row)].Type()))
        room -= dropWidth_;
    const std::string text = GetValueText(row);
    QImage probe(1, 1, QImage::Format_RGB32);
    KepPainterDC dc(probe);
    dc.SelectFont(normalFont_);
    // A text that fits is already readable in its cell, so no tip is shown for it. An empty result
    // tells ShowTip to hide the tip.
    if (dc.GetTextExtent(text).cx <= room)
        return {};
    // Long texts are cut to 79 characters to keep the tip to a moderate width.
    return text.substr(0, 79);
}

bool CKepPropGridCtrl::event(QEvent* e) {
    CVrxTraceScope trace(kFileId, 70);
    if (e->type() == QEvent::ToolTip) {
        // The grid keeps its own delays: a request while one runs waits for it.
        if (!tipTimer_.isActive())
            ShowTip();
        // Handled in either case, so the base class does not show a tip of its own.
        return true;
    }
    // A delay still running would otherwise show a tip for the last point after the pointer has
    // left.
    if (e->type() == QEvent::Leave)
        tipTimer_.stop();
    return CKepCtrl::event(e);
}

void CKepPropGridCtrl::ShowTip() {
    CVrxTraceScope trace(kFileId, 71);
    if (!isVisible())
        return;
    const std::string text = ToolTipTextAt(lastMouse_);
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::setFont(VrxGetAppFont(false, false));
    // The grid's texts are in code page 1252, where a character is one byte, and are converted for
    // Qt here; the cut to 79 above is made before that, so it cannot split a character.
    QToolTip::showText(mapToGlobal(lastMouse_), QString::fromStdString(Cp1252ToUtf8(text)), this, QRect(),
                       kTipShownMs);
}

void CKepPropGridCtrl::focusInEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 72);
    CKepCtrl::focusInEvent(event);
    // A click gives the grid the focus on its way to the row clicked, which the click itself
    // then edits: the focus comes from the grid's own editor as often as from outside.
    if (busy_ || event->reason() == Qt::MouseFocusReason)
        return;
    // Focus coming from outside starts editing on the first editable row, or the last
    // one when it came backward.
    if (event->reason() == Qt::BacktabFocusReason)
        BeginEdit(FindEditableRow(GetRowCount() - 1, false, false));
    else
        BeginEdit(FindEditableRow(0, true, false));
}

void CKepPropGridCtrl::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 73);
    CKepCtrl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A grid that is switched off keeps no open editor. What was typed is stored on the way
        // out, as when the focus leaves.
        if (!isEnabled() && current_ != KEP_NONE)
            BeginEdit(KEP_NONE);
        update();
    }
}

bool CKepPropGridCtrl::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 74);
    // The editor's loss of focus is passed on as a command, so that OnCommand decides in one place
    // whether the edit ends. The event itself still reaches the editor through the base class.
    if (watched == edit_ && event->type() == QEvent::FocusOut)
        WindowProc(WM_COMMAND, MakeWParam(KEP_GRID_EDIT_ID, EN_KILLFOCUS_CODE), reinterpret_cast<LPARAM>(edit_));
    // Escape in a row undoes what is under way there: typed text is dropped (the editor's own
    // report) and an open list is cancelled (the list's own key). With nothing to undo, the
    // row's fields leave Escape to the dialog, as every other control does.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        ((watched == edit_ && !textChanged_) || (watched == drop_ && !holder_->IsOpen()))) {
        // Returning true keeps the key from the field, and because the event is marked as ignored
        // Qt offers it to the parent widget next. Returning false would let the field act on it
        // first.
        event->ignore();
        return true;
    }
    return CKepCtrl::eventFilter(watched, event);
}
