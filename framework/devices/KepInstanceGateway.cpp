/*
 * Links this program instance with the others through the Vrm calls, and with the settings store
 * it is given. A settings change travels as a scope number: BroadcastSettingsScope sends it out,
 * and ReloadSettingsScope applies one in this process. The recent files and the preview page count
 * are held here and are read from and written to the store together. Without a store those reads
 * and writes fail and leave the members as they are.
 */
#include "framework/devices/KepInstanceGateway.h"

#include "common/VrxTraceScope.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmProcess.h"
#include "platform/vrmulti/Vrmulti.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 1060;
// Bounds the number of processes for a new window and sizes the arrays that receive the window
// list.
constexpr int kWindowLimit = 8;
constexpr int kFolderChars = 260;

} // namespace

CKepInstanceGateway::CKepInstanceGateway()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepInstanceGateway::~CKepInstanceGateway()
{
    CVrxTraceScope trace(kFileId, 2);
    // The store holds a callback that captures this object, so it is taken out before the object
    // goes away.
    SetSettingsStore(nullptr);
}

void CKepInstanceGateway::SetSettingsStore(CKepConfigManager* store)
{
    CVrxTraceScope trace(kFileId, 29);
    // The former store loses its callback first; otherwise it would go on broadcasting through a
    // gateway that no longer uses it.
    if (m_store)
        m_store->SetScopeSender({});
    m_store = store;
    if (m_store)
        m_store->SetScopeSender([this](uint32_t scope, bool reloadHere) { return BroadcastSettingsScope(scope, reloadHere); });
}

CKepConfigManager* CKepInstanceGateway::GetSettingsStore() const
{
    CVrxTraceScope trace(kFileId, 30);
    return m_store;
}

int CKepInstanceGateway::GetWindowLimit() const
{
    CVrxTraceScope trace(kFileId, 3);
    return kWindowLimit;
}

std::string CKepInstanceGateway::GetWindowTitle(KepWindow) const
{
    CVrxTraceScope trace(kFileId, 4);
    return {};
}

std::string CKepInstanceGateway::StripAppName(const std::string& title) const
{
    CVrxTraceScope trace(kFileId, 5);
    // Cuts at the first separator only: "App - A - B" gives "A - B", and a title without one comes
    // back whole.
    const size_t separator = title.find(" - ");
    return separator == std::string::npos ? title : title.substr(separator + 3);
}

void CKepInstanceGateway::BringWindowToFront(KepWindow window)
{
    CVrxTraceScope trace(kFileId, 6);
    // Another instance's window: only its own process can raise it, so it is asked to (the
    // request goes to the other instances only).
    if (window != 0)
        Vrm_BroadcastMessage(VRM_BRING_TO_FRONT, static_cast<uint32_t>(window));
}

bool CKepInstanceGateway::ReloadSettingsScope(uint32_t scope)
{
    CVrxTraceScope trace(kFileId, 7);
    // Only the recent file list has something to reload here; any other scope counts as done.
    if (scope == kKepScopeRecentFileList)
        LoadRecentFiles();
    return true;
}

bool CKepInstanceGateway::ReadRecentFiles(std::vector<std::string>& files, uint32_t& previewPages)
{
    CVrxTraceScope trace(kFileId, 8);
    if (!m_store)
        return false;
    // The store is handed one empty string for each slot of the list.
    files.assign(size_t(m_recentFiles.GetSize()), std::string());
    m_store->LoadRecentFiles(&files, previewPages);
    return true;
}

bool CKepInstanceGateway::WriteRecentFiles(const std::vector<std::string>& files, uint32_t previewPages)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!m_store)
        return false;
    // Every slot is written, so that an entry dropped from the list leaves the store too.
    std::vector<std::string> slots = files;
    // With a list size of 4 and 2 files, the last two slots go out empty; entries beyond the size
    // are cut off.
    slots.resize(size_t(m_recentFiles.GetSize()));
    m_store->SaveReportState(&slots, previewPages);
    return true;
}

bool CKepInstanceGateway::GetGeneralString(uint16_t item, std::string& text) const
{
    CVrxTraceScope trace(kFileId, 10);
    // Without a store or its general settings the result is false and text is left untouched.
    const CKepGeneralSettings* general = m_store ? m_store->GetGeneralSettings() : nullptr;
    if (!general)
        return false;
    text = general->GetString(item);
    return true;
}

