/*
 * Checks how a range of a section is written as clipboard text, read back into a CRynPasteClipData
 * and pasted into another section. Lines and Join take the text apart and rebuild it, so a test
 * can inspect or damage a single line. Parse needs just the text and a resolution, while Load also
 * takes the target section and the cursor range and matches the copied tracks to target tracks.
 * The pasting tests run Load, CheckFailure, SetPasteMode and Paste in that order; the others stop
 * at the loaded clip and check what FitToTargetMeter, UseRenderings or ApplyFitChoice do to its
 * tracks.
 */
#include "SectionFixture.h"

#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSectionClipboard.h"
#include "music/events/SegmentEventValues.h"
#include "music/tracks/RynControlArray.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace sectiontest;

// Splits at every CR LF pair and leaves the pair out. Two pairs in a row give an empty string,
// which has to survive because empty lines separate the blocks of the text. Anything behind the
// last pair is dropped: "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Reverses Lines for text that ends in CR LF: every line gets its pair back, the last one too, so
// an unchanged list gives the original text again.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(SectionClipboard, CopyWritesTheHeaderBlocksAndTracks)
{
    Fixture f;
    const int rhythm = f.Track(0x200);
    const std::vector<std::string> lines = Lines(f.section->MakeClipboardText({0, rhythm, 2 * kBar, rhythm}));
    ASSERT_GE(lines.size(), 12u);
    // Resolution and lengths are written in hexadecimal: 0x90 is 144 ticks to the quarter note.
    EXPECT_EQ(lines[0], "90");
    EXPECT_EQ(lines[1], "1");
    // Two bars of 4/4 are 2 * 4 * 144 = 1152 ticks, which is 0x480.
    EXPECT_EQ(lines[2], "480");
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "") << "no chord track among the copied rows";
    EXPECT_EQ(lines[6], "");
    // Two bar lines, an empty line, then the track block.
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "200");
    EXPECT_EQ(lines[11], "52687974686D");
    EXPECT_EQ(lines[12], "1,1");
    // Cell 0 plain; cell 1 a repeat cell: its own text, then the hits it plays.
    EXPECT_EQ(lines.size(), 17u);
    // The length comes first on the repeat cell's own line: 0x240 is 576 ticks, one bar.
    EXPECT_EQ(lines[14], "240,1");
    // Compared from the first bar sign onward, so that the hits written for the repeat cell must
    // equal those of cell 0 while whatever stands before the sign may differ.
    EXPECT_EQ(lines[15].substr(lines[15].find('|')), lines[13].substr(lines[13].find('|')));
    EXPECT_EQ(lines[16], "");
}

// The area starts at beat 2 of bar 0. The text still carries both bars whole and records the
// distance from the first bar line to the start as an offset, which a later fit to another meter
// needs to place the cells within the bar.
TEST(SectionClipboard, CopyFromInsideABarKeepsItsWholeBar)
{
    Fixture f;
    const int chord = f.Track(0x100);
    const std::vector<std::string> lines = Lines(f.section->MakeClipboardText({kTpq, chord, 2 * kBar, chord}));
    // The offset of one quarter, 0x90 or 144 ticks; a copy that starts on a bar line has 0 here.
    EXPECT_EQ(lines[3], "90");
    EXPECT_NE(lines[5], "") << "the chord types the area uses";
    CRynPasteClipData clip;
    ASSERT_EQ(clip.Parse(Join(lines), kTpq), 0);
    EXPECT_EQ(clip.bars->GetCount(), 2);
    EXPECT_EQ(clip.offset, kTpq);
    // The length covers the area and not the whole bars: 1152 - 144 = 1008 ticks.
    EXPECT_EQ(clip.length, 2 * kBar - kTpq);
    ASSERT_NE(clip.GetFormulas(true), nullptr);
    EXPECT_EQ(clip.GetFormulas(true)->GetCount(), 1) << "C and F are both major chords";
    // A chord cell cut at its start keeps its chord.
    EXPECT_EQ(clip.tracks[0].cells->GetAt(0)->GetPattern(), kCMajor);
}

