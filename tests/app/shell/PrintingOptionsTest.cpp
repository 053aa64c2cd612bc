/*
 * Drives the program's printing sheet, report choice and print preview through a CKestrovaApp and
 * checks what ends up in its CConfigManager. PrintingApp replaces the running of a sheet:
 * whileOpen acts on the sheet and sheetAnswer is given as its result. Edits go into the sheet's
 * copies of the settings groups, and an apply command sent to the frame, or a button of the sheet,
 * stores them. Commands that open the mode dialog or the preview return only once these are
 * closed, so a timer that works them has to be started before the command. The fixture gives each
 * test a program and a home folder of its own.
 */
#include "app/product/ConfigManager.h"
#include "AssertCapture.h"
#include "app/shell/KestrovaApp.h"
#include "framework/printpages/KepReportModeDlg.h"
#include "app/shell/PrintingSheet.h"
#include "framework/controls/KepButton.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepFrame.h"
#include "framework/printpages/KepPrintFormatPage.h"
#include "framework/printpages/KepPrintPagePage.h"
#include "framework/printpages/KepPrintTitlePage.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "music/notation/RynStaffSettings.h"
#include "music/printing/RynReportManager.h"
#include "music/printpages/RynReportModeDlg.h"
#include "music/printpages/RynStaffPage.h"
#include "music/printpages/RynPrintBriefPage.h"
#include "music/printpages/RynPrintFramePage.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynFrameSettings.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/tutorials/controls/KepPrintTopicPage.h"
#include "music/views/RynSongZone.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/vrmulti/VrmConfig.h"
#include "tests/app/shell/ShellTestFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// The program with its printing sheet run by the test.
class PrintingApp : public CKestrovaApp {
public:
    // The missing start-up song's message is answered without a box.
    int ShowMessage(int, const std::vector<KepMessageField>&, unsigned) override { return kKepIdNo; }
    // Stays set until it is replaced, and runs again for each printing sheet opened. Many tests
    // capture their locals by reference, so no sheet may be opened once those locals are gone.
    std::function<void(CPrintingSheet&)> whileOpen;
    void BeginWaitCursor() override
    {
        waits.push_back("begin");
        CKestrovaApp::BeginWaitCursor();
    }
    void EndWaitCursor() override
    {
        waits.push_back("end");
        CKestrovaApp::EndWaitCursor();
    }
    // The wait cursor calls in the order they came, noted before the base class acts on them. A
    // test that wants a single stretch clears the list first.
    std::vector<std::string> waits;
    // With IDOK RunPrintingSheet returns true and with IDCANCEL false, whatever whileOpen did to
    // the sheet. Tests of Apply choose IDCANCEL to show that the stored values do not depend on
    // OK.
    int sheetAnswer = IDOK;

protected:
    // The base class is not called, so no modal loop runs here. A test that needs one calls
    // DoModal from whileOpen; one that needs focus shows the sheet there itself.
    int RunSheet(CKepPropertySheet& sheet) override
    {
        if (auto* printing = dynamic_cast<CPrintingSheet*>(&sheet); printing != nullptr && whileOpen)
            whileOpen(*printing);
        return sheetAnswer;
    }
};

// Owns the program and the folder it lives in. A test may replace app_ to act out a restart; home_
// stays, and with it whatever settings the first program left there.
class PrintingOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.Create("kes-printing"));
        app_ = std::make_unique<PrintingApp>();
        app_->ConfigureService(home_.QuietService());
        // The song named here is not in the folder. ShowMessage answers the message about it with
        // No, and tests that depend on a song check GetCurrentSong first.
        ASSERT_TRUE(app_->InitInstance({home_.Path().string() + "/none.vrs"}));
    }
    void TearDown() override
    {
        // The program goes before its folder, so that anything it still writes while closing finds
        // the folder in place.
        app_.reset();
        home_.Remove();
    }
    ShellTestFolder home_;
    std::unique_ptr<PrintingApp> app_;
};

} // namespace

