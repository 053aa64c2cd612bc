// The song editing dialogs as the song commands show them.
#include "music/songdialogs/RynSongDialogSet.h"

#include "music/songdialogs/RynAdjustSheet.h"
#include "music/songdialogs/RynDeleteBarsDlg.h"
#include "music/songdialogs/RynInsertBarsDlg.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/songdialogs/RynPasteChoicesDlg.h"
#include "music/songdialogs/RynPasteStyleDlg.h"
#include "music/songdialogs/RynSectionGotoDlg.h"
#include "music/songdialogs/RynSectionMarkerDlg.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/RynStyleChangeDlg.h"
#include "music/songdialogs/RynTempoVolumeDlg.h"
#include "music/tracks/RynControlArray.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

namespace {
// The same id as in RynSongDialogSet.cpp, since both files implement one class. The method numbers
// here go on from 9, after 1 to 8 there, which keeps every pair of id and number distinct.
constexpr uint16_t kFileId = 2181;
}  // namespace

// Tells whether a command has a dialog in this set, without opening it. Adjust commands are
// recognised by having an operation, the rest by their ids, so a command that gains a dialog has
// to be added here as well.
bool CRynSongDialogSet::HasDialog(int command) const
{
    CVrxTraceScope trace(kFileId, 9);
    // Go To Location, Select Range, Go To Bar, Go To Marker, Tempo and Volume Change, Section
    // Marker, Insert and Delete Bars.
    static constexpr int kCommands[] = { 59811, 59815, 59816, 59817, 59909, 59910, 59911, 59913, 59914 };
    // Change Style for the song and the track, Paste Style and the paste choices.
    if (AdjustOperationFromCommand(command) != 0 || command == 59920 || command == 59948 || command == 59818
        || command == 57639)
        return true;
    return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

bool CRynSongDialogSet::InsertBars(const RynBarsRequest& request, RynInsertBarsChoice& choice)
{
    CVrxTraceScope trace(kFileId, 10);
    CRynInsertBarsDlg dialog(m_parent);
    // Setup can refuse the request, and the dialog is then not shown at all. The caller gets false
    // for a refusal just as for a cancel.
    if (!dialog.Setup(request.barCount, request.pickupBars, request.firstBar, request.lastBar, request.timeSig)
        || dialog.DoModal() != IDOK)
        return false;
    dialog.GetInsertion(choice.bar, choice.count, choice.timeSig);
    return true;
}

bool CRynSongDialogSet::DeleteBars(const RynBarsRequest& request, RynDeleteBarsChoice& choice)
{
    CVrxTraceScope trace(kFileId, 11);
    CRynDeleteBarsDlg dialog(m_parent);
    dialog.Setup(request.barCount, request.pickupBars, request.firstBar, request.lastBar);
    if (dialog.DoModal() != IDOK)
        return false;
    // True asks for the first bar of the span, false for the last.
    choice.firstBar = dialog.GetSpanBar(true);
    choice.lastBar = dialog.GetSpanBar(false);
    choice.exceptSpan = dialog.GetExceptSpan();
    return true;
}

bool CRynSongDialogSet::SectionMarker(const RynMarkerRequest& request, CKepEventKernel& marker, RynMarkerChoice& choice)
{
    CVrxTraceScope trace(kFileId, 12);
    CRynSectionMarkerDlg dialog(m_parent);
    dialog.Setup(request.pickupBars, request.bar, request.substyleMask, request.styleDocument, request.defaultKey,
        request.marker);
    if (dialog.DoModal() != IDOK)
        return false;
    // OK with every property switched off gives present = false while this method still returns
    // true. Callers must test present before they use the marker.
    choice.present = dialog.GetMarker(marker);
    choice.newLineChanged = dialog.IsNewLineChanged();
    return true;
}

bool CRynSongDialogSet::ChangeTempoOrVolume(const RynChangeRequest& request, RynChangeChoice& choice)
{
    CVrxTraceScope trace(kFileId, 13);
    // Without bars there is nothing to change, so no dialog appears. The null test also has to
    // come before Setup, which is given *request.bars.
    if (request.bars == nullptr || request.bars->GetCount() == 0)
        return false;
    CRynTempoVolumeDlg dialog(m_parent);
    dialog.Setup(
        request.tempo, request.pickupBars, request.firstBar, request.lastBar, request.baseValue, *request.bars);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetSpan(choice.firstBar, choice.lastBar);
    // Cleared so that a reused choice does not keep older entries. Both ends of the span count,
    // and entry i belongs to firstBar + i: a span of 5 to 8 gives four entries, with bar 7 at
    // index 2.
    choice.changes.clear();
    for (int32_t bar = choice.firstBar; bar <= choice.lastBar; ++bar)
        choice.changes.push_back({dialog.GetBarMode(bar), dialog.GetBarValue(bar, false), dialog.GetBarValue(bar, true)});
    return true;
}

bool CRynSongDialogSet::GoToLocation(const RynGotoRequest& request, int32_t& bar)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynSectionGotoDlg dialog(m_parent);
    dialog.Setup(
        request.pickupBars, request.barCount, request.markers, request.bar, request.preferBar, request.preferMarker);
    if (dialog.DoModal() != IDOK)
        return false;
    // Written after OK only, so a cancel leaves the caller's bar as it was.
    bar = dialog.GetLocation();
    return true;
}

