/*
 * Lets the user build a new chord or scale type, or change a stored one, on a private copy that
 * the caller fetches after OK. OnInitDialog fills formula_, works out the grid edges x_ and y_,
 * makes the degree buttons and moves the form's own controls below the grid. Clicks arrive in
 * OnCommand, change formula_ and ask for a repaint, and paintEvent draws the grid from formula_
 * again. OnOK takes over the name, compares the result with the stored type and the set, and keeps
 * the dialog open when a check fails. The set is read here, not written.
 */
#include "music/songdialogs/RynFormulaEditDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/icons/KepIconManager.h"
#include "framework/document/KepDocHost.h"
#include "music/app/RynUiText.h"
#include "music/basics/NoteNames.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepScreens.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <vector>

namespace {
constexpr uint16_t kFileId = 5304;
constexpr int kStringNew = 10251;
constexpr int kStringEditCustom = 10252;
constexpr int kStringEditStandard = 10253;
constexpr int kStringEditSong = 10283;
constexpr int kStringChangeName = 10254;
constexpr int kStringChangeDegree = 10255;
constexpr uint32_t kIconPlay = 5385;
constexpr uint32_t kIconSetup = 5391;
constexpr uint32_t kIconRequired = 9476;
constexpr uint32_t kIconPresent = 9477;

// Puts word in place of each %s. The search goes on after the inserted word, so a word that itself
// holds %s is not filled again and the loop ends.
std::string FillWord(const std::string& text, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 3);
    std::string result = text;
    for (size_t at = result.find("%s"); at != std::string::npos; at = result.find("%s", at + word.size()))
        result.replace(at, 2, word);
    return result;
}
} // namespace

// options_ is a copy, but its set is only a pointer, so the set has to outlive the dialog.
CRynFormulaEditDlg::CRynFormulaEditDlg(const Options& options, QWidget* parent)
    : CKepDialog(options.chord ? kChordDialog : kScaleDialog, parent, options.id != 0 ? 1 : 0)
    , options_(options)
{
}

bool CRynFormulaEditDlg::HasNameButton(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    return RynHasAlternateName(index, options_.chord);
}

// Reads formula_, so the answer holds only once OnInitDialog has filled it. An unlocked type gets
// a button on each degree, a locked scale type gets none.
bool CRynFormulaEditDlg::HasStateButton(int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (!options_.locked)
        return true;
    // A locked type keeps its degrees: chord degrees it has may still become required.
    return options_.chord && formula_.GetDegreeState(index) != 0;
}

