/*
 * Drives a section grid: turns its notices and the window's commands into edits, playback and
 * cursor moves. Control notices enter through OnControlCommand; several grid codes go on to
 * ExecuteCommand, which asks UpdateCommand whether the command is enabled unless told to skip
 * that. The edits written here run in one order: BeginEdit, the change to the section, EndEdit
 * with the selection to keep, then the modified flag and the redraw. The grid holds the shown
 * section, cursor and selection, and the methods read them from there. Since an edit can renumber
 * segments, the cursor is carried across by its tick, not by its segment index.
 */
#include "music/views/RynSectionZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/frame/KepCmdUI.h"
#include "music/document/RynSong.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegment.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaClipboard.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynSegmentArray.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"
#include "music/views/RynTransportBar.h"

#include <climits>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3155;
constexpr uint32_t kProtectEdit = 4;
// Kinds are compared with the high byte of a track id: track 0x0302 gives 0x0302 >> 8 = 3, a scale
// track.
constexpr uint16_t kChordKind = 1;
constexpr uint16_t kScaleKind = 3;
constexpr int kMsgInvalidType = 10241;

// True only when all four limits are at their extremes. The lower ones are KEP_NONE + 1 because
// KEP_NONE itself stands for no cell. SetSelection uses this to choose one full repaint.
bool IsAllCells(const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 14);
    return range.firstPosition == KEP_NONE + 1 && range.firstTrack == KEP_NONE + 1 &&
           range.lastPosition == INT32_MAX && range.lastTrack == INT32_MAX;
}
} // namespace

CRynSectionZone::CRynSectionZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid)
    : CRynSongZone(view)
    , transportBar_(transportBar)
    , grid_(grid)
{
}

CRynSectionZone::~CRynSectionZone() = default;

// The answer is handed to the grid with each Refresh; the Track zone overrides it with true.
bool CRynSectionZone::IsTrackView() const
{
    CVrxTraceScope trace(kFileId, 15);
    return false;
}

// The 0x100 keeps the first track apart from "no highlight": index 0 gives 0x100 and index 3 gives
// 0x103, while 0 means that nothing plays, no track is soloed or the section lacks the soloed
// track.
uint16_t CRynSectionZone::SoloHighlight() const
{
    CVrxTraceScope trace(kFileId, 16);
    const CRynSongView* view = GetSongView();
    const CRynSection* section = Section();
    if (!view->IsPlaying() || view->GetSoloTrack() == 0 || section == nullptr)
        return 0;
    const int index = section->FindTrack(view->GetSoloTrack());
    return index >= 0 ? uint16_t(0x100 + index) : 0;
}

void CRynSectionZone::OnViewFocus(QWidget*)
{
    CVrxTraceScope trace(kFileId, 17);
    if (grid_ != nullptr && grid_->isVisible())
        grid_->setFocus();
}

// A zone activated during play gets the same Refresh state, 1, as OnPlayStarted would have given
// it. The grid takes the focus last, after the base class has done its part.
void CRynSectionZone::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint16_t highlight = SoloHighlight();
    RestoreSelection();
    if (grid_->HasSection())
        grid_->Refresh(IsTrackView(), true, IsPlaying() ? 1 : 0, highlight);
    CRynSongZone::OnActivate(group, entry);
    grid_->setFocus();
}

// The base class has first refusal, then the control's id picks the grid or the transport bar.
// OnGridNotify is virtual, so a derived zone sees the grid's codes first.
bool CRynSectionZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 18);
    if (CRynSongZone::OnControlCommand(id, code))
        return true;
    if (id == grid_->GetDlgCtrlID())
        return OnGridNotify(code);
    if (transportBar_ != nullptr && id == transportBar_->GetDlgCtrlID())
        return OnBarNotify(code);
    return false;
}

