#pragma once
#include "framework/devices/KepInstanceGateway.h"
#include "framework/document/KepDocHost.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/VrmConfig.h"

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class CKepCmdUI;
class CKepSplashScreen;
class CKepConfigManager;
class CKepDoc;
class CKepFrame;
class CKepHelpManager;
class CKepHelpViewer;
class CKepAppPrinter;
class CKepDisplayElement;
class CKepElementBitmaps;
class CKepReportManager;
class CKepViewZone;
class KepDC;
struct KepElementBitmap;
struct KepRect;
class CKepIconManager;
class CKepTopicManager;
class CKepThemeXP;
class CKepVrmSink;
class QMenu;
class QObject;
class QWidget;
struct KepSoundCheck;

// The framework's level of the application object: it owns the one document and the main
// frame of the process, runs start-up and shutdown, handles the file commands, and is the
// document's host for questions, file dialogs, the window title, the recent files and the
// status-bar progress. Through its instance gateway it meets the program's other running
// instances: the window list, new windows, arranging, and settings changed elsewhere.
class CKepApp : public CVrxApp, public CKepDocHost, public CKepInstanceGateway {
public:
    explicit CKepApp(std::string appName);
    ~CKepApp() override;

    // Where this instance meets the others; before InitInstance (the defaults otherwise).
    void ConfigureService(const VrmConfig& config);

    // Registers with the other instances, creates the document and the main window, starts a
    // new document and opens the command line's file when there is one, and shows the window.
    // False ends the process.
    virtual bool InitInstance(const std::vector<std::string>& args);
    virtual int ExitInstance();

    CKepDoc* GetDocument() const { return document_.get(); }
    CKepFrame* GetFrame() const { return frame_.get(); }

    // A command of the application or its document: true when handled.
    virtual bool OnCmdMsg(int id);
    // Leaves enabled alone for commands the application does not decide.
    virtual void OnUpdateCommand(int id, bool& enabled);
    // Lets the application's update handlers record the command's state: false when none
    // decides it (the default asks OnUpdateCommand, and enables the commands it runs).
    virtual bool OnUpdateCmdUI(CKepCmdUI& ui);
    // Whether the application, its document or its view runs the command.
    virtual bool HasCommandHandler(int id);

    // The file commands handed to the song document: New Song, Open Song and Save Song As
    // (both asking for the file), Save Song. Each does nothing without a document.
    void OnFileCommand();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    // Print and Print Preview: the report manager selects a report and prints or previews
    // it; nothing without a report manager.
    virtual void OnFilePrint();
    virtual void OnFilePrintPreview();
    // Check Sound and the other commands of 58528-58559, handed to the help manager; not
    // handled without one.
    bool OnCheckSoundCommand(int id);
    bool OnUpdateCheckSoundCommand(CKepCmdUI& ui);
    // Opens a file of the recent-file list in the song document.
    virtual bool OpenDocumentFile(const std::string& path);
    // The splash window (shown while the first instance starts, and as the About box);
    // none at this level.
    virtual std::unique_ptr<CKepSplashScreen> CreateSplash();
    CKepSplashScreen* GetSplash() const { return splash_.get(); }
    // Closes the splash that many milliseconds from now.
    void CloseSplashLater(int milliseconds);
    // The About box over the main window.
    void ShowAbout();
    // The installation number shown by the splash and the About box.
    virtual std::string GetInstallationNumber() const;
    // Whether the process may end: the document may ask to save its changes.
    virtual bool CanExit();
    // Sends the command to the main window now (post false), or posts it to be run from the
    // event loop; false, with nothing sent, while there is no main window.
    bool PostAppCommand(int commandId, bool post);
    const std::vector<std::string>& GetRecentFiles() { return GetRecentFileList()->Entries(); }
    // Replaces the "DYNMENU" placeholder at the position of the menu by the items it stands
    // for; the framework has none to offer and removes it.
    virtual void BuildDynamicMenu(QMenu* menu, int position);
    // Fills the Window menu: the window commands and the other instances' windows.
    void BuildWindowMenu(QMenu* menu);
    // Lists the recent files in the File menu, numbered from &1, above its Close and Exit items.
    void BuildRecentFileMenu(QMenu* menu);
    // A message the sound and instance service posted to this instance's main window.
    virtual void OnServiceMessage(uint32_t message, uint64_t first, int64_t second, const std::vector<uint8_t>& data);
    // Makes a settings store the application's own; the instance gateway reads and broadcasts through it.
    void SetConfigManager(std::unique_ptr<CKepConfigManager> store);
    // Writes the main window's title where the other instances read it.
    void PublishTitle(const std::string& title);

    // Saves the song as "_Recovery<n>" in the folder of its file kind (general string item),
    // leaving the document as it is; false, the path empty, when it cannot be saved.
    bool SaveRecoveryCopy(std::string& path) override;
    // Leaves the other instances after a fault; saves nothing.
    void LeaveAfterFault();
    // The icons of commands and controls, owned by the application: loaded when handed over in
    // the workspace's colour scheme (general item 108), the screen depth used as item 109 says.
    void SetIconManager(std::unique_ptr<CKepIconManager> icons);
    CKepIconManager* GetIconManager() const { return iconManager_.get(); }
    // The one visual-styles object of the process, made with the application.
    const CKepThemeXP* GetTheme() const { return theme_.get(); }

