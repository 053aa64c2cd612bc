/*
 * Tests the dialog that asks which report to print or preview, whether to preview first, whether
 * to show the options, and which template to use. Each test calls Setup with rows, a mode, a
 * starting row, flags and stored choices, then Run opens the dialog, performs a step inside it and
 * closes it with a button. Checks on controls stand inside the step, while the dialog is open, and
 * the getters are read after it has closed. FakeTemplates stands in for the template store and
 * records what the dialog asks of it.
 */
#include "framework/printpages/KepReportModeDlg.h"
#include "framework/controls/KepListBox.h"
#include "framework/printpages/KepReportTemplates.h"
#include "platform/ui/KepForms.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The report types differ from the row numbers: row 0 is type 6 and row 1 is type 5. A dialog that
// returned the row in place of the type would fail.
const std::vector<KepReportRow> kRows {{6, "Lyric Sheet"}, {5, "Chord Sheet"}};
// Both switches may be used. Tests that need one of them locked pass a single flag instead.
constexpr uint32_t kBoth = CKepReportModeDlg::kPreviewAllowed | CKepReportModeDlg::kOptionsAllowed;

// Two templates per type; "Broken" never loads; the current one per type, empty for custom.
class FakeTemplates : public KepReportTemplates {
public:
    bool UpdateTemplateList(QComboBox& list, uint16_t type) override
    {
        listed.push_back(type);
        // The list is filled from scratch on every call, because an earlier call may have left the
        // custom item at the top.
        list.clear();
        list.addItems({" Large Print", " Broken"});
        // A type without a current template has an empty name here, so the search is for a single
        // blank and finds nothing.
        const int at = list.findText(QString::fromStdString(" " + current[type]));
        if (at < 0) {
            // The custom item goes in at index 0 and moves the templates down, so Large Print is
            // then at 1 and Broken at 2. The false result says that the settings match no
            // template.
            list.insertItem(0, " (custom settings)");
            list.setCurrentIndex(0);
            return false;
        }
        list.setCurrentIndex(at);
        return true;
    }
    bool SaveTemplate(uint16_t type) override
    {
        // Whatever is saved gets the name of a template already in the list, so the next update
        // finds it and leaves out the custom item.
        current[type] = "Large Print";
        return true;
    }
    bool LoadTemplate(uint16_t type, const std::string& name) override
    {
        // The name is noted before the outcome is known, so a failed load can be seen too. A
        // failure leaves the current template as it was.
        loaded.push_back(name);
        if (name == "Broken")
            return false;
        current[type] = name;
        return true;
    }
    std::map<uint16_t, std::string> current;
    std::vector<uint16_t> listed;
    std::vector<std::string> loaded;
};

class KepReportModeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        // A failed assertion in SetUp keeps the test body from running, so no test opens a dialog
        // whose form was not found.
        ASSERT_TRUE(KepForms::Exists(4367));
    }

    // DoModal does not return until the dialog closes, so the step is queued beforehand and runs
    // once the dialog's event loop has started. Button 1 is OK and 2 is Cancel, and the result is
    // what DoModal returns. An assertion that fails in the step leaves only the step; the button
    // is still clicked, so the test does not hang.
    static int Run(CKepReportModeDlg& dialog, const std::function<void(CKepReportModeDlg&)>& step, int button = 1)
    {
        QTimer::singleShot(0, &dialog, [&dialog, step, button] {
            step(dialog);
            qobject_cast<QPushButton*>(dialog.GetDlgItem(button))->click();
        });
        return dialog.DoModal();
    }
    static void Click(CKepReportModeDlg& dialog, int id) { qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click(); }
};

} // namespace

TEST_F(KepReportModeDlgTest, TheChosenRowAndChoicesComeBackAfterOk)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, false, false, nullptr);
    EXPECT_EQ(Run(dialog, [](CKepReportModeDlg& d) {
                  auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(7296));
                  ASSERT_NE(list, nullptr);
                  ASSERT_EQ(list->count(), 2);
                  EXPECT_EQ(list->item(1)->text().toStdString(), "Chord Sheet");
                  EXPECT_FALSE(d.GetDlgItem(7286)->isEnabled()) << "no templates to offer";
                  EXPECT_FALSE(d.GetDlgItem(7311)->isVisible()) << "the Extra group is the music dialog's";
                  list->setCurrentRow(1);
                  // Only the options box is clicked. The preview box was off and is expected to be
                  // ticked along with it, as the getters show after OK.
                  Click(d, 7298);
              }),
              1);
    EXPECT_EQ(dialog.GetReportType(), 5);
    EXPECT_TRUE(dialog.GetShowOptions());
    EXPECT_TRUE(dialog.GetPreviewFirst()) << "options in Print mode are shown through the preview";
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Print");
}

