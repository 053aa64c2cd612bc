/*
 * Maps report kinds and typed accessors onto numbered settings groups, and stores changes back to
 * them. A setter puts the new settings in the store, saves the group by its number, and in several
 * cases then broadcasts to the other instances or sets an empty report text. The numbers follow a
 * pattern for report kinds 5, 6 and 7: the sheet's own options sit in 251, 261 and 271, with the
 * page group one higher and the format group two higher. Group 208 has extra steps after loading
 * and after saving, because its password is handled apart from the group.
 */
#include "music/settings/RynConfigManager.h"

#include "common/VrxTraceScope.h"
#include "music/notation/RynStaffSettings.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynRecordSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynFormulaSettings.h"

namespace {
constexpr uint16_t kFileId = 2365;
}

// Kind 5 gives 252, for example. A kind not listed here is left to the base class, so its own
// report kinds keep working.
uint16_t CRynConfigManager::PageGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 12);
    switch (reportKind) {
    case 5:
        return 252;
    case 6:
        return 262;
    case 7:
        return 272;
    case 9:
        return 282;
    default:
        return CKepConfigManager::PageGroupOf(reportKind);
    }
}

uint16_t CRynConfigManager::FormatGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 13);
    switch (reportKind) {
    case 5:
        return 253;
    case 6:
        return 263;
    case 7:
        return 273;
    case 9:
        return 283;
    default:
        return CKepConfigManager::FormatGroupOf(reportKind);
    }
}

// Kind 9 is the one kind here with its own title group; the others, 5 to 7 included, use the base
// class's answer.
uint16_t CRynConfigManager::TitleGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 14);
    return reportKind == 9 ? 285 : CKepConfigManager::TitleGroupOf(reportKind);
}

// Returns 0 for every kind but 9, without asking the base class.
uint16_t CRynConfigManager::SheetGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 15);
    return reportKind == 9 ? 281 : 0;
}

// The second argument identifies the call and not the group: group 205 is fetched with 163, 188
// and 206 in different methods. The setters below test the result of GetTypedGroup for null, so
// callers should too.
CRynFormulaSettings* CRynConfigManager::GetFormulaSettings(bool chords) const
{
    CVrxTraceScope trace(kFileId, 16);
    return GetTypedGroup<CRynFormulaSettings>(chords ? 201 : 202, 92);
}

CRynMidiSettings* CRynConfigManager::GetMidiSettings() const
{
    CVrxTraceScope trace(kFileId, 17);
    return GetTypedGroup<CRynMidiSettings>(203, 117);
}

CRynSoundSettings* CRynConfigManager::GetSoundSettings() const
{
    CVrxTraceScope trace(kFileId, 18);
    return GetTypedGroup<CRynSoundSettings>(204, 140);
}

CRynSegmentSettings* CRynConfigManager::GetSegmentSettings() const
{
    CVrxTraceScope trace(kFileId, 19);
    return GetTypedGroup<CRynSegmentSettings>(205, 163);
}

CRynExportSettings* CRynConfigManager::GetExportSettings() const
{
    CVrxTraceScope trace(kFileId, 20);
    return GetTypedGroup<CRynExportSettings>(206, 223);
}

CRynRecordSettings* CRynConfigManager::GetRecordSettings() const
{
    CVrxTraceScope trace(kFileId, 21);
    return GetTypedGroup<CRynRecordSettings>(207, 266);
}

CRynNetworkSettings* CRynConfigManager::GetNetworkSettings() const
{
    CVrxTraceScope trace(kFileId, 22);
    return GetTypedGroup<CRynNetworkSettings>(208, 290);
}

CRynFrameSettings* CRynConfigManager::GetFrameSettings() const
{
    CVrxTraceScope trace(kFileId, 23);
    return GetTypedGroup<CRynFrameSettings>(251, 355);
}

CRynBriefSettings* CRynConfigManager::GetBriefSettings() const
{
    CVrxTraceScope trace(kFileId, 24);
    return GetTypedGroup<CRynBriefSettings>(261, 338);
}

CRynStaffSettings* CRynConfigManager::GetStaffSettings() const
{
    CVrxTraceScope trace(kFileId, 25);
    return GetTypedGroup<CRynStaffSettings>(271, 362);
}

// The store is updated before saving, since SaveGroups receives just the group number and not the
// settings. The result is that of the save.
bool CRynConfigManager::SetFormulaSettings(bool chords, const CRynFormulaSettings& settings)
{
    CVrxTraceScope trace(kFileId, 11);
    const uint16_t id = chords ? 201 : 202;
    SetGroup(id, settings);
    return SaveGroups(id);
}

