/*
 * Lets the user pick a chord or scale type, lists the types that share its notes, and shows both
 * side by side in a hand-drawn table. A choice runs down a chain: the base list fills the synonym
 * list, the chosen synonym and the key give the root text, and a repaint redraws the table. The
 * members base_ and synonym_ cache the two selections for painting, playing and copying, so they
 * must be refreshed in that order. List and key changes made by the code are mostly
 * signal-blocked, which is why the steps are called by hand.
 */
#include "music/tools/dialogs/RynSynoPatternsDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/app/RynApp.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/model/RynSynonymFinder.h"
#include "music/tools/model/RynToolEntry.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

#include <bit>

namespace {
constexpr uint16_t kFileId = 2228;
constexpr uint16_t kTableTextElement = 101;

// Roots run from 1 to 12, so the sum is taken from zero and shifted back: root 10 plus 4 semitones
// is (9 + 4) % 12 + 1 = 2.
int NoteAbove(int root, int semitones)
{
    CVrxTraceScope trace(kFileId, 3);
    return (root - 1 + semitones) % 12 + 1;
}
} // namespace

// The scale dialog has the id after the chord one, 8458 against 8457, so the two forms must keep
// neighbouring ids.
CRynSynoPatternsDlg::CRynSynoPatternsDlg(bool scales, QWidget* parent)
    : CKepDialog(kChordDialogId + (scales ? 1 : 0), parent, scales ? 1 : 0)
    , scales_(scales)
{
}

// Must run before the dialog is shown, because OnInitDialog reads the pattern to preselect its
// type and root. A pattern of 0 preselects nothing, and a part of 0 plays on the audition sound.
void CRynSynoPatternsDlg::Setup(uint32_t startingPattern, uint16_t part)
{
    CVrxTraceScope trace(kFileId, 4);
    starting_ = startingPattern;
    part_ = part;
}

QListWidget* CRynSynoPatternsDlg::List(int id) const
{
    CVrxTraceScope trace(kFileId, 5);
    return qobject_cast<QListWidget*>(GetDlgItem(id));
}

QComboBox* CRynSynoPatternsDlg::Key() const
{
    CVrxTraceScope trace(kFileId, 6);
    return qobject_cast<QComboBox*>(GetDlgItem(kKey));
}

int CRynSynoPatternsDlg::GetKeyRoot() const
{
    CVrxTraceScope trace(kFileId, 7);
    // The root is the row's data and not its index, since the rows begin at a configurable note.
    // The Roman-numeral row carries 0.
    return int(ComboBoxGetSelData(Key(), 0));
}

