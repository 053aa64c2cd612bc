/*
 * Checks merging of track arrays and the building of a destination section from tracks the caller
 * picks. A request pairs each item with the destination at the same index, and Setup hands it to
 * the importer. The importer then builds the destination directly, or first extracts chords and
 * rhythm into a section of its own, which goes back to Setup in a second request before the build.
 * Source tracks come from a MIDI import or from a small song built by the second fixture. Results
 * are mostly compared as text listings of ticks, so the expected strings fix the order of events
 * as well as their content.
 */
#include "music/exchange/RynSectionImporter.h"

#include "../song/TestSongSettings.h"
#include "AssertCapture.h"
#include "KnownHarmony.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiEvent.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRhythmArray.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace known_harmony;

// "tick:pitch" of every event of the array, at its tick in the array.
std::string Listing(const CRynSegmentArray& array)
{
    std::string text;
    CRynSegmentEvent reader;
    for (int i = 0; i < array.GetCount(); ++i) {
        const CRynSegment& cell = *array.GetAt(i);
        for (int k = 0; k < cell.GetCount(); ++k) {
            reader.AttachKernel(cell.GetEvent(k));
            // Event times count from the start of their cell, so the cell's start is added: time
            // 10 in a cell that starts at 576 is listed as 586. This makes listings comparable
            // between arrays that are split differently.
            text += std::to_string(array.GetStart(i) + cell.GetTime(k)) + ":" + std::to_string(reader.GetPitch()) + " ";
        }
    }
    // Detaches the reader from the last event, so it no longer refers into the array when it goes
    // out of scope.
    reader.AttachKernel(nullptr);
    return text;
}

// Puts each note in the cell that holds its tick, at a time relative to that cell. With cells at 0
// and 576, a note at 586 goes into the second cell at time 10. The array must already have its
// cells, and each tick must lie within them.
void AddNotes(CRynSegmentArray& array, const std::vector<Note>& notes)
{
    CRynSegmentEvent e;
    for (const Note& n : notes) {
        const int i = array.IndexAt(n.tick);
        array.GetAt(i)->Insert(n.tick - array.GetStart(i), e.MakeNote(n.duration, n.pitch, 100), false);
    }
}

// Runs the same overlay as one call with two sources and as two calls with one source, and expects
// the same listing from both. It then covers range, shift, self-merge and a source of the wrong
// kind.
TEST(SegmentArrayMerge, OverlaysEverySourceOntoTheCellsThatHoldItsTicks)
{
    // The target has two cells of a bar; the sources one cell of two bars.
    CRynMelodyArray target;
    // A bar is 576 ticks and a quarter 144 in these tests, so the array is 1152 ticks long.
    target.ResetSingle(2 * kBar, kTpq, 0);
    target.SplitAt(kBar);
    AddNotes(target, {{0, 10, 60}, {kBar + 10, 10, 61}});
    CRynMelodyArray a;
    a.ResetSingle(2 * kBar, kTpq, 0);
    // The note at 586 is inserted before the one at 581 on purpose: the listings show 581 first,
    // so a cell orders its events by time and not by insertion.
    AddNotes(a, {{0, 10, 70}, {kBar + 10, 10, 71}, {kBar + 5, 10, 72}});
    CRynMelodyArray b;
    b.ResetSingle(2 * kBar, kTpq, 0);
    AddNotes(b, {{0, 10, 80}, {kBar + 10, 10, 81}});

    // Each source in one pass, or one after the other: at one tick, the target's own
    // events first, then the sources' in their order.
    const std::string merged = "0:60 0:70 0:80 581:72 586:61 586:71 586:81 ";
    CRynMelodyArray together;
    together.ResetSingle(2 * kBar, kTpq, 0);
    together.SplitAt(kBar);
    AddNotes(together, {{0, 10, 60}, {kBar + 10, 10, 61}});
    // KEP_NONE for both ends of the range takes the whole source, and a shift of 0 keeps its
    // ticks.
    together.MergeFrom({&a, &b}, KEP_NONE, KEP_NONE, 0);
    EXPECT_EQ(Listing(together), merged);
    target.MergeFrom(a, KEP_NONE, KEP_NONE, 0);
    target.MergeFrom(b, KEP_NONE, KEP_NONE, 0);
    EXPECT_EQ(Listing(target), merged);
    EXPECT_EQ(target.GetCount(), 2);

    // A range of source ticks, moved by the shift; what lands outside the array is left out.
    CRynMelodyArray shifted;
    shifted.ResetSingle(2 * kBar, kTpq, 0);
    // The range starts at 576, so the event at 0 is skipped; 581 and 586 move back by 576 to 5 and
    // 10.
    shifted.MergeFrom(a, kBar, KEP_NONE, -kBar);
    EXPECT_EQ(Listing(shifted), "5:72 10:71 ");
    // The event at 0 moves to 576, while the one at 586 would move to 1162, beyond the array's
    // 1152 ticks, and is dropped.
    shifted.MergeFrom(b, KEP_NONE, KEP_NONE, kBar);
    EXPECT_EQ(Listing(shifted), "5:72 10:71 576:80 ");

    // An array merged into itself doubles its events; one of another kind is refused.
    shifted.MergeFrom(shifted, KEP_NONE, KEP_NONE, 0);
    EXPECT_EQ(Listing(shifted), "5:72 5:72 10:71 10:71 576:80 576:80 ");
    // Created only now, so that the count covers just the refused merge below.
    AssertCapture faults;
    CRynDrumArray drums;
    drums.ResetSingle(2 * kBar, kTpq, 0);
    a.MergeFrom(drums, KEP_NONE, KEP_NONE, 0);
    EXPECT_EQ(faults.Count(), 1u);
    // The refused merge must leave the target as it was.
    EXPECT_EQ(Listing(a), "0:70 581:72 586:71 ");
}

