/*
 * Shows chord sheet settings on a dialog page and writes edits straight into the attached
 * CRynFrameSettings. Attach has to precede initialisation, where the lists are filled, then
 * loaded, then the controls enabled. Most lists translate between row and value by a fixed offset,
 * which LoadControls and SaveControls must apply in opposite directions; the line length goes by
 * item data instead. A handled edit saves the whole page and marks it modified, and OnOK sends the
 * apply command only if that mark is set.
 */
#include "music/printpages/RynPrintFramePage.h"

#include "framework/app/KepApp.h"
#include "music/events/RynSongParts.h"
#include "music/printpages/RynPrintPageControls.h"
#include "music/settings/RynFrameSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <type_traits>

namespace {
constexpr uint16_t kFileId = 2267;
}  // namespace

using namespace RynPrintPageControls;

namespace {
constexpr int32_t kKindChord = 1;
constexpr int32_t kKindLyric = 6;
constexpr uint32_t kTextFrames = 10623;
constexpr uint32_t kTextBarMarks = 10624;
constexpr uint32_t kTextFit = 10438;
constexpr uint32_t kTextSlash = 10439;
constexpr uint32_t kTextFromSong = 10625;
constexpr uint32_t kTextQuarters = 10358;
constexpr uint32_t kTextSizes = 6149;
constexpr uint32_t kTextDividers = 10434;
// Lengths offered in quarters: 8 to 32 makes 25 rows, after the one row that carries 0.
constexpr int kShortestLine = 8;
constexpr int kLongestLine = 32;
} // namespace

CRynPrintFramePage::CRynPrintFramePage() : CKepPropertyPage(kDialogId, 0) {}

void CRynPrintFramePage::Attach(CRynFrameSettings* settings, const CRynSongParts* parts)
{
    CVrxTraceScope trace(kFileId, 1);
    settings_ = settings;
    // Null parts count as a song with neither chords nor lyrics.
    hasChord_ = parts != nullptr && parts->FindKind(kKindChord) >= 0;
    hasLyric_ = parts != nullptr && parts->FindKind(kKindLyric) >= 0;
}

bool CRynPrintFramePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepPropertyPage::OnInitDialog();
    // Done before the settings check, so the label is treated even on a page without settings.
    RynExpandItemText(this, kBarMarkersLabel);
    if (settings_ == nullptr)
        return true;
    FillLists();
    LoadControls();
    UpdateEnabling();
    return true;
}

void CRynPrintFramePage::FillLists()
{
    CVrxTraceScope trace(kFileId, 3);
    FillFromString(GetDlgItem(kFrameAround), kTextFrames);
    FillFromString(GetDlgItem(kBarMarkers), kTextBarMarks);
    // Both fit lists take their rows from the same string, so they offer the same choices in the
    // same order.
    FillFromString(GetDlgItem(kFitLyrics), kTextFit);
    FillFromString(GetDlgItem(kFitChords), kTextFit);
    FillFromString(GetDlgItem(kSlashBass), kTextSlash);
    QWidget* line = GetDlgItem(kLineLength);
    // Data 0 marks this row; SaveControls also stores 0 when the list has no selection.
    AddItem(line, KepLoadString(kTextFromSong), 0);
    const std::string format = KepLoadString(kTextQuarters);
    for (int quarters = kShortestLine; quarters <= kLongestLine; ++quarters) {
        // Only the count goes into the text: the format is the program's own string.
        std::string text = format;
        // Replaces the first "%d" only. Without one, the rows would all read alike but still carry
        // their own length as data.
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(quarters));
        AddItem(line, " " + text, quarters);
    }
    FillFromString(GetDlgItem(kCellHeight), kTextSizes);
    FillFromString(GetDlgItem(kLineSpacing), kTextSizes);
    FillFromString(GetDlgItem(kDivideWith), kTextDividers);
}

