/*
 * Checks a button bar's layout, command state, clicks, tips and argument checks. BarFixture builds
 * a bar from the table in the needed order: SetUp, Create, a size, then EnsureLayout, after which
 * button rectangles can be read. A zero command in the table parts two groups, and the layout
 * tests walk table and rectangles side by side to find the gaps. Sizes given to SetUp are dialog
 * units, while the results are pixels, so expected edges go through MapDialogUnits.
 */
#include "framework/controls/KepButton.h"
#include "framework/frame/KepButtonBar.h"
#include "framework/frame/KepCmdUI.h"
#include "AssertCapture.h"
#include "FakeCmdTarget.h"
#include "framework/drawing/KepDrawing.h"
#include "../controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QToolTip>

namespace {

// The main window's table: 26 buttons in 9 groups.
const std::vector<KepButtonEntry> kTable{
    {57600, 1, 0}, {57601, 1, 0}, {57603, 1, 0}, {0, 0, 0}, {57607, 1, 0}, {57609, 1, 0}, {0, 0, 0},
    {57635, 1, 0}, {57634, 1, 0}, {57637, 1, 0}, {0, 0, 0}, {57643, 1, 0}, {57644, 1, 0}, {0, 0, 0},
    {59908, 1, 0}, {59913, 1, 0}, {59914, 1, 0}, {0, 0, 0}, {59911, 1, 0}, {59910, 1, 0}, {59909, 1, 0},
    {0, 0, 0}, {59970, 1, 0}, {59971, 1, 0}, {0, 0, 0}, {59972, 1, 4}, {59973, 1, 4}, {0, 0, 0},
    {60040, 1, 0}, {60037, 1, 0}, {60032, 1, 0}, {60033, 1, 0}, {60034, 1, 0}, {60035, 1, 0},
};

struct BarFixture {
    NotifySink owner;
    CKepButtonBar* bar = nullptr;

    explicit BarFixture(int width, int barWidth = 532)
    {
        // The icon source is shared by the whole class and stays set after the test. Answering
        // false supplies no icons, so the layout is tested without them.
        CKepButtonBar::SetIconSource([](uint32_t, QIcon&, QIcon&) { return false; });
        bar = new CKepButtonBar(&owner);
        bar->SetUp(false, kTable, barWidth, 18, KepRect{3, 1, barWidth - 2, 17});
        bar->Create(59392);
        owner.resize(width, 100);
        // The height comes from the bar itself, so it must be created before it can be asked.
        bar->setGeometry(0, 0, width, bar->CalcFixedLayout(false, true).cy);
        bar->EnsureLayout();
    }
    std::vector<QRect> Buttons() const
    {
        std::vector<QRect> rects;
        // Skipping the group marks gives the rectangles in table order, one for each button.
        for (const KepButtonEntry& e : kTable)
            if (e.command != 0)
                rects.push_back(bar->GetButton(e.command)->geometry());
        return rects;
    }
};

} // namespace

TEST(KepButtonBar, RowLengthCountsButtonsPairsAndGroupGaps)
{
    BarFixture f(800);
    // n = 20: button gap 1, group gap 4: 26 x 20 + 17 x 1 + 8 x 4.
    EXPECT_EQ(f.bar->GetRowLength(20), 569);
    // Small buttons still keep a gap of one pixel between them.
    EXPECT_EQ(f.bar->GetRowLength(10), 26 * 10 + 17 * 1 + 8 * 2);
}

TEST(KepButtonBar, InAWideAreaButtonsWidenAndTheGroupGapsShareWhatIsLeft)
{
    for (const int barWidth : {900, 1000, 1111}) {
        const int width = 2600;
        BarFixture f(width, barWidth);
        const std::vector<QRect> buttons = f.Buttons();
        // The gaps are found by indexing this list, so a wrong count must stop the test here.
        ASSERT_EQ(buttons.size(), 26u);
        const int n = f.bar->GetButtonSize();
        EXPECT_GT(n, buttons[0].height()) << barWidth;  // wider than high
        for (const QRect& r : buttons)
            EXPECT_EQ(r.width(), n);
        // The gaps between groups differ by at most one pixel, the larger ones first.
        std::vector<int> gaps;
        // b counts the buttons passed so far, so at a group mark b - 1 is the last button of one
        // group and b the first of the next. The table ends with a button, which keeps b in range.
        size_t b = 0;
        for (size_t i = 0; i + 1 < kTable.size(); ++i) {
            if (kTable[i].command != 0)
                ++b;
            else
                gaps.push_back(buttons[b].left() - buttons[b - 1].right() - 1);
        }
        ASSERT_EQ(gaps.size(), 8u);
        EXPECT_LE(gaps.front() - gaps.back(), 1);
        // Sorted when read backwards means never growing from left to right: 35 spare pixels over
        // 8 gaps would be 5, 5, 5, 4, 4, 4, 4, 4.
        EXPECT_TRUE(std::is_sorted(gaps.rbegin(), gaps.rend()));
        // The row ends on the button area's right edge.
        const KepSize right = CKepDialogBar::MapDialogUnits(KepSize{barWidth - 2, 17});
        EXPECT_EQ(buttons.back().right() + 1, right.cx) << barWidth;

        // One separator centred in each gap.
        std::vector<int> separators;
        f.bar->GetSeparatorPositions(separators);
        ASSERT_EQ(separators.size(), 8u);
        b = 0;
        size_t g = 0;
        for (size_t i = 0; i + 1 < kTable.size(); ++i) {
            if (kTable[i].command != 0) {
                ++b;
                continue;
            }
            // Half the gap is an integer division, so in a gap of 5 the separator stands 2 pixels
            // after the group.
            EXPECT_EQ(separators[g], buttons[b - 1].right() + 1 + gaps[g] / 2);
            ++g;
        }
    }
}