// Returns true for each code it knows, even when nothing was done, as for a play request during
// play. Codes that stand for commands pass false for skipCheck, so they obey the same enabled test
// as the menu.
bool CRynSectionZone::OnGridNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSongView* view = GetSongView();
    const RynCell cursor = grid_->GetCursor();
    switch (code) {
    case RYN_SCN_BOUNDARY:
        MoveBoundary();
        return true;
    case RYN_SCN_PREVIEW:
        // Only chord and scale tracks have a value to preview; on other kinds the notice is taken
        // and dropped.
        if ((GetCurrentTrack() >> 8) == kChordKind || (GetCurrentTrack() >> 8) == kScaleKind)
            PreviewValue(grid_->GetChosenValue());
        return true;
    case RYN_SCN_PUBLISHER:
        return ExecuteCommand(kPublisher, false);
    case RYN_SCN_PROTECTION:
        return ExecuteCommand(kProtection, false);
    case RYN_SCN_MARKER:
        return ExecuteCommand(kSectionMarker, false);
    case RYN_SCN_CLEAR:
        return ExecuteCommand(kClear, false);
    case RYN_SCN_CURSOR:
        // The qualified call skips this class's SetSelection, which would also run
        // TakeRefreshLevel and put the focus on the grid.
        CRynSongZone::SetSelection(1, kRynNoneCellRange, RynSongSelection{});
        UpdateTransport();
        return true;
    case RYN_SCN_VALUE:
        SetCellValue();
        return true;
    case RYN_SCN_EDIT:
        return ExecuteCommand(kEditSegment, false);
    case RYN_SCN_PLAYCELL:
        if (!view->IsPlaying())
            view->PlayBar(GetCurrentSection(), cursor.track, cursor.segment, cursor.bar, false, 0);
        return true;
    case RYN_SCN_ENTER:
        if (!view->IsPlaying())
            view->PlayBar(GetCurrentSection(), cursor.track, cursor.segment, cursor.bar, true, 0);
        return true;
    case RYN_SCN_AUDITION: {
        // The cell comes from the grid's audition cell, not the cursor, so another cell can be
        // heard while the cursor stays.
        const RynCell cell = grid_->GetAuditionCell();
        if (!view->IsPlaying())
            view->PlayBar(GetCurrentSection(), cell.track, cell.segment, cell.bar, true, 0);
        return true;
    }
    default:
        return false;
    }
}

// transportBar_ needs no null test here: OnControlCommand calls this only after matching the bar's
// id.
bool CRynSectionZone::OnBarNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 19);
    if (code != CRynTransportBar::kStyleChosen)
        return false;
    ChangeStyleTo(transportBar_->GetPickedStyle());
    UpdateTransport();
    return true;
}

void CRynSectionZone::UpdateTransport()
{
    CVrxTraceScope trace(kFileId, 20);
    if (transportBar_ != nullptr)
        transportBar_->OnUpdateControls();
}

// A restart leaves the grid as it is and updates just the transport bar.
void CRynSectionZone::OnPlayStarted(bool restart)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!restart)
        grid_->Refresh(IsTrackView(), true, 1, SoloHighlight());
    UpdateTransport();
}

void CRynSectionZone::OnPlayPosition()
{
    CVrxTraceScope trace(kFileId, 22);
    const CRynSongView* view = GetSongView();
    grid_->SetPlayPosition(view->GetPositionBar(), view->GetPositionTick());
    // The location follows the marker, not the idle passes.
    if (transportBar_ != nullptr)
        transportBar_->SetLocationText(view->GetLocationText(GetCurrentSection(), view->GetPositionBar()));
}

// The grid's state becomes 2 for a nonzero reason and 0 otherwise. The highlight is 0 because a
// solo track is marked only during play.
void CRynSectionZone::OnPlayStopped(int reason, int)
{
    CVrxTraceScope trace(kFileId, 23);
    grid_->Refresh(IsTrackView(), true, reason != 0 ? 2 : 0, 0);
    UpdateTransport();
}

uint16_t CRynSectionZone::GetCurrentSection() const
{
    CVrxTraceScope trace(kFileId, 24);
    return grid_->HasSection() ? grid_->GetSectionId() : 0;
}

// Without a section the result is 0, whose high byte matches neither the chord nor the scale kind,
// so callers that test the kind need no separate check.
uint16_t CRynSectionZone::GetCurrentTrack() const
{
    CVrxTraceScope trace(kFileId, 25);
    return grid_->HasSection() ? grid_->GetCursorTrack() : 0;
}

bool CRynSectionZone::GetSelectedBars(int& first, int& last, bool) const
{
    CVrxTraceScope trace(kFileId, 26);
    return grid_->GetSelectedBars(first, last);
}

// list is cleared explicitly, so that a selection struct used before does not keep an old pointer.
void CRynSectionZone::GetSelection(RynSongSelection& selection) const
{
    CVrxTraceScope trace(kFileId, 27);
    selection.cursor = grid_->GetCursor();
    selection.range = grid_->GetSelection();
    selection.list = nullptr;
}

