/*
 * Edits one chord or scale cell through a matrix of roots and types, with boxes for root spelling,
 * bass and inversion, a repeat switch and a painted preview. The cell is the state that counts:
 * Refresh only reads it and sets the controls to match, while OnCommand routes user actions to the
 * handlers. Most readings go through GetEffective, which puts the source cell in place of the
 * edited one while it repeats. Initialisation must build the matrix, buttons and boxes before the
 * first Refresh, which fills them. A linked harmony, if there is one, decides which matrix entries
 * are marked as fitting.
 */
#include "music/tools/dialogs/RynPatternPage.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/foundation/KepValueMap.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

namespace {
using ryntools::DisplayColour;
using ryntools::DisplaySettings;
constexpr uint16_t kFileId = 2240;
// One above the highest MIDI note, 127, so it cannot clash with a real pitch; it stands for a
// chord without a set bass.
constexpr uint8_t kNoPitch = 128;
constexpr uint16_t kChordText = 203, kChordBack = 202, kScaleText = 207, kScaleBack = 206;
constexpr uint16_t kChordMarks = 208, kScaleMarks = 204;
constexpr uint16_t kTrackBackgrounds = 243;
constexpr int kItemNamingStyle = 203;

// One row per picture button. OnInitDialog relies on buttons_ having the same order as this table,
// since it looks up keepText by the index of the button.
struct ButtonPlace {
    int id;
    uint32_t image;
    bool keepText;
};
constexpr ButtonPlace kButtons[] = {
    { CRynPatternPage::kSetRootName, 9525, false },
    { CRynPatternPage::kSetBass, 9523, false },
    { CRynPatternPage::kSetInversion, 9524, false },
    { CRynPatternPage::kCustomInversion, 9533, false },
    { CRynPatternPage::kRepeat, 9515, false },
    { CRynPatternPage::kRaise, 9528, false },
    { CRynPatternPage::kLower, 9529, false },
    { CRynPatternPage::kPlay, 5385, true },
};

// Fills every placeholder in a button's or label's text. A null item, or one of another type,
// fails both casts and nothing happens.
void ReplaceWord(QWidget* item, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 5);
    auto* button = qobject_cast<QAbstractButton*>(item);
    auto* label = qobject_cast<QLabel*>(item);
    QString text = button != nullptr ? button->text() : label != nullptr ? label->text() : QString();
    text.replace(QStringLiteral("%s"), QString::fromStdString(word));
    if (button != nullptr)
        button->setText(text);
    if (label != nullptr)
        label->setText(text);
}
} // namespace

// The cell, repeat source, linked context and voicing are kept as plain pointers and not freed by
// the page, so they have to outlive it. A scale page drops the voicing at once, so later code can
// take a non-null voicing_ to mean a chord page.
CRynPatternPage::CRynPatternPage(bool scale, uint16_t chordTrackId, uint16_t scaleTrackId, CRynSegment* cell,
    const CRynSegment* repeatSource, const CRynLinkContext* linked, const CRynInverter* voicing)
    : CKepPropertyPage(kDialogId, scale ? 0 : 1) // the chord or the scale topic
    , scale_(scale)
    , chordTrackId_(chordTrackId)
    , scaleTrackId_(scaleTrackId)
    , cell_(cell)
    , repeatSource_(repeatSource)
    , linked_(linked)
    , voicing_(scale ? nullptr : voicing)
{
    CVrxTraceScope trace(kFileId, 6);
    text_ = DisplayColour(scale_ ? kScaleText : kChordText, KepGetSysColor(COLOR_WINDOWTEXT));
    back_ = DisplayColour(scale_ ? kScaleBack : kChordBack, KepGetSysColor(COLOR_WINDOW));
}

CRynPatternPage::~CRynPatternPage()
{
    CVrxTraceScope trace(kFileId, 7);
    // The holder is a top-level window while a list is open.
    delete holder_;
}

