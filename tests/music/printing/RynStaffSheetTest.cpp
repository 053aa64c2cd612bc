// The staff sheet as a report: pagination of the drawer's systems into pages, the banner on
// the first page only, the span of bars and the settings the sheet prints with.
#include "music/notation/RynStaffTrack.h"
#include "music/printing/RynSheetReport.h"
#include "music/settings/RynPageSettings.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/printing/SheetFixture.h"
#include "tests/music/staff/StaffSongFixture.h"

#include <gtest/gtest.h>

namespace {

// A melody of quarter notes over the bars, with chord symbols, printed on a page of
// 1240 x 1754 dots at 150 dots per inch (A4).
struct StaffSheet {
    staffsong::Song song;
    CRynFormatSettings format;
    CRynPageSettings page;
    CRynStaffSettings printout;
    KepRecordingDC dc {1240, 1754, 150};
    RynSheetSource source;

    explicit StaffSheet(int bars) : song({{0x100, "Chords"}, {0x400, "Melody"}}, bars)
    {
        sheettest::RegisterSheetElements();
        format.Init(7, 0);
        page.Init(7, 0);
        printout.CopyFrom(song.settings, false);
        std::vector<uint32_t> chords;
        std::vector<staffsong::Note> notes;
        for (int b = 0; b < bars; ++b) {
            chords.push_back(b % 2 == 0 ? 0x89000001u : 0x89000006u);
            for (int q = 0; q < 4; ++q)
                notes.push_back({(4 * b + q) * staffsong::kTpq, staffsong::kTpq, 60 + (b + q) % 12});
        }
        song.SetChords(0x100, chords);
        song.SetNotes(0x400, notes);
        source.section = song.section.get();
        source.title = "Staff & Song";
        source.credits = {"Music: A. Writer"};
        source.partElements = song.Colours();
        source.display = &song.display;
    }

    int Paginate(CRynSheetReport& report) { return report.Paginate(dc, {1240, 1754, 150, 150}, source, ""); }
};

} // namespace

TEST(RynStaffSheetTest, PagesHoldWholeSystemsAndBreakOnlyWhenTheNextOneDoesNotFit)
{
    StaffSheet sheet(64);
    CRynSheetReport report(sheet.page, sheet.format, sheet.printout);
    const int pages = sheet.Paginate(report);
    const CRynStaffDrawer& drawer = report.GetStaffDrawer();
    const int systems = drawer.GetSystemCount();
    ASSERT_GT(systems, 8);
    ASSERT_GT(pages, 1);
    const KepPageRect& area = report.GetFrame().odd;
    const int32_t height = area.bottom - area.top;
    const int32_t gap = drawer.GetLineGap();
    int expected = 0;
    for (int p = 0; p < pages; ++p) {
        const ReportPage& record = report.GetPageRecord(p);
        EXPECT_EQ(record.firstItem, expected) << "page " << p;
        ASSERT_GE(record.lastItem, record.firstItem) << "page " << p;
        // A page's systems fit below its top (the banner's room on the first page).
        const int32_t top = p == 0 ? 0 : drawer.GetSystemRect(record.firstItem).top;
        EXPECT_LE(drawer.GetSystemRect(record.lastItem).bottom - top, height) << "page " << p;
        // ... and the next system would not have.
        if (record.lastItem + 1 < systems) {
            EXPECT_GT(drawer.GetSystemRect(record.lastItem + 1).bottom - top, height - gap) << "page " << p;
        }
        expected = record.lastItem + 1;
    }
    EXPECT_EQ(expected, systems);
}

TEST(RynStaffSheetTest, BannerOnTheFirstPageOnlyAndFootersOnEveryPage)
{
    StaffSheet sheet(64);
    sheet.page.footer = true;
    sheet.page.footerLeft = 0; // the title prints in the banner only
    sheet.page.footerCentre = 0;
    sheet.page.footerRight = 102;
    CRynSheetReport report(sheet.page, sheet.format, sheet.printout);
    report.SetMoment(1700000000);
    const int pages = sheet.Paginate(report);
    ASSERT_GE(pages, 2);
    for (int n = 1; n <= 2; ++n) {
        sheet.dc.Clear();
        report.PrintPage(sheet.dc, n);
        int titles = 0;
        int footers = 0;
        for (const KepDrawCall& call : sheet.dc.Calls()) {
            titles += call.text.find("Staff & Song") != std::string::npos;
            footers += call.text == "Page " + std::to_string(n) + " of " + std::to_string(pages);
        }
        EXPECT_EQ(titles > 0, n == 1) << "page " << n;
        EXPECT_EQ(footers, 1) << "page " << n;
    }
}

// The credits footer prints the composer's line, the rights footer the rights line; neither
// takes the banner's other lines.
TEST(RynStaffSheetTest, FootersPrintTheCreditLineAndTheRightsLine)
{
    StaffSheet sheet(8);
    sheet.source.credits = {"Music by A. Writer", "Lyrics by B. Poet", "(c) 2026 Acme"};
    sheet.source.creditLine = "Music by A. Writer, Lyrics by B. Poet";
    sheet.source.copyright = "(c) 2026 Acme";
    sheet.page.footer = true;
    sheet.page.footerLeft = 201;
    sheet.page.footerCentre = 0;
    sheet.page.footerRight = 202;
    CRynSheetReport report(sheet.page, sheet.format, sheet.printout);
    ASSERT_EQ(sheet.Paginate(report), 1);
    sheet.dc.Clear();
    report.PrintPage(sheet.dc, 1);
    int credits = 0;
    int rights = 0;
    for (const KepDrawCall& call : sheet.dc.Calls()) {
        credits += call.text == sheet.source.creditLine;
        rights += call.text == sheet.source.copyright;
    }
    EXPECT_EQ(credits, 1);
    // Once in the banner, once in the footer.
    EXPECT_EQ(rights, 2);
}

