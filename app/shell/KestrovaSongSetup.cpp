// Song Setup: the song sheet over the open song, and what the song takes back from it.
#include "app/shell/KestrovaSong.h"

#include "app/shell/SongSheet.h"
#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynSegmentArray.h"

namespace {
constexpr uint16_t kCheckSheetOpen = 443;
constexpr uint16_t kCheckNotInteractive = 287;
constexpr uint16_t kCheckNoSheet = 288;
} // namespace

void CKestrovaSong::OnSongSetup()
{
    if (m_sheet != nullptr || !IsInteractive()) {
        AssertFail(kCheckSheetOpen);
        return;
    }
    CKepApp* app = KepGetApp();
    CSongSheet sheet(false, app != nullptr ? app->GetActivePopup() : nullptr);
    const CRynSongSettings& settings = GetSongSettings();
    const CRynSection* first = nullptr;
    if (settings.GetSections().GetCount() > 0)
        first = FindSection(settings.GetSections().GetAt(0)->id);
    sheet.Attach(settings, GetCredits(), GetStaffSettings(), GetSongFormulas(true), GetSongFormulas(false), first,
                 GetTitle());
    m_sheet = &sheet;
    sheet.DoModal();
    m_sheet = nullptr;
}

void CKestrovaSong::OnSongSheetApply()
{
    if (!IsInteractive()) {
        AssertFail(kCheckNotInteractive);
        return;
    }
    if (m_sheet == nullptr) {
        AssertFail(kCheckNoSheet);
        return;
    }
    TakeSetupCopies(*m_sheet);
}

void CKestrovaSong::TakeSetupCopies(const CSongSheet& sheet)
{
    CRynUndoManager& undo = GetUndoManager();
    CRynSongSettings& settings = GetSongSettings();
    const CRynSongSettings& edited = sheet.GetSongSettings();
    // A part the sheet left out takes its cells with it: they go into the same undo step, so
    // that undo brings the part back with everything it held.
    CRynSectionArray& sections = GetSections();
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
    settings.CopyFrom(edited, false);
    GetCredits().CopyFrom(sheet.GetCreditSettings(), false);
    const bool staffDiffers = GetStaffSettings().DiffersInContent(sheet.GetStaffSettings());
    GetStaffSettings().CopyFrom(sheet.GetStaffSettings(), false);
    GetSongFormulas(true).CopyFrom(sheet.GetFormulas(true), false);
    GetSongFormulas(false).CopyFrom(sheet.GetFormulas(false), false);
    UpdateFormulaSets();
    if (sections.GetCount() > 0)
        sections.RefreshSection(0, settings, KEP_NONE, nullptr);
    SetModifiedFlag(true);
    SendNotice(kRynNoticeSongStructure);
    if (staffDiffers)
        SendNotice(kRynNoticeStaffChanged);
}