bool CRynSynoPatternsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    LayoutTable();
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    const std::string copy = ryntools::CopyButtonText(scales_);
    SetDlgItemText(kCopyBase, copy);
    SetDlgItemText(kCopySynonym, copy);
    // Ids and images are paired by position, so both lists must keep the same order and length.
    ryntools::SetupButtons(this, {kPlayBase, kPlaySynonym, kCopyBase, kCopySynonym},
        {5385, 5385, ryntools::CopyButtonImage(scales_), ryntools::CopyButtonImage(scales_)});
    for (const int id : {kBaseName, kSynonymName, kSynonymRoot}) {
        ryntools::SetInterfaceFont(GetDlgItem(id), false, true);
        ryntools::SetTextColour(GetDlgItem(id), 0);
    }
    for (const int id : {kBaseTitle, kSynonymTitle})
        ryntools::SetTextColour(GetDlgItem(id), ryntools::GroupTextColour());
    ryntools::FillKeys(Key(), true);
    // No key is shown until a base is chosen; FillSynonyms then moves the box to the Roman-numeral
    // row.
    Key()->setCurrentIndex(-1);
    // Both lists in the chord (or scale) colours of the song grid.
    for (const int id : {kBases, kSynonyms})
        ryntools::OwnList(this, id, ryntools::DisplayColour(scales_ ? 207 : 203, 0),
                          ryntools::DisplayColour(scales_ ? 206 : 202, 0xFFFFFF));
    // Stays empty when the formulas are not available, which leads to the same message and closing
    // as a set without synonyms.
    std::vector<uint32_t> bases;
    if (types != nullptr)
        CRynSynonymFinder(*types).ListBaseTypes(bases);
    QListWidget* list = List(kBases);
    {
        // Without the blocker, selecting the starting type would run OnBaseChanged while the list
        // is still being filled.
        const QSignalBlocker quiet(list);
        for (uint32_t base : bases) {
            const CRynFormula* formula = types->FindById(RynGetPatternMask(base));
            auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(" " + formula->GetName())), list);
            item->setData(Qt::UserRole, qlonglong(base));
            // Only the masks are compared, so the starting pattern finds its type whatever its
            // root is. The test against 0 keeps an absent pattern from selecting one.
            if (RynGetPatternMask(base) == RynGetPatternMask(starting_) && starting_ != 0) {
                list->setCurrentItem(item);
                base_ = base;
            }
        }
    }
    FillSynonyms();
    UpdateSynonym();
    if (base_ != 0) {
        const int root = int(RynGetPatternRoot(starting_));
        const QSignalBlocker quiet(Key());
        // A starting pattern without a root, or with one the box does not hold, falls back to the
        // Roman-numeral row.
        if (root == 0 || !ComboBoxSelectByData(Key(), root))
            Key()->setCurrentIndex(0);
    }
    // Comes after the key is set, because the root text and the copy buttons depend on the base,
    // the synonym and the key together.
    UpdateRoots();
    if (bases.empty()) {
        if (CKepApp* app = KepGetApp())
            app->ShowMessage(kMsgNoSynonyms,
                {KepMessageField{RynGetFormulaKindWord(!scales_, true)}, KepMessageField{RynGetFormulaTypeWord(!scales_, false)}},
                kKepMbOk | kKepMbIconInformation);
        // The closing waits for the event loop, as the dialog is still being set up here. With the
        // dialog as context the call is dropped if it is destroyed first.
        QTimer::singleShot(0, this, [this] { EndDialog(2); });
    }
    // The keyboard starts in the list of types; taking the focus chooses none of them.
    List(kBases)->setFocus();
    return false;
}

void CRynSynoPatternsDlg::LayoutTable()
{
    CVrxTraceScope trace(kFileId, 15);
    const QWidget* combo = GetDlgItem(kKey);
    const QWidget* play = GetDlgItem(kPlayBase);
    const QWidget* topTitle = GetDlgItem(kBaseTitle);
    const QWidget* bottomTitle = GetDlgItem(kSynonymTitle);
    if (combo == nullptr || play == nullptr || topTitle == nullptr || bottomTitle == nullptr) {
        // An empty rectangle tells paintEvent that there is no table to draw.
        table_ = QRect();
        return;
    }
    const int left = combo->geometry().left() - 12;
    const int right = play->geometry().right() + 12;
    const int top = topTitle->geometry().center().y();
    const int bottom = bottomTitle->geometry().center().y() + 2;
    table_ = QRect(QPoint(left, top), QPoint(right, bottom));
    // The lines stand at 4, 6, 8 and 10 fourteenths of the height, which bounds three equal rows
    // with wider space above and below. With top 20 and bottom 160 they fall at 60, 80, 100 and
    // 120.
    for (int n = 0; n < 4; ++n)
        lines_[n] = top + MulDiv(bottom - top, 4 + 2 * n, 14);
}

uint32_t CRynSynoPatternsDlg::SelectedBase() const
{
    CVrxTraceScope trace(kFileId, 16);
    return ryntools::CurrentData(List(kBases));
}

