// Next Chord in song mode: walking the cells of a chord track, a picked chord kept for the
// current cell until the song view writes it, the change voiced as the song voices it, and
// the prior and current cells drawn as the song grid draws them.
#include "music/tools/dialogs/RynNextChordDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/settings/RynConfigManager.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynChordArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>

namespace {
using ryntools::DisplayColour;
using ryntools::DisplaySettings;
constexpr uint16_t kFileId = 2231; // the dialog's song mode, functions from 11 on
constexpr uint16_t kChordText = 203;
constexpr uint16_t kChordBack = 202;
constexpr uint16_t kTrackBackgrounds = 243;
// The same number as kChordText but another table: this one goes to GeneralItem, that one to the
// display elements and colours.
constexpr int kItemNamingStyle = 203;
constexpr int kItemOctaves = 212;

QColor ToQColor(KepColor colour)
{
    CVrxTraceScope trace(kFileId, 20);
    return QColor(int(KepRed(colour)), int(KepGreen(colour)), int(KepBlue(colour)));
}

KepRect ToKepRect(const QRect& rect)
{
    CVrxTraceScope trace(kFileId, 21);
    // QRect::right() and bottom() name the last pixel inside, while KepRect's edges lie one past
    // it. A rectangle at 10 with width 20 has right() 29 and becomes 10 to 30.
    return KepRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Makes a copy, so the notes of the first chord stay as they were when the same voicer goes on to
// the second.
std::vector<int> Pitches(const CRynPitchArray& voicing)
{
    CVrxTraceScope trace(kFileId, 22);
    std::vector<int> pitches;
    for (int i = 0; i < voicing.GetCount(); ++i)
        pitches.push_back(voicing.GetAt(i));
    return pitches;
}
} // namespace

const CRynSegment* CRynNextChordDlg::SoundingSegment(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 23);
    // Callers may pass the cell before the first or an unset index; the range test turns these
    // into null.
    if (chordTrack_ == nullptr || index < 0 || index >= chordTrack_->GetCount())
        return nullptr;
    return chordTrack_->ResolveSegment(index, nullptr, nullptr);
}

uint32_t CRynNextChordDlg::SoundingChord(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 24);
    const CRynSegment* segment = SoundingSegment(index);
    // 0 stands both for a cell outside the track and for a cell without a chord; callers treat the
    // two alike.
    return segment != nullptr ? segment->GetPattern() : 0;
}

// Does not clear pending_: after a move SetCurrentCell does that, and after Update the dialog
// ends.
int32_t CRynNextChordDlg::SendToView(bool write, bool next, bool prior)
{
    CVrxTraceScope trace(kFileId, 25);
    if (songView_ == nullptr)
        return KEP_NONE;
    // Next wins if both directions are asked for. With neither, the flags stay 0 and the view just
    // answers its current cell.
    uint32_t flags = next ? kRequestNext : prior ? kRequestPrior : 0;
    WPARAM chord = 0;
    // A write with nothing picked becomes a plain move. With a pick, write and next give 0x11,
    // without one 0x01. The flag carries the meaning and not the chord, because a pending segment
    // may hold pattern 0.
    if (write && pending_ != nullptr) {
        chord = WPARAM(pending_->GetPattern());
        flags |= kRequestWrite;
    }
    return int32_t(KepSendMessage(songView_, kMsgCellRequest, chord, LPARAM(flags)));
}

// Makes index the current cell and derives all the rest from the track: prior chord, selection,
// marks, buttons and both drawn frames. An index outside the track is accepted and shows as no
// chord.
void CRynNextChordDlg::SetCurrentCell(int32_t index)
{
    CVrxTraceScope trace(kFileId, 11);
    if (chordTrack_ == nullptr) {
        AssertFail(189);
        return;
    }
    current_ = index;
    // The first cell has nothing before it, so index 0 gives prior chord 0.
    prior_ = index >= 1 ? SoundingChord(index - 1) : 0;
    matrix_->SelectPattern(SoundingChord(index));
    // Has to come before UpdateControls, which would otherwise take the old pick as the candidate
    // and leave Update enabled for the new cell.
    pending_.reset();
    update(priorFrame_.adjusted(-1, -1, 1, 1));
    update(chordFrame_.adjusted(-1, -1, 1, 1));
    UpdateHighlight();
    UpdateControls();
}

