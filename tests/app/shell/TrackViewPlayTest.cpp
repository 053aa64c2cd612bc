// The Track view while the song plays: the pattern bar stands aside and comes back after Stop,
// and a chord track's chooser shows the chord being played, then the cursor's chord again.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepButton.h"
#include "music/theory/RynMusicEventTypes.h"
#include "framework/foundation/KepEventState.h"
#include "music/events/RynChordSegment.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/segment/controls/RynPatternBar.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/views/RynSectionTrackZone.h"

#include <QTest>

#include <set>

namespace {

using songview::SongViewTest;

constexpr uint16_t kPlayTrackZone = 202;
constexpr uint16_t kMixerZone = 201;
constexpr int kPlayCommand = 59904;
constexpr int kStopCommand = 59906;

// Finds in advance a bar whose chord differs from the cursor's, then plays up to it. The chooser's
// pattern therefore tells whether it follows the playing position or still shows the cursor's
// cell.
TEST_F(SongViewTest, ThePatternBarStandsAsideWhilePlayingAndTheChooserFollowsThePlayedChord)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    const RynCell cursor = section.CellAtBar(chords, 0, true);
    Grid().SetSelection(cursor, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSectionTrackZone& zone = *view.GetTrackZone();
    CRynPatternBar& bar = *zone.GetPatternBar();
    CRynPatrelPanel& panel = *zone.GetRelationPanel();
    CRynMatrixCtrl* chooser = zone.GetCurrentChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(bar.isVisible());
    const uint32_t cursorPattern = section.GetSegment(chords, cursor.segment)->GetPattern();
    // Sets the starting point: the chooser agrees with the cursor before anything plays.
    EXPECT_EQ(chooser->GetSelectedPattern(), cursorPattern);
    // The first later cell with another chord.
    int laterBar = KEP_NONE;
    uint32_t laterPattern = 0;
    // Bars are searched from the second on, and the search ends at the first match, so the chord
    // found is the next different one the player comes to.
    for (int b = 1; b < section.GetBarCount() && laterBar == KEP_NONE; ++b) {
        const RynCell cell = section.CellAtBar(chords, b, false);
        const CRynSegment* segment = section.GetSegment(chords, cell.segment);
        // Passes over bars without a segment, segments with a fill mode, which have no chord of
        // their own to compare, and segments whose pattern is 0.
        if (segment != nullptr && segment->GetFillMode() == 0 && segment->GetPattern() != 0
            && segment->GetPattern() != cursorPattern) {
            laterBar = b;
            laterPattern = segment->GetPattern();
        }
    }
    ASSERT_NE(laterBar, KEP_NONE) << "the fixture changes chord";

    ASSERT_TRUE(Command(kPlayCommand));
    ASSERT_TRUE(WaitFor([&] { return view.IsPlaying(); }, 30000));
    KepDeliverPosted();
    EXPECT_FALSE(bar.isVisible()) << "no pattern bar while playing";
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(panel.Button(CRynPatrelPanel::kPlayChord)->isVisible()) << "the panel hides its buttons";
    // KEP_NONE stands for no position and is ruled out by name, so it cannot pass for a late bar
    // whatever number it has.
    ASSERT_TRUE(WaitFor([&] { return view.GetPositionBar() >= laterBar && view.GetPositionBar() != KEP_NONE; }, 30000));
    KepDeliverPosted();
    EXPECT_EQ(chooser->GetSelectedPattern(), laterPattern) << "the chooser shows the played chord";
    // Back in the Track view from another view while the song plays: the played chord at once,
    // before the next position arrives.
    ASSERT_TRUE(view.SelectEntryByKey(kMixerZone, true));
    // Leaving for the Mixer and coming back makes the Track view set its chooser up again in
    // mid-song, with no wait for a new position between the switch and the check.
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    // The zone must hand back the same chooser, so the pointer taken before Play still refers to
    // the one on show.
    ASSERT_EQ(zone.GetCurrentChooser(), chooser);
    // Playing has gone on meanwhile, so the expected chord is worked out from the present position
    // and not from the bar found earlier.
    int played = section.CellAtBar(chords, view.GetPositionBar(), false).segment;
    // Steps back over segments with a fill mode to the one that holds the chord still in force,
    // stopping at segment 0 at the latest. If 3 and 4 are filled and 2 has its own chord, a
    // position in 4 leads to 2.
    while (played > 0 && section.GetSegment(chords, played)->GetFillMode() != 0)
        --played;
    EXPECT_EQ(chooser->GetSelectedPattern(), section.GetSegment(chords, played)->GetPattern());

    ASSERT_TRUE(Command(kStopCommand));
    // Waits for both signs of the end, the view no longer playing and no play command left, before
    // looking at the restored controls.
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000));
    KepDeliverPosted();
    EXPECT_TRUE(bar.isVisible()) << "back after Stop";
    EXPECT_TRUE(panel.Button(CRynPatrelPanel::kPlayChord)->isVisible());
    // The expected chord comes from the cursor where it stands now, not from the cell chosen at
    // the start.
    EXPECT_EQ(chooser->GetSelectedPattern(), section.GetSegment(chords, Grid().GetCursor().segment)->GetPattern());
}

