/*
 * The program's main window: it builds the bars, view and menus, routes commands and keeps the
 * title, status panes and command states current. A command is checked by IsCommandEnabled, then
 * offered to the application, the view and the frame's own cases until one takes it. State queries
 * in OnUpdateCmdUI ask the view before the application. An idle timer and the opening of a menu
 * drive the state refresh. The view, bars and menu wrapper are null until they are created, so the
 * methods that use them check first.
 */
#include "framework/app/KepFrame.h"

#include "framework/app/KepApp.h"
#include "platform/core/Cp1252.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/foundation/KepStatusProgress.h"
#include "framework/frame/KepMenu.h"
#include "framework/frame/KepWindowPlacement.h"
#include "platform/ui/VrxApp.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/windows/KepDialog.h"
#include "common/VrxTrace.h"
#include "platform/net/VrxHttpSocket.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1034;
}  // namespace

namespace {

// The first frame constructed; a later one does not replace it, and it is cleared when that first
// frame is destroyed.
CKepFrame* g_mainFrame = nullptr;
// How often the bars' command states are brought up to date while the program idles.
constexpr int kIdleUpdateMs = 250;
// The text of status pane 0: a string id, or the text itself in the second parameter.
constexpr uint32_t kKepWmSetMessageString = 0x0362;
// Ids in this range, both ends included, are offered to OnNotification once the application and
// the view have declined them.
constexpr int kFirstNotification = 0xD000;
constexpr int kLastNotification = 0xD564;
// Notification that follows a change of the colour-scheme settings.
constexpr int kDisplayChanged = 0xD005;

// Expects four bytes a pixel and rows that follow each other without padding.
QIcon ToIcon(const KepBitmap& bitmap)
{
    CVrxTraceScope trace(kFileId, 1);
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                       bitmap.Width() * 4, QImage::Format_ARGB32);
    // The QImage above only wraps the bitmap's memory; copy() gives the pixels an owner of their
    // own, so the icon does not depend on the bitmap's lifetime.
    return QIcon(QPixmap::fromImage(image.copy()));
}

// The buttons' icons in the colours of the icon manager's scheme, with its disabled look.
bool ManagerIcon(uint32_t imageId, QIcon& normal, QIcon& disabled)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepApp* app = KepGetApp();
    CKepIconManager* icons = app != nullptr ? app->GetIconManager() : nullptr;
    KepBitmap on;
    KepBitmap off;
    // Both looks must render, or neither is used and the icon resource supplies the pair. A button
    // thus never mixes images of the two sources.
    if (icons == nullptr || !icons->RenderIcon(imageId, 16, 16, 1, on) || !icons->RenderIcon(imageId, 16, 16, 3, off))
        return KepLoadIconResource(imageId, normal, disabled);
    normal = ToIcon(on);
    disabled = ToIcon(off);
    return true;
}

// The fallback counts only when the application, its store or the hidden settings are absent; a
// stored 0 is returned as 0.
int HiddenItem(uint16_t id, int fallback)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
    return hidden != nullptr ? hidden->GetItem(id) : fallback;
}

} // namespace

CKepFrame* KepGetMainFrame()
{
    CVrxTraceScope trace(kFileId, 4);
    return g_mainFrame;
}

// With the name "App", the title "Song - App" first becomes "Song - " and then "Song". A title
// equal to the name is kept, as each step needs text before the part it cuts. The dash step also
// runs when the name was not found.
std::string KepStripAppTitle(const std::string& title, const std::string& appName)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string text = title;
    if (text.size() > appName.size() && text.compare(text.size() - appName.size(), appName.size(), appName) == 0)
        text.erase(text.size() - appName.size());
    static const std::string kDash = " - ";
    if (text.size() > 3 && text.compare(text.size() - kDash.size(), kDash.size(), kDash) == 0)
        text.erase(text.size() - kDash.size());
    return text;
}

CKepFrame::CKepFrame(QWidget* parent)
    : QMainWindow(parent)
{
    CVrxTraceScope trace(kFileId, 6);
    // Closing hides the frame without deleting it, so g_mainFrame stays valid until the destructor
    // runs.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (g_mainFrame == nullptr)
        g_mainFrame = this;
}