TEST(SectionClipboard, ARangeThatIsNotASpanOfTheSectionCopiesNothing)
{
    Fixture f;
    const int rhythm = f.Track(0x200);
    const int32_t length = f.section->GetLength();
    // A known text goes onto the clipboard first, so that the end of the test can tell a refused
    // copy, which leaves the clipboard alone, from one that puts an empty text there.
    ASSERT_TRUE(RynPutSectionClipboardText("kept"));
    // In order: no range at all, a span of zero length, an end before the start, a start before
    // the section, an end one bar past the section, and a last track equal to the track count,
    // which is one past the highest index.
    for (const RynCellRange& range : {kRynNoneCellRange, RynCellRange {kBar, rhythm, kBar, rhythm},
                                      RynCellRange {0, rhythm, INT32_MIN, rhythm},
                                      RynCellRange {-kBar, rhythm, kBar, rhythm},
                                      RynCellRange {0, rhythm, length + kBar, rhythm},
                                      RynCellRange {0, rhythm, kBar, f.section->GetTrackCount()}}) {
        SCOPED_TRACE(std::to_string(range.firstPosition) + ".." + std::to_string(range.lastPosition));
        EXPECT_EQ(f.section->MakeClipboardText(range), "");
        EXPECT_FALSE(f.section->CopyToClipboard(range));
    }
    std::string text;
    ASSERT_TRUE(GetSectionClipboardText(text));
    EXPECT_EQ(text, "kept");
}

TEST(SectionClipboard, ReadingRescalesAndKeepsNames)
{
    Fixture f;
    const int drumTrack = f.Track(0x500);
    std::vector<std::string> lines = Lines(f.section->MakeClipboardText({0, drumTrack, kBar, drumTrack}));
    lines[10] = "E9E8";
    CRynPasteClipData clip;
    // Reading at 96 ticks to the quarter scales every time by 96 / 144: the bar of 576 ticks
    // becomes 384, and the second kick moves from tick 144 to 96.
    ASSERT_EQ(clip.Parse(Join(lines), 96), 0);
    EXPECT_EQ(clip.tracks[0].partName, "\xE9\xE8");
    EXPECT_EQ(clip.length, 384);
    EXPECT_EQ(clip.tracks[0].cells->GetTotalLength(), 384);
    EXPECT_EQ(clip.tracks[0].cells->GetAt(0)->GetTime(1), 96);
}

