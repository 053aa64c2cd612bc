/*
 * Runs one instance of the program from start to exit and routes its commands. InitInstance
 * registers with the service that the instances share, builds the document and the frame,
 * publishes the window's title and opens a start file; ExitInstance undoes the registration, and
 * the destructor then takes the parts down in a fixed order. Menu and key commands arrive in
 * OnCmdMsg and their enabled state in OnUpdateCmdUI, while messages from other instances arrive in
 * OnServiceMessage. The flag registered_ and the main window handle tie these together: titles are
 * published, and the registration is given back, only while the flag is set.
 */
#include "framework/app/KepApp.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepTextInputGuard.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxResourceText.h"
#include "common/VrxUtility.h"
#include "framework/app/KepAppCommands.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepMenu.h"
#include "framework/frame/KepPaintNow.h"
#include "framework/frame/KepSplashScreen.h"
#include "framework/frame/KepWindowPlacement.h"
#include "framework/app/KepFaultReport.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepView.h"
#include "framework/app/KepViewZone.h"
#include "framework/app/KepVrmSink.h"
#include "framework/controls/KepCtrl.h"
#include "framework/document/KepDoc.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepElementBitmaps.h"
#include "framework/help/KepHelpManager.h"
#include "framework/reports/KepReportManager.h"
#include "framework/help/KepHelpViewer.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSettingsHooks.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/windows/KepFileDialog.h"
#include "platform/ui/VrxApp.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/Vrmulti.h"
#include "platform/vrimage/Vrimage.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {
// Goes to each trace scope together with a number that belongs to one function. Those numbers do
// not follow the order of the code, so look through them all before giving one to a new function.
constexpr uint16_t kFileId = 9265;
}  // namespace

namespace {

// Set by the constructor and cleared by the destructor, which clears it only if it still points to
// the object being destroyed.
CKepApp* g_app = nullptr;
constexpr int kMsgMaxWindows = 6145;
constexpr uint32_t kMsgArrange = 0x14FE;
// Limits both sides of the title exchange: PublishTitle writes no more bytes than this and
// GetWindowTitle reads no more.
constexpr size_t kMaxTitleBytes = 1024;
constexpr int kVersionCheckDelayMs = 1500;
// Closes the recent files' items off from the items under them in the File menu.
constexpr const char* kRecentSeparator = "recentFiles";

std::string LoadText(int id)
{
    CVrxTraceScope trace(kFileId, 3);
    return VrxLoadExpandedString(static_cast<uint32_t>(id), VrxGetProductCode(), VrxGetBuildWord());
}

void InstallImageLibrary()
{
    CVrxTraceScope trace(kFileId, 55);
    // Display elements take their background pictures, and the Display page its list of
    // them, from the image library; kind 1 holds each context's default.
    KepSettingsHooks hooks;
    hooks.contextImage = [](uint16_t context) { return Vri_GetContextImageID(1, context); };
    hooks.imageExists = [](uint16_t imageId) { return Vri_IsExistImageID(imageId) != 0; };
    hooks.imageCount = [](int kind) { return Vri_GetCount(kind); };
    hooks.imageIdAt = [](int kind, int index) { return Vri_GetImageID(kind, index); };
    // The library fills a fixed buffer and is told its size; the text is then copied into a
    // string, because the buffer ends with the call.
    hooks.imageDescription = [](uint16_t imageId) {
        char text[20];
        Vri_GetDescription(imageId, text, static_cast<int>(sizeof text));
        return std::string(text);
    };
    KepSetSettingsHooks(std::move(hooks));
}

} // namespace

// Answers null before an application object is constructed and again after it is destroyed, so
// callers that can run at those times must test the result.
CKepApp* KepGetApp()
{
    CVrxTraceScope trace(kFileId, 4);
    return g_app;
}

CKepApp::CKepApp(std::string appName)
    : CVrxApp(std::move(appName))
{
    CVrxTraceScope trace(kFileId, 5);
    g_app = this;
    KepSetDocHost(this);
    theme_ = std::make_unique<CKepThemeXP>();
    InstallImageLibrary();
}

// The order matters throughout: the service is left while frame, document and settings still
// stand, then the shared pointers to this object's parts are cleared, and only then do the parts
// go.
CKepApp::~CKepApp()
{
    CVrxTraceScope trace(kFileId, 6);
    // Does nothing twice if the program already called it, since registered_ is false by then.
    // From a destructor the call reaches this class's version and not one of a derived class.
    ExitInstance();
    // The controls' theme and icons go with the application.
    if (CKepCtrl::Theme() == theme_.get())
        CKepCtrl::SetGlobals(nullptr, nullptr);
    // The menus are told while the icon manager still exists; the member itself is destroyed only
    // after this body ends.
    CKepMenu::ForgetIcons(iconManager_.get());
    if (KepGetDocHost() == this)
        KepSetDocHost(nullptr);
    // The frame goes first: its close and destroy handlers may still ask for the document.
    frame_.reset();
    // The settings outlive frame and document, whose destruction may still read them. The base
    // class loses its plain pointer to the store before the store is deleted.
    document_.reset();
    SetSettingsStore(nullptr);
    store_.reset();
    if (g_app == this) {
        g_app = nullptr;
        KepSetSettingsHooks({});
    }
}

