// A list whose entries start their names at one tab stop: an entry is as wide as it is drawn.
#include "music/tools/dialogs/RynTabbedItemDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

// A name that fits beside its tab stop shows without a horizontal scroll bar, however far a
// tab character would reach in plain text; a name too long for the list still gets one.
TEST(RynTabbedItemDelegate, ANameThatFitsBesideItsTabStopNeedsNoScrolling)
{
    const struct {
        const char* name;
        int nameChars;
        bool scrolls;
    } cases[] = { { "fits", 20, false }, { "too long", 60, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget list;
        list.setItemDelegate(new CRynTabbedItemDelegate(6, &list));
        const QFontMetrics metrics(list.font());
        const QString name(c.nameChars, QLatin1Char('x'));
        list.addItem(QStringLiteral(" *\t") + name);
        // Room for the tab stop and the name, less than a plain tab's eight columns before it.
        const int column = metrics.averageCharWidth() * 6 / 4;
        list.resize(column + metrics.horizontalAdvance(QString(20, QLatin1Char('x'))) + 40
                + list.verticalScrollBar()->sizeHint().width(),
            120);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
        EXPECT_EQ(list.horizontalScrollBar()->isVisible(), c.scrolls);
    }
}
