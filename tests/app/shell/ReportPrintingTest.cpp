/*
 * Prints chord, lyric and staff sheets through PrintSheet into PDF files and checks the page
 * count, the file's contents and a picture of page 1. Two fixtures each build a song, describe it
 * in a RynSheetSource and print it into their own temporary folder, so a returned path is good
 * only while the fixture lives. The picture tests then go from PDF to pdftoppm to a grey image to
 * a comparison with a stored golden picture, and are skipped without that tool. The last test lays
 * the staff sheet out in a preview window and compares its page count with the printed one.
 */
#include "app/shell/ReportPrinting.h"

#include "framework/preview/KepPreviewWindow.h"
#include "music/printing/RynSheetReportSource.h"

#include "music/printing/RynSheetReport.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynPageSettings.h"
#include "tests/music/printing/SheetFixture.h"
#include "tests/music/staff/StaffSongFixture.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using sheettest::kBar;
using sheettest::kTpq;

// A 16-bar song with a verse and chorus of lyrics, printed on A4 at 150 dots per inch.
struct PrintedSheet {
    sheettest::Sheet sheet {16};
    CRynPageSettings page;
    RynSheetSource source;
    QTemporaryDir folder;

    PrintedSheet()
    {
        page.Init(5, 0);
        // Positions are in ticks from the start of the song: kBar + 2 * kTpq lies two kTpq into
        // the second bar. The second group begins at 4 * kBar, so the third and fourth bars have
        // no words.
        sheet.AddLyrics({{0, "[When"}, {kTpq, "the"}, {2 * kTpq, "night"}, {kBar, "has"}, {kBar + 2 * kTpq, "come"},
                         {4 * kBar, "And"}, {4 * kBar + kTpq, "the"}, {4 * kBar + 2 * kTpq, "land"},
                         {5 * kBar, "is"}, {5 * kBar + 2 * kTpq, "dark"}});
        // A borrowed pointer: the sheet must outlive each print made from this source.
        source.section = sheet.song.section.get();
        source.title = "Stand & Sing";
        source.credits = {"Words and music: A. Writer"};
        source.chordTrack = 0x100;
        source.lyricTrack = 0x600;
    }

    // Each call writes the same sheet.pdf, so check one result before printing the next. The
    // moment is a constant instead of the clock, which keeps the page equal to its golden picture
    // from run to run.
    QString Print(int& pages, bool lyricSheet = false, std::time_t moment = 1700000000)
    {
        const QString path = folder.filePath("sheet.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(150);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        CRynBriefSettings lyrics;
        lyrics.Init(6, 0);
        lyrics.chords = true;
        // The type of the third argument decides which sheet is printed; page settings and format
        // are shared by both.
        CRynSheetReport report = lyricSheet ? CRynSheetReport(page, sheet.format, lyrics)
                                            : CRynSheetReport(page, sheet.format, sheet.settings);
        report.SetMoment(moment);
        pages = PrintSheet(printer, report, source, "Notice line");
        return path;
    }
};

QString Poppler()
{
    return QStandardPaths::findExecutable("pdftoppm");
}

// Page 1 of the PDF as a grey picture at 50 dots per inch.
QImage RenderFirstPage(const QString& pdf, const QString& folder)
{
    // With -singlefile, pdftoppm adds only the extension to this stem and no page number, so the
    // result is page.png.
    const QString stem = QDir(folder).filePath("page");
    QProcess run;
    run.start(Poppler(), {"-f", "1", "-l", "1", "-r", "50", "-gray", "-png", "-singlefile", pdf, stem});
    // A tool that does not start, takes over 30 seconds or reports an error gives a null image,
    // which the callers assert against.
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return {};
    return QImage(stem + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// The picture matches the golden one of that name; KES_UPDATE_GOLDEN=1 writes it instead.
void ExpectMatchesGolden(const QImage& page, const std::string& name)
{
    const QString golden = QString(KES_TEST_DATA) + "/printing/" + QString::fromStdString(name) + "-page1.png";
    // Only the presence of the variable counts, not its value. The new picture is read back and
    // goes through the same checks, so a blank page fails in this mode too.
    if (qEnvironmentVariableIsSet("KES_UPDATE_GOLDEN"))
        page.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(expected.isNull()) << "no golden picture at " << golden.toStdString();
    // The loops below read both pictures with the width and height of the page, so unequal sizes
    // must stop here.
    ASSERT_EQ(page.size(), expected.size());
    // Small differences of font smoothing are allowed; a moved or missing line is not.
    int64_t differing = 0;
    int64_t inked = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* a = page.constScanLine(y);
        const uchar* b = expected.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            // Greys 200 and 110 differ by 90 and pass; 255 against 128 differs by 127 and counts.
            differing += std::abs(int(a[x]) - int(b[x])) > 96;
            inked += b[x] < 128;
        }
    }
    EXPECT_GT(inked, 500); // the page is not blank
    // The limit is half a percent of the pixels: a picture of 400 by 600 must have fewer than 1200
    // that differ.
    EXPECT_LT(differing, int64_t(page.width()) * page.height() / 200) << differing << " pixels differ";
}

// A staff sheet of a melody with chord symbols and lyrics, printed like the other sheets.
struct PrintedStaffSheet {
    staffsong::Song song;
    CRynPageSettings page;
    CRynFormatSettings format;
    CRynStaffSettings printout;
    RynSheetSource source;
    QTemporaryDir folder;

