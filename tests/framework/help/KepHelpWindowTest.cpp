/*
 * Drives the help window as the program and its reader do: requests go in through
 * Vrm_RequestHelpTopic, followed by clicks and keys, and the tests read the widgets' state. A
 * CKepHelpViewer has to be installed before a request can succeed; it keeps one window for later
 * requests and withdraws when destroyed. The fixture writes linked pages and puts the user's
 * settings into a file beside them, so a window place lasts from one viewer to the next within a
 * test but not between tests. A few tests use CKepHelpWindow directly, without a viewer.
 */
#include "framework/help/KepHelpViewer.h"
#include "framework/help/KepHelpWindow.h"
#include "framework/frame/KepWindowPlacement.h"
#include "platform/registry/RegKey.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QListWidget>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class KepHelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("kes-help-window-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // One heading with two links, which gives the contents tree one top-level item with two
        // children.
        std::ofstream(folder_ / "prog.html") << "<html><head><title>Contents</title></head><body>"
                                                "<h2>Start</h2><a href=\"topic101.html\">Welcome</a>"
                                                "<a href=\"topic202.html\">Mixer</a></body></html>";
        // Holds both kinds of link: one to another page, and two with the "request:" scheme, whose
        // number goes to the program instead of opening a page.
        std::ofstream(folder_ / "topic101.html") << "<html><head><title>Welcome</title></head><body>"
                                                    "<p>See the <a href=\"topic202.html\">mixer</a>.</p>"
                                                    "<p><a href=\"request:65535\">Stop opening</a></p>"
                                                    "<p><a href=\"request:100\">Take the tour</a></p></body></html>";
        std::ofstream(folder_ / "topic202.html") << "<html><head><title>Mixer</title></head><body>"
                                                    "<p>Volume and pan of each track.</p></body></html>";
        helpFile_ = (folder_ / "prog.html").string();
        // The window keeps its place in the user's settings: here, a file of the test's own.
        RegSetStoreFile(RegRoot::CurrentUser, (folder_ / "registry.ini").string());
    }
    void TearDown() override
    {
        // The settings are pointed away from the folder before it is deleted, so nothing later
        // writes to a file in it.
        RegSetStoreFile(RegRoot::CurrentUser, {});
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::string helpFile_;
};

TEST_F(KepHelpWindowTest, RequestsOpenOneWindowAtTheAskedPlace)
{
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    // The third argument is the command: 15 shows the topic numbered in the fourth, 1 the
    // contents, 2 the index and 3 the search. The last one is the tile setting, where 0 leaves the
    // window where it is. The result is 1 when the help was shown and 0 when it was not.
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 202, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "Main");
    EXPECT_EQ(window->GetCurrentFile(), "topic202.html");
    EXPECT_TRUE(window->GetBrowser()->toPlainText().contains("Volume and pan"));
    // The contents tree follows the page: the line of the shown topic becomes the current one,
    // though nobody clicked it.
    ASSERT_NE(window->GetContentsTree()->currentItem(), nullptr);
    EXPECT_EQ(window->GetContentsTree()->currentItem()->text(0), "Mixer");

    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 2, 0, 1, 0), 1);
    EXPECT_EQ(viewer.GetWindow(), window);
    EXPECT_EQ(window->GetPane(), CKepHelpWindow::Pane::Index);
    // Welcome and Mixer. The pages have no keywords, and the contents page has no index line.
    EXPECT_EQ(window->GetIndexList()->count(), 2);

    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
    EXPECT_EQ(window->GetPane(), CKepHelpWindow::Pane::Contents);
    EXPECT_EQ(window->GetCurrentFile(), "prog.html");
    EXPECT_EQ(window->GetContentsTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->GetContentsTree()->topLevelItem(0)->childCount(), 2);

    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 3, 0, 1, 0), 1);
    EXPECT_EQ(window->GetPane(), CKepHelpWindow::Pane::Search);
    // "TRACK" finds "track" in the mixer page, so case does not matter here either.
    window->RunSearch("TRACK");
    ASSERT_EQ(window->GetSearchList()->count(), 1);
    EXPECT_EQ(window->GetSearchList()->item(0)->text(), "Mixer");
}

