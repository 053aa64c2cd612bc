#include "music/printing/RynBriefDrawer.h"
#include "music/events/RynChordSegment.h"
#include "music/printing/RynSheetReport.h"
#include "music/settings/RynPageSettings.h"
#include "music/events/RynControlSegment.h"
#include "music/settings/RynBriefSettings.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/printing/SheetFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using sheettest::kBar;
using sheettest::kTpq;

namespace {

struct Brief {
    sheettest::Sheet sheet;
    CRynBriefSettings settings;
    KepRecordingDC dc {2000, 3000, 200};
    CRynBriefDrawer drawer;

    explicit Brief(int bars = 4, uint32_t lyricEndMarks = 0) : sheet(bars, 0, lyricEndMarks) { settings.Init(6, 0); }

    void Layout(int32_t width = 1000, int32_t height = 1400)
    {
        CRynBriefDrawer::Request request;
        request.section = sheet.song.section.get();
        request.chordTrack = 0x100;
        request.lyricTrack = 0x600;
        request.content = {50, 50, 50 + width, 50 + height};
        drawer.Layout(dc, request, settings, sheet.format);
    }

    // Each row as its kind and texts: "4:When the|" for a lyric row, "1" for a line gap.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (const auto& row : drawer.GetRows()) {
            std::string text = std::to_string(row.kind);
            if (!row.texts.empty())
                text += ":";
            for (const std::string& t : row.texts)
                text += t + "|";
            rows.push_back(text);
        }
        return rows;
    }
};

using Rows = std::vector<std::string>;

} // namespace

TEST(RynBriefDrawerTest, LyricsFlowIntoRowsAndBreakBeforeABracket)
{
    Brief brief;
    brief.sheet.AddLyrics({{0, "When"}, {kTpq, "the"}, {kBar, "[night"}, {kBar + kTpq, "comes"}});
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"4:When|the|", "1", "4:night|comes|"}));
    // Lyrics only with no line spacing asked: the lines follow each other directly.
    EXPECT_EQ(brief.drawer.GetRowHeight(CRynBriefDrawer::kLineGap), 0);

    brief.settings.spaceLine = 2;
    brief.Layout();
    EXPECT_EQ(brief.drawer.GetRowHeight(CRynBriefDrawer::kLineGap),
              brief.drawer.GetLabelHeight() * 80 / 100);
}

TEST(RynBriefDrawerTest, OnlyLabelsLyricsAndChordsAreItemKinds)
{
    Brief brief;
    brief.Layout();
    AssertCapture checks;
    for (const int kind : {int(CRynBriefDrawer::kLabels), int(CRynBriefDrawer::kLyrics), int(CRynBriefDrawer::kChords)})
        brief.drawer.GetItems(kind);
    EXPECT_TRUE(checks.Empty());
    for (const int kind : {int(CRynBriefDrawer::kSectionGap), 6}) {
        EXPECT_TRUE(brief.drawer.GetItems(kind).empty());
    }
    ASSERT_EQ(checks.Count(), 2u);
    EXPECT_EQ(checks.Faults()[0].rfind("A416@", 0), 0u);
}

TEST(RynBriefDrawerTest, ChordsStandAboveTheirLyricsWithBeatMarks)
{
    Brief brief(2);
    brief.settings.chords = true;
    brief.sheet.AddLyrics({{0, "Sing"}, {kBar, "out"}});
    brief.Layout();
    // A chord of a whole 4/4 bar: its name and three marks.
    EXPECT_EQ(brief.Rows(), (Rows {"5:Cmaj|/|/|/|Fmaj|/|/|/|", "4:Sing|out|"}));

    brief.settings.lyricsBelow = false;
    brief.settings.beatMarks = false;
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"4:Sing|out|", "5:Cmaj|Fmaj|"}));
}