void CRynSynoPatternsDlg::OnBaseChanged()
{
    CVrxTraceScope trace(kFileId, 17);
    // Refilling for the same base would throw the synonym selection back to the first row.
    if (SelectedBase() == base_)
        return;
    FillSynonyms();
    UpdateSynonym();
    UpdateRoots();
}

// Reads the base from the list, then rebuilds what hangs on it: name, enabled controls, key box
// and synonym list. It leaves synonym_ at its old value, so UpdateSynonym has to follow.
void CRynSynoPatternsDlg::FillSynonyms()
{
    CVrxTraceScope trace(kFileId, 8);
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    base_ = SelectedBase();
    const CRynFormula* formula = types != nullptr ? types->FindById(RynGetPatternMask(base_)) : nullptr;
    SetDlgItemText(kBaseName, formula != nullptr ? " " + formula->GetName() : std::string());
    EnableDlgItem(kPlayBase, base_ != 0);
    EnableDlgItem(kSynonyms, base_ != 0);
    EnableDlgItem(kKey, base_ != 0);
    {
        // A key already chosen survives a change of base; only an empty box moves to the
        // Roman-numeral row. The blocker holds back UpdateRoots, which would otherwise run with
        // the old synonym_.
        const QSignalBlocker quiet(Key());
        if (base_ != 0 && Key()->currentIndex() < 0)
            Key()->setCurrentIndex(0);
        else if (base_ == 0)
            Key()->setCurrentIndex(-1);
    }
    std::vector<RynToolEntry> entries;
    if (types != nullptr && base_ != 0) {
        std::vector<uint32_t> synonyms;
        CRynSynonymFinder(*types).ListSynonyms(base_, synonyms);
        for (uint32_t synonym : synonyms)
            entries.push_back({synonym, " " + types->FindById(RynGetPatternMask(synonym))->GetName()});
    }
    // Keeping 0 selects the first synonym, if there is one. FillList blocks the list's signals, so
    // no selection change reaches OnCommand.
    ryntools::FillList(List(kSynonyms), entries, 0);
    update();
}

// Copies the list's current synonym into synonym_, 0 when the list is empty, which also clears the
// name and disables its Play button.
void CRynSynoPatternsDlg::UpdateSynonym()
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    synonym_ = ryntools::CurrentData(List(kSynonyms));
    const CRynFormula* formula = types != nullptr ? types->FindById(RynGetPatternMask(synonym_)) : nullptr;
    SetDlgItemText(kSynonymName, formula != nullptr ? " " + formula->GetName() : std::string());
    EnableDlgItem(kPlaySynonym, synonym_ != 0);
    update();
}

void CRynSynoPatternsDlg::UpdateRoots()
{
    CVrxTraceScope trace(kFileId, 10);
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    const int index = Key()->currentIndex();
    std::string text;
    // Row 0 is allowed here: its key root of 0 asks for the Roman-numeral reading. Only a missing
    // selection (-1) leaves the text empty.
    if (types != nullptr && index >= 0 && base_ != 0 && synonym_ != 0)
        text = CRynSynonymFinder(*types).GetSynonymRootText(base_, synonym_, GetKeyRoot(), ryntools::Flats(),
            ryntools::NamingStyle());
    SetDlgItemText(kSynonymRoot, text);
    // Rows from 1 on are real keys, so copying is off in the Roman-numeral row, matching the check
    // in CopyPattern.
    EnableDlgItem(kCopyBase, base_ != 0 && index >= 1);
    EnableDlgItem(kCopySynonym, synonym_ != 0 && index >= 1);
    update();
}

uint32_t CRynSynoPatternsDlg::PatternInKey(bool synonym) const
{
    CVrxTraceScope trace(kFileId, 13);
    // The base at the key root, the synonym at its root moved by as much; without a key (the
    // Roman-numeral view) the key root is the first note of note lists.
    const int key = GetKeyRoot();
    // With no key chosen and a first note of 3, for example, the pattern is built on 3, the same
    // root that Play uses for its pitches.
    return CRynSynonymFinder::InKey(synonym ? synonym_ : base_, key != 0 ? key : ryntools::FirstNote());
}

