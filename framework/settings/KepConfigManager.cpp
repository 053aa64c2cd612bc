/*
 * Holds a program's settings in memory as groups, one object per registered record, and moves them
 * between those objects and string values under the current user's registry key. RegisterGroups
 * has to run first, because loading, saving and lookup all go through the records it stores.
 * LoadAll is the startup path: it loads the groups, compares the user's stamps with the
 * installation's, and on a difference resets settings or fills the user's folders. Edits go the
 * other way: a setter changes the live object, saves its group and, for some groups, clears a
 * stored report text and broadcasts a scope. Stored values that a group refuses are replaced with
 * defaults after the store file has been copied aside.
 */
#include "framework/settings/KepConfigManager.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxSystem.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "common/VrxFormat.h"
#include "framework/foundation/KepFileUtility.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "framework/settings/KepUserFiles.h"
#include "platform/registry/RegKey.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
// Goes to each trace scope together with a number for the function. The numbers run from 1 to 63
// without a repeat but not in source order, so a new function takes the next free one.
constexpr uint16_t kFileId = 1095;

// Result of IndexOfGroup for an unknown id. It lies outside the range of real indexes, so callers
// must test for it before casting to size_t.
constexpr int32_t kNone = INT32_MIN;
constexpr uint32_t kReadWrite = kRegKeyRead | kRegKeyWrite; // 2001F
constexpr int kUserFolderSelector = 6;
constexpr char kRecentFiles[] = "Recent Files";
constexpr char kReports[] = "Reports";

const char kInstallMessage[] = "#vrem# is not installed properly. The settings for the installation on this computer cannot be "
                               "found, so it cannot not operate correctly.\n\nYou must reinstall this software before you can "
                               "use it.";

const char kSettingsNotSavedMessage[] = "#vrem# could not save its settings. The changes stay in effect until #vrem# "
                                        "is closed, but they are not stored.\n\nThe disk may be full, or the settings "
                                        "file may not be writable:\n%s";
const char kFilesNotCopiedMessage[] = "#vrem# could not copy all of its files into your folder:\n%s\n\nThe disk may be "
                                      "full. #vrem# will try again the next time it starts.";
constexpr uint32_t kWarningBox = 0x30; // MB_ICONEXCLAMATION

// The shower lives in a function-local static, so it is built on first use and exists before any
// caller needs it. Returning a reference lets KepSetMessageShower replace it in place. Until then
// messages go to stderr and the box type is ignored.
KepMessageShower& MessageShower()
{
    CVrxTraceScope trace(kFileId, 41);
    static KepMessageShower shower = [](const std::string& text, uint32_t) { std::fprintf(stderr, "%s\n", text.c_str()); };
    return shower;
}

std::string ProductName()
{
    CVrxTraceScope trace(kFileId, 42);
    return VrxGetProductName(VrxGetProductCode(), false);
}

// The machine-wide install values; empty when the key does not open. Read access only.
KepStringMap ReadInstallValues()
{
    CVrxTraceScope trace(kFileId, 43);
    KepStringMap values;
    if (const auto key = VrxOpenInstallKey(ProductName(), false))
        CKepConfigManager::ReadKeyToMap(values, *key);
    return values;
}

// Puts the detail into the format's %s first and expands the #vrem# marks afterwards. Nothing is
// shown when the shower is empty.
void ShowMessage(const char* format, const std::string& detail, uint32_t type)
{
    CVrxTraceScope trace(kFileId, 44);
    if (MessageShower())
        MessageShower()(VrxExpandPlaceholders(VrxFormatText(format, { detail }), VrxGetProductCode(), VrxGetBuildWord()), type);
}

// A missing name and an empty value give the same result. LoadAll relies on this: an installation
// without a stamp yields an empty string, which it does not accept as a match.
std::string ValueOf(const KepStringMap& map, const char* name)
{
    CVrxTraceScope trace(kFileId, 45);
    const auto found = map.find(name);
    return found == map.end() ? std::string() : found->second;
}
} // namespace