// Each case damages one line of a text that is otherwise good, so the refusal can be put down to
// that line. A refused clip must hold no tracks either, or a caller could paste the part that was
// read before the bad line.
TEST(SectionClipboard, MalformedTextIsRefusedWhole)
{
    Fixture f;
    const int drums = f.Track(0x500);
    const std::vector<std::string> good = Lines(f.section->MakeClipboardText({0, drums, kBar, drums}));
    struct Case {
        const char* name;
        size_t line;
        const char* text;
    };
    // The numbers are hexadecimal here too: 3C1 is 961 and 17 is 23. The length 241 is one tick
    // more than the 0x240 ticks of the single copied bar.
    const Case cases[] = {
        {"resolution too high", 0, "3C1"},  {"resolution too low", 0, "17"}, {"track count zero", 1, "0"},
        {"no empty fifth line", 4, "x"},    {"length mismatch", 2, "241"},   {"bad length", 2, "-1"},
        {"bad offset", 3, "zz"},            {"bad cell", 12, "garbage"},     {"bad bar", 7, "0,0|"},
        {"bad type", 5, "not,a,type"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        lines[c.line] = c.text;
        // The bad type overwrites an empty line that the layout needs. Putting an empty line back
        // behind it keeps the later blocks in place, so the type itself is what gets refused.
        if (std::string(c.name) == "bad type")
            lines.insert(lines.begin() + 6, "");
        CRynPasteClipData clip;
        EXPECT_EQ(clip.Parse(Join(lines), kTpq), CRynPasteClipData::kUnknownFormat) << c.name;
        EXPECT_TRUE(clip.tracks.empty()) << c.name;
    }
    // A line behind the last track block is refused as well, even though everything before it is
    // good.
    std::vector<std::string> extra = good;
    extra.push_back("more");
    CRynPasteClipData clip;
    EXPECT_EQ(clip.Parse(Join(extra), kTpq), CRynPasteClipData::kUnknownFormat);
    EXPECT_EQ(clip.Parse("", kTpq), CRynPasteClipData::kUnknownFormat);

    // More than 999 bars is more than any section holds.
    std::vector<std::string> huge(good.begin(), good.begin() + 7);
    for (int b = 0; b < 1000; ++b)
        huge.push_back(good[7]);
    huge.push_back("");
    huge.insert(huge.end(), good.begin() + 9, good.end());
    EXPECT_EQ(clip.Parse(Join(huge), kTpq), CRynPasteClipData::kUnknownFormat);
}

TEST(SectionClipboard, InsertedAndAppendedBarsTakeTheCopiedBarEvents)
{
    Fixture source;
    CRynSegmentEvent e;
    source.section->SetBarControl(0, CRynControlSegment::kTempoChange, e.MakeTempoChange(0, 800000, KEP_NONE));
    source.section->SetBarControl(1, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 3, 0, "Chorus"));
    const std::string text =
        source.section->MakeClipboardText({0, 0, 2 * kBar, source.section->GetTrackCount() - 1});
    // Inserting at the cursor in bar 0 puts the copied bars at 0 and 1; appending to four bars
    // puts them at 4 and 5.
    for (const auto& [mode, firstBar] : {std::pair {CRynPasteData::kInsert, 0}, std::pair {CRynPasteData::kAppend, 4}}) {
        Fixture target(4, false, false);
        CRynPasteClipData clip;
        clip.Load(text, *target.section, false, {0, 0, kBar, 0});
        ASSERT_TRUE(clip.CheckFailure(false));
        clip.SetPasteMode(mode, true);
        RynCellRange pasted;
        target.section->Paste(clip, pasted);
        ASSERT_EQ(target.section->GetBarCount(), 6) << mode;
        const CKepEventKernel* tempo = target.section->GetBarArray().GetFactorEvent(true, firstBar);
        ASSERT_NE(tempo, nullptr) << mode;
        EXPECT_TRUE(tempo->IsEqual(*source.section->GetBarArray().GetFactorEvent(true, 0))) << mode;
        EXPECT_EQ(target.section->GetMarkerLabel(firstBar + 1), "Chorus") << mode;
        // Checks the bar next to the pasted ones. After inserting, bar 2 is the target's former
        // bar 0; when appending, bar 3 is the last bar it had before. Neither may pick up the
        // marker.
        EXPECT_FALSE(target.section->HasMarker(firstBar == 0 ? 2 : 3)) << mode;
    }
}

// Replace and merge keep the four bars and write at tick 0. Insert and append add the two copied
// bars, with append writing at the old end, 4 * 576 = 2304.
TEST(SectionClipboard, PasteIntoAnEmptySectionInEachMode)
{
    Fixture source;
    const RynCellRange area {0, 0, 2 * kBar, source.section->GetTrackCount() - 1};
    const std::string text = source.section->MakeClipboardText(area);
    struct Case {
        uint16_t mode;
        int bars;
        int32_t at;
    };
    for (const Case& c : {Case {CRynPasteData::kReplace, 4, 0}, Case {CRynPasteData::kMerge, 4, 0},
                          Case {CRynPasteData::kInsert, 6, 0}, Case {CRynPasteData::kAppend, 6, 4 * kBar}}) {
        Fixture target(4, false, false);
        CRynPasteClipData clip;
        clip.Load(text, *target.section, false, {0, 0, kBar, 0});
        ASSERT_TRUE(clip.CheckFailure(false));
        EXPECT_FALSE(clip.NeedsOptions()) << c.mode;
        ASSERT_TRUE(clip.IsModeAllowed(c.mode));
        clip.SetPasteMode(c.mode, true);
        RynCellRange pasted;
        target.section->Paste(clip, pasted);
        EXPECT_EQ(target.section->GetBarCount(), c.bars) << c.mode;
        EXPECT_EQ(pasted.firstPosition, c.at) << c.mode;
        // These tracks have one cell per bar, so the two copied bars are cells 0 and 1 of the
        // source and must reappear as two neighbouring cells from the paste position on.
        for (uint16_t id : {uint16_t(0x100), uint16_t(0x200), uint16_t(0x500)}) {
            const CRynSegmentArray& from = *source.section->GetTrackArray(source.Track(id));
            const CRynSegmentArray& to = *target.section->GetTrackArray(target.Track(id));
            const int first = to.IndexAt(c.at);
            ASSERT_NE(first, KEP_NONE);
            for (int k = 0; k < 2; ++k) {
                std::string want;
                std::string got;
                from.GetAt(k)->ToText(want);
                to.GetAt(first + k)->ToText(got);
                EXPECT_EQ(got, want) << c.mode << " track " << std::hex << id << " cell " << k;
            }
        }
        // The source melody is a single cell over four bars, so the copied half of it matches no
        // source cell as text. Its notes are counted instead: four a bar make eight for two bars.
        const CRynSegmentArray& melody = *target.section->GetTrackArray(target.Track(0x400));
        EXPECT_EQ(melody.GetAt(melody.IndexAt(c.at))->GetCount() >= 8, true) << c.mode;
    }
}

