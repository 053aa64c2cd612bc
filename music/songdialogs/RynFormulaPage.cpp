/*
 * Shows the chord or scale types of the workspace or of a song part in a list and lets the user
 * edit, order, activate, delete, play and reset them. One of the Attach methods has to supply the
 * set before the window opens. A list row keeps only the type's id, its present mask, and the type
 * is looked up in set_ when needed, so both must change together and stay in the same order.
 * OnCommand sends each button to its method, which changes set and list and then calls Changed and
 * whichever of UpdateButtons and UpdateCountText the change affects.
 */
#include "music/songdialogs/RynFormulaPage.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepListBox.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/app/RynUiText.h"
#include "music/basics/NoteNames.h"
#include "music/songdialogs/RynFormulaAudition.h"
#include "music/songdialogs/RynFormulaEditDlg.h"
#include "music/songdialogs/RynFormulaResetDlg.h"
#include "music/songdialogs/RynFormulaRowDelegate.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {
constexpr uint16_t kFileId = 5305;
constexpr int kStringCount = 10258;
constexpr int kStringCaption = 10323;
constexpr int kStringNone = 6144;
constexpr int kMsgStandard = 10256;
constexpr int kMsgDeleteCustom = 10257;
constexpr int kMsgResetSong = 10296;
constexpr WPARAM kAskPending = 1010;
constexpr WPARAM kAskLevel = 1016;
constexpr WPARAM kAskOctave = 1021;
// Unlike the three asks above, which the page sends to its sheet, this one comes to the page and
// is answered in OnMessage.
constexpr WPARAM kAskResetToLevel = 1018;
constexpr uint32_t kIconPlay = 5385;
constexpr unsigned kMbOkCancel = 0x0001;

QColor ToQColor(KepColor color)
{
    CVrxTraceScope trace(kFileId, 6);
    return QColor(int(KepRed(color)), int(KepGreen(color)), int(KepBlue(color)));
}

// The page's font at its own size (8.5 points stays 8.5, not a rounded 9), plain or bold.
KepLogFont LogFontOf(const QFont& font, bool bold)
{
    CVrxTraceScope trace(kFileId, 7);
    KepLogFont logFont = KepLogFontOf(font);
    logFont.weight = bold ? FW_BOLD : FW_NORMAL;
    // Italic is cleared so that the two fonts of a row differ in weight only.
    logFont.italic = 0;
    return logFont;
}

// Works on its own copy of text. The field must not be empty, since an empty one is found
// everywhere and the loop would not end. The search skips the inserted value, so a value that
// contains the field is not replaced again.
std::string ReplaceAll(std::string text, const std::string& field, const std::string& value)
{
    CVrxTraceScope trace(kFileId, 8);
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
        text.replace(at, field.size(), value);
    return text;
}

// Removes spaces only, not tabs or line ends. Text of nothing but spaces gives an empty string;
// without that test substr would be called with npos and throw.
std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 9);
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
} // namespace

// The system's window colours are the start values; AttachSong replaces them with those of the
// part.
CRynFormulaPage::CRynFormulaPage()
    : CKepPropertyPage(kDialogId, 0)
    , text_(KepGetSysColor(COLOR_WINDOWTEXT))
    , background_(KepGetSysColor(COLOR_WINDOW))
{
}

// Keeps only the pointer, so edits go straight into the caller's set and the set must outlive the
// page's use of it.
void CRynFormulaPage::AttachWorkspace(bool chord, CRynFormulaSettings* set)
{
    CVrxTraceScope trace(kFileId, 10);
    chord_ = chord;
    song_ = false;
    set_ = set;
    SetHelp(kDialogId, chord ? 1 : 0);
    // " %s Types | %ss Used ": the workspace shows the first field.
    const std::string caption = ReplaceAll(RynUiField(kStringCaption, 0), "%s", RynGetFormulaKindWord(chord, true));
    // Trimmed first, so that exactly one space ends up on each side whatever the string holds.
    SetTitle(" " + Trimmed(caption) + " ");
}