bool CRynFormulaEditDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    int title = kStringNew;
    if (options_.id != 0) {
        // stored_ points into the set and is what OnOK compares with; edits go to the copy in
        // formula_, so Cancel leaves the set as it was. Without a set, or with an id it does not
        // hold, the dialog closes at once.
        stored_ = options_.set != nullptr ? options_.set->FindById(options_.id) : nullptr;
        if (stored_ == nullptr) {
            AssertFail(272);
            EndDialog(IDCANCEL);
            return true;
        }
        formula_.Copy(*stored_);
        // The song is tested before the lock because the page opens song types as locked too; the
        // other way round they would get the title for standard types.
        title = options_.song ? kStringEditSong : options_.locked ? kStringEditStandard : kStringEditCustom;
    } else {
        formula_.Set(options_.chord, 0, 0, 0, std::string());
        formula_.SetActive(false);
        GetDlgItem(kActive)->show();
        GetDlgItem(kAddToEnd)->show();
    }
    // An existing type keeps its place and its active flag, so both check boxes go. OnOK applies
    // active_ to a new type only.
    if (options_.id != 0) {
        GetDlgItem(kActive)->hide();
        GetDlgItem(kAddToEnd)->hide();
    }
    SetDlgItemText(kName, formula_.GetName());
    CheckDlgButton(kActive, active_);
    CheckDlgButton(kAddToEnd, addToEnd_);

    // The grid: (8, 26) to (298, 90) dialog units for chord types, to (243, 90) for scale types.
    columns_ = RynGetDegreeCount(options_.chord);
    // Dialog units become pixels: quarters of base.cx across, eighths of base.cy down. With a base
    // of 6 by 13 a chord grid runs from x 12 to 447 and from y 42 to 146.
    const KepSize base = KepGetDialogBaseUnits();
    const int left = MulDiv(8, base.cx, 4);
    const int top = MulDiv(26, base.cy, 8);
    const int right = MulDiv(options_.chord ? 298 : 243, base.cx, 4);
    const int bottom = MulDiv(90, base.cy, 8);
    const int h = bottom - top;
    const int w = right - left;
    // Five edges bound four bands: name buttons, degree names, marks and state buttons, at about
    // 20, 30, 30 and 20 percent of the height. From 42 to 146 the edges are 42, 63, 94, 124 and
    // 145.
    y_ = {top, top + MulDiv(h - 1, 1, 5), top + MulDiv(h - 1, 1, 2), top + MulDiv(h - 1, 4, 5), bottom - 1};
    // There is one edge more than columns, and x_ has room for 19, so a kind may have at most 18
    // degrees. Each edge is measured from the left side instead of adding up a rounded width, so
    // rounding errors do not grow: 18 columns from 12 to 447 give 12, 36 and so on up to 446.
    for (int i = 0; i <= columns_; ++i)
        x_[size_t(i)] = left + MulDiv(w - 1, i, columns_);
    MakeButtons();
    FitFormToGrid();

    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(kName))) {
        name->setMaxLength(RynGetMaxNameLength(options_.chord));
        // The name is written in the grid's colours (a part's own colours in a song).
        QPalette palette = name->palette();
        palette.setColor(QPalette::Base, QColor(int(KepRed(options_.background)), int(KepGreen(options_.background)),
                                                int(KepBlue(options_.background))));
        palette.setColor(QPalette::Text,
                         QColor(int(KepRed(options_.text)), int(KepGreen(options_.text)), int(KepBlue(options_.text))));
        name->setPalette(palette);
    }
    // The program's strings are in code page 1252 and go through UTF-8 on their way to Qt.
    setWindowTitle(QString::fromStdString(
        Cp1252ToUtf8(FillWord(RynUiString(unsigned(title)), RynGetFormulaTypeWord(options_.chord, true)))));
    std::vector<CKepButton*> play;
    KepSetupButtons(this, play, {kPlay}, {kIconPlay}, 16, 16);
    AddToolTips({kPlay});
    // An empty mask has nothing to play; OnStateButton keeps this up to date after each change.
    EnableDlgItem(kPlay, formula_.GetPresentMask() != 0);
    return true;
}

void CRynFormulaEditDlg::FitFormToGrid()
{
    CVrxTraceScope trace(kFileId, 6);
    // The grid follows the font's dialog units; the controls of the form go below it, and the
    // form widens to hold it, its right-hand controls keeping their place at the right edge.
    QWidget* name = GetDlgItem(kName);
    QWidget* form = name != nullptr ? name->parentWidget() : nullptr;
    if (form == nullptr)
        return;
    std::vector<QWidget*> below;
    int top = INT32_MAX;
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The degree buttons belong in the grid and must not move with the form. The range also
        // takes in the unused ids between the name and the state buttons.
        const int id = KepControlId(child);
        if (id >= kFirstNameButton && id < kFirstStateButton + columns_)
            continue;
        below.push_back(child);
        top = std::min(top, child->y());
    }
    // Brings the highest control to 12 pixels below the grid. With the grid ending at 145 and that
    // control at 120 the shift is 37; where there is room already the difference is negative and
    // nothing moves.
    const int down = std::max(0, y_[4] + 12 - top);
    const int oldWidth = form->width();
    // The grid's left margin is repeated on its right, so edges 12 and 446 ask for 458 pixels. The
    // form only grows.
    const int width = std::max(oldWidth, x_[size_t(columns_)] + x_[0]);
    const int right = width - oldWidth;
    for (QWidget* child : below) {
        // Sides are judged by the old width: a control that starts past the middle goes along with
        // the right edge, the others keep their x.
        const bool rightSide = child->x() > oldWidth / 2;
        child->move(child->x() + (rightSide ? right : 0), child->y() + down);
    }
    form->resize(width, form->height() + down);
    resize(std::max(this->width(), width), this->height() + down);
}

