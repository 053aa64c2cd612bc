/*
 * Maps segment events to grid rows and pixel shapes, tests points and rectangles against those
 * shapes, and keeps a sorted list of selected indices. The selected flag on each event in the
 * segment is the source; selection_ mirrors it, so a flag change must be followed by the matching
 * list update. Geometry runs one way: GetEventRows finds the rows, GetEventShape turns rows and
 * ticks into a quadril through the layout, and hit tests, band selection and bend curves work on
 * that quadril. Kind grids alter the outcome by overriding the virtual row, shape and handle
 * methods. Attach must come before anything that uses the layout, and RebuildSelection after the
 * segment is exchanged.
 */
#include "music/segment/model/RynEventGridModel.h"

#include "common/VrxTrace.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/theory/RynPitchBend.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
// Each function below that opens a trace scope pairs this with a number no other function here
// uses.
constexpr uint16_t kFileId = 2294;
}  // namespace

namespace {
// The right and bottom edges are outside, so neighbours sharing an edge never both claim a point:
// with left 10 and right 20, x 10 is in and x 20 is out.
bool InRect(const KepRect& rect, int32_t x, int32_t y)
{
    CVrxTraceScope trace(kFileId, 25);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Reads one value of a list's record through the facade.
int32_t ReadAttribute(const CKepEventKernel& event, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 26);
    CRynSegmentEvent facade;
    // The cast is there because AttachKernel takes a non-const pointer; no setter is called here.
    // The kernel is only borrowed, so it is detached again before the facade is destroyed.
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const int32_t value = facade.GetAttribute(bit);
    facade.AttachKernel(nullptr);
    return value;
}

// Tests the mask of attributes the event has, not their values, so an attribute that is present
// with value 0 still counts.
bool KindHas(const CKepEventKernel& event, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 27);
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const bool has = (facade.GetAttributes() & bit) != 0;
    facade.AttachKernel(nullptr);
    return has;
}
} // namespace

CRynEventGridModel::CRynEventGridModel() = default;
CRynEventGridModel::~CRynEventGridModel() = default;

// Keeps both pointers without owning them. The selection list is left as it was, so it matches the
// new state's segment only after RebuildSelection.
void CRynEventGridModel::Attach(CRynSegmentLayout* layout, SegmentEditState* state)
{
    CVrxTraceScope trace(kFileId, 28);
    layout_ = layout;
    state_ = state;
}

// Looked up through the state on each call, so a segment exchanged in the state is seen at once,
// while selection_ still holds the old indices.
CRynSegment* CRynEventGridModel::GetSegment() const
{
    CVrxTraceScope trace(kFileId, 29);
    return state_ != nullptr ? state_->segment : nullptr;
}

// A kind whose rows stand for pitches has to override this; the base asserts and gives 128, one
// past the range 0 to 127.
int32_t CRynEventGridModel::RowToPitch(int32_t) const
{
    CVrxTraceScope trace(kFileId, 30);
    AssertFail(1740);
    return 128;
}

// The base ignores the tick, so a kind with fixed pitches needs to override RowToPitch alone.
int32_t CRynEventGridModel::RowToPitchAt(int32_t row, int32_t) const
{
    CVrxTraceScope trace(kFileId, 55);
    return RowToPitch(row);
}

// GetEventRows and MarkSounding come here for events placed by pitch, so a kind with such events
// must override it; KEP_NONE makes both treat the event as off the rows.
int32_t CRynEventGridModel::PitchToRow(int32_t) const
{
    CVrxTraceScope trace(kFileId, 31);
    AssertFail(1752);
    return KEP_NONE;
}

// A tone range takes precedence over a pitch. low and high are written even when the answer is
// false, so callers must test the result before using them.
bool CRynEventGridModel::GetEventRows(const CKepEventKernel& event, int32_t& low, int32_t& high) const
{
    CVrxTraceScope trace(kFileId, 32);
    if (KindHas(event, RYN_ATTR_LOW_TONE)) {
        low = ReadAttribute(event, RYN_ATTR_LOW_TONE);
        high = ReadAttribute(event, RYN_ATTR_HIGH_TONE);
        // The whole range has to fit: with 12 rows, tones 3 to 11 pass, but 3 to 12 fail rather
        // than being cut to the visible part.
        return low >= 0 && high < layout_->GetRows() && low <= high;
    }
    // Only the low byte of the pitch attribute is looked up; higher bits are masked off first.
    low = high = PitchToRow(ReadAttribute(event, RYN_ATTR_PITCH) & 0xFF);
    return low != KEP_NONE;
}

