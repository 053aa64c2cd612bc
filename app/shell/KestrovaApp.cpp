/*
 * Joins the framework's application object to the product: it makes the document, splash screen
 * and main window, builds the managers at start-up and routes commands to the song, the view or
 * the option sheets. InitInstance fixes the order: the settings store comes before the managers
 * that read it, these before the base start-up, and the view gets its zones last. One table of
 * zones feeds the view, the switch commands and the zone names. OnCmdMsg offers a command to one
 * taker after another until one returns true, while OnUpdateCommand decides whether it is enabled.
 */
#include "app/shell/KestrovaApp.h"
#include "app/shell/LayoutOptions.h"

#include "app/product/ConfigManager.h"
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "app/shell/HelpManager.h"
#include "app/shell/IconManager.h"
#include "app/shell/ReportManager.h"
#include "app/shell/KestrovaFrame.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/KestrovaSong.h"
#include "app/shell/KestrovaView.h"
#include "music/network/RynNetworkZone.h"
#include "framework/app/KepAppCommands.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "music/views/KepTutorialsZone.h"
#include "platform/audio/WavePlayer.h"
#include "app/shell/KestrovaSongCommands.h"
#include "common/VrxProduct.h"
#include "common/VrxSystem.h"
#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "framework/app/KepView.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynDefineManager.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/tools/dialogs/RynToolRunner.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepForms.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <array>

namespace {
// The class's other source files pass the same id, and the function numbers beside it do not
// repeat across them: 7 to 32 and 52 here, 33 to 36 in the hooks, 1 to 6 and 45 to 51 in the
// options. A new function needs a number free in all of them.
constexpr uint16_t kFileId = 9223;
}  // namespace

namespace {

struct ZoneRow {
    uint16_t key;
    uint16_t layout;
    int command;
};

// The row order matters: GetZoneName finds a zone's name by its row in the string list, and the
// view and the View menu take the zones in this order. A row moved here needs its name moved too.
constexpr std::array<ZoneRow, 5> kZones{{{201, 201, 60672}, {202, 202, 60673}, {203, 203, 60674}, {204, 204, 60675},
    {101, 101, 60676}}};
constexpr int kZoneNamesString = 26647;
// A new window starts on the Mixer view, the first entry of the tab strip.
constexpr uint16_t kStartZone = 201;
constexpr uint16_t kNetworkZone = 204;
constexpr int kMsgNetworkBlocked = 10433;
constexpr int kMsgStyleNotLoaded = 10282;
// Items of the general settings, not zones, although 202 is also a zone key. The handler of notice
// 0xD115 reads the same two items by number and has to change with them.
constexpr uint16_t kItemStylesFolder = 202;
constexpr uint16_t kItemDefinesFolder = 206;

// The commands whose state the application decides: file, print, import/export and options.
bool IsAppCommandRange(int id)
{
    CVrxTraceScope trace(kFileId, 52);
    // Both ends of each range belong to it. Save (57603) and the option sheets (60704 to 60707)
    // fall inside, the zone switch commands (60672 to 60676) do not.
    return id == 59113 || id == 58116 || (id >= 57600 && id <= 57612) || (id >= 59776 && id <= 59807)
        || (id >= 60704 && id <= 60735);
}

// The row, or none with the internal check of the accessor that asked.
const ZoneRow* RowAt(int row, uint16_t check)
{
    CVrxTraceScope trace(kFileId, 7);
    if (row < 0 || row >= static_cast<int>(kZones.size())) {
        // The number is the caller's own, so a failed check tells which accessor was given the bad
        // row: 212 for the key, 245 for the name.
        AssertFail(check);
        return nullptr;
    }
    return &kZones[static_cast<size_t>(row)];
}

} // namespace

CKestrovaApp::CKestrovaApp()
    : CRynApp(VrxGetProductName(VrxGetProductCode(), false))
    , songCommands_(std::make_unique<CKestrovaSongCommands>())
    , problemContext_(std::make_unique<QObject>())
{
    CVrxTraceScope trace(kFileId, 8);
    KesInstallLayoutOptions();
}

// Defined here, where CKestrovaSongCommands is a complete type: the header only declares it, and
// the unique_ptr member needs the full class to delete it.
CKestrovaApp::~CKestrovaApp() = default;

int CKestrovaApp::GetZoneCount()
{
    CVrxTraceScope trace(kFileId, 9);
    return static_cast<int>(kZones.size());
}

uint16_t CKestrovaApp::GetZoneKey(int row)
{
    CVrxTraceScope trace(kFileId, 10);
    const ZoneRow* zone = RowAt(row, 212);
    // No row has key 0, so 0 can stand for "no such row".
    return zone != nullptr ? zone->key : 0;
}