// A bar whose chord cell repeats the bar before it goes on with that chord: no "(nc)" and the
// beat marks run on; an empty cell after it stands for no chord.
TEST(RynBriefDrawerTest, ARepeatedChordCellContinuesTheChordBeforeIt)
{
    Brief brief(3);
    brief.settings.chords = true;
    CRynSection& section = *brief.sheet.song.section;
    const int track = section.FindTrack(0x100);
    for (const auto& [bar, mode] : {std::pair {1, CRynSegment::kFillRepeat}, {2, CRynSegment::kFillEvents}}) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->SetLength(kBar, kTpq);
        cell->SetFillMode(mode);
        section.SetSegment(track, bar, *cell);
    }
    brief.sheet.AddLyrics({{0, "Sing"}});
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"5:Cmaj|/|/|/|/|/|/|/|(nc)|/|/|/|", "4:Sing|"}));
}

// The inversion choice names the lowest note the chord part voices; the bass choice only the
// bass a chord names itself. A bass is named by its letter alone.
TEST(RynBriefDrawerTest, SlashBassFollowsTheChosenSource)
{
    Brief brief(2);
    brief.settings.chords = true;
    brief.settings.beatMarks = false;
    brief.sheet.VoiceChord(0, {52, 55, 60}); // C with E below: the first inversion
    brief.sheet.SetBass(1, 57);              // F over A
    brief.sheet.AddLyrics({{0, "Sing"}, {kBar, "out"}});
    for (const auto& [slash, chords] :
         {std::pair {0, "5:Cmaj|Fmaj|"}, {1, "5:Cmaj|Fmaj/A|"}, {2, "5:Cmaj/E|Fmaj/A|"}}) {
        SCOPED_TRACE(slash);
        brief.settings.slashBass = uint16_t(slash);
        brief.Layout();
        EXPECT_EQ(brief.Rows().at(0), chords);
    }
}

// The printed lyric sheet spells a slash bass as the user's note names ask.
TEST(RynBriefDrawerTest, TheLyricSheetSpellsSlashBassesByTheUsersNoteNames)
{
    Brief brief(2);
    brief.settings.chords = true;
    brief.settings.beatMarks = false;
    brief.settings.slashBass = 1;
    CRynSection& section = *brief.sheet.song.section;
    const int track = section.FindTrack(0x100);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->Copy(*section.GetSegment(track, 0), true);
    cell->SetPattern(0x91000001); // C minor over its third, E flat
    static_cast<CRynChordSegment&>(*cell).SetBass(51);
    section.SetSegment(track, 0, *cell);
    brief.sheet.AddLyrics({{0, "Sing"}, {kBar, "out"}});
    CRynPageSettings page;
    page.Init(6, 0);
    RynSheetSource source;
    source.section = &section;
    source.chordTrack = 0x100;
    source.lyricTrack = 0x600;
    source.blackKeys = 0x10A0; // E flat, A flat and B flat
    source.chordNaming = 3;
    CRynSheetReport report(page, brief.sheet.format, brief.settings);
    ASSERT_GT(report.Paginate(brief.dc, {1240, 1754, 150, 150}, source, ""), 0);
    const std::string first = report.GetLyricDrawer().GetRows().at(0).texts.at(0);
    EXPECT_EQ(first.substr(first.find('/')), "/Eb");
}

// Sections of an instrumental song: each heading opens the line of its own chords, also where
// the section before it wrapped and its last chords would share the heading's line.
TEST(RynBriefDrawerTest, ChordsWithoutWordsStartEachSectionUnderItsHeading)
{
    Brief brief(8);
    brief.settings.chords = true;
    brief.settings.beatMarks = false;
    CRynSection& section = *brief.sheet.song.section;
    CRynSegmentEvent maker;
    section.SetBarControl(0, CRynControlSegment::kSectionMarker, maker.MakeSectionMarker(0, 0, 0, "Theme"));
    section.SetBarControl(5, CRynControlSegment::kSectionMarker, maker.MakeSectionMarker(0, 0, 0, "Middle"));
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"3:Theme|", "5:Cmaj|Fmaj|Gmaj|Cmaj|Cmaj|", "2", "3:Middle|", "5:Fmaj|Gmaj|Cmaj|"}));
    // Four chords to a line: the Theme's fifth wraps, and the Middle still starts a line.
    brief.Layout(150);
    EXPECT_EQ(brief.Rows(),
              (Rows {"3:Theme|", "5:Cmaj|Fmaj|Gmaj|Cmaj|", "1", "5:Cmaj|", "2", "3:Middle|", "5:Fmaj|Gmaj|Cmaj|"}));
}