KepRect CRynEventGridModel::GetStripRect(const KepRect&, int32_t, int32_t) const
{
    CVrxTraceScope trace(kFileId, 33);
    return KepRect{};
}

// Sets marks and never clears any, so a caller can gather several events in one map by calling
// this for each index.
void CRynEventGridModel::MarkSounding(std::array<uint8_t, 128>& marks, int index, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 34);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || index < 0 || index >= segment->GetCount())
        return;
    const CKepEventKernel& event = *segment->GetEvent(index);
    if (!KindHas(event, RYN_ATTR_PITCH) || !KindHas(event, RYN_ATTR_DURATION) || !KindHas(event, RYN_ATTR_VELOCITY))
        return;
    const int32_t start = segment->GetTime(index);
    // The end tick is already silent: an event at 480 lasting 240 sounds from 480 to 719. Velocity
    // 0 counts as silent throughout.
    if (ReadAttribute(event, RYN_ATTR_VELOCITY) == 0 || tick < start ||
        tick >= start + ReadAttribute(event, RYN_ATTR_DURATION))
        return;
    const int32_t row = PitchToRow(ReadAttribute(event, RYN_ATTR_PITCH) & 0xFF);
    if (row != KEP_NONE && row >= 0 && row < 128)
        marks[size_t(row)] = 1;
}

CKepQuadril CRynEventGridModel::GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                              int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 35);
    CKepQuadril shape;
    int32_t low = 0;
    int32_t high = 0;
    // Callers are expected to have tested GetEventRows themselves; an event off the rows asserts
    // here and yields the default shape.
    if (!GetEventRows(event, low, high)) {
        AssertFail(1875);
        return shape;
    }
    const int32_t left = layout_->TickToViewX(tick, scrollX);
    const int32_t right = layout_->TickToViewX(tick + ReadAttribute(event, RYN_ATTR_DURATION), scrollX);
    // Row numbers grow upwards while y grows downwards, so the top edge is the lower boundary of
    // the row above. An event on rows 3 to 5 runs from the boundary of row 6 down to that of row
    // 3.
    const int32_t top = layout_->RowToViewY(high + 1, scrollY);
    const int32_t bottom = layout_->RowToViewY(low, scrollY);
    shape.SetCorners(left, top, right, top, right, bottom, left, bottom);
    return shape;
}

// Built from the virtual GetEventShape, so a kind that overrides the shape gets a fitting
// rectangle without overriding this too.
KepRect CRynEventGridModel::GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                         int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 36);
    return GetEventShape(event, tick, scrollX, scrollY).GetBoundingRect();
}

uint32_t CRynEventGridModel::GetHandleAttribute(const CKepEventKernel&, int handle) const
{
    CVrxTraceScope trace(kFileId, 37);
    // Handles count clockwise from the top left, so the listed ones are the corners and the
    // middles of the right and left sides. 2 and 6, the top and bottom middles, move no time edge
    // and give 0, which HitTestSelection skips.
    switch (handle) {
    case 1: case 3: case 4: case 5: case 7: case 8:
        return RYN_ATTR_DURATION;
    default:
        return 0;
    }
}

std::unique_ptr<CKepEventKernel> CRynEventGridModel::CreateToolEvent(uint32_t, int32_t) const
{
    CVrxTraceScope trace(kFileId, 38);
    return nullptr;
}

// Asks the flag in the segment rather than selection_, so the answer holds even while the list is
// being brought up to date.
bool CRynEventGridModel::IsSelected(int index) const
{
    CVrxTraceScope trace(kFileId, 39);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || index < 0 || index >= segment->GetCount()) {
        AssertFail(2790);
        return false;
    }
    return segment->TestFlagsAt(index, kSegFlagSelected);
}

