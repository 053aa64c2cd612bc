/*
 * Lays out, searches and edits a single row of syllables that must not overlap. The layout
 * supplies resolution, zoom and snapping, while the segment supplies the events. RebuildPositions
 * collects the start ticks of the linked notes into positions_, and FindPosition and
 * SyllableDuration then read them, so it has to run again whenever the linked notes change. Drags
 * are bounded by GetMoveLimits and GetResizeLimits, whereas typed attribute values are checked by
 * ApplyAttributes before the base class changes anything.
 */
#include "music/segment/model/RynLyricGridModel.h"

#include "music/basics/MusicTime.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/tracks/RynLinkContext.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2296;
}  // namespace

namespace {
constexpr uint16_t kLinkNotes = 0x80;

// The facade only borrows the event: it is attached for reading and detached before it goes out of
// scope, a pattern repeated wherever an event is read here. The end is exclusive, so a syllable at
// 240 lasting 120 ends at 360 and another may start there.
int32_t EventEnd(const CRynSegment& segment, int index)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSegmentEvent facade;
    facade.AttachKernel(segment.GetEvent(index));
    const int32_t end = segment.GetTime(index) + facade.GetDuration();
    facade.AttachKernel(nullptr);
    return end;
}
} // namespace

CRynLyricGridModel::CRynLyricGridModel() = default;
CRynLyricGridModel::~CRynLyricGridModel() = default;

// Answers one row whatever is passed; a null setting or one of another type leaves the current
// width and fraction in place.
int CRynLyricGridModel::SetPartSetting(const CKepEventKernel* setting)
{
    CVrxTraceScope trace(kFileId, 2);
    if (setting != nullptr && setting->GetType() == RYN_SEG_LYRIC_LAYOUT) {
        // The width is a divisor in SyllableDuration, so it must not drop below 1.
        characterWidth_ = std::max(1, int32_t(setting->GetDword(0)));
        minDurationFraction_ = setting->GetLong(1);
    }
    return 1;
}

void CRynLyricGridModel::BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                                   const RynPartRecord*) const
{
    CVrxTraceScope trace(kFileId, 3);
    labels.assign(1, std::string());
    // The value 128 lies just above the pitches 0 to 127 and matches what RowToPitch answers for
    // this row.
    values.assign(1, 128);
}

int32_t CRynLyricGridModel::GetRowHeight(int32_t height, int32_t, int32_t zoom) const
{
    CVrxTraceScope trace(kFileId, 4);
    // At zoom 100 the row takes half the height: 300 gives 150.
    return MulDiv(height, zoom, 200);
}

int CRynLyricGridModel::GetToolCursor(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 5);
    return kind == RYN_SEG_TEXT ? 8333 : 0;
}

bool CRynLyricGridModel::GetEventRows(const CKepEventKernel&, int32_t& low, int32_t& high) const
{
    CVrxTraceScope trace(kFileId, 6);
    low = high = 0;
    return true;
}

// Blends three heights by zoom step: 33% of the row at step 0, 66% at step 6, and the row less 4
// pixels at step 12, with straight lines between. For n = 40 and step 9, b starts at 26 and gains
// half of 36 - 26, which makes 31.
int32_t CRynLyricGridModel::GetBoxHeight(int32_t n) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int32_t zoom = GetLayout()->GetView().horizontalZoom;
    const int32_t s = FindZoomStep(zoom, false);
    const int32_t s100 = 6;
    int32_t b = n * 66 / 100;
    if (s < s100)
        b += MulDiv(n * 33 / 100 - b, s100 - s, s100);
    else if (s > s100)
        b += MulDiv(n - 4 - b, s - s100, 12 - s100);
    // Keeps the space around the box odd. With n = 40 and b = 26 the space is 14, so b becomes 27
    // and GetEventShape puts 6 pixels below the box and 7 above.
    if ((n - b) % 2 == 0)
        ++b;
    // In very low rows the steps above can reach zero or less, and the box must keep at least one
    // pixel.
    return std::max(1, b);
}