// Turns the matrix's selection into the pending segment. The track itself is not changed here.
// Expects song mode, which OnCommand tests first, as chordTrack_ is used without a check.
void CRynNextChordDlg::OnMatrixSelect()
{
    CVrxTraceScope trace(kFileId, 12);
    const uint32_t picked = matrix_->GetSelectedPattern();
    if (current_ < 0 || current_ >= chordTrack_->GetCount())
        return;
    if (pending_ == nullptr)
        pending_ = chordTrack_->CreateSegment();
    // Each pick starts again from the cell's own segment, so its other properties are kept and
    // nothing remains of an earlier pick. Then only the pattern is replaced.
    pending_->Copy(*chordTrack_->GetAt(current_), true);
    pending_->SetPattern(picked);
    // Comes after pending_ is filled, since the preview takes the candidate from there. A pick of
    // 0 makes no sound but is still pending and can be written.
    if (picked != 0 && ryntools::SoundAction())
        Play(true, true, 0);
    UpdateControls();
}

void CRynNextChordDlg::UpdateSongControls()
{
    CVrxTraceScope trace(kFileId, 26);
    const bool cells = current_ != KEP_NONE && chordTrack_ != nullptr;
    // Asks the track and not prior_, because CompileSongPreview also takes the prior chord from
    // the cell before. A chord set by SetPriorChord thus changes the marks but not this button.
    const bool prior = cells && current_ >= 1 && SoundingChord(current_ - 1) != 0;
    // A pick hides the cell's own chord until it is written or dropped. Without one, an unset
    // current_ is caught by the range test in SoundingSegment and gives 0.
    const uint32_t candidate = pending_ != nullptr ? pending_->GetPattern() : SoundingChord(current_);
    const bool chord = CRynPattern(candidate).IsValid();
    EnableDlgItem(kPlayPrior, prior);
    EnableDlgItem(kPlayChord, chord);
    EnableDlgItem(kPlayChange, prior && chord);
    update(chordFrame_.adjusted(-1, -1, 1, 1));
    EnableDlgItem(kSameSizes, qobject_cast<QComboBox*>(GetDlgItem(kHighlight))->currentIndex() > 0);
    // A repeat cell has no chord of its own to show until one is picked.
    const CRynSegment* own = cells && current_ >= 0 && current_ < chordTrack_->GetCount() ? chordTrack_->GetAt(current_) : nullptr;
    const bool repeating = pending_ == nullptr && own != nullptr && own->GetFillMode() == CRynSegment::kFillRepeat;
    matrix_->SetCellStyle(true, !repeating, false);
    // Just the enabling changes, the check mark stays. A move with nothing pending is still
    // harmless, as SendToView adds the write flag only for a pick.
    EnableDlgItem(kUpdateMove, pending_ != nullptr);
    EnableDlgItem(kUpdate, pending_ != nullptr);
    // Enter writes a picked chord as Update does; with nothing picked it closes as Cancel does.
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(pending_ != nullptr ? kUpdate : 2)))
        button->setDefault(true);
    EnableDlgItem(kPriorCell, cells && current_ > 0);
    // In a track of 8 cells the next button goes grey at index 7, the prior button at index 0.
    EnableDlgItem(kNextCell, cells && current_ + 1 < chordTrack_->GetCount());
}