// The workspace set is const and serves only as the source for Reset. readOnly takes away editing
// and resetting but leaves playing.
void CRynFormulaPage::AttachSong(bool chord, CRynFormulaSettings* songSet, const CRynFormulaSettings* workspaceSet,
                                 KepColor text, KepColor background, uint16_t partId, bool readOnly)
{
    CVrxTraceScope trace(kFileId, 11);
    chord_ = chord;
    song_ = true;
    set_ = songSet;
    workspaceSet_ = workspaceSet;
    text_ = text;
    background_ = background;
    partId_ = partId;
    readOnly_ = readOnly;
    // Together with AttachWorkspace the second value is 0 or 1 for the workspace and 2 or 3 for a
    // song, the odd one being chords.
    SetHelp(kDialogId, chord ? 3 : 2);
    const std::string caption = ReplaceAll(RynUiField(kStringCaption, 1), "%s", RynGetFormulaKindWord(chord, true));
    SetTitle(" " + Trimmed(caption) + " ");
}

// Gives the x of a column inside a row: -2 is the custom mark, -1 the name, 0 the divider, and
// from 1 on the middle of the k-th degree. At width 400 and allowance 10 these are 4, 16 and 118,
// and the first degree is at 148.
int CRynFormulaPage::ColumnX(int k, int n, int width, int allowance)
{
    CVrxTraceScope trace(kFileId, 12);
    // Types with fewer than 8 notes use the spacing of 8, so short types line up with each other.
    // Longer ones move closer together to fit. It also keeps n from being zero in the division
    // below.
    n = std::max(n, 8);
    switch (k) {
    case -2:
        return width / 100;
    case -1:
        return 4 * width / 100;
    case 0:
        return MulDiv(32, width, 100) - allowance;
    default:
        // Degrees share the 68 percent right of the name. At width 400 and allowance 10 the eighth
        // of 8 is at 732 * 400 / 800 + 20 = 386.
        return MulDiv(32 * n + 68 * (k - 1), width, 100 * n) + 2 * allowance;
    }
}

QListWidget* CRynFormulaPage::List() const
{
    CVrxTraceScope trace(kFileId, 13);
    return qobject_cast<QListWidget*>(GetDlgItem(kList));
}

// Qt can have a current item that is not selected; that counts as no selection here and gives -1.
int CRynFormulaPage::Selected() const
{
    CVrxTraceScope trace(kFileId, 14);
    const QListWidget* list = List();
    if (list == nullptr || list->currentItem() == nullptr || !list->currentItem()->isSelected())
        return -1;
    return list->currentRow();
}

// Looks the type up by the id in the row, not by position. The result points into the set, so
// methods that change the set take the id or mask from it first. It is null without a selection,
// without a set or for an id the set does not hold.
const CRynFormula* CRynFormulaPage::SelectedFormula() const
{
    CVrxTraceScope trace(kFileId, 15);
    const int row = Selected();
    if (row < 0 || set_ == nullptr)
        return nullptr;
    return set_->FindById(static_cast<uint32_t>(List()->item(row)->data(Qt::UserRole).toLongLong()));
}

