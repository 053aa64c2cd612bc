/*
 * Drives a drop-down holder and the value list inside it through a real, shown window, and checks
 * what their owner hears about it. Each opening passes a KepDropOpen whose makeList builds the
 * list; keys and clicks then go to that list, and the sink pairs each code from the holder with
 * the value the holder has at that moment. Reports are collected by delivering the posted messages
 * first, so a test drains them once after opening to separate what its own action causes.
 */
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "common/VrxTrace.h"
#include "AssertCapture.h"
#include "platform/core/MulDiv.h"

namespace {

// The sink records commands; this records the holder's value as each arrives.
class ValueSink : public NotifySink {
public:
    CKepDropHolder* holder = nullptr;
    std::vector<std::pair<uint16_t, int32_t>> reports;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override {
        // The holder sends its own pointer in lParam, which keeps commands from other controls out
        // of the reports. The value is read on arrival, not when the key was pressed.
        if (holder != nullptr && reinterpret_cast<CKepDropHolder*>(lParam) == holder)
            reports.emplace_back(code, holder->GetValue());
        return NotifySink::OnCommand(id, code, lParam);
    }
};

class HolderTest : public ::testing::Test {
public:
    void SetUp() override {
        sink.holder = &holder;
        sink.resize(400, 400);
        opener = new QWidget(&sink);
        KepSetControlId(opener, 5);
        opener->setGeometry(10, 10, 100, 20);
        other = new QWidget(&sink);
        other->setGeometry(200, 300, 50, 20);
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    // The default rectangle starts two pixels below the opener, whose bottom edge is at 30. Focus
    // moves to the list at once because the tests send it keys.
    bool Open(bool select, int32_t value, QRect rect = QRect(10, 32, 120, 200), bool down = true) {
        KepDropOpen open;
        open.rect = rect;
        open.parent = &sink;
        open.ownerId = 5;
        open.dropDown = down;
        open.makeList = &CKepDropList::Make;
        open.select = select;
        open.value = value;
        open.listData = &data;
        open.itemHeight = 16;
        const bool opened = holder.Open(open);
        holder.FocusList();
        return opened;
    }
    // Empties the record as it returns it, so two calls in a row never show the same report twice.
    std::vector<std::pair<uint16_t, int32_t>> Reports() {
        KepDeliverPosted();
        auto result = sink.reports;
        sink.reports.clear();
        return result;
    }
    QListWidget* List() { return qobject_cast<QListWidget*>(holder.GetList()); }
    // Asks the list itself for its highlighted value; the holder's GetValue can still be 0 while
    // an entry is highlighted.
    int32_t ListValue() { return static_cast<int32_t>(KepSendMessage(holder.GetList(), KEP_DROP_GET_VALUE)); }

    ValueSink sink;
    QWidget* opener = nullptr;
    QWidget* other = nullptr;
    // Declared after the sink, so it is destroyed first: a sink that still had it as a child would
    // try to delete a member.
    CKepDropHolder holder;
    // 20 appears twice, at rows 1 and 3, so tests can tell a row from its value.
    std::vector<int32_t> values{10, 20, 30, 20};
    std::vector<std::string> texts{"Ten", "Twenty", "Thirty", "Twenty again"};
    KepDropListData data{&values, &texts, nullptr, 0, 0xFFFFFF};
};

using ReportList = std::vector<std::pair<uint16_t, int32_t>>;

TEST_F(HolderTest, OpeningFillsAndFitsTheList) {
    ASSERT_TRUE(Open(true, 20));
    EXPECT_TRUE(holder.IsOpen());
    EXPECT_EQ(holder.GetOwnerId(), 5);
    EXPECT_EQ(List()->count(), 4);
    EXPECT_EQ(List()->currentRow(), 3);  // the later of two equal values
    EXPECT_EQ(holder.geometry(), QRect(10, 32, 120, 2 + 4 * 16));  // shrunk toward the opener
    holder.Close(false);
    ASSERT_TRUE(Open(false, 0, QRect(10, 0, 120, 200), false));
    // The bottom edge stays at 200, so a height of 66 puts the top at 134.
    EXPECT_EQ(holder.geometry(), QRect(10, 200 - 66, 120, 66));  // a list that drops up keeps its bottom
    EXPECT_EQ(ListValue(), KEP_NONE);
}

TEST_F(HolderTest, KeysAndClicksReportValuesAndClose) {
    struct Case {
        const char* name;
        std::function<void(HolderTest&)> act;
        ReportList expected;
    };
    const std::vector<Case> cases{
        {"Escape restores the opening value",
         [](HolderTest& t) {
             QTest::keyClick(t.List(), Qt::Key_Down);  // already the last entry: nothing
             QTest::keyClick(t.List(), Qt::Key_Escape);
         },
         {{KEP_DH_VALUE, 20}, {KEP_DH_COMMITTED, 20}}},
        {"arrows report every step and Up on the first does nothing",
         [](HolderTest& t) {
             // Opening with 20 highlights row 3, so three steps reach the first row and the fourth
             // must add no report.
             for (int i = 0; i < 4; ++i) {
                 QTest::keyClick(t.List(), Qt::Key_Up);
                 KepDeliverPosted();  // as the event loop does between two keys
             }
             QTest::keyClick(t.List(), Qt::Key_Return);
         },
         {{KEP_DH_VALUE, 30}, {KEP_DH_VALUE, 20}, {KEP_DH_VALUE, 10}, {KEP_DH_COMMITTED, 10}}},
        {"a click on an entry reports it and commits",
         [](HolderTest& t) {
             // With 16-pixel entries, y = 24 falls in row 1. Its value equals the one opened with,
             // yet the click is still reported.
             QTest::mouseClick(t.List()->viewport(), Qt::LeftButton, {}, QPoint(10, 16 + 8));
         },
         {{KEP_DH_VALUE, 20}, {KEP_DH_COMMITTED, 20}}},
        {"Tab commits", [](HolderTest& t) { QTest::keyClick(t.List(), Qt::Key_Tab); }, {{KEP_DH_COMMITTED, 0}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(true, 20));
        // Drops whatever opening reported, leaving just the reports of the case.
        Reports();
        c.act(*this);
        // Tab expects 0 although the list opened with 20: the holder has no value until the list
        // reports one, and the 20 from the case before is gone.
        EXPECT_EQ(Reports(), c.expected) << c.name;
        EXPECT_FALSE(holder.IsOpen()) << c.name;
    }
}

// The message carries the clicked widget in wParam. The opener has the id passed as ownerId; the
// other widget does not. Closing this way sends KEP_DH_CLOSED and no commit.
TEST_F(HolderTest, ClicksOutsideCloseUnlessOnTheOpener) {
    ASSERT_TRUE(Open(true, 10));
    Reports();
    KepSendMessage(&holder, KEP_DROP_CLICK_OUTSIDE, reinterpret_cast<WPARAM>(opener));
    EXPECT_TRUE(holder.IsOpen());
    KepSendMessage(&holder, KEP_DROP_CLICK_OUTSIDE, reinterpret_cast<WPARAM>(other));
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_EQ(Reports(), (ReportList{{KEP_DH_CLOSED, 0}}));
}

TEST_F(HolderTest, AFailedListLeavesTheHolderReadyForTheNextOpening) {
    KepDropOpen open;
    open.rect = QRect(0, 0, 50, 50);
    open.parent = &sink;
    // A plain QWidget makes Open return false, and the holder must then be neither open nor
    // visible.
    open.makeList = [](QWidget*, int) -> QWidget* { return new QWidget; };  // not a list
    EXPECT_FALSE(holder.Open(open));
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_FALSE(holder.isVisible());
    EXPECT_TRUE(Open(true, 10));
}

TEST_F(HolderTest, MissingListDataIsAnInternalCheck) {
    AssertCapture faults;
    values.clear();
    KepDropOpen open;
    open.rect = QRect(0, 0, 50, 50);
    open.parent = &sink;
    open.makeList = &CKepDropList::Make;
    open.listData = nullptr;
    holder.Open(open);
    ASSERT_EQ(faults.Count(), 1u);
    // Compares just the code and its separator, so the rest of the fault text is free to change.
    EXPECT_EQ(faults.Faults()[0].substr(0, 5), "A107@");
    holder.Close(false);
}

// The frame takes the desktop's colours: the thin line is the window-frame colour, the thick
// frame is raised in the button colours.
TEST_F(HolderTest, TheFrameIsDrawnInTheDesktopsColours) {
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette saved = QGuiApplication::palette();
    QPalette desktop = saved;
    desktop.setColor(QPalette::Shadow, QColor(0, 0, 200));
    desktop.setColor(QPalette::Light, QColor(250, 240, 0));
    QGuiApplication::setPalette(desktop);
    ASSERT_TRUE(Open(true, 20));
    EXPECT_EQ(holder.grab().toImage().pixelColor(0, 5), QColor(0, 0, 200));
    holder.Close(true);
    // Filled in by hand because the Open helper has no way to ask for a thick border.
    KepDropOpen thick;
    thick.rect = QRect(10, 32, 120, 200);
    thick.parent = &sink;
    thick.ownerId = 5;
    thick.thickBorder = true;
    thick.dropDown = true;
    thick.makeList = &CKepDropList::Make;
    thick.listData = &data;
    ASSERT_TRUE(holder.Open(thick));
    const QImage face = holder.grab().toImage();
    EXPECT_EQ(face.pixelColor(1, 5), QColor(250, 240, 0));  // the raised frame's inner light edge
    EXPECT_EQ(face.pixelColor(holder.width() - 1, 5), QColor(0, 0, 200));
    holder.Close(true);
    QGuiApplication::setPalette(saved);
}

}  // namespace

// A right click in the open list is no choice: the highlighted entry stays the one the list
// reported, so Enter then takes what the user sees.
TEST_F(HolderTest, ARightClickLeavesTheChoiceWhereItWas) {
    ASSERT_TRUE(Open(true, 10));
    Reports();
    // y = 40 lies in row 2, the entry for 30, while row 0 is highlighted.
    QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, QPoint(10, 2 * 16 + 8));
    EXPECT_EQ(ListValue(), 10) << "the entry opened with stays highlighted";
    EXPECT_TRUE(holder.IsOpen());
    QTest::keyClick(List(), Qt::Key_Return);
    // One commit and no KEP_DH_VALUE: the right click reported nothing, so the holder's value is
    // still 0.
    EXPECT_EQ(Reports(), (ReportList{{KEP_DH_COMMITTED, 0}}));
}