// The refresh level decides how much the grid does: 0 sets just the selection, 1 and 2 also redraw
// the given cells, and 3 restores cursor and range through RestoreSelection and leaves redraw
// aside. A level above 3 asserts and returns before the focus or the base class is touched.
void CRynSectionZone::SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection)
{
    CVrxTraceScope trace(kFileId, 3);
    // TakeRefreshLevel may answer with another level than the caller's. The grid follows that
    // answer, while the base class still receives the level as given.
    const uint16_t given = level;
    level = TakeRefreshLevel(level);
    if (level > 3) {
        AssertFail(563);
        return;
    }
    if (level == 3) {
        grid_->RestoreSelection(selection.cursor, selection.range);
    } else {
        if (level >= 1) {
            // The all-cells range becomes one full repaint, and the none range redraws nothing.
            if (IsAllCells(redraw))
                grid_->RepaintAll();
            else if (!IsNoneRange(redraw))
                grid_->InvalidateRange(redraw);
        }
        // An empty selection means "leave the cursor alone"; the edits below pass one when they
        // only want a redraw.
        if (!selection.IsEmpty())
            grid_->SetSelection(selection.cursor, selection.range, false);
    }
    grid_->setFocus();
    CRynSongZone::SetSelection(given, redraw, selection);
}

// Stores a value entered in the grid as one undo step. The tests come before BeginEdit, so a
// refused value leaves no step behind. One name replaces the cell's pattern; two names split the
// segment and fill a half each.
void CRynSectionZone::SetCellValue()
{
    CVrxTraceScope trace(kFileId, 4);
    CRynSong* song = Song();
    CRynSection* section = Section();
    // The value goes into the cell it was typed or chosen in, wherever the cursor is now.
    RynGridValue value;
    if (!grid_->TakeValue(value))
        return;
    if (song == nullptr || section == nullptr || !song->CheckEditAllowed(kProtectEdit, true))
        return;
    const RynCell cell = value.cell;
    // The value brings its own cell, which need not be the cursor's, so it is checked against the
    // section before it is used as an index.
    if (!section->IsCellValid(cell.track, cell.segment, cell.bar))
        return;
    if (section->GetSegment(cell.track, cell.segment) == nullptr)
        return;
    // Two names cut the segment at its middle, as Split Segments does, one name for each half.
    const int32_t cut = value.twoNames ? section->GetMiddleSplit(cell.track, cell.segment) : KEP_NONE;
    if (value.twoNames && cut == KEP_NONE)
        return;
    // Replaces one segment through a copy: the track's array creates it, so it has the right type,
    // Copy carries over the old contents, and only the fill mode, pattern and named pitches
    // change. The stored segment is not touched until SetSegment.
    const auto setValue = [&](int segment, uint32_t pattern, const RynHarmonyName* name) {
        std::unique_ptr<CRynSegment> copy = section->GetTrackArray(cell.track)->CreateSegment();
        copy->Copy(*section->GetSegment(cell.track, segment), true);
        copy->SetFillMode(CRynSegment::kFillEvents);
        copy->SetPattern(pattern);
        if (name != nullptr) {
            // Root spelling and bass come only from a name. The cast fails for a scale segment,
            // which takes the root and has no bass to set.
            copy->SetRoot(name->rootCode);
            if (auto* chord = dynamic_cast<CRynChordSegment*>(copy.get()))
                chord->SetBass(name->bassPitch);
        }
        return section->SetSegment(cell.track, segment, *copy);
    };
    // Both ticks are read before the edit because a cut renumbers the segments behind it. With
    // segment 4 cut, a cursor in segment 6 belongs in 7 afterwards, and its tick finds that cell.
    const RynCell cursor = grid_->GetCursor();
    const int32_t cursorTick = section->GetCellRange(cursor).first;
    const int32_t cellTick = section->GetCellRange(cell).first;
    BeginEdit(126, false);
    RynCellRange changed = kRynNoneCellRange;
    if (value.twoNames) {
        const KepRange span = section->GetSegmentRange(cell.track, cell.segment);
        // The range covers this one track from the segment's start to the cut. Afterwards the
        // halves are segment and segment + 1: a cut segment 4 takes the first name in 4 and the
        // second in 5.
        changed = section->SplitRange({span.first, cell.track, cut, cell.track}, false);
        // The changed cells are gathered into one range, so that a single redraw covers the split
        // and both names.
        UnionCellRect(changed, setValue(cell.segment, value.name.pattern, &value.name));
        UnionCellRect(changed, setValue(cell.segment + 1, value.second.pattern, &value.second));
    } else {
        changed = setValue(cell.segment, value.pattern, value.typed ? &value.name : nullptr);
    }
    // Stays between BeginEdit and EndEdit, so that it falls within the same edit as the new
    // pattern.
    song->UpdateFormulaSets();
    RynSongSelection after;
    // A cut moves the later cells of the track up by one: the cursor stays at its tick.
    if (value.twoNames)
        after = {section->CellAt(cursor.track, cursorTick), grid_->GetRange(), nullptr};
    else
        GetSelection(after);
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    grid_->InvalidateRange(changed);
    // After a cut the grid must be moved to the cursor's new cell; otherwise the empty selection
    // leaves it where it is.
    SetSelection(2, changed, value.twoNames ? after : RynSongSelection{});
    // The cell is looked up again by its starting tick, since after a cut a later bar of the old
    // segment can belong to the second half.
    const RynCell played = section->CellAt(cell.track, cellTick);
    PreviewCell(played);
}