// Brings selection_ in step after the segment has changed. Equal indices mean the flag changed in
// place, a KEP_NONE new index a removal, a KEP_NONE old index an insertion, and two different
// indices a move. With 2, 5 and 7 selected, moving 5 to 2 gives 2 and 7, then 2 and 6, then 3 and
// 7, and finally 2, 3 and 7.
void CRynEventGridModel::UpdateSelectionIndex(int32_t oldIndex, int32_t newIndex)
{
    CVrxTraceScope trace(kFileId, 40);
    const CRynSegment* segment = GetSegment();
    const int count = segment != nullptr ? segment->GetCount() : 0;
    if (oldIndex == KEP_NONE && newIndex == KEP_NONE) {
        AssertFail(2812);
        return;
    }
    if (oldIndex != KEP_NONE && oldIndex == newIndex) {
        if (oldIndex < 0 || oldIndex >= count) {
            AssertFail(2810);
            return;
        }
        if (segment->TestFlagsAt(oldIndex, kSegFlagSelected))
            selection_.Insert(oldIndex);
        else
            selection_.Remove(oldIndex);
        return;
    }
    if (oldIndex != KEP_NONE) {
        // Equal to count is allowed here: the event has already left the segment, so removing the
        // last of 8 arrives with old index 7 and count 7.
        if (oldIndex < 0 || oldIndex > count) {
            AssertFail(2810);
            return;
        }
        // The entry goes first, so that Find then gives the place of the first larger index and
        // only the entries behind the removed event drop by one.
        selection_.Remove(oldIndex);
        int at = 0;
        selection_.Find(oldIndex, at);
        selection_.OffsetFrom(at, -1);
    }
    if (newIndex != KEP_NONE) {
        if (newIndex < 0 || newIndex >= count) {
            AssertFail(2811);
            return;
        }
        // Entries at or above the new index move up before it is inserted; the other order would
        // shift the new entry as well.
        int at = 0;
        selection_.Find(newIndex, at);
        selection_.OffsetFrom(at, 1);
        if (segment->TestFlagsAt(newIndex, kSegFlagSelected))
            selection_.Insert(newIndex);
    }
}

void CRynEventGridModel::RebuildSelection()
{
    CVrxTraceScope trace(kFileId, 41);
    selection_.RemoveAll();
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return;
    // The scan ascends, so appending keeps the list sorted without a search.
    for (int i = 0; i < segment->GetCount(); ++i) {
        if (segment->TestFlagsAt(i, kSegFlagSelected))
            selection_.Append(i);
    }
}

bool CRynEventGridModel::SelectAll(bool select)
{
    CVrxTraceScope trace(kFileId, 42);
    selection_.RemoveAll();
    CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return false;
    bool changed = false;
    for (int i = 0; i < segment->GetCount(); ++i) {
        // Flags are written only where they differ, so the answer stays false when everything was
        // already in the wanted state, though the list is rebuilt either way.
        if (segment->TestFlagsAt(i, kSegFlagSelected) != select) {
            segment->SetFlagsAt(i, kSegFlagSelected, select);
            changed = true;
        }
        if (select)
            selection_.Append(i);
    }
    return changed;
}

bool CRynEventGridModel::SetSelected(int index, bool select)
{
    CVrxTraceScope trace(kFileId, 43);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || index < 0 || index >= segment->GetCount()) {
        AssertFail(2790);
        return false;
    }
    if (segment->TestFlagsAt(index, kSegFlagSelected) == select)
        return false;
    // The flag must be set before the list update, because UpdateSelectionIndex reads it to decide
    // between inserting and removing.
    segment->SetFlagsAt(index, kSegFlagSelected, select);
    UpdateSelectionIndex(index, index);
    return true;
}