CKepFrame::~CKepFrame()
{
    CVrxTraceScope trace(kFileId, 7);
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        // The progress handlers are shared by the whole program, so they are removed only when the
        // main frame ends, not with some other frame.
        KepSetStatusProgressHandler(nullptr);
        KepSetStatusProgressBounds(nullptr, nullptr);
    }
}

// The order matters. ApplyMenuSettings comes first because the menu set-up below reads its
// gradients and scheme from the shared look. The pane must exist before a button bar is put into
// it, and the view before the dynamic menus that it may fill. When CreateBars fails the method
// returns false with no view, menus or timer made.
bool CKepFrame::CreateMainWindow(const std::string& appTitle, bool maximised, QPoint point, const QRect& rect,
                                 int othersOpen)
{
    CVrxTraceScope trace(kFileId, 8);
    appTitle_ = appTitle;
    ApplyMenuSettings();
    pane_ = new QWidget(this);
    auto* layout = new QVBoxLayout(pane_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(pane_);
    if (!CreateBars())
        return false;
    view_ = CreateView();
    layout->addWidget(view_, 1);
    BuildMenus(menuBar());
    CKepApp* owner = KepGetApp();
    CKepMenu::InitMenus(owner != nullptr ? owner->GetIconManager() : nullptr, VrxGetAppFont(false, false).family().toStdString(),
                        CKepDialogBar::GetLook().gradients);
    // ActivateZoneMenu does nothing while the wrapper is null, so it has to be made before that
    // call.
    menuWrapper_ = std::make_unique<CKepMenu>(1);
    menuWrapper_->Attach(menuBar());
    menuWrapper_->SetColorScheme(CKepDialogBar::GetLook().scheme);
    ExpandDynamicMenus(menuBar());
    for (QAction* action : menuBar()->actions()) {
        if (QMenu* menu = action->menu())
            HookMenu(menu);
    }
    if (view_ != nullptr)
        ActivateZoneMenu(view_->GetCurrentKey());
    // Installed on the application and not on the frame, since eventFilter must also see events of
    // other widgets, of the window handle and of the application object itself.
    QApplication::instance()->installEventFilter(this);
    QRect area = rect;
    if (!area.isValid()) {
        // The work area of the monitor that held the window, the desktop where none holds it.
        const KepRect work = KepGetMonitorWorkArea(KepPoint{point.x(), point.y()});
        // A QRect built from two points includes both, while the work area's right and bottom lie
        // one past its last pixel: 0 to 1920 becomes 0 to 1919.
        area = KepStartFrameRect(QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1)), othersOpen);
    }
    KepPlaceFrame(*this, area);
    // A further window opens a step aside of the others, not maximised over them, so that the
    // one it was opened from stays in sight.
    if (maximised && othersOpen <= 0)
        setWindowState(windowState() | Qt::WindowMaximized);
    UpdateTitle();
    SetMessageText(kKepIdleMessage);
    connect(&idleTimer_, &QTimer::timeout, this, &CKepFrame::UpdateBars);
    idleTimer_.start(kIdleUpdateMs);
    // The first states are set now and not only after the first timer interval.
    UpdateBars();
    return true;
}

// The empty default leaves the menu bar as it is. CreateMainWindow calls this once, before the
// menus are wrapped, expanded and hooked, so menus added here get all three.
void CKepFrame::BuildMenus(QMenuBar*)
{
}

// Runs on each ActivateZoneMenu call that finds the wrapper in place, before placeholders are
// expanded and menus hooked.
void CKepFrame::BuildZoneMenus(uint16_t, QMenuBar*)
{
}

// False lets OnCmdMsg go on to its own cases. kDisplayChanged lies in the notification range too,
// so a true answer for it would keep ApplyMenuSettings from running.
bool CKepFrame::OnNotification(int)
{
    CVrxTraceScope trace(kFileId, 9);
    return false;
}

void CKepFrame::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    QMainWindow::resizeEvent(event);
    CentreOwnedWindows();
}

void CKepFrame::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 42);
    QMainWindow::focusInEvent(event);
    // The view hands it on to its current zone's main control.
    if (view_ != nullptr && view_->isVisible())
        view_->setFocus(event->reason());
}

