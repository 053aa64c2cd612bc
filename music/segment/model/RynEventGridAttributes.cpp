/*
 * Turns events into one set of lane values and writes an edited set back to the selection. Reading
 * keeps the attributes the events have in common and marks those whose values differ with
 * KEP_NONE; writing skips that mark, so an untouched mixed value leaves the events as they were.
 * Writing prepares new versions of the selected events first and swaps them in through
 * ReplaceSelected, and only if at least one differs from its original.
 */
#include "music/segment/model/RynEventGridModel.h"

#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2294;
}  // namespace

namespace {
// Bits 2 and 3 carry data bytes, never a value; the bend curve is not a lane row.
constexpr uint32_t kBendCurveBit = 0x4;

// Types without data give an empty string, so they compare equal to events whose data is empty.
std::string DataOf(const CKepEventKernel& event)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepEventHasData(event.GetType()) ? event.GetDataString() : std::string();
}

// The lane's description of a list of events given as (tick, record).
void Describe(RynLaneValues& out, const std::vector<std::pair<int32_t, const CKepEventKernel*>>& events,
              int32_t rows)
{
    CVrxTraceScope trace(kFileId, 2);
    out.values.clear();
    out.dataAttribute = 0;
    out.dataBytes.clear();
    // Both bounds start at the far end and are narrowed by the events: with 12 rows the lowest
    // high tone starts at 11 and can only fall, the highest low tone starts at 0 and can only
    // rise. Without events they stay there.
    out.lowestHighTone = rows - 1;
    out.highestLowTone = 0;
    out.minimumDuration = 1;
    if (events.empty())
        return;
    // Starts with all bits set, so that each event can only take away what it lacks and the common
    // attributes remain.
    uint32_t mask = 0xFFFFFFFF;
    for (const auto& [tick, event] : events) {
        CRynSegmentEvent facade;
        facade.AttachKernel(const_cast<CKepEventKernel*>(event));
        mask &= facade.GetAttributes();
        facade.AttachKernel(nullptr);
    }
    // Position and type come from the list and the record, not from the facade's attributes, so
    // they are offered whatever the mask says.
    mask |= RYN_ATTR_LOCATION | RYN_ATTR_TYPE;
    mask &= ~kBendCurveBit;
    for (int shift = 31; shift >= 0; --shift) {
        const uint32_t bit = 1u << shift;
        if ((mask & bit) == 0)
            continue;
        if (bit == RYN_ATTR_TEXT) {
            // The text yields bytes instead of a number and gets no entry in the values. Texts
            // that differ leave the bytes empty while the attribute stays set.
            out.dataAttribute = bit;
            out.dataBytes = DataOf(*events.front().second);
            for (const auto& entry : events) {
                if (DataOf(*entry.second) != out.dataBytes) {
                    out.dataBytes.clear();
                    break;
                }
            }
            continue;
        }
        // The loop goes on after a first difference, because the tone bounds need the values of
        // the remaining events too.
        bool same = true;
        int32_t first = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            int32_t value = 0;
            if (bit == RYN_ATTR_LOCATION) {
                value = events[i].first;
            } else if (bit == RYN_ATTR_TYPE) {
                value = int32_t(events[i].second->GetType());
            } else {
                CRynSegmentEvent facade;
                facade.AttachKernel(const_cast<CKepEventKernel*>(events[i].second));
                value = facade.GetAttribute(bit);
                facade.AttachKernel(nullptr);
            }
            if (bit == RYN_ATTR_LOW_TONE)
                out.highestLowTone = std::max(out.highestLowTone, value);
            else if (bit == RYN_ATTR_HIGH_TONE)
                out.lowestHighTone = std::min(out.lowestHighTone, value);
            if (i == 0)
                first = value;
            else if (value != first)
                same = false;
        }
        // Values of 90, 90 and 64 give KEP_NONE, while 90, 90 and 90 give 90.
        out.values[bit] = same ? first : KEP_NONE;
    }
}
} // namespace

