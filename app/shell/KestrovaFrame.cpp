/*
 * Builds the main window's menu bar, keys, button bar and view, and renews the parts that change
 * with the zone or the song's bar term. BuildMenus lays down the fixed menus and remembers three
 * places in them: the Edit menu, the Tools action and the count of fixed View items.
 * BuildZoneMenus relies on these to swap the zone's menus in front of Tools and to clear the end
 * of the View menu. Button tips and menu texts pass through placeholder expansion, so
 * OnNotification can renew them without rebuilding the bars.
 */
#include "app/shell/KestrovaFrame.h"

#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaMenus.h"
#include "app/shell/KestrovaSongCommands.h"
#include "app/shell/KestrovaView.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/frame/KepMenu.h"
#include "framework/help/KepHelpManager.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QKeySequence>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>

namespace {
constexpr uint16_t kFileId = 9215;
}  // namespace

namespace {
constexpr int kCmdWorkspaceOptions = 60704;
constexpr int kCmdLayoutOptions = 60705;
constexpr int kCmdPrintingOptions = 60706;
constexpr uint16_t kZoneMixer = 201;
constexpr uint16_t kZoneTrack = 202;
constexpr uint16_t kZoneStaff = 203;
constexpr uint16_t kZoneTutorials = 101;
constexpr uint16_t kZoneNetwork = 204;
constexpr int kBarTermChanged = 0xD10E;
constexpr int kViewPlaceholder = 60145;
constexpr uint32_t kDynamicMenuText = 6286;

} // namespace

const std::vector<KepButtonEntry>& CKestrovaFrame::GetButtonTable()
{
    CVrxTraceScope trace(kFileId, 1);
    // Rows of zeros part the groups. The table is static because callers get a reference to it,
    // which stays good after the call.
    static const std::vector<KepButtonEntry> table{
        {57600, 9478, 0}, {57601, 5394, 0}, {57603, 5395, 0}, {0, 0, 0},
        {57607, 5396, 0}, {57609, 5389, 0}, {0, 0, 0},
        {57635, 5397, 0}, {57634, 5398, 0}, {57637, 5399, 0}, {0, 0, 0},
        {57643, 5400, 0}, {57644, 5401, 0}, {0, 0, 0},
        {59908, 9571, 0}, {59913, 9521, 0}, {59914, 9513, 0}, {0, 0, 0},
        {59911, 9542, 0}, {59910, 9580, 0}, {59909, 9581, 0}, {0, 0, 0},
        {59970, 9511, 0}, {59971, 9520, 0}, {0, 0, 0},
        {59972, 9519, 4}, {59973, 9514, 4}, {0, 0, 0},
        {60040, 9711, 0}, {60037, 9537, 0}, {60032, 9534, 0}, {60033, 9535, 0}, {60034, 9536, 0}, {60035, 9481, 0},
    };
    return table;
}

bool CKestrovaFrame::CreateBars()
{
    CVrxTraceScope trace(kFileId, 2);
    // Both calls answer 0 on success. A status bar that fails stops the button bar from being
    // tried.
    if (CreateStatusBar() != 0 || CreateButtonBar(GetButtonTable(), 532, 18, KepRect{3, 1, 530, 17}) != 0)
        return false;
    // Has to follow the button bar's creation, since the texts are set on that bar without a null
    // check.
    SetButtonTexts();
    return true;
}

void CKestrovaFrame::SetButtonTexts()
{
    CVrxTraceScope trace(kFileId, 3);
    // Insert and Delete Bars name what the song counts in.
    for (const int command : {59913, 59914}) {
        std::string text = KepLoadString(static_cast<uint32_t>(command));
        // The tip is what follows the first line break: "Long text\nTip" gives "Tip". A string
        // without a break gives an empty tip.
        const size_t newline = text.find('\n');
        text = newline == std::string::npos ? std::string() : text.substr(newline + 1);
        if (CKepApp* app = KepGetApp())
            text = app->ExpandPlaceholders(text);
        GetButtonBar()->SetToolTipText(command, text);
    }
}

bool CKestrovaFrame::OnNotification(int id)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id != kBarTermChanged)
        return false;
    // The term can change while there is no button bar, and SetButtonTexts needs one.
    if (GetButtonBar() != nullptr)
        SetButtonTexts();
    // The zone's menus (Song, Track, Segment) name bars or measures as the option now says.
    for (QAction* action : zoneMenus_)
        CKestrovaMenus::ExpandAgain(action->menu());
    // False here too, as for the ids that are not handled, so the result does not tell a caller
    // that the texts were renewed.
    return false;
}