// Puts the clipboard's chord or scale type into the cursor's cell and into the song's formulas, as
// one undo step. Text that does not read brings a message; a missing root, an empty cell or a
// track of the other kind ends quietly.
void CRynSectionZone::PasteFormula()
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr)
        return;
    // Any program can put text under the formats: what does not read is refused whole.
    CRynFormula formula;
    int root = 0;
    bool chord = true;
    // Called for the wording of the message alone: chord says whether it speaks of a chord or a
    // scale. The kind test further down asks the formula itself.
    RynGetFormulaClipboardKind(chord);
    if (!formula.PasteFromClipboard(root)) {
        if (CKepApp* app = KepGetApp())
            app->ShowMessage(kMsgInvalidType, {KepMessageField{RynGetFormulaTypeWord(chord, false)}},
                             kKepMbOk | kKepMbIconExclamation);
        return;
    }
    const RynCell cell = grid_->GetCursor();
    const uint16_t kind = uint16_t(GetCurrentTrack() >> 8);
    const CRynSegment* current = section->GetSegment(cell.track, cell.segment);
    if (root == 0 || current == nullptr || kind != (formula.IsChord() ? kChordKind : kScaleKind))
        return;
    std::unique_ptr<CRynSegment> copy = section->GetTrackArray(cell.track)->CreateSegment();
    copy->Copy(*current, true);
    copy->SetFillMode(CRynSegment::kFillEvents);
    // The pattern is built from the root and the mask of the formula's present notes.
    copy->SetPattern(RynMakePattern(uint8_t(root), formula.GetPresentMask()));
    BeginEdit(103, false);
    const RynCellRange changed = section->SetSegment(cell.track, cell.segment, *copy);
    // The song takes the type over, so that a type it did not know names the cell.
    CRynFormulaSettings one;
    // RemoveAll drops whatever Init put in, so the list passed to the song holds the pasted type
    // alone. The formula is made active before Add takes it.
    one.Init(formula.IsChord() ? 1 : 0, 0);
    one.RemoveAll();
    formula.SetActive(true);
    one.Add(formula);
    // Only the argument for the formula's own kind is filled; the other one is null.
    song->SetSongFormulas(formula.IsChord() ? &one : nullptr, formula.IsChord() ? nullptr : &one);
    RynSongSelection after;
    GetSelection(after);
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    grid_->InvalidateRange(changed);
    SetSelection(2, changed, RynSongSelection{});
    PreviewCell(cell);
}