bool CRynConfigManager::SetMidiSettings(const CRynMidiSettings& settings)
{
    CVrxTraceScope trace(kFileId, 1);
    SetGroup(203, settings);
    return SaveGroups(203);
}

bool CRynConfigManager::SetSoundSettings(const CRynSoundSettings& settings)
{
    CVrxTraceScope trace(kFileId, 2);
    SetGroup(204, settings);
    return SaveGroups(204);
}

// Changes the stored group in place through its pointer, so no SetGroup is needed. When the group
// cannot be had, nothing is saved or broadcast.
void CRynConfigManager::SetSegmentView(uint16_t trackId, const RynSegmentView* view)
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSegmentSettings* segment = GetTypedGroup<CRynSegmentSettings>(205, 188);
    if (segment == nullptr)
        return;
    segment->SetView(trackId, view);
    SaveGroups(205);
    BroadcastScope(kKepScopeOther, false);
}

// Works like SetSegmentView on the same group 205, so views and tool defaults are saved together
// whichever of them changed.
void CRynConfigManager::SetSegmentDefinition(uint16_t trackId, const CKepEventKernel* definition)
{
    CVrxTraceScope trace(kFileId, 4);
    CRynSegmentSettings* segment = GetTypedGroup<CRynSegmentSettings>(205, 206);
    if (segment == nullptr)
        return;
    segment->SetToolDefaults(trackId, definition);
    SaveGroups(205);
    BroadcastScope(kKepScopeOther, false);
}

// Edits the stored group directly, leaving it to Store to file the options under the song's path.
// The save comes before the broadcast, so other instances are told after the save has been
// attempted.
void CRynConfigManager::SetExportOptions(const std::string& songPath, const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 5);
    CRynExportSettings* exports = GetTypedGroup<CRynExportSettings>(206, 249);
    if (exports == nullptr)
        return;
    exports->Store(songPath, options);
    SaveGroups(206);
    BroadcastScope(kKepScopeOther, false);
}

void CRynConfigManager::SetRecordSettings(const CRynRecordSettings& settings)
{
    CVrxTraceScope trace(kFileId, 6);
    SetGroup(207, settings);
    SaveGroups(207);
    BroadcastScope(kKepScopeOther, false);
}

// The result is the broadcast's, whereas SetMidiSettings and SetSoundSettings return the save's.
// The password is dealt with in AfterSaveGroup.
bool CRynConfigManager::SetNetworkSettings(const CRynNetworkSettings& settings)
{
    CVrxTraceScope trace(kFileId, 7);
    SetGroup(208, settings);
    SaveGroups(208);
    return BroadcastScope(kKepScopeOther, false);
}

void CRynConfigManager::SetFrameSettings(const CRynFrameSettings& settings)
{
    CVrxTraceScope trace(kFileId, 8);
    SetGroup(251, settings);
    SaveGroups(251);
    // Kind 5 is the report whose page and format groups are 252 and 253, next to the 251 saved
    // here. SetBriefSettings and SetStaffSettings pair 261 with kind 6 and 271 with kind 7 in the
    // same way.
    SetReportText(5, {});
}

void CRynConfigManager::SetBriefSettings(const CRynBriefSettings& settings)
{
    CVrxTraceScope trace(kFileId, 9);
    SetGroup(261, settings);
    SaveGroups(261);
    SetReportText(6, {});
}

void CRynConfigManager::SetStaffSettings(const CRynStaffSettings& settings)
{
    CVrxTraceScope trace(kFileId, 10);
    SetGroup(271, settings);
    SaveGroups(271);
    SetReportText(7, {});
}

// The password is filled in before the base class does its own work on the group, so the base sees
// complete network settings.
bool CRynConfigManager::PostLoadFix(CKepSettings& settings, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 26);
    if (id == 208) {
        if (auto* network = dynamic_cast<CRynNetworkSettings*>(&settings))
            network->LoadPassword();
    }
    return CKepConfigManager::PostLoadFix(settings, id);
}

// The cast is to a const object: the password is stored from the settings as saved, without
// changing them.
void CRynConfigManager::AfterSaveGroup(uint16_t id, const CKepSettings& settings)
{
    CVrxTraceScope trace(kFileId, 27);
    if (id == 208) {
        if (const auto* network = dynamic_cast<const CRynNetworkSettings*>(&settings))
            network->SavePassword();
    }
    CKepConfigManager::AfterSaveGroup(id, settings);
}