bool CRynSongDialogSet::SelectRange(
    const RynBarSpanSetup& span, const std::string& trackName, bool allTracks, RynRangeChoice& choice)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynSectionRangeDlg dialog(m_parent);
    // Passing true permits the single-track choice, so the dialog starts with exactly the
    // allTracks value given here.
    dialog.Setup(span, trackName, true, allTracks);
    if (dialog.DoModal() != IDOK)
        return false;
    choice.firstBar = dialog.GetSpanBar(true);
    choice.lastBar = dialog.GetSpanBar(false);
    choice.allTracks = dialog.IsAllTracks();
    return true;
}

bool CRynSongDialogSet::Adjust(int command, uint16_t trackId, bool singleTrack, const CRynSection& section,
    const RynBarSpanSetup& span, RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynAdjustSheet sheet(m_parent);
    sheet.InitForTracks(command, trackId, singleTrack, section, span);
    // The parameters are fetched only after OK, and the sheet can still report false at that
    // point; both cases reach the caller as false.
    return sheet.DoModal() == IDOK && sheet.GetAdjustParams(params);
}

bool CRynSongDialogSet::AdjustEvents(uint16_t trackId, const CRynSegment& segment,
    const std::vector<int32_t>& selection, int32_t gridDivisor, RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 17);
    // Over the segment editor's window, which is the active one while it asks.
    QWidget* parent = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : m_parent;
    CRynAdjustSheet sheet(parent);
    // Works like Adjust from here on, but on the selected events of one segment rather than on a
    // span of bars.
    sheet.InitForSegment(trackId, segment, selection, gridDivisor);
    return sheet.DoModal() == IDOK && sheet.GetAdjustParams(params);
}

std::unique_ptr<CRynPartSheet> CRynSongDialogSet::CreatePartSheet(uint32_t sheetFlags)
{
    CVrxTraceScope trace(kFileId, 18);
    // Any nonzero sheetFlags counts as true; the single bits are not told apart. SetupPartCopy
    // uses the same sheet class with both switches false.
    return std::make_unique<CRynPartSetupSheet>(true, sheetFlags != 0, m_parent);
}

bool CRynSongDialogSet::SetupPartCopy(const RynPartContext& context, const CKepMidiMap& notes, CKepEventKernel& range,
    CKepEventState& setup, const RynPartSheetPlace& place)
{
    CVrxTraceScope trace(kFileId, 19);
    // Opens over whichever window is active, and falls back to the main parent when the
    // application has none.
    QWidget* parent = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : m_parent;
    CRynPartSetupSheet sheet(false, false, parent);
    sheet.SetWorkingSegment(place.segment);
    sheet.Setup(context, notes, nullptr, place.sectionId, place.bar, false);
    sheet.DoModal();
    // The outcome is taken from GetResult, not from the return value of DoModal. The range and
    // setup events are written only when it is IDOK.
    if (sheet.GetResult() != IDOK)
        return false;
    sheet.GetRangeEvents(range);
    sheet.GetSetupEvents(setup);
    return true;
}

bool CRynSongDialogSet::PasteStyle(const RynPasteStyleRequest& request, RynPasteStyleChoice& choice)
{
    CVrxTraceScope trace(kFileId, 20);
    // The request goes in through the constructor, so no separate Setup call is needed before the
    // dialog is shown.
    CRynPasteStyleDlg dialog(request, m_parent);
    if (dialog.DoModal() != IDOK)
        return false;
    choice.styleName = dialog.GetStyleName();
    choice.fragment = dialog.GetFragmentCode();
    choice.merge = dialog.GetMerge();
    choice.omitMelody = dialog.GetOmitMelody();
    choice.repeat = dialog.GetRepeatToFill();
    choice.keepScope = dialog.GetKeepScope();
    return true;
}

bool CRynSongDialogSet::PasteChoices(CRynPasteClipData& paste, const CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 21);
    CRynPasteChoicesDlg dialog(paste, &settings, m_parent);
    // Nothing is copied back here: the dialog is given the paste data when it is built, and the
    // result tells only whether it ended with OK.
    return dialog.DoModal() == IDOK;
}

bool CRynSongDialogSet::ChangeStyle(const RynStyleChangeRequest& request, RynStyleChangeChoice& choice)
{
    CVrxTraceScope trace(kFileId, 22);
    CRynStyleChangeDlg dialog(request, m_parent);
    // A negative preset leaves the dialog as its constructor made it. Otherwise 1 passes true, and
    // 0 or any other value passes false.
    if (request.preset >= 0)
        dialog.Setup(request.preset == 1);
    // Only IDCANCEL counts as a refusal. Any other result is accepted, unlike the other dialogs
    // here, which insist on IDOK.
    if (dialog.DoModal() == IDCANCEL)
        return false;
    choice.styleName = dialog.GetStyleName();
    choice.styleFlags = dialog.GetStyleFlags();
    // False selects the switch for empty segments, true the one for repeated segments.
    choice.emptySegments = dialog.GetSegmentSwitch(false);
    choice.repeatSegments = dialog.GetSegmentSwitch(true);
    return true;
}