TEST_F(KepReportModeDlgTest, EachReportShowsItsIconAboveItsName)
{
    // The reports the views offer: the song sheets, the tutorials and a network page.
    const std::vector<KepReportRow> rows {{7, "Staff Sheet", 9574}, {6, "Lyric Sheet", 9547}, {5, "Chord Sheet", 9715},
                                          {1, "Tutorials", 5406}, {8, "Network Page", 9565}};
    CKepReportModeDlg dialog;
    dialog.Setup(rows, CKepReportModeDlg::kPrint, 2, kBoth, false, false, nullptr);
    EXPECT_EQ(Run(dialog, [&rows](CKepReportModeDlg& d) {
                  // The icon list is needed here, not just a plain list widget, because only it
                  // can give the picture for an id. Each item carries its icon id as user data.
                  auto* list = dynamic_cast<CKepIconListBox*>(d.GetDlgItem(7296));
                  ASSERT_NE(list, nullptr);
                  ASSERT_EQ(list->count(), int(rows.size()));
                  for (int i = 0; i < list->count(); ++i) {
                      const uint32_t id = list->item(i)->data(Qt::UserRole).toUInt();
                      EXPECT_EQ(id, rows[size_t(i)].iconId);
                      EXPECT_EQ(list->item(i)->text().toStdString(), rows[size_t(i)].name);
                      EXPECT_FALSE(list->IconOf(id).isNull()) << id;
                  }
                  // The dialog opens on the row given to Setup, the third one. The step then picks
                  // the first, so the type that comes back is 7 and not 6.
                  EXPECT_EQ(list->currentRow(), 2);
                  // With this variable set, a picture of the dialog is saved to the path it holds.
                  // It has no part in the checks.
                  if (qEnvironmentVariableIsSet("KES_REPORT_PICTURE"))
                      d.grab().toImage().save(qEnvironmentVariable("KES_REPORT_PICTURE"));
                  list->setCurrentRow(0);
              }),
              1);
    EXPECT_EQ(dialog.GetReportType(), 7);
}

// The report list stands in a frame like a read-only edit box, drawn by the dialog around it.
TEST_F(KepReportModeDlgTest, TheReportListIsFramedLikeAnEditBox)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, false, false, nullptr);
    Run(dialog, [](CKepReportModeDlg& d) {
        QWidget* list = d.GetDlgItem(CKepReportModeDlg::kReportList);
        ASSERT_NE(list, nullptr);
        const QImage picture = d.grab().toImage();
        // The rectangle is worked out in the dialog's coordinates because the picture is of the
        // whole dialog and the frame lies outside the list. In a QRect the right and bottom edges
        // are the last pixels inside: a list at 10 with width 100 ends at 109, so its frame line
        // is looked for at 8 and at 111.
        const QRect r(list->mapTo(&d, QPoint(0, 0)), list->size());
        // A dark line two pixels out on every side, against the lighter pixel inside it.
        const struct {
            QPoint outer, inner;
        } sides[] = {{{r.left() - 2, r.center().y()}, {r.left() - 1, r.center().y()}},
                     {{r.right() + 2, r.center().y()}, {r.right() + 1, r.center().y()}},
                     {{r.center().x(), r.top() - 2}, {r.center().x(), r.top() - 1}},
                     {{r.center().x(), r.bottom() + 2}, {r.center().x(), r.bottom() + 1}}};
        for (const auto& side : sides)
            EXPECT_LT(picture.pixelColor(side.outer).lightness() + 20, picture.pixelColor(side.inner).lightness())
                << side.outer.x() << "," << side.outer.y();
    });
}