CKepView* CKestrovaFrame::CreateView()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepApp* app = KepGetApp();
    // Without an app the view is still made, with a null document.
    return new CKestrovaView(app != nullptr ? app->GetDocument() : nullptr, this);
}

void CKestrovaFrame::BuildZoneMenus(uint16_t zone, QMenuBar* menuBar)
{
    CVrxTraceScope trace(kFileId, 6);
    // Out of the bar first, then out of the owner-drawn records, and only then deleted.
    std::vector<QMenu*> old;
    // The menu pointers are collected here because zoneMenus_ holds only their actions, and it is
    // emptied before the menus are deleted.
    for (QAction* action : zoneMenus_) {
        old.push_back(action->menu());
        menuBar->removeAction(action);
    }
    // A menu's action belongs to the menu and dies with it, so pointers kept past the deletion
    // below would dangle.
    zoneMenus_.clear();
    // Needed only when menus were taken out; the first build has none.
    if (CKepMenu* wrapper = GetMenuWrapper(); wrapper != nullptr && !old.empty())
        wrapper->MakeOwnerDraw();
    for (QMenu* menu : old)
        delete menu;
    // Done for any zone, also when there is no Tools menu: the last zone's items leave the View
    // menu, and the Edit menu's texts are expanded again.
    ResetViewPlaceholder();
    CKestrovaMenus::ExpandAgain(editMenu_);
    // The Tools action is the anchor for the inserts below, and BuildMenus sets it.
    if (toolsMenu_ == nullptr)
        return;
    // Inserting before Tools makes the order of the calls the order on screen: Song, Track, then
    // Segment, all left of Tools. Parenting to the menu bar does not replace the explicit deletion
    // above, which has to happen at each change of zone.
    const auto insertItems = [&](const char* title, const std::vector<CKestrovaMenus::Item>& items) {
        auto* menu = new QMenu(QString::fromUtf8(title), menuBar);
        CKestrovaMenus::Append(menu, items);
        menuBar->insertMenu(toolsMenu_, menu);
        zoneMenus_.push_back(menu->menuAction());
    };
    if (zone == kZoneMixer || zone == kZoneTrack || zone == kZoneStaff) {
        insertItems("&Song", CKestrovaMenus::SongItems());
        insertItems("Tr&ack", CKestrovaMenus::TrackItems());
    }
    if (zone == kZoneMixer || zone == kZoneTrack)
        insertItems("Segme&nt", CKestrovaMenus::SegmentItems());
    if (zone == kZoneNetwork)
        insertItems("&Network", CKestrovaMenus::NetworkItems());
    if (zone == kZoneTutorials) {
        // zoneMenus_.back() below is the menu this call adds, so no other insert may come between
        // them.
        insertItems("T&utorials", CKestrovaMenus::TutorialsItems());
        // Up and Down step through the topics wherever the focus is in the view; Esc cancels
        // the sound a topic plays.
        for (QAction* action : zoneMenus_.back()->menu()->actions()) {
            if (KepMenuCommandId(action) == 58464)
                action->setShortcut(QKeySequence(Qt::Key_Up));
            if (KepMenuCommandId(action) == 58465)
                action->setShortcut(QKeySequence(Qt::Key_Down));
            if (KepMenuCommandId(action) == 58470)
                action->setShortcut(QKeySequence(Qt::Key_Escape));
            if (KepMenuCommandId(action) == 58471)
                action->setCheckable(true);
        }
    }
}

