/*
 * Tests a box of tool buttons and its variant with a drop button, whose last slot shows whichever
 * of the remaining tools was picked last. Tools are given as parallel lists of ids, images and
 * names, and are then chosen by mouse, by keyboard or by id. The choice is read back from the
 * control, while notifications are posted and reach the sink only after KepDeliverPosted().
 * Tooltip tests wait in the event loop for the real delay, and they hide the tip at the end
 * because Qt has one tooltip for the whole application.
 */
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/controls/KepToolComboCtrl.h"
#include "framework/controls/KepDrawItem.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

// Makes n tools with ids from 100, so a tool's index is its id less 100: Tools(8) holds 100 to
// 107, named "Tool 0" to "Tool 7".
CKepToolList Tools(int n) {
    CKepToolList list;
    for (int i = 0; i < n; ++i) {
        list.ids.push_back(static_cast<uint32_t>(100 + i));
        list.images.push_back(static_cast<uint32_t>(i));
        list.names.push_back("Tool " + std::to_string(i));
    }
    return list;
}

// Turns a number into a plain coloured icon. The hue moves on by 40 degrees each time, so nine
// consecutive numbers give nine different colours before they repeat.
QIcon Swatch(uint32_t id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromHsv(static_cast<int>(id * 40 % 360), 200, 200));
    return QIcon(pixmap);
}

class ToolBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = new CKepToolBoxCtrl(nullptr, &sink);
        KepSetControlId(box, 7400);
        box->setGeometry(0, 0, 103, 24);
        box->SetIconSource(&Swatch);
        box->SetTools(Tools(5), 0);
        sink.resize(200, 100);
        sink.show();
    }
    // Tests use this to split a run of input into stages, each compared with only the
    // notifications of its own stage.
    Commands Delivered() {
        KepDeliverPosted();
        Commands result = sink.commands;
        sink.commands.clear();
        return result;
    }
    NotifySink sink;
    CKepToolBoxCtrl* box = nullptr;
};

TEST_F(ToolBoxTest, ToolsShareTheWidthTwoPixelsApart) {
    // 18 pixels plus the gap of 2 put a tool every 20 pixels from x = 1, and the last one ends at
    // 81 + 18 = 99.
    EXPECT_EQ(box->ToolWidth(), 18);
    const int lefts[] = {1, 21, 41, 61, 81};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box->GetToolRect(i).left, lefts[i]);
    EXPECT_EQ(box->GetToolRect(4).right, 99);
    CKepToolList broken = Tools(3);
    // One name fewer than ids and images: lists of unequal length are refused as a whole and the
    // five tools stay. An empty list is refused too.
    broken.names.pop_back();
    box->SetTools(broken, 0);
    EXPECT_EQ(box->GetToolCount(), 5);  // unchanged
    box->SetTools(CKepToolList{}, 0);
    EXPECT_EQ(box->GetToolCount(), 5);
    // An index below 0 or past the last tool gives id 0 instead of failing.
    EXPECT_EQ(box->GetToolId(-1), 0u);
    EXPECT_EQ(box->GetToolId(5), 0u);
}

TEST_F(ToolBoxTest, ClicksMakeAToolCurrentAndNotify) {
    EXPECT_EQ(box->GetCurrentTool(), 100u);
    // x = 45 falls in tool 2, which covers 41 to 58, so its id is 102.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(45, 10));
    EXPECT_EQ(box->GetCurrentTool(), 102u);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(45, 10));  // again: notifies again
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(45, 10));
    // x = 100 lies past the last tool, which ends at 99, so the presses that make up this double
    // click add no tool notification.
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(Delivered(), (Commands{{7400, KEP_TN_TOOL}, {7400, KEP_TN_TOOL}, {7400, KEP_TN_RIGHT}, {7400, KEP_TN_DOUBLE}}));
    // A double click on a tool ends with the double click, not with one more press.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(25, 10));
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(25, 10));
    const Commands twice = Delivered();
    ASSERT_FALSE(twice.empty());
    EXPECT_EQ(twice.back(), (std::make_pair(7400, KEP_TN_DOUBLE)));
    // The single click before it and the first press of the double click may report the tool, but
    // the double click itself is reported once and last.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), std::make_pair(7400, KEP_TN_DOUBLE)), 1);
    EXPECT_EQ(box->GetCurrentTool(), 101u);
    // An unknown id is refused, yet the selection does not survive it: no tool is current
    // afterwards, until a valid id is selected.
    EXPECT_FALSE(box->SelectTool(999));
    EXPECT_EQ(box->GetCurrentIndex(), KEP_NONE);
    EXPECT_TRUE(box->SelectTool(104));
}