bool CRynFormulaPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    if (set_ == nullptr)
        AssertFail(755);
    CKepPropertyPage::OnInitDialog();
    const QFontMetrics metrics(pageFont_);
    // Row height and allowance come from the page's font, so rows and columns grow with it. The
    // allowance keeps the divider clear of the name and of the first degree.
    itemHeight_ = metrics.height() + 2;
    allowance_ = metrics.averageCharWidth() + 3;
    boldFont_ = pageFont_;
    boldFont_.setBold(true);
    const KepColor heading = CKepThemeXP().GetGroupTextColor();
    for (int id : {kNameHeading, kDegreesHeading}) {
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id))) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ToQColor(heading));
            label->setPalette(palette);
        }
    }
    // The framework's list in place of the form's, so that a song part's colours reach it.
    if (auto* own = new CKepListBox; !own->CreateFromItem(this, kList))
        delete own;
    // Fetched only now, after the exchange, so that the settings below reach the list that is
    // really in the window. If the exchange failed it is still the form's own.
    QListWidget* list = List();
    if (list != nullptr) {
        list->setItemDelegate(new CRynFormulaRowDelegate(this, list));
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The double click does not go through a button, so the read-only state has to be tested
        // here.
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            if (!readOnly_)
                EditSelected();
        });
        // Room for a scroll bar is taken off whether one shows or not, so the columns do not shift
        // when the list grows past the window.
        width_ = list->contentsRect().width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    if (auto* play = qobject_cast<QAbstractButton*>(GetDlgItem(kPlay))) {
        const std::string text = ReplaceAll(RynUiControlText(play), "%s", RynGetFormulaTypeWord(chord_, true));
        play->setText(QString::fromStdString(Cp1252ToUtf8(text)));
    }
    // The program's own buttons, each with its picture, in place of the form's.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(this, buttons, {kActivate, kDeactivate, kMoveUp, kMoveDown, kPlay},
                    {5423, 5419, 5417, 5413, kIconPlay}, 16, 16);
    AddToolTips({kActivate, kDeactivate, kMoveUp, kMoveDown, kPlay});
    // A song's types cannot be ordered, activated, added or deleted here, so those buttons go;
    // Edit, Play and Reset remain.
    if (song_) {
        if (auto* own = dynamic_cast<CKepListBox*>(list))
            own->SetColors(text_, background_);
        for (int id : {kMoveUp, kMoveDown, kActivate, kDeactivate, kNew, kDelete})
            GetDlgItem(id)->hide();
    } else if (auto* reset = qobject_cast<QAbstractButton*>(GetDlgItem(kReset))) {
        // In the workspace Reset opens a dialog, which the dots announce; in a song it only asks
        // for confirmation.
        reset->setText(reset->text() + "...");
    }
    // The list comes first, because the button states depend on the row selected by it.
    FillList(0);
    UpdateButtons();
    UpdateCountText();
    return true;
}

// Rebuilds the rows from the set. A select of -1 keeps the row that was current, any other value
// asks for that row.
void CRynFormulaPage::FillList(int select)
{
    CVrxTraceScope trace(kFileId, 16);
    QListWidget* list = List();
    if (list == nullptr || set_ == nullptr)
        return;
    // Read before clear, which would lose the current row.
    const int keep = select == -1 ? list->currentRow() : select;
    {
        // Without this the refill could pass for a choice by the user, which OnCommand answers by
        // playing the type.
        const QSignalBlocker quiet(list);
        list->clear();
        for (int i = 0; i < set_->GetCount(); ++i) {
            const CRynFormula* formula = set_->GetAt(i);
            auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(formula->GetName())));
            // Stored as a 64-bit number so that a mask with its top bit set does not turn
            // negative; readers cast it back to 32 bits.
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(formula->GetPresentMask()));
            list->addItem(item);
        }
        // A row past the end falls back to the last one: 5 with four rows gives 3. An empty list
        // gives -1 and nothing is selected.
        const int row = std::min(keep, list->count() - 1);
        if (row >= 0)
            list->setCurrentRow(row);
    }
}

void CRynFormulaPage::UpdateCountText()
{
    CVrxTraceScope trace(kFileId, 17);
    QWidget* count = GetDlgItem(kCount);
    if (count == nullptr || set_ == nullptr)
        return;
    count->setVisible(!song_);
    // The active count goes in first, the total second.
    const std::string text = VrxFormatText(RynUiString(kStringCount), {set_->GetActiveCount(), set_->GetCount()});
    if (auto* label = qobject_cast<QLabel*>(count))
        label->setText(QString::fromStdString(Cp1252ToUtf8(text)));
}

void CRynFormulaPage::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 18);
    // The controls below are used without a null test, so they must exist.
    if (!HasWindow())
        return;
    const int row = Selected();
    const CRynFormula* formula = SelectedFormula();
    const bool any = row >= 0;
    const bool edit = any && !readOnly_;
    GetDlgItem(kPlay)->setEnabled(any);
    for (int id : {kNew, kEdit, kDelete, kReset})
        GetDlgItem(id)->setEnabled(edit);
    if (!any || formula == nullptr) {
        for (int id : {kActivate, kDeactivate, kMoveUp, kMoveDown})
            GetDlgItem(id)->setEnabled(false);
        // The focus may be on a button that was just disabled, so it goes back to the list.
        if (QListWidget* list = List())
            list->setFocus();
        return;
    }
    const bool active = formula->IsActive();
    const int count = List()->count();
    // The first row tests before the last: a lone row keeps Move Down, which then only beeps.
    SetButtonStates({{kDeactivate, active && !readOnly_, kActivate},
                     {kActivate, !active && !readOnly_, kDeactivate},
                     {kMoveUp, row > 0 && !readOnly_, kMoveDown},
                     {kMoveDown, (row == 0 || row < count - 1) && !readOnly_, kMoveUp}});
}