// Lays the sheet out so narrow that a row holds the lyrics up to the one at index `last` and
// no more. The sheet's type sizes follow width + height, which stays the same.
void LayoutUpTo(Brief& brief, size_t last)
{
    brief.Layout(1000, 1400);
    const auto& lyrics = brief.drawer.GetItems(CRynBriefDrawer::kLyrics);
    for (const auto& row : brief.drawer.GetRows()) {
        if (row.kind == CRynBriefDrawer::kLyrics) {
            const int32_t width = row.xs.at(last) + lyrics.at(last).width + 1;
            brief.Layout(width, 2400 - width);
            return;
        }
    }
}

// A line that is full breaks where a chord begins: the chord comes along with its words and
// beats, and never a beat mark or a chord stands alone over the next line's words.
TEST(RynBriefDrawerTest, AFullLineBreaksWithTheChordAndItsWords)
{
    Brief brief(2);
    brief.settings.chords = true;
    brief.sheet.AddLyrics({{0, "a"}, {kTpq, "b"}, {2 * kTpq, "c"}, {3 * kTpq, "d"}, {kBar, "e"},
                           {kBar + kTpq, "f"}, {kBar + 2 * kTpq, "g"}, {kBar + 3 * kTpq, "h"}});
    LayoutUpTo(brief, 6);
    EXPECT_EQ(brief.Rows(), (Rows {"5:Cmaj|/|/|/|", "4:a|b|c|d|", "1", "5:Fmaj|/|/|/|", "4:e|f|g|h|"}));

    // A chord that fills more than a line is named again, in parentheses, where the next starts.
    Brief held(1);
    held.settings.chords = true;
    held.sheet.AddLyrics({{0, "a"}, {kTpq, "b"}, {2 * kTpq, "c"}, {3 * kTpq, "d"}});
    LayoutUpTo(held, 2);
    EXPECT_EQ(held.Rows(), (Rows {"5:Cmaj|/|/|", "4:a|b|c|", "1", "5:(Cmaj)|", "4:d|"}));
}

// Words only: a heading whose first words do not fit on the line goes with them to the next,
// instead of standing over the end of the section before.
TEST(RynBriefDrawerTest, AHeadingStaysWithTheWordsOfItsSection)
{
    Brief brief(4);
    CRynSection& section = *brief.sheet.song.section;
    CRynSegmentEvent maker;
    section.SetBarControl(3, CRynControlSegment::kSectionMarker, maker.MakeSectionMarker(0, 0, 0, "Bridge"));
    // Bar 2 has no words; the bridge starts singing on its second beat.
    brief.sheet.AddLyrics({{0, "one"}, {kTpq, "two"}, {kBar, "three"}, {kBar + kTpq, "four"},
                           {3 * kBar + kTpq, "Sail"}, {3 * kBar + 2 * kTpq, "away"}});
    LayoutUpTo(brief, 3);
    EXPECT_EQ(brief.Rows(), (Rows {"4:one|two|three|four|", "2", "3:Bridge|", "4:Sail|away|"}));
}

TEST(RynBriefDrawerTest, HyphenatedSyllablesJoinIntoOneWord)
{
    Brief brief;
    // Three syllables an eighth apart are too close for their widths: they collide.
    brief.sheet.AddLyrics({{0, "won-"}, {kTpq / 2, "der-"}, {kTpq, "ful"}}, kTpq / 2);
    brief.Layout();
    ASSERT_EQ(brief.Rows(), (Rows {"4:won|der|ful|"}));
    const auto& xs = brief.drawer.GetRows()[0].xs;
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);

    brief.settings.joinHyphens = false;
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"4:won-|der-|ful|"}));
}