// The corners run clockwise from the top left. RowToViewY(0) serves as the bottom edge of the row,
// and the box is raised from there by half the free space that GetBoxHeight left.
CKepQuadril CRynLyricGridModel::GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                              int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 8);
    const CRynSegmentLayout* layout = GetLayout();
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const int32_t duration = facade.GetDuration();
    facade.AttachKernel(nullptr);
    const int32_t n = layout->GetRowHeight();
    const int32_t b = GetBoxHeight(n);
    const int32_t left = layout->TickToViewX(tick, scrollX);
    // The extra pixel makes the box reach just past its end tick, so it meets a syllable that
    // starts there.
    const int32_t right = layout->TickToViewX(tick + duration, scrollX) + 1;
    const int32_t bottom = layout->RowToViewY(0, scrollY) - (n - b) / 2;
    CKepQuadril shape;
    shape.SetCorners(left, bottom - b, right, bottom - b, right, bottom, left, bottom);
    return shape;
}

// The limits are distances in ticks, narrowed by every selected syllable in turn. Selected
// neighbours are skipped because they travel along; the nearest unselected one on each side sets
// the room. With syllables at 200-300 and 300-400 selected, and unselected ones ending at 100 and
// starting at 480, the group may go 100 left and 80 right.
KepRect CRynLyricGridModel::GetMoveLimits() const
{
    CVrxTraceScope trace(kFileId, 9);
    KepRect limits = CRynEventGridModel::GetMoveLimits();
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return limits;
    for (int32_t index : GetSelection()) {
        for (int i = index + 1; i < segment->GetCount(); ++i) {
            if (!segment->TestFlagsAt(i, kSegFlagSelected)) {
                // Syllables that already overlap would give a negative gap; it counts as no room
                // at all.
                limits.right = std::min(limits.right, std::max(0, segment->GetTime(i) - EventEnd(*segment, index)));
                break;
            }
        }
        for (int i = index - 1; i >= 0; --i) {
            if (!segment->TestFlagsAt(i, kSegFlagSelected)) {
                limits.left = std::min(limits.left, std::max(0, segment->GetTime(index) - EventEnd(*segment, i)));
                break;
            }
        }
    }
    // There is only one row, so vertical movement is ruled out.
    limits.top = limits.bottom = 0;
    return limits;
}

// Handle 4 drags the end of each selected syllable and handle 8 the start; other handles keep the
// base limits. Shrinking stops at the minimum duration and growing stops at the adjacent syllable.
// Unlike in a move, that neighbour counts even when it is selected, since its facing edge stays
// where it is.
KepRect CRynLyricGridModel::GetResizeLimits(int handle) const
{
    CVrxTraceScope trace(kFileId, 10);
    KepRect limits = CRynEventGridModel::GetResizeLimits(handle);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || (handle != 4 && handle != 8))
        return limits;
    const int32_t minimum = GetMinDuration();
    for (int32_t index : GetSelection()) {
        const int32_t duration = EventEnd(*segment, index) - segment->GetTime(index);
        if (handle == 4) {
            // A syllable of 240 ticks with a minimum of 60 can lose 180; one already shorter than
            // the minimum can lose nothing.
            limits.left = std::min(limits.left, std::max(0, duration - minimum));
            if (index + 1 < segment->GetCount())
                limits.right = std::min(limits.right, std::max(0, segment->GetTime(index + 1) - EventEnd(*segment, index)));
        } else {
            limits.right = std::min(limits.right, std::max(0, duration - minimum));
            if (index > 0)
                limits.left = std::min(limits.left, std::max(0, segment->GetTime(index) - EventEnd(*segment, index - 1)));
        }
    }
    return limits;
}