// The repeat mode alone is not enough: without a source to repeat from, the cell counts as an
// ordinary one and shows its own content. The Repeat button, by contrast, follows the mode by
// itself.
bool CRynPatternPage::IsRepeating() const
{
    CVrxTraceScope trace(kFileId, 8);
    return cell_ != nullptr && cell_->GetFillMode() == CRynSegment::kFillRepeat && repeatSource_ != nullptr;
}

// Gives the cell whose content is shown and played. It can be null when the page has no cell, so
// callers test the result.
const CRynSegment* CRynPatternPage::GetEffective() const
{
    CVrxTraceScope trace(kFileId, 9);
    return IsRepeating() ? repeatSource_ : cell_;
}

uint32_t CRynPatternPage::GetPattern() const
{
    CVrxTraceScope trace(kFileId, 10);
    const CRynSegment* effective = GetEffective();
    return effective != nullptr ? effective->GetPattern() : 0;
}

// Gives the root spelling stored in the cell, or 0 when none is fixed. The "no note" code is
// turned into 0 too, so callers need a single test.
uint16_t CRynPatternPage::GetRootNote() const
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynSegment* effective = GetEffective();
    const uint16_t code = effective != nullptr ? effective->GetRoot() : 0;
    return IsNoNote(code) ? 0 : code;
}

// The spelling to show for the root: the one fixed in the cell if present, else one derived from
// the flats setting. A pattern without a root gives 0, even if a spelling is stored.
uint16_t CRynPatternPage::DisplayedRoot() const
{
    CVrxTraceScope trace(kFileId, 12);
    const int root = CRynPattern(GetPattern()).GetRoot();
    if (root == 0)
        return 0;
    const uint16_t fixed = GetRootNote();
    return fixed != 0 ? fixed : SpellNote(root, ryntools::Flats());
}

// A formula table set on the page goes before the application's own one. Either may be missing, so
// callers check for null.
const CRynFormulaSettings* CRynPatternPage::Types() const
{
    CVrxTraceScope trace(kFileId, 13);
    return types_ != nullptr ? types_ : ryntools::Formulas(!scale_);
}

// Gives null for a missing item and also for one that is still the plain dialog control, not yet
// replaced by the program's own button.
CKepButton* CRynPatternPage::Button(int id) const
{
    CVrxTraceScope trace(kFileId, 14);
    return dynamic_cast<CKepButton*>(GetDlgItem(id));
}

CKepDropCtrl* CRynPatternPage::Drop(int id) const
{
    CVrxTraceScope trace(kFileId, 15);
    return dynamic_cast<CKepDropCtrl*>(GetDlgItem(id));
}

bool CRynPatternPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    const std::string word = ryntools::KindWord(!scale_);
    ReplaceWord(GetDlgItem(kPlay), word);
    ReplaceWord(GetDlgItem(kKindLabel), word);
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kKindLabel))) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(int(KepRed(text_)), int(KepGreen(text_)), int(KepBlue(text_))));
        label->setPalette(palette);
    }

    // The matrix takes the place of a dialog item and needs its formula table before
    // MarkFittingTypes sets the marks on it.
    matrix_ = new CRynMarkedMatrixCtrl(this);
    matrix_->ReplaceItem(this, kMatrix);
    matrix_->setFont(font());
    matrix_->SetDisplaySettings(DisplaySettings());
    // Cells only: a whole root or type is no chord or scale for the cell.
    if (const CRynFormulaSettings* types = Types())
        matrix_->SetData(false, false, false, types);
    matrix_->SetCellStyle(true, true, false);
    MarkFittingTypes();

    std::vector<int> ids;
    std::vector<uint32_t> images;
    for (const ButtonPlace& place : kButtons) {
        ids.push_back(place.id);
        images.push_back(place.image);
    }
    KepSetupButtons(this, buttons_, ids, images, INT32_MIN, INT32_MIN);
    AddToolTips(ids);
    // The Play button keeps its text beside the picture; the others show the picture alone.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] != nullptr && !kButtons[i].keepText)
            buttons_[i]->SetText("");
        else if (buttons_[i] != nullptr)
            buttons_[i]->SetLayout(5);
    SetupBoxes();

    // The item only marks a place: its rectangle is kept for PaintPreview, and the widget is
    // hidden, detached from the page and deleted once control is back in the event loop. Right and
    // bottom are exclusive, left plus width and top plus height.
    if (QWidget* item = GetDlgItem(kPreview)) {
        const QRect r = item->geometry();
        preview_ = { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
        item->hide();
        item->setParent(nullptr);
        item->deleteLater();
    }
    // Created without a parent, so Qt does not delete it with the page; the destructor has to.
    holder_ = new CKepDropHolder();
    holder_->SetOwner(this);
    Refresh();
    matrix_->setFocus();
    // By the dialog convention, false says that the focus has been set already, here to the
    // matrix; true would let it be moved to the first control.
    return false;
}

