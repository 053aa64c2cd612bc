#include "framework/app/KepFrame.h"

#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepView.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

CKepFrame* g_mainFrame = nullptr;

} // namespace

CKepFrame* KepGetMainFrame()
{
    return g_mainFrame;
}

std::string KepStripAppTitle(const std::string& title, const std::string& appName)
{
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
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (g_mainFrame == nullptr)
        g_mainFrame = this;
}

CKepFrame::~CKepFrame()
{
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

bool CKepFrame::CreateMainWindow(const std::string& appTitle, bool maximised, QPoint point, const QRect& rect)
{
    appTitle_ = appTitle;
    statusBar_ = new CKepStatusBar(this);
    setStatusBar(statusBar_);
    view_ = CreateView();
    setCentralWidget(view_);
    BuildMenus(menuBar());
    for (QAction* action : menuBar()->actions()) {
        if (QMenu* menu = action->menu()) {
            KepSetMenuTarget(menu, this);
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                if (CKepApp* app = KepGetApp(); app != nullptr && menu->objectName() == QLatin1String(kKepWindowMenuName))
                    app->BuildWindowMenu(menu);
                UpdateMenuState(menu);
            });
            connect(menu, &QMenu::hovered, this, [this](QAction* item) { SetMessageText(KepMenuCommandId(item)); });
            connect(menu, &QMenu::aboutToHide, this, [this] { SetMessageText(kKepIdleMessage); });
        }
    }
    QRect area = rect;
    if (!area.isValid()) {
        const QScreen* screen = QGuiApplication::screenAt(point);
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        area = work.adjusted(work.width() / 10, work.height() / 10, -(work.width() / 10), -(work.height() / 10));
    }
    setGeometry(area);
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    UpdateTitle();
    SetMessageText(kKepIdleMessage);
    return true;
}

void CKepFrame::BuildMenus(QMenuBar*)
{
}

CKepView* CKepFrame::CreateView()
{
    return new CKepView(this);
}

LRESULT CKepFrame::WindowProc(uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        return OnCmdMsg(static_cast<int>(wParam & 0xFFFF)) ? 1 : 0;
    return 0;
}

bool CKepFrame::OnCmdMsg(int id)
{
    if (!IsCommandEnabled(id))
        return false;
    if (CKepApp* app = KepGetApp(); app != nullptr && app->OnCmdMsg(id))
        return true;
    switch (id) {
    case kKepCmdAppExit:
        close();
        return true;
    case kKepCmdStatusBar:
        statusBar_->setVisible(!statusBar_->isVisible());
        return true;
    default:
        return false;
    }
}

bool CKepFrame::IsCommandEnabled(int id) const
{
    bool enabled = true;
    if (CKepApp* app = KepGetApp())
        app->OnUpdateCommand(id, enabled);
    return enabled;
}

void CKepFrame::UpdateMenuState(QMenu* menu) const
{
    for (QAction* action : menu->actions()) {
        const int id = KepMenuCommandId(action);
        if (id != 0)
            action->setEnabled(IsCommandEnabled(id));
        if (id == kKepCmdStatusBar)
            action->setChecked(statusBar_ != nullptr && statusBar_->isVisible());
    }
}

void CKepFrame::SetDocTitle(const std::string& text)
{
    docTitle_ = text;
    UpdateTitle();
}

void CKepFrame::UpdateTitle()
{
    const std::string title = docTitle_.empty() ? appTitle_ : docTitle_ + " - " + appTitle_;
    setWindowTitle(QString::fromStdString(title));
}

void CKepFrame::SetMessageText(int id)
{
    if (statusBar_ == nullptr || statusBar_->InProgress())
        return;
    std::string text;
    if (id != 0 && id != kKepIdleMessage)
        KepFindString(static_cast<uint32_t>(id), text);
    if (const size_t newline = text.find('\n'); newline != std::string::npos)
        text.erase(newline);
    statusBar_->SetPaneText(0, text);
}

void CKepFrame::UpdateStatusPanes()
{
    if (view_ == nullptr || statusBar_ == nullptr)
        return;
    std::vector<std::string> texts;
    std::vector<uint32_t> values;
    view_->GetStatusPanes(texts, values);
    if (texts.empty())
        return;
    values.resize(texts.size(), 0);
    statusBar_->SetPaneCount(static_cast<int>(texts.size()) + 1);
    for (size_t i = 0; i < texts.size(); ++i)
        statusBar_->SetPaneText(static_cast<int>(i) + 1, texts[i], values[i]);
}

void CKepFrame::closeEvent(QCloseEvent* event)
{
    CKepApp* app = KepGetApp();
    if (app != nullptr && !app->CanExit()) {
        event->ignore();
        return;
    }
    if (app != nullptr)
        app->StorePlacement(isMaximized(), frameGeometry().center());
    event->accept();
}