// Paints one row: background, separator, double divider, then the name and the degrees, or a
// placeholder text when the row's id has no type. The type is looked up again at each painting, so
// a changed set needs only a repaint as long as the ids stay the same.
void CRynFormulaPage::DrawRow(KepDC& dc, const KepRect& rect, int row, bool selected, bool focus) const
{
    CVrxTraceScope trace(kFileId, 19);
    const QListWidget* list = List();
    if (list == nullptr || set_ == nullptr || row < 0 || row >= list->count())
        return;
    KepColor text = text_;
    KepColor back = background_;
    // The workspace reads the system colours at each painting and so follows a change of them. A
    // song shows a selected row by swapping the part's text and background colours.
    if (!song_) {
        text = KepGetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        back = KepGetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    } else if (selected) {
        std::swap(text, back);
    }
    // Columns are measured from the stored list width and not from rect, so they match from row to
    // row.
    const int w = width_;
    const int c = allowance_;
    // The last pixel line is left out for the separator drawn next.
    dc.FillSolidRect({rect.left, rect.top, rect.right, rect.bottom - 1}, back);
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, 0});
    dc.MoveTo(rect.left, rect.bottom - 1);
    dc.LineTo(rect.right, rect.bottom - 1);
    const int divider = rect.left + ColumnX(0, 8, w, c);
    for (int x : {divider, divider - 2}) {
        dc.MoveTo(x, rect.top);
        dc.LineTo(x, rect.bottom - 1);
    }
    dc.SelectPen(oldPen);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const KepLogFont normal = LogFontOf(pageFont_, false);
    const KepLogFont bold = LogFontOf(pageFont_, true);
    const KepLogFont oldFont = dc.SelectFont(normal);
    const auto id = static_cast<uint32_t>(list->item(row)->data(Qt::UserRole).toLongLong());
    const CRynFormula* formula = id != 0 ? set_->FindById(id) : nullptr;
    if (formula == nullptr) {
        dc.SetTextColor(text);
        dc.TextOut(rect.left + ColumnX(-1, 8, w, c), rect.top, RynUiString(kStringNone));
    } else {
        // An inactive type is drawn in standard colour 8, selected or not.
        dc.SetTextColor(formula->IsActive() ? text : GetStandardColor(8));
        if (!song_ && RynFindStandardFormula(chord_, id) == nullptr) {
            // A custom type is marked before its name.
            const int x = rect.left + ColumnX(-2, 8, w, c);
            // Centres the 8-pixel diamond in the row: from 0 to 18 it starts at 5. At a list width
            // of 400 it spans x 4 to 12 and the name begins at 16.
            const int y = (rect.top + rect.bottom - 8) / 2;
            const KepColor mark = formula->IsActive() ? text : GetStandardColor(8);
            const KepPoint diamond[] = {{x + 4, y}, {x + 8, y + 4}, {x + 4, y + 8}, {x, y + 4}};
            const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(mark));
            const KepPen markPen = dc.SelectPen(KepPen{PS_SOLID, 1, mark});
            dc.Polygon(diamond, 4);
            dc.SelectPen(markPen);
            dc.SelectBrush(oldBrush);
        }
        dc.TextOut(rect.left + ColumnX(-1, 8, w, c), rect.top, formula->GetName());
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        // n sets the spacing and k counts the degrees drawn so far, so absent degrees leave no
        // gap.
        const int n = formula->GetNoteCount();
        int k = 0;
        for (int i = 0; i < RynGetDegreeCount(chord_); ++i) {
            const int state = formula->GetDegreeState(i);
            if (state == 0)
                continue;
            ++k;
            // Required chord degrees and the degrees of a scale are bold. A chord degree that is
            // only present is plain and in brackets, so 9 becomes (9).
            const bool strong = !chord_ || state == 2;
            std::string name = GetDegreeText(formula->GetDegreeName(i));
            if (!strong)
                name = "(" + name + ")";
            dc.SelectFont(strong ? bold : normal);
            dc.TextOut(rect.left + ColumnX(k, n, w, c), rect.top, name);
        }
        dc.SetTextAlign(TA_LEFT | TA_TOP);
    }
    dc.SelectFont(oldFont);
    if (focus) {
        dc.SetTextColor(text);
        dc.SetBkColor(back);
        dc.DrawFocusRect({rect.left, rect.top, rect.right, rect.bottom - 1});
    }
}