// Brings the visible windows owned by the frame back over its centre after a resize, and keeps
// them within the work area of the screen found there.
void CKepFrame::CentreOwnedWindows()
{
    CVrxTraceScope trace(kFileId, 11);
    const QPoint centre = frameGeometry().center();
    // Null when the centre lies on no screen, as when the frame has been pushed mostly off the
    // desktop; the primary screen then serves.
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect work = screen->availableGeometry();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized())
            continue;
        // Only windows below the frame through their parent links.
        QWidget* up = window->parentWidget();
        while (up != nullptr && up != this)
            up = up->parentWidget();
        if (up != this)
            continue;
        QRect r = window->frameGeometry();
        r.moveCenter(centre);
        // A window 401 wide centred at 1850 would reach 2050; with a work area that ends at 1919
        // it is moved back to end there.
        if (r.left() < work.left())
            r.moveLeft(work.left());
        else if (r.right() > work.right())
            r.moveRight(work.right());
        if (r.top() < work.top())
            r.moveTop(work.top());
        else if (r.bottom() > work.bottom())
            r.moveBottom(work.bottom());
        // For a top-level window move() places the outer frame, which matches the frameGeometry
        // used above.
        window->move(r.topLeft());
    }
}

// Connects a menu and its submenus to the frame: states are refreshed when it opens, prompts are
// shown while items are hovered, and the prompt is cleared when it closes.
void CKepFrame::HookMenu(QMenu* menu)
{
    CVrxTraceScope trace(kFileId, 12);
    // Submenus (Select, Go To, the zoom steps) show their items' states as well.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            HookMenu(sub);
    }
    // ActivateZoneMenu passes the same menus in again and again; the flag keeps their signals from
    // being connected twice. The submenus are walked before this test, so one added later to a
    // hooked menu is still reached.
    if (menu->property("kepHooked").toBool())
        return;
    menu->setProperty("kepHooked", true);
    KepSetMenuTarget(menu, this);
    if (CKepMenu* wrapper = CKepMenu::FromHandle(menu))
        wrapper->AlignAccelerators();
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The window and recent-file entries are built before UpdateMenuState runs, so new items
        // get their states in the same opening.
        if (CKepApp* app = KepGetApp(); app != nullptr && menu->objectName() == QLatin1String(kKepWindowMenuName))
            app->BuildWindowMenu(menu);
        if (CKepApp* app = KepGetApp(); app != nullptr && menu->objectName() == QLatin1String(kKepFileMenuName))
            app->BuildRecentFileMenu(menu);
        UpdateMenuState(menu);
        // Items added or changed since are drawn like the others.
        if (CKepMenu* wrapper = CKepMenu::FromHandle(menu)) {
            wrapper->MakeOwnerDraw();
            wrapper->AlignAccelerators();
        }
    });
    // The command id serves as the id of its prompt in the string table too.
    connect(menu, &QMenu::hovered, this, [this](QAction* item) { SetMessageText(KepMenuCommandId(item)); });
    connect(menu, &QMenu::aboutToHide, this, [this] { SetMessageText(kKepIdleMessage); });
}

// Build, expand, draw and hook run in this order because each step works on the items that the
// earlier ones made. Before the wrapper exists the call has no effect.
void CKepFrame::ActivateZoneMenu(uint16_t zone)
{
    CVrxTraceScope trace(kFileId, 13);
    if (menuWrapper_ == nullptr)
        return;
    BuildZoneMenus(zone, menuBar());
    ExpandDynamicMenus(menuBar());
    menuWrapper_->MakeOwnerDraw();
    for (QAction* action : menuBar()->actions()) {
        if (QMenu* menu = action->menu())
            HookMenu(menu);
    }
    menuBar()->update();
}