// Marks the chords or scales in the matrix that go with the linked harmony, judged by the pitch
// classes of all its patterns together. Without a formula table or linked notes the marks are
// taken away.
void CRynPatternPage::MarkFittingTypes()
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynFormulaSettings* types = Types();
    const uint16_t classes = linked_ != nullptr && !linked_->IsEmpty() ? linked_->GetCombinedClasses() : 0;
    if (types == nullptr || classes == 0) {
        matrix_->SetMarks(nullptr, false, 0, 0);
        return;
    }
    CRynMatcher matcher;
    matcher.FindPatterns(classes, scale_ ? 2 : 3, 0xFFFF, 12, false, *types);
    CKepValueMap marks;
    matcher.FillPatternList(marks, false);
    std::vector<uint32_t> patterns;
    // Stays 0 unless the linked harmony is exactly one pattern. Then it becomes that pattern's
    // root with an empty type mask; with two or more there is no single root to point out.
    uint32_t rootOnly = 0;
    if (linked_->GetPatterns(patterns) == 1)
        rootOnly = RynMakePattern(uint8_t(RynGetPatternRoot(patterns[0])), 0);
    matrix_->SetMarks(
        &marks, false, rootOnly, DisplayColour(scale_ ? kScaleMarks : kChordMarks, scale_ ? 0x0000C0 : 0xB04000));
}

void CRynPatternPage::SetupBoxes()
{
    CVrxTraceScope trace(kFileId, 16);
    for (int id : { kRootName, kBass, kInversion }) {
        QWidget* item = GetDlgItem(id);
        // The item's label text serves as the box's tooltip and has to be read now, because
        // CreateFromItem puts the box in the item's place.
        const QString tip = qobject_cast<QLabel*>(item) != nullptr ? qobject_cast<QLabel*>(item)->text() : QString();
        auto* box = new CKepDropCtrl(false, true, true, this);
        if (!box->CreateFromItem(this, id, false)) {
            delete box;
            continue;
        }
        box->setFont(font());
        box->setToolTip(tip);
        // The root box carries the cell colours on both kinds of page. Bass and inversion do so
        // only for chords; on a scale page they get the plain button face, as they take no part
        // there.
        const bool own = id == kRootName || !scale_;
        const KepColor face = KepGetSysColor(COLOR_BTNFACE);
        box->SetColors(0, own ? text_ : face, own ? back_ : face, KepGetSysColor(COLOR_HIGHLIGHTTEXT),
            KepGetSysColor(COLOR_HIGHLIGHT));
    }
}

// Prepares an inverter as the chord would sound in its place: it starts from the given voicing and
// then voices the cell's own chord on top. For a repeating or empty cell that second step is left
// out, and without a voicing the inverter stays as it was passed in.
void CRynPatternPage::VoiceWithContext(CRynInverter& inverter) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (voicing_ != nullptr)
        inverter.Copy(*voicing_);
    const CRynSegment* effective = GetEffective();
    if (voicing_ != nullptr && !IsRepeating() && effective != nullptr && !effective->IsEmpty())
        inverter.VoiceChord(effective->GetEvent(0));
}

