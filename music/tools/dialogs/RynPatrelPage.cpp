/*
 * Shows a chord and a scale side by side, as framed cells and as two rows of one staff, and lets
 * each be heard. One side is the page's own harmony, which the sheet refills every time the page
 * becomes active; the other is a linked harmony held by pointer. ChordSide and ScaleSide map these
 * two sources to chord and scale, and painting and the staff go through them. Activation fills the
 * own harmony first, then the staff update collects the pitches that the Play buttons later sound,
 * so playing relies on that update having run.
 */
#include "music/tools/dialogs/RynPatrelPage.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

#include <vector>

namespace {
using ryntools::DisplayColour;
constexpr uint16_t kFileId = 2239;
constexpr uint16_t kChordText = 203, kChordBack = 202, kScaleText = 207, kScaleBack = 206;
constexpr uint16_t kChordMismatch = 208;
constexpr int kStaffLineLabels = 206;
constexpr int kStaffToneLabels = 207;
constexpr int kStringMultiple = 6239;
constexpr uint16_t kTrackBackgrounds = 243;
constexpr int kItemNamingStyle = 203;
constexpr int kItemOctaves = 212;

// Saves the painter's state and gives it back when the scope ends.
class SavedState {
public:
    explicit SavedState(QPainter& painter) : painter_(painter)
    {
        CVrxTraceScope trace(kFileId, 14);
        painter_.save();
    }
    ~SavedState()
    {
        CVrxTraceScope trace(kFileId, 15);
        painter_.restore();
    }
    // A copy would restore the painter a second time for a single save, so copying is ruled out.
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    QPainter& painter_;
};

QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 5);
    return QColor(int(KepRed(c)), int(KepGreen(c)), int(KepBlue(c)));
}

// Replaces the first placeholder only; a text without one is left unchanged.
void ReplaceWord(std::string& text, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 6);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, word);
}
} // namespace

// The linked context is kept as a plain pointer and not freed here, so it must outlive the page;
// it may be null. The own context is created at once, which lets ChordSide and ScaleSide return it
// before the page was ever active.
CRynPatrelPage::CRynPatrelPage(bool scaleCell, bool chordFirst, uint16_t chordTrackId, const CRynLinkContext* linked)
    : CKepPropertyPage(kDialogId, scaleCell ? 0 : 1), scaleCell_(scaleCell), chordFirst_(chordFirst), chordTrackId_(chordTrackId),
      linked_(linked), own_(std::make_unique<CRynLinkContext>())
{
}

// Defined here and not in the header because the header only forward-declares CRynLinkContext, and
// the unique_ptr needs the complete type to delete it.
CRynPatrelPage::~CRynPatrelPage() = default;

// The edited cell's own side is always there, empty or not; the other side only with a
// linked harmony that holds something.
const CRynLinkContext* CRynPatrelPage::ChordSide() const
{
    CVrxTraceScope trace(kFileId, 12);
    if (!scaleCell_)
        return own_.get();
    return linked_ != nullptr && !linked_->IsEmpty() ? linked_ : nullptr;
}

const CRynLinkContext* CRynPatrelPage::ScaleSide() const
{
    CVrxTraceScope trace(kFileId, 13);
    if (scaleCell_)
        return own_.get();
    return linked_ != nullptr && !linked_->IsEmpty() ? linked_ : nullptr;
}

bool CRynPatrelPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    const std::string chord = ryntools::KindWord(true);
    const std::string scale = ryntools::KindWord(false);
    for (int id : {kLeftPlay, kLeftLabel, kRightPlay, kRightLabel}) {
        QWidget* item = GetDlgItem(id);
        // An item is a button or a label, so at most one of the two casts succeeds; the text is
        // read and written back through whichever did. A missing item gives two nulls and is
        // passed over.
        auto* button = qobject_cast<QAbstractButton*>(item);
        auto* label = qobject_cast<QLabel*>(item);
        std::string text = button != nullptr ? button->text().toStdString()
                                             : label != nullptr ? label->text().toStdString() : std::string();
        const bool left = id == kLeftPlay || id == kLeftLabel;
        // The two flags agree exactly where the chord stands. With the scale first (chordFirst_
        // false), the left items compare true with false and get the scale's word, and the right
        // items compare false with false and get the chord's.
        ReplaceWord(text, left == chordFirst_ ? chord : scale);
        if (button != nullptr)
            button->setText(QString::fromStdString(text));
        if (label != nullptr)
            label->setText(QString::fromStdString(text));
    }
    ryntools::SetupButtons(this, {kLeftPlay, kRightPlay}, {5385, 5385});
    ryntools::SetTextColour(GetDlgItem(chordFirst_ ? kLeftLabel : kRightLabel), DisplayColour(kChordText, 0));
    ryntools::SetTextColour(GetDlgItem(chordFirst_ ? kRightLabel : kLeftLabel), DisplayColour(kScaleText, 0));
    // Takes over the place of a frame item and hides it, since paintEvent draws there itself. The
    // right and bottom edges are exclusive: left 10 and width 100 give 110, while QRect::right()
    // would give 109. A missing item leaves an empty rectangle.
    auto frameOf = [this](int id) {
        QWidget* item = GetDlgItem(id);
        const QRect r = item != nullptr ? item->geometry() : QRect();
        if (item != nullptr)
            item->hide();
        return KepRect {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    const KepRect left = frameOf(kLeftFrame);
    const KepRect right = frameOf(kRightFrame);
    chordFrame_ = chordFirst_ ? left : right;
    scaleFrame_ = chordFirst_ ? right : left;
    staff_ = new CRynPatternStaffCtrl(90);
    staff_->CreateOverItem(this, kStaff);
    return true;
}

// Runs at each activation, so changes made to the cell elsewhere in the sheet show up here. The
// own harmony is emptied before the sheet fills it, and the staff and buttons are updated
// afterwards because both read it.
bool CRynPatrelPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 2);
    own_->Reset();
    SendToSheet(kFillOwnHarmony, reinterpret_cast<LPARAM>(own_.get()));
    UpdateStaff();
    UpdateButtons();
    update();
    return CKepPropertyPage::OnSetActive();
}