TEST(RynStaffSheetTest, PrintsTheChosenSpanOfBarsAndCountsItsEvents)
{
    StaffSheet sheet(16);
    sheet.source.firstBar = 4;
    sheet.source.lastBar = 7;
    CRynSheetReport report(sheet.page, sheet.format, sheet.printout);
    EXPECT_EQ(sheet.Paginate(report), 1);
    EXPECT_EQ(report.GetStaffDrawer().GetFirstBar(), 4);
    EXPECT_EQ(report.GetStaffDrawer().GetLastBar(), 7);
    EXPECT_EQ(report.GetReportNote(), "0 ignored events, 0 octaved events");

    // The lyric and chord sheets have no note.
    CRynFrameSettings frame;
    frame.Init(5, 0);
    CRynSheetReport chords(sheet.page, sheet.format, frame);
    sheet.Paginate(chords);
    EXPECT_EQ(chords.GetReportNote(), "");
}

TEST(RynStaffSheetTest, UsesTheSongsStaffSettingsOnlyWhenThePrintoutAsksForThem)
{
    StaffSheet sheet(8);
    CRynStaffSettings own;
    own.CopyFrom(sheet.song.settings, false);
    own.SetItemClef(own.FindItem(0x400), 3); // the song's own view writes the melody in the bass clef
    sheet.source.songStaff = &own;
    for (const bool useSong : {false, true}) {
        sheet.printout.m_useSong = useSong;
        CRynSheetReport report(sheet.page, sheet.format, sheet.printout);
        sheet.Paginate(report);
        const CRynStaffTrack* melody = report.GetStaffDrawer().GetTrack(report.GetStaffDrawer().FindTrack(0x400));
        ASSERT_NE(melody, nullptr);
        EXPECT_EQ(melody->GetClef(0) == CRynStaffTrack::kBass, useSong) << "use song " << useSong;
    }
}

// An imported song often has no melody: its sheet shows the note parts the song has (those its
// own staff view shows), instead of the chord names over nothing.
TEST(RynStaffSheetTest, ASongWithoutTheListedNotePartsPrintsThoseItHas)
{
    staffsong::Song song({{0x100, "Chords"}, {0x401, "Bass"}, {0x402, "Piano"}}, 4);
    sheettest::RegisterSheetElements();
    CRynFormatSettings format;
    CRynPageSettings page;
    format.Init(7, 0);
    page.Init(7, 0);
    song.SetChords(0x100, {0x89000001u, 0x89000006u, 0x89000008u, 0x89000001u});
    song.SetNotes(0x401, {{0, 4 * staffsong::kTpq, 36}, {4 * staffsong::kTpq, 4 * staffsong::kTpq, 41}});
    song.SetNotes(0x402, {{0, 2 * staffsong::kTpq, 64}, {2 * staffsong::kTpq, 2 * staffsong::kTpq, 67}});
    // The printout lists the chords and the first melody; the other parts are listed hidden.
    CRynStaffSettings printout;
    printout.CopyFrom(song.settings, false);
    auto melody = CRynStaffSettings::NewTrackItem();
    melody->trackId = 0x400;
    melody->active = true;
    printout.AppendItem(std::move(melody));
    printout.SetItemActive(printout.FindItem(0x401), false);
    printout.SetItemActive(printout.FindItem(0x402), false);
    // The song's own staff view hides the piano.
    CRynStaffSettings own;
    own.CopyFrom(song.settings, false);
    own.SetItemActive(own.FindItem(0x402), false);

    RynSheetSource source;
    source.section = song.section.get();
    source.partElements = song.Colours();
    source.display = &song.display;
    KepRecordingDC dc {1240, 1754, 150};
    for (const bool withOwn : {false, true}) {
        source.songStaff = withOwn ? &own : nullptr;
        CRynSheetReport report(page, format, printout);
        ASSERT_EQ(report.Paginate(dc, {1240, 1754, 150, 150}, source, ""), 1);
        const CRynStaffDrawer& drawer = report.GetStaffDrawer();
        std::vector<uint16_t> shown;
        for (int t = 0; t < drawer.GetTrackCount(); ++t)
            shown.push_back(drawer.GetTrackId(t));
        const std::vector<uint16_t> expected = withOwn ? std::vector<uint16_t> {0, 0x100, 0x401}
                                                       : std::vector<uint16_t> {0, 0x100, 0x401, 0x402};
        EXPECT_EQ(shown, expected) << "with the song's own settings " << withOwn;
    }

    // A song that has the listed melody keeps the printout's choice.
    printout.SetItemActive(printout.FindItem(0x401), true);
    printout.SetItemActive(printout.FindItem(0x402), false);
    CRynSheetReport report(page, format, printout);
    report.Paginate(dc, {1240, 1754, 150, 150}, source, "");
    EXPECT_EQ(report.GetStaffDrawer().FindTrack(0x402), INT32_MIN);
}
