/*
 * Drives the topic search dialog through its real controls and compares what it lists with a
 * direct search of the shipped library. The fixture builds a fresh dialog for each test and looks
 * up its phrase box, result list and group box. Tests then set the phrase, call Search or send
 * keys, and read the outcome from the list, the group title, the chosen topic and the dialog's
 * result.
 */
#include "ShippedTopics.h"

#include "music/tutorials/controls/KepTopicSearchDlg.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
class Search : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to be set before Create, which builds the controls that the lookups below
        // rely on.
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        dialog.Setup(&ShippedTopics(), 2);
        ASSERT_TRUE(dialog.Create());
        edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CKepTopicSearchDlg::kPhraseId));
        list = qobject_cast<QListWidget*>(dialog.GetDlgItem(CKepTopicSearchDlg::kResultsId));
        group = qobject_cast<QGroupBox*>(dialog.GetDlgItem(CKepTopicSearchDlg::kGroupId));
        // qobject_cast gives null for a missing control or one of another class; a fatal failure
        // here keeps the test body from running.
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(group, nullptr);
    }
    bool GoToEnabled() { return dialog.GetDlgItem(1)->isEnabled(); }

    CKepTopicSearchDlg dialog;
    QLineEdit* edit = nullptr;
    QListWidget* list = nullptr;
    QGroupBox* group = nullptr;
};
} // namespace

TEST_F(Search, FindsThePhraseAndListsTheTopicsWithTheirNumbers)
{
    EXPECT_EQ(group->title(), " Topics ");
    EXPECT_FALSE(GoToEnabled());
    // The blanks around the phrase must not count: the expected topics come from the bare "minor
    // scale".
    edit->setText("  minor scale ");
    ASSERT_TRUE(dialog.Search());
    std::vector<int32_t> expected;
    ShippedTopics().SearchTopics(expected, "minor scale");
    ASSERT_EQ(list->count(), static_cast<int>(expected.size()));
    EXPECT_EQ(group->title(), QString(" Found %1 Topic(s) ").arg(expected.size()));
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), 402) != expected.end());
    EXPECT_EQ(dialog.GetChosenTopic(), expected.front());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(GoToEnabled());
    // Rows follow the order of SearchTopics, so a topic's index in expected is also its row.
    const int row = static_cast<int>(std::find(expected.begin(), expected.end(), 402) - expected.begin());
    EXPECT_EQ(list->item(row)->text(), " (4.2)  The Natural Minor Scale");
    list->setCurrentRow(row);
    EXPECT_EQ(dialog.GetChosenTopic(), 402);
    // Enter in the list goes to the chosen topic.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.GetResult(), IDOK);
}

TEST_F(Search, TypingAfterASearchClearsItAndBlanksSearchNothing)
{
    edit->setText("chord");
    ASSERT_TRUE(dialog.Search());
    // Changing the text alone must drop the old results; Search is not called again here.
    edit->setText("chords");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(group->title(), " Topics ");
    EXPECT_FALSE(GoToEnabled());
    EXPECT_EQ(dialog.GetChosenTopic(), 0);
    edit->setText("    ");
    EXPECT_FALSE(dialog.Search());
    EXPECT_EQ(edit->text(), "");
    edit->setText("xylophonic");
    EXPECT_FALSE(dialog.Search());
    EXPECT_EQ(group->title(), " Found 0 Topic(s) ");
    // Enter in the list without a chosen topic does not end the dialog.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Search, EnterPressesTheFocusedButtonAndGoToIsTheDefault)
{
    auto* goTo = qobject_cast<QPushButton*>(dialog.GetDlgItem(1));
    auto* search = qobject_cast<QPushButton*>(dialog.GetDlgItem(CKepTopicSearchDlg::kSearchId));
    ASSERT_NE(goTo, nullptr);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(goTo->isDefault());
    edit->setText("chord");
    // The key goes to the search button while Go To is the default, so results must appear and the
    // dialog stay open.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_GT(list->count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(goTo, Qt::Key_Return);
    EXPECT_EQ(dialog.GetResult(), IDOK);
}

// Escape cancels the whole dialog, as its close box does, whichever control has the focus.
TEST_F(Search, EscapeCancelsTheWholeDialog)
{
    edit->setText("chord");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
    // isVisibleTo ignores that the dialog itself is now hidden, so this proves Escape did not hide
    // just the edit box.
    EXPECT_TRUE(edit->isVisibleTo(&dialog));
}