// InitInstance takes its main window from here; a null result makes the start fail.
std::unique_ptr<CKepFrame> CKepApp::CreateFrame()
{
    CVrxTraceScope trace(kFileId, 7);
    return std::make_unique<CKepFrame>();
}

// Call this before InitInstance, which hands the configuration to the service. TitlePath reads the
// runtime folder from the same copy, so a later change would move the title files without telling
// the service.
void CKepApp::ConfigureService(const VrmConfig& config)
{
    CVrxTraceScope trace(kFileId, 8);
    serviceConfig_ = config;
}

// The base class gets a plain pointer and store_ keeps the ownership; moving the unique_ptr does
// not change the address. The pointer is switched first, so it never refers to the old store once
// that is deleted. The recent files load last because they need the new store in place.
void CKepApp::SetConfigManager(std::unique_ptr<CKepConfigManager> store)
{
    CVrxTraceScope trace(kFileId, 9);
    SetSettingsStore(store.get());
    store_ = std::move(store);
    LoadRecentFiles();
}

// Returns false when the instance cannot register, when document or frame cannot be made, or when
// the first new document fails. Whatever was set up by then stays for ExitInstance and the
// destructor to undo.
bool CKepApp::InitInstance(const std::vector<std::string>& args)
{
    CVrxTraceScope trace(kFileId, 10);
    // The sink is owned here and must outlive its use by the service, so ExitInstance takes it
    // back with a null sink.
    sink_ = std::make_unique<CKepVrmSink>();
    Vrm_Configure(serviceConfig_);
    Vrm_SetMessageSink(sink_.get());
    // An answer of 0 means that no further instance may start. registered_ is still false then, so
    // ExitInstance neither saves the recent files nor unregisters.
    if (Vrm_RegisterAppProcess() == 0) {
        DoMessageBox(FormatMessage(kMsgMaxWindows, {GetAppName()}), kKepMbOk | kKepMbIconExclamation, kMsgMaxWindows);
        return false;
    }
    // From here on ExitInstance has a registration to give back, even if a later step of the start
    // fails.
    registered_ = true;
    // Messages raised while the window is being made appear once it shows.
    DeferMessageBoxes(true);
    // Both are starting values that GetStartPlacement may replace. The point serves twice, for the
    // splash and for the main window, which keeps them on the same screen.
    bool maximised = false;
    QPoint point;
    GetStartPlacement(maximised, point);
    // Every instance keeps a splash object for the About box; only the first shows it now,
    // on the screen the window opens on.
    splash_ = CreateSplash();
    if (splash_ && IsFirstInstance()) {
        splash_->SetInstallationNumber(GetInstallationNumber());
        splash_->Show(nullptr, false, &point);
    }
    document_ = CreateDocument();
    frame_ = CreateFrame();
    // A window of its own place: the others open stay visible beside it.
    const int othersOpen = std::max(0, Vrm_GetProcessCount() - 1);
    // This instance has already registered and so is in the process count: three processes give
    // othersOpen 2, and the max keeps the number from going below 0. Each early return from here
    // on must switch the deferring of message boxes off again.
    if (!document_ || !frame_ || !frame_->CreateMainWindow(GetAppName(), maximised, point, {}, othersOpen)) {
        DeferMessageBoxes(false);
        return false;
    }
    InstallWindowServices();
    InstallHelpKey();
    // Letters the song's Windows-1252 texts cannot hold are refused where they are typed.
    new KepTextInputGuard(frame_.get());
    // The handle has to be set before UpdateFrameTitle below, since the name of the title file is
    // made from it; with a handle of 0 nothing would be published.
    SetMainWindow(frame_.get());
    // The process id names this instance's main window among the instances.
    SetMainWindowHandle(static_cast<KepWindow>(::getpid()));
    Vrm_RegisterAppMainWnd(GetMainWindowHandle());
    // The start always makes an empty document first, even when a file was given; the file is
    // opened over it once the window is up.
    if (!document_->OnNewDocument()) {
        DeferMessageBoxes(false);
        return false;
    }
    UpdateFrameTitle();
    SyncFrameToZone();
    frame_->show();
    // Painted before anything else runs, under the splash, which stays in front until it closes.
    KepPaintNow(*frame_);
    if (splash_ && splash_->IsShown() && !splash_->IsAbout())
        splash_->raise();
    // This also refreshes the view, but only if a splash is showing.
    CloseSplashLater(1000);
    DeferMessageBoxes(false);
    InstallIdleHandler();
    // The Help window comes up first, then the devices open and the sound is checked.
    if (helpManager_ && IsFirstInstance())
        helpManager_->OpenHelpAtStartup();
    OnMainWindowShown();
    CheckSoundAtStartup();
    // Only the first argument counts. Further ones are ignored, and an empty first one is treated
    // like none.
    if (!args.empty() && !args.front().empty())
        document_->OnOpenDocument(args.front());
    else
        OnNoStartupFile();
    // A moment after the window takes input: the first request loads the network's TLS
    // libraries, which would otherwise hold up the first turn of the event loop. The window
    // owns the timer, so it dies with the instance.
    QTimer::singleShot(kVersionCheckDelayMs, frame_.get(), [this] { RequestVersionCheck(); });
    return true;
}