    // The help manager, owned by the application: it answers the Help menu (58528-58559), the
    // help requests and the topics of dialogs, pages and zones (KepAppHelp.cpp).
    void SetHelpManager(std::unique_ptr<CKepHelpManager> help);
    CKepHelpManager* GetHelpManager() const { return helpManager_.get(); }
    // The one tutorials manager of the process, made by the product application at start-up
    // and owned here (shared so that this layer need not know its type to delete it).
    void SetTopicManager(std::shared_ptr<CKepTopicManager> topics);
    CKepTopicManager* GetTopicManager() const { return topicManager_.get(); }
    // A help request (context with its topic, index or finder) for the help manager.
    virtual void WinHelp(uint64_t data, uint32_t command);
    // F1: the active dialogs and windows first, else the topic of the view's active zone.
    bool OnHelp();
    // The zone of the view's current entry, with the entry's key (0 and none without a view).
    CKepViewZone* GetActiveZone(uint16_t& zone) const;
    // Whether the main window shows the print preview.
    bool IsPreviewActive() const;
    // Services for windows and reports (KepAppServices.cpp): the frame's zone, the command state
    // of every window, status-bar progress, element backgrounds and the application's printer.
    void SyncFrameToZone();
    void UpdateAllCommandUI();
    void StepStatusProgress(int position);
    void DrawElementBackground(KepDC& dc, int xOrigin, int yOrigin, const KepRect& rect,
        const CKepDisplayElement& element, bool turned);
    const KepElementBitmap* GetElementBitmap(uint16_t imageId, bool turnedAllowed, bool plainAllowed);
    uint32_t GetElementImageColor(uint16_t imageId);
    void FreeElementBitmaps();
    // A device context printing on the application's printer; none without a printer.
    std::unique_ptr<KepDC> GetPrinterDC();
    void DeletePrinterDC(std::unique_ptr<KepDC> dc);
    bool ShowPrintSetup(QWidget* parent);
    void SetPrintOrientation(bool landscape);
    bool IsLandscape();
    void GetPaperSettings(int16_t& orientation, int16_t& paperSize, int16_t& paperBin, int16_t& paperLength,
        int16_t& paperWidth);
    CKepAppPrinter& GetPrinter();
    // The reports' manager, owned by the application; none until the product hands one over.
    void SetReportManager(std::unique_ptr<CKepReportManager> reports);
    CKepReportManager* GetReportManager() const { return reportManager_.get(); }

    bool IsFaultReported() const override;

    // CKepInstanceGateway
    std::string GetWindowTitle(KepWindow window) const override;
    std::string StripAppName(const std::string& title) const override;
    void BringWindowToFront(KepWindow window) override;

    // CKepDocHost
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override;
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override;
    int GetNewDocCount(int add) override;
    void UpdateFrameTitle() override;
    void AddRecentFile(const std::string& path) override;
    void NewWindow(const std::string& path) override;
    void SendAppCommand(int commandId, bool post) override;
    void BeginStatusProgress(int labelId, int steps) override;
    void EndStatusProgress() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // The general settings' value of the item; the fallback before the settings are loaded.
    int32_t GetGeneralItem(int itemId, int32_t fallback) override;

    // The text of a message: the string with its "%s" fields filled in order.
    static std::string FormatMessage(int stringId, const std::vector<KepMessageField>& fields);

    // Where the main window opens (maximised, and a point on the screen it opens on), and
    // storing where it was when it closes; nothing is stored at this level.
    virtual void GetStartPlacement(bool& maximised, QPoint& point) const;
    virtual void StorePlacement(bool maximised, QPoint centre);

