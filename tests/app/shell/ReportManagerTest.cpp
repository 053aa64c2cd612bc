/*
 * Takes a report manager through print, preview and printing-options cycles without opening a
 * window. A Script holds the answers that ScriptedDialog gives and records how the dialog was
 * used; TestReports owns it, and replaces the print job and the preview with a layout on a
 * recording device. Commands it posts are only recorded, so a test plays the follow-up by calling
 * PreviewReport itself. A chosen report stays active from call to call until it is printed,
 * previewed or ended, so a test that wants the dialog asked again must end the report first.
 */
#include "app/product/ConfigManager.h"
#include "app/shell/ReportManager.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/printing/RynReportSpanChoice.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/printing/SheetFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

// The year is a literal in the expected text while the maker and site come from the product
// functions, so a new year in the notice has to be changed here too.
TEST(ReportManagerTest, FooterNoticeNamesTheYearTheMakerAndItsSite)
{
    CConfigManager store;
    CReportManager reports(&store);
    // Starts filled so that appending to the text, or leaving it alone, would fail the comparison.
    std::string notice = "old";
    reports.GetFooterNotice(notice);
    EXPECT_EQ(notice, "Copyright (c) 2026     " + VrxGetMakerName() + "     " + VrxGetWebBase(false));
    // The plain manager has no notice and empties the string, which still holds the full notice
    // from the call above.
    CKepReportManager plain(&store);
    plain.GetFooterNotice(notice);
    EXPECT_EQ(notice, "");
}

TEST(ReportManagerTest, ReportsNeedTheSettingsStoreAndLayersLayOutTheirOwnTypes)
{
    AssertCapture checks;
    CKepReportManager orphan(nullptr);
    ASSERT_EQ(checks.Count(), 1u);
    // A result of 0 from rfind with position 0 means the text starts with this tag; what follows
    // the @ is not compared.
    EXPECT_EQ(checks.Faults()[0].rfind("A168@", 0), 0u);

    // A report type no layer lays out reaches the framework's pagination: a misuse.
    CConfigManager store;
    CKepReportManager plain(&store);
    // Drops the fault of the missing store, so that the count of 1 below belongs to Paginate
    // alone.
    checks.Clear();
    plain.BeginReport(9, false, false);
    KepRecordingDC dc(1240, 1754, 150);
    EXPECT_EQ(plain.Paginate(dc, {1240, 1754, 150, 150}), 0);
    ASSERT_EQ(checks.Count(), 1u);
    EXPECT_EQ(checks.Faults()[0].rfind("A1365@", 0), 0u);
}

// What the user answers in the report mode dialog, and what the dialog was shown.
struct Script {
    bool confirm = true;
    uint16_t type = 5;
    bool previewFirst = false;
    bool showOptions = false;
    // INT32_MIN at both ends leaves the span open: the layout test gets several pages with it, but
    // a single page with bars 0 to 3.
    int32_t firstBar = INT32_MIN;
    int32_t lastBar = INT32_MIN;
    // From here on the dialog writes and the test reads: how often it ran, and the mode it was
    // last set up with.
    int runs = 0;
    int mode = 0;
};

// Answers both the mode questions and the bar span from one object. It keeps only a reference to
// the Script, so the counts outlive the dialog, which its unique_ptr destroys.
class ScriptedDialog : public CKepReportModeChoice, public CRynReportSpanChoice {
public:
    explicit ScriptedDialog(Script& script) : script_(script) {}
    void SetupChoice(const KepReportTypeTable&, int mode, int, bool, bool, CKepReportManager*) override
    {
        script_.mode = mode;
    }
    bool RunChoice() override
    {
        ++script_.runs;
        return script_.confirm;
    }
    uint16_t GetChosenType() const override { return script_.type; }
    bool GetPreviewFirst() const override { return script_.previewFirst; }
    bool GetShowOptions() const override { return script_.showOptions; }
    int32_t GetSpanBound(bool first) const override { return first ? script_.firstBar : script_.lastBar; }

private:
    Script& script_;
};