// Builds the sheets directly from the store instead of through RunPrintingSheet, so only their
// make-up is looked at and nothing is applied.
TEST_F(PrintingOptionsTest, EachReportHasItsPagesOnCopiesOfItsGroups)
{
    const CConfigManager& store = *app_->GetConfigManager();
    CPrintingSheet tutorials(1, store, false, nullptr);
    // The caption is the string table's, so a translated table names the sheet too.
    EXPECT_EQ(KepLoadString(26632), "Printing Options");
    EXPECT_EQ(tutorials.windowTitle().toStdString(), KepLoadString(26632));
    ASSERT_EQ(tutorials.GetPageCount(), 3);
    EXPECT_NE(dynamic_cast<CKepPrintTopicPage*>(tutorials.GetPageAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CKepPrintFormatPage*>(tutorials.GetPageAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<CKepPrintPagePage*>(tutorials.GetPageAt(2)), nullptr);
    ASSERT_NE(tutorials.GetTopicCopy(), nullptr);
    // For types 5 and 6 own is 1: the format page is at index 1 and there are 3 pages. For type 7
    // it is 0: the format page comes first and there are 2. Opened through RunPrintingSheet with a
    // song loaded, type 7 has its staff page in front as well, as a test below shows.
    for (const uint16_t type : {5, 6, 7}) {
        CPrintingSheet sheet(type, store, false, nullptr);
        // The chord and lyric sheets open with their own page.
        const int own = type == 7 ? 0 : 1;
        ASSERT_EQ(sheet.GetPageCount(), 2 + own) << type;
        EXPECT_NE(dynamic_cast<CKepPrintFormatPage*>(sheet.GetPageAt(own)), nullptr) << type;
        ASSERT_NE(sheet.GetFormatCopy(), nullptr) << type;
        EXPECT_NE(sheet.GetFormatCopy(), store.GetFormatSettings(type)) << "a copy, not the live group";
        ASSERT_NE(sheet.GetPageCopy(), nullptr) << type;
        EXPECT_NE(sheet.GetPageCopy(), store.GetPageSettings(type)) << "a copy, not the live group";
        // The copy has to start from the stored values, or applying it would overwrite the
        // settings the user never touched.
        EXPECT_EQ(sheet.GetPageCopy()->marginLeft, store.GetPageSettings(type)->marginLeft) << type;
    }
}

TEST_F(PrintingOptionsTest, AppliedPageSetUpIsStoredForItsReportOnly)
{
    app_->whileOpen = [this](CPrintingSheet& sheet) {
        sheet.GetPageCopy()->marginLeft = 40;
        sheet.GetPageCopy()->footerCentre = 103;
        // The edits above reach the copy only. The command goes to the frame, as a page's Apply
        // does, while the sheet is still open.
        app_->GetFrame()->OnCmdMsg(CKepPrintPagePage::kApplyCommand);
    };
    // Taken before the sheet opens, so the last check compares report 6 with its own earlier
    // margin and not with an assumed default.
    const int before = app_->GetConfigManager()->GetPageSettings(6)->marginLeft;
    EXPECT_TRUE(app_->RunPrintingSheet(5, nullptr));
    EXPECT_EQ(app_->GetPrintingSheet(), nullptr); // closed again
    EXPECT_EQ(app_->GetConfigManager()->GetPageSettings(5)->marginLeft, 40);
    EXPECT_EQ(app_->GetConfigManager()->GetPageSettings(5)->footerCentre, 103);
    EXPECT_EQ(app_->GetConfigManager()->GetPageSettings(6)->marginLeft, before);
}

// A margin still being typed when Alt+A presses Apply is the margin applied, as when Apply
// is clicked: the press leaves the box first.
TEST_F(PrintingOptionsTest, AltAAppliesTheMarginStillBeingTyped)
{
    app_->whileOpen = [this](CPrintingSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            auto* page = dynamic_cast<CKepPrintPagePage*>(sheet.GetPageAt(i));
            if (page == nullptr)
                continue;
            sheet.SetActivePage(i);
            // No modal loop has shown the sheet, so it is shown and made active here: the box can
            // have the keyboard focus only in an active window.
            sheet.show();
            sheet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            // Another change has made Apply available already.
            qobject_cast<QAbstractButton*>(page->GetDlgItem(CKepPrintPagePage::kMirror))->click();
            KepDeliverPosted();
            ASSERT_TRUE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
            auto* edit = qobject_cast<QLineEdit*>(page->GetDlgItem(CKepPrintPagePage::kMarginLeft));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
            // Selects the old figure, so that 40 replaces it instead of being typed into it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("40"));
            QTest::keyClick(edit, Qt::Key_A, Qt::AltModifier);
            // The button's press shows before it acts: wait for the margin it applies.
            EXPECT_TRUE(QTest::qWaitFor([this] { return app_->GetConfigManager()->GetPageSettings(5)->marginLeft == 40; },
                                        30000));
            KepDeliverPosted();
            sheet.hide();
        }
    };
    // The sheet is answered with Cancel, so the margin and the mirror setting checked below can
    // only have been stored by Apply.
    app_->sheetAnswer = IDCANCEL;
    app_->RunPrintingSheet(5, nullptr);
    EXPECT_EQ(app_->GetConfigManager()->GetPageSettings(5)->marginLeft, 40);
    EXPECT_TRUE(app_->GetConfigManager()->GetPageSettings(5)->mirror);
}

// The largest margin is a third of the page's printable size, measured on the paper a print job
// takes (a PDF page without a printer), so a margin typed too large is lowered to it.
TEST_F(PrintingOptionsTest, AMarginTooLargeIsLoweredToAThirdOfThePaper)
{
    // Letter paper measures 215.9 by 279.4 mm, and a third of that is 71.97 and 93.13: hence the
    // upper bounds 72 and 93. The lower bounds 60 and 80 leave room for edges of different
    // printers. Landscape swaps the two pairs.
    struct Case {
        bool landscape;
        int widthLow, widthHigh; // a third of 8.5 or 11 inches in millimetres, less the unprintable edge
        int heightLow, heightHigh;
    } cases[] = {{false, 60, 72, 80, 93}, {true, 80, 93, 60, 72}};
    for (const Case& c : cases) {
        KepDevMode letter;
        letter.fields = KepDevMode::kOrientation | KepDevMode::kPaperSize;
        letter.orientation = c.landscape ? 2 : 1;
        letter.paperSize = 1;
        app_->GetPrinter().SetDevMode(letter);
        // Both start below every lower bound, so a sheet on which no page set-up page was found
        // fails the checks.
        int left = 0;
        int top = 0;
        app_->whileOpen = [&left, &top](CPrintingSheet& sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                auto* page = dynamic_cast<CKepPrintPagePage*>(sheet.GetPageAt(i));
                if (page == nullptr)
                    continue;
                sheet.SetActivePage(i);
                // 99 lies above every upper bound in the table, so what is left in a box after
                // typing it is the limit itself and not the figure typed.
                for (const int id : {CKepPrintPagePage::kMarginLeft, CKepPrintPagePage::kMarginTop}) {
                    auto* edit = qobject_cast<QLineEdit*>(page->GetDlgItem(id));
                    ASSERT_NE(edit, nullptr);
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClicks(edit, QStringLiteral("99"));
                    // Return ends the typing; the box is read right after it and must hold the
                    // lowered figure by then.
                    QTest::keyClick(edit, Qt::Key_Return);
                    (id == CKepPrintPagePage::kMarginLeft ? left : top) = edit->text().toInt();
                }
            }
        };
        app_->sheetAnswer = IDCANCEL;
        app_->RunPrintingSheet(5, nullptr);
        EXPECT_GE(left, c.widthLow) << c.landscape;
        EXPECT_LE(left, c.widthHigh) << c.landscape;
        EXPECT_GE(top, c.heightLow) << c.landscape;
        EXPECT_LE(top, c.heightHigh) << c.landscape;
    }
}