// A tool's name shows once the pointer rests on it, and sooner when moving on from a shown tip.
TEST_F(ToolBoxTest, NamesShowAfterThePointerRests) {
    // Moves with no button held, whatever earlier presses left behind.
    auto move = [this](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(box, &event);
    };
    move(QPoint(45, 10));
    EXPECT_EQ(box->GetPendingTipDelay(), CKepToolBoxCtrl::kTipInitialMs);
    EXPECT_FALSE(QToolTip::isVisible());
    // Waiting runs the event loop, without which the tip's timer could not fire.
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Tool 2");
    // Now over tool 3 while a tip is showing, so the shorter reshow delay applies.
    move(QPoint(65, 10));
    EXPECT_EQ(box->GetPendingTipDelay(), CKepToolBoxCtrl::kTipReshowMs);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible() && QToolTip::text() == "Tool 3"; }));
    move(QPoint(65, 40));  // out of the box: no tip waits
    EXPECT_EQ(box->GetPendingTipDelay(), 0);
    // Otherwise the tip would still be visible when a later test checks that none is.
    QToolTip::hideText();
}

TEST_F(ToolBoxTest, Picture) {
    box->SelectTool(101);
    EXPECT_TRUE(MatchesGolden(box->PaintedFace(), "tool_box", 24, 20));
}

class ToolComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        combo = new CKepToolComboCtrl(nullptr, &sink);
        KepSetControlId(combo, 7401);
        combo->setGeometry(10, 10, 180, 24);
        combo->SetIconSource(&Swatch);
        sink.resize(300, 300);
        sink.show();
        sink.activateWindow();
        // Keyboard focus needs an active window, and the tests with the open list depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    // The ids now on the buttons. This is shorter than the full set of tools, which
    // GetToolCount(), GetToolId() and GetCurrentIndex() count through.
    std::vector<uint32_t> Buttons() const {
        std::vector<uint32_t> ids = combo->Tools().ids;
        return ids;
    }
    NotifySink sink;
    CKepToolComboCtrl* combo = nullptr;
};

TEST_F(ToolComboTest, TheVariableSlotTakesTheToolPickedFromTheList) {
    // Slots 0 to 4 are fixed. Slot 5 is the variable one, shared by tools 105, 106 and 107, and
    // starts with the first of them.
    combo->SetTools(Tools(8), 5);
    EXPECT_EQ(combo->GetSplit(), 5);
    EXPECT_TRUE(combo->DropButton()->isVisible());
    EXPECT_EQ(Buttons(), (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}));
    EXPECT_TRUE(combo->SelectTool(107));
    EXPECT_EQ(Buttons(), (std::vector<uint32_t>{100, 101, 102, 103, 104, 107}));
    // The index refers to the full set: tool 107 is at 7 although its button is in slot 5.
    EXPECT_EQ(combo->GetCurrentIndex(), 7);
    EXPECT_TRUE(combo->SelectTool(105));
    EXPECT_EQ(Buttons(), (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}));
    EXPECT_FALSE(combo->SelectTool(999));
    // A failed selection leaves the variable slot as it was and only clears the current index.
    EXPECT_EQ(Buttons().back(), 105u);
    EXPECT_EQ(combo->GetCurrentIndex(), KEP_NONE);
    EXPECT_EQ(combo->GetToolId(7), 107u);
}

TEST_F(ToolComboTest, LastSlotsOutOfRangeMeanNoSplit) {
    // With eight tools, slot 7 is the last one and would leave nothing for a list; 8 and -1 are
    // outside the set. In each case all eight tools get buttons.
    for (int slot : {7, 8, -1}) {
        combo->SetTools(Tools(8), slot);
        EXPECT_EQ(combo->GetSplit(), KEP_NONE) << slot;
        EXPECT_FALSE(combo->DropButton()->isVisible()) << slot;
        EXPECT_EQ(combo->GetToolCount(), 8);
        EXPECT_LT(combo->GetToolArea().right, combo->width());  // the button's place stays free
    }
}

TEST_F(ToolComboTest, PickingFromTheListSelectsAndNotifies) {
    combo->SetTools(Tools(8), 5);
    QTest::mouseClick(combo->DropButton(), Qt::LeftButton);
    auto* list = qobject_cast<QListWidget*>(combo->Holder()->GetList());
    ASSERT_NE(list, nullptr);
    // The list holds all tools that share the variable slot, including the one now shown: 105, 106
    // and 107. Item 2 is therefore 107.
    EXPECT_EQ(list->count(), 3);
    const QRect entry = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    KepDeliverPosted();
    EXPECT_EQ(combo->GetCurrentTool(), 107u);
    // Looks for the notification anywhere, as opening and closing the list may send others around
    // it.
    EXPECT_NE(std::find(sink.commands.begin(), sink.commands.end(), std::make_pair(7401, KEP_TN_TOOL)),
              sink.commands.end());
    // False, because the pick has already closed the list and nothing is left to close.
    EXPECT_FALSE(combo->CloseDropList());
    EXPECT_EQ(combo->ToolTipAt(combo->DropButton()->geometry().center()), "Other Tools");
}