// One track to import. The channel is given to the source and written into each of its events; the
// notes use ticks from the start of the import.
struct BuildSource {
    const char* name;
    uint8_t channel;
    std::vector<Note> notes;
};

// Fixture that turns lists of notes into an imported section and renders sections back to text.
// Tests create their sections as locals on m_refex and m_undo, which outlive them as members of
// the fixture.
class SectionImporterBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The standard tables are put in place before the formula settings are initialised; the
        // chord symbols the tests compare are formatted from these settings.
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        m_formulas.Init(1, 3);
    }

    // The section a MIDI import of the sources gives: one track each, in order.
    void Import(CRynSection& section, const std::vector<BuildSource>& sources, int pickupBars = 0)
    {
        CKepMidiEvent e;
        std::vector<const MidiImportSource*> list;
        // The sources are owned by the fixture through pointers, so the raw addresses collected in
        // the list stay valid while the vector grows. Another import frees those of the previous
        // one.
        m_sources.clear();
        for (const BuildSource& s : sources) {
            m_sources.push_back(std::make_unique<MidiImportSource>());
            MidiImportSource& source = *m_sources.back();
            source.name = s.name;
            source.channel = s.channel;
            // Each source gets a program change at tick 0, so even a track without notes has an
            // event to import.
            source.events.Insert(0, e.SetProgram(s.channel, 1), false);
            for (const Note& n : s.notes) {
                source.events.Insert(n.tick, e.SetNoteOn(s.channel, uint8_t(n.pitch), 100), false);
                // The note-off goes in before the next note is handled. For pitch 28 repeated
                // every quarter, the off at 144 is inserted before the on at 144.
                source.events.Insert(n.tick + n.duration, e.SetNoteOff(s.channel, uint8_t(n.pitch), 0), false);
            }
            list.push_back(&source);
        }
        CRynMidiImporter importer;
        // Four bars are passed whatever the notes cover, so a source with notes in two bars still
        // gets the same length argument.
        importer.SetSources(list, kTpq, 4 * kBar);
        MidiImportOptions options;
        options.pickupLength = pickupBars;
        std::string text;
        std::string copyright;
        std::string error;
        // The fatal assertions need a function without a return value, which is why the section is
        // filled through a reference instead of being returned.
        ASSERT_GE(importer.ImportIntoSection(section, text, copyright, options, error), 0) << error;
        ASSERT_EQ(section.GetTrackCount(), int(sources.size()));
    }

    // "start:symbol" of every chord segment of the track, "start:-" without a chord.
    std::string Chords(const CRynSection& section, int track) const
    {
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        std::string text;
        for (int i = 0; i < array.GetCount(); ++i) {
            const uint32_t pattern = array.GetAt(i)->GetPattern();
            // A pattern of 0 marks a segment without a chord and is written as a dash, so gaps
            // show up in the comparison too.
            text += std::to_string(array.GetStart(i)) + ":" +
                    (pattern != 0 ? m_formulas.FormatChordSymbol(pattern, 4256, true) : std::string("-")) + " ";
        }
        return text;
    }

    static std::vector<uint16_t> Ids(const CRynSongParts& parts)
    {
        std::vector<uint16_t> ids;
        parts.GetIds(ids);
        return ids;
    }

    // Reads the first two bytes of the range setting as lowest and highest note. This suits melody
    // parts only: a drum part lists its kit there, so a kit of 36, 38, 42 would read as the range
    // 36 to 38.
    static std::pair<int, int> NoteRange(const RynPartRecord& part)
    {
        return {part.rangeSetting.GetByte(0), part.rangeSetting.GetByte(1)};
    }

    CRynFormulaSettings m_formulas;
    std::vector<std::unique_ptr<MidiImportSource>> m_sources;
    CRynSectionRefex m_refex;
    CRynUndoManager m_undo;
};

