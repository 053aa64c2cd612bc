/*
 * Carries out the edits of an event grid: moving, resizing, velocity steps, deletion, pasting,
 * conversion and the larger adjustments. A drag first asks for limits, turns pointer distance into
 * a clamped delta and then moves or resizes by it. Edits that change an event's time remove the
 * old records and insert new ones through InsertEvent, while edits that keep the time write over
 * the record in place. The selection is held as indices into the segment, so insertions and
 * removals must be reported to it at once.
 */
#include "music/segment/model/RynEventGridModel.h"

#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynFillTakeOver.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/song/RynSegmentFactory.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynPartRecord.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynSegmentArray.h"
#include "framework/foundation/KepSortIndex.h"
#include "framework/foundation/KepSoundTrack.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <memory>

#include <algorithm>

namespace {
// The attribute methods of this class trace under the same id with scopes 1 to 5; the numbering
// here goes on from 6, so a new scope in either place needs a number unused in both.
constexpr uint16_t kFileId = 2294;
}  // namespace

namespace {
int32_t Attribute(const CKepEventKernel& event, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const int32_t value = facade.GetAttribute(bit);
    facade.AttachKernel(nullptr);
    return value;
}

// Applies changes to an owned copy of a record.
template <typename Change>
CKepEventKernel Changed(const CKepEventKernel& event, Change change)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynSegmentEvent facade;
    facade.SetKernel(&event);
    change(facade);
    // The changed record is copied out, as the facade that holds it ends with this function.
    CKepEventKernel result;
    result.Copy(*facade.GetOwnedKernel());
    return result;
}
} // namespace

int32_t CRynEventGridModel::GetSnapStep() const
{
    CVrxTraceScope trace(kFileId, 8);
    // Without snapping the step is a single tick, so the limit and drag arithmetic works unchanged
    // in both modes.
    return layout_->GetView().snap != 0 ? layout_->GetGridStep() : 1;
}

// Gives the room the selection has in each direction, as distances from where it is now and not as
// positions. The tightest event decides, so the events keep their spacing when they move together.
KepRect CRynEventGridModel::GetMoveLimits() const
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return KepRect{};
    KepRect limits{kRynNoLimit, kRynNoLimit, kRynNoLimit, kRynNoLimit};
    const int32_t g = GetSnapStep();
    for (int32_t index : GetSelection()) {
        // A note the grid has no row for still moves in time with the others, so it bounds the
        // move in time; only the row bounds pass over it.
        const int32_t tick = segment->GetTime(index);
        limits.left = std::min(limits.left, tick);
        // Leaves one step free before the end: with a length of 1920, a step of 120 and an event
        // at 1680, it can go 120 further, to 1800.
        limits.right = std::min(limits.right, segment->GetLength() - g - tick);
        int32_t low = 0;
        int32_t high = 0;
        if (!GetEventRows(*segment->GetEvent(index), low, high))
            continue;
        // Rows count upwards: with 12 rows, an event on rows 3 to 9 has 2 rows above it and 3
        // below.
        limits.top = std::min(limits.top, layout_->GetRows() - high - 1);
        limits.bottom = std::min(limits.bottom, low);
    }
    // Only rowless notes selected: there is no row to move them to.
    if (limits.top == kRynNoLimit)
        limits.top = 0;
    if (limits.bottom == kRynNoLimit)
        limits.bottom = 0;
    return limits;
}

// Gives the room for dragging one of eight handles. Handles 2 and 6 change tones and the others
// change time, so the two sides of the unused axis are 0 and the used ones start unlimited.
KepRect CRynEventGridModel::GetResizeLimits(int handle) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (handle < 1 || handle > 8) {
        AssertFail(2037);
        return KepRect{};
    }
    const bool vertical = handle == 2 || handle == 6;
    KepRect limits = vertical ? KepRect{0, kRynNoLimit, 0, kRynNoLimit} : KepRect{kRynNoLimit, 0, kRynNoLimit, 0};
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return limits;
    const int32_t length = segment->GetLength();
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        const int32_t p = segment->GetTime(index);
        const int32_t d = Attribute(event, RYN_ATTR_DURATION);
        int32_t low = 0;
        int32_t high = 0;
        GetEventRows(event, low, high);
        switch (handle) {
        case 1: case 7: case 8:
            // The left edge moves start and duration together. With start 480, duration 240 and
            // length 1920 it can go back min(480, 1680) = 480 ticks and forward min(1439, 239) =
            // 239, which leaves a duration of 1.
            limits.left = std::min(limits.left, std::min(p, length - d));
            limits.right = std::min(limits.right, std::min(length - p - 1, d - 1));
            break;
        case 3: case 4: case 5:
            // The right edge changes the duration alone, between 1 tick and the length of the
            // segment.
            limits.left = std::min(limits.left, d - 1);
            limits.right = std::min(limits.right, length - d);
            break;
        case 2:
            // The upper edge can rise to the top row and sink until it meets the lowest tone of
            // the event.
            limits.top = std::min(limits.top, layout_->GetRows() - high - 1);
            limits.bottom = std::min(limits.bottom, high - low);
            break;
        default:
            // The lower edge is the mirror case: up until it meets the highest tone, down to row
            // 0.
            limits.top = std::min(limits.top, high - low);
            limits.bottom = std::min(limits.bottom, low);
            break;
        }
    }
    return limits;
}