void CRynPrintFramePage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynFrameSettings& s = *settings_;
    Select(GetDlgItem(kFrameAround), s.frameCover);
    Select(GetDlgItem(kBarMarkers), s.barMarks);
    Check(GetDlgItem(kTimeSignatures), s.timeSignatures);
    // Fit values count from 1, so value 1 selects row 0. A stored 0 gives index -1, which clears
    // the selection, and saving then keeps the 0.
    Select(GetDlgItem(kFitLyrics), s.fitLyric - 1);
    Select(GetDlgItem(kFitChords), s.fitChord - 1);
    Select(GetDlgItem(kSlashBass), s.slashChord);
    // Looked up by data because row and value do not run in step: 0 is row 0, 8 is row 1 and 16 is
    // row 9.
    SelectData(GetDlgItem(kLineLength), s.lineQuarters);
    // Size and spacing steps start at -2, so step 0 selects row 2.
    Select(GetDlgItem(kCellHeight), s.sizeLine + 2);
    Select(GetDlgItem(kLineSpacing), s.spaceLine + 2);
    Select(GetDlgItem(kDivideWith), s.sectionDivider);
}

void CRynPrintFramePage::SaveControls()
{
    CVrxTraceScope trace(kFileId, 5);
    // A list without a selection keeps its value.
    CRynFrameSettings& s = *settings_;
    // Adds back what LoadControls took off: row 0 of a fit list stores 1, and row 3 of a size list
    // stores 1 as well. A new list needs matching offsets in both methods.
    const auto take = [this](int id, auto& value, int offset) {
        if (const int index = Selection(GetDlgItem(id)); index >= 0)
            value = static_cast<std::remove_reference_t<decltype(value)>>(index + offset);
    };
    take(kFrameAround, s.frameCover, 0);
    take(kBarMarkers, s.barMarks, 0);
    s.timeSignatures = IsChecked(GetDlgItem(kTimeSignatures));
    take(kFitLyrics, s.fitLyric, 1);
    take(kFitChords, s.fitChord, 1);
    take(kSlashBass, s.slashChord, 0);
    // Unlike the other lists, this one does not keep its value without a selection: a stored
    // length of 40 has no row, so the next edit of any control turns it into 0.
    s.lineQuarters = SelectionData(GetDlgItem(kLineLength), 0);
    take(kCellHeight, s.sizeLine, -2);
    take(kLineSpacing, s.spaceLine, -2);
    take(kDivideWith, s.sectionDivider, 0);
}

void CRynPrintFramePage::UpdateEnabling()
{
    CVrxTraceScope trace(kFileId, 6);
    // Bar markers and time signatures are drawn only inside frames.
    const bool framed = settings_ != nullptr && settings_->frameCover != 0;
    for (int id : {kBarMarkersLabel, kBarMarkers, kTimeSignatures})
        Enable(GetDlgItem(id), framed);
    // These depend on the song's parts alone, so edits on the page do not change them.
    for (int id : {kFitLyricsLabel, kFitLyrics})
        Enable(GetDlgItem(id), hasLyric_);
    for (int id : {kFitChordsLabel, kFitChords, kSlashBassLabel, kSlashBass})
        Enable(GetDlgItem(id), hasChord_);
}

void CRynPrintFramePage::OnChange()
{
    CVrxTraceScope trace(kFileId, 7);
    // Saves every control rather than the one that changed, so the settings match the page after
    // each edit.
    SaveControls();
    SetModified(true);
}

void CRynPrintFramePage::OnReset()
{
    CVrxTraceScope trace(kFileId, 8);
    settings_->ResetDefaults();
    LoadControls();
    // The defaults may switch frames on or off, so the frame-dependent controls need refreshing
    // too.
    UpdateEnabling();
    SetModified(true);
}

bool CRynPrintFramePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    // Past this point settings_ is set, which OnChange and OnReset rely on.
    if (settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kFrameAround:
        if (code != CBN_SELCHANGE)
            break;
        // The frame choice is the only edit here that affects enabling. It must be saved first,
        // since UpdateEnabling reads frameCover from the settings.
        OnChange();
        UpdateEnabling();
        return true;
    case kBarMarkers:
    case kFitChords:
    case kFitLyrics:
    case kCellHeight:
    case kLineLength:
    case kDivideWith:
    case kLineSpacing:
    case kSlashBass:
        if (code != CBN_SELCHANGE)
            break;
        OnChange();
        return true;
    case kTimeSignatures:
        if (code != BN_CLICKED)
            break;
        OnChange();
        return true;
    case kReset:
        if (code != BN_CLICKED)
            break;
        OnReset();
        return true;
    default:
        break;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

void CRynPrintFramePage::OnOK()
{
    CVrxTraceScope trace(kFileId, 10);
    // Edits went into the attached settings as they were made, so without a change there is
    // nothing to announce.
    if (!IsModified())
        return;
    // The command is sent, not posted: the application stores the copy before the sheet goes.
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}
