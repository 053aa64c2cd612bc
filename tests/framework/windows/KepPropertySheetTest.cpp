/*
 * Runs property sheets and wizards with small pages from the test forms and checks their buttons,
 * page order, placement and apply logic. DoModal blocks in its own event loop, so the modal tests
 * queue a zero timer beforehand; its callback runs once the sheet is open, inspects it and must
 * close it, or DoModal would not return. Results are copied to locals inside the callback and
 * mostly compared after the sheet has closed. Two small subclasses count OnOK calls and record
 * page activations in place of real page work.
 */
#include "framework/windows/KepPropertyPage.h"
#include "framework/windows/KepPropertySheet.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepWindowTheme.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/VrxApp.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

const std::string kForms = std::string(KES_TEST_DATA) + "/ui/forms";

// Stands for a page with settings: a call to OnOK is the moment a real page would store them, so
// the count shows how often that happened.
class CountingPage : public CKepPropertyPage {
public:
    explicit CountingPage(int id) : CKepPropertyPage(id, 0) {}
    int oks = 0;
    void OnOK() override { ++oks; }
};

// Notes the dialog number of each page as it is activated, in order, so that a test can compare
// the whole sequence.
class RecordingSheet : public CKepPropertySheet {
public:
    using CKepPropertySheet::CKepPropertySheet;
    std::vector<int> activated;
    void OnPageActivated(CKepPropertyPage* page) override { activated.push_back(page->GetDialogId()); }
};

class PropertySheetTest : public ::testing::Test {
protected:
    // Only the form folder is prepared; a test that changes the window services or the tool tip
    // font restores them itself.
    void SetUp() override { KepForms::SetFolders({kForms}); }
};

TEST_F(PropertySheetTest, PadTitleAddsBlanksOnBothEnds) {
    struct Case {
        const char* title;
        size_t minimum;
        const char* padded;
    };
    // The blanks missing up to the minimum are split evenly over both ends: "Midi" lacks 6 and
    // gets 3 on each side. An odd shortage is rounded up, so "Abc" lacks 1, gets one blank at each
    // end and becomes 5 long. Text already long enough stays as it is.
    const Case cases[] = {{"Midi", 10, "   Midi   "}, {"Sounds", 10, "  Sounds  "}, {"Instrument", 10, "Instrument"},
                          {"Abc", 4, " Abc "}, {"", 2, "  "}};
    for (const Case& c : cases)
        EXPECT_EQ(KepPadText(c.title, c.minimum), c.padded) << c.title;

    CountingPage page(9101);
    EXPECT_EQ(page.GetTitle(), "First");  // from the form
    page.PadTitle(9);
    EXPECT_EQ(page.GetTitle(), "  First  ");
}

TEST_F(PropertySheetTest, WizardButtonsFollowThePagePlace) {
    RecordingSheet wizard("Import Midi");
    wizard.SetWizardMode(true);
    // The pages live on the stack and are declared after the sheet, so they are destroyed before
    // it and a Qt parent does not get to delete them.
    CountingPage a(9101), b(9102), c(9103);
    wizard.AddPage(&a);
    wizard.AddPage(&b);
    wizard.AddPage(&c);
    // The first page has no way back, and the last offers Finish instead of Next.
    const uint32_t expected[] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH};
    std::vector<uint32_t> seen;
    std::vector<int> activatedSeen;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 3; ++i) {
            // The first round presses nothing and records the state in which the wizard opened.
            if (i > 0)
                wizard.PressButton(ID_WIZNEXT);
            KepDeliverPosted();  // the buttons are posted
            seen.push_back(wizard.GetWizardButtons());
        }
        EXPECT_TRUE(wizard.GetButton(ID_WIZFINISH)->isVisible());
        // Copied while the wizard is still running, so nothing that happens on closing can add to
        // the sequence.
        activatedSeen = wizard.activated;
        wizard.PressButton(ID_WIZFINISH);
    });
    // DoModal returns the number of the button that ended the sheet.
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(seen, std::vector<uint32_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(activatedSeen, (std::vector<int>{9101, 9102, 9103}));
}

