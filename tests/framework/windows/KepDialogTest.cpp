/*
 * Exercises dialogs and the anchors that move their controls, using real widgets and forms loaded
 * from the test data folder. Anchor tests record a control's place, resize the parent and compare
 * the new rectangle; dialog tests create form 9001 and drive it with sizes, mouse events, messages
 * and tool tip requests. Window services are one shared global, so a test that installs its own
 * functions there must have them cleared before the next test runs. The tests that show or
 * activate windows have to wait for the window system before they look at paints or focus.
 */
#include "framework/windows/KepDialog.h"
#include "framework/windows/KepEdgeAnchor.h"
#include "framework/windows/KepItemAnchor.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxApp.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

namespace {

const std::string kDialogForms = std::string(KES_TEST_DATA) + "/ui/forms";

// The form folder must be set before a dialog is created from its number. TearDown puts empty
// services back because tests install lambdas that hold references to their own locals, which are
// gone once the test body returns.
class KepDialogTest : public ::testing::Test {
protected:
    void SetUp() override { KepForms::SetFolders({kDialogForms}); }
    void TearDown() override { KepGetWindowServices() = KepWindowServices{}; }
};

TEST_F(KepDialogTest, AnchorsFollowTheEdgesTheyHold) {
    struct Case {
        bool left, top, right, bottom;
        QRect expected;  // after the parent grows from 300x200 to 400x260
    };
    // The control starts with its right and bottom edges at 70, so 230 pixels from the parent's
    // right and 130 from its bottom. At 400x260 a held right edge lies at 170 and a held bottom
    // edge at 130. Holding the opposite side too turns that move into growth: the width becomes
    // 170 - 20 = 150 and the height 130 - 30 = 100.
    const Case cases[] = {
        {true, true, false, false, QRect(20, 30, 50, 40)},   // fixed
        {false, true, true, false, QRect(120, 30, 50, 40)},  // follows the right edge
        {true, true, true, false, QRect(20, 30, 150, 40)},   // stretches
        {true, false, false, true, QRect(20, 90, 50, 40)},   // follows the bottom
        {true, true, true, true, QRect(20, 30, 150, 100)},   // stretches both ways
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(300, 200);
        auto* item = new QWidget(&parent);
        KepSetControlId(item, 5);
        item->setGeometry(20, 30, 50, 40);
        KepItemAnchor anchor;
        // The store must come before the parent is resized, since it captures the distances that
        // the apply call later restores. Both calls take the same four flags.
        ASSERT_TRUE(KepStoreItemAnchor(anchor, &parent, 5, c.left, c.top, c.right, c.bottom));
        parent.resize(400, 260);
        ASSERT_TRUE(KepApplyItemAnchor(anchor, &parent, 5, c.left, c.top, c.right, c.bottom));
        EXPECT_EQ(item->geometry(), c.expected) << c.left << c.top << c.right << c.bottom;
    }
    QWidget parent;
    KepItemAnchor anchor;
    // No child carries the number 99, so there is nothing to measure and the store reports
    // failure.
    EXPECT_FALSE(KepStoreItemAnchor(anchor, &parent, 99, true, true, true, true));
}

// A control moved by its anchor is painted in its new place before the call returns, so a
// dialog being dragged larger never shows it half drawn.
TEST_F(KepDialogTest, AnAnchoredControlIsPaintedAtOnce) {
    // Counts paint events, which is how the test sees that painting really took place.
    struct Counted : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    QWidget parent;
    parent.resize(300, 200);
    auto* item = new Counted(&parent);
    KepSetControlId(item, 5);
    item->setGeometry(20, 30, 50, 40);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Drains the events left from showing the window, so that the first paints are already in the
    // count.
    QApplication::processEvents();
    KepItemAnchor anchor;
    ASSERT_TRUE(KepStoreItemAnchor(anchor, &parent, 5, false, true, true, false));
    parent.resize(400, 260);
    // Read after the resize and with no event processing before the check, so a higher count can
    // only come from painting done inside the apply call.
    const int before = item->paints;
    ASSERT_TRUE(KepApplyItemAnchor(anchor, &parent, 5, false, true, true, false));
    EXPECT_GT(item->paints, before);
}

// Needs no fixture, as Follow works on a plain rectangle and the growth in width and height, with
// no widget involved.
TEST(KepEdgeAnchorTest, ControlsFollowTheEdgesTheyName) {
    struct Case {
        const char* edges;
        QRect expected;  // after the dialog grows by 100 x 60
    };
    // Each letter names a held edge: L, T, R and B. R alone shifts x by 100, from 20 to 120, while
    // L with R keeps x and widens 50 to 150. B without T shifts y by 60, from 30 to 90. An empty
    // string leaves the rectangle as it was.
    const Case cases[] = {
        {"LT", QRect(20, 30, 50, 40)},     {"TR", QRect(120, 30, 50, 40)},  {"LTR", QRect(20, 30, 150, 40)},
        {"LB", QRect(20, 90, 50, 40)},     {"RB", QRect(120, 90, 50, 40)},  {"LRB", QRect(20, 90, 150, 40)},
        {"LTRB", QRect(20, 30, 150, 100)}, {"", QRect(20, 30, 50, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ((KepEdgeAnchor{QRect(20, 30, 50, 40), c.edges}.Follow(100, 60)), c.expected) << c.edges;
    // A dialog made smaller moves and shrinks its controls the same way.
    EXPECT_EQ((KepEdgeAnchor{QRect(20, 30, 50, 40), "LTRB"}.Follow(-10, -5)), QRect(20, 30, 40, 35));
}

TEST_F(KepDialogTest, PlaceCentredClampsToTheLimitsAndCentres) {
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    dlg.resize(300, 130);
    // The size at this moment becomes the minimum, so the resize to 300x130 has to come first.
    dlg.EnableBorderResize(true);
    EXPECT_EQ(dlg.GetMinimumSize(), QSize(300, 130));
    const QRect reference(100, 100, 600, 400);
    EXPECT_EQ(dlg.PlaceCentred(200, 100, reference), QSize(300, 130));  // minimum wins
    // Centred on the reference with the clamped size, not the requested one: x = 100 + (600 - 300)
    // / 2 = 250 and y = 100 + (400 - 130) / 2 = 235.
    EXPECT_EQ(dlg.geometry(), QRect(250, 235, 300, 130));
    // Width and height are limited separately: the width is cut to the maximum while the height of
    // 500 passes unchanged.
    const QSize huge = dlg.PlaceCentred(100000, 500, reference);
    EXPECT_EQ(huge.width(), dlg.GetMaximumSize().width());
    EXPECT_EQ(huge.height(), 500);
}

// A dialog the window manager resizes (as Edit Segment and Record are) still opens inside
// the screen's work area and no smaller than its minimum, whatever size was kept for it.
TEST_F(KepDialogTest, PlaceCentredHoldsAKeptSizeToTheScreenWithoutBorderResizing) {
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    dlg.setMinimumSize(300, 130);
    ASSERT_FALSE(dlg.IsBorderResizeOn());
    const QSize work = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The request exceeds the work area by 500 and 400 pixels and comes back as exactly the work
    // area. The reference here is a null rectangle.
    EXPECT_EQ(dlg.PlaceCentred(work.width() + 500, work.height() + 400, QRect()), work);
    EXPECT_EQ(dlg.PlaceCentred(120, 60, QRect(100, 100, 600, 400)), QSize(300, 130));
    EXPECT_EQ(dlg.geometry(), QRect(250, 235, 300, 130));
}

TEST_F(KepDialogTest, DraggingABorderResizesSymmetrically) {
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    // Set before border resizing is switched on, which makes 300x130 the minimum the drags below
    // run into.
    dlg.setGeometry(200, 200, 300, 130);
    dlg.EnableBorderResize(true);
    const QRect start = dlg.geometry();
    struct Case {
        QPoint pressAt;  // relative to the dialog
        int edge;
        QPoint moveBy;
        QSize size;
    };
    // The dialog grows about its centre, so the opposite border moves as well and each pixel
    // dragged counts twice: 10 to the right gives 300 + 2 * 10 = 320. Dragging by -50 would give
    // 200 and is held at 300. The bottom band ignores the 30 pixels of sideways movement and turns
    // 130 into 150.
    const Case cases[] = {
        {QPoint(299, 60), 4, QPoint(10, 0), QSize(320, 130)},    // right border: width + 20
        {QPoint(299, 60), 4, QPoint(-50, 0), QSize(300, 130)},   // never below the minimum
        {QPoint(150, 129), 6, QPoint(30, 10), QSize(300, 150)},  // bottom leaves the width
        {QPoint(299, 129), 5, QPoint(10, 10), QSize(320, 150)},  // corner: both
        {QPoint(150, 60), 0, QPoint(10, 10), QSize(300, 130)},   // not on a band
    };
    for (const Case& c : cases) {
        // Every case starts from the same rectangle, because the one before may have left the
        // dialog larger.
        dlg.setGeometry(start);
        const QPoint press = dlg.mapToGlobal(c.pressAt);
        EXPECT_EQ(dlg.HitTestBorder(press), c.edge);
        QTest::mousePress(&dlg, Qt::LeftButton, {}, c.pressAt);
        EXPECT_EQ(dlg.GetDragEdge(), c.edge);
        // Built by hand so that the left button counts as held during the move. The global
        // position is derived from the press point taken before the drag, as the dialog's own
        // origin shifts while it grows.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.pressAt + c.moveBy), QPointF(press + c.moveBy), Qt::LeftButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&dlg, &move);
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, c.pressAt + c.moveBy);
        EXPECT_EQ(dlg.size(), c.size) << c.edge;
        EXPECT_EQ(dlg.geometry().center().x(), start.center().x()) << c.edge;
        // The release ends the drag, so no edge may stay remembered.
        EXPECT_EQ(dlg.GetDragEdge(), 0);
    }
}

TEST_F(KepDialogTest, HelpTopicComesFromDialogIdAndContext) {
    std::vector<uint32_t> shown;
    // Topic 0 means there is no help for this dialog and context; here only 9001 with context 3
    // has one.
    KepGetWindowServices().getHelpTopic = [](uint32_t id, uint16_t context) -> uint32_t {
        return id == 9001 && context == 3 ? 777u : 0u;
    };
    KepGetWindowServices().showHelpTopic = [&](uint32_t topic) { shown.push_back(topic); };
    CKepDialog withTopic(9001, nullptr, 3);
    CKepDialog without(9001, nullptr, 0);
    // The answer is 1 when a topic was shown and 0 when none was found, and the message works
    // without Create having been called.
    EXPECT_EQ(KepSendMessage(&withTopic, WM_COMMANDHELP), 1);
    EXPECT_EQ(KepSendMessage(&without, WM_COMMANDHELP), 0);
    EXPECT_EQ(shown, std::vector<uint32_t>{777});
}

TEST_F(KepDialogTest, ToolTipsShowEachControlsText) {
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    dlg.AddToolTips({});
    EXPECT_FALSE(dlg.HasToolTips());
    // The tips are not passed in: each number selects a control, whose own text becomes its tip.
    dlg.AddToolTips({1003, 1});
    EXPECT_TRUE(dlg.HasToolTips());
    EXPECT_EQ(dlg.GetDlgItem(1003)->toolTip(), "Browse...");
    EXPECT_EQ(dlg.GetDlgItem(1)->toolTip(), "OK");
    dlg.AddToolTips({});
    EXPECT_EQ(dlg.GetDlgItem(1003)->toolTip(), "Browse...") << "an empty list leaves the tips alone";
    // A second list replaces the first.
    dlg.AddToolTips({1});
    EXPECT_TRUE(dlg.GetDlgItem(1003)->toolTip().isEmpty());
    EXPECT_EQ(dlg.GetDlgItem(1)->toolTip(), "OK");
}

// A stand-in for an open drop-down list: it records the clicks outside it.
class FakeHolder : public QWidget, public KepMessageTarget {
public:
    std::vector<WPARAM> clicks;
    // Other messages are swallowed with 0, so just the outside clicks leave a trace.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override {
        if (message == KEP_DROP_CLICK_OUTSIDE)
            clicks.push_back(wParam);
        return 0;
    }
};

TEST_F(KepDialogTest, AClickElsewhereClosesAnOpenDropListFirst) {
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    auto* holder = new FakeHolder;
    holder->setParent(&dlg);
    // This property marks the widget as the holder of an open list; the dialog learns of it no
    // other way in this test.
    holder->setProperty(kKepDropHolderProperty, true);
    auto* list = new QWidget(holder);
    list->setFocusPolicy(Qt::StrongFocus);
    // Big enough to contain the point (4, 4) that is clicked further down.
    holder->setGeometry(0, 120, 8, 8);
    holder->show();
    dlg.activateWindow();
    // Keyboard focus is only given inside an active window, so the focus check below depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QWidget* button = dlg.GetDlgItem(1003);
    // Through the window, as a real click arrives.
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, button->mapTo(&dlg, QPoint(5, 5)));
    ASSERT_EQ(holder->clicks.size(), 1u);
    // The message carries the clicked control's pointer in wParam, which lets the holder tell what
    // was hit.
    EXPECT_EQ(holder->clicks[0], reinterpret_cast<WPARAM>(button));

    // A press on the list's own viewport picks an entry: the list stays the list's business.
    auto* viewport = new QWidget(list);
    viewport->setGeometry(0, 0, 8, 8);
    viewport->show();
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, viewport->mapTo(&dlg, QPoint(4, 4)));
    EXPECT_EQ(holder->clicks.size(), 1u);
}

}  // namespace