// The report manager with the program's windows replaced: a scripted dialog, a printer and
// a preview that lay the report out on a recording device and count what they did.
class TestReports : public CRynReportManager {
public:
    explicit TestReports(CKepConfigManager* store) : CRynReportManager(store)
    {
        // The script's default type, 5, is the last row here, so a manager that took the first row
        // instead of the dialog's answer would report 7.
        table.rows = {{7, 10510, 9574, "Staff Sheet"}, {6, 0, 0, "Lyric Sheet"}, {5, 0, 0, "Chord Sheet"}};
        table.flags = KepReportTypeTable::kAllowsPreview | KepReportTypeTable::kAllowsOptions;
    }

    Script script;
    KepReportTypeTable table;
    RynSheetSource source;
    std::vector<int> posted;
    int printed = 0;
    int previews = 0;
    int zoneRuns = 0;
    int previewPages = 0;
    bool previewingSeen = false;
    bool printFromPreview = false;

    // The print job and the preview both lay out through here with the same page size, which is
    // what lets a test compare their page counts.
    int Layout()
    {
        KepRecordingDC dc(1240, 1754, 150);
        return Paginate(dc, {1240, 1754, 150, 150});
    }

    // Not empty, so the song sheet test can search the drawn text for it and know that its absence
    // is the sheet's doing.
    void GetFooterNotice(std::string& text) override { text = "Notice line"; }

protected:
    // An empty table stands for a zone with nothing to report, and the false tells the caller so.
    bool GetReportTypeTable(KepReportTypeTable& out) const override
    {
        out = table;
        return !out.rows.empty();
    }
    std::unique_ptr<CKepReportModeChoice> CreateModeDialog() override { return std::make_unique<ScriptedDialog>(script); }
    void PostCommand(int id) override { posted.push_back(id); }
    bool RunPrintJob() override
    {
        // Adds up over jobs, whereas previewPages is overwritten: a report printed twice would
        // show as double the preview's count.
        printed += Layout();
        return true;
    }
    bool RunPreview() override
    {
        ++previews;
        // Sampled while the preview runs, because the flag is down again by the time PreviewReport
        // returns.
        previewingSeen = IsPreviewing();
        previewPages = Layout();
        // True plays the user pressing Print in the preview, false closing it.
        return printFromPreview;
    }
    void RunZoneReport(int, bool) override { ++zoneRuns; }
    bool GetSheetSource(RynSheetSource& out) const override
    {
        out = source;
        return out.section != nullptr;
    }
};

class ReportCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A borrowed pointer into sheet_, as reports_ also borrows store_. Members are destroyed
        // in reverse order, so reports_ must stay declared last.
        reports_.source.section = sheet_.song.section.get();
        reports_.source.title = "Long Song";
        reports_.source.chordTrack = 0x100;
        reports_.source.lyricTrack = 0x600;
        // Known zeros, so that a 1 read later must have been stored by the report cycle under
        // test.
        store_.SetHiddenItem(107, 0);
        store_.SetHiddenItem(108, 0);
    }
    int Hidden(uint16_t item) { return store_.GetHiddenSettings()->GetItem(item); }

    sheettest::Sheet sheet_ {64};
    CConfigManager store_;
    TestReports reports_ {&store_};
};

} // namespace