void CRynSynoPatternsDlg::CopyPattern(bool synonym)
{
    CVrxTraceScope trace(kFileId, 14);
    // Only in a key: a Roman numeral names no chord to copy.
    if (GetKeyRoot() == 0)
        return;
    ryntools::CopyPattern(PatternInKey(synonym), scales_);
}

void CRynSynoPatternsDlg::Play(bool synonym)
{
    CVrxTraceScope trace(kFileId, 11);
    const int key = GetKeyRoot();
    const int keyRoot = key != 0 ? key : ryntools::FirstNote();
    const uint32_t pattern = PatternInKey(synonym);
    CRynApp* app = GetRynApp();
    const CRynPattern chosen(pattern);
    // The output is asked for last, so nothing is requested from the user's MIDI setup for a
    // pattern that cannot sound.
    if (app == nullptr || !chosen.IsValid() || !ryntools::HasOutput(true))
        return;
    // The base and its synonym sound in one register: chords on the part's sound around its
    // pitch, else both from the key root's audition pitch upwards.
    const int partPitch = !scales_ && part_ != 0 ? ryntools::PartPitch(part_) : 128;
    const int start = CRynSynonymFinder::PlayStartPitch(synonym, synonym_, keyRoot, partPitch,
        app->GetAuditionPitch(keyRoot, scales_));
    CRynPitchArray spelled;
    chosen.Spell(spelled, start, scales_ && partPitch > 127);
    std::vector<int> pitches;
    for (int i = 0; i < spelled.GetCount(); ++i)
        pitches.push_back(spelled.GetAt(i));
    // The same limit chooses the player, so a part that reports no usable pitch is heard through
    // the audition sound as well.
    if (partPitch <= 127)
        ryntools::PlayChordOnPart(part_, pitches);
    else
        ryntools::PlayPitches(pitches, scales_);
}