uint16_t CKestrovaApp::GetZoneLayout(int row)
{
    CVrxTraceScope trace(kFileId, 11);
    const ZoneRow* zone = RowAt(row, 223);
    return zone != nullptr ? zone->layout : 0;
}

int CKestrovaApp::GetZoneCommandAt(int row)
{
    CVrxTraceScope trace(kFileId, 12);
    const ZoneRow* zone = RowAt(row, 234);
    return zone != nullptr ? zone->command : 0;
}

std::string CKestrovaApp::GetZoneName(int row)
{
    CVrxTraceScope trace(kFileId, 13);
    if (RowAt(row, 245) == nullptr)
        return {};
    // One string holds all the names, parted by '|', in the order of the table's rows.
    const std::string names = KepLoadString(kZoneNamesString);
    size_t start = 0;
    // Steps over one separator per row. With "A|B|C" and row 1 the separator is found at 1 and
    // start becomes 2; a list with too few names gives an empty name.
    for (int i = 0; i < row; ++i) {
        start = names.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // For the last name find gives npos; the length is then larger than what is left, and substr
    // stops at the end of the string.
    return names.substr(start, names.find('|', start) - start);
}

int CKestrovaApp::GetZoneCommand(uint16_t key)
{
    CVrxTraceScope trace(kFileId, 14);
    for (const ZoneRow& zone : kZones) {
        if (zone.key == key)
            return zone.command;
    }
    return 0;
}

uint16_t CKestrovaApp::GetZoneKeyOfCommand(int command)
{
    CVrxTraceScope trace(kFileId, 15);
    for (const ZoneRow& zone : kZones) {
        if (zone.command == command)
            return zone.key;
    }
    // OnCmdMsg and HasCommandHandler read 0 as "not a zone command", so no zone may ever have key
    // 0.
    return 0;
}

std::unique_ptr<CKepDoc> CKestrovaApp::CreateDocument()
{
    CVrxTraceScope trace(kFileId, 16);
    // File New in OnCmdMsg calls NewSong only on a CKestrovaSong, so the document made here has to
    // stay of that type.
    return std::make_unique<CKestrovaSong>(true);
}

std::unique_ptr<CKepSplashScreen> CKestrovaApp::CreateSplash()
{
    CVrxTraceScope trace(kFileId, 17);
    return std::make_unique<CSplashScreen>();
}

std::unique_ptr<CKepFrame> CKestrovaApp::CreateFrame()
{
    CVrxTraceScope trace(kFileId, 18);
    return std::make_unique<CKestrovaFrame>();
}

bool CKestrovaApp::InitInstance(const std::vector<std::string>& args)
{
    CVrxTraceScope trace(kFileId, 19);
    // Once per process: the kinds are process-wide and a second registration is a fault.
    RegisterSegmentEventKindsOnce();
    CreateUiFonts({"Tahoma", "MS Sans Serif", "Arial"});
    // The tutorials' recorded sounds play on the desktop's sound output.
    CKepTopicManager::SetWavePlayer(
        [](std::string_view wave) { WavePlayer::PlayAsync(wave.data(), wave.size()); });
    // Set before the installation check, so a message sent through the shower from there on
    // reaches DoMessageBox. The lambda holds this object and must not be called after its end.
    KepSetMessageShower([this](const std::string& text, uint32_t type) { DoMessageBox(text, type); });
    if (!KepCheckInstallation(true))
        return false;
    // Loaded before it is handed over, so nobody sees a half-filled store. GetConfigManager casts
    // the settings store back to CConfigManager without a check, so no other type may be set here.
    auto store = std::make_unique<CConfigManager>();
    store->LoadAll();
    SetConfigManager(std::move(store));
    SetIconManager(std::make_unique<CIconManager>());
    SetHelpManager(std::make_unique<CHelpManager>(VrxPathWithoutExtension(VrxModuleFileName())));
    SetReportManager(std::make_unique<CReportManager>(GetConfigManager()));
    // The tutorials library is read once, before any zone asks for a topic.
    SetTopicManager(std::make_shared<CKepTopicManager>());
    // Dialog forms installed with the program, beside the compiled-in ones.
    KepForms::AddFolder((QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kestrova/dialogs")).toStdString());
    CreateManagers();
    // The song commands' dialogs are there before a file from the command line opens.
    songCommands_->Install(GetConfigManager(), nullptr);
    CRynApp::SetToolRunner(&RynRunToolCommand);
    if (!CRynApp::InitInstance(args))
        return false;
    // The first Install had no main window to pass; after the base start-up the same commands are
    // installed again with the frame.
    songCommands_->Install(GetConfigManager(), GetFrame());
    // The help opened at start-up is there to read beside the song: a song given to the
    // program opens with no welcome box to hand the keys back, so the main window takes them.
    if (CKepFrame* frame = GetFrame(); IsFirstInstance() && !greeting_ && frame != nullptr && frame->isVisible())
        frame->activateWindow();
    if (CKepView* view = GetFrame()->GetView()) {
        std::vector<KepZoneEntry> zones;
        for (int row = 0; row < GetZoneCount(); ++row)
            zones.push_back({GetZoneKey(row), GetZoneName(row), GetZoneCommandAt(row)});
        view->SetZones(zones);
        // Selected after SetZones, since the view has to know the zone before it can show it.
        view->SelectZone(kStartZone);
    }
    return true;
}

void CKestrovaApp::OnNoStartupFile()
{
    CVrxTraceScope trace(kFileId, 20);
    // InitInstance reads this flag when it decides whether to activate the main window; with the
    // welcome command posted it leaves the keys to that box.
    greeting_ = true;
    PostAppCommand(kRynCmdWelcome, true);
}

void CKestrovaApp::CreateManagers()
{
    CVrxTraceScope trace(kFileId, 21);
    std::string styles;
    std::string defines;
    GetGeneralString(kItemStylesFolder, styles);
    GetGeneralString(kItemDefinesFolder, defines);
    auto library = std::make_unique<CRynStyleManager>(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                                      CRynSectionRefex::ThisClass(), styles);
    // A style is loaded in the middle of a rendering: its problem is shown once that is done.
    library->SetProblemReporter([this](const std::string& name, int messageId) {
        // Name and message number are captured by value: the timer fires from the event loop,
        // after the reporter's arguments are gone. With problemContext_ as its context, a pending
        // call is dropped when that object is destroyed.
        QTimer::singleShot(0, problemContext_.get(), [this, name, messageId] {
            ShowMessage(kMsgStyleNotLoaded, {name, KepMessageField::FromString(messageId)}, kKepMbOk | kKepMbIconExclamation);
        });
    });
    // Scanned only after the reporter is set, so a problem met during the scan has somewhere to
    // go.
    library->ScanStyles();
    SetManagers(std::move(library), std::make_unique<CRynDefineManager>(defines));
}

bool CKestrovaApp::IsNewSongPlain() const
{
    CVrxTraceScope trace(kFileId, 22);
    // Asks for the keys held at this moment, not those recorded with the last event Qt delivered.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool CKestrovaApp::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 23);
    // Without a CKestrovaSong open, File New is not consumed here and goes on down the chain to
    // the base class.
    if (id == kKepCmdFileNew)
        if (auto* song = dynamic_cast<CKestrovaSong*>(GetDocument())) {
            song->NewSong(IsNewSongPlain());
            return true;
        }
    // Settings-changed notices come through here as well; most return false after their work, so
    // that the rest of the chain still gets them.
    if (OnOptionsCommand(id))
        return true;
    if (auto* song = dynamic_cast<CRynSong*>(GetDocument()); song != nullptr && CKestrovaSongCommands::Run(id, *song))
        return true;
    // Song Protection and Convert Meter are the song view's edits; from a view or zone that has
    // none (the details of a protection asked for elsewhere) the song runs them itself.
    if (id == kKesCmdSongProtection || id == kKesCmdConvertMeter) {
        CKepView* view = GetFrame() != nullptr ? GetFrame()->GetView() : nullptr;
        // The view has the first try; the song runs the command itself only when the view is
        // absent or declines.
        if (view != nullptr && view->OnCmdMsg(id))
            return true;
        if (auto* song = dynamic_cast<CRynSong*>(GetDocument()))
            return CKestrovaSongCommands::RunAsSongStep(id, *song);
    }
    if (const uint16_t key = GetZoneKeyOfCommand(id); key != 0) {
        if (CKepView* view = GetFrame() != nullptr ? GetFrame()->GetView() : nullptr)
            view->SelectZone(key);
        // A zone command ends here even with no view to switch.
        return true;
    }
    return CRynApp::OnCmdMsg(id);
}

bool CKestrovaApp::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 24);
    if (id == kKesCmdDevTools)
        return dynamic_cast<CRynSong*>(GetDocument()) != nullptr;
    // Print (57607) and Print Preview (57609) count as handled whether or not there is anything to
    // print; OnUpdateCommand settles whether they are enabled.
    return GetZoneKeyOfCommand(id) != 0 || id == 57607 || id == 57609 || CRynApp::HasCommandHandler(id);
}

CConfigManager* CKestrovaApp::GetConfigManager() const
{
    CVrxTraceScope trace(kFileId, 25);
    // A null store stays null through the cast, which is why the callers here test the result.
    return static_cast<CConfigManager*>(GetSettingsStore());
}

void CKestrovaApp::GetStartPlacement(bool& maximised, QPoint& point) const
{
    CVrxTraceScope trace(kFileId, 26);
    // The base values stand when there are no hidden settings to read.
    CRynApp::GetStartPlacement(maximised, point);
    const CConfigManager* store = GetConfigManager();
    const CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
    if (hidden == nullptr)
        return;
    maximised = hidden->GetItem(101) != 0;
    const auto packed = static_cast<uint32_t>(hidden->GetItem(111));
    // The casts to int16_t bring the sign back: 0x0258FFF6 gives x = -10 (0xFFF6) and y = 600
    // (0x0258).
    point = QPoint(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
}

void CKestrovaApp::StorePlacement(bool maximised, QPoint centre)
{
    CVrxTraceScope trace(kFileId, 27);
    CConfigManager* store = GetConfigManager();
    if (store == nullptr)
        return;
    store->SetHiddenItem(101, maximised ? 1 : 0);
    // The mask keeps a negative x out of y's half: x = -10 and y = 600 pack to 0x0258FFF6. Each
    // coordinate has 16 bits, so only -32768 to 32767 come back unchanged.
    const uint32_t packed = (static_cast<uint32_t>(centre.x()) & 0xFFFF) | (static_cast<uint32_t>(centre.y()) << 16);
    store->SetHiddenItem(111, static_cast<int32_t>(packed));
}

bool CKestrovaApp::ReloadSettingsScope(uint32_t scope)
{
    CVrxTraceScope trace(kFileId, 28);
    CRynApp::ReloadSettingsScope(scope);
    CConfigManager* store = GetConfigManager();
    if (store == nullptr)
        return false;
    // A scope with no case below has nothing to reload from this store and counts as reloaded.
    bool reloaded = true;
    switch (scope) {
    case kKepScopeWorkspaceGroups:
        reloaded = store->ReloadWorkspace();
        break;
    case kKepScopeLayoutGroups:
        reloaded = store->ReloadLayout();
        break;
    case kKepScopeReportGroups:
        reloaded = store->ReloadReports();
        break;
    case kKepScopeOtherGroups:
        reloaded = store->ReloadOther();
        break;
    default:
        break;
    }
    // Sent even when the reload failed; the caller learns of the failure from the result alone.
    SendScopeNotifications(scope);
    return reloaded;
}

void CKestrovaApp::OnUpdateCommand(int id, bool& enabled)
{
    CVrxTraceScope trace(kFileId, 29);
    CRynApp::OnUpdateCommand(id, enabled);
    if (IsAppCommandRange(id)) {
        // Without a song view showing one of its zones there is nothing these commands act on.
        const CKepFrame* frame = GetFrame();
        uint16_t key = 0;
        if (frame == nullptr || dynamic_cast<const CRynSongView*>(frame->GetView()) == nullptr
            || GetActiveZone(key) == nullptr) {
            // Returning here matters: OnUpdateOptionsCommand sets commands such as Import Midi
            // (59776) to enabled without looking at the view, and would undo this.
            enabled = false;
            return;
        }
    }
    OnUpdateOptionsCommand(id, enabled);
    OnUpdatePrintCommand(id, enabled);
}

void CKestrovaApp::ShowNetworkZone()
{
    CVrxTraceScope trace(kFileId, 30);
    CKepFrame* frame = GetFrame();
    CKepView* view = frame != nullptr ? frame->GetView() : nullptr;
    if (view == nullptr)
        return;
    if (QApplication::activeModalWidget() != nullptr || !frame->isEnabled() || IsPreviewActive()) {
        ShowMessage(kMsgNetworkBlocked, {}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    // Posted rather than run at once; the command, 60675 for this zone, comes back through
    // OnCmdMsg, which selects the zone. Nothing is posted when the zone is already shown.
    if (view->GetCurrentZone() != kNetworkZone)
        PostAppCommand(GetZoneCommand(kNetworkZone), false);
}

int CKestrovaApp::GetNetworkState() const
{
    CVrxTraceScope trace(kFileId, 31);
    const CKepFrame* frame = GetFrame();
    const auto* view = frame != nullptr ? dynamic_cast<const CKestrovaView*>(frame->GetView()) : nullptr;
    const CRynNetworkZone* zone = view != nullptr ? view->GetNetworkZone() : nullptr;
    // A missing frame, view or zone, or a view of another type, counts as logged out.
    return zone != nullptr && zone->IsLoggedIn() ? 1 : 0;
}

int CKestrovaApp::ExitInstance()
{
    CVrxTraceScope trace(kFileId, 32);
    // Undoes the Install calls of InitInstance before the base class shuts down.
    songCommands_->Uninstall();
    return CRynApp::ExitInstance();
}