int32_t CRynEventGridModel::ClampRowDelta(int32_t delta, const KepRect& limits)
{
    CVrxTraceScope trace(kFileId, 11);
    // Downward room is stored as a positive distance, hence the sign: a delta of -5 with 3 rows
    // below becomes -3.
    return std::clamp(delta, -limits.bottom, limits.top);
}

// Converts a drag from the reference tick to t into whole steps, dropping what is left over. With
// snapping and one selected event the first step only reaches the next grid line. For a grid of
// 120, an event at 100 and a drag of 150 to the right, that step is 20, the next 120, and 10 are
// dropped: the event lands on 240.
int32_t CRynEventGridModel::ComputeDragTickDelta(int handle, int32_t t, int32_t referenceTick,
                                                 const KepRect& limits) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (t == referenceTick || handle == 2 || handle == 6)
        return 0;
    const bool snapping = layout_->GetView().snap != 0;
    const int32_t g = GetSnapStep();
    const bool right = t > referenceTick;
    int32_t e = g;
    if (snapping && GetSelectedCount() == 1) {
        const CRynSegment* segment = GetSegment();
        const int32_t index = GetSelection().front();
        const bool byDuration = handle == 3 || handle == 4 || handle == 5;
        // Handles that pull the right edge snap the duration; the others snap the start.
        const int32_t f = byDuration ? Attribute(*segment->GetEvent(index), RYN_ATTR_DURATION)
                                     : segment->GetTime(index);
        // Rounds down to the grid for negative values too, where a plain remainder would round
        // towards zero: -50 on a grid of 120 gives -120.
        const int32_t below = f - ((f % g) + g) % g;
        if (f != below)
            e = right ? below + g - f : f - below;
    }
    int32_t delta = 0;
    int32_t remaining = right ? t - referenceTick : referenceTick - t;
    while (remaining >= e) {
        delta += right ? e : -e;
        remaining -= e;
        // Only the first step can be short; from the grid line on, full steps follow.
        e = g;
    }
    // The clamp comes last, so at a limit the result can be less than a full step.
    return std::clamp(delta, -limits.left, limits.right);
}

// Gives the size of one arrow key step, without a sign. Unsnapped, it is the time one pixel
// covers, or a grid step with ctrl. Snapped, a single event off the grid goes to the neighbouring
// line and otherwise a full grid step is used.
int32_t CRynEventGridModel::ComputeKeyStep(bool right, bool ctrl, bool resize) const
{
    CVrxTraceScope trace(kFileId, 13);
    const int32_t g = std::max(1, layout_->GetGridStep());
    if (layout_->GetView().snap == 0)
        return ctrl ? g : std::max(1, layout_->PixelsToTicks(1));
    // Several events have no common distance to the grid, so they move by a full step and keep
    // their offsets.
    if (GetSelectedCount() != 1)
        return g;
    const CRynSegment* segment = GetSegment();
    const int32_t index = GetSelection().front();
    const int32_t f = resize ? Attribute(*segment->GetEvent(index), RYN_ATTR_DURATION) : segment->GetTime(index);
    const int32_t below = f - ((f % g) + g) % g;
    if (f == below)
        return g;
    // On a grid of 120, an event at 100 is 20 from the line on its right and 100 from the one on
    // its left.
    return right ? below + g - f : f - below;
}

int CRynEventGridModel::InsertEvent(int32_t tick, const CKepEventKernel& event)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynSegment* segment = GetSegment();
    // Every tool that adds an event adds it here: a repeated or autostyled cell keeps what it played.
    RynTakeOverFill(*segment, layout_ != nullptr ? layout_->GetPlacement() : nullptr);
    const int index = segment->Insert(tick, &event, false);
    // KEP_NONE as the old index reports an insertion; the removals elsewhere pass it as the new
    // index. Nothing is reported when the insertion failed.
    if (index != KEP_NONE)
        UpdateSelectionIndex(KEP_NONE, index);
    return index;
}