// The listing that Chords gives when each chord of the progression fills exactly one bar: starts
// at 0, 576, 1152 and so on. A chord split in two or starting late makes the comparison fail.
std::string ExpectedImportBars()
{
    std::string text;
    for (size_t bar = 0; bar < kProgressionNames.size(); ++bar)
        text += std::to_string(int(bar) * kBar) + ":" + kProgressionNames[bar] + " ";
    return text;
}

// Two tracks sent to one melody and one sent to the drums must give two parts, with the melodies
// overlaid and the ranges derived from the notes used.
TEST_F(SectionImporterBuild, ImportOverlaysTheSourcesOfEachDestination)
{
    CRynSection source(&m_refex, &m_undo);
    Import(source, {{"Lead", 0, {{0, kTpq, 60}, {kBar, kTpq, 64}}},
                    {"Bass", 1, {{0, kTpq, 40}, {kTpq, kTpq, 43}, {kBar, kTpq, 40}}},
                    {"Kick", 9, {{0, 10, 36}, {kTpq, 10, 42}, {2 * kTpq, 10, 38}, {3 * kTpq, 10, 42}}}});
    CRynImportRequest request;
    request.section = &source;
    // Items and destinations run in parallel: the first two tracks both go to 0x0400, the third to
    // 0x0500.
    request.items = {source.GetTrackId(0), source.GetTrackId(1), source.GetTrackId(2)};
    request.destinations = {0x0400, 0x0400, 0x0500};
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    TestSongSettings settings;
    // Starts at a value other than the 16 expected below, which shows that the build sets it.
    settings.lineLength = 12;
    CRynSection destination(&m_refex, &m_undo);
    AssertCapture faults;
    importer.BuildImport(destination, settings);
    // The message after the assertion is evaluated only when it fails, so front() is reached only
    // with at least one fault recorded.
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();

    // Only the layout's parts that are destinations, in layout order.
    EXPECT_EQ(Ids(settings.GetParts()), (std::vector<uint16_t> {0x0400, 0x0500}));
    EXPECT_EQ(Ids(destination.GetParts()), (std::vector<uint16_t> {0x0400, 0x0500}));
    EXPECT_EQ(settings.resolution, kTpq);
    EXPECT_EQ(settings.lineLength, 16);
    EXPECT_EQ(settings.GetTempo(), source.GetTempo());
    EXPECT_EQ(destination.GetLength(), source.GetLength());
    EXPECT_EQ(destination.GetSegmentCount(0), 1);

    // Both melodies in one track; its range spans them.
    EXPECT_EQ(Listing(*destination.GetTrackArray(0)), "0:40 0:60 144:43 576:40 576:64 ");
    EXPECT_EQ(NoteRange(*destination.GetParts().GetAt(0)), std::make_pair(40, 64));
    EXPECT_EQ(NoteRange(*settings.GetParts().GetAt(0)), std::make_pair(40, 64));
    // A kit of exactly the drums used, ascending.
    const CKepEventKernel& kit = destination.GetParts().GetAt(1)->rangeSetting;
    ASSERT_EQ(kit.GetDataSize(), 3);
    // The four hits 36, 42, 38, 42 give three entries: the repeated 42 counts once.
    EXPECT_EQ(std::vector<uint8_t>(kit.GetData(), kit.GetData() + 3), (std::vector<uint8_t> {36, 38, 42}));
}