TEST_F(PrintingOptionsTest, TheStaffSheetsStaffPageIsStoredForThePrintout)
{
    ASSERT_NE(app_->GetCurrentSong(), nullptr);
    // Noted in locals because the sheet is gone again when RunPrintingSheet returns.
    int pages = 0;
    std::string title;
    app_->whileOpen = [&](CPrintingSheet& sheet) {
        pages = sheet.GetPageCount();
        ASSERT_NE(dynamic_cast<CRynStaffPage*>(sheet.GetPageAt(0)), nullptr);
        EXPECT_NE(dynamic_cast<CKepPrintFormatPage*>(sheet.GetPageAt(1)), nullptr);
        EXPECT_NE(dynamic_cast<CKepPrintPagePage*>(sheet.GetPageAt(2)), nullptr);
        title = sheet.GetPageAt(0)->GetTitle();
        ASSERT_NE(sheet.GetStaffCopy(), nullptr);
        EXPECT_NE(sheet.GetStaffCopy(), app_->GetConfigManager()->GetStaffSettings()) << "a copy";
        EXPECT_EQ(sheet.GetStaffCopy()->GetVariant(), 0) << "the printout's settings";
        sheet.GetStaffCopy()->m_staveSize = 180;
        // Each page has an apply command of its own; this one stores the staff copy, which is then
        // looked for in the settings after the sheet has closed.
        app_->GetFrame()->OnCmdMsg(CRynStaffPage::kApplyCommand);
    };
    EXPECT_TRUE(app_->RunPrintingSheet(7, nullptr));
    EXPECT_EQ(pages, 3);
    EXPECT_NE(title.find("Staff Sheet"), std::string::npos);
    EXPECT_EQ(app_->GetConfigManager()->GetStaffSettings()->m_staveSize, 180);
}

// Runs two reports one after the other on the same program, so the second can also show that it
// leaves the first one's stored settings alone.
TEST_F(PrintingOptionsTest, TheChordAndLyricSheetPagesAreStoredForThePrintout)
{
    app_->whileOpen = [this](CPrintingSheet& sheet) {
        ASSERT_NE(dynamic_cast<CRynPrintFramePage*>(sheet.GetPageAt(0)), nullptr);
        ASSERT_NE(sheet.GetFrameCopy(), nullptr);
        // The sheet for type 5 has no brief copy: code working on a sheet has to check for null
        // before it uses the copy of a group.
        EXPECT_EQ(sheet.GetBriefCopy(), nullptr);
        EXPECT_NE(sheet.GetFrameCopy(), app_->GetConfigManager()->GetFrameSettings()) << "a copy";
        sheet.GetFrameCopy()->lineQuarters = 24;
        app_->GetFrame()->OnCmdMsg(CRynPrintFramePage::kApplyCommand);
    };
    EXPECT_TRUE(app_->RunPrintingSheet(5, nullptr));
    EXPECT_EQ(app_->GetConfigManager()->GetFrameSettings()->lineQuarters, 24);

    app_->whileOpen = [this](CPrintingSheet& sheet) {
        ASSERT_NE(dynamic_cast<CRynPrintBriefPage*>(sheet.GetPageAt(0)), nullptr);
        ASSERT_NE(sheet.GetBriefCopy(), nullptr);
        sheet.GetBriefCopy()->beatChar = ':';
        app_->GetFrame()->OnCmdMsg(CRynPrintBriefPage::kApplyCommand);
    };
    EXPECT_TRUE(app_->RunPrintingSheet(6, nullptr));
    EXPECT_EQ(app_->GetConfigManager()->GetBriefSettings()->beatChar, ':');
    EXPECT_EQ(app_->GetConfigManager()->GetFrameSettings()->lineQuarters, 24) << "the chord sheet's stays";
}

