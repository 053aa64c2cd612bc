/*
 * Routes the commands of the Help menu and the application's help requests to one of three ends:
 * the sound dialog callback, a web page or the installed help. Menu commands are looked up through
 * virtual functions, which a derived class can extend, and the same lookups decide which commands
 * are enabled. Requests for the installed help meet in ShowHelp, which works out the path and
 * passes it on with the command. The document host supplies settings, wait cursor and messages,
 * and may be absent.
 */
#include "framework/help/KepHelpManager.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/devices/KepInstanceGateway.h"
#include "framework/document/KepDocHost.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/VrxShellUi.h"
#include "platform/vrmulti/Vrmulti.h"

#include <filesystem>

namespace {

constexpr uint16_t kFileId = 9263;
constexpr int kMsgCannotOpenHelp = 6318;
constexpr uint16_t kItemHelpFolder = 102;
constexpr int kItemTileHelp = 104;
constexpr int kItemHelpAtStartup = 105;
// The help pages are a folder of the installation, beside the program's folder.
constexpr std::string_view kInstalledHelpFolder = "../Help";
constexpr std::string_view kHelpExtension = "html";

// Null when there is no host or the host is not of this type, so callers have to test the result.
CKepInstanceGateway* Gateway()
{
    CVrxTraceScope trace(kFileId, 7);
    return dynamic_cast<CKepInstanceGateway*>(KepGetDocHost());
}

} // namespace

// The file name is fixed here, while the folder is read again at each GetHelpFilePath, so a change
// of item 102 takes effect with the next request.
CKepHelpManager::CKepHelpManager(std::string_view baseName)
    : fileName_(VrxJoinExtension(baseName, kHelpExtension))
{
}

CKepHelpManager::~CKepHelpManager() = default;

bool CKepHelpManager::OnHelpCommand(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    // The command counts as handled even when no sound dialog has been set.
    if (id == kKepHelpCmdCheckSound) {
        ShowSoundFixer();
        return true;
    }
    if (const int page = GetWebPage(id); page != 0) {
        // The opener's result is not looked at: the command is handled whether or not a browser
        // appears.
        VrxOpenWebPage(page, 1);
        return true;
    }
    uint32_t command = 0;
    uint64_t data = 0;
    if (GetHelpFileCommand(command, data, id)) {
        ShowHelp(command, data);
        return true;
    }
    return false;
}

void CKepHelpManager::OnUpdateHelpCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 8);
    uint32_t command = 0;
    uint64_t data = 0;
    // These are the lookups OnHelpCommand uses, so an id added to an overridden table is enabled
    // and run alike.
    if (ui.m_nID == kKepHelpCmdCheckSound || GetWebPage(ui.m_nID) != 0 || GetHelpFileCommand(command, data, ui.m_nID))
        ui.Enable(true);
}

uint32_t CKepHelpManager::GetDialogTopic(uint32_t, uint16_t)
{
    CVrxTraceScope trace(kFileId, 9);
    return 0;
}

uint32_t CKepHelpManager::GetZoneTopic(uint16_t)
{
    CVrxTraceScope trace(kFileId, 10);
    return 0;
}

bool CKepHelpManager::GetHelpFileCommand(uint32_t& command, uint64_t& data, int id)
{
    CVrxTraceScope trace(kFileId, 11);
    switch (id) {
    case kKepHelpCmdContents:
        command = kKepHelpContents;
        break;
    case kKepHelpCmdIndex:
        command = kKepHelpIndex;
        break;
    case kKepHelpCmdSearch:
        command = kKepHelpSearch;
        break;
    default:
        // The outputs are left untouched here; callers may use them just after a result of true.
        return false;
    }
    data = 0;
    return true;
}

