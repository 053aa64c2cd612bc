#include "app/shell/KepReportModeDlg.h"
#include "platform/ui/KepForms.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/TestData.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const std::vector<KepReportRow> kRows {{6, "Lyric Sheet"}, {5, "Chord Sheet"}};

class KepReportModeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        ASSERT_TRUE(KepForms::Exists(4367));
    }
};

} // namespace

TEST_F(KepReportModeDlgTest, TheChosenRowAndPreviewFirstComeBackAfterOk)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, false);
    QTimer::singleShot(0, &dialog, [&] {
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(7296));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text().toStdString(), "Chord Sheet");
        EXPECT_FALSE(dialog.GetDlgItem(7298)->isEnabled()); // no options sheet to show
        list->setCurrentRow(1);
        dialog.CheckDlgButton(7297, true);
        qobject_cast<QPushButton*>(dialog.GetDlgItem(1))->click();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetReportType(), 5);
    EXPECT_TRUE(dialog.GetPreviewFirst());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Print");
}

TEST_F(KepReportModeDlgTest, PreviewIgnoresPreviewFirstAndCancelLeavesTheChoice)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 1, true);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(dialog.IsDlgButtonChecked(7297));
        EXPECT_FALSE(dialog.GetDlgItem(7297)->isEnabled());
        qobject_cast<QPushButton*>(dialog.GetDlgItem(2))->click();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.GetReportType(), 5);

    AssertCapture faults;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 2, false);
    EXPECT_EQ(faults.Count(), 1u);
    EXPECT_EQ(dialog.GetReportType(), 6);
}