// The arrow keys step through the open list, each step taking its tool; Escape goes back
// to the tool of the opening, Enter keeps the one stepped to.
TEST_F(ToolComboTest, ArrowKeysInTheOpenListStepThroughTheToolsAndLeaveItOpen) {
    combo->SetTools(Tools(8), 5);
    for (const bool escape : {true, false}) {
        // Both rounds start from 105, whatever the round before ended with.
        combo->SelectTool(105);
        QTest::mouseClick(combo->DropButton(), Qt::LeftButton);
        auto* list = qobject_cast<QListWidget*>(combo->Holder()->GetList());
        ASSERT_NE(list, nullptr);
        // Opening must move the focus into the list, or the key presses below would not be its
        // own.
        ASSERT_TRUE(list->hasFocus());
        for (const uint32_t tool : {106u, 107u}) {
            QTest::keyClick(list, Qt::Key_Down);
            KepDeliverPosted();
            EXPECT_TRUE(combo->Holder()->IsOpen()) << tool;
            EXPECT_EQ(combo->GetCurrentTool(), tool);
            EXPECT_TRUE(list->hasFocus()) << tool;
        }
        QTest::keyClick(list, escape ? Qt::Key_Escape : Qt::Key_Return);
        KepDeliverPosted();
        EXPECT_FALSE(combo->Holder()->IsOpen());
        // Both rounds stepped to 107. Escape undoes the steps and restores 105, while Enter leaves
        // 107.
        EXPECT_EQ(combo->GetCurrentTool(), escape ? 105u : 107u);
        EXPECT_TRUE(combo->DropButton()->hasFocus());
    }
}

TEST_F(ToolComboTest, ResizingCancelsAnOpenListAndKeepsTheToolOfItsOpening) {
    combo->SetTools(Tools(8), 5);
    combo->SelectTool(106);
    QTest::mouseClick(combo->DropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->Holder()->IsOpen());
    // Drops what selecting and opening sent, so that the final check covers the cancelling alone.
    sink.commands.clear();
    combo->resize(170, 24);
    KepDeliverPosted();
    EXPECT_FALSE(combo->Holder()->IsOpen());
    EXPECT_EQ(combo->GetCurrentTool(), 106u);
    // Cancelling still sends one tool notification, although the tool is the same as before the
    // opening.
    EXPECT_EQ(sink.commands, (Commands{{7401, KEP_TN_TOOL}}));
}

// The drop button's tip is the box's own: reached straight from a tool, the tool is no longer
// lit, and "Other Tools" shows after the box's rest in the box's tooltip font.
TEST(ToolComboTip, TheDropButtonTellsOfTheOtherToolsInTheBoxsTip) {
    NotifySink sink;
    QFont tip = QApplication::font();
    // An unusual size that shows whether the tip really uses the font passed in.
    tip.setPixelSize(17);
    auto* combo = new CKepToolComboCtrl(&tip, &sink);
    combo->setGeometry(10, 10, 180, 24);
    combo->SetIconSource(&Swatch);
    combo->SetTools(Tools(8), 5);
    sink.resize(300, 300);
    sink.show();
    auto move = [](QWidget* widget, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(widget, &event);
    };
    // Two pixels into tool 4, to make it the lit one before the pointer goes to the drop button.
    move(combo, QPoint(combo->GetToolRect(4).left + 2, 10));
    ASSERT_EQ(combo->HotTool(), 4);
    CKepDropCtrl* button = combo->DropButton();
    move(button, button->rect().center());
    EXPECT_EQ(combo->HotTool(), KEP_NONE);
    // The full initial delay, as no tip was showing when the pointer moved over.
    EXPECT_EQ(combo->GetPendingTipDelay(), CKepToolBoxCtrl::kTipInitialMs);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Other Tools");
    EXPECT_EQ(QToolTip::font().pixelSize(), 17);
    QToolTip::hideText();
}

// The list's entries write the tools' names in the tooltip font the box was made with.
TEST(ToolComboEntries, NamesAreWrittenInTheTooltipFont) {
    // Has the combo draw one list entry into a white image and returns the height in rows of the
    // dark text, from the first inked row to the last, or 0 if there is none.
    auto inkRows = [](int pixelSize) {
        QFont tip = QApplication::font();
        tip.setPixelSize(pixelSize);
        CKepToolComboCtrl combo(&tip);
        combo.SetTools(Tools(8), 5);
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        KepPainterDC dc(image);
        KepDrawItemStruct item;
        item.ctlId = KEP_DROP_LIST_ID;
        item.dc = &dc;
        item.rcItem = KepRect{0, 0, 200, 40};
        // The entry carries the tool's id, here the last of the eight tools, from which the name
        // is found.
        item.itemData = 107;
        // The combo paints its list's entries itself in answer to this message, so the test can
        // send it without opening the list.
        KepSendMessage(&combo, WM_DRAWITEM, KEP_DROP_LIST_ID, reinterpret_cast<LPARAM>(&item));
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Starts one tool's width in, to leave out what is drawn at the left of the entry
            // before the name.
            for (int x = combo.ToolWidth(); x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = y;
                    last = y;
                    // One dark pixel is enough to count the row.
                    break;
                }
            }
        }
        // Both ends count: ink from row 12 to row 19 is 8 rows.
        return first < 0 ? 0 : last - first + 1;
    };
    // The bounds are loose because the exact height depends on the font, but they lie far enough
    // apart that a fixed font size could not meet both.
    EXPECT_LE(inkRows(8), 8);
    EXPECT_GE(inkRows(26), 16);
}

}  // namespace