// A range narrower than 12 semitones is widened upwards, and moved down if it would pass 127. A
// single 60 gives 60 to 72; 120 and 122 give 115 to 127, since 120 + 12 is too high; 30 to 90 is
// wide enough and stays. A track without notes gets 48 to 72.
TEST_F(SectionImporterBuild, MelodyRangesSpanAtLeastAnOctave)
{
    CRynSection source(&m_refex, &m_undo);
    Import(source, {{"C4", 0, {{0, kTpq, 60}}},
                    {"Empty", 1, {}},
                    {"High", 2, {{0, kTpq, 120}, {kTpq, kTpq, 122}}},
                    {"Wide", 3, {{0, kTpq, 30}, {kTpq, kTpq, 90}}}});
    const struct {
        int track;
        int lowest;
        int highest;
    } cases[] = {{0, 60, 72}, {1, 48, 72}, {2, 115, 127}, {3, 30, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        CRynImportRequest request;
        request.section = &source;
        request.items = {source.GetTrackId(c.track)};
        request.destinations = {0x0400};
        CRynSectionImporter importer;
        importer.Setup(&request, nullptr);
        TestSongSettings settings;
        CRynSection destination(&m_refex, &m_undo);
        importer.BuildImport(destination, settings);
        ASSERT_EQ(destination.GetTrackCount(), 1);
        EXPECT_EQ(NoteRange(*destination.GetParts().GetAt(0)), std::make_pair(c.lowest, c.highest));
    }
}

// Follows the whole two-stage path: import, extraction into a section of its own, then a build
// that joins the extracted tracks with one taken straight from the source.
TEST_F(SectionImporterBuild, ExtractedChordsAndRhythmJoinTheImport)
{
    CRynSection source(&m_refex, &m_undo);
    Import(source, {{"Piano", 0, BlockChords()}, {"Bass", 1, BassLine()}, {"Pad", 2, SustainedUpperVoices()}});
    const uint16_t piano = source.GetTrackId(0);
    const uint16_t bass = source.GetTrackId(1);
    const uint16_t pad = source.GetTrackId(2);
    CRynImportRequest request;
    request.section = &source;
    // Piano and pad feed the extraction (Rhythm, with Chords beside it); the bass stays a melody.
    request.items = {piano, bass, pad};
    // A destination can hold two track ids: the low word is the rhythm, 0x0200, and the high word
    // the chord track beside it, 0x0100.
    request.destinations = {0x0200 | 0x0100u << 16, 0x0400, 0x0200 | 0x0100u << 16};
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    ChordExtractOptions options;
    InitChordExtractOptions(options, request);
    // Index 1 is the bass, the one row that is not sent to the extraction.
    EXPECT_EQ(options.bassGuideTrack, 1);
    // Logging is switched on before the extraction, whose log is read afterwards.
    importer.SetLogging(true, 4256, false);
    CRynSection extracted(&m_refex, &m_undo);
    std::vector<int> steps;
    AssertCapture faults;
    EXPECT_EQ(importer.ExtractChords(extracted, options, m_formulas, [&](int at) { steps.push_back(at); }), 0);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_EQ(options.chordTones, 6);
    ASSERT_NE(importer.GetLog(), nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the log
    // begins with the banner.
    EXPECT_EQ(importer.GetLog()->rfind(CRynSectionImporter::ReportBanner("COMMENTS"), 0), 0u);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 10);
    EXPECT_EQ(steps.back(), 100);
    // Progress may repeat a value but must not go back between 10 and 100.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // The sources in row order, then Chords and Rhythm.
    EXPECT_EQ(Ids(extracted.GetParts()), (std::vector<uint16_t> {piano, pad, 0x01FF, 0x02FF}));
    EXPECT_EQ(Chords(extracted, 2), ExpectedImportBars());
    const RynPartRecord& rhythm = *extracted.GetParts().GetAt(3);
    EXPECT_EQ(rhythm.name, "Rhythm");
    // The rows are taken from the last to the first: the piano's channel is the last.
    EXPECT_EQ(rhythm.channel, 0);
    EXPECT_EQ(rhythm.firstLink, 0x01FF);
    EXPECT_EQ(rhythm.linkFlags, 0x8008);
    // Checked fatally first, because the next line reads the value of this entry.
    ASSERT_NE(rhythm.controllerState.Find(RYN_MUSIC_CHANGE_MODE), nullptr);
    EXPECT_EQ(rhythm.controllerState.GetWord(RYN_MUSIC_CHANGE_MODE, 0), 0);
    EXPECT_EQ(extracted.GetParts().GetAt(2)->channel, kRynNoChannel);
    ASSERT_EQ(extracted.GetSegmentCount(3), 1);
    EXPECT_EQ(extracted.GetSegment(3, 0)->GetCount(), 4);

    // The preview takes Chords and Rhythm from the extraction, the bass from the source.
    CRynImportRequest chordRequest;
    chordRequest.options = &options;
    chordRequest.section = &extracted;
    // The second request carries the extracted section. Without it, a build that wants chords is
    // refused, as the last test shows.
    importer.Setup(&request, &chordRequest);
    TestSongSettings settings;
    CRynSection destination(&m_refex, &m_undo);
    importer.BuildImport(destination, settings);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    // The parts follow the layout, not the rows: the bass is the second row but comes first.
    EXPECT_EQ(Ids(destination.GetParts()), (std::vector<uint16_t> {0x0400, 0x0100, 0x0200}));
    EXPECT_EQ(Chords(destination, 1), ExpectedImportBars());
    EXPECT_TRUE(destination.GetParts().GetAt(1)->rangeSetting.IsEqual(extracted.GetParts().GetAt(2)->rangeSetting));
    EXPECT_EQ(Listing(*destination.GetTrackArray(2)), Listing(*extracted.GetTrackArray(3)));
    // The link is rewritten along with the ids: the extracted rhythm pointed to 0x01FF, but in the
    // destination its chord track is 0x0100.
    EXPECT_EQ(destination.GetParts().GetAt(2)->firstLink, 0x0100);
    EXPECT_EQ(Listing(*destination.GetTrackArray(0)), Listing(*source.GetTrackArray(1)));
}

// The two short notes that fit no chord must be counted in the return value and listed in the log
// by bar, beat and tick.
TEST_F(SectionImporterBuild, DroppedNotesAreReportedAtTheBarsTheSongShows)
{
    // C major held over two bars, the first a pickup bar; a short C sharp in each bar fits no
    // voicing of it. The report names the pickup bar as the grid does: "i", then "1".
    CRynSection source(&m_refex, &m_undo);
    Import(source, {{"Piano", 0, {{0, 2 * kBar, 60}, {0, 2 * kBar, 64}, {0, 2 * kBar, 67},
                                  {kTpq, 20, 61}, {kBar + kTpq, 20, 61}}}},
           1);
    // The expected bar names depend on the pickup bar, so the test stops here if the import did
    // not make one.
    ASSERT_EQ(source.GetPickupBars(), 1);
    CRynImportRequest request;
    request.section = &source;
    request.items = {source.GetTrackId(0)};
    request.destinations = {0x0200 | 0x0100u << 16};
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    importer.SetLogging(true, 4256, false);
    ChordExtractOptions options;
    InitChordExtractOptions(options, request);
    // Set after the defaults are filled in, which would otherwise replace it.
    options.chordTones = 3;
    CRynSection extracted(&m_refex, &m_undo);
    EXPECT_EQ(importer.ExtractChords(extracted, options, m_formulas), 2);
    ASSERT_NE(importer.GetLog(), nullptr);
    const std::string& log = *importer.GetLog();
    // Tick 144 is the second beat of the pickup bar, hence i.2.000; tick 720 is 576 + 144, the
    // second beat of the bar after it, hence 1.2.000.
    EXPECT_NE(log.find("\r\n   i.2.000    C#"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n   1.2.000    C#"), std::string::npos) << log;
}

TEST_F(SectionImporterBuild, TheBassIsReadFromEveryLineSentToTheGuidesTrack)
{
    // C major held over two bars; a walking bass plays E1 under the first bar, another bass line
    // E2 under the second, both sent to the same Bass track. The guide is the lower line, but the
    // song's bass plays both: C over E in both bars.
    CRynSection source(&m_refex, &m_undo);
    Import(source, {{"Piano", 0, {{0, 2 * kBar, 55}, {0, 2 * kBar, 60}, {0, 2 * kBar, 64}}},
                    {"Walk", 1, {{0, kTpq, 28}, {kTpq, kTpq, 28}, {2 * kTpq, kTpq, 28}, {3 * kTpq, kTpq, 28}}},
                    {"Bass", 2, {{kBar, 2 * kTpq, 40}, {kBar + 2 * kTpq, 2 * kTpq, 40}}}});
    CRynImportRequest request;
    request.section = &source;
    request.items = {source.GetTrackId(0), source.GetTrackId(1), source.GetTrackId(2)};
    request.destinations = {0x0200 | 0x0100u << 16, 0x0400, 0x0400};
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    ChordExtractOptions options;
    InitChordExtractOptions(options, request);
    EXPECT_EQ(options.bassGuideTrack, 1);
    CRynSection extracted(&m_refex, &m_undo);
    AssertCapture faults;
    importer.ExtractChords(extracted, options, m_formulas);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    // The track is looked up by its id, so the test does not depend on how many source tracks
    // stand before it.
    const int chordTrack = extracted.FindTrack(0x01FF);
    ASSERT_NE(chordTrack, KEP_NONE);
    const CRynSegmentArray& chords = *extracted.GetTrackArray(chordTrack);
    int32_t covered = 0;
    for (int i = 0; i < chords.GetCount(); ++i) {
        const auto* cell = dynamic_cast<const CRynChordSegment*>(chords.GetAt(i));
        ASSERT_NE(cell, nullptr);
        // The notes end at tick 1152, so segments that start there or later are not checked.
        if (chords.GetStart(i) >= 2 * kBar)
            break;
        SCOPED_TRACE(chords.GetStart(i));
        EXPECT_EQ(m_formulas.FormatChordSymbol(cell->GetPattern(), 4256, true), "Cmaj");
        // The octave does not matter: 28 and 40 both leave 4 when divided by 12, which is E.
        EXPECT_EQ(cell->GetBass() % 12, 4);
        covered = chords.GetStart(i) + chords.GetLength(i);
    }
    // Without this check, a track with no segments in the two bars would pass, since the loop
    // would compare nothing.
    EXPECT_GE(covered, 2 * kBar);
}

// A song of melody, chords and a rhythm that follows them: the progression's chords, one
// three-voice hit on each bar, the bass line as melody.
class SectionImporterExchange : public SectionImporterBuild {
protected:
    // Builds the song in dependent steps: chords are extracted from block chords, their range is
    // stored in the chord part, the section is set up from the parts, and only then are the track
    // arrays filled in.
    void SetUp() override
    {
        SectionImporterBuild::SetUp();
        m_settings.CreateLayoutParts({0x0400, 0x0100, 0x0200});
        CRynTimeSigArray timeline;
        timeline.Reset(kTpq);
        timeline.AppendBars(0x0404, 4);

        CRynMelodyArray block;
        block.ResetSingle(timeline.GetLength(), kTpq, 0);
        AddNotes(block, BlockChords());
        CRynChordArray chords;
        CKepEventKernel chordRange;
        CRynRhythmSegment unused;
        ChordExtractOptions options;
        // Only the chords and their range are kept; the rhythm that comes out as well is dropped,
        // since the song gets a simpler one below.
        CRynSectionImporter().ExtractFromMelody(block, nullptr, timeline, kTpq, options, m_formulas, chords,
                                                chordRange, unused);
        RynPartRecord chordPart = *m_settings.GetParts().Lookup(0x0100);
        chordPart.rangeSetting = chordRange;
        // The part was copied, so the changed range has to be written back before the section is
        // set up from these parts.
        m_settings.GetParts().SetAt(m_settings.GetParts().Find(0x0100), chordPart);

        RynSectionSetup setup;
        setup.parts = &m_settings.GetParts();
        setup.descriptor = m_settings.GetSections().GetAt(0);
        setup.resolution = kTpq;
        setup.timingStep = m_settings.GetTimingTicks(false);
        CRynControlArray bars;
        bars.SetTimeSigs(timeline);
        m_song.Init(setup, bars);

        CRynMelodyArray melody;
        melody.ResetSingle(timeline.GetLength(), kTpq, 0);
        AddNotes(melody, BassLine());
        CRynRhythmArray rhythm;
        rhythm.ResetSingle(timeline.GetLength(), kTpq, 0);
        CRynSegmentEvent e;
        // One hit a bar, at ticks 0, 576, 1152 and 1728.
        for (int bar = 0; bar < 4; ++bar)
            rhythm.GetAt(0)->Insert(bar * kBar, e.MakeChordHit(kTpq, 0, 2, 100, 0, 0), false);
        // Tracks are found by id, which works only after Init has created them from the parts.
        m_song.SetTrackArray(m_song.FindTrack(0x0400), melody);
        m_song.SetTrackArray(m_song.FindTrack(0x0100), chords);
        m_song.SetTrackArray(m_song.FindTrack(0x0200), rhythm);
        m_request.settings = &m_settings;
        m_request.section = &m_song;
    }

    // The request points to the settings and the song. The song in turn uses the undo manager and
    // m_refex of the base fixture, which are constructed before it and destroyed after it.
    TestSongSettings m_settings;
    CRynSection m_song {&m_refex, &m_undo};
    CRynImportRequest m_request;
};

// A rhythm holds voices, not pitches, so turning it into a melody means reading each hit against
// the chord that sounds at its tick.
TEST_F(SectionImporterExchange, ARhythmSentToAMelodyBecomesNotesOnItsChords)
{
    m_request.items = {0x0100, 0x0200};
    m_request.destinations = {0x0100, 0x0400};
    CRynSectionImporter importer;
    importer.Setup(&m_request, nullptr);
    TestSongSettings settings;
    CRynSection destination(&m_refex, &m_undo);
    AssertCapture faults;
    importer.BuildExchange(destination, settings, m_formulas);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_EQ(Ids(destination.GetParts()), (std::vector<uint16_t> {0x0400, 0x0100}));
    EXPECT_EQ(Chords(destination, 1), ExpectedImportBars());

    // Three notes a bar, each a tone of that bar's chord.
    const CRynSegmentArray& melody = *destination.GetTrackArray(0);
    ASSERT_EQ(melody.GetCount(), 1);
    const CRynSegment& notes = *melody.GetAt(0);
    // Four bars with one hit of three voices each make 12 notes.
    ASSERT_EQ(notes.GetCount(), 12);
    CRynSegmentEvent reader;
    for (int i = 0; i < notes.GetCount(); ++i) {
        // Integer division groups the notes by bar: notes 6, 7 and 8 give 2 and are expected at
        // tick 1152.
        EXPECT_EQ(notes.GetTime(i), i / 3 * kBar);
        reader.AttachKernel(notes.GetEvent(i));
        const std::vector<int>& chord = kProgression[size_t(i / 3)];
        // Only the pitch class is compared, so the voicing may place a chord tone in any octave.
        EXPECT_NE(std::find_if(chord.begin(), chord.end(), [&](int p) { return p % 12 == reader.GetPitch() % 12; }),
                  chord.end())
            << i << " " << reader.GetPitch();
    }
    reader.AttachKernel(nullptr);
    const auto range = NoteRange(*destination.GetParts().GetAt(0));
    EXPECT_GE(range.second - range.first, 12);
}

// When every item is its own destination, nothing is converted: events and range settings must
// match the song's, track by track.
TEST_F(SectionImporterExchange, TracksKeptInPlaceAreCopiedUnchanged)
{
    m_request.items = {0x0400, 0x0100, 0x0200};
    m_request.destinations = {0x0400, 0x0100, 0x0200};
    CRynSectionImporter importer;
    importer.Setup(&m_request, nullptr);
    TestSongSettings settings;
    CRynSection destination(&m_refex, &m_undo);
    AssertCapture faults;
    importer.BuildExchange(destination, settings, m_formulas);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    ASSERT_EQ(Ids(destination.GetParts()), (std::vector<uint16_t> {0x0400, 0x0100, 0x0200}));
    for (int track = 0; track < 3; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(Listing(*destination.GetTrackArray(track)), Listing(*m_song.GetTrackArray(track)));
        EXPECT_TRUE(destination.GetParts().GetAt(track)->rangeSetting.IsEqual(m_song.GetParts().GetAt(track)->rangeSetting));
    }
}

// Here the source of the extraction is itself a rhythm, so the item names the rhythm and the chord
// track it follows, packed in the same way as the destination.
TEST_F(SectionImporterExchange, ExtractionFromARhythmKeepsItsChordTrackBesideIt)
{
    m_request.items = {0x0200 | 0x0100u << 16, 0x0400};
    m_request.destinations = {0x0200 | 0x0100u << 16, 0x0400};
    CRynSectionImporter importer;
    importer.Setup(&m_request, nullptr);
    ChordExtractOptions options;
    InitChordExtractOptions(options, m_request);
    CRynSection extracted(&m_refex, &m_undo);
    AssertCapture faults;
    EXPECT_EQ(importer.ExtractChordsAndRhythm(extracted, options, m_formulas), 0);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    // The chord track the rhythm follows, the rhythm, then Chords and Rhythm.
    EXPECT_EQ(Ids(extracted.GetParts()), (std::vector<uint16_t> {0x0100, 0x0200, 0x01FF, 0x02FF}));
    // Track 2 is the extracted chord track; track 0 is the song's own, kept as a source.
    EXPECT_EQ(Chords(extracted, 2), ExpectedImportBars());
    EXPECT_EQ(extracted.GetSegment(3, 0)->GetCount(), 4);

    // The preview takes the extraction's last two parts for the song's chords and rhythm.
    CRynImportRequest chordRequest;
    chordRequest.section = &extracted;
    importer.Setup(&m_request, &chordRequest);
    TestSongSettings settings;
    CRynSection destination(&m_refex, &m_undo);
    importer.BuildExchange(destination, settings, m_formulas);
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
    EXPECT_EQ(Ids(destination.GetParts()), (std::vector<uint16_t> {0x0400, 0x0100, 0x0200}));
    EXPECT_EQ(Chords(destination, 1), ExpectedImportBars());
    // The rhythm must come from the extraction, while the melody below is still the song's own.
    EXPECT_EQ(Listing(*destination.GetTrackArray(2)), Listing(*extracted.GetTrackArray(3)));
    EXPECT_EQ(Listing(*destination.GetTrackArray(0)), Listing(*m_song.GetTrackArray(0)));
}

// Each bad build must record exactly one fault. One capture spans all three, so the expected count
// goes up by one each time.
TEST_F(SectionImporterExchange, BuildsWithoutTheirInputsAreRefused)
{
    CRynSectionImporter importer;
    TestSongSettings settings;
    CRynSection destination(&m_refex, &m_undo);
    AssertCapture faults;
    // An exchange without the song's settings.
    CRynImportRequest request;
    request.section = &m_song;
    request.items = {0x0400};
    request.destinations = {0x0400};
    importer.Setup(&request, nullptr);
    importer.BuildExchange(destination, settings, m_formulas);
    EXPECT_EQ(faults.Count(), 1u);
    // A product without a track layout.
    settings.withLayout = false;
    importer.BuildImport(destination, settings);
    EXPECT_EQ(faults.Count(), 2u);
    // Chords wanted without an extraction.
    settings.withLayout = true;
    request.destinations = {0x0100};
    importer.Setup(&request, nullptr);
    importer.BuildImport(destination, settings);
    EXPECT_EQ(faults.Count(), 3u);
    EXPECT_EQ(destination.GetTrackCount(), 1);
}

} // namespace
