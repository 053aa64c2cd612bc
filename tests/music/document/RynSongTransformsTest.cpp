/*
 * Checks the commands that reshape a whole song: widening track ranges, transposing, converting
 * the meter and exchanging tracks. Dialogs are replaced by callbacks that fill in a choice and
 * return true for OK; without a callback the dialog counts as cancelled. Most tests run the
 * command inside a transaction, look at settings and section together, then undo once and expect
 * the earlier values back.
 */
#include "tests/music/document/SongCommandFixture.h"

#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynControlArray.h"

namespace {

using namespace songcommands;

class SongTransformTest : public SongCommandTest {};

TEST_F(SongTransformTest, WideningTakesTheRhythmRangeToItsChordPart)
{
    // The melody sounds a note above its range; the bass stays inside its own.
    PutNotes(0x400, 0, {60, 90});
    PutNotes(0x402, 0, {40});
    const int melody = Section().FindTrack(0x400);
    const int bass = Section().FindTrack(0x402);
    // Kept as a copy, so that the comparison after the command is with the old range.
    const CKepEventKernel bassRange = Part(0x402).rangeSetting;
    Begin(112);
    // Byte 1 of a range is its upper end: the melody's rises from 83 to 90, while 40 already fits
    // the bass. The last entry, with no track array, adds nothing.
    const RynCellRange changed = m_song->WidenTrackRanges(
        {{0x400, Section().GetTrackArray(melody)}, {0x402, Section().GetTrackArray(bass)}, {0, nullptr}}, 1);
    End();
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 90);
    EXPECT_TRUE(Part(0x402).rangeSetting == bassRange);
    // Just the melody was widened, so the returned range starts and ends at its track and covers
    // the full length of the section.
    EXPECT_EQ(changed.firstTrack, melody);
    EXPECT_EQ(changed.lastTrack, melody);
    EXPECT_EQ(changed.firstPosition, 0);
    EXPECT_EQ(changed.lastPosition, Section().GetLength());
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 83);
    // An unknown section changes nothing.
    EXPECT_TRUE(IsNoneRange(m_song->WidenTrackRanges({{0x400, Section().GetTrackArray(melody)}}, 77)));
}

TEST_F(SongTransformTest, TransposeMovesKeyAndRangesOnlyForTheWholeSection)
{
    const int32_t bars = Section().GetBarCount();
    const uint16_t key = m_song->GetSongSettings().GetKeySignature();
    const uint8_t chordBass = Part(0x100).rangeSetting.GetByte(1);
    Begin(140);
    // The last number is the shift. Up by 2, the melody range 60 to 83 becomes 62 to 85, and the
    // upper end of the chord part rises by 2 as well.
    m_song->TransposeSong({1, 0, false, bars - 1, 2});
    End();
    EXPECT_NE(m_song->GetSongSettings().GetKeySignature(), key);
    EXPECT_EQ(Part(0x100).rangeSetting.GetByte(1), chordBass + 2);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(0), 62);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 85);
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().GetKeySignature(), key);
    EXPECT_EQ(Part(0x100).rangeSetting.GetByte(1), chordBass);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 83);

    // Part of the section: the key and the chord part stay; a melody range only widens.
    m_song->TransposeSong({1, 0, true, bars - 1, -3});
    EXPECT_EQ(m_song->GetSongSettings().GetKeySignature(), key);
    EXPECT_EQ(Part(0x100).rangeSetting.GetByte(1), chordBass);
    // A plain shift by -3 would give 57 to 80. Widening takes the new lower end and keeps 83,
    // because notes outside the transposed part may still need it.
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(0), 57);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 83);
}