void CRynNextChordDlg::CompileSongPreview(CRynMusicTrack& track, bool prior, bool candidate, uint32_t override)
{
    CVrxTraceScope trace(kFileId, 13);
    CRynApp* app = GetRynApp();
    const CRynFormulaSettings* formulas = ryntools::Formulas(true);
    const auto* chords = dynamic_cast<const CRynChordArray*>(chordTrack_);
    // Returning with the track empty makes Play stay silent. The cast is needed because the
    // voicing belongs to the chord array, not to segment arrays in general.
    if (app == nullptr || formulas == nullptr || chords == nullptr || current_ < 0)
        return;
    const bool withPrior = current_ > 0 && prior;
    // With cell 5 current, the change is voiced from cell 4 on; the candidate alone starts at cell
    // 5.
    const int32_t start = withPrior ? current_ - 1 : current_;
    // The voicer carries what the song reaches before the start cell.
    CRynInverter inverter;
    chords->VoiceChords(inverter, start, *formulas, part_ != nullptr ? &part_->rangeSetting : nullptr);
    CKepEventState setup;
    if (part_ != nullptr)
        app->GetPartChannel(part_->trackId, &setup);
    const CRynSegment* seg = SoundingSegment(start);
    // The emptiness test comes first because GetEvent(0) below needs a segment that holds an
    // event.
    const bool segChord = seg != nullptr && !seg->IsEmpty() && seg->GetPattern() != 0;
    CRynSegmentEvent made;
    std::vector<int> first;
    if (withPrior) {
        // The override replaces the prior chord only when no candidate is asked for, the same rule
        // as in CompileToolPreview.
        if (override != 0 && !candidate) {
            inverter.VoiceChord(made.MakeChord(int32_t(override), 0, 128, nullptr));
            first = Pitches(inverter.GetVoicing());
        } else if (segChord) {
            inverter.VoiceChord(seg->GetEvent(0));
            first = Pitches(inverter.GetVoicing());
        }
    }
    std::vector<int> second;
    if (candidate) {
        // The same voicer goes on from the first chord, so the change keeps its continuity.
        const CRynSegment* next = pending_ != nullptr ? pending_.get() : SoundingSegment(current_);
        // An override outranks the pending chord, so another cell can be auditioned while a pick
        // waits.
        if (override != 0) {
            inverter.VoiceChord(made.MakeChord(int32_t(override), 0, 128, nullptr));
            second = Pitches(inverter.GetVoicing());
        } else if (next != nullptr && !next->IsEmpty() && next->GetPattern() != 0) {
            inverter.VoiceChord(next->GetEvent(0));
            second = Pitches(inverter.GetVoicing());
        }
    }
    const CRynSoundSettings& sound = *app->GetMusicConfig()->GetSoundSettings();
    // Either no prior chord was asked for or its cell is silent. The second chord then starts at
    // 0, with no gap of kChangeMs before it.
    if (first.empty()) {
        if (!second.empty())
            CRynSampleCompiler(&track).CompileChord(&setup, second, sound);
        return;
    }
    CRynSampleCompiler(&track).CompileChord(&setup, first, sound);
    if (second.empty())
        return;
    CRynMusicTrack change;
    CRynSampleCompiler(&change).CompileChord(&setup, second, sound);
    // Crop before inserting, or the second chord would be cut off: its event at time 0 goes to
    // 600, where the first chord ends.
    track.Crop(0, kChangeMs, 1);
    for (int i = 0; i < change.GetCount(); ++i)
        track.Insert(change.GetTime(i) + kChangeMs, change.GetEvent(i), false);
}

void CRynNextChordDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 27);
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    {
        // The inner scope ends this DC before the painter is used directly or wrapped again in
        // PaintCell.
        KepPainterDC dc(painter);
        CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kMatrix}, 1);
        // The chord's frame sits in the panel frame of the theme, in either mode.
        CKepThemeXP().DrawPanelFrames(dc, 0, this, {ToKepRect(chordFrame_)}, 1, 1);
        if (!IsSongMode())
            CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kPrior}, 1);
    }
    // Tool mode has to leave here, as PaintCell reads chordTrack_, which is null then.
    if (!IsSongMode()) {
        PaintCandidate(painter);
        return;
    }
    // An unset current_ is mapped to -1 before any arithmetic on it. At cell 0 the prior index is
    // -1 too, and PaintCell draws an empty box for it.
    PaintCell(painter, priorFrame_, current_ == KEP_NONE ? -1 : current_ - 1);
    PaintCell(painter, chordFrame_, current_ == KEP_NONE ? -1 : current_);
}

