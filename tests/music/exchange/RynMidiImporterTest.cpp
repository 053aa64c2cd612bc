/*
 * Feeds the importer with event sources made in memory and checks the parts, bars, control events,
 * log and messages that come out. The fixture collects the sources, hands them over with the
 * logging settings before it starts the conversion, and keeps the results in its members. The
 * options are input and output at once: an import writes its choices back into them, so tests that
 * import repeatedly mostly restore the defaults in between. One test goes further and lets the
 * importer fill a section.
 */
#include "music/exchange/RynMidiImporter.h"

#include "framework/foundation/KepMidiEvent.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynControlArray.h"
#include "music/theory/RynMusicEventTypes.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MidiImporter : public ::testing::Test {
protected:
    // Sources are held by pointer, so a returned reference stays valid when later calls make the
    // vector grow. It ends when a test clears m_sources.
    MidiImportSource& AddSource(const std::string& name, uint8_t channel)
    {
        m_sources.push_back(std::make_unique<MidiImportSource>());
        m_sources.back()->name = name;
        m_sources.back()->channel = channel;
        return *m_sources.back();
    }
    // The control source is the one on channel 128, outside the MIDI channels 0 to 15. It is
    // created at first use, which also fixes its place in the list given to the importer.
    MidiImportSource& Control()
    {
        for (auto& source : m_sources) {
            if (source->channel == 128)
                return *source;
        }
        return AddSource("Control", 128);
    }
    void AddNote(MidiImportSource& source, int32_t tick, int32_t length, uint8_t pitch)
    {
        CKepMidiEvent e;
        source.events.Insert(tick, e.SetNoteOn(source.channel, pitch, 100), false);
        source.events.Insert(tick + length, e.SetNoteOff(source.channel, pitch, 0), false);
    }
    void AddTimeSig(int32_t tick, uint8_t numerator, uint8_t denominator)
    {
        CKepMidiEvent e;
        Control().events.Insert(tick, e.SetTimeSignature(numerator, denominator, 24, 8), false);
    }
    // The list is rebuilt from m_sources on each call, so sources added since the last import are
    // included. A refused file gives -1 and a message in m_error.
    int Import(int32_t division, int32_t endTick, bool log = false)
    {
        std::vector<const MidiImportSource*> list;
        for (const auto& source : m_sources)
            list.push_back(source.get());
        m_importer.SetSources(list, division, endTick);
        m_importer.SetLogging(log, 4256, false, nullptr);
        return m_importer.Import(m_result, m_text, m_copyright, m_options, m_error);
    }
    // A signature is packed as numerator << 8 | denominator, so 0x0304 becomes "3/4 ". The blank
    // after each bar is part of the expected strings too.
    std::string Bars() const
    {
        std::string text;
        for (int b = 0; b < m_result.bars.GetBarCount(); ++b) {
            const uint16_t sig = m_result.bars.GetTimeSig(b);
            text += std::to_string(sig >> 8) + "/" + std::to_string(sig & 0xFF) + " ";
        }
        return text;
    }

    // Declared before the importer and so destroyed after it, since the importer is given pointers
    // to these sources.
    std::vector<std::unique_ptr<MidiImportSource>> m_sources;
    CRynMidiImporter m_importer;
    MidiImportOptions m_options;
    MidiImportResult m_result;
    std::string m_text;
    std::string m_copyright;
    std::string m_error;
};

int CountNotes(const CRynMusicTrack& track)
{
    int count = 0;
    for (int i = 0; i < track.GetCount(); ++i)
        count += track.GetTypeAt(i) == RYN_MUSIC_NOTE ? 1 : 0;
    return count;
}

} // namespace

