// The option sheets of the application object and the commands that carry their changes.
#include "app/shell/KestrovaApp.h"
#include "app/shell/ReportManager.h"

#include "app/product/ConfigManager.h"
#include "app/product/LayoutSettings.h"
#include "app/shell/WorkspaceSheet.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynPartIconSink.h"
#include "music/document/RynSong.h"
#include "music/services/RynDefineManager.h"
#include "music/services/RynStyleManager.h"
#include "music/network/RynNetworkLoginDlg.h"
#include "music/settings/RynGeneralSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/views/RynSongView.h"
#include "music/views/RynSongZone.h"

#include <climits>
#include <iterator>
#include <vector>

namespace {
constexpr uint16_t kFileId = 9223;

constexpr int kCmdWorkspaceOptions = 60704;
constexpr int kCmdLayoutOptions = 60705;
constexpr int kCmdPrintingOptions = 60706;
constexpr int kCmdNetworkOptions = 60707;
constexpr int kNoticeNetworkSettings = 0xD10F;
constexpr int kCmdSaveSong = 57603;
constexpr int kFirstImportExport = 59776;
constexpr int kLastImportExport = 59807;
constexpr uint32_t kProtectExport = 512;
constexpr uint32_t kProtectPackage = 8192;
// Both ranges are inclusive and hold the numbers 0 to 0x564 (1380) above their base.
// OnOptionsCommand passes on nothing beyond them, so a new notice must lie inside.
constexpr int kFirstApplied = 0xC000;
constexpr int kLastApplied = 0xC564;
constexpr int kFirstChanged = 0xD000;
constexpr int kLastChanged = 0xD564;
// Numbers of the flags engaged while the workspace or layout sheet is open; OnUpdateOptionsCommand
// reads them to disable the command that opens the sheet.
constexpr uint32_t kFlagWorkspace = 101;
constexpr uint32_t kFlagLayout = 102;

// The notification each kind of general option announces, in the order they are tested: the
// general group itself tells which of its items changed.
struct GeneralNotice {
    int notice;
    // Called on the live settings with the sheet's copy as the argument, so it has to run before
    // the copy is stored.
    bool (CRynGeneralSettings::*changed)(const CRynGeneralSettings& other) const;
};
// Every row is tested, not just the first that matches: one Apply that changes note names and undo
// depth announces 0xD103 and then 0xD112.
const GeneralNotice kGeneralNotices[] = {
    {0xD10E, &CRynGeneralSettings::BarTermItemChanged},
    {0xD103, &CRynGeneralSettings::NoteNameItemsChanged},
    {0xD117, &CRynGeneralSettings::NoteOrderItemChanged},
    {0xD004, &CRynGeneralSettings::ViewItemsChanged},
    {0xD10A, &CRynGeneralSettings::MidiValueItemsChanged},
    {0xD112, &CRynGeneralSettings::UndoItemChanged},
};

CKestrovaApp::LayoutSheetFactory& LayoutFactory()
{
    CVrxTraceScope trace(kFileId, 45);
    // Made at the first call, so a factory can be set at any time, even while other files' statics
    // are being initialised. Until then it is empty and tests false, which leaves the layout
    // command disabled and unhandled.
    static CKestrovaApp::LayoutSheetFactory factory;
    return factory;
}

// Applied commands of the printing sheet and the check each makes: that sheet cannot be open here.
struct PrintingApplied {
    int command;
    uint16_t check;
};
// Reached only for commands that ApplyPrintingCopy has declined; the check number tells which one
// came.
constexpr PrintingApplied kPrintingApplied[] = {
    {0xC001, 654}, {0xC002, 662}, {0xC003, 673}, {0xC004, 681}, {0xC105, 700}, {0xC106, 695}, {0xC107, 702}};
} // namespace

void CKestrovaApp::SetLayoutSheetFactory(LayoutSheetFactory factory)
{
    CVrxTraceScope trace(kFileId, 46);
    LayoutFactory() = std::move(factory);
}

