#pragma once
#include "common/VrxTrace.h"
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CRegKey;
class CKepDisplaySettings;
class CKepLayoutSettings;
class CKepGeneralSettings;
class CKepHiddenSettings;
class CKepTopicSettings;
class CKepPageSettings;
class CKepFormatSettings;
class CKepTitleSettings;

// One registered group: its id, its class, the variant and qualifier it is made with, and
// the path of its key below the product's key (a null subkey ends the path, an empty one
// is skipped).
struct KepGroupRecord {
    uint16_t id;
    const KepSettingsClass* settingsClass;
    uint16_t variant;
    uint16_t qualifier;
    const char* subKey1;
    const char* subKey2;
    const char* subKey3;
};

// Settings scopes that the running instances tell each other about.
inline constexpr uint32_t kKepScopeWorkspace = 101;
inline constexpr uint32_t kKepScopeLayout = 102;
inline constexpr uint32_t kKepScopeReports = 103;
inline constexpr uint32_t kKepScopeRecentFiles = 104;
inline constexpr uint32_t kKepScopeOther = 105;

// Tells the other running instances that a scope changed (and, with reloadHere, reloads it
// in this one too). Replaced by the application once instances can talk to each other.
using KepScopeSender = std::function<bool(uint32_t scope, bool reloadHere)>;

// Keeps every settings group in memory and in the user's registry: one live object per
// registered group, loaded and saved as one key of text values each, with the install-stamp
// procedure that ties the user's settings to the installation.
class CKepConfigManager {
public:
    CKepConfigManager();
    CKepConfigManager(const CKepConfigManager&) = delete;
    CKepConfigManager& operator=(const CKepConfigManager&) = delete;
    virtual ~CKepConfigManager();

    virtual bool ReloadWorkspace() = 0;
    virtual bool ReloadLayout() = 0;
    virtual bool ReloadReports() = 0;
    virtual bool ReloadOther() = 0;
    virtual void ApplyInstallValues(const KepStringMap& installValues, bool copyFolders) = 0;
    // Called after every group load; true asks for the group to be saved at once.
    virtual bool PostLoadFix(CKepSettings& settings, uint16_t id);
    virtual uint16_t PageGroupOf(uint16_t reportKind) const;
    virtual uint16_t FormatGroupOf(uint16_t reportKind) const;
    virtual uint16_t TitleGroupOf(uint16_t reportKind) const;

    void RegisterGroups(int count, const KepGroupRecord* records);
    void UnregisterAll();
    // Position of the group's record, or the none value.
    int32_t IndexOfGroup(uint16_t id) const;
    int GetGroupCount() const { return int(m_records.size()); }
    const KepGroupRecord& GetRecordAt(int index) const { return *m_records[size_t(index)]; }
    CKepSettings* GetGroup(uint16_t id) const;
    std::unique_ptr<CKepSettings> CreateGroupObject(uint16_t id) const;
    // The live object takes the object's values (not its variant); nothing is saved.
    void SetGroup(uint16_t id, const CKepSettings& settings);

    CKepDisplaySettings* GetDisplaySettings() const;
    CKepLayoutSettings* GetLayoutSettings() const;
    CKepGeneralSettings* GetGeneralSettings() const;
    CKepHiddenSettings* GetHiddenSettings() const;
    CKepTopicSettings* GetTopicSettings() const;
    CKepPageSettings* GetPageSettings(uint16_t reportKind) const;
    CKepFormatSettings* GetFormatSettings(uint16_t reportKind) const;
    CKepTitleSettings* GetTitleSettings(uint16_t reportKind) const;
    bool IsLandscape(uint16_t reportKind) const;

    // Id 0 means every registered group, in registration order.
    bool LoadGroups(uint16_t id);
    bool SaveGroups(uint16_t id);
    void ResetGroups(uint16_t id);
    void LoadAll();
    void ResetToInstallValues();

    bool SetDisplaySettings(const CKepDisplaySettings& settings);
    bool SetLayoutSettings(const CKepLayoutSettings& settings);
    bool SetLayoutItem(uint16_t itemId, uint32_t value);
    bool SetGeneralSettings(const CKepGeneralSettings& settings);
    bool SetGeneralItem(uint16_t itemId, int32_t value);
    bool SetHiddenItem(uint16_t itemId, int32_t value);
    bool SetReportText(uint16_t reportKind, std::string_view text);
    bool SetTopicSettings(const CKepTopicSettings& settings);
    bool SetFormatSettings(uint16_t reportKind, const CKepFormatSettings& settings);
    bool SetPageSettings(uint16_t reportKind, const CKepPageSettings& settings);
    bool SetTitleSettings(uint16_t reportKind, const CKepTitleSettings& settings);

    // The recent-file list ("File0", "File1", ... of "Recent Files") and the preview page
    // count ("PreviewPages" of "Reports").
    void SaveRecentFiles(const std::vector<std::string>* files);
    void SaveReportState(const std::vector<std::string>* files, uint32_t previewPages);
    void LoadRecentFiles(std::vector<std::string>* files, uint32_t& previewPages);

    std::unique_ptr<CRegKey> OpenGroupKey(const char* subKey1, const char* subKey2, const char* subKey3, bool create) const;
    static void ReadKeyToMap(KepStringMap& map, const CRegKey& key);
    static bool WriteMapToKey(const KepStringMap& map, CRegKey& key);
    static bool DeleteAllValues(CRegKey& key);
    bool SetUpUserFolders();

    void SetScopeSender(KepScopeSender sender) { m_scopeSender = std::move(sender); }
    bool BroadcastScope(uint32_t scope, bool reloadHere);

protected:
    // After a group was written to its key (the network group keeps its password aside).
    virtual void AfterSaveGroup(uint16_t id, const CKepSettings& settings);
    // The live object of a group, checked against a class (else internal fault check).
    template <class T>
    T* GetTypedGroup(uint16_t id, uint16_t check) const;

private:
    bool LoadGroup(const KepGroupRecord& record);
    bool SaveGroup(const KepGroupRecord& record);
    bool SaveEditedGroup(uint16_t id, const CKepSettings& settings);
    void ClearReportTextAfterEdit(uint16_t reportKind);
    void KeepDamagedFile();
    void ReportNotSaved() const;
    void RepairUserFiles();
    void NoteUserFilesFailed(const std::string& folder);
    void ReportUserFilesFailed() const;
    std::vector<const KepGroupRecord*> RecordsOf(uint16_t id) const;

    std::vector<const KepGroupRecord*> m_records;
    std::unordered_map<uint16_t, std::unique_ptr<CKepSettings>> m_groups;
    KepScopeSender m_scopeSender;
    bool m_keptDamagedFile = false;
    // The first user folder that a start could not fill; empty when all went well.
    std::string m_userFilesFailed;
};

template <class T>
T* CKepConfigManager::GetTypedGroup(uint16_t id, uint16_t check) const
{
    CKepSettings* group = GetGroup(id);
    T* typed = dynamic_cast<T*>(group);
    if (group != nullptr && typed == nullptr)
        AssertFail(check);
    return typed;
}

// True when the installation's machine-wide values can be read and name an existing
// installation folder. Otherwise, when asked, the reinstall message is shown.
bool KepCheckInstallation(bool showMessage);
// Shows a message text with a message-box type; the application sets it, tests record.
using KepMessageShower = std::function<void(const std::string& text, uint32_t type)>;
void KepSetMessageShower(KepMessageShower shower);