void KepSetMessageShower(KepMessageShower shower)
{
    CVrxTraceScope trace(kFileId, 46);
    MessageShower() = std::move(shower);
}

bool KepCheckInstallation(bool showMessage)
{
    CVrxTraceScope trace(kFileId, 1);
    // Reading is all the check needs; the installation's values belong to whoever installed.
    std::string folder;
    // The order matters: the key must open before the folder is read, and VrxReadAppFolder fills
    // the string that VrxCheckPath then tests. The first failing step ends the chain.
    const bool installed = VrxOpenInstallKey(ProductName(), false) != nullptr && VrxReadAppFolder(folder, ProductName())
        && VrxCheckPath(folder, 1, 1) != 0;
    if (!installed && showMessage)
        MessageShower()(VrxExpandPlaceholders(kInstallMessage, VrxGetProductCode(), VrxGetBuildWord()), 0x10);
    return installed;
}

CKepConfigManager::CKepConfigManager()
{
    CVrxTraceScope trace(kFileId, 2);
    // The default sender does nothing and reports success, so setters that broadcast work before a
    // real sender is set.
    m_scopeSender = [](uint32_t, bool) { return true; };
}

CKepConfigManager::~CKepConfigManager()
{
    CVrxTraceScope trace(kFileId, 47);
    UnregisterAll();
}

// Called by LoadGroup after a group has been read or reset. Returning true makes LoadGroup write
// the group back; this version changes nothing and so causes no write.
bool CKepConfigManager::PostLoadFix(CKepSettings&, uint16_t)
{
    CVrxTraceScope trace(kFileId, 48);
    return false;
}

// Maps a report kind to the id of its page group. Zero means the kind has no such group, and
// callers must test for it before a lookup, since RecordsOf takes zero as "all groups". Here kind
// 1 gives 153 and kind 2 gives 0.
uint16_t CKepConfigManager::PageGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 49);
    return reportKind == 1 ? 153 : 0;
}

uint16_t CKepConfigManager::FormatGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 50);
    return reportKind == 1 ? 154 : 0;
}

uint16_t CKepConfigManager::TitleGroupOf(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 51);
    return reportKind == 1 ? 152 : 0;
}

// Called at the end of each SaveGroup, whether or not the write succeeded.
void CKepConfigManager::AfterSaveGroup(uint16_t, const CKepSettings&)
{
}

// Replaces the whole set of groups. Only the address of each record is kept, so the array must
// outlive the registration. The order of the array becomes the order in which groups are loaded,
// reset and saved.
void CKepConfigManager::RegisterGroups(int count, const KepGroupRecord* records)
{
    CVrxTraceScope trace(kFileId, 3);
    UnregisterAll();
    for (int index = 0; index < count; ++index) {
        const KepGroupRecord& record = records[index];
        // The first record with an id wins; a later duplicate, or a record without a class, is
        // skipped and the rest still register.
        if (m_groups.count(record.id) != 0 || record.settingsClass == nullptr) {
            AssertFail(1621);
            continue;
        }
        std::unique_ptr<CKepSettings> settings = record.settingsClass->create();
        if (!settings) {
            AssertFail(1622);
            continue;
        }
        settings->Init(record.variant, record.qualifier);
        // The record and its object are added together, after every check has passed. That keeps
        // m_records and m_groups in step, which is why other methods can call
        // m_groups.at(record.id) without a test.
        m_records.push_back(&record);
        m_groups[record.id] = std::move(settings);
    }
}

// Destroys the settings objects, so pointers obtained earlier from GetGroup or the typed getters
// are invalid afterwards.
void CKepConfigManager::UnregisterAll()
{
    CVrxTraceScope trace(kFileId, 4);
    m_groups.clear();
    m_records.clear();
}

int32_t CKepConfigManager::IndexOfGroup(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 52);
    for (size_t index = 0; index < m_records.size(); ++index) {
        if (m_records[index]->id == id)
            return int32_t(index);
    }
    return kNone;
}