TEST(SectionClipboard, MatchingPrefersTheCursorTrackThenTheSameId)
{
    Fixture source(4, false, true, 2);
    const int firstDrums = source.Track(0x500);
    const std::string oneDrum = source.section->MakeClipboardText({0, firstDrums, kBar, firstDrums});
    const std::string twoDrums = source.section->MakeClipboardText({0, firstDrums, kBar, firstDrums + 1});

    Fixture target(4, false, false, 2);
    CRynPasteClipData clip;
    // The copied part is 0x500 and the target has that id too, but the cursor stands on 0x501, and
    // the cursor track wins.
    clip.Load(oneDrum, *target.section, false, {0, target.Track(0x501), kBar, target.Track(0x501)});
    ASSERT_TRUE(clip.CheckFailure(false));
    EXPECT_EQ(clip.targetIds[0], 0x501);

    Fixture single(4, false, false, 1);
    clip.Load(twoDrums, *single.section, false, {0, single.Track(0x500), kBar, single.Track(0x500)});
    ASSERT_TRUE(clip.CheckFailure(false));
    // The second drum track finds no partner in a target with one drum track. Its target id stays
    // 0, and the open choice makes the options necessary.
    EXPECT_EQ(clip.targetIds, (std::vector<uint16_t> {0x500, 0}));
    EXPECT_TRUE(clip.NeedsOptions());

    // A single chord cell goes to the cursor tick and always fits.
    const int chord = source.Track(0x100);
    clip.Load(source.section->MakeClipboardText({kBar, chord, 2 * kBar, chord}), *single.section, false,
              {kBar + kTpq, single.Track(0x100), 2 * kBar, single.Track(0x100)});
    ASSERT_TRUE(clip.CheckFailure(false));
    EXPECT_EQ(clip.singleCell, 1);
    // The paste position is the cursor tick itself, 576 + 144 = 720, and is not moved back to the
    // bar line at 576.
    EXPECT_EQ(clip.pastePosition, kBar + kTpq);

    // Lyrics have no track to go to.
    CRynPasteClipData none;
    std::vector<std::string> lines = Lines(oneDrum);
    lines[9] = "600";
    none.Load(Join(lines), *single.section, false, {0, 0, kBar, 0});
    EXPECT_EQ(none.GetFailure(), CRynPasteClipData::kNoCompatibleTrack);
}

