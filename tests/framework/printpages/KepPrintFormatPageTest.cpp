/*
 * Tests the printing options page that sets the font, size, alignment and colour of the parts of a
 * printed report. FormatPage puts real settings, the page and a property sheet together, so a test
 * can work the controls and then read the result from the settings. The page shows one element at
 * a time: choosing a row in the list fills the controls from that element, and a change goes to
 * whichever element is shown at that moment. A test therefore calls ShowElement before it calls
 * Choose.
 */
#include "FrameworkGroupTables.h"

#include "framework/printpages/KepPrintFormatPage.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The order of the members matters. They are destroyed from last to first, so the sheet goes
// before the page it was given a pointer to, and the page goes before the settings it edits.
struct FormatPage {
    CKepFormatSettings settings;
    std::unique_ptr<CKepPrintFormatPage> page;
    CKepPropertySheet sheet {"Printing Options"};

    // A footer colour other than 0 is put into the settings before the page is made, so the page
    // meets it as a stored value and not as an edit. The dialog folder must also be set before the
    // page is created.
    explicit FormatPage(uint32_t footerColour = 0)
    {
        RegisterFrameworkGroupTables();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        settings.Init(1, 0);
        settings.ResetDefaults();
        if (footerColour != 0)
            settings.GetElement(101)->SetTextColor(footerColour);
        page = std::make_unique<CKepPrintFormatPage>(&settings, 1, 0);
        sheet.AddPage(page.get());
        sheet.SetActivePage(0);
    }
    QWidget* Item(int id) const { return page->GetDlgItem(id); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
    QListWidget* List() const { return qobject_cast<QListWidget*>(Item(CKepPrintFormatPage::kElements)); }
    void Choose(int id, int index) const
    {
        Combo(id)->setCurrentIndex(index);
        // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the
        // helper sends it itself to make the page take the choice.
        emit Combo(id)->activated(index);
    }
    void ShowElement(const char* name) const
    {
        const auto found = List()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        // Element names in the list begin with a blank, which the exact match needs. The assertion
        // leaves only this helper when it fails; the calling test goes on.
        ASSERT_EQ(found.size(), 1) << name;
        List()->setCurrentItem(found.front());
    }
};

} // namespace

TEST(KepPrintFormatPageTest, EachElementEnablesWhatItsDefinitionAllows)
{
    FormatPage p;
    ASSERT_EQ(p.List()->count(), 8);
    EXPECT_EQ(p.List()->item(0)->text().toStdString(), " Banner Lines") << "the list sorts itself";
    EXPECT_EQ(p.page->GetShownElement(), 105);
    struct Case {
        const char* name;
        bool font, bold, size, align, colour;
    } cases[] = {
        {" Banner Lines", false, false, false, false, true},
        {" Footer Text", true, true, true, false, true},
        {" Topic Title", true, false, true, false, true},
        {" Banner Text", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        p.ShowElement(c.name);
        EXPECT_EQ(p.Combo(CKepPrintFormatPage::kFont)->isEnabled(), c.font) << c.name;
        EXPECT_EQ(p.Item(CKepPrintFormatPage::kBold)->isEnabled(), c.bold) << c.name;
        EXPECT_EQ(p.Combo(CKepPrintFormatPage::kSize)->isEnabled(), c.size) << c.name;
        EXPECT_EQ(p.Combo(CKepPrintFormatPage::kAlign)->isEnabled(), c.align) << c.name;
        EXPECT_EQ(p.Combo(CKepPrintFormatPage::kColor)->isEnabled(), c.colour) << c.name;
        EXPECT_TRUE(p.Combo(CKepPrintFormatPage::kBack)->isHidden()) << "no element has a background";
        // An alignment box that does not apply is emptied as well as disabled, so it cannot go on
        // showing the value of the element shown before.
        if (!c.align) {
            EXPECT_EQ(p.Combo(CKepPrintFormatPage::kAlign)->currentIndex(), -1) << c.name;
        }
    }
}

TEST(KepPrintFormatPageTest, EditsGoToTheElementShownAndStayWhenAnotherIsShown)
{
    FormatPage p;
    // A face this machine does not have is kept, not emptied, when other values change.
    p.settings.GetElement(106)->SetFace("No Such Face Here");
    p.ShowElement(" Banner Text");
    // The size list counts from two steps below normal: index 4 is stored as step 2, and index 0,
    // chosen for the footer below, as step -2. Alignment index 2 is stored as 1.
    p.Choose(CKepPrintFormatPage::kSize, 4);
    p.Choose(CKepPrintFormatPage::kAlign, 2);
    qobject_cast<QCheckBox*>(p.Item(CKepPrintFormatPage::kItalic))->click();
    EXPECT_TRUE(p.page->IsModified());
    p.ShowElement(" Footer Text");
    p.Choose(CKepPrintFormatPage::kSize, 0);
    // The banner is read after the footer was shown and changed, which proves that its edits were
    // stored and that the footer's size did not reach it.
    const CKepPrintElement& banner = *p.settings.GetElement(106);
    EXPECT_EQ(banner.GetSizeStep(), 2);
    EXPECT_EQ(banner.GetAlignment(), 1);
    EXPECT_TRUE(banner.IsItalic());
    EXPECT_EQ(p.settings.GetElement(101)->GetSizeStep(), -2);
    EXPECT_EQ(banner.GetFace(), "No Such Face Here");

    qobject_cast<QCheckBox*>(p.Item(CKepPrintFormatPage::kColorPrinting))->click();
    EXPECT_FALSE(p.settings.IsColorPrinting());
    // Reset has to reach both the settings and the controls: the banner's size step returns to 0,
    // and the colour printing box is ticked again without the page being reopened.
    qobject_cast<QPushButton*>(p.Item(CKepPrintFormatPage::kResetAll))->click();
    EXPECT_EQ(p.settings.GetElement(106)->GetSizeStep(), 0);
    EXPECT_TRUE(p.settings.IsColorPrinting());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(p.Item(CKepPrintFormatPage::kColorPrinting))->isChecked());
}