// The pointer stays owned by the manager and refers to the live object: a change made through it
// takes effect at once but is stored only by a later save.
CKepSettings* CKepConfigManager::GetGroup(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 5);
    const auto found = m_groups.find(id);
    if (found == m_groups.end()) {
        AssertFail(1623);
        return nullptr;
    }
    return found->second.get();
}

// Builds a separate object of the group's class, set up with the record's variant and qualifier
// but without the live or stored values. The caller owns it and can edit it, then hand it back
// through a setter, where SetGroup checks its class.
std::unique_ptr<CKepSettings> CKepConfigManager::CreateGroupObject(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 6);
    const int32_t index = IndexOfGroup(id);
    if (index == kNone) {
        AssertFail(1624);
        return nullptr;
    }
    const KepGroupRecord& record = *m_records[size_t(index)];
    std::unique_ptr<CKepSettings> settings = record.settingsClass->create();
    settings->Init(record.variant, record.qualifier);
    return settings;
}

void CKepConfigManager::SetGroup(uint16_t id, const CKepSettings& settings)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepSettings* live = GetGroup(id);
    if (live == nullptr)
        return;
    // GetGroup has just found the id, and both containers hold the same ids, so the index is valid
    // here without a test for kNone.
    const KepSettingsClass& expected = m_records[size_t(IndexOfGroup(id))]->settingsClass[0];
    // Class descriptors are compared by address, so each class must have one descriptor object.
    // Both sides are checked because CopyFrom would otherwise mix the fields of different types.
    if (&live->GetClass() != &expected || &settings.GetClass() != &expected) {
        AssertFail(1625);
        return;
    }
    live->CopyFrom(settings, false);
}

CKepDisplaySettings* CKepConfigManager::GetDisplaySettings() const
{
    CVrxTraceScope trace(kFileId, 53);
    return GetTypedGroup<CKepDisplaySettings>(101, 1626);
}

CKepLayoutSettings* CKepConfigManager::GetLayoutSettings() const
{
    CVrxTraceScope trace(kFileId, 54);
    return GetTypedGroup<CKepLayoutSettings>(102, 1626);
}

CKepGeneralSettings* CKepConfigManager::GetGeneralSettings() const
{
    CVrxTraceScope trace(kFileId, 55);
    return GetTypedGroup<CKepGeneralSettings>(103, 1626);
}

CKepHiddenSettings* CKepConfigManager::GetHiddenSettings() const
{
    CVrxTraceScope trace(kFileId, 56);
    return GetTypedGroup<CKepHiddenSettings>(104, 1626);
}

CKepTopicSettings* CKepConfigManager::GetTopicSettings() const
{
    CVrxTraceScope trace(kFileId, 57);
    return GetTypedGroup<CKepTopicSettings>(151, 1626);
}

CKepPageSettings* CKepConfigManager::GetPageSettings(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 37);
    const uint16_t id = PageGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return nullptr;
    }
    return GetTypedGroup<CKepPageSettings>(id, 1626);
}

CKepFormatSettings* CKepConfigManager::GetFormatSettings(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 38);
    const uint16_t id = FormatGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return nullptr;
    }
    return GetTypedGroup<CKepFormatSettings>(id, 1626);
}

CKepTitleSettings* CKepConfigManager::GetTitleSettings(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 39);
    const uint16_t id = TitleGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return nullptr;
    }
    return GetTypedGroup<CKepTitleSettings>(id, 1626);
}

bool CKepConfigManager::IsLandscape(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Tested before GetPageSettings, which asserts on a kind without a page group. Such a kind
    // simply counts as not landscape here.
    if (PageGroupOf(reportKind) == 0)
        return false;
    const CKepPageSettings* page = GetPageSettings(reportKind);
    return page != nullptr && page->IsLandscape();
}