// Adds to the selection without clearing it. An event covering rows 2 to 4 is taken by row 3, and
// events already selected do not count as a change.
bool CRynEventGridModel::SelectRow(int32_t row)
{
    CVrxTraceScope trace(kFileId, 44);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || row < 0 || row >= layout_->GetRows())
        return false;
    bool changed = false;
    for (int i = 0; i < segment->GetCount(); ++i) {
        int32_t low = 0;
        int32_t high = 0;
        if (!segment->TestFlagsAt(i, kSegFlagSelected) && GetEventRows(*segment->GetEvent(i), low, high) &&
            low <= row && row <= high)
            changed |= SetSelected(i, true);
    }
    return changed;
}

bool CRynEventGridModel::SelectByCriteria(const RynSelectCriteria& c)
{
    CVrxTraceScope trace(kFileId, 45);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return false;
    bool changed = false;
    // Replacing clears first and then adds like mode 2. The clearing counts as a change, so the
    // answer is true even if the same events end up selected again.
    if (c.mode == 1 && HasSelection())
        changed = SelectAll(false);
    const auto within = [](int32_t value, int32_t low, int32_t high) {
        return (low == KEP_NONE || value >= low) && (high == KEP_NONE || value <= high);
    };
    for (int i = 0; i < segment->GetCount(); ++i) {
        const CKepEventKernel& event = *segment->GetEvent(i);
        // A criterion outside 1 to 5 leaves this true, so modes 1 and 2 then select every event
        // and mode 3 drops none.
        bool match = true;
        switch (c.criterion) {
        case 1: {
            const int32_t tick = segment->GetTime(i);
            // The upper tick is excluded, unlike the upper bounds in within: 0 to 1920 takes an
            // event starting at 0 but not one at 1920, whereas a longest duration of 240 still
            // takes 240.
            match = (c.fromTick == KEP_NONE || tick >= c.fromTick) && (c.toTick == KEP_NONE || tick < c.toTick);
            break;
        }
        case 2:
            match = event.GetType() == c.kind;
            break;
        case 3:
            match = KindHas(event, RYN_ATTR_DURATION) &&
                    within(ReadAttribute(event, RYN_ATTR_DURATION), c.shortest, c.longest);
            break;
        case 4:
            match = KindHas(event, RYN_ATTR_VELOCITY) &&
                    within(ReadAttribute(event, RYN_ATTR_VELOCITY), c.lowestVelocity, c.highestVelocity);
            break;
        case 5: {
            int32_t low = 0;
            int32_t high = 0;
            match = GetEventRows(event, low, high) && low <= c.row && c.row <= high;
            break;
        }
        default:
            break;
        }
        // Mode 3 only takes events away and the other modes only add, so an unselected match stays
        // unselected in mode 3.
        const bool selected = segment->TestFlagsAt(i, kSegFlagSelected);
        if (match && !selected && c.mode != 3)
            changed |= SetSelected(i, true);
        else if (!match && selected && c.mode == 3)
            changed |= SetSelected(i, false);
    }
    return changed;
}

// 0 stands both for an empty selection and for one of mixed kinds; use HasSelection to tell them
// apart.
uint32_t CRynEventGridModel::GetSelectedKind() const
{
    CVrxTraceScope trace(kFileId, 46);
    const CRynSegment* segment = GetSegment();
    uint32_t kind = 0;
    for (int32_t index : GetSelection()) {
        const uint32_t type = segment->GetTypeAt(index);
        if (kind != 0 && type != kind)
            return 0;
        kind = type;
    }
    return kind;
}

// Judged by start ticks alone: an event that begins in one bar and rings into the next belongs to
// the first. An empty selection gives KEP_NONE.
int32_t CRynEventGridModel::GetSelectionBar() const
{
    CVrxTraceScope trace(kFileId, 47);
    const CRynSegment* segment = GetSegment();
    int32_t bar = KEP_NONE;
    for (int32_t index : GetSelection()) {
        const int32_t own = layout_->TickToBar(segment->GetTime(index));
        if (own == KEP_NONE || (bar != KEP_NONE && own != bar))
            return KEP_NONE;
        bar = own;
    }
    return bar;
}