// Rebuilds both staff rows and, as a by-product, the pitch lists that Play uses. It returns at
// once before the staff control exists.
void CRynPatrelPage::UpdateStaff()
{
    CVrxTraceScope trace(kFileId, 3);
    if (staff_ == nullptr)
        return;
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    const CRynFormulaSettings* scales = ryntools::Formulas(false);
    const uint16_t flats = ryntools::Flats();
    const int labels = ryntools::GeneralItem(kStaffToneLabels, 0);
    // Cleared before the sides are looked at, so a side that is absent this time leaves no pitches
    // of an earlier activation behind for Play.
    chordPitches_.RemoveAll();
    scalePitches_.RemoveAll();
    staff_->SetStaffMode(2, ryntools::GeneralItemOn(kStaffLineLabels));
    // The side that stands left takes row 0 and the other row 1. Each row is also told the number
    // of the opposite one, against which its second colour is decided.
    const int chordRow = chordFirst_ ? 0 : 1;
    const int scaleRow = 1 - chordRow;
    if (const CRynLinkContext* side = ChordSide()) {
        uint16_t root = 0;
        // The lookup fills in root along with the formula. When it gives no formula, root is
        // passed on as 0 so that the staff does not get a root without a type.
        const CRynFormula* formula = chords != nullptr ? side->GetSingleFormula(root, flats, *chords) : nullptr;
        side->GetPitchWindow(chordPitches_, nullptr);
        staff_->SetPattern(chordRow, 0, labels, chordPitches_, formula != nullptr ? root : 0, formula,
            DisplayColour(kChordText, 0), scaleRow, DisplayColour(kChordMismatch, 0x0000FF));
    }
    if (const CRynLinkContext* side = ScaleSide()) {
        uint16_t root = 0;
        const CRynFormula* formula = scales != nullptr ? side->GetSingleFormula(root, flats, *scales) : nullptr;
        // The scale's pitch window is worked out with the chord side at hand, whereas the chord's
        // is worked out alone. ChordSide may be null here.
        side->GetPitchWindow(scalePitches_, ChordSide());
        staff_->SetPattern(scaleRow, 1, labels, scalePitches_, formula != nullptr ? root : 0, formula,
            DisplayColour(kScaleText, 0), chordRow, GetStandardColor(7));
    }
    staff_->Refresh();
}

// Enables the linked side's label and both Play buttons. The label only needs the linked harmony
// to hold something, but a Play button needs its side to come down to a single harmony, so with
// several the label is live and Play is not.
void CRynPatrelPage::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 9);
    const bool ownIsChord = !scaleCell_;
    const CRynLinkContext* own = own_->IsEmpty() ? nullptr : own_.get();
    // Picks the label of the side that is not being edited. For a scale cell with the chord first,
    // ownIsChord is false, the condition is chordFirst_ and so true, and the left label, the
    // chord's, is chosen.
    const int otherLabel = (ownIsChord ? !chordFirst_ : chordFirst_) ? kLeftLabel : kRightLabel;
    auto enable = [this](int id, bool on) {
        if (QWidget* item = GetDlgItem(id))
            item->setEnabled(on);
    };
    enable(otherLabel, linked_ != nullptr && !linked_->IsEmpty());
    enable(PlayButton(!ownIsChord), linked_ != nullptr && linked_->GetSingleHarmony() != nullptr);
    enable(PlayButton(ownIsChord), own != nullptr && own->GetSingleHarmony() != nullptr);
}