// Swaps the selected events for the given versions, or adds the versions beside them when the
// sources are kept. Versions that are to be selected must carry the flag already, and the list is
// left sorted by time.
void CRynEventGridModel::ReplaceSelected(std::vector<std::pair<int32_t, CKepEventKernel>>& versions,
                                         bool keepSources)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynSegment* segment = GetSegment();
    // Works on a copy, since deselecting and removing both alter the selection itself.
    const std::vector<int32_t> selected = GetSelection();
    // Goes from the back, so that removing an event leaves the smaller indices valid: with 2, 5
    // and 7 selected, removing 7 does not shift 5 or 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (keepSources) {
            SetSelected(*it, false);
        } else {
            segment->RemoveAt(*it);
            UpdateSelectionIndex(*it, KEP_NONE);
        }
    }
    // In time order, each after the events already at its tick, as a list of the copies would hold them.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [tick, kernel] : versions)
        InsertEvent(tick, kernel);
}

// Moves the selection by ticks and rows, or leaves the originals in place and moves copies. The
// deltas are used as given, so the caller has to bring them within GetMoveLimits beforehand.
void CRynEventGridModel::MoveSelection(int32_t tickDelta, int32_t rowDelta, bool copy)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return;
    // The moved versions are complete before ReplaceSelected runs, because the loop reads events
    // and indices that the replacement changes.
    std::vector<std::pair<int32_t, CKepEventKernel>> copies;
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        CKepEventKernel moved = Changed(event, [&](CRynSegmentEvent& facade) {
            if (rowDelta == 0)
                return;
            // Both ends shift by the same amount, so the span of the event is kept.
            if (facade.HasToneRange()) {
                facade.SetLowTone(facade.GetLowTone() + rowDelta);
                facade.SetHighTone(facade.GetHighTone() + rowDelta);
            } else if (const int32_t row = PitchToRow(facade.GetPitch() & 0xFF); row != KEP_NONE) {
                // Goes by way of the row, as neighbouring rows need not be neighbouring pitches:
                // in a drum grid one row up is the next drum of the kit.
                facade.SetPitch(RowToPitch(row + rowDelta));
            }
            // A note on a pitch the grid has no row for (outside the part's range, or a drum the
            // kit lacks) moves only in time: it has no row to move from.
        });
        moved.SetFlags(kSegFlagSelected, true);
        copies.emplace_back(segment->GetTime(index) + tickDelta, std::move(moved));
    }
    ReplaceSelected(copies, copy);
}

// Drags one edge of the selected events. As in a move, the deltas are not checked here and must
// already lie within GetResizeLimits for the same handle.
void CRynEventGridModel::ResizeSelection(int handle, int32_t tickDelta, int32_t toneDelta)
{
    CVrxTraceScope trace(kFileId, 17);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return;
    const bool leftEdge = handle == 1 || handle == 7 || handle == 8;
    std::vector<std::pair<int32_t, CKepEventKernel>> versions;
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        int32_t tick = segment->GetTime(index);
        CKepEventKernel resized = Changed(event, [&](CRynSegmentEvent& facade) {
            if (toneDelta != 0 && facade.HasToneRange()) {
                // Handle 2 pulls the upper tone; with another handle a tone change goes to the
                // lower one.
                if (handle == 2)
                    facade.SetHighTone(facade.GetHighTone() + toneDelta);
                else
                    facade.SetLowTone(facade.GetLowTone() + toneDelta);
            }
            if (tickDelta != 0) {
                if (leftEdge) {
                    // Start and duration change by opposite amounts, so the end stays put: 480
                    // with duration 240, moved by 60, becomes 540 with 180, and both end at 720.
                    tick += tickDelta;
                    facade.SetDuration(facade.GetDuration() - tickDelta);
                } else {
                    facade.SetDuration(facade.GetDuration() + tickDelta);
                }
            }
        });
        resized.SetFlags(kSegFlagSelected, true);
        versions.emplace_back(tick, std::move(resized));
    }
    ReplaceSelected(versions, false);
}