TEST(KepPrintFormatPageTest, AColourOutsideTheStandardOnesHasOneExtraSwatch)
{
    FormatPage p(0x123456);
    p.ShowElement(" Footer Text");
    QComboBox* colour = p.Combo(CKepPrintFormatPage::kColor);
    // The standard colours take indexes 0 to kStandardColors - 1, so the extra swatch stands at
    // index kStandardColors, the last in the list.
    ASSERT_EQ(colour->count(), CKepPrintFormatPage::kStandardColors + 1);
    EXPECT_EQ(colour->currentIndex(), CKepPrintFormatPage::kStandardColors);
    EXPECT_EQ(colour->currentData().toUInt(), 0x123456u);

    p.Choose(CKepPrintFormatPage::kColor, 3);
    EXPECT_EQ(p.settings.GetElement(101)->GetTextColor(), GetStandardColor(3));
    // Showing another element and coming back fills the colour list again from the footer's new
    // standard colour, and the extra swatch is then gone.
    p.ShowElement(" Topic Title");
    p.ShowElement(" Footer Text");
    EXPECT_EQ(colour->count(), CKepPrintFormatPage::kStandardColors);
    EXPECT_EQ(colour->currentIndex(), 3);
}

TEST(KepPrintFormatPageTest, ColourListsShowSwatchesAndTheHeadingTakesTheGroupColour)
{
    FormatPage p;
    // The sheet is shown first because this test compares pixels and control heights, which need
    // controls that have been laid out.
    p.sheet.show();
    p.ShowElement(" Footer Text");
    QComboBox* colour = p.Combo(CKepPrintFormatPage::kColor);
    // The chosen entry's colour fills the selection field, not a small picture beside an
    // empty text.
    const uint32_t blue = GetStandardColor(12);
    p.Choose(CKepPrintFormatPage::kColor, 12);
    ASSERT_EQ(colour->currentData().toUInt(), blue);
    const QImage field = colour->grab().toImage();
    // A third of the way across and halfway down is inside the field, clear of the border and of
    // the drop arrow at the right.
    const QColor middle = field.pixelColor(field.width() / 3, field.height() / 2);
    // A colour number holds red in its lowest byte, then green, then blue. 0x123456 would be red
    // 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(middle, QColor(int(blue & 0xFF), int((blue >> 8) & 0xFF), int((blue >> 16) & 0xFF)));
    EXPECT_EQ(colour->height(), p.Item(CKepPrintFormatPage::kFont)->height());

    const KepColor group = CKepThemeXP().GetGroupTextColor();
    EXPECT_EQ(p.Item(CKepPrintFormatPage::kElementsLabel)->palette().color(QPalette::WindowText),
              QColor(int(group & 0xFF), int((group >> 8) & 0xFF), int((group >> 16) & 0xFF)));
}

TEST(KepPrintFormatPageTest, TheFontListIsOneSortedListOfEveryFace)
{
    FormatPage p;
    QComboBox* faces = p.Combo(CKepPrintFormatPage::kFont);
    // Every element shows its face, or its source element's, even where the system lacks it
    // (the stock faces on most systems); showing each element lists such a face once.
    p.settings.GetElement(106)->SetFace("No Such Face Here");
    // The second pass shows every element again when missing faces have already been added to the
    // list. A face added twice would then be caught by the comparison of neighbours below.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < p.List()->count(); ++row) {
            p.List()->setCurrentRow(row);
            const std::string name = p.List()->item(row)->text().toStdString();
            if (name.ends_with("Lines")) {
                EXPECT_EQ(faces->currentIndex(), -1) << name << " has no font";
                continue;
            }
            EXPECT_GE(faces->currentIndex(), 0) << name;
            EXPECT_FALSE(faces->currentText().trimmed().isEmpty()) << name;
        }
    }
    p.ShowElement(" Banner Text");
    EXPECT_EQ(faces->currentText().toStdString(), " No Such Face Here");
    ASSERT_GT(faces->count(), 0);
    for (int i = 1; i < faces->count(); ++i) {
        const QString before = faces->itemText(i - 1);
        const QString after = faces->itemText(i);
        // The order ignores case but the check for repeats does not, so two faces that differ only
        // in case may stand side by side.
        EXPECT_LE(before.compare(after, Qt::CaseInsensitive), 0) << before.toStdString() << " before " << after.toStdString();
        EXPECT_NE(before, after) << "each face once";
    }
    // The face names are converted from code page 1252 and given the leading blank of the list
    // entries before they are looked up.
    for (const std::string& face : KepListOutlineFaces(true))
        EXPECT_GE(faces->findText(QString::fromStdString(Cp1252ToUtf8(" " + face))), 0) << "symbol face " << face;
}