// Plays the pitches collected by the last UpdateStaff, so the sound matches what the staff shows.
void CRynPatrelPage::Play(bool chord)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!ryntools::HasOutput(true))
        return;
    const CRynPitchArray& pitches = chord ? chordPitches_ : scalePitches_;
    std::vector<int> notes;
    // Values from 128 up lie outside the MIDI note range of 0 to 127 and are left out.
    for (int i = 0; i < pitches.GetCount(); ++i)
        if (pitches.GetAt(i) < 128)
            notes.push_back(pitches.GetAt(i));
    // A chord sounds on its own track's part, while a scale goes to the general scale sound, as it
    // has no part to play on here.
    if (chord)
        ryntools::PlayChordOnPart(chordTrackId_, notes);
    else
        ryntools::PlayPitches(notes, true);
}

bool CRynPatrelPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    if (id == kLeftPlay || id == kRightPlay) {
        // Gives true when the pressed button is the chord's. With the scale first, the left button
        // gives true == false, so the scale plays, and the right gives false == false, so the
        // chord plays.
        Play((id == kLeftPlay) == chordFirst_);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// Paints each side in one of three ways: greyed when there is no such side, as a song cell when it
// holds one harmony, and otherwise as a bare cell background with a note if it holds several.
void CRynPatrelPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    const CRynFormulaSettings* scales = ryntools::Formulas(false);
    struct Side {
        const CRynLinkContext* context;
        KepRect frame;
        KepColor text;
        KepColor back;
        const CRynFormulaSettings* types;
    };
    const Side sides[2] = {
        {ChordSide(), chordFrame_, DisplayColour(kChordText, 0), DisplayColour(kChordBack, 0xFFFFFF), chords},
        {ScaleSide(), scaleFrame_, DisplayColour(kScaleText, 0), DisplayColour(kScaleBack, 0xFFFFFF), scales},
    };
    const CKepDisplaySettings* display = ryntools::DisplaySettings();
    const CKepDisplayElement* shading = display != nullptr ? display->GetElement(kTrackBackgrounds) : nullptr;
    const bool shaded = shading != nullptr && shading->Is3D();
    for (const Side& side : sides) {
        // Each side from a clean state: a cell drawn before leaves its clip and its font.
        const SavedState state(painter);
        const QRect r(side.frame.left, side.frame.top, side.frame.Width(), side.frame.Height());
        if (side.context == nullptr) {
            painter.setPen(Q(KepGetSysColor(COLOR_BTNSHADOW)));
            painter.setBrush(Q(KepGetSysColor(COLOR_BTNFACE)));
            // With a one-pixel pen drawRect covers one pixel more than the given width and height,
            // so a frame 100 wide is drawn as 99 to stay inside its own area.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            continue;
        }
        KepPainterDC dc(painter);
        CKepThemeXP().DrawPanelFrames(dc, 0, this, {side.frame}, 1, 1);
        const CRynSegment* single = side.context->GetSingleHarmony();
        const bool chordSide = side.types == chords;
        if (single != nullptr) {
            // One harmony: the cell as the song grid draws it.
            CKepRectArray cells;
            cells.Add(side.frame);
            RynCellDrawRequest request;
            // The request holds only pointers to the painter wrapper and the cell list, so both
            // have to live until DrawCells has returned.
            request.dc = &dc;
            request.cells = &cells;
            const uint16_t fontElement = chordSide ? kChordText : kScaleText;
            if (const CKepDisplayElement* element = display != nullptr ? display->GetElement(fontElement) : nullptr)
                request.font = CKepDisplaySettings::GetElementLogFont(*element);
            request.textColor = side.text;
            request.backColor = side.back;
            request.shaded = shaded;
            request.namingA = uint16_t(ryntools::GeneralItem(kItemNamingStyle, 1));
            request.namingB = ryntools::Flats();
            request.namingC = uint32_t(ryntools::GeneralItem(kItemOctaves, 0));
            request.formulas = side.types;
            single->DrawCells(request);
            continue;
        }
        // Reached without a single harmony, either because the side is empty or because it holds
        // more than one.
        FillCellBackground(dc, side.frame, side.back, shaded);
        std::vector<uint32_t> patterns;
        // Counts of 0 and 1 leave just the background, so an empty edited cell looks blank and not
        // greyed.
        if (side.context->GetPatterns(patterns) > 1) {
            painter.setFont(font());
            painter.setPen(Q(side.text));
            // QString::fromStdString expects UTF-8, so the text is converted from code page 1252
            // first; otherwise accented letters in a translated text would come out wrong.
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QString::fromStdString(Cp1252ToUtf8(" " + ryntools::Text(kStringMultiple, "(multiple)"))));
        }
    }
}