// Only a space key that the view takes is swallowed; the other cases act on the event and let it
// go on to its receiver.
bool CKepFrame::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    // A modal window opened over the frame: the view stops what must not run on unseen.
    if (watched == this && event->type() == QEvent::WindowBlocked && view_ != nullptr)
        view_->OnFrameDisabled();
    // The application object hears of a new desktop palette; the windows themselves need not.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        OnDesktopColorsChanged();
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
        // Any application state other than active, such as inactive or hidden, counts as a
        // deactivation.
        SendActivation(static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive);
        return QMainWindow::eventFilter(watched, event);
    }
    // As in the dialogs: a press about to reach another window of the frame while a drop-down
    // list has the focus tells the list's holder, which closes it unless the opener was pressed.
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle())
        TellDropHolderOfPress(*static_cast<QMouseEvent*>(event));
    // Auto-repeat is left out, so holding the key down does not call OnSpaceKey over and over.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() && view_ != nullptr) {
        // Key presses also pass through the QWindow, which is no widget. The cast gives null
        // there, and the press is judged when it is delivered to a widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (widget != nullptr && widget->window() == this && !WantsSpaceAsText(widget, *key) && view_->OnSpaceKey())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CKepFrame::TellDropHolderOfPress(const QMouseEvent& press)
{
    CVrxTraceScope trace(kFileId, 37);
    // The press was seen on the frame's window handle, so its position is already relative to the
    // frame. Where no child lies under it, the frame itself is the target.
    QWidget* target = childAt(press.position().toPoint());
    if (target == nullptr)
        target = this;
    QWidget* focus = QApplication::focusWidget();
    // A press inside the list itself (on its viewport) is the list's own: an entry picked.
    if (focus == nullptr || focus == target || focus->isAncestorOf(target) || focus->window() != this)
        return;
    QWidget* holder = focus->parentWidget();
    // Only a holder that marked itself with the property gets the message; the pressed widget
    // travels in wParam, so the holder can tell its own opener from other widgets.
    if (holder != nullptr && holder->property(kKepDropHolderProperty).toBool())
        KepSendMessage(holder, KEP_DROP_CLICK_OUTSIDE, reinterpret_cast<WPARAM>(target), 0);
}

// Finds out by a trial event whether the widget would take the space as typed text, in which case
// eventFilter must not give it to the view.
bool CKepFrame::WantsSpaceAsText(QWidget* widget, const QKeyEvent& key)
{
    CVrxTraceScope trace(kFileId, 15);
    // A control being typed into claims the key the way it claims any shortcut's key.
    QKeyEvent claim(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
    // A new key event starts out accepted. Ignoring it first means that an accepted state
    // afterwards is a real claim.
    claim.ignore();
    QCoreApplication::sendEvent(widget, &claim);
    return claim.isAccepted();
}

void CKepFrame::SendActivation(bool active)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepApp* app = KepGetApp();
    if (app == nullptr || app->IsDeferringMessageBoxes())
        return;
    const int command = active ? kKepCmdAppActivated : kKepCmdAppDeactivated;
    // The notice climbs from the active popup through its parents, and the first window that
    // answers with a value other than 0 ends it. If none does before the frame or the top is
    // reached, the application gets it as a posted command.
    for (QWidget* window = app->GetActivePopup(); window != nullptr && window != this;
         window = window->parentWidget()) {
        if (auto* target = dynamic_cast<KepMessageTarget*>(window);
            target != nullptr && target->WindowProc(WM_COMMAND, static_cast<WPARAM>(command), 0) != 0)
            return;
    }
    app->PostAppCommand(command, false);
}

bool CKepFrame::CreateBars()
{
    CVrxTraceScope trace(kFileId, 17);
    // CreateStatusBar answers 0 for success, which becomes true here.
    return CreateStatusBar() == 0;
}

int CKepFrame::CreateStatusBar()
{
    CVrxTraceScope trace(kFileId, 18);
    if (statusBar_ != nullptr)
        AssertFail(586);
    statusBar_ = new CKepStatusBar(this);
    // The panes write in the program's large interface font, not the desktop's.
    statusBar_->setFont(VrxGetAppFont(true, false));
    setStatusBar(statusBar_);
    // Long reads (archives) move the bar while it shows progress.
    KepSetStatusProgressHandler([](int32_t position) {
        // The handlers capture nothing and look up the frame or the application at each call, so
        // they hold no pointer that could go stale.
        if (CKepFrame* frame = KepGetMainFrame(); frame != nullptr && frame->GetStatusBar() != nullptr)
            frame->GetStatusBar()->SetProgressPos(position);
    });
    KepSetStatusProgressBounds(
        [](int32_t labelId, int32_t range) {
            if (CKepApp* app = KepGetApp())
                app->BeginStatusProgress(labelId, range);
        },
        [] {
            if (CKepApp* app = KepGetApp())
                app->EndStatusProgress();
        });
    // Item 102 is what SaveBarVisibility writes for this bar; without settings the fallback of 1
    // shows it.
    statusBar_->setVisible(HiddenItem(102, 1) != 0);
    return 0;
}