void CRynFormulaEditDlg::MakeButtons()
{
    CVrxTraceScope trace(kFileId, 7);
    // The program's own icon buttons; each one's text is its tooltip.
    const auto make = [this](int id, int column, int top, int bottom, int textId) {
        const std::string text = RynUiString(unsigned(textId));
        // The dialog is the parent and deletes the button with itself.
        auto* button = new CKepButton(this);
        button->Create(text, BS_PUSHBUTTON, id);
        button->SetImage(kIconSetup, 16, 16);
        // The edge pixels stay free for the grid's spacing: between edges 12 and 36 the button
        // starts at 13 and is 23 wide.
        button->setGeometry(x_[size_t(column)] + 1, top, x_[size_t(column) + 1] - x_[size_t(column)] - 1, bottom - top);
        button->setToolTip(QString::fromStdString(Cp1252ToUtf8(text)));
        // Tab reaches the button but a click does not focus it, so clicking through degrees leaves
        // the focus where it was, for instance in the name.
        button->setFocusPolicy(Qt::TabFocus);
        button->show();
    };
    for (int i = 0; i < columns_; ++i) {
        // A degree may lack either button; OnCommand looks for the control and ignores the id when
        // there is none.
        if (HasNameButton(i))
            make(kFirstNameButton + i, i, y_[0] + 1, y_[1], kStringChangeName);
        if (HasStateButton(i))
            make(kFirstStateButton + i, i, y_[3] + 1, y_[4], kStringChangeDegree);
    }
}

// Needs the edges that OnInitDialog works out. Font, pen and brush are put back at the end; text
// colour, background mode and alignment stay as set here.
void CRynFormulaEditDlg::DrawGrid(KepDC& dc) const
{
    CVrxTraceScope trace(kFileId, 13);
    // The dialog's font at its own size: 8.5 points stays 8.5, not a rounded 9.
    const KepLogFont oldFont = dc.SelectFont(KepLogFontOf(dialogFont_));
    dc.SetTextColor(options_.text);
    dc.SetBkMode(TRANSPARENT);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, 0});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(options_.background));
    // Text is placed by its top, so half its height is taken off the middle of the cell.
    const int half = dc.GetTextMetrics().tmHeight / 2;
    for (int i = 0; i < columns_; ++i) {
        const int left = x_[size_t(i)];
        const int right = x_[size_t(i) + 1];
        dc.Rectangle({left + 1, y_[1] + 1, right, y_[2]});
        dc.Rectangle({left + 1, y_[2] + 1, right, y_[3]});
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        dc.TextOut((left + right) / 2 + 1, (y_[1] + y_[2]) / 2 - half, GetDegreeText(formula_.GetDegreeName(i)));
        // State 0 is an absent degree: its name is still shown above, but it gets no mark.
        const int state = formula_.GetDegreeState(i);
        if (state == 0)
            continue;
        // The mark: the required mark for a required chord degree and every scale degree, the
        // present mark otherwise, in the grid's text colour.
        const int cx = (left + right) / 2 - 7;
        // The mark is 16 pixels square, so it starts 8 above the middle of its cell.
        const int cy = (y_[2] + y_[3]) / 2 - 8;
        const bool required = !options_.chord || state == 2;
        DrawMark(dc, required ? kIconRequired : kIconPresent, {cx, cy, cx + 16, cy + 16});
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
}

void CRynFormulaEditDlg::DrawMark(KepDC& dc, uint32_t iconId, const KepRect& rect) const
{
    CVrxTraceScope trace(kFileId, 14);
    // Shaded in the system's button colours, drawn in the grid's text colour on its background.
    CKepIcon& icon = iconId == kIconRequired ? requiredMark_ : presentMark_;
    // An id that differs means the icon has not been loaded yet. If loading fails the cell just
    // stays without a mark.
    if (icon.GetId() != iconId) {
        const KepColor shadow = KepGetSysColor(COLOR_BTNSHADOW);
        const KepColor light = KepGetSysColor(COLOR_BTNHIGHLIGHT);
        if (!icon.Load(iconId, shadow, light, shadow, light))
            return;
    }
    const int index = icon.FindBestImage(rect.Width(), rect.Height(), CKepIconManager::kScreenDepth);
    if (index != KEP_NONE && icon.PrepareImageDuotone(index, options_.text, options_.background))
        icon.Draw(index, dc, rect, 1, 0);
}

void CRynFormulaEditDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 9);
    // The base class paints first, so that the grid lies over its background.
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    DrawGrid(dc);
}

void CRynFormulaEditDlg::OnStateButton(int index)
{
    CVrxTraceScope trace(kFileId, 10);
    const int cleared = formula_.CycleDegreeState(index, options_.locked);
    (void)cleared;
    update();
    // Only a degree that is now present sounds, by itself and not with the rest of the type. It is
    // not forced, so it stays silent when interactive sounds are off.
    if (formula_.GetDegreeState(index) != 0) {
        RynFormulaAudition audition{options_.chord, options_.song, options_.partId, options_.octave, options_.pending};
        audition.Play(RynGetDegreeMask(index, options_.chord), false);
    }
    EnableDlgItem(kPlay, formula_.GetPresentMask() != 0);
}

bool CRynFormulaEditDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 11);
    // Only the degree buttons the dialog made answer, and only to a click.
    const bool degreeButton = id >= kFirstNameButton && id < kFirstStateButton + columns_;
    // The two groups start 32 ids apart: with 18 columns the names take 10240 to 10257 and the
    // states 10272 to 10289. Ids between them find no control and end here as handled.
    if (degreeButton && (GetDlgItem(id) == nullptr || code != BN_CLICKED))
        return true;
    if (id >= kFirstNameButton && id < kFirstNameButton + columns_) {
        formula_.ToggleAlternateName(id - kFirstNameButton);
        update();
        return true;
    }
    // The distance from the first id is the degree, counted from 0: 10275 is degree 3.
    if (id >= kFirstStateButton && id < kFirstStateButton + columns_) {
        OnStateButton(id - kFirstStateButton);
        return true;
    }
    if (id == kPlay && code == BN_CLICKED) {
        // The user is told when no device is open. The button is an explicit request, so the sound
        // is forced and plays even with interactive sounds off.
        if (RynGetAuditionHooks().hasOutput(true)) {
            RynFormulaAudition audition{options_.chord, options_.song, options_.partId, options_.octave,
                                        options_.pending};
            audition.Play(formula_.GetPresentMask(), true);
        }
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

// OnOK returns after this without closing, so the entry can be corrected. The focus goes to the
// name whatever the problem was.
void CRynFormulaEditDlg::ShowFailure(const std::string& message)
{
    CVrxTraceScope trace(kFileId, 12);
    RynUiMessage(0, {message}, kKepMbOk | kKepMbIconExclamation);
    if (QWidget* name = GetDlgItem(kName))
        name->setFocus();
}

void CRynFormulaEditDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 2);
    active_ = IsDlgButtonChecked(kActive);
    addToEnd_ = IsDlgButtonChecked(kAddToEnd);
    // Stored before the checks below so that they see the name as typed, cut to the length the
    // edit field allows.
    formula_.SetName(GetDlgItemText(kName).substr(0, size_t(RynGetMaxNameLength(options_.chord))));
    // The edited type must still be in its set, which the dialog compares it with.
    if (options_.id != 0 && (options_.set == nullptr || options_.set->FindById(options_.id) != stored_)) {
        // The entry is gone or sits at another address, so stored_ must not be read any more; up
        // to here it was only compared as a pointer.
        AssertFail(535);
        EndDialog(IDCANCEL);
        return;
    }
    // An unchanged type, or a new one left blank, counts as Cancel, so the caller does not mark
    // its set as modified.
    if (stored_ != nullptr ? formula_.IsSameDefinition(*stored_) : formula_.IsBlank()) {
        EndDialog(IDCANCEL);
        return;
    }
    std::string message;
    bool nameProblem = false;
    if (!formula_.Validate(message, nameProblem)) {
        ShowFailure(message);
        return;
    }
    // The stored version is still in the set while the edited one is compared, so its id goes
    // along; a new type passes 0.
    if (options_.set != nullptr && !options_.set->ValidateUnique(formula_, options_.id, message, nameProblem)) {
        ShowFailure(message);
        return;
    }
    // For an existing type the check box was hidden, so active_ says nothing about it and its flag
    // is left alone.
    if (stored_ == nullptr)
        formula_.SetActive(active_);
    CKepDialog::OnOK();
}
