/*
 * Runs the real report mode dialog from its form file and checks its switches and results. DoModal
 * blocks, so each test first queues a zero timer whose lambda runs inside the dialog's own loop,
 * inspects the controls and clicks a button to close it; the getters are read afterwards. In the
 * form, 7296 is the report list, 7297 the preview-first switch, 7298 the show-options switch, 1
 * confirms and 2 cancels.
 */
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

// Setup takes an index into these rows but GetReportType returns the type: index 0 gives 6, index
// 1 gives 5.
const std::vector<KepReportRow> kRows {{6, "Lyric Sheet"}, {5, "Chord Sheet"}};

class KepReportModeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        // A fatal failure here keeps the test body from running, so no dialog is built without its
        // form.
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
        // This click ends the modal loop; without it DoModal would go on waiting.
        qobject_cast<QPushButton*>(dialog.GetDlgItem(1))->click();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetReportType(), 5);
    EXPECT_TRUE(dialog.GetPreviewFirst());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Print");
}

TEST_F(KepReportModeDlgTest, PreviewFixesPreviewFirstAndCancelLeavesTheChoice)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 1, false);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.IsDlgButtonChecked(7297)) << "a preview is always one";
        EXPECT_FALSE(dialog.GetDlgItem(7297)->isEnabled());
        qobject_cast<QPushButton*>(dialog.GetDlgItem(2))->click();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.GetReportType(), 5);

    AssertCapture faults;
    // Index 2 is one past the last row: it raises one fault and falls back to the first row, type
    // 6.
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 2, false);
    EXPECT_EQ(faults.Count(), 1u);
    EXPECT_EQ(dialog.GetReportType(), 6);
}

TEST_F(KepReportModeDlgTest, ThePreviewAndOptionsSwitchesFollowTheCommandAndEachOther)
{
    const uint32_t both = KepReportTypeTable::kAllowsPreview | KepReportTypeTable::kAllowsOptions;
    CKepReportModeDlg print;
    print.Setup(kRows, CKepReportModeDlg::kPrint, 0, true, both, true);
    QTimer::singleShot(0, &print, [&] {
        EXPECT_TRUE(print.IsDlgButtonChecked(7297));
        EXPECT_TRUE(print.IsDlgButtonChecked(7298));
        // Printing shows the options only through the preview.
        qobject_cast<QCheckBox*>(print.GetDlgItem(7297))->click();
        EXPECT_FALSE(print.IsDlgButtonChecked(7298));
        // The switches pull each other: preview off took options off, and options on now brings
        // preview back. The last click on preview clears both again, so both getters return false
        // after OK.
        qobject_cast<QCheckBox*>(print.GetDlgItem(7298))->click();
        EXPECT_TRUE(print.IsDlgButtonChecked(7297));
        qobject_cast<QCheckBox*>(print.GetDlgItem(7297))->click();
        qobject_cast<QPushButton*>(print.GetDlgItem(1))->click();
    });
    ASSERT_EQ(print.DoModal(), 1);
    EXPECT_FALSE(print.GetPreviewFirst());
    EXPECT_FALSE(print.GetShowOptions());

    CKepReportModeDlg options;
    options.Setup(kRows, CKepReportModeDlg::kOptions, 0, false, both, false);
    QTimer::singleShot(0, &options, [&] {
        // Shown on although Setup was given false; the getter after OK still returns that false.
        EXPECT_TRUE(options.IsDlgButtonChecked(7298));
        EXPECT_FALSE(options.GetDlgItem(7298)->isEnabled());
        EXPECT_TRUE(options.GetDlgItem(7297)->isEnabled());
        qobject_cast<QPushButton*>(options.GetDlgItem(1))->click();
    });
    ASSERT_EQ(options.DoModal(), 1);
    EXPECT_FALSE(options.GetShowOptions()) << "a fixed switch keeps the stored choice";

    // A zone that prints by itself: both switches show their stored states, fixed.
    CKepReportModeDlg itself;
    itself.Setup(kRows, CKepReportModeDlg::kPreview, 0, false, KepReportTypeTable::kPrintsItself | 1, true);
    QTimer::singleShot(0, &itself, [&] {
        // Unlike the plain preview command, which forces this switch on, the stored false is shown
        // here.
        EXPECT_FALSE(itself.IsDlgButtonChecked(7297));
        EXPECT_TRUE(itself.IsDlgButtonChecked(7298));
        EXPECT_FALSE(itself.GetDlgItem(7297)->isEnabled());
        EXPECT_FALSE(itself.GetDlgItem(7286)->isEnabled());
        qobject_cast<QPushButton*>(itself.GetDlgItem(2))->click();
    });
    itself.DoModal();
}
