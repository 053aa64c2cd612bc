/*
 * Checks menu items, sub-menu searches and keyboard accelerators by the commands they deliver to a
 * window. CommandWnd records each command as an id and code pair in arrival order, so one vector
 * comparison covers ids, codes and sequence. Menu items arrive with code 0 and accelerators with
 * code 1.
 */
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/KepWnd.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <vector>

namespace {

class CommandWnd : public KepWnd {
public:
    std::vector<std::pair<int, uint16_t>> commands;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM) override {
        commands.emplace_back(id, code);
        return true;
    }
};

TEST(Menu, ItemsCarryCommandIdsAndSendThemToTheTarget) {
    CommandWnd wnd;
    QMenu file;
    KepAppendMenuCommand(&file, 57600, "&New");
    QMenu* recent = file.addMenu("Recent");
    QAction* first = KepAppendMenuCommand(recent, 57616, "&1 Song.vrs");
    // Set on the top menu after the sub-menu is filled; the trigger of the nested item below shows
    // that the target reaches it too.
    KepSetMenuTarget(&file, &wnd);
    first->trigger();
    file.actions()[0]->trigger();
    const std::vector<std::pair<int, uint16_t>> expected{{57616, 0}, {57600, 0}};
    EXPECT_EQ(wnd.commands, expected);
    EXPECT_EQ(KepMenuCommandId(first), 57616);
}

TEST(Menu, FindSubMenuAndRemoveCommandSearchDepthFirst) {
    QMenu bar;
    KepAppendMenuCommand(&bar, 1, "One");
    QMenu* edit = bar.addMenu("Edit");
    QMenu* deep = edit->addMenu("Deep");
    KepAppendMenuCommand(deep, 77, "Inner");
    KepAppendMenuCommand(&bar, 77, "Outer");

    int position = -1;
    EXPECT_EQ(KepFindSubMenu(position, &bar, deep), edit);
    // The position is the index inside the parent that was found: Deep is entry 0 of Edit,
    // although Edit itself is entry 1 of the bar.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(KepFindSubMenu(position, &bar, &bar), nullptr);

    EXPECT_TRUE(KepRemoveMenuCommand(&bar, 77));  // the one inside the sub-menu comes first
    EXPECT_TRUE(deep->actions().isEmpty());
    // One, Edit and Outer remain, because a call removes a single match.
    EXPECT_EQ(bar.actions().size(), 3);
    EXPECT_TRUE(KepRemoveMenuCommand(&bar, 77));
    EXPECT_FALSE(KepRemoveMenuCommand(&bar, 77));
    EXPECT_FALSE(KepRemoveMenuCommand(nullptr, 1));
}

TEST(Menu, AcceleratorsSendTheirCommandWithCodeOne) {
    CommandWnd wnd;
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wnd));
    const KepAccelTable table({{"Ctrl+W", 58496}, {"Shift+F5", 32900}, {"NoSuchKey+", 1}});
    // The third entry is not a valid key sequence and is left out of the count, so three entries
    // give 2.
    EXPECT_EQ(table.Install(&wnd), 2);
    QTest::keyClick(&wnd, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&wnd, Qt::Key_F5, Qt::ShiftModifier);
    const std::vector<std::pair<int, uint16_t>> expected{{58496, 1}, {32900, 1}};
    EXPECT_EQ(wnd.commands, expected);
    KepAccelTable::Remove(&wnd);
    QTest::keyClick(&wnd, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(wnd.commands.size(), 2u);
}

}  // namespace