void CRynNextChordDlg::PaintCell(QPainter& painter, const QRect& frame, int32_t index)
{
    CVrxTraceScope trace(kFileId, 28);
    const CRynSegment* own = index >= 0 && index < chordTrack_->GetCount() ? chordTrack_->GetAt(index) : nullptr;
    if (own == nullptr) {
        painter.setPen(ToQColor(KepGetSysColor(COLOR_BTNSHADOW)));
        painter.setBrush(ToQColor(KepGetSysColor(COLOR_BTNFACE)));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the box is made smaller to stay inside the frame.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        return;
    }
    // A panel frame, then the cell as the song grid draws a chord cell.
    const bool pending = index == current_ && pending_ != nullptr;
    const CRynSegment* cell = pending ? pending_.get() : own;
    KepPainterDC dc(painter);
    CKepThemeXP().DrawPanelFrames(dc, 0, this, {ToKepRect(frame)}, 1, 1);
    CKepRectArray cells;
    cells.Add(ToKepRect(frame));
    RynCellDrawRequest request;
    // The request points to the local DC and cell list, so both have to live until DrawCells
    // returns.
    request.dc = &dc;
    request.cells = &cells;
    // A repeat cell is drawn with the segment it resolves to. The pending segment holds the picked
    // chord itself, so none is passed for it.
    request.content = pending ? nullptr : SoundingSegment(index);
    const CKepDisplaySettings* display = DisplaySettings();
    if (const CKepDisplayElement* element = display != nullptr ? display->GetElement(kChordText) : nullptr)
        request.font = CKepDisplaySettings::GetElementLogFont(*element);
    request.textColor = DisplayColour(kChordText, 0);
    request.backColor = DisplayColour(kChordBack, 0xFFFFFF);
    const CKepDisplayElement* shading = display != nullptr ? display->GetElement(kTrackBackgrounds) : nullptr;
    request.shaded = shading != nullptr && shading->Is3D();
    request.namingA = uint16_t(ryntools::GeneralItem(kItemNamingStyle, 1));
    request.namingB = ryntools::Flats();
    request.namingC = uint32_t(ryntools::GeneralItem(kItemOctaves, 0));
    request.formulas = ryntools::Formulas(true);
    cell->DrawCells(request);
}

// Tool mode: the matrix's chord in the chord frame, in the colours of the song grid's chords.
void CRynNextChordDlg::PaintCandidate(QPainter& painter)
{
    CVrxTraceScope trace(kFileId, 29);
    // Filled before the tests below, so the symbol of an earlier candidate is wiped even when
    // there is none to draw now.
    painter.fillRect(chordFrame_, ToQColor(DisplayColour(kChordBack, 0xFFFFFF)));
    // matrix_ is null until OnInitDialog creates it, and a paint before that shows an empty frame.
    const uint32_t candidate = matrix_ != nullptr ? matrix_->GetSelectedPattern() : 0;
    const CRynFormulaSettings* chords = ryntools::Formulas(true);
    if (!CRynPattern(candidate).IsValid() || chords == nullptr)
        return;
    const std::string symbol = chords->FormatChordSymbol(candidate, ryntools::Flats(), false);
    painter.setFont(GetDlgItem(kPrior)->font());
    painter.setPen(ToQColor(DisplayColour(kChordText, 0)));
    // Indents the symbol by half the frame's height: 12 pixels for a height of 24.
    const QRect text = chordFrame_.adjusted(chordFrame_.height() / 2, 0, 0, 0);
    // The symbol is in code page 1252 while fromStdString expects UTF-8; without the conversion
    // characters beyond ASCII would come out wrong.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(Cp1252ToUtf8(symbol)));
}
