// Adjust Events in the segment editor: the sheet is asked for the selected events of the
// working segment, and its record changes exactly those events as one edit of the host.
#include "tests/music/segment/controls/SegmentEditorHarness.h"

#include "framework/frame/KepCmdUI.h"
#include "music/basics/MusicTime.h"
#include "music/basics/MusicValueTypes.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/tracks/RynSegmentArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using segtest::Harness;

// Stands in for the adjust sheet: records what it was asked and answers a chosen record.
class AdjustAnswer : public CRynSongDialogs {
public:
    // Fills in the sheet's parameters in place, as a user would; left empty, they go back as they
    // came.
    std::function<void(RynAdjustParams&)> fill;
    // The answer of the sheet, true for OK and false for Cancel. The parameters are filled either
    // way, so a cancelled sheet still hands back a changed record.
    bool ok = true;
    int asked = 0;
    uint16_t trackId = 0;
    std::vector<int32_t> selection;
    int32_t divisor = 0;
    std::string segmentText;

    bool AdjustEvents(uint16_t track, const CRynSegment& segment, const std::vector<int32_t>& selected,
                      int32_t gridDivisor, RynAdjustParams& params) override
    {
        ++asked;
        trackId = track;
        selection = selected;
        divisor = gridDivisor;
        // Taken as text during the call, because the segment is only referenced here and the edit
        // that follows changes it.
        segmentText = segtest::TextOf(segment);
        if (fill)
            fill(params);
        return ok;
    }
};

class AdjustEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialogs are set for the whole of CRynSong, and the answer dies with the fixture, so
        // the previous ones are kept and put back in TearDown.
        previous = CRynSong::GetDialogs();
        CRynSong::SetDialogs(&answer);
    }
    void TearDown() override { CRynSong::SetDialogs(previous); }

    static bool Enabled(const segtest::TestEditor& editor)
    {
        CKepCmdUI ui(CRynSegmentCtrl::kCmdAdjust);
        editor.UpdateCommand(ui);
        return ui.GetEnabled();
    }

    AdjustAnswer answer;
    CRynSongDialogs* previous = nullptr;
};

// Four notes on the beats of bar 1 (cell ticks 0-575), each a little off the beat and of
// velocity 40, 60, 80, 100; the middle two are selected.
void LoadFourNotes(Harness& h)
{
    // The beats are 144 ticks apart, so the notes lie 10, 6 and 2 ticks late and the last one 2
    // early. They go in by time, which makes indices 1 and 2 below the notes at 150 and 290.
    h.AddNote(10, 100, 60, 40);
    h.AddNote(150, 100, 62, 60);
    h.AddNote(290, 100, 64, 80);
    h.AddNote(430, 100, 65, 100);
    h.Load();
    h.Grid()->Model().SetSelected(1, true);
    h.Grid()->Model().SetSelected(2, true);
}

