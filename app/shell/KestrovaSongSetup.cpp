// Song Setup: the song sheet over the open song, and what the song takes back from it.
#include "app/shell/KestrovaSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "app/shell/SongSheet.h"
#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynStyleLookup.h"
#include "music/songsheet/RynSongTypePage.h"
#include "music/app/RynApp.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/UiDefs.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "common/VrxTraceScope.h"

namespace {
// The same id as in KestrovaSong.cpp, which uses the trace numbers 1-3; the methods here go on
// from 4.
constexpr uint16_t kFileId = 9218;
}  // namespace

namespace {
// Numbers for AssertFail that tell which precondition failed. 443 covers both reasons for which
// OnSongSetup refuses: a sheet already open and a song that is not interactive.
constexpr uint16_t kCheckSheetOpen = 443;
constexpr uint16_t kCheckNotInteractive = 287;
constexpr uint16_t kCheckNoSheet = 288;
constexpr uint16_t kCheckNotSongSheet = 289;
constexpr uint16_t kCheckWizardOpen = 380;
constexpr uint16_t kCheckSongType = 320;
constexpr int kUntitled = 6231;
constexpr uint32_t kFirstChord = 0x89000001;
constexpr uint32_t kFirstScale = 0xAD500001;
} // namespace

// Runs the sheet modally and ignores its result, because the changes arrive through
// OnSongSheetApply while DoModal is still running.
void CKestrovaSong::OnSongSetup()
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_sheet != nullptr || !IsInteractive()) {
        AssertFail(kCheckSheetOpen);
        return;
    }
    CKepApp* app = KepGetApp();
    CSongSheet sheet(false, app != nullptr ? app->GetActivePopup() : nullptr);
    const CRynSongSettings& settings = GetSongSettings();
    // Stays null for a song without sections, and the sheet is then attached without one.
    const CRynSection* first = nullptr;
    if (settings.GetSections().GetCount() > 0)
        first = FindSection(settings.GetSections().GetAt(0)->id);
    sheet.Attach(settings, GetCredits(), GetStaffSettings(), GetSongFormulas(true), GetSongFormulas(false), first,
                 GetTitle());
    // The sheet lives on the stack, so m_sheet may point to it only while it runs.
    // OnSongSheetApply finds it there, and the reset keeps a later call from reaching a destroyed
    // sheet.
    m_sheet = &sheet;
    sheet.DoModal();
    m_sheet = nullptr;
}

// Asks first and replaces the song afterwards: the wizard works on local settings objects, and
// OnNewDocument is called only once it has ended without Cancel.
void CKestrovaSong::NewSong(bool plain)
{
    CVrxTraceScope trace(kFileId, 5);
    if (plain || !IsInteractive()) {
        OnNewDocument();
        return;
    }
    if (m_sheet != nullptr) {
        AssertFail(kCheckWizardOpen);
        return;
    }
    CKepApp* app = KepGetApp();
    CSongSettings settings;
    // The standard credits to fill in, the copyright year already there as in a plain new song.
    CRynCreditSettings credits;
    credits.SetDefaults();
    credits.SetCopyrightYear();
    CStaffSettings staff;
    staff.Init(1, 0);
    CRynFormulaSettings chords;
    chords.Init(3, 0);
    CRynFormulaSettings scales;
    scales.Init(2, 0);
    // The number is one more than the count of new documents so far: a count of 2 gives the
    // untitled name followed by 3, and without an application object it is 1.
    const std::string title =
        KepLoadString(kUntitled) + std::to_string((app != nullptr ? app->GetNewDocCount(0) : 0) + 1);
    CSongSheet sheet(true, app != nullptr ? app->GetActivePopup() : nullptr);
    sheet.Attach(settings, credits, staff, chords, scales, nullptr, title);
    m_sheet = &sheet;
    const int result = sheet.DoModal();
    m_sheet = nullptr;
    // Cancel leaves before OnNewDocument, so the open song is untouched.
    if (result == IDCANCEL)
        return;
    // A wizard that cannot be shown (its forms are missing) still gives the user a new song.
    if (result < 0) {
        OnNewDocument();
        return;
    }
    // The sheet has closed but still exists here, so its choices can be read. They are taken only
    // if the new document was really made, since they overwrite the song's settings.
    if (OnNewDocument())
        TakeWizardCopies(sheet);
}