TEST_F(PrintingOptionsTest, AppliedFormattingIsStoredForItsReportOnly)
{
    app_->whileOpen = [this](CPrintingSheet& sheet) {
        sheet.GetFormatCopy()->SetColorPrinting(false);
        app_->GetFrame()->OnCmdMsg(CKepPrintFormatPage::kApplyCommand);
    };
    const bool before = app_->GetConfigManager()->GetFormatSettings(5)->IsColorPrinting();
    // Colour has to be on to begin with, or finding it off afterwards would prove nothing.
    ASSERT_TRUE(app_->GetConfigManager()->GetFormatSettings(6)->IsColorPrinting());
    EXPECT_TRUE(app_->RunPrintingSheet(6, nullptr));
    EXPECT_FALSE(app_->GetConfigManager()->GetFormatSettings(6)->IsColorPrinting());
    EXPECT_EQ(app_->GetConfigManager()->GetFormatSettings(5)->IsColorPrinting(), before);
}

TEST_F(PrintingOptionsTest, TheTutorialsTitlePageComesAndGoesWithAllTutorialsAndIsStored)
{
    app_->whileOpen = [this](CPrintingSheet& sheet) {
        ASSERT_NE(sheet.GetTitlePage(), nullptr);
        CKepPropertyPage* topic = sheet.GetPageAt(0);
        // Message 1 from the topic page asks the sheet to show the title page (1) or take it away
        // (0). Message 2, used below, answers with the address of the title in the sheet's copy,
        // passed as an integer, hence the cast.
        topic->SendToSheet(1, 1);
        EXPECT_TRUE(sheet.IsTitlePageShown());
        topic->SendToSheet(1, 1);
        // The tutorials sheet has three pages and the title page makes four. Asking for it a
        // second time must not add a fifth.
        EXPECT_EQ(sheet.KepSheetWnd::GetPageCount(), 4) << "one title page only";
        sheet.GetTitleCopy()->title = "Lessons";
        EXPECT_EQ(*reinterpret_cast<const std::string*>(topic->SendToSheet(2, 0)), "Lessons");
        topic->SendToSheet(1, 0);
        EXPECT_FALSE(sheet.IsTitlePageShown());
        // The title page is hidden by now; its command must store the title all the same.
        app_->GetFrame()->OnCmdMsg(CKepPrintTitlePage::kApplyCommand);
    };
    EXPECT_TRUE(app_->RunPrintingSheet(1, nullptr));
    EXPECT_EQ(app_->GetConfigManager()->GetTitleSettings(1)->title, "Lessons");
    // The song's sheets have no title pages.
    CPrintingSheet staff(7, *app_->GetConfigManager(), false, nullptr);
    EXPECT_EQ(staff.GetTitlePage(), nullptr);
}

TEST_F(PrintingOptionsTest, ATitlePageEditHiddenByAnotherScopeIsStillStoredAndOtherInstancesAreTold)
{
    std::vector<uint32_t> scopes;
    CConfigManager* store = app_->GetConfigManager();
    // Takes the place of telling other running instances. Only the reports scope is noted, so the
    // length of scopes is the number of times that scope was announced.
    store->SetScopeSender([&scopes](uint32_t scope, bool) {
        if (scope == kKepScopeReports)
            scopes.push_back(scope);
        return true;
    });
    // Hands the button's command straight to the sheet's window procedure, so the sheet need not
    // be shown or have the focus.
    const auto click = [](CPrintingSheet& sheet, int id) { sheet.WindowProc(WM_COMMAND, WPARAM(id), 0); };
    app_->whileOpen = [&](CPrintingSheet& sheet) {
        CKepPropertyPage* topic = sheet.GetPageAt(0);
        topic->SendToSheet(1, 1);
        sheet.GetTitleCopy()->title = "Lessons";
        // The title was changed in the copy and not typed into the page, so the page has to be
        // marked by hand. Apply goes by this mark, as the second Apply below shows.
        sheet.GetTitlePage()->SetModified(true);
        topic->SendToSheet(1, 0);
        ASSERT_FALSE(sheet.IsTitlePageShown());
        click(sheet, ID_APPLY_NOW);
        EXPECT_EQ(store->GetTitleSettings(1)->title, "Lessons");
        EXPECT_FALSE(sheet.GetTitlePage()->IsModified());
        EXPECT_EQ(scopes, std::vector<uint32_t>{kKepScopeReports});
        EXPECT_EQ(sheet.GetButton(IDCANCEL)->text().toStdString(), "Close") << "Cancel became Close";

        // Nothing changed on the page since: the next Apply leaves the stored title alone.
        sheet.GetTitleCopy()->title = "Other";
        click(sheet, ID_APPLY_NOW);
        EXPECT_EQ(store->GetTitleSettings(1)->title, "Lessons");

        // \"Other\" has been in the copy since before the last Apply; marking the page is all it
        // takes for OK to store it.
        sheet.GetTitlePage()->SetModified(true);
        click(sheet, IDOK);
        EXPECT_EQ(store->GetTitleSettings(1)->title, "Other");
        // Apply, Apply and OK make three: the second Apply is announced too, although it stored no
        // title.
        EXPECT_EQ(scopes.size(), 3u) << "each Apply and OK";
    };
    EXPECT_TRUE(app_->RunPrintingSheet(1, nullptr));
}