// Returns 0, or -1 when the bar cannot be created. In that case buttonBar_ is null again and the
// other methods treat the frame as one without a button bar.
int CKepFrame::CreateButtonBar(const std::vector<KepButtonEntry>& table, int barWidth, int barHeight, const KepRect& buttonArea)
{
    CVrxTraceScope trace(kFileId, 19);
    if (buttonBar_ != nullptr)
        AssertFail(608);
    CKepButtonBar::SetIconSource(&ManagerIcon);
    buttonBar_ = new CKepButtonBar(pane_ != nullptr ? pane_ : this);
    buttonBar_->SetUp(false, table, barWidth, barHeight, buttonArea);
    if (!buttonBar_->Create(kKepCmdButtonBar)) {
        delete buttonBar_;
        buttonBar_ = nullptr;
        return -1;
    }
    // With its height fixed, the bar leaves the rest of the pane to the view, which was added with
    // a stretch of 1.
    buttonBar_->setFixedHeight(buttonBar_->CalcFixedLayout(true, true).cy);
    // Index 0 puts the bar at the top of the pane even if the view is already in it. The cast
    // relies on the vertical layout that CreateMainWindow gave the pane.
    if (pane_ != nullptr)
        static_cast<QVBoxLayout*>(pane_->layout())->insertWidget(0, buttonBar_);
    buttonBar_->setVisible(HiddenItem(103, 1) != 0);
    return 0;
}

void CKepFrame::SaveBarVisibility()
{
    CVrxTraceScope trace(kFileId, 20);
    CKepApp* app = KepGetApp();
    CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    if (store == nullptr)
        return;
    // isHidden is asked, not isVisible: while the frame itself is off screen its bars are not
    // visible, yet a bar that nobody switched off must be stored as shown.
    store->SetHiddenItem(103, buttonBar_ != nullptr && !buttonBar_->isHidden() ? 1 : 0);
    store->SetHiddenItem(102, statusBar_ != nullptr && !statusBar_->isHidden() ? 1 : 0);
}

void CKepFrame::OnDesktopColorsChanged()
{
    CVrxTraceScope trace(kFileId, 21);
    if (inColorChange_)
        return;
    // If handling the command changes the palette again, eventFilter leads back here; the flag
    // ends that loop at the first return.
    inColorChange_ = true;
    OnCmdMsg(kDisplayChanged);
    inColorChange_ = false;
}

// Runs at start-up and again on each kDisplayChanged. Without a settings store the defaults of
// KepBarLook apply.
void CKepFrame::ApplyMenuSettings()
{
    CVrxTraceScope trace(kFileId, 22);
    KepBarLook look;
    CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    if (const CKepGeneralSettings* general = store != nullptr ? store->GetGeneralSettings() : nullptr) {
        look.gradients = general->GetItem(106) != 0;
        look.flat = general->GetItem(107) == 1;
        look.scheme = static_cast<uint16_t>(general->GetItem(108));
    }
    // The look belongs to the class and not to one bar, so it can be set before any bar exists. In
    // the call from CreateMainWindow the menu wrapper is still null and the check below skips it.
    CKepDialogBar::SetLook(look);
    if (buttonBar_ != nullptr)
        buttonBar_->UpdateColors();
    CKepMenu::BuildMenuBrushes(look.gradients);
    if (menuWrapper_) {
        menuWrapper_->SetColorScheme(look.scheme);
        menuBar()->update();
    }
}

void CKepFrame::ExpandDynamicMenus(QWidget* menu)
{
    CVrxTraceScope trace(kFileId, 23);
    KepExpandDynamicMenus(menu, [this](QMenu* popup, int position) {
        // The current zone fills the placeholder with its own items; without one the application does.
        if (view_ != nullptr && view_->FillDynamicMenu(popup, position))
            return;
        if (CKepApp* app = KepGetApp())
            app->BuildDynamicMenu(popup, position);
    });
}