// The fraction is scaled by the layout's resolution, and the result is at least one tick even when
// there is no layout.
int32_t CRynLyricGridModel::GetMinDuration() const
{
    CVrxTraceScope trace(kFileId, 11);
    const int32_t resolution = GetLayout() != nullptr ? GetLayout()->GetResolution() : 0;
    return std::max(1, ScaleByFraction(minDurationFraction_, resolution));
}

// Clearing comes first, so a null or empty context, or one without the note flag, leaves no
// positions and FindPosition falls back to the grid.
void CRynLyricGridModel::RebuildPositions(const CRynLinkContext* context)
{
    CVrxTraceScope trace(kFileId, 12);
    positions_.RemoveAll();
    if (context == nullptr || context->IsEmpty() || !context->TestLinkFlags(kLinkNotes))
        return;
    int32_t last = KEP_NONE;
    for (int item = 0; item < context->GetItemCount(); ++item) {
        const CRynSegment* source = context->GetItem(item).segment;
        // A source without length would never advance the offset loop below.
        if (source == nullptr || source->GetLength() <= 0)
            continue;
        const int32_t start = context->GetItemStart(item);
        const int32_t end = context->GetItemEnd(item);
        // The source is repeated until the item is full. A source of 480 ticks in an item from 0
        // to 1200 with a note at 300 gives 300 and 780; the third pass would give 1260 and is cut
        // off.
        for (int32_t offset = start; offset < end; offset += source->GetLength()) {
            for (int i = 0; i < source->GetCount(); ++i) {
                const int32_t tick = offset + source->GetTime(i);
                // Stopping here relies on the source's events being in time order.
                if (tick >= end)
                    break;
                CRynSegmentEvent facade;
                facade.AttachKernel(source->GetEvent(i));
                // Rests and silent notes offer no place for a syllable: the event needs a pitch
                // attribute, a pitch other than 128 and a velocity above or below zero.
                const bool sounds = (facade.GetAttributes() & RYN_ATTR_PITCH) != 0 && facade.GetPitch() != 128 &&
                                    facade.GetVelocity() != 0;
                facade.AttachKernel(nullptr);
                // The notes of a chord follow one another with the same tick and yield one
                // position.
                if (sounds && tick != last) {
                    positions_.Insert(tick);
                    last = tick;
                }
            }
        }
    }
}

// Linked note positions are tried first. The grid is used when they give no place inside the
// segment, unless positionsOnly forbids it. The limit matters only when searching backwards, where
// it is the last tick that may be answered.
int32_t CRynLyricGridModel::FindPosition(int32_t tick, bool forward, bool positionsOnly, int32_t limit) const
{
    CVrxTraceScope trace(kFileId, 13);
    const int32_t length = GetLayout()->GetLength();
    const auto inside = [length](int32_t value) { return value >= 0 && value < length ? value : KEP_NONE; };
    const std::vector<int32_t>& ticks = positions_.GetArray();
    if (!ticks.empty()) {
        int32_t found = KEP_NONE;
        if (forward) {
            // Both searches are strict, so a tick that is itself a position is never answered.
            // With positions 0, 240 and 480, tick 240 leads forward to 480 and back to 0.
            const auto it = std::upper_bound(ticks.begin(), ticks.end(), tick);
            if (it != ticks.end())
                found = *it;
        } else {
            auto it = std::lower_bound(ticks.begin(), ticks.end(), tick);
            if (it != ticks.begin())
                found = *(it - 1);
            // When the previous position lies past the limit, the last one at or before the limit
            // replaces it: from 480 with a limit of 100, the same positions give 0 instead of 240.
            if (limit != KEP_NONE && found != KEP_NONE && found > limit) {
                const auto at = std::upper_bound(ticks.begin(), ticks.end(), limit);
                found = at != ticks.begin() ? *(at - 1) : KEP_NONE;
            }
        }
        if (inside(found) != KEP_NONE)
            return found;
    }
    if (positionsOnly)
        return KEP_NONE;
    const CRynSegmentLayout* layout = GetLayout();
    // Stepping one tick off before snapping keeps a tick already on a grid line from finding
    // itself.
    if (forward)
        return inside(layout->SnapTick(tick + 1, true));
    // Before the start there is nothing to snap; -1 is passed on so that inside turns it into
    // KEP_NONE.
    int32_t back = tick - 1 < 0 ? -1 : layout->SnapTick(tick - 1, false);
    if (limit != KEP_NONE && limit < back)
        back = limit < 0 ? -1 : layout->SnapTick(limit, false);
    return inside(back);
}

