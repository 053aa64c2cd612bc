/*
 * Turns plain events of a segment into sustained, bent or vibrato ones according to the
 * controllers recorded with them. Three passes run in a fixed order over the same segment, and
 * each replaces events in place. The bend and modulation passes pick only events that still have
 * the plain kind, so the order decides which expression an event gets when several controllers
 * moved during it.
 */
#include "music/events/RecordedExpression.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepValueArray.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchBend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2052;

constexpr uint32_t kSustainPedal = 0x20010B40;
constexpr uint32_t kModulation = 0x20010B01;
constexpr uint32_t kPitchBend = 0x20010E00;
constexpr uint32_t kBendLimit = 0x20020301;

// The controller's values over [0, length): the initial state (or the fallback) in force
// at tick 0, then the recorded changes.
void CollectCut(const CRynMusicTrack& recording, uint32_t kind, int32_t length, bool useFallback,
                int32_t fallback, CKepValueArray& cut) {
    CVrxTraceScope trace(kFileId, 5);
    CKepValueArray values;
    recording.CollectValues(values, kind, 0);
    const CKepEventState* state = recording.GetInitialState();
    const CKepEventKernel* initial = state != nullptr ? state->Find(kind) : nullptr;
    if (initial != nullptr)
        values.SetPoint(0, initial->GetLong(0));
    else if (useFallback)
        values.SetPoint(0, fallback);
    cut.RemoveAll();
    values.CopyRange(cut, 0, length);
}

// A new record of the given kind carrying the plain event's values.
CKepEventKernel Rebuild(const CKepEventKernel& plain, uint32_t kind) {
    CVrxTraceScope trace(kFileId, 2);
    CKepEventKernel event;
    event.SetType(kind);
    const uint32_t carried[] = {RYN_ATTR_DURATION, RYN_ATTR_LOW_TONE, RYN_ATTR_HIGH_TONE, RYN_ATTR_PITCH,
                                RYN_ATTR_VELOCITY, RYN_ATTR_EQUALIZE,  RYN_ATTR_EQ_DEPTH};
    // Only values that the plain kind really has are copied; attributes special to the new kind
    // are set by the caller afterwards.
    for (uint32_t bit : carried)
        if (RynKindHas(plain.GetType(), bit))
            RynSetValue(event, bit, RynGetValue(plain, bit));
    return event;
}

void SustainPass(CRynSegment& segment, const CRynMusicTrack& recording, const RynExpressionKinds& kinds) {
    CVrxTraceScope trace(kFileId, 3);
    CKepValueArray pedal;
    recording.CollectValues(pedal, kSustainPedal, 0);
    // Time of the last pedal change that was written to an event. Changes without a target do not
    // move it.
    int32_t handled = 0;
    for (int p = 0; p < pedal.GetCount(); ++p) {
        const int32_t tick = pedal.GetPosAt(p);
        const bool down = pedal.GetValueAt(p) != 0;
        bool nextA = false;
        bool nextB = false;
        int a = segment.FindSounding(nextA, tick, false);
        // An event that starts no later than the last change already used is not taken again as
        // the one whose start gets the action.
        if (a != KEP_NONE && segment.GetTime(a) <= handled)
            a = KEP_NONE;
        const int b = segment.FindSounding(nextB, tick, true);
        int target = KEP_NONE;
        bool isNext = false;
        // A plain event found by the first search comes first and gets the action at its start.
        // Then comes the second search, where nextB selects start or end. An event that is already
        // sustained is extended only by a press: release/- with a press at its end becomes
        // release/press.
        if (a != KEP_NONE && segment.GetTypeAt(a) == kinds.plain) {
            target = a;
            isNext = true;
        } else if (b != KEP_NONE && segment.GetTypeAt(b) == kinds.plain) {
            target = b;
            isNext = nextB;
        } else if (b != KEP_NONE && segment.GetTypeAt(b) == kinds.sustained && down) {
            target = b;
            isNext = nextB;
        }
        if (target == KEP_NONE)
            continue;
        // The old event belongs to the segment, so its values are read into the new event before
        // SetAt replaces it.
        const CKepEventKernel* old = segment.GetEvent(target);
        CKepEventKernel event;
        if (old->GetType() == kinds.sustained) {
            event = *old;
            RynSetValue(event, RYN_ATTR_SUSTAIN, SetSustainAction(RynGetValue(*old, RYN_ATTR_SUSTAIN), down, isNext));
        } else {
            event = Rebuild(*old, kinds.sustained);
            // Starting from -1, no action at either end, leaves just this one: a press at the
            // start gives 0.
            RynSetValue(event, RYN_ATTR_SUSTAIN, SetSustainAction(-1, down, isNext));
        }
        segment.SetAt(target, &event);
        handled = tick;
    }
}