TEST_F(KepReportModeDlgTest, TheCheckBoxesFollowTheModeAndTheFlags)
{
    // Each row gives the mode, the flags and the two stored choices, then the state expected of
    // each box. A box can be disabled and still ticked: in preview mode the preview box is fixed
    // on, and in options mode the options box is.
    const struct {
        const char* name;
        int mode;
        uint32_t flags;
        bool previewFirst, showOptions;
        bool previewEnabled, previewChecked, optionsEnabled, optionsChecked;
        const char* caption;
    } cases[] = {
        {"print, both stored", 1, kBoth, true, true, true, true, true, true, "Print"},
        {"print, options without preview first", 1, kBoth, false, true, true, false, true, false, "Print"},
        {"print, nothing allowed", 1, 0, true, true, false, false, false, false, "Print"},
        {"preview", 2, kBoth, false, true, false, true, true, true, "Print Preview"},
        {"preview, options not allowed", 2, CKepReportModeDlg::kPreviewAllowed, true, true, false, true, false, false,
         "Print Preview"},
        {"options", 3, kBoth, true, false, true, true, false, true, "Printing Options"},
        {"options, preview not allowed", 3, CKepReportModeDlg::kOptionsAllowed, true, false, false, true, false, true,
         "Printing Options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKepReportModeDlg dialog;
        dialog.Setup(kRows, c.mode, 1, c.flags, c.previewFirst, c.showOptions, nullptr);
        Run(dialog, [&c](CKepReportModeDlg& d) {
            EXPECT_EQ(d.GetDlgItem(7297)->isEnabled(), c.previewEnabled);
            EXPECT_EQ(d.IsDlgButtonChecked(7297), c.previewChecked);
            EXPECT_EQ(d.GetDlgItem(7298)->isEnabled(), c.optionsEnabled);
            EXPECT_EQ(d.IsDlgButtonChecked(7298), c.optionsChecked);
            EXPECT_EQ(d.windowTitle().toStdString(), c.caption);
        });
    }
}

TEST_F(KepReportModeDlgTest, PrintModeKeepsOptionsTiedToPreviewFirst)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, true, true, nullptr);
    Run(dialog, [](CKepReportModeDlg& d) {
        // Both boxes start ticked. Clearing the preview clears the options, and ticking the
        // options brings the preview back. Clearing the options alone leaves the preview ticked,
        // so the dialog ends with the preview only, as the getters confirm.
        Click(d, 7297);
        EXPECT_FALSE(d.IsDlgButtonChecked(7298)) << "unchecking preview first unchecks the options";
        Click(d, 7298);
        EXPECT_TRUE(d.IsDlgButtonChecked(7297)) << "checking the options checks preview first";
        Click(d, 7298);
        EXPECT_TRUE(d.IsDlgButtonChecked(7297));
    });
    EXPECT_TRUE(dialog.GetPreviewFirst());
    EXPECT_FALSE(dialog.GetShowOptions());

    // In Preview mode showing the options stands alone.
    CKepReportModeDlg preview;
    preview.Setup(kRows, CKepReportModeDlg::kPreview, 0, kBoth, false, false, nullptr);
    // The preview was stored as off and its box is not touched here, yet the getter answers true
    // because the mode fixes it.
    Run(preview, [](CKepReportModeDlg& d) { Click(d, 7298); });
    EXPECT_TRUE(preview.GetShowOptions());
    EXPECT_TRUE(preview.GetPreviewFirst()) << "a preview is always shown first";
}

TEST_F(KepReportModeDlgTest, AZoneThatPrintsItselfHasNoTemplatesAndReadsItsChoicesBack)
{
    FakeTemplates templates;
    CKepReportModeDlg dialog;
    // The templates are passed in on purpose. With the flag for a zone that prints itself, the
    // dialog must disable the template controls and not even ask for the list.
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 0, kBoth | CKepReportModeDlg::kZonePrintsItself, false, true,
                 &templates);
    Run(dialog, [](CKepReportModeDlg& d) {
        for (int id : {7293, 7286, 7287})
            EXPECT_FALSE(d.GetDlgItem(id)->isEnabled()) << id;
    });
    EXPECT_TRUE(templates.listed.empty());
    // The stored choice was false; preview mode overrides it, and the getter follows the box and
    // not the stored value.
    EXPECT_TRUE(dialog.GetPreviewFirst()) << "as the check box shows it";
    EXPECT_TRUE(dialog.GetShowOptions());
}