TEST(SectionClipboard, AnAreaFromInsideABarFitsToAnotherMeterFromWhereItStartsInTheBar)
{
    // Two bars of 4/4 copied from beat 2 and pasted over 3/4 bars: the area keeps its place in
    // the first bar, and every track's cells line up with the fitted bars.
    Fixture source(4);
    const std::string area =
        source.section->MakeClipboardText({kTpq, 0, 2 * kBar, source.section->GetTrackCount() - 1});
    struct Case {
        uint16_t barFit;
        int32_t offset;       // stretched with the bar onto a sixth of a quarter, else kept
        int32_t secondBar;    // where the melody's note on the second bar's downbeat goes
        int32_t firstChord;   // what is left of the first bar's chord cell
    };
    const int32_t waltzBar = 3 * kTpq;
    // With barFit 1 the offset of 144 shrinks by 3/4 to 108, which lies between the steps 96 and
    // 120 and goes to 96. The second bar then starts at 432 - 96 = 336 in the area. With barFit 2
    // the offset stays 144 and the second bar starts at 432 - 144 = 288.
    const Case cases[] = {
        {1, 96, waltzBar - 96, waltzBar - 96},
        {2, kTpq, waltzBar - kTpq, waltzBar - kTpq},
    };
    for (const Case& c : cases) {
        Fixture target(4, false, false, 1, 0x0304);
        CRynPasteClipData clip;
        clip.Load(area, *target.section, false, {0, 0, waltzBar, 0});
        ASSERT_TRUE(clip.CheckFailure(false));
        ASSERT_EQ(clip.offset, kTpq);
        clip.barFit = c.barFit;
        ASSERT_TRUE(clip.NeedsMeterFit());
        clip.FitToTargetMeter();
        EXPECT_EQ(clip.offset, c.offset) << c.barFit;
        // Two 3/4 bars less the offset: 864 - 96 = 768 ticks for barFit 1 and 864 - 144 = 720 for
        // barFit 2, down from the 1008 ticks copied.
        EXPECT_EQ(clip.length, 2 * waltzBar - c.offset) << c.barFit;
        for (const RynPasteTrack& track : clip.tracks) {
            EXPECT_EQ(track.cells->GetTotalLength(), clip.length) << c.barFit << " " << track.partId;
            // The rendered cells have to be fitted together with the plain ones, since
            // UseRenderings may later put them in their place.
            EXPECT_EQ(track.rendered->GetTotalLength(), clip.length) << c.barFit << " " << track.partId;
            if (track.partId == 0x100) {
                ASSERT_EQ(track.cells->GetCount(), 2);
                EXPECT_EQ(track.cells->GetLength(0), c.firstChord) << c.barFit;
                EXPECT_EQ(track.cells->GetAt(0)->GetPattern(), kCMajor);
                EXPECT_EQ(track.cells->GetAt(1)->GetPattern(), kFMajor);
            }
            if (track.partId == 0x400) {
                std::vector<int32_t> ticks;
                for (int i = 0; i < track.cells->GetCount(); ++i) {
                    const CRynSegment& cell = *track.cells->GetAt(i);
                    // Cell times count from the start of their cell, so the cell's start is added
                    // to get ticks within the area, whichever way the fit has cut the melody.
                    for (int k = 0; k < cell.GetCount(); ++k)
                        ticks.push_back(track.cells->GetStart(i) + cell.GetTime(k));
                }
                EXPECT_NE(std::find(ticks.begin(), ticks.end(), c.secondBar), ticks.end()) << c.barFit;
            }
        }
    }
}

