// The printed sheets of a 200-bar song into a PDF file on A4 at 300 dots per inch: the staff
// sheet of four tracks (chords, melody, bass, lyrics) and the chord sheet of chords and
// lyrics, each laid out, paginated and drawn page by page as File > Print does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/shell/ReportPrinting.h"
#include "bench/StaffBenchSong.h"
#include "music/printing/RynSheetReport.h"
#include "music/settings/RynPageSettings.h"
#include "tests/music/printing/SheetFixture.h"

namespace {

// Times two whole print jobs. Each benchmark builds its song and settings once, outside the timed
// loop, and then every iteration makes a new printer and a new report and sends all pages to a PDF
// in a temporary folder, which is deleted when the function returns. App() comes first in both,
// because Qt needs its application object before fonts and painting can be used.
QApplication& App()
{
    // QApplication keeps references to argc and argv for its whole life, so all three are static
    // like the application itself.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Qt reads this variable while the application is constructed, so it must be set before the
    // next line; offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

constexpr int kBars = 200;

// The chord sheet's song: the fixture's chords and a syllable on every beat.
void AddLyrics(sheettest::Sheet& sheet)
{
    CRynSection& section = *sheet.song.section;
    const int lyric = section.FindTrack(0x600);
    // The cell is filled as a detached copy and only reaches the section through SetSegment at the
    // end.
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(lyric)->CreateSegment();
    cell->Copy(*section.GetSegment(lyric, 0), true);
    cell->SetFillMode(CRynSegment::kFillEvents);
    // For 200 bars this makes 800 syllables, each one quarter long, so a syllable ends where the
    // next one begins.
    for (int beat = 0; beat < 4 * kBars; ++beat) {
        CRynSegmentEvent maker;
        cell->Insert(beat * sheettest::kTpq, maker.MakeText(sheettest::kTpq, beat % 2 == 0 ? "la" : "di"), false);
    }
    section.SetSegment(lyric, 0, *cell);
}

void SetUpPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Replaces the resolution that the HighResolution mode chose in the printer's constructor.
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_StaffSheetToPdf(benchmark::State& state)
{
    App();
    QTemporaryDir folder;
    std::unique_ptr<staffsong::Song> song = staffbench::MakeFourTrackSong(kBars);
    sheettest::RegisterSheetElements();
    CRynFormatSettings format;
    format.Init(7, 0);
    CRynPageSettings page;
    page.Init(7, 0);
    CRynStaffSettings printout;
    printout.CopyFrom(song->settings, false);
    RynSheetSource source;
    source.section = song->section.get();
    source.title = "Two Hundred Bars";
    source.credits = {"Music: A. Writer"};
    source.partElements = song->Colours();
    source.display = &song->display;
    int pages = 0;
    for (auto _ : state) {
        // Made anew in each iteration so that every run writes a complete document over the
        // previous file; its set-up is part of the measured time.
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, folder.filePath("staff.pdf"));
        CRynSheetReport report(page, format, printout);
        pages = PrintSheet(printer, report, source, "Notice line");
    }
    state.counters["pages"] = pages;
    state.counters["bars"] = kBars;
}

void BM_ChordSheetToPdf(benchmark::State& state)
{
    App();
    QTemporaryDir folder;
    sheettest::Sheet sheet(kBars);
    AddLyrics(sheet);
    CRynPageSettings page;
    page.Init(5, 0);
    RynSheetSource source;
    source.section = sheet.song.section.get();
    source.title = "Two Hundred Bars";
    source.credits = {"Words and music: A. Writer"};
    // These are the track ids in the fixture's section; 0x600 is the track that AddLyrics has just
    // filled.
    source.chordTrack = 0x100;
    source.lyricTrack = 0x600;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, folder.filePath("chords.pdf"));
        CRynSheetReport report(page, sheet.format, sheet.settings);
        pages = PrintSheet(printer, report, source, "Notice line");
    }
    state.counters["pages"] = pages;
    state.counters["bars"] = kBars;
}

} // namespace

BENCHMARK(BM_StaffSheetToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChordSheetToPdf)->Unit(benchmark::kMillisecond);