void BendPass(CRynSegment& segment, const CRynMusicTrack& recording, const RynExpressionKinds& kinds,
              const CKepValueArray& limits) {
    CVrxTraceScope trace(kFileId, 6);
    const int32_t length = segment.GetLength();
    const int32_t resolution = segment.GetResolution();
    CKepValueArray bend;
    CollectCut(recording, kPitchBend, length, false, 0, bend);
    std::vector<int> candidates;
    segment.GetChainOfKind(candidates, KEP_NONE, KEP_NONE, resolution / 2, kinds.plain);
    for (int k : candidates) {
        const int32_t t = segment.GetTime(k);
        const CKepEventKernel* plain = segment.GetEvent(k);
        const int32_t n = RynGetDuration(*plain);
        // The peak covers changes during the event, and held is the bend in force at its start. An
        // event without movement still counts if the held bend is at least 410; one without
        // duration never does.
        const int32_t peak = bend.GetMaxAbs(t, t + n);
        const int32_t held = std::abs(bend.GetValue(t));
        if ((peak == 0 && held < 410) || n <= 0)
            continue;
        CRynPitchBend curve;
        curve.SetFromValueArray(bend, t, n);
        // Four points per resolution unit, within 3 to 48: at a resolution of 480, a duration of
        // 960 gives 8 points, and 240 would give 2 and is raised to 3. The minimum also keeps
        // points - 1 from being zero below.
        const int32_t points = std::clamp(MulDiv(n, 4, resolution), 3, 48);
        std::vector<uint16_t> values(size_t(points), 0);
        // The samples run from the event's start to its very end, both included.
        for (int j = 0; j < points; ++j)
            values[size_t(j)] = uint16_t(curve.GetValue(MulDiv(n, j, points - 1)));
        CKepEventKernel event = Rebuild(*plain, kinds.bend);
        RynSetValue(event, RYN_ATTR_BEND_LIMIT, limits.GetValue(t));
        RynSetValue(event, RYN_ATTR_PRECISION, points);
        std::vector<uint8_t> bytes;
        // Each point is stored as two bytes, high byte first, so 8 points make 16 bytes of data.
        for (uint16_t v : values) {
            bytes.push_back(uint8_t(v >> 8));
            bytes.push_back(uint8_t(v & 0xFF));
        }
        event.SetData(int(bytes.size()), bytes.data());
        segment.SetAt(k, &event);
    }
}

void ModulationPass(CRynSegment& segment, const CRynMusicTrack& recording, const RynExpressionKinds& kinds) {
    CVrxTraceScope trace(kFileId, 4);
    const int32_t length = segment.GetLength();
    const int32_t resolution = segment.GetResolution();
    CKepValueArray modulation;
    CollectCut(recording, kModulation, length, false, 0, modulation);
    std::vector<int> candidates;
    segment.GetChainOfKind(candidates, KEP_NONE, KEP_NONE, resolution / 8, kinds.plain);
    // In very short events a third can be empty; then the value in force at that tick stands in
    // for the average. With a duration of 1, the first third rounds to 0 ticks.
    const auto average = [&](int32_t from, int32_t to) {
        return to > from ? modulation.GetAverage(from, to) : modulation.GetValue(from);
    };
    for (int k : candidates) {
        const int32_t t = segment.GetTime(k);
        const CKepEventKernel* plain = segment.GetEvent(k);
        const int32_t n = RynGetDuration(*plain);
        const int32_t peak = modulation.GetMaxAbs(t, t + n);
        const int32_t held = std::abs(modulation.GetValue(t));
        // As in the bend pass, a steady value counts only from a threshold, here 820, while any
        // movement counts.
        if ((peak == 0 && held < 820) || n <= 0)
            continue;
        // The event is split into thirds, whose averages give the shape: a duration of 480 is cut
        // at 160 and 320.
        const int32_t first = t + MulDiv(n, 1, 3);
        const int32_t second = t + MulDiv(n, 2, 3);
        const int32_t shape = RynClassifyDynamic(average(t, first), average(first, second), average(second, t + n), 10);
        CKepEventKernel event = Rebuild(*plain, kinds.vibrato);
        RynSetValue(event, RYN_ATTR_DYNAMIC, shape);
        // Dropping the low 7 bits brings the value into 0 to 127: 8191 becomes 63.
        RynSetValue(event, RYN_ATTR_DYN_DEPTH, (std::max(peak, held) >> 7) & 0x7F);
        segment.SetAt(k, &event);
    }
}
}  // namespace

void RynApplyRecordedControllers(CRynSegment& segment, const CRynMusicTrack& recording,
                                 const RynExpressionKinds& kinds) {
    CVrxTraceScope trace(kFileId, 1);
    if (segment.IsEmpty())
        return;
    CKepValueArray limits;
    // The bend limit is 2 from the start of the segment unless the recording's initial state names
    // another one.
    CollectCut(recording, kBendLimit, segment.GetLength(), true, 2, limits);
    SustainPass(segment, recording, kinds);
    BendPass(segment, recording, kinds, limits);
    ModulationPass(segment, recording, kinds);
}