// Empty here. InitInstance calls it once the frame is visible and painted, before the sound check
// and before a start file is opened, so a version that does work here can rely on the window but
// not on the user's document.
void CKepApp::OnMainWindowShown()
{
}

// Empty here. It runs in place of opening a file when the program is started without one; the new
// empty document already exists by then.
void CKepApp::OnNoStartupFile()
{
}

bool CKepApp::OpenDocumentFile(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 11);
    return document_ && document_->OnOpenDocument(path);
}

// Null means that there is no splash. InitInstance and CloseSplashLater both test for it, so the
// start goes on as usual.
std::unique_ptr<CKepSplashScreen> CKepApp::CreateSplash()
{
    CVrxTraceScope trace(kFileId, 12);
    return nullptr;
}

void CKepApp::CloseSplashLater(int milliseconds)
{
    CVrxTraceScope trace(kFileId, 13);
    if (!splash_ || !splash_->IsShown())
        return;
    splash_->CloseAfter(milliseconds);
    // The view is painted at once, not when the splash has gone.
    if (frame_ && frame_->GetView() != nullptr)
        frame_->GetView()->Refresh(true, true);
}

void CKepApp::ShowAbout()
{
    CVrxTraceScope trace(kFileId, 14);
    OnHelpMenuCommand(kKepCmdHelpAbout);
}

// The result is empty both when the product's install key cannot be opened and when it holds no
// such value; callers cannot tell the two apart.
std::string CKepApp::GetInstallationNumber() const
{
    CVrxTraceScope trace(kFileId, 15);
    const auto key = VrxOpenInstallKey(VrxGetProductName(VrxGetProductCode(), false), false);
    std::string number;
    if (key)
        key->QueryString("Regstamp", number);
    return number;
}

// The defaults are a window that is not maximised and a null point.
void CKepApp::GetStartPlacement(bool& maximised, QPoint& point) const
{
    CVrxTraceScope trace(kFileId, 16);
    maximised = false;
    point = QPoint();
}

void CKepApp::StorePlacement(bool, QPoint)
{
}

// Gives the dialogs and controls access to this application through plain functions. They capture
// this object, so ExitInstance replaces the whole set with an empty one before the object goes.
void CKepApp::InstallWindowServices()
{
    CVrxTraceScope trace(kFileId, 17);
    KepWindowServices& services = KepGetWindowServices();
    services.getFolderMRU = [this](uint16_t kind) {
        std::string path;
        GetFolderMRU(path, kind);
        return path;
    };
    services.setFolderMRU = [this](uint16_t kind, const std::string& folder) { SetFolderMRU(kind, folder); };
    services.isAtWindowLimit = [this] { return IsAtWindowLimit(); };
    services.isAppThemed = [this] { return theme_->IsAppThemed(); };
    // The value with all bits set stands for "no colour known" and is the answer while there is no
    // store or no display settings.
    services.displayColor = [this](uint16_t element) -> uint32_t {
        const CKepDisplaySettings* display = store_ != nullptr ? store_->GetDisplaySettings() : nullptr;
        return display != nullptr ? display->GetColor(element) : 0xFFFFFFFF;
    };
}

// Writes the open document to a newly reserved file and gives its path back. The path is empty
// whenever the result is false, as it is cleared first and set only after the file has closed
// without error.
bool CKepApp::SaveRecoveryCopy(std::string& path)
{
    CVrxTraceScope trace(kFileId, 19);
    path.clear();
    if (!document_)
        return false;
    // The copy goes to the folder of the song's own file kind (a style to the styles folder).
    std::string typeName;
    std::string extension;
    // The type names lead to the folder: GetFileFilter turns them into the number of a general
    // setting, and the text of that setting is the folder. The number must fit 16 bits, because it
    // is cast to that width below.
    const int kind = document_->GetTypeNames(typeName, extension);
    int folderItem = 0;
    const std::vector<KepFileFilter> kinds = document_->GetFileFilter(folderItem, typeName, false);
    if (kinds.empty() || kind < 0 || folderItem <= 0 || folderItem > 0xFFFF)
        return false;
    const CKepGeneralSettings* general = store_ ? store_->GetGeneralSettings() : nullptr;
    const std::string folder = general != nullptr ? general->GetString(static_cast<uint16_t>(folderItem)) : std::string();
    if (folder.empty())
        return false;
    // The extension goes on without its dot, so ".abc" and "abc" both become "abc".
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    const std::string reserved = KepReserveRecoveryPath(folder, extension);
    if (reserved.empty())
        return false;
    CDiskFile file;
    std::string shownName;
    const bool opened = file.Open(reserved, CDiskFile::Mode::Save);
    // Closing is part of the test because a write can still fail there. After a failure an opened
    // file is aborted and the reserved name is removed, so no incomplete copy stays in the folder.
    if (!opened || !document_->SaveToFile(file, shownName) || !file.Close()) {
        if (opened)
            file.Abort();
        std::remove(reserved.c_str());
        return false;
    }
    path = reserved;
    return true;
}