KepRect CRynEventGridModel::GetDataRect(bool whole, const KepRect& client, int32_t scrollX, int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 48);
    KepRect rect{layout_->TickToViewX(0, scrollX), layout_->RowToViewY(layout_->GetRows(), scrollY) + 1,
                 layout_->TickToViewX(layout_->GetLength(), scrollX), layout_->RowToViewY(0, scrollY)};
    // Cut to the client area. If the data is scrolled out of it entirely, the edges meet or cross,
    // for example left 500 with right 400, so callers should expect an empty or inverted
    // rectangle.
    if (!whole) {
        rect.left = std::max(rect.left, client.left);
        rect.top = std::max(rect.top, client.top);
        rect.right = std::min(rect.right, client.right);
        rect.bottom = std::min(rect.bottom, client.bottom);
    }
    return rect;
}

int CRynEventGridModel::EventAtPoint(int32_t x, int32_t y, const KepRect& client, int32_t scrollX,
                                     int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 49);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || !InRect(client, x, y))
        return KEP_NONE;
    // Only events reaching into the visible ticks are tested, held to the segment from 0 to its
    // length.
    const int32_t from = std::max(0, layout_->ViewXToTick(client.left, scrollX));
    const int32_t to = std::min(layout_->GetLength(), layout_->ViewXToTick(client.right, scrollX));
    if (from >= to)
        return KEP_NONE;
    std::vector<int> indices;
    segment->GetIndicesReaching(indices, from, to);
    int found = KEP_NONE;
    for (int index : indices) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        int32_t low = 0;
        int32_t high = 0;
        // The row test comes first because GetEventShape asserts on an event off the rows. The
        // loop runs on after a hit, so the last match in the list wins where shapes overlap.
        if (GetEventRows(event, low, high) &&
            GetEventShape(event, segment->GetTime(index), scrollX, scrollY).ContainsPoint(x, y))
            found = index;
    }
    return found;
}

bool CRynEventGridModel::HitTestSelection(RynGridHit& hit, int32_t x, int32_t y, const KepRect& client,
                                          int32_t scrollX, int32_t scrollY, int32_t handleUnit) const
{
    CVrxTraceScope trace(kFileId, 50);
    hit = RynGridHit{};
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || !InRect(client, x, y))
        return false;
    const std::vector<int32_t>& selection = GetSelection();
    // Runs from the highest index down and stops at the first hit, so the later of two overlapping
    // selected events wins. Within an event, curve points come before handles and handles before
    // the body.
    for (auto it = selection.rbegin(); it != selection.rend() && hit.index == KEP_NONE; ++it) {
        const CKepEventKernel& event = *segment->GetEvent(*it);
        int32_t low = 0;
        int32_t high = 0;
        if (!GetEventRows(event, low, high))
            continue;
        const CKepQuadril shape = GetEventShape(event, segment->GetTime(*it), scrollX, scrollY);
        // A bend curve's points come first: they lie inside the body.
        CRynPitchBend curve;
        int32_t left = 0;
        int32_t middle = 0;
        int32_t range = 0;
        if (GetBendCurve(event, segment->GetTime(*it), scrollX, scrollY, curve, left, middle, range)) {
            for (int point = 0; point < curve.GetPointCount(); ++point) {
                KepRect square;
                curve.GetHandleRect(square, point, left, middle, handleUnit);
                if (InRect(square, x, y)) {
                    hit = RynGridHit{*it, 0, RYN_ATTR_BEND_CURVE, point};
                    return true;
                }
            }
        }
        // Where handle squares overlap on a small event, the lowest number wins.
        for (int handle = 1; handle <= 8; ++handle) {
            const uint32_t attribute = GetHandleAttribute(event, handle);
            if (attribute != 0 && InRect(shape.GetHandleRect(handle, handleUnit), x, y)) {
                hit = RynGridHit{*it, int16_t(handle), attribute, KEP_NONE};
                break;
            }
        }
        if (hit.index == KEP_NONE && shape.ContainsPoint(x, y))
            hit = RynGridHit{*it, 0, 0, KEP_NONE};
    }
    // A timing drag acts on the whole selection, so one selected event without that attribute
    // cancels the hit. The base handles never give this attribute; it comes from kinds that
    // override GetHandleAttribute.
    if (hit.index != KEP_NONE && hit.attribute == RYN_ATTR_TIMING) {
        for (int32_t index : selection) {
            if (!KindHas(*segment->GetEvent(index), RYN_ATTR_TIMING)) {
                hit = RynGridHit{};
                break;
            }
        }
    }
    return hit.index != KEP_NONE;
}