// Sets enabled state and check mark for the section's commands and passes the others to the base
// class. ExecuteCommand relies on the same answers, so a condition changed here changes what runs,
// not just what the menu shows.
bool CRynSectionZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 28);
    const bool idle = !IsPlaying();
    const CRynSection* section = Section();
    // Each use also resets the check mark to 0 unless one is given, and returns true so that a
    // case can set and answer in one line.
    const auto set = [&ui](bool enabled, int check = 0) {
        ui.Enable(enabled);
        ui.SetCheck(check);
        return true;
    };
    switch (ui.m_nID) {
    case kEditSegment:
        return set(CanEditSegment());
    case kRecordSegment:
        return set(CanRecordSegment());
    case kPriorCell:
    case kNextCell:
        return set(idle && section != nullptr);
    case kGuitarChord:
    case kNextChord:
        return set(true);
    case kSplit:
    case kJoin: {
        if (!idle || section == nullptr)
            return set(false);
        const RynCellRange range = grid_->GetSelection();
        // The cast is needed because SplitRange and JoinRange are not const. The true passed to
        // them asks for a trial that only reports the range; with false the section would be
        // edited while a menu is being updated.
        auto* editable = const_cast<CRynSection*>(section);
        const RynCellRange tested =
            ui.m_nID == kSplit ? editable->SplitRange(range, true) : editable->JoinRange(range, true);
        return set(!IsNoneRange(tested));
    }
    case kRepeat:
    case kAutostyle:
    case kRender: {
        const CRynSong* song = Song();
        // Repeat and Autostyle are off in a style, while Render stays available there.
        if (!idle || section == nullptr || (ui.m_nID != kRender && song != nullptr && song->IsStyle()))
            return set(false);
        bool applicable = false;
        bool present = false;
        section->CanSetFillMode(grid_->GetSelection(), SegmentModeOf(ui.m_nID), applicable, present);
        // The check mark shows that the selection already has the mode. Render never carries one,
        // as it is an action and not a state.
        return set(applicable, present && ui.m_nID != kRender ? 1 : 0);
    }
    case kPaste:
        // A formula on the clipboard can be pasted only into a track of its own kind, and not
        // during play. Other clipboard contents are left to the base class.
        if (bool chord = false; RynGetFormulaClipboardKind(chord)) {
            const CRynSection* current = Section();
            const uint16_t kind = current != nullptr ? uint16_t(GetCurrentTrack() >> 8) : 0;
            return set(idle && kind == (chord ? kChordKind : kScaleKind));
        }
        return CRynSongZone::UpdateCommand(ui);
    default:
        return CRynSongZone::UpdateCommand(ui);
    }
}

// Runs a command, with Escape handled ahead of the enabled test. StepCell, SplitOrJoin and
// SegmentMode use the section without a null test, because UpdateCommand enables their commands
// only when there is one; a caller passing skipCheck as true takes over that condition.
bool CRynSectionZone::ExecuteCommand(int id, bool skipCheck)
{
    CVrxTraceScope trace(kFileId, 5);
    if (id == kEscape) {
        // The || stops at the first success, so one Escape cancels something in the grid or closes
        // the bar's drop-down, not both.
        if (grid_->CancelOrClear() || (transportBar_ != nullptr && transportBar_->CancelDropDown()))
            return true;
        return CRynSongZone::ExecuteCommand(id, skipCheck);
    }
    if (!skipCheck) {
        CKepCmdUI ui(id);
        UpdateCommand(ui);
        // A disabled command counts as handled, so it is not offered to another handler.
        if (!ui.GetEnabled())
            return true;
    }
    CRynSong* song = Song();
    switch (id) {
    case kEditSegment:
        // Pending edits are committed before the protection test and before the segment is opened.
        CommitEdits();
        if (song != nullptr && song->CheckEditAllowed(kProtectEdit, true))
            EditSegment();
        return true;
    case kPriorCell:
    case kNextCell:
        StepCell(id == kNextCell);
        return true;
    case kGuitarChord:
        CommitEdits();
        GuitarChord();
        return true;
    case kRecordSegment:
        RecordSegment();
        return true;
    case kNextChord:
        CommitEdits();
        NextChord();
        return true;
    case kPaste:
        if (bool chord = false; RynGetFormulaClipboardKind(chord)) {
            if (song != nullptr && song->CheckEditAllowed(kProtectEdit, true))
                PasteFormula();
            return true;
        }
        // The enabled test has been made or waived above, so the base class is told to skip it.
        return CRynSongZone::ExecuteCommand(id, true);
    case kSplit:
    case kJoin:
        if (song != nullptr && song->CheckEditAllowed(kProtectEdit, true))
            SplitOrJoin(id == kSplit);
        return true;
    case kRepeat:
    case kAutostyle:
    case kRender:
        if (song != nullptr && song->CheckEditAllowed(kProtectEdit, true))
            SegmentMode(SegmentModeOf(id));
        return true;
    default: {
        const bool handled = CRynSongZone::ExecuteCommand(id, true);
        UpdateTransport();
        return handled;
    }
    }
}