bool CKepApp::IsFaultReported() const
{
    CVrxTraceScope trace(kFileId, 20);
    // The leading "::" reaches the free function of the same name; without it the method would
    // call itself without end.
    return ::IsFaultReported();
}

// Gives back only what other instances can see, the title file and the registration. Unlike
// ExitInstance it does not save the recent files. Clearing registered_ first means that a later
// ExitInstance skips both.
void CKepApp::LeaveAfterFault()
{
    CVrxTraceScope trace(kFileId, 21);
    if (registered_) {
        registered_ = false;
        std::remove(TitlePath(GetMainWindowHandle()).c_str());
        Vrm_UnregisterAppProcess();
    }
}

void CKepApp::SetTopicManager(std::shared_ptr<CKepTopicManager> topics)
{
    CVrxTraceScope trace(kFileId, 56);
    topicManager_ = std::move(topics);
}

// Call this after SetConfigManager: without a store both settings below read as 0, whatever the
// user chose.
void CKepApp::SetIconManager(std::unique_ptr<CKepIconManager> icons)
{
    CVrxTraceScope trace(kFileId, 22);
    iconManager_ = std::move(icons);
    if (!iconManager_)
        return;
    const CKepConfigManager* store = GetSettingsStore();
    const CKepGeneralSettings* general = store != nullptr ? store->GetGeneralSettings() : nullptr;
    const int32_t scheme = general != nullptr ? general->GetItem(108) : 0;
    const int32_t depth = general != nullptr ? general->GetItem(109) : 0;
    // Only schemes 0 to 3 are passed on; a stored 7 or -1 becomes 0, which also keeps a negative
    // value from wrapping in the cast.
    iconManager_->LoadRegisteredIcons(static_cast<uint16_t>(scheme >= 0 && scheme <= 3 ? scheme : 0));
    iconManager_->SetUseDeviceDepth(depth != 0);
    // Custom controls draw their themed faces and their images through these two.
    CKepCtrl::SetGlobals(theme_.get(), iconManager_.get());
}

// May run more than once, as the destructor calls it again: the services and the sink are simply
// cleared anew, and the block under registered_ runs a single time.
int CKepApp::ExitInstance()
{
    CVrxTraceScope trace(kFileId, 23);
    KepGetWindowServices() = KepWindowServices{};
    if (registered_) {
        // The list and the page count as this window leaves them.
        SaveRecentFiles();
        // The title file is removed while the instance is still registered.
        registered_ = false;
        std::remove(TitlePath(GetMainWindowHandle()).c_str());
        Vrm_UnregisterAppProcess();
    }
    Vrm_SetMessageSink(nullptr);
    return 0;
}

// Returns true when the command counts as handled, which is not the same as having had an effect.
// Help and the file commands are tried before the test for a document; their handlers test for
// what they need and otherwise do nothing.
bool CKepApp::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 24);
    if (id == ID_HELP)
        return OnHelp();
    if (id >= kKepHelpCmdFirst && id <= kKepHelpCmdLast)
        return OnCheckSoundCommand(id);
    switch (id) {
    case kKepCmdFileNew:
        OnFileCommand();
        return true;
    case kKepCmdFileOpen:
        OnFileOpen();
        return true;
    case kKepCmdFileSave:
        OnFileSave();
        return true;
    case kKepCmdFileSaveAs:
        OnFileSaveAs();
        return true;
    case kKepCmdFilePrint:
        OnFilePrint();
        return true;
    case kKepCmdFilePrintPreview:
        OnFilePrintPreview();
        return true;
    default:
        break;
    }
    if (!document_)
        return false;
    switch (id) {
    case kKepCmdFileClose:
        if (frame_)
            frame_->close();
        return true;
    case kKepCmdAppAbout:
        ShowAbout();
        return true;
    default:
        break;
    }
    // A help menu command that OnHelpMenuCommand declines is not finished here but goes on to the
    // ranges below.
    if (id >= kKepCmdHelpMenuFirst && id <= kKepCmdHelpMenuLast && OnHelpMenuCommand(id))
        return true;
    if (id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast) {
        const auto index = static_cast<size_t>(id - kKepCmdFileMruFirst);
        // An index past the end of the list does nothing, yet the command counts as handled. The
        // path is copied before opening, so a change to the list during the open cannot alter it.
        if (index < GetRecentFiles().size())
            OpenDocumentFile(std::string(GetRecentFiles()[index]));
        return true;
    }
    if (id >= kKepCmdNewWindow && id <= kKepCmdLastWindow)
        return OnWindowCommand(id);
    return false;
}

void CKepApp::OnFileCommand()
{
    CVrxTraceScope trace(kFileId, 57);
    if (document_)
        document_->OnNewDocument();
}