TEST_F(PrintingOptionsTest, PrintPreviewAsksForTheReportShowsItsPagesAndEndsTheReportOnClose)
{
    ASSERT_NE(app_->GetCurrentSong(), nullptr);
    // Item 108 is the choice to show the printing options first. At 0 the preview follows the mode
    // dialog directly.
    app_->GetConfigManager()->SetHiddenItem(108, 0);
    bool asked = false;
    int pages = 0;
    bool done = false;
    // Looks at the active modal window every 20 ms and acts on what it finds: the mode dialog is
    // answered, the preview is counted and closed. It arms itself again until done is set, since
    // the preview shows only some time after the dialog is answered.
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            asked = true;
            qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(2);
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
            pages = preview->View().GetPageCount();
            // With this variable set to a file path the preview is saved there as a picture, to be
            // looked at by eye. The outcome of the test does not depend on it.
            if (const char* picture = std::getenv("KES_PREVIEW_PICTURE"))
                preview->grab().save(picture);
            preview->Command(CKepPreviewWindow::kCmdClose);
            done = true;
            return;
        }
        if (!done)
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    app_->OnPrintCommand(57609);
    done = true;
    EXPECT_TRUE(asked);
    EXPECT_GE(pages, 1);
    // Type 0 means that no report is active any more.
    EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
}

TEST_F(PrintingOptionsTest, FromASongViewTheReportAsksForASpanOfBarsThatTheSheetIsLaidOutWith)
{
    uint16_t key = 0;
    // The active zone must be a song view; it is from there that the mode dialog is the kind with
    // a range of bars.
    ASSERT_NE(dynamic_cast<CRynSongZone*>(app_->GetActiveZone(key)), nullptr);
    auto* reports = dynamic_cast<CRynReportManager*>(app_->GetReportManager());
    ASSERT_NE(reports, nullptr);
    app_->GetConfigManager()->SetHiddenItem(108, 0);
    // INT32_MIN marks a span never read from the dialog. The laid-out bounds start at 0 instead,
    // so the two pairs cannot agree just because neither was set.
    int32_t chosenFirst = INT32_MIN;
    int32_t chosenLast = INT32_MIN;
    int32_t laidFirst = 0;
    int32_t laidLast = 0;
    bool sheetLaidOut = false;
    bool done = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CRynReportModeDlg*>(modal)) {
            mode->GetRangeCtrl()->GetRadio(1)->click();
            // What the click has posted is delivered before the bounds are read, so they belong to
            // the newly chosen range.
            KepDeliverPosted();
            chosenFirst = mode->GetSpanBound(true);
            chosenLast = mode->GetSpanBound(false);
            qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(2);
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
            // Read while the preview is still open, because closing it ends the report.
            laidFirst = reports->GetFirstBar();
            laidLast = reports->GetLastBar();
            sheetLaidOut = reports->GetSheet() != nullptr;
            preview->Command(CKepPreviewWindow::kCmdClose);
            done = true;
            return;
        } else if (modal != nullptr) {
            // Any other modal window would keep OnPrintCommand from returning. It is reported and
            // closed, so the test fails instead of hanging.
            ADD_FAILURE() << "a song view asks with the span dialog";
            done = true;
            modal->close();
            return;
        }
        if (!done)
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    app_->OnPrintCommand(57609);
    done = true;
    ASSERT_NE(chosenFirst, INT32_MIN) << "the entire song is a span of bars";
    EXPECT_EQ(laidFirst, chosenFirst);
    EXPECT_EQ(laidLast, chosenLast);
    EXPECT_TRUE(sheetLaidOut);
    EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
}

namespace {

// Opens Print Preview from the menu, with the report chosen in the mode dialog, acts on the
// preview and closes it; false when the preview never showed.
bool WithPreview(PrintingApp& app, const std::function<void(CKepPreviewWindow&)>& act)
{
    bool shown = false;
    // A local timer, so no call can come after the function has returned and its locals are gone.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
            qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(2);
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
            // Stopped before act runs: act may open dialogs with event loops of their own, and a
            // timer still running would find the preview or a mode dialog there and act a second
            // time.
            poll.stop();
            shown = true;
            act(*preview);
            // act may have closed the preview itself; it is then not closed again.
            if (preview->isVisible())
                preview->Command(CKepPreviewWindow::kCmdClose);
        }
    });
    poll.start();
    app.OnPrintCommand(57609);
    // Needed when the preview never showed, since only finding it stops the timer earlier.
    poll.stop();
    return shown;
}

// Goes by the paper the view shows and not by the printer's setting, so it tells whether the
// preview itself has turned. Equal sides count as portrait.
bool IsLandscape(const CKepPreviewView& view)
{
    return view.GetPaper().full.width() > view.GetPaper().full.height();
}

} // namespace