// Asks the sheet anew each time the page comes to the front, since the answers may have changed
// while another page was shown.
bool CRynFormulaPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 20);
    // 128 stands for the chord sound's own octave and stays in force for the workspace and for a
    // song's scales, which do not ask.
    octave_ = 128;
    if (!song_) {
        pending_ = SendToSheet(kAskPending, 0) != 0;
    } else if (chord_) {
        // The sheet answers in a 32-bit number: written into the byte it would overrun the
        // read-only and pending flags beside it.
        int32_t octave = 128;
        SendToSheet(kAskOctave, reinterpret_cast<LPARAM>(&octave));
        // An answer outside the range is brought into it before it is cut to a byte: -1 becomes 0
        // and 200 becomes 128. If the sheet writes nothing, 128 remains.
        octave_ = uint8_t(std::clamp(octave, 0, 128));
    }
    UpdateButtons();
    return CKepPropertyPage::OnSetActive();
}

void CRynFormulaPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 21);
    // Cleared before anything else, so that types can be auditioned again after OK or Apply.
    pending_ = false;
    CKepPropertyPage::OnOK();
    // A song's changes are not announced from here, and its modified flag stays as it is.
    if (!IsModified() || song_)
        return;
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), chord_ ? RYN_CMD_CHORD_TYPES_APPLIED : RYN_CMD_SCALE_TYPES_APPLIED);
    // Cleared after the command is sent, or straight away when there is no main window to send it
    // to.
    SetModified(false);
}

// Callers bring set and rows up to date first. The repaint is asked for here because a changed
// flag or state alters no item text, and Qt would not see it.
void CRynFormulaPage::Changed()
{
    CVrxTraceScope trace(kFileId, 22);
    SetModified(true);
    if (QListWidget* list = List())
        list->viewport()->update();
}

// Reached through OnMessage when the sheet sets a level. Only the active flags are asked for, so
// the rows are repainted rather than filled again.
void CRynFormulaPage::ApplyStandardActivations(uint16_t level)
{
    CVrxTraceScope trace(kFileId, 23);
    if (set_ == nullptr)
        return;
    set_->ResetFromStandard(level, CRynFormulaSettings::kActiveFlags);
    SetModified(true);
    // The message may come before the page has its window; then the set alone changes and
    // OnInitDialog shows the result later.
    if (HasWindow()) {
        List()->viewport()->update();
        UpdateButtons();
        UpdateCountText();
    }
}

// Without a selected type the mask is 0. A pending device change is passed on for the workspace
// only, as OnSetActive does not ask about it in a song.
void CRynFormulaPage::PlaySelected(bool forced)
{
    CVrxTraceScope trace(kFileId, 24);
    const CRynFormula* formula = SelectedFormula();
    const RynFormulaAudition audition{chord_, song_, partId_, octave_, !song_ && pending_};
    audition.Play(formula != nullptr ? formula->GetPresentMask() : 0, forced);
}

