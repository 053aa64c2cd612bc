/*
 * Moves lyric sheet settings between an attached CRynBriefSettings and the controls of a dialog
 * page. Attach has to come before the dialog is initialised, because OnInitDialog fills and loads
 * nothing without settings. From then on a handled edit writes the whole page back into the
 * settings and marks the page modified, and the switches that other controls depend on also
 * refresh the enabling. Reset runs the other way, from default settings to controls. OnOK sends
 * the apply command only after a change.
 */
#include "music/printpages/RynPrintBriefPage.h"

#include "framework/app/KepApp.h"
#include "music/events/RynSongParts.h"
#include "music/printpages/RynPrintPageControls.h"
#include "music/settings/RynBriefSettings.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QWidget>

#include <type_traits>

namespace {
constexpr uint16_t kFileId = 2266;
}  // namespace

using namespace RynPrintPageControls;

namespace {
constexpr int32_t kKindChord = 1;
constexpr int32_t kKindLyric = 6;
constexpr uint32_t kTextSizes = 6149;
constexpr uint32_t kTextMarkLabels = 10280;
constexpr uint32_t kTextSlash = 10439;
// Steps -25 to 25 give 51 rows in the sizing list, with step 0 at row 25.
constexpr int kSmallestStep = -25;
constexpr int kLargestStep = 25;
constexpr int kDefaultBeatChar = '/';
} // namespace

CRynPrintBriefPage::CRynPrintBriefPage() : CKepPropertyPage(kDialogId, 0) {}

void CRynPrintBriefPage::Attach(CRynBriefSettings* settings, const CRynSongParts* parts)
{
    CVrxTraceScope trace(kFileId, 1);
    settings_ = settings;
    // FindKind answers a negative value when the song has no such part. Null parts leave both
    // flags false, which disables the chord and lyric controls.
    hasChord_ = parts != nullptr && parts->FindKind(kKindChord) >= 0;
    hasLyric_ = parts != nullptr && parts->FindKind(kKindLyric) >= 0;
}

bool CRynPrintBriefPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepPropertyPage::OnInitDialog();
    if (settings_ == nullptr)
        return true;
    // The lists must be filled before LoadControls: Select refuses an index beyond the rows
    // present and would leave the list without a selection.
    FillLists();
    // The beat characters are small: they show in the large bold interface font.
    if (QWidget* list = GetDlgItem(kBeatChar))
        list->setFont(VrxGetAppFont(true, true));
    LoadControls();
    UpdateEnabling();
    return true;
}

void CRynPrintBriefPage::FillLists()
{
    CVrxTraceScope trace(kFileId, 3);
    QWidget* sizing = GetDlgItem(kSizing);
    // Ascending order matters: loading and saving go by row, not by item data, and take row = step
    // + 25.
    for (int step = kSmallestStep; step <= kLargestStep; ++step)
        AddItem(sizing, " " + std::to_string(CRynBriefSettings::GetSizePercent(step)) + "%", step);
    FillFromString(GetDlgItem(kSpacing), kTextSizes);
    FillFromString(GetDlgItem(kGaps), kTextSizes);
    FillFromString(GetDlgItem(kMarkerLabels), kTextMarkLabels);
    FillFromString(GetDlgItem(kSlashBass), kTextSlash);
    QWidget* beat = GetDlgItem(kBeatChar);
    // Where char is signed, a code above 127 would be negative; the cast keeps it within 0 to 255,
    // the range SaveControls stores.
    for (const char c : CRynBriefSettings::GetBeatChars())
        AddItem(beat, std::string(" ") + c, static_cast<unsigned char>(c));
}

void CRynPrintBriefPage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynBriefSettings& s = *settings_;
    Check(GetDlgItem(kSections), s.sections);
    Check(GetDlgItem(kChords), s.chords);
    Check(GetDlgItem(kLyrics), s.lyrics);
    // A step outside -25 to 25 selects nothing, and SaveControls then leaves the stored value
    // alone.
    Select(GetDlgItem(kSizing), s.sizeLine - kSmallestStep);
    // Spacing and gap steps start at -2, so row 0 means -2 and row 2 means 0.
    Select(GetDlgItem(kSpacing), s.spaceLine + 2);
    Select(GetDlgItem(kGaps), s.spaceSection + 2);
    Select(GetDlgItem(kMarkerLabels), s.markLabel);
    Check(GetDlgItem(kWholeSections), s.wholeSections);
    Select(GetDlgItem(kSlashBass), s.slashBass);
    Check(GetDlgItem(kBeatMarkers), s.beatMarks);
    SelectData(GetDlgItem(kBeatChar), s.beatChar);
    // No negation is needed: chords above the lyrics and lyrics below the chords are the same
    // state.
    Check(GetDlgItem(kAboveLyrics), s.lyricsBelow);
    Check(GetDlgItem(kRejoin), s.joinHyphens);
}