TEST(RynBriefDrawerTest, PunctuationEndsALineWhenTheLyricPartAsksForIt)
{
    Brief brief(4, 1); // lines end after commas
    brief.sheet.AddLyrics({{0, "Stop,"}, {kTpq, "go"}, {2 * kTpq, "on."}, {3 * kTpq, "now"}});
    brief.Layout();
    EXPECT_EQ(brief.Rows(), (Rows {"4:Stop,|", "1", "4:go|on.|now|"}));
}

TEST(RynBriefDrawerTest, FullRowsWrapAndPagesHoldWhatFits)
{
    Brief brief(32);
    std::vector<std::pair<int32_t, std::string>> words;
    for (int beat = 0; beat < 32 * 4; ++beat)
        words.emplace_back(beat * kTpq, beat % 8 == 0 ? "[verse" : "word");
    brief.sheet.AddLyrics({});
    {
        CRynSection& section = *brief.sheet.song.section;
        const int lyric = section.FindTrack(0x600);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(lyric)->CreateSegment();
        cell->Copy(*section.GetSegment(lyric, 0), true);
        for (const auto& [tick, text] : words) {
            CRynSegmentEvent maker;
            cell->Insert(tick, maker.MakeText(kTpq, text), false);
        }
        section.SetSegment(lyric, 0, *cell);
    }
    brief.Layout(1000, 200);
    const auto& rows = brief.drawer.GetRows();
    ASSERT_GT(rows.size(), 16u);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.texts.size(); ++i)
            EXPECT_LE(row.xs[i], 1000);

    CKepReportIndex index;
    brief.drawer.AddPages(index, brief.settings, true);
    ASSERT_GT(index.GetPageCount(), 1);
    int next = 0;
    for (int p = 0; p < index.GetPageCount(); ++p) {
        const ReportPage& page = index.GetPage(p);
        EXPECT_EQ(page.firstItem, next) << p;
        int32_t height = p == 0 ? brief.drawer.GetLabelHeight() * 620 / 100 : 0;
        for (int row = page.firstItem; row <= page.lastItem; ++row)
            height += brief.drawer.GetRowHeight(rows[size_t(row)].kind);
        EXPECT_LE(height, 200 + 2 * brief.drawer.GetRowHeight(CRynBriefDrawer::kSectionGap)) << p;
        next = page.lastItem + 1;
    }
    EXPECT_EQ(next, int(rows.size()));

    brief.dc.Clear();
    brief.drawer.DrawFirstPage(brief.dc, index.GetPage(0), brief.settings, 50, 50, "Song", {});
    EXPECT_FALSE(brief.dc.CallsOf("DrawText").empty());
}

// The lyric sheet edges a chord's flat sign with the chord colour's one-pixel pen, as the chord
// sheet does, so that both sheets print the same signs.
TEST(RynBriefDrawerTest, AChordsFlatSignIsEdgedInTheChordColour)
{
    Brief brief(1);
    brief.settings.chords = true;
    brief.settings.beatMarks = false;
    CRynSection& section = *brief.sheet.song.section;
    const int track = section.FindTrack(0x100);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->Copy(*section.GetSegment(track, 0), true);
    cell->SetPattern(0x8900000B); // B flat major
    section.SetSegment(track, 0, *cell);
    brief.sheet.AddLyrics({{0, "Sing"}});
    brief.Layout();
    CKepReportIndex index;
    brief.drawer.AddPages(index, brief.settings, false);
    brief.dc.Clear();
    brief.drawer.DrawFirstPage(brief.dc, index.GetPage(0), brief.settings, 50, 50, "Song", {});
    const KepColor chordColour = brief.sheet.format.GetColor(212, true);
    const std::vector<KepDrawCall> signs = brief.dc.CallsOf("StrokeAndFillPath");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0].pen, (KepPen {PS_SOLID, 1, chordColour}));
    EXPECT_EQ(signs[0].brush.color, chordColour);
}