TEST_F(MidiImporter, PartsGetTrackIdsNamesAndCombinedDrums)
{
    AddNote(AddSource("Acoustic Grand Piano", 0), 0, 96, 60);
    AddNote(AddSource("Kick", 9), 0, 10, 36);
    AddNote(AddSource("Bass", 1), 96, 96, 40);
    AddNote(AddSource("Snare", 9), 96, 10, 38);
    AddNote(AddSource("Hats", 9), 48, 10, 42);
    ASSERT_EQ(Import(96, 384), 0);
    ASSERT_EQ(m_result.parts.size(), 3u);
    // The low byte of the id counts through the parts from 0; the high byte is 04 for the melodic
    // parts and 05 for the drums of channel 9.
    EXPECT_EQ(m_result.parts[0].trackId, 0x0400);
    EXPECT_EQ(m_result.parts[0].name, "GrandPiano");
    EXPECT_EQ(m_result.parts[1].trackId, 0x0501);
    EXPECT_EQ(m_result.parts[1].name, "Drums");
    // The three drum sources are joined in the place of the first, and a note on with its note off
    // makes one note entry.
    EXPECT_EQ(CountNotes(*m_result.music[1]), 3);
    EXPECT_EQ(m_result.parts[2].trackId, 0x0402);
    EXPECT_EQ(m_result.parts[2].channel, 1);

    // The first import left its choices in the options, so the defaults come back before the drums
    // are kept apart. The snare is then part 3 with the id 0x0503.
    m_options = MidiImportOptions();
    m_options.combineDrums = 0;
    Import(96, 384);
    ASSERT_EQ(m_result.parts.size(), 5u);
    EXPECT_EQ(m_result.parts[1].name, "Kick");
    EXPECT_EQ(m_result.parts[3].trackId, 0x0503);
    EXPECT_EQ(m_result.parts[4].name, "Hats");
}

// Names are cut to their last 10 characters without blanks; a cut does not begin on the
// punctuation between words, and a name that fits keeps every character.
TEST_F(MidiImporter, PartNamesAreCutWithoutPunctuationLeftAtTheirStart)
{
    // Without blanks the last ten characters of "Honky-tonk Piano" are "-tonkPiano", and the
    // hyphen in front is dropped. The cut of the "Strings" name loses both a colon and a quotation
    // mark. "(Pad 2)" fits, so its bracket stays, and a cut made of ten hyphens is kept because
    // dropping them would leave no name.
    const std::pair<const char*, const char*> cases[] = {
        {"Honky-tonk Piano", "tonkPiano"},
        {"Acoustic Grand Piano", "GrandPiano"},
        {"Track 12: \"Strings\"", "Strings\""},
        {"Lead 3 (calliope)", "calliope)"},
        {"Steel Str. Guitar", "Str.Guitar"},
        {"-Lead-", "-Lead-"},
        {"(Pad 2)", "(Pad2)"},
        {"Tr. 1 ----------", "----------"},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        m_sources.clear();
        AddNote(AddSource(source, 0), 0, 96, 60);
        ASSERT_EQ(Import(96, 384), 0);
        ASSERT_EQ(m_result.parts.size(), 1u);
        EXPECT_EQ(m_result.parts[0].name, expected);
    }
}

TEST_F(MidiImporter, BarsFollowTheFilesTimeSignatures)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint16_t>> signatures;  // tick, numerator << 8 | denominator
        int32_t firstNote;
        int32_t start;
        const char* bars;
    };
    // At 96 ticks a quarter a 4/4 bar has 384 ticks, so 1536 make four bars. The 3/4 at tick 100
    // has to fall on a bar line and the note at 0 must not be lost, so the start is 100 - 288 =
    // -188, and the 1724 ticks from there need six bars. The change at 600 waits for 768, and the
    // 768 ticks left need three 6/8 bars of 288. The unusable 11/4 gives way to 5/4, with bars of
    // 480.
    const Case cases[] = {
        {"no signature: 4/4 from the origin", {}, 0, 0, "4/4 4/4 4/4 4/4 "},
        {"3/4 moved back before the first note", {{100, 0x0304}}, 0, -188, "3/4 3/4 3/4 3/4 3/4 3/4 "},
        {"a change inside a bar waits for the bar line", {{0, 0x0404}, {600, 0x0608}}, 0, 0,
         "4/4 4/4 6/8 6/8 6/8 "},
        {"of two changes in one bar the last applies", {{0, 0x0404}, {100, 0x0304}, {200, 0x0204}}, 0, 0,
         "4/4 2/4 2/4 2/4 2/4 2/4 2/4 "},
        {"a signature the program cannot use is skipped", {{0, 0x0B04}, {0, 0x0504}}, 0, 0, "5/4 5/4 5/4 5/4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sources.clear();
        m_options = MidiImportOptions();
        for (const auto& [tick, sig] : c.signatures)
            AddTimeSig(tick, uint8_t(sig >> 8), uint8_t(sig & 0xFF));
        AddNote(AddSource("Piano", 0), c.firstNote, 96, 60);
        Import(96, 1536, true);
        EXPECT_EQ(m_options.originTick, c.start);
        EXPECT_EQ(Bars(), c.bars);
    }
    ASSERT_NE(m_importer.GetLog(), nullptr);
    EXPECT_NE(m_importer.GetLog()->find("TIME SIGNATURE EVENTS"), std::string::npos);
}

