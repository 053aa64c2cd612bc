#include "framework/app/KepStatusBar.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(KepStatusBarTest, PaneCountStaysBetweenOneAndSixAndForgetsCommands)
{
    CKepStatusBar bar;
    bar.SetPaneCount(3);
    bar.SetPane(2, 60704, "Options");
    EXPECT_EQ(bar.GetPaneValue(2), 60704u);
    const struct {
        int asked;
        int panes;
    } cases[] = {{0, 1}, {9, 6}, {4, 4}, {-2, 1}};
    for (const auto& c : cases) {
        bar.SetPaneCount(c.asked);
        EXPECT_EQ(bar.GetPaneCount(), c.panes) << c.asked;
    }
    EXPECT_EQ(bar.GetPaneValue(0), 0u);
    bar.SetPane(7, 1, "outside");
    EXPECT_EQ(bar.GetPaneText(7), "");
}

TEST(KepStatusBarTest, MnemonicsDoNotWidenAPane)
{
    CKepStatusBar bar;
    EXPECT_EQ(bar.GetTextWidth("&Bar", true), bar.GetTextWidth("Bar", false));
    EXPECT_GT(bar.GetTextWidth("&Bar", false), bar.GetTextWidth("Bar", false));
}

TEST(KepStatusBarTest, ProgressScalesLargeRangesAndKeepsThePaneText)
{
    CKepStatusBar bar;
    bar.resize(600, 24);
    bar.SetPane(0, 0, "Ready");
    bar.BeginProgress("Loading", 2500);
    EXPECT_EQ(bar.GetProgressDivisor(), 4);
    EXPECT_EQ(bar.GetProgressMaximum(), 625);
    bar.SetProgressPos(1000);
    EXPECT_EQ(bar.GetProgressValue(), 250);
    bar.SetPane(0, 0, "Song loaded");
    bar.EndProgress();
    EXPECT_FALSE(bar.InProgress());
    EXPECT_EQ(bar.GetPaneText(0), "Song loaded") << "text set meanwhile comes back";
    EXPECT_EQ(bar.GetProgressValue(), -1);
}

} // namespace