// While the song plays, the Track view's segment editor follows the cursor's track through the
// whole section: it shows that track's cells rendered into one segment over every bar, and the
// cursor's cell again after Stop.
TEST_F(SongViewTest, WhileTheSongPlaysTheSegmentEditorShowsTheWholeTrack)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    const int drums = section.FindTrack(0x0500);
    const RynCell cursor = section.CellAtBar(drums, 1, false);
    Grid().SetSelection(cursor, kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    const int32_t cellLength = section.GetSegment(drums, cursor.segment)->GetLength();
    // The test renders the track for itself and keeps its own copy, to compare with what the
    // editor shows while the song plays.
    const std::unique_ptr<CRynSegment> whole = section.RenderTrack(drums);
    // The two states are told apart by length, so the track has to be longer than the single cell.
    ASSERT_GT(whole->GetLength(), cellLength) << "the track has more than the cursor's cell";
    ASSERT_EQ(editor->GetSegment()->GetLength(), cellLength);

    ASSERT_TRUE(Command(kPlayCommand));
    ASSERT_TRUE(WaitFor([&] { return view.IsPlaying(); }, 30000));
    KepDeliverPosted();
    ASSERT_NE(view.GetRenderedTrack(), nullptr) << "Play renders the cursor's track, not only Play Solo";
    // The editor stays the same object and has its segment exchanged, so the pointer taken before
    // Play can go on being used.
    ASSERT_EQ(view.GetTrackZone()->GetCurrentEditor(), editor);
    // Length and event count are compared in place of the events themselves.
    EXPECT_EQ(editor->GetSegment()->GetLength(), whole->GetLength());
    EXPECT_EQ(editor->GetSegment()->GetCount(), whole->GetCount());
    const SegmentPlacement* placement = editor->GetLayout().GetPlacement();
    ASSERT_NE(placement, nullptr);
    // Bars count from 0, so for a section of 8 bars the placement runs from 0 to 7.
    EXPECT_EQ(placement->firstBar, 0);
    EXPECT_EQ(placement->lastBar, section.GetBarCount() - 1);

    ASSERT_TRUE(Command(kStopCommand));
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000));
    KepDeliverPosted();
    // The rendering lasts only as long as playback; after Stop the editor must be back on the
    // cell's own segment.
    EXPECT_EQ(view.GetRenderedTrack(), nullptr);
    EXPECT_EQ(editor->GetSegment()->GetLength(), cellLength) << "the cursor's cell again";
}

// Clicks the panel's two Play buttons in turn and reads the recorded MIDI output, where the
// program number shows which voice was used and the note messages show the channel.
TEST_F(SongViewTest, TheRelationPanelPlaysTheChordWithItsPartAndTheScaleWithTheScaleSound)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    const int chords = section.FindTrack(0x0100);
    Grid().SetSelection(section.CellAtBar(chords, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynPatrelPanel& panel = *view.GetTrackZone()->GetRelationPanel();
    CKepEventState setup;
    // One call gives both the part's channel and, through the second argument, the setup from
    // which its voice is read.
    const uint8_t channel = app_->GetPartChannel(0x0100, &setup);
    // MIDI has 16 channels, 0 to 15, so a larger value would mean that the part has none.
    ASSERT_LT(channel, 16);
    // A MIDI program number has 7 bits, and the mask drops whatever the voice value holds above
    // them. 0x0119 becomes 0x19, which is program 25.
    const int partVoice = setup.GetWord(RYN_MUSIC_VOICE, 0) & 0x7F;
    const int scaleVoice = app_->GetAuditionVoice(true) & 0x7F;
    // With equal voices the program numbers could not show which sound a button had used.
    ASSERT_NE(partVoice, scaleVoice) << "the fixture's chord part has a voice of its own";
    // The programs and the channels of the notes heard after a Play button.
    const auto play = [&](int button) {
        // Drops what was recorded before, so that the messages found below come after this click.
        output_->Clear();
        EXPECT_TRUE(panel.Button(button)->isEnabled()) << button;
        QTest::mouseClick(panel.Button(button), Qt::LeftButton);
        std::vector<int> programs;
        std::set<int> noteChannels;
        // The lambda returns a value, which rules out the fatal assertions; failures are therefore
        // recorded with EXPECT and the lists are returned in any case.
        EXPECT_TRUE(WaitFor([&] {
            // Each poll reads the received messages from the beginning again, so the results of
            // the poll before must go or the programs would be listed twice.
            programs.clear();
            noteChannels.clear();
            for (const auto& message : Received()) {
                // In a MIDI status byte the high half is the kind and the low half the channel.
                // The bytes C3 19 are a program change to 25 on channel 3.
                if (message.bytes.size() == 2 && (message.bytes[0] & 0xF0) == 0xC0)
                    programs.push_back(message.bytes[1]);
                // A note-on with velocity 0 means note-off in MIDI and is left out.
                if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                    noteChannels.insert(message.bytes[0] & 0x0F);
            }
            // Done once a program change has been seen and the notes so far share a single
            // channel.
            return noteChannels.size() == 1 && !programs.empty();
        }));
        return std::pair {programs, noteChannels};
    };
    const auto chord = play(CRynPatrelPanel::kPlayChord);
    // The list must hold exactly one entry, so a second program change would fail the test even if
    // it named the same voice.
    EXPECT_EQ(chord.first, std::vector<int> {partVoice});
    EXPECT_EQ(chord.second, std::set<int> {channel});
    const auto scale = play(CRynPatrelPanel::kPlayScale);
    // For the scale just the voice is checked; its channel is not compared with the part's.
    EXPECT_EQ(scale.first, std::vector<int> {scaleVoice});
}

} // namespace