TEST_F(MidiImporter, LogShowsTheStartAndEveryChange)
{
    AddTimeSig(0, 4, 4);
    AddTimeSig(600, 6, 8);
    AddNote(AddSource("Piano", 0), 0, 96, 60);
    Import(96, 1536, true);
    const std::string& log = *m_importer.GetLog();
    EXPECT_NE(log.find("            0      4/4\r\n"), std::string::npos) << log;
    // The change at 600 lands on the bar line at 768: two bars of 4/4, shift 168.
    EXPECT_NE(log.find("   2      600      6/8          168\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("== EOT =="), std::string::npos);

    m_sources.clear();
    m_options = MidiImportOptions();
    AddNote(AddSource("Piano", 0), 0, 96, 60);
    Import(96, 384, true);
    // Parentheses mark the 4/4 that is assumed when the file has no signature.
    EXPECT_NE(m_importer.GetLog()->find("            0    ( 4/4)\r\n"), std::string::npos) << *m_importer.GetLog();
}

TEST_F(MidiImporter, ResolutionAndOriginAreChosenAndApplied)
{
    struct Case {
        int32_t division;
        int32_t resolution;
    };
    for (const Case& c : {Case{1000, 960}, Case{100, 120}, Case{96, 96}, Case{62208, 960}}) {
        m_sources.clear();
        m_options = MidiImportOptions();
        AddNote(AddSource("Piano", 0), c.division, c.division, 60);
        Import(c.division, 8 * c.division);
        EXPECT_EQ(m_options.ticksPerQtn, c.resolution) << c.division;
        EXPECT_EQ(m_result.resolution, c.resolution);
        // Times are scaled with the resolution: at 1000 ticks a quarter the end moves from 8000 to
        // 8000 * 960 / 1000 = 7680, and the note from 1000 to 960.
        EXPECT_EQ(m_result.length, 8 * c.resolution);
        EXPECT_EQ(m_result.music[0]->GetTime(0), c.resolution) << c.division;
    }
    // This is in the file's own ticks, four quarters before 0. It belongs to the last row, 62208,
    // so the order of the rows matters.
    EXPECT_EQ(m_options.lowestOrigin, -4 * 62208);
}

TEST_F(MidiImporter, HostileEndTicksAndTrackCountsAreBounded)
{
    AddNote(AddSource("Piano", 0), 0, 96, 60);
    // A 4/4 bar has 96 ticks here, so this end tick would ask for about 2.8 million bars. The
    // count is cut at kMaxBars instead.
    Import(24, 0x0FFFFFFF);
    EXPECT_EQ(m_result.bars.GetBarCount(), CRynMidiImporter::kMaxBars);
    EXPECT_TRUE(m_error.empty()) << "only silence lies beyond the last bar";

    // Music beyond the last bar a song holds refuses the file rather than losing it.
    m_options = MidiImportOptions();
    // The last source is the piano on channel 0, so the note goes there. 96 * 1000 is the start of
    // bar 1001, past the limit of 999.
    AddNote(m_sources.back()->channel == 0 ? *m_sources.back() : AddSource("Piano", 0), 96 * 1000, 96, 62);
    EXPECT_EQ(Import(24, 96 * 1001), -1);
    EXPECT_EQ(m_error, "The file is longer than a song can hold (999 bars).");

    m_sources.clear();
    m_options = MidiImportOptions();
    // i % 9 stays within channels 0 to 8, so no source lands on the drum channel 9, where
    // combining would lower the number of tracks.
    for (int i = 0; i < 256; ++i)
        AddSource("Piano", uint8_t(i % 9));
    EXPECT_EQ(Import(96, 384), -1);
    EXPECT_EQ(m_error, "The file has more tracks than a song can hold.");
}

TEST_F(MidiImporter, TextsAndLevelControl)
{
    CKepMidiEvent e;
    Control().events.Insert(0, e.SetText("  first "), false);
    Control().events.Insert(0, e.SetCopyright("(c) one"), false);
    Control().events.Insert(10, e.SetText("second  "), false);
    Control().events.Insert(10, e.SetCopyright("(c) two"), false);
    MidiImportSource& loud = AddSource("Loud", 0);
    AddNote(loud, 0, 96, 60);
    loud.events.Insert(0, e.SetController(0, 7, 100), false);
    loud.events.Insert(192, e.SetController(0, 7, 50), false);
    AddNote(AddSource("Quiet", 1), 0, 96, 64);
    Import(96, 768);
    EXPECT_EQ(m_text, "first \r\nsecond");
    EXPECT_EQ(m_copyright, "(c) one");
    EXPECT_EQ(m_result.control.FindType(RYN_MUSIC_COPYRIGHT, 0, true) < 0
                  || m_result.control.FindType(RYN_MUSIC_COPYRIGHT, 0, true) >= m_result.control.GetCount(),
              true);
    // Channel volume changes on one track win: each track keeps its peak at tick 0, and
    // the mean curve becomes master-volume events.
    EXPECT_EQ(m_options.masterVolume, 2);
    int masterVolumes = 0;
    for (int i = 0; i < m_result.control.GetCount(); ++i)
        masterVolumes += m_result.control.GetTypeAt(i) == RYN_MUSIC_MASTER_VOLUME ? 1 : 0;
    EXPECT_GE(masterVolumes, 2);
    for (const auto& music : m_result.music) {
        // The quiet source has no controller 7 of its own and still has to get a channel volume at
        // tick 0.
        const int index = music->FindType(RYN_MUSIC_CHAN_VOLUME, 0, true);
        ASSERT_GE(index, 0);
        EXPECT_EQ(music->GetTime(index), 0);
    }

    m_sources.clear();
    m_options = MidiImportOptions();
    AddNote(AddSource("Piano", 0), 0, 96, 60);
    Import(96, 384);
    EXPECT_EQ(m_options.masterVolume, 0);
}

// Master-volume events that give way to a controller's curve are listed under the control
// track in the same columns as every other listing of the log.
TEST_F(MidiImporter, MasterVolumesGivingWayToAControllerAreListedLikeTheOtherEvents)
{
    CKepMidiEvent e;
    Control().events.Insert(0, e.SetMasterVolume(0x3000), false);
    MidiImportSource& loud = AddSource("Loud", 0);
    AddNote(loud, 0, 96, 60);
    loud.events.Insert(0, e.SetController(0, 7, 100), false);
    loud.events.Insert(192, e.SetController(0, 7, 50), false);
    Import(96, 768, true);
    ASSERT_EQ(m_options.masterVolume, 2);
    ASSERT_NE(m_importer.GetLog(), nullptr);
    const std::string& log = *m_importer.GetLog();
    const size_t heading = log.find("[Control Track]");
    ASSERT_NE(heading, std::string::npos);
    // The heading filled to 40 columns and an empty line, then the tick in 7 columns and 3 blanks.
    EXPECT_EQ(log.compare(heading + 40 + 4, 10, "      0   "), 0) << log.substr(heading);
}

TEST_F(MidiImporter, ImportFillsASection)
{
    CKepMidiEvent e;
    AddTimeSig(0, 3, 4);
    Control().events.Insert(0, e.SetTempo(1200), false);
    Control().events.Insert(0, e.SetKeySignature(0, false), false);
    Control().events.Insert(0, e.SetLyric("la"), false);
    // Bar 2 (from tick 288) changes tempo, key and volume and is marked; a second key change in
    // the bar has no place, nor has the SysEx.
    Control().events.Insert(300, e.SetTempo(1000), false);
    Control().events.Insert(288, e.SetKeySignature(2, false), false);
    Control().events.Insert(288, e.SetMarker("Verse"), false);
    Control().events.Insert(0, e.SetMasterVolume(0x3FFF), false);
    Control().events.Insert(288, e.SetMasterVolume(0x1FFF), false);
    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    Control().events.Insert(400, e.SetSysEx(int(sizeof reset), reset), false);
    Control().events.Insert(480, e.SetKeySignature(4, false), false);
    MidiImportSource& piano = AddSource("Piano", 0);
    for (int i = 0; i < 9; ++i)
        AddNote(piano, i * 96, 90, uint8_t(60 + i));
    AddNote(AddSource("Kick", 9), 0, 10, 36);
    std::vector<const MidiImportSource*> list;
    for (const auto& source : m_sources)
        list.push_back(source.get());
    m_importer.SetSources(list, 96, 864);
    m_importer.SetLogging(true, 4256, false, nullptr);
    m_options.masterVolume = 0;
    std::vector<int> progress;
    m_importer.SetProgress([&progress](int position) { progress.push_back(position); });
    // Declared before the section, which is given their addresses, so that they outlive it.
    CRynSectionRefex refex;
    CRynUndoManager undo;
    CRynSection section(&refex, &undo);
    const int ignored = m_importer.ImportIntoSection(section, m_text, m_copyright, m_options, m_error);
    // Sources 2 and 3 of 3 are music, then the control track, the two parts and the section.
    EXPECT_EQ(progress, (std::vector<int>{36, 55, 60, 72, 85, 90}));
    EXPECT_EQ(section.GetMeter(), 0x0304);
    EXPECT_EQ(section.GetBarCount(), 3);
    EXPECT_EQ(section.GetTicksPerQuarter(), 96);
    ASSERT_EQ(section.GetTrackCount(), 3);
    EXPECT_EQ(section.GetTrackId(0), 0x0400);
    EXPECT_EQ(section.GetTrackId(1), 0x0501);
    EXPECT_EQ(section.GetTrackId(2), 0x0600);
    int notes = 0;
    for (int s = 0; s < section.GetSegmentCount(0); ++s)
        notes += section.GetSegment(0, s)->GetCount();
    EXPECT_EQ(notes, 9);

    EXPECT_EQ(section.GetTempo(), 1200);
    EXPECT_EQ(section.GetVolume(), 0x3FFF);
    const CRynControlArray& bars = section.GetBarArray();
    EXPECT_EQ(bars.GetFactorAt(true, 0), CRynControlArray::kUnchanged);
    // Factors are millionths of the section's starting value: 1000 / 1200 gives 833333 for the
    // tempo, and 0x1FFF / 0x3FFF = 8191 / 16383 gives 499969 for the volume. The changes made in
    // the second bar are read at index 2 here, its marker at index 1.
    EXPECT_EQ(bars.GetFactorAt(true, 2), 833333);
    EXPECT_EQ(bars.GetFactorAt(false, 2), 499969);
    EXPECT_EQ(bars.GetMarkerLabel(1), "Verse");
    EXPECT_NE(bars.GetMarkerKey(1), 0);
    EXPECT_NE(bars.GetMarkerKey(1), section.GetKey());
    EXPECT_EQ(bars.GetMarkerEvent(0), nullptr);
    // The SysEx is discarded by the conversion, the second key change by the control track;
    // only that one is listed under the control track.
    EXPECT_EQ(ignored, 2);
    const std::string& log = *m_importer.GetLog();
    // Searching from the heading on leaves out the earlier listings, where the same events may
    // stand.
    const size_t heading = log.find("[Control Track]");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_NE(log.find("    480   KeySig", heading), std::string::npos);
    EXPECT_EQ(log.find("      0   KeySig", heading), std::string::npos);
    EXPECT_EQ(log.find("Verse", heading), std::string::npos);
}

// A failed check anywhere in the importer names the importer's own file number, 2094, in its
// trace code: a Master Volume choice outside 0-2 is check 1014 of the level control.
TEST_F(MidiImporter, ChecksCarryTheImportersFileNumber)
{
    AddNote(AddSource("Piano", 0), 0, 96, 60);
    m_options.masterVolume = 7;
    AssertCapture capture;
    Import(96, 384);
    // ASSERT keeps the next line from indexing an empty list. The ten characters compared there
    // are the check number, the @ and the file number.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 10), "A1014@2094");
}
