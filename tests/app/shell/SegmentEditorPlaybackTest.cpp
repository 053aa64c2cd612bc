// The Track view's segment editor while the song plays: the rows of the notes that the
// compiled stream plays light up in the row header while the play position is inside them,
// and go dark after the last note and after Stop.
#include "tests/app/shell/SongViewHarness.h"

#include "music/app/RynApp.h"
#include "music/events/SegmentEventValues.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/views/RynSectionTrackZone.h"

#include <QApplication>

#include <functional>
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
        // A position's rows may light in a later event than its marker moved: the last state
        // seen at a position is what it left on the screen.
        if (!samples.empty() && samples.back().tick == sample.tick)
            samples.back() = sample;
        else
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

    // Every position shows exactly the rows of the notes sounding there, and every note the
    // output played was lit at some position inside it.
    const CRynEventGridModel& model = grid.Model();
    std::set<int32_t> litPitches;
    std::vector<int32_t> litOrder;
    int positions = 0;
    for (const Sample& sample : samples) {
        if (sample.tick == KEP_NONE)
            continue;
        ++positions;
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
    EXPECT_GT(positions, 8);
    EXPECT_EQ(litPitches, played) << "the lit rows are the notes the stream played";
    EXPECT_EQ(litOrder, playedOrder) << "and they light in the order the output received them";
    EXPECT_TRUE(samples.back().lit.empty()) << "dark after the last note";
}

} // namespace