TEST(SectionClipboard, OtherMetersAndSizesNeedTheOptions)
{
    Fixture source(2);
    source.undo.BeginTransaction(141, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // ConvertMeter reports a fault outside batch mode, so the mode is switched on around the call.
    source.section->SetBatchMode(true);
    source.section->ConvertMeter(0x0404, 0x0304);
    source.section->SetBatchMode(false);
    source.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    const std::string waltz =
        source.section->MakeClipboardText({0, 0, source.section->GetLength(), source.section->GetTrackCount() - 1});
    Fixture target(4, false, false);
    CRynPasteClipData clip;
    clip.Load(waltz, *target.section, false, {0, 0, kBar, 0});
    ASSERT_TRUE(clip.CheckFailure(false));
    EXPECT_TRUE(clip.MeterDiffers());
    EXPECT_TRUE(clip.NeedsOptions());
    EXPECT_EQ(clip.pasteMode, CRynPasteData::kReplace);
    EXPECT_EQ(clip.barFit, 1);

    // Ten bars at bar 995 of a full section: neither replacing nor inserting fits.
    Fixture big(999, false, false);
    Fixture ten(10);
    const std::string area = ten.section->MakeClipboardText({0, 0, 10 * kBar, ten.section->GetTrackCount() - 1});
    // Replacing from bar 995 would need 995 + 10 = 1005 bars and inserting would make 999 + 10 =
    // 1009, both above the limit of 999.
    clip.Load(area, *big.section, false, {995 * kBar, 0, 996 * kBar, 0});
    EXPECT_EQ(clip.GetFailure(), CRynPasteClipData::kTooLarge);
}

TEST(SectionClipboard, CellsRecutToTheTargetBarsGetTheTargetsLaterBarsAsTheyAre)
{
    // Two bars of 4/4 pasted over two bars of 3/4 without stretching: the cells run on into a
    // third bar, which takes the length and the meter of the 4/4 bar that follows there.
    Fixture source(2);
    const std::string area =
        source.section->MakeClipboardText({0, 0, 2 * kBar, source.section->GetTrackCount() - 1});
    Fixture target(4, false, false);
    target.section->InsertBars(0, 2, 0x0304);
    ASSERT_EQ(target.section->GetBarArray().GetTimeSig(1), 0x0304);
    ASSERT_EQ(target.section->GetBarArray().GetTimeSig(2), 0x0404);
    CRynPasteClipData clip;
    clip.Load(area, *target.section, false, {0, 0, kBar, 0});
    ASSERT_TRUE(clip.CheckFailure(false));
    ASSERT_TRUE(clip.MeterDiffers());
    // Set before the fit because FitToTargetMeter works by the chosen barFit; 0 leaves the note
    // times unstretched.
    clip.barFit = 0;
    ASSERT_TRUE(clip.NeedsMeterFit());
    clip.FitToTargetMeter();
    // The copied cells last 1152 ticks and the two 3/4 bars take 2 * 432 = 864 of them. The
    // remaining 288 reach into a third bar, which is taken whole at 576 ticks.
    ASSERT_EQ(clip.bars->GetCount(), 3);
    for (int bar = 0; bar < 3; ++bar) {
        const uint16_t meter = target.section->GetBarArray().GetTimeSig(bar);
        EXPECT_EQ(clip.bars->GetTimeSig(bar), meter) << bar;
        EXPECT_EQ(clip.bars->GetLength(bar), GetBarTicks(meter, kTpq)) << bar;
    }
}

} // namespace

namespace {

std::vector<uint16_t> FillModes(const CRynSegmentArray& array)
{
    std::vector<uint16_t> modes;
    for (int i = 0; i < array.GetCount(); ++i)
        modes.push_back(array.GetAt(i)->GetFillMode());
    return modes;
}

// Finds a copied track by the part id it had in the source. An unknown id marks the test as failed
// but does not stop it, so the first track is returned to have something valid to refer to; the
// clip must therefore hold at least one track. The reference points into the clip and must not
// outlive it.
const CRynSegmentArray& CopiedTrack(const CRynPasteClipData& clip, uint16_t id)
{
    for (const RynPasteTrack& track : clip.tracks)
        if (track.partId == id)
            return *track.cells;
    ADD_FAILURE() << "no copied track " << std::hex << id;
    return *clip.tracks.front().cells;
}

} // namespace