// Writes result and addToEnd only on OK. The dialog also answers Cancel for an unchanged type, so
// false means that there is nothing to store.
bool CRynFormulaPage::RunEditDialog(uint32_t id, bool locked, CRynFormula& result, bool& addToEnd)
{
    CVrxTraceScope trace(kFileId, 25);
    CRynFormulaEditDlg::Options options;
    options.chord = chord_;
    options.set = set_;
    options.id = id;
    options.locked = locked;
    options.song = song_;
    options.text = text_;
    options.background = background_;
    options.partId = partId_;
    options.octave = octave_;
    options.pending = !song_ && pending_;
    CRynFormulaEditDlg dialog(options, GetSheetWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    result.Copy(dialog.GetFormula());
    addToEnd = dialog.GetAddToEnd();
    return true;
}

// level goes in as the dialog's starting value and comes out as the user's choice; on Cancel both
// arguments stay untouched.
bool CRynFormulaPage::RunResetDialog(uint16_t& level, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 26);
    CRynFormulaResetDlg dialog(chord_, level, GetSheetWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    level = dialog.GetLevel();
    flags = dialog.GetFlags();
    return true;
}

void CRynFormulaPage::EditSelected()
{
    CVrxTraceScope trace(kFileId, 2);
    const int row = Selected();
    const CRynFormula* formula = SelectedFormula();
    if (formula == nullptr) {
        AssertFail(548);
        return;
    }
    // Taken before the dialog runs, because it finds the entry afterwards even if the edit gives
    // the type a new mask.
    const uint32_t id = formula->GetPresentMask();
    // A song's types and the standard ones keep their degrees; only a custom type of the workspace
    // may be changed freely.
    const bool locked = song_ || RynFindStandardFormula(chord_, id) != nullptr;
    CRynFormula result;
    bool addToEnd = false;
    if (!RunEditDialog(id, locked, result, addToEnd))
        return;
    // Found by the old id. If the edit turns a mask of 0x91 into 0x891, the new id is not in the
    // set until this line has run.
    set_->SetAt(set_->FindIndexById(id), &result);
    // The row needs the new id as well, or the next lookup would not find the type. Position,
    // active flag and counts do not change, so the buttons and the count text are left alone.
    List()->item(row)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(result.GetPresentMask()));
    List()->item(row)->setText(QString::fromStdString(Cp1252ToUtf8(result.GetName())));
    Changed();
}

void CRynFormulaPage::NewFormula()
{
    CVrxTraceScope trace(kFileId, 27);
    CRynFormula result;
    bool addToEnd = true;
    // The id 0 tells the dialog to make a new type. A song is turned away before the dialog opens.
    if (song_ || !RunEditDialog(0, false, result, addToEnd))
        return;
    QListWidget* list = List();
    auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(result.GetName())));
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(result.GetPresentMask()));
    const QSignalBlocker quiet(list);
    // Read before the row is added. Without a selection there is no place to insert at, so the
    // type goes to the end whatever the check box says.
    const int row = Selected();
    if (addToEnd || row < 0) {
        set_->Add(result);
        list->addItem(item);
        list->setCurrentRow(list->count() - 1);
    } else {
        // The new type goes before the selected one: inserted at row 2, it pushes the old row 2 to
        // 3. Set and list use the same index to stay in step.
        set_->InsertAt(row, result);
        list->insertItem(row, item);
        list->setCurrentRow(row);
    }
    Changed();
    UpdateButtons();
    UpdateCountText();
}