std::string CKepInstanceGateway::GetDefaultFolder() const
{
    CVrxTraceScope trace(kFileId, 11);
    const std::string program = VrmProgramPath();
    // "/opt/app/bin" gives "/opt/app". A path without a slash comes back whole, because the search
    // result then covers the full length.
    return program.substr(0, program.rfind('/'));
}

bool CKepInstanceGateway::IsFirstInstance() const
{
    CVrxTraceScope trace(kFileId, 12);
    // The count includes this process, so an instance left alone after the others have closed also
    // answers true.
    return Vrm_GetProcessCount() == 1;
}

bool CKepInstanceGateway::IsAtWindowLimit() const
{
    CVrxTraceScope trace(kFileId, 13);
    return Vrm_GetProcessCount() >= GetWindowLimit();
}

void CKepInstanceGateway::GetOtherWindows(std::vector<KepWindow>& windows, std::vector<std::string>& titles) const
{
    CVrxTraceScope trace(kFileId, 14);
    windows.clear();
    titles.clear();
    // At least one element, so that the call below has room to write even if the limit were 0 or
    // less.
    const int limit = std::max(GetWindowLimit(), 1);
    std::vector<VrmWindow> handles(size_t(limit), 0);
    const int count = Vrm_GetMainWndList(handles.data(), limit);
    // Both lists grow in step, so a title has the same index as its window.
    for (int i = 0; i < count; ++i) {
        windows.push_back(handles[size_t(i)]);
        titles.push_back(StripAppName(GetWindowTitle(handles[size_t(i)])));
    }
}

bool CKepInstanceGateway::NewWindow(const char* file)
{
    CVrxTraceScope trace(kFileId, 15);
    const std::string program = VrmProgramPath();
    if (program.empty())
        return false;
    // The file is one argument of its own, whatever blanks or quotes its path holds.
    std::vector<std::string> arguments{program};
    // A null or empty file starts the program without a document; the program path stays the first
    // argument either way.
    if (file && *file)
        arguments.emplace_back(file);
    return VrmStartProgram(arguments);
}

bool CKepInstanceGateway::OnWindowCommand(int commandId)
{
    CVrxTraceScope trace(kFileId, 16);
    switch (commandId) {
    case kKepCmdNewWindow:
        // The command counts as handled even if the program could not be started.
        NewWindow(nullptr);
        return true;
    case kKepCmdCascade:
        Vrm_ArrangeMainWnds(false, false);
        return true;
    case kKepCmdTileHorizontally:
        Vrm_ArrangeMainWnds(true, true);
        return true;
    case kKepCmdTileVertically:
        Vrm_ArrangeMainWnds(true, false);
        return true;
    default:
        break;
    }
    // Ids outside the window menu's range go back to the caller as not handled.
    if (commandId < kKepCmdNewWindow || commandId > kKepCmdLastWindow)
        return false;
    if (commandId >= kKepCmdFirstWindow) {
        const int limit = std::max(GetWindowLimit(), 1);
        std::vector<VrmWindow> handles(size_t(limit), 0);
        const int count = Vrm_GetMainWndList(handles.data(), limit);
        // The id's distance from the first window command is the index into the list just fetched:
        // first + 2 needs at least 3 windows. An id beyond the count, as after a window has
        // closed, does nothing but still counts as handled.
        if (commandId - kKepCmdFirstWindow < count)
            BringWindowToFront(handles[size_t(commandId - kKepCmdFirstWindow)]);
    }
    return true;
}

void CKepInstanceGateway::OnUpdateWindowCommand(int commandId, bool& enabled) const
{
    CVrxTraceScope trace(kFileId, 40);
    // Arranging needs a second process, a new window needs room below the limit. For other
    // commands the caller's flag stays as it was.
    if (commandId == kKepCmdNewWindow)
        enabled = !IsAtWindowLimit();
    else if (commandId >= kKepCmdCascade && commandId <= kKepCmdTileVertically)
        enabled = Vrm_GetProcessCount() > 1;
}

bool CKepInstanceGateway::BroadcastSettingsScope(uint32_t scope, bool reloadHere)
{
    CVrxTraceScope trace(kFileId, 17);
    Vrm_BroadcastMessage(VRM_RELOAD_SCOPE, scope);
    // The broadcast reaches the other instances only, so this one reloads by a direct call, and
    // only when asked to.
    return reloadHere ? ReloadSettingsScope(scope) : true;
}

