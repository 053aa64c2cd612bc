#include "AssertCapture.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/document/KepDoc.h"
#include "framework/app/KepStatusBar.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "framework/frame/KepWindowPlacement.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/VrxApp.h"
#include "tools/communityserver/KesCommunityServer.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// The application with no song, which keeps every web answer it is given.
class WebAnswerApp : public CKepApp {
public:
    WebAnswerApp() : CKepApp("Kestrova Test") {}
    void OnWebAnswer(int requestId, int status, const std::string& text) override
    {
        answers.emplace_back(requestId, status, text);
    }
    std::vector<std::tuple<int, int, std::string>> answers;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

// A web request's answer reaches the application once, with its status and, for a 2xx
// answer only, its text; while a request is under way its id cannot start another.
TEST(KepFrame, AWebRequestsAnswerReachesTheApplicationAndFreesItsId)
{
    KesCommunityServer server;
    ASSERT_TRUE(server.Listen());
    WebAnswerApp app;
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    const auto address = [&server](const char* path) { return (server.BaseAddress() + path).toStdString(); };
    const auto waitForAnswers = [&app](size_t count) {
        const QDeadlineTimer deadline(10000);
        while (app.answers.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    ASSERT_TRUE(frame.StartWebRequest(1, address("/Test/Status/404?text=gone")));
    EXPECT_FALSE(frame.StartWebRequest(1, address("/Test/Reply?text=1F40")));
    waitForAnswers(1);
    ASSERT_EQ(app.answers.size(), 1u);
    EXPECT_EQ(app.answers[0], std::make_tuple(1, 404, std::string()));

    ASSERT_TRUE(frame.StartWebRequest(1, address("/Test/Reply?text=1F40")));
    waitForAnswers(2);
    ASSERT_EQ(app.answers.size(), 2u);
    EXPECT_EQ(app.answers[1], std::make_tuple(1, 200, std::string("1F40")));

    // A request that cannot start leaves nothing behind it, and no answer follows.
    EXPECT_FALSE(frame.StartWebRequest(2, "ftp://127.0.0.1/file"));
    EXPECT_TRUE(frame.StartWebRequest(2, address("/Test/Reply?text=1")));
    waitForAnswers(3);
    EXPECT_EQ(app.answers.size(), 3u);
}

// A window opened while others are open (File > New Window) comes a step aside of the first
// one's place and is not maximised over it, even when the last window closed maximised.
TEST(KepFrame, AFurtherWindowOpensAStepAsideAndNotMaximised)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int othersOpen;
        bool maximised;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        CKepFrame frame;
        ASSERT_TRUE(frame.CreateMainWindow("Kestrova", true, QPoint(), {}, c.othersOpen));
        EXPECT_EQ(frame.windowState().testFlag(Qt::WindowMaximized), c.maximised) << c.othersOpen;
        if (!c.maximised) {
            EXPECT_EQ(frame.frameGeometry(), KepStartFrameRect(work, c.othersOpen)) << c.othersOpen;
        }
    }
    EXPECT_NE(KepStartFrameRect(work, 1).topLeft(), KepStartFrameRect(work, 0).topLeft());
}

// The status bar writes in the program's large interface font, whatever the desktop's is.
TEST(KepFrame, StatusBarTakesTheLargeInterfaceFont)
{
    CVrxApp app("Kestrova");
    app.CreateUiFonts({"Liberation Serif"});
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    ASSERT_NE(frame.GetStatusBar(), nullptr);
    const QFont expected = app.GetFont(true, false, false);
    EXPECT_EQ(frame.GetStatusBar()->font().family(), expected.family());
    EXPECT_EQ(frame.GetStatusBar()->font().pointSizeF(), expected.pointSizeF());
    EXPECT_NE(frame.GetStatusBar()->font(), QApplication::font());
}

// A message for the first pane shows its first line; the idle id and 0 empty the pane. Each
// answers the id shown before, and a text that arrives while a file loads comes back after.
TEST(KepFrame, MessageStringsGoToTheFirstPaneAndAnswerTheIdBefore)
{
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    CKepStatusBar& status = *frame.GetStatusBar();
    const auto send = [&frame](int id, const char* text) {
        return static_cast<int>(KepSendMessage(&frame, 0x0362, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text)));
    };
    EXPECT_EQ(send(1234, "Plays the song\nPlay"), 57345) << "the window starts on the idle message";
    EXPECT_EQ(status.GetPaneText(0), "Plays the song");
    EXPECT_EQ(send(57345, nullptr), 1234);
    EXPECT_EQ(status.GetPaneText(0), "");
    send(0, "Ready");
    EXPECT_EQ(send(0, nullptr), 0);
    EXPECT_EQ(status.GetPaneText(0), "");
    status.BeginProgress("Loading", 100);
    send(77, "Song loaded");
    EXPECT_EQ(status.GetShownText(0), " Loading ");
    status.EndProgress();
    EXPECT_EQ(status.GetPaneText(0), "Song loaded");
}