void CRynPrintBriefPage::SaveControls()
{
    CVrxTraceScope trace(kFileId, 5);
    // A list without a selection keeps its value; the beat character falls back to "/".
    CRynBriefSettings& s = *settings_;
    // Reverses the offsets of LoadControls: sizing row 30 with offset -25 stores step 5.
    // decltype(value) is a reference type, so the reference is removed to cast to the field's own
    // type.
    const auto take = [this](int id, auto& value, int offset) {
        if (const int index = Selection(GetDlgItem(id)); index >= 0)
            value = static_cast<std::remove_reference_t<decltype(value)>>(index + offset);
    };
    s.sections = IsChecked(GetDlgItem(kSections));
    s.chords = IsChecked(GetDlgItem(kChords));
    s.lyrics = IsChecked(GetDlgItem(kLyrics));
    take(kSizing, s.sizeLine, kSmallestStep);
    take(kSpacing, s.spaceLine, -2);
    take(kGaps, s.spaceSection, -2);
    take(kMarkerLabels, s.markLabel, 0);
    s.wholeSections = IsChecked(GetDlgItem(kWholeSections));
    take(kSlashBass, s.slashBass, 0);
    s.beatMarks = IsChecked(GetDlgItem(kBeatMarkers));
    // All controls are saved on any edit, so a stored character that is not in the list, and
    // therefore has no selection, becomes "/" even when another control was changed.
    s.beatChar = static_cast<uint8_t>(SelectionData(GetDlgItem(kBeatChar), kDefaultBeatChar));
    s.lyricsBelow = IsChecked(GetDlgItem(kAboveLyrics));
    s.joinHyphens = IsChecked(GetDlgItem(kRejoin));
}

void CRynPrintBriefPage::UpdateEnabling()
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynBriefSettings& s = *settings_;
    // A setting counts only if the song has the part: chords switched on in a song without chords
    // still leaves the beat and slash bass controls disabled. The values come from the settings,
    // not the boxes, so SaveControls or LoadControls has to run first.
    const bool chords = s.chords && hasChord_;
    const bool lyrics = s.lyrics && hasLyric_;
    Enable(GetDlgItem(kChords), hasChord_);
    Enable(GetDlgItem(kLyrics), hasLyric_);
    // Something prints: sizing and spacing mean something.
    for (int id : {kSizingLabel, kSizing, kSpacingLabel, kSpacing})
        Enable(GetDlgItem(id), s.sections || chords || lyrics);
    for (int id : {kMarkerLabelsLabel, kMarkerLabels, kGapsLabel, kGaps, kWholeSections})
        Enable(GetDlgItem(id), s.sections);
    for (int id : {kBeatMarkers, kSlashBassLabel, kSlashBass})
        Enable(GetDlgItem(id), chords);
    Enable(GetDlgItem(kBeatChar), chords && s.beatMarks);
    Enable(GetDlgItem(kRejoin), lyrics);
    // The relative position matters only when both chords and lyrics print.
    Enable(GetDlgItem(kAboveLyrics), chords && lyrics);
}

void CRynPrintBriefPage::OnChange()
{
    CVrxTraceScope trace(kFileId, 7);
    SaveControls();
    SetModified(true);
}

void CRynPrintBriefPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 8);
    // The settings are reset in place, so the controls and their enabling must be refreshed from
    // them afterwards.
    settings_->ResetDefaults();
    LoadControls();
    UpdateEnabling();
    SetModified(true);
}

bool CRynPrintBriefPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    // This check lets OnChange and OnReset use settings_ without testing it themselves.
    if (settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kChords:
    case kLyrics:
    case kSections:
    case kBeatMarkers:
        if (code != BN_CLICKED)
            break;
        // OnChange goes first because UpdateEnabling reads the values it saves.
        OnChange();
        UpdateEnabling();
        return true;
    case kRejoin:
    case kAboveLyrics:
    case kWholeSections:
        if (code != BN_CLICKED)
            break;
        OnChange();
        return true;
    case kSizing:
    case kSpacing:
    case kGaps:
    case kSlashBass:
    case kBeatChar:
    case kMarkerLabels:
        // The marker label list also answers its click.
        if (code != CBN_SELCHANGE && !(id == kMarkerLabels && code == BN_CLICKED))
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

void CRynPrintBriefPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 10);
    // The edits are already in the attached settings; an unmodified page has nothing for the
    // application to take over.
    if (!IsModified())
        return;
    // Sent, not posted: the application stores the copy before the sheet goes.
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}