TEST_F(KepReportModeDlgTest, TemplatesFollowTheReportAndABrokenOneLeavesTheChoice)
{
    FakeTemplates templates;
    // Only type 5 has a template at the start. The dialog opens on row 0, which is type 6, so it
    // begins with the custom item and its save button enabled.
    templates.current[5] = "Large Print";
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, false, false, &templates);
    Run(dialog, [&templates](CKepReportModeDlg& d) {
        auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(7286));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdString(), " (custom settings)");
        EXPECT_TRUE(d.GetDlgItem(7287)->isEnabled()) << "custom settings can be saved";

        // The same item again loads nothing; a broken template goes back to the custom item.
        emit combo->activated(0);
        // Index 2 is Broken while the custom item is at the top. Its load fails, and the box must
        // go back to index 0 so that it does not name a template that is not in use.
        combo->setCurrentIndex(2);
        emit combo->activated(2);
        EXPECT_EQ(templates.loaded, std::vector<std::string>{"Broken"});
        EXPECT_EQ(combo->currentIndex(), 0);

        // Index 1 is Large Print. The list shows it with a leading blank, which must be taken off
        // before the name reaches LoadTemplate. With a template in use there is nothing to save,
        // so the button goes off.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        EXPECT_EQ(templates.loaded.back(), "Large Print") << "loaded by its name without blanks";
        EXPECT_EQ(combo->currentText().toStdString(), " Large Print");
        EXPECT_FALSE(d.GetDlgItem(7287)->isEnabled());

        // Row 1 is type 5, whose template was set before the dialog opened, so saving stays
        // disabled after the switch.
        qobject_cast<QListWidget*>(d.GetDlgItem(7296))->setCurrentRow(1);
        EXPECT_EQ(templates.listed.back(), 5) << "the list follows the chosen report";
        EXPECT_FALSE(d.GetDlgItem(7287)->isEnabled());
    });

    // A new store has no template for type 5, so this dialog starts with the custom item. After
    // saving, the box must show the saved name and the save button must go off.
    FakeTemplates fresh;
    CKepReportModeDlg saving;
    saving.Setup(kRows, CKepReportModeDlg::kPrint, 1, kBoth, false, false, &fresh);
    Run(saving, [](CKepReportModeDlg& d) {
        Click(d, 7287);
        EXPECT_EQ(qobject_cast<QComboBox*>(d.GetDlgItem(7286))->currentText().toStdString(), " Large Print");
        EXPECT_FALSE(d.GetDlgItem(7287)->isEnabled()) << "saved options are a template now";
    });
}

TEST_F(KepReportModeDlgTest, CancelLeavesTheChoiceAndBadSetupsAreChecked)
{
    CKepReportModeDlg dialog;
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 1, kBoth, true, false, nullptr);
    // The step does nothing and the dialog is closed with Cancel. The report type remains the one
    // given by the starting row, row 1, which is type 5.
    EXPECT_EQ(Run(dialog, [](CKepReportModeDlg&) {}, 2), 2);
    EXPECT_EQ(dialog.GetReportType(), 5);

    // The capture is created just before the faulty calls, and its count adds up across them: 1
    // after the first and 2 after the second.
    AssertCapture faults;
    // Row 2 does not exist in a list of two. Setup reports it and falls back to row 0, type 6.
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 2, kBoth, false, false, nullptr);
    EXPECT_EQ(faults.Count(), 1u);
    EXPECT_EQ(dialog.GetReportType(), 6);
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 0, CKepReportModeDlg::kOptionsAllowed, false, false, nullptr);
    EXPECT_EQ(faults.Count(), 2u) << "preview without preview allowed";
}