// The One/Two Page choice outlives the preview and the program: the next preview opens with
// it, and it is in the user's settings. Until the user chooses, a preview shows one whole page;
// once one page is chosen, it opens zoomed in a step.
TEST_F(PrintingOptionsTest, ThePreviewOpensWithTheLastPageCountChosen)
{
    app_->GetConfigManager()->SetHiddenItem(108, 0);
    // No check below expects 0 pages or zoom -1, so a preview that never showed cannot pass for
    // one that opened properly.
    struct Opened {
        int shown = 0;
        int zoom = -1;
        bool pagesEnabled = false;
    };
    // Opens one preview and notes how it came up before touching anything. With choose set it then
    // switches the page count. Returns that first state together with the count found in the
    // user's settings once the preview is closed.
    const auto preview = [this](bool choose) {
        Opened opened;
        EXPECT_TRUE(WithPreview(*app_, [&](CKepPreviewWindow& window) {
            opened.shown = window.View().GetShownPages();
            opened.zoom = window.View().GetZoom();
            opened.pagesEnabled = window.Button(CKepPreviewWindow::kCmdPages)->isEnabled();
            if (choose) {
                // Zoomed in, the page count cannot be changed, so the zoom goes back before the
                // switch.
                window.Command(CKepPreviewWindow::kCmdZoomOut);
                window.Command(CKepPreviewWindow::kCmdPages);
            }
        }));
        // 99 is a count no check expects: it would stay if LoadRecentFiles did not fill it in.
        uint32_t stored = 99;
        app_->GetConfigManager()->LoadRecentFiles(nullptr, stored);
        return std::make_pair(opened, stored);
    };
    // Four previews in a row: the first opens with one page and chooses nothing. The second opens
    // with one and switches to two, so 2 is stored. The third opens with two and switches back, so
    // 1 is stored. The fourth opens with one page again, but now as a choice, and therefore zoomed
    // in by one step.
    auto [fresh, keptFresh] = preview(false);
    EXPECT_EQ(fresh.shown, 1);
    EXPECT_EQ(fresh.zoom, 0);
    EXPECT_EQ(app_->GetPreviewPages(), 0u) << "nothing chosen, nothing kept";
    auto [first, storedFirst] = preview(true);
    EXPECT_EQ(first.shown, 1);
    EXPECT_EQ(first.zoom, 0);
    EXPECT_EQ(storedFirst, 2u);
    auto [second, storedSecond] = preview(true);
    EXPECT_EQ(second.shown, 2);
    EXPECT_EQ(second.zoom, 0);
    EXPECT_EQ(storedSecond, 1u);
    auto [third, storedThird] = preview(false);
    EXPECT_EQ(third.shown, 1);
    EXPECT_EQ(third.zoom, 1);
    EXPECT_FALSE(third.pagesEnabled) << "zoomed in, the page count cannot change";
    EXPECT_EQ(storedThird, 1u);
    (void)keptFresh;
}

// A sheet compiles its tracks while it is laid out: the wait cursor shows meanwhile and goes
// once the pages are there, every time the sheet is laid out.
TEST_F(PrintingOptionsTest, ASheetIsLaidOutUnderTheWaitCursor)
{
    // Drops whatever waits the start of the program noted, so that only those of the preview are
    // left.
    app_->waits.clear();
    std::vector<std::string> whileShown;
    ASSERT_TRUE(WithPreview(*app_, [&](CKepPreviewWindow& preview) {
        EXPECT_GT(preview.View().GetPageCount(), 0);
        // A copy taken while the preview is open, so the layout that made its pages can be judged
        // apart from anything that happens on closing.
        whileShown = app_->waits;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }));
    // The first pages were laid out under it; so is each layout after the options the preview
    // opens with: pairs of begin and end, never one left open.
    ASSERT_GE(whileShown.size(), 2u);
    // Even places must hold begin and odd places end, with an even number in all. Begin, begin,
    // end, end therefore fails at index 1: waits must not be nested either. An empty list would
    // pass, which is why the size is checked first.
    const auto pairs = [](const std::vector<std::string>& waits) {
        for (size_t i = 0; i < waits.size(); ++i)
            if (waits[i] != (i % 2 == 0 ? "begin" : "end"))
                return false;
        return waits.size() % 2 == 0;
    };
    EXPECT_TRUE(pairs(whileShown));
    EXPECT_TRUE(pairs(app_->waits));
}

// Landscape chosen through Print Setup on the page set-up page of the preview's Options: the
// pages take the new shape at once.
TEST_F(PrintingOptionsTest, LandscapeChosenFromThePreviewsOptionsTurnsItsPages)
{
    app_->GetConfigManager()->SetHiddenItem(108, 0);
    app_->whileOpen = [](CPrintingSheet& sheet) {
        int setup = -1;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (dynamic_cast<CKepPrintPagePage*>(sheet.GetPageAt(i)) != nullptr)
                setup = i;
        ASSERT_GE(setup, 0);
        // Each step runs from the sheet's own event loop; none outlives the sheet.
        auto drive = std::make_shared<std::function<void()>>();
        // A waiting shot shares ownership of drive, so the function is still there when its turn
        // comes. Naming the sheet as context drops the shot if the sheet goes first. The test for
        // an empty function covers a shot that comes after drive is cleared at the end; clearing
        // it also ends the circle in which drive holds next and next holds drive.
        const auto next = [&sheet, drive] { QTimer::singleShot(20, &sheet, [drive] {
            if (*drive)
                (*drive)();
        }); };
        *drive = [&sheet, setup, next] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == &sheet) {
                auto* page = static_cast<CKepPrintPagePage*>(sheet.GetPageAt(setup));
                // The sheet comes by here twice. The first time the printer is unchanged and Print
                // Setup is opened; once that dialog has been accepted with landscape, the change
                // is seen and OK is pressed.
                if (page->IsPrinterChanged()) {
                    sheet.PressButton(IDOK);
                    return;
                }
                sheet.SetActivePage(setup);
                if (auto* button = qobject_cast<QPushButton*>(page->GetDlgItem(CKepPrintPagePage::kPrintSetup))) {
                    // The next step is armed before the click, because the click returns only
                    // after the set-up dialog it opens has closed.
                    next();
                    button->click();
                    return;
                }
            } else if (modal != nullptr && modal->inherits("QPageSetupDialog")) {
                auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"));
                // Without the button both the dialog and the sheet are cancelled, so that DoModal
                // returns and the test fails instead of waiting forever.
                if (landscape == nullptr) {
                    ADD_FAILURE() << "the page set-up dialog offers landscape";
                    static_cast<QDialog*>(modal)->reject();
                    sheet.PressButton(IDCANCEL);
                    return;
                }
                landscape->click();
                static_cast<QDialog*>(modal)->accept();
            }
            next();
        };
        next();
        // Runs the sheet's real modal loop inside RunSheet. Its result is not used: the caller
        // gets sheetAnswer, here IDOK.
        sheet.DoModal();
        *drive = nullptr;
    };
    // Printing options run here as the program runs them.
    bool before = true;
    // before starts as true and after as false, the opposite of what is expected, so neither check
    // passes unless the preview was really looked at.
    bool after = false;
    int pagesAfter = 0;
    ASSERT_TRUE(WithPreview(*app_, [&](CKepPreviewWindow& preview) {
        before = IsLandscape(preview.View());
        // Returns when the options have closed, so the pages can be examined directly afterwards.
        preview.Command(CKepPreviewWindow::kCmdOptions);
        after = IsLandscape(preview.View());
        pagesAfter = preview.View().GetPageCount();
    }));
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_GE(pagesAfter, 1);
}