TEST_F(ReportCycleTest, PreviewFirstOpensThePreviewWhosePrintButtonPrintsTheSameReportWithoutAskingAgain)
{
    reports_.script.previewFirst = true;
    reports_.PrintReport();
    EXPECT_EQ(reports_.script.mode, CKepReportManager::kModePrint);
    // Print has only posted the preview command: nothing is printed, and type 5 stays active for
    // PreviewReport to pick up.
    EXPECT_EQ(reports_.posted, std::vector<int>{57609});
    EXPECT_EQ(reports_.printed, 0);
    EXPECT_EQ(reports_.GetActiveReportType(), 5);
    EXPECT_EQ(Hidden(107), 1) << "the changed choice is stored";

    // The posted Print Preview finds the report active; Print there prints it.
    reports_.printFromPreview = true;
    reports_.PreviewReport();
    EXPECT_EQ(reports_.script.runs, 1);
    EXPECT_TRUE(reports_.previewingSeen);
    EXPECT_GT(reports_.previewPages, 1);
    // The preview lays out n pages and the job started from it adds n to a count of 0, so equality
    // means exactly one print.
    EXPECT_EQ(reports_.printed, reports_.previewPages);
    EXPECT_EQ(reports_.GetActiveReportType(), 0);
    EXPECT_FALSE(reports_.IsPreviewing());
    EXPECT_EQ(reports_.GetSheet(), nullptr) << "the layout goes with the report";

    // Closing a preview ends its report too.
    reports_.printFromPreview = false;
    reports_.PreviewReport();
    // The first report ended with its printing, so this preview had to ask again, taking the runs
    // from 1 to 2.
    EXPECT_EQ(reports_.script.runs, 2);
    EXPECT_EQ(reports_.script.mode, CKepReportManager::kModePreview);
    EXPECT_EQ(reports_.GetActiveReportType(), 0);
}

TEST_F(ReportCycleTest, NothingHappensWithoutAChoiceOrWhereTheZoneDoesNotAllowIt)
{
    reports_.script.confirm = false;
    reports_.PrintReport();
    EXPECT_EQ(reports_.printed, 0);
    EXPECT_EQ(reports_.GetActiveReportType(), 0);
    // A refused dialog must not leave a chosen span behind.
    EXPECT_EQ(reports_.GetFirstBar(), INT32_MIN);

    reports_.script.confirm = true;
    reports_.table.flags = KepReportTypeTable::kAllowsOptions;
    reports_.PreviewReport();
    EXPECT_EQ(reports_.script.runs, 1) << "no preview for this zone: no dialog";
    reports_.table.rows.clear();
    reports_.PrintReport();
    EXPECT_EQ(reports_.script.runs, 1);
    EXPECT_EQ(reports_.printed, 0);

    AssertCapture faults;
    EXPECT_EQ(reports_.Layout(), 0);
    EXPECT_EQ(faults.Count(), 1u) << "laying out with no report active";
}

// Preview is both allowed and chosen here, yet the zone's own printing takes over, whichever
// command started the report.
TEST_F(ReportCycleTest, AZoneThatPrintsItselfDoesTheWorkAndTheReportEndsAtOnce)
{
    reports_.table.flags = KepReportTypeTable::kPrintsItself | KepReportTypeTable::kAllowsPreview;
    reports_.script.previewFirst = true;
    reports_.PreviewReport();
    EXPECT_EQ(reports_.zoneRuns, 1);
    EXPECT_EQ(reports_.previews, 0);
    EXPECT_EQ(reports_.GetActiveReportType(), 0);
    EXPECT_EQ(Hidden(107), 0) << "its choices are not stored";
    reports_.script.previewFirst = false;
    // False means there is no options sheet to open, as the zone has already done its work.
    EXPECT_FALSE(reports_.PrepareOptions());
    EXPECT_EQ(reports_.zoneRuns, 2);
}