int CKestrovaApp::RunSheet(CKepPropertySheet& sheet)
{
    CVrxTraceScope trace(kFileId, 47);
    // The workspace and layout callers ignore the result: what the user applies arrives as 0xC000
    // commands while the sheet is still open.
    return sheet.DoModal();
}

bool CKestrovaApp::OnOptionsCommand(int id)
{
    CVrxTraceScope trace(kFileId, 48);
    if (id == kCmdWorkspaceOptions) {
        RunWorkspaceOptions();
        return true;
    }
    if (id == kCmdNetworkOptions) {
        RunNetworkOptions();
        return true;
    }
    if (id == kCmdPrintingOptions) {
        RunPrintingOptions();
        return true;
    }
    // With no factory set the command is not consumed and goes on to the takers after this one.
    if (id == kCmdLayoutOptions && LayoutFactory()) {
        RunLayoutOptions();
        return true;
    }
    // The whole range is handed over, but only its first three commands are taken; the others
    // return false and travel on.
    if (id >= kFirstImportExport && id <= kLastImportExport)
        return OnImportExportCommand(id);
    if (id >= kFirstApplied && id <= kLastApplied)
        return OnSettingsApplied(id);
    if (id >= kFirstChanged && id <= kLastChanged)
        return OnSettingsChanged(id);
    return false;
}

void CKestrovaApp::OnUpdateOptionsCommand(int id, bool& enabled)
{
    CVrxTraceScope trace(kFileId, 49);
    switch (id) {
    case kCmdWorkspaceOptions:
        enabled = !IsMutexEngaged(kFlagWorkspace);
        break;
    case kCmdLayoutOptions:
        // Needs both a factory to make the sheet and no layout sheet already open.
        enabled = LayoutFactory() && !IsMutexEngaged(kFlagLayout);
        break;
    case kFirstImportExport:
    case kFirstImportExport + 1:
    case kFirstImportExport + 2:
        // Export and packaging are not disabled for a protected song; OnImportExportCommand checks
        // the protection when the command runs.
        enabled = true;
        break;
    case kCmdNetworkOptions:
        enabled = true;
        break;
    case kCmdSaveSong: {
        // A song is not saved while it plays in this window; a chord or note that sounds on its
        // own, as one just typed does, leaves Save at hand.
        const CKepFrame* frame = GetFrame();
        const auto* view = frame != nullptr ? dynamic_cast<const CRynSongView*>(frame->GetView()) : nullptr;
        // Without a song view nothing can be playing in this window, so Save stays enabled.
        enabled = view == nullptr || !view->IsPlaying();
        break;
    }
    default:
        break;
    }
}

bool CKestrovaApp::OnImportExportCommand(int id)
{
    CVrxTraceScope trace(kFileId, 5);
    CRynSong* song = GetCurrentSong();
    if (song == nullptr)
        return false;
    // The section a song zone shows and its selected bars; the first section, whole, otherwise.
    uint16_t sectionId = 0;
    // INT32_MIN in both bars means that no bars are selected; it stays so unless a song zone
    // reports a first bar.
    int32_t firstBar = INT32_MIN;
    int32_t lastBar = INT32_MIN;
    uint16_t key = 0;
    // The cast also gives null when no zone is active, and section 0 with no bars is then used.
    if (const auto* zone = dynamic_cast<const CRynSongZone*>(GetActiveZone(key))) {
        sectionId = zone->GetCurrentSection();
        int first = KEP_NONE;
        int last = KEP_NONE;
        if (zone->GetSelectedBars(first, last, false) && first != KEP_NONE) {
            firstBar = first;
            // One bar of part of the tracks has no last bar.
            lastBar = last == KEP_NONE ? first : last;
        }
    }
    switch (id) {
    case kFirstImportExport:
        song->ImportMidi();
        return true;
    case kFirstImportExport + 1:
        // A refused export still returns true: the command was meant for this song and nobody else
        // should try it. Packaging below does the same with its own protection bit.
        if (song->CheckEditAllowed(kProtectExport, true))
            song->ExportSong(sectionId, firstBar, lastBar);
        return true;
    case kFirstImportExport + 2:
        if (song->CheckEditAllowed(kProtectPackage, true))
            song->PackageSong();
        return true;
    default:
        return false;
    }
}