// A second status bar is a fault reported under the frame's own file number.
TEST(KepFrame, ASecondStatusBarIsACheckOfTheFrame)
{
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), {}, 0));
    AssertCapture capture;
    frame.CreateStatusBar();
    EXPECT_EQ(capture.Faults(), std::vector<std::string>{"A586@1034018"});
}

// The control that opens a list in the tests below: it records what its holder tells it.
class RecordingOpener : public QWidget, public KepMessageTarget {
public:
    using QWidget::QWidget;
    std::vector<uint16_t> codes;
    std::vector<int32_t> values;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            codes.push_back(HiWord(wParam));
            if (HiWord(wParam) == KEP_DH_VALUE)
                values.push_back(reinterpret_cast<CKepDropHolder*>(lParam)->GetValue());
        }
        return 0;
    }
};

// A drop-down list open in the main window closes when a press is about to reach another
// window, also one that takes no focus (a bar's image button), as it does in a dialog; a
// press on the control that opened it leaves it to that control; a press on one of its
// entries picks that entry.
TEST(KepFrame, APressElsewhereClosesADropDownListOfTheMainWindow)
{
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), QRect(100, 100, 500, 400), 0));
    auto* area = new QWidget(&frame);
    frame.setCentralWidget(area);
    auto* opener = new RecordingOpener(area);
    KepSetControlId(opener, 5);
    opener->setGeometry(10, 10, 100, 20);
    auto* button = new QWidget(area);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(300, 250, 60, 30);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    std::vector<int32_t> values{1, 2, 3};
    std::vector<std::string> texts{"One", "Two", "Three"};
    const KepDropListData data{&values, &texts, nullptr, 0, 0xFFFFFF};
    CKepDropHolder holder;
    const auto open = [&] {
        KepDropOpen request;
        request.rect = QRect(10, 32, 120, 100);
        request.parent = area;
        request.ownerId = 5;
        request.makeList = &CKepDropList::Make;
        request.listData = &data;
        request.itemHeight = 16;
        ASSERT_TRUE(holder.Open(request));
        holder.SetOwner(opener);
        holder.FocusList();
        ASSERT_TRUE(holder.GetList()->hasFocus());
    };
    const auto pressOn = [&frame](QWidget* widget) {
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&frame, widget->rect().center()));
        KepDeliverPosted();
    };
    open();
    pressOn(opener);
    EXPECT_TRUE(holder.IsOpen());
    holder.Close(false);
    KepDeliverPosted();
    open();
    pressOn(button);
    EXPECT_FALSE(holder.IsOpen());

    // The press lands on the list's viewport, a child of the focused list.
    open();
    opener->codes.clear();
    auto* list = static_cast<CKepDropList*>(holder.GetList());
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(&frame, second.center()));
    KepDeliverPosted();
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_EQ(opener->values, std::vector<int32_t>{2}); // the value of "Two"
    ASSERT_FALSE(opener->codes.empty());
    EXPECT_EQ(opener->codes.back(), KEP_DH_COMMITTED);
}

// A press on an entry of a drop-down list open in the main window is the list's own: it picks
// the entry instead of closing the list as a press elsewhere does.
TEST(KepFrame, APressOnAnOpenDropDownListPicksTheEntry)
{
    struct Recorder : QWidget, KepMessageTarget {
        std::vector<uint16_t> codes;
        LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
        {
            if (message == WM_COMMAND)
                codes.push_back(HiWord(wParam));
            return 0;
        }
    };
    CKepFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), QRect(100, 100, 500, 400), 0));
    auto* area = new Recorder;
    frame.setCentralWidget(area);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    std::vector<int32_t> values{1, 2, 3};
    std::vector<std::string> texts{"One", "Two", "Three"};
    const KepDropListData data{&values, &texts, nullptr, 0, 0xFFFFFF};
    CKepDropHolder holder;
    KepDropOpen request;
    request.rect = QRect(10, 32, 120, 100);
    request.parent = area;
    request.ownerId = 5;
    request.makeList = &CKepDropList::Make;
    request.listData = &data;
    request.itemHeight = 16;
    ASSERT_TRUE(holder.Open(request));
    holder.FocusList();
    ASSERT_TRUE(holder.GetList()->hasFocus());
    auto* list = qobject_cast<QListWidget*>(holder.GetList());
    ASSERT_NE(list, nullptr);
    const QPoint second = list->viewport()->mapTo(&frame, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, second);
    KepDeliverPosted();
    EXPECT_EQ(area->codes, (std::vector<uint16_t>{KEP_DH_VALUE, KEP_DH_COMMITTED}));
    EXPECT_FALSE(holder.IsOpen());
}