TEST_F(PropertySheetTest, ModifiedDrivesApplyOnlyWhenTheSheetSaysSo) {
    RecordingSheet sheet("Options");
    CountingPage a(9101), b(9102);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.SetActivePage(0);
    // Without an Apply function the page still remembers that it was modified, but the button
    // stays grey.
    sheet.SetHasApply(false);
    a.SetModified(true);
    EXPECT_TRUE(a.IsModified());
    EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
    sheet.SetHasApply(true);
    a.SetModified(true);
    EXPECT_TRUE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());

    sheet.ApplyAllPages(false);  // clears without OK
    EXPECT_FALSE(a.IsModified());
    EXPECT_EQ(a.oks, 0);
    EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
    // Page a is unmodified by now and still gets its OnOK, so having been shown decides, not the
    // modified flag. Page b was never made active and is skipped.
    sheet.ApplyAllPages(true);  // pages never shown are not asked
    EXPECT_EQ(a.oks, 1);
    EXPECT_EQ(b.oks, 0);

    // A page given its help topic again starts unmodified.
    b.SetModified(true);
    // Setting the topic also clears the modified flag raised just before.
    b.SetHelp(9102, 0);
    EXPECT_FALSE(b.IsModified());
}

// A sheet greys its OK while the user has tabbed to it: Enter then presses the grey OK and does
// nothing; the focus does not slip on to Cancel, where Enter would drop the sheet.
TEST_F(PropertySheetTest, EnterAfterOKGreysWhileFocusedDoesNotCancel) {
    RecordingSheet sheet("Adjust");
    CountingPage page(9101);
    sheet.AddPage(&page);
    QTimer::singleShot(0, [&] {
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QPushButton* ok = sheet.GetButton(IDOK);
        ok->setFocus();
        sheet.EnableOK(false);
        EXPECT_FALSE(ok->isEnabled());
        // Disabling the focused button may leave no focus widget at all; the key then goes to the
        // sheet itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &sheet, Qt::Key_Return);
        QApplication::processEvents();
        // A sheet still open means Enter did nothing, and it is ended with IDOK. Had Enter reached
        // Cancel, the sheet would be closed already and DoModal would return another value, which
        // fails the check below.
        if (sheet.isVisible())
            sheet.EndDialog(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(PropertySheetTest, ApplyNowStoresAModifiedPageOnce) {
    RecordingSheet sheet("Options");
    CountingPage a(9101);
    sheet.AddPage(&a);
    sheet.SetHasApply(true);
    sheet.SetActivePage(0);
    a.SetModified(true);
    // The click is handled before it returns, so the count and the flag can be checked without
    // running events.
    sheet.GetButton(ID_APPLY_NOW)->click();
    EXPECT_EQ(a.oks, 1);
    EXPECT_FALSE(a.IsModified()) << "a later Apply or OK would store the same again";
}

TEST_F(PropertySheetTest, PagesTalkToTheirSheetAndFocusLater) {
    RecordingSheet sheet("Options");
    CountingPage a(9101);
    sheet.AddPage(&a);
    sheet.SetActivePage(0);
    EXPECT_EQ(a.SendToSheet(1060, 0), 0);
    EXPECT_EQ(a.GetSheet(), &sheet);
    sheet.show();
    // The focus request is posted, not carried out at once, so it takes effect when the posted
    // messages are delivered below.
    a.SetFocusLater(1200);
    a.SetFocusLater(4711);  // no such control: ignored
    KepDeliverPosted();
    // The page reaches its sheet's OK button through the sheet it was added to.
    a.EnableSheetOK(false);
    EXPECT_FALSE(sheet.GetButton(IDOK)->isEnabled());
    EXPECT_TRUE(KepIsWindowThemeOff(&a)) << "a page draws its classic background";
    EXPECT_FALSE(KepIsWindowThemeOff(&sheet));
}

// Opened with the outer sheet or one of its pages as parent (the part setup sheet from the
// song sheet's track page, the thru sheet from the MIDI page).
TEST_F(PropertySheetTest, ASheetFromASheetOpensOneCaptionBelowAndRight) {
    for (const bool fromPage : {false, true}) {
        RecordingSheet outer("Outer");
        CountingPage a(9101);
        outer.AddPage(&a);
        outer.setGeometry(100, 120, 400, 300);
        outer.show();
        outer.SetActivePage(0);
        // The cast gives both branches a common pointer type, as a page and a sheet do not convert
        // to each other.
        RecordingSheet inner("Inner", fromPage ? static_cast<QWidget*>(&a) : &outer);
        CountingPage b(9102);
        inner.AddPage(&b);
        QRect placed;
        QTimer::singleShot(0, [&] {
            // Read while the inner sheet is open, since its place is decided as it opens.
            placed = inner.geometry();
            inner.PressButton(IDCANCEL);
        });
        inner.DoModal();
        const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const QRect r = outer.geometry();
        // The inner sheet takes over the outer one's size and moves by one caption height both
        // ways. With a caption of 24 pixels and the outer sheet at (100, 120), it opens at (124,
        // 144), 400 by 300.
        EXPECT_EQ(placed, QRect(r.left() + caption, r.top() + caption, r.width(), r.height())) << fromPage;
    }
}

// A wizard fits its page area to a width in dialog units as it opens, as the package wizard does.
class FittedSheet : public RecordingSheet {
public:
    FittedSheet(const std::string& caption, QWidget* parent, int units) : RecordingSheet(caption, parent), units_(units) {}

protected:
    bool OnInitDialog() override {
        // The base class goes first, so the width is fitted on a sheet that is already set up.
        RecordingSheet::OnInitDialog();
        FitWidth(units_);
        return true;
    }

private:
    // Width of the page area in dialog units, not pixels.
    int units_;
};

TEST_F(PropertySheetTest, FitWidthSizesThePageAreaInDialogUnitsAndCentres) {
    QWidget owner;
    // Large enough for the sheet to be centred with room to spare on both sides.
    owner.setGeometry(50, 60, 1400, 1000);
    for (const bool wizard : {false, true}) {
        FittedSheet sheet("Package", &owner, 300);
        sheet.SetWizardMode(wizard);
        CountingPage a(9101);
        sheet.AddPage(&a);
        int opened = 0, narrowed = 0, widened = 0, expected = 0, wider = 0;
        QRect frame, openFrame;
        QTimer::singleShot(0, [&] {
            openFrame = sheet.frameGeometry();
            // A horizontal dialog unit is a quarter of the font's base width, so a base width of 8
            // would make 300 units 300 * 8 / 4 = 600 pixels. The page's own font is the measure.
            expected = MulDiv(300, KepGetDialogBaseUnits(a.font()).cx, 4);
            wider = MulDiv(340, KepGetDialogBaseUnits(a.font()).cx, 4);
            opened = a.width();
            // Widened by 200 pixels first, so the fit to 300 units has to shrink the sheet and not
            // just leave it alone.
            sheet.ResizeSheet(QSize(sheet.width() + 200, sheet.height()));
            sheet.FitWidth(300);
            // Lets pending layout work finish before the page's width is read.
            QApplication::processEvents();
            narrowed = a.width();
            frame = sheet.frameGeometry();
            sheet.FitWidth(340);
            QApplication::processEvents();
            widened = a.width();
            sheet.PressButton(IDCANCEL);
        });
        sheet.DoModal();
        ASSERT_GT(expected, 300) << "wider than the page's form, so the width is the sheet's choice";
        EXPECT_EQ(opened, expected) << "wizard " << wizard;
        EXPECT_EQ(narrowed, expected);
        EXPECT_EQ(widened, wider);
        // Centred as it opens, at the size its first page gives it, and again when narrowed.
        for (const QRect& placed : {openFrame, frame}) {
            // One pixel of tolerance covers the rounding when an odd size is halved.
            EXPECT_NEAR(placed.center().x(), owner.geometry().center().x(), 1) << "wizard " << wizard;
            EXPECT_NEAR(placed.center().y(), owner.geometry().center().y(), 1) << "wizard " << wizard;
        }
    }
}

TEST_F(PropertySheetTest, PagesWithAHelpTopicGiveTheSheetAHelpButton) {
    KepWindowServices& services = KepGetWindowServices();
    // Kept because the fixture does not reset the services, and the lambda below refers to a local
    // of this test.
    const KepWindowServices saved = services;
    std::vector<uint32_t> shown;
    services.getHelpTopic = [](uint32_t dialogId, uint16_t) { return dialogId == 9101 ? 700u : 0u; };
    services.showHelpTopic = [&shown](uint32_t topic) { shown.push_back(topic); };
    {
        RecordingSheet sheet("Options");
        CountingPage helped(9101), plain(9102);
        sheet.AddPage(&helped);
        sheet.AddPage(&plain);
        // Each flag starts as the opposite of what is expected, so the test also fails if the
        // callback never runs.
        bool visible = false, enabledFirst = false, enabledSecond = true;
        QTimer::singleShot(0, [&] {
            visible = sheet.GetButton(IDHELP)->isVisible();
            enabledFirst = sheet.GetButton(IDHELP)->isEnabled();
            // Help is asked for while the first page is active, which gives topic 700. After the
            // switch to the page without a topic the button is greyed but not hidden.
            sheet.PressButton(IDHELP);
            sheet.SetActivePage(1);
            enabledSecond = sheet.GetButton(IDHELP)->isEnabled();
            sheet.PressButton(IDCANCEL);
        });
        sheet.DoModal();
        EXPECT_TRUE(visible);
        EXPECT_TRUE(enabledFirst);
        EXPECT_FALSE(enabledSecond);
        EXPECT_EQ(shown, std::vector<uint32_t>{700});
    }
    {
        RecordingSheet sheet("Plain");
        CountingPage plain(9102);
        // No page of this sheet has a topic, so the button is hidden altogether.
        sheet.AddPage(&plain);
        bool visible = true;
        QTimer::singleShot(0, [&] {
            visible = sheet.GetButton(IDHELP)->isVisible();
            sheet.PressButton(IDCANCEL);
        });
        sheet.DoModal();
        EXPECT_FALSE(visible);
    }
    services = saved;
}

}  // namespace

TEST_F(PropertySheetTest, PageToolTipsShowTheControlTextInThePageFont) {
    const QFont before = QToolTip::font();
    QFont other(QStringLiteral("Serif"));
    // Far from the page's own font, so that the comparison below cannot succeed by chance.
    other.setPointSize(31);
    QToolTip::setFont(other);
    RecordingSheet sheet("Options");
    CountingPage a(9101);
    sheet.AddPage(&a);
    sheet.SetActivePage(0);
    // The page has to be activated before this, as the tips are read from its controls.
    a.AddToolTips({1200});
    QWidget* option = a.GetDlgItem(1200);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->toolTip().toStdString(), "First option");
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), option->mapToGlobal(QPoint(2, 2)));
    // Showing the tip is what switches the shared tool tip font to the page's.
    QApplication::sendEvent(option, &help);
    const QFont pageFont = VrxGetAppFont(false, false);
    EXPECT_EQ(QToolTip::font().family().toStdString(), pageFont.family().toStdString());
    EXPECT_EQ(QToolTip::font().pointSizeF(), pageFont.pointSizeF());
    QToolTip::hideText();
    QToolTip::setFont(before);

    // A second list replaces the first; an empty one changes nothing.
    a.AddToolTips({});
    EXPECT_EQ(option->toolTip().toStdString(), "First option");
    // This list is not empty, so it replaces the old one and clears the tip of 1200, which it does
    // not name.
    a.AddToolTips({9999});
    EXPECT_TRUE(option->toolTip().isEmpty());
}