int CKepHelpManager::GetWebPage(int id)
{
    CVrxTraceScope trace(kFileId, 12);
    switch (id) {
    case kKepHelpCmdCheckForUpdates:
        return 6;
    case kKepHelpCmdTechnicalSupport:
        return 5;
    case kKepHelpCmdSendFeedback:
        return 8;
    case kKepHelpCmdOtherProducts:
        return 3;
    default:
        return 0;
    }
}

std::string CKepHelpManager::GetHelpFilePath() const
{
    CVrxTraceScope trace(kFileId, 13);
    std::string folder;
    if (const CKepInstanceGateway* app = Gateway()) {
        app->GetGeneralString(kItemHelpFolder, folder);
        if (folder.empty())
            folder = VrxJoinPath(app->GetDefaultFolder(), kInstalledHelpFolder);
    }
    return VrxJoinPath(folder, fileName_);
}

void CKepHelpManager::ShowHelp(uint32_t command, uint64_t data)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDocHost* host = KepGetDocHost();
    // CKepHelpViewer reads 2 as placing the help beside the main window at each request and 1 as
    // doing so until it has been placed once. 2 also applies when there is no host to ask.
    const auto tile = static_cast<uint16_t>(host != nullptr ? host->GetGeneralItem(kItemTileHelp, 2) : 2);
    const CKepInstanceGateway* app = Gateway();
    const KepWindow mainWindow = app != nullptr ? app->GetMainWindowHandle() : 0;
    const std::string windowName = GetWindowName();
    const std::string path = GetHelpFilePath();
    if (host != nullptr)
        host->BeginWaitCursor();
    // The strings are held in named locals so that their pointers stay valid throughout the call.
    const int opened = Vrm_RequestHelpTopic(path.c_str(), windowName.c_str(), command, data, mainWindow, tile);
    if (host != nullptr)
        host->EndWaitCursor();
    if (opened == 0 && host != nullptr)
        host->ShowMessage(kMsgCannotOpenHelp, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
}

void CKepHelpManager::ShowTopic(uint32_t request, uint64_t data)
{
    CVrxTraceScope trace(kFileId, 3);
    // Requests and help-file commands are numbered differently and must be translated: a context
    // request is 1, which as a command would open the contents, whereas a topic is command 15.
    // Data matters just for a topic.
    switch (request) {
    case kKepHelpRequestContext:
        ShowHelp(kKepHelpTopic, data);
        break;
    case kKepHelpRequestIndex:
        ShowHelp(kKepHelpIndex, 0);
        break;
    case kKepHelpRequestFinder:
        ShowHelp(kKepHelpSearch, 0);
        break;
    default:
        break;
    }
}

void CKepHelpManager::OpenHelpAtStartup()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDocHost* host = KepGetDocHost();
    if (host == nullptr || host->GetGeneralItem(kItemHelpAtStartup, 0) == 0)
        return;
    // Help that is not installed does not stop the start-up with a message; the Help menu says so.
    std::error_code error;
    // Taking an error_code, the test answers false for a bad path instead of throwing. The Welcome
    // command is in neither lookup table of this class, so it has an effect where a derived class
    // handles it.
    if (std::filesystem::is_regular_file(GetHelpFilePath(), error))
        OnHelpCommand(kKepHelpCmdWelcome);
}

void CKepHelpManager::ShowSoundFixer()
{
    // Calling an empty std::function would throw.
    CVrxTraceScope trace(kFileId, 5);
    if (soundFixer_)
        soundFixer_();
}

int VrxOpenWebPage(int page, int mode)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string installation;
    if (mode == 2) {
        if (const auto key = VrxOpenInstallKey(VrxGetProductName(VrxGetProductCode(), false), false))
            key->QueryString("Regstamp", installation);
    }
    // In modes other than 2 installation is still empty here; substr from position 0 is valid for
    // an empty string and otherwise takes at most 19 characters.
    const std::string address = VrxBuildWebPageAddress(page, mode, installation.substr(0, 19));
    return address.empty() ? 2 : VrxShellOpen(address, true);
}