// Apply on any printing page lays an open preview out at once; Cancel afterwards keeps what
// was applied, and the preview shows it.
TEST_F(PrintingOptionsTest, AppliedPrintingPagesLayAnOpenPreviewOutAgain)
{
    struct Case {
        int command;
        uint16_t report;
    };
    // Each command is paired with a report whose sheet has the page it belongs to; sent with
    // another report it would find no such page.
    const Case cases[] = {
        {CKepPrintFormatPage::kApplyCommand, 6}, {CKepPrintTitlePage::kApplyCommand, 1},
        {0xC004, 1}, // the tutorials' topic page
        {CRynPrintFramePage::kApplyCommand, 5}, {CRynPrintBriefPage::kApplyCommand, 6},
        {CRynStaffPage::kApplyCommand, 7},
    };
    for (const Case& c : cases) {
        // The case is captured by value because whileOpen stays set after this pass of the loop.
        app_->whileOpen = [this, c](CPrintingSheet&) { app_->GetFrame()->OnCmdMsg(c.command); };
        app_->sheetAnswer = IDCANCEL;
        std::vector<std::string> afterApply;
        ASSERT_TRUE(WithPreview(*app_, [&](CKepPreviewWindow&) {
            // The preview's own first layout is left out, so the list holds only what Apply
            // causes.
            app_->waits.clear();
            EXPECT_FALSE(app_->RunPrintingSheet(c.report, nullptr));
            afterApply = app_->waits;
        }));
        // Exactly one pair: Apply lays the pages out once, and the cancelled sheet causes no
        // second layout.
        EXPECT_EQ(afterApply, (std::vector<std::string> {"begin", "end"})) << std::hex << c.command;
    }
}