// Merge pastes what repeat cells played; a style takes what autostyle cells played, in
// every mode; a plain song keeps both as they were copied.
TEST(SectionClipboard, RepeatAndAutostyleCellsPasteTheirRenderingsWhereTheModeAsks)
{
    Fixture source(3);
    const int drums = source.Track(0x500);
    const int rhythm = source.Track(0x200);
    source.section->SetFillMode({kBar, drums, 2 * kBar, drums}, RynFillMode::kRepeat);
    // The rhythm's cell 1 is a repeat cell to begin with, so this turns it into an autostyle cell
    // and leaves the drums' cell 1 as the repeat cell to look at.
    source.section->SetFillMode({kBar, rhythm, 2 * kBar, rhythm}, RynFillMode::kAutostyle);
    ASSERT_EQ(source.section->GetSegment(drums, 1)->GetFillMode(), CRynSegment::kFillRepeat);
    ASSERT_EQ(source.section->GetSegment(rhythm, 1)->GetFillMode(), CRynSegment::kFillAutostyle);
    const std::string text =
        source.section->MakeClipboardText({0, 0, 2 * kBar, source.section->GetTrackCount() - 1});

    constexpr uint16_t kRepeat = CRynSegment::kFillRepeat;
    constexpr uint16_t kAutostyle = CRynSegment::kFillAutostyle;
    struct Case {
        uint16_t mode;
        bool style;
        std::vector<uint16_t> drums;
        std::vector<uint16_t> rhythm;
    };
    // A 0 stands for a cell with events of its own. Merge gives 0 for both tracks. A style target
    // gives 0 for the autostyle cell in replace and insert alike, but keeps the repeat cell.
    for (const Case& c : {Case {CRynPasteData::kReplace, false, {0, kRepeat}, {0, kAutostyle}},
                          Case {CRynPasteData::kMerge, false, {0, 0}, {0, 0}},
                          Case {CRynPasteData::kReplace, true, {0, kRepeat}, {0, 0}},
                          Case {CRynPasteData::kInsert, true, {0, kRepeat}, {0, 0}}}) {
        Fixture target(4, false, false);
        CRynPasteClipData clip;
        clip.Load(text, *target.section, c.style, {0, 0, kBar, 0});
        ASSERT_TRUE(clip.CheckFailure(false));
        EXPECT_TRUE(clip.HasRepeats());
        EXPECT_TRUE(clip.HasAutostyles());
        clip.SetPasteMode(c.mode, true);
        // Asked after SetPasteMode because the answer depends on the mode as well as on the style
        // flag given to Load.
        if (clip.useRepeatRenderings || clip.useAutostyleRenderings)
            clip.UseRenderings();
        EXPECT_EQ(FillModes(CopiedTrack(clip, 0x500)), c.drums) << c.mode << " style " << c.style;
        EXPECT_EQ(FillModes(CopiedTrack(clip, 0x200)), c.rhythm) << c.mode << " style " << c.style;
        if (c.drums[1] == 0)
            EXPECT_EQ(CopiedTrack(clip, 0x500).GetAt(1)->GetCount(), 4) << "the repeat cell's kicks";
    }
}

// Adjust Events moves the copied notes outside the target part's range into it by octaves;
// Omit Events drops them.
TEST(SectionClipboard, FitToTheTargetTracksAdjustsOrOmitsTheNotesOutsideTheirRange)
{
    Fixture source(2);
    const int melody = source.Track(0x400);
    const std::string text = source.section->MakeClipboardText({0, melody, kBar, melody});
    const auto pitches = [](const CRynSegmentArray& array) {
        std::vector<int32_t> list;
        for (int i = 0; i < array.GetCount(); ++i)
            for (int k = 0; k < array.GetAt(i)->GetCount(); ++k)
                list.push_back(RynGetValue(*array.GetAt(i)->GetEvent(k), RYN_ATTR_PITCH));
        return list;
    };
    for (const uint16_t choice : {uint16_t(1), uint16_t(2)}) {
        Fixture target(2, false, false);
        RynPartRecord* part = target.section->GetParts().Lookup(0x400);
        ASSERT_NE(part, nullptr);
        // Bytes 0 and 1 are the lowest and highest note of the part, both inside the range: of the
        // copied notes 60 to 63, 62 still fits and just 63 lies outside.
        part->rangeSetting.SetByte(0, 48);
        part->rangeSetting.SetByte(1, 62);
        CRynPasteClipData clip;
        clip.Load(text, *target.section, false, {0, target.Track(0x400), kBar, target.Track(0x400)});
        ASSERT_TRUE(clip.CheckFailure(false));
        // Loading leaves the notes as copied even though one is out of range; it is ApplyFitChoice
        // that changes them.
        ASSERT_EQ(pitches(CopiedTrack(clip, 0x400)), (std::vector<int32_t> {60, 61, 62, 63}));
        clip.fitChoice = choice;
        clip.ApplyFitChoice();
        const std::vector<int32_t> got = pitches(CopiedTrack(clip, 0x400));
        // Choice 1 takes 63 down an octave to 51, which lies within 48 to 62, and keeps its place
        // as the fourth note. Choice 2 drops it, leaving three notes.
        const std::vector<int32_t> want = choice == 1 ? std::vector<int32_t> {60, 61, 62, 51}
                                                      : std::vector<int32_t> {60, 61, 62};
        EXPECT_EQ(got, want) << choice;
    }
}