void CRynFormulaPage::DeleteSelected()
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynFormula* formula = SelectedFormula();
    if (formula == nullptr) {
        AssertFail(590);
        return;
    }
    const std::string word = RynGetFormulaTypeWord(chord_, false);
    // Standard types can only be deactivated; they are refused before the user is asked for
    // confirmation.
    if (RynFindStandardFormula(chord_, formula->GetPresentMask()) != nullptr) {
        RynUiMessage(kMsgStandard, {word}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    if (RynUiMessage(kMsgDeleteCustom, {word, formula->GetName()}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
        return;
    // The row and the mask are read before the removal, since formula points into the set and must
    // not be used after it.
    const int row = Selected();
    set_->RemoveAt(set_->FindIndexById(formula->GetPresentMask()));
    QListWidget* list = List();
    {
        const QSignalBlocker quiet(list);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(row);
        // The type that moved up is selected, or the new last one: deleting row 4 of five selects
        // row 3. An emptied list has no selection and UpdateButtons turns the buttons off.
        if (list->count() > 0)
            list->setCurrentRow(std::min(row, list->count() - 1));
    }
    Changed();
    UpdateCountText();
    UpdateButtons();
}

// step is -1 or 1. The two rows swap their contents, which equals a move only between neighbours;
// a longer step would leave the list in another order than the set.
void CRynFormulaPage::MoveSelected(int step)
{
    CVrxTraceScope trace(kFileId, 28);
    const int row = Selected();
    QListWidget* list = List();
    const int target = row + step;
    // The test of row comes first: without a list Selected gives -1, so list is not used when it
    // is null. Moving past either end only beeps.
    if (row < 0 || target < 0 || target >= list->count()) {
        QApplication::beep();
        return;
    }
    set_->Move(row, target);
    const QVariant moved = list->item(row)->data(Qt::UserRole);
    const QString movedText = list->item(row)->text();
    list->item(row)->setData(Qt::UserRole, list->item(target)->data(Qt::UserRole));
    list->item(row)->setText(list->item(target)->text());
    list->item(target)->setData(Qt::UserRole, moved);
    list->item(target)->setText(movedText);
    {
        // The selection follows the moved type without playing it.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(target);
    }
    Changed();
    UpdateButtons();
}

void CRynFormulaPage::SetSelectedActive(bool active)
{
    CVrxTraceScope trace(kFileId, 5);
    const CRynFormula* formula = SelectedFormula();
    if (formula == nullptr) {
        AssertFail(420);
        return;
    }
    // Nothing to do, and the page is not marked as modified for it.
    if (formula->IsActive() == active)
        return;
    set_->SetActive(set_->FindIndexById(formula->GetPresentMask()), active);
    Changed();
    UpdateButtons();
    UpdateCountText();
}

// In a song the part's types are updated from the workspace's after a confirmation; in the
// workspace they are reset from the standard types as chosen in a dialog. Cancelling either leaves
// set and page untouched.
void CRynFormulaPage::Reset()
{
    CVrxTraceScope trace(kFileId, 4);
    if (song_) {
        const std::string kind = RynGetFormulaKindWord(chord_, false);
        if (RynUiMessage(kMsgResetSong, {kind, kind, kind}, kMbOkCancel | kKepMbIconQuestion) != kKepIdOk)
            return;
        if (workspaceSet_ != nullptr)
            set_->UpdateExisting(*workspaceSet_, true);
    } else {
        // The sheet's present level is the one the dialog starts with.
        auto level = static_cast<uint16_t>(SendToSheet(kAskLevel, 0));
        uint16_t flags = 0;
        if (!RunResetDialog(level, flags))
            return;
        set_->ResetFromStandard(level, flags);
    }
    // The set may now hold other types, so the rows are built again, keeping the current row
    // number where it still exists.
    FillList(-1);
    Changed();
    UpdateButtons();
    UpdateCountText();
}

bool CRynFormulaPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 29);
    // Without a set the methods below would use a null pointer, so the base class gets the command
    // instead.
    if (set_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kList:
        // Selecting a type plays it if interactive sounds are on. Other notifications of the list
        // are swallowed.
        if (code == LBN_SELCHANGE) {
            PlaySelected(false);
            UpdateButtons();
        }
        return true;
    case kActivate:
    case kDeactivate:
        SetSelectedActive(id == kActivate);
        return true;
    case kMoveUp:
    case kMoveDown:
        MoveSelected(id == kMoveUp ? -1 : 1);
        return true;
    case kNew:
        NewFormula();
        return true;
    case kEdit:
        EditSelected();
        return true;
    case kDelete:
        DeleteSelected();
        return true;
    case kPlay:
        // The user is told when no device is open. Playing is then forced, so the button works
        // with interactive sounds off.
        if (RynGetAuditionHooks().hasOutput(true))
            PlaySelected(true);
        return true;
    case kReset:
        Reset();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

LRESULT CRynFormulaPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 30);
    // The message carries different requests and wParam tells them apart; lParam is the level.
    // Requests other than this one go to the base class.
    if (message == KEP_PAGE_ASK_SHEET && wParam == kAskResetToLevel) {
        ApplyStandardActivations(static_cast<uint16_t>(lParam));
        return 0;
    }
    return CKepPropertyPage::OnMessage(message, wParam, lParam);
}
