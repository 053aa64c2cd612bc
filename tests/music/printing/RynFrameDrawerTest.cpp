#include "music/printing/RynFrameDrawer.h"
#include "music/events/RynChordSegment.h"
#include "music/printing/RynSheetReport.h"
#include "music/settings/RynPageSettings.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/printing/SheetFixture.h"

#include <gtest/gtest.h>

using sheettest::kBar;
using sheettest::kTpq;

namespace {

struct Laid {
    sheettest::Sheet sheet;
    KepRecordingDC dc {2000, 3000, 200};
    CRynFrameDrawer drawer;

    explicit Laid(int bars = 8) : sheet(bars) { sheet.settings.lineQuarters = 16; }

    void Layout(int32_t height = 2800)
    {
        CRynFrameDrawer::Request request;
        request.section = sheet.song.section.get();
        request.chordTrack = 0x100;
        request.lyricTrack = 0x600;
        request.content = {100, 100, 1700, 100 + height};
        drawer.Layout(dc, request, sheet.settings, sheet.format);
    }
};

std::string Texts(const std::vector<RynSheetText>& texts)
{
    std::string all;
    for (const RynSheetText& t : texts)
        all += std::to_string(t.tick) + ":" + t.text + ";";
    return all;
}

} // namespace

TEST(RynFrameDrawerTest, CollectsChordNamesAndLyricsOfThePrintedBars)
{
    Laid laid(4);
    laid.sheet.AddLyrics({{0, "[Sing"}, {kTpq, "a"}, {kBar, "song_"}});
    laid.Layout();
    ASSERT_TRUE(laid.drawer.IsLaidOut());
    EXPECT_EQ(Texts(laid.drawer.GetChords()), "0: Cmaj;576: Fmaj;1152: Gmaj;1728: Cmaj;");
    EXPECT_EQ(Texts(laid.drawer.GetLyrics()), "0: Sing;144: a;576: song_;");
    EXPECT_EQ(laid.drawer.GetLines().size(), 1u); // 16 quarter notes: four bars a line
}