void CKestrovaFrame::BuildMenus(QMenuBar* menuBar)
{
    CVrxTraceScope trace(kFileId, 7);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QLatin1String(kKepFileMenuName));
    KepAppendMenuCommand(file, kKepCmdFileNew, "&New Song\tCtrl+N");
    KepAppendMenuCommand(file, kKepCmdFileOpen, "&Open Song...\tCtrl+O");
    KepAppendMenuCommand(file, kKepCmdFileSave, "&Save Song\tCtrl+S");
    KepAppendMenuCommand(file, kKepCmdFileSaveAs, "S&ave Song As...");
    CKestrovaSongCommands::AppendFileItems(file);
    file->addSeparator();
    KepAppendMenuCommand(file, 57607, "&Print...\tCtrl+P");
    KepAppendMenuCommand(file, 57609, "Print Pre&view");
    file->addSeparator();
    KepAppendMenuCommand(file, kKepCmdFileClose, "&Close");
    KepAppendMenuCommand(file, kKepCmdAppExit, "E&xit");

    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    // Kept so that BuildZoneMenus can expand the texts again; the menu itself stays for all zones.
    editMenu_ = edit;
    CKestrovaMenus::Append(edit, CKestrovaMenus::EditItems());

    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    for (int row = 0; row < CKestrovaApp::GetZoneCount(); ++row)
        KepAppendMenuCommand(view, CKestrovaApp::GetZoneCommandAt(row), CKestrovaApp::GetZoneName(row))->setCheckable(true);
    view->addSeparator();
    KepAppendMenuCommand(view, kKepCmdButtonBar, "&Button Bar")->setCheckable(true);
    KepAppendMenuCommand(view, kKepCmdStatusBar, "&Status Bar")->setCheckable(true);
    viewMenu_ = view;
    // Counted after the last fixed item and before the placeholder goes in. With 5 zones it would
    // be 5 + 1 separator + 2 bars = 8, so positions 0 to 7 stay and ResetViewPlaceholder clears
    // from 8 on. A fixed item added below this line would be removed with the zone's items.
    viewFixedItems_ = view->actions().size();
    ResetViewPlaceholder();

    QMenu* tools = menuBar->addMenu(QStringLiteral("&Tools"));
    // The action is kept, not the menu, because QMenuBar::insertMenu takes an action as the place
    // to insert before.
    toolsMenu_ = tools->menuAction();
    CKestrovaMenus::Append(tools, CKestrovaMenus::ToolsItems());

    QMenu* options = menuBar->addMenu(QStringLiteral("&Options"));
    KepAppendMenuCommand(options, kCmdWorkspaceOptions, "&Workspace...");
    KepAppendMenuCommand(options, kCmdLayoutOptions, "&Layout...");
    KepAppendMenuCommand(options, kCmdPrintingOptions, "&Printing...");
    KepAppendMenuCommand(options, 60707, "Network...");

    QMenu* window = menuBar->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QLatin1String(kKepWindowMenuName));
    if (CKepApp* app = KepGetApp())
        app->BuildWindowMenu(window);

    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    KepAppendMenuCommand(help, kKepHelpCmdContents, "&Contents");
    KepAppendMenuCommand(help, kKepHelpCmdSearch, "&Search");
    KepAppendMenuCommand(help, kKepHelpCmdReference, "&Reference");
    KepAppendMenuCommand(help, kKepHelpCmdVideoTours, "&Video Tours");
    help->addSeparator();
    KepAppendMenuCommand(help, kKepHelpCmdCheckSound, "Check &Sound...");
    help->addSeparator();
    KepAppendMenuCommand(help, kKepHelpCmdCheckForUpdates, "Check For &Updates");
    KepAppendMenuCommand(help, kKepHelpCmdTechnicalSupport, "&Technical Support");
    KepAppendMenuCommand(help, kKepHelpCmdSendFeedback, "Send &Feedback");
    KepAppendMenuCommand(help, kKepHelpCmdOtherProducts, "&Other Products");
    help->addSeparator();
    KepAppendMenuCommand(help, kKepCmdHelpReset, "Reset Confi&guration...");
    // Without an app the name is empty and the item reads "About ...".
    KepAppendMenuCommand(help, kKepCmdAppAbout, "&About " + (KepGetApp() != nullptr ? KepGetApp()->GetAppName() : std::string()) + "...");

    // Built once, at the first call, and shared by later frames; the installation is done for each
    // frame.
    static const KepAccelTable keys(CKestrovaMenus::Accelerators());
    keys.Install(this);
}

void CKestrovaFrame::ResetViewPlaceholder()
{
    CVrxTraceScope trace(kFileId, 8);
    // The zone fills the end of the View menu (Time Location, zoom and grid) afresh each time.
    if (viewMenu_ == nullptr)
        return;
    // A copy of the list, so removing actions from the menu does not shift the positions the loop
    // counts through.
    const QList<QAction*> actions = viewMenu_->actions();
    for (qsizetype i = viewFixedItems_; i < actions.size(); ++i) {
        viewMenu_->removeAction(actions[i]);
        // A submenu owns its own action, so deleting the submenu is enough. Items with another
        // parent are only taken out, as their owner may use them again. deleteLater waits for the
        // event loop, so an item whose own command led here is not destroyed while it still runs.
        if (QMenu* sub = actions[i]->menu(); sub != nullptr && sub->parent() == viewMenu_)
            sub->deleteLater();
        else if (actions[i]->parent() == viewMenu_)
            actions[i]->deleteLater();
    }
    // Goes in after the clearing, so it lands at position viewFixedItems_ and the next reset
    // removes it like the zone's items.
    KepAppendMenuCommand(viewMenu_, kViewPlaceholder, KepLoadString(kDynamicMenuText));
    // The owner-drawn records name the items by position: they must see the placeholder.
    if (CKepMenu* wrapper = CKepMenu::FromHandle(viewMenu_))
        wrapper->MakeOwnerDraw();
}
