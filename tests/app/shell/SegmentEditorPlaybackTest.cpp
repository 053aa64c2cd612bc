// The Track view's segment editor and the sound: the rows of the notes that the compiled
// stream plays light up in the row header while the play position is inside them, and go dark
// after the last note and after Stop; Play sounds the selected note as the part plays it.
// A busy program skips play positions that a newer one has overtaken, so a short note may pass
// without a position inside it: the checks hold for the positions the editor was shown.
#include "tests/app/shell/SongViewHarness.h"

#include "music/app/RynApp.h"
#include "music/events/SegmentEventValues.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/settings/RynSoundSettings.h"
#include "music/views/RynSectionTrackZone.h"

#include <QApplication>

#include <algorithm>

#include <functional>
#include <iterator>
#include <set>
#include <utility>

namespace {

using songview::SongViewTest;

constexpr uint16_t kPlayTrackZone = 202;
constexpr int kPlayCommand = 59904;
constexpr int kStopCommand = 59906;

// Calls its function before every event the application dispatches while it lives.
class EventTap : public QObject {
public:
    explicit EventTap(std::function<void()> before) : before_(std::move(before)) { qApp->installEventFilter(this); }
    ~EventTap() override { qApp->removeEventFilter(this); }
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        before_();
        return false;
    }

private:
    std::function<void()> before_;
};

struct Sample {
    int32_t tick = KEP_NONE;
    std::set<int32_t> lit;
};

TEST_F(SongViewTest, TheSegmentEditorLightsTheRowsThePlayedNotesSoundOn)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->HasSegment());
    const CRynSegmentHeaderCtrl& header = *editor->GetHeader();
    const CRynSegmentDataCtrl& grid = *editor->GetGrid();
    const uint8_t channel = GetRynApp()->GetPartChannel(0x0400, nullptr);
    ASSERT_LT(channel, 16);

    // Each sample is what one play position left on the screen: the marker and the lit rows. They
    // are taken before every event the program handles, so a busy machine that handles several
    // positions in one pass of the event loop still has each of them sampled.
    std::vector<Sample> samples;
    const auto take = [&] {
        Sample sample;
        sample.tick = grid.GetPlayMarkerTick();
        for (int32_t row = 0; row < 128; ++row)
            if (header.GetSoundingRows()[size_t(row)] != 0)
                sample.lit.insert(row);
        if (samples.empty() || samples.back().tick != sample.tick)
            samples.push_back(sample);
    };
    {
        EventTap tap(take);
        output_->Clear();
        ASSERT_TRUE(Command(kPlayCommand));
        ASSERT_TRUE(WaitFor([&] { return view.IsPlaying(); }, 30000));
        // The fixture's melody ends with its second bar.
        ASSERT_TRUE(WaitFor([&] { return view.GetPositionBar() != KEP_NONE && view.GetPositionBar() >= 3; }, 30000));
    }
    take();
    ASSERT_TRUE(Command(kStopCommand));
    ASSERT_TRUE(WaitFor([&] { return !view.IsPlaying() && view.GetPlayCommand() == 0; }, 30000));
    KepDeliverPosted();
    EXPECT_EQ(header.GetAverageLitRow(), KEP_NONE) << "dark after Stop";
    // Play and Stop hand the editor the cell again: its events are read afterwards.
    ASSERT_EQ(view.GetTrackZone()->GetCurrentEditor(), editor);
    ASSERT_TRUE(editor->HasSegment());
    const CRynSegment& segment = *editor->GetSegment();

    // The melody's notes as the output received them.
    std::set<int32_t> played;
    std::vector<int32_t> playedOrder;
    for (const auto& message : output_->Messages())
        if (message.bytes.size() == 3 && message.bytes[0] == (0x90 | channel) && message.bytes[2] != 0 &&
            played.insert(message.bytes[1]).second)
            playedOrder.push_back(message.bytes[1]);
    ASSERT_FALSE(played.empty());

    // Every position shows exactly the rows of the notes sounding there; so every note with a
    // position inside it was lit there.
    const CRynEventGridModel& model = grid.Model();
    std::set<int32_t> litPitches;
    std::vector<int32_t> litOrder;
    for (const Sample& sample : samples) {
        if (sample.tick == KEP_NONE)
            continue;
        std::set<int32_t> expected;
        for (int i = 0; i < segment.GetCount(); ++i) {
            const int32_t start = segment.GetTime(i);
            const int32_t pitch = RynGetValue(*segment.GetEvent(i), RYN_ATTR_PITCH);
            if (sample.tick >= start && sample.tick < start + RynGetDuration(*segment.GetEvent(i)))
                expected.insert(model.PitchToRow(pitch));
        }
        EXPECT_EQ(sample.lit, expected) << "at tick " << sample.tick;
        for (int32_t row : sample.lit)
            if (litPitches.insert(model.RowToPitch(row)).second)
                litOrder.push_back(model.RowToPitch(row));
    }
    ASSERT_FALSE(litPitches.empty()) << "the played notes light rows";
    // The lit notes are notes the stream played, lit in the order the output received them.
    std::vector<int32_t> playedAndLit;
    std::copy_if(playedOrder.begin(), playedOrder.end(), std::back_inserter(playedAndLit),
                 [&litPitches](int32_t pitch) { return litPitches.count(pitch) != 0; });
    EXPECT_EQ(litOrder, playedAndLit);
    EXPECT_TRUE(std::includes(played.begin(), played.end(), litPitches.begin(), litPitches.end()));
    EXPECT_TRUE(samples.back().lit.empty()) << "dark after the last note";
}