// The inversion choice names the lowest note the chord part voices; the bass choice only the
// bass a chord names itself; none names no bass. A bass is named by its letter alone.
TEST(RynFrameDrawerTest, SlashBassFollowsTheChosenSource)
{
    Laid laid(2);
    laid.sheet.VoiceChord(0, {52, 55, 60}); // C with E below: the first inversion
    laid.sheet.SetBass(1, 57);              // F over A
    const struct {
        uint16_t slash;
        const char* chords;
    } cases[] = {{0, "0: Cmaj;576: Fmaj;"}, {1, "0: Cmaj;576: Fmaj/A;"}, {2, "0: Cmaj/E;576: Fmaj/A;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slash);
        laid.sheet.settings.slashChord = c.slash;
        laid.Layout();
        EXPECT_EQ(Texts(laid.drawer.GetChords()), c.chords);
    }
}

// The printed chord sheet spells a slash bass as the user's note names ask: the flats of the
// black keys and the chord naming style of the general settings.
TEST(RynFrameDrawerTest, TheChordSheetSpellsSlashBassesByTheUsersNoteNames)
{
    sheettest::Sheet sheet(2);
    sheet.settings.slashChord = 1;
    CRynSection& section = *sheet.song.section;
    const int track = section.FindTrack(0x100);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->Copy(*section.GetSegment(track, 0), true);
    cell->SetPattern(0x91000001); // C minor over its third, E flat
    static_cast<CRynChordSegment&>(*cell).SetBass(51);
    section.SetSegment(track, 0, *cell);
    CRynPageSettings page;
    page.Init(5, 0);
    KepRecordingDC dc {1240, 1754, 150};
    RynSheetSource source;
    source.section = &section;
    source.chordTrack = 0x100;
    source.blackKeys = 0x10A0; // E flat, A flat and B flat
    source.chordNaming = 3;
    CRynSheetReport report(page, sheet.format, sheet.settings);
    ASSERT_GT(report.Paginate(dc, {1240, 1754, 150, 150}, source, ""), 0);
    const std::vector<RynSheetText>& chords = report.GetChordDrawer().GetChords();
    ASSERT_FALSE(chords.empty());
    EXPECT_EQ(chords.front().text.substr(chords.front().text.find('/')), "/Eb");
}

TEST(RynFrameDrawerTest, LineLengthComesFromTheSongWhenTheSheetLeavesItOpen)
{
    Laid laid(8);
    laid.sheet.settings.lineQuarters = 0;
    CRynFrameDrawer::Request request;
    request.section = laid.sheet.song.section.get();
    request.songLineQuarters = 8;
    request.content = {0, 0, 1600, 2800};
    laid.drawer.Layout(laid.dc, request, laid.sheet.settings, laid.sheet.format);
    EXPECT_EQ(laid.drawer.GetLines().size(), 4u);
    EXPECT_EQ(laid.drawer.GetMeasures().eighthWidth, 100);
    EXPECT_TRUE(laid.drawer.GetChords().empty()); // no chord track asked for
}

TEST(RynFrameDrawerTest, TextsAtALinesEndMoveOnOrAreCut)
{
    Laid laid(8);
    laid.sheet.settings.fitLyric = 1; // compress only: the texts keep their ticks
    // Starts 20 ticks before line 2 and lasts 200: it moves to the next line. The other
    // starts 120 ticks before the end (more than an eighth): it is cut at the line's end.
    laid.sheet.AddLyrics({{4 * kBar - 20, "away"}, {4 * kBar, "now"}}, 200);
    laid.Layout();
    const auto& lyrics = laid.drawer.GetLyrics();
    ASSERT_EQ(lyrics.size(), 2u);
    EXPECT_EQ(lyrics[0].tick, 4 * kBar);
    EXPECT_EQ(lyrics[1].tick, 4 * kBar + 1);
    EXPECT_LE(lyrics[0].width, 1);

    Laid cut(8);
    cut.sheet.settings.fitLyric = 1;
    cut.sheet.AddLyrics({{4 * kBar - 120, "x"}}, 400);
    cut.Layout();
    ASSERT_EQ(cut.drawer.GetLyrics().size(), 1u);
    EXPECT_EQ(cut.drawer.GetLyrics()[0].tick, 4 * kBar - 120);
    EXPECT_LE(cut.drawer.GetLyrics()[0].tick + cut.drawer.GetLyrics()[0].width, 4 * kBar);
}

TEST(RynFrameDrawerTest, ShiftingGivesALongNameRoomFromTheGapsAroundIt)
{
    struct Case {
        uint16_t mode;
        bool moves;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        Laid laid(4);
        laid.sheet.settings.fitLyric = c.mode;
        // A long text on a short note between two short ones, with room before it.
        laid.sheet.AddLyrics({{0, "a"}, {2 * kBar, "extraordinarily"}, {2 * kBar + kTpq / 2, "b"}}, kTpq / 2);
        laid.Layout();
        const auto& lyrics = laid.drawer.GetLyrics();
        ASSERT_EQ(lyrics.size(), 3u);
        EXPECT_EQ(lyrics[1].tick != 2 * kBar, c.moves) << c.mode;
        EXPECT_LT(lyrics[1].tick, lyrics[2].tick) << c.mode;
        if (c.moves) {
            EXPECT_GT(lyrics[1].width, kTpq / 2) << c.mode;
        }
    }
}

TEST(RynFrameDrawerTest, PagesHoldTheLinesThatFitAndDrawTheirTexts)
{
    Laid laid(32);
    laid.sheet.AddLyrics({{0, "Hello & goodbye"}});
    laid.Layout(1200);
    CKepReportIndex index;
    laid.drawer.AddPages(index, laid.sheet.settings, true);
    ASSERT_GT(index.GetPageCount(), 1);
    int lines = 0;
    for (int p = 0; p < index.GetPageCount(); ++p) {
        const ReportPage& page = index.GetPage(p);
        EXPECT_EQ(page.showFooter, 1);
        lines += page.lastItem - page.firstItem + 1;
        // Every line of a page lies inside the content height once offset.
        const auto& rects = laid.drawer.GetLines();
        const int32_t top = p == 0 ? 0 : rects[size_t(page.firstItem)].rect.top;
        EXPECT_LE(rects[size_t(page.lastItem)].rect.bottom - top, 1200) << p;
    }
    EXPECT_EQ(lines, int(laid.drawer.GetLines().size()));

    laid.dc.Clear();
    laid.drawer.DrawFirstPage(laid.dc, index.GetPage(0), laid.sheet.settings, 100, 100, "My & Song", {"Words"});
    bool chordSeen = false;
    bool lyricSeen = false;
    for (const KepDrawCall& call : laid.dc.CallsOf("DrawText"))
        lyricSeen |= call.text == " Hello & goodbye" && (call.flags & DT_NOPREFIX) != 0;
    for (const KepDrawCall& call : laid.dc.CallsOf("TextOut")) // chord names go out in runs around signs
        chordSeen |= call.text == " Cmaj";
    EXPECT_TRUE(chordSeen);
    EXPECT_TRUE(lyricSeen);
    EXPECT_FALSE(laid.dc.CallsOf("FillRect").empty()); // frames and bar marks
}

// A protected song's sheet keeps its fixed footer (title, credits, page numbers) even when the
// page setup's footer is off; an unprotected song follows the option.
TEST(RynFrameDrawerTest, AProtectedSongsSheetAlwaysPrintsItsFooter)
{
    sheettest::Sheet sheet(2);
    const struct {
        bool footerOption;
        bool locked;
        bool footer;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.footerOption << " locked " << c.locked);
        CRynPageSettings page;
        page.Init(5, 0);
        page.ResetDefaults();
        page.footer = c.footerOption;
        page.footerCentre = 0;
        RynSheetSource source;
        source.section = sheet.song.section.get();
        source.chordTrack = 0x100;
        source.title = "Night Train";
        source.creditLine = "Music by A. Writer";
        source.lockedFooters = c.locked;
        KepRecordingDC dc {1240, 1754, 150};
        CRynSheetReport report(page, sheet.format, sheet.settings);
        ASSERT_GT(report.Paginate(dc, {1240, 1754, 150, 150}, source, ""), 0);
        EXPECT_EQ(report.GetFrame().footerGap > 0, c.footer) << "room under the page";
        EXPECT_EQ(report.GetPageRecord(0).showFooter != 0, c.footer);
        KepRecordingDC printed {1240, 1754, 150};
        report.PrintPage(printed, 1);
        std::string texts;
        for (const KepDrawCall& call : printed.Calls())
            texts += call.text + "|";
        EXPECT_EQ(texts.find("Music by A. Writer") != std::string::npos, c.locked) << "the fixed centre field";
    }
}