// Steps the velocities by 7 and tells whether at least one changed. The events keep their time and
// index, so they are overwritten in place and the selection needs no update.
bool CRynEventGridModel::ChangeVelocity(bool louder)
{
    CVrxTraceScope trace(kFileId, 18);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return false;
    bool changed = false;
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        const int32_t velocity = Attribute(event, RYN_ATTR_VELOCITY);
        // A velocity of 0 is passed over, since the clamp below would otherwise raise it to at
        // least 1, even when softening.
        if (velocity == 0)
            continue;
        // Near the ends the step is cut: 125 goes up to 127 and 4 goes down to 1.
        const int32_t next = std::clamp(velocity + (louder ? 7 : -7), 1, 127);
        if (next == velocity)
            continue;
        CKepEventKernel updated = Changed(event, [&](CRynSegmentEvent& facade) { facade.SetVelocity(next); });
        // Flags are restored from the original, so the event stays selected.
        updated.CopyFlags(event);
        segment->SetAt(index, &updated);
        changed = true;
    }
    return changed;
}

void CRynEventGridModel::DeleteSelection()
{
    CVrxTraceScope trace(kFileId, 19);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr)
        return;
    const std::vector<int32_t> selected = GetSelection();
    // From the back for the same reason as in ReplaceSelected: the indices still to be removed
    // stay valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        segment->RemoveAt(*it);
        UpdateSelectionIndex(*it, KEP_NONE);
    }
}

void CRynEventGridModel::PasteEvents(const CKepEventArray& events)
{
    CVrxTraceScope trace(kFileId, 20);
    // Clears the old selection first, so that afterwards the pasted events alone are selected.
    SelectAll(false);
    for (int i = 0; i < events.GetCount(); ++i) {
        CKepEventKernel copy;
        copy.Copy(*events.GetEvent(i));
        copy.SetFlags(kSegFlagSelected, true);
        // The times are taken as they stand in the list, so the caller must have shifted them to
        // the place of pasting.
        InsertEvent(events.GetTime(i), copy);
    }
}

// Converts the selected events in place and returns true if at least one took the new kind. Events
// already of that kind, or that cannot be converted, stay as they are.
bool CRynEventGridModel::ConvertSelection(uint32_t kind, const CKepEventKernel* defaults)
{
    CVrxTraceScope trace(kFileId, 21);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || kind == 0)
        return false;
    bool changed = false;
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        if (event.GetType() == kind)
            continue;
        CRynSegmentEvent facade;
        facade.SetKernel(&event);
        if (!facade.ConvertTo(kind, defaults, segment->GetResolution()))
            continue;
        facade.GetOwnedKernel()->CopyFlags(event);
        segment->SetAt(index, facade.GetOwnedKernel());
        changed = true;
    }
    return changed;
}

// Packs the parameters into numbered slots whose meaning depends on the operation. AdjustSelection
// reads the slots back by position, so the two must be changed together.
RynAdjustRequest RynAdjustRequestFromParams(const RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 22);
    RynAdjustRequest request;
    request.code = params.operation;
    int32_t* v = request.values;
    const bool locations = (params.value10 & CRynSegmentArray::kAdjustLocations) != 0;
    const bool durations = (params.value10 & CRynSegmentArray::kAdjustDurations) != 0;
    switch (params.operation) {
    case RYN_ADJUST_VELOCITIZE:
        v[0] = params.value2;
        v[1] = params.value3;
        v[2] = params.value4;
        break;
    case RYN_ADJUST_QUANTIZE:
        v[0] = params.value7;
        v[1] = params.value8;
        // Switches are stored as 0 or 1 and tested against 0 when read.
        v[2] = locations;
        v[3] = durations;
        v[4] = params.value9;
        break;
    case RYN_ADJUST_HUMANIZE:
        v[0] = params.value7;
        v[1] = locations;
        v[2] = durations;
        v[3] = (params.value10 & CRynSegmentArray::kAdjustPreserveSequence) != 0;
        v[4] = (params.value10 & CRynSegmentArray::kAdjustPreserveOverlaps) != 0;
        v[5] = params.value9;
        break;
    case RYN_ADJUST_SWINGIZE:
        v[0] = params.value6;
        break;
    case RYN_ADJUST_SHIFT:
        v[0] = params.value1;
        v[1] = params.value9;
        break;
    case RYN_ADJUST_STRETCH:
        // The selection stretches from its first event.
        v[0] = KEP_NONE;
        v[1] = params.value7;
        v[2] = locations;
        v[3] = durations;
        v[4] = params.value9;
        break;
    case RYN_ADJUST_NORMALIZE:
        v[0] = params.value5;
        v[1] = params.value10;
        break;
    default:
        // AdjustSelection has no case for code 0, so an unknown operation ends there with false
        // and no change.
        request.code = 0;
        break;
    }
    return request;
}

