// Dragging a point of a selected bend note's curve up or down rewrites that point's value
// alone, as one undo step; the note keeps its place and the selection stays.
#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "music/segment/model/RynSegmentLayout.h"
#include "music/theory/RynPitchBend.h"

namespace {

using segtest::Harness;

// Each point is a signed 16-bit value, high byte first, at byte 2 * point: E0 01 reads as -8191.
// The point must exist in the event's data, as the index is not checked.
int16_t PointValue(const CKepEventKernel& event, int point)
{
    const std::vector<uint8_t>& bytes = event.GetDataArray();
    return int16_t(uint16_t(bytes[size_t(2 * point)] << 8 | bytes[size_t(2 * point + 1)]));
}

// The curve and its left, middle and range are filled in by PointAt, so range is 0 until that has
// been called once.
struct BendHarness : Harness {
    CRynPitchBend curve;
    int32_t left = 0;
    int32_t middle = 0;
    int32_t range = 0;

    BendHarness() : Harness(false, 800, 600)
    {
        CRynSegmentEvent maker;
        const uint16_t flat[3] = {0, 0, 0};
        segment->Insert(144, maker.MakeBendNote(288, 66, 100, 2, 3, flat), false);
        Load();
        // Tick 160 on row 66 is inside the note, which runs from 144 to 432, so this click selects
        // it; the curve's points are dragged on a selected note.
        Press(At(160, 66));
        Release(At(160, 66));
    }
    // Where point i of the selected note's curve is drawn.
    QPoint PointAt(int point)
    {
        // Read from the editor's working segment at each call, so the place follows earlier edits.
        const CRynSegment& working = *editor->GetSegment();
        EXPECT_TRUE(Grid()->Model().GetBendCurve(*working.GetEvent(0), working.GetTime(0), Grid()->GetScrollX(),
                                                 Grid()->GetScrollY(), curve, left, middle, range));
        KepRect square;
        curve.GetHandleRect(square, point, left, middle, 0);
        return QPoint(square.left, square.top);
    }
};

TEST(BendPoints, DraggingACurvePointRewritesOnlyThatPointAsOneUndoStep)
{
    BendHarness h;
    ASSERT_TRUE(h.editor->HasSelection());
    const std::string before = h.Text();
    const QPoint from = h.PointAt(1);
    ASSERT_GT(h.range, 0);
    // A point of value 0 is drawn on the middle line.
    EXPECT_EQ(from.y(), h.middle);
    const QPoint to(from.x(), from.y() - h.range / 2);
    h.Drag(from, to);
    const CKepEventKernel& bent = *h.editor->GetSegment()->GetEvent(0);
    EXPECT_EQ(PointValue(bent, 1), CRynEventGridModel::BendValueAt(to.y(), h.middle, h.range));
    // The expected value above comes from the model's own function, so this fixed bound makes sure
    // that the bend is a real one, near half of the range.
    EXPECT_GT(PointValue(bent, 1), 3000);
    EXPECT_EQ(PointValue(bent, 0), 0);
    EXPECT_EQ(PointValue(bent, 2), 0);
    EXPECT_EQ(h.editor->GetSegment()->GetTime(0), 144) << "the note stays where it is";
    EXPECT_TRUE(h.editor->HasSelection());
    ASSERT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(h.host.steps[0].before, before);
    h.Undo();
    EXPECT_EQ(h.Text(), before);
}

TEST(BendPoints, ThePointStopsAtTheBendRangeAndAPressWithoutMovingChangesNothing)
{
    BendHarness h;
    const std::string before = h.Text();
    // This also sets h.range, which the long drag below needs.
    const QPoint from = h.PointAt(2);
    h.Press(from);
    h.Release(from);
    EXPECT_EQ(h.Text(), before);
    EXPECT_TRUE(h.host.steps.empty());
    // Far below the note: the lowest bend, and no further.
    h.Drag(from, QPoint(from.x(), from.y() + 5 * h.range));
    EXPECT_EQ(PointValue(*h.editor->GetSegment()->GetEvent(0), 2), -8191);
    // The press without a move added no step, so the one step is the drag's.
    EXPECT_EQ(h.host.steps.size(), 1u);
}

TEST(BendPoints, ValuesFollowThePointerWithinTheRange)
{
    // With the middle at 100 and a range of 20, 10 pixels up is half the range and gives 4096. The
    // full 20 would give 8192 and is held at 8191, as is everything beyond; downwards the signs
    // turn round.
    const struct {
        int32_t y;
        int16_t value;
    } cases[] = {{100, 0}, {90, 4096}, {80, 8191}, {40, 8191}, {110, -4096}, {200, -8191}};
    for (const auto& c : cases)
        EXPECT_EQ(CRynEventGridModel::BendValueAt(c.y, 100, 20), c.value) << c.y;
}

} // namespace