int CRynLyricGridModel::FirstEventFrom(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 14);
    const CRynSegment* segment = GetSegment();
    return segment != nullptr ? segment->FindTime(tick) : 0;
}

// A place is free when the minimum duration fits before the next syllable and the previous one has
// ended. With a minimum of 60 and syllables at 0-240 and from 480, ticks 240 to 420 are free and
// 421 is not. A syllable starting on the tick itself also blocks it.
bool CRynLyricGridModel::IsFree(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 15);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || tick < 0 || tick >= GetLayout()->GetLength())
        return false;
    const int next = segment->FindTime(tick);
    if (next < segment->GetCount() && segment->GetTime(next) < tick + GetMinDuration())
        return false;
    return next == 0 || EventEnd(*segment, next - 1) <= tick;
}

// Needs a segment, a layout and a valid index. The text length sets the wish, and the next
// syllable and the next linked note then cut it down. At resolution 480 and a width of 4, six
// characters ask for 720 ticks; a linked note 480 ticks later reduces that to 480.
int32_t CRynLyricGridModel::SyllableDuration(int index, int32_t characters) const
{
    CVrxTraceScope trace(kFileId, 16);
    const CRynSegment* segment = GetSegment();
    const CRynSegmentLayout* layout = GetLayout();
    const int32_t tick = segment->GetTime(index);
    int32_t duration = std::max(1, MulDiv(characters, layout->GetResolution(), characterWidth_));
    if (layout->GetView().snap != 0)
        duration = std::max(1, layout->SnapTick(duration, true));
    if (index + 1 < segment->GetCount())
        duration = std::min(duration, segment->GetTime(index + 1) - tick);
    const std::vector<int32_t>& ticks = positions_.GetArray();
    // Positions within the minimum duration are passed over, so a close linked note cannot squeeze
    // the syllable below it. The next syllable's start can, because overlap is ruled out.
    const auto it = std::upper_bound(ticks.begin(), ticks.end(), tick + GetMinDuration());
    if (it != ticks.end())
        duration = std::min(duration, *it - tick);
    return std::max(1, duration);
}

void CRynLyricGridModel::GetSelectionAttributes(RynLaneValues& out) const
{
    CVrxTraceScope trace(kFileId, 17);
    // The base fills the record first; its minimum and tone bounds are then replaced, so this call
    // must stay ahead of them.
    CRynEventGridModel::GetSelectionAttributes(out);
    out.minimumDuration = std::max(1, GetMinDuration());
    out.lowestHighTone = 0;
    out.highestLowTone = 0;
}

void CRynLyricGridModel::DescribeEdit(RynLaneValues& out, int32_t editedEvent, int32_t pendingTick) const
{
    CVrxTraceScope trace(kFileId, 18);
    // Resetting the record keeps values of an earlier syllable from showing when neither an event
    // nor a pending tick is given.
    out = RynLaneValues{};
    out.minimumDuration = std::max(1, GetMinDuration());
    out.lowestHighTone = 0;
    out.highestLowTone = 0;
    const CRynSegment* segment = GetSegment();
    if (segment != nullptr && editedEvent >= 0 && editedEvent < segment->GetCount()) {
        const CKepEventKernel* event = segment->GetEvent(editedEvent);
        CRynSegmentEvent facade;
        facade.AttachKernel(const_cast<CKepEventKernel*>(event));
        out.values[RYN_ATTR_LOCATION] = segment->GetTime(editedEvent);
        out.values[RYN_ATTR_TYPE] = int32_t(event->GetType());
        out.values[RYN_ATTR_DURATION] = facade.GetDuration();
        facade.AttachKernel(nullptr);
        out.dataAttribute = RYN_ATTR_TEXT;
        out.dataBytes = event->GetDataString();
    } else if (pendingTick != KEP_NONE) {
        out.values[RYN_ATTR_LOCATION] = pendingTick;
    }
}