// Turns an id into the list that the load, save and reset loops run over: 0 gives all records in
// registration order, a known id gives one. An unknown id asserts and gives an empty list, so
// those loops do nothing.
std::vector<const KepGroupRecord*> CKepConfigManager::RecordsOf(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 40);
    if (id == 0)
        return m_records;
    const int32_t index = IndexOfGroup(id);
    if (index == kNone) {
        AssertFail(1628);
        return {};
    }
    return { m_records[size_t(index)] };
}

bool CKepConfigManager::LoadGroups(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 9);
    bool result = true;
    // Cleared per call, so one load pass makes at most one copy of the store file, however many
    // groups are damaged.
    m_keptDamagedFile = false;
    // LoadGroup stands before the && so that it runs even when an earlier group failed; the other
    // way round, one damaged group would leave the later ones unloaded.
    for (const KepGroupRecord* record : RecordsOf(id))
        result = LoadGroup(*record) && result;
    return result;
}

// Three outcomes are possible. Stored values that read well give true. Stored values that are
// refused give defaults, a copy of the file, a save and false. An empty key whose class refuses it
// gives defaults and a save, but still true. A key that cannot be opened leaves the map empty and
// is handled like a fresh user.
bool CKepConfigManager::LoadGroup(const KepGroupRecord& record)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepSettings& settings = *m_groups.at(record.id);
    KepStringMap map;
    if (const auto key = OpenGroupKey(record.subKey1, record.subKey2, record.subKey3, true))
        ReadKeyToMap(map, *key);
    // A group never stored (a fresh user) takes its defaults: nothing was damaged, so nothing
    // is kept aside. It is written only when its class refuses an empty key.
    const bool stored = !map.empty();
    const bool read = settings.ReadFromMap(map);
    if (!read) {
        settings.ResetDefaults();
        if (stored)
            KeepDamagedFile();
    }
    // Runs after the reset, so the fix sees the values that will be in use, and before the save,
    // so that its changes are stored as well.
    const bool fixSaves = PostLoadFix(settings, record.id);
    if (fixSaves || !read)
        SaveGroup(record);
    return read || !stored;
}

// Before a group that failed to read is saved over, the user's file is kept as it was.
void CKepConfigManager::KeepDamagedFile()
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_keptDamagedFile)
        return;
    // Set before the copy is tried, so a failed copy is not repeated in the same pass. A second
    // copy would do harm: by then the first damaged group has been saved over, and
    // overwrite_existing would replace the good copy with the changed file.
    m_keptDamagedFile = true;
    const std::string file = RegGetStoreFile(RegRoot::CurrentUser);
    if (file.empty())
        return;
    std::error_code error;
    // The error code overload keeps a failed copy from throwing; loading goes on without the copy.
    std::filesystem::copy_file(file, file + ".bad", std::filesystem::copy_options::overwrite_existing, error);
}

// Tries each selected group even after one has failed. The message is shown here and not in
// SaveGroup, so five failing groups give one box instead of five.
bool CKepConfigManager::SaveGroups(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 12);
    bool result = true;
    for (const KepGroupRecord* record : RecordsOf(id))
        result = SaveGroup(*record) && result;
    if (!result)
        ReportNotSaved();
    return result;
}

// A change that cannot be stored (a full disk, a settings file that cannot be written) is
// kept in memory and said once; the file on disk stays as it was.
void CKepConfigManager::ReportNotSaved() const
{
    CVrxTraceScope trace(kFileId, 58);
    ShowMessage(kSettingsNotSavedMessage, RegGetStoreFile(RegRoot::CurrentUser), kWarningBox);
}

bool CKepConfigManager::SaveGroup(const KepGroupRecord& record)
{
    CVrxTraceScope trace(kFileId, 13);
    const CKepSettings& settings = *m_groups.at(record.id);
    KepStringMap map;
    settings.WriteToMap(map);
    const auto key = OpenGroupKey(record.subKey1, record.subKey2, record.subKey3, true);
    // A key that does not open counts as not saved. The live object is untouched either way, so
    // the session keeps its values.
    const bool saved = key != nullptr && WriteMapToKey(map, *key);
    AfterSaveGroup(record.id, settings);
    return saved;
}