// Sets all controls from the cell and can be called at any time; before the matrix exists it does
// nothing. It does not alter the cell, so handlers change the cell first and then refresh.
void CRynPatternPage::Refresh()
{
    CVrxTraceScope trace(kFileId, 3);
    if (matrix_ == nullptr)
        return;
    const uint16_t flats = ryntools::Flats();
    const int style = ryntools::NamingStyle();
    const bool lower = ryntools::LowerOctaves();
    const CRynSegment* effective = GetEffective();
    const bool repeating = IsRepeating();
    const bool empty = effective == nullptr || effective->IsEmpty();
    const uint32_t pattern = GetPattern();
    auto enable = [this](int id, bool on) {
        if (QWidget* item = GetDlgItem(id))
            item->setEnabled(on);
    };
    auto check = [this](int id, bool on) {
        if (CKepButton* button = Button(id))
            button->SetCheck(on);
    };
    enable(kPlay, effective != nullptr && effective->GetPitchClasses() != 0);
    // Read from the edited cell itself and not from the effective one, since the switch belongs to
    // the edited cell.
    check(kRepeat, cell_->GetFillMode() == CRynSegment::kFillRepeat);

    matrix_->SetCellStyle(true, !repeating, false);
    // While repeating, the matrix shows no selection, as the pattern comes from another cell. The
    // comparison below avoids selecting again what is already selected.
    const uint32_t shown = repeating ? 0 : pattern;
    if (matrix_->GetSelectedPattern() != shown)
        matrix_->SelectPattern(shown);

    const int root = CRynPattern(pattern).GetRoot();
    const bool fixed = GetRootNote() != 0;
    // Natural notes are left out because the choice of name matters for roots between them, such
    // as C sharp or D flat. Without a root there is nothing to name.
    enable(kSetRootName, root != 0 && !IsNaturalNote(root));
    check(kSetRootName, fixed);
    enable(kRootName, fixed);
    const uint16_t displayed = DisplayedRoot();
    const std::string name = displayed != 0 ? GetNoteName(displayed) : std::string();
    Drop(kRootName)->SetText(name.empty() ? std::string() : " " + name);
    enable(kCustomInversion, IsChordPage());

    // Scales and empty cells have no bass or inversion, so those controls are cleared and the
    // method ends here. Raise and Lower are hidden altogether on a scale page but only disabled
    // for an empty chord, where they can come back into use.
    if (scale_ || empty) {
        for (int id : { kSetBass, kSetInversion }) {
            enable(id, false);
            check(id, false);
        }
        for (int id : { kBass, kInversion }) {
            enable(id, false);
            Drop(id)->SetText("");
        }
        for (int id : { kRaise, kLower }) {
            if (QWidget* item = GetDlgItem(id)) {
                item->setVisible(!scale_);
                item->setEnabled(false);
            }
        }
        update();
        return;
    }

    // A cell of another type gives null, and is then treated as a chord with no set bass and no
    // stored voicing.
    const auto* chord = dynamic_cast<const CRynChordSegment*>(effective);
    const uint8_t bass = chord != nullptr ? chord->GetBass() : kNoPitch;
    const std::vector<uint8_t>* custom = chord != nullptr ? chord->GetVoicing() : nullptr;
    // Stored pitches without a bass are a free voicing; with a bass they are an inversion. So a
    // bass of 48 with a voicing checks both Set Bass and Set Inversion, a bass of 48 alone checks
    // only Set Bass, and a voicing with no bass (128) checks neither.
    const bool freeVoicing = custom != nullptr && bass == kNoPitch;
    // Filled only when the voicing is not free. The inversion text below uses it just when there
    // are no stored pitches, which cannot be a free voicing, so it is not read unprepared.
    CRynInverter voiced;
    if (!freeVoicing) {
        enable(kRaise, true);
        enable(kLower, true);
        VoiceWithContext(voiced);
        enable(kSetBass, true);
        check(kSetBass, bass != kNoPitch);
        enable(kBass, bass != kNoPitch);
        Drop(kBass)->SetText(" " + voiced.GetBassText(pattern, displayed, flats, style, lower));
    } else {
        // In a free voicing the bass button is still offered, unchecked, as long as there is a
        // pattern, while the bass box and the shift buttons are closed.
        enable(kSetBass, pattern != 0);
        check(kSetBass, false);
        enable(kBass, false);
        Drop(kBass)->SetText("");
        enable(kRaise, false);
        enable(kLower, false);
    }
    enable(kSetInversion, !freeVoicing);
    check(kSetInversion, custom != nullptr && !freeVoicing);
    enable(kInversion, custom != nullptr && !freeVoicing);
    // Stored pitches are listed as they are, named with the help of the formula when the pattern
    // is valid and its type is known. Without stored pitches the text comes from the voicing
    // worked out above.
    if (custom != nullptr) {
        CRynPitchArray pitches;
        pitches.SetBytes(*custom);
        const CRynFormulaSettings* types = Types();
        const CRynPattern value(pattern);
        const CRynFormula* type = types != nullptr && value.IsValid() ? types->FindById(value.GetMask()) : nullptr;
        Drop(kInversion)->SetText(" " + pitches.GetNoteText(type, displayed, flats, style, lower, true));
    } else {
        Drop(kInversion)->SetText(" " + voiced.GetVoicingText(pattern, displayed, flats, style, lower));
    }
    update();
}

