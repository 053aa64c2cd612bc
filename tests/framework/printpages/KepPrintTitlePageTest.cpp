/*
 * Tests the printing options page for the title banner and the table of contents. TitlePage builds
 * settings that allow the matrix form, then the page and its sheet, and the tests click and choose
 * as a user would. Choices in lists and buttons are read back from the settings, while the title
 * text is stored when the page is left, which Apply brings about. Several checks switch a form off
 * and on again to show that hidden values are kept.
 */
#include "FrameworkGroupTables.h"

#include "framework/printpages/KepPrintTitlePage.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Title settings that offer the matrix form of the contents.
class CMatrixTitleSettings : public CSampleTitleSettings {
public:
    bool IsMatrixAvailable() const override { return true; }
};

// The sheet is declared last so that it is destroyed first, while the page it refers to still
// exists; the page in turn goes before its settings.
struct TitlePage {
    CMatrixTitleSettings settings;
    std::unique_ptr<CKepPrintTitlePage> page;
    CKepPropertySheet sheet {"Printing Options"};

    TitlePage()
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        settings.Init(1, 0);
        // The tests rely on these defaults: a header banner, contents in columns and no custom
        // title.
        settings.ResetDefaults();
        page = std::make_unique<CKepPrintTitlePage>(&settings, 0);
        sheet.AddPage(page.get());
        sheet.SetActivePage(0);
    }
    QWidget* Item(int id) const { return page->GetDlgItem(id); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
    void Click(int id) const { qobject_cast<QAbstractButton*>(Item(id))->click(); }
    void Choose(int id, int index) const
    {
        Combo(id)->setCurrentIndex(index);
        emit Combo(id)->activated(index);
    }
    // Runs the step the page takes when it stops being the active one. Setting the text of the
    // title box from code is not enough to store it.
    void Apply() const { page->OnKillActive(); }
};

} // namespace

TEST(KepPrintTitlePageTest, BannerControlsHideWithNoBannerAndKeepTheirValues)
{
    TitlePage p;
    EXPECT_TRUE(qobject_cast<QRadioButton*>(p.Item(CKepPrintTitlePage::kBannerHeader))->isChecked());
    EXPECT_TRUE(p.Item(CKepPrintTitlePage::kShowItem1)->isHidden()) << "this kind has no item 1";
    EXPECT_EQ(qobject_cast<QCheckBox*>(p.Item(CKepPrintTitlePage::kShowItem2))->text().toStdString(), " Show Subtitle");
    p.Choose(CKepPrintTitlePage::kBorder, 2);
    p.Click(CKepPrintTitlePage::kBannerNone);
    EXPECT_EQ(p.settings.banner, 0);
    // The test asks isHidden and not isVisible because the sheet is not shown here, and isVisible
    // would be false for every control on it.
    for (const int id : {CKepPrintTitlePage::kBorder, CKepPrintTitlePage::kBannerBreak, CKepPrintTitlePage::kShowItem2,
                         CKepPrintTitlePage::kHideBannerFooter})
        EXPECT_TRUE(p.Item(id)->isHidden()) << id;
    p.Click(CKepPrintTitlePage::kBannerPage);
    EXPECT_EQ(p.settings.banner, 2);
    EXPECT_FALSE(p.Combo(CKepPrintTitlePage::kBorder)->isHidden());
    // The border was set to 2 before the banner was switched off. Both the box and the setting
    // must still hold 2 when a banner returns, here as a page of its own.
    EXPECT_EQ(p.Combo(CKepPrintTitlePage::kBorder)->currentIndex(), 2) << "kept while hidden";
    EXPECT_EQ(p.settings.bannerBorder, 2);
    EXPECT_TRUE(p.page->IsModified());
}

TEST(KepPrintTitlePageTest, ColumnsAndMatrixKeepTheirOwnValues)
{
    TitlePage p;
    ASSERT_EQ(p.settings.contents, 1);
    EXPECT_EQ(qobject_cast<QLabel*>(p.Item(CKepPrintTitlePage::kCountLabel))->text().toStdString(), "Columns");
    // The count and leader boxes serve both forms of the contents, so switching has to put away
    // the values of one form and bring back those of the other. In the column form index 3 means 3
    // columns.
    p.Choose(CKepPrintTitlePage::kCount, 3);   // 3 columns
    p.Choose(CKepPrintTitlePage::kLeaders, 2); // Dash
    p.Click(CKepPrintTitlePage::kContentsMatrix);
    EXPECT_EQ(p.settings.contentsColumns, 3);
    EXPECT_EQ(p.settings.leaders, 2);
    EXPECT_EQ(qobject_cast<QLabel*>(p.Item(CKepPrintTitlePage::kCountLabel))->text().toStdString(), "Rows/Page");
    EXPECT_EQ(p.Combo(CKepPrintTitlePage::kCount)->currentText().toStdString(), " 40");
    EXPECT_EQ(p.Combo(CKepPrintTitlePage::kLeaders)->count(), 5) << "the matrix borders";
    // In the matrix form the same box counts rows: index 0 is 20, where 40 was shown before.
    // Returning to columns must bring back index 3, not the 0 chosen here.
    p.Choose(CKepPrintTitlePage::kCount, 0); // 20 rows
    p.Click(CKepPrintTitlePage::kContentsColumns);
    EXPECT_EQ(p.settings.contentsRows, 20);
    EXPECT_EQ(p.Combo(CKepPrintTitlePage::kCount)->currentIndex(), 3);
    EXPECT_EQ(p.Combo(CKepPrintTitlePage::kLeaders)->currentIndex(), 2);
    p.Click(CKepPrintTitlePage::kContentsNone);
    EXPECT_TRUE(p.Item(CKepPrintTitlePage::kCount)->isHidden());
}

TEST(KepPrintTitlePageTest, ACustomTitleEqualToTheDefaultIsStoredEmpty)
{
    TitlePage p;
    auto* edit = qobject_cast<QLineEdit*>(p.Item(CKepPrintTitlePage::kTitle));
    EXPECT_EQ(edit->text().toStdString(), "Sample Title");
    EXPECT_FALSE(edit->isEnabled());
    struct Case {
        const char* typed;
        // The second case types the default title itself, which is stored as an empty string and
        // so means that there is no custom title.
        const char* stored;
    } cases[] = {{"Songs & Tunes", "Songs & Tunes"}, {"Sample Title", ""}};
    for (const Case& c : cases) {
        // The box is clicked only when it is off, since a click on a ticked box would turn the
        // custom title off again.
        if (!qobject_cast<QCheckBox*>(p.Item(CKepPrintTitlePage::kCustom))->isChecked())
            p.Click(CKepPrintTitlePage::kCustom);
        EXPECT_TRUE(edit->isEnabled());
        edit->setText(QString::fromLatin1(c.typed));
        p.Apply();
        EXPECT_EQ(p.settings.title, c.stored) << c.typed;
    }
    // The title is put straight into the settings, past the page. Reset must clear that too, and
    // also bring the edit box and the custom check box back to the default.
    p.settings.title = "Mine";
    p.Click(CKepPrintTitlePage::kReset);
    EXPECT_EQ(p.settings.title, "");
    EXPECT_EQ(edit->text().toStdString(), "Sample Title");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(p.Item(CKepPrintTitlePage::kCustom))->isChecked());
}
