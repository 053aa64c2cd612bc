#pragma once
#include "framework/devices/KepRecentFileList.h"
#include "framework/devices/KepRecordGateway.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepConfigManager;

// Settings scopes the instances tell each other about.
inline constexpr uint32_t kKepScopeWorkspaceGroups = 101;
inline constexpr uint32_t kKepScopeLayoutGroups = 102;
inline constexpr uint32_t kKepScopeReportGroups = 103;
inline constexpr uint32_t kKepScopeRecentFileList = 104;
inline constexpr uint32_t kKepScopeOtherGroups = 105;
inline constexpr uint32_t kKepScopeMusic = 201;

// Window commands of the instances.
inline constexpr int kKepCmdNewWindow = 58496;
inline constexpr int kKepCmdCascade = 58497;
inline constexpr int kKepCmdTileHorizontally = 58498;
inline constexpr int kKepCmdTileVertically = 58499;
inline constexpr int kKepCmdFirstWindow = 58512;
inline constexpr int kKepCmdLastWindow = 58527;

// The application object's members for the running instances: counting and listing them,
// starting another, telling the others that a settings scope changed, the activities, the
// new-song number and the folder history they share, the network login, and this instance's
// recent-file list.
class CKepInstanceGateway : public CKepRecordGateway {
public:
    CKepInstanceGateway();
    ~CKepInstanceGateway() override;

    // The most instances that may run: the running product's window limit.
    virtual int GetWindowLimit() const;
    // A window's title as shown (the window layer reads it); empty at this level.
    virtual std::string GetWindowTitle(KepWindow window) const;
    // The title without the application's name and " - ".
    virtual std::string StripAppName(const std::string& title) const;
    virtual void BringWindowToFront(KepWindow window);
    // Connects the settings store: its scope broadcasts go to the other instances, and the
    // recent-file list and the general folder items are read from it and written to it.
    void SetSettingsStore(CKepConfigManager* store);
    CKepConfigManager* GetSettingsStore() const;

    // What a scope reload does here: the recent-file list for 104; the upper levels do the rest.
    virtual bool ReloadSettingsScope(uint32_t scope);
    // The settings store's side of the recent-file list and the general folder items; false
    // when there is no settings store.
    virtual bool ReadRecentFiles(std::vector<std::string>& files, uint32_t& previewPages);
    virtual bool WriteRecentFiles(const std::vector<std::string>& files, uint32_t previewPages);
    virtual bool GetGeneralString(uint16_t item, std::string& text) const;
    // The folder of the program, the default folder.
    virtual std::string GetDefaultFolder() const;

    bool IsFirstInstance() const;
    bool IsAtWindowLimit() const;
    void GetOtherWindows(std::vector<KepWindow>& windows, std::vector<std::string>& titles) const;
    bool NewWindow(const char* file);
    // The window commands 58496-58527 that need no menu; true for every id of the range.
    bool OnWindowCommand(int commandId);
    // The state of a window command: New Window greyed at the window limit, the arrangements
    // while other instances run; other ids leave the flag as it is.
    void OnUpdateWindowCommand(int commandId, bool& enabled) const;

    // Fits the settings store's scope sender.
    bool BroadcastSettingsScope(uint32_t scope, bool reloadHere);
    void AddToRecentFileList(const std::string& path);
    void LoadRecentFiles();
    void SaveRecentFiles();
    CKepRecentFileList* GetRecentFileList();
    uint32_t GetPreviewPages() const;
    // The print preview's One/Two Page choice, kept for the next preview and the next start.
    void SetPreviewPages(uint32_t pages);

    int SetMutexEngaged(uint32_t activity, bool engaged);
    bool IsMutexEngaged(uint32_t activity) const;
    int GetNewDocCount(int value);
    int HandleOtherNetworkLogin(int value);
    // Whether this instance holds the community session (1) or not (0); none at this level.
    virtual int GetNetworkState() const;
    // Tells the other instances this instance's session state, after it changed.
    void NetworkStateChanged();
    void GetFolderMRU(std::string& path, uint16_t item) const;
    void SetFolderMRU(uint16_t item, const std::string& path);
    void ClearFolderMRU();
    void GetFolder(std::string& path, uint16_t item) const;

protected:
    CKepConfigManager* m_store = nullptr;
    CKepRecentFileList m_recentFiles{4, 30};
    // 0 until the user first chooses One or Two Page in the preview.
    uint32_t m_previewPages = 0;
};