void CKepApp::OnFileOpen()
{
    CVrxTraceScope trace(kFileId, 58);
    if (document_)
        document_->OnOpenDocument({});
}

void CKepApp::OnFileSave()
{
    CVrxTraceScope trace(kFileId, 59);
    if (document_)
        document_->DoFileSave();
}

void CKepApp::OnFileSaveAs()
{
    CVrxTraceScope trace(kFileId, 60);
    if (document_)
        document_->DoSaveAs({});
}

void CKepApp::OnFilePrint()
{
    CVrxTraceScope trace(kFileId, 61);
    if (reportManager_)
        reportManager_->PrintReport();
}

void CKepApp::OnFilePrintPreview()
{
    CVrxTraceScope trace(kFileId, 62);
    if (reportManager_)
        reportManager_->PreviewReport();
}

bool CKepApp::OnCheckSoundCommand(int id)
{
    CVrxTraceScope trace(kFileId, 63);
    return helpManager_ && helpManager_->OnHelpCommand(id);
}

// Without a help manager the item is left as it came, and the result tells whether its enabled
// state has been set.
bool CKepApp::OnUpdateCheckSoundCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 64);
    if (helpManager_)
        helpManager_->OnUpdateHelpCommand(ui);
    return ui.IsEnableChanged();
}

// Writes to the flag only for commands it can decide. OnUpdateCmdUI depends on that, so a new
// branch must not write a default for ids it does not know.
void CKepApp::OnUpdateCommand(int id, bool& enabled)
{
    CVrxTraceScope trace(kFileId, 25);
    if (id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast)
        enabled = static_cast<size_t>(id - kKepCmdFileMruFirst) < GetRecentFiles().size();
    else
        OnUpdateWindowCommand(id, enabled);
}

bool CKepApp::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 26);
    if (ui.m_nID >= kKepHelpCmdFirst && ui.m_nID <= kKepHelpCmdLast)
        return OnUpdateCheckSoundCommand(ui);
    // OnUpdateCommand leaves the flag alone for commands it does not decide: asked with
    // both starting values, a decided command answers the same.
    bool fromOn = true;
    bool fromOff = false;
    OnUpdateCommand(ui.m_nID, fromOn);
    OnUpdateCommand(ui.m_nID, fromOff);
    // With three recent files, the third file command gives true twice and the fourth gives false
    // twice, so both are decided. An id that nobody handles leaves true and false as they were,
    // and the question passes to HasCommandHandler.
    if (fromOn == fromOff) {
        ui.Enable(fromOn);
        return true;
    }
    // The application's own commands are enabled while it can run them.
    if (!HasCommandHandler(ui.m_nID))
        return false;
    ui.Enable(true);
    // The window list names this window first: its item keeps the mark.
    if (ui.m_nID >= kKepCmdFirstWindow && ui.m_nID <= kKepCmdLastWindow)
        ui.SetCheck(ui.m_nID == kKepCmdFirstWindow ? 1 : 0);
    return true;
}

// Tells whether this class would act on a command at all. A command added to OnCmdMsg also needs a
// place here or in OnUpdateCommand, otherwise OnUpdateCmdUI reports it as not its own.
bool CKepApp::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 27);
    switch (id) {
    case kKepCmdFileNew:
    case kKepCmdFileOpen:
    case kKepCmdFileSave:
    case kKepCmdFileSaveAs:
    case kKepCmdFileClose:
        return document_ != nullptr;
    case kKepCmdAppAbout:
    case ID_HELP:
    case kKepCmdHelpAbout:
    case kKepCmdHelpReset:
    case kKepCmdHelpSoundWindow:
    case kKepCmdHelpHelperWindow:
    case kKepCmdWelcome:
        return true;
    default:
        break;
    }
    if (id >= kKepHelpCmdFirst && id <= kKepHelpCmdLast)
        return helpManager_ != nullptr;
    if (id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast)
        return true;
    return id >= kKepCmdNewWindow && id <= kKepCmdLastWindow;
}

// An active zone fills the menu itself, starting from the placeholder's position.
void CKepApp::BuildDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 28);
    uint16_t key = 0;
    if (CKepViewZone* zone = GetActiveZone(key); zone != nullptr && menu != nullptr) {
        zone->FillDynamicMenu(menu, position);
        return;
    }
    // Without a zone the placeholder goes, so that no "DYNMENU" item is ever seen.
    if (menu != nullptr && position >= 0 && position < menu->actions().size())
        menu->removeAction(menu->actions().at(position));
}