// The help window that opens is painted before the request returns, so that it does not stand
// black while the program goes on with its start; a request to an open window paints nothing.
TEST_F(KepHelpWindowTest, AnOpeningWindowIsPaintedBeforeTheRequestReturns)
{
    // Installed on the application, the filter sees the events of all widgets. The cast lets the
    // help window itself count but not its child widgets, and returning false passes the event on.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && dynamic_cast<CKepHelpWindow*>(watched) != nullptr)
                ++paints;
            return false;
        }
    } counter;
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    qApp->installEventFilter(&counter);
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 202, 1, 0), 1);
    // The test has run no event loop up to here, so a paint counted now happened inside the
    // request.
    EXPECT_GE(counter.paints, 1);
    counter.paints = 0;
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 101, 1, 0), 1);
    // Showing another page may well schedule a repaint, but that waits for the event loop, which
    // has not run.
    EXPECT_EQ(counter.paints, 0);
    qApp->removeEventFilter(&counter);
}

TEST_F(KepHelpWindowTest, ATopicWithoutAPageSaysSoAndAMissingFileFails)
{
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    // A topic without a page is still a success: the window opens with a text that names the
    // number, and no file is current.
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 4321, 1, 0), 1);
    EXPECT_EQ(viewer.GetWindow()->GetCurrentFile(), "");
    EXPECT_TRUE(viewer.GetWindow()->GetBrowser()->toPlainText().contains("4321"));
    EXPECT_EQ(Vrm_RequestHelpTopic((folder_ / "none.html").string().c_str(), "Main", 1, 0, 1, 0), 0);
    // The file exists, so this 0 comes from command 7, which the viewer does not know.
    EXPECT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 7, 0, 1, 0), 0);
}

TEST_F(KepHelpWindowTest, LinksBetweenPagesStayInTheWindow)
{
    CKepHelpWindow window;
    // Open reads the help folder and must come before ShowTopic, which looks the number up among
    // the pages read.
    ASSERT_TRUE(window.Open(helpFile_));
    window.ShowTopic(101);
    EXPECT_EQ(window.GetCurrentFile(), "topic101.html");
    // Changes the page behind the window's back, through the browser. The window has to notice,
    // since both its current file and the tree's current line must follow.
    window.GetBrowser()->setSource(QUrl(QStringLiteral("topic202.html")));
    EXPECT_EQ(window.GetCurrentFile(), "topic202.html");
    ASSERT_NE(window.GetContentsTree()->currentItem(), nullptr);
    EXPECT_EQ(window.GetContentsTree()->currentItem()->text(0), "Mixer");
    window.GetBrowser()->backward();
    EXPECT_EQ(window.GetCurrentFile(), "topic101.html");
}

// Clicks the link whose text starts with text.
void ClickLink(QTextBrowser* browser, const QString& text)
{
    const QTextCursor found = browser->document()->find(text);
    // In a helper function a failing ASSERT leaves only the helper; the calling test goes on with
    // its own checks.
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(browser->document());
    // One character into the link, because a point at its very edge could fall on the text before
    // it. For "mixer" the cursor stands between "m" and "i".
    inside.setPosition(found.selectionStart() + 1);
    browser->setTextCursor(inside);
    // The click is given in viewport coordinates, so the link has to be scrolled into view before
    // cursorRect is asked for its place.
    browser->ensureCursorVisible();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(inside).center());
}

TEST_F(KepHelpWindowTest, ClickedLinksOpenPagesInTheWindowAndRequestLinksReachTheProgram)
{
    std::vector<uint32_t> requests;
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    // The handler stores into the vector above, which is declared before the viewer and therefore
    // outlives it.
    viewer.SetRequestHandler([&requests](uint32_t request) { requests.push_back(request); });
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 101, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    // Until the window is exposed its layout may not be final, and the clicks would be aimed at
    // the wrong places.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTextBrowser* browser = window->GetBrowser();

    ClickLink(browser, "Stop opening");
    ClickLink(browser, "Take the tour");
    EXPECT_EQ(requests, (std::vector<uint32_t>{65535, 100}));
    EXPECT_EQ(window->GetCurrentFile(), "topic101.html") << "a request leaves the page as it is";

    ClickLink(browser, "mixer");
    EXPECT_EQ(window->GetCurrentFile(), "topic202.html");
    // One step back is enough, so the two request links clicked earlier left no entry in the
    // history.
    browser->backward();
    EXPECT_EQ(window->GetCurrentFile(), "topic101.html");
}