void CRynPatternPage::Changed()
{
    CVrxTraceScope trace(kFileId, 18);
    Refresh();
    update(preview_.left, preview_.top, preview_.Width(), preview_.Height());
}

bool CRynPatternPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    // The open list reports under the id of the box that owns it, so these codes are caught before
    // the switch, where the same ids stand for the boxes' own drop events. A new value goes to the
    // choice handler, closing and committing to the closing one, which gets the code to tell them
    // apart.
    if (holder_ != nullptr && holder_->GetOwnerId() == id && (id == kBass || id == kInversion)
        && (code == KEP_DH_VALUE || code == KEP_DH_CLOSED || code == KEP_DH_COMMITTED)) {
        if (code == KEP_DH_VALUE)
            id == kBass ? OnBassChoice() : OnInversionChoice();
        else
            id == kBass ? OnBassClosed(code) : OnInversionClosed(code);
        return true;
    }
    switch (id) {
    case kMatrix:
        // A cell chosen with the right button is chosen all the same: the cell follows the
        // matrix, so the preview, the boxes, Play and OK act on the chord or scale it shows.
        if (code == RYN_MXN_CHOSEN || code == RYN_MXN_RIGHTCHOSEN)
            OnMatrixSelect();
        else if (code == RYN_MXN_AUDITION)
            PlayPattern(true, matrix_->GetAuditionPattern());
        else
            break;
        return true;
    case kPlay:
        if (code == BN_CLICKED && ryntools::HasOutput(true))
            PlayPattern(true, 0);
        return true;
    case kRepeat:
        if (code == BN_CLICKED)
            OnRepeat();
        return true;
    case kRaise:
    // Both buttons share one handler and differ in the flag alone, true for raising. The page test
    // keeps scales out.
    case kLower:
        if (code == BN_CLICKED && IsChordPage())
            OnShiftInversion(id == kRaise);
        return true;
    case kSetRootName:
        if (code == BN_CLICKED)
            OnSetRootName();
        return true;
    // The root box answers only to the release of its drop button, whereas bass and inversion also
    // react to the press and pass on which of the two it was.
    case kRootName:
        if (code == KEP_DC_DROPRELEASE)
            OnRootNameClick();
        return true;
    case kSetBass:
        if (code == BN_CLICKED && IsChordPage())
            OnSetBassPitch();
        return true;
    case kBass:
        if (code == KEP_DC_DROPDOWN || code == KEP_DC_DROPRELEASE)
            OnBassDrop(code);
        return true;
    case kSetInversion:
        if (code == BN_CLICKED && IsChordPage())
            OnSetInversion();
        return true;
    case kInversion:
        if (code == KEP_DC_DROPDOWN || code == KEP_DC_DROPRELEASE)
            OnInversionDrop(code);
        return true;
    case kCustomInversion:
        if (code == BN_CLICKED && IsChordPage())
            OnCustomInversion();
        return true;
    default:
        break;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// Draws the surroundings of the child controls and the preview. The frames lie just outside the
// controls, so the page has to paint them and not the controls themselves.
void CRynPatternPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    const CKepThemeXP theme;
    // Edit-box frames around the matrix and the boxes (a scale page's bass and inversion
    // boxes, which take no part, get a plain outline), a panel frame around the preview.
    std::vector<KepRect> edits;
    auto rectOf = [](const QWidget* item) {
        const QRect r = item->geometry();
        return KepRect { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
    };
    if (matrix_ != nullptr)
        edits.push_back(rectOf(matrix_));
    for (int id : { kRootName, kBass, kInversion }) {
        const CKepDropCtrl* box = Drop(id);
        if (box == nullptr)
            continue;
        if (id == kRootName || !scale_) {
            edits.push_back(rectOf(box));
        } else {
            painter.setBrush(Qt::NoBrush);
            const KepColor shadow = KepGetSysColor(COLOR_BTNSHADOW);
            painter.setPen(QColor(int(KepRed(shadow)), int(KepGreen(shadow)), int(KepBlue(shadow))));
            // Puts the outline one pixel outside the box. A box at 10 with width 50 covers 10 to
            // 59; the adjusted rectangle starts at 9 with width 51, and a one-pixel pen draws it
            // from 9 to 60.
            painter.drawRect(box->geometry().adjusted(-1, -1, 0, 0));
        }
    }
    theme.DrawEditFrames(dc, 0, this, edits, 1);
    if (preview_.Width() > 0)
        theme.DrawPanelFrames(dc, 0, this, { preview_ }, 1, 1);
    // Comes after the panel frame, as the preview fills the same rectangle.
    PaintPreview(painter);
}

// Lets the cell draw itself into the preview as a one-cell grid, so it looks as it does in the
// song. Without a preview area or a cell nothing is drawn.
void CRynPatternPage::PaintPreview(QPainter& painter)
{
    CVrxTraceScope trace(kFileId, 20);
    if (preview_.Width() <= 0 || cell_ == nullptr)
        return;
    const KepRect inner = preview_;
    KepPainterDC dc(painter);
    CKepRectArray cells;
    cells.Add(inner);
    RynCellDrawRequest request;
    request.dc = &dc;
    request.cells = &cells;
    // The edited cell does the drawing even while repeating; the source is only handed over as the
    // content to show. Null stands for the cell's own content.
    request.content = IsRepeating() ? repeatSource_ : nullptr;
    request.firstCell = 0;
    request.lastCell = 0;
    const CKepDisplaySettings* display = DisplaySettings();
    if (const CKepDisplayElement* element
        = display != nullptr ? display->GetElement(scale_ ? kScaleText : kChordText) : nullptr)
        request.font = CKepDisplaySettings::GetElementLogFont(*element);
    // Replaces the height of the configured font with 55 percent of the preview's, but at least 8.
    // A preview 40 high gives 440 / 20 = 22 and so -22; one 10 high gives 5, which is raised to 8
    // and stored as -8. The minus sign asks for character height.
    request.font.height = -std::max(8, inner.Height() * 11 / 20);
    request.textColor = text_;
    request.backColor = back_;
    const CKepDisplayElement* shading = display != nullptr ? display->GetElement(kTrackBackgrounds) : nullptr;
    request.shaded = shading != nullptr && shading->Is3D();
    request.namingA = uint16_t(ryntools::GeneralItem(kItemNamingStyle, 1));
    request.namingB = ryntools::Flats();
    request.namingC = uint32_t(ryntools::GeneralItem(212, 0));
    // Taken through Types, so a formula table set on the page names the chord in the preview just
    // as it fills the matrix.
    request.formulas = Types();
    cell_->DrawCells(request);
}