void CKestrovaApp::RunWorkspaceOptions()
{
    CVrxTraceScope trace(kFileId, 1);
    if (workspaceSheet_ != nullptr) {
        // Only one workspace sheet can be open, since workspaceSheet_ points to a single one; a
        // second request is an internal error and leaves the first alone.
        AssertFail(974);
        return;
    }
    CConfigManager* store = GetConfigManager();
    if (store == nullptr)
        return;
    CWorkspaceSheet sheet(*store, GetFrame());
    // Set before the sheet runs, because OnSettingsApplied fetches the edited copies through this
    // pointer. The sheet lives on the stack, so the pointer is cleared before the function ends.
    workspaceSheet_ = &sheet;
    SetMutexEngaged(kFlagWorkspace, true);
    RunSheet(sheet);
    SetMutexEngaged(kFlagWorkspace, false);
    workspaceSheet_ = nullptr;
}

int CKestrovaApp::RunNetworkLogin(CRynNetworkLoginDlg& dialog)
{
    CVrxTraceScope trace(kFileId, 50);
    return dialog.DoModal();
}

void CKestrovaApp::RunNetworkOptions()
{
    CVrxTraceScope trace(kFileId, 6);
    CConfigManager* store = GetConfigManager();
    const CRynNetworkSettings* live = store != nullptr ? store->GetNetworkSettings() : nullptr;
    if (live == nullptr)
        return;
    CRynNetworkLoginDlg dialog(GetFrame());
    dialog.Setup(0, *live, {}, {});
    // Any result but OK leaves the stored settings as they were and announces nothing.
    if (RunNetworkLogin(dialog) != IDOK)
        return;
    store->SetNetworkSettings(dialog.GetSettings());
    // Stored first and announced second, so whoever handles the notice reads the new settings.
    // OnSettingsChanged has no case for it and lets it pass to the others.
    PostAppCommand(kNoticeNetworkSettings, false);
}

void CKestrovaApp::RunLayoutOptions()
{
    CVrxTraceScope trace(kFileId, 2);
    if (layoutSheet_ != nullptr) {
        AssertFail(1014);
        return;
    }
    CConfigManager* store = GetConfigManager();
    const CKepLayoutSettings* live = store != nullptr ? store->GetLayoutSettings() : nullptr;
    if (live == nullptr)
        return;
    CKepLayoutSettings* copy = nullptr;
    // The factory builds the sheet on the live settings and hands back, through copy, the settings
    // object the sheet edits. That pointer is not owned here.
    std::unique_ptr<CKepPropertySheet> sheet = LayoutFactory()(*live, GetFrame(), copy);
    if (!sheet)
        return;
    layoutSheet_ = sheet.get();
    layoutCopy_ = copy;
    SetMutexEngaged(kFlagLayout, true);
    RunSheet(*sheet);
    SetMutexEngaged(kFlagLayout, false);
    // Both raw pointers are cleared while the local sheet still exists, so a late 0xC005 meets
    // check 612 rather than a destroyed sheet.
    layoutSheet_ = nullptr;
    layoutCopy_ = nullptr;
}