void CRynEventGridModel::GetSelectionAttributes(RynLaneValues& out) const
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynSegment* segment = GetSegment();
    std::vector<std::pair<int32_t, const CKepEventKernel*>> events;
    if (segment != nullptr) {
        for (int32_t index : GetSelection())
            events.emplace_back(segment->GetTime(index), segment->GetEvent(index));
    }
    Describe(out, events, GetLayout() != nullptr ? GetLayout()->GetRows() : 0);
}

void CRynEventGridModel::DescribeEvent(RynLaneValues& out, int32_t tick, const CKepEventKernel& event) const
{
    CVrxTraceScope trace(kFileId, 4);
    Describe(out, {{tick, &event}}, GetLayout() != nullptr ? GetLayout()->GetRows() : 0);
    // Drops the data, so that passing these values to ApplyAttributes leaves the texts of the
    // selected events alone.
    out.dataAttribute = 0;
    out.dataBytes.clear();
}

RynLaneApplied CRynEventGridModel::ApplyAttributes(const RynLaneValues& in, const CKepEventKernel* defaults)
{
    CVrxTraceScope trace(kFileId, 5);
    RynLaneApplied result;
    CRynSegment* segment = GetSegment();
    if (segment == nullptr || !HasSelection())
        return result;
    const int count = GetSelectedCount();
    // Collects the versions before the segment is touched, since replacing events shifts the
    // indices this loop walks over.
    std::vector<std::pair<int32_t, CKepEventKernel>> versions;
    for (int32_t index : GetSelection()) {
        const CKepEventKernel& event = *segment->GetEvent(index);
        int32_t tick = segment->GetTime(index);
        CRynSegmentEvent facade;
        facade.SetKernel(&event);
        // Position and type go first in a pass of their own: a conversion changes the kind of the
        // record, and the other attributes must be set on the new kind.
        for (const auto& [bit, value] : in.values) {
            if (value == KEP_NONE)
                continue;
            if (bit == RYN_ATTR_LOCATION) {
                // Only ticks from 0 to the length less one are taken; with another value the event
                // keeps its place, but the rest of the changes still apply.
                if (value < 0 || value >= segment->GetLength())
                    continue;
                tick = value;
                if (result.firstTick == KEP_NONE)
                    result.firstTick = value;
            } else if (bit == RYN_ATTR_TYPE) {
                // An event already of this type, or one that cannot be converted, does not count
                // as a change of kind.
                if (uint32_t(value) != facade.GetKernel()->GetType() &&
                    facade.ConvertTo(uint32_t(value), defaults, segment->GetResolution()))
                    result.kindChanged = true;
            }
        }
        for (const auto& [bit, value] : in.values) {
            if (value != KEP_NONE && bit != RYN_ATTR_LOCATION && bit != RYN_ATTR_TYPE)
                facade.SetAttribute(bit, value);
        }
        CKepEventKernel* owned = facade.GetOwnedKernel();
        // With several events, empty bytes can mean that their texts differ, so they are not
        // written. With a single event empty bytes are a real value and clear its text.
        if (in.dataAttribute != 0 && KepEventHasData(owned->GetType()) && (!in.dataBytes.empty() || count == 1))
            owned->SetDataString(in.dataBytes);
        CKepEventKernel copy;
        copy.Copy(*owned);
        // The original's flags are carried over first, then the selection flag is set, so the new
        // version is selected after the swap.
        copy.CopyFlags(event);
        copy.SetFlags(kSegFlagSelected, true);
        if (tick != segment->GetTime(index) || !copy.IsEqual(event))
            result.changed = true;
        versions.emplace_back(tick, std::move(copy));
    }
    // One changed event is enough to replace the whole selection, the unchanged ones by equal
    // copies.
    if (result.changed)
        ReplaceSelected(versions, false);
    return result;
}