TEST(KepHelpViewerTest, WithoutAViewerHelpRequestsFail)
{
    // The viewer is a global, so it is cleared first rather than relying on what an earlier test
    // left.
    Vrm_SetHelpViewer(nullptr);
    EXPECT_EQ(Vrm_RequestHelpTopic("/tmp/x.html", "Main", 1, 0, 1, 0), 0);
    {
        // The inner scope destroys the viewer before the last request. Its destructor has to
        // withdraw it from the global, or the request would go to a dead object.
        CKepHelpViewer viewer(nullptr);
        viewer.Install();
    }
    // A viewer that has gone is no longer asked.
    EXPECT_EQ(Vrm_RequestHelpTopic("/tmp/x.html", "Main", 1, 0, 1, 0), 0);
}

} // namespace

namespace {

TEST_F(KepHelpWindowTest, TheHelpGoesBesideTheMainWindowAsTheTileSettingSays)
{
    QWidget main;
    main.show();
    // The viewer asks this callback for the main window when it tiles. The tests that pass nullptr
    // have no window to tile beside.
    CKepHelpViewer viewer([&main]() -> QWidget* { return &main; });
    viewer.Install();
    const auto placedBeside = [&] {
        // Frames, title bars included, side by side inside the work area.
        const QRect work = main.screen()->availableGeometry();
        const QRect help = viewer.GetWindow()->frameGeometry();
        // Matching outer edges alone would allow a gap or an overlap; the widths adding up to the
        // work area rule out both. On a work area 1024 wide, a help window of 341 leaves 683 for
        // the main window.
        return main.frameGeometry().left() == work.left() && main.frameGeometry().top() == work.top() &&
            help.right() == work.right() && help.top() == work.top() &&
            main.frameGeometry().width() + help.width() == work.width();
    };
    // Puts both windows elsewhere, so that an earlier placement cannot pass for a new one. It
    // needs a help window, hence the request before its first use.
    const auto moveAway = [&] {
        main.setGeometry(50, 50, 200, 150);
        viewer.GetWindow()->setGeometry(300, 60, 200, 150);
    };
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
    moveAway();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
    EXPECT_FALSE(placedBeside()) << "never";
    // Setting 1 tiles at the first request that carries it, even though the window is already
    // open: the two untiled requests before have not used it up.
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 1), 1);
    EXPECT_TRUE(placedBeside()) << "first request";
    moveAway();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 1), 1);
    EXPECT_FALSE(placedBeside()) << "only the first request";
    // Setting 2 tiles again, although setting 1 has already had its turn.
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 2), 1);
    EXPECT_TRUE(placedBeside()) << "each request";
    // Closing the help never keeps the program running on its own.
    EXPECT_FALSE(viewer.GetWindow()->testAttribute(Qt::WA_QuitOnClose));
}

} // namespace