bool CKestrovaApp::OnSettingsApplied(int id)
{
    CVrxTraceScope trace(kFileId, 3);
    // The printing sheet has the first claim on an applied command. Only when it declines are the
    // workspace and layout copies considered.
    if (ApplyPrintingCopy(id))
        return true;
    for (const PrintingApplied& printing : kPrintingApplied) {
        if (printing.command == id) {
            AssertFail(printing.check);
            // Consumed after the failed check, so that no other taker acts on a printing command
            // whose sheet is not open.
            return true;
        }
    }
    CConfigManager* store = GetConfigManager();
    if (store == nullptr)
        return false;
    // The sheet that must be open for each command, and the check when it is not.
    const auto sheetCopy = [this](uint16_t group, uint16_t check) -> CKepSettings* {
        // The copies belong to the open workspace sheet; without it there is nothing to store. The
        // cases below treat the null as the end of the command and return true.
        if (workspaceSheet_ == nullptr) {
            AssertFail(check);
            return nullptr;
        }
        return workspaceSheet_->GetCopy(group);
    };
    // Notices are collected while the live settings still hold the old values, since the
    // comparisons would find no difference once the copy is stored. They are posted at the end,
    // when receivers can read the new ones.
    std::vector<int> notices;
    switch (id) {
    case 0xC000: {
        auto* display = dynamic_cast<CKepDisplaySettings*>(sheetCopy(101, 622));
        if (display == nullptr)
            return true;
        // Display settings are announced on every Apply, without a comparison.
        notices.push_back(0xD000);
        store->SetDisplaySettings(*display);
        break;
    }
    case 0xC005: {
        // This copy comes from the layout sheet, not the workspace sheet, so the lookup above does
        // not serve. One check is for a missing sheet, the other for a copy that is not a
        // CLayoutSettings.
        if (layoutSheet_ == nullptr) {
            AssertFail(612);
            return true;
        }
        auto* layout = dynamic_cast<CLayoutSettings*>(layoutCopy_);
        if (layout == nullptr) {
            AssertFail(615);
            return true;
        }
        notices.push_back(0xD003);
        store->SetLayoutSettings(*layout);
        // Broadcast at once, after the new layout is stored; notice 0xD003 follows later as a
        // posted command.
        BroadcastSettingsScope(kKepScopeLayout, false);
        break;
    }
    case 0xC006: {
        auto* general = dynamic_cast<CRynGeneralSettings*>(sheetCopy(103, 629));
        const auto* live = dynamic_cast<const CRynGeneralSettings*>(store->GetGeneralSettings());
        if (general == nullptr || live == nullptr)
            return true;
        for (const GeneralNotice& notice : kGeneralNotices) {
            if ((live->*notice.changed)(*general))
                notices.push_back(notice.notice);
        }
        if (live->DisplayItemsDiffer(*general))
            notices.push_back(0xD005);
        // One change of folders sends two notices: 0xD115 makes OnSettingsChanged reload styles
        // and definitions, and 0xD10B goes out after it.
        if (live->FoldersDiffer(*general)) {
            notices.push_back(0xD115);
            notices.push_back(0xD10B);
        }
        store->SetGeneralSettings(*general);
        break;
    }
    case 0xC100:
    case 0xC101: {
        // Both commands share one path: 0xC100 takes group 201 and announces 0xD100 for chords,
        // 0xC101 takes group 202 and announces 0xD101 for scales.
        const bool chords = id == 0xC100;
        auto* formulas = dynamic_cast<CRynFormulaSettings*>(sheetCopy(chords ? 201 : 202, chords ? 709 : 716));
        if (formulas == nullptr)
            return true;
        notices.push_back(chords ? 0xD100 : 0xD101);
        store->SetFormulaSettings(chords, *formulas);
        break;
    }
    case 0xC102: {
        auto* sound = dynamic_cast<CRynSoundSettings*>(sheetCopy(204, 737));
        if (sound == nullptr)
            return true;
        // Stored without any notice, so the loop at the end has nothing to post.
        store->SetSoundSettings(*sound);
        break;
    }
    case 0xC104: {
        auto* midi = dynamic_cast<CRynMidiSettings*>(sheetCopy(203, 723));
        const CRynMidiSettings* live = store->GetMidiSettings();
        if (midi == nullptr || live == nullptr)
            return true;
        // Either one or the other: the handler of 0xD102 reopens the devices and applies thru as
        // well, so 0xD116 beside it would only repeat that. Changed definitions are announced
        // separately in both cases.
        if (live->DeviceSetupDiffers(*midi))
            notices.push_back(0xD102);
        else if (live->SettingsDiffer(*midi))
            notices.push_back(0xD116);
        if (live->DefinitionsDiffer(*midi))
            notices.push_back(0xD10B);
        store->SetMidiSettings(*midi);
        break;
    }
    default:
        // An applied command that no sheet here knows is left for the next taker in OnCmdMsg.
        return false;
    }
    for (int notice : notices)
        PostAppCommand(notice, false);
    return true;
}