// At the end of the track StepCell returns none and the cursor stays. A successful step passes the
// none range, so no range remains selected.
void CRynSectionZone::StepCell(bool forward)
{
    CVrxTraceScope trace(kFileId, 29);
    const CRynSection* section = Section();
    const RynCell cursor = grid_->GetCursor();
    const RynCell next = section->StepCell(cursor.track, cursor.segment, cursor.bar, forward);
    if (!next.IsNone())
        grid_->SetSelection(next, kRynNoneCellRange, true);
}

void CRynSectionZone::SplitOrJoin(bool split)
{
    CVrxTraceScope trace(kFileId, 30);
    CRynSection* section = Section();
    const RynCell cursor = grid_->GetCursor();
    // Splitting and joining both change segment indexes, so the cursor's tick is kept and turned
    // back into a cell after the edit.
    const int32_t tick = section->GetCellRange(cursor).first;
    const RynCellRange range = grid_->GetSelection();
    if (split)
        grid_->InvalidateRange(range);
    BeginEdit(split ? 120 : 121, false);
    const RynCellRange changed = split ? section->SplitRange(range, false) : section->JoinRange(range, false);
    const RynCell after = section->CellAt(cursor.track, tick);
    // GetRange tells whether a range is marked. If none is, the range worked on must not come back
    // as a marked one after the edit.
    const RynCellRange afterRange = IsNoneRange(grid_->GetRange()) ? kRynNoneCellRange : range;
    EndEdit(false, RynSongSelection{after, afterRange, nullptr});
    Song()->SetModifiedFlag(true);
    grid_->RestoreSelection(after, afterRange);
    grid_->InvalidateRange(changed);
    // The grid has already been restored and redrawn, so the qualified call informs the base class
    // without going through this class's SetSelection again.
    CRynSongZone::SetSelection(2, changed, RynSongSelection{});
}

// Any command besides kRepeat and kAutostyle yields kClear, so only the three fill commands should
// be passed.
RynFillMode CRynSectionZone::SegmentModeOf(int command)
{
    CVrxTraceScope trace(kFileId, 31);
    // Render makes the special cells plain, keeping what they played.
    return command == kRepeat ? RynFillMode::kRepeat : command == kAutostyle ? RynFillMode::kAutostyle : RynFillMode::kClear;
}

void CRynSectionZone::SegmentMode(RynFillMode mode)
{
    CVrxTraceScope trace(kFileId, 7);
    // Each mode has its own operation number for the undo step: 122, 123 or 124. Any other mode
    // gives 0 and stops before an edit is begun.
    const int operation = mode == RynFillMode::kRepeat      ? 122
                          : mode == RynFillMode::kAutostyle ? 123
                          : mode == RynFillMode::kClear     ? 124
                                                            : 0;
    if (operation == 0) {
        AssertFail(1543);
        return;
    }
    CRynSection* section = Section();
    RynSongSelection selection;
    GetSelection(selection);
    if (mode == RynFillMode::kAutostyle)
        WarnIfAutostyleIdle(selection.range);
    const RynCell cursor = grid_->GetCursor();
    // The tick can be KEP_NONE when the cursor has no cell range; the cursor is then kept as it
    // was instead of being looked up.
    const int32_t tick = section->GetCellRange(cursor).first;
    BeginEdit(uint16_t(operation), false);
    const RynCellRange changed = section->SetFillMode(selection.range, mode);
    // A longer cell is cut at the chosen bars: the cursor stays on its bar, in the cell now there.
    const RynCell after = tick != KEP_NONE ? section->CellAt(cursor.track, tick) : cursor;
    if (!after.IsNone() && (after.segment != cursor.segment || after.bar != cursor.bar)) {
        // The moved cursor goes into selection before EndEdit, so that the undo step records the
        // cell the cursor ends in.
        selection.cursor = after;
        grid_->RestoreSelection(after, IsNoneRange(grid_->GetRange()) ? kRynNoneCellRange : selection.range);
    }
    EndEdit(false, selection);
    Song()->SetModifiedFlag(true);
    // The grid's cursor is already right by now, so the empty selection asks for the redraw alone.
    SetSelection(2, changed, RynSongSelection{});
}