void CKepApp::BuildWindowMenu(QMenu* menu)
{
    CVrxTraceScope trace(kFileId, 29);
    menu->clear();
    KepAppendMenuCommand(menu, kKepCmdNewWindow, "&New\tCtrl+W");
    KepAppendMenuCommand(menu, kKepCmdCascade, "&Cascade");
    KepAppendMenuCommand(menu, kKepCmdTileHorizontally, "Tile &Horizontally");
    KepAppendMenuCommand(menu, kKepCmdTileVertically, "Tile &Vertically");
    std::vector<KepWindow> windows;
    std::vector<std::string> titles;
    GetOtherWindows(windows, titles);
    bool separated = false;
    // The second condition stops the list at the last command number set aside for windows, so
    // further windows get no item. The separator is added with the first window only and does not
    // stand alone at the end when there is none.
    for (size_t i = 0; i < windows.size() && kKepCmdFirstWindow + static_cast<int>(i) <= kKepCmdLastWindow; ++i) {
        if (!separated) {
            menu->addSeparator();
            separated = true;
        }
        // A title's own "&" shows as it is instead of marking a key.
        const std::string title = VrxDoubleChar(titles[i].empty() ? GetAppName() : titles[i], '&');
        // The command follows the place in the list: i = 0 gives kKepCmdFirstWindow and the label
        // "&1" before the title.
        QAction* item = KepAppendMenuCommand(menu, kKepCmdFirstWindow + static_cast<int>(i),
            "&" + std::to_string(i + 1) + " " + title);
        item->setCheckable(true);
        item->setChecked(i == 0);
    }
}

// Can be called each time the menu opens, because it removes its own earlier items before it adds
// new ones.
void CKepApp::BuildRecentFileMenu(QMenu* menu)
{
    CVrxTraceScope trace(kFileId, 52);
    if (menu == nullptr)
        return;
    // The loop runs over a list that actions() returns by value, so removing and deleting items
    // does not disturb it. The separator has no command number and is found by its object name.
    for (QAction* item : menu->actions()) {
        const int id = KepMenuCommandId(item);
        if ((id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast) || item->objectName() == QLatin1String(kRecentSeparator)) {
            menu->removeAction(item);
            delete item;
        }
    }
    const CKepRecentFileList* list = GetRecentFileList();
    const int count = std::min(list->GetSize(), kKepCmdFileMruLast - kKepCmdFileMruFirst + 1);
    if (list->Entries().empty())
        return;
    // The files go above Close or Exit, whichever comes first. If the menu has neither, this stays
    // null and insertAction puts them at the end.
    QAction* before = nullptr;
    for (QAction* item : menu->actions()) {
        const int id = KepMenuCommandId(item);
        if (id == kKepCmdFileClose || id == kKepCmdAppExit) {
            before = item;
            break;
        }
    }
    for (int i = 0; i < count && i < static_cast<int>(list->Entries().size()); ++i) {
        // A name's own "&" shows as it is instead of marking a key.
        const std::string name = VrxDoubleChar(list->GetDisplayName(i), '&');
        // The helper can only append, so the item is taken out again and inserted at its place.
        // Inserting each one before the same action keeps the list's order.
        QAction* item = KepAppendMenuCommand(menu, kKepCmdFileMruFirst + i, "&" + std::to_string(i + 1) + " " + name);
        menu->removeAction(item);
        menu->insertAction(before, item);
    }
    QAction* separator = new QAction(menu);
    separator->setSeparator(true);
    separator->setObjectName(QLatin1String(kRecentSeparator));
    menu->insertAction(before, separator);
}

// Process id 1234 gives "window-1234.title" in the runtime folder. Without a folder or a window
// the path is empty, and callers that read or write must test for that.
std::string CKepApp::TitlePath(KepWindow window) const
{
    CVrxTraceScope trace(kFileId, 30);
    const std::string folder = VrmRuntime::Folder(serviceConfig_.runtimeFolder);
    if (folder.empty() || window == 0)
        return {};
    return folder + "/window-" + std::to_string(window) + ".title";
}

// Makes the title readable for the other instances, which cannot ask this frame for it. Before
// registration and after ExitInstance it does nothing, so no title file appears again once it has
// been removed.
void CKepApp::PublishTitle(const std::string& title)
{
    CVrxTraceScope trace(kFileId, 31);
    const std::string path = TitlePath(GetMainWindowHandle());
    if (path.empty() || !registered_)
        return;
    // Written beside and renamed, so that a reader never sees half a title.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << title.substr(0, kMaxTitleBytes);
        if (!out)
            return;
    }
    // The rename replaces an older title file in one step, as both names are in the same folder.
    std::rename(temporary.c_str(), path.c_str());
}