// Copies the wizard's settings into the fresh song, then builds its first section according to the
// chosen song type.
void CKestrovaSong::TakeWizardCopies(const CSongSheet& sheet)
{
    CVrxTraceScope trace(kFileId, 6);
    const RynSongTypeChoices* choices = sheet.GetChosenType();
    CRynSongSettings& settings = GetSongSettings();
    settings.CopyFrom(sheet.GetSongSettings(), false);
    GetCredits().CopyFrom(sheet.GetCreditSettings(), false);
    GetStaffSettings().CopyFrom(sheet.GetStaffSettings(), false);
    CRynSectionArray& sections = GetSections();
    // Needs the settings copied above, because the sections are rebuilt from them.
    sections.Rebuild(settings);
    const int32_t pickup = settings.GetSections().GetCount() > 0 ? settings.GetSections().GetAt(0)->pickupBars : 0;
    RynLayoutRecord layout;
    // Missing choices count as type 0 and end in the default branch, which reports the failed
    // check; the title, modified flag and notice still follow.
    switch (choices != nullptr ? choices->songType : 0) {
    case 1:
        // The length includes the pickup and is at least one bar beyond it: pickup 1 and length 32
        // give 33, pickup 1 and length 0 give 2.
        sections.RefreshSection(0, settings, pickup + std::max(1, choices->songLength), nullptr);
        break;
    case 2: {
        const CRynApp* app = GetRynApp();
        CRynStyleManager* manager = app != nullptr ? app->GetStyleManager() : nullptr;
        // The style the user chose is read anew, and a problem with it told again.
        RynForgetStyleProblem(manager, choices->styleName);
        // Tempo and volume come from the style only if its settings are found; otherwise the
        // wizard's values stay.
        if (const CRynSongSettings* style = RynGetStyleSongSettings(manager, choices->styleName)) {
            settings.SetTempo(uint16_t(style->GetTempo()));
            settings.SetMasterVolume(style->GetVolume());
        }
        if (const CRynStaffSettings* staff = RynGetStyleStaffSettings(manager, choices->styleName))
            GetStaffSettings().CopyDisplayValues(*staff);
        layout.meters[0] = choices->timeSig;
        // Here the pickup is passed separately from the length, not added to it as for type 1.
        layout.barsBeforeMarker = pickup;
        layout.barsAfterMarker = std::max(1, choices->songLength);
        sections.BuildSimpleSection(0, settings, layout, kFirstChord, kFirstScale, nullptr);
        UpdateFormulaSets();
        break;
    }
    case 3:
        // The pickup is not used for this type, and the lengths go in as chosen, without the
        // minimum of one bar applied above.
        layout.substyleCount = choices->substyles;
        layout.meters[0] = choices->timeSig;
        layout.meters[1] = choices->timeSig2;
        layout.meters[2] = choices->timeSig3;
        layout.meters[3] = choices->timeSig4;
        layout.mainBars = choices->mainLength;
        layout.fillBars = choices->fillLength;
        layout.introBars = choices->introLength;
        layout.endingBars = choices->endingLength;
        sections.BuildStyleLayout(0, settings, layout);
        break;
    default:
        AssertFail(kCheckSongType);
        break;
    }
    if (CKepApp* app = KepGetApp())
        app->UpdateFrameTitle();
    SetModifiedFlag(true);
    SendNotice(kRynNoticeSongStructure);
}

void CKestrovaSong::OnSongSheetApply()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IsInteractive()) {
        AssertFail(kCheckNotInteractive);
        return;
    }
    if (m_sheet == nullptr) {
        AssertFail(kCheckNoSheet);
        return;
    }
    // m_sheet can hold any property sheet, so the cast makes sure that it is a song sheet with
    // copies to take.
    const auto* sheet = dynamic_cast<const CSongSheet*>(m_sheet);
    if (sheet == nullptr) {
        AssertFail(kCheckNotSongSheet);
        return;
    }
    TakeSetupCopies(*sheet);
}

// The order matters: record the old state for undo, copy the sheet's values, then refresh what
// depends on them. It relies on the caller's open transaction to make all of it one step.
void CKestrovaSong::TakeSetupCopies(const CSongSheet& sheet)
{
    CVrxTraceScope trace(kFileId, 8);
    CRynUndoManager& undo = GetUndoManager();
    CRynSongSettings& settings = GetSongSettings();
    const CRynSongSettings& edited = sheet.GetSongSettings();
    // A part the sheet left out takes its cells with it: they go into the same undo step, so
    // that undo brings the part back with everything it held.
    CRynSectionArray& sections = GetSections();
    // Must run before settings.CopyFrom, while the old part list is still there. If the song has
    // parts 1, 2 and 3 and the sheet kept 1 and 3, the lookup fails for 2, and its track is
    // recorded in every section that has one.
    for (int i = 0; i < settings.GetParts().GetCount(); ++i) {
        const uint16_t id = settings.GetParts().GetAt(i)->trackId;
        if (edited.GetParts().Lookup(id) != nullptr)
            continue;
        for (int s = 0; s < sections.GetCount(); ++s) {
            const CRynSection& section = *sections.GetAt(s);
            if (const int track = section.FindTrack(id); track != KEP_NONE)
                undo.RecordTrackArray(section.GetDescriptor().id, id, section.GetTrackArray(track));
        }
    }
    undo.RecordSongSettings(&settings);
    undo.RecordCredits(&GetCredits());
    undo.RecordStaffSettings(&GetStaffSettings());
    // True selects the chord formulas and false the scale formulas, matching the order in which
    // the sheet is given them.
    RecordFormulaSet(true);
    RecordFormulaSet(false);
    settings.CopyFrom(edited, false);
    GetCredits().CopyFrom(sheet.GetCreditSettings(), false);
    // Compared before the copy, since afterwards the two would no longer differ.
    const bool staffDiffers = GetStaffSettings().DiffersInContent(sheet.GetStaffSettings());
    GetStaffSettings().CopyFrom(sheet.GetStaffSettings(), false);
    GetSongFormulas(true).CopyFrom(sheet.GetFormulas(true), false);
    GetSongFormulas(false).CopyFrom(sheet.GetFormulas(false), false);
    UpdateFormulaSets();
    // KEP_NONE stands where the wizard passes a bar count, as the sheet's apply gives no new
    // length.
    if (sections.GetCount() > 0)
        sections.RefreshSection(0, settings, KEP_NONE, nullptr);
    SetModifiedFlag(true);
    SendNotice(kRynNoticeSongStructure);
    // Sent only for a real difference, because CKestrovaView answers it by laying out the staff
    // again.
    if (staffDiffers)
        SendNotice(kRynNoticeStaffChanged);
}
