// The printed sheets of a 200-bar song into a PDF file on A4 at 300 dots per inch: the staff
// sheet of four tracks (chords, melody, bass, lyrics) and the chord sheet of chords and
// lyrics, each laid out, paginated and drawn page by page as File > Print does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#define STAFFSONG_NO_CAPTURE
#include "app/shell/ReportPrinting.h"
#include "music/printing/RynSheetReport.h"
#include "music/settings/RynPageSettings.h"
#include "tests/music/printing/SheetFixture.h"
#include "tests/music/staff/StaffSongFixture.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

constexpr int kBars = 200;

std::unique_ptr<staffsong::Song> MakeStaffSong()
{
    using namespace staffsong;
    auto song = std::make_unique<Song>(
        std::vector<std::pair<uint16_t, const char*>> {{0x100, "Chords"}, {0x400, "Melody"}, {0x401, "Bass"},
                                                       {0x600, "Lyrics"}},
        kBars);
    std::vector<uint32_t> chords;
    const uint32_t progression[4] = {0x89000001, 0x91000003, 0x89000006, 0x89200008};
    for (int b = 0; b < kBars; ++b) chords.push_back(progression[b % 4]);
    song->SetChords(0x100, chords);
    std::vector<Note> melody;
    std::vector<Note> bass;
    std::vector<Syllable> words;
    const int line[8] = {67, 69, 71, 72, 74, 72, 70, 69};
    for (int b = 0; b < kBars; ++b) {
        const int32_t bar = b * 4 * kTpq;
        for (int i = 0; i < 8; ++i) melody.push_back({bar + i * kTpq / 2, kTpq / 2, line[(i + b) % 8] + (b % 3)});
        bass.push_back({bar, 2 * kTpq, 36 + b % 7});
        bass.push_back({bar + 2 * kTpq, 2 * kTpq, 43 + b % 5});
        for (int i = 0; i < 4; ++i) words.push_back({bar + i * kTpq, kTpq, i % 2 == 0 ? "la" : "di"});
    }
    song->SetNotes(0x400, melody);
    song->SetNotes(0x401, bass);
    song->SetLyrics(0x600, words);
    return song;
}

// The chord sheet's song: the fixture's chords and a syllable on every beat.
void AddLyrics(sheettest::Sheet& sheet)
{
    CRynSection& section = *sheet.song.section;
    const int lyric = section.FindTrack(0x600);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(lyric)->CreateSegment();
    cell->Copy(*section.GetSegment(lyric, 0), true);
    cell->SetFillMode(CRynSegment::kFillEvents);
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
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_StaffSheetToPdf(benchmark::State& state)
{
    App();
    QTemporaryDir folder;
    std::unique_ptr<staffsong::Song> song = MakeStaffSong();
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