// This window's title comes straight from the frame, any other from the file which that instance
// published. Both are in Windows-1252.
std::string CKepApp::GetWindowTitle(KepWindow window) const
{
    CVrxTraceScope trace(kFileId, 32);
    if (window == GetMainWindowHandle() && frame_)
        return Utf8ToCp1252(frame_->windowTitle().toStdString());
    const std::string path = TitlePath(window);
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string title(kMaxTitleBytes, '\0');
    in.read(title.data(), static_cast<std::streamsize>(title.size()));
    // If the file cannot be opened nothing is read, the count is 0 and the title is empty. The
    // cast in the filter below matters: an accented letter such as 0xE9 is negative as a signed
    // char and would be removed as a control character.
    title.resize(static_cast<size_t>(in.gcount()));
    // Another instance's text: one line of printable characters only.
    title.erase(std::remove_if(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
        title.end());
    return title;
}

std::string CKepApp::StripAppName(const std::string& title) const
{
    CVrxTraceScope trace(kFileId, 33);
    return KepStripAppTitle(title, GetAppName());
}

// For this window showNormal also ends a minimised or maximised state. For another one the
// qualified name calls the base class; without it the method would call itself.
void CKepApp::BringWindowToFront(KepWindow window)
{
    CVrxTraceScope trace(kFileId, 34);
    if (window == GetMainWindowHandle() && frame_) {
        frame_->showNormal();
        frame_->raise();
        frame_->activateWindow();
        return;
    }
    CKepInstanceGateway::BringWindowToFront(window);
}

// The meaning of the two values depends on the message. Messages 0x14E0 to 0x14E5 concern the
// stream and are passed on whole; unknown ones are ignored.
void CKepApp::OnServiceMessage(uint32_t message, uint64_t first, int64_t second, const std::vector<uint8_t>&)
{
    CVrxTraceScope trace(kFileId, 35);
    if (message >= 0x14E0 && message <= 0x14E5) {
        OnStreamNotify(message, first, second);
        return;
    }
    switch (message) {
    case VRM_RELOAD_SCOPE:
        ReloadSettingsScope(static_cast<uint32_t>(first));
        break;
    case VRM_HELP_REQUEST:
        ShowHelpTopicRequest(static_cast<uint32_t>(first));
        break;
    case VRM_SHOW_NETWORK:
        ShowNetworkZone();
        break;
    case VRM_BRING_TO_FRONT:
        // Every other instance hears the request; the one it names answers.
        if (first == GetMainWindowHandle())
            BringWindowToFront(GetMainWindowHandle());
        break;
    case kMsgArrange:
        // One 64-bit value carries all four arguments: bits 0 to 15 the index, 16 to 31 the count,
        // bit 32 tile and bit 33 horizontal. So 0x300030001 asks for place 1 of 3, tiled
        // horizontally.
        ArrangeWindow(static_cast<int>(first & 0xFFFF), static_cast<int>((first >> 16) & 0xFFFF), (first >> 32 & 1) != 0,
            (first >> 33 & 1) != 0);
        break;
    default:
        break;
    }
}

// The index counts from 0 and must be below the count; other values leave the window where it is.
void CKepApp::ArrangeWindow(int index, int count, bool tile, bool horizontal)
{
    CVrxTraceScope trace(kFileId, 36);
    if (!frame_ || count <= 0 || index < 0 || index >= count)
        return;
    const QScreen* screen = frame_->screen() != nullptr ? frame_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame leaves a maximised or minimised state first, so that the rectangle applies to a
    // normal window.
    frame_->showNormal();
    KepPlaceFrame(*frame_, KepArrangedFrameRect(screen->availableGeometry(), index, count, tile, horizontal));
}

// The steps run from those that can still stop the exit to those that assume it. If the document
// refuses, the view is not told and no question about an update appears, though a playing song has
// already been stopped.
bool CKepApp::CanExit()
{
    CVrxTraceScope trace(kFileId, 37);
    // A song playing in this window stops first; it would otherwise play on unowned.
    if (GetMainWindowHandle() != 0 && IsStreamActive(true))
        CancelStream();
    if (document_ && !document_->CanClose())
        return false;
    // The command is sent and not posted, so it runs before this method returns; a posted one
    // would wait for an event loop that is about to end.
    if (updateAvailable_ && ConfirmOption(kKepItemVersionCheck, kKepMbYesNo | kKepMbIconQuestion, kKepIdNo) == kKepIdYes)
        PostAppCommand(kKepCmdCheckForUpdates, false);
    // The view hears that the program closes while its windows still stand.
    if (CKepFrame* frame = KepGetMainFrame(); frame != nullptr && frame->GetView() != nullptr)
        frame->GetView()->OnAppExit();
    return true;
}

// True means that there was a frame to send to, not that the command was handled.
bool CKepApp::PostAppCommand(int commandId, bool post)
{
    CVrxTraceScope trace(kFileId, 38);
    if (!frame_)
        return false;
    SendAppCommand(commandId, post);
    return true;
}

// Fills the fields of a text from the string table in order. With one field "Song", the format
// "%s: %d of 100%%" gives "Song:  of 100%": a missing field adds nothing, and surplus fields are
// ignored. Inserted text is not searched again, so a "%" in a file name stays.
std::string CKepApp::FormatMessage(int stringId, const std::vector<KepMessageField>& fields)
{
    CVrxTraceScope trace(kFileId, 39);
    // String id 0 carries its text in the first field, as it stands (a song's comments).
    if (stringId == 0)
        return fields.empty() ? std::string() : fields.front().text;
    const std::string format = LoadText(stringId);
    std::string text;
    size_t next = 0;
    // Numbers reach the table's "%d" and "%u" fields as texts, in order with the "%s" ones.
    for (size_t i = 0; i < format.size(); ++i) {
        const char kind = format[i] == '%' && i + 1 < format.size() ? format[i + 1] : '\0';
        if (kind == '%') {
            text += '%';
            ++i;
        } else if (kind == 's' || kind == 'd' || kind == 'u') {
            if (next < fields.size()) {
                const KepMessageField& field = fields[next];
                text += field.stringId != 0 ? LoadText(field.stringId) : field.text;
            }
            ++next;
            // Skips the letter after the percent sign. Any other pair, and a "%" at the very end,
            // is copied as it stands.
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

int CKepApp::ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style)
{
    CVrxTraceScope trace(kFileId, 40);
    return DoMessageBox(FormatMessage(stringId, fields), style, static_cast<uint32_t>(stringId));
}

// The result is filled in only when the dialog ends with 1, so after a cancel it keeps what the
// caller put there. An accepted dialog with an empty path also counts as false.
bool CKepApp::PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result)
{
    CVrxTraceScope trace(kFileId, 41);
    KepFileDialogSetup setup;
    setup.open = request.open;
    setup.title = FormatMessage(request.captionId, {request.typeName});
    setup.showCheckBox = request.open;
    setup.folderOverride = request.initialFolder;
    setup.defaultName = request.initialName;
    for (const KepFileFilter& filter : request.filters)
        setup.filters.push_back({static_cast<uint32_t>(filter.stringId), static_cast<uint16_t>(filter.folderId)});
    setup.initialFilter = request.filterIndex;
    // The dialog's controls take the program's normal interface font.
    const QFont font = VrxGetAppFont(false, false);
    CKepFileDialog dialog(&font, GetActivePopup());
    dialog.Prepare(setup);
    if (dialog.DoModal() != 1)
        return false;
    result.path = dialog.GetFilePath();
    result.openInNewWindow = dialog.GetOpenInNewWindow();
    result.extension = dialog.GetFilterExtension();
    return !result.path.empty();
}

// With add 1 and an answer of 3 the document gets 2; with add 0 the answer comes back unchanged.
int CKepApp::GetNewDocCount(int add)
{
    CVrxTraceScope trace(kFileId, 42);
    // Shared by the instances, so that two windows never both show "Untitled2". The service
    // answers the number after adding; the document wants the one before.
    return CKepInstanceGateway::GetNewDocCount(add) - add;
}

// The title is read back from the frame before it is published, so other instances get the whole
// window title and not just the document's part.
void CKepApp::UpdateFrameTitle()
{
    CVrxTraceScope trace(kFileId, 43);
    if (frame_ && document_) {
        frame_->SetDocTitle(document_->GetTitle());
        PublishTitle(Utf8ToCp1252(frame_->windowTitle().toStdString()));
    }
}

void CKepApp::AddRecentFile(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 44);
    AddToRecentFileList(path);
}

void CKepApp::NewWindow(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 45);
    CKepInstanceGateway::NewWindow(path.c_str());
}