bool CRynSynoPatternsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (id) {
    case kBases:
        // Other notifications of the lists and the key box are swallowed by the return below and
        // do not reach the base class.
        if (code == LBN_SELCHANGE)
            OnBaseChanged();
        return true;
    case kSynonyms:
        if (code == LBN_SELCHANGE) {
            UpdateSynonym();
            UpdateRoots();
        }
        return true;
    case kKey:
        if (code == CBN_SELCHANGE)
            UpdateRoots();
        return true;
    case kPlayBase:
    case kPlaySynonym:
        // Both Play buttons share one path, and so do both Copy buttons; the id only tells whether
        // the synonym is meant.
        Play(id == kPlaySynonym);
        return true;
    case kCopyBase:
    case kCopySynonym:
        CopyPattern(id == kCopySynonym);
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

// Draws in layers: frames around the name boxes, the etched grid, then one column per note of the
// base with its degree, its note in the key and the synonym's degree. Everything comes from the
// cached members, so update() is enough after a change.
void CRynSynoPatternsDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepDialog::paintEvent(event);
    // Measured again: the form's items may have moved since the dialog was set up.
    LayoutTable();
    if (table_.isEmpty())
        return;
    const int left = table_.left();
    const int right = table_.right();
    const int top = table_.top();
    const int bottom = table_.bottom();
    const int* lines = lines_;
    const CRynFormulaSettings* types = ryntools::Formulas(!scales_);
    const CRynFormula* base = types != nullptr ? types->FindById(RynGetPatternMask(base_)) : nullptr;
    const CRynFormula* synonym = types != nullptr ? types->FindById(RynGetPatternMask(synonym_)) : nullptr;
    // Each distinct pitch class of the base gets a column. Without a base the empty grid shows 7
    // columns for scales or 4 for chords.
    const int columns = base != nullptr ? std::popcount(unsigned(RynGetPatternPitchClasses(base_))) : (scales_ ? 7 : 4);
    QPainter painter(this);
    {
        // The names and the root read like read-only edit boxes.
        KepPainterDC dc(painter);
        CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, {kBaseName, kSynonymRoot, kSynonymName}, 1, 1);
    }
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    // A dark line with a light one beside it looks engraved. The light one moves a pixel across
    // the line's direction: a horizontal line at y 5 gets its light copy at y 6, a vertical one a
    // pixel to the right.
    const auto etched = [&](int x1, int y1, int x2, int y2) {
        painter.setPen(shadow);
        painter.drawLine(x1, y1, x2, y2);
        painter.setPen(light);
        painter.drawLine(x1 + (x1 == x2 ? 1 : 0), y1 + (y1 == y2 ? 1 : 0), x2 + (x1 == x2 ? 1 : 0), y2 + (y1 == y2 ? 1 : 0));
    };
    etched(left, top, right, top);
    etched(left, bottom, right, bottom);
    etched(left, top, left, bottom);
    etched(right, top, right, bottom);
    for (int line : lines_)
        etched(left + 1, line, right - 2, line);
    // Each edge is measured from the left over the full width, so rounding does not pile up and
    // the last edge lands on the right border.
    const auto columnX = [&](int k) { return left + MulDiv(right - left, k, columns); };
    for (int k = 1; k < columns; ++k)
        etched(columnX(k), lines[0] + 1, columnX(k), lines[3]);
    if (base == nullptr)
        return;
    const int key = GetKeyRoot();
    const uint32_t ink = ryntools::DisplayColour(kTableTextElement, 0);
    painter.setPen(QColor(int(ink & 0xFF), int(ink >> 8 & 0xFF), int(ink >> 16 & 0xFF)));
    const QFont bold = VrxGetAppFont(false, true);
    int column = 0;
    // Slots cover all possible degrees while columns count only those the base uses. The second
    // condition stops the text at the grid's last column.
    for (int slot = 0; slot < RynGetDegreeCount(!scales_) && column < columns; ++slot) {
        if (base->GetDegreeState(slot) == 0)
            continue;
        // The chromatic degree counts from 1, so the root becomes 0 semitones.
        const int semitones = RynGetDegreeChromatic(slot, !scales_) - 1;
        const QRect cells[3] = {QRect(QPoint(columnX(column), lines[0]), QPoint(columnX(column + 1), lines[1])),
            QRect(QPoint(columnX(column), lines[1]), QPoint(columnX(column + 1), lines[2])),
            QRect(QPoint(columnX(column), lines[2]), QPoint(columnX(column + 1), lines[3]))};
        // Set again for each column, because the note row below switches the painter to bold.
        painter.setFont(font());
        painter.drawText(cells[0], Qt::AlignCenter, QString::fromStdString(GetDegreeText(base->GetDegreeName(slot))));
        // In the Roman-numeral view the key is 0 and the middle row stays blank.
        if (key >= 1) {
            const uint16_t spelled = base->SpellDegreeNote(SpellNote(key, ryntools::Flats()), NoteAbove(key, semitones),
                ryntools::Flats(), ryntools::NamingStyle());
            painter.setFont(bold);
            painter.drawText(cells[1], Qt::AlignCenter, QString::fromStdString(Cp1252ToUtf8(GetNoteName(spelled))));
        }
        if (synonym != nullptr) {
            // The base is taken at root 1 and the synonym's own root is relative to that. At 4
            // semitones the note is 5, which for a synonym root of 10 lies 7 semitones above it,
            // and that distance gives the degree.
            const int degree = GetChordDegree(int(RynGetPatternRoot(synonym_)), NoteAbove(1, semitones),
                RynGetPatternMask(synonym_));
            painter.setFont(font());
            painter.drawText(cells[2], Qt::AlignCenter,
                QString::fromStdString(GetDegreeText(synonym->GetIntervalName(degree))));
        }
        ++column;
    }
}
