/*
 * Shared helpers for rendering tracks: they check the requested span, walk the events that sound
 * in it, write pedal events and bring stored values into usable ranges. A track's Render checks
 * the span first, then lets RynWalkSounding call back for each event, and closes with
 * RynFinishInitialState once its events are written. The limits on lengths, steps and strokes keep
 * the loops of the callers bounded whatever a stored note holds.
 */
#include "music/tracks/RynRenderSupport.h"

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynSegmentArray.h"
#include "music/tracks/RynTrackWriter.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2263;
}  // namespace

// The span is half open: end may equal the total length, but an empty span is refused.
bool RynSpanIsInside(const RynRenderRequest& request, const CRynSegmentArray& array) {
    CVrxTraceScope trace(kFileId, 1);
    return request.start >= 0 && request.start < request.end && request.end <= array.GetTotalLength();
}

void RynWalkSounding(const CRynSegmentArray& array, const RynRenderRequest& request, const RynEventVisitor& visit) {
    CVrxTraceScope trace(kFileId, 2);
    int first = 0;
    // Without this flag the walk starts at cell 0, so that long notes from earlier cells that
    // reach into the span are found.
    if (request.fromStartCell != 0) {
        first = array.IndexAt(request.start);
        if (first == KEP_NONE)
            return;
    }
    for (int n = first; n < array.GetCount(); ++n) {
        const int64_t cellStart = array.GetStart(n);
        if (cellStart >= request.end)
            return;
        const int32_t cellLength = array.GetLength(n);
        // The stored cell may stand for a repeat or a style; what sounds in its place is played,
        // and nothing if there is none.
        const CRynSegment* sounding =
            array.ResolveSegment(n, request.repeatRendering, request.autostyleRendering);
        if (sounding == nullptr || sounding->IsEmpty())
            continue;
        const int32_t period = sounding->GetLength();
        const int32_t resolution = sounding->GetResolution();
        int64_t given = 0;
        for (int64_t offset = 0; offset < cellLength; offset += period) {
            // The first pass is always played through; the event limit only stops further repeats
            // of a short segment in a long slot.
            if (offset > 0 && given >= kRynMaxCellEvents)
                break;
            // A pass counts at least one, so that passes giving no event end too.
            given += std::max(1, sounding->GetCount());
            for (int k = 0; k < sounding->GetCount(); ++k) {
                const int64_t inCell = sounding->GetTime(k) + offset;
                if (inCell >= cellLength)
                    break;
                const int64_t tick = cellStart + inCell;
                if (tick >= request.end)
                    return;
                const CKepEventKernel& event = *sounding->GetEvent(k);
                const int64_t duration = RynHasDuration(event.GetType()) ? RynGetDuration(event) : 0;
                // For a start of 480, a note at 400 lasting 100 is given since it ends at 500,
                // while one lasting 80 is not. The second test admits events without duration that
                // lie on the start.
                if (request.start < tick + duration || tick >= request.start)
                    visit(int32_t(tick), event, k > 0 ? sounding->GetEvent(k - 1) : nullptr, resolution);
            }
            // A segment with no length of its own repeats nothing.
            if (period <= 0)
                break;
        }
    }
}

void RynAddAutoPedal(CRynTrackWriter& out, const RynRenderRequest& request) {
    CVrxTraceScope trace(kFileId, 3);
    const CKepSortIndex* positions = request.changePositions;
    // Each pedal span runs from one position to the next, so at least two are needed.
    if (positions == nullptr || positions->GetCount() < 2)
        return;
    int32_t x = 0;
    int32_t y = 0;
    int32_t upper = 0;
    positions->GetBounds(request.start, KEP_NONE, KEP_NONE, x, upper);
    // The end is exclusive, so the last tick inside the span is looked up.
    positions->GetBounds(request.end - 1, KEP_NONE, KEP_NONE, y, upper);
    int from = 0;
    int to = 0;
    if (x == KEP_NONE || y == KEP_NONE)
        return;
    positions->Find(x, from);
    positions->Find(y, to);
    for (int z = from; z <= to && z + 1 < positions->GetCount(); ++z) {
        // The pedal goes down at each change and up one tick before the next, cut to the span.
        // Positions 0, 480 and 960 with a span of 240 to 960 give down at 240, up at 479, down at
        // 480 and up at 959.
        out.Byte(std::max(request.start, positions->GetAt(z)), RYN_MUSIC_SUSTAIN, 1);
        out.Byte(std::min(request.end, positions->GetAt(z + 1)) - 1, RYN_MUSIC_SUSTAIN, 0);
    }
}

