// The application's Help-menu commands and its idle processing.
#include "framework/app/KepApp.h"
#include "framework/drawing/KepVgaColours.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/document/KepCommandRefresh.h"
#include "framework/frame/KepSplashScreen.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "platform/ui/KepDispatch.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QAbstractEventDispatcher>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <climits>

namespace {
constexpr uint16_t kFileId = 9281;
// The kMsg numbers are text ids for FormatMessage; the two that go to DoMessageBox are passed
// again as its prompt id.
constexpr int kMsgBuildStamp = 6287;
constexpr int kMsgResetConfiguration = 6325;
constexpr int kMsgHelpAtStartupOff = 6317;
constexpr uint32_t kTopicHelpAtStartupOff = 0xFFFF;
constexpr int kItemHelpAtStartup = 105;
constexpr int kItemIconDepth = 109;
// Same number as kItemIconDepth, but a separate item: this one is read from the hidden settings,
// the other through GetGeneralItem.
constexpr uint16_t kHiddenBookmarkSwitch = 109;
constexpr uint16_t kHiddenBookmark = 110;
// Stands for "no topic" both ways in TutorialBookmark: as the argument it means read without
// storing, as the result it means there is no bookmark to use.
constexpr int32_t kNone = INT32_MIN;

// The build's date and time in the compiler's forms ("Mar  4 2026", "17:05:09").
const char* BuildDate()
{
    CVrxTraceScope trace(kFileId, 5);
    return __DATE__;
}

const char* BuildTime()
{
    CVrxTraceScope trace(kFileId, 6);
    return __TIME__;
}

// Sends the idle update to the window's direct children that answer numbered messages.
void UpdateChildren(const QWidget* window)
{
    CVrxTraceScope trace(kFileId, 7);
    // Reaches one level only. Children of the view are not direct children of the frame's list
    // walked here, so callers make a second call for the view. Non-widget children such as layouts
    // or actions are skipped.
    for (QObject* child : window->children()) {
        if (child->isWidgetType())
            KepSendMessage(child, kKepWmIdleUpdateCmdUI, 1, 0);
    }
}

// What the idle update does for the main window, done at once: a document about to show
// a message has the window's commands brought up to date first.
void RefreshMainWindowCommands()
{
    CVrxTraceScope trace(kFileId, 8);
    CKepApp* app = KepGetApp();
    CKepFrame* frame = app != nullptr ? app->GetFrame() : nullptr;
    // The refresher can be called while there is no application or frame, and then does nothing.
    // Unlike OnIdle it does not ask whether the frame is visible.
    if (frame == nullptr)
        return;
    KepSendMessage(frame, kKepWmIdleUpdateCmdUI, 1, 0);
    frame->UpdateBars();
    UpdateChildren(frame);
    if (const CKepView* view = frame->GetView())
        UpdateChildren(view);
}

} // namespace

// Notes that events arrived, and runs the idle pass when the event loop is about to wait
// after them: once per burst, as the message pump's idle time does.
class KepIdleWatcher : public QObject {
public:
    explicit KepIdleWatcher(CKepApp& app)
        : app_(app)
    {
    }
    // Installed on the application object, so it sees the events of all objects in the main
    // thread. It only sets a flag and passes the event on to its receiver. Events that arrive
    // while inIdle_ is set are the idle pass's own work and are not counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 9);
        if (!app_.inIdle_ && Counts(event->type()))
            app_.messagesSinceIdle_ = true;
        return QObject::eventFilter(watched, event);
    }
    void AboutToBlock()
    {
        CVrxTraceScope trace(kFileId, 10);
        if (!app_.messagesSinceIdle_ || app_.inIdle_)
            return;
        // Cleared before the pass, so an event counted after it starts a new one. inIdle_ covers
        // the case where the pass runs an event loop of its own: that loop also signals
        // aboutToBlock, and the check above turns the nested call away.
        app_.messagesSinceIdle_ = false;
        app_.inIdle_ = true;
        // OnIdle is given 0, 1, 2 and so on for as long as it returns true. CKepApp::OnIdle
        // returns false for 0, so with it the loop makes a single call.
        for (int count = 0; app_.OnIdle(count); ++count) {
        }
        app_.inIdle_ = false;
    }

private:
    // Painting and layout follow from the idle update itself and start no new burst.
    static bool Counts(QEvent::Type type)
    {
        CVrxTraceScope trace(kFileId, 11);
        // These events may be delivered after inIdle_ has dropped again, so that flag alone cannot
        // filter them. If a repaint counted, each idle pass that repaints a bar would bring about
        // the next pass and the program would never come to rest.
        switch (type) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::DeferredDelete:
            return false;
        default:
            return true;
        }
    }
    CKepApp& app_;
};

// Needs the application object and the thread's event dispatcher to exist already; without them it
// returns and may be called again later. Once idleWatcher_ is set, further calls change nothing,
// so the filter and the connection are made once.
void CKepApp::InstallIdleHandler()
{
    CVrxTraceScope trace(kFileId, 12);
    QCoreApplication* qt = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (qt == nullptr || dispatcher == nullptr || idleWatcher_)
        return;
    KepSetCommandRefresher(RefreshMainWindowCommands);
    auto watcher = std::make_unique<KepIdleWatcher>(*this);
    KepIdleWatcher* raw = watcher.get();
    qt->installEventFilter(raw);
    // Naming the watcher as the context object ends the connection when the watcher is destroyed,
    // so the captured pointer is not used after that. Moving the unique_ptr below hands over
    // ownership but leaves the object at the same address.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, raw, [raw] { raw->AboutToBlock(); });
    idleWatcher_ = std::move(watcher);
}