void CKepFrame::UpdateBars()
{
    CVrxTraceScope trace(kFileId, 24);
    // This runs at every timer tick, so a hidden bar is not worth the queries.
    if (buttonBar_ != nullptr && !buttonBar_->isHidden())
        buttonBar_->OnUpdateCmdUI(*this);
    // An open menu follows too: it takes the focus once shown, and a control that then stores
    // what was being typed in it changes what Undo, Redo and the others can do.
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Popups that HookMenu has not marked, such as a control's own context menu, are left alone.
    if (open == nullptr || !open->property("kepHooked").toBool())
        return;
    // The texts and enabled states are compared before and after the update. Without this test an
    // open menu would be laid out and redrawn four times a second even when nothing changed.
    const auto looks = [open] {
        std::vector<std::pair<QString, bool>> items;
        for (const QAction* action : open->actions())
            items.emplace_back(action->text(), action->isEnabled());
        return items;
    };
    const auto before = looks();
    UpdateMenuState(open);
    if (looks() == before)
        return;
    if (CKepMenu* wrapper = CKepMenu::FromHandle(open)) {
        wrapper->MakeOwnerDraw();
        wrapper->AlignAccelerators();
    }
    open->update();
}

bool CKepFrame::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 25);
    // The view's zone knows its own commands' states better than the application's fallback,
    // which enables whatever it can run.
    if (view_ != nullptr && view_->OnUpdateCmdUI(ui))
        return true;
    if (CKepApp* app = KepGetApp(); app != nullptr && app->OnUpdateCmdUI(ui))
        return true;
    // The frame answers only for its own two toggles; false tells the caller that nobody knew the
    // command.
    switch (ui.m_nID) {
    case kKepCmdButtonBar:
        ui.SetCheck(buttonBar_ != nullptr && !buttonBar_->isHidden() ? 1 : 0);
        return true;
    case kKepCmdStatusBar:
        ui.SetCheck(statusBar_ != nullptr && !statusBar_->isHidden() ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Tells whether a command would find somebody to run it, whatever its present state. The ids named
// here are the cases of OnCmdMsg's own switch, and a case added there has to be added here.
bool CKepFrame::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 26);
    if (id == kKepCmdAppExit || id == kKepCmdButtonBar || id == kKepCmdStatusBar || id == kDisplayChanged)
        return true;
    CKepApp* app = KepGetApp();
    return (app != nullptr && app->HasCommandHandler(id)) || (view_ != nullptr && view_->HasCommandHandler(id));
}

CKepView* CKepFrame::CreateView()
{
    CVrxTraceScope trace(kFileId, 27);
    CKepApp* app = KepGetApp();
    return new CKepView(app != nullptr ? app->GetDocument() : nullptr, this);
}

LRESULT CKepFrame::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 28);
    switch (message) {
    case WM_COMMAND:
        // Only the low word of wParam is the command id: 0x00018005 runs command 0x8005. The
        // answer is 1 when somebody took the command.
        return OnCmdMsg(static_cast<int>(wParam & 0xFFFF)) ? 1 : 0;
    case kKepWmIdleUpdateCmdUI:
        UpdateStatusPanes();
        return 0;
    case CVrxHttpSocket::kMessage:
        // lParam is passed on unsigned, so the shift that later takes its high part cannot bring
        // in sign bits.
        OnWebRequestMessage(static_cast<uint32_t>(wParam), static_cast<uintptr_t>(lParam));
        return 0;
    case kKepWmSetMessageString:
        return SetMessageString(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    default:
        return 0;
    }
}