TEST_F(SongTransformTest, ConvertMeterLineLengthsAndPickups)
{
    struct Case {
        uint16_t from;
        uint16_t to;
        bool fromDouble;
        bool toDouble;
        int32_t lines;
        int32_t expected;
    };
    // The line length follows the beats per bar: 16 * 2 / 4 = 8, 20 * 3 / 4 = 15, and 10 * 3 / 4 =
    // 7.5 is rounded up to 8. Doubling the bars makes up for halving them, so 16 stays 16. From
    // 0x0204 to 0x0404, 20 would grow to 40, but 24 is expected.
    const Case cases[] = {
        {0x0404, 0x0204, false, false, 16, 8},
        {0x0404, 0x0204, false, true, 16, 16},
        {0x0204, 0x0404, false, false, 20, 24},
        {0x0404, 0x0304, false, false, 10, 8},
        {0x0404, 0x0304, false, false, 20, 15},
    };
    for (const Case& c : cases) {
        auto song = NewSong(true);
        // Each case starts with a new song, so no meter or line length carries over from the one
        // before.
        m_song.swap(song);
        // A new song is in 0x0404, so another starting meter has to be reached by a first
        // conversion.
        if (c.from != 0x0404) {
            m_dialogs.convertMeter = [&](RynMeterChoice& choice) {
                choice = {c.from, 1200, false, false};
                return true;
            };
            ASSERT_TRUE(m_song->ConvertMeter());
        }
        // Set after that first conversion, which would otherwise have scaled this value too.
        m_song->GetSongSettings().lineLength = c.lines;
        m_dialogs.convertMeter = [&](RynMeterChoice& choice) {
            choice = {c.to, 1000, c.fromDouble, c.toDouble};
            return true;
        };
        ASSERT_TRUE(m_song->ConvertMeter());
        EXPECT_EQ(m_dialogs.meterState.meter, c.from);
        EXPECT_EQ(m_song->GetSongSettings().lineLength, c.expected) << std::hex << c.from << " to " << c.to;
        EXPECT_EQ(m_song->GetSongSettings().GetMeter(), c.to);
        EXPECT_EQ(m_song->GetSongSettings().GetTempo(), 1000);
        for (int bar = 0; bar < Section().GetBarCount(); ++bar)
            ASSERT_EQ(Section().GetBarArray().GetTimeSig(bar), c.to);
    }
}

TEST_F(SongTransformTest, ConvertMeterRefusesMixedMetersAndCancelChangesNothing)
{
    const std::string before = m_song->GetSongSettings().GetSections().GetAt(0)->name;
    const int32_t lines = m_song->GetSongSettings().lineLength;
    EXPECT_FALSE(m_song->ConvertMeter()) << "the dialog answers Cancel";
    EXPECT_EQ(m_song->GetSongSettings().lineLength, lines);
    EXPECT_EQ(m_song->GetUndoManager().GetCount(true), 0);

    Section().SetBatchMode(true);
    // A single bar in another meter at the end is enough to make the section mixed.
    Section().InsertBars(Section().GetBarCount(), 1, 0x0304);
    Section().SetBatchMode(false);
    bool asked = false;
    // Notes that the dialog was shown and also accepts it, so the refusal must come from the song,
    // with message 10301, before the dialog opens.
    m_dialogs.convertMeter = [&](RynMeterChoice&) { return asked = true; };
    EXPECT_FALSE(m_song->ConvertMeter());
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_host.ids, std::vector<int>{10301});
    EXPECT_EQ(m_song->GetSongSettings().GetSections().GetAt(0)->name, before);

    // Without sections the song converts from meter 0 and keeps its line length.
    m_song->GetSections().RemoveAll();
    m_dialogs.convertMeter = [](RynMeterChoice& choice) {
        choice = {0x0304, 1100, false, false};
        return true;
    };
    EXPECT_TRUE(m_song->ConvertMeter());
    EXPECT_EQ(m_dialogs.meterState.meter, 0);
    EXPECT_EQ(m_song->GetSongSettings().GetMeter(), 0x0304);
    EXPECT_EQ(m_song->GetSongSettings().lineLength, lines);
}