TEST_F(KepHelpWindowTest, ANarrowWindowKeepsEveryTabAndShowsWholeTitles)
{
    const QString longTitle = "Reading the chord symbols of a song written for a big band";
    // Replaces the fixture's contents page, and has to do so before the first request loads the
    // help.
    std::ofstream(folder_ / "prog.html") << "<html><head><title>Contents</title></head><body>"
                                            "<h2>Start</h2><a href=\"topic101.html\">Welcome</a>"
                                            "<a href=\"topic202.html\">Mixer</a>"
                                            "<a href=\"topic101.html\">"
                                         << longTitle.toStdString() << "</a></body></html>";
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    // A third of a 1024-pixel screen, as the window gets beside the main window there, and wider.
    for (const int width : {341, 420}) {
        window->resize(width, 600);
        // The resize takes effect on the child widgets only when their layout has run, so events
        // are processed before anything is measured.
        QApplication::processEvents();
        auto* panes = window->findChild<QTabWidget*>();
        ASSERT_NE(panes, nullptr);
        // With at least the tab bar's preferred width no tab is cut off or moved behind scroll
        // arrows.
        EXPECT_GE(panes->width(), panes->tabBar()->sizeHint().width()) << width;
        EXPECT_GE(window->GetBrowser()->width(), 150) << width;
        // The page must stay wider than half the pane. In a window of 341, a pane of 190 asks for
        // more than 95, so there the minimum of 150 above is what counts.
        EXPECT_GT(window->GetBrowser()->width(), panes->width() / 2) << width;
    }
    QTreeWidget* tree = window->GetContentsTree();
    const QTreeWidgetItem* heading = tree->topLevelItem(0);
    ASSERT_NE(heading, nullptr);
    // Welcome, Mixer and the long title. The first and the last lead to the same page, yet both
    // lines are kept.
    ASSERT_EQ(heading->childCount(), 3);
    EXPECT_EQ(heading->child(1)->toolTip(0), "Mixer");
    // Titles are not shortened with dots. Instead the column grows to the widest title and the
    // tree scrolls sideways, which the last two checks measure.
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    const int titleWidth = tree->fontMetrics().horizontalAdvance(longTitle);
    EXPECT_GE(tree->header()->sectionSize(0), titleWidth);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// Alt+Left and Alt+Right go back and forward wherever the focus is in the window: in the
// contents tree after a click on a line, in the index box, on the page.
TEST_F(KepHelpWindowTest, BackAndForwardKeysWorkAnywhereInTheWindow)
{
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 101, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    // Key events and focus depend on the window being active, so the test waits for that before it
    // sends any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTreeWidget* tree = window->GetContentsTree();
    QTreeWidgetItem* mixer = tree->topLevelItem(0)->child(1);
    ASSERT_EQ(mixer->text(0), "Mixer");
    // The click does two things the test needs: it opens the mixer page, which gives the history a
    // step to go back, and it leaves the focus in the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(mixer).center());
    ASSERT_EQ(window->GetCurrentFile(), "topic202.html");
    ASSERT_TRUE(tree->hasFocus());

    // A tree uses plain Left and Right to close and open its lines, so the keys with Alt must get
    // past it to the history.
    QTest::keyClick(tree, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window->GetCurrentFile(), "topic101.html") << "back from the tree";
    QTest::keyClick(tree, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window->GetCurrentFile(), "topic202.html") << "forward from the tree";

    // Switching to the index pane also moves the focus into its text box, which is how the box is
    // found here.
    window->ShowPane(CKepHelpWindow::Pane::Index);
    QWidget* box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window->GetCurrentFile(), "topic101.html") << "back from the index box";

    // The focus is moved by hand, since going back has left it in the index box.
    window->GetBrowser()->setFocus();
    QTest::keyClick(window->GetBrowser(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window->GetCurrentFile(), "topic202.html") << "forward from the page, one step";
}

// In the index, typing chooses the nearest keyword, Up and Down move in the list while the
// focus stays in the box, and Enter shows the chosen keyword's page.
TEST_F(KepHelpWindowTest, TheIndexBoxChoosesAKeywordAndEnterShowsItsPage)
{
    // Written before the help loads. prog.html has no link to it, but the index covers the whole
    // folder.
    std::ofstream(folder_ / "topic303.html") << "<html><head><title>Mixer options</title></head><body>"
                                                "<p>How the mixer looks.</p></body></html>";
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 2, 0, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    QListWidget* list = window->GetIndexList();

    // Typing narrows the list as well: of Mixer, Mixer options and Welcome the first two remain,
    // and the first of them is chosen.
    QTest::keyClicks(box, "mix");
    ASSERT_EQ(list->count(), 2);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Mixer");
    // The key goes to the box, yet the choice moves in the list. The box hands it on without
    // giving up the focus.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(list->currentItem()->text(), "Mixer options");
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(window->GetCurrentFile(), "topic303.html");
    // Opening a page leaves the list and its choice as they were, so one step up is Mixer again.
    // Both Enter keys are covered: Key_Return is the main one, Key_Enter the one on the number
    // pad.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(window->GetCurrentFile(), "topic202.html");
}

// Print puts the page shown on paper: a long topic fills several pages, named by its title.
TEST_F(KepHelpWindowTest, PrintPrintsThePageShown)
{
    std::string longText;
    // 150 paragraphs are far more than one sheet holds, so printing has to break the text into
    // pages.
    for (int i = 0; i < 150; ++i)
        longText += "<p>Paragraph " + std::to_string(i) + " of the long topic about recording.</p>";
    std::ofstream(folder_ / "topic404.html") << "<html><head><title>Recording</title></head><body>" << longText
                                                << "</body></html>";
    CKepHelpWindow window;
    ASSERT_TRUE(window.Open(helpFile_));
    window.ShowTopic(404);
    ASSERT_EQ(window.GetCurrentFile(), "topic404.html");
    const fs::path pdf = folder_ / "printed.pdf";
    // Written as PDF, the output needs no real printer and can be read back from the folder.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // The window prints to the printer it is given, without a dialog. The file must be complete
    // when the call returns, because it is read right after.
    window.PrintPage(printer);
    EXPECT_EQ(printer.docName(), "Recording");
    std::ifstream in(pdf, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from taking this line as
    // the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match at the start alone, so this asks whether the file begins
    // with "%PDF".
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    size_t pages = 0;
    // The line break in the search text matters: it tells a single page's entry from "/Type
    // /Pages", the entry for the list of pages.
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos; at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_GE(pages, 3u) << "the whole long topic, not one screen of it";
}

// The help window opens where the reader left it in the last run, when it is not tiled beside
// the main window: the place is kept when the program ends with the window open and when the
// reader closes it.
TEST_F(KepHelpWindowTest, TheWindowOpensWhereItWasLeftInTheLastRun)
{
    const QRect left(120, 90, 460, 380);
    {
        // The scope stands for one run of the program. At its end the viewer is destroyed with its
        // window still open, and that has to store the place.
        CKepHelpViewer viewer(nullptr);
        viewer.Install();
        ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
        // Sets the outer frame, title bar included, which is also what gets compared. The events
        // are processed so that the move has happened before the place is read.
        KepPlaceFrame(*viewer.GetWindow(), left);
        QApplication::processEvents();
        // If the window did not get here, comparing the next run with this place would mean
        // nothing, so the test stops.
        ASSERT_EQ(viewer.GetWindow()->frameGeometry(), left);
    } // the program ends with the help open
    const QRect closed(200, 60, 400, 300);
    {
        CKepHelpViewer viewer(nullptr);
        viewer.Install();
        ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 101, 1, 0), 1);
        EXPECT_EQ(viewer.GetWindow()->frameGeometry(), left) << "not tiled: where it was";
        KepPlaceFrame(*viewer.GetWindow(), closed);
        QApplication::processEvents();
        // After closing, the viewer is destroyed as well, and the place stored at closing has to
        // survive that.
        viewer.GetWindow()->close();
    }
    {
        CKepHelpViewer viewer(nullptr);
        viewer.Install();
        ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
        EXPECT_EQ(viewer.GetWindow()->frameGeometry(), closed) << "closed by the reader: where it was closed";
    }
    // Tiled on each request, it goes beside the main window all the same.
    QWidget main;
    main.show();
    CKepHelpViewer viewer([&main]() -> QWidget* { return &main; });
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 0), 1);
    // A main window alone does not cause tiling: with setting 0 the stored place still holds.
    ASSERT_EQ(viewer.GetWindow()->frameGeometry(), closed);
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 1, 0, 1, 2), 1);
    EXPECT_EQ(viewer.GetWindow()->frameGeometry().right(), main.screen()->availableGeometry().right());
}