// Each receiver is asked only when the ones before it declined, so the application can take over a
// command that the view or the frame would handle too.
bool CKepFrame::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 29);
    // Checked here and not only in the menus, so that a command sent as a message is refused as
    // well while the application has it disabled.
    if (!IsCommandEnabled(id))
        return false;
    if (CKepApp* app = KepGetApp(); app != nullptr && app->OnCmdMsg(id))
        return true;
    // The view offers the command to its current zone.
    if (view_ != nullptr && view_->OnCmdMsg(id))
        return true;
    if (id >= kFirstNotification && id <= kLastNotification && OnNotification(id))
        return true;
    switch (id) {
    case kKepCmdAppExit:
        // close() leads to closeEvent, where the application may still refuse. The command counts
        // as handled either way.
        close();
        return true;
    case kKepCmdStatusBar:
    case kKepCmdButtonBar: {
        QWidget* bar = id == kKepCmdStatusBar ? static_cast<QWidget*>(statusBar_) : buttonBar_;
        if (bar != nullptr)
            bar->setVisible(bar->isHidden());
        // Stored at each toggle, so the choice does not depend on how the program later ends.
        SaveBarVisibility();
        return true;
    }
    case kDisplayChanged:
        ApplyMenuSettings();
        return true;
    default:
        return false;
    }
}

// A command is enabled unless the application clears the flag; without an application everything
// is.
bool CKepFrame::IsCommandEnabled(int id) const
{
    CVrxTraceScope trace(kFileId, 30);
    bool enabled = true;
    if (CKepApp* app = KepGetApp())
        app->OnUpdateCommand(id, enabled);
    return enabled;
}

// Asks the handlers about each item through OnUpdateCmdUI and copies the answer to the action.
// HookMenu runs it when a menu opens, and UpdateBars repeats it while the menu stays open.
void CKepFrame::UpdateMenuState(QMenu* menu)
{
    CVrxTraceScope trace(kFileId, 31);
    for (QAction* action : menu->actions()) {
        const int id = KepMenuCommandId(action);
        // An id of 0 means that the item carries no command, so its state is left as it is.
        if (id == 0)
            continue;
        CKepCmdUI ui(id, action);
        // A command that nobody runs is greyed, as on the button bar.
        const bool answered = ui.DoUpdate(*this, true);
        action->setEnabled(ui.GetEnabled());
        // A command its handler checks (Metronome, Mute, a zoom step) shows the mark.
        const bool on = ui.GetCheck() != 0 || ui.GetRadio();
        // An item becomes checkable only when a handler first checks it, and stays so; the next
        // line can then clear the mark as well as set it.
        if (answered && on && !action->isCheckable())
            action->setCheckable(true);
        // setChecked does not emit triggered, so bringing the mark up to date cannot run the
        // command.
        if (answered && action->isCheckable())
            action->setChecked(on);
        // Undo and Redo name the step they take back; others expand the bar term.
        if (answered && !ui.GetText().empty() && ui.GetText().find('\t') != std::string::npos)
            action->setText(QString::fromStdString(Cp1252ToUtf8(ui.GetText())));
    }
}

void CKepFrame::SetDocTitle(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 32);
    docTitle_ = text;
    UpdateTitle();
}

void CKepFrame::UpdateTitle()
{
    CVrxTraceScope trace(kFileId, 33);
    // The document "Song" in the program "App" gives "Song - App", the form that KepStripAppTitle
    // takes apart; without a document the program's title stands alone.
    const std::string title = docTitle_.empty() ? appTitle_ : docTitle_ + " - " + appTitle_;
    // Titles are held in code page 1252, while QString::fromStdString expects UTF-8.
    setWindowTitle(QString::fromStdString(Cp1252ToUtf8(title)));
}

int CKepFrame::SetMessageText(int id)
{
    CVrxTraceScope trace(kFileId, 34);
    return SetMessageString(id, nullptr);
}

// A given text wins over the id. Without one, the id is looked up in the string table, and 0 or
// kKepIdleMessage clears the pane. The result is the id set before, so a caller can put the
// earlier message back.
int CKepFrame::SetMessageString(int id, const char* given)
{
    CVrxTraceScope trace(kFileId, 40);
    std::string text;
    if (given != nullptr) {
        text = given;
    } else if (id != 0 && id != kKepIdleMessage) {
        KepFindString(static_cast<uint32_t>(id), text);
        // Prompts that name the bar say it in the user's term.
        if (CKepApp* app = KepGetApp(); app != nullptr && text.find('#') != std::string::npos)
            text = app->ExpandPlaceholders(text);
    }
    // Only the first line belongs in the pane: "Opens a file\nOpen" shows "Opens a file".
    if (const size_t newline = text.find('\n'); newline != std::string::npos)
        text.erase(newline);
    // While a file loads the bar keeps the text for when its progress ends.
    if (statusBar_ != nullptr)
        statusBar_->SetPaneText(0, text);
    const int previous = messageId_;
    messageId_ = id;
    return previous;
}

