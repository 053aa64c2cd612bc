#include "framework/app/KepStatusBar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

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

// A marker or user name with accented letters (Windows-1252 bytes) is measured as the letters
// the pane draws, so the pane is as wide as its text and the next pane stays beside it.
TEST(KepStatusBarTest, AccentedPaneIsAsWideAsItsText)
{
    CKepStatusBar bar;
    const QFontMetrics metrics(bar.font());
    const std::string accented = "Refr\xE3o \xE9\xE7\xFC\xE0";
    EXPECT_EQ(bar.GetTextWidth(accented, true), metrics.horizontalAdvance(QStringLiteral(u"Refrão éçüà")));
    EXPECT_EQ(bar.GetTextWidth("&\xC9t\xE9", true), metrics.horizontalAdvance(QStringLiteral(u"Été")));
    bar.SetPaneCount(2);
    bar.SetPane(1, 0, accented);
    const auto panes = bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const bool paneFitsText = std::any_of(panes.begin(), panes.end(), [&](const QWidget* pane) {
        return pane->minimumWidth() == pane->maximumWidth() &&
               pane->width() == metrics.horizontalAdvance(QStringLiteral(u" Refrão éçüà "));
    });
    EXPECT_TRUE(paneFitsText);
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

// The first pane shows the label, and the bar starts 12 pixels after the label's width, a sixth
// of the screen wide, and centred on seven tenths of the bar's height.
TEST(KepStatusBarTest, ProgressBarStandsBesideItsLabel)
{
    CKepStatusBar bar;
    bar.resize(600, 30);
    bar.SetPane(0, 0, "Ready");
    bar.BeginProgress("&Loading", 100);
    EXPECT_EQ(bar.GetShownText(0), " &Loading ");
    const auto* progress = bar.findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->x(), bar.GetTextWidth("&Loading", false) + 12);
    EXPECT_EQ(progress->width(), QGuiApplication::primaryScreen()->geometry().width() / 6);
    // Top (30 - 21) / 2 = 4, bottom 30 - 4.
    EXPECT_EQ(progress->y(), 4);
    EXPECT_EQ(progress->height(), 22);
    bar.EndProgress();
    EXPECT_EQ(bar.GetShownText(0), " Ready ");
}

} // namespace