// In the search pane, Enter lists the topics found with the first one chosen; Down moves the
// choice from the box and Enter shows the chosen topic; new words are searched again.
TEST_F(KepHelpWindowTest, EnterInTheSearchBoxListsThenShowsTheChosenTopic)
{
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 3, 0, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Opening the search pane puts the focus in its text box. It is taken here, before the next
    // call shows another page.
    QWidget* box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    QListWidget* list = window->GetSearchList();
    // Puts prog.html in the window, so that the check after the first Enter can tell listing from
    // opening.
    window->ShowContents();

    QTest::keyClicks(box, "mixer");
    QTest::keyClick(box, Qt::Key_Return);
    // All three pages match: prog.html by its link text, topic101 by its sentence, and topic202 by
    // its title alone, as its text does not have the word. Unlike the index, the search includes
    // the contents page.
    ASSERT_EQ(list->count(), 3);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(window->GetCurrentFile(), "prog.html") << "the first Enter only lists";
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // The file name is read from the item, where it is stored beside the visible title, so the
    // test does not depend on which page comes second.
    const std::string chosen = list->currentItem()->data(Qt::UserRole + 1).toString().toStdString();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(window->GetCurrentFile(), chosen);

    // Added to what the box holds, this makes "mixer volume". Only topic202 has both words, one in
    // its title and one in its text.
    QTest::keyClicks(box, " volume");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(list->count(), 1) << "new words are searched";
    // Enter with changed words searches instead of opening, so the page from before is still
    // shown.
    EXPECT_EQ(window->GetCurrentFile(), chosen);
}