void CKepFrame::UpdateStatusPanes()
{
    CVrxTraceScope trace(kFileId, 35);
    if (view_ == nullptr || statusBar_ == nullptr)
        return;
    // An open menu writes its prompts over the first pane; they stay until the menu closes, as
    // no idle pass runs while a menu is tracked.
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr)
        return;
    std::vector<std::string> texts;
    std::vector<uint32_t> values;
    view_->GetStatusPanes(texts, values);
    // Pane i shows the zone's text i; a zone without texts gets one empty pane.
    if (texts.empty())
        texts.emplace_back();
    // Texts beyond kMaxPanes are dropped. The values are then cut or filled with 0 to the same
    // length, so the loop below can index both lists.
    texts.resize(std::min(texts.size(), size_t(CKepStatusBar::kMaxPanes)));
    values.resize(texts.size(), 0);
    const int count = static_cast<int>(texts.size());
    // The panes are set up again only when their number changes, as idle messages bring this
    // method round repeatedly.
    if (count != statusBar_->GetPaneCount())
        statusBar_->SetPaneCount(count);
    for (size_t i = 0; i < texts.size(); ++i)
        statusBar_->SetPane(static_cast<int>(i), values[i], texts[i]);
}

void CKepFrame::closeEvent(QCloseEvent* event)
{
    CVrxTraceScope trace(kFileId, 36);
    CKepApp* app = KepGetApp();
    // A refusal keeps the frame open, and nothing of its placement is stored.
    if (app != nullptr && !app->CanExit()) {
        event->ignore();
        return;
    }
    // Read while the window still stands, so the maximised state and the centre are those the user
    // last saw.
    if (app != nullptr)
        app->StorePlacement(isMaximized(), frameGeometry().center());
    event->accept();
}

// False when the id is still waiting for an answer, or when the socket cannot be created or the
// request not started; the table then stays as it was. The id comes back as wParam of the socket's
// message and finds the entry again.
bool CKepFrame::StartWebRequest(uint32_t requestId, const std::string& address)
{
    CVrxTraceScope trace(kFileId, 38);
    if (webRequests_.count(requestId) != 0)
        return false;
    auto socket = std::make_unique<CVrxHttpSocket>(this);
    if (!socket->CreateSocket() || !socket->RequestGet(static_cast<int32_t>(requestId), address, {}))
        return false;
    webRequests_.emplace(requestId, std::move(socket));
    return true;
}

void CKepFrame::OnWebRequestMessage(uint32_t requestId, uintptr_t value)
{
    CVrxTraceScope trace(kFileId, 39);
    // Only a high part of 2 goes further: 0x00020000 passes, while 0x00010005 returns here and
    // leaves the request in the table.
    if ((value >> 16) != 2)
        return;
    const auto found = webRequests_.find(requestId);
    // A message for a request that was already answered finds no entry and is dropped, so the
    // application hears of each request once.
    if (found == webRequests_.end())
        return;
    // Taken out of the table first: the application may start the next request at once.
    const std::unique_ptr<CVrxHttpSocket> socket = std::move(found->second);
    webRequests_.erase(found);
    // A socket error reaches the application as status 0 with an empty body. A status outside 200
    // to 299 is passed on as it is, but without its body.
    int status = 0;
    std::string body;
    if (!socket->GetErrorText()) {
        status = socket->GetStatus();
        if (status >= 200 && status < 300) {
            int32_t length = 0;
            if (const char* bytes = socket->GetBody(length))
                body.assign(bytes, static_cast<size_t>(length));
        }
    }
    // The body is a copy and the socket lives until this method returns, so a new request under
    // the same id does not disturb the answer being handled.
    if (CKepApp* app = KepGetApp())
        app->OnWebAnswer(static_cast<int>(requestId), status, body);
}
