/*
 * Tests the printing options page for footers, margins and mirrored binding, together with its
 * texts for printer codes. Page creates settings for a given report type, optionally as a
 * protected song, and shows the page in a property sheet. The tests choose, click and type in the
 * controls, then compare what the controls show with what the settings hold. The settings class
 * used here also supplies fixed footers, which the page shows in place of the stored ones when the
 * song is protected.
 */
#include "FrameworkGroupTables.h"

#include "framework/printpages/KepPrintPagePage.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Page settings whose footers are fixed for a protected song, as the music sheets' are.
class CFixedFooterSettings : public CKepPageSettings {
public:
    bool UsesFixedFooters() const override { return true; }
    // For a fixed page the answer is 101 on the left, 102 on the right and 201 when neither side
    // is asked for, which is the centre. Left wins if both are set. Otherwise the base class
    // answers, and it is passed false for the fixed page.
    uint16_t GetFooter(bool fixedPage, bool left, bool right) const override
    {
        return fixedPage ? (left ? 101 : right ? 102 : 201) : CKepPageSettings::GetFooter(false, left, right);
    }
};

// Destruction runs from the last member to the first, so the sheet is gone before the page, and
// the page before the settings it points to.
struct Page {
    CFixedFooterSettings settings;
    std::unique_ptr<CKepPrintPagePage> page;
    CKepPropertySheet sheet {"Printing Options"};