void CKepConfigManager::ResetGroups(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 14);
    for (const KepGroupRecord* record : RecordsOf(id))
        m_groups.at(record->id)->ResetDefaults();
}

// The startup sequence. The stamps are read before anything is written, the groups are loaded
// next, and only then are they reset or the folders filled, since the folder paths come from the
// general settings. The user's stamps are written last: a start that breaks off earlier leaves the
// old ones, and the next start does the work again.
void CKepConfigManager::LoadAll()
{
    CVrxTraceScope trace(kFileId, 15);
    const KepStringMap install = ReadInstallValues();
    const std::string regStamp = ValueOf(install, "Regstamp");
    const std::string fileStamp = ValueOf(install, "Filestamp");
    if (m_records.empty()) {
        AssertFail(1629);
        return;
    }
    // A non-zero product value asks for the user folders to be filled; a matching Filestamp below
    // withdraws the request.
    bool copyFolders = VrxGetProductValue(VrxGetProductCode(), kUserFolderSelector) != 0;
    // Starts as true so that a missing user key or a missing Regstamp counts as different, as for
    // a first start.
    bool stampDiffers = true;
    KepStringMap user;
    if (const auto key = OpenGroupKey(nullptr, nullptr, nullptr, false)) {
        ReadKeyToMap(user, *key);
        const auto userReg = user.find("Regstamp");
        // Equal stamps match only when they are not empty. With "7" on both sides the settings are
        // kept; with "6" against "7", or with both empty, they are reset.
        if (userReg != user.end())
            stampDiffers = userReg->second != regStamp || userReg->second.empty();
        const auto userFile = user.find("Filestamp");
        if (userFile != user.end() && userFile->second == fileStamp && !userFile->second.empty())
            copyFolders = false;
    }
    LoadGroups(0);
    m_userFilesFailed.clear();
    // The ordinary start: nothing has changed, so the loaded values stay and the stamps are not
    // rewritten. Damaged copies in the user folders are still looked for.
    if (!stampDiffers && !copyFolders) {
        RepairUserFiles();
        ReportUserFilesFailed();
        return;
    }
    if (stampDiffers) {
        // The values just loaded are dropped here. Resetting first means that a setting the
        // installation says nothing about ends up at its default and not at the user's old value.
        ResetGroups(0);
        ApplyInstallValues(install, copyFolders);
        SaveGroups(0);
    }
    // Must follow the reset and ApplyInstallValues, because the target paths are read from the
    // live general settings.
    if (copyFolders)
        SetUpUserFolders();
    RepairUserFiles();
    // The map still holds what was read from the key, so the write below carries the user's other
    // values along with the new stamps.
    user["Regstamp"] = regStamp;
    // Files that could not be copied are copied again at the next start.
    if (m_userFilesFailed.empty())
        user["Filestamp"] = fileStamp;
    // Reported once, after both the filling and the repair have had the chance to note a failure.
    ReportUserFilesFailed();
    if (const auto key = OpenGroupKey(nullptr, nullptr, nullptr, true))
        WriteMapToKey(user, *key);
}

// Does the same reset, apply and save as LoadAll on a changed stamp, but leaves the stamps and the
// user's folders alone.
void CKepConfigManager::ResetToInstallValues()
{
    CVrxTraceScope trace(kFileId, 16);
    const KepStringMap install = ReadInstallValues();
    ResetGroups(0);
    ApplyInstallValues(install, false);
    SaveGroups(0);
}

// Memory is changed before the store, so when the save fails the edit still holds until the
// program closes, as the message tells the user.
bool CKepConfigManager::SaveEditedGroup(uint16_t id, const CKepSettings& settings)
{
    CVrxTraceScope trace(kFileId, 59);
    SetGroup(id, settings);
    return SaveGroups(id);
}

// Empties the report text kept in the hidden settings. Through SetReportText this also saves group
// 104 and broadcasts, so each setter that calls it causes a second save.
void CKepConfigManager::ClearReportTextAfterEdit(uint16_t reportKind)
{
    CVrxTraceScope trace(kFileId, 60);
    SetReportText(reportKind, {});
}