TEST_F(SongViewTest, PlayInTheSegmentEditorSoundsTheSelectedNoteWithThePartsSetUp)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    ASSERT_TRUE(view.SelectEntryByKey(kPlayTrackZone, true));
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0400), 0, true), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl* editor = view.GetTrackZone()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->HasSegment());
    ASSERT_GT(editor->GetSegment()->GetCount(), 1);
    const uint8_t channel = GetRynApp()->GetPartChannel(0x0400, nullptr);
    ASSERT_LT(channel, 16);
    const std::vector<int32_t> second{1};
    editor->ReplaceSegment(nullptr, &second);
    const int32_t pitch = RynGetValue(*editor->GetSegment()->GetEvent(1), RYN_ATTR_PITCH);

    // Play asks for no action sounds: it is the user's own request.
    app_->GetMusicConfig()->GetSoundSettings()->action = false;
    output_->Clear();
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdPlay));
    const auto isNote = [&](const songview::Timed& m, bool on) {
        return m.bytes.size() == 3 && (m.bytes[0] & 0x0F) == channel && m.bytes[1] == pitch &&
               (on ? (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0
                   : (m.bytes[0] & 0xF0) == 0x80 || ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] == 0));
    };
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<songview::Timed> got = Received();
        return std::any_of(got.begin(), got.end(), [&](const songview::Timed& m) { return isNote(m, false); });
    }, 30000)) << "the note sounds and ends";
    const std::vector<songview::Timed> got = Received();
    const auto noteOn = std::find_if(got.begin(), got.end(), [&](const songview::Timed& m) { return isNote(m, true); });
    ASSERT_NE(noteOn, got.end());
    // The part's set-up reaches its channel before the note: the note sounds as the song plays it.
    EXPECT_TRUE(std::any_of(got.begin(), noteOn, [&](const songview::Timed& m) {
        return !m.bytes.empty() && (m.bytes[0] & 0x0F) == channel &&
               ((m.bytes[0] & 0xF0) == 0xC0 || (m.bytes[0] & 0xF0) == 0xB0);
    })) << "no set-up of the part before its note";
    ASSERT_TRUE(WaitFor([&] { return !app_->IsStreamActive(false); }, 30000));
}

} // namespace
