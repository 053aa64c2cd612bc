#pragma once
#include "framework/frame/KepButtonBar.h"
#include "framework/frame/KepCmdTarget.h"
#include "platform/ui/KepMessageTarget.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The object name of the menu that lists the instances' windows; it is rebuilt as it opens.
inline constexpr const char* kKepWindowMenuName = "window";
// The object name of the menu that shows the recent files; they are listed anew as it opens.
inline constexpr const char* kKepFileMenuName = "file";

class CKepMenu;
class CVrxHttpSocket;
class CKepStatusBar;
class CKepView;
class QKeyEvent;
class QMouseEvent;
class QMenu;
class QMenuBar;

// The main window of the process: the menu bar, the view as its only pane and the status
// bar. Commands from menus and keys go first to the application object (which offers them
// to the document and the view), then to the frame itself. Closing asks the application.
class CKepFrame : public QMainWindow, public KepMessageTarget, public CKepCmdTarget {
public:
    explicit CKepFrame(QWidget* parent = nullptr);
    ~CKepFrame() override;

    // Builds the bars and the view, places the window's frame on the middle 80 % of the work
    // area of the screen that holds the point, a step further for each of the other instances
    // open (or on the given frame rectangle when it is valid), and sets the title. False when
    // the window cannot be made.
    bool CreateMainWindow(const std::string& appTitle, bool maximised, QPoint point, const QRect& rect = {},
                          int othersOpen = 0);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Routes a command: application first, then the frame. True when someone handled it.
    bool OnCmdMsg(int id);
    // Whether the command is enabled now; unknown commands are.
    bool IsCommandEnabled(int id) const;
    // CKepCmdTarget: the application (with its document and view) first, then the frame.
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;

    // The bars, made while the window is created: 0 on success, -1 on failure. Their
    // visibility comes from hidden items 102 (status bar) and 103 (button bar).
    int CreateStatusBar();
    int CreateButtonBar(const std::vector<KepButtonEntry>& table, int barWidth, int barHeight, const KepRect& buttonArea);
    CKepButtonBar* GetButtonBar() const { return buttonBar_; }
    // Stores the bars' visibility in hidden items 102 and 103.
    void SaveBarVisibility();
    // Takes the bars' and menus' look from general items 106, 107 and 108 anew.
    void ApplyMenuSettings();
    // Brings the button bar's states up to date (also done while the event loop idles).
    void UpdateBars();
    // The owner-drawn wrapper of the menu bar.
    CKepMenu* GetMenuWrapper() const { return menuWrapper_.get(); }
    // Lets the application replace the "DYNMENU" items of the menu tree.
    void ExpandDynamicMenus(QWidget* menu);
    // Gives the menu bar the popups of the zone now shown by the view.
    void ActivateZoneMenu(uint16_t zone);
    // Moves the visible windows the frame owns so that they are centred over it, kept inside
    // the work area of the screen that holds its centre.
    void CentreOwnedWindows();

    CKepView* GetView() const { return view_; }
    CKepStatusBar* GetStatusBar() const { return statusBar_; }
    void SetDocTitle(const std::string& text);
    const std::string& GetDocTitle() const { return docTitle_; }
    void UpdateTitle();
    // Status pane 0: the prompt of a command id (its string), empty for 0 and the idle id.
    // Answers the id of the prompt shown before.
    int SetMessageText(int id);
    // Starts a GET of the address under the request id; its answer reaches the application's
    // OnWebAnswer when it ends. False when the id is still under way or nothing could start.
    bool StartWebRequest(uint32_t requestId, const std::string& address);
    // Fills the status panes from the view.
    void UpdateStatusPanes();
    // Brings the checked and enabled state of the menu's items up to date.
    void UpdateMenuState(QMenu* menu);

protected:
    // The product fills the menu bar; the framework adds nothing.
    virtual void BuildMenus(QMenuBar* menuBar);
    // Makes the bars; the framework makes the status bar. False fails the window's creation.
    virtual bool CreateBars();
    virtual CKepView* CreateView();
    // Puts the popups that belong to the zone into the menu bar; the framework has none.
    virtual void BuildZoneMenus(uint16_t zone, QMenuBar* menuBar);
    // A settings-change notification (0xD000-0xD564) for the frame; true when it stops here.
    virtual bool OnNotification(int id);
    void resizeEvent(QResizeEvent* event) override;
    // The frame takes no input itself: the focus it is given goes on to the view.
    void focusInEvent(QFocusEvent* event) override;
    // The space bar goes to the view's current zone first, unless a control is being typed
    // into; the program becoming active or inactive is announced to its windows.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // While the frame passes a desktop colour change on: the views repainting change no palette.
    bool inColorChange_ = false;
    // The desktop's colours changed: menus, bars and views take their colours anew (0xD005).
    void OnDesktopColorsChanged();
    // Routes a popup's items to the frame and keeps its states and look up to date.
    void HookMenu(QMenu* menu);
    // Offers 59105 or 59106 to the active popup windows, innermost first, then to the frame.
    void SendActivation(bool active);
    // Whether the widget takes the key as text (a box or a cell being typed into).
    static bool WantsSpaceAsText(QWidget* widget, const QKeyEvent& key);
    void TellDropHolderOfPress(const QMouseEvent& press);
    // A web request's socket reports: on its end the answer goes to the application.
    void OnWebRequestMessage(uint32_t requestId, uintptr_t value);
    // Pane 0 shows the text, or the string of the id without one; answers the id shown before.
    int SetMessageString(int id, const char* text);

    std::string appTitle_;
    std::string docTitle_;
    CKepView* view_ = nullptr;
    CKepStatusBar* statusBar_ = nullptr;
    CKepButtonBar* buttonBar_ = nullptr;
    QWidget* pane_ = nullptr;
    QTimer idleTimer_;
    std::unique_ptr<CKepMenu> menuWrapper_;
    // The web requests under way, by id; the frame owns their sockets.
    std::map<uint32_t, std::unique_ptr<CVrxHttpSocket>> webRequests_;
    // The id of the prompt in pane 0 (the command tracked in a menu).
    int messageId_ = 0;
};

// The process's main frame, or null.
CKepFrame* KepGetMainFrame();
// What comes before the application's name in another window's title ("Song - App").
std::string KepStripAppTitle(const std::string& title, const std::string& appName);