// Ctrl+F opens the find box under the page; Enter and F3 go from one place of the words to the
// next and from the last back to the first; words the page lacks are not found; Escape closes.
TEST_F(KepHelpWindowTest, FindGoesThroughThePlacesOfTheWordsInTheTopicShown)
{
    CKepHelpViewer viewer(nullptr);
    viewer.Install();
    ASSERT_EQ(Vrm_RequestHelpTopic(helpFile_.c_str(), "Main", 15, 101, 1, 0), 1);
    CKepHelpWindow* window = viewer.GetWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTextBrowser* browser = window->GetBrowser();
    window->resize(530, 950); // tall, as beside the main window
    QApplication::processEvents();
    // Ctrl+F is pressed on the page, and Escape is expected to bring the focus back there at the
    // end.
    browser->setFocus();

    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    QWidget* box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box, browser) << "the find box takes the keys";
    // Positions in the document are compared with positions in the plain text, which agree for a
    // page of simple paragraphs.
    const auto foundAt = [browser] { return browser->textCursor().selectionStart(); };
    const QString text = browser->toPlainText();
    // The text reads "See the mixer.", "Stop opening", "Take the tour" on three lines, so "the"
    // stands at 4 and again at 33.
    const int first = int(text.indexOf("the"));
    const int second = int(text.indexOf("the", first + 1));
    ASSERT_GT(second, first);

    // The box keeps its own height: the page and the pane take the rest of the window.
    const QWidget* bar = box->parentWidget();
    const auto* splitter = window->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    // The 8 pixels leave room for the margins around the box.
    EXPECT_LE(bar->height(), box->sizeHint().height() + 8) << "the find box's row keeps its own height";
    // The 80 pixels allow for whatever else stands above or below. With a row 30 high in a window
    // of 950, the splitter must have at least 840.
    EXPECT_GE(splitter->height(), window->height() - bar->height() - 80) << "the page takes the rest";

    QTest::keyClicks(box, "the");
    // The first Enter selects the first place, at 4, although the page had its own cursor before.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(browser->textCursor().selectedText(), "the");
    EXPECT_EQ(foundAt(), first);
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(foundAt(), second);
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(foundAt(), first) << "from the top again";

    // Words that are not on the page give false, after the search has also tried from the top.
    EXPECT_FALSE(window->FindInPage("piano"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), browser);
    // The window is still open after the key, so Escape is used up by the find box.
    EXPECT_TRUE(window->isVisible()) << "Escape closes the find box, not the window";
}