// Runs one adjustment over the selection and returns whether it was carried out. The operation
// writes its result into a separate segment of the same kind; only then are the originals removed
// and the results inserted as the new selection.
bool CRynEventGridModel::AdjustSelection(const RynAdjustRequest& request, uint32_t seed)
{
    CVrxTraceScope trace(kFileId, 23);
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection()) {
        AssertFail(868);
        return false;
    }
    // A copy is needed because the removals further down change the selection while these indices
    // are still in use.
    const std::vector<int> indices(GetSelection().begin(), GetSelection().end());
    std::unique_ptr<CRynSegment> adjusted = RynCreateSegment(segment->GetKind());
    const int32_t* v = request.values;
    // The end lies one tick past the last selected event so as to include it: events at 0 to 480
    // give the range 0 to 481.
    const KepRange range{segment->GetTime(indices.front()), segment->GetTime(indices.back()) + 1};
    // A part that follows its linked harmony keeps humanized events between the chord changes.
    CKepSortIndex harmonyStarts;
    const RynPartRecord* part = GetLayout()->GetPart();
    const CRynLinkContext* harmony = GetLayout()->GetHarmony();
    const bool bounded = part != nullptr && (part->linkFlags & RYN_LINK_RANGE) != 0 && harmony != nullptr;
    if (bounded) {
        // Chord starts are converted from song time to segment time: a harmony at 3840 with a
        // chord at 480, in a segment that starts at 3840, gives 480.
        for (int i = 0; i < harmony->GetItemCount(); ++i)
            harmonyStarts.Insert(harmony->GetStart() + harmony->GetItemStart(i) - GetLayout()->GetStart());
    }
    // The editor holds events inside the edited segment: no neighbour takes what leaves it.
    switch (request.code) {
    case 2: {
        uint8_t lowest = 128;
        uint8_t highest = 128;
        int32_t sum = 0;
        segment->GetVelocityRange(&indices, lowest, highest, sum);
        // Only this mode sets the random seed; the other velocity modes leave the generator as it
        // is.
        if (v[0] == 4)
            KepSeedRandom(seed);
        segment->AdjustVelocities(adjusted.get(), &indices, range, uint16_t(v[0]), uint8_t(v[1]), uint8_t(v[2]),
                                  highest, lowest);
        break;
    }
    case 3:
        segment->QuantizeInto(adjusted.get(), &indices, v[0], v[1], v[2] != 0, v[3] != 0, v[4], true, true);
        break;
    case 4:
        KepSeedRandom(seed);
        segment->HumanizeInto(adjusted.get(), &indices, 0, bounded ? &harmonyStarts : nullptr, v[0], v[1] != 0,
                              v[2] != 0, v[3] != 0, v[4] != 0, v[5], true, true);
        break;
    case 5:
        // Swing cannot be worked out without time signatures. Leaving here is still early enough,
        // as the segment has not been changed yet.
        if (GetLayout()->GetPlacement() == nullptr || GetLayout()->GetPlacement()->timeSigs == nullptr)
            return false;
        segment->SwingInto(adjusted.get(), &indices, GetLayout()->GetStart(), v[0] != 0,
                           *GetLayout()->GetPlacement()->timeSigs);
        break;
    case 6:
        segment->ShiftInto(adjusted.get(), &indices, v[0], v[1], true, true);
        break;
    case 7:
        segment->StretchInto(adjusted.get(), &indices, v[0], v[1], v[2] != 0, v[3] != 0, v[4], true, true);
        break;
    case 8:
        segment->NormalizeInto(adjusted.get(), &indices, uint16_t(v[0]), v[1]);
        break;
    default:
        return false;
    }
    // The originals go only now, because the operations above read them from the segment.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        segment->RemoveAt(*it);
        UpdateSelectionIndex(*it, KEP_NONE);
    }
    for (int i = 0; i < adjusted->GetCount(); ++i) {
        CKepEventKernel event;
        event.Copy(*adjusted->GetEvent(i));
        event.SetFlags(kSegFlagSelected, true);
        // The results go in through InsertEvent like any added event, so the fill is taken over
        // and the selection learns their new indices.
        InsertEvent(adjusted->GetTime(i), event);
    }
    return true;
}

// Returns the attributes that the selected events share. The mask starts full and loses what an
// event lacks; with nothing selected it is 0 instead of full.
uint32_t CRynEventGridModel::CommonAttributes() const
{
    CVrxTraceScope trace(kFileId, 24);
    const CRynSegment* segment = GetSegment();
    uint32_t mask = HasSelection() ? 0xFFFFFFFF : 0;
    for (int32_t index : GetSelection()) {
        CRynSegmentEvent facade;
        facade.AttachKernel(segment->GetEvent(index));
        mask &= facade.GetAttributes();
        facade.AttachKernel(nullptr);
    }
    return mask;
}