    explicit Page(uint16_t type, bool isProtected = false)
    {
        RegisterFrameworkGroupTables();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        settings.Init(type, 0);
        // The left and right footers are stored before the page is created, so it opens with them
        // selected. The centre one is left as Init set it.
        settings.footerLeft = 101;
        settings.footerRight = 102;
        page = std::make_unique<CKepPrintPagePage>(&settings, type, isProtected, 0);
        sheet.AddPage(page.get());
        sheet.SetActivePage(0);
    }
    QWidget* Item(int id) const { return page->GetDlgItem(id); }
    // Reads an edit box, or a label if the control is not one. The id must belong to one of these
    // two kinds, because the label cast is used without a check.
    QString Text(int id) const
    {
        if (auto* edit = qobject_cast<QLineEdit*>(Item(id)))
            return edit->text();
        return qobject_cast<QLabel*>(Item(id))->text();
    }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
    void Choose(int id, int index) const
    {
        Combo(id)->setCurrentIndex(index);
        emit Combo(id)->activated(index);
    }
    // Selecting everything first makes the typed text replace the old number. An empty text sends
    // no keys at all, so Backspace is pressed to delete the selection. Return then ends the entry,
    // which is when the page is expected to check it.
    void Type(int id, const char* text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Item(id));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        if (QString::fromLatin1(text).isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

TEST(KepPrintPagePageTest, FooterFieldsAreTheReportTypesAndLockedForAProtectedSong)
{
    Page chords(5);
    QComboBox* left = chords.Combo(CKepPrintPagePage::kFooterLeft);
    QStringList items;
    for (int i = 0; i < left->count(); ++i)
        items << left->itemText(i);
    // The framework's fields and the music sheets' credits and copyright, in registration order.
    EXPECT_EQ(items.join("|").toStdString(), " (none)| Title| Credits| Copyright| Page Numbers| Date| Date,Time");
    EXPECT_EQ(left->currentData().toInt(), 101);
    // Entry 2 of the centre list is stored as 201, the same number the fixed centre footer has.
    chords.Choose(CKepPrintPagePage::kFooterCentre, 2);
    EXPECT_EQ(chords.settings.footerCentre, 201);
    EXPECT_TRUE(chords.page->IsModified());

    // Tutorials have no credits.
    Page tutorials(1);
    EXPECT_EQ(tutorials.Combo(CKepPrintPagePage::kFooterLeft)->findText(" Credits"), -1);

    // A protected song keeps its fixed footers, shown and not editable, even with the footer off.
    Page locked(5, true);
    locked.settings.footer = false;
    // The footer was switched off directly in the settings, so the page is activated again to make
    // it read them.
    locked.page->OnSetActive();
    EXPECT_TRUE(locked.page->AreFootersLocked());
    // Nothing stored 201 in these settings; it comes from the fixed footers. The box for showing
    // the footer is likewise ticked although the setting is false.
    EXPECT_EQ(locked.Combo(CKepPrintPagePage::kFooterCentre)->currentData().toInt(), 201);
    EXPECT_FALSE(locked.Item(CKepPrintPagePage::kShowFooter)->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(locked.Item(CKepPrintPagePage::kShowFooter))->isChecked());
    EXPECT_FALSE(locked.Combo(CKepPrintPagePage::kFooterLeft)->isEnabled());
}

TEST(KepPrintPagePageTest, MarginsAreKeptBetweenFiveAndThePrintersLargest)
{
    Page p(5);
    // The first limit is for the left and right margins, the second for the top and bottom. So 35
    // is cut to 30 on the right but stays 35 at the top, while 3 on the left is raised to 5.
    p.page->ClampMargins(30, 40);
    struct Case {
        int id;
        const char* typed;
        const char* shown;
        // The pointer to a member names the setting that each box must write, so that one loop can
        // compare both the shown text and the stored number.
        int32_t CKepPageSettings::*field;
    } cases[] = {
        {CKepPrintPagePage::kMarginLeft, "3", "5", &CKepPageSettings::marginLeft},
        {CKepPrintPagePage::kMarginRight, "35", "30", &CKepPageSettings::marginRight},
        {CKepPrintPagePage::kMarginTop, "35", "35", &CKepPageSettings::marginTop},
        {CKepPrintPagePage::kMarginBottom, "", "25", &CKepPageSettings::marginBottom},
    };
    for (const Case& c : cases) {
        p.Type(c.id, c.typed);
        EXPECT_EQ(p.Text(c.id).toStdString(), c.shown) << c.typed;
        EXPECT_EQ(std::to_string(p.settings.*c.field), c.shown) << c.typed;
    }
    EXPECT_TRUE(p.page->IsModified());
}

TEST(KepPrintPagePageTest, MirroredMarginsNameTheirSidesByTheBinding)
{
    Page p(5);
    EXPECT_EQ(p.Text(CKepPrintPagePage::kLeftLabel).toStdString(), "Left :");
    EXPECT_FALSE(p.Item(CKepPrintPagePage::kBind)->isEnabled());
    // Mirroring enables the binding choice and starts with the binding on the left, so left and
    // right become inside and outside while top and bottom keep their names. Binding entry 1 moves
    // the pair to top and bottom and gives left its plain name back.
    qobject_cast<QCheckBox*>(p.Item(CKepPrintPagePage::kMirror))->click();
    EXPECT_TRUE(p.settings.mirror);
    EXPECT_TRUE(p.Item(CKepPrintPagePage::kBind)->isEnabled());
    EXPECT_EQ(p.Text(CKepPrintPagePage::kLeftLabel).toStdString(), "Inside :");
    EXPECT_EQ(p.Text(CKepPrintPagePage::kRightLabel).toStdString(), "Outside :");
    EXPECT_EQ(p.Text(CKepPrintPagePage::kTopLabel).toStdString(), "Top :");
    p.Choose(CKepPrintPagePage::kBind, 1);
    EXPECT_FALSE(p.settings.mirrorLeft);
    EXPECT_EQ(p.Text(CKepPrintPagePage::kLeftLabel).toStdString(), "Left :");
    EXPECT_EQ(p.Text(CKepPrintPagePage::kTopLabel).toStdString(), "Inside :");
    EXPECT_EQ(p.Text(CKepPrintPagePage::kBottomLabel).toStdString(), "Outside :");
}

TEST(KepPrintPagePageTest, PrinterTextsByTheirCodes)
{
    EXPECT_EQ(CKepPrintPagePage::OrientationText(1), "Portrait");
    EXPECT_EQ(CKepPrintPagePage::OrientationText(2), "Landscape");
    EXPECT_EQ(CKepPrintPagePage::OrientationText(0), "Unknown");
    EXPECT_EQ(CKepPrintPagePage::PaperSizeText(1, 0, 0), "Letter");
    EXPECT_EQ(CKepPrintPagePage::PaperSizeText(9, 0, 0), "A4");
    EXPECT_EQ(CKepPrintPagePage::PaperSizeText(25, 0, 0), "D Sheet");
    // Width and length are given in tenths of a millimetre, so 2970 by 2100 reads as 297 x 210 mm.
    // Codes with a name of their own do not need them, and code 256 gives no size even when they
    // are passed.
    EXPECT_EQ(CKepPrintPagePage::PaperSizeText(70, 2970, 2100), "297 x 210 mm");
    EXPECT_EQ(CKepPrintPagePage::PaperSizeText(256, 2970, 2100), "Unknown"); // a driver's own size
    EXPECT_EQ(CKepPrintPagePage::PaperTrayText(1), "Main Tray");
    EXPECT_EQ(CKepPrintPagePage::PaperTrayText(12), "Unknown");
    EXPECT_EQ(CKepPrintPagePage::PaperTrayText(15), "Form Source");
}

TEST(KepPrintPagePageTest, AMarginBoxSelectsItsNumberOnFocusAndTakesOnlyDigits)
{
    Page p(5);
    p.sheet.show();
    auto* edit = qobject_cast<QLineEdit*>(p.Item(CKepPrintPagePage::kMarginLeft));
    ASSERT_NE(edit, nullptr);
    // A click that brings the focus selects the whole number, so that typing replaces it.
    QFocusEvent clickedIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &clickedIn);
    // A plain click places the cursor and drops the selection. Pressing and releasing near the
    // right edge checks that the selection made on focus outlives the click that caused it.
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_FALSE(edit->text().isEmpty());
    // The selected number is replaced by the 1, the x is refused, and the 2 follows, which leaves
    // 12.
    QTest::keyClicks(edit, QStringLiteral("1x2"));
    EXPECT_EQ(edit->text().toStdString(), "12") << "digits only, at most two";
}