void RynAddSustainPedal(CRynTrackWriter& out, int32_t a, int32_t d, int32_t sustain) {
    CVrxTraceScope trace(kFileId, 4);
    // The pedal is lifted one tick earlier, so that one already down is caught anew and older
    // notes stop ringing.
    const auto press = [&](int32_t point) {
        out.Byte(point - 1, RYN_MUSIC_SUSTAIN, 0);
        out.Byte(point, RYN_MUSIC_SUSTAIN, 1);
    };
    const auto release = [&](int32_t point) { out.Byte(point, RYN_MUSIC_SUSTAIN, 0); };
    const int32_t last = a + d - 1;
    // For a = 480 and d = 240, value 4 lifts at 479, presses at 480 and releases at 719. Values
    // outside 0-5 write nothing.
    switch (sustain) {
    case 0:
        press(a);
        break;
    case 1:
        release(a);
        break;
    case 2:
        press(last);
        break;
    case 3:
        release(last);
        break;
    case 4:
        press(a);
        release(last);
        break;
    case 5:
        release(a);
        press(last);
        break;
    default:
        break;
    }
}

// A missing state and a missing event both read as 0, so callers cannot tell them from a stored 0.
uint16_t RynGetStateWord(const CKepEventState* state, uint32_t kind) {
    CVrxTraceScope trace(kFileId, 5);
    if (state == nullptr)
        return 0;
    const CKepEventKernel* event = state->Find(kind);
    return event != nullptr ? event->GetWord(0) : 0;
}

// The result is at least 2, so callers can divide by it. A duration of 480 with step 100 gives 4;
// 100 with step 60 gives 1, raised to 2.
int32_t RynCurveSteps(int32_t duration, int32_t step) {
    CVrxTraceScope trace(kFileId, 6);
    // A duration read from a file sizes this loop: no curve needs more steps than this.
    return step > 0 && duration >= step ? std::clamp(duration / step, 2, kRynMaxCurveSteps) : 2;
}

// Counts the strokes that begin before end, rounding up: tick 0, duration 480, timing 120 and end
// 300 give 3, at 0, 120 and 240. At least one stroke is always counted.
int32_t RynRollCount(int32_t tick, int32_t duration, int32_t timing, int32_t end) {
    CVrxTraceScope trace(kFileId, 7);
    if (timing <= 0 || duration < timing)
        return 1;
    // Strokes that would start past the span's end are never heard; a stored duration
    // therefore cannot make the loop run away.
    const int64_t audible = (int64_t(end) - tick + timing - 1) / timing;
    return int32_t(std::clamp<int64_t>(std::min<int64_t>(duration / timing, audible), 1, INT32_MAX));
}

// Call after all events are in the track: what is in force at start is read back from it and
// joined to the given state.
void RynFinishInitialState(CRynMusicTrack& track, CKepEventState& state, int32_t start) {
    CVrxTraceScope trace(kFileId, 8);
    CKepEventState inForce(false);
    track.CaptureStateAt(&inForce, start, nullptr);
    state.Append(inForce);
    track.SetInitialState(&state);
}

int32_t RynRollStride(int32_t duration, int32_t timing) {
    CVrxTraceScope trace(kFileId, 9);
    if (timing <= 0)
        return duration;
    // Widens the stride of a very long roll. The division rounds up, since rounding down could
    // allow more strokes than the limit.
    return std::max(timing, int32_t((int64_t(duration) + kRynMaxRollStrokes - 1) / kRynMaxRollStrokes));
}

// Negative lengths become 0, which RenderNote drops.
int32_t RynRenderLength(int32_t duration) {
    CVrxTraceScope trace(kFileId, 10);
    return std::clamp(duration, 0, kRynMaxRenderLength);
}

// Negative timings survive the clamp; RynRollStride then treats them as no roll.
int32_t RynRenderTiming(int32_t timing) {
    CVrxTraceScope trace(kFileId, 11);
    return std::clamp(timing, -kRynMaxTiming, kRynMaxTiming);
}

int32_t RynRenderDepth(int32_t depth) {
    CVrxTraceScope trace(kFileId, 12);
    return VelocityToPercent(std::clamp(depth, 0, 127));
}

int RynBendPointCount(const CKepEventKernel& event, int32_t precision) {
    CVrxTraceScope trace(kFileId, 13);
    // Each point takes two bytes, so the count is held to what the event carries: 7 bytes with a
    // precision of 10 give 3 points.
    return std::clamp(precision, 0, event.GetDataSize() / 2);
}