bool CRynEventGridModel::GetBendCurve(const CKepEventKernel& event, int32_t tick, int32_t scrollX, int32_t scrollY,
                                      CRynPitchBend& curve, int32_t& left, int32_t& middle, int32_t& range) const
{
    CVrxTraceScope trace(kFileId, 51);
    if (!KindHas(event, RYN_ATTR_PRECISION))
        return false;
    const KepRect bounds = GetEventShape(event, tick, scrollX, scrollY).GetBoundingRect();
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    // As the event draws it: over its width less a pixel, around its middle.
    range = facade.GetBendScale(bounds.Height() - 2);
    const int precision = facade.GetPrecision();
    facade.AttachKernel(nullptr);
    const std::vector<uint8_t>& packed = event.GetDataArray();
    // Each point takes two bytes, so a precision of 16 needs at least 32. A shape too flat to
    // leave any range counts as having no curve.
    if (range <= 0 || precision < 1 || int(packed.size()) < 2 * precision)
        return false;
    curve.SetForDrawing(bounds.Width() - 1, range, precision, packed.data());
    left = bounds.left + 1;
    middle = (bounds.top + bounds.bottom) / 2;
    return curve.GetPointCount() > 0;
}

// With middle 100 and range 40, y 60 gives 8191, y 100 gives 0, and both y 140 and y 200 give
// -8191. The range must not be negative; a range of 0 gives 0, the divisor being held to at least
// 1.
int16_t CRynEventGridModel::BendValueAt(int32_t y, int32_t middle, int32_t range)
{
    CVrxTraceScope trace(kFileId, 52);
    const int32_t n = std::clamp(middle - y, -range, range);
    return int16_t(MulDiv(8191, n, std::max(1, range)));
}

bool CRynEventGridModel::SetBendPoint(int index, int point, int16_t value)
{
    CVrxTraceScope trace(kFileId, 53);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || index < 0 || index >= segment->GetCount() || point < 0)
        return false;
    // The bytes are changed in a copy and written back through SetAt, so the event in the segment
    // is never half edited.
    CKepEventKernel copy;
    copy.Copy(*segment->GetEvent(index));
    std::vector<uint8_t> bytes = copy.GetDataArray();
    // Point 3 uses bytes 6 and 7 and so needs at least 8 bytes; the data is never lengthened to
    // make room.
    if (size_t(2 * point + 1) >= bytes.size())
        return false;
    // Going through the unsigned type keeps the bit pattern of negative values: -1 is stored as FF
    // FF and 0x1234 as 12 34.
    const uint8_t high = uint8_t(uint16_t(value) >> 8);
    const uint8_t low = uint8_t(uint16_t(value) & 0xFF);
    // An unchanged value returns before SetAt, so a drag that stays on the same value leaves the
    // segment alone.
    if (bytes[size_t(2 * point)] == high && bytes[size_t(2 * point + 1)] == low)
        return false;
    bytes[size_t(2 * point)] = high;
    bytes[size_t(2 * point + 1)] = low;
    copy.SetData(int(bytes.size()), bytes.data());
    segment->SetAt(index, &copy);
    return true;
}

// Only adds: events outside the band keep their state, so a caller wanting a fresh selection
// clears it first with SelectAll(false).
bool CRynEventGridModel::SelectInBand(const KepRect& band, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 54);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return false;
    bool changed = false;
    for (int i = 0; i < segment->GetCount(); ++i) {
        const CKepEventKernel& event = *segment->GetEvent(i);
        int32_t low = 0;
        int32_t high = 0;
        if (GetEventRows(event, low, high) &&
            GetEventShape(event, segment->GetTime(i), scrollX, scrollY).IntersectsRect(band))
            changed |= SetSelected(i, true);
    }
    return changed;
}