bool CKepConfigManager::SetDisplaySettings(const CKepDisplaySettings& settings)
{
    CVrxTraceScope trace(kFileId, 17);
    return SaveEditedGroup(101, settings);
}

bool CKepConfigManager::SetLayoutSettings(const CKepLayoutSettings& settings)
{
    CVrxTraceScope trace(kFileId, 18);
    return SaveEditedGroup(102, settings);
}

// Changes one item in the live object and then stores the whole group; false means that there is
// no layout group or that the save failed.
bool CKepConfigManager::SetLayoutItem(uint16_t itemId, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepLayoutSettings* layout = GetLayoutSettings();
    if (layout == nullptr)
        return false;
    layout->SetItem(itemId, value);
    return SaveGroups(102);
}

bool CKepConfigManager::SetGeneralSettings(const CKepGeneralSettings& settings)
{
    CVrxTraceScope trace(kFileId, 20);
    return SaveEditedGroup(103, settings);
}

bool CKepConfigManager::SetGeneralItem(uint16_t itemId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepGeneralSettings* general = GetGeneralSettings();
    if (general == nullptr)
        return false;
    general->SetItem(itemId, value);
    return SaveGroups(103);
}

bool CKepConfigManager::SetHiddenItem(uint16_t itemId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepHiddenSettings* hidden = GetHiddenSettings();
    if (hidden == nullptr)
        return false;
    hidden->SetItem(itemId, value);
    const bool saved = SaveGroups(104);
    // Sent after the save, so a receiver that reads the store again finds the new value. It is
    // sent after a failed save too, and its own result does not affect the returned one.
    BroadcastScope(kKepScopeOther, false);
    return saved;
}

bool CKepConfigManager::SetReportText(uint16_t reportKind, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepHiddenSettings* hidden = GetHiddenSettings();
    if (hidden == nullptr)
        return false;
    hidden->SetReportText(reportKind, text);
    const bool saved = SaveGroups(104);
    BroadcastScope(kKepScopeOther, false);
    return saved;
}

bool CKepConfigManager::SetTopicSettings(const CKepTopicSettings& settings)
{
    CVrxTraceScope trace(kFileId, 24);
    const bool saved = SaveEditedGroup(151, settings);
    // Report kind 1 is fixed here because the topic group is not chosen by kind. The result
    // returned is that of the topic save, not of this clearing.
    ClearReportTextAfterEdit(1);
    return saved;
}

bool CKepConfigManager::SetFormatSettings(uint16_t reportKind, const CKepFormatSettings& settings)
{
    CVrxTraceScope trace(kFileId, 25);
    const uint16_t id = FormatGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return false;
    }
    const bool saved = SaveEditedGroup(id, settings);
    // Done whether or not the save succeeded, since the live format has changed in both cases.
    ClearReportTextAfterEdit(reportKind);
    return saved;
}

bool CKepConfigManager::SetPageSettings(uint16_t reportKind, const CKepPageSettings& settings)
{
    CVrxTraceScope trace(kFileId, 26);
    const uint16_t id = PageGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return false;
    }
    const bool saved = SaveEditedGroup(id, settings);
    ClearReportTextAfterEdit(reportKind);
    return saved;
}

bool CKepConfigManager::SetTitleSettings(uint16_t reportKind, const CKepTitleSettings& settings)
{
    CVrxTraceScope trace(kFileId, 27);
    const uint16_t id = TitleGroupOf(reportKind);
    if (id == 0) {
        AssertFail(1627);
        return false;
    }
    const bool saved = SaveEditedGroup(id, settings);
    ClearReportTextAfterEdit(reportKind);
    return saved;
}