TEST_F(KepReportModeDlgTest, TheChosenRowAndPreviewFirstComeBackAfterOk)
{
    CKepReportModeDlg dialog;
    // Only the preview is allowed here, so the options box stays disabled and a click on the
    // preview box changes nothing but the preview.
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, CKepReportModeDlg::kPreviewAllowed, false, false, nullptr);
    EXPECT_EQ(Run(dialog, [](CKepReportModeDlg& d) {
                  auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(7296));
                  ASSERT_NE(list, nullptr);
                  ASSERT_EQ(list->count(), 2);
                  EXPECT_EQ(list->item(1)->text().toStdString(), "Chord Sheet");
                  EXPECT_FALSE(d.GetDlgItem(7298)->isEnabled()) << "no options sheet to show";
                  list->setCurrentRow(1);
                  Click(d, 7297);
              }),
              1);
    EXPECT_EQ(dialog.GetReportType(), 5);
    EXPECT_TRUE(dialog.GetPreviewFirst());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Print");
}

TEST_F(KepReportModeDlgTest, PreviewFixesPreviewFirstAndCancelLeavesTheChoice)
{
    CKepReportModeDlg dialog;
    // The preview is stored as off, but preview mode shows its box ticked and locked. Closing with
    // Cancel keeps the type of row 1.
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 1, CKepReportModeDlg::kPreviewAllowed, false, false, nullptr);
    EXPECT_EQ(Run(dialog,
                  [](CKepReportModeDlg& d) {
                      EXPECT_TRUE(d.IsDlgButtonChecked(7297)) << "a preview is always one";
                      EXPECT_FALSE(d.GetDlgItem(7297)->isEnabled());
                  },
                  2),
              2);
    EXPECT_EQ(dialog.GetReportType(), 5);

    AssertCapture faults;
    // The same dialog is set up again with a row past the end, this time with the preview flag
    // alone. The fallback to row 0 does not depend on the options flag.
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 2, CKepReportModeDlg::kPreviewAllowed, false, false, nullptr);
    EXPECT_EQ(faults.Count(), 1u);
    EXPECT_EQ(dialog.GetReportType(), 6);
}

TEST_F(KepReportModeDlgTest, ThePreviewAndOptionsSwitchesFollowTheCommandAndEachOther)
{
    CKepReportModeDlg print;
    print.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, true, true, nullptr);
    ASSERT_EQ(Run(print, [](CKepReportModeDlg& d) {
                  EXPECT_TRUE(d.IsDlgButtonChecked(7297));
                  EXPECT_TRUE(d.IsDlgButtonChecked(7298));
                  // Printing shows the options only through the preview.
                  Click(d, 7297);
                  EXPECT_FALSE(d.IsDlgButtonChecked(7298));
                  Click(d, 7298);
                  EXPECT_TRUE(d.IsDlgButtonChecked(7297));
                  Click(d, 7297);
              }),
              1);
    EXPECT_FALSE(print.GetPreviewFirst());
    EXPECT_FALSE(print.GetShowOptions());

    CKepReportModeDlg options;
    // Both choices are stored as off. The options box is still ticked and locked by the mode,
    // while the preview box stays free because its flag is given.
    options.Setup(kRows, CKepReportModeDlg::kOptions, 0, kBoth, false, false, nullptr);
    ASSERT_EQ(Run(options, [](CKepReportModeDlg& d) {
                  EXPECT_TRUE(d.IsDlgButtonChecked(7298));
                  EXPECT_FALSE(d.GetDlgItem(7298)->isEnabled());
                  EXPECT_TRUE(d.GetDlgItem(7297)->isEnabled());
              }),
              1);
    EXPECT_TRUE(options.GetShowOptions()) << "a fixed switch answers as it is shown";

    // A zone that prints by itself: the switches show the stored states the command allows,
    // and the dialog takes them as its choices even when cancelled.
    CKepReportModeDlg itself;
    itself.Setup(kRows, CKepReportModeDlg::kPrint, 0,
                 CKepReportModeDlg::kZonePrintsItself | CKepReportModeDlg::kPreviewAllowed, true, false, nullptr);
    Run(
        itself,
        [](CKepReportModeDlg& d) {
            EXPECT_TRUE(d.IsDlgButtonChecked(7297));
            EXPECT_FALSE(d.IsDlgButtonChecked(7298));
            EXPECT_FALSE(d.GetDlgItem(7298)->isEnabled());
            EXPECT_FALSE(d.GetDlgItem(7286)->isEnabled());
        },
        2);
    EXPECT_TRUE(itself.GetPreviewFirst());
    EXPECT_FALSE(itself.GetShowOptions());
}