bool CKepApp::OnIdle(int count)
{
    CVrxTraceScope trace(kFileId, 1);
    // One round does all the work, so any later count ends the loop at once. A hidden frame gets
    // no update.
    if (count != 0 || !frame_ || !frame_->isVisible())
        return false;
    KepSendMessage(frame_.get(), kKepWmIdleUpdateCmdUI, 1, 0);
    frame_->UpdateBars();
    UpdateChildren(frame_.get());
    if (const CKepView* view = frame_->GetView())
        UpdateChildren(view);
    return false;
}

// Returns true when the command was dealt with, which includes a reset the user declined. False
// means the id is unknown here or, for the reset, that there is no settings store.
bool CKepApp::OnHelpMenuCommand(int id)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (id) {
    case kKepCmdAppActivated:
        ApplyThru(false);
        return true;
    case kKepCmdAppDeactivated:
        if (IsThruOwner())
            ApplyThru(true);
        return true;
    case kKepCmdHelpSoundWindow:
        Vrm_SetSoundVisible(!Vrm_IsSoundVisible());
        return true;
    case kKepCmdHelpHelperWindow:
        Vrm_SetHelperVisible(!Vrm_IsHelperVisible());
        return true;
    case kKepCmdHelpAbout:
        // The start-up splash still up (or none to show): the build stamp instead of a second one.
        if (splash_ && !splash_->IsShown()) {
            splash_->SetInstallationNumber(GetInstallationNumber());
            splash_->Show(frame_.get(), true, nullptr);
        } else {
            ShowPlainMessage(FormatMessage(kMsgBuildStamp, {std::string(BuildDate()), std::string(BuildTime())}), kKepMbOk);
        }
        return true;
    case kKepCmdHelpReset: {
        CKepConfigManager* store = GetSettingsStore();
        if (store == nullptr)
            return false;
        // Any answer other than Yes, closing the box included, leaves the settings as they are.
        if (DoMessageBox(FormatMessage(kMsgResetConfiguration, {}), kKepMbYesNo | kKepMbIconQuestion,
                kMsgResetConfiguration)
            != kKepIdYes)
            return true;
        store->ResetToInstallValues();
        // The broadcast comes after the reset, so receivers that read the store find the install
        // values. The scopes come from GetResetScopes; an empty list means nothing is broadcast.
        for (uint32_t scope : GetResetScopes())
            BroadcastSettingsScope(scope, true);
        return true;
    }
    case kKepCmdWelcome:
        ShowWelcome();
        return true;
    default:
        return false;
    }
}

void CKepApp::ShowWelcome()
{
}

// Takes one reserved topic number, 0xFFFF, as a command to switch an option off. For other topics
// it returns false without touching anything, leaving them to the caller.
bool CKepApp::ShowHelpTopicRequest(uint32_t topic)
{
    CVrxTraceScope trace(kFileId, 3);
    if (topic != kTopicHelpAtStartupOff)
        return false;
    SetGeneralItem(kItemHelpAtStartup, 0);
    DoMessageBox(FormatMessage(kMsgHelpAtStartupOff, {}), kKepMbOk | kKepMbIconInformation, kMsgHelpAtStartupOff);
    return true;
}

void CKepApp::ShowNetworkZone()
{
}

QIcon CKepApp::GetMessageBoxIcon(uint32_t iconCode)
{
    CVrxTraceScope trace(kFileId, 13);
    // Two codes have an icon: 0x80 gives group 5427 and 0x90 gives 5426. Any other code, or a
    // resource that fails to load, yields a null QIcon.
    const uint32_t group = iconCode == 0x80 ? 5427 : iconCode == 0x90 ? 5426 : 0;
    if (group == 0)
        return {};
    const QIcon icon = KepIconFromResource(group);
    if (icon.isNull())
        return {};
    const QPixmap pixmap = icon.pixmap(32, 32);
    // A value other than 0 keeps the icon's own colours; 0, also the default passed here, sends
    // the 32 by 32 image through KepToVgaColours.
    if (GetGeneralItem(kItemIconDepth, 0) != 0)
        return QIcon(pixmap);
    return QIcon(QPixmap::fromImage(KepToVgaColours(pixmap.toImage())));
}

// Stores and reads in one call. With the switch item on, passing 42 writes 42 to the bookmark item
// and returns what that item then holds; passing kNone only reads.
int32_t CKepApp::TutorialBookmark(int32_t topic)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!store_)
        return kNone;
    if (topic != kNone)
        store_->SetHiddenItem(kHiddenBookmark, topic);
    const CKepHiddenSettings* hidden = store_->GetHiddenSettings();
    // The switch is tested after the store, so a topic passed while it is off is still written,
    // though the caller gets kNone.
    if (hidden == nullptr || hidden->GetItem(kHiddenBookmarkSwitch) == 0)
        return kNone;
    return hidden->GetItem(kHiddenBookmark);
}

std::vector<uint32_t> CKepApp::GetResetScopes() const
{
    CVrxTraceScope trace(kFileId, 14);
    return {};
}