namespace {
TEST(WindowTexts, TheCompiledStringTableAnswersWithoutAService) {
    // The services are cleared by hand here and at the end, since this test does not use the
    // fixture.
    KepGetWindowServices() = KepWindowServices{};
    EXPECT_EQ(KepLoadStringOr(6252, "?"), " Open in New Window");  // the leading blank stays
    EXPECT_EQ(KepLoadStringOr(6284, "?"), "False|True");
    EXPECT_EQ(KepLoadStringOr(4294967, "fallback"), "fallback");
    // An installed service takes precedence over the compiled table: the same number now gives
    // "No|Yes".
    KepGetWindowServices().loadString = [](uint32_t id) { return id == 6284 ? std::string("No|Yes") : std::string(); };
    EXPECT_EQ(KepLoadStringOr(6284, "?"), "No|Yes");
    KepGetWindowServices() = KepWindowServices{};
}
}  // namespace

TEST_F(KepDialogTest, ToolTipsShowInTheDialogFont) {
    const QFont before = QToolTip::font();
    QFont other(QStringLiteral("Serif"));
    // A font unlike the dialog's, so a match afterwards shows that the dialog set it.
    other.setPointSize(31);
    QToolTip::setFont(other);
    CKepDialog dlg(9001);
    ASSERT_TRUE(dlg.Create());
    dlg.AddToolTips({1003});
    QWidget* browse = dlg.GetDlgItem(1003);
    // Sent directly to the control, which avoids waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), browse->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(browse, &help);
    const QFont dialogFont = VrxGetAppFont(false, false);
    EXPECT_EQ(QToolTip::font().family().toStdString(), dialogFont.family().toStdString());
    EXPECT_EQ(QToolTip::font().pointSizeF(), dialogFont.pointSizeF());
    QToolTip::hideText();
    // The tool tip font belongs to the whole process and would carry over into later tests.
    QToolTip::setFont(before);
}
