#include "ShippedTopics.h"

#include "music/tutorials/controls/KepTopicTreeCtrl.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/ui/KepDispatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {
struct Tree {
    NotifyRecorder parent;
    CKepTopicTreeCtrl* tree;

    Tree()
        : tree(new CKepTopicTreeCtrl(5377, 5376, 5378, &parent))
    {
        tree->Create(&parent, 4);
        tree->Fill(&ShippedTopics(), 2, true);
        KepDeliverPosted();
        parent.codes.clear();
    }
    QTreeWidgetItem* ItemOf(int32_t number) const { return tree->GetItem(ShippedTopics().FindTopic(number)); }
};
} // namespace

TEST(KepTopicTreeCtrl, EveryTopicIsInTheTreeUnderItsTutorial)
{
    Tree view;
    const CKepTopicManager& topics = ShippedTopics();
    ASSERT_EQ(view.tree->GetTopicCount(), topics.GetTopicCount());
    for (int32_t i = 0; i < topics.GetTopicCount(); ++i) {
        const int32_t number = topics.GetTopicNumber(i);
        ASSERT_TRUE(view.tree->SelectTopic(number)) << number;
        EXPECT_EQ(view.tree->GetSelectedTopic(), number);
        EXPECT_EQ(view.tree->GetSelectedPosition(), i + 1);
        const QTreeWidgetItem* item = view.tree->GetItem(i);
        if (topics.IsTutorialTopic(i)) {
            EXPECT_EQ(item->parent(), nullptr) << number;
            EXPECT_TRUE(item->font(0).bold()) << number;
            // A book is the tree's font in bold, not another face or size.
            EXPECT_EQ(item->font(0).pixelSize(), view.tree->font().pixelSize()) << number;
            EXPECT_EQ(item->font(0).family(), view.tree->font().family()) << number;
        } else if (number >= 100) {
            EXPECT_EQ(item->parent(), view.ItemOf(number / 100 * 100)) << number;
        }
    }
    view.tree->SelectTopic(201);
    EXPECT_EQ(view.tree->GetSelectedText(), "(2.1)  The Parts of a Chord Symbol");
    // Only the titles change with the numbering.
    view.tree->RefreshTitles(0);
    EXPECT_EQ(view.tree->GetSelectedText(), "The Parts of a Chord Symbol");
    EXPECT_EQ(view.tree->GetSelectedTopic(), 201);
}

TEST(KepTopicTreeCtrl, SelectingMovingAndCollapsing)
{
    Tree view;
    QTreeWidgetItem* chords = view.ItemOf(200);
    ASSERT_FALSE(chords->isExpanded());
    // Next Topic from the last topic of a tutorial lands on the next heading and opens it.
    view.tree->SelectTopic(106);
    view.tree->MoveSelection(true);
    EXPECT_EQ(view.tree->GetSelectedTopic(), 200);
    EXPECT_TRUE(chords->isExpanded());
    EXPECT_TRUE(view.tree->CanExpandSelected(false));
    EXPECT_FALSE(view.tree->CanExpandSelected(true));
    // Collapse Tutorial on a topic inside selects the tutorial and closes it.
    view.tree->SelectTopic(203);
    view.tree->ExpandSelected(false);
    EXPECT_EQ(view.tree->GetSelectedTopic(), 200);
    EXPECT_FALSE(chords->isExpanded());
    // Collapse All goes home; Expand All opens every book.
    view.tree->ExpandAll(false);
    EXPECT_EQ(view.tree->GetSelectedTopic(), 0);
    EXPECT_FALSE(view.tree->CanExpandAll(false));
    view.tree->ExpandAll(true);
    EXPECT_FALSE(view.tree->CanExpandAll(true));
    EXPECT_TRUE(view.ItemOf(800)->isExpanded());
    // Prior from the first topic does nothing; each change is told to the parent.
    view.tree->MoveSelection(false);
    EXPECT_EQ(view.tree->GetSelectedTopic(), 0);
    KepDeliverPosted();
    EXPECT_FALSE(view.parent.codes.empty());
    for (uint16_t code : view.parent.codes)
        EXPECT_EQ(code, CKepTopicTreeCtrl::kNotifySelection);
}