// Choosing a report turns the printer to that report's page orientation, so the options'
// Page Setup and the print set-up show the paper as the report prints it.
TEST_F(PrintingOptionsTest, ASecondPrintingSheetWhileOneIsOpenIsAnInternalFault)
{
    int opened = 0;
    std::vector<std::string> faults;
    app_->whileOpen = [&](CPrintingSheet&) {
        // Should a second sheet open after all, its call stops here instead of opening a third;
        // opened then counts 2 and fails the check below.
        if (++opened > 1)
            return;
        AssertCapture capture;
        app_->RunPrintingOptions();
        EXPECT_FALSE(app_->RunPrintingSheet(7, nullptr));
        faults = capture.Faults();
    };
    EXPECT_TRUE(app_->RunPrintingSheet(7, nullptr));
    EXPECT_EQ(opened, 1);
    // One fault from RunPrintingOptions and one from RunPrintingSheet: both ways in must refuse.
    ASSERT_EQ(faults.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // what follows the @ is left open.
    for (const std::string& fault : faults)
        EXPECT_EQ(fault.rfind("A1082@", 0), 0u) << fault;
}

TEST_F(PrintingOptionsTest, ChoosingAReportTurnsThePrinterToItsOrientation)
{
    CConfigManager& store = *app_->GetConfigManager();
    store.SetHiddenItem(107, 0); // the options open at once, without a preview first
    // The group is changed in a copy and handed back through SetPageSettings. Only report 7
    // becomes landscape; report 6 is checked to be upright still.
    std::unique_ptr<CKepSettings> copy = store.GetPageSettings(7)->CreateCopy();
    auto* staff = static_cast<CKepPageSettings*>(copy.get());
    staff->landscape = true;
    store.SetPageSettings(7, *staff);
    ASSERT_FALSE(store.GetPageSettings(6)->IsLandscape());
    // Row 0 of the mode dialog is report 7, made landscape above, and row 1 is report 6.
    const struct {
        int row;
        bool landscape;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Turns the printer the wrong way first, so that the right orientation can only come from
        // the report chosen.
        app_->SetPrintOrientation(!c.landscape);
        bool landscape = !c.landscape;
        app_->whileOpen = [this, &landscape](CPrintingSheet&) { landscape = app_->GetPrinter().IsLandscape(); };
        const int row = c.row;
        // Queued before the options are run, since RunPrintingOptions stays in the mode dialog
        // until it is answered.
        QTimer::singleShot(0, [row] {
            auto* mode = dynamic_cast<CKepReportModeDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(mode, nullptr);
            qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(row);
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        });
        app_->RunPrintingOptions();
        EXPECT_EQ(landscape, c.landscape);
        EXPECT_EQ(app_->GetPrinter().IsLandscape(), c.landscape);
    }
}

// Locked credits fix the footers of a song's sheets (Title, Credits, Page Numbers), in the
// Page Setup page and in the printout; other protections leave the user's footers alone.
TEST_F(PrintingOptionsTest, OnlyLockedCreditsLockTheSheetFooters)
{
    CRynSong* song = app_->GetCurrentSong();
    ASSERT_NE(song, nullptr);
    // Only the bit 0x0001 locks the footers: 0x0100 and 0x0004 alone do not, while 0x0301 contains
    // 0x0001 and does.
    const struct {
        uint32_t flags;
        bool locked;
    } cases[] = {{0, false}, {0x0100, false}, {0x0004, false}, {0x0001, true}, {0x0301, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        song->GetSongSettings().protectionFlags = c.flags;
        // Starts as the opposite of what is expected, so a sheet without a page set-up page fails.
        bool pageLocked = !c.locked;
        app_->whileOpen = [&pageLocked](CPrintingSheet& sheet) {
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                if (const auto* page = dynamic_cast<const CKepPrintPagePage*>(sheet.GetPageAt(index)))
                    pageLocked = page->AreFootersLocked();
        };
        EXPECT_TRUE(app_->RunPrintingSheet(7, nullptr));
        EXPECT_EQ(pageLocked, c.locked);
        // The printout takes its lock from the sheet source and not from the page, so it is
        // checked separately.
        EXPECT_EQ(app_->MakeSheetSource().lockedFooters, c.locked);
    }
}

// Print Preview fixes "Print Preview First" on and Printing Options fixes "Show Printing
// Options" on; going through either does not undo the choice made in Print, also after a
// restart.
TEST_F(PrintingOptionsTest, ASwitchTheCommandFixesKeepsTheChoiceMadeBeforeAcrossARestart)
{
    const struct {
        int mode;
        uint16_t fixedItem;
    } cases[] = {{CKepReportManager::kModePreview, 107}, {CKepReportManager::kModeOptions, 108}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // As Print leaves them with both boxes cleared.
        app_->GetConfigManager()->SetHiddenItem(107, 0);
        app_->GetConfigManager()->SetHiddenItem(108, 0);
        // Accepts the dialog just as it opens. The switch fixed by the command is on in it, and
        // must not be saved as the user's own choice.
        QTimer::singleShot(0, [] {
            auto* mode = dynamic_cast<CKepReportModeDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(mode, nullptr);
            qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
        });
        CKepReportManager* reports = app_->GetReportManager();
        ASSERT_TRUE(reports->RunModeDialog(c.mode, nullptr));
        // Nothing is printed here, so the report begun with the dialog is ended by hand before the
        // program is closed.
        reports->EndReport();

        // The first program is closed before the second is made; a plain assignment would build
        // the new one while the old one still ran. Both use the folder in home_, so the second
        // reads what the first has kept.
        app_.reset();
        app_ = std::make_unique<PrintingApp>();
        app_->ConfigureService(home_.QuietService());
        ASSERT_TRUE(app_->InitInstance({home_.Path().string() + "/none.vrs"}));
        EXPECT_EQ(app_->GetConfigManager()->GetHiddenSettings()->GetItem(c.fixedItem), 0);
    }
}

// The print job carries the song's title as it is spelled: the print dialog offers the PDF
// under that name, and a title cut after a blank gives no name ending in one.
TEST_F(PrintingOptionsTest, PrintingOffersThePdfUnderTheSongsTitleAsSpelled)
{
    ASSERT_NE(app_->GetCurrentSong(), nullptr);
    // The first title holds its accented letters as the single bytes E9 and E8, which must come
    // out as the same letters in Unicode. The second ends in a blank that must not reach the file
    // name.
    const struct {
        const char* title; // Windows-1252, as songs keep it
        const char* offered;
    } cases[] = {{"Caf\xE9 Cr\xE8me", "Caf\u00E9 Cr\u00E8me"}, {"Stand and Deliver ", "Stand and Deliver"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        app_->GetCurrentSong()->GetCredits().SetTitle(c.title);
        QString offered;
        bool done = false;
        std::function<void()> drive = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* mode = dynamic_cast<CKepReportModeDlg*>(modal)) {
                qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(2);
                qobject_cast<QAbstractButton*>(mode->GetDlgItem(7297))->setChecked(false);
                qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
            } else if (auto* print = dynamic_cast<QPrintDialog*>(modal)) {
                // The name is read from the printer behind the dialog, which is then rejected, so
                // nothing gets printed.
                offered = print->printer()->docName();
                print->reject();
                done = true;
                return;
            }
            if (!done)
                QTimer::singleShot(20, drive);
        };
        QTimer::singleShot(0, drive);
        app_->OnPrintCommand(57607);
        done = true;
        EXPECT_EQ(offered.toStdString(), c.offered);
    }
}