// Every check runs before the base class applies the values, so a refusal returns an empty result
// with the segment untouched. A location or duration that is absent or KEP_NONE counts as
// unchanged.
RynLaneApplied CRynLyricGridModel::ApplyAttributes(const RynLaneValues& in, const CKepEventKernel* defaults)
{
    CVrxTraceScope trace(kFileId, 19);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return {};
    const std::vector<int32_t> selected = GetSelection();
    const auto location = in.values.find(RYN_ATTR_LOCATION);
    const auto duration = in.values.find(RYN_ATTR_DURATION);
    const bool moves = location != in.values.end() && location->second != KEP_NONE;
    const bool resizes = duration != in.values.end() && duration->second != KEP_NONE;
    const auto end = [segment](int index) {
        CRynSegmentEvent facade;
        facade.AttachKernel(segment->GetEvent(index));
        const int32_t value = segment->GetTime(index) + facade.GetDuration();
        facade.AttachKernel(nullptr);
        return value;
    };
    // Several syllables given one location would land on one another: only the place they
    // all share already (syllables pasted onto one tick) passes.
    if (moves && selected.size() > 1)
        for (int32_t index : selected)
            if (segment->GetTime(index) != location->second)
                return {};
    for (int32_t index : selected) {
        const int32_t start = moves ? location->second : segment->GetTime(index);
        const int32_t length = resizes ? duration->second : end(index) - segment->GetTime(index);
        // A single moved syllable can land anywhere, so it is tested against all the others.
        // Touching is allowed: 240 to 360 fits between one that ends at 240 and one that starts at
        // 360.
        if (moves && selected.size() == 1) {
            for (int other = 0; other < segment->GetCount(); ++other) {
                if (other == index)
                    continue;
                if (start < end(other) && segment->GetTime(other) < start + length)
                    return {};
            }
        } else if (resizes && index + 1 < segment->GetCount() && start + length > segment->GetTime(index + 1)) {
            // The next syllable, selected or not, keeps its start.
            return {};
        }
    }
    const bool single = selected.size() == 1;
    RynLaneApplied applied = CRynEventGridModel::ApplyAttributes(in, defaults);
    if (applied.changed && single && in.dataAttribute == RYN_ATTR_TEXT && in.dataBytes.empty() && HasSelection()) {
        // The index is read again because the base call may have placed the event elsewhere in the
        // segment. After the removal the selection must drop the index too, or it would point at
        // another syllable.
        const int32_t index = GetSelection().front();
        segment->RemoveAt(index);
        UpdateSelectionIndex(index, KEP_NONE);
    }
    return applied;
}

// Leaves a gap of 2/10 of a row on either side of the time axis choice. With n = 40 the strip
// covers 8 to 36 pixels below the row's bottom edge, or 36 to 8 pixels above its top edge.
KepRect CRynLyricGridModel::GetStripRect(const KepRect&, int32_t scrollX, int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 20);
    const CRynSegmentLayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsValid() || layout->GetShownHarmony() == nullptr)
        return KepRect{};
    const int32_t n = layout->GetRowHeight();
    const int32_t top = layout->IsRulerOnTop() ? layout->RowToViewY(0, scrollY) + n * 2 / 10
                                               : layout->RowToViewY(1, scrollY) - n * 9 / 10;
    return KepRect{layout->TickToViewX(0, scrollX), top, layout->TickToViewX(layout->GetLength(), scrollX),
                   top + n * 7 / 10};
}
