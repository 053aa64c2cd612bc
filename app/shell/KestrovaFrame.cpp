#include "app/shell/KestrovaFrame.h"

#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaSongCommands.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "platform/ui/KepMenuUtility.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void CKestrovaFrame::BuildMenus(QMenuBar* menuBar)
{
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    KepAppendMenuCommand(file, kKepCmdFileNew, "&New Song\tCtrl+N");
    KepAppendMenuCommand(file, kKepCmdFileOpen, "&Open Song...\tCtrl+O");
    KepAppendMenuCommand(file, kKepCmdFileSave, "&Save Song\tCtrl+S");
    KepAppendMenuCommand(file, kKepCmdFileSaveAs, "Save Song &As...");
    CKestrovaSongCommands::AppendFileItems(file);
    file->addSeparator();
    KepAppendMenuCommand(file, kKepCmdFileClose, "&Close\tCtrl+W");
    KepAppendMenuCommand(file, kKepCmdAppExit, "E&xit");

    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    for (int row = 0; row < CKestrovaApp::GetZoneCount(); ++row)
        KepAppendMenuCommand(view, CKestrovaApp::GetZoneCommandAt(row), CKestrovaApp::GetZoneName(row));
    view->addSeparator();
    KepAppendMenuCommand(view, kKepCmdStatusBar, "&Status Bar")->setCheckable(true);

    QMenu* window = menuBar->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QLatin1String(kKepWindowMenuName));
    if (CKepApp* app = KepGetApp())
        app->BuildWindowMenu(window);

    static const KepAccelTable keys({{"Ctrl+N", kKepCmdFileNew}, {"Ctrl+O", kKepCmdFileOpen}, {"Ctrl+S", kKepCmdFileSave},
        {"Ctrl+W", kKepCmdFileClose}});
    keys.Install(this);
}