    explicit PrintedStaffSheet(int bars) : song({{0x100, "Chords"}, {0x400, "Melody"}, {0x600, "Lyrics"}}, bars)
    {
        sheettest::RegisterSheetElements();
        page.Init(7, 0);
        format.Init(7, 0);
        printout.CopyFrom(song.settings, false);
        std::vector<uint32_t> chords;
        std::vector<staffsong::Note> notes;
        std::vector<staffsong::Syllable> words;
        static const char* const kWords[] = {"Sing", "a", "song", "of", "bars", "and", "lines", "to-", "night"};
        static constexpr uint32_t kChords[] = {0x89000001, 0x89000006, 0x89200008, 0x89000004};
        // One chord for each bar, one note and one syllable for each quarter. For b = 2 and q = 3
        // the tick is 11 * kTpq, the note 60 + (6 + 6) % 12 = 60 and the word kWords[11 % 9],
        // "song". Notes stay within 60 to 71.
        for (int b = 0; b < bars; ++b) {
            chords.push_back(kChords[b % 4]);
            for (int q = 0; q < 4; ++q) {
                const int32_t tick = (4 * b + q) * staffsong::kTpq;
                notes.push_back({tick, staffsong::kTpq, 60 + (b * 3 + q * 2) % 12});
                words.push_back({tick, staffsong::kTpq, kWords[(4 * b + q) % 9]});
            }
        }
        song.SetChords(0x100, chords);
        song.SetNotes(0x400, notes);
        song.SetLyrics(0x600, words);
        source.section = song.section.get();
        source.title = "Staff & Song";
        source.credits = {"Music: A. Writer"};
        source.partElements = song.Colours();
        // Points into this object's own song, so a copy of the source is usable only while the
        // fixture exists.
        source.display = &song.display;
    }

    QString Print(int& pages)
    {
        const QString path = folder.filePath("staff.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(150);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        CRynSheetReport report(page, format, printout);
        report.SetMoment(1700000000);
        pages = PrintSheet(printer, report, source, "Notice line");
        return path;
    }
};

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The character after "/Page" keeps the "/Type /Pages" tree nodes out of the count. An
    // unreadable file gives -1, which no real page count equals.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
}

} // namespace

TEST(ReportPrintingTest, ChordSheetPrintsToAPdfFileWithAllItsPages)
{
    PrintedSheet printed;
    int pages = 0;
    const QString path = printed.Print(pages);
    EXPECT_EQ(pages, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));

    // A longer song breaks into pages; each one is in the file.
    sheettest::Sheet longer(96);
    // Only the section changes; title, credits and settings stay. The longer song has to live
    // until the second print is done.
    printed.source.section = longer.song.section.get();
    const QString second = printed.Print(pages);
    EXPECT_GT(pages, 1);
    QFile again(second);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QByteArray bytes = again.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), pages);
}

class ReportPrintingPictureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportPrintingPictureTest, FirstPageMatchesItsPicture)
{
    if (Poppler().isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed, so the printed page cannot be turned into a picture";
    const std::string name = GetParam();
    PrintedSheet printed;
    int pages = 0;
    // The parameter is both the golden picture's name and the choice of sheet.
    const QString path = printed.Print(pages, name == "lyric-sheet");
    EXPECT_EQ(pages, 1);
    const QImage page = RenderFirstPage(path, printed.folder.path());
    ASSERT_FALSE(page.isNull());
    ExpectMatchesGolden(page, name);
}

// Test names may not contain hyphens, so the first letter picks a word. Any parameter not starting
// with "c" becomes "Lyric", and a third one would need a name of its own because names must be
// unique.
INSTANTIATE_TEST_SUITE_P(Sheets, ReportPrintingPictureTest, ::testing::Values("chord-sheet", "lyric-sheet"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param[0] == 'c' ? "Chord" : "Lyric"); });

TEST(ReportPrintingTest, StaffSheetOfALongSongPrintsEveryPageAndItsFirstPageMatchesItsPicture)
{
    PrintedStaffSheet printed(64);
    int pages = 0;
    const QString path = printed.Print(pages);
    EXPECT_GT(pages, 1);
    // The page counts are checked before the skip, so they are tested even without pdftoppm.
    EXPECT_EQ(PdfPageCount(path), pages);
    if (Poppler().isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed, so the printed page cannot be turned into a picture";
    const QImage page = RenderFirstPage(path, printed.folder.path());
    ASSERT_FALSE(page.isNull());
    ExpectMatchesGolden(page, "staff-sheet");
}

TEST(ReportPrintingTest, PreviewShowsTheSamePagesAsPrintingWithTheStaffSheetsNote)
{
    PrintedStaffSheet printed(24);
    int pages = 0;
    printed.Print(pages);
    // Resolution, paper and margins must equal those in PrintedStaffSheet::Print, or the two page
    // counts could not be compared.
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    CRynSheetReport report(printed.page, printed.format, printed.printout);
    RynSheetSource previewed = printed.source;
    // Set on a copy, so the fixture's own source stays as it was printed; the status text is
    // searched for "ignored events" below.
    previewed.gridKind = 1;
    CRynSheetReportSource shown(report, previewed, "Notice line");
    CKepPreviewWindow window;
    window.resize(900, 1000);
    EXPECT_EQ(SetupPreview(window, printer, shown), pages);
    window.show();
    const std::string status = window.GetStatusText().toStdString();
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(status.rfind("Page 1 of " + std::to_string(pages), 0), 0u) << status;
    EXPECT_NE(status.find("ignored events"), std::string::npos) << status;
    EXPECT_NE(status.find("Staff & Song"), std::string::npos) << status;
    const QImage picture = window.grab().toImage();
    if (qEnvironmentVariableIsSet("KES_PREVIEW_PICTURE"))
        picture.save(qEnvironmentVariable("KES_PREVIEW_PICTURE"));
}