bool CKestrovaApp::OnSettingsChanged(int id)
{
    CVrxTraceScope trace(kFileId, 4);
    switch (id) {
    case 0xD100: // chord types
    case 0xD101: // scale types
    case 0xD103: // note names
    case 0xD112: // undo depth
        ApplySongOptions();
        break;
    case 0xD001: // printing options: the open preview follows
    case 0xD002:
        if (auto* reports = dynamic_cast<CReportManager*>(GetReportManager()))
            reports->OnSettingsChanged(id);
        break;
    case 0xD000: // display: the parts' icons take their colours anew
        CRynPartIconSink::ColourSongIcons(*this);
        break;
    case 0xD005: // icon options
        // Both items fall back to 1 when they are not set. The icon manager is changed before the
        // button bar refreshes, as the bar would otherwise take its icons in the old look.
        if (CKepIconManager* icons = GetIconManager()) {
            icons->Recolor(static_cast<uint16_t>(GetGeneralItem(108, 1)));
            icons->SetUseDeviceDepth(GetGeneralItem(109, 1) != 0);
            // The button bar holds its icons made: it takes them again in the new look.
            if (CKepFrame* frame = GetFrame(); frame != nullptr && frame->GetButtonBar() != nullptr)
                frame->GetButtonBar()->RefreshIcons();
        }
        break;
    case 0xD102: // MIDI devices
        // The devices are opened first, so that thru is applied to the new ones. Returning true
        // ends the notice here; document, view and frame do not get it.
        OpenMidiDevicesFromSettings();
        ApplyThru(false);
        return true;
    case 0xD116: // thru
        ApplyThru(false);
        return true;
    // Thru is applied again for the new song, but unlike 0xD116 the notice then goes on to the
    // others.
    case 0xD106: // song replaced
    case 0xD107: // song set up
        ApplyThru(false);
        break;
    case 0xD115: { // folders
        // The file dialogs start in the folders just set, not in the ones used before.
        ClearFolderMRU();
        std::string styles;
        std::string defines;
        // The same items, 202 for styles and 206 for definitions, that CreateManagers reads at
        // start-up.
        GetGeneralString(202, styles);
        GetGeneralString(206, defines);
        if (CRynStyleManager* library = GetStyleManager())
            library->SetFolder(styles);
        // Runs after the library has its new folder; refreshed earlier, the styles would still
        // come from the old one.
        RefreshStyles();
        if (CRynDefineManager* definitions = GetDefineManager())
            definitions->LoadAll(defines);
        break;
    }
    default:
        break;
    }
    // The document, the view and the frame hear of it too.
    return false;
}

void CKestrovaApp::SendScopeNotifications(uint32_t scope)
{
    CVrxTraceScope trace(kFileId, 51);
    // A reload announces the whole list of its scope without comparing old and new values, as
    // OnSettingsApplied does for single changes. The notices are posted in the order written.
    static const std::vector<int> kWorkspace{0xD000, 0xD100, 0xD101, 0xD103, 0xD004, 0xD005, 0xD115, 0xD10B, 0xD10E, 0xD112};
    static const std::vector<int> kLayout{0xD003};
    static const std::vector<int> kReports{0xD001};
    static const std::vector<int> kOther{0xD104, 0xD105, 0xD10F};
    const std::vector<int>* notices = scope == kKepScopeWorkspaceGroups ? &kWorkspace
        : scope == kKepScopeLayoutGroups                                 ? &kLayout
        : scope == kKepScopeReportGroups                                 ? &kReports
        : scope == kKepScopeOtherGroups                                  ? &kOther
                                                                         : nullptr;
    // A scope with no list of its own, such as the music scope of a configuration reset, sends
    // nothing from here.
    if (notices == nullptr)
        return;
    for (int notice : *notices)
        PostAppCommand(notice, false);
}