// A null list means there is nothing to store and leaves the key untouched. An empty list is
// different: it writes an empty map.
void CKepConfigManager::SaveRecentFiles(const std::vector<std::string>* files)
{
    CVrxTraceScope trace(kFileId, 28);
    if (files == nullptr)
        return;
    const auto key = OpenGroupKey(kRecentFiles, nullptr, nullptr, true);
    if (!key)
        return;
    KepStringMap map;
    // The number in the name is the position in the list, and empty entries are left out: "a", "",
    // "c" is stored as File0 and File2.
    for (size_t index = 0; index < files->size(); ++index) {
        if (!(*files)[index].empty())
            map["File" + std::to_string(index)] = (*files)[index];
    }
    WriteMapToKey(map, *key);
}

// Stores the page count first and then the recent files. With a null list only the page count is
// written.
void CKepConfigManager::SaveReportState(const std::vector<std::string>* files, uint32_t previewPages)
{
    CVrxTraceScope trace(kFileId, 29);
    if (const auto key = OpenGroupKey(kReports, nullptr, nullptr, true))
        WriteMapToKey({ { "PreviewPages", VrxDwordToText(previewPages) } }, *key);
    SaveRecentFiles(files);
}

// The caller sets the size of the list beforehand; it decides how many slots are filled.
// previewPages keeps the caller's value when nothing is stored or the text is not a number, so it
// should come in holding a default.
void CKepConfigManager::LoadRecentFiles(std::vector<std::string>* files, uint32_t& previewPages)
{
    CVrxTraceScope trace(kFileId, 30);
    if (const auto key = OpenGroupKey(kReports, nullptr, nullptr, true)) {
        std::string text;
        uint32_t pages = 0;
        if (key->QueryString("PreviewPages", text) && VrxTextToDword(pages, text))
            previewPages = pages;
    }
    if (files == nullptr)
        return;
    KepStringMap map;
    if (const auto key = OpenGroupKey(kRecentFiles, nullptr, nullptr, false))
        ReadKeyToMap(map, *key);
    bool missing = false;
    for (size_t index = 0; index < files->size(); ++index) {
        const auto found = map.find("File" + std::to_string(index));
        // Once a number is missing, the flag stays set and the remaining slots are blanked. With
        // File0 and File2 stored and three slots, the result is File0 and two empty strings.
        // Entries left in the list from before are overwritten too.
        missing = missing || found == map.end();
        (*files)[index] = missing ? std::string() : found->second;
    }
}

// Opens a key below the product's own key for the current user. LoadAll passes three nulls to
// reach the product key itself, where the stamps are kept. The result is null when the path cannot
// be built or the key does not open, so each caller has to test it.
std::unique_ptr<CRegKey> CKepConfigManager::OpenGroupKey(
    const char* subKey1, const char* subKey2, const char* subKey3, bool create) const
{
    CVrxTraceScope trace(kFileId, 31);
    std::string path;
    const std::string product = ProductName();
    if (!VrxBuildSoftwareKeyPath(path, 260, VrxGetMakerKeyName().c_str(), product.c_str(), subKey1, subKey2, subKey3))
        return nullptr;
    return VrxOpenRegKey(RegRoot::CurrentUser, path, kReadWrite, create);
}

void CKepConfigManager::ReadKeyToMap(KepStringMap& map, const CRegKey& key)
{
    CVrxTraceScope trace(kFileId, 32);
    // Earlier contents are dropped, so the map mirrors the key and is not a merge of two keys.
    map.clear();
    std::vector<std::pair<std::string, std::string>> values;
    key.ReadStrings(values);
    for (auto& [name, text] : values)
        map[name] = std::move(text);
}

// Hands over the full set of values in one call, so a caller that wants to keep other values of
// the key must have them in the map, as LoadAll does with the stamps.
bool CKepConfigManager::WriteMapToKey(const KepStringMap& map, CRegKey& key)
{
    CVrxTraceScope trace(kFileId, 33);
    return key.ReplaceStrings({ map.begin(), map.end() });
}

bool CKepConfigManager::DeleteAllValues(CRegKey& key)
{
    CVrxTraceScope trace(kFileId, 34);
    return key.ReplaceStrings({});
}

