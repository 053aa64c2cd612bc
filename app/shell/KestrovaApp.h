#pragma once
#include "music/printing/RynSheetReport.h"
#include "music/app/RynApp.h"

#include <cstdint>
#include <functional>
#include <string>

class CConfigManager;
class CKepLayoutSettings;
class CKepPropertySheet;
class CKepTutorialsZone;
class CKestrovaSongCommands;
class CRynNetworkLoginDlg;
class CWorkspaceSheet;
class QObject;
class CPrintingSheet;

// The program's application object: its song document, main window and view zones.
class CKestrovaApp : public CRynApp {
public:
    CKestrovaApp();
    ~CKestrovaApp() override;

    bool InitInstance(const std::vector<std::string>& args) override;
    bool OnCmdMsg(int id) override;
    // Whether File New makes an empty song at once rather than opening the New Song wizard:
    // when Shift is held.
    virtual bool IsNewSongPlain() const;
    void OnUpdateCommand(int id, bool& enabled) override;
    bool HasCommandHandler(int id) override;
    bool ReloadSettingsScope(uint32_t scope) override;
    // Switches to the Network zone, unless a modal window is open (message 10433).
    void ShowNetworkZone() override;
    // A tutorials topic the help window asks for: the Tutorials zone, unless a modal window is
    // open (message 6301).
    bool ShowHelpTopicRequest(uint32_t topic) override;
    // The Network zone's session: 1 while it is logged in.
    int GetNetworkState() const override;
    CConfigManager* GetConfigManager() const;
    int ExitInstance() override;
    // While a song plays, idle passes after the first refresh only the main window.
    bool OnIdle(int count) override;
    // The View menu's placeholder 60144 becomes the five zone items.
    void BuildDynamicMenu(QMenu* menu, int position) override;
    // A configuration reset reloads the workspace, report, other, layout and music scopes.
    std::vector<uint32_t> GetResetScopes() const override;
    // Hidden items 101 (maximised) and 111 (the window's centre, x low 16 bits, y high 16 bits).
    void GetStartPlacement(bool& maximised, QPoint& point) const override;
    void StorePlacement(bool maximised, QPoint centre) override;

    // The zone table: five rows of key, layout id, switch command and display name.
    static int GetZoneCount();
    static uint16_t GetZoneKey(int row);
    static uint16_t GetZoneLayout(int row);
    static int GetZoneCommandAt(int row);
    static std::string GetZoneName(int row);
    // The switch command of a zone key, and the key of a switch command; 0 when none.
    static int GetZoneCommand(uint16_t key);
    static uint16_t GetZoneKeyOfCommand(int command);

    // The option sheets: the command opening one, and the settings-applied (0xC000 + n) and
    // settings-changed (0xD000 + n) commands; true when the command stops here.
    bool OnOptionsCommand(int id);
    bool OnSettingsApplied(int id);
    bool OnSettingsChanged(int id);
    void OnUpdateOptionsCommand(int id, bool& enabled);
    // Import Midi, Export Song and Package Song (59776-59778) on the open song; true for those.
    bool OnImportExportCommand(int id);
    // Print (57607) and Print Preview (57609): a report of those the active zone lists.
    bool OnPrintCommand(int id);
    void OnFilePrint() override;
    void OnFilePrintPreview() override;
    // False, after the song's message, when a song zone shows a song protected against printing.
    bool AllowsPrint();
    // Print, Print Preview and Printing Options follow the active zone's report list.
    void OnUpdatePrintCommand(int id, bool& enabled) const;
    // What the sheet prints of the open song; no section without a song.
    RynSheetSource MakeSheetSource() const;
    // Whether the active zone lists a report to print.
    bool HasPrintableReport() const;
    // Printing Options: the sheet of the report the active view prints, one at a time across
    // the program's windows.
    void RunPrintingOptions();
    // True when the user applied the sheet with OK.
    bool RunPrintingSheet(uint16_t type, CKepTutorialsZone* tutorials);
    // Stores a copy the open printing sheet applies (0xC002 page set-up, 0xC004 tutorials).
    bool ApplyPrintingCopy(int id);
    CWorkspaceSheet* GetWorkspaceSheet() const { return workspaceSheet_; }
    CPrintingSheet* GetPrintingSheet() const { return printingSheet_; }
    // The layout sheet comes from the window layer: made on the live layout settings, it gives
    // the settings copy it edits.
    using LayoutSheetFactory = std::function<std::unique_ptr<CKepPropertySheet>(
        const CKepLayoutSettings& live, QWidget* parent, CKepLayoutSettings*& copy)>;
    static void SetLayoutSheetFactory(LayoutSheetFactory factory);

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override;
    // Without a file to open the user is greeted (when the general options ask for it).
    void OnNoStartupFile() override;
    // Runs an option sheet; tests answer it themselves.
    virtual int RunSheet(CKepPropertySheet& sheet);
    // Runs the Network Options dialog; tests answer it themselves.
    virtual int RunNetworkLogin(CRynNetworkLoginDlg& dialog);
    // The style library on the styles folder and the instrument definitions of the
    // definitions folder, handed to the music level.
    void CreateManagers();

private:
    void RunWorkspaceOptions();
    void RunLayoutOptions();
    void RunNetworkOptions();
    // The notifications a reload of the scope sends, in order.
    void SendScopeNotifications(uint32_t scope);

    CWorkspaceSheet* workspaceSheet_ = nullptr;
    CPrintingSheet* printingSheet_ = nullptr;
    CKepPropertySheet* layoutSheet_ = nullptr;
    CKepLayoutSettings* layoutCopy_ = nullptr;
    std::unique_ptr<CKepFrame> CreateFrame() override;
    std::unique_ptr<CKepSplashScreen> CreateSplash() override;
    std::unique_ptr<CKestrovaSongCommands> songCommands_;
    // Owns the style library's deferred problem messages: they die with this object.
    std::unique_ptr<QObject> problemContext_;
    // The playing state seen on the previous idle pass.
    bool playbackSeen_ = false;
    // No song was given at start-up: the welcome box is on its way and takes the keys.
    bool greeting_ = false;
};