void CKepApp::SendAppCommand(int commandId, bool post)
{
    CVrxTraceScope trace(kFileId, 46);
    if (!frame_)
        return;
    if (!post) {
        frame_->OnCmdMsg(commandId);
        return;
    }
    // The posted command runs from the event loop, after the current handler has returned. The
    // frame is the timer's context object, so if it is destroyed first the command is dropped and
    // the plain pointer is not used.
    CKepFrame* frame = frame_.get();
    QTimer::singleShot(0, frame, [frame, commandId] { frame->OnCmdMsg(commandId); });
}

void CKepApp::BeginStatusProgress(int labelId, int steps)
{
    CVrxTraceScope trace(kFileId, 47);
    if (frame_ && frame_->GetStatusBar() != nullptr)
        frame_->GetStatusBar()->BeginProgress(LoadText(labelId), steps);
}

void CKepApp::EndStatusProgress()
{
    CVrxTraceScope trace(kFileId, 48);
    if (frame_ && frame_->GetStatusBar() != nullptr)
        frame_->GetStatusBar()->EndProgress();
}

// Calls may nest: only the first sets the cursor and only the matching last EndWaitCursor restores
// it. Each call needs its partner, or the wait cursor stays.
void CKepApp::BeginWaitCursor()
{
    CVrxTraceScope trace(kFileId, 49);
    if (waitDepth_++ == 0 && QApplication::instance() != nullptr)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CKepApp::EndWaitCursor()
{
    CVrxTraceScope trace(kFileId, 50);
    // A surplus call stops at the first test, so the depth never falls below 0 and a later
    // BeginWaitCursor still works.
    if (waitDepth_ > 0 && --waitDepth_ == 0 && QApplication::instance() != nullptr)
        QApplication::restoreOverrideCursor();
}

int32_t CKepApp::GetGeneralItem(int itemId, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 51);
    const CKepGeneralSettings* general = store_ ? store_->GetGeneralSettings() : nullptr;
    // The range is tested before the cast to 16 bits; otherwise 65537 would silently read item 1.
    // The fallback also covers a missing store and numbers that are not items.
    if (general == nullptr || itemId <= 0 || itemId > 0xFFFF || !general->IsItem(static_cast<uint16_t>(itemId)))
        return fallback;
    return general->GetItem(static_cast<uint16_t>(itemId));
}