// Creates the user's folders and fills them from folders of the same purpose below the application
// folder. A failure on one folder does not stop the others; it turns the result false. LoadAll
// ignores that result and goes by the noted failures.
bool CKepConfigManager::SetUpUserFolders()
{
    CVrxTraceScope trace(kFileId, 35);
    namespace fs = std::filesystem;
    bool result = true;
    std::string appFolder;
    result = VrxReadAppFolder(appFolder, ProductName()) && result;
    std::string dataRoot;
    std::error_code error;
    if (VrxDocumentsPath(dataRoot, ProductName())) {
        // create_directories returns false for a folder that already exists, so is_directory is
        // asked first; without it an existing folder would count as a failure.
        if (!fs::is_directory(dataRoot, error) && !fs::create_directories(dataRoot, error))
            result = false;
    } else {
        result = false;
    }
    const CKepGeneralSettings* general = GetGeneralSettings();
    if (general == nullptr)
        return false;
    const KepFolderItems folders = general->GetFolderItems();
    std::vector<std::string> names;
    // The names are parallel to folders.ids: the name at position 1 is the source for the path at
    // position 1. Adding or moving one means changing both.
    VrxSplitText(names, folders.names != nullptr ? folders.names : "", "|");
    for (int index = 0; index < folders.userFolderCount; ++index) {
        const std::string path = general->GetString(folders.ids[index]);
        if (path.empty()) {
            result = false;
            continue;
        }
        if (!fs::is_directory(path, error) && !fs::create_directories(path, error)) {
            result = false;
            NoteUserFilesFailed(path);
            continue;
        }
        // The folder has been created by now; only the filling is skipped. With the names "A|B"
        // and three user folders, the third is created but stays without copied files.
        if (appFolder.empty() || size_t(index) >= names.size())
            continue;
        const std::string source = VrxJoinPath(appFolder, names[size_t(index)]);
        if (!fs::is_directory(source, error))
            continue;
        // What the user already has under that name stays as it is.
        if (!CKepUserFiles::CopyMissing(source, path)) {
            result = false;
            NoteUserFilesFailed(path);
        }
    }
    return result;
}

// Copies that an earlier start left empty or cut (a full disk, a crash) are made whole.
void CKepConfigManager::RepairUserFiles()
{
    CVrxTraceScope trace(kFileId, 61);
    std::string appFolder;
    const CKepGeneralSettings* general = GetGeneralSettings();
    if (general == nullptr || !VrxReadAppFolder(appFolder, ProductName()) || appFolder.empty())
        return;
    const KepFolderItems folders = general->GetFolderItems();
    std::vector<std::string> names;
    VrxSplitText(names, folders.names != nullptr ? folders.names : "", "|");
    for (int index = 0; index < folders.userFolderCount && size_t(index) < names.size(); ++index) {
        const std::string path = general->GetString(folders.ids[index]);
        const std::string source = VrxJoinPath(appFolder, names[size_t(index)]);
        if (!path.empty() && !CKepUserFiles::RepairDamaged(source, path))
            NoteUserFilesFailed(path);
    }
}

// Keeps the first failing folder only; later ones are dropped. The string is also the flag that
// makes LoadAll hold back the new Filestamp, so that copying is tried again at the next start.
void CKepConfigManager::NoteUserFilesFailed(const std::string& folder)
{
    CVrxTraceScope trace(kFileId, 62);
    if (m_userFilesFailed.empty())
        m_userFilesFailed = folder;
}

void CKepConfigManager::ReportUserFilesFailed() const
{
    CVrxTraceScope trace(kFileId, 63);
    if (!m_userFilesFailed.empty())
        ShowMessage(kFilesNotCopiedMessage, m_userFilesFailed, kWarningBox);
}

// Passes the scope to the sender set from outside; with an empty sender the call counts as
// successful.
bool CKepConfigManager::BroadcastScope(uint32_t scope, bool reloadHere)
{
    CVrxTraceScope trace(kFileId, 36);
    return m_scopeSender ? m_scopeSender(scope, reloadHere) : true;
}