TEST(KepButtonBar, ButtonsThatDoNotFitTakeTheAreaHeightLessOne)
{
    NotifySink owner;
    CKepButtonBar::SetIconSource([](uint32_t, QIcon&, QIcon&) { return false; });
    auto* bar = new CKepButtonBar(&owner);
    bar->SetUp(false, kTable, 100, 18, KepRect{3, 1, 98, 17});
    bar->Create(59392);
    bar->resize(400, 30);
    bar->EnsureLayout();
    // The area is 98 - 3 = 95 by 17 - 1 = 16 dialog units, too narrow for 26 buttons, so the
    // height alone sets the size. The 1 is taken off in pixels, after the mapping.
    EXPECT_EQ(bar->GetButtonSize(), CKepDialogBar::MapDialogUnits(KepSize{95, 16}).cy - 1);
}

TEST(KepButtonBar, ButtonsAreEnabledOnlyByAnUpdateHandler)
{
    BarFixture f(1200);
    FakeCmdTarget target;
    // 57600 can be carried out but has no update handler, so its button ends up disabled, just
    // like 57603, which has neither.
    target.handlers = {57600, 57601};  // New has only a command handler
    target.updates[57601] = [](CKepCmdUI& ui) { ui.Enable(true); };
    target.updates[59972] = [](CKepCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(1);
    };
    f.bar->OnUpdateCmdUI(target);
    EXPECT_FALSE(f.bar->GetButton(57600)->isEnabled());
    EXPECT_TRUE(f.bar->GetButton(57601)->isEnabled());
    EXPECT_TRUE(f.bar->GetButton(59972)->isEnabled());
    EXPECT_TRUE(f.bar->GetButton(59972)->GetCheck());
    EXPECT_FALSE(f.bar->GetButton(57603)->isEnabled());
}

TEST(KepButtonBar, AClickSendsTheCommandToTheWindow)
{
    BarFixture f(1200);
    f.owner.show();
    CKepButton* open = f.bar->GetButton(57601);
    ASSERT_NE(open, nullptr);
    // No command update has run on this bar, so the click also relies on a button being enabled
    // from the start.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(f.owner.commands, (Commands{{57601, 0}}));
}

TEST(KepButtonBar, ButtonTipsShowInTheBarsFont)
{
    // The tip font belongs to the whole application, so it is saved here and put back at the end.
    const QFont before = QToolTip::font();
    QFont other(QStringLiteral("Serif"));
    // A font unlike the bar's makes sure that a match afterwards comes from showing the tip.
    other.setPointSize(31);
    QToolTip::setFont(other);
    BarFixture f(1200);
    CKepButton* open = f.bar->GetButton(57601);
    ASSERT_NE(open, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), open->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers at once, so the font can be read on the next line.
    QApplication::sendEvent(open, &help);
    EXPECT_EQ(QToolTip::font().family().toStdString(), f.bar->font().family().toStdString());
    EXPECT_EQ(QToolTip::font().pointSizeF(), f.bar->font().pointSizeF());
    QToolTip::hideText();
    QToolTip::setFont(before);
}

TEST(KepButtonBar, SetUpChecksItsArguments)
{
    AssertCapture capture;
    CKepButtonBar bar;
    bar.SetUp(false, {}, 100, 10, KepRect{});
    bar.SetUp(false, kTable, 10, 18, KepRect{});
    // This call is accepted, which shows that the two refused ones left the bar still to be set
    // up. The same call again is then refused, with the fault the empty table gave.
    bar.SetUp(false, kTable, 532, 18, KepRect{3, 1, 530, 17});
    bar.SetUp(false, kTable, 532, 18, KepRect{3, 1, 530, 17});
    ASSERT_EQ(capture.Count(), 3u);
    // rfind from position 0 tests only how the text begins, so the part after the fault name may
    // change freely.
    EXPECT_EQ(capture.Faults()[0].rfind("A113", 0), 0u);
    EXPECT_EQ(capture.Faults()[1].rfind("A114", 0), 0u);
    EXPECT_EQ(capture.Faults()[2].rfind("A113", 0), 0u);
}