TEST_F(SongTransformTest, ConvertMeterDoublesPickupsAndUndoesAsOneStep)
{
    RynSectionDescriptor descriptor = *m_song->GetSongSettings().GetSections().GetAt(0);
    descriptor.pickupBars = 1;
    m_song->GetSongSettings().GetSections().SetAt(0, descriptor);
    // The pickup is changed in the settings, and the refresh carries it over to the section, which
    // keeps a descriptor of its own.
    m_song->GetSections().RefreshAll(m_song->GetSongSettings());
    const int32_t bars = Section().GetBarCount();
    m_dialogs.convertMeter = [](RynMeterChoice& choice) {
        // Each 0x0404 bar becomes two 0x0204 bars, so a pickup of 1 bar has to become 2 to last as
        // long as before.
        choice = {0x0204, 1200, false, true};
        return true;
    };
    Begin(141);
    ASSERT_TRUE(m_song->ConvertMeter());
    End();
    EXPECT_EQ(m_dialogs.meterState.pickupBars, 1);
    EXPECT_EQ(m_song->GetSongSettings().GetSections().GetAt(0)->pickupBars, 2);
    EXPECT_EQ(Section().GetDescriptor().pickupBars, 2);
    EXPECT_EQ(Section().GetBarArray().GetTimeSig(0), 0x0204);
    m_host.notices.clear();
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().GetSections().GetAt(0)->pickupBars, 1);
    EXPECT_EQ(m_song->GetSongSettings().GetMeter(), 0x0404);
    EXPECT_EQ(Section().GetBarCount(), bars);
    EXPECT_EQ(Section().GetBarArray().GetTimeSig(0), 0x0404);
    EXPECT_EQ(m_host.notices.back(), kRynNoticeSongStructure);
}

TEST_F(SongTransformTest, ExchangeTracksTakesTheWizardsTracksInOneStep)
{
    // The wizard's copy has the melody moved to the bass track.
    PutNotes(0x400, 0, {64, 67});
    auto wizard = NewSong(false);
    wizard->GetSongSettings().CopyFrom(m_song->GetSongSettings(), false);
    // The wizard's sections are rebuilt from the copied settings first, so there is a matching
    // section to copy the music into.
    wizard->GetSections().Rebuild(wizard->GetSongSettings());
    CRynSection& copy = *wizard->GetSections().GetAt(0);
    copy.CopyFrom(Section());
    const int melody = copy.FindTrack(0x400);
    const int bass = copy.FindTrack(0x402);
    // Both lines read from the song's own section, not from the copy, so the first does not
    // overwrite what the second needs.
    copy.SetTrackArray(bass, *Section().GetTrackArray(melody));
    copy.SetTrackArray(melody, *Section().GetTrackArray(bass));
    // Differs from the song's 16, to show that the settings are taken over along with the tracks.
    wizard->GetSongSettings().lineLength = 12;

    EXPECT_FALSE(m_song->ExchangeTracks()) << "Cancel";
    m_dialogs.exchange = [&](RynExchangeChoice& choice) {
        // The choice receives pointers into the wizard's song, which therefore has to live until
        // ExchangeTracks returns.
        choice.properties = &wizard->GetSongSettings();
        choice.section = &copy;
        return true;
    };
    Begin(131);
    ASSERT_TRUE(m_song->ExchangeTracks());
    End();
    EXPECT_EQ(m_song->GetSongSettings().lineLength, 12);
    // The two melody notes are now on the bass track and the melody is empty; one undo swaps them
    // back and restores the line length as well.
    EXPECT_EQ(Section().GetSegment(bass, 0)->GetCount(), 2);
    EXPECT_EQ(Section().GetSegment(melody, 0)->GetCount(), 0);
    EXPECT_EQ(m_host.notices.back(), kRynNoticeSongStructure);
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().lineLength, 16);
    EXPECT_EQ(Section().GetSegment(melody, 0)->GetCount(), 2);
    EXPECT_EQ(Section().GetSegment(bass, 0)->GetCount(), 0);
}

} // namespace