void CKepInstanceGateway::AddToRecentFileList(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 18);
    m_recentFiles.Add(path);
    // The list is saved before the broadcast, because the others reload it from the store and
    // would otherwise read the old one.
    SaveRecentFiles();
    Vrm_BroadcastMessage(VRM_RELOAD_SCOPE, kKepScopeRecentFileList);
}

void CKepInstanceGateway::LoadRecentFiles()
{
    CVrxTraceScope trace(kFileId, 19);
    std::vector<std::string> files;
    // Starts from the present count, so a store that leaves the value alone does not reset it. The
    // members are replaced only after a successful read.
    uint32_t pages = m_previewPages;
    if (!ReadRecentFiles(files, pages))
        return;
    m_recentFiles.SetEntries(files);
    m_previewPages = pages;
}

void CKepInstanceGateway::SaveRecentFiles()
{
    CVrxTraceScope trace(kFileId, 20);
    WriteRecentFiles(m_recentFiles.Entries(), m_previewPages);
}

CKepRecentFileList* CKepInstanceGateway::GetRecentFileList()
{
    CVrxTraceScope trace(kFileId, 31);
    return &m_recentFiles;
}

uint32_t CKepInstanceGateway::GetPreviewPages() const
{
    CVrxTraceScope trace(kFileId, 32);
    return m_previewPages;
}

void CKepInstanceGateway::SetPreviewPages(uint32_t pages)
{
    CVrxTraceScope trace(kFileId, 33);
    // An unchanged count saves writing the whole list again.
    if (pages == m_previewPages)
        return;
    m_previewPages = pages;
    SaveRecentFiles();
}

int CKepInstanceGateway::SetMutexEngaged(uint32_t activity, bool engaged)
{
    CVrxTraceScope trace(kFileId, 21);
    return Vrm_SetMutexEngaged(activity, engaged);
}

bool CKepInstanceGateway::IsMutexEngaged(uint32_t activity) const
{
    CVrxTraceScope trace(kFileId, 22);
    return Vrm_IsMutexEngaged(activity);
}

int CKepInstanceGateway::GetNewDocCount(int value)
{
    CVrxTraceScope trace(kFileId, 23);
    return Vrm_GetNewDocCount(value);
}

int CKepInstanceGateway::HandleOtherNetworkLogin(int value)
{
    CVrxTraceScope trace(kFileId, 24);
    return Vrm_HandleOtherNetworkLogin(value);
}

int CKepInstanceGateway::GetNetworkState() const
{
    CVrxTraceScope trace(kFileId, 34);
    return 0;
}

void CKepInstanceGateway::NetworkStateChanged()
{
    CVrxTraceScope trace(kFileId, 35);
    Vrm_SetNetworkState(GetNetworkState());
}

void CKepInstanceGateway::GetFolderMRU(std::string& path, uint16_t item) const
{
    CVrxTraceScope trace(kFileId, 25);
    char buffer[kFolderChars] = {};
    // The folder remembered through the Vrm calls comes first; a result of 0 falls back to the
    // folder in the general settings.
    if (Vrm_GetFolderMRU(item, buffer, kFolderChars) != 0) {
        path = buffer;
        return;
    }
    // Cleared first because a failed read does not touch the text: the caller then gets an empty
    // path, not its old one.
    path.clear();
    if (!GetGeneralString(item, path))
        AssertFail(1);
}

void CKepInstanceGateway::SetFolderMRU(uint16_t item, const std::string& path)
{
    CVrxTraceScope trace(kFileId, 26);
    Vrm_SetFolderMRU(item, path.c_str());
}

void CKepInstanceGateway::ClearFolderMRU()
{
    CVrxTraceScope trace(kFileId, 27);
    Vrm_ClearFolderMRU();
}

void CKepInstanceGateway::GetFolder(std::string& path, uint16_t item) const
{
    CVrxTraceScope trace(kFileId, 28);
    path.clear();
    // Item 0 stands for the program's own folder. Other items come straight from the general
    // settings, without the remembered folder that GetFolderMRU prefers.
    if (item == 0) {
        path = GetDefaultFolder();
        return;
    }
    if (!GetGeneralString(item, path))
        AssertFail(2);
}