// The flat of a chord name is drawn with the chord colour's brush and edged by its one-pixel pen.
TEST(RynFrameDrawerTest, AChordsFlatSignIsEdgedInTheChordColour)
{
    Laid laid(1);
    CRynSection& section = *laid.sheet.song.section;
    const int track = section.FindTrack(0x100);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->Copy(*section.GetSegment(track, 0), true);
    cell->SetPattern(0x8900000B); // B flat major
    section.SetSegment(track, 0, *cell);
    CRynFrameDrawer::Request request;
    request.section = &section;
    request.chordTrack = 0x100;
    request.content = {100, 100, 1700, 2900};
    request.preference = 0x10A0; // the black keys by their flats
    laid.drawer.Layout(laid.dc, request, laid.sheet.settings, laid.sheet.format);
    CKepReportIndex index;
    laid.drawer.AddPages(index, laid.sheet.settings, false);
    laid.dc.Clear();
    laid.drawer.DrawFirstPage(laid.dc, index.GetPage(0), laid.sheet.settings, 100, 100, "Song", {});
    const KepColor chordColour = laid.sheet.format.GetColor(212, true);
    const std::vector<KepDrawCall> signs = laid.dc.CallsOf("StrokeAndFillPath");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0].pen, (KepPen {PS_SOLID, 1, chordColour}));
    EXPECT_EQ(signs[0].brush.color, chordColour);
}