TEST_F(AdjustEventsTest, TheSheetsRecordChangesTheSelectedEventsAsOneStep)
{
    // Each expected event reads tick, kind, duration, pitch, velocity in hex: 96,...,64,3E,3C is
    // tick 150, duration 100, pitch 62, velocity 60. The unselected notes at A and 1AE stay the
    // same in every case.
    const std::string kind = "34120001";
    const struct {
        const char* name;
        std::function<void(RynAdjustParams&)> fill;
        std::string text;
    } cases[] = {
        {"velocities rescaled between 20 and 120 (lowest 60, highest 80)",
         [](RynAdjustParams& p) {
             // The selection's own lowest and highest velocities land on the new limits: 60
             // becomes 20 (14 hex) and 80 becomes 120 (78 hex).
             p.operation = RYN_ADJUST_VELOCITIZE;
             p.value2 = 1;
             p.value3 = 120;
             p.value4 = 20;
         },
         "480,0|A," + kind + ",64,3C,28|96," + kind + ",64,3E,14|122," + kind + ",64,40,78|1AE," + kind +
             ",64,41,64"},
        {"quantized to eighths, locations, full strength",
         [](RynAdjustParams& p) {
             // Half a beat is 72 ticks, so 150 goes to 144 (90 hex) and 290 to 288 (120 hex). Only
             // locations are asked for, and the durations stay 100.
             p.operation = RYN_ADJUST_QUANTIZE;
             p.value7 = MakeFraction(1, 2);
             p.value8 = 100;
             p.value9 = 1;
             p.value10 = CRynSegmentArray::kAdjustLocations;
         },
         "480,0|A," + kind + ",64,3C,28|90," + kind + ",64,3E,3C|120," + kind + ",64,40,50|1AE," + kind +
             ",64,41,64"},
        {"shifted 20 ticks earlier",
         [](RynAdjustParams& p) {
             // 150 becomes 130 (82 hex) and 290 becomes 270 (10E hex).
             p.operation = RYN_ADJUST_SHIFT;
             p.value1 = -20;
             p.value9 = 1;
         },
         "480,0|A," + kind + ",64,3C,28|82," + kind + ",64,3E,3C|10E," + kind + ",64,40,50|1AE," + kind +
             ",64,41,64"},
        {"stretched to half from the first selected event",
         [](RynAdjustParams& p) {
             // The first selected event is the fixed point: 150 stays, and 290 comes to 150 + 140
             // / 2 = 220 (DC hex). With durations included, 100 becomes 50 (32 hex).
             p.operation = RYN_ADJUST_STRETCH;
             p.value7 = MakeFraction(1, 2);
             p.value9 = 1;
             p.value10 = CRynSegmentArray::kAdjustLocations | CRynSegmentArray::kAdjustDurations;
         },
         "480,0|A," + kind + ",64,3C,28|96," + kind + ",32,3E,3C|DC," + kind + ",32,40,50|1AE," + kind +
             ",64,41,64"},
        {"shifted far out of the cell with Delete Events",
         [](RynAdjustParams& p) {
             // 150 and 290 both land before tick 0, so the two selected notes are removed and the
             // outer two remain.
             p.operation = RYN_ADJUST_SHIFT;
             p.value1 = -1000;
             p.value9 = 3;
         },
         "480,0|A," + kind + ",64,3C,28|1AE," + kind + ",64,41,64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps the count of host steps at one; the answer object is
        // shared, so its fill is replaced each time.
        Harness h;
        LoadFourNotes(h);
        const std::string before = h.Text();
        answer.fill = c.fill;
        ASSERT_TRUE(Enabled(*h.editor));
        ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdAdjust));
        KepDeliverPosted();
        EXPECT_EQ(answer.trackId, 0x0400);
        EXPECT_EQ(answer.selection, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(answer.divisor, GridDivisions(h.Layout().GetView().grid));
        EXPECT_EQ(answer.segmentText, before) << "the sheet sees the working segment";
        EXPECT_EQ(h.Text(), c.text);
        ASSERT_EQ(h.host.steps.size(), 1u) << "one undo step";
        EXPECT_EQ(h.host.steps.front().before, before);
        EXPECT_EQ(h.host.steps.front().after, c.text);
        h.Undo();
        EXPECT_EQ(h.Text(), before) << "undo gives the segment back byte for byte";
    }
}

TEST_F(AdjustEventsTest, CancelOrNothingSelectedChangesNothing)
{
    Harness h;
    LoadFourNotes(h);
    const std::string before = h.Text();
    // The record is filled in as a valid shift, so only the Cancel result can be what keeps the
    // segment unchanged.
    answer.ok = false;
    answer.fill = [](RynAdjustParams& p) {
        p.operation = RYN_ADJUST_SHIFT;
        p.value1 = 20;
    };
    ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdAdjust));
    KepDeliverPosted();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(h.Text(), before);
    EXPECT_TRUE(h.host.steps.empty());

    h.Grid()->SelectAllEvents(false);
    EXPECT_FALSE(Enabled(*h.editor)) << "needs a selection";
    // The command still counts as handled without a selection, so the unchanged count of asked is
    // what shows that no sheet came up.
    ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdAdjust));
    EXPECT_EQ(answer.asked, 1) << "no sheet without a selection";

    h.editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, 1, nullptr, true, 0x8000);
    // An event is selected again, so that the command can only be disabled by the read-only state
    // and not by an empty selection.
    h.Grid()->Model().SetSelected(0, true);
    EXPECT_FALSE(Enabled(*h.editor)) << "read-only";
}

} // namespace