TEST(KepTopicTreeCtrl, AnEmptyLibraryLeavesAnEmptyTree)
{
    CKepTopicManager none{KepTheoryExports{}};
    CKepTopicTreeCtrl tree(5377, 5376, 5378);
    tree.Fill(&none, 2, true);
    EXPECT_EQ(tree.GetTopicCount(), 0);
    EXPECT_EQ(tree.GetSelectedTopic(), 0);
    tree.MoveSelection(true);
    EXPECT_EQ(tree.GetSelectedPosition(), 0);
    EXPECT_FALSE(tree.CanExpandAll(true));
}

TEST(KepTopicTreeCtrl, BooksStandAtTheEdgeAndDottedLinesJoinTheirTopics)
{
    Tree view;
    view.parent.resize(400, 600);
    view.tree->setGeometry(0, 0, 400, 600);
    view.parent.show();
    view.tree->SelectTopic(201);
    QTreeWidgetItem* book = view.ItemOf(200);
    QTreeWidgetItem* topic = view.ItemOf(201);
    ASSERT_TRUE(book->isExpanded());
    const QRect bookRow = view.tree->visualItemRect(book);
    const QRect topicRow = view.tree->visualItemRect(topic);
    // No button column at the root; a topic sits one indent in.
    EXPECT_EQ(bookRow.left(), 0);
    EXPECT_EQ(topicRow.left(), view.tree->indentation());
    const QImage picture = view.tree->viewport()->grab().toImage();
    int dots = 0;
    for (int y = topicRow.top(); y <= topicRow.bottom(); ++y) {
        for (int x = 0; x < topicRow.left(); ++x)
            dots += picture.pixelColor(x, y) == QColor(128, 128, 128) ? 1 : 0;
    }
    EXPECT_GT(dots, 4);
}

TEST(KepTopicTreeCtrl, ALongTopicTitleIsMeasuredInTheTreeFont)
{
    // The tree's font follows the screen, not the program's dialog font: a topic title is as
    // wide as the tree draws it, however small the dialog font is.
    const QFont dialogFont = QApplication::font();
    QFont tiny = dialogFont;
    tiny.setPixelSize(5);
    QApplication::setFont(tiny);
    Tree view;
    view.parent.resize(300, 400);
    view.tree->setGeometry(0, 0, 300, 400);
    view.parent.show();
    view.tree->SelectTopic(204);
    QCoreApplication::processEvents();
    const QTreeWidgetItem* topic = view.ItemOf(204);
    const int titleWidth = QFontMetrics(view.tree->font()).horizontalAdvance(topic->text(0));
    ASSERT_GT(view.tree->indentation() + titleWidth, view.tree->viewport()->width());
    EXPECT_GE(view.tree->header()->sectionSize(0), view.tree->indentation() + titleWidth);
    EXPECT_GT(view.tree->horizontalScrollBar()->maximum(), 0);
    QApplication::setFont(dialogFont);
}

TEST(KepTopicTreeCtrl, ALongTitleShowsWholeAndTheListScrollsSideways)
{
    Tree view;
    view.parent.resize(160, 400);
    view.tree->setGeometry(0, 0, 160, 400);
    view.parent.show();
    view.tree->SelectTopic(301);
    QTreeWidgetItem* book = view.ItemOf(300);
    ASSERT_TRUE(book->isExpanded());
    QCoreApplication::processEvents();
    // The book's title is wider than the list: its row is as wide as the text, not cut to the list.
    const QFontMetrics bold(book->font(0));
    const int titleWidth = bold.horizontalAdvance(book->text(0));
    ASSERT_GT(titleWidth, view.tree->viewport()->width());
    EXPECT_GE(view.tree->header()->sectionSize(0), titleWidth);
    EXPECT_GT(view.tree->horizontalScrollBar()->maximum(), 0);
    // Scrolled to its end, the list shows the whole row up to its right edge.
    view.tree->horizontalScrollBar()->setValue(view.tree->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.tree->visualItemRect(book).right(), view.tree->viewport()->width() - 1);
    // A wide list still fills its width: the rows reach its right edge.
    view.parent.resize(1200, 400);
    view.tree->setGeometry(0, 0, 1200, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.tree->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(view.tree->header()->sectionSize(0), view.tree->viewport()->width());
}