    // Texts shown to the user: the placeholders of the program's name forms, the maker's
    // names and address and the version; the music level adds the bar term.
    std::string ExpandPlaceholders(const std::string& text) const override;
    // The string of the id (empty when there is none), expanded.
    std::string LoadExpandedString(int stringId) const;
    // Replaces a window's text (a dialog's title, a control's label) by its expansion.
    void ExpandWindowText(QWidget* window) const;
    // Sets the command state's text to the expansion of the text its menu item or control
    // (the state's m_pOther: a QAction or a QWidget) shows now; nothing without either.
    void ExpandCommandText(CKepCmdUI& ui) const;
    // Every message box: its text expanded, then shown (or collected during start-up).
    int DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId = 0) override;

    // A question guarded by an on/off general item, asked with a "Check each time in future"
    // box: while the item is 0 nothing is shown and the default answer comes back; clearing
    // the box sets the item to 0. No text: the item's own question.
    int AskWithCheck(int itemId, const std::string* text, unsigned type, int defaultAnswer);
    int ConfirmOption(int itemId, unsigned style, int defaultAnswer) override;
    // Sets an item of the general settings and saves them.
    void SetGeneralItem(int itemId, int32_t value);

    // Start-up: the silent sound check, and the offer of the Check Sound dialog after a problem.
    void CheckSoundAtStartup();
    // The Check Sound dialog over the main window.
    virtual void ShowSoundFixer();
    // What the Check Sound dialog's Fix opens when no MIDI output is chosen; the dialog picks
    // the default output itself when this answers false.
    virtual bool ShowMidiOutputOptions();
    // Start-up: asks the maker's site for the newest build when general item 110 is on.
    void RequestVersionCheck();
    // An answer to a web request (status 0 and no text when it failed).
    virtual void OnWebAnswer(int requestId, int status, const std::string& text);
    bool IsUpdateAvailable() const { return updateAvailable_; }
    // The version check's address, and the reading of its answer: a build word as 1 to 4
    // hexadecimal digits, surrounding blanks and line ends allowed, nothing else.
    static std::string GetVersionCheckAddress();
    static bool ReadBuildWordAnswer(const std::string& text, uint16_t& build);

    // A help-topic request from the help window (message 0x14F2): 0xFFFF switches Help at
    // start-up off (general item 105) and says so; other topics are the product's. True when handled.
    virtual bool ShowHelpTopicRequest(uint32_t topic);
    // The Network zone on request of another instance (0x14F3) or the welcome box; none here.
    virtual void ShowNetworkZone();
    // The program's own message-box icons: 0x80 group 5427, 0x90 group 5426, in the 16 VGA
    // colours unless general item 109 asks for the screen's depth.
    QIcon GetMessageBoxIcon(uint32_t iconCode) override;
    // The bookmarked tutorial topic (hidden items 109, 110): stores a topic that is not the
    // none value; answers the bookmark while its switch is on, else the none value.
    int32_t TutorialBookmark(int32_t topic);

    // The Help menu's commands of the application (59104-59135); true when handled.
    virtual bool OnHelpMenuCommand(int id);
    // The welcome box of the start-up (command 59115); none at this level.
    virtual void ShowWelcome();
    // The scopes a configuration reset reloads, in order; none at this level.
    virtual std::vector<uint32_t> GetResetScopes() const;
    // The idle handler: with count 0 (the first idle pass after events) brings the command
    // states of the main window, its bars and the view's children up to date. Answers
    // whether more idle passes are wanted (never).
    virtual bool OnIdle(int count);
    // A box shown now with exactly the buttons and icon bits of its type: unlike DoMessageBox it
    // adds no icon to a type without one (About's build stamp is a plain OK box), and it is not
    // collected while the program starts (the fault report shows through it).
    virtual int ShowPlainMessage(const std::string& text, unsigned type);

protected:
    virtual std::unique_ptr<CKepDoc> CreateDocument() = 0;
    virtual std::unique_ptr<CKepFrame> CreateFrame();
    // The question box with its check box; answers the button pressed and leaves the box's
    // state in keep. Tests answer it themselves.
    virtual int ShowCheckedMessage(const std::string& text, unsigned type, bool& keep);
    // The silent sound check; false when the sound set-up cannot be read.
    virtual bool RunSoundCheck(KepSoundCheck& check);
    // Sends a web request; its answer comes to OnWebAnswer. False when it was not sent.
    virtual bool StartWebRequest(int requestId, const std::string& url);
    // The file of the command line was not given: the product greets the user.
    virtual void OnNoStartupFile();
    // The main window shows and the collected messages have been shown: the first
    // instance's devices open here (the music level).
    virtual void OnMainWindowShown();
    // Places the main window at its place of an arrangement of count windows.
    void ArrangeWindow(int index, int count, bool tile, bool horizontal);

private:
    std::string TitlePath(KepWindow window) const;
    void InstallWindowServices();
    void InstallHelpKey();

    std::unique_ptr<CKepVrmSink> sink_;
    std::unique_ptr<CKepThemeXP> theme_;
    std::unique_ptr<CKepIconManager> iconManager_;
    std::unique_ptr<CKepHelpViewer> helpViewer_;
    std::unique_ptr<CKepHelpManager> helpManager_;
    std::shared_ptr<CKepTopicManager> topicManager_;
    std::unique_ptr<CKepElementBitmaps> elementBitmaps_;
    std::unique_ptr<CKepAppPrinter> printer_;
    std::unique_ptr<CKepReportManager> reportManager_;
    std::unique_ptr<CKepConfigManager> store_;
    std::unique_ptr<CKepDoc> document_;
    std::unique_ptr<CKepFrame> frame_;
    std::unique_ptr<CKepSplashScreen> splash_;
    VrmConfig serviceConfig_;
    bool registered_ = false;
    int waitDepth_ = 0;
    bool updateAvailable_ = false;
    // Whether messages arrived since the last idle pass.
    bool messagesSinceIdle_ = true;
    bool inIdle_ = false;
    std::unique_ptr<QObject> idleWatcher_;
    void InstallIdleHandler();
    friend class KepIdleWatcher;
};

// The process's application object, or null.
CKepApp* KepGetApp();