TEST_F(ReportCycleTest, PrintingOptionsOpenTheSheetOrThePreviewFirst)
{
    EXPECT_TRUE(reports_.PrepareOptions());
    EXPECT_EQ(reports_.script.mode, CKepReportManager::kModeOptions);
    EXPECT_EQ(reports_.GetActiveReportType(), 5);
    EXPECT_TRUE(reports_.PrepareOptions()) << "an active report is not asked for again";
    EXPECT_EQ(reports_.script.runs, 1);
    reports_.EndReport();

    // The first three fields are the input; sheetNow is the result of PrepareOptions, preview
    // whether a command is posted, and optionsShown the switch afterwards. In the first row the
    // result is false with one command posted, as the sheet waits for the preview.
    struct Case {
        bool previewFirst;
        bool showOptions;
        uint32_t flags;
        bool sheetNow;
        bool preview;
        bool optionsShown;
    } cases[] = {
        {true, true, 3, false, true, true}, // the sheet opens over the preview
        {true, false, 3, true, true, false},
        {true, true, 1, true, true, false}, // the zone shows no options over its preview
        {false, true, 3, true, false, true},
    };
    // Printing Options shows "Show Printing Options" fixed on: the stored switch is Print's.
    const int storedOptions = Hidden(108);
    for (const Case& c : cases) {
        reports_.table.flags = c.flags;
        reports_.script.previewFirst = c.previewFirst;
        reports_.script.showOptions = c.showOptions;
        reports_.posted.clear();
        EXPECT_EQ(reports_.PrepareOptions(), c.sheetNow) << c.previewFirst << c.showOptions << c.flags;
        EXPECT_EQ(reports_.posted.size(), c.preview ? 1u : 0u) << c.previewFirst << c.showOptions << c.flags;
        EXPECT_EQ(reports_.IsShowOptions(), c.optionsShown) << c.previewFirst << c.showOptions << c.flags;
        EXPECT_EQ(Hidden(108), storedOptions);
        // Without this the next case would find the report active and return true without asking
        // the dialog.
        reports_.EndReport();
    }
}

TEST_F(ReportCycleTest, TheSheetsLayOutTheChosenBarsFromTheStoresOptions)
{
    reports_.PrepareOptions();
    const int whole = reports_.Layout();
    ASSERT_GT(whole, 1);
    EXPECT_EQ(reports_.GetPageCount(), whole);
    EXPECT_EQ(reports_.GetReportTitle(), "Long Song");
    EXPECT_EQ(reports_.GetReportNote(), "") << "only the staff sheet has a note";
    // Ends the report, so the next PrepareOptions runs the dialog again and takes up the new bars.
    reports_.OnEndPrinting(false);

    reports_.script.firstBar = 0;
    reports_.script.lastBar = 3;
    reports_.PrepareOptions();
    EXPECT_EQ(reports_.GetFirstBar(), 0);
    EXPECT_EQ(reports_.Layout(), 1);
    reports_.OnEndPrinting(false);

    // The store's page set-up is the one laid out: wider margins, more pages.
    store_.GetPageSettings(5)->marginTop = 90;
    store_.GetPageSettings(5)->marginBottom = 90;
    // Opens the span again, so the margins are the only difference from the first layout.
    reports_.script.firstBar = INT32_MIN;
    reports_.script.lastBar = INT32_MIN;
    reports_.PrepareOptions();
    EXPECT_GT(reports_.Layout(), whole);
    reports_.OnEndPrinting(false);
    EXPECT_EQ(reports_.GetPageCount(), 0);
}

// The notice line is the reports' own: a song's sheets neither reserve room for it nor print it.
TEST_F(ReportCycleTest, SongSheetsPrintNoNoticeLine)
{
    // The types of the three rows in the table, each chosen through the dialog.
    for (const uint16_t type : {5, 6, 7}) {
        SCOPED_TRACE(type);
        reports_.script.type = type;
        reports_.PrepareOptions();
        ASSERT_GT(reports_.Layout(), 0);
        ASSERT_NE(reports_.GetSheet(), nullptr);
        const PageFrame& frame = reports_.GetSheet()->GetFrame();
        EXPECT_EQ(frame.noticeHeight, 0);
        // A fresh device, so the calls searched below come from printing page 1 and not from the
        // layout.
        KepRecordingDC dc(1240, 1754, 150);
        reports_.OnPrint(dc, 1);
        for (const KepDrawCall& call : dc.CallsOf("DrawText"))
            EXPECT_NE(call.text, "Notice line");
        reports_.EndReport();
    }
}