// A frame whose File menu has two items with the mnemonic S, one with V, a greyed one with P
// beside one not greyed, and a submenu under E.
class MenuCharFrame : public CKepFrame {
public:
    QMenu* file = nullptr;
    QMenu* more = nullptr;
    bool HasCommandHandler(int id) override { return (id > 100 && id < 110) || CKepFrame::HasCommandHandler(id); }

protected:
    void BuildMenus(QMenuBar* bar) override
    {
        file = bar->addMenu(QStringLiteral("&File"));
        KepAppendMenuCommand(file, 101, "&Save\tCtrl+S");
        KepAppendMenuCommand(file, 102, "&Select All");
        KepAppendMenuCommand(file, 103, "Sa&ve As...");
        KepAppendMenuCommand(file, 104, "&Hidden")->setVisible(false);
        KepAppendMenuCommand(file, 106, "&Print...");
        KepAppendMenuCommand(file, 107, "&Properties...");
        more = file->addMenu(QStringLiteral("&Export"));
        KepAppendMenuCommand(more, 105, "&MIDI File...");
    }
};

// A character typed into an open menu runs the one available item whose text has it as
// mnemonic, in either case; where several share it the highlight moves between them and
// nothing runs; a greyed or hidden item is passed over; it opens a submenu the same way; a
// character no available item has leaves the menu open and runs nothing.
TEST(KepFrame, ACharacterTypedIntoAMenuRunsTheOneAvailableItemWithThatMnemonic)
{
    MenuCharFrame frame;
    ASSERT_TRUE(frame.CreateMainWindow("Kestrova", false, QPoint(), QRect(100, 100, 500, 400), 0));
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    std::vector<int> ran;
    const auto record = [&ran](QMenu* menu) {
        for (QAction* action : menu->actions())
            QObject::connect(action, &QAction::triggered, [&ran, action] { ran.push_back(KepMenuCommandId(action)); });
    };
    record(frame.file);
    record(frame.more);
    const auto open = [&frame] {
        frame.file->popup(frame.mapToGlobal(QPoint(10, 10)));
        return QTest::qWaitForWindowExposed(frame.file);
    };
    QAction* print = frame.file->actions().at(4);
    print->setEnabled(false);
    // The Print item stays greyed when the menu opens.
    QObject::connect(frame.file, &QMenu::aboutToShow, print, [print] { print->setEnabled(false); });
    const struct {
        char key;
        std::vector<int> ran;
        bool open;
    } cases[] = {{'v', {103}, false}, {'V', {103}, false}, {'p', {107}, false}, {'q', {}, true}, {'h', {}, true}};
    for (const auto& c : cases) {
        ran.clear();
        ASSERT_TRUE(open());
        QTest::keyClick(frame.file, c.key);
        EXPECT_EQ(ran, c.ran) << c.key;
        EXPECT_EQ(frame.file->isVisible(), c.open) << c.key;
        EXPECT_EQ(frame.file->activeAction(), nullptr) << c.key;
        frame.file->hide();
    }
    // Save and Select All share S: each press takes the highlight to the next of them.
    ran.clear();
    ASSERT_TRUE(open());
    for (const int expected : {0, 1, 0}) {
        QTest::keyClick(frame.file, 'S');
        EXPECT_EQ(frame.file->activeAction(), frame.file->actions().at(expected));
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(frame.file->isVisible());
    frame.file->hide();
    ASSERT_TRUE(open());
    QTest::keyClick(frame.file, 'e');
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return frame.more->isVisible(); }, 2000));
    ran.clear();
    QTest::keyClick(frame.more, 'm');
    EXPECT_EQ(ran, std::vector<int>{105});
    EXPECT_FALSE(frame.file->isVisible());
}

} // namespace
